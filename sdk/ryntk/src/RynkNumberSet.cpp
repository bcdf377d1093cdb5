/*
 * Each held number lives in exactly one place: the bits when it lies from 0 to dense() - 1,
 * otherwise the tree. insert() first lets cover() widen the bits, while contains() and erase()
 * choose the place by the same range test. The bits never shrink, and m_count counts both places
 * together.
 */
#include "RynkNumberSet.h"

#include <algorithm>

namespace
{
// Numbers up to this far above twice the count become bits.
constexpr long kDenseSlack = 4096;

bool bitOf(const std::vector<std::uint64_t>& bits, int number)
{
    return (bits[static_cast<std::size_t>(number) / 64] >> (number % 64)) & 1u;
}
} // namespace

bool RynkNumberSet::cover(int number)
{
    if (number >= 0 && number < dense())
        return true;
    // With nothing held the limit is 4096, so 4095 becomes a bit and 4096 goes to the tree; with
    // 1000 held it is 6096.
    if (number < 0 || static_cast<long>(number) >= 2 * static_cast<long>(m_count) + kDenseSlack)
        return false;
    std::size_t words = std::max<std::size_t>(m_bits.size() * 2, 1);
    while (words * 64 <= static_cast<std::size_t>(number))
        words *= 2;
    m_bits.resize(words, 0);
    // What the tree held below the new bound moves into the bits.
    auto end = m_sparse.lower_bound(dense());
    // Starting at 0 leaves the negative numbers in the tree.
    for (auto it = m_sparse.lower_bound(0); it != end;)
    {
        m_bits[static_cast<std::size_t>(*it) / 64] |= std::uint64_t(1) << (*it % 64);
        it = m_sparse.erase(it);
    }
    return true;
}

bool RynkNumberSet::insert(int number)
{
    if (contains(number))
        return false;
    if (cover(number))
        m_bits[static_cast<std::size_t>(number) / 64] |= std::uint64_t(1) << (number % 64);
    else
        m_sparse.insert(number);
    ++m_count;
    return true;
}

bool RynkNumberSet::contains(int number) const
{
    if (number >= 0 && number < dense())
        return bitOf(m_bits, number);
    return m_sparse.count(number) != 0;
}

void RynkNumberSet::erase(int number)
{
    if (number >= 0 && number < dense())
    {
        if (!bitOf(m_bits, number))
            return;
        m_bits[static_cast<std::size_t>(number) / 64] &= ~(std::uint64_t(1) << (number % 64));
    }
    else if (m_sparse.erase(number) == 0)
        return;
    --m_count;
}

int RynkNumberSet::lowestFreeFrom(int from) const
{
    int free = std::max(from, 0);
    for (std::size_t word = static_cast<std::size_t>(free) / 64; word < m_bits.size(); ++word)
    {
        // The held bits, and those below `free` in its first word.
        std::uint64_t held = m_bits[word];
        if (word == static_cast<std::size_t>(free) / 64)
            held |= (std::uint64_t(1) << (free % 64)) - 1;
        // A full word is passed over first because __builtin_ctzll is undefined for 0.
        if (~held != 0)
            return static_cast<int>(word * 64) + __builtin_ctzll(~held);
    }
    free = std::max(free, dense());
    // The tree is in ascending order, so the first gap ends the walk: 4096, 4097, 4099 give 4098.
    for (auto it = m_sparse.lower_bound(free); it != m_sparse.end() && *it == free; ++it)
        ++free;
    return free;
}
