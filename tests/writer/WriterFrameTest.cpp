/*
 * These Google Test cases pin down how a RYNWriter turns its options into state and how its
 * services answer before, during and without an export. A WriterFixture fills a configuration,
 * builds the option list from it and constructs the writer over that list, so settings have to be
 * given to the fixture. The static helpers are called without a writer, on objects built in the
 * test. Tests that export or create a part bracket that work with RynkEntityFactory::init and
 * fini. Model views can be asked for only after an Export has set the writer's document root.
 */
#include <gtest/gtest.h>

#include "WriterSupport.h"
#include "common/StringConversions.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkMaterial.h"

using namespace varnel60;
using rynadapter::RYNWriter;
using varnel_api::String;
using writer_test::WriterFixture;

// Each row builds its own writer and checks the full set of expected values, so a setting that
// leaked into an unrelated option would show up. The embed rows belong together: Textures=EMBED
// alone leaves textureMode at 0, and with EntityAttributes=TRUE it becomes 2.
TEST(WriterOptions, FlagsComeFromTheOptionsReadAtConstruction)
{
    struct Case
    {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> settings;
        // The expected words follow the settings in this order. With no settings nodeNaming is 7,
        // not 0, and USE_USERDATA makes it 9. In the same row INCHES gives units 7, a value
        // unrelated to the naming word's default.
        unsigned nodeNaming, entityAttributes, textureMode, units;
        int authoring;
        bool preVersion10;
    } cases[] = {
        {"defaults", {}, 7, 0, 0, 0, 0, true},
        {"embed without entity attributes", {{"adapters/RYN/export/Textures", "EMBED"}}, 7, 0, 0, 0, 0, true},
        {"embed",
         {{"adapters/RYN/export/EntityAttributes", "TRUE"}, {"adapters/RYN/export/Textures", "EMBED"}},
         7,
         1,
         2,
         0,
         0,
         true},
        {"verbatim",
         {{"adapters/RYN/export/EntityAttributes", "TRUE"}, {"adapters/RYN/export/Textures", "VERBATIM"}},
         7,
         1,
         1,
         0,
         0,
         true},
        {"unlisted texture mode",
         {{"adapters/RYN/export/EntityAttributes", "TRUE"}, {"adapters/RYN/export/Textures", "embed"}},
         7,
         1,
         0,
         0,
         0,
         true},
        {"node naming and units",
         {{"adapters/RYN/export/Nodenaming/Method", "USE_USERDATA"}, {"adapters/RYN/export/Units", "INCHES"}},
         9,
         0,
         0,
         7,
         0,
         true},
        {"authoring per comprep",
         {{"adapters/RYN/export/PartAuthoringMode", "PART_PER_COMPREP"}},
         7,
         0,
         0,
         0,
         2,
         true},
        {"version 100", {{"adapters/RYN/RynTk/exporter/RYNVersion", "100"}}, 7, 0, 0, 0, 0, false},
        {"version AUTO", {{"adapters/RYN/RynTk/exporter/RYNVersion", "AUTO"}}, 7, 0, 0, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Constructed inside the loop because the writer reads its options once, at construction.
        WriterFixture f(c.settings);
        EXPECT_EQ(f.writer->GetOptionWords().nodeNaming, c.nodeNaming);
        EXPECT_EQ(f.writer->GetOptionWords().entityAttributes, c.entityAttributes);
        EXPECT_EQ(f.writer->GetOptionWords().textureMode, c.textureMode);
        EXPECT_EQ(f.writer->GetUnitsOption(), c.units);
        EXPECT_EQ(f.writer->GetPartAuthoringMode(), c.authoring);
        // This value belongs to the namespace, not to the writer, so it reflects the fixture built
        // last. The AUTO row after the row for version 100 therefore also shows that a later
        // writer sets it back to 1.
        EXPECT_EQ(rynadapter::PreVersion10Target, c.preVersion10 ? 1 : 0);
        EXPECT_NE(f.writer->GetPMIWriter(), nullptr);
        EXPECT_NE(f.writer->GetNodesByName(), nullptr);
    }
}

TEST(WriterOptions, MetadataFilterAssociativeTypesAndGeometrySharing)
{
    // The update types hold five entries but give two. Note:1 is stored under 112 and Point:x
    // under 130, its class name rewritten to ReferencePoint. Note:2 and Note:a:b add nothing to
    // the class already present, and NoSuchClass names no class.
    WriterFixture f(
        {{"adapters/RYN/export/FilterMetadataKeys", "A;B"},
         {"adapters/RYN/general/FilterMetadata", "include"},
         {"adapters/RYN/export/PMIAssociativeUpdateTypes", "Note:1,Note:2,Point:x,Note:a:b,NoSuchClass:1"},
         {"adapters/RYN/export/DOVSharingOption", "CADPART"},
         {"adapters/RYN/export/GeometryShareNaming/UserDataNames", "Data,Title"}});
    EXPECT_EQ(f.writer->GetMetadataFilterMode(), 0);
    ASSERT_EQ(f.writer->GetMetadataKeys().Count(), 2u);
    EXPECT_TRUE(f.writer->IsMetadataKeyKept(String("B")));
    EXPECT_FALSE(f.writer->IsMetadataKeyKept(String("C")));
    const auto& types = f.writer->GetAssociativeUpdateTypes();
    // An assertion, not an expectation, because the lookups that follow are dereferenced.
    ASSERT_EQ(types.Count(), 2u);
    EXPECT_EQ(*types.Find(112), String("Note:1")) << "the first entry of a class counts";
    EXPECT_EQ(*types.Find(130), String("ReferencePoint:x"));
    EXPECT_EQ(f.writer->GetGeometryShareNames().Count(), 2u);
    EXPECT_NE(f.writer->GetGeometryShareStack(), nullptr);

    // The same share names without DOVSharingOption give no stack, so the names alone do not turn
    // sharing on. This writer has no filter keys either, and then any metadata key is kept.
    WriterFixture plain({{"adapters/RYN/export/GeometryShareNaming/UserDataNames", "Data,Title"}});
    EXPECT_EQ(plain.writer->GetGeometryShareStack(), nullptr) << "sharing is not switched on";
    EXPECT_TRUE(plain.writer->IsMetadataKeyKept(String("anything")));
}

// A label counts only as "id=" followed by digits up to its end: a sign, a blank, a trailing
// letter or a missing number refuses it. 99999999999 is refused because it does not fit an int.
// The row with version "12" shows that the version is no fallback for a label without a number.
TEST(WriterIds, IdsComeOnlyFromTheAdaptersWholeNumberLabels)
{
    struct Case
    {
        const char* application;
        const char* label;
        const char* version;
        int id;
    } cases[] = {
        {"RYNAdapter", "id=17", "", 17},
        {"RYNAdapter", "id=0", "", 0},
        {"Other", "id=17", "", -1},
        {"RYNAdapter", "id=17x", "", -1},
        {"RYNAdapter", "id=-3", "", -1},
        {"RYNAdapter", "id= 4", "", -1},
        {"RYNAdapter", "id=", "", -1},
        {"RYNAdapter", "id", "12", -1},
        {"RYNAdapter", "id=99999999999", "", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.application) + " " + c.label);
        Instance instance;
        ApplicationRef* ref = instance.AddApplicationRef();
        ref->SetApplication(String(c.application));
        ref->SetLabel(String(c.label));
        ref->SetVersion(String(c.version));
        // Starts at 5, a value no row expects, so the -1 of the refused rows proves that the call
        // overwrites the output on failure too.
        int id = 5;
        // Success is tested as zero or more, since id=0 is a valid id.
        EXPECT_EQ(RYNWriter::GetIdFromApplicationRef(&instance, id), c.id >= 0);
        EXPECT_EQ(id, c.id);
    }
    // A later reference of the adapter is found after one that is not.
    Instance both;
    // This reference has a well-formed label but no application, so its 3 must be passed over in
    // favour of the second reference's 8.
    both.AddApplicationRef()->SetLabel(String("id=3"));
    ApplicationRef* second = both.AddApplicationRef();
    second->SetApplication(String("RYNAdapter"));
    second->SetLabel(String("id=8"));
    int id = 0;
    EXPECT_TRUE(RYNWriter::GetIdFromApplicationRef(&both, id));
    EXPECT_EQ(id, 8);
}

