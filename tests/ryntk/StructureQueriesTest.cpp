/*
 * Tests what can be asked of a structure once it is built: its PMI entities among other
 * attributes, the parent of a node held in two files, the text form, the traverser and the
 * reference identifiers. Trees are made in memory, mostly sent through files or text, then queried
 * again. The small helpers at the top attach attributes and boil a node's attribute list down to a
 * string of letters, so that order can be checked in one comparison. The traverser test works
 * through callbacks that log to a global list.
 */
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "../../sdk/ryntk/src/RynkPMIRecords.h"
#include "TestSupport.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkPMIEntity.h"
#include "ryntk/RynkTextForm.h"
#include "ryntk/RynkTraverser.h"

using namespace ryntk_test;

namespace
{
RynkPMIGenericEntity* addPartTransform(RynkHierarchy* node, int id)
{
    // No addAttrib call follows, since createPMI itself places the entity among the attributes of
    // the node it is given.
    auto* e =
        static_cast<RynkPMIGenericEntity*>(RynkEntityFactory::createPMI(RynkTypeId::PMIGenericEntity, node));
    e->setId(id);
    e->setName("pt");
    e->setCadType(60);
    e->setPMIType(276, "Part Transform");
    // The matrix travels as plain text, here with a translation of 5, 6, 7. The last argument is
    // the value type that getAttrProperty hands back.
    e->addAttrProperty("TRANSFORMATION_MATRIX", "1,0,0,0,0,1,0,0,0,0,1,0,5,6,7,1", 6);
    e->addAttrProperty("RelativeTransform", "1", 6);
    e->unref();
    // The pointer is borrowed: after the unref above, the node is what keeps the entity alive.
    return e;
}

void addTransform(RynkHierarchy* node, double tx)
{
    // Only the x translation varies, which is enough to tell two transforms on one node apart.
    const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, tx, 0, 0, 1};
    RynkTransform* t = RynkEntityFactory::createTransform(m);
    node->addAttrib(t);
    t->unref();
}

// Attribute kinds of a node in their order: 'T' transform, 'G' generic PMI, 'F' folder, 'C' container.
std::string attribKinds(RynkHierarchy* node)
{
    std::string kinds;
    int count = 0;
    node->numAttribs(count);
    for (int i = 0; i < count; ++i)
    {
        RynkAttrib* a = nullptr;
        node->getAttrib(i, a);
        // isOfType matches the exact type here: a folder fails the generic test and gets its 'F',
        // although numAttribs with the generic type counts folders as well. With a test that
        // accepts derived types, folders would come out as 'G'.
        kinds += a->isOfType(RynkTypeId::Transform)          ? 'T'
                 : a->isOfType(RynkTypeId::PMIGenericEntity) ? 'G'
                 : a->isOfType(RynkTypeId::PMIFolder)        ? 'F'
                 : a->isOfType(RynkTypeId::PMIContainer)     ? 'C'
                                                             : '?';
    }
    return kinds;
}
} // namespace

TEST(PMIEntities, TravelThroughFilesInTheirOrderAmongTransforms)
{
    TempDir dir;
    Ref<RynkAssembly> top(RynkEntityFactory::createAssembly("Top"));
    RynkPart* part = adopt(top.get(), RynkEntityFactory::createPart("Bolt"));
    part->setFileName("bolt.ryn");
    // The entities are put between transforms on purpose: transform, generic, transform, folder
    // must come back as "TGTF", not grouped by type.
    addTransform(top.get(), 1);
    addPartTransform(top.get(), 12);
    addTransform(top.get(), 2);
    RynkEntityFactory::createPMI(RynkTypeId::PMIFolder, top.get())->unref();
    RynkEntityFactory::createPMI(RynkTypeId::PMIContainer, part)->unref();
    // Type 129 is not one the factory makes. It returns null and adds nothing, so no fifth letter
    // appears after loading.
    EXPECT_EQ(RynkEntityFactory::createPMI(129, top.get()), nullptr);

    std::string error;
    ASSERT_TRUE(RynkFile::write(top.get(), dir.path(), "top.ryn", {}, error)) << error;
    Ref<RynkHierarchy> back(RynkFile::read(dir.file("top.ryn"), error));
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(attribKinds(back.get()), "TGTF");
    int count = 0;
    back->numAttribs(RynkTypeId::PMIGenericEntity, count);
    EXPECT_EQ(count, 2) << "a folder is a PMI entity of type 93 too";

    RynkAttrib* a = nullptr;
    // Index 0 counts only the attributes of this type, folders included. The generic entity was
    // added before the folder, so it comes first and the cast below holds.
    ASSERT_EQ(back->getAttrib(RynkTypeId::PMIGenericEntity, 0, a), 1);
    auto* e = static_cast<RynkPMIGenericEntity*>(a);
    int id = 0, cad = 0, type = 0;
    RynkString name, typeName, value;
    e->getId(id);
    e->getCadType(cad);
    e->getName(name);
    e->getPMIType(type, typeName);
    EXPECT_EQ(id, 12);
    EXPECT_EQ(cad, 60);
    EXPECT_EQ(name.toUtf8(), "pt");
    EXPECT_EQ(type, 276);
    EXPECT_EQ(typeName.toUtf8(), "Part Transform");
    e->numProperties(count);
    ASSERT_EQ(count, 2);
    int valueType = 0;
    ASSERT_EQ(e->getAttrProperty(1, name, value, valueType), 1);
    EXPECT_EQ(name.toUtf8(), "RelativeTransform");
    EXPECT_EQ(value.toUtf8(), "1");
    EXPECT_EQ(valueType, 6);
    // Two properties have indexes 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(e->getAttrProperty(2, name, value, valueType), 0);

    RynkHierarchy* bolt = nullptr;
    back->getChild(0, bolt);
    EXPECT_EQ(attribKinds(bolt), "C") << "the part file keeps its own entities";
}

