// Reference geometry of the PMI import: each kind in metres, its registration and links, its display.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "reader/RYNReaderInternal.h"
#include "support/GeometryProperties.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"

using namespace rynadapter;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;
using geometry_checks::ExpectVector;
using geometry_checks::PropertyOf;

namespace
{
// Metres per inch in double precision, so that the coordinate system's origin can be compared
// exactly.
constexpr double kInch = 0.0254;

// Puts a reader into the state it has while the PMI of one part is converted, without running a
// read. Convert sends one entity through ConvertReferenceGeometry and looks the outcome up by key.
// The document, the key maps and the construction geometry persist between calls within a test, so
// ids must differ unless a shared key is intended.
class ReferenceGeometry : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The factory has to be started before the first create call and is closed in TearDown
        // after the part is released.
        RynkEntityFactory::init(0, 0, nullptr);
        part = RynkEntityFactory::createPart(RynkString("P"), 0, 4);
        reader.Document = &document;
        reader.CurrentUnits = RynkUnitsMillimeters;
        reader.CurrentPMINode = part;
        // The part was created with id 4. This entry gives that id its name for entity URIs, and
        // node ids without an entry get no part step.
        reader.NodeNamesById->Add(4, String("P"));
    }
    void TearDown() override
    {
        // The association map holds bare pointers, so the fixture frees both the records and the
        // arrays that the tests put in.
        for (auto& [key, records] : associations)
        {
            for (AssociationInfo* record : *records)
                delete record;
            delete records;
        }
        part->unref();
        RynkEntityFactory::fini();
    }

    // Creates an entity below the part and gives the creation reference back at once. The part
    // keeps the entity alive, so the returned pointer is good until TearDown and must not be
    // released by the caller.
    template <typename T> T* Make(int id)
    {
        auto* entity = static_cast<T*>(RynkEntityFactory::createPMI(T::classTypeID, part));
        entity->unref();
        static_cast<RynkPMIEntity*>(entity)->setId(id);
        return entity;
    }
    // The key joins the part's node id 4, the entity's CAD type and its id. Two entities of one
    // kind with the same id therefore share a key.
    static String KeyOf(RynkPMIEntity* entity)
    {
        int id = -1, cad = 0;
        entity->getId(id);
        entity->getCadType(cad);
        return String::Format("4_%d_%d", cad, id);
    }
    // Converts the entity under its key; the geometry registered for it, or null.
    varnel60::Geometry* Convert(RynkPMIEntity* entity, const std::map<std::string, std::string>& attributes = {})
    {
        GenericAttributeMap map;
        for (const auto& [key, value] : attributes)
            map.Add(String(key.c_str()), String(value.c_str()));
        // The construction geometry goes in by reference: it is null before the first conversion,
        // is created by the first entity that needs it, and is reused by later ones.
        result = reader.ConvertReferenceGeometry(entity, map, associations, geometry, KeyOf(entity));
        // Reads the registration instead of the newest geometry. For a repeated key this gives the
        // geometry registered first.
        varnel60::Geometry** found = reader.GeometriesByKey->Find(KeyOf(entity));
        return found ? *found : nullptr;
    }
    // Declared before the reader so that it is destroyed after it, since the reader keeps its
    // address.
    varnel60::Document document;
    RYNReaderInternal reader{nullptr, nullptr};
    RynkPart* part = nullptr;
    AssociationInfoMap associations;
    varnel60::ConstructionGeometry* geometry = nullptr;
    Result result;
};

} // namespace

