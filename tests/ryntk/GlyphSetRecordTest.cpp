// Glyph sets through a file: both glyph kinds come back, the glyph texts of the file's annotations name
// the sets the reading process gives them, and damaged set records are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../sdk/ryntk/src/RynkGlyphRecords.h"
#include "TestSupport.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"
#include "ryntk/RynkPMIGlyph.h"

using namespace ryntk_test;
using namespace rynk_format;

namespace
{
// Empties the glyph set table on entry and on exit. The destructor also runs when an ASSERT
// returns early from the test, so no set leaks into the next one.
struct Tables
{
    Tables() { RynkPMIGlyphSetTable::clear(); }
    ~Tables() { RynkPMIGlyphSetTable::clear(); }
};

// Returns null if the lookup sets no glyph. Otherwise the caller holds a reference and has to
// unref it.
RynkPMIGlyph* Glyph(int set, int character)
{
    RynkPMIGlyph* glyph = nullptr;
    RynkPMIGlyphSetTable::getGlyphSetCharacter(set, character, glyph);
    return glyph;
}

// Walks every set in the table and compares names. The result 0 means not found, which can't be
// mistaken for a set here because set ids are below zero. If two sets had the same name, the later
// one would win.
int SetNamed(const char* name)
{
    int count = 0;
    int* ids = nullptr;
    RynkPMIGlyphSetTable::numGlyphSets(count, ids);
    int found = 0;
    for (int k = 0; k < count; ++k)
    {
        RynkString known;
        int characters = 0;
        int* codes = nullptr;
        RynkPMIGlyph** glyphs = nullptr;
        RynkPMIGlyphSetTable::getGlyphSet(ids[k], known, characters, codes, glyphs);
        // getGlyphSet hands out a reference on each glyph as well as the two arrays, so the glyphs
        // are released one by one before the arrays are deleted.
        for (int c = 0; c < characters; ++c)
            glyphs[c]->unref();
        RynkEntityFactory::deleteMemory(codes);
        RynkEntityFactory::deleteMemory(glyphs);
        if (known == RynkString(name))
            found = ids[k];
    }
    RynkEntityFactory::deleteMemory(ids);
    return found;
}
} // namespace

