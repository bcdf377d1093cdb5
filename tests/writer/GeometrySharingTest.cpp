/*
 * Checks which parts the writer puts together in the groups of the DOV sharing manager. A test
 * builds a product structure, marks some of its views with user data, exports it and compares the
 * manager's groups as text. The manager is shared by the tests, not owned by a writer, so the
 * fixture empties it before and after each of them.
 */
#include <gtest/gtest.h>

#include <string>

#include "WriterSupport.h"
#include "gelmorite/gk_test.h"
#include "ryntk/RynkCADExporter.h"
#include "ryntk/RynkDOVEntityFactory.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkShape.h"
#include "support/StructureBuilder.h"

using namespace varnel60;
using structure_test::StructureBuilder;
using varnel_api::String;
using writer_test::WriterFixture;

namespace
{
using Settings = std::initializer_list<std::pair<const char*, const char*>>;

// The second value joins the name of the user data and the title of the value inside it, the same
// two words that Mark writes. Changing one place without the other leaves the views unmarked.
const Settings kSharing = {{"adapters/RYN/export/DOVSharingOption", "CADPART"},
                           {"adapters/RYN/export/GeometryShareNaming/UserDataNames", "Share,Group"}};

// Brings up the kernel session and the entity factory before the manager is touched, and clears
// the manager before the factory is shut down.
class GeometrySharing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(writer_test::EnsureKernelSession());
        RynkEntityFactory::init(0, 0, nullptr);
        Manager()->clear();
    }
    void TearDown() override
    {
        Manager()->clear();
        RynkEntityFactory::fini();
    }
    static RynkDOVSharingManager* Manager() { return RynkDOVEntityFactory::getDOVSharingManager(); }
};

// Marks a view for sharing. Unless told otherwise every mark carries the same value "g".
void Mark(ProductRevisionView* view, const char* value = "g")
{
    auto* data = new UserData();
    view->AddAttribute(data);
    data->SetName(String("Share"));
    UserValue* entry = data->AddUserValue();
    entry->SetTitle(String("Group"));
    entry->SetValue(String(value));
}

// One line per group of the manager, its lists separated by " | ", the names in a list by ",".
std::string Groups()
{
    std::string text;
    RynkDOVSharingManager* manager = RynkDOVEntityFactory::getDOVSharingManager();
    for (int g = 0; g < manager->numGroups(); ++g)
    {
        RynkDOVSharingGroup* group = manager->getGroup(g);
        for (int l = 0; l < group->numLists(); ++l)
        {
            RynkEntityList* list = group->getList(l);
            text += l ? " | " : "";
            for (int i = 0; i < list->count(); ++i)
            {
                RynkString name;
                // The list hands out plain entities; the cast relies on its entries being
                // hierarchy nodes, which have names.
                static_cast<RynkHierarchy*>((*list)[i])->getName(name);
                text += (i ? "," : "") + name.toUtf8();
            }
        }
        text += "\n";
    }
    return text;
}

// Exports the structure under the given settings and returns the root, whose reference the caller
// has to release. The writer is gone on return, so the groups read afterwards live in the manager
// alone. A failed export is recorded but does not end the test, so the root can be null.
RynkUnitHierarchy* Export(StructureBuilder& b, ProductRevisionView* top, Settings settings)
{
    b.Root(top);
    WriterFixture f(settings);
    RynkUnitHierarchy* root = nullptr;
    EXPECT_TRUE(f.writer->Export(b.doc.get(), root).Ok());
    return root;
}
} // namespace

// Nut has no mark and joins the group of Sub above it. Washer also sits below Sub but has its own
// mark and gets its own group, although both marks hold "g": the nearest mark counts, and equal
// values do not merge groups. Top is unmarked, so Bolt is in none.
TEST_F(GeometrySharing, PartsJoinTheGroupOfTheNearestMarkedAssemblyOrOneOfTheirOwn)
{
    StructureBuilder b;
    ProductRevisionView* top = b.Part("Top");
    ProductRevisionView* sub = b.Part("Sub");
    ProductRevisionView* nut = b.Part("Nut");
    ProductRevisionView* washer = b.Part("Washer");
    Mark(sub);
    Mark(washer);
    b.Place(top, sub, 0, 0, 0);
    b.Place(sub, nut, 0, 0, 0);
    b.Place(sub, nut, 1, 0, 0); // an instance of the first: no second entry
    b.Place(sub, washer, 0, 0, 0);
    b.Place(top, b.Part("Bolt"), 0, 0, 0); // after the marked assembly: its group was popped
    RynkUnitHierarchy* root = Export(b, top, kSharing);
    ASSERT_TRUE(root);
    EXPECT_EQ(Groups(), "Nut\n"
                        "Washer\n");

    // The export takes the groups, also one that writes nothing.
    RynkCADExporter* exporter = RynkEntityFactory::createCADExporter();
    EXPECT_FALSE(exporter->exportHierarchy(nullptr));
    EXPECT_EQ(Manager()->numGroups(), 0);
    exporter->unref();
    root->unref();
}

// The cases leave out the sharing option, then the user data names, then the value name after the
// comma. Each of these alone is enough to keep the manager empty.
TEST_F(GeometrySharing, NoGroupsUnlessSharingIsSetUpWithAValueName)
{
    const Settings cases[] = {
        {{"adapters/RYN/export/GeometryShareNaming/UserDataNames", "Share,Group"}},
        {{"adapters/RYN/export/DOVSharingOption", "CADPART"}},
        {{"adapters/RYN/export/DOVSharingOption", "CADPART"},
         {"adapters/RYN/export/GeometryShareNaming/UserDataNames", "Share"}},
    };
    for (const Settings& settings : cases)
    {
        StructureBuilder b;
        ProductRevisionView* top = b.Part("Top");
        ProductRevisionView* bolt = b.Part("Bolt");
        // Assembly and part are both marked, so a group would appear if the settings let it.
        Mark(top);
        Mark(bolt);
        b.Place(top, bolt, 0, 0, 0);
        RynkUnitHierarchy* root = Export(b, top, settings);
        EXPECT_EQ(Groups(), "");
        if (root)
            root->unref();
    }
}

// With PART_PER_REP the marked part becomes an assembly with one part per representation. The mark
// sits on the view they come from, so both parts land in one list of one group.
TEST_F(GeometrySharing, AnAssemblyNodeOfAPartGivesItsSubNodeParts)
{
    StructureBuilder b;
    ProductRevisionView* block = b.Part("Block");
    Mark(block);
    for (const char* name : {"First", "Second"})
    {
        const double low[3] = {0, 0, 0}, high[3] = {1, 1, 1};
        gk_tag_t body = 0;
        ASSERT_EQ(GK_TEST_make_box(low, high, &body), GK_OK);
        Representation* rep = block->AddRepresentation();
        rep->SetName(String(name));
        rep->SetFormat(eRepresentationFormatTypeDOV);
        // The handle hangs on the representation itself here, without a compound representation in
        // between.
        rep->AddHandle(varnel_api::Handle::FromTag(body, String("DOV")));
    }
    RynkUnitHierarchy* root =
        Export(b, block,
               {{"adapters/RYN/export/DOVSharingOption", "CADPART"},
                {"adapters/RYN/export/GeometryShareNaming/UserDataNames", "Share,Group"},
                {"adapters/RYN/export/PartAuthoringMode", "PART_PER_REP"}});
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->isOfType(RynkTypeId::Assembly));
    EXPECT_EQ(Groups(), "First,Second\n");
    root->unref();
}
