/*
 * Reads whole hierarchies, usually built in memory, and checks the views, instances, transforms
 * and file references of the resulting document. ReadRun turns the settings into options, runs the
 * reader and holds the document, while the hierarchy stays with the test, which drops its own
 * reference at the end. Document and reader point into the hierarchy, so the test must keep it
 * alive, or leave that to the keep-alive list, until the ReadRun is gone. Large shared structures,
 * failing allocations and malformed nodes check that a Read ends within bounds and leaves no
 * half-made results.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "../../sdk/ryntk/src/RynkNodeAccess.h"
#include "common/EntityKeepAliveList.h"
#include "config/ConfigOption.h"
#include "config/OptionSchema.h"
#include "messages/MessageLog.h"
#include "reader/RYNReaderInternal.h"
#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel/Allocator.h"
#include "varnel/Xml.h"
#include "varnel60/Schema.h"

#include "support/DocumentSummary.h"

using namespace rynadapter;
using varnel_api::Result;
using varnel_api::String;
using namespace document_summary;

namespace
{
// The parent takes its own reference and the creator's is dropped, so the returned pointer is
// valid only as long as the parent keeps the child. The type of the child is preserved so that
// callers can go on setting it up.
template <typename T> T* Adopt(RynkHierarchy* parent, T* child)
{
    parent->addChild(child);
    child->unref();
    return child;
}

// The translation sits in elements 12 to 14 of the matrix, and only x is used. The number is in
// the units of the place the node is put in, so 10 can mean 10 mm or 10 inches.
void Place(RynkHierarchy* node, double tx)
{
    const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, tx, 0, 0, 1};
    RynkTransform* t = RynkEntityFactory::createTransform(m);
    node->addAttrib(t);
    t->unref();
}

int Count(RynkHierarchy* node, int type)
{
    int count = 0;
    node->numAttribs(type, count);
    return count;
}

// One Read of a hierarchy with the settings given; the document and what the Read kept alive go with it.
struct ReadRun
{
    varnel_api::Configuration config;
    ConfigOptionList options;
    std::ostringstream logText;
    RYNMessageLog log{&logText};
    // Declared after the options and the log it points to, so that it is destroyed before them.
    std::unique_ptr<RYNReaderInternal> reader;
    RynkHierarchy* root;
    varnel60::Document* document = nullptr;
    Result result;

    // With read set to false the reader is ready but has not run, which lets a test change its
    // fields first or call single steps by hand. With own set, the reader may take attributes out
    // of the hierarchy instead of leaving it as it was.
    ReadRun(RynkHierarchy* hierarchy, std::vector<std::pair<const char*, const char*>> settings = {},
            bool own = false, bool read = true)
        : root(hierarchy)
    {
        for (const auto& [key, value] : settings)
            config.Set(String(key), String(value));
        // The options are built from the configuration, so the settings have to be in it by now.
        BuildConfigOptions(options, &config);
        reader = std::make_unique<RYNReaderInternal>(&options, &log);
        reader->OwnHierarchy = own;
        if (read)
            reader->Read(result, root, root, &document);
    }
    // The document refers to toolkit nodes by pointer and goes first. The root is then released
    // once for each entry it has in the global keep-alive list; an entry left behind would keep it
    // alive into later tests.
    ~ReadRun()
    {
        delete document;
        while (EntityKeepAliveList.IndexOf(root) >= 0)
            ReleaseEntity(root);
    }
    // An empty string stands for no document, so tests that compare two results also have to check
    // that the text is not empty.
    std::string Xml() const { return document ? NormalisedXml(*document) : ""; }
};

// top.ryn: Top (mm) { Sub (inches, top/sub.ryn, at 100) { Nut (mm, top/sub/nut.ryn), Bolt (at 10) },
// Bolt again, an instance of Sub at 200 }; Bolt carries a PMI entity.
RynkAssembly* ThreeLevels()
{
    // The creator's reference to Top passes to the caller, who has to unref it.
    RynkAssembly* top = RynkEntityFactory::createAssembly("Top");
    top->setUnits(RynkUnitsMillimeters);
    top->setFileName("top.ryn");
    RynkAssembly* sub = Adopt(top, RynkEntityFactory::createAssembly("Sub"));
    sub->setUnits(RynkUnitsInches);
    sub->setFileName("top/sub.ryn");
    Place(sub, 100);
    RynkPart* nut = Adopt(sub, RynkEntityFactory::createPart("Nut"));
    nut->setUnits(RynkUnitsMillimeters);
    nut->setFileName("top/sub/nut.ryn");
    // Bolt gets no units on purpose: it takes those of whichever assembly places it.
    RynkPart* bolt = Adopt(sub, RynkEntityFactory::createPart("Bolt"));
    Place(bolt, 10);
    // The factory attaches the entity to the part passed in, so the returned reference can be
    // dropped at once.
    RynkEntityFactory::createPMI(RynkTypeId::PMIGenericEntity, bolt)->unref();
    // A second parent for the same node, not a copy: its placement of 10 applies in both places.
    top->addChild(bolt);
    // The instance has a transform of its own, so this place of Sub is at 200, not at Sub's 100.
    RynkInstance* again = Adopt(top, RynkEntityFactory::createInstance(sub));
    Place(again, 200);
    return top;
}
} // namespace

TEST(ProductStructure, ThreeLevelsWithSharedPartsBecomeViewsAndInstances)
{
    RynkAssembly* top = ThreeLevels();
    ReadRun run(top);
    ASSERT_TRUE(run.result.Ok());
    ASSERT_NE(run.document, nullptr);
    // A place in other units converts the node again, with an instance of its own placed in those units
    // (Bolt at 10 is 10 mm in Top, 10 inches in Sub). A part without units takes its assembly's, not
    // those of the sibling before it.
    const std::vector<std::string> expected = {
        "Top asm millimeters [top] Sub@0.1 Bolt@0.01 Sub@0.2",
        "Sub asm inches [top/sub] Nut Bolt@0.254",
        "Nut solid millimeters [top/sub/nut|top/]",
        "Bolt solid inches []",
        "Bolt solid millimeters []",
    };
    EXPECT_EQ(Describe(run.document), expected);

    varnel60::InstanceGraph* graph = run.document->GetProductDef(0)->GetInstanceGraph(0);
    EXPECT_EQ(run.document->GetProductDef(0)->GetName(), String("Top"));
    ASSERT_EQ(graph->NumberOfRootRefs(), 1u);
    EXPECT_EQ(ViewName(varnel60::Instance::Cast(graph->ResolveRootRef(0))->ResolvePartURI()), String("Top"));
    // One for the root, three in Top (Sub twice, Bolt) and two in Sub (Nut, Bolt).
    EXPECT_EQ(graph->NumberOfInstances(), 6u);
    // One unit transform per unit code: millimetres and inches.
    ASSERT_EQ(graph->NumberOfTransforms(), 2u);
    varnel_api::Array<double> m;
    // Millimetres come first because Top is converted first, so index 1 holds the inch transform
    // with its scale of 0.0254.
    graph->GetTransform(1)->GetContent(m);
    EXPECT_EQ(m[0], 0.0254);
    // The first view names the file the document came from.
    varnel60::ProductRevisionView* first = graph->GetPart(0);
    ASSERT_EQ(first->NumberOfAssociatedDataSets(), 1u);
    EXPECT_EQ(first->GetAssociatedDataSet(0)->GetRole(), String("source"));
    auto* dataSet = varnel60::DataSet::Cast(first->GetAssociatedDataSet(0)->ResolveDataSetURI());
    ASSERT_NE(dataSet, nullptr);
    auto* file = varnel60::ExternalFile::Cast(dataSet->ResolveMemberURI(0));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetFormat(), String("RYN"));
    EXPECT_EQ(file->GetLocationURI().GetPointer(), top);
    EXPECT_EQ(file->GetLocationURI().GetType(), String("RYN"));
    EXPECT_GE(EntityKeepAliveList.IndexOf(top), 0) << "the document refers to the toolkit root";
    // Every node is in the reference map by its label.
    const RynkReferenceMap* map = run.reader->References();
    ASSERT_NE(map, nullptr);
    // The label is made of name, kind and id; the id is 0 because none was set.
    EXPECT_NE(map->find(RynkString("Nut.part;0;0:")), nullptr);
    // The destructor of run still looks up the root after this, which relies on the keep-alive
    // entry made by the Read.
    top->unref();
}

// Each level holds the next one twice: 2^40 paths to the leaf over 41 nodes.
TEST(ProductStructure, ASharedNodeIsConvertedOnceAndPlacedByReference)
{
    // Large enough that a walk over every path would not finish, while a walk over the nodes has
    // only 41 steps.
    constexpr int kLevels = 40;
    RynkAssembly* top = RynkEntityFactory::createAssembly("L0");
    top->setId(1);
    RynkAssembly* level = top;
    for (int i = 1; i <= kLevels; ++i)
    {
        const std::string name = "L" + std::to_string(i);
        RynkHierarchy* next = i < kLevels ? static_cast<RynkHierarchy*>(RynkEntityFactory::createAssembly(name.c_str()))
                                          : RynkEntityFactory::createPart(name.c_str());
        next->setId(i + 1);
        Place(next, i);
        // The same node is added twice, so the level has two places that share one placement.
        level->addChild(next);
        level->addChild(next);
        next->unref();
        if (i < kLevels)
            level = static_cast<RynkAssembly*>(next);
    }
    ReadRun run(top);
    ASSERT_TRUE(run.result.Ok());
    ASSERT_NE(run.document, nullptr);
    varnel60::InstanceGraph* graph = run.document->GetProductDef(0)->GetInstanceGraph(0);
    EXPECT_EQ(graph->NumberOfParts(), std::size_t{kLevels + 1});
    // One instance for the root and one for each of the 40 shared nodes: both places of a node
    // refer to the same instance, as the repeated "L1@1 L1@1" below shows.
    EXPECT_EQ(graph->NumberOfInstances(), std::size_t{kLevels + 1});
    const std::vector<std::string> lines = Describe(run.document);
    ASSERT_EQ(lines.size(), std::size_t{kLevels + 1});
    EXPECT_EQ(lines[0], "L0 asm meters [] L1@1 L1@1");
    EXPECT_EQ(lines[1], "L1 asm meters [] L2@2 L2@2");
    EXPECT_EQ(lines[kLevels], "L40 solid meters []");
    top->unref();
}

// Two assemblies a level, in files of directories a/ and b/, each holding both of the next level: a file
// context per path to a node, 2^k of them at level k.
TEST(ProductStructure, FileContextsPerPathAreBoundedWithAWarning)
{
    constexpr int kLevels = 12;
    RynkAssembly* top = RynkEntityFactory::createAssembly("Top");
    std::vector<RynkHierarchy*> above{top};
    for (int k = 1; k <= kLevels; ++k)
    {
        std::vector<RynkHierarchy*> level;
        for (const std::string directory : {"a", "b"})
        {
            const std::string name = directory + std::to_string(k);
            RynkHierarchy* node = k < kLevels ? static_cast<RynkHierarchy*>(RynkEntityFactory::createAssembly(name.c_str()))
                                              : RynkEntityFactory::createPart(name.c_str());
            node->setFileName((directory + "/" + name + ".ryn").c_str());
            // Both nodes of a level go under both nodes above, so the number of paths doubles with
            // each level.
            for (RynkHierarchy* parent : above)
                parent->addChild(node);
            node->unref();
            level.push_back(node);
        }
        above = level;
    }
    const auto views = [](const ReadRun& run)
    { return run.document->GetProductDef(0)->GetInstanceGraph(0)->NumberOfParts(); };
    {
        // Within the bound each context has its views: a/ and b/ at level 1, then twice as many a level.
        ReadRun run(top);
        ASSERT_TRUE(run.result.Ok());
        // Level k has 2^k views, and Top adds one: 1 + 2 + 4 + ... + 4096 = 2^13 - 1 = 8191.
        EXPECT_EQ(views(run), (std::size_t{1} << (kLevels + 1)) - 1);
        EXPECT_EQ(run.result.NumberOfErrors(), 0u);
    }
    {
        ReadRun run(top, {}, false, false);
        // The bound has to be lowered before the Read, hence the ReadRun that does not read by
        // itself.
        run.reader->MaxContextConversions = 100;
        run.reader->Read(run.result, top, top, &run.document);
        ASSERT_TRUE(run.result.Ok());
        ASSERT_NE(run.document, nullptr);
        // There are 25 nodes, each with a first view, and about 100 repeated conversions on top;
        // 200 leaves room for both and is still far below 8191.
        EXPECT_LT(views(run), 200u);
        // Reaching the bound is reported once, not for each place after it, and as a warning: the
        // Read still succeeds.
        ASSERT_EQ(run.result.NumberOfErrors(), 1u);
        EXPECT_EQ(run.result.GetError(0).severity, 2);
        EXPECT_EQ(run.result.GetError(0).text,
                  String("Shared nodes are converted again in more than 100 file contexts: later places reuse the node's "
                         "first view and its \"RynFileContext\""));
        // Every view still places both nodes of the level below.
        for (varnel60::ProductRevisionView* view : run.document->GetProductDef(0)->GetInstanceGraph(0)->GetParts())
            EXPECT_EQ(view->NumberOfInstanceRefs(), view->GetType() == varnel60::ePartTypeAssembly ? 2u : 0u);
    }
    top->unref();
}

// Compares the documents as text and counts the attributes on the nodes, so both a reader that
// strips a hierarchy it does not own and one that depends on leftovers of an earlier Read would
// show.
TEST(ProductStructure, TwoReadsOfOneHierarchyGiveTheSameDocumentAndLeaveItAsItWas)
{
    RynkAssembly* top = ThreeLevels();
    const std::vector<std::pair<const char*, const char*>> pmi = {
        {"adapters/RYN/general/PMIOption", "PART_AND_ASM"}};
    std::string first, second, own;
    {
        ReadRun run(top, pmi);
        first = run.Xml();
    }
    {
        ReadRun run(top, pmi);
        second = run.Xml();
    }
    // Two failed Reads would both give empty text and compare equal; this rules that out.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    RynkHierarchy* sub = nullptr;
    RynkHierarchy* bolt = nullptr;
    top->getChild(0, sub);
    sub->getChild(1, bolt);
    EXPECT_EQ(Count(sub, RynkTransform::classTypeID), 1);
    EXPECT_EQ(Count(bolt, RynkTransform::classTypeID), 1);
    EXPECT_EQ(Count(bolt, RynkPMIGenericEntity::classTypeID), 1);

    // A hierarchy the Read loaded itself loses what was taken, and the document is the same.
    {
        // This Read has to be the last, since it removes the placements and the PMI that the other
        // two need.
        ReadRun run(top, pmi, true);
        own = run.Xml();
    }
    EXPECT_EQ(own, first);
    EXPECT_EQ(Count(bolt, RynkTransform::classTypeID), 0);
    EXPECT_EQ(Count(bolt, RynkPMIGenericEntity::classTypeID), 0);
    top->unref();
}

// Lets the first allocation fail, then the second and so on, until a Read gets through without
// reaching the failure. Each failed Read must neither crash nor change the hierarchy.
TEST(ProductStructure, AnAllocationThatFailsAnywhereEndsTheReadCleanly)
{
    RynkAssembly* top = ThreeLevels();
    for (int skip = 0;; ++skip)
    {
        // Ends the test if the failure is still being reached after 5000 rounds, as the loop has
        // no other limit.
        ASSERT_LT(skip, 5000);
        // Set before the ReadRun is built, so allocations made for its configuration and options
        // count as well.
        varnel_api::Allocator::FailAfter(skip);
        bool reached = false;
        {
            ReadRun run(top, {{"adapters/RYN/general/PMIOption", "PART_AND_ASM"}});
            // Has to be asked before the next line: a failure still pending means that the Read
            // needed no more than skip allocations, and switching it off would lose that answer.
            reached = !varnel_api::Allocator::FailurePending();
            // Switched off here because writing the document below may allocate too, and must not
            // hit the failure.
            varnel_api::Allocator::FailAfter(-1);
            // A document that comes back is whole enough to be written.
            if (run.document)
            {
                EXPECT_FALSE(run.Xml().empty());
            }
        }
        if (!reached)
        {
            // Guards against a loop that ends early because the failing allocator was not in
            // effect.
            EXPECT_GT(skip, 50) << "a Read of three levels allocates more than that";
            break; // the whole Read took fewer allocations
        }
    }
    // The hierarchy is as it was.
    RynkHierarchy* sub = nullptr;
    top->getChild(0, sub);
    int count = 0;
    sub->numAttribs(RynkTransform::classTypeID, count);
    EXPECT_EQ(count, 1);
    top->unref();
}

// Files place a shared node through instances alone (an instance may place an instance), or through one
// before the node comes as a child: the node is converted where it is first placed.
TEST(ProductStructure, ANodeFirstPlacedByAnInstanceIsConvertedThere)
{
    struct Case
    {
        const char* name;
        bool childAfter; // the part also comes as a child of Top, after the instance
        bool inSub;      // the instance places an assembly Sub that holds the part
        bool chained;    // the second instance places the first
        std::vector<std::string> expected;
    } cases[] = {
        {"instances alone", false, false, false, {"Top asm meters [] P@1 P@2", "P solid meters []"}},
        {"a child after the instance", true, false, false, {"Top asm meters [] P@1 P@2 P", "P solid meters []"}},
        {"an assembly placed by instances", false, true, false,
         {"Top asm meters [] Sub@1 Sub@2", "Sub asm meters [] P", "P solid meters []"}},
        {"an instance of an instance", false, false, true, {"Top asm meters [] P@1 P@2", "P solid meters []"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RynkAssembly* top = RynkEntityFactory::createAssembly("Top");
        RynkPart* part = RynkEntityFactory::createPart("P");
        RynkHierarchy* placed = part;
        if (c.inSub)
        {
            RynkAssembly* sub = RynkEntityFactory::createAssembly("Sub");
            sub->addChild(part);
            // Sub holds the part now. From here placed carries the one reference left to the test,
            // whether it is the part or Sub, and it is released once below.
            part->unref();
            placed = sub;
        }
        RynkInstance* first = Adopt(top, RynkEntityFactory::createInstance(placed));
        Place(first, 1);
        // In the chained case this instance places the first instance, not the part. The result is
        // still P@2: its own placement counts and is not added to the first one's 1, which would
        // give 3.
        Place(Adopt(top, RynkEntityFactory::createInstance(c.chained ? first : placed)), 2);
        if (c.childAfter)
            top->addChild(placed);
        placed->unref();
        {
            ReadRun run(top);
            EXPECT_TRUE(run.result.Ok()) << run.logText.str();
            ASSERT_NE(run.document, nullptr);
            EXPECT_EQ(Describe(run.document), c.expected);
        }
        top->unref();
    }
    // An instance that places nothing still has no view to give.
    RynkAssembly* top = RynkEntityFactory::createAssembly("Top");
    Adopt(top, RynkNodeAccess::unplacedInstance());
    {
        ReadRun run(top);
        EXPECT_FALSE(run.result.Ok());
        // The failure must reach both the result and the log, and no partly built document may
        // come back.
        ASSERT_GE(run.result.NumberOfErrors(), 1u);
        EXPECT_EQ(run.result.GetError(0).code, 5);
        EXPECT_NE(run.logText.str().find("Part Lookup Failed"), std::string::npos);
        EXPECT_EQ(run.document, nullptr);
    }
    top->unref();
}

TEST(ProductStructure, APlacementThatIsNotFiniteFailsTheReadWithTheNodesName)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        // Index into the 16 numbers of the matrix: 5 is on the diagonal of the rotation, 12 is the
        // x translation and 15 the last element.
        int element;
        double value;
    } cases[] = {{"not a number in the rotation", 5, nan}, {"infinity in the translation", 12, inf},
                 {"minus infinity in the last row", 15, -inf}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RynkAssembly* top = RynkEntityFactory::createAssembly("Top");
        RynkPart* part = Adopt(top, RynkEntityFactory::createPart("Bad"));
        double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        m[c.element] = c.value;
        RynkTransform* t = RynkEntityFactory::createTransform(m);
        part->addAttrib(t);
        t->unref();
        {
            ReadRun run(top);
            EXPECT_FALSE(run.result.Ok());
            ASSERT_GE(run.result.NumberOfErrors(), 1u);
            // Takes the last error, since others may come before it. Its severity is 3, one above
            // that of the file context warning, with which a Read still succeeds.
            const varnel_api::Error& error = run.result.GetError(run.result.NumberOfErrors() - 1);
            EXPECT_EQ(error.severity, 3);
            EXPECT_EQ(error.text, String("The placement of \"Bad\" holds a number that is not finite"));
        }
        top->unref();
    }
}

TEST(ProductStructure, AnInstanceOfItsOwnAssemblyEndsTheWalk)
{
    // Files cannot hold this, a hierarchy built in memory can.
    RynkAssembly* top = RynkEntityFactory::createAssembly("Top");
    RynkAssembly* sub = Adopt(top, RynkEntityFactory::createAssembly("Sub"));
    // Closes the loop: Top holds Sub, Sub holds the instance, and the instance places Top.
    Adopt(sub, RynkEntityFactory::createInstance(top));
    {
        ReadRun run(top);
        // The result of the Read is left open here. What counts is that it returns at all and that
        // Sub was entered in the map.
        const RynkReferenceMap* map = run.reader->References();
        ASSERT_NE(map, nullptr);
        EXPECT_NE(map->find(RynkString("Sub.asm;0;0:")), nullptr);
    }
    RynkHierarchy* instance = nullptr;
    sub->getChild(0, instance);
    // Undo the reference cycle so the test leaks nothing.
    RynkNodeAccess::unplace(static_cast<RynkInstance*>(instance))->unref();
    top->unref();
}

TEST(ProductStructure, FileRepresentationsReferToTheNodesFiles)
{
    // An array rather than a pointer to a literal, because mkdtemp writes the final name over the
    // X characters.
    char pattern[] = "/tmp/ryn-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    {
        RynkAssembly* top = RynkEntityFactory::createAssembly("Top");
        RynkAssembly* sub = Adopt(top, RynkEntityFactory::createAssembly("Sub"));
        // With a file name of its own Sub is stored in sub.ryn. Pin has none and is stored inside
        // that file, which is why its reference below ends in sub.ryn too.
        sub->setFileName("sub.ryn");
        Adopt(sub, RynkEntityFactory::createPart("Pin"));
        std::string error;
        ASSERT_TRUE(RynkFile::write(top, dir, "top.ryn", {}, error)) << error;
        top->unref();
    }
    std::string error;
    RynkHierarchy* top = RynkFile::read(dir + "/top.ryn", error);
    ASSERT_NE(top, nullptr) << error;
    {
        ReadRun run(top, {{"adapters/RYN/import/IncludeRepresentations", "FILE"}});
        ASSERT_TRUE(run.result.Ok());
        varnel60::InstanceGraph* graph = run.document->GetProductDef(0)->GetInstanceGraph(0);
        ASSERT_EQ(graph->NumberOfParts(), 3u);
        // Returns an empty text unless the view has exactly one representation, so a missing one
        // and a surplus one both fail the comparisons for Sub and Pin.
        auto uri = [](varnel60::ProductRevisionView* view)
        {
            String text;
            if (view->NumberOfRepresentations() == 1)
                view->GetRepresentation(0)->GetExternalRefURI(text);
            return text.ToUTF8();
        };
        EXPECT_EQ(uri(graph->GetPart(0)), "") << "the root has no parent";
        EXPECT_EQ(uri(graph->GetPart(1)), "sub.ryn");
        EXPECT_EQ(uri(graph->GetPart(2)), dir + "/sub.ryn")
            << "a part without a file of its own: where it was read";
        EXPECT_EQ(graph->GetPart(0)->NumberOfAssociatedDataSets(), 0u);
    }
    top->unref();
    std::system(("rm -rf '" + dir + "'").c_str());
}

// Calls ConvertMimicNode directly, first with a node the reader does not know and then with the
// same node made known, to show that the failed call leaves nothing in the way of the second.
TEST(ProductStructure, AMimicNodeWithoutAViewLeavesNoInstanceBehind)
{
    RynkAssembly* top = RynkEntityFactory::createAssembly("Top");
    RynkAssembly* sub = Adopt(top, RynkEntityFactory::createAssembly("Sub"));
    sub->setId(4);
    ReadRun run(top, {}, false, false);
    varnel60::InstanceGraph graph;
    // Read does not run here, so the graph that receives the instances has to be supplied by hand.
    run.reader->InstanceGraph = &graph;
    // Sub was never entered in the source node map: its view cannot be made.
    varnel60::ProductInstance* instance = nullptr;
    Result result;
    run.reader->ConvertMimicNode(result, sub, instance);
    EXPECT_FALSE(result.Ok());
    // After the failure there is no trace in any of the places an instance is recorded: the output
    // pointer, the graph, the instance map and the view lookup.
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(graph.NumberOfInstances(), 0u);
    EXPECT_EQ(run.reader->NodeInstanceMap.Find(sub), nullptr);
    EXPECT_EQ(run.reader->FindProductRevisionView(sub), nullptr);

    // With the node known, the instance stays and refers to the file by a representation.
    run.reader->SourceNodeMap.Add(sub, sub);
    run.reader->BasePath = String("/models/");
    sub->setFileName("sub.ryn");
    // A fresh result, since the first one still holds its failure and would not report Ok.
    Result made;
    run.reader->ConvertMimicNode(made, sub, instance);
    ASSERT_TRUE(made.Ok());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(*run.reader->NodeInstanceMap.Find(sub), instance);
    auto* view = varnel60::ProductRevisionView::Cast(instance->ResolvePartURI());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->NumberOfRepresentations(), 1u);
    EXPECT_EQ(view->GetRepresentation(0)->GetName(), String("RynkAssembly"));
    String uri;
    view->GetRepresentation(0)->GetExternalRefURI(uri);
    // The file name of the node is appended to the base path: "/models/" and "sub.ryn".
    EXPECT_EQ(uri, String("/models/sub.ryn"));
    top->unref();
}

// What a node's PMI reports reaches the request once, however many annotations follow it (each used to
// add everything the node had reported so far again, doubling it).
TEST(ProductStructure, AWarningOfANodesPMIReachesTheResultOnce)
{
    RynkAssembly* top = RynkEntityFactory::createAssembly("Top");
    RynkPart* part = Adopt(top, RynkEntityFactory::createPart("Plate"));
    // The generic entity comes first, so that the warning it causes is already there when the four
    // notes after it are converted.
    RynkEntityFactory::createPMI(RynkTypeId::PMIGenericEntity, part)->unref();
    for (int i = 0; i < 4; ++i)
        RynkEntityFactory::createPMI(RynkPMINote::classTypeID, part)->unref();
    {
        ReadRun run(top, {{"adapters/RYN/general/PMIOption", "PART_ONLY"}});
        EXPECT_TRUE(run.result.Ok());
        ASSERT_EQ(run.result.NumberOfErrors(), 1u);
        EXPECT_NE(run.result.GetError(0).text.ToUTF8().find("unknown type"), std::string::npos);
    }
    top->unref();
}

// Sub-node assemblies, each level holding the next twice, taken whole by reference: 2^40 paths.
TEST(ProductStructure, ASharedSubtreeTakenByReferenceIsRegisteredOncePerNode)
{
    constexpr int kLevels = 40;
    RynkAssembly* top = RynkEntityFactory::createAssembly("Top");
    RynkHierarchy* level = top;
    for (int i = 1; i <= kLevels; ++i)
    {
        // The assemblies share one name and have no ids, so their labels are alike and cannot
        // serve to tell the nodes apart.
        RynkHierarchy* next = i < kLevels ? static_cast<RynkHierarchy*>(RynkEntityFactory::createAssembly("a"))
                                          : RynkEntityFactory::createPart("p");
        // Marks the node as a sub-node; with SubNodeHierarchy set to DISCARD such children become
        // part of their parent and get no instances.
        RynkProperty* p = RynkEntityFactory::createProperty("SUBNODE", RynkString("1"), 1, 1);
        next->addProperty(p);
        p->unref();
        level->addChild(next);
        level->addChild(next);
        next->unref();
        level = next;
    }
    {
        ReadRun run(top, {{"adapters/RYN/import/SubNodeHierarchy", "DISCARD"},
                          {"adapters/RYN/import/IncludeRepresentations", "PART"}});
        ASSERT_TRUE(run.result.Ok());
        varnel60::ProductRevisionView* view = run.document->GetProductDef(0)->GetInstanceGraph(0)->GetPart(0);
        EXPECT_EQ(view->NumberOfInstanceRefs(), 0u);
        // Top stands for everything below it with a single representation, and the Read has to get
        // there without following each path.
        EXPECT_EQ(view->NumberOfRepresentations(), 1u);
    }
    top->unref();
}

TEST(ProductStructure, SubNodeAndHiddenChildrenGetNoInstance)
{
    // Each case builds its hierarchy anew, because an owned Read may take the file names off the
    // nodes.
    auto build = []()
    {
        RynkAssembly* top = RynkEntityFactory::createAssembly("Top");
        for (const char* name : {"A", "B"})
        {
            RynkPart* part = Adopt(top, RynkEntityFactory::createPart(name));
            part->setFileName((std::string(name) + ".ryn").c_str());
            RynkProperty* p = RynkEntityFactory::createProperty("SUBNODE", RynkString("1"), 1, 1);
            part->addProperty(p);
            p->unref();
        }
        return top;
    };
    struct Case
    {
        const char* treatment;
        const char* representations;
        bool own;
        int instances;
        // Expected kind of the view of Top: once all its children are discarded it has no
        // instances left and counts as a solid.
        const char* topType;
        // Only the owned Read removes the file names of the children; the same settings on a
        // hierarchy of the caller's must leave them.
        bool fileNamesKept;
    } cases[] = {
        {"RETAIN", "ALL", false, 2, "asm", true},
        {"DISCARD_IF_ALL", "ALL", false, 0, "solid", true},
        {"DISCARD_IF_ALL", "PART", false, 0, "solid", true},
        {"DISCARD_IF_ALL", "PART", true, 0, "solid", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.treatment) + " " + c.representations + (c.own ? " own" : ""));
        RynkAssembly* top = build();
        {
            ReadRun run(top,
                        {{"adapters/RYN/import/SubNodeHierarchy", c.treatment},
                         {"adapters/RYN/import/IncludeRepresentations", c.representations}},
                        c.own);
            ASSERT_TRUE(run.result.Ok());
            varnel60::ProductRevisionView* view =
                run.document->GetProductDef(0)->GetInstanceGraph(0)->GetPart(0);
            EXPECT_EQ(view->NumberOfInstanceRefs(), static_cast<std::size_t>(c.instances));
            EXPECT_EQ(view->GetType() == varnel60::ePartTypeAssembly ? "asm" : "solid",
                      std::string(c.topType));
            RynkHierarchy* a = nullptr;
            top->getChild(0, a);
            RynkString name;
            // getFileName returns 1 when the node has a name, so this compares presence and not
            // the text.
            EXPECT_EQ(a->getFileName(name) == 1, c.fileNamesKept);
            if (std::string(c.representations) == "PART")
            {
                ASSERT_EQ(view->NumberOfRepresentations(), 1u);
                EXPECT_EQ(view->GetRepresentation(0)->GetName(), String("RynkAssembly"));
                // The representation leads to the toolkit node itself, not to a copy of it.
                EXPECT_EQ(view->GetRepresentation(0)->GetHandle(0).GetPointer(), top);
                // The discarded child is still registered, so it can be looked up although it has
                // no instance.
                EXPECT_NE(run.reader->NodeRepresentationMap.Find(a), nullptr);
            }
        }
        top->unref();
    }

    // Hidden children are left out only when hidden nodes are switched off.
    for (const char* hiddenNodes : {"TRUE", "FALSE"})
    {
        RynkAssembly* top = RynkEntityFactory::createAssembly("Top");
        RynkPart* part = Adopt(top, RynkEntityFactory::createPart("P"));
        // The value is "x" and the node still counts as hidden, so it is enough that the property
        // is there with some text.
        RynkProperty* p = RynkEntityFactory::createProperty("__PLM_PS_Hidden", RynkString("x"), 1, 1);
        part->addProperty(p);
        p->unref();
        {
            ReadRun run(top, {{"adapters/RYN/import/HiddenNodes", hiddenNodes}});
            varnel60::ProductRevisionView* view =
                run.document->GetProductDef(0)->GetInstanceGraph(0)->GetPart(0);
            EXPECT_EQ(view->NumberOfInstanceRefs(), std::string(hiddenNodes) == "TRUE" ? 1u : 0u)
                << hiddenNodes;
        }
        top->unref();
    }
}
