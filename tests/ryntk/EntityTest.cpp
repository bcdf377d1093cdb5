#include <algorithm>
#include <clocale>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "support/Resident.h"
#include "ryntk/RynkString.h"

using namespace ryntk_test;
using test_support::ResidentKiB;

TEST(Entity, KindsAndFailedGettersLeaveOutValuesAlone)
{
    Ref<RynkAssembly> assembly(RynkEntityFactory::createAssembly("A"));
    Ref<RynkPart> part(RynkEntityFactory::createPart("P"));
    Ref<RynkInstance> instance(RynkEntityFactory::createInstance(part.get()));
    EXPECT_EQ(assembly->isOfType(35), 1);
    EXPECT_EQ(part->isOfType(36), 1);
    EXPECT_EQ(instance->isOfType(37), 1);
    EXPECT_EQ(part->isOfSubType(RynkUnitHierarchy::classTypeID), 1);
    EXPECT_EQ(part->isOfSubType(RynkRefCounted::classTypeID), 1);
    EXPECT_EQ(instance->isOfSubType(RynkUnitHierarchy::classTypeID), 0);
    EXPECT_EQ(assembly->isOfSubType(RynkAssembly::classTypeID), 1);
    EXPECT_STREQ(instance->typeIDName(), "RynkInstance");

    int units = -1, kind = -1, direction = -1;
    RynkString text("preset");
    RynkHierarchy* child = assembly.get();
    RynkProperty* property = nullptr;
    RynkAttrib* attrib = nullptr;
    EXPECT_EQ(instance->getUnits(units), 0);
    EXPECT_EQ(part->getFileName(text), 0);
    EXPECT_EQ(part->getChild(0, child), 0);
    EXPECT_EQ(part->getProperty("none", property), 0);
    EXPECT_EQ(part->getAttrib(RynkTransform::classTypeID, 0, attrib), 0);
    EXPECT_EQ(part->getHiddenIdentifier(9, text), 0);
    EXPECT_EQ(part->getSortOrder(kind, direction), 0);
    EXPECT_EQ(part->addChild(assembly.get()), 0); // parts take no children
    EXPECT_EQ(units, -1);
    EXPECT_EQ(text.toUtf8(), "preset");
    EXPECT_EQ(child, assembly.get());
    EXPECT_EQ(property, nullptr);
    EXPECT_EQ(kind, -1);

    Ref<RynkProperty> p(RynkEntityFactory::createProperty("n", 5, 1, 1));
    float real = -1.0f;
    EXPECT_EQ(p->getInternal(real), 0);
    EXPECT_EQ(p->getInternal(text), 0);
    EXPECT_EQ(real, -1.0f);
    // An instance without a name of its own answers the placed node's.
    EXPECT_EQ(instance->getName(text), 1);
    EXPECT_EQ(text.toUtf8(), "P");
}

TEST(Entity, NodesAreNumberedPerName)
{
    Ref<RynkPart> first(RynkEntityFactory::createPart("Bolt", 0, 3));
    int id = -1;
    ASSERT_EQ(first->getId(id), 1);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(RynkEntityFactory::createPart("Bolt", 0, 3), nullptr); // taken: the caller retries with -1
    Ref<RynkPart> chosen(RynkEntityFactory::createPart("Bolt"));
    chosen->getId(id);
    EXPECT_EQ(id, 0);
    Ref<RynkInstance> instance(RynkEntityFactory::createInstance(first.get()));
    instance->getId(id);
    EXPECT_EQ(id, 1);
    Ref<RynkPart> otherName(RynkEntityFactory::createPart("Nut", 0, 3));
    EXPECT_TRUE(otherName);
    // A node renamed after it was made numbers its instances under the name it has now.
    Ref<RynkPart> spring(RynkEntityFactory::createPart("Spring", 0, 0));
    Ref<RynkPart> springs[] = {Ref<RynkPart>(RynkEntityFactory::createPart("Spring", 0, 1)),
                               Ref<RynkPart>(RynkEntityFactory::createPart("Spring", 0, 2))};
    Ref<RynkPart> clip(RynkEntityFactory::createPart("Clip", 0, 0));
    spring->setName("Clip");
    Ref<RynkInstance> renamed(RynkEntityFactory::createInstance(spring.get()));
    renamed->getId(id);
    EXPECT_EQ(id, 1);
    {
        Ref<RynkPart> passing(RynkEntityFactory::createPart("Washer", 0, 8));
    }
    Ref<RynkPart> again(RynkEntityFactory::createPart("Washer", 0, 8)); // freed with its node
    EXPECT_TRUE(again);

    // The lowest free number each time: past a taken one, and freed numbers again first.
    Ref<RynkPart> pin3(RynkEntityFactory::createPart("Pin", 0, 3));
    std::vector<RynkPart*> pins;
    auto ids = [&pins](int count) {
        std::vector<int> out;
        for (int i = 0; i < count; ++i)
        {
            pins.push_back(RynkEntityFactory::createPart("Pin"));
            int id = -1;
            pins.back()->getId(id);
            out.push_back(id);
        }
        return out;
    };
    EXPECT_EQ(ids(4), (std::vector<int>{0, 1, 2, 4}));
    pins[2]->unref();
    pins[1]->unref();
    pins.erase(pins.begin() + 1, pins.begin() + 3);
    EXPECT_EQ(ids(3), (std::vector<int>{1, 2, 5}));
    for (RynkPart* pin : pins)
        pin->unref();
}

