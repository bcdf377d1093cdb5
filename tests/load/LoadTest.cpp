// The Load and Release requests end to end, on files the toolkit wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <zlib.h>

#include "../../sdk/ryntk/src/RynkFileFormat.h"
#include "common/EntityKeepAliveList.h"
#include "plugin/RYN.h"
#include "ryntk/RynkCADExporter.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkHierarchy.h"
#include "support/HostRequest.h"

using namespace varnel_api;
using varnel_adapter::RYN;

namespace
{
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream closes at the end of the statement, so the bytes are on disk before a Load
// follows. Opening truncates, which lets a test use one name for many variants.
void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Reads four bytes, lowest first: 34 12 00 00 gives 0x1234. The casts to unsigned char keep bytes
// from 0x80 up from turning negative, and the top byte is widened before its shift because it
// would not fit a signed int.
std::uint32_t U32(const std::string& b, std::size_t at)
{
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
           static_cast<unsigned char>(b[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// A file image around a record stream, with its true sizes.
std::string Image(const std::string& payload)
{
    // compressBound gives the largest size the result can have. compress then sets size to the
    // length really used, and the string is cut down to it.
    uLongf size = compressBound(static_cast<uLong>(payload.size()));
    std::string compressed(size, '\0');
    compress(reinterpret_cast<Bytef*>(&compressed[0]), &size, reinterpret_cast<const Bytef*>(payload.data()),
             static_cast<uLong>(payload.size()));
    compressed.resize(size);
    rynk_format::Writer w;
    // The header takes 20 bytes: 8 of magic, the version at 8, two reserved bytes at 10, the
    // expanded size at 12 and the compressed size at 16. Other tests change bytes by these
    // offsets.
    for (unsigned char b : rynk_format::magic)
        w.u8(b);
    w.u16(rynk_format::version);
    w.u16(0);
    w.u32(static_cast<std::uint32_t>(payload.size()));
    w.u32(static_cast<std::uint32_t>(compressed.size()));
    return w.bytes() + compressed;
}

// The reverse of Image. The buffer is sized by the number stored at offset 12, so the image must
// have a whole header with a believable size there. A stream that zlib rejects gives an empty
// string.
std::string Payload(const std::string& image)
{
    std::string payload(U32(image, 12), '\0');
    uLongf size = payload.size();
    const int status = uncompress(reinterpret_cast<Bytef*>(&payload[0]), &size,
                                  reinterpret_cast<const Bytef*>(image.data() + rynk_format::headerSize),
                                  static_cast<uLong>(image.size() - rynk_format::headerSize));
    payload.resize(size);
    return status == Z_OK ? payload : std::string();
}

// Gives each test a directory of its own and an empty keep-alive list. That list and the toolkit's
// options are process-wide, so the helpers can use a new adapter for each request and still see
// the effects of the one before.
class Load : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = testing::TempDir() + "rynloadXXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        // File names are appended to m_dir directly, so it has to end in a slash.
        m_dir = pattern + "/";
        rynadapter::EntityKeepAliveList.Clear();
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_dir);
        // The Shutdown request goes through an adapter of its own, after the test's last Load or
        // Release.
        RYN adapter;
        HostRequest shutdown(varnel_adapter::OperationShutdown);
        adapter.Process(&shutdown.data);
    }

    // Top { Bolt, instance of Bolt named "Spare", Frame }, written by the toolkit to NAME.
    std::string MakeFile(const std::string& name)
    {
        RynkEntityFactory::init(0, 0, nullptr);
        RynkAssembly* top = RynkEntityFactory::createAssembly(RynkString("Top"));
        RynkPart* bolt = RynkEntityFactory::createPart(RynkString("Bolt"));
        RynkPart* frame = RynkEntityFactory::createPart(RynkString("Frame"));
        RynkInstance* spare = RynkEntityFactory::createInstance(bolt);
        spare->setName(RynkString("Spare"));
        // The order of these calls is the order in which the loaded root is expected to list its
        // children.
        top->addChild(bolt);
        top->addChild(spare);
        top->addChild(frame);
        // The file name travels on the root and the directory on the exporter; the export call
        // itself is given no path.
        top->setFileName(RynkString(name.c_str()));
        RynkCADExporter* exporter = RynkEntityFactory::createCADExporter();
        exporter->setOutputDirectory(RynkString(m_dir.c_str()));
        EXPECT_TRUE(exporter->exportHierarchy(top)) << exporter->lastError().toUtf8();
        exporter->unref();
        // Gives back the references from the create calls while the toolkit is still initialised.
        for (RynkHierarchy* node : std::vector<RynkHierarchy*>{bolt, frame, spare, top})
            node->unref();
        RynkEntityFactory::fini();
        return m_dir + name;
    }

    // Copies of the result and the handles, since the HostRequest they come from ends with
    // LoadFile.
    struct Outcome
    {
        Result result;
        std::vector<Handle> handles;
    };
    Outcome LoadFile(const std::string& path)
    {
        // The adapter is gone when this returns. The loaded root lives on because the keep-alive
        // list holds a reference to it, until Release is called with its handle.
        RYN adapter;
        adapter.SetLocation(String(path));
        HostRequest load(varnel_adapter::OperationLoad);
        adapter.Process(&load.data);
        Outcome o{load.result, {}};
        for (const Handle& h : load.handles)
            o.handles.push_back(h);
        return o;
    }
    void Release(const std::vector<Handle>& handles)
    {
        RYN adapter;
        HostRequest release(varnel_adapter::OperationRelease);
        for (const Handle& h : handles)
            release.handles.Append(h);
        adapter.Process(&release.data);
    }

    // A refused file: error 2 naming it, nothing handed out or kept, the switches back.
    void ExpectRefused(const std::string& path, const std::string& what)
    {
        Outcome o = LoadFile(path);
        // A failed ASSERT leaves only this helper, so a loop over damaged files goes on with its
        // next case.
        ASSERT_EQ(o.result.NumberOfErrors(), 1u) << what;
        EXPECT_EQ(o.result.GetError(0).code, 2) << what;
        EXPECT_EQ(o.result.GetError(0).severity, 3) << what;
        // The toolkit's reason follows the path.
        EXPECT_TRUE(o.result.GetError(0).text.BeginsWith(String("Failed to import RYN ") + String(path) + String(": ")))
            << what << ": " << o.result.GetError(0).text.ToUTF8();
        EXPECT_TRUE(o.handles.empty()) << what;
        EXPECT_EQ(rynadapter::EntityKeepAliveList.Count(), 0u) << what;
        EXPECT_TRUE(RynkEnvironment::testOption(28, 1)) << what;
        // Usually there is nothing to release. If a file was accepted after all, this drops its
        // root, so that the next case counts from zero again.
        Release(o.handles);
    }

    std::string m_dir;
};

// A child that cannot be fetched or has no name is left out, so the list comes out shorter and a
// comparison with the expected names fails.
std::vector<std::string> ChildNames(RynkHierarchy* node)
{
    std::vector<std::string> names;
    int count = 0;
    node->numChildren(count);
    for (int i = 0; i < count; ++i)
    {
        RynkHierarchy* child = nullptr;
        RynkString name;
        if (node->getChild(i, child) == 1 && child->getName(name) == 1)
            names.push_back(name.toUtf8());
    }
    return names;
}
} // namespace

