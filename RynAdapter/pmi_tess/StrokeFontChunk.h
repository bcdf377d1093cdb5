#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rynadapter
{

// One code page's font of the stroke-font file, converted. Glyph g owns the break values from
// breakStarts[g] to breakStarts[g + 1] and the coordinate values (x, y alternating, in cell units) from
// pointStarts[g] to pointStarts[g + 1]; the last entry of each start table only ends the one before it.
struct StrokeFont
{
    std::int32_t firstChar = 0;
    std::int32_t numChars = 0;
    std::vector<float> coordinates;
    std::vector<std::uint16_t> breaks;
    std::vector<std::uint32_t> breakStarts;
    std::vector<std::uint32_t> pointStarts;

    // The glyph of a packed code: code + firstChar, wrapping, when it lies in 0 .. numChars - 2.
    bool GlyphIndex(int code, std::uint32_t& glyph) const;
};

// Receives each count as it is read: "FirstChar", "NumChars", "numPoints", "numIndices".
using StrokeFontCountReport = void (*)(const char* field, int value);

// Parses a font chunk (little-endian): FirstChar, NumChars, numPoints, numPoints three-byte coordinate
// values, numIndices, numIndices 16-bit break values, then NumChars 24-bit break starts and NumChars
// 24-bit point starts. The chunk is outside data: false, with font left empty, when a count is negative,
// the chunk is shorter than its counts say, a start table decreases or leaves its values, a glyph has an
// odd number of coordinate values, or a glyph's breaks decrease or do not end at its point count.
bool ParseStrokeFontChunk(const unsigned char* data, std::size_t size, StrokeFont& font,
                          StrokeFontCountReport report = nullptr);

// A coordinate value: the float whose little-endian bytes are the three given and 0x40, less 5.0.
float StrokeFontCoordinate(const unsigned char* bytes);

} // namespace rynadapter