// Numbers given far above the count are kept apart from the run of chosen ones until the run reaches
// them; the run then steps over them.
TEST(Entity, ChosenNumbersStepOverGivenOnes)
{
    const int given[] = {4096, 4097, 4098, 7000, std::numeric_limits<int>::max()};
    std::vector<RynkPart*> held;
    for (int number : given)
        held.push_back(RynkEntityFactory::createPart("Key", 0, number));
    std::vector<int> chosen;
    for (int i = 0; i < 7000; ++i)
    {
        held.push_back(RynkEntityFactory::createPart("Key"));
        int id = -1;
        held.back()->getId(id);
        chosen.push_back(id);
    }
    EXPECT_EQ(chosen[4095], 4095);
    EXPECT_EQ(chosen[4096], 4099);
    EXPECT_EQ(chosen[6996], 6999);
    EXPECT_EQ(chosen[6997], 7001);
    EXPECT_EQ(chosen.back(), 7003);
    for (int number : given)
        EXPECT_EQ(RynkEntityFactory::createPart("Key", 0, number), nullptr) << number;
    held[1]->unref(); // 4097 goes with its node and is the next one chosen
    held[1] = RynkEntityFactory::createPart("Key");
    int id = -1;
    held[1]->getId(id);
    EXPECT_EQ(id, 4097);
    for (RynkPart* part : held)
        part->unref();
}

