// Sections of model views: plane counts and kinds, cutting plane symbols, names, crosshatch and the
// flags written only where they differ from the toolkit's defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PMIExportSupport.h"

using namespace varnel60;
using pmi_export_test::Utf8;
using pmi_export_test::ViewDocument;
using varnel_api::Array;
using varnel_api::String;
using varnel_api::Vector;

namespace
{
// Inches per metre. The planes are built from metre values, so an origin at 0.04 is expected back
// as 0.04 * 39.37 = 1.5748 in a part exported in inches.
const double kInch = 39.37007874015748;
const double kPi = 3.14159265358979323846;

// Adds section building and section lookup to the view fixture. A test builds its views first,
// then calls Export, and only then SectionOf and Messages, since both read what the export left in
// the fixture.
struct SectionDocument : ViewDocument
{
    // A view whose section's geometry is `geometry`.
    varnel60::Section* Sectioned(const char* viewName, varnel_api::Object* geometry)
    {
        ProductView* view = View(viewName);
        Control(view)->AddOrthographic()->SetViewDirection({0, 0, -1});
        auto* section = new varnel60::Section(b.doc.get());
        section->SetGeometryURI(geometry);
        view->SetSectionURI(section);
        // Nothing is written until Export runs, so callers go on setting the name, colours and
        // flags on the returned section.
        return section;
    }
    // Gives `count` parallel planes in one geometry. The cylinder goes in ahead of them, so with
    // Planes(1, true) the only plane is the second surface: code that took the first surface, or
    // counted surfaces instead of planes, would get that case wrong.
    ConstructionGeometry* Planes(int count, bool withCylinder = false)
    {
        auto* planes = new ConstructionGeometry(b.doc.get());
        if (withCylinder)
            planes->AddSurface(new Cylinder(b.doc.get()));
        for (int i = 0; i < count; ++i)
            planes->AddSurface(MakePlane(i));
        return planes;
    }
    // The index shows up in the origin, so a test can tell which plane it got back: MakePlane(0)
    // lies at z = 0 and MakePlane(4) at z = 0.04. The normal is +Z and the reference axis +X for
    // every index.
    Plane* MakePlane(int i)
    {
        auto* plane = new Plane(b.doc.get());
        plane->SetOrigin({0, 0, 0.01 * i});
        plane->SetZAxis({0, 0, 1});
        plane->SetXAxis({1, 0, 0});
        return plane;
    }
    // The section entity the view's model view names as its member, or null.
    RynkPMISection* SectionOf(const char* viewName) const
    {
        // Works in two steps: the model view gives the id and type of its first member, then the
        // entity list is searched for the object that has both.
        for (RynkPMIModelView* mv : Views())
        {
            RynkString name;
            mv->getName(name);
            int count = 0, id = -1, type = 0, code = 0;
            mv->numModelViewMembers(count);
            // The order of these tests matters. The view's name must be compared before
            // getModelViewMember runs, because that call takes the same string for the member's
            // name, and the count is tested before member 0 is asked for.
            if (Utf8(name) != viewName || count == 0 || !mv->getModelViewMember(0, id, type, name, code))
                continue;
            for (RynkPMIGenericEntity* e : entities)
            {
                // These start values differ from those of id and type above, so values left unset
                // on both sides can't pass for a match.
                int eid = -2, etype = -2;
                e->getId(eid);
                e->getCadType(etype);
                // An entity of another class gives a null cast and is passed over, even if its id
                // is the same.
                if (auto* s = dynamic_cast<RynkPMISection*>(e); s && eid == id && etype == type)
                    return s;
            }
        }
        // Reached when no view has the name, when the view has no members, or when its first
        // member isn't a section. Tests that expect a section must check for null before using it.
        return nullptr;
    }
    // One error text per line. The tests also search this after a successful export, because a
    // section that can't be converted is reported there while the result stays Ok.
    std::string Messages() const
    {
        std::string out;
        for (const varnel_api::Error& e : result.Errors())
            out += e.text.ToUTF8() + "\n";
        return out;
    }
};

// The entity is dereferenced at once, so callers check the pointer first.
std::string Name(const RynkPMIEntity* entity)
{
    RynkString name;
    entity->getName(name);
    return Utf8(name);
}
} // namespace

