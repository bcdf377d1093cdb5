#pragma once
#include <cstdint>
#include <iterator>
#include <string_view>

namespace varnel_api
{

// An XML blank, by one comparison and a bit test: number lists and the texts between elements are
// mostly blanks.
inline bool IsBlank(char c)
{
    constexpr std::uint64_t kBlanks = (1ULL << ' ') | (1ULL << '\t') | (1ULL << '\n') | (1ULL << '\r');
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' && ((kBlanks >> byte) & 1);
}

// Reads a plain decimal (an optional minus, digits, optionally a point and more digits) from `at`, whose
// The powers of ten a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// digits make an integer of at most 2^53 with at most 22 of them after the point. Such a number is that
// integer divided by a power of ten, both held exactly in a double, and one division rounds correctly: the
// same double the general parser gives, for a fraction of its cost. Returns where the number ends, which
// is `end` or a blank; null, with `value` untouched, for anything else, which is left to the general
// parser (to read or to refuse).
inline const char* ReadPlainDecimal(const char* at, const char* end, double& value)
{
    constexpr std::uint64_t kLargest = std::uint64_t(1) << 53;
    const bool negative = at != end && *at == '-';
    if (negative)
        ++at;
    std::uint64_t digits = 0;
    const char* const start = at;
    for (; at != end && static_cast<unsigned char>(*at - '0') < 10; ++at)
    {
        digits = digits * 10 + static_cast<unsigned char>(*at - '0');
        if (digits > kLargest)
            return nullptr;
    }
    if (at == start)
        return nullptr;
    std::size_t decimals = 0;
    if (at != end && *at == '.')
    {
        const char* const point = ++at;
        for (; at != end && static_cast<unsigned char>(*at - '0') < 10; ++at)
        {
            digits = digits * 10 + static_cast<unsigned char>(*at - '0');
            if (digits > kLargest)
                return nullptr;
        }
        decimals = static_cast<std::size_t>(at - point);
        if (decimals == 0 || decimals >= std::size(kExactPowersOfTen))
            return nullptr;
    }
    if (at != end && !IsBlank(*at))
        return nullptr;
    const double magnitude = static_cast<double>(digits) / kExactPowersOfTen[decimals];
    value = negative ? -magnitude : magnitude;
    return at;
}

// The same for a whole word.
inline bool ParsePlainDecimal(std::string_view word, double& value)
{
    const char* end = word.data() + word.size();
    double read = 0;
    const char* stop = ReadPlainDecimal(word.data(), end, read);
    if (!stop || stop != end)
        return false;
    value = read;
    return true;
}

} // namespace varnel_api
