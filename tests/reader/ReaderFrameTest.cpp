/*
 * Checks the outer frame of the reader: how option texts turn into its flags, how a base path is
 * completed, what its record types and maps keep, and the first steps of a read. The flag tests
 * send one key and text through BuildConfigOptions into the list that the reader is constructed
 * with. The record tests build toolkit nodes and references by hand and fill the reader's maps
 * directly, without a read. Toolkit objects are reference counted, so the tests give back the
 * reference that a create call handed them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "common/EntityKeepAliveList.h"
#include "config/ConfigOption.h"
#include "config/OptionSchema.h"
#include "reader/RYNReaderInternal.h"
#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"

using namespace rynadapter;
using varnel_api::String;

namespace
{
// A reader over the request options that the configuration gives.
struct Reader
{
    // Members are destroyed in reverse order, so the reader goes before the option list whose
    // address it was given, and the list before the configuration.
    varnel_api::Configuration config;
    ConfigOptionList options;
    std::unique_ptr<RYNReaderInternal> reader;

    // A null text leaves the key out.
    Reader(const char* key, const char* text)
    {
        if (text)
            config.Set(String(key), String(text));
        // The order matters: the list is built from what the configuration holds now, so the key
        // must be set before, and the reader takes its flags from the finished list.
        BuildConfigOptions(options, &config);
        reader = std::make_unique<RYNReaderInternal>(&options, nullptr);
    }
};

// One row sets one key and looks at one flag. A text that concerns two flags therefore takes two
// rows, as "PART,FILE" does for kPart (0) and kFile (1).
struct FlagCase
{
    const char* key;
    const char* text; // null: the key is not configured
    // Picks the member to compare, so that rows about different flags can share one loop.
    std::function<int(const RYNReaderInternal&)> flag;
    int expected;
};

const auto kUnique = [](const RYNReaderInternal& r) { return int(r.EnsureUniqueNames); };
const auto kReason99 = [](const RYNReaderInternal& r) { return r.SupportReasonCode99; };
const auto kUnitary = [](const RYNReaderInternal& r) { return r.RemoveUnitaryScaling; };
const auto kAppRefs = [](const RYNReaderInternal& r) { return r.AssociativeApplicationRefs; };
const auto kHidden = [](const RYNReaderInternal& r) { return r.HiddenNodes; };
const auto kContainers = [](const RYNReaderInternal& r) { return r.PMIContainers; };
const auto kTessellation = [](const RYNReaderInternal& r) { return r.PMIIncludeTessellation; };
const auto kValidation = [](const RYNReaderInternal& r) { return r.ValidationEnabled; };
const auto kColour = [](const RYNReaderInternal& r) { return r.ColourMapping; };
// This flag and the next are both set from the one key IncludeRepresentations.
const auto kFile = [](const RYNReaderInternal& r) { return r.FileRepresentations; };
const auto kPart = [](const RYNReaderInternal& r) { return r.PartRepresentations; };
} // namespace

// The rows fix that texts match by exact case: "TRUE" sets ensureUniqueNames, "true" leaves it 0.
// Rows with a null text show the default. HiddenNodes and ColourMapping start at 1, so for them an
// unmatched text must leave 1 standing: "false" keeps HiddenNodes on and "FALSE" clears it.
// "PART,FILE" counts as a choice of its own, which turns files on and parts off.
TEST(ReaderFrame, FlagsFollowTheirOptionTexts)
{
    const FlagCase cases[] = {
        {"adapters/RYN/import/ensureUniqueNames", nullptr, kUnique, 0},
        {"adapters/RYN/import/ensureUniqueNames", "TRUE", kUnique, 1},
        {"adapters/RYN/import/ensureUniqueNames", "true", kUnique, 0},
        {"adapters/RYN/import/SupportReasonCode99", "TRUE", kReason99, 1},
        {"adapters/RYN/import/SupportReasonCode99", "True", kReason99, 0},
        {"adapters/RYN/import/removeUnitaryScaling", "TRUE", kUnitary, 1},
        {"adapters/RYN/import/removeUnitaryScaling", "YES", kUnitary, 0},
        {"adapters/RYN/import/PMI/ApplicationRefs", "ASSOCIATIVE_UPDATE_TYPES", kAppRefs, 1},
        {"adapters/RYN/import/PMI/ApplicationRefs", "associative_update_types", kAppRefs, 0},
        {"adapters/RYN/import/HiddenNodes", nullptr, kHidden, 1},
        {"adapters/RYN/import/HiddenNodes", "false", kHidden, 1},
        {"adapters/RYN/import/HiddenNodes", "FALSE", kHidden, 0},
        {"adapters/RYN/import/PMI/Containers", "TRUE", kContainers, 1},
        // Enumerated options only take their row names; any other text leaves the option empty.
        {"adapters/RYN/import/PMI/Containers", "True", kContainers, 0},
        {"adapters/RYN/import/PMI/IncludeTessellation", "TRUE", kTessellation, 1},
        {"adapters/RYN/import/PMI/Validation", nullptr, kValidation, 0},
        {"adapters/RYN/import/PMI/Validation", "TRUE", kValidation, 1},
        {"adapters/RYN/import/PMI/Validation", "on", kValidation, 0},
        {"adapters/RYN/import/mapping/Material", nullptr, kColour, 1},
        {"adapters/RYN/import/mapping/Material", "MATERIAL", kColour, 0},
        {"adapters/RYN/import/mapping/Material", "Colour", kColour, 1},
        {"adapters/RYN/import/mapping/Material", "colour", kColour, 1},
        {"adapters/RYN/import/IncludeRepresentations", nullptr, kPart, 0},
        {"adapters/RYN/import/IncludeRepresentations", "PART", kPart, 1},
        {"adapters/RYN/import/IncludeRepresentations", "PART,FILE", kPart, 0},
        {"adapters/RYN/import/IncludeRepresentations", "PART,FILE", kFile, 1},
        {"adapters/RYN/import/IncludeRepresentations", "file", kFile, 0},
    };
    for (const FlagCase& c : cases)
    {
        // A new configuration and reader for each row, so no text of an earlier row can carry
        // over.
        Reader configured(c.key, c.text);
        EXPECT_EQ(c.flag(*configured.reader), c.expected) << c.key << " = " << (c.text ? c.text : "(absent)");
    }
}

// A null option list is a valid argument, and the defaults here must agree with the rows above
// whose key is absent.
TEST(ReaderFrame, WithoutOptionsEveryFlagKeepsItsDefault)
{
    RYNReaderInternal reader(nullptr, nullptr);
    EXPECT_EQ(reader.HiddenNodes, 1);
    EXPECT_EQ(reader.ColourMapping, 1);
    EXPECT_EQ(reader.ValidationEnabled, 0);
    EXPECT_EQ(reader.CurrentUnits, RynkUnitsUnknown);
    EXPECT_NE(reader.NodeNamesById, nullptr);
    // The map of part transforms is made on demand by CollectPartTransforms, so code that reads it
    // has to expect null. The node names above exist from construction.
    EXPECT_EQ(reader.PartTransforms, nullptr);
}

// A separator is added where the path has none at its end. A path that already ends in a slash or
// a backslash stays as it is, and backslashes are not turned into slashes.
TEST(ReaderFrame, BasePathEndsInASeparator)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/data/models", "/data/models/"},
        {"/data/models/", "/data/models/"},
        {"C:\\models\\", "C:\\models\\"},
        {"./", "./"},
    };
    // One reader serves all rows, which also shows that a new base path replaces the one before
    // instead of extending it.
    RYNReaderInternal reader(nullptr, nullptr);
    for (const auto& [in, out] : cases)
    {
        reader.SetBasePath(String(in));
        EXPECT_EQ(reader.BasePath, String(out)) << in;
    }
}

TEST(ReaderRecords, PartTransformReadsTheMatrixColumnByColumn)
{
    RynkPMIReference reference(55, 3, RynkString("Root/Bolt"));
    // The blanks after some commas are part of the case: a blank before a number is accepted,
    // while one behind a number makes the text fail, as the next test shows.
    PartTransformInfo info(reference, true, String("1,0,0,0, 0,2,0,0, 0,0,3,0, 5,6,7,1"));
    // The matrix is read through this pointer below, so the test has to stop here if the text was
    // refused.
    ASSERT_NE(info.GetTransform(), nullptr);
    EXPECT_TRUE(info.IsRelative());
    int type = 0;
    info.GetReference().getEntityType(type);
    EXPECT_EQ(type, 55);
    // The toolkit keeps M[r][c] in element 4c + r: the last column of M is the translation.
    double e[16];
    info.GetTransform()->getMatrix(e);
    // The text's number at index 12 is 5 and lands in element 12 = 4 * 3 + 0, which is M[0][3],
    // the x translation. The text and the toolkit's array thus share one order.
    EXPECT_EQ(e[12], 5.0);
    EXPECT_EQ(e[13], 6.0);
    EXPECT_EQ(e[14], 7.0);
    EXPECT_EQ(e[15], 1.0);
    EXPECT_EQ(e[5], 2.0);
    EXPECT_EQ(e[10], 3.0);
    // Element 3 is M[3][0]. If the text were taken row by row, number 12 of the text, the 5, would
    // end up here.
    EXPECT_EQ(e[3], 0.0);
}

// A text that does not give exactly sixteen numbers spoils the whole record, not just the matrix:
// the relative flag and the reference are dropped with it. A caller can tell from the null
// transform alone that the record is of no use.
TEST(ReaderRecords, PartTransformWithoutSixteenNumbersHasNoTransform)
{
    const char* texts[] = {
        "1,0,0,0,0,1,0,0,0,0,1,0,5,6,7",     // 15 numbers
        "1,0,0,0,0,1,0,0,0,0,1,0,5,6,7,1,1", // 17
        "1,0,0,0,0,1,0,0,0,0,1,0,5,six,7,1", // one does not read
        "1,0,0,0,0,1,0,0,0,0,1,0,5,6 ,7,1",  // trailing blank
        "",
    };
    for (const char* text : texts)
    {
        // The flag goes in as true and the reference is filled, so the false and the empty
        // reference below come from the failed text.
        PartTransformInfo info(RynkPMIReference(55, 3, RynkString("P")), true, String(text));
        EXPECT_EQ(info.GetTransform(), nullptr) << text;
        EXPECT_FALSE(info.IsRelative()) << text;
        EXPECT_TRUE(info.GetReference().isEmpty()) << text;
    }
}

// Each unequal case changes one argument of the first target: the case of the path's letters, the
// fourth number, then the first.
TEST(ReaderRecords, ReferenceTargetsCompareEveryFieldAndThePathExactly)
{
    using Targets = RYNReader::ReferenceTargets;
    const Targets a(4, 49, 11, 0, String("Root/Bolt"));
    EXPECT_TRUE(a == Targets(4, 49, 11, 0, String("Root/Bolt")));
    EXPECT_FALSE(a == Targets(4, 49, 11, 0, String("root/bolt")));
    EXPECT_FALSE(a == Targets(4, 49, 11, 1, String("Root/Bolt")));
    EXPECT_FALSE(a == Targets(5, 49, 11, 0, String("Root/Bolt")));
}

// The first value for a key creates its array and later values join it: key 7 ends with 1 and 2,
// key 9 with 3. Count gives the keys, here 2, not the three values. The test frees no array, as
// they belong to the map.
TEST(ReaderRecords, IntArrayMapMakesAnArrayPerKeyAndOwnsIt)
{
    IntArrayMap map;
    AppendToIntArrayMap(map, 7, 1);
    AppendToIntArrayMap(map, 7, 2);
    AppendToIntArrayMap(map, 9, 3);
    ASSERT_EQ(map.Count(), 2u);
    ASSERT_NE(map.Find(7), nullptr);
    EXPECT_EQ((*map.Find(7))->Count(), 2u);
    // Find returns the address of the stored array pointer, so it takes two dereferences to reach
    // the array.
    EXPECT_EQ((**map.Find(7))[1], 2);
    EXPECT_EQ((**map.Find(9))[0], 3);
}

// Where a node comes from and which instance it became are kept in separate maps, so that an
// instance can be forgotten without losing the source of its nodes.
TEST(ReaderRecords, EachNodeKeepsItsFirstSourceAndItsInstanceApart)
{
    RYNReaderInternal reader(nullptr, nullptr);
    RynkPart* a = RynkEntityFactory::createPart(RynkString("A"));
    RynkPart* b = RynkEntityFactory::createPart(RynkString("B"));
    RynkPart* c = RynkEntityFactory::createPart(RynkString("C"));
    varnel60::Instance instance;
    reader.SourceNodeMap.Add(a, a);
    reader.SourceNodeMap.Add(b, c);
    // A second Add under the same key is ignored, so b keeps c as its source.
    reader.SourceNodeMap.Add(b, b);
    reader.NodeInstanceMap.Add(c, &instance);
    // Two nodes share the instance, so ForgetInstance has to search by value and remove both
    // entries. Stopping at the first would leave a pointer to an instance that may be gone.
    reader.NodeInstanceMap.Add(a, &instance);
    ASSERT_NE(reader.SourceNodeMap.Find(a), nullptr);
    EXPECT_EQ(*reader.SourceNodeMap.Find(a), a);
    ASSERT_NE(reader.SourceNodeMap.Find(b), nullptr);
    EXPECT_EQ(*reader.SourceNodeMap.Find(b), c) << "the first source added stays";
    EXPECT_EQ(reader.SourceNodeMap.Find(c), nullptr) << "an instance alone gives no source";
    EXPECT_EQ(reader.SourceNodeMap.Count(), 2u);
    EXPECT_EQ(reader.NodeInstanceMap.Find(b), nullptr);
    reader.ForgetInstance(&instance);
    EXPECT_EQ(reader.NodeInstanceMap.Find(a), nullptr);
    EXPECT_EQ(reader.NodeInstanceMap.Find(c), nullptr);
    ASSERT_NE(reader.SourceNodeMap.Find(a), nullptr) << "forgetting the instance keeps the source";
    EXPECT_EQ(*reader.SourceNodeMap.Find(a), a);
    for (RynkPart* part : {a, b, c})
        part->unref();
}

// Covers the ways from a reference to its node: a link that holds the node, a label looked up
// below the start node, and the same lookup from the start node's parent. If none of them
// succeeds, Node is null.
TEST(ReaderRecords, AssociationFindsTheNodeItsReferenceLeadsTo)
{
    RynkAssembly* root = RynkEntityFactory::createAssembly(RynkString("Root"), 1, 1);
    RynkPart* bolt = RynkEntityFactory::createPart(RynkString("Bolt"), 0, 4);
    root->addChild(bolt);

    RynkPMIReference linked(55, 4, RynkString());
    linked.addLink(RynkReferenceLink(bolt));
    EXPECT_EQ(AssociationInfo(linked, 11, root).Node, bolt);

    // A link named by the node's label is found below the node the reference is relative to, and from
    // the node's parent when the node itself does not hold it.
    RynkPMIReference named(55, 4, RynkString());
    RynkReferenceLink link;
    // The label repeats what the part was created with: the name Bolt and the numbers 0 and 4.
    link.setReferenceId(5, RynkString("Bolt.part;0;4:"));
    named.addLink(link);
    const AssociationInfo fromRoot(named, 10, root);
    EXPECT_EQ(fromRoot.Node, bolt);
    EXPECT_EQ(fromRoot.AssociationType, 10);
    RynkPart* nut = RynkEntityFactory::createPart(RynkString("Nut"), 0, 5);
    root->addChild(nut);
    // The nut has no children, so the search goes on from its parent, the root, and finds the bolt
    // there.
    EXPECT_EQ(AssociationInfo(named, 10, nut).Node, bolt);

    RynkPMIReference missing(55, 4, RynkString());
    RynkReferenceLink nowhere;
    nowhere.setReferenceId(5, RynkString("Washer.part;0;9:"));
    missing.addLink(nowhere);
    EXPECT_EQ(AssociationInfo(missing, 10, root).Node, nullptr);

    nut->unref();
    bolt->unref();
    root->unref();
}

TEST(ReaderRead, NoRootNoDocumentAndARootWithoutUnitsIsReported)
{
    RYNReaderInternal reader(nullptr, nullptr);
    // An address that is not null and must not be followed: it shows that Read itself writes null
    // when there is no root.
    varnel60::Document* document = reinterpret_cast<varnel60::Document*>(1);
    varnel_api::Result out;
    EXPECT_TRUE(reader.Read(out, nullptr, nullptr, &document).Ok());
    EXPECT_EQ(document, nullptr);

    RynkAssembly* placed = RynkEntityFactory::createAssembly(RynkString("Placed"));
    RynkInstance* instance = RynkEntityFactory::createInstance(placed);
    // An instance as root has no units to ask for. The failure comes back in the returned result,
    // and the document stays null.
    varnel_api::Result failed = reader.Read(out, instance, instance, &document);
    ASSERT_EQ(failed.NumberOfErrors(), 1u);
    EXPECT_EQ(failed.GetError(0).code, 3);
    EXPECT_NE(failed.GetError(0).text.ToUTF8().find("getUnits"), std::string::npos);
    EXPECT_EQ(document, nullptr);

    RYNReaderInternal second(nullptr, nullptr);
    varnel_api::Result made;
    EXPECT_TRUE(second.Read(made, placed, placed, &document).Ok());
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(second.Document, document);
    EXPECT_EQ(second.ProductDef->GetName(), String("Placed"));
    EXPECT_EQ(second.InstanceGraph, second.ProductDef->GetInstanceGraph(0));
    EXPECT_EQ(second.SourceNodeMap.Count(), 1u);
    // The caller owns the document that Read hands out, although the reader's Document member
    // points at the same object.
    delete document;
    // The document's "source" file held the root.
    ReleaseEntity(placed);
    instance->unref();
    placed->unref();
}

// What the maps still hold when the reader goes is freed with it (the sanitizer build reports a leak
// otherwise).
TEST(ReaderFrame, DestructorFreesTheListsAndRecordsItsMapsStillHold)
{
    RYNReaderInternal reader(nullptr, nullptr);
    reader.GDEReferencesByKey.Add(String("k"), new varnel_api::Array<varnel60::GDEReference*>);
    reader.SecondGDEReferencesByKey.Add(String("k"), new varnel_api::Array<varnel60::GDEReference*>);
    reader.SectionListsByKey.Add(String("k"), new varnel_api::Array<varnel60::Section*>);
    // A null key is enough here, because the test is about the lists held as values.
    reader.AnnotationLeaders.Add(nullptr, new varnel_api::Array<RYNReader::LeaderTracker>);
    reader.AnnotationInstanceLists.Add(nullptr, new varnel_api::Array<varnel60::Ann3DInstance*>);
    reader.ProductViewListsByKey->Add(String("k"), new varnel_api::Array<varnel60::ProductView*>);
    reader.LocatorRefsByView.Add(nullptr, new varnel_api::Map<String, varnel60::LocatorRef*>);
    reader.PartTransforms = new varnel_api::Map<int, PartTransformInfo*>;
    // Sixteen numbers, an identity matrix, so that the record holds a transform which has to be
    // freed along with the record and the map.
    reader.PartTransforms->Add(3, new PartTransformInfo(RynkPMIReference(55, 3, RynkString("P")), false,
                                                        String("1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1")));
    reader.EmittedPMIIds.insert({1, 3});
    reader.UniqueNameMap = new std::unordered_map<std::u16string, String>;
}
