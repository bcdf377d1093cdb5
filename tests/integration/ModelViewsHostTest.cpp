// Model views, their lists, view sets, folders and containers through the command-line host, read back
// object by object.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/HostTool.h"
#include "varnel/Xml.h"
#include "varnel60/Schema.h"

using namespace host_tool;
using varnel_api::Object;
using varnel_api::String;

namespace
{
// "Front" (orthographic, a background and a style) shows the note N1, named from both sides, and hides
// the part P1; "Persp" moves P2 by a part transform and shows the folder "Notes" and the container "Box".
// The view set "Set" lists Persp first (74), then Front (73); the list "Steps" names the set and Front.
const char* const kModel = R"(assembly "Top" id=1 units=2
  fidelity 3
  pmi note name="N1" id=1 cad=40
  pmi modelview name="Front" id=5 cad=124
  pmiattr ModelViewCameraType Orthographic 0
  pmifield EyeDirectionData 0,1,0,0
  pmifield EyePositionData 0,0,10
  pmifield TargetPointData 0,0,0
  pmifield BackgroundColourData "0x00FF0000"
  pmifield BackgroundColourData "0x0000FF00"
  pmifield BackgroundColourData "0x000000FF"
  pmifield BackgroundColourData "0x00FFFFFF"
  pmifield Style 1
  pmifield ValidationCountCode 22
  pmifield ValidationCountValue 1
  pmi modelview name="Persp" id=6 cad=124
  pmiattr ModelViewCameraType Perspective 0
  pmifield EyeDirectionData 0,0,-1,0
  pmifield EyePositionData 0,0,100
  pmifield TargetPointData 0,0,0
  pmifield ShadingStyle 1
  pmi userdefinedsymbol name="Part Transform" id=40 type=276 typename="Part Transform"
  pmiattr TRANSFORMATION_MATRIX "1,0,0,0,0,1,0,0,0,0,1,0,10,20,30,1" 0
  pmiattr RelativeTransform "1" 0
  pmi viewset name="Set" id=20
  pmi folder name="Notes" id=21
  pmi container name="Box" id=22
  pmi modelviewlist name="Steps" id=30
  pmifield Current 1
  pmifield MemberType 128
  pmifield MemberId 20
  pmifield MemberType 124
  pmifield MemberId 5
  pmiassoc code=10 first=40,1 second=98,5
  pmiassoc code=10 first=98,5 second=40,1
  pmiassoc code=100 first=98,5 second=55,2 path="P1.part;0;2:"
  pmiassoc code=11 first=99,40 second=55,3 path="P2.part;0;3:"
  pmiassoc code=10 first=99,40 second=98,6
  pmiassoc code=19 first=31,21 second=40,1
  pmiassoc code=10 first=31,21 second=98,6
  pmiassoc code=10 first=100,22 second=98,6
  pmiassoc code=73 first=31,20 second=98,5
  pmiassoc code=74 first=31,20 second=98,6
  pmiassoc code=10 first=100,22 second=40,1
  part "P1" id=2 units=2
    box 0,0,0,10,10,10
  part "P2" id=3 units=2
    box 0,0,0,10,10,10
)";

// The object goes in before its children, so the list is in document order, which the index
// lookups of the test rely on. The pointers are borrowed from the tree and die with its root.
void Collect(Object* object, std::vector<Object*>& all)
{
    all.push_back(object);
    for (Object* child : object->GetElements())
        Collect(child, all);
}

// Keeps the order of the input, so index 0 is the first such object met in the depth-first walk.
// The class is tested before the cast, so objects of other classes drop out instead of turning
// into null entries.
template <typename T> std::vector<T*> All(const std::vector<Object*>& all)
{
    std::vector<T*> found;
    for (Object* object : all)
        if (object->Is(T::s_class.id))
            found.push_back(T::Cast(object));
    return found;
}

// The copy into a standard vector lets EXPECT_EQ compare against a braced list. That comparison is
// exact, so it suits values such as 0 and 1, not results of unit scaling.
std::vector<double> Values(const varnel_api::Array<double>& values)
{
    return std::vector<double>(values.begin(), values.end());
}

