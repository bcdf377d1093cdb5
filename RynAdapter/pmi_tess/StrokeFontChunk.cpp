/*
 * Turns the raw bytes of one font chunk into a StrokeFont and finds glyphs in it.
 * ParseStrokeFontChunk walks the bytes once with ChunkReader, checking each block's length before
 * reading it, and then checks the start tables and the breaks of each glyph. The result is built
 * in a local font and moved to the caller's only after the last check. Code that uses a parsed
 * font can therefore index by glyph without checking the tables again.
 */
#include "pmi_tess/StrokeFontChunk.h"

#include <cstring>

namespace rynadapter
{
namespace
{

// Reads forward through bytes it does not own. Int32 checks the remaining length itself; Unsigned
// and Skip do not, so Has must have covered their bytes first.
class ChunkReader
{
public:
    ChunkReader(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}

    // m_at never passes m_size, so the subtraction cannot wrap, whereas adding bytes to m_at
    // could.
    bool Has(std::uint64_t bytes) const { return bytes <= m_size - m_at; }

    bool Int32(std::int32_t& value)
    {
        if (!Has(4))
            return false;
        const std::uint32_t u = Unsigned(4);
        std::memcpy(&value, &u, sizeof value);
        return true;
    }

    std::uint32_t Unsigned(int bytes)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= std::uint32_t(m_data[m_at + i]) << (8 * i);
        m_at += bytes;
        return value;
    }

    const unsigned char* Skip(std::size_t bytes)
    {
        const unsigned char* at = m_data + m_at;
        m_at += bytes;
        return at;
    }

private:
    const unsigned char* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// A start table of count + 1 meaningful entries must rise from within 0 .. limit.
bool StartsAreOrdered(const std::vector<std::uint32_t>& starts, std::uint64_t limit)
{
    for (std::size_t i = 0; i < starts.size(); ++i)
        if (starts[i] > limit || (i > 0 && starts[i] < starts[i - 1]))
            return false;
    return true;
}

// Both start tables must already have passed StartsAreOrdered, since the differences and indexes
// here rely on rising starts within the arrays.
bool GlyphsAreWhole(const StrokeFont& font)
{
    for (std::size_t g = 0; g + 1 < font.pointStarts.size(); ++g)
    {
        const std::uint32_t values = font.pointStarts[g + 1] - font.pointStarts[g];
        if (values % 2 != 0)
            return false;
        const std::uint32_t first = font.breakStarts[g], end = font.breakStarts[g + 1];
        // Breaks are running point counts within the glyph: 3, 7 means strokes of 3 and 4 points
        // and needs 14 coordinate values.
        for (std::uint32_t b = first + 1; b < end; ++b)
            if (font.breaks[b] < font.breaks[b - 1])
                return false;
        // Every point belongs to a stroke: the glyph's last break is its point count.
        const std::uint32_t lastBreak = end > first ? font.breaks[end - 1] : 0;
        if (lastBreak * 2u != values)
            return false;
    }
    return true;
}

} // namespace

float StrokeFontCoordinate(const unsigned char* bytes)
{
    const std::uint32_t bits = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                               std::uint32_t(bytes[2]) << 16 | std::uint32_t(0x40) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value - 5.0f;
}

bool StrokeFont::GlyphIndex(int code, std::uint32_t& glyph) const
{
    // The unsigned sum lets one comparison reject both ends: with firstChar -200, code 200 is
    // glyph 0, while code 199 wraps to a huge number and fails. Requiring numChars of at least 2
    // keeps the subtraction from wrapping.
    glyph = static_cast<std::uint32_t>(code) + static_cast<std::uint32_t>(firstChar);
    return numChars >= 2 && glyph <= static_cast<std::uint32_t>(numChars) - 2;
}

bool ParseStrokeFontChunk(const unsigned char* data, std::size_t size, StrokeFont& font,
                          StrokeFontCountReport report)
{
    font = StrokeFont();
    StrokeFont parsed;
    ChunkReader in(data, size);
    const auto tell = [report](const char* field, std::int32_t value) {
        if (report)
            report(field, value);
    };

    std::int32_t numPoints = 0, numIndices = 0;
    if (!in.Int32(parsed.firstChar) || !in.Int32(parsed.numChars))
        return false;
    tell("FirstChar", parsed.firstChar);
    tell("NumChars", parsed.numChars);
    if (parsed.numChars < 0 || !in.Int32(numPoints))
        return false;
    tell("numPoints", numPoints);
    if (numPoints < 0 || !in.Has(std::uint64_t(numPoints) * 3))
        return false;
    const unsigned char* coordinates = in.Skip(std::size_t(numPoints) * 3);
    if (!in.Int32(numIndices))
        return false;
    tell("numIndices", numIndices);
    // Covers everything still to be read: two bytes per break, and three bytes in each of the two
    // start tables per character. The loops below rely on this one check.
    if (numIndices < 0 || !in.Has(std::uint64_t(numIndices) * 2 + std::uint64_t(parsed.numChars) * 6))
        return false;

    parsed.coordinates.resize(std::size_t(numPoints));
    for (std::size_t i = 0; i < parsed.coordinates.size(); ++i)
        parsed.coordinates[i] = StrokeFontCoordinate(coordinates + 3 * i);
    parsed.breaks.resize(std::size_t(numIndices));
    for (std::uint16_t& value : parsed.breaks)
        value = static_cast<std::uint16_t>(in.Unsigned(2));
    parsed.breakStarts.resize(std::size_t(parsed.numChars));
    for (std::uint32_t& start : parsed.breakStarts)
        start = in.Unsigned(3);
    parsed.pointStarts.resize(std::size_t(parsed.numChars));
    for (std::uint32_t& start : parsed.pointStarts)
        start = in.Unsigned(3);

    // The order matters: GlyphsAreWhole indexes through the tables and may run only once both are
    // known to be ordered and in range.
    if (!StartsAreOrdered(parsed.breakStarts, parsed.breaks.size()) ||
        !StartsAreOrdered(parsed.pointStarts, parsed.coordinates.size()) || !GlyphsAreWhole(parsed))
        return false;
    font = std::move(parsed);
    return true;
}

} // namespace rynadapter
