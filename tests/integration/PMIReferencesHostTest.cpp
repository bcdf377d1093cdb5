// PMI references, leaders and sections through the command-line host, read back object by object.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/ImportedDocument.h"
#include "varnel60/Schema.h"

using namespace host_tool;
using varnel_api::String;

namespace
{
// Bracket keeps its B-rep in the RYN file; Plate's B-rep came from the kernel (its kernel body stays in
// the DOV file). N1 names a face (and a leader names it), an edge, its later neighbour N2, Plate's later
// note and the part Plate, and a face and edge as an intersection that its second leader names. The
// section group waits for its cutting plane symbol; the single section has a plane and a crosshatch.
const char* const kModel = R"(assembly "Top" id=1 units=2
  part "Bracket" id=2 units=2
    brep box=0,0,0,10,10,10
    wire id=7 line start=0,0,0 end=10,0,0
    shell 12:5,6 13
    pmi note name="N1" id=1 cad=40
    pmiref type=49 id=12 code=11 origin=1
    pmiref type=48 id=5 code=0
    pmiref type=40 id=2 code=0
    pmiref type=40 id=1 path="Plate.part;0;3:" code=0
    pmiref type=55 id=3 path="Plate.part;0;3:" code=78
    pmiref type=49 id=12 code=11 origin=1
    pmifield IntersectionFirstType 49
    pmifield IntersectionFirstId 13
    pmifield IntersectionFirstPath ""
    pmifield IntersectionSecondType 48
    pmifield IntersectionSecondId 6
    pmifield IntersectionSecondPath ""
    pmifield IntersectionCode 0
    pmifield IntersectionOrigin 0
    pmichild Leader
      pmifield TargetType 49
      pmifield TargetId 12
      pmifield TargetPath ""
    pmiend
    pmichild Leader
      pmifield TargetType 49
      pmifield TargetType 48
      pmifield TargetId 13
      pmifield TargetId 6
      pmifield TargetPath ""
      pmifield TargetPath ""
    pmiend
    pmi note name="N2" id=2 cad=40
    pmiref type=40 id=1 code=0
    pmiref type=40 id=2 code=0
    pmiref type=52 id=7 code=11
    pmi sectiongroup name="Box" id=3 cad=180
    pmifield CuttingPlaneSymbolId 4
    pmifield GeometryType 0
    pmi section name="A-A" id=5 cad=135
    pmifield Position 10,20,30
    pmifield Normal 0,0,1
    pmifield ReferenceAxis 1,0,0
    pmifield CrosshatchMethodCode 1
    pmifield CrosshatchParameterData 2,90
    pmifield CrosshatchColour "0x00112233"
    pmifield ComponentReferenceId 3
    pmifield ComponentReferencePath "Plate.part;0;3:"
    pmi cuttingplanesymbol name="CPS" id=4 cad=121
  part "Plate" id=3 units=2
    property "RYN_PROP_ORIGINATING_BREPTYPE" string "DOVBrep"
    body box 0,0,0,0.01,0.02,0.03
    pmi note name="P1" id=1 cad=40
    pmiref type=102 id=0 code=11
    pmiref type=49 id=4 code=11
    pmiref type=40 id=9 code=0
)";

// The instance of the annotation of that name.
varnel60::Ann3DInstance* InstanceNamed(const ImportedDocument& d, const std::string& name)
{
    for (varnel60::Ann3DInstance* instance : d.All<varnel60::Ann3DInstance>())
        if (auto* annotation = varnel60::Annotation3D::Cast(instance->ResolveInstancedURI()))
            if (annotation->GetName().ToUTF8() == name)
                return instance;
    return nullptr;
}

std::string Location(varnel60::GDEReference* gde)
{
    String text;
    if (gde->GetEntityRef())
        gde->GetEntityRef()->GetLocationURI(text);
    return text.ToUTF8();
}

// The location text of a reference's representation entity, and the object that holds its LocatorRef.
std::string EntityLocation(varnel60::GDEReference* gde, varnel_api::Object** holder = nullptr)
{
    auto* entity = varnel60::RepresentationEntity::Cast(gde->ResolveTargetURI());
    auto* locator = entity ? varnel60::LocatorRef::Cast(entity->ResolveEntityURI(0)) : nullptr;
    if (!locator)
        return std::string();
    if (holder)
        *holder = locator->GetOwner();
    String text;
    locator->GetLocationURI(text);
    return text.ToUTF8();
}
} // namespace