// Vectors of pointers compare by identity: a reference has to resolve to the very object in the
// tree, in the same position, and an equal-looking second object fails.
std::vector<Object*> Of(const varnel_api::Array<Object*>& objects)
{
    return std::vector<Object*>(objects.begin(), objects.end());
}

// The value of the usage's first visibility: "none" without one.
std::string Visible(varnel60::StructureUsage* usage)
{
    // A usage without a property group takes the empty array below, so the loop does not run and
    // the answer is "none", which the test tells apart from an explicit "true" or "false".
    varnel60::PropertyGroup* group = usage->GetPropertyGroup();
    for (varnel60::Property* property : group ? group->GetProperties() : varnel_api::Array<varnel60::Property*>())
        if (property->Is(varnelClassVisibility))
            return varnel60::Visibility::Cast(property)->GetValue() ? "true" : "false";
    return "none";
}
} // namespace

TEST(ModelViewsHost, ViewsListsFoldersAndContainersReachTheDocument)
{
    // The checks below compare pointers into one tree, so the root read further down has to live
    // until the end of the test.
    Fixture fixture(kModel);
    ASSERT_FALSE(fixture.file.empty());
    const std::string xml = fixture.dir + "/out.xml";
    const Outcome outcome = Host("--set adapters/RYN/general/PMIOption=PART_AND_ASM --set "
                                 "adapters/RYN/import/PMI/Containers=TRUE --set adapters/RYN/import/PMI/Validation=TRUE "
                                 "import '" + fixture.file + "' '" + xml + "'");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    // A zero status is not enough: the host can finish and still report something as left out, so
    // that message is looked for as well.
    EXPECT_EQ(outcome.output.find("is not converted"), std::string::npos) << outcome.output;
    varnel_api::Result read;
    std::unique_ptr<Object> root(varnel_api::XmlReader::ReadFile(xml, read));
    ASSERT_TRUE(read.Ok() && root);
    std::vector<Object*> all;
    Collect(root.get(), all);

    // With at(0) a missing view throws, which gtest reports as a failure, where plain indexing
    // would read past the end. The walk meets Top before its parts, and the next line confirms the
    // name.
    auto* top = All<varnel60::ProductRevisionView>(all).at(0);
    ASSERT_EQ(top->GetName(), String("Top"));
    auto views = All<varnel60::ProductView>(all);
    ASSERT_EQ(views.size(), 2u);
    varnel60::ProductView* front = views[0];
    varnel60::ProductView* persp = views[1];
    EXPECT_EQ(front->GetName(), String("Front"));
    EXPECT_EQ(persp->GetName(), String("Persp"));
    for (varnel60::ProductView* view : views)
    {
        // Occurrence 0 is the root of the view: the root reference leads to it and its part is Top
        // itself. The later counts of three include this one. The size is asserted first because a
        // missing occurrence could not be asked for its part.
        EXPECT_EQ(view->GetUsage(), String("modelView"));
        ASSERT_GE(view->NumberOfOccurrences(), 1u);
        EXPECT_EQ(view->ResolveRootRef(0), view->GetOccurrence(0));
        EXPECT_EQ(view->GetOccurrence(0)->ResolvePartURI(), top);
    }

    // Cameras, view port and background, styles.
    auto* frontControl = varnel60::ViewControl::Cast(front->ResolveViewControlRef());
    // The conditions run left to right, so no getter is called on a null control. The lines below
    // depend on both the orthographic camera and the view port.
    ASSERT_TRUE(frontControl && frontControl->GetOrthographic() && frontControl->GetViewPort());
    // The vertical is not a plain copy of the field: EyeDirectionData starts with 0 for Front, yet
    // X is expected as 1.
    const varnel_api::Vector vertical = frontControl->GetOrthographic()->GetViewVertical();
    EXPECT_NEAR(vertical.X(), 1, 1e-12);
    EXPECT_NEAR(vertical.Z(), 0, 1e-12);
    varnel60::ViewPort* port = frontControl->GetViewPort();
    // The tolerance is half a unit of the eighth decimal, the last digit written in the expected
    // number.
    EXPECT_NEAR(port->GetViewPortHigh()[0], 0.00249328, 5e-9);
    // The first of the four colours belongs to the top left corner and the third to the bottom
    // left. The low three bytes are red, green and blue: 0x00FF0000 gives 1, 0, 0 and 0x000000FF
    // gives 0, 0, 1. The fourth component is 1 although the high byte is 00.
    EXPECT_EQ(Values(port->GetBottomLeftBackgroundColour()), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(Values(port->GetTopLeftBackgroundColour()), (std::vector<double>{1, 0, 0, 1}));
    // Front sets Style, which ends up as the drawing style, while Persp sets ShadingStyle, which
    // ends up as the shading. Both hold the number 1, so mixing up the two fields would show here.
    EXPECT_EQ(varnel60::DisplayControl::Cast(front->ResolveDisplayControlRef())->GetDrawingStyle(),
              varnel60::eDrawingStyleTypeShadedWithEdges);
    auto* perspControl = varnel60::ViewControl::Cast(persp->ResolveViewControlRef());
    ASSERT_TRUE(perspControl && perspControl->GetPerspective());
    // Persp has no BackgroundColourData, and so no view port is expected. Its eye position of 100
    // becomes 0.1 because lengths are written in metres.
    EXPECT_EQ(perspControl->GetViewPort(), nullptr);
    EXPECT_NEAR(perspControl->GetPerspective()->GetViewFrom().Z(), 0.1, 1e-15);
    EXPECT_EQ(varnel60::DisplayControl::Cast(persp->ResolveDisplayControlRef())->GetShading(),
              varnel60::eShadingStyleTypeSmooth);

    // Validation counts go to the node's validation group, owned by the view.
    auto counts = All<varnel60::ValidationCount>(all);
    // Only Front carries a validation code and value, so a second count would mean that Persp
    // received one too.
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0]->GetCount(), varnel60::eValidationCountEnumNote);
    EXPECT_EQ(counts[0]->ResolveOwnerURI(), front);

    // Front: N1 once, P1 hidden; the rest stays shown.
    auto instances = All<varnel60::Ann3DInstance>(all);
    // The list also holds the instances of N1 inside the two groups. The one placed directly comes
    // first in document order, and the comparison with occurrence 1 of Front depends on that.
    auto* n1 = instances.empty() ? nullptr : instances[0];
    ASSERT_NE(n1, nullptr);
    // The three are the root, N1 and P1. Two associations link N1 and Front, one in each
    // direction; if both counted, there would be four.
    ASSERT_EQ(front->NumberOfOccurrences(), 3u);
    EXPECT_TRUE(front->GetOccurrence(1)->Is(varnelClassAnn3DOccurrence));
    EXPECT_EQ(Of(front->GetOccurrence(1)->ResolveInstanceURIs()), std::vector<Object*>{n1});
    // The instances follow the model's order, so placed[0] is P1 and placed[1] is P2.
    const std::vector<Object*> placed = Of(top->ResolveInstanceRefs());
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(Of(front->GetOccurrence(2)->ResolveInstanceURIs()), std::vector<Object*>{placed[0]});
    EXPECT_EQ(Visible(front->GetOccurrence(2)), "false");
    EXPECT_EQ(Visible(front->GetOccurrence(0)), "none");

    // Persp: the container on the root, P2 moved 10, 20, 30 mm and shown, the folder's group.
    auto groups = All<varnel60::GDEInstanceGroup>(all);
    ASSERT_EQ(groups.size(), 2u);
    // The order of the two groups is left open: one is picked by name and the other is what
    // remains, which works only because the size was asserted to be two.
    varnel60::GDEInstanceGroup* box = groups[0]->GetName() == String("Box") ? groups[0] : groups[1];
    varnel60::GDEInstanceGroup* notes = box == groups[0] ? groups[1] : groups[0];
    EXPECT_EQ(box->GetSubType(), String("RYNPMIContainer"));
    EXPECT_EQ(notes->GetName(), String("Notes"));
    for (varnel60::GDEInstanceGroup* group : groups)
    {
        ASSERT_EQ(group->NumberOfGDEInstances(), 1u);
        // The group's instance is compared with n1 through the annotation both refer to, not as a
        // pointer, because a group may hold an instance object of its own for the same note.
        auto* copy = varnel60::Ann3DInstance::Cast(group->GetGDEInstance(0));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->ResolveInstancedURI(), n1->ResolveInstancedURI());
    }
    ASSERT_EQ(notes->NumberOfPropertyURIs(), 1u);
    EXPECT_TRUE(notes->ResolvePropertyURI(0)->Is(varnelClassDisplayPreferences));
    // Only membership is checked, since Top may have other instances attached and their order does
    // not matter here.
    const std::vector<Object*> attached = Of(top->ResolveGdeInstanceURIs());
    EXPECT_NE(std::find(attached.begin(), attached.end(), box), attached.end());
    EXPECT_NE(std::find(attached.begin(), attached.end(), notes), attached.end());
    // Box adds no occurrence because it sits on the root, so the count is root, P2 and Notes.
    // Placing the container on an occurrence of its own would make it four and shift the indexes
    // below.
    ASSERT_EQ(persp->NumberOfOccurrences(), 3u);
    EXPECT_EQ(Of(persp->GetOccurrence(0)->ResolveInstanceURIs()), std::vector<Object*>{box});
    EXPECT_EQ(Visible(persp->GetOccurrence(0)), "true");
    varnel60::Occurrence* moved = persp->GetOccurrence(1);
    EXPECT_EQ(Of(moved->ResolveInstanceURIs()), std::vector<Object*>{placed[1]});
    EXPECT_EQ(Visible(moved), "true");
    ASSERT_NE(moved->GetTransform(), nullptr);
    varnel_api::Array<double> matrix;
    ASSERT_TRUE(moved->GetTransform()->GetContent(matrix).Ok());
    // The model writes the translation in elements 12 to 14, the document in 3, 7 and 11, so the
    // matrix is transposed on the way. The lengths are scaled too: 10 becomes 0.01.
    ASSERT_EQ(matrix.Count(), 16u);
    EXPECT_NEAR(matrix[3], 0.01, 1e-15);
    EXPECT_NEAR(matrix[7], 0.02, 1e-15);
    EXPECT_NEAR(matrix[11], 0.03, 1e-15);
    EXPECT_EQ(Of(persp->GetOccurrence(2)->ResolveInstanceURIs()), std::vector<Object*>{notes});

    // The view set and the list, each attached to the node's view.
    auto folders = All<varnel60::Folder>(all);
    // The model's folder Notes became an instance group above, so the view set is the one Folder
    // left.
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0]->GetName(), String("Set"));
    EXPECT_EQ(folders[0]->GetSubType(), String("viewSet"));
    // The association with Front (73) stands before the one with Persp (74) in the model, yet
    // Persp is expected first, so the order does not simply follow the input.
    EXPECT_EQ(Of(folders[0]->ResolveFolderContentURIs()), (std::vector<Object*>{persp, front}));
    auto lists = All<varnel60::ModelViewList>(all);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0]->GetName(), String("Steps"));
    EXPECT_EQ(lists[0]->GetCurrent(), 1);
    // MemberType and MemberId are read in pairs: 128 with 20 is the view set, 124 with 5 is Front.
    // A list can therefore hold a set next to a single view.
    EXPECT_EQ(Of(lists[0]->ResolveFolderContentURIs()), (std::vector<Object*>{folders[0], front}));
    std::vector<Object*> associated;
    // The folders are reached through link elements on Top, and comparing the whole list also
    // proves that there are no further links and that the set precedes the list.
    for (Object* element : top->GetElementsByClass(String("AssociatedFolder")))
        associated.push_back(varnel60::AssociatedFolder::Cast(element)->ResolveFolderURI());
    EXPECT_EQ(associated, (std::vector<Object*>{folders[0], lists[0]}));
}
