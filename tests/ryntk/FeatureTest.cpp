/*
 * Checks that part features keep their content when they are made by number, saved to a file,
 * written as raw records and printed as text, and that damaged or ill-formed input is refused with
 * a telling message. One part built in memory feeds the file, record and text tests, so a value
 * added to it passes through those three at once. Equality is judged on descriptions or dumps
 * taken before and after, not on object identity. The record test assembles file images by hand
 * and so depends on the byte layout of a feature record.
 */
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../../sdk/ryntk/src/RynkFeatureRecords.h"
#include "TestSupport.h"
#include "ryntk/RynkFeature.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkTextForm.h"
#include "support/FeatureDescription.h"
#include "support/RawRynFile.h"

using namespace ryntk_test;
using namespace rynk_format;
using namespace raw_ryn;

namespace
{
// A part with one feature of each kind that holds parts, and a group.
RynkHierarchy* featuredPart()
{
    // The caller receives a reference it must release, which the tests do by wrapping the result
    // in a Ref. The features below sit in local Refs that end with this function, so afterwards
    // they live on only through the part or the group.
    RynkHierarchy* part = RynkEntityFactory::createPart("bracket");
    Ref<RynkFeature> hole(RynkEntityFactory::createFeature(RynkHoleFeature::classTypeID));
    auto* h = static_cast<RynkHoleFeature*>(hole.get());
    h->setId(5);
    h->setName("hole");
    h->setOrientation(3);
    const double up[3] = {0, 0, 1};
    h->setDirection(up);
    h->addHolePosition()->setPosition(up);
    RynkHoleComponent* component = h->addHoleComponent();
    component->setDiameter(10);
    component->addFace(7, "");
    component->addThread()->setPitch(1.5);
    h->addCounterBore()->setLength(2);
    h->addCounterSink()->setAngle(1.2);
    h->addProperty("Maker", "shop", 0);
    h->addGeneralAttribute("g", "1", "", "", -1, 6, 0);
    // Both counts passed to setPolylineData are array lengths: two index entries and six floats,
    // which make two xyz points.
    const int ends[] = {0, 2};
    const float points[] = {0, 0, 0, 1, 1, 1};
    h->setPolylineData(2, ends, 6, points);
    part->addFeature(h);

    Ref<RynkFeature> weld(RynkEntityFactory::createFeature(5));
    Ref<RynkTriStripSet> strips(RynkEntityFactory::createTriStripSet(0, 3, 0));
    const float triangle[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float red[] = {1, 0.5f, 0};
    strips->addPrimitive(triangle, 3);
    // The colour goes to strip 0 before the second strip is added, so a coloured and an uncoloured
    // strip both pass through saving and printing.
    strips->setColour(0, red);
    strips->addPrimitive(triangle, 3);
    static_cast<RynkArcWeldFeature*>(weld.get())->setLightweightRepresentation(strips.get());
    static_cast<RynkArcWeldFeature*>(weld.get())->setBeadRadius(3);

    // The weld and the datum go into the group, so the part itself ends with two features: the
    // hole at index 0 and the group at index 1.
    Ref<RynkFeature> group(RynkEntityFactory::createFeature(RynkFeatureGroup::classTypeID));
    static_cast<RynkFeatureGroup*>(group.get())->addFeature(weld.get());
    Ref<RynkFeature> datum(RynkEntityFactory::createFeature(9));
    const int directions[3] = {1, 0, 1};
    static_cast<RynkDatumFeature*>(datum.get())->setControlDirections(directions);
    static_cast<RynkFeatureGroup*>(group.get())->addFeature(datum.get());
    part->addFeature(group.get());
    return part;
}

// "read", or the reason the file was refused.
std::string refusal(const std::string& bytes)
{
    std::string error;
    RynkHierarchy* root =
        RynkFile::decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), "/nonexistent", error);
    if (root)
        root->unref();
    // The pointer is only compared with null here, not followed, because its reference was given
    // back above.
    return root ? "read" : error;
}

// The record names node 1, so an image that uses it must hold at least two nodes.
std::string featureRecord(const RynkFeature* feature)
{
    Writer w;
    writeFeature(w, 1, feature);
    return w.bytes();
}
} // namespace

