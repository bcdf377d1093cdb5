/*
 * Builds PMI sections in memory, converts each through SectionReader and compares the resulting
 * varnel60::Section with the values put in. The toolkit entity has to be filled in before Convert,
 * which reads it at that moment. State stays in the reader between conversions of one test:
 * sections waiting for a cutting plane symbol, instances found by key, and crosshatch definitions
 * already made. Several tests therefore depend on the order in which they convert. The inputs are
 * in millimetres and degrees, while the expected plane origins are in metres and the expected
 * angles in radians.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../support/PMIReaderFixture.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkMaterial.h"
#include "ryntk/RynkPMIEntity.h"

using namespace rynadapter;
using pmi_reader_test::Held;
using varnel_api::String;
using varnel_api::Vector;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// A reader converting the PMI of a millimetre part "P" (id 7).
struct SectionReader : pmi_reader_test::Reader
{
    // The factory has to be initialised before it creates the part. The part's id 7 matters later:
    // it is the first number in the key "7_121_5" under which sections wait for their symbol.
    SectionReader()
    {
        RynkEntityFactory::init(0, 0, nullptr);
        part = RynkEntityFactory::createPart(RynkString("P"), 0, 7);
        reader.CurrentPMINode = part;
    }
    // Releases in the reverse order of the constructor: the part goes while the factory that made
    // it is still up.
    ~SectionReader()
    {
        part->unref();
        RynkEntityFactory::fini();
    }
    // Each call starts with an empty attribute map, so nothing but the reader's own state carries
    // over from one conversion to the next. The result comes back through the last argument and
    // stays null if the conversion sets none.
    varnel60::Section* Convert(RynkPMIEntity* entity)
    {
        GenericAttributeMap attributes;
        varnel60::Section* section = nullptr;
        reader.ConvertSection(part, entity, attributes, section);
        return section;
    }
    RynkPart* part = nullptr;
};

// Gives an empty list when the section's geometry is something other than construction geometry,
// such as a cutting plane symbol, because the loop condition tests the cast pointer first.
// Elements that are not planes are passed over.
std::vector<varnel60::Plane*> PlanesOf(varnel60::Section* section)
{
    std::vector<varnel60::Plane*> planes;
    auto* geometry = varnel60::ConstructionGeometry::Cast(section->ResolveGeometryURI());
    for (std::size_t i = 0; geometry && i < geometry->GetElements().Count(); ++i)
        if (auto* plane = varnel60::Plane::Cast(geometry->GetElements()[i]))
            planes.push_back(plane);
    return planes;
}

// Copies into a std::vector so that EXPECT_EQ compares length and elements in one step, without a
// tolerance.
std::vector<double> Values(const varnel_api::Array<double>& values)
{
    return std::vector<double>(values.begin(), values.end());
}

// The tolerance is absolute and allows for the rounding of the scaling from millimetres to metres;
// directions go through the same check.
void ExpectNear(const Vector& got, const Vector& want)
{
    EXPECT_NEAR(got.X(), want.X(), 1e-12);
    EXPECT_NEAR(got.Y(), want.Y(), 1e-12);
    EXPECT_NEAR(got.Z(), want.Z(), 1e-12);
}
} // namespace

TEST(Sections, EachGeometryTypeGetsItsPlanesInMetres)
{
    SectionReader r;
    Held<RynkPMISection> single;
    // Only the position is a length: 10, 20, 30 mm become 0.01, 0.02, 0.03 m, while the two
    // directions must come out unscaled.
    const double position[3] = {10, 20, 30}, normal[3] = {0, 0, 1}, axis[3] = {1, 0, 0};
    single->setPosition(position);
    single->setNormal(normal);
    single->setReferenceAxis(axis);
    varnel60::Section* section = r.Convert(single.e);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->GetGeometryType(), varnel60::eSectionGeometryEnumSinglePlane);
    std::vector<varnel60::Plane*> planes = PlanesOf(section);
    ASSERT_EQ(planes.size(), 1u);
    ExpectNear(planes[0]->GetOrigin(), Vector(0.01, 0.02, 0.03));
    ExpectNear(planes[0]->GetZAxis(), Vector(0, 0, 1));
    ExpectNear(planes[0]->GetXAxis(), Vector(1, 0, 0));

    // Type 0 gives parallel planes, and types 1 and 3 both give a box. With no type set, six
    // planes are taken as a box too.
    struct Case
    {
        const char* what;
        int type; // -1: none set
        int planes;
        varnel60::eSectionGeometryEnum geometry;
        // Planes expected in the construction geometry. It equals the number added in each case,
        // so a box with five planes keeps its five and is neither dropped nor filled up.
        std::size_t made;
    } cases[] = {
        {"parallel planes", 0, 2, varnel60::eSectionGeometryEnumParallelPlanes, 2},
        {"box", 1, 6, varnel60::eSectionGeometryEnumBox, 6},
        {"box missing a plane", 3, 5, varnel60::eSectionGeometryEnumBox, 5},
        {"no geometry type", -1, 6, varnel60::eSectionGeometryEnumBox, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Held<RynkPMISectionGroup> group;
        if (c.type >= 0)
            group->setGeometryType(c.type);
        for (int p = 0; p < c.planes; ++p)
        {
            // Plane p lies at 1000 * p mm, which is p metres. The last of six planes is therefore
            // expected at x = 5, which shows that both the order and the scale are kept.
            const double origin[3] = {1000.0 * p, 0, 0}, z[3] = {1, 0, 0}, x[3] = {0, 1, 0};
            group->addPlane(origin, z);
            // Leaving the axis off the later planes shows that a missing axis stays unset instead
            // of being copied from plane 0.
            if (p == 0)
                group->setPlaneReferenceAxis(0, x);
        }
        section = r.Convert(group.e);
        EXPECT_EQ(section->GetGeometryType(), c.geometry);
        planes = PlanesOf(section);
        ASSERT_EQ(planes.size(), c.made);
        ExpectNear(planes.back()->GetOrigin(), Vector(static_cast<double>(c.made - 1), 0, 0));
        ExpectNear(planes[0]->GetXAxis(), Vector(0, 1, 0));
        EXPECT_FALSE(planes.back()->HasXAxis()) << "only the first plane has an axis";
    }
}

// A user-defined symbol named "section" is no toolkit section: none of a section's getters is asked.
TEST(Sections, ASymbolNamedSectionGetsABarePlane)
{
    SectionReader r;
    Held<RynkPMIUserDefinedSymbol> symbol;
    symbol->setName(RynkString("cut"));
    varnel60::Section* section = r.Convert(symbol.e);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->GetGeometryType(), varnel60::eSectionGeometryEnumSinglePlane);
    ASSERT_EQ(PlanesOf(section).size(), 1u);
    EXPECT_FALSE(PlanesOf(section)[0]->HasOrigin());
    // The symbol does have a name, "cut", so a section without one shows that the name was not
    // taken over.
    EXPECT_FALSE(section->HasName());
    EXPECT_EQ(section->NumberOfApplicationRefs(), 0u);
}

// Covers both orders of arrival: a section converted before its symbol waits in a list under the
// symbol's key, one converted afterwards is linked at once.
TEST(Sections, ACuttingPlaneSymbolIsTheGeometryOnceItIsConverted)
{
    SectionReader r;
    // The key joins the id of the part (7), the CAD type of the symbol (121) and its id (5), so it
    // must agree with the fixture and the two setters below.
    const String key("7_121_5");
    Held<RynkPMICuttingPlaneSymbol> cps;
    cps->setId(5);
    cps->setCadType(121);
    Held<RynkPMISection> before;
    before->setDerivesFromCuttingPlaneSymbol(cps.e);
    varnel60::Section* waiting = r.Convert(before.e);
    EXPECT_FALSE(waiting->HasGeometryURI()) << "no construction geometry either";
    // Find gives a pointer to the stored list pointer, hence the double dereference when an
    // element is read.
    auto** list = r.reader.SectionListsByKey.Find(key);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ((*list)->Count(), 1u);
    EXPECT_EQ((**list)[0], waiting);

    // An instance of another kind under the key is no symbol: the section waits on.
    auto* note = new varnel60::Note(r.document.get());
    auto* noteInstance = r.document->AddAnn3DInstance();
    noteInstance->SetInstancedURI(note);
    r.reader.GDEInstancesByKey->Add(key, noteInstance);
    // The same entity converted a second time makes a second section, which joins the first in the
    // list: the count goes from 1 to 2.
    r.Convert(before.e);
    EXPECT_EQ((*r.reader.SectionListsByKey.Find(key))->Count(), 2u);

    auto* symbol = new varnel60::CuttingPlaneSymbol(r.document.get());
    auto* instance = r.document->AddAnn3DInstance();
    instance->SetInstancedURI(symbol);
    // The note's entry is taken out first, so that the symbol's instance is the only one under the
    // key.
    r.reader.GDEInstancesByKey->Remove(key);
    r.reader.GDEInstancesByKey->Add(key, instance);
    Held<RynkPMISectionGroup> after;
    after->setDerivesFromCuttingPlaneSymbol(cps.e);
    after->setGeometryType(0);
    // The group has no planes, yet its type 0 still decides the geometry type; only the geometry
    // itself comes from the symbol.
    varnel60::Section* linked = r.Convert(after.e);
    EXPECT_EQ(linked->ResolveGeometryURI(), symbol);
    EXPECT_EQ(linked->GetGeometryType(), varnel60::eSectionGeometryEnumParallelPlanes);
    // The linked section was not queued, and converting it leaves the two earlier ones waiting.
    EXPECT_EQ((*r.reader.SectionListsByKey.Find(key))->Count(), 2u);
}

TEST(Sections, AppearanceCrosshatchAndFlags)
{
    SectionReader r;
    Held<RynkPMISection> cut;
    cut->setName(RynkString("A-A"));
    cut->setId(4);
    // The lowest byte is red: 0x33 is 51, and 51 / 255 gives 0.2. Green comes from 0x22 and blue
    // from 0x11. Alpha is expected to be 1 although the top byte is 00.
    cut->setCapColour(RynkString("0x00112233"));
    cut->setCurveColour(RynkString("red"));
    cut->setCapDisplay(1);
    cut->setDisplay(1);
    // Display code 1 has a counterpart in the document, but render code 2 must leave the render
    // value unset.
    cut->setRender(2);
    // The two patterns have different names so that a mix-up of the section's own pattern and the
    // default material pattern would show.
    RynkCrosshatchPattern* steel = RynkEntityFactory::createCrosshatchPattern(RynkString("steel"));
    RynkCrosshatchPattern* brass = RynkEntityFactory::createCrosshatchPattern(RynkString("brass"));
    cut->setCrosshatchMethod(2, steel);
    cut->setCrosshatchDefaultMaterialPattern(brass);
    // The creator's references can go before the conversion because the section holds its own;
    // Convert still reads both patterns later.
    steel->unref();
    brass->unref();
    // The angle is turned from degrees into radians, 90 becoming pi / 2, but the spacing of 3 is
    // passed on without scaling.
    cut->setCrosshatchParameters(3.0, 90.0);
    cut->setCrosshatchColour(RynkString("0x00112233"));
    cut->setCrosshatchRotate(1);
    // An explicit 0 differs from no value: the flag must be present in the document and false.
    cut->setRemoveCoincidentEntities(0);
    cut->setClipWireframeEntities(1);
    cut->setAssemblyCrosshatchAdjacency(0.25);
    cut->setAssemblyCrosshatchMethod(2);
    varnel60::Section* section = r.Convert(cut.e);

    EXPECT_EQ(section->GetName().ToUTF8(), "A-A");
    EXPECT_EQ(section->NumberOfApplicationRefs(), 1u);
    const std::vector<double> colour{0x33 / 255.0, 0x22 / 255.0, 0x11 / 255.0, 1.0};
    EXPECT_EQ(Values(section->GetCapColour()), colour);
    EXPECT_FALSE(section->HasCurvesColour()) << "not a colour text";
    EXPECT_TRUE(section->GetCapDisplay());
    EXPECT_EQ(section->GetDisplay(), varnel60::eSectionDisplayEnumSection);
    EXPECT_FALSE(section->HasRender());
    EXPECT_TRUE(section->GetHatchByMaterial());
    EXPECT_EQ(Values(section->GetHatchColour()), colour);
    auto* byMaterial = varnel60::CrosshatchPatternDefinition::Cast(section->ResolveDefaultMaterialPatternURI());
    ASSERT_NE(byMaterial, nullptr);
    EXPECT_EQ(byMaterial->GetName().ToUTF8(), "brass");
    auto* crosshatch = varnel60::Crosshatch::Cast(section->ResolveCrosshatchURI());
    ASSERT_NE(crosshatch, nullptr);
    EXPECT_EQ(crosshatch->GetSpacing(), 3.0);
    EXPECT_DOUBLE_EQ(crosshatch->GetAngle(), kPi / 2);
    EXPECT_TRUE(crosshatch->GetRotate());
    auto* definition = varnel60::CrosshatchPatternDefinition::Cast(crosshatch->ResolveDefinitionURI());
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->GetName().ToUTF8(), "steel");
    EXPECT_TRUE(section->HasRemoveCoincidentEntities());
    EXPECT_FALSE(section->GetRemoveCoincidentEntities());
    EXPECT_TRUE(section->GetClipWireframeEntities());
    EXPECT_FALSE(section->HasNameFromCps());
    EXPECT_EQ(section->GetAssemblyCrosshatchAdjacency(), 0.25);
    EXPECT_EQ(section->GetAssemblyCrosshatchMethod(), varnel60::eAssemblyCrosshatchEnumVariable);

    // Converted again, the section's pattern gives the same definition.
    varnel60::Section* again = r.Convert(cut.e);
    EXPECT_EQ(varnel60::Crosshatch::Cast(again->ResolveCrosshatchURI())->ResolveDefinitionURI(), definition);
}

// One pattern carries a line for each case, so a single conversion covers them all and also shows
// that the lines keep their order.
TEST(Sections, CrosshatchLinesBecomeSolidPhantomOrDashed)
{
    SectionReader r;
    struct Case
    {
        const char* what;
        std::vector<RynkCrosshatchLineSegment> pairs;
        float offset;
        const char* dash; // "" when none is set
        // Length of each expected segment, and whether its phantom value is set, which marks the
        // gap in a dash pair.
        std::vector<std::pair<double, bool>> segments;
    } cases[] = {
        {"solid", {{1.0f, 0.0f}}, 0.0f, "", {}},
        {"phantom", {{0.0f, 1.0f}}, 0.5f, "Phantom", {}},
        {"one dash", {{2.0f, 1.0f}}, 0.0f, "Dashed", {{2.0, false}, {1.0, true}}},
        {"two pairs", {{1.0f, 0.0f}, {0.5f, 0.5f}}, 0.0f, "Dashed", {{1.0, false}, {0.5, false}, {0.5, true}}},
        {"no pairs", {}, 0.0f, "Dashed", {}},
    };
    RynkCrosshatchPattern* pattern = RynkEntityFactory::createCrosshatchPattern(RynkString("p"));
    RynkCrosshatchGroup* group = pattern->addGroup();
    group->setAngle(45.0f);
    group->setScale(2.0f);
    // In a pair the dash comes first and the gap second. A single pair without a gap is a solid
    // line, a single pair without a dash is a phantom one, and everything else is dashed. Zero
    // lengths make no segment: {1, 0}, {0.5, 0.5} becomes 1, 0.5 and a phantom 0.5.
    for (const Case& c : cases)
        group->addLine(static_cast<int>(c.pairs.size()), c.pairs.data(), c.offset);
    varnel60::CrosshatchPatternDefinition* definition = r.reader.ConvertCrosshatchPattern(pattern);
    // The reader remembers the definition for each pattern, so a second call returns the same
    // object, and a null pattern gives null.
    EXPECT_EQ(r.reader.ConvertCrosshatchPattern(pattern), definition);
    EXPECT_EQ(r.reader.ConvertCrosshatchPattern(nullptr), nullptr);
    pattern->unref();
    ASSERT_EQ(definition->NumberOfGroups(), 1u);
    varnel60::Ann3DCrosshatchGroup* made = definition->GetGroup(0);
    EXPECT_DOUBLE_EQ(made->GetAngle(), kPi / 4);
    EXPECT_EQ(made->GetScale(), 2.0);
    ASSERT_EQ(made->NumberOfLines(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        varnel60::Ann3DCrosshatchLine* line = made->GetLine(i);
        // A line without a dash reads as an empty name here, so that the solid case can share this
        // comparison.
        EXPECT_EQ(line->HasDash() ? line->GetDash().GetName().ToUTF8() : std::string(), c.dash);
        // An offset of zero is left unset rather than written as 0.
        EXPECT_EQ(line->HasOffset(), c.offset != 0.0f);
        ASSERT_EQ(line->NumberOfSegments(), c.segments.size());
        for (std::size_t s = 0; s < c.segments.size(); ++s)
        {
            EXPECT_EQ(line->GetSegment(s)->GetLength(), c.segments[s].first);
            EXPECT_EQ(line->GetSegment(s)->HasPhantom(), c.segments[s].second);
        }
    }
}

TEST(Sections, CurveReferencesIntoHiddenNodesAndLonePartsOfAssemblies)
{
    SectionReader r;
    // Both passes use one reader, so the switch has to be set again before each conversion.
    for (int hidden : {1, 0})
    {
        SCOPED_TRACE(hidden ? "hidden nodes kept" : "hidden nodes left out");
        r.reader.HiddenNodes = hidden;
        // Each pass has nodes of its own numbers.
        const int n = hidden ? 0 : 10;
        RynkAssembly* top = RynkEntityFactory::createAssembly(RynkString("Top"), 0, 1 + n);
        RynkAssembly* holder = RynkEntityFactory::createAssembly(RynkString("Holder"), 0, 2 + n);
        RynkPart* inner = RynkEntityFactory::createPart(RynkString("Inner"), 0, 3 + n);
        RynkPart* ghost = RynkEntityFactory::createPart(RynkString("Ghost"), 0, 4 + n);
        ASSERT_TRUE(top && holder && inner && ghost);
        holder->addChild(inner);
        top->addChild(holder);
        top->addChild(ghost);
        // The parents hold the children now. With the local references gone, releasing Top at the
        // end of the pass frees the whole tree.
        for (RynkHierarchy* held : {static_cast<RynkHierarchy*>(holder), static_cast<RynkHierarchy*>(inner),
                                    static_cast<RynkHierarchy*>(ghost)})
            held->unref();
        RynkProperty* mark = RynkEntityFactory::createProperty(RynkString("__PLM_PS_Hidden"), RynkString("1"), 0, 0);
        ghost->addProperty(mark);
        mark->unref();
        r.reader.CurrentPMINode = top;
        // A path starts below the current node and ends in the node's id: "Holder.asm;0;2:" in the
        // first pass, "Holder.asm;0;12:" in the second.
        const RynkString holderPath(("Holder.asm;0;" + std::to_string(2 + n) + ":").c_str());
        const RynkString ghostPath(("Ghost.part;0;" + std::to_string(4 + n) + ":").c_str());
        Held<RynkPMISection> cut;
        cut->addCurveReference(8, 48, holderPath);
        cut->addCurveReference(9, 48, ghostPath);
        cut->addComponentReference(4, ghostPath);
        cut->addComponentReference(5, RynkString());
        varnel60::Section* section = r.Convert(cut.e);
        // With hidden nodes kept there are three: the component Ghost and one curve each in Holder
        // and Ghost. Without them the curve into Ghost is dropped, but the component reference to
        // it stays. The component with an empty path never gives a reference.
        ASSERT_EQ(section->NumberOfReferences(), hidden ? 3u : 2u);
        varnel60::GDEReference* component = section->GetReference(0);
        EXPECT_EQ(component->GetType(), varnel60::eGDERelationshipTypeComponent);
        String text;
        ASSERT_NE(component->GetEntityRef(), nullptr);
        component->GetEntityRef()->GetLocationURI(text);
        EXPECT_EQ(text.ToUTF8(), "#VARNEL(RYN-doc/part[@name='Ghost']/type[@name='RYN'])");
        // Components come before curves, although the curves were added first. The curve was
        // addressed to the assembly Holder; since that holds a single part, the reference names
        // Inner and keeps the edge id 8.
        varnel60::GDEReference* curve = section->GetReference(1);
        EXPECT_EQ(curve->GetType(), varnel60::eGDERelationshipTypeAssociated);
        ASSERT_NE(curve->GetEntityRef(), nullptr);
        curve->GetEntityRef()->GetLocationURI(text);
        EXPECT_EQ(text.ToUTF8(), "#VARNEL(RYN-doc/part[@name='Inner']/edge[@ID='8'])");
        top->unref();
    }
}
