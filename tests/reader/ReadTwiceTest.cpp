// Reads through the adapter of one hierarchy that a Load handed to the host.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "common/EntityKeepAliveList.h"
#include "plugin/RYN.h"
#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"
#include "support/DocumentSummary.h"
#include "support/HostRequest.h"

using namespace varnel_api;

namespace
{
// The toolkit returns the number through the second argument, which starts at 0.
int Count(RynkHierarchy* node, int type)
{
    int count = 0;
    node->numAttribs(type, count);
    return count;
}

// Top { Sub { Bolt (placed, with a PMI entity) } }, written to a file.
std::string WriteModel(const std::string& dir)
{
    RynkAssembly* top = RynkEntityFactory::createAssembly("Top");
    top->setUnits(RynkUnitsMillimeters);
    RynkAssembly* sub = RynkEntityFactory::createAssembly("Sub");
    top->addChild(sub);
    RynkPart* bolt = RynkEntityFactory::createPart("Bolt");
    sub->addChild(bolt);
    // The translation stands in the last row, so this moves a node by 5 along x. Sub and Bolt both
    // get it, each with a transform of its own.
    const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    for (RynkHierarchy* node : {static_cast<RynkHierarchy*>(sub), static_cast<RynkHierarchy*>(bolt)})
    {
        RynkTransform* t = RynkEntityFactory::createTransform(m);
        node->addAttrib(t);
        t->unref();
    }
    // The entity is attached to the bolt when it is created, so the returned reference can be
    // dropped at once.
    RynkEntityFactory::createPMI(RynkTypeId::PMIGenericEntity, bolt)->unref();
    std::string error;
    const bool written = RynkFile::write(top, dir, "model.ryn", {}, error);
    bolt->unref();
    sub->unref();
    top->unref();
    // If writing fails, the error text takes the place of the path and becomes the adapter's
    // location, so the Load that follows cannot succeed.
    return written ? dir + "/model.ryn" : error;
}

struct Session
{
    varnel_adapter::RYN adapter;
    std::string dir;
    std::string file;
    Session()
    {
        char pattern[] = "/tmp/ryn-twice-XXXXXX";
        dir = mkdtemp(pattern) ? pattern : "";
        file = WriteModel(dir);
        adapter.SetLocation(String(file.c_str()));
    }
    ~Session()
    {
        // The Reads leave their holds on the root in the list, and these are cleared here together
        // with that of the Load.
        while (!rynadapter::EntityKeepAliveList.IsEmpty())
            rynadapter::ReleaseEntity(rynadapter::EntityKeepAliveList[0]);
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    // A Read of the handles given (none: the Read loads the file itself); the document as XML.
    std::string Read(const Array<Handle>& handles)
    {
        HostRequest read(varnel_adapter::OperationRead);
        // Set so that the PMI entity on the bolt takes part in the conversion too.
        read.config.Set(String("adapters/RYN/general/PMIOption"), String("PART_AND_ASM"));
        // The request works on its own array, as the Read appends the document to it. The caller's
        // handles stay as they were and can be used for another Read.
        read.handles = handles;
        adapter.Process(&read.data);
        EXPECT_TRUE(read.result.Ok());
        std::string xml;
        for (const Handle& h : read.handles)
            if (Object* document = HandleObject(h))
            {
                xml = document_summary::NormalisedXml(*document);
                delete document;
            }
        return xml;
    }
};
} // namespace

TEST(ReadTwice, TwoReadsOfOneLoadGiveOneDocumentAndLeaveTheHierarchyWhole)
{
    Session session;
    HostRequest load(varnel_adapter::OperationLoad);
    session.adapter.Process(&load.data);
    ASSERT_TRUE(load.result.Ok());
    ASSERT_EQ(load.handles.Count(), 1u);
    // Borrowed from the keep-alive list, which holds the root until the session ends.
    auto* top = static_cast<RynkHierarchy*>(load.handles[0].GetPointer());

    const std::string first = session.Read(load.handles);
    const std::string second = session.Read(load.handles);
    // Without this check two empty strings would also count as equal documents.
    ASSERT_NE(first.find("<Transform"), std::string::npos);
    EXPECT_EQ(first, second);
    RynkHierarchy* sub = nullptr;
    RynkHierarchy* bolt = nullptr;
    top->getChild(0, sub);
    sub->getChild(0, bolt);
    // Each count is the one written to the file: a Read that used up or added an attribute would
    // change it, and with it the next document.
    EXPECT_EQ(Count(sub, RynkTransform::classTypeID), 1);
    EXPECT_EQ(Count(bolt, RynkTransform::classTypeID), 1);
    EXPECT_EQ(Count(bolt, RynkPMIGenericEntity::classTypeID), 1);

    // A Read that loads the file itself gives the same document.
    EXPECT_EQ(session.Read({}), first);
}
