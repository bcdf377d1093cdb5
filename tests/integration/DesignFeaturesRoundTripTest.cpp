// Design features through `varnel-host export` and `import`, both ways round.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkFeature.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkHierarchy.h"
#include "support/FeatureDescription.h"
#include "support/HostTool.h"

using namespace host_tool;

namespace
{
// Checks that design features survive conversion in both directions, using the host for each
// conversion. One test starts from an XML fixture, exports and imports it, and compares the
// feature part of both documents after ids are made comparable. The other builds a part in memory
// with the toolkit, writes it, imports and exports it, reads the result back and compares textual
// descriptions of the features. Both comparisons are of whole strings, so order counts as well as
// content.
const std::string kFixture = std::string(RYN_SOURCE_DIR) + "/tests/integration/design-features.xml";
const std::string kExport = "--set adapters/RYN/general/PMIOption=PART_AND_ASM export ";
const std::string kImport = "--set adapters/RYN/general/Features=TRUE import ";

// The document from its first feature description on, without the source data set, ids numbered in
// order of appearance and references following them ("#?" for objects before).
std::string FeatureSection(const std::string& xml)
{
    // Without any feature descriptions find gives npos, which substr would reject with an
    // exception; the clamp to the size gives an empty section instead.
    std::string section = xml.substr(std::min(xml.find("  <FeatureDescriptions"), xml.size()));
    // The newline before the element is removed with it, so no blank line stays behind to upset
    // the comparison.
    section = std::regex_replace(section, std::regex("\n *<(DataSet|ExternalFile) [^\n]*"), "");
    std::map<std::string, std::string> ids;
    const std::regex id(" id=\"([^\"]+)\"");
    // All ids are collected before any text is rewritten, so that a reference standing ahead of
    // its object is resolved too. The first id gets n0 and the second n1; a repeated id keeps its
    // first number.
    for (auto it = std::sregex_iterator(section.begin(), section.end(), id); it != std::sregex_iterator(); ++it)
        ids.emplace((*it)[1].str(), "n" + std::to_string(ids.size()));
    std::string out;
    const std::regex token("( id=\"|#)([A-Za-z0-9_]+)");
    std::size_t at = 0;
    for (auto it = std::sregex_iterator(section.begin(), section.end(), token); it != std::sregex_iterator(); ++it)
    {
        // Copies the text between the previous match and this one unchanged, then the prefix with
        // the new name. With ids x7 and b2 in that order, "#b2" becomes "#n1", while a reference
        // to an id outside the section becomes "#?".
        out += section.substr(at, static_cast<std::size_t>(it->position()) - at);
        auto known = ids.find((*it)[2].str());
        out += (*it)[1].str() + (known != ids.end() ? known->second : std::string("?"));
        at = static_cast<std::size_t>(it->position() + it->length());
    }
    // The text after the last match still has to be added; with no match at all this is the whole
    // section.
    return out + section.substr(at);
}

// A millimetre part with one feature of each kind and their parts, and a group. Holes and threaded
// features carry no sub-type, and hidden properties come first, as a document keeps them.
RynkHierarchy* FeaturedPart()
{
    // The caller receives the part with a reference of its own and has to release it with unref.
    RynkHierarchy* part = RynkEntityFactory::createPart("bracket");
    static_cast<RynkUnitHierarchy*>(part)->setUnits(RynkUnitsMillimeters);
    const double origin[3] = {1, 2, 3}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    for (int code : {RynkThreadedFeature::classTypeID, RynkHoleFeature::classTypeID, 2, 4, 8, 12, 19,
                     RynkSurfaceAddFeature::classTypeID, 21, 22})
    {
        // The id follows from the code, so code 12 gives feature 112 and a difference in the
        // descriptions can be traced to its kind.
        RynkFeature* f = RynkEntityFactory::createFeature(code);
        f->setId(100 + code);
        f->setName("f");
        f->addProperty("B", "hidden", 1);
        f->addProperty("A", "shown", 0);
        f->addAssociatedGeometry(RynkPMIReference(49, 3, ""));
        f->setLabelParameters("L", origin, x, y, 1, 2);
        // The ends count points, not floats: 0 to 2 is one polyline of two points, which takes the
        // six floats below.
        const int ends[] = {0, 2};
        const float points[] = {0, 0, 0, 1, 1, 1};
        f->setPolylineData(2, ends, 6, points);
        // The blocks from here on are separate tests of the actual class, not an else chain, so a
        // feature matching several classes gets the settings of each. What is set here must be
        // something the formats can carry, or the comparison at the end fails.
        if (auto* h = dynamic_cast<RynkHoleFeature*>(f))
        {
            h->setOrientation(3);
            h->setDirection(x);
            h->addHolePosition()->setPosition(origin);
            RynkHoleComponent* component = h->addHoleComponent();
            component->setDiameter(10);
            component->setExtent(4);
            component->addFace(4, "");
            component->addThread()->setPitch(1.5);
            h->addCounterBore()->setLength(2);
            h->addCounterSink()->setAngle(1.2);
        }
        if (auto* t = dynamic_cast<RynkThreadedFeature*>(f))
        {
            t->setInside(1);
            t->setSetting(2);
            t->addThread()->setType("M6");
            t->addFace(5, "");
        }
        if (auto* w = dynamic_cast<RynkArcWeldFeature*>(f))
        {
            w->setContour(2);
            w->setBeadRadius(3);
            RynkTriStripSet* strips = RynkEntityFactory::createTriStripSet(0, 3, 0);
            const float triangle[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
            const float rgb[] = {1, 0.5f, 0};
            strips->addPrimitive(triangle, 3);
            strips->setColour(0, rgb);
            w->setLightweightRepresentation(strips);
            // Drops the local reference only after the weld has been given the strips.
            strips->unref();
        }
        if (auto* c = dynamic_cast<RynkContinuousJoinFeature*>(f))
            c->setLength(25);
        // Row-vector layout: the translation of 10 along x is element 12, in the last row. Both
        // the datum and the discrete join below use this matrix.
        const std::array<double, 16> moved{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
        if (auto* d = dynamic_cast<RynkDatumFeature*>(f))
        {
            const int directions[3] = {1, 0, 1};
            d->setControlDirections(directions);
            d->setTransform(moved.data());
            d->setSectionPlane("cut", origin, x, y);
            d->setDerived(1);
        }
        if (auto* j = dynamic_cast<RynkDiscreteJoinFeature*>(f))
        {
            j->setWeldSymbol(2, 3, 4, 3);
            j->setGroupId("G");
            j->setNumberOfSheetsJoined(2);
            j->setTransform(moved.data());
        }
        if (auto* r = dynamic_cast<RynkResistanceWeldFeature*>(f))
        {
            r->setGoverningMetalThickness("1.2");
            r->setResistance(0.5);
            r->setSpotProcessControl(1);
        }
        if (auto* s = dynamic_cast<RynkSurfaceAddFeature*>(f))
        {
            s->setThickness(2);
            s->setVolume(8);
        }
        if (auto* a = dynamic_cast<RynkAdhesiveFillFeature*>(f))
            a->setLength(7);
        if (auto* s = dynamic_cast<RynkSurfaceWeldFeature*>(f))
        {
            s->setSurfacingType(2);
            s->setWeldProcess("laser");
        }
        part->addFeature(f);
        // The part has the feature by now, so the creator's reference can go; the rivet and the
        // group below follow the same order.
        f->unref();
    }
    // The rivet is added to the group and not to the part, so it has to come back nested. The part
    // itself lists the group as a single feature.
    RynkFeature* group = RynkEntityFactory::createFeature(RynkFeatureGroup::classTypeID);
    group->setId(42);
    group->setName("group");
    RynkFeature* rivet = RynkEntityFactory::createFeature(16);
    rivet->setId(7);
    static_cast<RynkFeatureGroup*>(group)->addFeature(rivet);
    rivet->unref();
    part->addFeature(group);
    group->unref();
    return part;
}

// Describes the features held directly by this node, one after another in the node's order; child
// nodes are not visited. A node without features gives an empty string.
std::string Features(RynkHierarchy* node)
{
    std::string out;
    int count = 0;
    node->numFeatures(count);
    for (int i = 0; i < count; ++i)
    {
        RynkFeature* feature = nullptr;
        node->getFeature(i, feature);
        out += feature_description::Describe(feature) + "\n";
    }
    return out;
}
} // namespace

TEST(DesignFeaturesRoundTrip, EveryKindComesBackFromAnExportAndAnImport)
{
    TempDir dir;
    const Outcome exported = Host(kExport + "'" + kFixture + "' '" + dir.path + "/features.ryn'");
    ASSERT_EQ(exported.status, 0) << exported.output;
    const Outcome imported = Host(kImport + "'" + dir.path + "/features.ryn' '" + dir.path + "/back.xml'");
    ASSERT_EQ(imported.status, 0) << imported.output;
    const std::string sent = FeatureSection(ReadFile(kFixture));
    // Guards against an empty comparison: if the fixture had no feature section, two empty strings
    // would be equal and the test would pass without checking anything.
    ASSERT_NE(sent.find("HoleFeature"), std::string::npos);
    EXPECT_EQ(FeatureSection(ReadFile(dir.path + "/back.xml")), sent);
}

TEST(DesignFeaturesRoundTrip, AToolkitFileImportedAndExportedGivesTheSameRecords)
{
    TempDir dir;
    // The toolkit is used inside this process as well as by the host, so it is started before the
    // first entity is created and closed only after the last one is released.
    RynkEntityFactory::init(0, 0, nullptr);
    RynkHierarchy* part = FeaturedPart();
    // The description is taken before the part is written and released, so it records what was
    // built and later steps cannot influence it.
    const std::string made = Features(part);
    std::string error;
    ASSERT_TRUE(RynkFile::write(part, dir.path, "made.ryn", RynkFile::WriteOptions(), error)) << error;
    part->unref();
    const Outcome imported = Host(kImport + "'" + dir.path + "/made.ryn' '" + dir.path + "/made.xml'");
    ASSERT_EQ(imported.status, 0) << imported.output;
    const Outcome exported = Host(kExport + "'" + dir.path + "/made.xml' '" + dir.path + "/back.ryn'");
    ASSERT_EQ(exported.status, 0) << exported.output;
    RynkHierarchy* back = RynkFile::read(dir.path + "/back.ryn", error);
    ASSERT_TRUE(back) << error;
    // Reads features from the top node only, so the part must come back as the root of the file,
    // with its features in the order they were added.
    EXPECT_EQ(Features(back), made);
    back->unref();
    RynkEntityFactory::fini();
}
