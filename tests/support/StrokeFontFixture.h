#pragma once
// Writes small stroke-font files ("WenxPMIFonts.bin") for tests: a directory of five entries, then one
// font chunk per listed font, each with a few glyphs at packed code + FirstChar.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace stroke_font_fixture
{

using Bytes = std::vector<unsigned char>;

struct Glyph
{
    std::vector<float> coordinates;      // x, y alternating; each v + 5 must lie in [2, 8)
    std::vector<std::uint16_t> breaks;   // 0, then the point count at the end of each stroke
};

struct Font
{
    std::int32_t codePage = 101;
    std::int32_t kind = 1;
    std::int32_t firstChar = 0;
    std::map<std::uint32_t, Glyph> glyphs; // by glyph index; the glyphs between are empty
};

// A font whose glyph 10 draws the packed code: two strokes, of 3 and 2 points, largest x 0.75.
inline Font TwoStrokeFont(std::int32_t codePage, std::int32_t code)
{
    Font font;
    font.codePage = codePage;
    font.firstChar = 10 - code;
    font.glyphs[10] = Glyph{{0, 0, 0.5f, 0, 0.5f, 1, 0, 0.25f, 0.75f, 0.25f}, {0, 3, 5}};
    return font;
}

// A glyph of the given strokes, each a list of x, y values.
inline Glyph Strokes(const std::vector<std::vector<float>>& strokes)
{
    Glyph glyph;
    glyph.breaks.push_back(0);
    for (const std::vector<float>& stroke : strokes)
    {
        glyph.coordinates.insert(glyph.coordinates.end(), stroke.begin(), stroke.end());
        glyph.breaks.push_back(static_cast<std::uint16_t>(glyph.coordinates.size() / 2));
    }
    return glyph;
}

// A font holding each glyph at its packed code, the lowest code at glyph 1.
inline Font FontOfCodes(std::int32_t codePage, const std::map<std::int32_t, Glyph>& byCode)
{
    Font font;
    font.codePage = codePage;
    font.firstChar = 1 - byCode.begin()->first;
    for (const auto& entry : byCode)
        font.glyphs[static_cast<std::uint32_t>(entry.first + font.firstChar)] = entry.second;
    return font;
}

// Sample CJK characters, their packed codes and strokes (x, y in the cell, on a grid of eighths).
struct CjkCharacter
{
    char16_t unit;
    std::int32_t codePage;
    std::int32_t code;
    std::vector<std::vector<float>> strokes;
};

inline const std::vector<CjkCharacter>& CjkCharacters()
{
    static const std::vector<CjkCharacter> characters = {
        // U+65E5 and U+672C in Shift_JIS (0x93FA, 0x967B)
        {0x65E5, 101, 32147, {{0.125f, 0, 0.125f, 1, 0.75f, 1, 0.75f, 0, 0.125f, 0}, {0.125f, 0.5f, 0.75f, 0.5f}}},
        {0x672C, 101, 15894,
         {{0, 0.75f, 0.875f, 0.75f}, {0.4375f, 1, 0.4375f, 0}, {0.4375f, 0.75f, 0, 0.25f},
          {0.4375f, 0.75f, 0.875f, 0.25f}, {0.25f, 0.25f, 0.625f, 0.25f}}},
        // U+D55C and U+AD6D in EUC-KR (0xC7D1, 0xB1B9)
        {0xD55C, 104, 26951,
         {{0.125f, 0.875f, 0.375f, 0.875f}, {0.125f, 0.5f, 0.375f, 0.5f, 0.375f, 0.75f, 0.125f, 0.75f, 0.125f, 0.5f},
          {0.5f, 1, 0.5f, 0.375f}, {0.5f, 0.6875f, 0.625f, 0.6875f}, {0.125f, 0.25f, 0.125f, 0, 0.75f, 0}}},
        {0xAD6D, 104, 23857,
         {{0.125f, 0.875f, 0.75f, 0.875f, 0.75f, 0.625f}, {0, 0.5f, 0.875f, 0.5f}, {0.4375f, 0.5f, 0.4375f, 0.3125f},
          {0.125f, 0.25f, 0.75f, 0.25f, 0.75f, 0}}},
        // U+4E2D and U+6587 in Big5 (0xA4A4, 0xA4E5)
        {0x4E2D, 103, 21156,
         {{0.125f, 0.25f, 0.75f, 0.25f, 0.75f, 0.75f, 0.125f, 0.75f, 0.125f, 0.25f}, {0.4375f, 1, 0.4375f, 0}}},
        {0x6587, 103, 29476,
         {{0.4375f, 1, 0.4375f, 0.875f}, {0, 0.75f, 0.875f, 0.75f}, {0.25f, 0.75f, 0.75f, 0},
          {0.625f, 0.75f, 0.125f, 0}}},
    };
    return characters;
}

// The fonts of code pages 101, 103 and 104 with the sample characters.
inline std::vector<Font> CjkFonts()
{
    std::map<std::int32_t, std::map<std::int32_t, Glyph>> byPage;
    for (const CjkCharacter& c : CjkCharacters())
        byPage[c.codePage][c.code] = Strokes(c.strokes);
    std::vector<Font> fonts;
    for (const auto& page : byPage)
        fonts.push_back(FontOfCodes(page.first, page.second));
    return fonts;
}

// Where the fields of a chunk written by Chunk() begin, for damaging them.
struct ChunkLayout
{
    std::size_t numChars = 4, numPoints = 8, coordinates = 12, numIndices = 0, breaks = 0, breakStarts = 0,
                pointStarts = 0, end = 0;
    std::uint32_t glyphCount = 0; // NumChars
};

inline void PutInt(Bytes& out, std::uint32_t value, int bytes = 4)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

inline void SetInt(Bytes& out, std::size_t at, std::uint32_t value, int bytes = 4)
{
    for (int i = 0; i < bytes; ++i)
        out.at(at + i) = static_cast<unsigned char>(value >> (8 * i));
}

// The three bytes of a coordinate value: those of the float v + 5 without its top byte 0x40.
inline void PutCoordinate(Bytes& out, float v)
{
    const float shifted = v + 5.0f;
    std::uint32_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    if ((bits >> 24) != 0x40)
        std::abort();
    PutInt(out, bits, 3);
}

inline Bytes Chunk(const Font& font, ChunkLayout* layout = nullptr)
{
    const std::uint32_t count = font.glyphs.empty() ? 1 : font.glyphs.rbegin()->first + 2;
    std::vector<std::uint32_t> breakStarts, pointStarts;
    std::vector<float> coordinates;
    std::vector<std::uint16_t> breaks;
    for (std::uint32_t g = 0; g < count; ++g)
    {
        breakStarts.push_back(static_cast<std::uint32_t>(breaks.size()));
        pointStarts.push_back(static_cast<std::uint32_t>(coordinates.size()));
        auto it = font.glyphs.find(g);
        if (it == font.glyphs.end())
            continue;
        coordinates.insert(coordinates.end(), it->second.coordinates.begin(), it->second.coordinates.end());
        breaks.insert(breaks.end(), it->second.breaks.begin(), it->second.breaks.end());
    }
    ChunkLayout at;
    at.glyphCount = count;
    Bytes out;
    PutInt(out, static_cast<std::uint32_t>(font.firstChar));
    PutInt(out, count);
    PutInt(out, static_cast<std::uint32_t>(coordinates.size()));
    for (float v : coordinates)
        PutCoordinate(out, v);
    at.numIndices = out.size();
    PutInt(out, static_cast<std::uint32_t>(breaks.size()));
    at.breaks = out.size();
    for (std::uint16_t b : breaks)
        PutInt(out, b, 2);
    at.breakStarts = out.size();
    for (std::uint32_t s : breakStarts)
        PutInt(out, s, 3);
    at.pointStarts = out.size();
    for (std::uint32_t s : pointStarts)
        PutInt(out, s, 3);
    at.end = out.size();
    if (layout)
        *layout = at;
    return out;
}

// A whole file: the directory (entryCount entries; the fonts' entries first, then fillers of code page
// 0), then the chunks in order.
inline Bytes File(const std::vector<Font>& fonts, std::int32_t entryCount = 5)
{
    std::vector<Bytes> chunks;
    for (const Font& font : fonts)
        chunks.push_back(Chunk(font));
    const std::size_t entries = entryCount > 0 ? std::size_t(entryCount) : 0;
    std::uint32_t offset = static_cast<std::uint32_t>(4 + 16 * std::max(entries, fonts.size()));
    Bytes out;
    PutInt(out, static_cast<std::uint32_t>(entryCount));
    for (std::size_t i = 0; i < std::max(entries, fonts.size()); ++i)
    {
        const bool real = i < fonts.size();
        PutInt(out, real ? static_cast<std::uint32_t>(fonts[i].codePage) : 0);
        PutInt(out, real ? static_cast<std::uint32_t>(fonts[i].kind) : 0);
        PutInt(out, real ? offset : 0);
        PutInt(out, real ? static_cast<std::uint32_t>(chunks[i].size()) : 0);
        if (real)
            offset += static_cast<std::uint32_t>(chunks[i].size());
    }
    for (const Bytes& chunk : chunks)
        out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

// Where the directory entry i begins.
inline std::size_t EntryAt(std::size_t i)
{
    return 4 + 16 * i;
}

inline void Write(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A directory that lives as long as the object.
class FontDirectory
{
public:
    const std::string& Path() const { return m_dir.path; }
    std::string FontFile() const { return m_dir.file("WenxPMIFonts.bin"); }
    void Write(const Bytes& bytes) const { stroke_font_fixture::Write(FontFile(), bytes); }

private:
    test_support::TempDir m_dir{"stroke-fonts-"};
};

} // namespace stroke_font_fixture
