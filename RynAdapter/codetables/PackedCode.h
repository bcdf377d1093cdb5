#pragma once

namespace rynadapter
{

// The packed form of a code-page code: -1 none, 0-127 the code unit itself, 128-255 a single byte, else a
// two-byte code as lead + 128 x trail. Every lead byte is 0x80 or above, so the packing is one-to-one
// and stays below 32768.
constexpr int PackCode(unsigned lead, unsigned trail)
{
    return static_cast<int>(lead + 128u * trail);
}

struct UnpackedCode
{
    int lead;  // the byte itself for a code below 256
    int trail; // -1 for a single byte
};

constexpr UnpackedCode UnpackCode(int packed)
{
    if (packed < 256)
        return UnpackedCode{packed, -1};
    return UnpackedCode{0x80 | (packed & 0x7F), (packed >> 7) - 1};
}

// The contract every table keeps: code is -1 or the packed code, a code unit below 128 is itself, and the
// result says whether a code was found. find gives the table's code for a code unit from U+0080 up.
inline bool LookUpCode(char16_t unit, int& code, int (*find)(char16_t))
{
    code = unit < 0x80 ? static_cast<int>(unit) : find(unit);
    return code > -1;
}

} // namespace rynadapter
