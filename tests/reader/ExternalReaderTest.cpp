/*
 * Reads a small assembly through the external reader and checks the document it builds, along with
 * the error for a node that does not match its source. The fixture creates the toolkit tree, the
 * options and the reader for each test, and takes them down in the reverse direction. A successful
 * read puts raw toolkit pointers into the document, so the entity list has to hold those nodes
 * until the document is gone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "common/EntityKeepAliveList.h"
#include "config/OptionSchema.h"
#include "reader/RYNReaderExternal.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"

using namespace rynadapter;
using varnel_api::String;

namespace
{
// Top holds the part Bolt twice and the part Nut.
class ExternalRead : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RynkEntityFactory::init(0, 0, nullptr);
        top = RynkEntityFactory::createAssembly(RynkString("Top"));
        bolt = RynkEntityFactory::createPart(RynkString("Bolt"));
        RynkPart* nut = RynkEntityFactory::createPart(RynkString("Nut"));
        // The same node is added twice on purpose: the tests expect one part and one instance for
        // both places.
        top->addChild(bolt);
        top->addChild(bolt);
        top->addChild(nut);
        nut->unref();
        // The reader is given the address of the options, so they must be filled first and outlive
        // it.
        BuildConfigOptions(options, &config);
        reader = std::make_unique<RYNReaderExternal>(&options, nullptr);
    }
    // The reader and the document go first, since the document may hold pointers to toolkit nodes.
    // The kept entities are released next, then the test's own references, and the factory is
    // closed last.
    void TearDown() override
    {
        reader.reset();
        delete document;
        // Takes the first entry until the list is empty, which relies on ReleaseEntity shrinking
        // the list.
        while (!EntityKeepAliveList.IsEmpty())
            ReleaseEntity(EntityKeepAliveList[0]);
        bolt->unref();
        top->unref();
        RynkEntityFactory::fini();
    }

    varnel_api::Configuration config;
    ConfigOptionList options;
    std::unique_ptr<RYNReaderExternal> reader;
    RynkAssembly* top = nullptr;
    RynkPart* bolt = nullptr;
    varnel60::Document* document = nullptr;
};
} // namespace

TEST_F(ExternalRead, ShatteredPartsHoldTheirNodeForTheHostAndEachViewIsAPartOnce)
{
    varnel_api::Result result;
    reader->Read(result, top, top, &document);
    ASSERT_TRUE(result.Ok());
    ASSERT_NE(document, nullptr);
    varnel60::InstanceGraph* graph = document->GetProductDef(0)->GetInstanceGraph(0);
    ASSERT_EQ(graph->NumberOfParts(), 3u) << "Top, Bolt and Nut";
    EXPECT_EQ(graph->NumberOfInstances(), 3u) << "Bolt's instance serves both places";
    varnel60::ProductRevisionView* boltView = graph->GetPart(1);
    ASSERT_EQ(boltView->GetName(), String("Bolt"));
    ASSERT_EQ(boltView->NumberOfRepresentations(), 1u);
    varnel60::Representation* representation = boltView->GetRepresentation(0);
    EXPECT_EQ(representation->GetName(), String("RynkPart"));
    EXPECT_FALSE(representation->HasExternalRefURI());
    ASSERT_EQ(representation->NumberOfHandles(), 1u);
    EXPECT_EQ(representation->GetHandle(0).GetType(), String("RYN"));
    // The handle carries the node's address itself, so the check compares pointers. The entry in
    // the keep-alive list, tested below, keeps that address valid for the host.
    EXPECT_EQ(representation->GetHandle(0).GetPointer(), bolt);
    EXPECT_GE(EntityKeepAliveList.IndexOf(bolt), 0);
}

TEST_F(ExternalRead, ANodeWithoutSourceIsReported)
{
    RynkAssembly* empty = RynkEntityFactory::createAssembly(RynkString("Top"));
    varnel_api::Result result;
    reader->Read(result, top, empty, &document);
    // Released before the assertions, because a failing ASSERT returns at once and would leak it.
    empty->unref();
    EXPECT_FALSE(result.Ok());
    ASSERT_GE(result.NumberOfErrors(), 1u);
    EXPECT_EQ(result.GetError(0).code, 6);
    // The document pointer must stay null after the failed read. TearDown deletes it regardless.
    EXPECT_EQ(document, nullptr);
}
