/*
 * Checks how length units are found in a tree of assemblies, parts and instances, how placements
 * are turned into metres, and how unit objects are made for a document. CollectSubtreeUnits looks
 * down from a node for units its children agree on, and PropagateUnits then records for each node
 * the units in force at its place and the node's own. PlacementMatrix takes such a pair of codes
 * together with the elements of a transform. Units travel as integer codes, where 0 on a node
 * means that it has none of its own, although the factor table reads 0 as metres.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <limits>
#include <string>

#include "reader/Units.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "varnel60/Schema.h"

using namespace rynadapter;
using varnel_api::String;

namespace
{
// Holds the creator's reference of a toolkit entity.
template <typename T> struct Held
{
    // Takes over the reference that the factory's create call hands out, so the entity must not be
    // unreferenced again by the test.
    explicit Held(T* e) : entity(e) {}
    ~Held()
    {
        if (entity)
            entity->unref();
    }
    T* operator->() const { return entity; }
    T* entity;
};

// Hands a new child over to its parent. The creator's reference is dropped once the parent holds
// the child, so the returned pointer is good only while the parent lives.
template <typename T> T* Adopt(RynkHierarchy* parent, T* child)
{
    parent->addChild(child);
    child->unref();
    return child;
}

// Scales the three axes by sx, sy, sz and translates by (tx, 0, 0).
void Place(RynkHierarchy* node, double sx, double sy, double sz, double tx = 0)
{
    // The elements come in groups of four, one group for each axis and the last for the
    // translation. So tx is element 12, not element 3.
    const double m[16] = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, tx, 0, 0, 1};
    RynkTransform* t = RynkEntityFactory::createTransform(m);
    node->addAttrib(t);
    t->unref();
}

// Passing 0 for the units makes a part without units of its own, which then depends on its
// surroundings.
RynkPart* Part(RynkHierarchy* parent, int units)
{
    RynkPart* part = Adopt(parent, RynkEntityFactory::createPart("p"));
    part->setUnits(units);
    return part;
}
} // namespace

// A code outside 0 to 11 is reported as unknown but still yields the factor 1.0 and the name
// "meters", so a caller that ignores the answer works in metres.
TEST(Units, EveryCodeHasItsFactorAndNames)
{
    struct Case
    {
        int code;
        double factor;
        bool known;
        const char* name;
    } cases[] = {
        {0, 1.0, true, "meters"},
        {1, 1e-6, true, "micrometers"},
        {2, 0.001, true, "millimeters"},
        {3, 0.01, true, "centimeters"},
        {4, 0.1, true, "decimeters"},
        {5, 1.0, true, "meters"},
        {6, 1000.0, true, "kilometers"},
        {7, 0.0254, true, "inches"},
        {8, 0.30479999999999996, true, "feet"},
        {9, 0.9144, true, "yards"},
        {10, 1609.3439999999998, true, "miles"},
        {11, 2.54e-5, true, "mils"},
        {12, 1.0, false, "meters"},
        {-1, 1.0, false, "meters"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        // No unit has a factor of -1, so a call that leaves the factor unwritten fails the next
        // checks, for unknown codes too.
        double factor = -1;
        EXPECT_EQ(LengthUnitFactor(c.code, factor), c.known);
        // Compared exactly and not within a tolerance, so a change in how a factor is computed
        // shows up even in its last bit.
        EXPECT_EQ(factor, c.factor);
        EXPECT_STREQ(LengthUnitNameOf(c.code), c.name);
    }
    EXPECT_NE(0.30479999999999996, 0.3048) << "feet are the inch times twelve, not the rounded decimal";
    // The index is the mass code. Codes 0 and 7 lie just outside the known ones and give an empty
    // name, where a length code would fall back to metres.
    const char* mass[] = {"", "micrograms", "milligrams", "grams", "kilograms", "ounces", "pounds", ""};
    for (int code = 0; code < 8; ++code)
        EXPECT_STREQ(MassUnitNameOf(code), mass[code]) << code;
    EXPECT_STREQ(MassUnitNameOf(-1), "");
}

// Mode 1 multiplies the unit by the scale and mode 0 divides by it. Millimetres with a scale of
// 1000 give 0.001 * 1000 = 1, metres, in mode 1; metres give 1 / 1000 = 0.001, millimetres, in
// mode 0. Where the result is no known unit the code stays: 2 on millimetres would be 0.002, and
// 1000 on inches 25.4.
TEST(Units, ScaleOfAPlacementChangesUnitsBetweenTheUnitsItLinks)
{
    struct Case
    {
        double sx, sy;
        int units, mode;
        int expected;
        bool nonUniform;
    } cases[] = {
        {1000, 1000, 2, 1, 5, false},         {1000, 1000, 5, 0, 2, false},
        {1000, 999, 2, 1, 2, true},           {1000, 1000, 7, 1, 7, false},
        {0.001, 0.001, 5, 1, 2, false},       {12, 12, 7, 1, 8, false},
        {1.0 / 12, 1.0 / 12, 8, 1, 7, false}, {25.4, 25.4, 2, 1, 7, false},
        {1 / 25.4, 1 / 25.4, 2, 0, 7, false}, {2, 2, 2, 1, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.sx) + " " + std::to_string(c.units) + " mode " +
                     std::to_string(c.mode));
        Held<RynkAssembly> root(RynkEntityFactory::createAssembly("r"));
        RynkPart* part = Part(root.entity, c.units);
        // The z axis takes the scale of x, so a case is non-uniform only through its y value, as
        // with 1000 and 999.
        Place(part, c.sx, c.sy, c.sx);
        int units = c.units;
        // Starts as the opposite of what is expected, so the call has to write the flag in both
        // the uniform and the non-uniform cases.
        bool nonUniform = !c.nonUniform;
        AdjustUnitsByScale(part, units, c.mode, nonUniform);
        EXPECT_EQ(units, c.expected);
        EXPECT_EQ(nonUniform, c.nonUniform);
    }
    // The root has no placement of its own.
    Held<RynkAssembly> root(RynkEntityFactory::createAssembly("r"));
    Place(root.entity, 1000, 1000, 1000);
    int units = 2;
    bool nonUniform = false;
    // The same scale of 1000 in mode 1 turned code 2 into 5 for a part below the root. On the root
    // itself the code must stay 2.
    AdjustUnitsByScale(root.entity, units, 1, nonUniform);
    EXPECT_EQ(units, 2);
}

TEST(Units, APlacementBelowTheRootIsFollowedByTheRoots)
{
    Held<RynkAssembly> root(RynkEntityFactory::createAssembly("r"));
    Place(root.entity, 1, 1, 1, 1);
    RynkPart* part = Part(root.entity, 0);
    RynkAssembly* below = Adopt(root.entity, RynkEntityFactory::createAssembly("b"));
    RynkPart* deep = Part(below, 0);
    double e[16];
    // The root has a placement here, and still the answer for it is false: its placement counts
    // for its children only.
    EXPECT_FALSE(AccumulatedElements(root.entity, e));
    EXPECT_FALSE(AccumulatedElements(deep, e)) << "only children of the root take the root's placement";
    Place(part, 2, 2, 2);
    ASSERT_TRUE(AccumulatedElements(part, e));
    // The part's origin, scaled by its own placement, stays at 0; the root then moves it by 1.
    EXPECT_EQ(e[12], 1.0);
    EXPECT_EQ(e[0], 2.0);
}

// One transform gives the product of the identity and its elements, to the bit: -0 comes out as 0, and a
// column holding an infinity or a NaN comes out as that product does.
TEST(Units, OnePlacementGivesWhatItsProductWithTheIdentityGives)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In turn: a plain translation, a quarter turn with negative zeros, an infinite translation,
    // and a NaN in the first axis.
    const double cases[][16] = {
        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2.5, -3, 0.125, 1},
        {-0.0, 1, 0, 0, -1, -0.0, 0, 0, 0, 0, 1, 0, -0.0, 7, -0.0, 1},
        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, inf, 0, -0.0, 1},
        {nan, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
    };
    for (const auto& elements : cases)
    {
        Held<RynkAssembly> root(RynkEntityFactory::createAssembly("r"));
        RynkPart* part = Part(root.entity, 0);
        RynkTransform* t = RynkEntityFactory::createTransform(elements);
        part->addAttrib(t);
        t->unref();
        double expected[16];
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
            {
                // The sum starts at +0, and +0 plus -0 is +0, which is how negative zeros vanish.
                // An infinity spreads through its group, since 0 * infinity is NaN: the
                // translation (inf, 0, -0) with last element 1 becomes inf, NaN, NaN, NaN.
                double sum = 0.0;
                for (int k = 0; k < 4; ++k)
                    sum += (k == r ? 1.0 : 0.0) * elements[4 * c + k];
                expected[4 * c + r] = sum;
            }
        double e[16];
        ASSERT_TRUE(AccumulatedElements(part, e));
        // Bytes are compared because == would hide both points of this test: it takes -0 and 0 as
        // equal, and a NaN as different from itself.
        EXPECT_EQ(0, std::memcmp(e, expected, sizeof e)) << elements[0] << " " << elements[12];
    }
}

TEST(Units, InheritanceAcrossAssembliesAndParts)
{
    // Children in inches make an assembly without units inches; a mix makes no agreement.
    {
        Held<RynkAssembly> root(RynkEntityFactory::createAssembly("r"));
        Part(root.entity, 7);
        RynkAssembly* sub = Adopt(root.entity, RynkEntityFactory::createAssembly("s"));
        Part(sub, 7);
        int units = 0;
        // The sub-assembly has no units, so the search goes on through it to its part. Both parts
        // say 7, and that is the answer.
        EXPECT_TRUE(CollectSubtreeUnits(root.entity, units));
        EXPECT_EQ(units, 7);
        Part(sub, 2);
        // Cleared so that the 7 found by the first call cannot influence the second.
        units = 0;
        EXPECT_FALSE(CollectSubtreeUnits(root.entity, units));
    }
    // An assembly with units of its own ends the collection at itself.
    {
        Held<RynkAssembly> root(RynkEntityFactory::createAssembly("r"));
        RynkAssembly* sub = Adopt(root.entity, RynkEntityFactory::createAssembly("s"));
        sub->setUnits(2);
        Part(sub, 7);
        Part(sub, 8);
        int units = 0;
        // The parts in 7 and 8 would disagree if they were asked. The answer is 2 because the
        // search stops at the sub-assembly.
        EXPECT_TRUE(CollectSubtreeUnits(root.entity, units));
        EXPECT_EQ(units, 2);
    }
    // A part in millimetres placed with a scale of 1/1000 reads as metres for its assembly.
    {
        Held<RynkAssembly> root(RynkEntityFactory::createAssembly("r"));
        RynkPart* part = Part(root.entity, 2);
        Place(part, 0.001, 0.001, 0.001);
        int units = 0;
        // The scale is divided out, as in mode 0 of AdjustUnitsByScale: 0.001 / 0.001 = 1, which
        // is code 5.
        EXPECT_TRUE(CollectSubtreeUnits(root.entity, units));
        EXPECT_EQ(units, 5);
    }
    // Propagation: units in force where each node is placed, and each node's own.
    Held<RynkAssembly> root(RynkEntityFactory::createAssembly("r"));
    root->setUnits(7);
    RynkAssembly* sub = Adopt(root.entity, RynkEntityFactory::createAssembly("s"));
    RynkPart* plain = Part(sub, 0);
    RynkPart* metric = Part(sub, 2);
    // The instance refers to the part in millimetres but stands directly under the root. It
    // inherits inches from its place and takes its own units, 2, from the part it refers to.
    RynkInstance* instance = Adopt(root.entity, RynkEntityFactory::createInstance(metric));
    UnitsByNode inherited, resolved;
    // The 0 says that no units are in force above the root. The root's own 7 then counts as the
    // units at its place, which is why its inherited entry is 7 and not 0.
    PropagateUnits(root.entity, 0, inherited, resolved);
    struct Expect
    {
        RynkHierarchy* node;
        int inherited, resolved;
    } expected[] = {{root.entity, 7, 7}, {sub, 7, 7}, {plain, 7, 7}, {metric, 7, 2}, {instance, 7, 2}};
    for (const Expect& e : expected)
    {
        ASSERT_NE(inherited.Find(e.node), nullptr);
        EXPECT_EQ(*inherited.Find(e.node), e.inherited);
        ASSERT_NE(resolved.Find(e.node), nullptr);
        EXPECT_EQ(*resolved.Find(e.node), e.resolved);
    }
}

// Each level holds the next one twice: 2^40 paths to the part, walked once per node.
TEST(Units, InheritanceWalksASharedLatticeOncePerNode)
{
    // The loop makes 39 doublings and the part, added twice to the last level, makes the fortieth.
    // A walk that follows every path would not end in any useful time.
    constexpr int kLevels = 40;
    Held<RynkAssembly> root(RynkEntityFactory::createAssembly("r"));
    RynkAssembly* level = root.entity;
    for (int i = 1; i < kLevels; ++i)
    {
        RynkAssembly* next = RynkEntityFactory::createAssembly("a");
        level->addChild(next);
        level->addChild(next);
        // One unref for two addChild calls: only the creator's reference is given up here, and the
        // level above keeps the new one alive.
        next->unref();
        level = next;
    }
    RynkPart* part = Part(level, 7);
    level->addChild(part);
    int units = 0;
    EXPECT_TRUE(CollectSubtreeUnits(root.entity, units));
    EXPECT_EQ(units, 7);
    UnitsByNode inherited, resolved;
    // No assembly here has units. The 7 that the part inherits can only have come up from the part
    // itself to the root and then down again through the levels.
    PropagateUnits(root.entity, 0, inherited, resolved);
    ASSERT_NE(resolved.Find(level), nullptr);
    EXPECT_EQ(*resolved.Find(level), 7);
    ASSERT_NE(inherited.Find(part), nullptr);
    EXPECT_EQ(*inherited.Find(part), 7);
}

// A part shared by an assembly in inches and one in millimetres takes the units of its last place.
TEST(Units, ASharedNodeKeepsTheUnitsOfItsLastPlace)
{
    // Both orders are run, so that neither the first place nor a fixed preference for one unit can
    // pass.
    for (const bool inchesLast : {true, false})
    {
        Held<RynkAssembly> root(RynkEntityFactory::createAssembly("r"));
        Held<RynkAssembly> inches(RynkEntityFactory::createAssembly("in"));
        Held<RynkAssembly> millimetres(RynkEntityFactory::createAssembly("mm"));
        inches->setUnits(7);
        millimetres->setUnits(2);
        RynkPart* part = Part(inches.entity, 0);
        millimetres->addChild(part);
        root->addChild(inches.entity);
        root->addChild(millimetres.entity);
        // Adds an assembly that is already a child of the root. With inches last the order is
        // inches, millimetres, inches, and the part must end with 7. A walk that skips nodes it
        // has met before, without regard to their last place, would leave it at 2.
        root->addChild(inchesLast ? inches.entity : millimetres.entity);
        UnitsByNode inherited, resolved;
        PropagateUnits(root.entity, 0, inherited, resolved);
        const int expected = inchesLast ? 7 : 2;
        ASSERT_NE(inherited.Find(part), nullptr);
        EXPECT_EQ(*inherited.Find(part), expected) << inchesLast;
        ASSERT_NE(resolved.Find(part), nullptr);
        EXPECT_EQ(*resolved.Find(part), expected) << inchesLast;
    }
}

TEST(Units, PlacementsConvertToMetresInColumnOrder)
{
    // A quarter turn about z with a translation of 10 units along x, in the toolkit's element order.
    const double e[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    double m[16];
    PlacementMatrix(e, 7, 7, false, m);
    // The result is in row order, so the translation moves from element 12 to element 3 and the
    // turn appears transposed. The shift becomes 10 * 0.0254 = 0.254 metres, while the axes carry
    // no length and stay as they are.
    const double expected[16] = {0, -1, 0, 0.254, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(m[i], expected[i]) << i;
    // Unknown inherited units take the node's own.
    PlacementMatrix(e, 0, 2, false, m);
    // The shift is now read in millimetres: 10 * 0.001 = 0.01.
    EXPECT_DOUBLE_EQ(m[3], 0.01);

    // A millimetre part in a metre assembly whose placement is only the unit scale.
    const double scale[16] = {0.001, 0, 0, 0, 0, 0.001, 0, 0, 0, 0, 0.001, 0, 1, 2, 3, 1};
    // With the option on, the unit scale is taken out of the axes and leaves the identity. The
    // translation 1, 2, 3 is read in the assembly's metres and is not touched, so its y value in
    // m[7] stays 2.
    PlacementMatrix(scale, 5, 2, true, m);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m[4 * r + c], r == c ? 1.0 : 0.0, 1e-6);
    EXPECT_DOUBLE_EQ(m[7], 2.0);
    PlacementMatrix(scale, 5, 2, false, m);
    EXPECT_NEAR(m[0], 0.001, 1e-9) << "the scale stays without the option";

    varnel_api::Result result;
    // The matrix goes in by rows and its content keeps that order, with the x shift at index 3.
    // The caller owns the new transform and deletes it below.
    varnel60::Transform* made = MakeTransform(expected, result);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(result.Ok());
    varnel_api::Array<double> content;
    made->GetContent(content);
    ASSERT_EQ(content.Count(), 16u);
    EXPECT_EQ(content[3], 0.254);
    delete made;
}

// The map is the memory of what was made, with keys such as "millimeters^2" built from name and
// exponent. It has to be passed to each call for the same document, or equal units would be made
// again.
TEST(Units, UnitObjectsAreMadeOncePerKey)
{
    varnel60::Document document;
    varnel_api::Map<String, varnel60::Unit*> units;
    varnel60::Unit* area = PoweredLengthUnit(&document, units, String("millimeters"), 2);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(PoweredLengthUnit(&document, units, String("millimeters"), 2), area);
    ASSERT_EQ(area->NumberOfMetres(), 1u);
    EXPECT_EQ(area->GetMetre(0)->GetPrefix(), varnel60::eUnitPrefixTypeMilli);
    EXPECT_EQ(area->GetMetre(0)->GetExponent(), 2);
    EXPECT_NE(units.Find(String("millimeters^2")), nullptr);

    // Inches become a general unit that carries the name, whereas metric lengths become a metre
    // with a prefix. An exponent of 1 is left unset.
    varnel60::Unit* inches = PoweredLengthUnit(&document, units, String("inches"), 1);
    ASSERT_EQ(inches->NumberOfGeneralUnits(), 1u);
    EXPECT_EQ(inches->GetGeneralUnit(0)->GetName(), String("inches"));
    EXPECT_FALSE(inches->GetGeneralUnit(0)->HasExponent());
    EXPECT_FALSE(PoweredLengthUnit(&document, units, String("meters"), 3)->GetMetre(0)->HasPrefix());

    EXPECT_EQ(MassUnit(&document, units, String("kilograms"))->NumberOfKilograms(), 1u);
    // Milligrams are split into the name "grams" and the prefix milli. Kilograms have a component
    // of their own and pounds keep their full name.
    varnel60::GeneralUnitComponent* mg = MassUnit(&document, units, String("milligrams"))->GetGeneralUnit(0);
    EXPECT_EQ(mg->GetName(), String("grams"));
    EXPECT_EQ(mg->GetPrefix(), varnel60::eUnitPrefixTypeMilli);
    EXPECT_EQ(MassUnit(&document, units, String("pounds"))->GetGeneralUnit(0)->GetName(), String("pounds"));

    // A density is one unit with two components, the mass and the length to the power -3. No
    // separate unit for centimetres is added to the document.
    varnel60::Unit* density = DensityUnit(&document, units, String("kilograms"), String("centimeters"));
    EXPECT_NE(units.Find(String("kilograms/centimeters^3")), nullptr);
    EXPECT_EQ(density->NumberOfKilograms(), 1u);
    EXPECT_EQ(density->GetMetre(0)->GetExponent(), -3);
    // The seven are square millimetres, inches, cubic metres, kilograms, milligrams, pounds and
    // the density. The repeated request for square millimetres added none.
    EXPECT_EQ(document.NumberOfUnits(), 7u);
    // Ounces have not been asked for before, so the map cannot answer. Without a document to hold
    // the unit, the result is null.
    EXPECT_EQ(MassUnit(nullptr, units, String("ounces")), nullptr);
}
