// Glyph sets of the process saved with a file and put back when it is read; damaged glyph-set records.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkPMIGlyph.h"
#include "ryntk/RynkTextForm.h"
#include "support/RawRynFile.h"

using namespace ryntk_test;
using namespace raw_ryn;

namespace
{
// The vertices of the glyph's primitives, in order, with a type before each.
std::vector<float> Primitives(int set, int character)
{
    std::vector<float> out;
    RynkPMIGlyph* glyph = nullptr;
    if (!RynkPMIGlyphSetTable::getGlyphSetCharacter(set, character, glyph))
        return out;
    int d = 0, runCount = 0, offsetCount = 0, indexCount = 0;
    int *runs = nullptr, *offsets = nullptr, *indices = nullptr;
    float *vertices = nullptr, *colours = nullptr, *normals = nullptr, *texture = nullptr;
    if (static_cast<RynkPMIPolygonGlyph*>(glyph)->getInternals(d, runCount, offsetCount, indexCount, runs, offsets,
                                                                indices, vertices, colours, normals, texture))
    {
        for (int k = 0, pair = 0; k + 1 < offsetCount; ++k)
        {
            while (pair + 2 < runCount && k >= runs[pair])
                pair += 2;
            out.push_back(static_cast<float>(runs[pair + 1]));
            out.insert(out.end(), vertices + offsets[k] * d, vertices + offsets[k + 1] * d);
        }
    }
    for (void* block : {static_cast<void*>(runs), static_cast<void*>(offsets), static_cast<void*>(indices),
                        static_cast<void*>(vertices)})
        RynkEntityFactory::deleteMemory(block);
    glyph->unref();
    return out;
}
} // namespace

using GlyphSetFile = ToolkitStarted;

TEST_F(GlyphSetFile, SetsMadeFromTextAreSavedAndReadBackUnderTheirIds)
{
    std::istringstream text(R"(glyphset -3 "Arrows"
glyph -3 65 triangles 0,0,1,0,0,1
glyph -3 65 fan 0,0,1,0,1,1,0,1
assembly "Top" id=1
)");
    std::string error;
    Ref<RynkHierarchy> root(RynkTextForm::make(text, error));
    ASSERT_TRUE(root) << error;
    TempDir dir;
    ASSERT_TRUE(RynkFile::write(root.get(), dir.path(), "top.ryn", RynkFile::WriteOptions(), error)) << error;
    RynkPMIGlyphSetTable::clear();
    RynkPMIGlyphSetTable::setGlyphSet(-3, RynkString("stale"));
    Ref<RynkHierarchy> loaded(RynkFile::read(dir.file("top.ryn"), error));
    ASSERT_TRUE(loaded) << error;
    RynkString name;
    int count = 0;
    int* codes = nullptr;
    RynkPMIGlyph** glyphs = nullptr;
    ASSERT_TRUE(RynkPMIGlyphSetTable::getGlyphSet(-3, name, count, codes, glyphs));
    EXPECT_EQ(name.toUtf8(), "Arrows") << "the file's set takes the place of the one under its id";
    ASSERT_EQ(count, 1);
    EXPECT_EQ(codes[0], 65);
    glyphs[0]->unref();
    RynkEntityFactory::deleteMemory(codes);
    RynkEntityFactory::deleteMemory(glyphs);
    EXPECT_EQ(Primitives(-3, 65), (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 2, 0, 0, 1, 0, 1, 1, 0, 1}));

    for (const char* bad : {"glyphset 2 \"x\"\n", "glyph -9 65 fan 0,0,1,0,1,1\n", "glyph -3 65 quads 0,0,1,0\n",
                            "glyph -3 65 fan 0,0,1\n"})
    {
        std::istringstream line(bad);
        EXPECT_FALSE(Ref<RynkHierarchy>(RynkTextForm::make(line, error))) << bad;
    }
    RynkPMIGlyphSetTable::clear();
}

TEST_F(GlyphSetFile, DamagedGlyphSetRecordsAreRefused)
{
    auto glyphSet = [](int id, int character, int dimension, int type, std::uint32_t values) {
        Writer w;
        w.i32(id);
        w.str(RynkString("s"));
        w.u32(1);
        w.i32(character);
        w.i32(dimension);
        w.u32(1);
        w.i32(type);
        w.u32(values);
        for (std::uint32_t v = 0; v < values && v < 8; ++v)
            w.f32(0.5f);
        return record(RecordGlyphSet, w.bytes());
    };
    const struct
    {
        const char* what;
        std::string record;
        bool read;
    } rows[] = {
        {"a good set", glyphSet(-1, 65, 2, 0, 6), true},
        {"an id of 0", glyphSet(0, 65, 2, 0, 6), false},
        {"a character past 16 bits", glyphSet(-1, 0x10000, 2, 0, 6), false},
        {"a dimension of 4", glyphSet(-1, 65, 4, 0, 8), false},
        {"a primitive type of 3", glyphSet(-1, 65, 2, 3, 6), false},
        {"values that are no whole vertices", glyphSet(-1, 65, 2, 0, 5), false},
        {"more values than the record holds", glyphSet(-1, 65, 2, 0, 1000), false},
    };
    for (const auto& row : rows)
    {
        RynkPMIGlyphSetTable::clear();
        const std::string bytes = image(payloadOf({Node{}}, row.record));
        std::string error;
        Ref<RynkHierarchy> root(
            RynkFile::decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), "/nonexistent", error));
        EXPECT_EQ(static_cast<bool>(root), row.read) << row.what << ": " << error;
        RynkPMIGlyph* glyph = nullptr;
        EXPECT_EQ(RynkPMIGlyphSetTable::getGlyphSetCharacter(-1, 65, glyph) == 1, row.read)
            << row.what << ": a refused file changes no glyph set";
        if (glyph)
            glyph->unref();
    }
    RynkPMIGlyphSetTable::clear();
}
