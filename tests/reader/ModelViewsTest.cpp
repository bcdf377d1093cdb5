/*
 * Checks how model views, their associations, and folders and lists of views are converted into
 * product views, occurrences, folders and instance groups. A fixture builds a small assembly with
 * one part and fills in the reader state that the structure walk would have left. A test then adds
 * entities and associations, seeds the reader's key maps with what earlier steps would have
 * converted, and runs the conversion. Views have to be converted before folders and lists, which
 * look them up in the two maps the fixture keeps. References find their targets through keys made
 * of node id, type and entity id, as in "1_40_3".
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../support/PMIReaderFixture.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"

using namespace rynadapter;
using varnel_api::Array;
using varnel_api::Map;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;

namespace
{
constexpr int kModelView = 98;

// A reference with an empty file name, so it points into the same file. The links name the nodes
// on the way to the target: a reference to something in the part needs the part here.
RynkPMIReference Ref(int type, int id, std::initializer_list<RynkHierarchy*> links = {})
{
    RynkPMIReference reference(type, id, RynkString());
    for (RynkHierarchy* node : links)
        reference.addLink(RynkReferenceLink(node));
    return reference;
}

// The millimetre assembly "A" (id 1) holding the part "P" (id 7), each with its instance and view as the
// structure walk leaves them; model views and folders go onto "A".
struct ModelViewReader : pmi_reader_test::Reader
{
    ModelViewReader()
    {
        // Must come before the first create call. The destructor shuts the factory down after the
        // nodes are released.
        RynkEntityFactory::init(0, 0, nullptr);
        assembly = RynkEntityFactory::createAssembly(RynkString("A"), 0, 1);
        part = RynkEntityFactory::createPart(RynkString("P"), 0, 7);
        assembly->addChild(part);
        reader.ProductDef = document->AddProductDef();
        reader.InstanceGraph = reader.ProductDef->AddInstanceGraph();
        view = reader.InstanceGraph->AddPart();
        // The conversion reaches the part through this map. Without the entry, occurrences of the
        // part would have no instance to refer to.
        reader.NodeInstanceMap.Add(part, partInstance = reader.InstanceGraph->AddInstance());
        reader.CurrentPMINode = assembly;
    }
    ~ModelViewReader()
    {
        // The fixture still holds its creation reference to both nodes, also to the part that was
        // added as a child, so it releases both.
        assembly->unref();
        part->unref();
        RynkEntityFactory::fini();
    }
    // T must be the class that belongs to the type number, as the cast is not checked. A null name
    // leaves the entity unnamed, which some tests rely on.
    template <typename T> T* Make(int type, int id, const char* name)
    {
        auto* entity = static_cast<T*>(RynkEntityFactory::createPMI(type, assembly));
        // The entity was created on the assembly, which keeps it. The returned pointer is
        // therefore good for as long as the assembly lives.
        entity->unref();
        entity->setId(id);
        if (name)
            entity->setName(RynkString(name));
        return entity;
    }
    RynkPMIModelView* AddModelView(int id, const char* name)
    {
        return Make<RynkPMIModelView>(RynkPMIModelView::classTypeID, id, name);
    }
    // The order of the two references is kept as given, since a model view can stand on either
    // side.
    void Associate(int type, const RynkPMIReference& first, const RynkPMIReference& second)
    {
        assembly->addPMIAssociation(type, first, second);
    }
    // As the node conversion runs them.
    Result ConvertViews()
    {
        IntArrayMap associations;
        // Associations are gathered at this moment, so a test has to add its own before calling
        // this.
        CollectModelViewAssociations(associations, assembly, nullptr);
        Result out;
        // Fills the members names and views, which later folder and list conversions read.
        return reader.ConvertModelView(out, assembly, view, associations, names, views);
    }
    Result ConvertFolders(int type)
    {
        Result out;
        // Finds model views by name in the map filled by ConvertViews. If that has not run, the
        // map is empty.
        return reader.ConvertPMIFolders(out, assembly, view, names, type);
    }
    // Returns the first view with the name, or null. Where two views share a name, the second has
    // to be reached by index or by its entity.
    varnel60::ProductView* ViewNamed(const char* name)
    {
        for (varnel60::ProductView* made : reader.ProductDef->GetProductViews())
            if (made->GetName() == String(name))
                return made;
        return nullptr;
    }
    // Stands in for an annotation converted earlier. The key is node id, type and entity id:
    // "7_40_4" is entity 4 of type 40 on the part, whose id is 7.
    varnel60::Ann3DInstance* AddAnnotation(const char* key)
    {
        varnel60::Ann3DInstance* instance = document->AddAnn3DInstance();
        reader.GDEInstancesByKey->Add(String(key), instance);
        return instance;
    }

    RynkAssembly* assembly = nullptr;
    RynkPart* part = nullptr;
    varnel60::ProductRevisionView* view = nullptr;
    varnel60::Instance* partInstance = nullptr;
    // Keeps the first view made under a name.
    Map<String, varnel60::ProductView*> names;
    // Keyed by entity, so views that share a name stay apart here.
    Map<RynkPMIModelView*, varnel60::ProductView*> views;
};

std::vector<varnel_api::Object*> Of(const Array<varnel_api::Object*>& objects)
{
    return std::vector<varnel_api::Object*>(objects.begin(), objects.end());
}

std::vector<double> Values(const Array<double>& values)
{
    return std::vector<double>(values.begin(), values.end());
}

// Returns whether the usage carries a visibility at all, and leaves value alone if not. Callers
// preset value to the opposite of what they expect, so that a value left untouched fails the
// check.
bool VisibilityOf(varnel60::StructureUsage* usage, bool& value)
{
    varnel60::Visibility* found = nullptr;
    FindVisibility(usage, found);
    if (found)
        value = found->GetValue();
    return found != nullptr;
}
} // namespace

TEST(ModelViews, CamerasFollowTheEyeTargetAndDirectionInMetres)
{
    struct Case
    {
        const char* camera;
        // Eye and target are in the millimetres of the assembly. The expected vectors below are in
        // metres.
        double direction[4], eye[3], target[3];
        Vector to, vertical;
        // The size grows with the distance from eye to target: 10 mm gives 0.00249328 and 20 mm
        // gives 0.00498656, both 0.249328 times the distance in metres.
        double portHigh; // 0: no view port
    } cases[] = {
        // The up guess (0, 1, 0) is the direction, then opposes the eye: it ends as +X.
        {"Orthographic", {0, 1, 0, 0}, {0, 0, 10}, {0, 0, 0}, Vector(0, 0, 0), Vector(1, 0, 0), 0.00249328},
        {"Orthographic", {0, 0, -1, 0}, {1, 2, 23}, {1, 2, 3}, Vector(0.001, 0.002, 0.003), Vector(0, 1, 0),
         0.00498656},
        {"Perspective", {0, 0, -1, 0}, {0, 0, 10}, {0, 0, 0}, Vector(0, 0, 0), Vector(0, 1, 0), 0},
        {"Fisheye", {1, 0, 0, 0}, {30, 0, 0}, {0, 0, 0}, Vector(0, 0, 0), Vector(0, 1, 0), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.camera);
        // A new reader for each row, because the rows all use the view name "Front".
        ModelViewReader r;
        RynkPMIModelView* mv = r.AddModelView(1, "Front");
        mv->addAttrProperty(RynkString("ModelViewCameraType"), RynkString(c.camera), 0);
        mv->setEyeDirection(c.direction[0], c.direction[1], c.direction[2], c.direction[3]);
        mv->setEyePosition(c.eye[0], c.eye[1], c.eye[2]);
        mv->setTargetPoint(c.target[0], c.target[1], c.target[2]);
        EXPECT_TRUE(r.ConvertViews().Ok());
        varnel60::ProductView* made = r.ViewNamed("Front");
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetUsage(), String("modelView"));
        auto* control = varnel60::ViewControl::Cast(made->ResolveViewControlRef());
        ASSERT_NE(control, nullptr);
        // A name other than "Orthographic" is expected to give a perspective camera, as the
        // Fisheye row shows.
        const bool orthographic = String(c.camera) == String("Orthographic");
        ASSERT_EQ(control->GetOrthographic() != nullptr, orthographic);
        // Together with the line before, this requires exactly one of the two cameras to be set.
        ASSERT_EQ(control->GetPerspective() == nullptr, orthographic);
        Vector to, vertical;
        if (orthographic)
        {
            to = control->GetOrthographic()->GetViewTo();
            vertical = control->GetOrthographic()->GetViewVertical();
        }
        else
        {
            to = control->GetPerspective()->GetViewTo();
            vertical = control->GetPerspective()->GetViewVertical();
            // The eye point is compared for the perspective camera, where 30 mm has to become
            // 0.03.
            const Vector from = control->GetPerspective()->GetViewFrom();
            EXPECT_NEAR(from.X(), c.eye[0] * 0.001, 1e-15);
            EXPECT_NEAR(from.Z(), c.eye[2] * 0.001, 1e-15);
        }
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(to[k], c.to[k], 1e-15);
            EXPECT_NEAR(vertical[k], c.vertical[k], 1e-12);
        }
        varnel60::ViewPort* port = control->GetViewPort();
        ASSERT_EQ(port != nullptr, c.portHigh != 0);
        if (port)
        {
            const Array<double> high = port->GetViewPortHigh(), low = port->GetViewPortLow();
            ASSERT_EQ(high.Count(), 2u);
            ASSERT_EQ(low.Count(), 2u);
            // The table gives eight decimals, so the rounding error of an expected value is at
            // most 5e-9.
            EXPECT_NEAR(high[0], c.portHigh, 5e-9);
            // The port is a square centred on the origin: high is (h, h) and low is (-h, -h).
            EXPECT_EQ(high[1], high[0]);
            EXPECT_EQ(low[0], -high[0]);
            EXPECT_EQ(low[1], -high[0]);
        }
    }
}

TEST(ModelViews, NamesStylesBackgroundsAndCounts)
{
    ModelViewReader r;
    // Starts the counter above zero, as if two views had been converted on another node. The first
    // view here is then number 3, and four views bring the counter to 6.
    r.reader.ModelViewCount = 2;
    r.AddModelView(1, nullptr);
    // The quotation marks are part of the name given and must be gone from the converted one.
    RynkPMIModelView* quoted = r.AddModelView(2, "\"Top\"");
    // The lowest byte is red and the highest of the three is blue, so 0x00FF0000 becomes 0,0,1 and
    // 0x00102030 becomes 0x30, 0x20, 0x10 over 255. The fourth component comes out as 1. The
    // corners follow in the order bottom left, bottom right, top left, top right.
    quoted->setBackgroundColour(RynkString("0x00FF0000"), RynkString("0x000000FF"), RynkString("red"),
                                RynkString("0x00102030"));
    quoted->setStyle(4);
    quoted->setExploded(1);
    RynkPMIModelView* styled = r.AddModelView(3, "Styled");
    styled->setStyle(5);
    styled->setShadingStyle(1);
    // Differs from the view before it in id and style but not in name, to show that neither
    // replaces the other.
    RynkPMIModelView* again = r.AddModelView(4, "Styled");
    again->setStyle(0);
    ASSERT_TRUE(r.ConvertViews().Ok());

    EXPECT_EQ(r.reader.ProductDef->NumberOfProductViews(), 4u) << "a second view of a name is converted too";
    EXPECT_EQ(r.reader.ModelViewCount, 6);
    ASSERT_NE(r.ViewNamed("modelView3"), nullptr) << "the Read-wide counter names an unnamed view";
    varnel60::ProductView* top = r.ViewNamed("Top");
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->GetExploded());
    auto* port = varnel60::ViewControl::Cast(top->ResolveViewControlRef())->GetViewPort();
    ASSERT_NE(port, nullptr) << "a perspective view gets a port for its background";
    EXPECT_EQ(Values(port->GetBottomLeftBackgroundColour()), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(Values(port->GetBottomRightBackgroundColour()), (std::vector<double>{1, 0, 0, 1}));
    EXPECT_FALSE(port->HasTopLeftBackgroundColour()) << "a text that does not read leaves its corner unset";
    EXPECT_EQ(Values(port->GetTopRightBackgroundColour()), (std::vector<double>{0x30 / 255.0, 0x20 / 255.0, 0x10 / 255.0, 1}));
    auto* wireframe = varnel60::DisplayControl::Cast(top->ResolveDisplayControlRef());
    ASSERT_NE(wireframe, nullptr);
    EXPECT_EQ(wireframe->GetDrawingStyle(), varnel60::eDrawingStyleTypeWireframe);
    // No shading style was set on this view, so the attribute must stay absent and not take a
    // default.
    EXPECT_FALSE(wireframe->HasShading());

    // The name leads to the view with id 3, recognised below by its smooth shading and missing
    // drawing style.
    varnel60::ProductView* const* first = r.names.Find(String("Styled"));
    ASSERT_NE(first, nullptr);
    auto* shadedOnly = varnel60::DisplayControl::Cast((*first)->ResolveDisplayControlRef());
    ASSERT_NE(shadedOnly, nullptr) << "shading alone makes the display control";
    EXPECT_FALSE(shadedOnly->HasDrawingStyle()) << "style 5 sets none";
    EXPECT_EQ(shadedOnly->GetShading(), varnel60::eShadingStyleTypeSmooth);
    EXPECT_EQ(r.views.Count(), 4u);
    // The entity leads to the second view called "Styled", the fourth one made.
    EXPECT_EQ(*r.views.Find(again), r.reader.ProductDef->GetProductView(3));
    EXPECT_EQ(r.reader.ModelViewsById->Count(), 4u);
}

TEST(ModelViews, ValidationCountsNeedTheSwitchAndAGroup)
{
    for (const bool on : {false, true})
    {
        SCOPED_TRACE(on);
        ModelViewReader r;
        // Validation is on in both passes. What changes is whether there is a group to receive the
        // counts.
        r.reader.ValidationEnabled = 1;
        if (on)
            r.reader.CurrentValidationGroup = r.document->AddValidationPropertyGroup();
        RynkPMIModelView* counted = r.AddModelView(1, "Counted");
        // Kind 22 is added before kind 0 but has to come out after it, and its second count, 9,
        // has to be ignored in favour of 4.
        counted->addValidationCount(22, 4); // Note, in the table without model views
        counted->addValidationCount(0, 2);
        counted->addValidationCount(22, 9);
        r.ConvertViews();
        if (!on)
        {
            EXPECT_EQ(r.document->NumberOfValidationPropertyGroups(), 0u);
            continue;
        }
        std::vector<std::pair<varnel60::eValidationCountEnum, int>> got;
        for (varnel60::Property* property : r.reader.CurrentValidationGroup->GetProperties())
            if (auto* count = varnel60::ValidationCount::Cast(property))
                got.emplace_back(count->GetCount(), count->GetValue());
        ASSERT_EQ(got.size(), 2u) << "in table order, the first count of a kind";
        EXPECT_EQ(got[0], std::make_pair(varnel60::eValidationCountEnumAnnotation, 2));
        EXPECT_EQ(got[1], std::make_pair(varnel60::eValidationCountEnumNote, 4));
    }
}

// Every kind of item a model view names: annotations (with composite members), reference geometry, a
// section, folders, parts shown, hidden and moved, and items of another file.
TEST(ModelViews, AssociationsBecomeOccurrences)
{
    ModelViewReader r;
    r.AddModelView(5, "Front");
    const RynkPMIReference self = Ref(kModelView, 5);
    varnel60::Ann3DInstance* note = r.AddAnnotation("1_40_3");
    // Has no key of its own, so it can be reached just through the list registered for the note.
    varnel60::Ann3DInstance* member = r.document->AddAnn3DInstance();
    auto* members = new Array<varnel60::Ann3DInstance*>;
    members->Append(member);
    r.reader.AnnotationInstanceLists.Add(note, members);
    // The key begins with the part's id. The reference to it must therefore carry the part as a
    // link, otherwise the lookup would use the assembly's id 1.
    varnel60::Ann3DInstance* partNote = r.AddAnnotation("7_40_4");
    varnel60::Point* geometry = r.document->AddConstructionGeometry()->AddPoint();
    r.reader.GeometriesByKey->Add(String("1_26_8"), geometry);
    // Made without a document, so that the check of its owner below shows what the conversion did.
    auto* section = new varnel60::Section;
    r.reader.SectionsByKey->Add(String("1_135_9"), section);
    RynkPMIFolder* folder = r.Make<RynkPMIFolder>(RynkPMIFolder::classTypeID, 20, "Checks");
    r.reader.PMIEntitiesById->Add(20, folder);
    // The folder's own id is 20. Registering it under 21 as well produces the mismatch that error
    // 521 reports.
    r.reader.PMIEntitiesById->Add(21, folder);

    r.Associate(10, Ref(40, 3), self);
    r.Associate(11, self, Ref(40, 3)); // the same note again, from the other side
    r.Associate(10, Ref(40, 4, {r.part}), self);
    r.Associate(10, Ref(26, 8), self);
    r.Associate(10, Ref(26, 8), self); // geometry once
    r.Associate(10, Ref(135, 9), self);
    r.Associate(10, Ref(31, 20), self);
    r.Associate(10, Ref(31, 20), self);
    r.Associate(10, Ref(31, 21), self); // found under an id that is not its own
    // A file name in the reference makes the target an item of another file, which leads to an
    // external reference instead of a key lookup.
    RynkPMIReference elsewhere(40, 6, RynkString("other.ryn"));
    r.Associate(10, elsewhere, self);
    r.Associate(10, Ref(40, 99), self); // nothing converted under that key
    r.Associate(10, Ref(40, 3), Ref(kModelView, 6)); // another view's
    // Association 100 differs from 10 in that the part it names is hidden in this view.
    r.Associate(100, Ref(55, 7, {r.part}), self);

    const Result out = r.ConvertViews();
    // The id mismatch is the sole message: a key without a converted item and an item of another
    // file pass without one.
    ASSERT_EQ(out.NumberOfErrors(), 1u);
    EXPECT_EQ(out.GetError(0).code, 521);
    EXPECT_EQ(out.GetError(0).severity, 2);
    EXPECT_EQ(out.GetError(0).text, String("Design Group ID mismatch."));

    varnel60::ProductView* made = r.ViewNamed("Front");
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->NumberOfRootRefs(), 1u);
    auto* root = varnel60::Occurrence::Cast(made->ResolveRootRef(0));
    // The root occurrence comes first in the view and stands for the assembly itself, so the loop
    // below leaves it out.
    ASSERT_EQ(root, made->GetOccurrence(0));
    EXPECT_EQ(root->ResolvePartURI(), r.view);
    EXPECT_EQ(made->ResolveSectionURI(), section);
    EXPECT_EQ(section->GetOwner(), r.document.get()) << "the section moves into the view's document";

    std::vector<std::vector<varnel_api::Object*>> annotations, geometries;
    std::vector<varnel60::Occurrence*> parts;
    String elsewhereLocation;
    // Sorts the occurrences into annotations, geometry and parts, keeping their order within each
    // kind for the comparisons that follow.
    for (varnel60::Occurrence* occurrence : made->GetOccurrences())
    {
        if (occurrence == root)
            continue;
        if (occurrence->Is(varnelClassAnn3DOccurrence))
        {
            String text;
            // An item of another file has one instance reference whose text can be read but which
            // resolves to nothing in this document. That tells it from a converted annotation.
            if (occurrence->NumberOfInstanceURIs() == 1 && occurrence->GetInstanceURI(0, text).Ok() &&
                !occurrence->ResolveInstanceURI(0))
                elsewhereLocation = text;
            else
                annotations.push_back(Of(occurrence->ResolveInstanceURIs()));
        }
        else if (occurrence->HasGeometryURIs())
            geometries.push_back(Of(occurrence->ResolveGeometryURIs()));
        else
            parts.push_back(occurrence);
    }
    using Objects = std::vector<varnel_api::Object*>;
    // The note was associated from both sides and still counts once: the note, its member and the
    // part's note make three.
    ASSERT_EQ(annotations.size(), 3u);
    EXPECT_EQ(annotations[0], Objects{note});
    EXPECT_EQ(annotations[1], Objects{member}) << "a composite's member follows it";
    EXPECT_EQ(annotations[2], (Objects{r.partInstance, partNote})) << "a note of the part, through its instance";
    ASSERT_EQ(geometries.size(), 1u);
    EXPECT_EQ(geometries[0], Objects{geometry});
    // Just the start is compared, as the test does not fix the id that follows.
    EXPECT_TRUE(elsewhereLocation.BeginsWith(String("#VARNEL(VARNEL-doc/id=")));
    ASSERT_EQ(r.document->GetExternalReferences().Count(), 1u);
    EXPECT_EQ(r.document->GetExternalReference(0)->GetNGID(), String("other.ryn"));

    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(Of(parts[0]->ResolveInstanceURIs()), Objects{r.partInstance});
    bool visible = true;
    ASSERT_TRUE(VisibilityOf(parts[0], visible));
    EXPECT_FALSE(visible) << "association 100 hides the part";
    // Hiding a single part must leave the root without a visibility of its own.
    EXPECT_FALSE(VisibilityOf(root, visible));

    // The list of referring views is kept under the folder's name, not its id.
    Array<varnel60::ProductView*>** referring = r.reader.ProductViewListsByKey->Find(String("Checks"));
    ASSERT_TRUE(referring && *referring);
    EXPECT_EQ((*referring)->Count(), 1u) << "a folder named twice by a view lists it once";
}

TEST(ModelViews, PartsShownAndMovedSetTheRootsVisibility)
{
    ModelViewReader r;
    r.AddModelView(5, "Shown");
    r.AddModelView(6, "Moved");
    r.Associate(10, Ref(55, 7, {r.part}), Ref(kModelView, 5));
    r.Associate(10, Ref(55, 7, {r.part}), Ref(kModelView, 5)); // the same path: one occurrence
    r.reader.PartTransforms = new Map<int, PartTransformInfo*>;
    // The key 30 is the id used by the reference of type 99 below. The text is a matrix of 16
    // numbers in the node's millimetres, with the translation 10,20,30 in its last group of four.
    r.reader.PartTransforms->Add(
        30, new PartTransformInfo(Ref(55, 7, {r.part}), true, String("1,0,0,0,0,1,0,0,0,0,1,0,10,20,30,1")));
    r.Associate(10, Ref(99, 30), Ref(kModelView, 6));
    r.ConvertViews();

    for (const char* name : {"Shown", "Moved"})
    {
        SCOPED_TRACE(name);
        const bool moved = String(name) == String("Moved");
        varnel60::ProductView* made = r.ViewNamed(name);
        ASSERT_NE(made, nullptr);
        // The root and one placed part. In the first view this also shows that the repeated
        // association added nothing.
        ASSERT_EQ(made->NumberOfOccurrences(), 2u);
        varnel60::Occurrence* root = made->GetOccurrence(0);
        varnel60::Occurrence* placed = made->GetOccurrence(1);
        EXPECT_EQ(placed->ResolveInstanceURI(0), r.partInstance);
        // Preset to the opposite of the expected value, so a visibility that is found but not read
        // would fail.
        bool visible = !moved;
        ASSERT_TRUE(VisibilityOf(root, visible));
        EXPECT_EQ(visible, moved) << "a plain part association hides the rest, a moved part keeps it";
        // The part has a visibility of its own in the moved view and none in the other, where
        // being listed is enough to show it.
        ASSERT_EQ(VisibilityOf(placed, visible), moved);
        ASSERT_EQ(placed->GetTransform() != nullptr, moved);
        if (!moved)
            continue;
        EXPECT_TRUE(visible);
        Array<double> matrix;
        ASSERT_TRUE(placed->GetTransform()->GetContent(matrix).Ok());
        ASSERT_EQ(matrix.Count(), 16u);
        // The translation ends up at indices 3, 7 and 11, the last column of a matrix stored by
        // rows, and 10 mm becomes 0.01. The source text had it at 12, 13 and 14.
        EXPECT_NEAR(matrix[3], 0.01, 1e-15) << "in metres";
        EXPECT_NEAR(matrix[7], 0.02, 1e-15);
        EXPECT_NEAR(matrix[11], 0.03, 1e-15);
    }
}

// Folders of model views become view sets (73 appends, 74 puts first) that lists find again; folders of
// annotations and containers become instance groups of the node's view.
TEST(PMIFolders, ViewSetsGroupsContainersAndLists)
{
    ModelViewReader r;
    r.reader.PMIContainers = 1;
    // View n gets the id n and the name "Vn", so the references below can be read off against the
    // expected names.
    for (int id = 1; id <= 3; ++id)
        r.AddModelView(id, String::Format("V%d", id).ToUTF8().c_str());
    auto folder = [&](int type, int id, const char* name) { return r.Make<RynkPMIFolder>(type, id, name); };
    RynkPMIFolder* set = folder(RynkPMIViewSet::classTypeID, 20, "Set");
    // Two view sets without a name, here and in the next line, must not be merged into one folder.
    folder(RynkPMIViewSet::classTypeID, 21, nullptr);
    RynkPMIFolder* unnamedB = folder(RynkPMIViewSet::classTypeID, 22, nullptr);
    folder(RynkPMIFolder::classTypeID, 23, "Notes");
    folder(RynkPMIFolder::containerTypeID, 24, "Box");
    // Its one member is a view that does not exist on the node, so no folder or group is expected
    // for it.
    folder(RynkPMIFolder::classTypeID, 25, "Lost");
    // The three steps give V1, then V2 before V1, then V3 at the end: the expected order is V2,
    // V1, V3.
    r.Associate(73, Ref(31, 20), Ref(kModelView, 1));
    r.Associate(74, Ref(31, 20), Ref(kModelView, 2));
    r.Associate(73, Ref(31, 20), Ref(kModelView, 3));
    r.Associate(73, Ref(31, 21), Ref(kModelView, 1));
    r.Associate(73, Ref(31, 22), Ref(kModelView, 2));
    r.Associate(10, Ref(31, 20), Ref(40, 3)); // a view set's annotation
    r.Associate(19, Ref(31, 23), Ref(40, 3));
    r.Associate(19, Ref(31, 23), Ref(40, 4));
    r.Associate(10, Ref(100, 24), Ref(40, 4));
    r.Associate(73, Ref(31, 25), Ref(kModelView, 9)); // a model view the node does not hold
    r.Associate(10, Ref(31, 23), Ref(kModelView, 3)); // view 3 refers to the folder
    r.AddAnnotation("1_40_3");
    varnel60::Ann3DInstance* four = r.AddAnnotation("1_40_4");
    auto* display = r.document->AddAnn3DDisplay();
    // The display is set so that the group's copy of this annotation can be shown to refer to the
    // same display object.
    four->SetDisplayURI(display);
    RynkPMIModelViewList* list = RynkEntityFactory::createModelViewList(r.assembly);
    list->unref();
    list->setName(RynkString("Steps"));
    list->setCurrent(1);
    list->addMember(static_cast<RynkPMIViewSet*>(unnamedB));
    RynkAttrib* first = nullptr;
    // Index 0 is the first model view created on the assembly, V1.
    r.assembly->getAttrib(RynkPMIModelView::classTypeID, 0, first);
    list->addMember(static_cast<RynkPMIModelView*>(first));
    list->addMember(static_cast<RynkPMIViewSet*>(set));
    RynkEntityFactory::createModelViewList(r.assembly)->unref(); // no members: no list

    // Registers the folders under their ids, which the associations use to find them. The id
    // starts at -1, so an entity that gives none cannot match by accident.
    for (int id = 20; id <= 25; ++id)
    {
        RynkAttrib* entity = nullptr;
        for (int i = 0; r.assembly->getAttrib(RynkPMIFolder::classTypeID, i, entity); ++i)
        {
            int own = -1;
            static_cast<RynkPMIEntity*>(entity)->getId(own);
            if (own == id)
                r.reader.PMIEntitiesById->Add(id, static_cast<RynkPMIEntity*>(entity));
        }
    }
    // Has to run before the folders and the list, which refer to the product views made here.
    r.ConvertViews();
    const Result folders126 = r.ConvertFolders(126), folders229 = r.ConvertFolders(229);
    EXPECT_TRUE(folders126.Ok()) << folders126.GetError(0).text.ToUTF8();
    EXPECT_TRUE(folders229.Ok());
    Result lists;
    EXPECT_TRUE(r.reader.ConvertModelViewList(lists, r.assembly, r.view, r.views).Ok());

    std::vector<varnel60::Folder*> folders;
    std::vector<varnel60::ModelViewList*> madeLists;
    // Folders and lists hang on the view through the same kind of element, so the class of the
    // target decides which vector it goes to.
    for (varnel_api::Object* element : r.view->GetElementsByClass(String("AssociatedFolder")))
    {
        varnel_api::Object* target = varnel60::AssociatedFolder::Cast(element)->ResolveFolderURI();
        if (auto* f = varnel60::Folder::Cast(target))
            folders.push_back(f);
        else if (auto* l = varnel60::ModelViewList::Cast(target))
            madeLists.push_back(l);
    }
    using Objects = std::vector<varnel_api::Object*>;
    // "Set" and the two unnamed sets. "Notes" becomes an instance group instead, and is checked
    // further down.
    ASSERT_EQ(folders.size(), 3u) << "unnamed view sets stay apart";
    EXPECT_EQ(folders[0]->GetName(), String("Set"));
    EXPECT_EQ(folders[0]->GetSubType(), String("viewSet"));
    EXPECT_EQ(Of(folders[0]->ResolveFolderContentURIs()),
              (Objects{r.ViewNamed("V2"), r.ViewNamed("V1"), r.ViewNamed("V3")}));
    EXPECT_EQ(Of(folders[1]->ResolveFolderContentURIs()), Objects{r.ViewNamed("V1")});
    EXPECT_EQ(Of(folders[2]->ResolveFolderContentURIs()), Objects{r.ViewNamed("V2")});

    ASSERT_EQ(madeLists.size(), 1u);
    EXPECT_EQ(madeLists[0]->GetName(), String("Steps"));
    EXPECT_EQ(madeLists[0]->GetCurrent(), 1);
    // The members keep the order in which they were added to the list: the second unnamed set, V1,
    // then "Set".
    EXPECT_EQ(Of(madeLists[0]->ResolveFolderContentURIs()), (Objects{folders[2], r.ViewNamed("V1"), folders[0]}));

    // The folder's group and the container's, in that order: the view set's group (of its annotation)
    // is not the view's.
    std::vector<varnel60::GDEInstanceGroup*> groups;
    for (varnel_api::Object* object : r.view->ResolveGdeInstanceURIs())
        groups.push_back(varnel60::GDEInstanceGroup::Cast(object));
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_TRUE(groups[0] && groups[1]);
    EXPECT_EQ(groups[0]->GetName(), String("Notes"));
    ASSERT_EQ(groups[0]->NumberOfGDEInstances(), 2u);
    auto* copy = varnel60::Ann3DInstance::Cast(groups[0]->GetGDEInstance(1));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, four) << "a copy, owned by the group";
    // The copy shares the display with the original instead of having one of its own.
    EXPECT_EQ(copy->ResolveDisplayURI(), display);
    ASSERT_EQ(groups[0]->NumberOfPropertyURIs(), 1u) << "only the first association 19 adds the preferences";
    auto* preferences = varnel60::DisplayPreferences::Cast(groups[0]->ResolvePropertyURI(0));
    ASSERT_NE(preferences, nullptr);
    EXPECT_FALSE(preferences->GetDisplayGeometry());
    EXPECT_EQ(groups[1]->GetSubType(), String("RYNPMIContainer"));
    EXPECT_EQ(groups[1]->NumberOfGDEInstances(), 1u);
    // This key holds the address of the node, not its id as the annotation keys do, followed by
    // the id of the container.
    EXPECT_NE(r.reader.GDEInstanceGroupsByKey.Find(String::Format("%p_24", static_cast<void*>(r.assembly))),
              nullptr);

    // View 3 refers to the folder: its root occurrence names the folder's group.
    varnel60::Occurrence* root = r.ViewNamed("V3")->GetOccurrence(0);
    EXPECT_EQ(Of(root->ResolveInstanceURIs()), Objects{groups[0]});
}

TEST(PMIFolders, WithoutModelViewsAFolderOfViewsIsLeftOut)
{
    // ConvertViews is left out on purpose, so the map of names is empty and the set's one member
    // cannot be found. The call still succeeds and leaves neither an element on the view nor an
    // entry in the folder map.
    ModelViewReader r;
    r.AddModelView(1, "V1");
    r.Make<RynkPMIFolder>(RynkPMIViewSet::classTypeID, 20, "Set");
    r.Associate(73, Ref(31, 20), Ref(kModelView, 1));
    EXPECT_TRUE(r.ConvertFolders(126).Ok());
    EXPECT_EQ(r.view->GetElementsByClass(String("AssociatedFolder")).Count(), 0u);
    EXPECT_EQ(r.reader.FoldersByKey->Count(), 0u);
}

TEST(PMIFolders, AFolderHoldsItsInnerFoldersAndReferencesToGeometry)
{
    ModelViewReader r;
    RynkPMIFolder* outer = r.Make<RynkPMIFolder>(RynkPMIFolder::classTypeID, 23, "Outer");
    RynkPMIFolder* inner = r.Make<RynkPMIFolder>(RynkPMIFolder::classTypeID, 26, "Inner");
    // Both folders are registered, since the outer one refers to the inner one by id.
    r.reader.PMIEntitiesById->Add(23, outer);
    r.reader.PMIEntitiesById->Add(26, inner);
    r.Associate(73, Ref(31, 23), Ref(31, 26));
    r.Associate(73, Ref(31, 23), Ref(31, 99));          // no such folder on the node
    r.Associate(14, Ref(31, 23), Ref(49, 3, {r.part})); // a face of the part
    r.Associate(14, Ref(31, 23), Ref(49, 3, {r.part})); // the same again
    r.Associate(19, Ref(31, 23), Ref(43, 5));           // a kind without a reference form
    EXPECT_TRUE(r.ConvertFolders(126).Ok());

    std::vector<varnel60::GDEInstanceGroup*> groups;
    for (varnel_api::Object* object : r.view->ResolveGdeInstanceURIs())
        groups.push_back(varnel60::GDEInstanceGroup::Cast(object));
    ASSERT_EQ(groups.size(), 1u) << "the inner folder has no members of its own";
    ASSERT_EQ(groups[0]->GetName(), String("Outer"));
    // One entry for the inner folder and one for the face. The missing folder, the repeated face
    // and the kind without a reference form add nothing.
    ASSERT_EQ(groups[0]->NumberOfGDEInstances(), 2u);
    // The inner folder is not listed directly: an instance in the outer group refers to the inner
    // folder's own group.
    auto* nested = varnel60::GDEInstanceGroup::Cast(groups[0]->GetGDEInstance(0)->ResolveInstancedURI());
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->GetName(), String("Inner"));
    varnel60::GDEInstance* member = groups[0]->GetGDEInstance(1);
    // A face has no converted instance to point to, so this member carries a location reference
    // instead.
    EXPECT_FALSE(member->HasInstancedURI());
    ASSERT_EQ(member->NumberOfReferences(), 1u);
    varnel60::LocatorRef* locator = member->GetReference(0)->GetEntityRef();
    ASSERT_NE(locator, nullptr);
    String location;
    locator->GetLocationURI(location);
    // The link to the part supplies the part step, and the reference of type 49 with id 3 becomes
    // the face step.
    EXPECT_EQ(location.ToUTF8(), "#VARNEL(RYN-doc/part[@name='P']/face[@ID='3'])");
}