TEST_F(Load, HandsOutTheRootAndReleaseEmptiesTheKeepAliveList)
{
    const std::string path = MakeFile("model.ryn");
    Outcome o = LoadFile(path);
    EXPECT_TRUE(o.result.Ok());
    EXPECT_EQ(o.result.NumberOfErrors(), 0u);
    ASSERT_EQ(o.handles.size(), 1u);
    EXPECT_EQ(o.handles[0].GetType(), String("RYN"));
    // The handle carries an untyped pointer. The cast is right only if it was stored as a
    // RynkHierarchy pointer, which the comparison with the list entry below confirms.
    auto* root = static_cast<RynkHierarchy*>(static_cast<void*>(o.handles[0]));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->isOfType(RynkAssembly::classTypeID), 1);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Bolt", "Spare", "Frame"}));
    ASSERT_EQ(rynadapter::EntityKeepAliveList.Count(), 1u);
    EXPECT_EQ(rynadapter::EntityKeepAliveList[0], root);
    EXPECT_EQ(root->refCount(), 1) << "the keep-alive list holds the only reference";
    EXPECT_TRUE(RynkEnvironment::testOption(28, 1)) << "switched back on after the import";
    EXPECT_TRUE(RynkEnvironment::testOption(6, 2));

    // A second Load of the same file hands out a second root.
    Outcome again = LoadFile(path);
    ASSERT_EQ(again.handles.size(), 1u);
    EXPECT_EQ(rynadapter::EntityKeepAliveList.Count(), 2u);

    // Both roots go in a single request, although two different adapters loaded them.
    Release({o.handles[0], again.handles[0]});
    EXPECT_EQ(rynadapter::EntityKeepAliveList.Count(), 0u);
}