TEST(RynFiles, ANodeInTwoFilesIsOneNodeWithTheParentItHasInMemory)
{
    TempDir dir;
    Ref<RynkAssembly> top(RynkEntityFactory::createAssembly("Top"));
    RynkAssembly* sub = adopt(top.get(), RynkEntityFactory::createAssembly("Sub"));
    sub->setFileName("sub.ryn");
    RynkPart* bolt = adopt(sub, RynkEntityFactory::createPart("Bolt"));
    // The bolt has no file name of its own, so it belongs in sub.ryn with its parent, yet Top
    // lists it directly too. Sub was its parent first and must be so again after loading.
    top->addChild(bolt);
    std::string error;
    ASSERT_TRUE(RynkFile::write(top.get(), dir.path(), "top.ryn", {}, error)) << error;
    Ref<RynkHierarchy> back(RynkFile::read(dir.file("top.ryn"), error));
    ASSERT_TRUE(back) << error;
    RynkHierarchy* inTop = nullptr;
    RynkHierarchy* subBack = nullptr;
    RynkHierarchy* inSub = nullptr;
    // Sub was added first, so the bolt is child 1 of Top and child 0 of Sub.
    back->getChild(1, inTop);
    back->getChild(0, subBack);
    subBack->getChild(0, inSub);
    EXPECT_EQ(inTop, inSub);
    EXPECT_EQ(inTop->getParent(), subBack);
    EXPECT_EQ(back->getParent(), nullptr);
    // The node comes from the first file that holds it.
    RynkString location;
    ASSERT_EQ(static_cast<RynkPart*>(inTop)->getFileLocation(location), 1);
    EXPECT_EQ(location.toUtf8(), dir.file("sub.ryn"));
    EXPECT_EQ(static_cast<RynkPart*>(bolt)->getFileLocation(location), 0) << "made in memory";
}