TEST(Features, MadeBySubTypeOrClassAndOnlySetValuesAnswer)
{
    // A code is either a sub type or a class id. Codes 7 and 231 both give type 231, but only 7
    // leaves a sub type to ask for; -1 in the last column means that none is set.
    struct Case
    {
        int code, type, subType;
    } cases[] = {{0, 228, 0},    {1, 227, 1},    {3, 230, 3},     {7, 231, 7},     {10, 232, 10},
                 {11, 238, 11},  {20, 233, 20},  {19, 234, 19},   {21, 236, 21},   {22, 237, 22},
                 {23, 239, 23},  {231, 231, -1}, {235, 235, -1},  {352, 0, -1}};
    for (const Case& c : cases)
    {
        Ref<RynkFeature> feature(RynkEntityFactory::createFeature(c.code));
        ASSERT_TRUE(feature) << c.code;
        EXPECT_EQ(feature->typeID(), c.type) << c.code;
        // Starting at -1 means a getSubType that answers 0 must also leave its output alone for
        // the second check to pass.
        int subType = -1;
        EXPECT_EQ(feature->getSubType(subType), c.subType >= 0 ? 1 : 0) << c.code;
        EXPECT_EQ(subType, c.subType) << c.code;
    }
    for (int code : {-1, 24, 99, 229, 240})
        EXPECT_EQ(RynkEntityFactory::createFeature(code), nullptr) << code;

    Ref<RynkFeature> weld(RynkEntityFactory::createFeature(RynkResistanceWeldFeature::classTypeID));
    auto* w = static_cast<RynkResistanceWeldFeature*>(weld.get());
    // The outputs start with recognisable values, 7 and "kept", because a getter for an unset
    // value has to answer 0 without writing to them.
    double value = 7;
    int shape = -1, sides = 0;
    RynkString text("kept");
    double origin[3], x[3], y[3];
    int parallel = 0, ends = 0, points = 0;
    int* index = nullptr;
    float* xyz = nullptr;
    EXPECT_EQ(w->getResistance(value), 0);
    EXPECT_EQ(w->getWeldSymbol(shape, value, value, sides), 0);
    EXPECT_EQ(w->getLabelParameters(text, origin, x, y, parallel, value), 0);
    EXPECT_EQ(w->getPolylineData(ends, index, points, xyz), 0);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(text.toUtf8(), "kept");
    w->setWeldSymbol(2, 3, 4, 5);
    // The origin array only lends two spare doubles here: they receive the middle values, 3 and 4.
    ASSERT_EQ(w->getWeldSymbol(shape, origin[0], origin[1], sides), 1);
    EXPECT_EQ(shape, 2);
    EXPECT_EQ(origin[1], 4);
    EXPECT_EQ(sides, 5);
}

TEST(Features, FeaturesWithTheirPartsSurviveAFile)
{
    TempDir dir;
    Ref<RynkHierarchy> part(featuredPart());
    std::string made;
    for (int i = 0; i < 2; ++i)
    {
        RynkFeature* feature = nullptr;
        ASSERT_EQ(part->getFeature(i, feature), 1);
        made += feature_description::Describe(feature);
    }
    // The strips hang on the weld, which the part reaches only through the group, so finding them
    // shows that Describe goes down into groups. Without this check the comparison below could
    // pass on two descriptions that both leave them out.
    EXPECT_NE(made.find("strip 3 rgb 0.5"), std::string::npos);
    std::string error;
    ASSERT_TRUE(RynkFile::write(part.get(), dir.path(), "bracket.ryn", RynkFile::WriteOptions(), error)) << error;
    Ref<RynkHierarchy> read(RynkFile::read(dir.file("bracket.ryn"), error));
    ASSERT_TRUE(read) << error;
    int count = 0;
    read->numFeatures(count);
    ASSERT_EQ(count, 2);
    std::string back;
    for (int i = 0; i < 2; ++i)
    {
        RynkFeature* feature = nullptr;
        ASSERT_EQ(read->getFeature(i, feature), 1);
        back += feature_description::Describe(feature);
    }
    EXPECT_EQ(back, made);
}