// The two counters are passed by reference and hold the next free numbers. An id already recorded
// on the object wins and uses up neither. Otherwise the object gets the counter's current value,
// and the counter moves on by one.
TEST(WriterIds, PMIEntityIdsAreTakenOrGeneratedAndRecorded)
{
    WriterFixture f;
    int groups = 4, entities = 10;
    EXPECT_EQ(f.writer->SetPMIEntityId(nullptr, nullptr, groups, entities), -1);

    Instance known;
    ApplicationRef* ref = known.AddApplicationRef();
    ref->SetApplication(String("RYNAdapter"));
    ref->SetLabel(String("id=17"));
    EXPECT_EQ(f.writer->SetPMIEntityId(&known, nullptr, groups, entities), 17);
    // Both counters are checked at once: 4 * 100 + 10 is 410, so taking the known id 17 advanced
    // neither.
    EXPECT_EQ(groups * 100 + entities, 410);

    Document doc;
    auto* folder = new Folder(&doc);
    // A Folder draws from the group counter: it gets 4 and leaves 5. The second call for the same
    // folder finds the recorded 4, which is why the counter then stays at 5.
    EXPECT_EQ(f.writer->SetPMIEntityId(folder, nullptr, groups, entities), 4);
    EXPECT_EQ(groups, 5);
    int again = -1;
    EXPECT_TRUE(RYNWriter::GetIdFromApplicationRef(folder, again)) << "the id is recorded on the object";
    EXPECT_EQ(again, 4);
    EXPECT_EQ(f.writer->SetPMIEntityId(folder, nullptr, groups, entities), 4) << "and found the next time";
    EXPECT_EQ(groups, 5);

    Instance plain;
    // A plain Instance draws from the entity counter instead, getting 10 and leaving 11.
    EXPECT_EQ(f.writer->SetPMIEntityId(&plain, nullptr, groups, entities), 10);
    EXPECT_EQ(entities, 11);
}

