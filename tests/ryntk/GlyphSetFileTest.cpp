// Glyph sets made by the text form, saved with the file and read back.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkPMIGlyph.h"
#include "ryntk/RynkTextForm.h"

using namespace ryntk_test;

namespace
{
// The vertices of the glyph's primitives, in order, with a type before each.
std::vector<float> Primitives(int set, int character)
{
    std::vector<float> out;
    RynkPMIGlyph* glyph = nullptr;
    // A set or character that the table doesn't know gives an empty vector, so the comparison in
    // the test fails instead of crashing.
    if (!RynkPMIGlyphSetTable::getGlyphSetCharacter(set, character, glyph))
        return out;
    int d = 0, runCount = 0, offsetCount = 0, indexCount = 0;
    int *runs = nullptr, *offsets = nullptr, *indices = nullptr;
    float *vertices = nullptr, *colours = nullptr, *normals = nullptr, *texture = nullptr;
    if (static_cast<RynkPMIPolygonGlyph*>(glyph)->getInternals(d, runCount, offsetCount, indexCount, runs, offsets,
                                                                indices, vertices, colours, normals, texture))
    {
        // Offsets hold one entry more than there are primitives and count vertices, so primitive k
        // spans offsets[k] to offsets[k + 1], times d floats.
        for (int k = 0, pair = 0; k + 1 < offsetCount; ++k)
        {
            // Runs are pairs of an end index and a type. With {1, 0, 2, 2}, primitive 0 has type
            // 0, and k = 1 reaches the end 1 and moves on to type 2.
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

TEST_F(GlyphSetFile, SetsMadeFromTextAreSavedWithTheFile)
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
    // With the table emptied, the set found below can only have come from the file.
    RynkPMIGlyphSetTable::clear();
    Ref<RynkHierarchy> loaded(RynkFile::read(dir.file("top.ryn"), error));
    ASSERT_TRUE(loaded) << error;
    int count = 0;
    int* ids = nullptr;
    RynkPMIGlyphSetTable::numGlyphSets(count, ids);
    ASSERT_EQ(count, 1);
    // The id is taken from the table, as the reader need not keep the -3 of the text.
    const int id = ids[0];
    RynkEntityFactory::deleteMemory(ids);
    RynkString name;
    int* codes = nullptr;
    RynkPMIGlyph** glyphs = nullptr;
    ASSERT_TRUE(RynkPMIGlyphSetTable::getGlyphSet(id, name, count, codes, glyphs));
    EXPECT_EQ(name.toUtf8(), "Arrows");
    ASSERT_EQ(count, 1);
    EXPECT_EQ(codes[0], 65);
    glyphs[0]->unref();
    RynkEntityFactory::deleteMemory(codes);
    RynkEntityFactory::deleteMemory(glyphs);
    // Both glyph lines for character 65 end up in one glyph: type 0 with three points, then type 2
    // with four.
    EXPECT_EQ(Primitives(id, 65), (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 2, 0, 0, 1, 0, 1, 1, 0, 1}));

    // Here are an id above zero, a set not declared, another primitive word, and three
    // coordinates, which make no whole number of points.
    for (const char* bad : {"glyphset 2 \"x\"\n", "glyph -9 65 fan 0,0,1,0,1,1\n", "glyph -3 65 quads 0,0,1,0\n",
                            "glyph -3 65 fan 0,0,1\n"})
    {
        std::istringstream line(bad);
        EXPECT_FALSE(Ref<RynkHierarchy>(RynkTextForm::make(line, error))) << bad;
    }
    // The table outlives the test, so sets left in it would be counted by later ones.
    RynkPMIGlyphSetTable::clear();
}
