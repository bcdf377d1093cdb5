#pragma once

namespace rynadapter
{

// A character drawn from points of its own: its strokes' point counts in order and x, y values in the
// built-in fonts' 1/22 grid.
struct LatinSpecialGlyph
{
    int code;
    const int* strokes;
    int strokeCount;
    const float* points;
    int valueCount;
};

// The glyph of a Latin-1 or cp1252 code whose font slot holds another sign, or null.
const LatinSpecialGlyph* FindLatinSpecialGlyph(int code);

// Grid units per glyph cell.
constexpr float kLatinSpecialGrid = 22.0f;

} // namespace rynadapter
