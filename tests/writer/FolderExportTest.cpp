// Folders of a product revision view: view sets and design groups with their model views, model view
// lists with their members, and folders of one name in two nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PMIExportSupport.h"

using namespace varnel60;
using pmi_export_test::Utf8;
using pmi_export_test::ViewDocument;
using varnel_api::String;

namespace
{
// Adds to the view document what the folder tests need: builders that hang folders and lists on a
// product revision view, and readers that turn the exported entities of a node into names that are
// easy to compare.
struct FolderDocument : ViewDocument
{
    // Makes a folder, fills it in the order of contents and associates it with owner. A null name
    // leaves the folder unnamed, which matters because named folders of one node are merged and
    // unnamed ones are not.
    Folder* MakeFolder(ProductRevisionView* owner, const char* name, bool viewSet,
                       std::initializer_list<varnel_api::Object*> contents)
    {
        auto* folder = new Folder(b.doc.get());
        if (name)
            folder->SetName(String(name));
        // The subtype decides the kind: with "viewSet" the export gives a view set, without it a
        // design group.
        if (viewSet)
            folder->SetSubType(String("viewSet"));
        for (varnel_api::Object* content : contents)
            folder->AddFolderContentURI(content);
        Associate(owner, folder);
        return folder;
    }
    // Takes any object, because model view lists hang on the product revision view in the same way
    // as folders.
    void Associate(ProductRevisionView* owner, varnel_api::Object* folder)
    {
        (new AssociatedFolder(owner))->SetFolderURI(folder);
    }
    // Keeps the node's order while filtering by type, so the tests can rely on sets[0] being the
    // first view set made. It also makes the static casts of the results sound.
    static std::vector<RynkPMIGenericEntity*> Of(RynkHierarchy* node, int type)
    {
        std::vector<RynkPMIGenericEntity*> out;
        for (RynkPMIGenericEntity* e : pmi_export_test::NodeEntities(node))
            if (e->isOfType(type))
                out.push_back(e);
        return out;
    }
    // The model view of that name in the node, or null.
    static RynkPMIModelView* ViewNamed(RynkHierarchy* node, const char* name)
    {
        // The first match wins, so a test that uses this needs model views with distinct names.
        for (RynkPMIGenericEntity* e : Of(node, RynkPMIModelView::classTypeID))
            if (NameOf(e) == name)
                return static_cast<RynkPMIModelView*>(e);
        return nullptr;
    }
    static std::string NameOf(const RynkPMIEntity* entity)
    {
        RynkString name;
        entity->getName(name);
        return Utf8(name);
    }
    // The folder's members as the names of the model views of the node they name.
    static std::string Members(RynkHierarchy* node, RynkPMIFolder* folder)
    {
        // Resolves each entry of the folder back to a model view by id. An entry that matches none
        // becomes "?", so a wrong reference shows in the compared text instead of vanishing. Two
        // good members read as "Front;Loose;".
        std::string out;
        int count = 0;
        folder->numEntities(count);
        for (int i = 0; i < count; ++i)
        {
            // The id starts at -1 and the view's id at -2, so if neither getter writes a value the
            // two still don't match.
            int id = -1, cadType = 0, code = 0;
            RynkString path;
            folder->getEntity(i, id, cadType, path, code);
            std::string name = "?";
            for (RynkPMIGenericEntity* e : Of(node, RynkPMIModelView::classTypeID))
            {
                int viewId = -2;
                e->getId(viewId);
                // An id alone is not enough: the entry must also carry the type 98, the code for a
                // model view, and -1 as its last value.
                if (viewId == id && cadType == 98 && code == -1)
                    name = NameOf(e);
            }
            out += name + ";";
        }
        return out;
    }
};
} // namespace