TEST(PMIReferencesHost, ReferencesLeadersAndSectionsReachTheDocument)
{
    Fixture fixture(kModel);
    ASSERT_FALSE(fixture.file.empty());
    const ImportedDocument d(fixture, "--set adapters/RYN/general/PMIOption=PART_AND_ASM");
    ASSERT_TRUE(d.Ok()) << d.outcome.output << (d.read.Ok() ? "" : d.read.Errors()[0].text.ToUTF8());
    EXPECT_NE(d.outcome.output.find("error 2 severity 1: A reference to the PMI entity 3_40_9"), std::string::npos)
        << d.outcome.output;

    varnel60::Ann3DInstance* n1 = InstanceNamed(d, "N1");
    varnel60::Ann3DInstance* n2 = InstanceNamed(d, "N2");
    varnel60::Ann3DInstance* p1 = InstanceNamed(d, "P1");
    ASSERT_TRUE(n1 && n2 && p1);

    // N1: the face once (a duplicate is dropped), the edge, N2, Plate's note and the part.
    ASSERT_EQ(n1->NumberOfReferences(), 5u);
    varnel60::GDEReference* face = n1->GetReference(0);
    EXPECT_EQ(face->GetType(), varnel60::eGDERelationshipTypeAttached);
    EXPECT_EQ(face->GetOrigin(), 1);
    varnel_api::Object* holder = nullptr;
    EXPECT_EQ(EntityLocation(face, &holder), "#VARNEL(RYN-doc/face[@ID='12'])");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(varnel60::DescriptionObject::Cast(holder)->GetName().ToUTF8(), "RynkBrep");
    varnel60::GDEReference* edge = n1->GetReference(1);
    EXPECT_EQ(edge->GetType(), varnel60::eGDERelationshipTypeAssociated);
    EXPECT_EQ(EntityLocation(edge), "#VARNEL(RYN-doc/edge[@ID='5'])");
    EXPECT_EQ(Location(n1->GetReference(2)), "#" + n2->GetId().ToUTF8()) << "a later entity of the node";
    EXPECT_EQ(Location(n1->GetReference(3)), "#" + p1->GetId().ToUTF8()) << "an entity of a later node";
    varnel60::GDEReference* part = n1->GetReference(4);
    EXPECT_EQ(part->GetType(), varnel60::eGDERelationshipTypeComponent);
    EXPECT_EQ(Location(part), "#VARNEL(RYN-doc/part[@name='Plate']/type[@name='RYN'])");
    ASSERT_GE(part->NumberOfPathURIs(), 1u);
    EXPECT_NE(varnel60::Instance::Cast(part->ResolvePathURI(part->NumberOfPathURIs() - 1)), nullptr)
        << "Plate's instance last";

    ASSERT_EQ(n1->NumberOfAnn3DIntersectionReferences(), 1u);
    varnel60::Ann3DIntersectionReference* crossing = n1->GetAnn3DIntersectionReference(0);
    ASSERT_EQ(crossing->NumberOfReferences(), 2u);
    EXPECT_EQ(EntityLocation(crossing->GetReference(0)), "#VARNEL(RYN-doc/face[@ID='13'])");
    EXPECT_EQ(EntityLocation(crossing->GetReference(1)), "#VARNEL(RYN-doc/edge[@ID='6'])");

    // Leaders: the first names the face's reference, the second the intersection that holds its pair.
    auto* display = varnel60::Ann3DDisplay::Cast(n1->ResolveDisplayURI());
    ASSERT_TRUE(display && display->NumberOfLeaders() == 2);
    EXPECT_EQ(display->GetLeader(0)->ResolveReferenceRef(), face);
    EXPECT_EQ(display->GetLeader(1)->ResolveReferenceRef(), crossing);

    // N2 names N1 and itself, once each, and the wire; a face shared by two references is one entity.
    ASSERT_EQ(n2->NumberOfReferences(), 3u);
    EXPECT_EQ(Location(n2->GetReference(0)), "#" + n1->GetId().ToUTF8());
    EXPECT_EQ(Location(n2->GetReference(1)), "#" + n2->GetId().ToUTF8());
    EXPECT_EQ(EntityLocation(n2->GetReference(2)), "#VARNEL(RYN-doc/wire[@ID='7'])");

    // Plate: DOV forms in its kernel body's representation; the reference to no annotation is gone.
    ASSERT_EQ(p1->NumberOfReferences(), 2u);
    EXPECT_EQ(EntityLocation(p1->GetReference(0), &holder), "#VARNEL(DOV-doc/body[@DOV_BODY_ID='0'])");
    EXPECT_TRUE(holder && holder->Is(varnel60::CompoundRep::s_class.id));
    EXPECT_EQ(EntityLocation(p1->GetReference(1)), "#VARNEL(DOV-doc/face[@DOV_ENTITY_ID='4'])");

    // Sections: the group takes the symbol converted after it, the single one its plane in metres.
    std::map<std::string, varnel60::Section*> sections;
    for (varnel60::Section* section : d.All<varnel60::Section>())
        sections[section->GetName().ToUTF8()] = section;
    ASSERT_EQ(sections.size(), 2u);
    varnel60::Section* group = sections["Box"];
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetGeometryType(), varnel60::eSectionGeometryEnumParallelPlanes);
    auto* symbol = group->ResolveGeometryURI();
    ASSERT_NE(symbol, nullptr);
    EXPECT_TRUE(symbol->Is(varnel60::CuttingPlaneSymbol::s_class.id));
    varnel60::Section* single = sections["A-A"];
    ASSERT_NE(single, nullptr);
    auto* geometry = varnel60::ConstructionGeometry::Cast(single->ResolveGeometryURI());
    ASSERT_NE(geometry, nullptr);
    varnel60::Plane* plane = nullptr;
    for (varnel_api::Object* child : geometry->GetElements())
        if (!plane)
            plane = varnel60::Plane::Cast(child);
    ASSERT_NE(plane, nullptr);
    EXPECT_NEAR(plane->GetOrigin().X(), 0.01, 1e-12);
    EXPECT_NEAR(plane->GetOrigin().Y(), 0.02, 1e-12);
    EXPECT_NEAR(plane->GetOrigin().Z(), 0.03, 1e-12);
    auto* crosshatch = varnel60::Crosshatch::Cast(single->ResolveCrosshatchURI());
    ASSERT_NE(crosshatch, nullptr);
    EXPECT_EQ(crosshatch->GetSpacing(), 2.0);
    EXPECT_NEAR(crosshatch->GetAngle(), M_PI / 2, 1e-12);
    EXPECT_EQ(single->GetHatchColour().Count(), 4u);
    ASSERT_EQ(single->NumberOfReferences(), 1u);
    EXPECT_EQ(single->GetReference(0)->GetType(), varnel60::eGDERelationshipTypeComponent);
    EXPECT_EQ(Location(single->GetReference(0)), "#VARNEL(RYN-doc/part[@name='Plate']/type[@name='RYN'])");
}