TEST(Entity, ReferencesParentsAndAttributes)
{
    Ref<RynkPart> part(RynkEntityFactory::createPart("P"));
    {
        Ref<RynkAssembly> assembly(RynkEntityFactory::createAssembly("A"));
        EXPECT_EQ(assembly->addChild(part.get()), 1);
        EXPECT_EQ(assembly->addChild(assembly.get()), 0);
        EXPECT_EQ(part->refCount(), 2);
        EXPECT_EQ(part->getParent(), assembly.get());
    }
    // The parent went; the part lives on without a dangling parent.
    EXPECT_EQ(part->refCount(), 1);
    EXPECT_EQ(part->getParent(), nullptr);

    RynkProperty* force = RynkEntityFactory::createProperty("ForceFileCreation", RynkString("1"), 1, 1);
    part->addProperty(force);
    force->unref();
    RynkTransform* t = RynkEntityFactory::createTransform();
    t->setName("RynFileName::");
    part->addAttrib(t);
    t->unref();
    RynkAttrib* found = nullptr;
    EXPECT_EQ(part->getAttribByName("ForceFileCreation::", found), 1);
    EXPECT_EQ(found, force);
    EXPECT_EQ(part->getAttribByName("RynFileName::", found), 1);
    EXPECT_EQ(found, t);
    EXPECT_EQ(part->removeAttribByName("ForceFileCreation::"), 1);
    EXPECT_EQ(part->removeAttribByName("ForceFileCreation::"), 0);
    int count = -1;
    part->numProps(count);
    EXPECT_EQ(count, 0);
    part->numAttribs(RynkTransform::classTypeID, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(part->removeAttrib(RynkTransform::classTypeID, 0), 1);
    part->numAttribs(RynkTransform::classTypeID, count);
    EXPECT_EQ(count, 0);
}

TEST(Entity, TransformsAndPropertyTexts)
{
    // Translation by (1, 2, 3) after a scale by 2: a position p becomes 2p + (1, 2, 3).
    const double translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    const double scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    Ref<RynkTransform> t(RynkEntityFactory::createTransform(translate));
    Ref<RynkTransform> s(RynkEntityFactory::createTransform(scale));
    *t.get() *= *s.get();
    double e[16];
    t->getMatrix(e);
    EXPECT_EQ(e[0], 2.0);
    EXPECT_EQ(e[12], 1.0);
    EXPECT_EQ(e[14], 3.0);
    const double fine[16] = {0.1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Ref<RynkTransform> rounded(RynkEntityFactory::createTransform(fine));
    rounded->getMatrix(e);
    EXPECT_EQ(e[0], static_cast<double>(0.1f));
    float* single = nullptr;
    long freed = RynkEntityFactory::deletedBlocks();
    ASSERT_EQ(rounded->getMatrix(single), 1);
    EXPECT_EQ(single[0], 0.1f);
    RynkEntityFactory::deleteMemory(single);
    EXPECT_EQ(RynkEntityFactory::deletedBlocks(), freed + 1);

    RynkDateTime when;
    when.year = 2023;
    when.month = 11; // December
    when.day = 31;
    when.utc = 1;
    struct
    {
        RynkProperty* property;
        const char* text;
    } cases[] = {
        {RynkEntityFactory::createProperty("s", RynkString("v"), 1, 1), "v"},
        {RynkEntityFactory::createProperty("i", -4, 1, 1), "-4"},
        {RynkEntityFactory::createProperty("r", 2.5f, 1, 1), "2.5"},
        {RynkEntityFactory::createProperty("d", when, 1, 1), "2023-12-31T00:00:00Z"},
    };
    for (auto& c : cases)
    {
        RynkString text;
        c.property->getValueText(text);
        EXPECT_EQ(text.toUtf8(), c.text);
        c.property->unref();
    }
}

// Instances and transforms the factory makes share blocks of memory: each stays whole while it is held,
// whichever of its neighbours went before it, after the thread that made it ended, and while later ones
// are made in the room freed ones left.
TEST(Entity, MadeInstancesAndTransformsOutliveTheirNeighboursAndTheirMaker)
{
    constexpr int kPlacements = 3000; // several blocks' worth
    auto place = [](RynkHierarchy* node, int i)
    {
        const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, double(i), 0, 0, 1};
        Ref<RynkTransform> t(RynkEntityFactory::createTransform(m));
        node->addAttrib(t.get());
    };
    auto placedAt = [](RynkHierarchy* node)
    {
        RynkAttrib* attrib = nullptr;
        double e[16] = {};
        if (node->getAttrib(RynkTypeId::Transform, 0, attrib) == 1)
            static_cast<RynkTransform*>(attrib)->getMatrix(e);
        return e[12];
    };
    Ref<RynkPart> part(RynkEntityFactory::createPart("Part"));
    RynkAssembly* root = nullptr;
    std::thread maker(
        [&]
        {
            root = RynkEntityFactory::createAssembly("Top");
            for (int i = 0; i < kPlacements; ++i)
                place(adopt(root, RynkEntityFactory::createInstance(part.get())), i);
        });
    maker.join();

    // Every third instance is kept; of the others, odd ones lose their transforms now and the rest go
    // with the root.
    std::vector<std::pair<int, RynkHierarchy*>> kept;
    for (int i = 0; i < kPlacements; ++i)
    {
        RynkHierarchy* child = nullptr;
        ASSERT_EQ(root->getChild(i, child), 1);
        if (i % 3 == 0)
        {
            child->ref();
            kept.push_back({i, child});
        }
        if (i % 2 == 1)
            child->removeAttribs(RynkTypeId::Transform);
    }
    root->unref();
    // Made and freed in turn on this thread, next to one that stays.
    Ref<RynkInstance> stays(RynkEntityFactory::createInstance(part.get()));
    place(stays.get(), -1);
    for (int i = 0; i < 100; ++i)
    {
        Ref<RynkInstance> passing(RynkEntityFactory::createInstance(part.get()));
        place(passing.get(), i);
        EXPECT_EQ(placedAt(passing.get()), i);
    }
    EXPECT_EQ(placedAt(stays.get()), -1);
    for (auto& [i, instance] : kept)
    {
        EXPECT_EQ(static_cast<RynkInstance*>(instance)->getInstancedNode(), part.get());
        EXPECT_EQ(placedAt(instance), i % 2 == 1 ? 0 : i);
        EXPECT_EQ(instance->refCount(), 1);
        instance->unref();
    }

    // On a thread of its own the block empties between placements and is filled again from its start:
    // what is made there after that, and what is made beside one that is held, keeps its own values.
    std::thread refiller(
        [&]
        {
            for (int round = 0; round < 3; ++round)
            {
                for (int i = 0; i < 3; ++i)
                {
                    Ref<RynkInstance> alone(RynkEntityFactory::createInstance(part.get()));
                    place(alone.get(), i);
                    EXPECT_EQ(placedAt(alone.get()), i);
                }
                Ref<RynkInstance> held(RynkEntityFactory::createInstance(part.get()));
                place(held.get(), -2 - round);
                for (int i = 0; i < 20; ++i)
                {
                    Ref<RynkInstance> passing(RynkEntityFactory::createInstance(part.get()));
                    place(passing.get(), i);
                    EXPECT_EQ(placedAt(passing.get()), i);
                }
                EXPECT_EQ(placedAt(held.get()), -2 - round);
            }
        });
    refiller.join();
    EXPECT_EQ(part->refCount(), 2);
}

namespace
{
double MovedBy(RynkTransform* transform)
{
    double e[16] = {};
    transform->getMatrix(e);
    return e[12];
}
} // namespace

// Enough transforms that most of their blocks come in groups: one left in each 2 MiB of address space
// while the others go stays whole, also after the thread that made them ended, and holds its block, not
// its group; more made then stay whole too; once all are gone, the memory is back with the system.
TEST(Entity, MadeTransformsOutliveTheirNeighboursAcrossGroupedBlocks)
{
    constexpr int kTransforms = 300000;
    constexpr std::uintptr_t kRegion = std::uintptr_t(2) << 20;
    const auto make = [](int i)
    {
        const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, double(i), 0, 0, 1};
        return RynkEntityFactory::createTransform(m);
    };
    std::vector<RynkTransform*> made(kTransforms), again(kTransforms);
    const long before = ResidentKiB();
    std::thread maker(
        [&]
        {
            for (int i = 0; i < kTransforms; ++i)
                made[i] = make(i);
        });
    maker.join();

    const std::vector<std::size_t> kept = test_support::HighestPerRegion(made, kRegion);
    std::vector<bool> keep(kTransforms, false);
    for (std::size_t k : kept)
        keep[k] = true;
    const long madeAll = ResidentKiB();
    for (int pass = 0; pass < 2; ++pass)
        for (int i = pass; i < kTransforms; i += 2)
            if (!keep[i])
                made[i]->unref();
    test_support::ExpectGivenBack(before, madeAll, 32 << 10, (madeAll - before) / 4);
    for (int i = 0; i < kTransforms; ++i)
        again[i] = make(-i);
    for (int k : kept)
        ASSERT_EQ(MovedBy(made[k]), k);
    for (int i = 0; i < kTransforms; ++i)
        ASSERT_EQ(MovedBy(again[i]), -i);

    const long full = ResidentKiB();
    for (RynkTransform* transform : again)
        transform->unref();
    for (int k : kept)
        made[k]->unref();
    // What stays is the block this thread's factory fills, not a hierarchy's worth.
    test_support::ExpectGivenBack(before, full, 32 << 10, 4 << 10);
}

