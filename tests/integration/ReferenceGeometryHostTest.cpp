// Reference geometry, its display and coordinate notes through the command-line host, read back object by
// object from the document it writes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/GeometryProperties.h"
#include "support/ImportedDocument.h"

using namespace host_tool;
using geometry_checks::ExpectVector;
using geometry_checks::PropertyOf;
using varnel_api::String;
using varnel_api::Vector;

namespace
{
// Two millimetre parts. Bracket: two coordinate notes before the system they name and one with a system
// of its own, then a point, an axis and a plane (the plane on face 7). Plate: a circle and a cylinder.
const char* const kModel = R"(assembly "Top" id=1 units=2
  part "Bracket" id=2 units=2
    pmi coordinatenote name="CN1" id=20
    pmifield CoordinateSystemRef 5
    pmifield IncludeX 1
    pmifield XPrefix "X="
    pmifield Precision 2
    pmi coordinatenote name="CN2" id=21
    pmifield CoordinateSystemRef 5
    pmi coordinatenote name="CN3" id=22
    pmifield CoordinateSystemData 10,0,0,2,0,0,0,0,3
    pmi coordinatesystem name="CS" id=5
    pmifield CoordinateFrameData 1,2,3,2,0,0,0,3,0
    pmiattr "RYNTK MULTICAD DRAW STYLE" "1,1" 0
    pmi referencepoint name="RP" id=1
    pmifield Position 10,20,30
    pmifield DrawStyleType 16
    pmiattr "RYNTK MULTICAD COLOR" "1,0,0,1,0,1,0,0.5,0,0,1,1,0,0,0,1,0.25" 0
    pmiattr "RYNTK MULTICAD LAYER" "3" 0
    pmiattr "RYNTK MULTICAD REFSET" "Datums,Checks" 0
    pmi referenceaxis name="RA" id=2
    pmifield AxisPoints 0,0,0,0,0,50
    pmiattr "RYNTK MULTICAD VISIBILITY" "0" 0
    pmi referenceplane name="PL" id=3
    pmifield Corners 0,0,0,20,0,0,20,10,0,0,10,0
    pmiassoc code=11 first=28,3 second=49,7 path="Bracket.part;0;2:"
  part "Plate" id=3 units=2
    pmi referencecircle name="CI" id=1
    pmifield Radius 5
    pmifield Origin 10,0,0
    pmifield Axis 1,0,0
    pmifield Normal 0,0,1
    pmifield WidthType 1
    pmifield WidthValue 3
    pmi referencecylinder name="CY" id=2
    pmifield Radius 2
    pmifield ParameterData 0,6,0,10
    pmiattr "RYNTK MULTICAD COLOR" "0.5,0.5,0.5" 0
    pmiattr "RYNTK MULTICAD REFSET" "Datums" 0
)";

} // namespace