// Every kind lands in metres in the node's one construction geometry; degenerate data falls back.
TEST_F(ReferenceGeometry, KindsAreMadeInMetresWithTheirFallbacks)
{
    // One kind of entity with the units to read it in. The builder takes the fixture because Make
    // belongs to it, and the check returns void because the ASSERT macros return from the function
    // they stand in.
    struct Case
    {
        const char* name;
        RynkUnits units;
        std::function<RynkPMIEntity*(ReferenceGeometry&)> make;
        std::function<void(varnel60::Geometry*)> check;
    };
    const Case cases[] = {
        {"point", RynkUnitsMillimeters,
         [](ReferenceGeometry& t) {
             auto* e = t.Make<RynkPMIReferencePoint>(1);
             // Millimetres, so each coordinate is multiplied by 0.001.
             e->setPoint(10, 20, 30);
             return e;
         },
         [](varnel60::Geometry* g) {
             ExpectVector(varnel60::RefPoint::Cast(g)->GetPosition(), Vector(0.01, 0.02, 0.03), "position");
         }},
        {"axis", RynkUnitsMillimeters,
         [](ReferenceGeometry& t) {
             auto* e = t.Make<RynkPMIReferenceAxis>(2);
             e->setAxis(0, 0, 0, 0, 0, 50);
             return e;
         },
         [](varnel60::Geometry* g) {
             auto* line = varnel60::Line::Cast(g);
             ExpectVector(line->GetOrigin(), Vector(), "origin");
             // The direction keeps the length of the axis, 50 mm as 0.05, so it must not be taken
             // for a unit vector.
             ExpectVector(line->GetDirection(), Vector(0, 0, 0.05), "direction, not normalised");
             ASSERT_TRUE(line->GetEndPoint());
             ExpectVector(line->GetEndPoint()->GetPosition(), Vector(0, 0, 0.05), "end point");
         }},
        {"axis without data stays empty", RynkUnitsMillimeters,
         [](ReferenceGeometry& t) { return t.Make<RynkPMIReferenceAxis>(3); },
         [](varnel60::Geometry* g) {
             // The line is still created and registered, just without an origin or points, so
             // references to it can be answered.
             EXPECT_FALSE(varnel60::Line::Cast(g)->HasOrigin());
             EXPECT_FALSE(varnel60::Line::Cast(g)->GetStartPoint());
         }},
        {"plane beyond the bounds is the unscaled default", RynkUnitsMillimeters,
         [](ReferenceGeometry& t) {
             auto* e = t.Make<RynkPMIReferencePlane>(4);
             // One coordinate of 1e21 is enough to discard the whole plane. The good first corner
             // (5, 5, 5) is dropped too, and the origin becomes zero.
             const double corners[12] = {5, 5, 5, 1e21, 0, 0, 0, 0, 0, 0, 1, 0};
             e->setPlane(corners);
             return e;
         },
         [](varnel60::Geometry* g) {
             auto* plane = varnel60::Plane::Cast(g);
             ExpectVector(plane->GetOrigin(), Vector(), "origin");
             ExpectVector(plane->GetXAxis(), Vector(1, 0, 0), "x");
             ExpectVector(plane->GetZAxis(), Vector(0, 0, 1), "z");
             // The default plane has no extents, which leaves it unbounded in both directions.
             EXPECT_FALSE(plane->HasEndU() || plane->HasEndV());
         }},
        {"plane with no X extent", RynkUnitsMillimeters,
         [](ReferenceGeometry& t) {
             auto* e = t.Make<RynkPMIReferencePlane>(5);
             // Origin, along X (here the origin again), diagonal, along Y.
             const double corners[12] = {1, 2, 3, 1, 2, 3, 9, 9, 9, 1, 2, 23};
             e->setPlane(corners);
             return e;
         },
         [](varnel60::Geometry* g) {
             auto* plane = varnel60::Plane::Cast(g);
             ExpectVector(plane->GetOrigin(), Vector(0.001, 0.002, 0.003), "origin");
             // The second corner equals the origin, so the X edge has no length and no direction
             // can be taken from it.
             ExpectVector(plane->GetXAxis(), Vector(1, 0, 0), "x falls back");
             // The Y edge runs from z = 3 to z = 23, so its unit vector is (0, 0, 1). The cross
             // product (1, 0, 0) x (0, 0, 1) gives (0, -1, 0). The diagonal corner (9, 9, 9) plays
             // no part in it.
             ExpectVector(plane->GetZAxis(), Vector(0, -1, 0), "z = x times unit y");
             // An X edge without length also leaves out the U extent, while V still gets its
             // range.
             EXPECT_FALSE(plane->HasEndU());
             EXPECT_DOUBLE_EQ(plane->GetStartV(), 0.0);
             // The length of the Y edge: 23 - 3 = 20 mm, or 0.02 m.
             EXPECT_DOUBLE_EQ(plane->GetEndV(), 0.02);
         }},
        {"coordinate system in inches", RynkUnitsInches,
         [](ReferenceGeometry& t) {
             auto* e = t.Make<RynkPMICoordinateSystem>(6);
             const double origin[3] = {1, 2, 3}, x[3] = {0, 0, 0}, y[3] = {1, 1, 0};
             e->setCoordinateFrame(origin, x, y);
             return e;
         },
         [](varnel60::Geometry* g) {
             auto* system = varnel60::CoordinateSystem::Cast(g);
             // The factor in double precision: exactly 0.0254 per inch.
             EXPECT_EQ(system->GetOrigin(), Vector(kInch, 2 * kInch, 3 * kInch));
             ExpectVector(system->GetXAxis(), Vector(1, 0, 0), "a zero x falls back");
             // Unit y is about (0.707, 0.707, 0). Its cross product with the fallback x (1, 0, 0)
             // is (0, 0, 0.707), which is why the result has to be normalised again.
             ExpectVector(system->GetZAxis(), Vector(0, 0, 1), "x times unit y, normalised");
         }},
        {"coordinate system without a frame", RynkUnitsMillimeters,
         [](ReferenceGeometry& t) { return t.Make<RynkPMICoordinateSystem>(7); },
         [](varnel60::Geometry* g) {
             auto* system = varnel60::CoordinateSystem::Cast(g);
             // Unlike an axis without data, a system without a frame gets a full default: zero
             // origin and standard axes.
             ExpectVector(system->GetOrigin(), Vector(), "origin");
             ExpectVector(system->GetZAxis(), Vector(0, 0, 1), "z");
         }},
        {"circle", RynkUnitsMillimeters,
         [](ReferenceGeometry& t) {
             auto* e = t.Make<RynkPMIReferenceCircle>(8);
             const double origin[3] = {10, 0, 0}, axis[3] = {0, 0, 0}, normal[3] = {0, 0, 2};
             // The radius decides whether a circle is made at all, see
             // NothingIsMadeWithoutARadiusOrForOtherKinds.
             e->setRadius(5);
             e->setOrigin(origin);
             e->setAxis(axis);
             e->setNormal(normal);
             e->setParameters(0.5, 3);
             return e;
         },
         [](varnel60::Geometry* g) {
             auto* circle = varnel60::Circle::Cast(g);
             EXPECT_DOUBLE_EQ(circle->GetRadius(), 0.005);
             ExpectVector(circle->GetOrigin(), Vector(0.01, 0, 0), "origin");
             // Planes and coordinate systems replace a zero x axis by (1, 0, 0); a circle does
             // not. Code that uses this axis has to expect a zero vector.
             ExpectVector(circle->GetXAxis(), Vector(), "a zero axis is kept");
             // The normal was given with length 2 and comes out as a unit vector.
             ExpectVector(circle->GetZAxis(), Vector(0, 0, 1), "normal");
             EXPECT_EQ(circle->GetStartT(), 0.5) << "parameters are not scaled";
             EXPECT_EQ(circle->GetEndT(), 3.0);
         }},
        {"cylinder", RynkUnitsMillimeters,
         [](ReferenceGeometry& t) {
             auto* e = t.Make<RynkPMIReferenceCylinder>(9);
             // Neither an origin nor an axis is set, and the cylinder is made all the same: the
             // radius is enough.
             e->setRadius(2);
             e->setParameters(1, 2, 3, 4);
             return e;
         },
         [](varnel60::Geometry* g) {
             auto* cylinder = varnel60::Cylinder::Cast(g);
             EXPECT_DOUBLE_EQ(cylinder->GetRadius(), 0.002);
             // The four parameters are taken over unscaled, from the start of U (1) to the end of
             // V (4), although the units are millimetres.
             EXPECT_EQ(cylinder->GetStartU(), 1.0);
             EXPECT_EQ(cylinder->GetEndV(), 4.0);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Has to be set before the conversion, which takes its factor from the reader's current
        // units.
        reader.CurrentUnits = c.units;
        varnel60::Geometry* made = Convert(c.make(*this));
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(result.Ok());
        c.check(made);
    }
    // All nine cases share this one container, and the counts add up to them: one point, three
    // curves (two axes and the circle), three surfaces (two planes and the cylinder) and two
    // coordinate systems.
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->NumberOfPoints(), 1u);
    EXPECT_EQ(geometry->NumberOfCurves(), 3u);
    EXPECT_EQ(geometry->NumberOfSurfaces(), 3u);
    EXPECT_EQ(geometry->NumberOfCoordinateSystems(), 2u);
}

// A circle or cylinder without a radius and a kind that is not reference geometry give nothing.
TEST_F(ReferenceGeometry, NothingIsMadeWithoutARadiusOrForOtherKinds)
{
    EXPECT_EQ(Convert(Make<RynkPMIReferenceCircle>(1)), nullptr);
    EXPECT_EQ(Convert(Make<RynkPMIReferenceCylinder>(2)), nullptr);
    EXPECT_EQ(Convert(Make<RynkPMINote>(3)), nullptr);
    // The container is created on demand, so entities that give nothing leave no empty
    // construction geometry in the document.
    EXPECT_EQ(geometry, nullptr);
    EXPECT_TRUE(reader.GeometriesByKey->IsEmpty());
}

// Registration keeps the first of a key, answers references that waited for it and names the model
// geometry it is associated with.
TEST_F(ReferenceGeometry, RegistrationAnswersWaitingReferencesAndNamesAssociatedGeometry)
{
    auto* first = Make<RynkPMIReferencePoint>(1);
    // Stands for a reference that an annotation made before its target was converted.
    auto* waiting = document.AddAnn3DInstance()->AddReference();
    // The reference waits under the key its target will have. The array belongs to the reader's
    // map, which frees it at the end.
    reader.SecondGDEReferencesByKey.Add(KeyOf(first), new varnel_api::Array<varnel60::GDEReference*>{waiting});
    auto* records = new varnel_api::Array<AssociationInfo*>();
    // Association lists are filed without the node id, so this key is shorter than the one KeyOf
    // gives.
    associations.Add(String("29_1"), records);
    auto add = [&](int type, int id, RynkHierarchy* node)
    {
        // The reference has no link that could lead to a node, so the node is put into the record
        // by hand afterwards.
        records->Append(new AssociationInfo(RynkPMIReference(type, id, RynkString()), 11, nullptr));
        (*records)[records->Count() - 1]->Node = node;
    };
    // Type 49 comes out as a face step in the URI, and type 48 further down as an edge step.
    add(49, 7, part);
    add(35, 2, part); // an annotation: no entity URI
    add(26, 3, part); // no kind
    // Node id 5 has no entry in NodeNamesById, which makes it a node that was not converted.
    RynkPart* unnamed = RynkEntityFactory::createPart(RynkString("Q"), 0, 5);
    add(48, 9, unnamed); // a node not converted: no part step

    varnel60::Geometry* made = Convert(first, {{"RYNTK MULTICAD NAME", "ignored"}});
    ASSERT_NE(made, nullptr);
    ASSERT_NE(waiting->GetEntityRef(), nullptr);
    String location;
    waiting->GetEntityRef()->GetLocationURI(location);
    // The reference points inside the same document, so its location is "#" and the id of the
    // geometry.
    EXPECT_EQ(location, String("#") + made->GetId());
    // The list is emptied but stays in the map. Left in place, its references could be answered
    // again by a later entity with the same key.
    EXPECT_EQ((*reader.SecondGDEReferencesByKey.Find(KeyOf(first)))->Count(), 0u);
    // Four records give two URIs, because types 35 and 26 are skipped without an error.
    ASSERT_EQ(made->NumberOfEntityURIs(), 2u);
    String uri;
    made->GetEntityURI(0, uri);
    // The part step takes its name from NodeNamesById, where id 4 stands for "P".
    EXPECT_EQ(uri.ToUTF8(), "#VARNEL(RYN-doc/part[@name='P']/face[@ID='7'])");
    made->GetEntityURI(1, uri);
    // Without a known part the step is left out, and the double slash lets the edge be found at
    // any depth.
    EXPECT_EQ(uri.ToUTF8(), "#VARNEL(RYN-doc//edge[@ID='9'])");

    // The same kind and id as the first point, so both have the same key.
    auto* second = Make<RynkPMIReferencePoint>(1);
    second->setPoint(1, 1, 1);
    EXPECT_EQ(Convert(second), made) << "the first registration stays";
    EXPECT_EQ(geometry->NumberOfPoints(), 2u) << "the second is converted all the same";
    // This node was not added to the part, so the test releases it itself.
    unnamed->unref();
}

namespace
{
// One entity with its draw style from the toolkit, from the attribute text or from neither, and
// the display expected for it. Null in an expected column means that the value must be absent.
struct DrawStyleCase
{
    const char* name;
    int kind; // 130 point, 131 line, 132 plane, 139 circle
    int toolkitType, toolkitWidth; // -1: not set
    const char* attribute;         // "RYNTK MULTICAD DRAW STYLE", or none
    const char* point;             // the point style expected, or none
    const char* line;              // the line style expected ("" for a display without one), or none
    const char* thickness;
};
} // namespace

TEST_F(ReferenceGeometry, DrawStylesFromTheToolkitElseTheAttribute)
{
    // A type set in the toolkit decides even when it stands for no style: with type 13 the
    // attribute "4,2" is not consulted. In the attribute, a point's number is reduced by 8 first,
    // so "8,0" gives 0 and a square, while 5 falls below zero and gives nothing. A line reads
    // "4,2" as style and thickness, phantom and thin. Without either source a plane gets solid and
    // normal, and a circle gets no display.
    const DrawStyleCase cases[] = {
        {"toolkit line style", 131, 3, -1, nullptr, nullptr, "dotDash", nullptr},
        {"toolkit point style", 130, 16, -1, nullptr, "square", nullptr, nullptr},
        {"toolkit point style 48", 130, 48, -1, nullptr, "lineInCircle", nullptr, nullptr},
        {"toolkit type 13 is none", 131, 13, -1, "4,2", nullptr, nullptr, nullptr},
        {"a point style on a line", 131, 16, 1, nullptr, "square", nullptr, nullptr},
        {"toolkit thickness alone", 132, -1, 1, nullptr, nullptr, "", "thick"},
        {"attribute point, number minus 8", 130, -1, -1, "8,0", "square", nullptr, nullptr},
        {"attribute point 5 is none", 130, -1, -1, "5", nullptr, nullptr, nullptr},
        {"attribute line and thickness", 131, -1, -1, "4,2", nullptr, "phantom", "thin"},
        {"attribute on a circle", 139, -1, -1, "4,2", nullptr, nullptr, nullptr},
        {"no style on a plane", 132, -1, -1, nullptr, nullptr, "solid", "normal"},
        {"no style on a circle", 139, -1, -1, nullptr, nullptr, nullptr, nullptr},
    };
    int id = 0;
    for (const DrawStyleCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* entity = static_cast<RynkPMIReferenceGeometry*>(RynkEntityFactory::createPMI(c.kind, part));
        entity->unref();
        static_cast<RynkPMIEntity*>(entity)->setId(++id);
        // A circle without a radius is not made, and the row could not be checked.
        if (c.kind == 139)
            static_cast<RynkPMIReferenceCircle*>(entity)->setRadius(1);
        // A value of -1 leaves the setter uncalled. Setting some default instead would count as a
        // toolkit style and hide the attribute.
        if (c.toolkitType >= 0)
            entity->setDrawStyleType(c.toolkitType);
        if (c.toolkitWidth >= 0)
            entity->setDrawStyleWidth(c.toolkitWidth);
        std::map<std::string, std::string> attributes;
        if (c.attribute)
            attributes["RYNTK MULTICAD DRAW STYLE"] = c.attribute;
        varnel60::Geometry* made = Convert(entity, attributes);
        ASSERT_NE(made, nullptr);
        auto* point = PropertyOf<varnel60::PointDisplay>(made);
        auto* line = PropertyOf<varnel60::LineDisplay>(made);
        EXPECT_EQ(point != nullptr, c.point != nullptr);
        if (point && c.point)
        {
            EXPECT_EQ(point->GetStyle().ToString(), String(c.point));
        }
        // A line display is due if either a style or a thickness is expected. The row with
        // "toolkit thickness alone" has the style "", which is not null, for a display that has no
        // style.
        EXPECT_EQ(line != nullptr, c.line != nullptr || c.thickness != nullptr);
        if (line && c.line)
        {
            // A missing style is compared as empty text, so it matches "" and not a style's name.
            EXPECT_EQ(line->HasStyle() ? line->GetStyle().ToString() : String(), String(c.line));
        }
        if (line)
        {
            EXPECT_EQ(line->HasThickness() ? line->GetThickness().ToString() : String(),
                      String(c.thickness ? c.thickness : ""));
        }
    }
}

// A width reaches the geometry with its line display; a circle keeps it even without a draw style.
TEST_F(ReferenceGeometry, LineWidthsGoWithTheLineDisplay)
{
    for (int kind : {131, 139})
    {
        SCOPED_TRACE(kind);
        auto* entity = static_cast<RynkPMIReferenceGeometry*>(RynkEntityFactory::createPMI(kind, part));
        entity->unref();
        // The kind serves as the id too, which gives the two entities different keys.
        static_cast<RynkPMIEntity*>(entity)->setId(kind);
        if (kind == 139)
            static_cast<RynkPMIReferenceCircle*>(entity)->setRadius(1);
        entity->setWidth(1, 3.0);
        auto* line = PropertyOf<varnel60::LineDisplay>(Convert(entity));
        ASSERT_NE(line, nullptr);
        // The width is an object of its own that the display refers to by URI, so it has to be
        // resolved first.
        auto* width = varnel60::LineWidth::Cast(line->ResolveWidthURI());
        ASSERT_NE(width, nullptr);
        EXPECT_EQ(width->GetPixels(), 3.0);
        EXPECT_EQ(line->HasStyle(), kind == 131) << "a line gets Solid, a circle its width alone";
    }
}

// Runs through the remaining display properties. For colour, layer and visibility the toolkit's
// own values come first and the attribute texts fill in where it has none.
TEST_F(ReferenceGeometry, ColoursLayersVisibilityAndReferenceSets)
{
    struct ColourCase
    {
        const char* attribute;
        bool colour, diffuse, shininess, warned;
    };
    // A complete text has 17 numbers: four groups of four and one shininess. Three numbers do not
    // fill a group, so there is no colour. Eight fill two groups, which is enough for a diffuse
    // colour but not for a shininess. Twenty give the full colour, yet the surplus is reported
    // just like a shortage.
    const ColourCase colours[] = {
        {"0.1,0.2,0.3", false, false, false, true},
        {"0.1,0.2,0.3,1,0.4,0.5,0.6,0.7", true, true, false, true},
        {"1,0,0,1,0,1,0,1,0,0,1,1,0,0,0,1,0.5", true, true, true, false},
        {"1,0,0,1,0,1,0,1,0,0,1,1,0,0,0,1,0.5,9,9,9", true, true, true, true},
    };
    int id = 0;
    for (const ColourCase& c : colours)
    {
        SCOPED_TRACE(c.attribute);
        // A fresh id for each row, as a repeated one would return the geometry of an earlier row.
        auto* point = Make<RynkPMIReferencePoint>(++id);
        point->setName(RynkString("Pt"));
        varnel60::Geometry* made = Convert(point, {{"RYNTK MULTICAD COLOR", c.attribute}});
        auto* colour = PropertyOf<varnel60::Colour>(made);
        EXPECT_EQ(colour != nullptr, c.colour);
        if (colour)
        {
            EXPECT_EQ(colour->HasDiffuse(), c.diffuse);
            EXPECT_EQ(colour->HasShininess(), c.shininess);
        }
        // The message comes in the result beside the geometry. A warned row can still have its
        // colour, as the second and the fourth do.
        EXPECT_EQ(result.NumberOfErrors(), c.warned ? 1u : 0u);
        if (c.warned)
        {
            EXPECT_EQ(result.GetError(0).code, 529);
            EXPECT_EQ(result.GetError(0).text, String("Geometry \"Pt\" has incomplete colour information."));
        }
    }
    auto* toolkit = Make<RynkPMIReferencePoint>(++id);
    toolkit->setMaterialAmbientColour(1, 0, 0, 1);
    toolkit->setMaterialDiffuseColour(0, 1, 0, 0.5);
    toolkit->setMaterialSpecularColour(0, 0, 1, 1);
    toolkit->setMaterialEmissionColour(0, 0, 0, 1);
    toolkit->setMaterialShininess(0.25);
    toolkit->setLayer(7);
    toolkit->setVisibility(1);
    // Both attributes contradict the toolkit. "0,0,0" would also raise the colour message if it
    // were read, so the clean result below shows that it was not.
    varnel60::Geometry* made = Convert(toolkit, {{"RYNTK MULTICAD COLOR", "0,0,0"}, {"RYNTK MULTICAD LAYER", "12"}});
    auto* colour = PropertyOf<varnel60::Colour>(made);
    ASSERT_NE(colour, nullptr);
    // The ambient colour has alpha 1 and the diffuse one 0.5, which tells apart where the alpha
    // comes from.
    EXPECT_EQ(colour->GetAlpha(), 0.5) << "the diffuse alpha";
    EXPECT_EQ(colour->GetShininess(), 0.25);
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(PropertyOf<varnel60::Layer>(made)->GetValue(), 7);
    // Visible is the normal state and is not written out: a visibility property appears here only
    // for something hidden.
    EXPECT_EQ(PropertyOf<varnel60::Visibility>(made), nullptr);

    // Nothing is set in the toolkit for this point, so the attributes supply the layer, the
    // visibility and the sets.
    made = Convert(Make<RynkPMIReferencePoint>(++id), {{"RYNTK MULTICAD LAYER", "12"},
                                                        {"RYNTK MULTICAD VISIBILITY", "0"},
                                                        {"RYNTK MULTICAD REFSET", "A,B"}});
    EXPECT_EQ(PropertyOf<varnel60::Layer>(made)->GetValue(), 12);
    ASSERT_NE(PropertyOf<varnel60::Visibility>(made), nullptr);
    EXPECT_FALSE(PropertyOf<varnel60::Visibility>(made)->GetValue());
    varnel60::Geometry* other = Convert(Make<RynkPMIReferencePoint>(++id), {{"RYNTK MULTICAD LAYER", "x"},
                                                                           {"RYNTK MULTICAD VISIBILITY", "FALSE"},
                                                                           {"RYNTK MULTICAD REFSET", "B"}});
    EXPECT_EQ(PropertyOf<varnel60::Layer>(other), nullptr) << "no number, no layer";
    EXPECT_NE(PropertyOf<varnel60::Visibility>(other), nullptr) << "the text the export writes";
    // These URIs are the reference sets A and B alone. The layer and the visibility of the same
    // point are not counted among them.
    ASSERT_EQ(made->NumberOfPropertyURIs(), 2u);
    ASSERT_EQ(other->NumberOfPropertyURIs(), 1u);
    // In "A,B" the set B has index 1, and it is the other point's first and single set. Sets are
    // shared by name through GeometrySetsByKey, so the two points give two sets and not three.
    EXPECT_EQ(made->ResolvePropertyURI(1), other->ResolvePropertyURI(0)) << "one set B for both";
    EXPECT_EQ(reader.GeometrySetsByKey.Count(), 2u);
}

// Coordinate notes link their system whichever of the two is converted first; attribute and bundle notes.
TEST_F(ReferenceGeometry, CoordinateNotesLinkTheirSystemsAndNotesTheirNames)
{
    // Created but not converted yet, so the first notes refer to an id that the reader has no
    // geometry for.
    auto* system = Make<RynkPMICoordinateSystem>(5);
    // The reader keeps the addresses of waiting notes. Held by pointer, the notes stay in place
    // when the vector grows.
    std::vector<std::unique_ptr<varnel60::CoordinateNote>> notes;
    auto note = [&](int ref)
    {
        auto* from = Make<RynkPMICoordinateNote>(20 + static_cast<int>(notes.size()));
        from->setCoordinateSystemRef(ref);
        notes.emplace_back(new varnel60::CoordinateNote());
        // The display is optional, and a null one is accepted.
        reader.ConvertCoordinateNote(from, notes.back().get(), nullptr);
        return notes.back().get();
    };
    varnel60::CoordinateNote* early = note(5);
    varnel60::CoordinateNote* alsoEarly = note(5);
    // No system with id 9 is ever converted, so this note has to stay without a link.
    varnel60::CoordinateNote* missing = note(9);
    EXPECT_FALSE(early->HasCoordinateSystemURI());
    // Converting the system settles all notes that wait for its id, not just the first.
    varnel60::Geometry* made = Convert(system);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(early->ResolveCoordinateSystemURI(), made);
    EXPECT_EQ(alsoEarly->ResolveCoordinateSystemURI(), made) << "every waiting note";
    EXPECT_FALSE(missing->HasCoordinateSystemURI());
    EXPECT_EQ(note(5)->ResolveCoordinateSystemURI(), made) << "a later note links at once";

    // An inline system, in metres with unit axes; the printed components.
    auto* from = Make<RynkPMICoordinateNote>(30);
    // The origin is a position and is scaled, 10 mm to 0.01. The axes are directions, so their
    // lengths 2 and 3 are reduced to 1 and the unit plays no part.
    const double origin[3] = {10, 0, 0}, x[3] = {2, 0, 0}, z[3] = {0, 0, 3};
    from->setCoordinateSystem(origin, x, z);
    from->setIncludeX(1);
    from->setXPrefix(RynkString(""));
    from->setLevelSuffix(RynkString("m"));
    from->setStandard(1);
    from->setTextBox(1);
    from->setPrecision(3);
    varnel60::CoordinateNote inlineNote;
    varnel60::CoordinateNoteDisplay display;
    EXPECT_TRUE(reader.ConvertCoordinateNote(from, &inlineNote, &display).Ok());
    auto* own = varnel60::CoordinateSystem::Cast(inlineNote.ResolveCoordinateSystemURI());
    ASSERT_NE(own, nullptr);
    ExpectVector(own->GetOrigin(), Vector(0.01, 0, 0), "origin in metres");
    ExpectVector(own->GetXAxis(), Vector(1, 0, 0), "unit x");
    ExpectVector(own->GetZAxis(), Vector(0, 0, 1), "unit z");
    EXPECT_TRUE(inlineNote.GetIncludeX());
    // An empty prefix counts as not set, so a reader of the note sees no prefix instead of an
    // empty one.
    EXPECT_FALSE(inlineNote.HasXPrefix());
    EXPECT_EQ(inlineNote.GetLevelSuffix(), String("m"));
    // IncludeY was not set in the toolkit, and it stays unset here instead of turning into false.
    EXPECT_FALSE(inlineNote.HasIncludeY());
    EXPECT_TRUE(inlineNote.GetTextBox());
    EXPECT_FALSE(inlineNote.GetStandard().IsUnset());
    // The precision goes to the display object, while prefixes, suffixes and the text box belong
    // to the note.
    EXPECT_EQ(display.GetPrecision(), 3);

    auto* attributes = Make<RynkPMIAttributeNote>(40);
    for (const char* name : {"A", "", "C"})
        attributes->addAttributeName(RynkString(name));
    attributes->setIncludeLabels(1);
    varnel60::AttributeNote attributeNote;
    varnel60::AttributeNoteDisplay attributeDisplay;
    reader.ConvertAttributeNote(attributes, &attributeNote, &attributeDisplay);
    // The empty name between the two others is skipped, so "C" moves up to index 1.
    ASSERT_EQ(attributeNote.NumberOfAttributeNames(), 2u);
    String text;
    attributeNote.GetAttributeName(1)->GetContent(text);
    EXPECT_EQ(text, String("C"));
    EXPECT_TRUE(attributeDisplay.GetIncludeLabels());

    auto* bundle = Make<RynkPMIBundleDressingNote>(41);
    bundle->setType(7);
    bundle->setLocationOnCurve(0.25);
    bundle->addAttributeName(RynkString("W1"));
    varnel60::BundleDressingNote bundleNote;
    varnel60::BundleDressingNoteDisplay bundleDisplay;
    EXPECT_TRUE(reader.ConvertBundleDressingNote(bundle, &bundleNote, &bundleDisplay).Ok());
    // Type 7 of the toolkit stands for a dressing note.
    EXPECT_EQ(bundleNote.GetType(), varnel60::eAnn3DBundleOrDressingNoteDressingNote);
    EXPECT_EQ(bundleNote.GetLocationOnCurve(), 0.25);
    EXPECT_EQ(bundleNote.NumberOfAttributeNames(), 1u);
    // No precision was set on the bundle note, so the display must not claim one.
    EXPECT_FALSE(bundleDisplay.HasPrecision());
}
