#pragma once
#include <charconv>
#include <cmath>

namespace varnel_api
{

// Room a number's text needs at most: the shortest form of a double is 24 characters.
constexpr int kNumberRoom = 32;

// Writes at `at` (kNumberRoom bytes free) the shortest text that reads back the same; returns its end.
inline char* WriteNumber(char* at, int value)
{
    return std::to_chars(at, at + kNumberRoom, value).ptr;
}

inline char* WriteNumber(char* at, double value)
{
    // Whole numbers below 1e5 (most of a placement's matrix) are the digits of the integer, which is also
    // what the shortest form gives them; the shortest-form search costs far more. -0 keeps its sign.
    if (value > -1e5 && value < 1e5)
    {
        const int whole = static_cast<int>(value);
        if (whole == value && (whole != 0 || !std::signbit(value)))
        {
            if (whole == 0 || whole == 1)
            {
                *at = static_cast<char>('0' + whole);
                return at + 1;
            }
            return WriteNumber(at, whole);
        }
    }
    return std::to_chars(at, at + kNumberRoom, value).ptr;
}

} // namespace varnel_api