// What a Read keeps is exactly what it hands over: a host that releases the handles of the document it got
// leaves nothing listed, and a Read with nowhere to hand the document to keeps nothing.
TEST_F(Load, AReadKeepsOnlyWhatItsDocumentHandsOver)
{
    const std::string path = MakeFile("model.ryn");
    // Both readers have to keep the same balance between what is listed and what the document
    // holds.
    for (const char* reader : {"INTERNAL", "EXTERNAL"})
    {
        RYN adapter;
        adapter.SetLocation(String(path));
        HostRequest read(varnel_adapter::OperationRead);
        read.config.Set(String("adapters/RYN/import/Reader"), String(reader));
        adapter.Process(&read.data);
        ASSERT_TRUE(read.result.Ok()) << reader;
        ASSERT_EQ(read.handles.Count(), 1u) << reader;
        varnel_api::Object* document = varnel_api::HandleObject(read.handles[0]);
        ASSERT_NE(document, nullptr) << reader;
        EXPECT_FALSE(rynadapter::EntityKeepAliveList.IsEmpty()) << reader;
        // Collected before the delete, because the handles are read out of the document. Releasing
        // this copy afterwards has to empty the list.
        const varnel_api::Array<Handle> held = varnel_api::CollectRunTimeHandles(*document);
        delete document;
        Release({held.begin(), held.end()});
        EXPECT_TRUE(rynadapter::EntityKeepAliveList.IsEmpty()) << reader;

        // No handle slot: the document is dropped, and with it what it held.
        varnel_api::Result result;
        // Put together by hand instead of with HostRequest, so that only the result and
        // configuration slots are set. The adapter still has its location from above, so the Read
        // has a file to work on.
        varnel_api::PluginProcessData dropped(varnel_adapter::OperationRead);
        dropped.Set(varnel_api::SlotResult, &result);
        dropped.Set(varnel_api::SlotConfiguration, &read.config);
        adapter.Process(&dropped);
        EXPECT_TRUE(result.Ok()) << reader;
        EXPECT_EQ(rynadapter::EntityKeepAliveList.Count(), 0u) << reader;
    }
}

TEST_F(Load, FileNamesWithComparisonSignsAreOpenedAsTheyAre)
{
    // Texts for old file formats get "<=" and ">=" for these; a path must not.
    const std::string path = MakeFile("a\u2264b\u2265c.ryn");
    // A decoy under the name that a rewritten path would have. Opening it would fail on its
    // content, so the Load succeeds only with the real name.
    Write(m_dir + "a<=b>=c.ryn", "not a RYN file");
    Outcome o = LoadFile(path);
    EXPECT_TRUE(o.result.Ok());
    ASSERT_EQ(o.handles.size(), 1u);
    Release(o.handles);
}

TEST_F(Load, NothingHappensWithoutALocationOrAfterAnEarlierError)
{
    // An empty location is no error: the request ends with neither a message nor a handle.
    Outcome none = LoadFile("");
    EXPECT_EQ(none.result.NumberOfErrors(), 0u);
    EXPECT_TRUE(none.handles.empty());

    const std::string path = MakeFile("model.ryn");
    RYN adapter;
    adapter.SetLocation(String(path));
    HostRequest load(varnel_adapter::OperationLoad);
    // The file is good and the location is set, so the error already in the result is the only
    // reason for the Load to stop.
    load.result.AddError(7, "earlier");
    adapter.Process(&load.data);
    EXPECT_EQ(load.result.NumberOfErrors(), 1u) << "stops before the import, adds nothing";
    EXPECT_TRUE(load.handles.IsEmpty());
    EXPECT_TRUE(RynkEnvironment::testOption(28, 1));
}