// One plane gives a plain section (135), two or six give a section group (180), and three give no
// section but a message.
TEST(SectionExport, PlaneCountsGiveASectionAGroupOrNone)
{
    SectionDocument d;
    d.Sectioned("One", d.Planes(1));
    d.Sectioned("Two", d.Planes(2));
    d.Sectioned("Three", d.Planes(3));
    d.Sectioned("Six", d.Planes(6));
    d.Sectioned("Mixed", d.Planes(1, true));
    // The plane itself is the section's geometry here, with no ConstructionGeometry around it.
    // Index 4 puts it away from the origin, so its position can't be mistaken for a default of
    // zero.
    d.Sectioned("Bare", d.MakePlane(4));
    d.Export();
    ASSERT_TRUE(d.result.Ok()) << d.Messages();

    // The last two columns are compared for groups alone. Rows of type 135 or 0 leave the loop
    // body earlier, so their -1 is just a filler.
    const struct
    {
        const char* view;
        int type; // 0: no section
        int geometryType;
        int planes;
    } cases[] = {{"One", 135, -1, 1}, {"Two", 180, 0, 2}, {"Three", 0, -1, 0},
                 {"Six", 180, 1, 6},  {"Mixed", 135, -1, 1}, {"Bare", 135, -1, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.view);
        RynkPMISection* section = d.SectionOf(c.view);
        if (!c.type)
        {
            EXPECT_EQ(section, nullptr);
            continue;
        }
        ASSERT_NE(section, nullptr);
        EXPECT_TRUE(section->isOfType(c.type));
        double origin[3] = {}, normal[3] = {}, axis[3] = {};
        if (c.type == 135)
        {
            ASSERT_TRUE(section->getPosition(origin));
            ASSERT_TRUE(section->getNormal(normal));
            ASSERT_TRUE(section->getReferenceAxis(axis));
            // In the other plain cases the plane is MakePlane(0), whose origin is zero in any
            // unit. "Bare" is the one that shows the conversion for a single plane.
            EXPECT_NEAR(origin[2], std::string(c.view) == "Bare" ? 0.04 * kInch : 0, 1e-12);
            EXPECT_EQ(normal[2], 1);
            EXPECT_EQ(axis[0], 1);
            continue;
        }
        auto* group = static_cast<RynkPMISectionGroup*>(section);
        int type = -1, planes = 0;
        ASSERT_TRUE(group->getGeometryType(type));
        EXPECT_EQ(type, c.geometryType);
        group->numPlanes(planes);
        ASSERT_EQ(planes, c.planes);
        // Reads the last plane, because the first one lies at zero. For "Six" that is plane 5, at
        // 0.05 * 39.37 = 1.9685.
        ASSERT_TRUE(group->getPlane(planes - 1, origin, normal));
        EXPECT_NEAR(origin[2], 0.01 * (planes - 1) * kInch, 1e-12) << "in the part's inches";
        EXPECT_EQ(normal[2], 1);
        ASSERT_TRUE(group->getPlaneReferenceAxis(planes - 1, axis));
        EXPECT_EQ(axis[0], 1);
    }
    // Only "Three" is refused, and the export as a whole was still Ok above.
    EXPECT_NE(d.Messages().find("has 3 planes and is not converted"), std::string::npos) << d.Messages();
}

