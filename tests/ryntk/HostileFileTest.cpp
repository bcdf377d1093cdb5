/*
 * Builds small files in memory, damages one thing in each and checks that the reader refuses it
 * with a fitting reason. Most cases append records to a good payload or replace its node tree, and
 * image() turns the result into the bytes of a file. refusal() decodes them and returns either
 * "read" or the error text, so accepted and refused files go through the same path. Part files
 * that refer to each other need real files and use a temporary directory. The geometry and face
 * appearance tests need a started kernel session and also check that refused files leave no
 * entities in it.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zlib.h>

#include "TestSupport.h"
#include "gelmorite/gk.h"
#include "support/RawRynFile.h"
#include "ryntk/RynkFile.h"

using namespace ryntk_test;
using namespace rynk_format;
using namespace raw_ryn;

namespace
{
// An assembly with a part and an instance of that part.
std::string goodPayload()
{
    // Nodes are named by their position in the payload, and links go both ways: the root lists 1
    // and 2, and both name 0 as their parent. The instance at 2 places node 1. Records appended by
    // the tests rely on these positions.
    Node root;
    root.children = {1, 2};
    Node instance = child(37, 0);
    instance.placed = 1;
    return payloadOf({root, child(36, 0), instance});
}

// Returns "read" when the bytes decode, otherwise the error text. The default directory is meant
// not to exist, so a part file named by a case can't be found by chance.
std::string refusal(const std::string& bytes, const std::string& directory = "/nonexistent-ryntk")
{
    std::string error;
    RynkHierarchy* root = RynkFile::decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                           directory, error);
    if (root)
    {
        root->unref();
        return "read";
    }
    // A refusal without a reason fails here, whatever the caller goes on to compare.
    EXPECT_FALSE(error.empty());
    return error;
}
} // namespace

TEST(HostileFile, GoodFileAndUnknownRecordsAreRead)
{
    EXPECT_EQ(refusal(image(goodPayload())), "read");
    // A record of a later kind, even a long one, is skipped.
    EXPECT_EQ(refusal(image(goodPayload() + record(static_cast<Record>(77), std::string(300, 'x')))), "read");
    // A known record with more fields than this reader knows keeps its known ones.
    Writer w;
    // Owner node 0, key, kind 1 and its value 5, then four flag words. The last u32 is the
    // additional field, which the reader has to pass over.
    w.u32(0);
    w.str(RynkString("k"));
    w.u8(1);
    w.i32(5);
    for (int i = 0; i < 4; ++i)
        w.i32(0);
    w.u32(0xFFFFFFFF);
    EXPECT_EQ(refusal(image(goodPayload() + record(rynk_format::RecordProperty, w.bytes()))), "read");
}

TEST(HostileFile, DamagedFilesAreRefusedWithAReason)
{
    const std::string good = image(goodPayload());
    // Works on a copy, so good stays intact for the other cases.
    auto withByte = [&good](std::size_t at, char value)
    {
        std::string b = good;
        b[at] = value;
        return b;
    };
    // Node 0 lists node 1 and node 1 lists node 0 again. A reader that followed the children
    // without a check would never come to an end.
    Node chainHead;
    chainHead.children = {1};
    Node looped = child(35, 0);
    looped.children = {0};
    // The child links alone form a proper tree here. The loop arises only because the instance
    // places the root that contains it.
    Node placesRoot = child(37, 0);
    placesRoot.placed = 0;
    Node rootWithInstance;
    rootWithInstance.children = {1};
    Node outOfRange;
    outOfRange.children = {9};
    Node partWithChild = child(36, -1);
    partWithChild.children = {0};
    Node placedOutOfRange = child(37, 0);
    placedOutOfRange.placed = 5;
    Node stray = child(36, 0); // names node 0 as parent, but 0 lists no child
    Node external = child(36, 0);
    Node rootOfTwo;
    rootOfTwo.children = {1};

    // A chain of maxDepth + 1 nodes, each the only child of the one before, so it is just one node
    // longer than the limit.
    std::vector<Node> deep(maxDepth + 1);
    for (std::size_t i = 0; i + 1 < deep.size(); ++i)
    {
        deep[i].children = {static_cast<std::uint32_t>(i + 1)};
        deep[i + 1].parent = static_cast<std::int32_t>(i);
    }
    auto withPartFile = [&](const std::string& name)
    {
        Node part = external;
        part.partFile = name;
        return image(payloadOf({rootOfTwo, part}));
    };
    // An unknown kind with nothing after it. The metadata test shows the counterpart: kind 9
    // followed by a value and the four flag words is accepted.
    Writer badProperty;
    badProperty.u32(0);
    badProperty.str(RynkString("k"));
    badProperty.u8(9);
    // The key goes with any node index, so the same helper gives a key on the root, a key of 0 and
    // a node that doesn't exist.
    auto sharedKey = [](std::uint32_t node, std::uint32_t key)
    {
        Writer w;
        w.u32(node);
        w.u32(key);
        return w.bytes();
    };
    // A length prefix of 0x7FFFFFFF with no characters behind it. The reader must compare it with
    // what is left of the record before using it.
    Writer hugeString;
    hugeString.u32(0);
    hugeString.u32(0x7FFFFFFF);

    // The reason is a fragment to be found in the message, not the whole text. In the cases, the
    // second argument of image() overrides the stored size and the third the version. A size of 1
    // << 27 is 128 MiB. As deflate expands at most about 1032 times, that would take some 130 KB
    // of stream, far more than this payload has. The third argument of payloadOf() overrides the
    // node count, so one node counted as three is reported as 1 of its 3.
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "signature"},
        {"bad magic", withByte(1, 'X'), "signature"},
        {"newer version", image(goodPayload(), 0, 2), "version 2"},
        {"truncated in the header", good.substr(0, 12), "signature"},
        {"truncated after the header", good.substr(0, headerSize), "truncated"},
        {"truncated in the stream", good.substr(0, good.size() / 2), "truncated"},
        {"truncated by one byte", good.substr(0, good.size() - 1), "truncated"},
        {"trailing bytes", good + "xyz", "trailing"},
        {"damaged stream", withByte(headerSize + 4, static_cast<char>(good[headerSize + 4] ^ 0x55)),
         "damaged"},
        {"huge stored size", image(goodPayload(), 0xFFFFFFF0u), "size"},
        {"stored size beyond the expansion of zlib", image(goodPayload(), 1u << 27), "size"},
        {"stored size larger than the data", image(goodPayload(), 4000), "damaged"},
        {"no header record", image(record(RecordNode, std::string(40, '\0'))), "header"},
        {"huge node count", image(payloadOf({Node()}, {}, 0x7FFFFFFF)), "node count"},
        {"node count beyond what the stream can hold", image(payloadOf({Node()}, {}, 100000)), "node count"},
        {"fewer nodes than counted", image(payloadOf({Node()}, {}, 3)), "holds 1 of its 3"},
        {"record longer than the data",
         image(goodPayload() + record(RecordChildren, "").substr(0, 2) + "\xff\xff\xff\x7f"), "past the end"},
        {"child index out of range", image(payloadOf({outOfRange})), "out of range"},
        {"node containing itself", image(payloadOf({chainHead, looped})), "contains itself"},
        {"instance placing its assembly", image(payloadOf({rootWithInstance, placesRoot})),
         "contains itself"},
        {"instance placing a node out of range", image(payloadOf({rootWithInstance, placedOutOfRange})),
         "out of range"},
        {"children on a part", image(payloadOf({Node(), partWithChild})), "no assembly"},
        {"parent that does not list the node", image(payloadOf({Node(), stray})), "does not list"},
        {"nesting deeper than the limit", image(payloadOf(deep)), "deeper"},
        {"property of an unknown kind without its flag words",
         image(goodPayload() + record(rynk_format::RecordProperty, badProperty.bytes())), "damaged"},
        {"string longer than its record",
         image(goodPayload() + record(rynk_format::RecordProperty, hugeString.bytes())), "damaged"},
        {"part file above the directory", withPartFile("../x.ryn"), "beside"},
        {"part file by absolute path", withPartFile("/etc/passwd"), "beside"},
        {"missing part file", withPartFile("gone.ryn"), "cannot open"},
        {"shared key on the root", image(goodPayload() + record(RecordSharedNode, sharedKey(0, 1))), "out of place"},
        {"shared key zero", image(goodPayload() + record(RecordSharedNode, sharedKey(1, 0))), "out of place"},
        {"second shared key",
         image(goodPayload() + record(RecordSharedNode, sharedKey(1, 3)) + record(RecordSharedNode, sharedKey(1, 4))),
         "out of place"},
        {"shared key of a node beyond the nodes", image(goodPayload() + record(RecordSharedNode, sharedKey(7, 1))),
         "beyond the nodes"},
        {"shared record cut short", image(goodPayload() + record(RecordSharedNode, std::string(5, '\1'))),
         "shared node record is damaged"},
    };
    // The record longer than the data keeps the two bytes of its kind and gets the length bytes ff
    // ff ff 7f, which read as 0x7FFFFFFF in little-endian order.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string reason = refusal(c.bytes);
        // Checking the fragment makes sure that the file was refused for the damage meant and not
        // for some other fault in the test data.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

TEST(HostileFile, PartFilesThatReferToEachOtherAreRefused)
{
    TempDir dir;
    // An assembly whose only child is a node of kind 35 that takes its content from the named
    // file.
    auto referring = [](const std::string& name)
    {
        Node root;
        root.children = {1};
        Node part = child(35, 0);
        part.partFile = name;
        return image(payloadOf({root, part}));
    };
    // Reading a leads to b and from there back to a, so the reader has to remember which files it
    // is in the middle of reading.
    writeBytes(dir.file("a.ryn"), referring("b.ryn"));
    writeBytes(dir.file("b.ryn"), referring("a.ryn"));
    std::string error;
    EXPECT_EQ(RynkFile::read(dir.file("a.ryn"), error), nullptr);
    EXPECT_NE(error.find("refers back to itself"), std::string::npos) << error;

    // A part file whose root is of another kind than its reference says.
    writeBytes(dir.file("p.ryn"), image(payloadOf({child(36, -1)})));
    // The reference says kind 35, but the root of p.ryn is of kind 36.
    writeBytes(dir.file("c.ryn"), referring("p.ryn"));
    EXPECT_EQ(RynkFile::read(dir.file("c.ryn"), error), nullptr);
    EXPECT_NE(error.find("another kind"), std::string::npos) << error;
}

TEST(HostileFile, DamagedAppearanceRecordsAreRefused)
{
    auto material = [](std::int32_t pattern)
    {
        Writer w;
        w.u32(0);
        w.str(RynkString("m"));
        w.i32(1);
        // These are 21 words: four groups of four floats and an integer, then one more integer, as
        // appearance() in the face test writes them. Zero floats and zero integers have the same
        // bytes, so i32 serves for both.
        for (int i = 0; i < 4 * 5 + 1; ++i)
            w.i32(0);
        w.f32(0.5f);
        w.i32(pattern);
        return record(RecordMaterial, w.bytes());
    };
    // Content follows only where a count is 1. Any other count stands at the end of the record
    // with nothing behind it, so a huge one must be refused by comparing it with the bytes left.
    auto pattern = [](std::uint32_t index, std::uint32_t groups, std::uint32_t lines, std::uint32_t pairs)
    {
        Writer w;
        w.u32(index);
        w.str(RynkString("p"));
        w.u32(groups);
        if (groups == 1)
        {
            w.f32(0);
            w.f32(1);
            w.u32(lines);
            if (lines == 1)
            {
                w.f32(0);
                w.u32(pairs);
            }
        }
        return record(RecordCrosshatchPattern, w.bytes());
    };
    // This lambda hides the image() that builds a file, which is why the calls below are written
    // ::image.
    auto image = [](std::int32_t type, std::uint8_t source, std::uint32_t pixels)
    {
        Writer w;
        w.u32(1);
        w.str(RynkString("t"));
        w.i32(type);
        w.u8(0);
        for (int i = 0; i < 4; ++i)
            w.i32(0);
        w.u8(0);
        w.f32(0);
        w.f32(0);
        w.u8(source);
        // Source 1 carries eight words and a pixel count, but no pixels follow, so any count above
        // zero is longer than the record.
        if (source == 1)
        {
            for (int i = 0; i < 8; ++i)
                w.i32(0);
            w.u32(pixels);
        }
        return record(RecordTexImage, w.bytes());
    };
    // The order matters: material(0) is accepted because pattern 0 comes before it. The first case
    // below has the same material without the pattern and is refused. An index of -1 means no
    // pattern, while -2 is an error.
    EXPECT_EQ(refusal(::image(goodPayload() + pattern(0, 1, 1, 0) + material(0) + material(-1))), "read");
    struct Case
    {
        const char* name;
        std::string records;
        const char* reason;
    } cases[] = {
        {"material naming an unread pattern", material(0), "not read"},
        {"material naming a negative pattern", material(-2), "not read"},
        {"pattern out of order", pattern(1, 0, 0, 0), "out of order"},
        {"more groups than the record", pattern(0, 0x10000000, 0, 0), "more groups"},
        {"more lines than the record", pattern(0, 1, 0x10000000, 0), "damaged"},
        {"more pairs than the record", pattern(0, 1, 1, 0x10000000), "damaged"},
        {"texture of an unknown type", image(7, 0, 0), "unknown type"},
        {"texture of an unknown source", image(2, 9, 0), "unknown source"},
        {"more pixels than the record", image(2, 1, 0x40000000), "longer than"},
        {"truncated material", record(RecordMaterial, material(-1).substr(6, 20)), "damaged"},
    };
    // For the truncated material, substr(6, 20) drops the record's own kind and length, 2 + 4
    // bytes, and keeps 20 bytes of content. These are wrapped again with a correct length, so the
    // fields run out and not the file.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string reason = refusal(::image(goodPayload() + c.records));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

TEST(HostileFile, DamagedGeometryRecordsAreRefused)
{
    // Node 1 of the good payload is a part, node 0 an assembly.
    auto brep = [](std::uint32_t node, std::uint32_t wires, std::uint8_t kind, std::uint8_t mask)
    {
        // Writes a B-rep with no wires or one wire. With any other count the wire data is left
        // out, so the record claims more than it holds.
        Writer w;
        w.u32(node);
        w.u8(0); // no box
        w.u32(wires);
        if (wires == 1)
        {
            w.i32(7);
            w.u8(0);
            w.i32(0);
            w.i32(0);
            w.f32(-1);
            w.u8(0); // no material
            w.u8(kind);
            if (kind == 79)
            {
                // The six doubles are two points of three coordinates and fit mask 3, which has
                // two bits set. Mask 8 sets a fourth bit, beyond the three points a mask can name.
                w.u8(mask);
                for (int i = 0; i < 6; ++i)
                    w.f64(i);
            }
            if (kind == 1)
            {
                // Both counts after the dimension are 0, so the dimension is the only thing wrong.
                w.i32(1);
                w.i32(5); // dimension
                w.u32(0);
                w.u32(0);
            }
        }
        w.u32(0); // regions
        return record(static_cast<Record>(30), w.bytes());
    };
    auto bodies = [](const std::string& text)
    {
        // Attaches the text to node 1 as a length and its characters, one byte each.
        Writer w;
        w.u32(1);
        w.u32(static_cast<std::uint32_t>(text.size()));
        for (char c : text)
            w.u8(static_cast<std::uint8_t>(c));
        return record(static_cast<Record>(32), w.bytes());
    };
    // A B-rep of one face (id 3), and the edges of its faces: a face count, then per face an edge count
    // and the ids given.
    auto oneFace = []
    {
        Writer w;
        w.u32(1);
        w.u8(0);
        w.u32(0);
        // Three counts of one lead down to the single face, whose id follows.
        for (std::uint32_t count : {1, 1, 1})
            w.u32(count);
        w.i32(3);
        return record(static_cast<Record>(30), w.bytes());
    };
    auto faceEdges = [](std::uint32_t node, std::uint32_t faces, std::uint32_t edges, int ids)
    {
        // The number of ids written is given apart from the edge count, so a record can claim
        // 0x10000000 edges and carry one id.
        Writer w;
        w.u32(node);
        w.u32(faces);
        w.u32(edges);
        for (int i = 0; i < ids; ++i)
            w.i32(10 + i);
        return record(static_cast<Record>(61), w.bytes());
    };
    // Kernel bodies can be received only in a running session, so it has to be started before the
    // first file that holds one.
    gk_session_start_o_t options{};
    options.version = 1;
    ASSERT_EQ(GK_SESSION_start(&options), GK_OK);
    EXPECT_EQ(refusal(::image(goodPayload() + oneFace() + faceEdges(1, 1, 2, 2))), "read");
    // A body with a single vertex is enough to show whether the kernel received anything.
    const std::string pointBody = "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5603 1 0\nVERTEX 1 2 3\nEND\n";
    EXPECT_EQ(refusal(::image(goodPayload() + brep(1, 1, 79, 3) + bodies(pointBody))), "read");
    // The second B-rep, the repeated face edges and the second body record repeat a valid record,
    // so it is the repetition that is refused and not the content.
    struct Case
    {
        const char* name;
        std::string records;
        const char* reason;
    } cases[] = {
        {"B-rep of an assembly", brep(0, 0, 0, 0), "not a part"},
        {"second B-rep", brep(1, 0, 0, 0) + brep(1, 0, 0, 0), "second B-rep"},
        {"more wires than the record", brep(1, 0x10000000, 0, 0), "damaged"},
        {"unknown geometry kind", brep(1, 1, 90, 0), "damaged"},
        {"point mask beyond three points", brep(1, 1, 79, 8), "damaged"},
        {"spline of dimension 5", brep(1, 1, 1, 0), "damaged"},
        {"truncated B-rep", record(static_cast<Record>(30), brep(1, 1, 79, 3).substr(6, 20)), "damaged"},
        {"kernel bodies the kernel refuses", bodies("DOV-TEXT 1\nPARTS 1\n"), "cannot be received"},
        {"second kernel body record", bodies(pointBody) + bodies(pointBody), "second kernel body"},
        {"face edges without a B-rep", faceEdges(1, 0, 0, 0), "without B-rep"},
        {"face edges of more faces than the B-rep", oneFace() + faceEdges(1, 2, 0, 0), "do not match"},
        {"more edge ids than the record", oneFace() + faceEdges(1, 1, 0x10000000, 1), "damaged"},
        {"face edges given twice", oneFace() + faceEdges(1, 1, 1, 1) + faceEdges(1, 1, 1, 1), "damaged"},
        // The bodies of a file refused later are not left in the kernel.
        {"kernel bodies before a bad record", bodies(pointBody) + brep(0, 0, 0, 0), "not a part"},
    };
    // A point made before the refused files and one made after them enclose the tags handed out in
    // between. Anything still alive there was left behind by a refused file.
    gk_tag_t probe = 0;
    GK_POINT_create(0, 0, 0, &probe);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string reason = refusal(::image(goodPayload() + c.records));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
    gk_tag_t after = 0;
    GK_POINT_create(0, 0, 0, &after);
    gk_logical_t live = 0;
    // Both ends are left out, as the two points are the test's own and still alive.
    for (gk_tag_t t = probe + 1; t < after; ++t)
    {
        GK_ENTITY_is(t, &live);
        EXPECT_FALSE(live) << t;
    }
}

TEST(HostileFile, DamagedMetadataRecordsAreRefused)
{
    // Layer 3 with one member index, whatever the count says.
    auto layer = [](std::uint32_t count, std::uint32_t member)
    {
        Writer w;
        w.i32(3);
        w.u32(count);
        w.u32(member);
        return record(RecordLayer, w.bytes());
    };
    // The filter names layer 3 once, so the count 0x10000000 runs past the record.
    auto filter = [](std::uint32_t owner, std::uint32_t count)
    {
        Writer w;
        w.u32(owner);
        w.str(RynkString("f"));
        w.u8(1);
        w.u32(count);
        w.i32(3);
        return record(RecordLayerFilter, w.bytes());
    };
    // The bits of present say which values follow. Bits 0, 1 and 4 (0x13) together take the five
    // doubles of the good file, and bit 4 alone (0x10) needs more than the two given in the last
    // case. Bit 8 (0x100) belongs to no known value.
    auto mass = [](std::uint8_t asserted, std::uint16_t present, int doubles)
    {
        Writer w;
        w.u32(1);
        w.u8(asserted);
        w.u16(present);
        for (int i = 0; i < doubles; ++i)
            w.f64(1.5);
        return record(RecordMassProperties, w.bytes());
    };
    // Attributes other than 1 write the count only. Kind 3 may have general attributes and kind 4
    // may not, so bare(4, 0, 0) is read and bare(4, 1, 0) refused.
    auto bare = [](std::uint8_t kind, std::uint32_t attributes, std::uint32_t items)
    {
        Writer w;
        w.u32(0);
        w.u8(kind);
        w.i32(4);
        w.str(RynkString("e"));
        w.u32(attributes);
        if (attributes == 1)
        {
            for (int i = 0; i < 4; ++i)
                w.str(RynkString("t"));
            for (int i = 0; i < 3; ++i)
                w.i32(0);
            w.u32(items);
            // At most two strings are written. Without this bound the case with 0x10000000 items
            // would try to build them all.
            for (std::uint32_t v = 0; v < items && v < 2; ++v)
                w.str(RynkString("i"));
        }
        return record(static_cast<Record>(53), w.bytes());
    };
    // One pair of numbers follows whatever the count says, and the version flag may be 0 or 1 but
    // not 2.
    auto validation = [](std::uint8_t versioned, std::uint32_t counts)
    {
        Writer w;
        w.u32(0);
        w.u8(versioned);
        w.i32(7);
        w.u32(counts);
        w.i32(22);
        w.i32(3);
        return record(static_cast<Record>(75), w.bytes());
    };
    // A property of kind 9 with a value the reader can't interpret. The four words after it are
    // the flags that badProperty lacks in the damaged files test.
    Writer unknownKind;
    unknownKind.u32(0);
    unknownKind.str(RynkString("later"));
    unknownKind.u8(9);
    unknownKind.u32(0xABCDEF);
    for (int i = 0; i < 4; ++i)
        unknownKind.i32(1);
    // All helpers are used here with valid arguments in one file, so a refusal below comes from
    // the changed argument and not from the way the helper writes its record.
    EXPECT_EQ(refusal(image(goodPayload() + layer(1, 1) + filter(0, 1) + bare(3, 1, 2) + bare(4, 0, 0) + validation(1, 1) +
                            mass(1, 0x13, 5) +
                            record(rynk_format::RecordProperty, unknownKind.bytes()))),
              "read");
    struct Case
    {
        const char* name;
        std::string records;
        const char* reason;
    } cases[] = {
        {"layer member out of range", layer(1, 7), "beyond the nodes"},
        {"layer longer than its record", layer(0x10000000, 0), "longer than"},
        {"filter of a node out of range", filter(5, 1), "beyond the nodes"},
        {"filter longer than its record", filter(0, 0x10000000), "longer than"},
        {"mass of a third kind", mass(2, 1, 1), "damaged"},
        {"PMI kind unknown", bare(9, 0, 0), "unknown kind"},
        {"validation with a bad version flag", validation(2, 1), "damaged"},
        {"more validation counts than the record", validation(1, 0x10000000), "damaged"},
        {"general attributes on a kind without them", bare(4, 1, 0), "without general attributes"},
        {"more attributes than the record", bare(3, 0x10000000, 0), "damaged"},
        {"more list values than the record", bare(3, 1, 0x10000000), "damaged"},
        {"mass of an unknown value", mass(0, 0x100, 1), "damaged"},
        {"mass values cut short", mass(0, 0x10, 2), "damaged"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string reason = refusal(::image(goodPayload() + c.records));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

TEST(HostileFile, DamagedFaceAppearanceRecordsAreRefused)
{
    // Node 1 of the good payload is a part: a B-rep of one face and a solid of six faces.
    auto oneFace = []
    {
        Writer w;
        w.u32(1);
        w.u8(0);
        w.u32(0);
        for (std::uint32_t count : {1, 1, 1})
            w.u32(count);
        w.i32(3);
        return record(static_cast<Record>(30), w.bytes());
    };
    // Six FACE lines give face indices 0 to 5. The good file names 0 and 5, the two ends, and 6 is
    // the first index refused.
    std::string solid = "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5601 1 0 0 6 0\nVERTEX 0 0 0\n";
    for (int f = 0; f < 6; ++f)
        solid += "FACE 0\n";
    solid += "END\n";
    auto bodies = [&solid]
    {
        Writer w;
        w.u32(1);
        w.u32(static_cast<std::uint32_t>(solid.size()));
        for (char c : solid)
            w.u8(static_cast<std::uint8_t>(c));
        return record(static_cast<Record>(32), w.bytes());
    };
    // The kind, then a material's fields with the pattern index given.
    auto appearance = [](Writer& w, std::uint8_t kind, std::int32_t pattern)
    {
        w.u8(kind);
        w.str(RynkString("Paint"));
        w.i32(0);
        for (int c = 0; c < 4; ++c)
        {
            for (int i = 0; i < 4; ++i)
                w.f32(0.5f);
            w.i32(0);
        }
        w.i32(0);
        w.f32(10);
        w.i32(pattern);
    };
    // The index counts the faces of the B-rep from 0 and isn't the face id. With one face of id 3,
    // index 0 is valid and index 1 is already beyond.
    auto face = [&](std::uint32_t index, std::uint8_t kind, std::int32_t pattern)
    {
        Writer w;
        w.u32(1);
        w.u32(index);
        appearance(w, kind, pattern);
        return record(static_cast<Record>(33), w.bytes());
    };
    // The count is passed apart from the list, so the two can disagree. A count of 0 is refused
    // too, with the same message as one that is too large.
    auto kernelFaces = [&](std::uint32_t body, std::uint32_t count, std::vector<std::uint32_t> faces)
    {
        Writer w;
        w.u32(1);
        w.u32(body);
        appearance(w, 1, -1);
        w.u32(count);
        for (std::uint32_t f : faces)
            w.u32(f);
        return record(static_cast<Record>(34), w.bytes());
    };
    // An earlier test in the same process may have started the session already. Asking for the
    // precision shows this, and the session is started only if the kernel reports that it isn't
    // running.
    double precision = 0;
    if (GK_SESSION_ask_precision(&precision) == GK_ERR_not_started)
    {
        gk_session_start_o_t options{};
        options.version = 1;
        ASSERT_EQ(GK_SESSION_start(&options), GK_OK);
    }
    EXPECT_EQ(refusal(::image(goodPayload() + oneFace() + face(0, 1, -1) + bodies() + kernelFaces(0, 2, {0, 5}))),
              "read");
    // Kernel faces wait for the bodies, so their record may come first.
    EXPECT_EQ(refusal(::image(goodPayload() + kernelFaces(0, 1, {3}) + bodies())), "read");
    struct Case
    {
        const char* name;
        std::string records;
        const char* reason;
    } cases[] = {
        {"face appearance without a B-rep", face(0, 1, -1), "without a B-rep"},
        {"face beyond the B-rep", oneFace() + face(1, 1, -1), "names face 1 of 1"},
        {"unknown appearance kind", oneFace() + face(0, 3, -1), "unknown kind"},
        {"face material with a pattern", oneFace() + face(0, 1, 0), "crosshatch pattern"},
        {"kernel faces of a body the part lacks", bodies() + kernelFaces(1, 1, {0}), "names body 1"},
        {"kernel faces without bodies", kernelFaces(0, 1, {0}), "names body 0"},
        {"kernel face beyond the body", bodies() + kernelFaces(0, 1, {6}), "names face 6 of a body of 6"},
        {"more kernel faces than the record", bodies() + kernelFaces(0, 0x10000000, {0}), "longer than"},
        {"no kernel faces", bodies() + kernelFaces(0, 0, {}), "longer than"},
    };
    // As in the geometry test, this point marks where the tags of the refused files begin. It has
    // to come after the two good files, so that their bodies aren't counted.
    gk_tag_t probe = 0;
    GK_POINT_create(0, 0, 0, &probe);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string reason = refusal(::image(goodPayload() + c.records));
        // Several fragments carry the numbers of the case, such as face 6 of a body of 6, so a
        // wrong index or count in the message fails as well.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
    // The bodies of the refused files are not left in the kernel.
    gk_tag_t after = 0;
    GK_POINT_create(0, 0, 0, &after);
    gk_logical_t live = 0;
    for (gk_tag_t t = probe + 1; t < after; ++t)
    {
        GK_ENTITY_is(t, &live);
        EXPECT_FALSE(live) << t;
    }
}