TEST(GlyphSetRecords, SetsAndBothGlyphKindsComeBackUnderTheReadersIds)
{
    Tables tables;
    int sans = 0;
    // The set starts without characters and its id comes back in sans. The glyphs are added under
    // that id afterwards.
    RynkPMIGlyphSetTable::addGlyphSet(RynkString("Sans"), 0, nullptr, nullptr, sans, 0);
    auto* polygon = static_cast<RynkPMIPolygonGlyph*>(RynkEntityFactory::createGlyph(RynkPMIPolygonGlyph::classTypeID, 2));
    // Both arrays hold two floats a vertex, so the counts passed below are 3 and 4 and not 6 and
    // 8.
    const float triangle[6] = {0, 0, 1, 0, 1, 1}, fan[8] = {0, 0, 2, 0, 2, 2, 0, 2};
    polygon->addPrimitive(0, 3, triangle);
    polygon->addPrimitive(2, 4, fan);
    // One stroke of two points with two values each. The starts {0, 2} include the end, so there
    // is one more of them than strokes, and the four values match the valueCount checked after
    // reading.
    polygon->setOutline(2, {0, 2}, {0.f, 0.f, 0.5f, 1.f});
    RynkPMIGlyphSetTable::addGlyphSetCharacter(sans, 'B', polygon, 0);
    // Only the creator's reference is dropped. The table keeps the glyph alive for the write
    // below.
    polygon->unref();
    auto* outline = static_cast<RynkPMIOutlineGlyph*>(RynkEntityFactory::createGlyph(RynkPMIOutlineGlyph::classTypeID, 2));
    const int flags[1] = {1}, starts[1] = {0};
    const double loop[6] = {0, 0, 0.5, 0, 0.25, 0.5};
    // One loop with flag 1, which starts at point 0 and has three points of two doubles.
    outline->addOutlineLoop(1, 1, flags, starts, 3, loop);
    RynkPMIGlyphSetTable::addGlyphSetCharacter(sans, 'A', outline, 0);
    outline->unref();

    Ref<RynkPart> part(RynkEntityFactory::createPart("Plate"));
    auto* note = static_cast<RynkPMINote*>(RynkEntityFactory::createPMI(112, part.get()));
    const double box[6] = {1, 1, 0, 0, 0, 3};
    // Both texts store the id of the set as it is in this process. The reader has to replace it by
    // the id that the set gets there, which the loop over the two texts checks.
    note->addVisualTextData(RynkString("A"), box, sans, 0.0, 0, 1, 0, 0, 0);
    note->addVisualTextData(RynkString("B"), box, sans, 0.0, 0);
    note->unref();
    TempDir dir;
    std::string error;
    ASSERT_TRUE(RynkFile::write(part.get(), dir.path(), "plate.ryn", RynkFile::WriteOptions(), error)) << error;

    // Another process: other sets first, so that ids differ.
    RynkPMIGlyphSetTable::clear();
    int other = 0;
    // Other takes an id before the file is read, so a reader that trusted the stored id could make
    // the texts point to the wrong set.
    RynkPMIGlyphSetTable::addGlyphSet(RynkString("Other"), 0, nullptr, nullptr, other, 0);
    Ref<RynkHierarchy> back(RynkFile::read(dir.file("plate.ryn"), error));
    ASSERT_TRUE(back) << error;
    const int read = SetNamed("Sans");
    // This also catches a missing set, for which SetNamed returns 0.
    ASSERT_LT(read, 0);
    EXPECT_NE(read, other);
    RynkAttrib* attrib = nullptr;
    ASSERT_TRUE(back->getAttrib(RynkPMIGenericEntity::classTypeID, 0, attrib));
    auto* readNote = static_cast<RynkPMINote*>(attrib);
    double readBox[6], colour[4];
    int set = 0, flag = 0, hasColour = 0;
    double scale = 0;
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(readNote->getVisualTextGlyphData(i, readBox, set, scale, flag, hasColour, colour));
        EXPECT_EQ(set, read) << i;
    }

    RynkPMIGlyph* a = Glyph(read, 'A');
    // The type is checked before the cast below, as the table hands out both glyph kinds through
    // their base class.
    ASSERT_TRUE(a && a->isOfType(RynkPMIOutlineGlyph::classTypeID));
    int filled = 0;
    std::vector<double> points;
    ASSERT_TRUE(static_cast<RynkPMIOutlineGlyph*>(a)->getOutlineLoop(0, filled, points));
    EXPECT_EQ(filled, 1);
    // The doubles are compared exactly, so the record must keep them at full precision.
    EXPECT_EQ(points, std::vector<double>(loop, loop + 6));
    a->unref();
    RynkPMIGlyph* b = Glyph(read, 'B');
    ASSERT_TRUE(b && b->isOfType(RynkPMIPolygonGlyph::classTypeID));
    int dimension = 0, runCount = 0, offsetCount = 0, indexCount = 0;
    int *runs = nullptr, *offsets = nullptr, *indices = nullptr;
    float *vertices = nullptr, *colours = nullptr, *normals = nullptr, *texture = nullptr;
    ASSERT_TRUE(static_cast<RynkPMIPolygonGlyph*>(b)->getInternals(dimension, runCount, offsetCount, indexCount, runs,
                                                                   offsets, indices, vertices, colours, normals,
                                                                   texture));
    EXPECT_EQ(dimension, 2);
    // The first pair says that primitives before index 1 have type 0, the second that those before
    // index 2 have type 2.
    EXPECT_EQ(std::vector<int>(runs, runs + runCount), (std::vector<int>{1, 0, 2, 2}));
    // Offsets count vertices: 3 for the triangle and 3 + 4 = 7 at the end. That is 14 floats in
    // two dimensions, the length compared next.
    EXPECT_EQ(std::vector<int>(offsets, offsets + offsetCount), (std::vector<int>{0, 3, 7}));
    EXPECT_EQ(std::vector<float>(vertices, vertices + 14), (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 0, 2, 0, 2, 2, 0, 2}));
    for (void* block : {static_cast<void*>(runs), static_cast<void*>(offsets), static_cast<void*>(indices),
                        static_cast<void*>(vertices)})
        RynkEntityFactory::deleteMemory(block);
    int perPoint = 0, strokes = 0, valueCount = 0;
    int* strokeStarts = nullptr;
    float* values = nullptr;
    static_cast<RynkPMIPolygonGlyph*>(b)->getOutline(perPoint, strokes, strokeStarts, valueCount, values);
    EXPECT_EQ(strokes, 1);
    EXPECT_EQ(valueCount, 4);
    RynkEntityFactory::deleteMemory(strokeStarts);
    RynkEntityFactory::deleteMemory(values);
    b->unref();

    // Read again in the same process: the set of that name is reused, not made twice.
    Ref<RynkHierarchy> again(RynkFile::read(dir.file("plate.ryn"), error));
    ASSERT_TRUE(again) << error;
    int count = 0;
    int* ids = nullptr;
    RynkPMIGlyphSetTable::numGlyphSets(count, ids);
    RynkEntityFactory::deleteMemory(ids);
    // The two are Other and Sans. A second Sans would make three.
    EXPECT_EQ(count, 2);
}