// A section can take a cutting plane symbol as its geometry instead of planes. It then refers to
// the entity exported for that symbol, so the symbol has to be instanced in the same part.
TEST(SectionExport, ACuttingPlaneSymbolOfThisNodeIsTheSectionsGeometry)
{
    SectionDocument d;
    auto* group = new Ann3DInstanceGroup(d.b.graph);
    // This chain of group in the part, instance in the group and symbol in the instance is what
    // gives the first symbol an entity. The second symbol is left out of it on purpose.
    d.part->AddGdeInstanceURI(group);
    auto* placed = new CuttingPlaneSymbol(d.b.doc.get());
    placed->AddPlaneCutter();
    placed->AddPlaneCutter();
    (new Ann3DInstance(group))->SetInstancedURI(placed);
    // Never instanced in the part: it has no entity there.
    auto* elsewhere = new CuttingPlaneSymbol(d.b.doc.get());
    elsewhere->AddPlaneCutter();
    d.Sectioned("Placed", placed);
    d.Sectioned("Elsewhere", elsewhere);
    d.Export();
    ASSERT_TRUE(d.result.Ok()) << d.Messages();

    RynkPMISection* section = d.SectionOf("Placed");
    ASSERT_NE(section, nullptr);
    EXPECT_TRUE(section->isOfType(180)) << "two cutters";
    RynkPMICuttingPlaneSymbol* symbol = nullptr;
    ASSERT_TRUE(section->getDerivesFromCuttingPlaneSymbol(symbol));
    // The section has to point at the very object in the node's entity list, not at an equal one
    // of its own.
    EXPECT_NE(std::find(d.entities.begin(), d.entities.end(), symbol), d.entities.end());
    int planes = -1;
    static_cast<RynkPMISectionGroup*>(section)->numPlanes(planes);
    EXPECT_EQ(planes, 0) << "the symbol carries the planes";
    EXPECT_EQ(d.SectionOf("Elsewhere"), nullptr);
    EXPECT_NE(d.Messages().find("is not converted: its cutting plane symbol has no entity in this node"),
              std::string::npos)
        << d.Messages();
}

TEST(SectionExport, NamesCountOverTheExportAndOwnNamesWin)
{
    SectionDocument d;
    d.Sectioned("A", d.Planes(1));
    // The section with its own name still uses up number 2, which is why the next unnamed one is
    // expected as Section3 and not Section2.
    d.Sectioned("B", d.Planes(1))->SetName(String("Cut B"));
    d.Sectioned("C", d.Planes(2));
    d.Export();
    ASSERT_TRUE(d.result.Ok()) << d.Messages();
    ASSERT_TRUE(d.SectionOf("A") && d.SectionOf("B") && d.SectionOf("C"));
    EXPECT_EQ(Name(d.SectionOf("A")), "Section1");
    EXPECT_EQ(Name(d.SectionOf("B")), "Cut B");
    EXPECT_EQ(Name(d.SectionOf("C")), "Section3");
}

