/*
 * Tests the reading of stroke fonts at three levels: one font chunk in memory, a file with its
 * directory of entries, and fonts fetched by code page and kept for the process. The fixture turns
 * a small sample font into bytes, which the tests parse back, damage or write to a directory of
 * their own. The fonts path and the kept fonts outlive a test, so tests that fetch by code page
 * first set the path and then forget what was loaded.
 */
#include "messages/MessageCatalogue.h"
#include "messages/MessageHandler.h"
#include "pmi_tess/PMITessFrame.h"
#include "pmi_tess/StrokeFontCache.h"
#include "pmi_tess/StrokeFontChunk.h"
#include "support/StrokeFontFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace rynadapter
{
namespace
{

using namespace stroke_font_fixture;

constexpr int Ideograph = 30088; // U+4E00 in Shift_JIS, packed

// Glyph 10 is U+4E00 (breaks 0, 3, 5), glyph 11 one stroke of 2 points.
Font SampleFont(int codePage = 101)
{
    // The font's first character is 10 - 30088 = -30078, and a glyph's index is the code plus that
    // number, so the ideograph falls on glyph 10 and the next code on glyph 11.
    Font font = TwoStrokeFont(codePage, Ideograph);
    font.glyphs[11] = Glyph{{0, 0.5f, 0.75f, 0.5f}, {0, 2}};
    return font;
}

TEST(StrokeFontChunk, CoordinatesAreThreeBytesOfAFloatLessFive)
{
    // The three bytes are the low bytes of a little-endian float whose top byte is 0x40. For
    // example 00 00 20 gives 0x40200000 = 2.5, and 2.5 - 5 = -2.5. The reachable range is
    // therefore -3 up to just below 3, which the all-ones case checks.
    const struct
    {
        unsigned char bytes[3];
        float value;
    } rows[] = {{{0x00, 0x00, 0x20}, -2.5f}, {{0x00, 0x00, 0xA0}, 0.0f}, {{0x00, 0x00, 0x00}, -3.0f},
                {{0x00, 0x00, 0xC0}, 1.0f},  {{0x00, 0x00, 0x80}, -1.0f}};
    for (const auto& row : rows)
        EXPECT_EQ(StrokeFontCoordinate(row.bytes), row.value);
    const unsigned char top[3] = {0xFF, 0xFF, 0xFF};
    EXPECT_LT(StrokeFontCoordinate(top), 3.0f);
    EXPECT_GT(StrokeFontCoordinate(top), 2.99f);
}

TEST(StrokeFontChunk, ParsesTheGlyphTables)
{
    std::vector<std::pair<std::string, int>> counts;
    // A static pointer can be used inside the lambda without a capture, so the lambda still
    // converts to a plain function pointer.
    static std::vector<std::pair<std::string, int>>* seen;
    seen = &counts;
    const Bytes chunk = Chunk(SampleFont());
    StrokeFont font;
    ASSERT_TRUE(ParseStrokeFontChunk(chunk.data(), chunk.size(), font,
                                     [](const char* field, int value) { seen->emplace_back(field, value); }));
    // NumChars is 13 because the tables hold glyphs 0 to 11 and an end marker. numPoints counts
    // coordinate values, not points: 5 points and 2 points make 14 values. numIndices counts the
    // breaks of both glyphs, 3 + 2 = 5.
    EXPECT_EQ(counts, (std::vector<std::pair<std::string, int>>{
                          {"FirstChar", 10 - Ideograph}, {"NumChars", 13}, {"numPoints", 14}, {"numIndices", 5}}));
    EXPECT_EQ(font.breaks, (std::vector<std::uint16_t>{0, 3, 5, 0, 2}));
    // A glyph's breaks run from its own start to the start of the next glyph, which is why the end
    // marker at 12 needs a start too. Glyph 11 owns breaks 3 and 4, and coordinate values 10 to
    // 13.
    EXPECT_EQ(font.breakStarts[10], 0u);
    EXPECT_EQ(font.breakStarts[11], 3u);
    EXPECT_EQ(font.breakStarts[12], 5u);
    EXPECT_EQ(font.pointStarts[11], 10u);
    EXPECT_EQ(font.pointStarts[12], 14u);
    EXPECT_EQ(font.coordinates[4], 0.5f);
    EXPECT_EQ(font.coordinates[7], 0.25f);

    std::uint32_t glyph = 0;
    EXPECT_TRUE(font.GlyphIndex(Ideograph, glyph));
    EXPECT_EQ(glyph, 10u);
    EXPECT_TRUE(font.GlyphIndex(Ideograph + 1, glyph));
    EXPECT_FALSE(font.GlyphIndex(Ideograph + 2, glyph)); // the end marker
    // The index would be -1 here, one below the first glyph.
    EXPECT_FALSE(font.GlyphIndex(Ideograph - 11, glyph));
    font.firstChar = INT_MAX; // the sum wraps without overflowing
    EXPECT_FALSE(font.GlyphIndex(Ideograph, glyph));
    // INT_MIN + INT_MAX is -1, so this sum does not overflow but is still no glyph.
    font.firstChar = INT_MIN;
    EXPECT_FALSE(font.GlyphIndex(INT_MAX, glyph));
}

// Builds the sample file, damages it, and loads code page 101 from it.
struct Damage
{
    const char* what;
    // The chunk argument is the chunk's offset in the file, while the offsets in the layout count
    // from the start of the chunk, so a row adds the two to reach a field.
    std::function<void(Bytes& file, std::size_t chunk, const ChunkLayout& at)> apply;
};

TEST(StrokeFontFile, EveryDamageFailsTheLoad)
{
    // An entry is four ints: code page at 0, kind at 4, chunk offset at 8 and chunk size at 12.
    // The file's first int is the entry count.
    const std::size_t entry = EntryAt(0);
    // Each row breaks one rule and leaves the rest of the file as it was. The starts are three
    // bytes wide and the breaks two, hence the last argument of SetInt. In the intact chunk glyph
    // 12 starts at break 5 and value 14, so 1 and 8 go backwards while 6 and 16 overrun. Glyph 10
    // has breaks 0, 3, 5, so 6 in the middle decreases afterwards and 4 at the end misses its
    // fifth point. 0x55555556 values of three bytes wrap to 2 in 32 bits.
    const Damage rows[] = {
        {"entry count 4", [&](Bytes& f, std::size_t, const ChunkLayout&) { SetInt(f, 0, 4); }},
        {"entry count 6", [&](Bytes& f, std::size_t, const ChunkLayout&) { SetInt(f, 0, 6); }},
        {"no entry of the code page", [&](Bytes& f, std::size_t, const ChunkLayout&) { SetInt(f, entry, 102); }},
        {"kind 2", [&](Bytes& f, std::size_t, const ChunkLayout&) { SetInt(f, entry + 4, 2); }},
        {"directory cut short", [&](Bytes& f, std::size_t, const ChunkLayout&) { f.resize(entry + 10); }},
        {"negative offset", [&](Bytes& f, std::size_t, const ChunkLayout&) { SetInt(f, entry + 8, -4); }},
        {"negative size", [&](Bytes& f, std::size_t, const ChunkLayout&) { SetInt(f, entry + 12, -1); }},
        {"chunk past the end of the file",
         [&](Bytes& f, std::size_t, const ChunkLayout&) { SetInt(f, entry + 12, std::uint32_t(f.size())); }},
        {"offset plus size past 32 bits",
         [&](Bytes& f, std::size_t, const ChunkLayout&) {
             // Each number fits an int, but their sum, 0xFFFFFFE0, is above INT_MAX.
             SetInt(f, entry + 8, 0x7FFFFFF0);
             SetInt(f, entry + 12, 0x7FFFFFF0);
         }},
        {"negative NumChars", [&](Bytes& f, std::size_t c, const ChunkLayout& at) { SetInt(f, c + at.numChars, -1); }},
        {"negative numPoints",
         [&](Bytes& f, std::size_t c, const ChunkLayout& at) { SetInt(f, c + at.numPoints, -3); }},
        {"numPoints whose bytes pass 32 bits",
         [&](Bytes& f, std::size_t c, const ChunkLayout& at) { SetInt(f, c + at.numPoints, 0x55555556); }},
        {"negative numIndices",
         [&](Bytes& f, std::size_t c, const ChunkLayout& at) { SetInt(f, c + at.numIndices, -1); }},
        {"chunk shorter than its counts",
         [&](Bytes& f, std::size_t, const ChunkLayout& at) { SetInt(f, entry + 12, std::uint32_t(at.end - 1)); }},
        {"NumChars past the chunk",
         [&](Bytes& f, std::size_t c, const ChunkLayout& at) { SetInt(f, c + at.numChars, at.glyphCount + 1); }},
        {"break starts decrease",
         [&](Bytes& f, std::size_t c, const ChunkLayout& at) { SetInt(f, c + at.breakStarts + 3 * 12, 1, 3); }},
        {"break start past the break values",
         [&](Bytes& f, std::size_t c, const ChunkLayout& at) { SetInt(f, c + at.breakStarts + 3 * 12, 6, 3); }},
        {"point starts decrease",
         [&](Bytes& f, std::size_t c, const ChunkLayout& at) { SetInt(f, c + at.pointStarts + 3 * 12, 8, 3); }},
        {"point start past the coordinate values",
         [&](Bytes& f, std::size_t c, const ChunkLayout& at) { SetInt(f, c + at.pointStarts + 3 * 12, 16, 3); }},
        {"odd number of values in a glyph",
         [&](Bytes& f, std::size_t c, const ChunkLayout& at) { SetInt(f, c + at.pointStarts + 3 * 11, 9, 3); }},
        {"breaks decrease within a glyph",
         [&](Bytes& f, std::size_t c, const ChunkLayout& at) { SetInt(f, c + at.breaks + 2, 6, 2); }},
        {"breaks end before the glyph's points",
         [&](Bytes& f, std::size_t c, const ChunkLayout& at) { SetInt(f, c + at.breaks + 4, 4, 2); }},
    };
    FontDirectory dir;
    ChunkLayout at;
    Chunk(SampleFont(), &at);
    // The one chunk follows the five directory entries, so it begins where a sixth entry would.
    const std::size_t chunk = EntryAt(5);
    StrokeFont font;
    dir.Write(File({SampleFont()}));
    // The undamaged file has to load first, otherwise the failures below would prove nothing about
    // the damage. It also leaves the font filled, so the first row shows that a failed load
    // empties it.
    ASSERT_TRUE(LoadStrokeFont(dir.FontFile(), 101, font));
    for (const Damage& row : rows)
    {
        Bytes file = File({SampleFont()});
        row.apply(file, chunk, at);
        dir.Write(file);
        EXPECT_FALSE(LoadStrokeFont(dir.FontFile(), 101, font)) << row.what;
        EXPECT_TRUE(font.coordinates.empty() && font.breakStarts.empty()) << row.what;
    }
    std::filesystem::remove(dir.FontFile());
    EXPECT_FALSE(LoadStrokeFont(dir.FontFile(), 101, font)) << "no file";
    // A FIFO without a writer would block the load for ever: the alarm ends the test instead.
    ASSERT_EQ(mkfifo(dir.FontFile().c_str(), 0600), 0);
    alarm(30);
    EXPECT_FALSE(LoadStrokeFont(dir.FontFile(), 101, font)) << "FIFO";
    // Cancels the pending alarm, which would otherwise end the process during a later test.
    alarm(0);
}

TEST(StrokeFontFile, TheFirstEntryOfTheCodePageAndKindOneIsUsed)
{
    FontDirectory dir;
    Font wrongKind = SampleFont(103);
    // Code page 103 has an entry, but of kind 2, so it must count as absent.
    wrongKind.kind = 2;
    Font other = SampleFont(101);
    // Without glyph 11 the end marker moves down to 11 and NumChars becomes 12, which tells the
    // two entries of code page 101 apart.
    other.glyphs.erase(11);
    dir.Write(File({wrongKind, SampleFont(104), SampleFont(101), other}));
    StrokeFont font;
    EXPECT_FALSE(LoadStrokeFont(dir.FontFile(), 103, font));
    EXPECT_TRUE(LoadStrokeFont(dir.FontFile(), 104, font));
    ASSERT_TRUE(LoadStrokeFont(dir.FontFile(), 101, font));
    EXPECT_EQ(font.numChars, 13); // not the later entry's 12

    // A file built with 4 as the second argument gives no font for any code page, not even for
    // 101, whose font is in it.
    dir.Write(File({SampleFont(101)}, 4));
    for (int codePage = 101; codePage <= 105; ++codePage)
        EXPECT_FALSE(LoadStrokeFont(dir.FontFile(), codePage, font)) << codePage;
}

TEST(StrokeFontFile, PathOfTheDirectory)
{
    // Backslashes become slashes, an empty directory becomes "./", and a slash is added even after
    // one that is already there, hence the double slash.
    EXPECT_EQ(StrokeFontFilePath(varnel_api::String("C:\\fonts")), "C:/fonts/WenxPMIFonts.bin");
    EXPECT_EQ(StrokeFontFilePath(varnel_api::String("")), ".//WenxPMIFonts.bin");
    EXPECT_EQ(StrokeFontFilePath(varnel_api::String("./")), ".//WenxPMIFonts.bin");
    EXPECT_EQ(StrokeFontFilePath(varnel_api::String("a\\b/c")), "a/b/c/WenxPMIFonts.bin");
}

// The debug callback is a plain function, so the texts are collected in a global.
std::vector<std::string> g_debug;
void CollectDebug(const char* text)
{
    g_debug.push_back(text);
}

TEST(StrokeFontFile, FontsAreLoadedOnFirstUseAndKeptAndAFailedLoadIsTriedAgain)
{
    MessageHandler* handler = CreateMessageHandler(MessageCatalogue, MessageCatalogueCount, MessageSuppressionTable,
                                                   MessageSuppressionCount, nullptr, "FALSE");
    ASSERT_NE(handler, nullptr);
    handler->SetDebugCallback(CollectDebug);
    FontDirectory dir;
    std::filesystem::create_directory(dir.Path() + "/sub");
    // The backslash before "sub" checks that the separator is converted on the way to the file,
    // and 4 is the length of that suffix in bytes.
    PMITessFrame::SetFontsPath(varnel_api::String::FromUTF8((dir.Path() + "\\sub").c_str(),
                                                            dir.Path().size() + 4));
    // Drops fonts that an earlier test may have loaded, as a kept font would be returned without
    // reading this directory.
    ForgetStrokeFileFonts();

    // Two failures come before the file exists, and the fetch after the write must still succeed,
    // so a failure is not remembered.
    EXPECT_EQ(GetStrokeFileFont(101), nullptr);
    EXPECT_EQ(GetStrokeFileFont(101), nullptr);
    Write(dir.Path() + "/sub/WenxPMIFonts.bin", File({SampleFont(101), SampleFont(105)}));
    const StrokeFont* font = GetStrokeFileFont(101);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->numChars, 13);
    // Exactly one set of four lines shows that the failed fetches reported nothing and that the
    // chunk was parsed once.
    EXPECT_EQ(g_debug, (std::vector<std::string>{"FirstChar has a value of: -30078", "NumChars has a value of: 13",
                                                 "numPoints has a value of: 14", "numIndices has a value of: 5"}));
    EXPECT_EQ(GetStrokeFileFont(102), nullptr); // no such font: tried at every use

    std::filesystem::remove(dir.Path() + "/sub/WenxPMIFonts.bin");
    EXPECT_EQ(GetStrokeFileFont(101), font); // kept for the process
    // The file did hold 105, but nobody asked for it before the file was removed: fetching 101
    // loads that font alone.
    EXPECT_EQ(GetStrokeFileFont(105), nullptr);
    // 100 and 106 lie just outside the code pages 101 to 105.
    EXPECT_EQ(GetStrokeFileFont(100), nullptr);
    EXPECT_EQ(GetStrokeFileFont(106), nullptr);
    EXPECT_EQ(g_debug.size(), 4u);
}

TEST(StrokeFontFile, AnEmptyDirectoryIsTheWorkingDirectory)
{
    FontDirectory dir;
    dir.Write(File({SampleFont(102)}));
    // The working directory belongs to the whole process, so it is saved here and put back at the
    // end.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    PMITessFrame::SetFontsPath(varnel_api::String(""));
    ForgetStrokeFileFonts();
    // EXPECT lets the test go on after a failure, so the working directory is restored either way.
    EXPECT_NE(GetStrokeFileFont(102), nullptr);
    std::filesystem::current_path(before);
}

} // namespace
} // namespace rynadapter
