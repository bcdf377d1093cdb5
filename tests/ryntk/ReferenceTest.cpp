/*
 * Checks how references name nodes of a hierarchy, either by links to the nodes or by path text,
 * and that both forms lead to the same nodes. The small tree in Tree serves the first two tests:
 * one turns links into text and resolves the text again, the other writes a tree with references
 * to files and compares what comes back. The last test needs no tree: it builds record bytes by
 * hand, changes one thing at a time and expects the reader to refuse them.
 */
#include <gtest/gtest.h>

#include "support/ReferenceLinks.h"

#include "../../sdk/ryntk/src/RynkPMIRecords.h"
#include "TestSupport.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkMaterial.h"
#include "ryntk/RynkPMIEntity.h"
#include "ryntk/RynkReference.h"

using namespace ryntk_test;

namespace
{
RynkHierarchy* childAt(RynkHierarchy* node, int index)
{
    // The result stays null unless getChild fills it in. The node itself is not checked, so a
    // caller going down two levels needs the first level to exist.
    RynkHierarchy* child = nullptr;
    node->getChild(index, child);
    return child;
}

// "Top" holds "A/B" (an assembly whose name holds a "/"), which holds the part "P".
struct Tree
{
    // Members are initialised in the order of their declarations, not of this list: top must stay
    // declared before sub, and sub before part, since each is built from the one before it.
    Tree()
        : top(RynkEntityFactory::createAssembly("Top", 0, 1)),
          sub(adopt(top.get(), RynkEntityFactory::createAssembly("A/B", 2, 3))),
          part(adopt(sub, RynkEntityFactory::createPart("P\\", 0, 4)))
    {
    }
    // Only this member holds a counted reference. The two raw pointers below are borrowed from the
    // tree and are good only while it lives.
    Ref<RynkAssembly> top;
    RynkAssembly* sub;
    RynkPart* part;
};
} // namespace

class References : public ToolkitStarted
{
};

TEST_F(References, LinksAndPathTextAreTwoFormsOfOnePath)
{
    Tree t;
    RynkReference byLinks;
    byLinks.addLink(RynkReferenceLink(t.sub));
    byLinks.addLink(RynkReferenceLink(t.part));
    RynkString path;
    ASSERT_EQ(byLinks.getPath(path), 1);
    // Each step reads name, kind, version and id, and a "/" parts the steps. A "/" or a backslash
    // inside a name gets a backslash in front: "A/B" with 2 and 3 becomes A\/B.asm;2;3: and the
    // part, whose name is a P and one backslash, becomes P\\.part;0;4: once the C++ escapes are
    // undone.
    EXPECT_EQ(path.toUtf8(), "A\\/B.asm;2;3:/P\\\\.part;0;4:");

    RynkReference byText;
    byText.setPath(path);
    EXPECT_EQ(byText.resolve(t.top.get(), nullptr), 1);
    EXPECT_EQ(test_support::LinkNodes(byText), (std::vector<RynkHierarchy*>{t.sub, t.part}));

    RynkReference unknown;
    unknown.setPath("Nobody.part;0;9:");
    EXPECT_EQ(unknown.resolve(t.top.get(), nullptr), 0);
    // The step that found no node still counts as a link, with a null node.
    EXPECT_EQ(test_support::LinkNodes(unknown), (std::vector<RynkHierarchy*>{nullptr}));

    RynkReference empty;
    EXPECT_EQ(empty.resolve(t.top.get(), nullptr), 1);
    // The string still holds the text of the first reference, so this also shows that getPath
    // replaces what was there.
    empty.getPath(path);
    EXPECT_TRUE(path.isEmpty());
}