TEST(WriterServices, UserValuesStructureLookupsAndReservedNames)
{
    Instance instance;
    // The decoy comes first and has the same title "T" under another name, so a lookup that
    // matched by title alone would return "wrong". Inside "Data", the value titled "X" likewise
    // stands before the wanted one.
    auto* other = new UserData();
    other->SetName(String("Other"));
    UserValue* v = other->AddUserValue();
    v->SetTitle(String("T"));
    v->SetValue(String("wrong"));
    instance.AddAttribute(other);
    auto* data = new UserData();
    data->SetName(String("Data"));
    data->AddUserValue()->SetTitle(String("X"));
    UserValue* wanted = data->AddUserValue();
    wanted->SetTitle(String("T"));
    wanted->SetValue(String("right"));
    instance.AddAttribute(data);
    EXPECT_EQ(RYNWriter::GetUserValue(&instance, String("Data"), String("T")), String("right"));
    EXPECT_EQ(RYNWriter::GetUserValue(&instance, String("Data"), String("none")), String());
    // An object that cannot hold attributes gives the same default String as a title that is not
    // found, so callers cannot tell the two apart.
    Transform notAnOwner;
    EXPECT_EQ(RYNWriter::GetUserValue(&notAnOwner, String("Data"), String("T")), String());

    EXPECT_EQ(RYNWriter::GetReservedPropertyCode(String("__PLM_BV_UID")), 1);
    EXPECT_EQ(RYNWriter::GetReservedPropertyCode(String("__PLM_MODELELEMENT_CSID")), 8);
    // The lower-case spelling gives 0, the answer for a name that is not reserved, so the match is
    // case-sensitive.
    EXPECT_EQ(RYNWriter::GetReservedPropertyCode(String("__plm_bv_uid")), 0);

    WriterFixture f;
    Document doc;
    ProductDef* def = doc.AddProductDef();
    InstanceGraph* graph = def->AddInstanceGraph();
    ProductRevisionView* part = graph->AddPart();
    Instance* placed = graph->AddInstance();
    placed->SetPartURI(part);
    ProductView* pv = def->AddProductView();
    Occurrence* occurrence = pv->AddOccurrence();
    occurrence->AddInstanceURI(placed);

    // The same three pointers go through all the calls below, so a null afterwards means the call
    // cleared what the previous one had left there. An occurrence fills all three, a placed
    // instance leaves the occurrence null, and an instance graph is refused with error 524.
    ProductRevisionView* view = nullptr;
    Instance* inst = nullptr;
    Occurrence* occ = nullptr;
    EXPECT_TRUE(f.writer->GetPartInstanceOccurrence(occurrence, view, inst, occ).Ok());
    EXPECT_EQ(view, part);
    EXPECT_EQ(inst, placed);
    EXPECT_EQ(occ, occurrence);
    EXPECT_TRUE(f.writer->GetPartInstanceOccurrence(placed, view, inst, occ).Ok());
    EXPECT_EQ(view, part);
    EXPECT_EQ(occ, nullptr);
    varnel_api::Result wrong = f.writer->GetPartInstanceOccurrence(graph, view, inst, occ);
    EXPECT_FALSE(wrong.Ok());
    EXPECT_TRUE(wrong.HasError(524));
    EXPECT_EQ(view, nullptr);
    // Nothing has been exported by this writer, so the instance has no node yet.
    EXPECT_EQ(f.writer->FindInstanceNode(placed), nullptr);

    // Locators: the reference's own, else its target, else (following) the target entity's last entity.
    GDEReference* own = placed->AddReference();
    LocatorRef* ownLocator = own->AddEntityRef();
    LocatorRef* located = nullptr;
    f.writer->GetGDEReferenceLocator(own, located, false);
    EXPECT_EQ(located, ownLocator);
    RepresentationEntity* entity = part->AddRepresentationEntity();
    LocatorRef* first = entity->AddLocatorRef();
    LocatorRef* last = entity->AddLocatorRef();
    entity->AddEntityURI(first);
    entity->AddEntityURI(last);
    GDEReference* targeted = placed->AddReference();
    targeted->SetTargetURI(entity);
    located = nullptr;
    // The last argument decides whether the target entity is followed. Without it the result stays
    // null; with it the last of the entity's two locators is returned, not the first.
    f.writer->GetGDEReferenceLocator(targeted, located, false);
    EXPECT_EQ(located, nullptr) << "the entity itself is no locator";
    f.writer->GetGDEReferenceLocator(targeted, located, true);
    EXPECT_EQ(located, last);
    // Unlike the lookups above, this one leaves its output alone when it finds nothing, so a
    // caller must set the pointer to null beforehand to recognise that case.
    GDEReference* bare = placed->AddReference();
    f.writer->GetGDEReferenceLocator(bare, located, true);
    EXPECT_EQ(located, last) << "untouched without a target";
}