// Exports one part with named, unnamed, empty and repeated folders plus two lists, then checks the
// kinds, the merging and the order of members. Broken or empty associations are mixed in and must
// not turn the result into a failure.
TEST(FolderExport, ViewSetsGroupsAndListsWithTheirMembers)
{
    FolderDocument d;
    ProductView* front = d.View("Front");
    ProductView* top = d.View("Top");
    // Named by a folder only: not a model view of the part.
    auto* loose = new ProductView(d.b.doc.get());
    loose->SetName(String("Loose"));

    // The list comes before the folders it names.
    auto* list = new ModelViewList(d.b.doc.get());
    list->SetName(String("Lists"));
    // Only this list is marked current. The other one gets no value, and its getter must return
    // false.
    list->SetCurrent(1);
    d.Associate(d.part, list);
    auto* quiet = new ModelViewList(d.b.doc.get());
    quiet->SetName(String("Quiet"));
    d.Associate(d.part, quiet);
    // An association without a folder, followed by one whose URI leads nowhere. Both must be
    // skipped without an error.
    new AssociatedFolder(d.part);
    (new AssociatedFolder(d.part))->SetFolderURI(String("#nosuch"));
    Folder* set = d.MakeFolder(d.part, "Set", true, {front, loose});
    Folder* group = d.MakeFolder(d.part, "Group", false, {top});
    // Same name, same kind and same node as the folder before, so its view joins that group: the
    // members become "Top;Front;".
    d.MakeFolder(d.part, "Group", false, {front});
    Folder* unnamed = d.MakeFolder(d.part, nullptr, true, {top});
    // Unnamed and empty: it must neither merge with the unnamed set before it nor be dropped.
    d.MakeFolder(d.part, nullptr, true, {});
    // Five entries give three members. The two view sets and the model view count, while the
    // design group and the dangling URI do not.
    list->AddFolderContentURI(top);
    list->AddFolderContentURI(set);
    list->AddFolderContentURI(group);
    list->AddFolderContentURI(String("#nosuch"));
    list->AddFolderContentURI(unnamed);
    d.Export();
    ASSERT_TRUE(d.result.Ok());

    // This view is known only through the folder, so the export has to convert it on the way
    // before the folder can name it.
    ASSERT_NE(d.ViewNamed(d.root, "Loose"), nullptr) << "converted for its folder";
    const std::vector<RynkPMIGenericEntity*> sets = d.Of(d.root, RynkPMIViewSet::classTypeID);
    const std::vector<RynkPMIGenericEntity*> groups = d.Of(d.root, RynkPMIDesignGroup::classTypeID);
    ASSERT_EQ(sets.size(), 3u) << "unnamed view sets are their own";
    ASSERT_EQ(groups.size(), 1u) << "folders of one name share one entity";
    EXPECT_EQ(d.NameOf(sets[0]), "Set");
    EXPECT_EQ(d.Members(d.root, static_cast<RynkPMIFolder*>(sets[0])), "Front;Loose;");
    EXPECT_EQ(d.Members(d.root, static_cast<RynkPMIFolder*>(sets[1])), "Top;");
    EXPECT_EQ(d.Members(d.root, static_cast<RynkPMIFolder*>(sets[2])), "");
    EXPECT_EQ(d.NameOf(groups[0]), "Group");
    EXPECT_EQ(d.Members(d.root, static_cast<RynkPMIFolder*>(groups[0])), "Top;Front;");

    const std::vector<RynkPMIGenericEntity*> lists = d.Of(d.root, RynkPMIModelViewList::classTypeID);
    ASSERT_EQ(lists.size(), 2u);
    auto* made = static_cast<RynkPMIModelViewList*>(lists[0]);
    EXPECT_EQ(d.NameOf(made), "Lists");
    int current = 0, count = 0;
    EXPECT_TRUE(made->getCurrent(current) && current == 1);
    EXPECT_FALSE(static_cast<RynkPMIModelViewList*>(lists[1])->getCurrent(current)) << "not current";
    made->numMembers(count);
    ASSERT_EQ(count, 3) << "a plain folder and a dangling URI add nothing";
    RynkPMIEntity* member = nullptr;
    made->getMember(0, member);
    EXPECT_EQ(member, d.ViewNamed(d.root, "Top"));
    made->getMember(1, member);
    EXPECT_EQ(member, sets[0]);
    made->getMember(2, member);
    // sets[1] is the unnamed set. It follows directly after "Set" because the group between them
    // adds no member.
    EXPECT_EQ(member, sets[1]);
}