TEST_F(References, ReferencesAndTheDataManagerSurviveSaveAndLoad)
{
    TempDir dir;
    Tree t;
    // With a file name of its own, this assembly goes to a second file and takes the part below it
    // along. The top file can then point at the assembly but not at the part.
    t.sub->setFileName("sub.ryn");
    RynkPart* other = adopt(t.top.get(), RynkEntityFactory::createPart("Other", 0, 5));
    other->__addPMIDataManager();

    auto* note = static_cast<RynkPMIVisualEntity*>(
        RynkEntityFactory::createPMI(RynkPMIVisualEntity::classTypeID, t.top.get()));
    // The node given to createPMI keeps the entity alive, so the pointer can still be used after
    // this reference is dropped.
    note->unref();
    note->setId(8);
    RynkPMIReference intoPart(49, 12, RynkString());
    intoPart.addLink(RynkReferenceLink(t.sub));
    intoPart.addLink(RynkReferenceLink(t.part)); // in the part file: kept by its label
    note->addReference(intoPart, 11, 1);
    RynkPMIReference toOther(55, 5, RynkString());
    toOther.addLink(RynkReferenceLink(other));
    note->addReference(toOther, 78, 0);
    // This one is made from path text that matches nothing in the tree. It has to come back with
    // its text and no links.
    note->addReference(RynkPMIReference(99, 3, RynkString("Elsewhere.part;0;1:")), 0, 0);
    Ref<RynkMaterial> red(RynkEntityFactory::createMaterial(1));
    RynkReference instancePath;
    instancePath.addLink(RynkReferenceLink(other));
    red->setReference(instancePath);
    t.top->addAttrib(red.get());

    RynkFile::WriteOptions options;
    std::string error;
    ASSERT_TRUE(RynkFile::write(t.top.get(), dir.path(), "top.ryn", options, error)) << error;
    Ref<RynkHierarchy> back(RynkFile::read(dir.file("top.ryn"), error));
    ASSERT_TRUE(back) << error;
    RynkHierarchy* backSub = childAt(back.get(), 0);
    RynkHierarchy* backPart = childAt(backSub, 0);
    RynkHierarchy* backOther = childAt(back.get(), 1);

    RynkAttrib* attrib = nullptr;
    ASSERT_TRUE(back->getAttrib(RynkPMIVisualEntity::classTypeID, 0, attrib));
    auto* backNote = static_cast<RynkPMIVisualEntity*>(attrib);
    EXPECT_EQ(backNote->isOfType(93), 1);
    int count = 0;
    backNote->numReference(count);
    ASSERT_EQ(count, 3);
    // The rows follow the order of the addReference calls. A null link marks a node kept in
    // another file, known by its label until resolve is called.
    struct Expected
    {
        int type, id, code, origin;
        std::vector<RynkHierarchy*> links;
        const char* path;
    } expected[] = {{49, 12, 11, 1, {backSub, nullptr}, "A\\/B.asm;2;3:/P\\\\.part;0;4:"},
                    {55, 5, 78, 0, {backOther}, "Other.part;0;5:"},
                    {99, 3, 0, 0, {}, "Elsewhere.part;0;1:"}};
    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE(i);
        RynkPMIReference reference;
        int code = 0, origin = 0, type = 0, id = 0;
        ASSERT_EQ(backNote->getReference(i, reference, code, origin), 1);
        reference.getEntityType(type);
        reference.getEntityId(id);
        EXPECT_EQ(type, expected[i].type);
        EXPECT_EQ(id, expected[i].id);
        EXPECT_EQ(code, expected[i].code);
        EXPECT_EQ(origin, expected[i].origin);
        EXPECT_EQ(test_support::LinkNodes(reference), expected[i].links);
        RynkString path;
        reference.getPath(path);
        EXPECT_EQ(path.toUtf8(), expected[i].path);
        if (i == 0)
        {
            // Resolving fills in the null link, so it has to come after the checks on the links as
            // loaded.
            EXPECT_EQ(reference.resolve(back.get(), nullptr), 1) << "the part file's node by its label";
            EXPECT_EQ(test_support::LinkNodes(reference), (std::vector<RynkHierarchy*>{backSub, backPart}));
        }
    }
    ASSERT_TRUE(back->getAttrib(RynkMaterial::classTypeID, 0, attrib));
    EXPECT_EQ(test_support::LinkNodes(static_cast<RynkMaterial*>(attrib)->getReference()),
              (std::vector<RynkHierarchy*>{backOther}));
    EXPECT_EQ(static_cast<RynkUnitHierarchy*>(backOther)->hasPMIDataManager(), 1);
    // Only the other part was given a manager; this one shows that loading does not hand them out
    // to each part.
    EXPECT_EQ(static_cast<RynkUnitHierarchy*>(backPart)->hasPMIDataManager(), 0);
}

TEST(ReferenceRecords, DamagedReferencesAreRefused)
{
    using namespace rynk_format;
    // A visual entity record body after the node index, with one reference of one link.
    auto body = [](int type, std::uint32_t references, std::int32_t node, std::uint8_t kind)
    {
        Writer w;
        w.u16(static_cast<std::uint16_t>(type));
        w.str(RynkString("n"));
        for (int i = 0; i < 3; ++i)
            w.i32(0);
        w.str(RynkString("t"));
        // The zero is the property count, so the reference data follows with no properties in
        // between.
        w.u32(0);
        w.u8(1);
        w.u32(references);
        w.u32(1);
        w.i32(node);
        w.u8(kind);
        w.str(RynkString("id"));
        w.str(RynkString());
        for (int i = 0; i < 4; ++i)
            w.i32(0);
        return w.bytes();
    };
    auto read = [](const std::string& bytes, std::string& error)
    {
        Reader r(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        std::vector<PendingLink> pending;
        // The 2 is the number of nodes, which makes 0 and 1 the valid indexes: node 1 is accepted
        // below and node 2 is refused.
        RynkPMIEntity* e = readPMIEntity(r, 2, pending, error);
        if (e)
            e->unref();
        // A good read leaves its single link in pending, to be joined to a node later.
        return e != nullptr && pending.size() == 1;
    };
    std::string error;
    // The unchanged record must pass first; only then do the refusals below tell something about
    // the value each case changes.
    EXPECT_TRUE(read(body(93, 1, 1, 0), error)) << error;
    struct Case
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"node beyond the count", body(93, 1, 2, 0)},
        {"negative node", body(93, 1, -2, 0)},
        {"unknown identifier kind", body(93, 1, -1, 9)},
        {"more references than the record holds", body(93, 2, 1, 0)},
        {"a huge reference count", body(93, 0x40000000, 1, 0)},
        {"references on a folder", body(126, 1, 1, 0)},
        {"cut short", body(93, 1, 1, 0).substr(0, 40)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(read(c.bytes, error));
        EXPECT_FALSE(error.empty());
    }
}
