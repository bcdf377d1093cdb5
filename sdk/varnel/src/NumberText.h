#pragma once
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "PlainDecimal.h"

namespace varnel_api
{

// Room a number's text needs at most: the shortest form of a double is 24 characters.
constexpr int kNumberRoom = 32;

// Writes at `at` (kNumberRoom bytes free) the shortest text that reads back the same; returns its end.
inline char* WriteNumber(char* at, int value)
{
    return std::to_chars(at, at + kNumberRoom, value).ptr;
}

namespace number_text
{
constexpr int kMaxDecimals = 8;

// How many digits `value` has: estimated from its bits (1233 / 4096 is just under log10 2), then one
// comparison. The first bound is 0, not 1, so that 0 has its one digit.
inline int DecimalLength(std::uint64_t value)
{
    static constexpr std::uint64_t kBounds[] = {0,
                                                10,
                                                100,
                                                1000,
                                                10000,
                                                100000,
                                                1000000,
                                                10000000,
                                                100000000,
                                                1000000000,
                                                10000000000ull,
                                                100000000000ull,
                                                1000000000000ull,
                                                10000000000000ull,
                                                100000000000000ull,
                                                1000000000000000ull,
                                                10000000000000000ull,
                                                100000000000000000ull,
                                                1000000000000000000ull,
                                                10000000000000000000ull};
    const int bits = 64 - __builtin_clzll(value | 1);
    const int estimate = (bits * 1233) >> 12;
    return estimate + 1 - (value < kBounds[estimate] ? 1 : 0);
}

// Writes the digits of `value` so that they end at `end`, two at a time from the last; returns where they
// start. A table of pairs halves the divisions, and every id of a document is written so.
inline char* WriteDigitsBefore(char* end, std::uint64_t value)
{
    static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                     "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                     "8081828384858687888990919293949596979899";
    char* at = end;
    for (; value >= 100; value /= 100)
    {
        at -= 2;
        std::memcpy(at, kPairs + 2 * (value % 100), 2);
    }
    if (value >= 10)
    {
        at -= 2;
        std::memcpy(at, kPairs + 2 * value, 2);
    }
    else
        *--at = static_cast<char>('0' + value);
    return at;
}

inline int DigitCount(long long value)
{
    int count = 1;
    for (; value >= 10; value /= 10)
        ++count;
    return count;
}

// A number between 0 and 1e5 in magnitude, not whole, of up to eight decimals, as the shortest form writes
// it; null where that is not its shortest form. The decimal is found by scaling and checked by dividing
// back, which is exact: both operands are exact and the division rounds to the nearest, as reading the text
// does. Below 1e5 a double is far finer than 1e-8, so no other decimal of as few digits reads back the same.
inline char* WriteShortDecimal(char* at, double value)
{
    const bool negative = value < 0;
    const double magnitude = negative ? -value : value;
    // A number of more decimals (nearly every computed one) is far from whole at the last place tried.
    const double last = magnitude * kExactPowersOfTen[kMaxDecimals];
    if (std::fabs(last - static_cast<double>(static_cast<long long>(last + 0.5))) > 0.01)
        return nullptr;
    for (int decimals = 1; decimals <= kMaxDecimals; ++decimals)
    {
        const double power = kExactPowersOfTen[decimals];
        const long long digits = static_cast<long long>(magnitude * power + 0.5);
        if (static_cast<double>(digits) / power != magnitude)
            continue;
        const long long unit = static_cast<long long>(power);
        const long long whole = digits / unit;
        long long fraction = digits % unit;
        // Below 1 the exponent form ("1e-04") is the shorter one from four leading zeros on; the fixed
        // form wins a tie.
        if (whole == 0)
        {
            const int significant = DigitCount(fraction);
            if (2 + decimals > (significant > 1 ? significant + 1 : 1) + 4)
                return nullptr;
        }
        if (negative)
            *at++ = '-';
        at = std::to_chars(at, at + kNumberRoom, whole).ptr;
        *at++ = '.';
        for (int i = decimals - 1; i >= 0; --i, fraction /= 10)
            at[i] = static_cast<char>('0' + fraction % 10);
        return at + decimals;
    }
    return nullptr;
}
} // namespace number_text

inline char* WriteNumber(char* at, double value)
{
    // Numbers below 1e5 that are whole (most of a placement's matrix) or have a few decimals are written
    // directly, as the shortest form writes them; its search costs far more. -0 keeps its sign. 0 and 1,
    // the most of a matrix, are known by their bits.
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (bits == 0 || bits == 0x3FF0000000000000ull)
    {
        *at = bits ? '1' : '0';
        return at + 1;
    }
    if (value > -1e5 && value < 1e5)
    {
        const int whole = static_cast<int>(value);
        if (whole == value)
        {
            if (whole != 0 || !std::signbit(value))
                return WriteNumber(at, whole);
        }
        else if (char* end = number_text::WriteShortDecimal(at, value))
            return end;
    }
    return std::to_chars(at, at + kNumberRoom, value).ptr;
}

} // namespace varnel_api
