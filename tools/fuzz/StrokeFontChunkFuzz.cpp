// libFuzzer entry: any bytes given to the stroke-font chunk parser are refused, or give tables whose every
// glyph lies inside them.
#include <cstddef>
#include <cstdint>

#include "pmi_tess/StrokeFontChunk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    rynadapter::StrokeFont font;
    if (!rynadapter::ParseStrokeFontChunk(data, size, font))
        return 0;
    for (std::uint32_t g = 0; g + 1 < font.breakStarts.size(); ++g)
    {
        const std::uint32_t values = font.pointStarts[g + 1] - font.pointStarts[g];
        if (font.breakStarts[g + 1] > font.breaks.size() || font.pointStarts[g + 1] > font.coordinates.size() ||
            values % 2 != 0)
            __builtin_trap();
        for (std::uint32_t b = font.breakStarts[g]; b < font.breakStarts[g + 1]; ++b)
            if (font.breaks[b] * 2u > values)
                __builtin_trap();
    }
    return 0;
}
