// Model views: cameras of each kind, backgrounds, style and names, bad views, and the associations of
// the occurrences a view shows, with their part transforms.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "PMIExportSupport.h"
#include "pmi_writer/RYNPMIWriterNew.h"

using namespace varnel60;
using pmi_export_test::GeometryDocument;
using pmi_export_test::ViewDocument;
using pmi_export_test::Utf8;
using varnel_api::String;
using varnel_api::Vector;

namespace
{
// Metres to inches (1 / 0.0254). The fixture builds its part in inches while the document's
// lengths are given in metres, so an expected length is written in metres times this factor.
const double kInch = 39.37007874015748;

// Reads the camera of a view into plain arrays at construction. The checks are non-fatal, so a
// getter that refuses marks the test failed and leaves zeros in its array instead of stopping the
// test. The direction has four values: the view vector in the first three and an angle in degrees
// in the last.
struct Camera
{
    double direction[4] = {}, target[3] = {}, eye[3] = {};
    explicit Camera(const RynkPMIModelView* mv)
    {
        EXPECT_TRUE(mv->getEyeDirection(direction));
        EXPECT_TRUE(mv->getTargetPoint(target));
        EXPECT_TRUE(mv->getEyePosition(eye));
    }
};

// Compares as many values as the list holds, so the array must be at least that long. The index
// has already moved on when the message is built, hence i - 1 to name the value that differs.
void ExpectNear(const double* actual, std::initializer_list<double> expected, const char* what)
{
    int i = 0;
    for (double e : expected)
        EXPECT_NEAR(actual[i++], e, 1e-9) << what << " " << i - 1;
}
} // namespace

// Four views take four routes to a camera: a direction alone, a direction with a view port, a from
// and to pair, and a matrix. The views come back in the order they were added, which the indices
// below rely on.
TEST(ModelViewExport, CamerasOfEachKindInTheNodesUnits)
{
    ViewDocument d;
    // The direction has length 2 to show that it is normalised to (0, 0, -1). With no view port
    // the eye goes 0.25 m back from the target against that direction: from z = 0 to z = 0.25 m,
    // or about 9.84 inches. The vertical along y gives the angle 0.
    Orthographic* plain = d.Control(d.View("Plain"))->AddOrthographic();
    plain->SetViewTo({0.1, 0, 0});
    plain->SetViewVertical({0, 1, 0});
    plain->SetViewDirection({0, 0, -2});
    // Here the vertical lies along x, which turns the camera and gives the angle 270. The port's
    // height is 1 - 0.5 = 0.5, and half of it over the tangent, 0.25 / 0.2493, puts the eye about
    // 1.0027 m from the target, or 39.48 inches.
    ViewControl* ported = d.Control(d.View("Ported"));
    Orthographic* withPort = ported->AddOrthographic();
    withPort->SetViewDirection({0, 0, -1});
    withPort->SetViewVertical({1, 0, 0});
    ViewPort* port = ported->AddViewPort();
    port->SetViewPortHigh(varnel_api::Array<double>{0, 1});
    port->SetViewPortLow(varnel_api::Array<double>{0, 0.5});
    // From and to are one micrometre apart, too close to be taken as a line of sight. The expected
    // camera therefore uses neither point: the target falls to the origin and the eye sits one
    // metre above it on z.
    Perspective* still = d.Control(d.View("Still"))->AddPerspective();
    still->SetViewFrom({0.2, 0.2, 0.2});
    still->SetViewTo({0.2, 0.2, 0.2 + 1e-6});
    // A translation by (1, 2, 3) must give an eye at (-1, -2, -3) metres, since the matrix takes
    // the model into the view and the eye is found by going back. The unturned matrix looks along
    // -z.
    ViewControl* matrix = d.Control(d.View("Matrix"));
    double m[16];
    varnel_api::Transf::Translation(Vector(1, 2, 3)).ToMatrix4x4(m);
    varnel_api::Array<double> entries;
    for (double v : m)
        entries.Append(v);
    matrix->SetViewMatrix(entries);
    d.Export();
    ASSERT_TRUE(d.result.Ok());
    const std::vector<RynkPMIModelView*> views = d.Views();
    // Fatal, because the views are indexed from here on.
    ASSERT_EQ(views.size(), 4u);

    const Camera a(views[0]);
    ExpectNear(a.direction, {0, 0, -1, 0}, "direction");
    ExpectNear(a.target, {0.1 * kInch, 0, 0}, "target");
    ExpectNear(a.eye, {0.1 * kInch, 0, 0.25 * kInch}, "eye a quarter back along the view");
    RynkString name, value;
    int type = -1;
    ASSERT_TRUE(views[0]->getAttrProperty(0, name, value, type));
    EXPECT_EQ(Utf8(name) + "=" + Utf8(value), "ModelViewCameraType=Orthographic");

    const Camera b(views[1]);
    // The looser tolerance applies to the angle alone; the eye below is still held to 1e-9.
    EXPECT_NEAR(b.direction[3], 270.0, 1e-4);
    EXPECT_NEAR(b.eye[2], 0.5 * 0.5 / std::tan(0.2443461f) * kInch, 1e-9) << "from the view port's height";

    const Camera c(views[2]);
    ExpectNear(c.direction, {0, 0, 1, 0}, "direction of a camera at its target");
    ExpectNear(c.target, {0, 0, 0}, "target");
    ExpectNear(c.eye, {0, 0, kInch}, "eye");

    const Camera e(views[3]);
    ExpectNear(e.direction, {0, 0, -1, 0}, "direction of the matrix");
    ExpectNear(e.eye, {-kInch, -2 * kInch, -3 * kInch}, "eye of the matrix");
}

