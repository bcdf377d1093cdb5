/*
 * Runs the adapter's Read on a small assembly and checks what comes back in the request: the
 * handles, the errors and the document. A Read either converts the hierarchy behind a given
 * handle, refuses the handles, or loads the file at the adapter's location when there are none.
 * The tests share two pieces of process-wide state, the keep-alive list and the character locale,
 * and check that a Read leaves both as it should. A document that comes back belongs to the test,
 * which deletes it, while the root behind it has to be released through the list.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "common/EntityKeepAliveList.h"
#include "plugin/RYN.h"
#include "ryntk/RynkCADExporter.h"
#include "ryntk/RynkCADImporter.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkMaterial.h"
#include "support/HostRequest.h"
#include "varnel/Xml.h"
#include "varnel60/Schema.h"

using namespace varnel_api;
using varnel_adapter::RYN;

namespace
{
// A RYN file written and read back by the toolkit, its root held as a Load would hold it: by the
// keep-alive list, for the host's handle.
class ReadOfAToolkitFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ryn-read-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        RynkEntityFactory::init(0, 0, nullptr);

        // The root's name becomes the product name in the document, and the file name set here is
        // the one the importer opens below.
        RynkAssembly* root = RynkEntityFactory::createAssembly(RynkString("Gearbox"), 1);
        root->setUnits(RynkUnitsMillimeters);
        root->setFileName(RynkString("gearbox.ryn"));
        RynkPart* shaft = RynkEntityFactory::createPart(RynkString("Shaft"), 1);
        root->addChild(shaft);
        // The root holds the part now, so the local reference can go.
        shaft->unref();
        RynkCADExporter* exporter = RynkEntityFactory::createCADExporter();
        exporter->setOutputDirectory(RynkString(m_dir.c_str()));
        ASSERT_TRUE(exporter->exportHierarchy(root)) << exporter->lastError().toUtf8();
        exporter->unref();
        root->unref();

        RynkCADImporter* importer = RynkEntityFactory::createCADImporter();
        m_root = importer->importFile(RynkString((m_dir + "/gearbox.ryn").c_str()));
        importer->unref();
        ASSERT_NE(m_root, nullptr);
        // The list has to take its hold before the unref, or the importer's reference would be the
        // last one and the root would be gone. From here on m_root is a borrowed pointer.
        rynadapter::KeepEntityAlive(m_root);
        m_root->unref();
    }
    void TearDown() override
    {
        // Each release takes an entry out, so entry 0 is a new one every time. The entities must
        // go before the toolkit is closed.
        while (!rynadapter::EntityKeepAliveList.IsEmpty())
            rynadapter::ReleaseEntity(rynadapter::EntityKeepAliveList[0]);
        RynkEntityFactory::fini();
        std::filesystem::remove_all(m_dir);
    }

    // Runs the request through the adapter as a host does.
    static void Run(HostRequest& request)
    {
        RYN adapter;
        // This is not the path of the file written in SetUp, so a document that comes back was
        // made from the handle and not loaded from disk.
        adapter.SetLocation(String("/models/gearbox.ryn"));
        adapter.Process(&request.data);
    }

    // A negative index means that the entity is not in the list.
    static bool Kept(RynkEntity* entity) { return rynadapter::EntityKeepAliveList.IndexOf(entity) >= 0; }

    std::string m_dir;
    RynkHierarchy* m_root = nullptr;
};
} // namespace

TEST_F(ReadOfAToolkitFile, HandsBackADocumentAfterTheRootAndReleasesTheRoot)
{
    HostRequest read(varnel_adapter::OperationRead);
    read.handles.Append(Handle(m_root, "RYN"));
    RynkEntity* root = m_root;
    static_cast<RynkRefCounted*>(root)->ref(); // outlive the release, to see it happen
    Run(read);

    EXPECT_TRUE(read.result.Ok());
    EXPECT_EQ(read.result.NumberOfErrors(), 0u);
    // The handle passed in stays in place and the document is appended after it.
    ASSERT_EQ(read.handles.Count(), 2u);
    EXPECT_EQ(read.handles[0].GetPointer(), root);
    // The Read's own hold is gone; the document's "source" file keeps the root, as a hand-over to the host.
    ASSERT_TRUE(Kept(root));
    // One reference belongs to the list and the other to this test. A count of 3 would mean that
    // the Read had not let go of its own.
    EXPECT_EQ(static_cast<RynkRefCounted*>(root)->refCount(), 2);
    rynadapter::ReleaseEntity(root);
    EXPECT_EQ(static_cast<RynkRefCounted*>(root)->refCount(), 1);
    // This drops the last reference, and m_root must not be used afterwards. TearDown goes by the
    // list alone, which no longer has the root.
    static_cast<RynkRefCounted*>(root)->unref();

    Object* object = HandleObject(read.handles[1]);
    ASSERT_NE(object, nullptr);
    auto* document = varnel60::Document::Cast(object);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetAuthor(), String("RYN Adapter"));
    ASSERT_EQ(document->NumberOfProductDefs(), 1u);
    varnel60::ProductDef* product = document->GetProductDef(0);
    EXPECT_EQ(product->GetName(), String("Gearbox"));
    EXPECT_EQ(product->GetRevision(), String("1.0"));
    EXPECT_EQ(product->NumberOfInstanceGraphs(), 1u);

    // The same document writes the same bytes.
    const std::string xml = XmlWriter::WriteString(*document);
    EXPECT_NE(xml.find("author=\"RYN Adapter\""), std::string::npos) << xml;
    // A second run over the same object catches output that depends on state left behind by the
    // first.
    EXPECT_EQ(XmlWriter::WriteString(*document), xml);
    delete document;
}

TEST_F(ReadOfAToolkitFile, MoreThanOneHandleIsRefusedAndNothingIsConverted)
{
    HostRequest read(varnel_adapter::OperationRead);
    read.handles.Append(Handle(m_root, "RYN"));
    // The same root twice: the number of handles is what gets refused, not what they point to.
    read.handles.Append(Handle(m_root, "RYN"));
    Run(read);
    EXPECT_FALSE(read.result.Ok());
    ASSERT_EQ(read.result.NumberOfErrors(), 1u);
    EXPECT_EQ(read.result.GetError(0).code, 2);
    EXPECT_NE(read.result.GetError(0).text.ToUTF8().find("2 handles"), std::string::npos);
    // The count is unchanged, so no document was appended to the request.
    EXPECT_EQ(read.handles.Count(), 2u);
    EXPECT_TRUE(Kept(m_root));
}

TEST_F(ReadOfAToolkitFile, AHandleOfAnotherTypeIsRefusedWithoutTouchingItsPointer)
{
    HostRequest read(varnel_adapter::OperationRead);
    // A valid address that does not belong to an entity. The type has to be checked before the
    // pointer is used, since a cast to a hierarchy would read or write beyond this int.
    int notAHierarchy = 0;
    read.handles.Append(Handle(&notAHierarchy, "DOV"));
    Run(read);
    ASSERT_EQ(read.result.NumberOfErrors(), 1u);
    EXPECT_EQ(read.result.GetError(0).code, 2);
    EXPECT_NE(read.result.GetError(0).text.ToUTF8().find("\"DOV\""), std::string::npos);
    EXPECT_EQ(read.handles.Count(), 1u);
    EXPECT_EQ(notAHierarchy, 0);
}

// A handle of type RYN that holds no hierarchy converts nothing: that is refused, not answered with
// success and no document.
TEST_F(ReadOfAToolkitFile, ARynHandleWithoutAHierarchyIsRefused)
{
    RynkMaterial* material = RynkEntityFactory::createMaterial(0);
    // The null case comes first, then an entity of the toolkit that is no hierarchy. Both carry
    // the type "RYN", so the type check alone cannot turn them down.
    for (RynkEntity* entity : {static_cast<RynkEntity*>(nullptr), static_cast<RynkEntity*>(material)})
    {
        SCOPED_TRACE(entity ? "a material" : "no pointer");
        HostRequest read(varnel_adapter::OperationRead);
        read.handles.Append(Handle(entity, "RYN"));
        Run(read);
        EXPECT_FALSE(read.result.Ok());
        ASSERT_EQ(read.result.NumberOfErrors(), 1u);
        EXPECT_EQ(read.result.GetError(0).code, 2);
        EXPECT_EQ(read.handles.Count(), 1u);
    }
    // The test still has the reference from the create call, as a refused Read takes nothing over.
    material->unref();
}

TEST_F(ReadOfAToolkitFile, TheCharacterLocaleIsBackToCOnEveryWayOut)
{
    // Gives both runs a known start, whatever an earlier test left. Calling setlocale with a null
    // name only asks for the current value.
    std::setlocale(LC_ALL, "C");
    HostRequest refused(varnel_adapter::OperationRead);
    refused.handles.Append(Handle(nullptr, "DOV"));
    // Two handles bring about the refusal, so this run covers an early way out and the next one
    // the way through a whole conversion.
    refused.handles.Append(Handle(nullptr, "DOV"));
    Run(refused);
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");

    HostRequest read(varnel_adapter::OperationRead);
    read.handles.Append(Handle(m_root, "RYN"));
    Run(read);
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    ASSERT_EQ(read.handles.Count(), 2u);
    delete HandleObject(read.handles[1]);
}

TEST_F(ReadOfAToolkitFile, AProcessOutsideTheCLocaleIsLeftAsItIs)
{
    // setlocale returns null and changes nothing when the locale is not there, in which case the
    // test has nothing to check.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        GTEST_SKIP() << "C.UTF-8 is not installed";
    HostRequest read(varnel_adapter::OperationRead);
    read.handles.Append(Handle(m_root, "RYN"));
    Run(read);
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
    // The locale is process-wide, so it is put back before the ASSERT below, which could otherwise
    // leave it changed for later tests.
    std::setlocale(LC_CTYPE, "C");
    ASSERT_EQ(read.handles.Count(), 2u);
    delete HandleObject(read.handles[1]);
}

TEST_F(ReadOfAToolkitFile, WithoutAHandleTheFileIsLoadedConvertedAndReleased)
{
    HostRequest read(varnel_adapter::OperationRead);
    RYN adapter;
    adapter.SetLocation(String((m_dir + "/gearbox.ryn").c_str()));
    // SetUp has put its own root in the list already. A new entry is added at the end, so its
    // index is the count taken here.
    const std::size_t keptBefore = rynadapter::EntityKeepAliveList.Count();
    adapter.Process(&read.data);
    EXPECT_TRUE(read.result.Ok());
    // No handle was passed in, so the document is the only one.
    ASSERT_EQ(read.handles.Count(), 1u);
    // Only the document's "source" file holds the loaded root now.
    ASSERT_EQ(rynadapter::EntityKeepAliveList.Count(), keptBefore + 1);
    // The root goes before the document is looked at, so the product name checked below has to be
    // the document's own.
    rynadapter::ReleaseEntity(rynadapter::EntityKeepAliveList[keptBefore]);
    EXPECT_FALSE(rynadapter::NestedLoad);
    auto* document = varnel60::Document::Cast(HandleObject(read.handles[0]));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetProductDef(0)->GetName(), String("Gearbox"));
    delete document;
}

TEST_F(ReadOfAToolkitFile, AFileTheToolkitCannotReadIsReportedWithItsPath)
{
    // The expected text ends in the system's own error message, whose wording can depend on the
    // locale.
    std::setlocale(LC_ALL, "C");
    HostRequest read(varnel_adapter::OperationRead);
    RYN adapter;
    const std::string missing = m_dir + "/missing.ryn";
    adapter.SetLocation(String(missing.c_str()));
    adapter.Process(&read.data);
    ASSERT_EQ(read.result.NumberOfErrors(), 1u);
    EXPECT_EQ(read.result.GetError(0).code, 2);
    EXPECT_EQ(read.result.GetError(0).severity, 3);
    EXPECT_EQ(read.result.GetError(0).text,
              String(("Failed to import RYN " + missing + ": cannot open " + missing + ": No such file or directory").c_str()));
    // A failed load must not leave a handle for the host to pick up.
    EXPECT_TRUE(read.handles.IsEmpty());
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
}