TEST(Features, DamagedFeatureRecordsAreRefused)
{
    Ref<RynkHierarchy> part(featuredPart());
    RynkFeature* hole = nullptr;
    RynkFeature* group = nullptr;
    part->getFeature(0, hole);
    part->getFeature(1, group);
    // Node 0 is the root and node 1 its child, the one the feature records attach to.
    const std::string payload = payloadOf({Node{35, -1, -1, {}, {1}}, child(36, 0)});
    for (const RynkFeature* feature : {hole, group})
    {
        const std::string whole = featureRecord(feature);
        // The whole record must be accepted first; otherwise the refusals below could come from
        // the image around it and not from the cut.
        EXPECT_EQ(refusal(image(payload + whole)), "read");
        // Cut anywhere after the node index and the record says what is wrong.
        const std::string body = whole.substr(6);
        // Keeping 4 bytes leaves just the node index. The shortened body is wrapped in a new
        // record each time, so the cut is met inside the feature's own data.
        for (std::size_t keep = 4; keep < body.size(); keep += 7)
            EXPECT_NE(refusal(image(payload + record(static_cast<Record>(RecordFeature), body.substr(0, keep)))),
                      "read")
                << keep;
    }
    // Flipped: an unknown type, a thread straight on a hole, a hole element on its own, a count too large.
    std::string body = featureRecord(hole).substr(6);
    // Each call damages a fresh copy, low byte first: 999 is 0x03E7, so at offset 4 it stores E7
    // and then 03. Offsets count from the node index, which puts the type at 4.
    auto flipped = [&](std::size_t at, std::uint16_t value)
    {
        std::string b = body;
        b[at] = static_cast<char>(value & 0xFF);
        b[at + 1] = static_cast<char>(value >> 8);
        return refusal(image(payload + record(static_cast<Record>(RecordFeature), b)));
    };
    EXPECT_NE(flipped(4, 999).find("unknown type 999"), std::string::npos);
    EXPECT_NE(flipped(4, RynkTypeId::Thread).find("where it cannot be"), std::string::npos);
    EXPECT_NE(flipped(4, 224).find("where it cannot be"), std::string::npos);
    // The field count follows the type, the id and the name "hole".
    const std::size_t fields = 4 + 2 + 4 + 4 + 2 * 4;
    // The offset comes to 22, and adding 2 reaches the upper half of a four-byte count. Putting
    // 0x7FFF there makes the count at least 0x7FFF0000, far more than the record can hold, while
    // it stays positive as a signed number.
    EXPECT_NE(flipped(fields + 2, 0x7FFF).find("damaged"), std::string::npos);
}

TEST(Features, TheTextFormPrintsAndMakesThem)
{
    Ref<RynkHierarchy> part(featuredPart());
    std::ostringstream printed;
    RynkTextForm::dump(part.get(), printed);
    EXPECT_NE(printed.str().find("fpart 21\n"), std::string::npos) << printed.str();
    std::istringstream in(printed.str());
    std::string error;
    Ref<RynkHierarchy> made(RynkTextForm::make(in, error));
    ASSERT_TRUE(made) << error;
    std::ostringstream again;
    RynkTextForm::dump(made.get(), again);
    EXPECT_EQ(again.str(), printed.str());

    struct Case
    {
        const char* lines;
        const char* error;
    } cases[] = {{"feature 999", "feature needs the type"},
                 {"ffield 200 ints 1", "follows a feature line"},
                 {"feature 227\nfpart 381", "fpart needs"},
                 {"feature 227\nffield 200 reals 1.5", "does not fit"},
                 {"feature 227\nffield 9999 ints 1", "does not fit"},
                 {"feature 231\nfpart 21\nfstrip 1,2", "fstrip needs"},
                 {"feature 227\nfend", "fend closes"}};
    for (const Case& c : cases)
    {
        // Every line has to be indented to sit under the part, so "feature 227\nfend" becomes two
        // lines with two leading spaces each.
        std::istringstream bad(std::string("part \"p\"\n  ") +
                               std::regex_replace(std::string(c.lines), std::regex("\n"), "\n  ") + "\n");
        Ref<RynkHierarchy> refused(RynkTextForm::make(bad, error));
        EXPECT_FALSE(refused) << c.lines;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.lines << ": " << error;
    }
}