TEST_F(Load, MissingAndDamagedFilesAreRefused)
{
    ExpectRefused(m_dir + "absent.ryn", "missing");
    Write(m_dir + "empty.ryn", "");
    ExpectRefused(m_dir + "empty.ryn", "empty");
    ExpectRefused(m_dir, "a directory");

    const std::string good = Bytes(MakeFile("model.ryn"));
    // The cuts fall inside the magic, right after it, one byte short of the 20-byte header, right
    // after the header with no stream at all, halfway through the file, and one byte before its
    // end.
    for (std::size_t cut : {std::size_t(1), std::size_t(8), std::size_t(19), std::size_t(20), good.size() / 2,
                            good.size() - 1})
    {
        Write(m_dir + "cut.ryn", good.substr(0, cut));
        ExpectRefused(m_dir + "cut.ryn", "file cut at " + std::to_string(cut));
    }

    // The record stream cut at every record boundary, in a well-formed file.
    const std::string payload = Payload(good);
    // A record's body length stands at offset 2 of its header, so the next record starts at the
    // header size plus that length. The first boundary is 0. The end of the stream is not listed,
    // so each cut loses at least the last record.
    std::vector<std::size_t> boundaries;
    for (std::size_t at = 0; at + rynk_format::recordHeaderSize <= payload.size();
         at += rynk_format::recordHeaderSize + U32(payload, at + 2))
        boundaries.push_back(at);
    ASSERT_GE(boundaries.size(), 5u) << "header, four nodes and a child list";
    for (std::size_t at : boundaries)
    {
        // Image works out the sizes and compresses anew, so the file is sound on the outside and
        // only the lost records can cause the refusal. The cut at 0 leaves an empty stream.
        Write(m_dir + "records.ryn", Image(payload.substr(0, at)));
        ExpectRefused(m_dir + "records.ryn", "records cut at " + std::to_string(at));
        // Cut inside the record too: its header only.
        Write(m_dir + "records.ryn", Image(payload.substr(0, at + rynk_format::recordHeaderSize)));
        ExpectRefused(m_dir + "records.ryn", "record body missing at " + std::to_string(at));
    }

    // Flipped bytes in the file's header and compressed stream (zlib checks what it expands to).
    for (std::size_t at = 0; at < good.size(); ++at)
    {
        if (at == 10 || at == 11) // reserved
            continue;
        std::string flipped = good;
        // The exclusive or changes exactly one bit, so the byte is sure to differ: 0x00 becomes
        // 0x10.
        flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
        Write(m_dir + "flipped.ryn", flipped);
        // A flip in an unused corner of the compressed stream may leave the records as they were.
        if (at >= rynk_format::headerSize && Payload(flipped) == payload)
        {
            Outcome same = LoadFile(m_dir + "flipped.ryn");
            EXPECT_EQ(same.handles.size(), 1u) << at;
            Release(same.handles);
            continue;
        }
        // Flips in the file header come straight here. The offset is tested before Payload is
        // called, which would otherwise size its buffer by a changed size field.
        ExpectRefused(m_dir + "flipped.ryn", "byte flipped at " + std::to_string(at));
    }
}

TEST_F(Load, HugeCountsAreRefusedWithoutSizingAnything)
{
    using namespace rynk_format;
    // A header record holding nothing but the node count, to stand in front of records that do not
    // match it.
    auto header = [](std::uint32_t nodes)
    {
        Writer w;
        w.begin(RecordHeader);
        w.u32(nodes);
        w.end();
        return w.bytes();
    };
    const std::string payload = Payload(Bytes(MakeFile("model.ryn")));
    // The header record is its record header plus the four bytes of the count. Cutting off that
    // much leaves the node records, which then follow a false count.
    const std::uint32_t headerLength = static_cast<std::uint32_t>(recordHeaderSize + 4);

    std::vector<std::pair<std::string, std::string>> hostile;
    hostile.emplace_back("node count", header(0xFFFFFFFFu) + payload.substr(headerLength));
    {
        Writer w;
        w.begin(RecordNode);
        w.u32(0);
        w.u16(35);
        w.u8(StoredHere);
        w.i32(-1);
        // The record ends right after this length, so none of the promised bytes exist.
        w.u32(0x7FFFFFFFu); // file name length
        w.end();
        hostile.emplace_back("text length", header(1) + w.bytes());
    }
    {
        Writer w;
        w.begin(RecordChildren);
        w.u32(0);
        // The whole good stream comes first, so the false count sits behind records that are in
        // order.
        w.u32(0xFFFFFFF0u);
        w.end();
        hostile.emplace_back("child count", payload + w.bytes());
    }
    {
        std::string lying = payload;
        // Bytes 2 to 5 of the stream are the length field of its first record, which now claims
        // 0xFFFFFFFF bytes.
        lying[2] = lying[3] = lying[4] = lying[5] = '\xff'; // the header record's length
        hostile.emplace_back("record length", lying);
    }
    for (const auto& h : hostile)
    {
        // The sizes in the file header are true here, so the refusal has to come from reading the
        // records.
        Write(m_dir + "hostile.ryn", Image(h.second));
        ExpectRefused(m_dir + "hostile.ryn", h.first);
    }

    // A header that promises a huge stream.
    std::string big = Image(payload);
    // Offset 12 holds the expanded size, lowest byte first: FF FF FF 7F reads as 0x7FFFFFFF, just
    // under 2 GiB, while the stream expands only to the original records.
    big[12] = big[13] = big[14] = '\xff';
    big[15] = '\x7f';
    Write(m_dir + "big.ryn", big);
    ExpectRefused(m_dir + "big.ryn", "stored size");
}
