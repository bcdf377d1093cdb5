/*
 * Checks how the writer turns references into toolkit references, which consist of an entity type,
 * an id and a path of nodes. It starts with the code tables for names and objects, goes on to the
 * paths between two nodes, and then converts whole locators and references given as location
 * texts, objects or document ids. The later tests share a small assembly tree whose parts are
 * registered by name with the writer, since location texts name parts and not nodes. Besides the
 * reference itself, the tests check the returned flag, which tells whether the location was
 * recognised.
 */
#include <gtest/gtest.h>

#include "support/ReferenceLinks.h"

#include "WriterSupport.h"
#include "common/LocationEscaping.h"
#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"
#include "ryntk/RynkReference.h"

using namespace varnel60;
using rynadapter::RYNWriter;
using varnel_api::String;
using writer_test::WriterFixture;

namespace
{
// Root assembly "Top" holding the assembly "Sub", which holds the part "P1" (id 7).
class ReferenceTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The toolkit has to be initialised before the first entity is created, and TearDown ends
        // it after the last one is released.
        RynkEntityFactory::init(0, 0, nullptr);
        top = RynkEntityFactory::createAssembly(RynkString("Top"));
        sub = RynkEntityFactory::createAssembly(RynkString("Sub"));
        // The last argument is the part's id, which comes back in paths as the 7 of
        // "P1.part;0;7:".
        p1 = RynkEntityFactory::createPart(RynkString("P1"), 0, 7);
        // A name with an apostrophe, the character that also encloses names in location texts.
        quoted = RynkEntityFactory::createPart(RynkString("O'Brien"), 0, 3);
        sub->addChild(p1);
        top->addChild(sub);
        top->addChild(quoted);
        // Only the two parts are registered. A location that names anything else finds no node and
        // gets no path.
        f.writer->GetNodesByName()->Add(String("P1"), p1);
        f.writer->GetNodesByName()->Add(String("O'Brien"), quoted);
    }
    void TearDown() override
    {
        // The fixture gives back its own reference on each node it created, children before
        // parents, and all of it before fini.
        for (RynkHierarchy* node : {static_cast<RynkHierarchy*>(quoted), static_cast<RynkHierarchy*>(p1),
                                    static_cast<RynkHierarchy*>(sub), static_cast<RynkHierarchy*>(top)})
            node->unref();
        RynkEntityFactory::fini();
    }

    WriterFixture f;
    RynkAssembly* top = nullptr;
    RynkAssembly* sub = nullptr;
    RynkPart* p1 = nullptr;
    RynkPart* quoted = nullptr;
    int groups = 0, entities = 0;
};
} // namespace

// Names are matched exactly, case included: "face" gives 49, while "Face" and an empty name fall
// to 99, the code for anything not in the table. Several names may share a code, as Point and
// RefPoint do with 29.
TEST(ReferenceEntityTypes, NamesGiveTheirTableCodes)
{
    struct Case
    {
        const char* name;
        int code;
    } cases[] = {{"CoordinateSystem", 19}, {"Point", 29}, {"RefPoint", 29},  {"Part", 55},
                 {"RYN", 55},              {"face", 49},  {"wire", 52},      {"CalloutDimension", 20},
                 {"FeatureDescriptions", 101}, {"Solid", 99}, {"", 99},      {"Face", 99}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RYNWriter::GetReferenceEntityType(String(c.name)), c.code);
    }
}

