/*
 * These tests build a node tree from a text description, write it to a file, read it back and
 * compare the text dumps of both trees. They then ask the tree that was read for single values, so
 * that a loss the dump might hide still shows. A second test follows the layers and layer filters,
 * which sit in one manager shared by the whole process, from the making of two trees to their
 * release.
 */
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkLayerManager.h"
#include "ryntk/RynkMaterial.h"
#include "ryntk/RynkTextForm.h"

using namespace ryntk_test;

namespace
{
// Labels may be named before the line that defines them: the material refers to @inner and @bolt,
// and the first instance to @b, all of which stand further down.
const char* const description = R"(assembly "Top" id=1 units=2 mass=3 file="top.ryn" @top
  property "Later" 9 flags=2
  massprops computed mass=2.5 volume=0.125 centre=1,2,3 inertia=1,2,3,4,5,6 modulus=200
  massprops asserted density=7.85
  layer 4
  layerfilter "Visible" layers=4,7 active
  layerfilter "None"
  entity modelview id=7 name="Front"
  genattr "Mass" "2.5" unit="kilograms" category="Phys" measure=3 type=2 editable=1 item="a" item="b"
  fidelity 7
  vcount 22 3
  vcount 23 1
  entity annotation id=8
  genattr "Note" ""
  vlength 1 25.399999999999999 2
  varea 2 3 5
  vcentroid 1 100 0 -0.5
  entity designgroup id=10
  entity feature id=9
  material "Red" inherit=3 ambient=1,0,0,1 diffuse=0.5,0.25,0,0.75,2 specular=0,0,0,1 emission=0,0,0,1 alphainherit=3 ref=@inner,@bolt path="a/b"
  assembly "Sub" id=2
    instance of=@b id=3 @inner
      layer 4
      layer 5
    assembly "Holder" id=6
      part "Bolt" id=4 @b
      instance of=@b id=5 @bolt
)";

std::string dump(RynkHierarchy* root)
{
    std::ostringstream out;
    RynkTextForm::dump(root, out);
    return out.str();
}

// The count covers the layers of all living hierarchies, so a test compares it with a count taken
// beforehand instead of a fixed number.
int layerCount()
{
    int count = 0;
    RynkEntityFactory::getLayerManager()->numLayers(count);
    return count;
}

int filterCount()
{
    int count = 0;
    RynkEntityFactory::getLayerManager()->numLayerFilters(count);
    return count;
}
} // namespace

TEST(NodeMetadata, LayersMassMaterialReferencesAndLaterKindsSurviveAFile)
{
    TempDir dir;
    Ref<RynkHierarchy> made(make(description));
    ASSERT_TRUE(made);
    const std::string text = dump(made.get());
    std::string error;
    ASSERT_TRUE(RynkFile::write(made.get(), dir.path(), "top.ryn", RynkFile::WriteOptions(), error)) << error;
    Ref<RynkHierarchy> read(RynkFile::read(dir.file("top.ryn"), error));
    ASSERT_TRUE(read) << error;
    // The description already carries file="top.ryn", the name written to, so the two dumps can be
    // compared without any editing.
    EXPECT_EQ(dump(read.get()), text);

    // A valueless property of the later kind answers no value.
    RynkString name;
    RynkProperty* later = nullptr;
    ASSERT_EQ(read->getProp(0, name, later), 1);
    int kind = 0, value = 0;
    later->getSubType(kind);
    EXPECT_EQ(kind, 9);
    EXPECT_EQ(later->getInternal(value), 0);

    double x = 0, y = 0, z = 0, density = 0, mass = 0;
    // Index 0 is the computed set and 1 the asserted one. The asserted line gives only a density,
    // so its mass answers 0, and the computed line has no area.
    EXPECT_EQ(read->getCentreOfMass(0, x, y, z), 1);
    EXPECT_EQ(z, 3.0);
    EXPECT_EQ(read->getDensity(1, density), 1);
    EXPECT_EQ(density, 7.85);
    EXPECT_EQ(read->getMass(1, mass), 0);
    EXPECT_EQ(read->getSurfaceArea(0, mass), 0);

    // The material's links lead to the nodes of the file read.
    RynkAttrib* attrib = nullptr;
    ASSERT_EQ(read->getAttrib(RynkTypeId::Material, 0, attrib), 1);
    const RynkReference& reference = static_cast<RynkMaterial*>(attrib)->getReference();
    RynkHierarchy *sub = nullptr, *inner = nullptr;
    read->getChild(0, sub);
    sub->getChild(0, inner);
    RynkReferenceLink first;
    ASSERT_EQ(reference.getLink(0, first), 1);
    EXPECT_EQ(first.getNode(), inner);
}

TEST(NodeMetadata, LayersAndFiltersGoWithTheirHierarchyAndFreedNodesLeaveTheirLayers)
{
    const int layersBefore = layerCount(), filtersBefore = filterCount();
    {
        Ref<RynkHierarchy> one(make(description));
        Ref<RynkHierarchy> two(make(description));
        ASSERT_TRUE(one && two);
        // Each description makes two layers, 4 and 5, and two filters. Layer 7 is only named by a
        // filter and makes no layer, hence 2 * 2 = 4 for both counts.
        EXPECT_EQ(layerCount(), layersBefore + 4);
        EXPECT_EQ(filterCount(), filtersBefore + 4);
        RynkLayerManager* manager = RynkEntityFactory::getLayerManager();
        RynkLayer* layer = manager->layer(one.get(), 4);
        int member = -1;
        // Both trees have a layer 4, but each has its own, so the second root is no member of the
        // first tree's layer.
        EXPECT_EQ(layer->isMember(one.get(), member, 0), 1);
        EXPECT_EQ(layer->isMember(two.get(), member, 0), 0);

        // A member freed while its hierarchy lives leaves the layer.
        RynkPart* loose = RynkEntityFactory::createPart("Loose");
        manager->addMember(layer, loose);
        EXPECT_EQ(layer->isMember(loose, member, 0), 1);
        // The address is kept only as a key for the look-ups below; after unref it must not be
        // followed.
        const RynkEntity* gone = loose;
        loose->unref();
        EXPECT_TRUE(manager->memberships(gone).empty());
        EXPECT_EQ(layer->isMember(gone, member, 0), 0);
    }
    EXPECT_EQ(layerCount(), layersBefore);
    EXPECT_EQ(filterCount(), filtersBefore);
}
