/*
 * Builds a small hierarchy in memory, writes it out, loads it again and checks that materials,
 * crosshatch patterns and texture images come back with the values they were given. An assembly
 * and its child part each carry a material, and both materials point at one pattern; the part also
 * holds an image with inline pixels and one that names an external file. After the two hierarchies
 * are compared as a whole, the getters are checked one at a time on the loaded copy. A separate
 * test covers descriptions made from a file's bytes and the arguments for which the factory
 * returns null.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkMaterial.h"

using namespace ryntk_test;

namespace
{
// The index counts only attributes of the given type, and a failed lookup gives null. The cast is
// unchecked, so T has to be the class that the type id stands for.
template <typename T> T* attribAt(RynkHierarchy* node, int type, int index)
{
    RynkAttrib* a = nullptr;
    return node->getAttrib(type, index, a) == 1 ? static_cast<T*>(a) : nullptr;
}

// The caller takes over the returned reference. The first group has a line with two dash and gap
// pairs and a line with none; the second has just an angle.
RynkCrosshatchPattern* makePattern()
{
    RynkCrosshatchPattern* pattern = RynkEntityFactory::createCrosshatchPattern(u"Steel \u00e9");
    RynkCrosshatchGroup* group = pattern->addGroup();
    group->setAngle(45.0f);
    group->setScale(2.5f);
    const RynkCrosshatchLineSegment pairs[] = {{2.0f, 1.0f}, {3.0f, 0.0f}};
    group->addLine(2, pairs, 0.25f);
    group->addLine(0, nullptr, 0.0f);
    pattern->addGroup()->setAngle(90.0f);
    return pattern;
}
} // namespace

TEST(Appearance, MaterialsTexturesAndPatternsSurviveSaveAndLoad)
{
    TempDir dir;
    Ref<RynkAssembly> root(RynkEntityFactory::createAssembly("Top"));
    RynkPart* part = adopt(root.get(), RynkEntityFactory::createPart("Bolt"));
    Ref<RynkCrosshatchPattern> pattern(makePattern());

    Ref<RynkMaterial> steel(RynkEntityFactory::createMaterial(3));
    steel->setName("steel");
    steel->setAmbient(0.1f, 0.2f, 0.3f, 0.5f, 3);
    // The two trailing numbers differ so that a mix-up would show: 2 comes back from getDiffuse, 1
    // from getDiffuseAlphaInheritance.
    steel->setDiffuse(0.4f, 0.5f, 0.6f, 0.5f, 2, 1);
    steel->setSpecular(0.7f, 0.8f, 0.9f, 0.5f, 1);
    steel->setEmission(0, 0, 0, 0.5f, 0);
    steel->setShininess(0.75f);
    steel->setCrosshatchPattern(pattern.get());
    root->addAttrib(steel.get());
    Ref<RynkMaterial> other(RynkEntityFactory::createMaterial(1));
    other->setCrosshatchPattern(pattern.get());
    part->addAttrib(other.get());

    Ref<RynkTexImage> inlineImage(RynkEntityFactory::createTexImage(2));
    inlineImage->setName("checker");
    inlineImage->setWrap(1, 1, 2);
    inlineImage->setMapType(4);
    inlineImage->setExtent(0.5f, 1.0f);
    Ref<RynkTexImageDescription> description(RynkEntityFactory::createTexImageDescription());
    description->setDimension(2, 2, 1, 1);
    description->setPixel(8, 4);
    description->setLevelCount(1);
    const int pixels[] = {0x11223344, -1};
    description->setLevelData(0, pixels, 2);
    inlineImage->setDescription(description.get());
    part->addAttrib(inlineImage.get());
    Ref<RynkTexImage> fileImage(RynkEntityFactory::createTexImage(2));
    // An image refuses an empty location, then still accepts a real one.
    EXPECT_FALSE(fileImage->setExternalFile(RynkString(), true));
    EXPECT_TRUE(fileImage->setExternalFile("images/wood.png", false));
    part->addAttrib(fileImage.get());

    RynkFile::WriteOptions options;
    options.monolithic = true;
    std::string error;
    ASSERT_TRUE(RynkFile::write(root.get(), dir.path(), "top.ryn", options, error)) << error;
    Ref<RynkHierarchy> back(RynkFile::read(dir.file("top.ryn"), error));
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(compareHierarchies(root.get(), back.get(), false), "");

    auto* m = attribAt<RynkMaterial>(back.get(), RynkMaterial::classTypeID, 0);
    ASSERT_NE(m, nullptr);
    RynkString name;
    m->getName(name);
    EXPECT_EQ(name.toUtf8(), "steel");
    int inheritance = 0;
    m->getInheritance(inheritance);
    EXPECT_EQ(inheritance, 3);
    float* rgba = nullptr;
    // The getter hands out an array that the caller must release with deleteMemory, and overwrites
    // the 3 left in inheritance with 2.
    ASSERT_EQ(m->getDiffuse(rgba, inheritance), 1);
    EXPECT_EQ(rgba[0], 0.4f);
    EXPECT_EQ(rgba[3], 0.5f);
    EXPECT_EQ(inheritance, 2);
    RynkEntityFactory::deleteMemory(rgba);
    m->getDiffuseAlphaInheritance(inheritance);
    EXPECT_EQ(inheritance, 1);
    float shininess = 0;
    m->getShininess(shininess);
    EXPECT_EQ(shininess, 0.75f);

    RynkCrosshatchPattern* p = nullptr;
    ASSERT_EQ(m->getCrosshatchPattern(p), 1);
    RynkHierarchy* backPart = nullptr;
    back->getChild(0, backPart);
    RynkCrosshatchPattern* shared = nullptr;
    attribAt<RynkMaterial>(backPart, RynkMaterial::classTypeID, 0)->getCrosshatchPattern(shared);
    // Compared by address, so two loaded patterns with equal contents would fail.
    EXPECT_EQ(p, shared) << "one pattern for both materials";
    int groups = 0;
    p->numGroups(groups);
    ASSERT_EQ(groups, 2);
    RynkCrosshatchGroup* group = nullptr;
    p->getGroup(0, group);
    float angle = 0, scale = 0;
    group->getAngle(angle);
    group->getScale(scale);
    EXPECT_EQ(angle, 45.0f);
    EXPECT_EQ(scale, 2.5f);
    int count = -1;
    const RynkCrosshatchLineSegment* pairs = nullptr;
    float offset = 0;
    ASSERT_EQ(group->getLine(0, count, pairs, offset), 1);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(pairs[0].dashLength, 2.0f);
    EXPECT_EQ(pairs[0].gapLength, 1.0f);
    EXPECT_EQ(pairs[1].dashLength, 3.0f);
    EXPECT_EQ(offset, 0.25f);
    // A line without pairs still counts as a line: the getter answers 1 and replaces the 2 in
    // count with 0.
    ASSERT_EQ(group->getLine(1, count, pairs, offset), 1);
    EXPECT_EQ(count, 0);

    auto* image = attribAt<RynkTexImage>(backPart, RynkTexImage::classTypeID, 0);
    ASSERT_NE(image, nullptr);
    int s = 0, t = 0, r = 0, map = 0;
    ASSERT_EQ(image->getWrap(s, t, r), 1);
    // One number checks all three wraps: 1 * 100 + 1 * 10 + 2 = 112.
    EXPECT_EQ(s * 100 + t * 10 + r, 112);
    image->getMapType(map);
    EXPECT_EQ(map, 4);
    float u = 0, v = 0;
    ASSERT_EQ(image->getExtent(u, v), 1);
    EXPECT_EQ(u, 0.5f);
    EXPECT_EQ(v, 1.0f);
    ASSERT_NE(image->getDescription(), nullptr);
    EXPECT_EQ(image->getDescription()->levelData(), std::vector<int>(pixels, pixels + 2));
    int bits = 0, format = 0;
    image->getDescription()->getPixel(bits, format);
    EXPECT_EQ(format, 4);

    // Index 1 is the second image, although it was the third attribute added to the part.
    auto* referring = attribAt<RynkTexImage>(backPart, RynkTexImage::classTypeID, 1);
    ASSERT_NE(referring, nullptr);
    RynkString location;
    // Starts as true so that the false expected below can only come from the getter.
    bool flag = true;
    ASSERT_EQ(referring->getExternalFile(location, flag), 1);
    EXPECT_EQ(location.toUtf8(), "images/wood.png");
    EXPECT_FALSE(flag);
    EXPECT_EQ(referring->getWrap(s, t, r), 0) << "no wrap was set";
}

TEST(Appearance, ImageFilesAreReadIntoDescriptions)
{
    TempDir dir;
    // The length is given because the data holds a NUL: 1 + 3 + 1 + 4 = 9 bytes, where a plain C
    // string would end after 4.
    writeBytes(dir.file("img.png"), std::string("\x89PNG\0data", 9));
    Ref<RynkTexImageDescription> read(
        RynkEntityFactory::createTexImageDescription(dir.file("img.png").c_str()));
    ASSERT_TRUE(read);
    // These bytes are no real image, so the match shows they are kept as read, without decoding.
    EXPECT_EQ(read->fileBytes(), std::string("\x89PNG\0data", 9));
    EXPECT_EQ(RynkEntityFactory::createTexImageDescription(dir.file("missing.png").c_str()), nullptr);
    EXPECT_EQ(RynkEntityFactory::createTexImageDescription(dir.path().c_str()), nullptr) << "a directory";
    EXPECT_EQ(RynkEntityFactory::createTexImage(3), nullptr);
}