TEST(ReferenceEntityTypes, ObjectsGiveTheCodeOfTheirClass)
{
    Document document;
    auto* note = new Note();
    document.AddAnnotation3D(note);
    Ann3DInstance* instance = document.AddAnn3DInstance();
    instance->SetInstancedURI(note);
    // An instance that points at nothing has no class to judge by and must give 0, not the general
    // 99.
    Ann3DInstance* dangling = document.AddAnn3DInstance();
    auto* callout = new CalloutDimensionInstance();
    document.AddAnn3DInstance(callout);
    auto* fcf = new FeatureControlFrame();
    document.AddAnnotation3D(fcf);
    GDEInstanceGroup container, group;
    // Group codes depend on the subtype: a group marked as container gives 100, the same class
    // without it 31. In the same way a composite frame gives 36 and a plain annotation group 0.
    container.SetSubType(String("RYNPMIContainer"));
    Ann3DGroup composite, plain;
    composite.SetSubType(String("compositeFCF"));
    ProductView productView;
    HoleFeature hole;
    // Stands for the subclasses of a join feature: it must give the feature code 101 without a row
    // of its own.
    ArcWeldDesignFeature weld;
    FeatureDescriptions descriptions;
    Instance plainInstance;
    struct Case
    {
        const char* what;
        varnel_api::Object* object;
        int code;
    } cases[] = {
        {"annotation instance", instance, 40},
        {"instance of nothing", dangling, 0},
        {"callout instance", callout, 20},
        {"annotation", fcf, 36},
        {"container", &container, 100},
        {"group", &group, 31},
        {"model view", &productView, 98},
        {"composite frame", &composite, 36},
        {"plain group", &plain, 0},
        {"hole", &hole, 101},
        {"join subclass", &weld, 101},
        {"feature descriptions", &descriptions, 101},
        {"anything else", &plainInstance, 99},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RYNWriter::GetObjectEntityType(c.object), c.code);
    }
}