TEST(PMIEntities, TextFormDescribesThemAndReadsThemBack)
{
    // Spelled exactly as dump prints it, because the output is compared with this text as a whole.
    // Each pmiattr line belongs to the pmi line above it. The matrix value of four numbers shows
    // that values are kept as text and not checked as matrices.
    const std::string text = "assembly \"Top\"\n"
                             "  pmi generic name=\"pt\" id=12 cad=60 type=276 typename=\"Part Transform\"\n"
                             "  pmiattr \"TRANSFORMATION_MATRIX\" \"1,0,0,0\" 6\n"
                             "  pmiattr \"RelativeTransform\" \"1\" 6\n"
                             "  transform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n"
                             "  pmi folder id=3 cad=0 type=0\n";
    std::istringstream in(text);
    std::string error;
    Ref<RynkHierarchy> top(RynkTextForm::make(in, error));
    ASSERT_TRUE(top) << error;
    EXPECT_EQ(attribKinds(top.get()), "GTF");
    std::ostringstream out;
    RynkTextForm::dump(top.get(), out);
    EXPECT_EQ(out.str(), text);

    // Each text has a good first line and one fault on the second: an attribute with no entity
    // before it, an unknown kind of entity, an unknown field. The message has to name that line.
    for (const char* bad : {"assembly \"T\"\n  pmiattr \"a\" \"b\" 1\n", "assembly \"T\"\n  pmi notes\n",
                            "assembly \"T\"\n  pmi generic colour=2\n"})
    {
        std::istringstream badIn(bad);
        Ref<RynkHierarchy> none(RynkTextForm::make(badIn, error));
        EXPECT_FALSE(none) << bad;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
}

TEST(PMIEntities, DamagedRecordsAreRefused)
{
    using namespace rynk_format;
    auto body = [](int type, std::uint32_t count)
    {
        Writer w;
        w.u16(static_cast<std::uint16_t>(type));
        w.str(RynkString("n"));
        for (int i = 0; i < 3; ++i)
            w.i32(0);
        w.str(RynkString("t"));
        // The count is whatever the caller claims, while exactly one property is written after it.
        // Only a count of 1 agrees with the bytes.
        w.u32(count);
        w.str(RynkString("k"));
        w.str(RynkString("v"));
        w.i32(6);
        return w.bytes();
    };
    auto read = [](const std::string& bytes, std::string& error)
    {
        Reader r(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        std::vector<PendingLink> pending;
        RynkPMIEntity* e = readPMIEntity(r, 1, pending, error);
        // The reader hands over a reference, which is dropped here since only success matters.
        if (e)
            e->unref();
        return e != nullptr;
    };
    std::string error;
    EXPECT_TRUE(read(body(93, 1), error)) << error;
    // Claims 1073741824 properties while the bytes hold one.
    EXPECT_FALSE(read(body(93, 0x40000000), error));
    EXPECT_NE(error.find("damaged"), std::string::npos);
    EXPECT_FALSE(read(body(93, 2), error)) << "one property short";
    // The same type number that createPMI turns down above; the message must name it.
    EXPECT_FALSE(read(body(129, 1), error));
    EXPECT_NE(error.find("unknown type 129"), std::string::npos);
    EXPECT_FALSE(read(body(93, 1).substr(0, 9), error));
}

namespace
{
// The callbacks are plain functions, so they share this list. It has to be cleared between walks,
// or the entries of the earlier one stay in front.
std::vector<std::string> g_visits;

std::string nameOf(RynkHierarchy* node)
{
    RynkString name;
    node->getName(name);
    return name.toUtf8();
}
int pre(RynkHierarchy* node, void*)
{
    g_visits.push_back("<" + nameOf(node));
    // A result of 0 skips what lies below the node, not the node itself: "Pruned" still gets its
    // post-action, while "Hidden" never shows up in the list.
    return nameOf(node) != "Pruned";
}
int post(RynkHierarchy* node, void*)
{
    g_visits.push_back(">" + nameOf(node));
    // A result of 0 here ends the whole walk and makes traverse return 0.
    return nameOf(node) != "Stop";
}
} // namespace

TEST(Traverser, VisitsChildrenAndPlacedNodesPrunesAndStops)
{
    Ref<RynkAssembly> top(RynkEntityFactory::createAssembly("Top"));
    RynkAssembly* pruned = adopt(top.get(), RynkEntityFactory::createAssembly("Pruned"));
    adopt(pruned, RynkEntityFactory::createPart("Hidden"));
    RynkPart* shared = adopt(top.get(), RynkEntityFactory::createPart("Shared"));
    RynkInstance* instance = adopt(top.get(), RynkEntityFactory::createInstance(shared));
    instance->setName("Inst");
    Ref<RynkTraverser> traverser(RynkEntityFactory::createTraverser());
    traverser->setPreActionCallback(pre);
    traverser->setPostActionCallback(post);

    EXPECT_EQ(traverser->traverse(top.get()), 1);
    // An instance is walked like a parent of the node it places, so "Shared" appears twice, once
    // as a child of Top and once inside "Inst".
    const std::vector<std::string> expected = {"<Top",  "<Pruned", ">Pruned", "<Shared", ">Shared",
                                               "<Inst", "<Shared", ">Shared", ">Inst",   ">Top"};
    EXPECT_EQ(g_visits, expected);

    g_visits.clear();
    // The renamed part is reached as a child of Top before the instance is, so the walk stops
    // there and ">Top" is never logged.
    shared->setName("Stop");
    EXPECT_EQ(traverser->traverse(top.get()), 0);
    EXPECT_EQ(g_visits.back(), ">Stop") << "the walk ends at the first post-action of 0";
    EXPECT_EQ(traverser->traverse(nullptr), 0);
}

TEST(ReferenceIds, LabelsAndHiddenIdentifiersByKind)
{
    Ref<RynkAssembly> top(RynkEntityFactory::createAssembly("Top", 2, 7));
    RynkPart* part = adopt(top.get(), RynkEntityFactory::createPart("Bolt", 0, 3));
    part->setHiddenIdentifier(1, "uid-1");
    part->setHiddenIdentifier(6, "clone");
    RynkInstance* instance = adopt(top.get(), RynkEntityFactory::createInstance(part, 4));
    // Kind 5 is the label built from name, kind, version and id. The instance has no name of its
    // own and takes that of the placed part, but with its own id 4. Kinds 1 and 6 return what was
    // stored above; 2 was never set, and 0 and 9 give nothing.
    struct Case
    {
        RynkHierarchy* node;
        int kind;
        const char* id; // null: none
    } cases[] = {
        {top.get(), 5, "Top.asm;2;7:"},
        {part, 5, "Bolt.part;0;3:"},
        {instance, 5, "Bolt.part;0;4:"},
        {part, 1, "uid-1"},
        {part, 6, "clone"},
        {part, 2, nullptr},
        {part, 0, nullptr},
        {part, 9, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.kind));
        // The starting text shows that a call which finds no identifier leaves the string as it
        // was.
        RynkString id("untouched");
        EXPECT_EQ(c.node->getReferenceId(c.kind, id) != 0, c.id != nullptr);
        EXPECT_EQ(id.toUtf8(), c.id ? c.id : "untouched");
    }
}
