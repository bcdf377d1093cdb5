#pragma once
#include <cstdint>
#include <set>
#include <vector>

// The numbers a name's living nodes hold. They are mostly dense from 0, so those below a bound that grows
// with the count are bits; the others (large or negative numbers given by the caller) go in a tree.
class RynkNumberSet
{
public:
    // False when the number is held already.
    bool insert(int number);
    bool contains(int number) const;
    void erase(int number);
    bool empty() const { return m_count == 0; }
    // The lowest number not held from `from` (not below 0) on.
    int lowestFreeFrom(int from) const;

private:
    // Bits for the numbers below this.
    int dense() const { return static_cast<int>(m_bits.size() * 64); }
    // Makes `number` a bit when the bits would stay in proportion to the count.
    bool cover(int number);

    std::vector<std::uint64_t> m_bits;
    // Numbers below 0 or at least dense().
    std::set<int> m_sparse;
    std::size_t m_count = 0;
};