TEST(WriterExport, DispatchByClassAndTheEmptyModelError)
{
    RynkEntityFactory::init(0, 0, nullptr);
    WriterFixture f;
    Document doc;
    doc.SetAuthor(String("KAVO Adapter 4.2"));
    // A non-null marker that is never dereferenced. Finding null afterwards proves that Export
    // resets the root even when it fails.
    RynkUnitHierarchy* root = reinterpret_cast<RynkUnitHierarchy*>(1);
    varnel_api::Result r = f.writer->Export(&doc, root);
    EXPECT_EQ(root, nullptr);
    ASSERT_EQ(r.NumberOfErrors(), 1u);
    EXPECT_EQ(r.GetError(0).code, 1);
    EXPECT_EQ(r.GetError(0).severity, 2);
    EXPECT_EQ(r.GetError(0).text, String("Model does not contain any geometry"));
    EXPECT_EQ(f.writer->GetAuthorMode(), 3);
    EXPECT_EQ(f.writer->GetDocumentRoot(), &doc);

    // Export also accepts an object inside a document. The writer still finds the owning document
    // as its root and takes the author mode from it, hence 3 again.
    InstanceGraph* graph = doc.AddProductDef()->AddInstanceGraph();
    WriterFixture g;
    EXPECT_EQ(g.writer->Export(graph, root).NumberOfErrors(), 0u) << "only a document is tested for geometry";
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(g.writer->GetDocumentRoot(), &doc);
    EXPECT_EQ(g.writer->GetAuthorMode(), 3);
    WriterFixture h;
    EXPECT_EQ(h.writer->Export(doc.AddUnit(), root).NumberOfErrors(), 0u)
        << "a class the export leaves alone";

    Document other;
    // The same name further inside the author text gives mode 0, while at the start it gave 3, so
    // the position in the text matters.
    other.SetAuthor(String("by KAVO Adapter"));
    WriterFixture k;
    k.writer->Export(&other, root);
    EXPECT_EQ(k.writer->GetAuthorMode(), 0);
    RynkEntityFactory::fini();
}