// The first section sets its options away from the defaults and expects them written. The second
// sets several to the default values and expects those to be absent, which the getters report by
// returning false.
TEST(SectionExport, CrosshatchColoursAndFlags)
{
    SectionDocument d;
    CrosshatchPatternDefinition* steel = d.b.doc->AddCrosshatchPatternDefinition();
    steel->SetName(String("Steel"));
    steel->AddGroup()->SetAngle(kPi / 4);
    CrosshatchPatternDefinition* fallback = d.b.doc->AddCrosshatchPatternDefinition();
    fallback->SetName(String("Fallback"));
    // Both sections share the steel pattern. The angle is given in radians and comes back in
    // degrees, so kPi / 2 is expected as 90.
    auto hatch = [&](double spacing, double angle) {
        auto* made = new Crosshatch(d.b.doc.get());
        made->SetSpacing(spacing);
        made->SetAngle(angle);
        made->SetDefinitionURI(steel);
        return made;
    };

    varnel60::Section* material = d.Sectioned("Material", d.Planes(1));
    Crosshatch* rotated = hatch(0.004, kPi / 2);
    rotated->SetRotate(true);
    material->SetCrosshatchURI(rotated);
    material->SetHatchByMaterial(true);
    material->SetDefaultMaterialPatternURI(fallback);
    // Colours go in as red, green, blue and alpha from 0 to 1 and come out with blue in the higher
    // byte and red in the lowest: this blue becomes 0x00ff0000, and the red cap colour below
    // 0x000000ff.
    material->SetHatchColour(Array<double>{0, 0, 1, 1});
    material->SetDisplay(eSectionDisplayEnumSection);
    material->SetRender(eDrawingStyleTypeWireframe);
    material->SetCapDisplay(true);
    material->SetCapColour(Array<double>{1, 0, 0, 1});
    material->SetCurvesDisplay(true);
    // Each channel is out of range in its own way: NaN becomes 0, 2 is cut to 1 (ff) and -1 is
    // raised to 0, which leaves pure green.
    material->SetCurvesColour(Array<double>{std::nan(""), 2, -1, 1});
    material->SetRemoveCoincidentEntities(false);
    material->SetCapColourFromBody(true);
    material->SetCurvesColourFromBody(false);
    material->SetClipWireframeEntities(true);
    material->SetAssemblyCrosshatchAdjacency(0.002);
    material->SetAssemblyCrosshatchMethod(eAssemblyCrosshatchEnumVariable);

    varnel60::Section* plain = d.Sectioned("Plain", d.Planes(1));
    plain->SetCrosshatchURI(hatch(0.5, 0));
    plain->SetDefaultMaterialPatternURI(fallback);
    plain->SetDisplay(eSectionDisplayEnumSlice);
    plain->SetRender(eDrawingStyleTypeShaded);
    plain->SetRemoveCoincidentEntities(true);
    plain->SetAssemblyCrosshatchAdjacency(0.00127);
    plain->SetAssemblyCrosshatchMethod(eAssemblyCrosshatchEnumNone);
    d.Export();
    ASSERT_TRUE(d.result.Ok()) << d.Messages();

    RynkPMISection* a = d.SectionOf("Material");
    RynkPMISection* b = d.SectionOf("Plain");
    ASSERT_TRUE(a && b);
    int method = 0, value = -1;
    RynkCrosshatchPattern* pattern = nullptr;
    RynkString text;
    ASSERT_TRUE(a->getCrosshatchMethod(method, pattern));
    // 2 stands for hatching by material. The plain section, which has a crosshatch but not that
    // flag, is expected to give 1.
    EXPECT_EQ(method, 2);
    ASSERT_TRUE(pattern);
    pattern->getName(text);
    EXPECT_EQ(Utf8(text), "Steel");
    ASSERT_TRUE(a->getCrosshatchDefaultMaterialPattern(pattern));
    pattern->getName(text);
    EXPECT_EQ(Utf8(text), "Fallback");
    double spacing = 0, degrees = 0, adjacency = 0;
    ASSERT_TRUE(a->getCrosshatchParameters(spacing, degrees));
    EXPECT_EQ(spacing, 0.004) << "not scaled to inches";
    EXPECT_NEAR(degrees, 90, 1e-12);
    // The getter's result comes first in these checks, so a 1 left in `value` by an earlier call
    // can't pass for a flag that was never written.
    EXPECT_TRUE(a->getCrosshatchRotate(value) && value == 1);
    EXPECT_TRUE(a->getCrosshatchColour(text) && Utf8(text) == "0x00ff0000") << Utf8(text);
    EXPECT_TRUE(a->getDisplay(value) && value == 1);
    EXPECT_TRUE(a->getRender(value) && value == 1);
    EXPECT_TRUE(a->getCapDisplay(value) && value == 1);
    EXPECT_TRUE(a->getCapColour(text) && Utf8(text) == "0x000000ff") << Utf8(text);
    EXPECT_TRUE(a->getCurveDisplay(value) && value == 1);
    EXPECT_TRUE(a->getCurveColour(text) && Utf8(text) == "0x0000ff00") << "clamped, NaN as 0: " << Utf8(text);
    EXPECT_TRUE(a->getRemoveCoincidentEntities(value) && value == 0);
    EXPECT_TRUE(a->getCapColourFromBody(value) && value == 1);
    EXPECT_FALSE(a->getCurveColourFromBody(value)) << "only 1 is written";
    EXPECT_TRUE(a->getClipWireframeEntities(value) && value == 1);
    EXPECT_TRUE(a->getAssemblyCrosshatchAdjacency(adjacency) && adjacency == 0.002);
    EXPECT_TRUE(a->getAssemblyCrosshatchMethod(value) && value == 2);

    ASSERT_TRUE(b->getCrosshatchMethod(method, pattern));
    EXPECT_EQ(method, 1);
    EXPECT_FALSE(b->getCrosshatchDefaultMaterialPattern(pattern)) << "only hatching by material has one";
    ASSERT_TRUE(b->getCrosshatchParameters(spacing, degrees));
    EXPECT_EQ(spacing, 0.5);
    EXPECT_EQ(degrees, 0);
    EXPECT_FALSE(b->getCrosshatchRotate(value));
    // Display and render are written even when they are 0, unlike the flags around them that are
    // left out.
    EXPECT_TRUE(b->getDisplay(value) && value == 0);
    EXPECT_TRUE(b->getRender(value) && value == 0);
    EXPECT_FALSE(b->getCapDisplay(value));
    EXPECT_FALSE(b->getRemoveCoincidentEntities(value)) << "true keeps the toolkit's default";
    EXPECT_FALSE(b->getAssemblyCrosshatchAdjacency(adjacency)) << "the default adjacency";
    EXPECT_FALSE(b->getAssemblyCrosshatchMethod(value));
}