TEST(GlyphSetRecords, DamagedSetRecordsAreRefused)
{
    Tables tables;
    // Writes one set with one character up to the glyph's kind, and rest supplies the glyph
    // itself. The character code and the kind are written even when characters is 0, so such cases
    // cut them off again with substr.
    const auto body = [](std::uint32_t sets, int id, std::uint32_t characters, std::uint16_t kind,
                         const std::string& rest) {
        Writer w;
        w.u32(sets);
        w.i32(id);
        w.str(RynkString("S"));
        w.u32(characters);
        w.i32('A');
        w.u16(kind);
        return w.bytes() + rest;
    };
    // One loop claims a million points, but the record ends right after the count.
    Writer loops;
    loops.u32(1);
    loops.u8(1);
    loops.u32(1000000);
    Writer badPolygon;
    badPolygon.u8(4);
    badPolygon.u32(0);
    // A glyph of dimension 2 without primitives, then an outline with the starts 0 and 9 but no
    // values, so the second start points past the end.
    Writer wrongStarts;
    wrongStarts.u8(2);
    wrongStarts.u32(0);
    wrongStarts.u8(2);
    wrongStarts.u32(2);
    wrongStarts.i32(0);
    wrongStarts.i32(9);
    wrongStarts.u32(0);
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"more sets than bytes", body(100000, -1, 0, 0, "").substr(0, 8)},
        {"a set id of 0 or above", body(1, 0, 0, 0, "").substr(0, 18)},
        {"a glyph of no known kind", body(1, -1, 1, 7, "")},
        {"a loop longer than its record", body(1, -1, 1, RynkPMIOutlineGlyph::classTypeID, loops.bytes())},
        {"a polygon glyph of dimension 4", body(1, -1, 1, RynkPMIPolygonGlyph::classTypeID, badPolygon.bytes())},
        {"strokes past their values", body(1, -1, 1, RynkPMIPolygonGlyph::classTypeID, wrongStarts.bytes())},
        {"bytes after the sets", body(1, -1, 0, 0, "").substr(0, 18) + "x"},
    };
    for (const auto& c : cases)
    {
        Reader r(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
        std::map<int, int> ids;
        std::string reason;
        // A refusal has to come with a reason, but its wording is left open here.
        EXPECT_FALSE(readGlyphSets(r, ids, reason)) << c.name;
        EXPECT_FALSE(reason.empty()) << c.name;
    }
}