TEST(Entity, StringsInBothForms)
{
    RynkString text(u"a\u00E9\U0001F600");
    EXPECT_EQ(text.length(), 4);
    EXPECT_EQ(text.toUtf8(), "a\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(RynkString(text.toUtf8().c_str()), text);
    EXPECT_EQ(RynkString("bad \xFF end").units(), u"bad \uFFFD end");

    char16_t* units = nullptr;
    int count = 0;
    ASSERT_EQ(text.getString(units, count), 1);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(std::u16string(units, 4), text.units());
    RynkEntityFactory::deleteMemory(units);
    RynkString empty;
    units = reinterpret_cast<char16_t*>(&count);
    EXPECT_EQ(empty.getString(units, count), 1);
    EXPECT_EQ(units, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(RynkString("CAD_PMI_x").find("CAD_PMI_"), 0);
    EXPECT_EQ(RynkString("x").find("CAD_PMI_"), -1);

    // The multibyte form follows the C run-time's locale: "C" cannot hold a non-ASCII character.
    std::setlocale(LC_CTYPE, "C");
    char out[16] = "preset";
    EXPECT_TRUE(RynString(u"ab").stringToMbs(out, sizeof out));
    EXPECT_STREQ(out, "ab");
    EXPECT_FALSE(RynString(u"a\u2264").stringToMbs(out, sizeof out));
    EXPECT_STREQ(out, "");
    if (std::setlocale(LC_CTYPE, "C.UTF-8"))
    {
        EXPECT_TRUE(RynString(u"a\u2264").stringToMbs(out, sizeof out));
        EXPECT_STREQ(out, "a\xE2\x89\xA4");
        EXPECT_FALSE(RynString(u"a\u2264").stringToMbs(out, 3)); // too small
        std::setlocale(LC_CTYPE, "C");
    }
}