// The view itself is still exported when its section reference leads to a note. It just has no
// member, and a message says why.
TEST(SectionExport, ASectionURIToSomethingElseGivesNoMember)
{
    SectionDocument d;
    ProductView* view = d.View("Noted");
    d.Control(view)->AddOrthographic()->SetViewDirection({0, 0, -1});
    view->SetSectionURI(new Note(d.b.doc.get()));
    d.Export();
    ASSERT_TRUE(d.result.Ok()) << d.Messages();
    ASSERT_EQ(d.Views().size(), 1u);
    // Starts at -1 so that a count that was never filled in doesn't look like the expected 0.
    int members = -1;
    d.Views()[0]->numModelViewMembers(members);
    EXPECT_EQ(members, 0);
    EXPECT_NE(d.Messages().find("is no section"), std::string::npos) << d.Messages();
}

TEST(SectionExport, ASymbolShownInTwoNodesGivesEachNodesSectionItsOwnEntity)
{
    SectionDocument d;
    ProductRevisionView* pin = d.b.Part("Pin", d.b.LengthUnit("inches"));
    d.b.Place(d.part, pin, 0, 0, 0);
    auto* symbol = new CuttingPlaneSymbol(d.b.doc.get());
    symbol->AddPlaneCutter();
    // The same symbol is instanced once in the top part and once in the pin, so each of the two
    // nodes gets an entity for it.
    for (ProductRevisionView* owner : {d.part, pin})
    {
        auto* group = new Ann3DInstanceGroup(d.b.graph);
        owner->AddGdeInstanceURI(group);
        (new Ann3DInstance(group))->SetInstancedURI(symbol);
    }
    ProductView* view = d.b.definition->AddProductView();
    view->SetUsage(String("ModelView"));
    view->SetName(String("Pin cut"));
    // The view is defined beside the top part, but its occurrence names the pin, and the section
    // is looked for in the pin's node.
    view->AddOccurrence()->SetPartURI(pin);
    auto* section = new varnel60::Section(d.b.doc.get());
    section->SetGeometryURI(symbol);
    view->SetSectionURI(section);
    d.Export();
    ASSERT_TRUE(d.result.Ok()) << d.Messages();

    RynkHierarchy* node = nullptr;
    ASSERT_TRUE(d.root->getChild(0, node));
    // A child may be an instance node. The entities are then read from the node it refers to.
    if (node->isOfType(RynkInstance::classTypeID))
        node = static_cast<RynkInstance*>(node)->getInstancedNode();
    const std::vector<RynkPMIGenericEntity*> entities = pmi_export_test::NodeEntities(node);
    RynkPMISection* made = nullptr;
    RynkPMIGenericEntity* own = nullptr;
    for (RynkPMIGenericEntity* e : entities)
    {
        if (auto* s = dynamic_cast<RynkPMISection*>(e))
            made = s;
        // Taken from the pin's own entities, so the final comparison fails if the section refers
        // to the symbol's entity in the top part.
        if (e->isOfType(RynkPMICuttingPlaneSymbol::classTypeID))
            own = e;
    }
    ASSERT_TRUE(made && own);
    RynkPMICuttingPlaneSymbol* derived = nullptr;
    ASSERT_TRUE(made->getDerivesFromCuttingPlaneSymbol(derived));
    EXPECT_EQ(derived, own);
}