// The path leaves out the ancestor and ends with the descendant, so top to p1 gives sub and p1.
// For one and the same node it is empty.
TEST_F(ReferenceTree, PathsRunFromBelowTheAncestorDownToTheDescendant)
{
    struct Case
    {
        const char* what;
        RynkHierarchy* ancestor;
        RynkHierarchy* descendant;
        // If the given ancestor does not lie above the descendant, the path starts at the root and
        // includes it, as the last row shows: top, sub, p1.
        std::vector<RynkHierarchy*> links;
    } cases[] = {
        {"same node", p1, p1, {}},
        {"ancestor", top, p1, {sub, p1}},
        {"parent", sub, p1, {p1}},
        {"neither", quoted, p1, {top, sub, p1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RynkReference reference;
        // The return value is the number of links, which the string form below also uses to tell
        // an empty path from a real one.
        EXPECT_EQ(RYNWriter::BuildReferencePath(c.ancestor, c.descendant, reference),
                  static_cast<int>(c.links.size()));
        EXPECT_EQ(test_support::LinkNodes(reference), c.links);
    }
    RynkString text;
    EXPECT_EQ(RYNWriter::GetReferencePathString(p1, p1, text), 0);
    EXPECT_GT(RYNWriter::GetReferencePathString(top, p1, text), 0);
    // Each link is written as name with extension, 0 and id, closed by a colon, and links are
    // joined by a slash. Sub was created without an id and shows 0.
    EXPECT_EQ(text.toUtf8(), "Sub.asm;0;0:/P1.part;0;7:");
}

// Feeds location texts to the converter and checks the flag, type, id and path together. A text
// that is not recognised must leave the reference untouched, with type and id at -1 and no path.
TEST_F(ReferenceTree, LocationTextsGiveTypeIdAndPath)
{
    struct Case
    {
        const char* text;
        // Recognised does not mean found: for the unknown part 'Nobody' the face and its id 12 are
        // still taken, only without a path.
        bool recognised;
        // Ids must be whole numbers that fit an int: '12x' and '99999999999' are refused, but '-2'
        // is accepted.
        int type, id;
        // An escaped apostrophe (%27) is decoded and finds the part. Written raw, it breaks the
        // name, so the vertex is still read but no part is found.
        std::vector<RynkHierarchy*> links;
    } cases[] = {
        {"#VARNEL(RYN-doc/part[@name='P1']/face[@ID='12'])", true, 49, 12, {sub, p1}},
        {"#VARNEL(RYN-doc/part[@name='P1']/edge[@DOV_ENTITY_ID='7'])", true, 48, 7, {sub, p1}},
        {"#VARNEL(DOV-doc/part[@name='P1']/body[@ID='3'])", true, 99, 3, {sub, p1}},
        {"#VARNEL(DOV-doc/part[@name='P1']/face[@DOV_BODY_ID='3'])", false, -1, -1, {}},
        {"#VARNEL(RYN-doc/type[@name='wire']/face[@ID='4'])", true, 52, 4, {}},
        {"#VARNEL(RYN-doc/type[@name='solid'])", true, 5001, -1, {}},
        {"#VARNEL(RYN-doc/part[@name='Nobody']/face[@ID='12'])", true, 49, 12, {}},
        {"#VARNEL(RYN-doc/part[@name='P1']/face[@ID='12x'])", false, -1, -1, {}},
        {"#VARNEL(RYN-doc/part[@name='P1']/face[@ID='99999999999'])", false, -1, -1, {}},
        {"#VARNEL(RYN-doc/part[@name='P1']/face[@ID='1'2'])", false, -1, -1, {}},
        {"#VARNEL(RYN-doc/part[@name='O%27Brien']/vertex[@ID='-2'])", true, 50, -2, {quoted}},
        {"#VARNEL(RYN-doc/part[@name='O'Brien']/vertex[@ID='2'])", true, 50, 2, {}},
        {"#VARNEL(RYN-doc/HierarchyID[@ID='5']/face[@ID='6'])", true, 49, 6, {}},
        {"#VARNEL(RYN-doc/part[@name='P1']/face[@KEY='6'])", false, -1, -1, {}},
        {"#VARNEL(RYN-doc/face)", false, -1, -1, {}},
        {"", true, -1, -1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        LocatorRef locator;
        // For the empty row no URI is set at all. A locator without a location counts as
        // recognised and leaves the reference empty.
        if (*c.text)
            locator.SetLocationURI(String(c.text));
        RynkPMIReference reference;
        RynkUnitHierarchy* target = top;
        EXPECT_EQ(f.writer->ConvertLocatorRef(&locator, reference, target, 1, groups, entities, -1), c.recognised);
        // Starts at 0 because an empty reference gives -1, so the getters must really have written
        // their values.
        int type = 0, id = 0;
        reference.getEntityType(type);
        reference.getEntityId(id);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(test_support::LinkNodes(reference), c.links);
    }
}

// The type 'RYN' refers to a part's file as a whole. The reference then takes the type 55 and the
// part's own id 7, as the text has none, and the part is marked as holding no PMI.
TEST_F(ReferenceTree, TheWholeFileMarksThePartAsWithoutPMI)
{
    LocatorRef locator;
    locator.SetLocationURI(String("#VARNEL(RYN-doc/part[@name='P1']/type[@name='RYN'])"));
    RynkPMIReference reference;
    RynkUnitHierarchy* target = top;
    ASSERT_TRUE(f.writer->ConvertLocatorRef(&locator, reference, target, 1, groups, entities, -1));
    int type = 0, id = 0;
    reference.getEntityType(type);
    reference.getEntityId(id);
    EXPECT_EQ(type, 55);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(test_support::LinkNodes(reference), (std::vector<RynkHierarchy*>{sub, p1}));
    // The mark has two sides: a PMI data manager on the part and a property with the text "none".
    EXPECT_EQ(p1->hasPMIDataManager(), 1);
    RynkProperty* hint = nullptr;
    ASSERT_TRUE(p1->getProperty(RynkString("RYN_PMI_CONTENT_HINT"), hint));
    RynkString value;
    hint->getValueText(value);
    EXPECT_EQ(value.toUtf8(), "none");

    // A part with PMI of its own keeps it unmarked.
    RynkEntityFactory::createPMI(93, quoted)->unref();
    locator.SetLocationURI(String("#VARNEL(RYN-doc/part[@name='O%27Brien']/type[@name='RYN'])"));
    RynkPMIReference second;
    ASSERT_TRUE(f.writer->ConvertLocatorRef(&locator, second, target, 1, groups, entities, -1));
    // Neither side of the mark may appear here, or a part with PMI would be declared empty.
    EXPECT_EQ(quoted->hasPMIDataManager(), 0);
    EXPECT_FALSE(quoted->getProperty(RynkString("RYN_PMI_CONTENT_HINT"), hint));
}

// Converts locators that point at objects instead of texts. The id comes from the label of the
// application reference, so "id=17" gives 17.
TEST_F(ReferenceTree, ReferencedObjectsGiveTheirIds)
{
    Document document;
    auto* note = new Note();
    document.AddAnnotation3D(note);
    Ann3DInstance* instance = document.AddAnn3DInstance();
    instance->SetInstancedURI(note);
    ApplicationRef* id = instance->AddApplicationRef();
    id->SetApplication(String("RYNAdapter"));
    id->SetLabel(String("id=17"));

    struct Case
    {
        const char* what;
        varnel_api::Object* object;
        int type, id;
    } cases[] = {{"annotation instance", instance, 40, 17}, {"annotation through its instance", note, 40, 17}};
    // The note has no id of its own. The second row must find the instance that shows it and take
    // the 17 from there, with the type 40 of an instance.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LocatorRef* locator = instance->AddReference()->AddEntityRef();
        locator->SetLocationURI(c.object);
        RynkPMIReference reference;
        RynkUnitHierarchy* target = top;
        EXPECT_TRUE(f.writer->ConvertLocatorRef(locator, reference, target, 1, groups, entities, -1));
        int type = 0, entityId = 0;
        reference.getEntityType(type);
        reference.getEntityId(entityId);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(entityId, c.id);
    }
}

// With the flag at 0 only the path from the context is wanted, and the call returns false; with 1
// it also fills in the face and returns true.
TEST_F(ReferenceTree, TheFullFlagZeroGivesThePathOnly)
{
    Document document;
    auto* ngid = new ExternalReference();
    document.AddExternalReference(ngid);
    // The stored text must come out as the path unchanged, without a lookup in the tree.
    ngid->SetNGID(String("Sub.asm;0;0:/P1.part;0;7:"));
    Ann3DInstance* owner = document.AddAnn3DInstance();
    GDEReference* gde = owner->AddReference();
    LocatorRef* locator = gde->AddEntityRef();
    locator->SetLocationURI(String("#VARNEL(RYN-doc/face[@ID='12'])"));
    // The context names the external reference by its id within the document, hence the leading
    // "#".
    locator->SetContextURI(String("#") + ngid->GetId());
    for (int full : {0, 1})
    {
        SCOPED_TRACE(full);
        RynkPMIReference reference;
        RynkUnitHierarchy* target = top;
        EXPECT_EQ(f.writer->ConvertGDEReference(gde, reference, full, target, groups, entities, -1), full == 1);
        RynkString path;
        reference.getPath(path);
        EXPECT_EQ(path.toUtf8(), "Sub.asm;0;0:/P1.part;0;7:");
        int type = 0;
        reference.getEntityType(type);
        // 49 is the code of a face. With the path only, the type stays at -1 although the location
        // names that face.
        EXPECT_EQ(type, full ? 49 : -1);
    }
    RynkPMIReference none;
    RynkUnitHierarchy* target = top;
    // A null reference is not a failure: the call returns true and leaves the result empty.
    EXPECT_TRUE(f.writer->ConvertGDEReference(nullptr, none, 1, target, groups, entities, -1));
    EXPECT_TRUE(none.isEmpty());
}

// The location first names a document object by id, and the NGID step after it takes that object's
// text as the path. The rest may name an entity or be missing.
TEST_F(ReferenceTree, AnNGIDStepTakesThePathOfTheDocumentObjectBeforeIt)
{
    Document document;
    auto* ngid = new ExternalReference();
    document.AddExternalReference(ngid);
    ngid->SetNGID(String("Sub.asm;0;0:"));
    LocatorRef* locator = document.AddAnn3DInstance()->AddReference()->AddEntityRef();
    for (const char* form : {"#VARNEL(VARNEL-doc/id=%s/NGID-doc/RYN-doc/face[@ID='3'])",
                             "#VARNEL(VARNEL-doc/id=%s/NGID-doc)"})
    {
        SCOPED_TRACE(form);
        // The id is given by the document, so it is filled into the text at run time.
        locator->SetLocationURI(String::Format(form, ngid->GetId().ToUTF8().c_str()));
        RynkPMIReference reference;
        RynkUnitHierarchy* target = top;
        const bool face = std::string(form).find("face") != std::string::npos;
        // Without an entity after the NGID step the result is false, yet the path has to be set in
        // both forms.
        EXPECT_EQ(f.writer->ConvertLocatorRef(locator, reference, target, 1, groups, entities, -1), face);
        RynkString path;
        reference.getPath(path);
        EXPECT_EQ(path.toUtf8(), "Sub.asm;0;0:");
    }
}