// Gives a part and its child a folder of the same name. Merging by name must stop at the node, and
// a list must take only members of its own node.
TEST(FolderExport, AFolderNameOfAnotherNodeGetsItsOwnEntity)
{
    FolderDocument d;
    ProductRevisionView* child = d.b.Part("Pin", d.b.LengthUnit("inches"));
    d.b.Place(d.part, child, 0, 0, 0);
    ProductView* outer = d.View("Outer");
    // Built by hand because its occurrence has to name the child: that is what places this view in
    // the child's node and not in the root.
    ProductView* inner = d.b.definition->AddProductView();
    inner->SetUsage(String("ModelView"));
    inner->SetName(String("Inner"));
    inner->AddOccurrence()->SetPartURI(child);
    Folder* outerSet = d.MakeFolder(d.part, "Views", true, {outer});
    Folder* innerSet = d.MakeFolder(child, "Views", true, {inner});
    auto* innerList = new ModelViewList(d.b.doc.get());
    innerList->AddFolderContentURI(innerSet);
    // Another node's view set: not a member here.
    innerList->AddFolderContentURI(outerSet);
    d.Associate(child, innerList);
    d.Export();
    ASSERT_TRUE(d.result.Ok());

    RynkHierarchy* pin = nullptr;
    ASSERT_TRUE(d.root->getChild(0, pin));
    // The child may come as an instance that points at the shared part. The PMI is read from the
    // part, so the test steps through the instance first.
    if (pin->isOfType(RynkInstance::classTypeID))
        pin = static_cast<RynkInstance*>(pin)->getInstancedNode();
    ASSERT_TRUE(pin && pin->isOfType(RynkPart::classTypeID));
    for (RynkHierarchy* node : {static_cast<RynkHierarchy*>(d.root), pin})
    {
        const std::vector<RynkPMIGenericEntity*> sets = d.Of(node, RynkPMIViewSet::classTypeID);
        ASSERT_EQ(sets.size(), 1u);
        // If the two folders were merged, one node would lack its view set or list both views.
        EXPECT_EQ(d.Members(node, static_cast<RynkPMIFolder*>(sets[0])), node == pin ? "Inner;" : "Outer;");
    }
    const std::vector<RynkPMIGenericEntity*> lists = d.Of(pin, RynkPMIModelViewList::classTypeID);
    ASSERT_EQ(lists.size(), 1u);
    int count = 0;
    RynkPMIEntity* member = nullptr;
    static_cast<RynkPMIModelViewList*>(lists[0])->numMembers(count);
    // One of the two entries remains: the outer view set belongs to the root's node.
    ASSERT_EQ(count, 1);
    static_cast<RynkPMIModelViewList*>(lists[0])->getMember(0, member);
    EXPECT_EQ(member, d.Of(pin, RynkPMIViewSet::classTypeID)[0]);
}

// When the toolkit refuses a model view needed by a folder, the folder and the list are still
// made, but without that member, and the loss is reported.
TEST(FolderExport, AModelViewTheToolkitDoesNotGiveIsNoMember)
{
    FolderDocument d;
    auto* loose = new ProductView(d.b.doc.get());
    loose->SetName(String("Loose"));
    d.MakeFolder(d.part, "Set", true, {loose});
    auto* list = new ModelViewList(d.b.doc.get());
    list->AddFolderContentURI(loose);
    d.Associate(d.part, list);
    // Refuses the creation of this PMI type only, so the view set and the list can still be made.
    RynkEnvironment::failCall("createPMI 124");
    d.Export();
    RynkEnvironment::reset();
    std::string messages;
    for (const varnel_api::Error& e : d.result.Errors())
        messages += e.text.ToUTF8() + "\n";
    EXPECT_NE(messages.find("is not converted for its folder"), std::string::npos) << messages;
    ASSERT_EQ(d.Of(d.root, RynkPMIViewSet::classTypeID).size(), 1u);
    // Starts at -1 so that the expected 0 has to come from the folder itself.
    int count = -1;
    static_cast<RynkPMIFolder*>(d.Of(d.root, RynkPMIViewSet::classTypeID)[0])->numEntities(count);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(d.Of(d.root, RynkPMIModelViewList::classTypeID).size(), 1u);
    static_cast<RynkPMIModelViewList*>(d.Of(d.root, RynkPMIModelViewList::classTypeID)[0])->numMembers(count);
    EXPECT_EQ(count, 0);
}

// Refuses the folder and the list themselves. Each must be reported with a message of its own, and
// the export must carry on past both.
TEST(FolderExport, AFolderOrListTheToolkitDoesNotMakeIsSkippedWithItsMembers)
{
    FolderDocument without;
    without.MakeFolder(without.part, "Set", true, {});
    auto* unmade = new ModelViewList(without.b.doc.get());
    unmade->AddFolderContentURI(without.View("Front"));
    without.Associate(without.part, unmade);
    RynkEnvironment::failCall("createModelViewList");
    RynkEnvironment::failCall("createPMI 128");
    without.Export();
    std::string messages;
    for (const varnel_api::Error& e : without.result.Errors())
        messages += e.text.ToUTF8() + "\n";
    EXPECT_NE(messages.find("The folder"), std::string::npos) << messages;
    EXPECT_NE(messages.find("The model view list"), std::string::npos) << messages;
    // No half-made list may stay in the node, even though its member was a proper model view.
    EXPECT_EQ(without.Of(without.root, RynkPMIModelViewList::classTypeID).size(), 0u);
}