TEST(ModelViewExport, NamesIdsBackgroundsStyleAndExploded)
{
    ViewDocument d;
    ProductView* front = d.View("Front");
    ViewControl* control = d.Control(front);
    control->AddOrthographic()->SetViewDirection({0, 0, -1});
    ViewPort* port = control->AddViewPort();
    port->SetBottomLeftBackgroundColour(varnel_api::Array<double>{1, 0.5, 0, 1});
    // One value above the range, one below and one that is no number: they become 1, 0 and 0, so
    // the colour is pure red, 0x000000ff.
    port->SetBottomRightBackgroundColour(varnel_api::Array<double>{2, -1, std::nan(""), 1});
    port->SetTopLeftBackgroundColour(varnel_api::Array<double>{0, 0, 1, 1});
    port->SetTopRightBackgroundColour(varnel_api::Array<double>{1, 1, 1, 1});
    auto* display = new DisplayControl(d.b.doc.get());
    display->SetDrawingStyle(eDrawingStyleTypeHidden);
    display->SetShading(eShadingStyleTypeSmooth);
    front->SetDisplayControlRef(display);
    front->SetExploded(true);
    // The second view has no name, view port, display control or exploded flag, and serves below
    // to show that what is not set on a view is not written to it.
    ProductView* unnamed = d.View("");
    d.Control(unnamed)->AddOrthographic()->SetViewDirection({0, 0, -1});
    d.Export();
    const std::vector<RynkPMIModelView*> views = d.Views();
    ASSERT_EQ(views.size(), 2u);
    int id = -1, viewId = -1;
    views[0]->getId(id);
    views[0]->getViewId(viewId);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(viewId, 0);
    views[1]->getId(id);
    EXPECT_EQ(id, 1);
    RynkString name;
    views[0]->getName(name);
    EXPECT_EQ(Utf8(name), "Front");
    // The string still holds "Front" from the view before, so a getter that left it untouched
    // would fail here.
    views[1]->getName(name);
    EXPECT_EQ(Utf8(name), "") << "an empty name sets none";
    int cadType = 0;
    views[0]->getCadType(cadType);
    // The same number stands for the view in the associations checked further down, where an
    // entity is referred to by its type and id together.
    EXPECT_EQ(cadType, 98);

    // Corners in the order bottom left, bottom right, top left, top right. Red goes in the low
    // byte, then green, then blue: (1, 0.5, 0) gives ff, 7f and 00, as 0.5 * 255 = 127.5 is cut to
    // 127. The fourth component does not show in the number.
    const char* corners[] = {"0x00007fff", "0x000000ff", "0x00ff0000", "0x00ffffff"};
    for (int i = 0; i < 4; ++i)
    {
        RynkString colour;
        ASSERT_TRUE(views[0]->getBackgroundColour(i, colour));
        EXPECT_EQ(Utf8(colour), corners[i]) << "out of range clamps, NaN is 0";
    }
    RynkString colour;
    EXPECT_FALSE(views[1]->getBackgroundColour(0, colour));
    int value = -1;
    EXPECT_TRUE(views[0]->getStyle(value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(views[0]->getShadingStyle(value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(views[0]->getExploded(value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(views[1]->getExploded(value));
}

// Three views, of which the first refers to a control that does not exist and the second has a
// camera without a direction. Both faults are reported with severity 2, yet the export as a whole
// stays Ok and the third view gets its camera.
TEST(ModelViewExport, ABadViewKeepsItsEntityAndTheLaterViewsConvert)
{
    ViewDocument d;
    d.View("Lost")->SetViewControlRef(String("#nowhere"));
    d.Control(d.View("Blind"))->AddOrthographic();
    d.Control(d.View("Good"))->AddOrthographic()->SetViewDirection({0, -1, 0});
    d.Export();
    EXPECT_TRUE(d.result.Ok());
    std::vector<std::string> texts;
    // Keeps just the messages that mention a model view. Comparing the whole list afterwards also
    // proves that neither the second nor the third view adds one of this kind.
    for (const varnel_api::Error& e : d.result.Errors())
        if (e.code == 1 && e.text.ToUTF8().find("ModelView") != std::string::npos)
        {
            texts.push_back(e.text.ToUTF8());
            EXPECT_EQ(e.severity, 2);
        }
    EXPECT_EQ(texts, (std::vector<std::string>{"ModelView does not have viewControlRef"}));
    bool nullDirection = false;
    for (const varnel_api::Error& e : d.result.Errors())
        nullDirection |= e.code == 1 && e.severity == 2 && e.text == String("NULL View Direction");
    EXPECT_TRUE(nullDirection);
    const std::vector<RynkPMIModelView*> views = d.Views();
    // The faulty views keep their entities, so the good one is still found at index 2.
    ASSERT_EQ(views.size(), 3u);
    double direction[4];
    EXPECT_FALSE(views[0]->getEyeDirection(direction)) << "no camera without a view control";
    ASSERT_TRUE(views[2]->getEyeDirection(direction));
    EXPECT_EQ(direction[1], -1.0);
}

TEST(ModelViewExport, AToolkitThatGivesNoModelViewIsReported)
{
    ViewDocument d;
    d.Control(d.View("Front"))->AddOrthographic()->SetViewDirection({0, 0, -1});
    // Must come before the export, which creates the entities. The fixture's destructor resets the
    // environment, so the failure does not reach the next test.
    RynkEnvironment::failCall("createPMI");
    d.Export();
    EXPECT_TRUE(d.result.Ok());
    EXPECT_TRUE(d.Views().empty());
    bool reported = false;
    for (const varnel_api::Error& e : d.result.Errors())
        reported |= e.text.ToUTF8().find("is not converted") != std::string::npos;
    EXPECT_TRUE(reported);
}

namespace
{
// One association of a node as plain numbers: its code, then type and id of the two ends.
struct Association
{
    int code, firstType, firstId, secondType, secondId;
    bool operator==(const Association& o) const
    {
        return code == o.code && firstType == o.firstType && firstId == o.firstId && secondType == o.secondType &&
               secondId == o.secondId;
    }
};
// Lets a failed comparison print readable entries, such as {10, 99:4, 98:0} for an entity of type
// 99 and id 4 tied to view 0.
std::ostream& operator<<(std::ostream& out, const Association& a)
{
    return out << "{" << a.code << ", " << a.firstType << ":" << a.firstId << ", " << a.secondType << ":"
               << a.secondId << "}";
}

// Returns the associations in the node's own order. The tests compare whole vectors, so a change
// of order fails as much as a wrong entry does.
std::vector<Association> Associations(const RynkHierarchy* node)
{
    std::vector<Association> found;
    int count = 0;
    node->numPMIAssociations(count);
    for (int i = 0; i < count; ++i)
    {
        int code = 0;
        RynkPMIReference first, second;
        node->getPMIAssociation(i, code, first, second);
        Association a{code, 0, 0, 0, 0};
        first.getEntityType(a.firstType);
        first.getEntityId(a.firstId);
        second.getEntityType(a.secondType);
        second.getEntityId(a.secondId);
        found.push_back(a);
    }
    return found;
}
} // namespace

// One view with four occurrences besides its root: a hidden instance, a moved one, one with an
// identity transform, and a point. Each leaves its own pattern of associations on the part's node,
// and the transforms become entities of their own.
TEST(ModelViewExport, OccurrencesRecordWhatTheViewShowsWithTheirPartTransforms)
{
    ViewDocument d;
    ProductRevisionView* parts[3] = {d.b.Part("Hidden"), d.b.Part("MovedX"), d.b.Part("Still")};
    Instance* instances[3];
    // All three instances are placed at the origin, so a translation found later can come from the
    // view's occurrence alone.
    for (int i = 0; i < 3; ++i)
        instances[i] = d.b.Place(d.part, parts[i], 0, 0, 0);
    auto* point = new Point(d.b.doc.get());
    d.geometry->AddPoint(point);
    point->SetPosition({0, 0, 0});

    ProductView* view = d.View("Assembly");
    d.Control(view)->AddOrthographic()->SetViewDirection({0, 0, -1});
    Occurrence* hidden = view->AddOccurrence();
    hidden->AddInstanceURI(instances[0]);
    auto* invisible = new Visibility();
    invisible->SetValue(false);
    hidden->AddPropertyGroup()->AddProperty(invisible);
    Occurrence* moved = view->AddOccurrence();
    moved->AddInstanceURI(instances[1]);
    structure_test::StructureBuilder::Translate(moved, 0.1, 0, 0);
    Occurrence* still = view->AddOccurrence();
    still->AddInstanceURI(instances[2]);
    // A zero translation is still a transform, and an entity is expected for it, unlike for the
    // hidden instance, which has none.
    structure_test::StructureBuilder::Translate(still, 0, 0, 0);
    view->AddOccurrence()->AddGeometryURI(point);

    // Numbers go out with a point whatever the user's locale.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // The German locale writes a decimal comma, which would break the matrix text below. Two
    // spellings are tried because systems name it differently; if neither is installed the locale
    // stays as it was. The old name was copied first, since a later setlocale call may overwrite
    // the returned buffer.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        std::setlocale(LC_ALL, "de_DE.utf8");
    d.Export();
    // Restored before the next fatal check, so that a failure there cannot leave the locale
    // changed for other tests.
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_TRUE(d.result.Ok());

    std::vector<RynkPMIGenericEntity*> transforms;
    RynkPMIGenericEntity* reference = nullptr;
    for (RynkPMIGenericEntity* e : d.entities)
    {
        int type = 0;
        RynkString typeName;
        e->getPMIType(type, typeName);
        if (type == 276)
            transforms.push_back(e);
        if (dynamic_cast<RynkPMIReferencePoint*>(e))
            reference = e;
    }
    ASSERT_EQ(transforms.size(), 2u);
    ASSERT_TRUE(reference);
    auto property = [](RynkPMIGenericEntity* e, int index) {
        RynkString name, value;
        int type = -1;
        e->getAttrProperty(index, name, value, type);
        return Utf8(name) + "=" + Utf8(value) + ";" + std::to_string(type);
    };
    // The 13th number is the x translation: 0.1 m * 39.37 = 3.937008 inches.
    EXPECT_EQ(property(transforms[0], 0),
              "TRANSFORMATION_MATRIX=1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,"
              "0.000000,0.000000,1.000000,0.000000,3.937008,0.000000,0.000000,1.000000;0")
        << "column by column, the translation last";
    EXPECT_EQ(property(transforms[1], 0),
              "TRANSFORMATION_MATRIX=1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,"
              "0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000;0");
    EXPECT_EQ(property(transforms[0], 1), "RelativeTransform=1;0");
    RynkString name;
    transforms[0]->getName(name);
    EXPECT_EQ(Utf8(name), "Part Transform");
    int firstId = -1, secondId = -1, cadType = 0;
    transforms[0]->getId(firstId);
    transforms[1]->getId(secondId);
    transforms[0]->getCadType(cadType);
    // The associations find a transform by type and id, and both transforms have type 99, so equal
    // ids would make them one and the same.
    EXPECT_NE(firstId, secondId) << "each transform has an entity number of its own";
    EXPECT_EQ(cadType, 99);

    // Finds a child of the root by name, since ids are given out during export and cannot be
    // written down here. The index follows the order of the parts above; an unknown name leaves
    // -1.
    auto nodeId = [&](int i) {
        int id = -1;
        int children = 0;
        d.root->numChildren(children);
        for (int k = 0; k < children; ++k)
        {
            RynkHierarchy* child = nullptr;
            d.root->getChild(k, child);
            RynkString childName;
            child->getName(childName);
            if (Utf8(childName) == std::string(i == 0 ? "Hidden" : i == 1 ? "MovedX" : "Still"))
                child->getId(id);
        }
        return id;
    };
    int pointId = -1, pointType = 0;
    reference->getId(pointId);
    reference->getCadType(pointType);
    const std::vector<Association> found = Associations(d.root);
    // In the order of the occurrences. The hidden instance gives one entry, code 100, from its
    // node to the view. A transformed one gives two: code 11 from the transform to the node (type
    // 55) and code 10 from the transform to the view. The point is tied to the view directly.
    const std::vector<Association> expected = {
        {100, 55, nodeId(0), 98, 0}, {11, 99, firstId, 55, nodeId(1)}, {10, 99, firstId, 98, 0},
        {11, 99, secondId, 55, nodeId(2)}, {10, 99, secondId, 98, 0}, {10, pointType, pointId, 98, 0}};
    EXPECT_EQ(found, expected);
}

TEST(ModelViewExport, AnAnnotationShownInAViewIsAssociatedWithIt)
{
    ViewDocument d;
    auto* group = new Ann3DInstanceGroup(d.b.graph);
    d.part->AddGdeInstanceURI(group);
    auto* note = new Note(d.b.doc.get());
    auto* placed = new Ann3DInstance(group);
    placed->SetInstancedURI(note);
    ProductView* view = d.View("Notes");
    d.Control(view)->AddOrthographic()->SetViewDirection({0, 0, -1});
    // The occurrence names the placed instance, not the note, so the export has to follow the
    // instance to the note's entity.
    view->AddOccurrence()->AddInstanceURI(placed);
    d.Export();
    ASSERT_TRUE(d.result.Ok());
    RynkPMIGenericEntity* entity = nullptr;
    for (RynkPMIGenericEntity* e : d.entities)
        if (dynamic_cast<RynkPMINote*>(e))
            entity = e;
    ASSERT_TRUE(entity);
    int count = 0;
    d.root->numPMIAssociations(count);
    ASSERT_EQ(count, 1);
    // The two ids start from different values, so they cannot agree when both getters refuse.
    int code = 0, id = -1, type = 0, noteId = -2, noteType = 0;
    RynkPMIReference first, second;
    d.root->getPMIAssociation(0, code, first, second);
    first.getEntityId(id);
    first.getEntityType(type);
    entity->getId(noteId);
    entity->getCadType(noteType);
    EXPECT_EQ(code, 10);
    EXPECT_EQ(id, noteId);
    EXPECT_EQ(type, noteType);
}

TEST(ModelViewExport, TheRootOccurrencesLocationIsRecordedOnTheGroupItShows)
{
    ViewDocument d;
    auto* group = new GDEInstanceGroup(d.b.graph);
    group->SetName(String("Shown"));
    ApplicationRef* identified = group->AddApplicationRef();
    identified->SetApplication(String("RYNAdapter"));
    // The number in this label is the id expected for the group in the association, 7.
    identified->SetLabel(String("id=7"));
    d.part->AddGdeInstanceURI(group);
    // Only the first compound representation of each representation is read.
    Representation* located = d.part->AddRepresentation();
    located->AddCompoundRep()->SetExternalRefURI(
        String("b.ryn#VARNEL(RYN/type[@name='RYN']/part[@name='Bracket'])"));
    located->AddCompoundRep()->SetExternalRefURI(String("#VARNEL(RYN-doc/face[@ID='9'])"));
    Representation* bodies = d.part->AddRepresentation();
    bodies->AddCompoundRep(); // nothing locates it
    ProductView* view = d.View("Located");
    d.Control(view)->AddOrthographic()->SetViewDirection({0, 0, -1});
    // The first occurrence is the one the fixture adds with the part itself, the root of the view.
    Occurrence* root = view->GetOccurrence(0);
    root->AddInstanceURI(group);
    // The representation that has no location comes first on purpose: it must be passed over and
    // not end the search.
    root->AddRepresentationURI(bodies);
    root->AddRepresentationURI(located);
    d.Export();
    ASSERT_TRUE(d.result.Ok());
    int rootId = -1;
    d.root->getId(rootId);
    std::vector<Association> found;
    for (const Association& a : Associations(d.root))
        if (a.code == 14)
            found.push_back(a);
    // Exactly one entry, from the group (type 31, id 7) to the part's node. The face with id 9
    // leaves nothing.
    EXPECT_EQ(found, (std::vector<Association>{{14, 31, 7, 55, rootId}}));
}

// Model views that place the part add their entities to its node; they are no structure of their own, so
// the node and its own PMI are made once, whichever way the usage is spelt (the import writes "modelView").
TEST(ModelViewExport, ViewsPlacingThePartConvertItsNodeOnce)
{
    for (const char* usage : {"ModelView", "modelView"})
    {
        SCOPED_TRACE(usage);
        ViewDocument d;
        for (const char* name : {"Front", "Top"})
        {
            ProductView* view = d.View(name);
            // Replaces the usage that the fixture has set. Two views are made so that a node
            // converted once per view would show up as two tables and two counts.
            view->SetUsage(String(usage));
            d.Control(view)->AddOrthographic()->SetViewDirection({0, 0, -1});
        }
        auto* group = new ValidationPropertyGroup(d.b.doc.get());
        group->SetVersion(String("7"));
        auto* count = new ValidationCount;
        count->SetCount(eValidationCountEnumNote);
        count->SetValue(3);
        count->SetOwnerURI(d.part);
        group->AddProperty(count);
        d.Export();
        ASSERT_TRUE(d.result.Ok());
        EXPECT_TRUE(d.root->isOfType(RynkTypeId::Part)) << "the part itself, under no group of views";
        EXPECT_EQ(d.Views().size(), 2u);
        int tables = 0, props = 0;
        d.root->numProps(props);
        for (int i = 0; i < props; ++i)
        {
            RynkString key;
            RynkProperty* property = nullptr;
            d.root->getProp(i, key, property);
            tables += Utf8(key) == "PMI_TYPE_TABLE";
        }
        EXPECT_EQ(tables, 1);
        int counts = 0;
        d.root->numValidationCounts(counts);
        // The number of count records on the node, not the value 3 stored in the record.
        EXPECT_EQ(counts, 1);
    }
}