TEST(ReferenceGeometryHost, GeometryDisplaysSetsAndCoordinateNotesReachTheDocument)
{
    Fixture fixture(kModel);
    ASSERT_FALSE(fixture.file.empty());
    const ImportedDocument d(fixture, "--set adapters/RYN/general/PMIOption=PART_AND_ASM");
    ASSERT_TRUE(d.Ok()) << d.outcome.output;
    EXPECT_NE(d.outcome.output.find("error 529 severity 2: Geometry \"CY\" has incomplete colour information."),
              std::string::npos)
        << d.outcome.output;

    // One construction geometry per part, each a geometry of its part's view.
    const std::vector<varnel60::ConstructionGeometry*> geometries = d.All<varnel60::ConstructionGeometry>();
    ASSERT_EQ(geometries.size(), 2u);
    EXPECT_EQ(geometries[0]->NumberOfPoints() + geometries[0]->NumberOfCurves() +
                  geometries[0]->NumberOfSurfaces() + geometries[0]->NumberOfCoordinateSystems(),
              4u);
    EXPECT_EQ(geometries[1]->NumberOfCurves() + geometries[1]->NumberOfSurfaces(), 2u);

    auto* point = d.Named<varnel60::RefPoint>("RP");
    ASSERT_NE(point, nullptr);
    ExpectVector(point->GetPosition(), Vector(0.01, 0.02, 0.03), "point");
    ASSERT_NE(PropertyOf<varnel60::PointDisplay>(point), nullptr);
    EXPECT_EQ(PropertyOf<varnel60::PointDisplay>(point)->GetStyle(), varnel60::ePointStyleEnumSquare);
    ASSERT_NE(PropertyOf<varnel60::Layer>(point), nullptr);
    EXPECT_EQ(PropertyOf<varnel60::Layer>(point)->GetValue(), 3);
    auto* colour = PropertyOf<varnel60::Colour>(point);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->GetAlpha(), 0.5);
    EXPECT_EQ(colour->GetShininess(), 0.25);

    auto* axis = d.Named<varnel60::Line>("RA");
    ASSERT_NE(axis, nullptr);
    ExpectVector(axis->GetDirection(), Vector(0, 0, 0.05), "axis");
    ASSERT_NE(PropertyOf<varnel60::Visibility>(axis), nullptr);
    EXPECT_FALSE(PropertyOf<varnel60::Visibility>(axis)->GetValue());
    ASSERT_NE(PropertyOf<varnel60::LineDisplay>(axis), nullptr);
    EXPECT_EQ(PropertyOf<varnel60::LineDisplay>(axis)->GetStyle(), varnel60::eLineStyleEnumSolid);

    auto* plane = d.Named<varnel60::Plane>("PL");
    ASSERT_NE(plane, nullptr);
    EXPECT_DOUBLE_EQ(plane->GetEndU(), 0.02);
    EXPECT_DOUBLE_EQ(plane->GetEndV(), 0.01);
    ExpectVector(plane->GetZAxis(), Vector(0, 0, 1), "plane normal");
    ASSERT_EQ(plane->NumberOfEntityURIs(), 1u);
    String uri;
    plane->GetEntityURI(0, uri);
    EXPECT_EQ(uri.ToUTF8(), "#VARNEL(RYN-doc/part[@name='Bracket']/face[@ID='7'])");

    auto* system = d.Named<varnel60::CoordinateSystem>("CS");
    ASSERT_NE(system, nullptr);
    ExpectVector(system->GetOrigin(), Vector(0.001, 0.002, 0.003), "system origin");
    ExpectVector(system->GetXAxis(), Vector(1, 0, 0), "unit x");
    ExpectVector(system->GetZAxis(), Vector(0, 0, 1), "z");
    ASSERT_NE(PropertyOf<varnel60::LineDisplay>(system), nullptr);
    EXPECT_EQ(PropertyOf<varnel60::LineDisplay>(system)->GetStyle(), varnel60::eLineStyleEnumDashed);
    EXPECT_EQ(PropertyOf<varnel60::LineDisplay>(system)->GetThickness(), varnel60::eLineThicknessEnumThick);

    auto* circle = d.Named<varnel60::Circle>("CI");
    ASSERT_NE(circle, nullptr);
    EXPECT_DOUBLE_EQ(circle->GetRadius(), 0.005);
    auto* width = PropertyOf<varnel60::LineDisplay>(circle);
    ASSERT_NE(width, nullptr) << "a circle keeps its width without a draw style";
    ASSERT_NE(varnel60::LineWidth::Cast(width->ResolveWidthURI()), nullptr);
    EXPECT_EQ(varnel60::LineWidth::Cast(width->ResolveWidthURI())->GetPixels(), 3.0);

    auto* cylinder = d.Named<varnel60::Cylinder>("CY");
    ASSERT_NE(cylinder, nullptr);
    EXPECT_DOUBLE_EQ(cylinder->GetRadius(), 0.002);
    EXPECT_EQ(cylinder->GetEndV(), 10.0);
    EXPECT_EQ(PropertyOf<varnel60::Colour>(cylinder), nullptr) << "three colour values make no colour";

    // Reference sets: one "Datums" for the whole Read.
    std::map<std::string, varnel60::GeometrySet*> sets;
    for (varnel60::GeometrySet* set : d.All<varnel60::GeometrySet>())
        sets[set->GetName().ToUTF8()] = set;
    ASSERT_EQ(sets.size(), 2u);
    ASSERT_EQ(point->NumberOfPropertyURIs(), 2u);
    EXPECT_EQ(point->ResolvePropertyURI(0), sets["Datums"]);
    EXPECT_EQ(point->ResolvePropertyURI(1), sets["Checks"]);
    ASSERT_EQ(cylinder->NumberOfPropertyURIs(), 1u);
    EXPECT_EQ(cylinder->ResolvePropertyURI(0), sets["Datums"]);

    // Both notes converted before their system name it; the third has its own, in metres.
    auto* first = d.Named<varnel60::CoordinateNote>("CN1");
    auto* second = d.Named<varnel60::CoordinateNote>("CN2");
    auto* own = d.Named<varnel60::CoordinateNote>("CN3");
    ASSERT_TRUE(first && second && own);
    EXPECT_EQ(first->ResolveCoordinateSystemURI(), system);
    EXPECT_EQ(second->ResolveCoordinateSystemURI(), system);
    EXPECT_TRUE(first->GetIncludeX());
    EXPECT_EQ(first->GetXPrefix().ToUTF8(), "X=");
    auto* ownSystem = varnel60::CoordinateSystem::Cast(own->ResolveCoordinateSystemURI());
    ASSERT_NE(ownSystem, nullptr);
    EXPECT_NE(ownSystem, system);
    ExpectVector(ownSystem->GetOrigin(), Vector(0.01, 0, 0), "inline origin");
    ExpectVector(ownSystem->GetXAxis(), Vector(1, 0, 0), "inline x");
    ExpectVector(ownSystem->GetZAxis(), Vector(0, 0, 1), "inline z");
}