TEST(WriterExport, RynFileNameUserDataIsUpdatedNotRepeated)
{
    ProductRevisionView part;
    RYNWriter::SetRynFileNameUserData(&part, String("first.ryn"));
    RYNWriter::SetRynFileNameUserData(&part, String("second.ryn"));
    int count = 0;
    // Counting the attributes catches a second entry that GetUserValue would hide, because it
    // returns a single value.
    for (Attribute* a : part.GetAttributes())
        count += a->IsSubClass(varnelClassUserData) ? 1 : 0;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(RYNWriter::GetUserValue(&part, String("Ryn File Name"), String("Ryn File Name")),
              String("second.ryn"));
}

// Of the three views, the first is indexed under the part its occurrence refers to. The second has
// the right usage but no occurrence to lead to a part, which is reported as 526. The third has
// another usage and is left out.
TEST(WriterModelViews, IndexedByTheirContextViewWithErrorsFor526)
{
    Document doc;
    ProductDef* def = doc.AddProductDef();
    InstanceGraph* graph = def->AddInstanceGraph();
    ProductRevisionView* part = graph->AddPart();
    ProductView* model = def->AddProductView();
    model->SetUsage(String("ModelView"));
    model->AddOccurrence()->SetPartURI(part);
    ProductView* lost = def->AddProductView();
    lost->SetUsage(String("ModelView"));
    def->AddProductView()->SetUsage(String("Other"));

    WriterFixture f;
    RynkUnitHierarchy* root = nullptr;
    RynkEntityFactory::init(0, 0, nullptr);
    // Run only for its side effect of setting the document root, so its result is ignored.
    f.writer->Export(&doc, root);
    RynkEntityFactory::fini();
    RYNWriter::ObjectArray* views = nullptr;
    varnel_api::Result r = f.writer->GetModelViews(part, views);
    // Both assertions must hold before the first element is read.
    ASSERT_NE(views, nullptr);
    ASSERT_EQ(views->Count(), 1u);
    EXPECT_EQ((*views)[0], static_cast<varnel_api::Object*>(model));
    EXPECT_TRUE(r.HasError(526)) << "the view without occurrences";

    WriterFixture g;
    RYNWriter::ObjectArray* none = nullptr;
    EXPECT_TRUE(g.writer->GetModelViews(part, none).HasError(526)) << "no document root yet";
    EXPECT_EQ(none, nullptr);
}

TEST(PMIWriterNew, TargetStoresTheTypeSetInTheWriter)
{
    WriterFixture f;
    rynadapter::RYNPMIWriterNew* pmi = f.writer->GetPMIWriter();
    RynkEntityFactory::init(0, 0, nullptr);
    RynkPart* node = RynkEntityFactory::createPart("p");
    ProductRevisionView view;
    RYNWriter::IdTypeMap types;
    // The writer keeps the address of the caller's map, not a copy, so the map has to outlive its
    // use as the target's type set. Passing null in the next SetTarget clears it again.
    pmi->SetTarget(&view, node, &types);
    EXPECT_EQ(f.writer->GetAssociativeUpdateTypeSet(), &types);
    pmi->SetTarget(&view, node, nullptr);
    EXPECT_EQ(f.writer->GetAssociativeUpdateTypeSet(), nullptr);
    EXPECT_EQ(pmi->GetTargetNode(), node);
    EXPECT_TRUE(pmi->ConvertNodePMI().Ok());
    // The test gives up its reference to the part while the factory is still initialised.
    node->unref();
    RynkEntityFactory::fini();
}
