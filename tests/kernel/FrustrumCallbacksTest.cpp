/*
 * Checks the file and memory callbacks in two ways: through the kernel, whose transmit and receive
 * calls reach them by registration, and directly, through the helpers of KernelFiles. A
 * KernelSessionGuard in each test holds the registry of open streams, so it has to exist before a
 * file is opened. A stream is registered by opening, found by its id for reading and writing, and
 * removed by closing. The stream counts and the allocator's block counts show that nothing stays
 * behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KernelTestSupport.h"
#include "gelmorite/gk.h"
#include "kernel/FrustrumCallbacks.h"
#include "kernel/KernelSessionGuard.h"
#include "varnel/Allocator.h"

using namespace rynadapter;

namespace
{
// The header as it must appear in a transmitted file, without line ends. Index 19 is the end line
// that the header skipping looks for. The line before it holds text supplied by the kernel, so
// files opened directly through OpenWrite, which passes "P2;", are compared on their first line
// only.
const char* const kHeader[20] = {
    "**ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz**************************",
    "**GELMORITE !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~0123456789**************************",
    "**PART1;",
    "MC=unknown;",
    "MC_MODEL=unknown;",
    "MC_ID=unknown;",
    "OS=unknown;",
    "OS_RELEASE=unknown;",
    "FRU=RYNAdapter;",
    "APPL=RYNAdapter;",
    "SITE=unknown;",
    "USER=unknown;",
    "FORMAT=text",
    "GUISE=transmit",
    "KEY=unknown",
    "FILE=unknown",
    "DATE=unknown;",
    "**PART2;",
    "SCH=GK_SCH_1;DOV=TEXT_1;**PART3;",
    "**END_OF_HEADER*****************************************************************",
};

// Text after the last newline is dropped: "a\nb" gives just "a". Callers that care about an
// unfinished last line look at the raw text instead.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0, end;
    while ((end = text.find('\n', at)) != std::string::npos)
    {
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The callbacks take every argument by pointer and return results the same way. These helpers
// supply the addresses and start ids and codes from -1 or from the caller's value, so a test can
// tell an id that was never assigned.
class KernelFiles : public InTempDirectory
{
protected:
    // The kernel's calls, made the way it makes them.
    static int OpenRead(int guise, const std::string& name, int skip, int& code)
    {
        const int format = GK_FORMAT_text, length = static_cast<int>(name.size());
        int id = -1;
        FrustrumOpenRead(&guise, &format, name.data(), &length, &skip, &id, &code);
        return id;
    }
    static int OpenWrite(int guise, const std::string& name, int& code)
    {
        // The length 3 has to match the "P2;" passed below, since the callback is given text and
        // length separately.
        const int format = GK_FORMAT_text, length = static_cast<int>(name.size()), part2Length = 3;
        int id = -1;
        FrustrumOpenWrite(&guise, &format, name.data(), &length, "P2;", &part2Length, &id, &code);
        return id;
    }
    static int Write(int guise, int id, const std::string& bytes)
    {
        const int n = static_cast<int>(bytes.size());
        int code = -1;
        FrustrumWrite(&guise, &id, &n, bytes.data(), &code);
        return code;
    }
    static std::string ReadAll(int id, int& lastCode)
    {
        // A buffer of 7 bytes is shorter than most content read here, so the result is pieced
        // together from several reads and the position has to carry over between them.
        const int guise = GK_GUISE_transmit, max = 7;
        std::string out;
        char buffer[7];
        int n = 0;
        do
        {
            FrustrumRead(&guise, &id, &max, buffer, &n, &lastCode);
            // Appended before the code is tested, so bytes delivered together with the end-of-file
            // code are kept. On an unknown stream n keeps its initial 0 or is set by the callback,
            // and the result must be empty.
            out.append(buffer, static_cast<std::size_t>(n));
        } while (lastCode == 0);
        return out;
    }
    static int Close(int guise, int id, int action)
    {
        int code = -1;
        FrustrumClose(&guise, &id, &action, &code);
        return code;
    }

    // The first body has a vertex point and an additional point, the second only a vertex point.
    // The first position mixes a fraction, a negative number and 2e-7, which a text format could
    // easily round. Reusing p is fine because the first body is already made from it.
    std::vector<gk_tag_t> Bodies()
    {
        gk_tag_t p = 0, q = 0, first = 0, second = 0;
        GK_POINT_create(0.5, -1, 2e-7, &p);
        GK_POINT_make_minimum_body(p, &first);
        GK_POINT_create(3, 4, 5, &q);
        GK_PART_add_geoms(first, 1, &q);
        GK_POINT_create(9, 9, 9, &p);
        GK_POINT_make_minimum_body(p, &second);
        return {first, second};
    }

    static gk_vector_t VertexPosition(gk_tag_t body)
    {
        int n = 0;
        gk_tag_t* vertices = nullptr;
        gk_tag_t point = 0;
        gk_vector_t v{};
        GK_BODY_ask_vertices(body, &n, &vertices);
        GK_VERTEX_ask_point(vertices[0], &point);
        GK_POINT_ask(point, &v);
        // The vertex array was allocated by the kernel and has to go back through its own free
        // function; v is a separate copy.
        GK_MEMORY_free(vertices);
        return v;
    }
};
} // namespace

TEST_F(KernelFiles, KernelTransmitsAndReceivesBodiesThroughHostFilesWithTheHeader)
{
    KernelSessionGuard guard;
    const std::vector<gk_tag_t> bodies = Bodies();
    ASSERT_EQ(GK_PART_transmit(2, bodies.data(), "part.dov", nullptr), GK_OK);
    // The kernel closed its file through the close callback, so the registry is empty before the
    // guard ends.
    EXPECT_EQ(guard.NumberOfStreams(), 0u);

    const std::string text = FileText("part.dov");
    const std::vector<std::string> lines = Lines(text);
    // Twenty header lines, the format line at index 20 and at least one line of data; ASSERT
    // protects the indexing below.
    ASSERT_GT(lines.size(), 21u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(lines[i], kHeader[i]) << "line " << i + 1;
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(lines[20], "DOV-TEXT 1");

    int n = 0;
    gk_tag_t* received = nullptr;
    ASSERT_EQ(GK_PART_receive("part.dov", nullptr, &n, &received), GK_OK);
    ASSERT_EQ(n, 2);
    for (int i = 0; i < 2; ++i)
    {
        const gk_vector_t a = VertexPosition(bodies[i]), b = VertexPosition(received[i]);
        // Exact comparison of doubles: writing as text and reading back must not lose a single
        // bit.
        EXPECT_EQ(std::vector<double>(a.coord, a.coord + 3), std::vector<double>(b.coord, b.coord + 3));
    }
    GK_MEMORY_free(received);
    EXPECT_EQ(guard.NumberOfStreams(), 0u);
}

TEST_F(KernelFiles, SchemaFilesAreOpenedUnderTheLowerCaseKeyWithTheirExtension)
{
    KernelSessionGuard guard;
    const std::vector<gk_tag_t> bodies = Bodies();
    // Transmitting needs no schema file, as none exists yet.
    ASSERT_EQ(GK_PART_transmit(1, bodies.data(), "part.dov", nullptr), GK_OK);

    int code = -1;
    EXPECT_EQ(OpenRead(GK_GUISE_schema, "GK_SCH_1", 1, code), -1);
    EXPECT_EQ(code, GK_FRU_open_failed);
    WriteFile("gk_sch_1.sch_txt", "SCHEMA GK_SCH_1\nRECORD BODY\n");
    // The key GK_SCH_1 becomes gk_sch_1.sch_txt. The file has no header, and asking to skip one
    // still succeeds.
    const int id = OpenRead(GK_GUISE_schema, "GK_SCH_1", 1, code);
    EXPECT_EQ(code, 0);
    ASSERT_NE(guard.FindStream(id), nullptr);
    EXPECT_EQ(guard.FindStream(id)->name.ToUTF8(), "gk_sch_1.sch_txt");
    EXPECT_EQ(Close(GK_GUISE_schema, id, GK_CLOSE_keep), 0);

    // The kernel reads it: this schema lacks records the data uses.
    int n = 0;
    gk_tag_t* received = nullptr;
    EXPECT_EQ(GK_PART_receive("part.dov", nullptr, &n, &received), GK_ERR_schema);
    // Adding VERTEX and POINT is enough for the same part file to be received, so the schema is
    // read again on each of these calls.
    WriteFile("gk_sch_1.sch_txt", "SCHEMA GK_SCH_1\nRECORD BODY\nRECORD VERTEX\nRECORD POINT\n");
    EXPECT_EQ(GK_PART_receive("part.dov", nullptr, &n, &received), GK_OK);
    GK_MEMORY_free(received);
    EXPECT_EQ(guard.NumberOfStreams(), 0u);
}

TEST_F(KernelFiles, OpenStreamsAreSharedByNameAndClosingKeepsOrDiscards)
{
    KernelSessionGuard guard;
    int code = -1;
    const int keep = OpenWrite(GK_GUISE_transmit, "keep.dov", code);
    ASSERT_EQ(code, 0);
    // A name that is already open gives back the existing id, even when opened for reading, so one
    // close ends it for all three opens.
    EXPECT_EQ(OpenWrite(GK_GUISE_transmit, "keep.dov", code), keep);
    EXPECT_EQ(OpenRead(GK_GUISE_transmit, "keep.dov", 0, code), keep);
    EXPECT_EQ(guard.NumberOfStreams(), 1u);
    EXPECT_EQ(Write(GK_GUISE_transmit, keep, "body"), 0);
    EXPECT_EQ(Close(GK_GUISE_transmit, keep, GK_CLOSE_keep), 0);
    const std::string kept = FileText("keep.dov");
    EXPECT_EQ(Lines(kept).front(), kHeader[0]);
    // The last five characters are a newline and "body": the data starts directly after the
    // header's final line end.
    EXPECT_EQ(kept.substr(kept.size() - 5), "\nbody");

    const int drop = OpenWrite(GK_GUISE_transmit, "drop.dov", code);
    EXPECT_EQ(Write(GK_GUISE_transmit, drop, "body"), 0);
    EXPECT_EQ(Close(GK_GUISE_transmit, drop, GK_CLOSE_discard), 0);
    EXPECT_FALSE(std::filesystem::exists("drop.dov"));
    // Closing removed the id from the registry, so a second close fails whatever the action.
    EXPECT_EQ(Close(GK_GUISE_transmit, drop, GK_CLOSE_keep), GK_FRU_close_failed);

    // Other guises are accepted and written nowhere.
    const int other = OpenWrite(3, "other.dat", code);
    EXPECT_EQ(code, 0);
    // Opening reports success but leaves the id at -1. Writing to it succeeds too, while closing
    // fails because no stream was registered.
    EXPECT_EQ(other, -1);
    EXPECT_EQ(Write(3, other, "dropped"), 0);
    EXPECT_EQ(Close(3, other, GK_CLOSE_keep), GK_FRU_close_failed);
    EXPECT_FALSE(std::filesystem::exists("other.dat"));

    EXPECT_EQ(Write(GK_GUISE_transmit, 12345, "x"), GK_FRU_write_failed);
    int lastCode = -1;
    EXPECT_EQ(ReadAll(12345, lastCode), "");
    EXPECT_EQ(lastCode, GK_FRU_read_failed);
    EXPECT_EQ(OpenWrite(GK_GUISE_transmit, "no/such/dir.dov", code), -1);
    // A file that cannot be created is reported as a header error, while a missing input file
    // gives the open error.
    EXPECT_EQ(code, GK_FRU_header);
    EXPECT_EQ(OpenRead(GK_GUISE_transmit, "absent.dov", 1, code), -1);
    EXPECT_EQ(code, GK_FRU_open_failed);
}

TEST_F(KernelFiles, HeaderSkippingLeavesTheStreamOnTheFirstByteOfTheBody)
{
    // Each line, including the last, gets a newline, so a case continues directly with what
    // follows the header.
    const std::string header = []
    {
        std::string h;
        for (const char* line : kHeader)
            h += std::string(line) + "\n";
        return h;
    }();
    // The code is what opening must return, and rest is what can be read afterwards, compared only
    // when the code is 0. In the last case the extra asterisk makes "***END": the third one
    // mismatches where E is expected, matching starts again at E, and the end line is not found.
    struct Case
    {
        std::string content;
        int code;
        std::string rest;
    } cases[] = {
        {"DOV-TEXT 1\n", 0, "DOV-TEXT 1\n"},     // no header: read from the first byte
        {header + "\r\n \tbody\n", 0, "body\n"}, // blanks after the end line are skipped
        {header + "body", 0, "body"},
        {std::string(200, '*'), GK_FRU_header, ""}, // only asterisks, no end line
        {header, GK_FRU_header, ""},                // nothing after the header
        {"", GK_FRU_header, ""},
        {"*" + std::string(kHeader[19]) + "\nx", GK_FRU_header, ""}, // a mismatch restarts after itself
    };
    KernelSessionGuard guard;
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string name = "in" + std::to_string(index++) + ".dov";
        WriteFile(name, c.content);
        int code = -1, lastCode = -1;
        const int id = OpenRead(GK_GUISE_transmit, name, 1, code);
        EXPECT_EQ(code, c.code) << name;
        // A header error still returns a valid id, unlike a failed open, so the caller has to
        // close the stream in both outcomes.
        ASSERT_NE(id, -1) << "the stream stays registered";
        if (c.code == 0)
        {
            EXPECT_EQ(ReadAll(id, lastCode), c.rest) << name;
            EXPECT_EQ(lastCode, GK_FRU_end_of_file);
        }
        EXPECT_EQ(Close(GK_GUISE_transmit, id, GK_CLOSE_keep), 0);
    }
}

TEST_F(KernelFiles, StreamsLeftOpenAtTheEndOfTheRequestAreClosedWithTheirData)
{
    // Taken before the guard exists, so the comparison after the block covers the guard's own
    // memory as well as the stream's.
    const long blocks = varnel_api::Allocator::LiveBlocks();
    {
        KernelSessionGuard guard;
        int code = -1;
        const int id = OpenWrite(GK_GUISE_transmit, "left.dov", code);
        ASSERT_EQ(Write(GK_GUISE_transmit, id, "unflushed"), 0);
        EXPECT_GT(varnel_api::Allocator::LiveBlocks(), blocks);
    }
    EXPECT_EQ(varnel_api::Allocator::LiveBlocks(), blocks);
    const std::string text = FileText("left.dov");
    // Ten characters: the header's newline and the nine of "unflushed", which reached the file
    // without an explicit close.
    EXPECT_EQ(text.substr(text.size() - 10), "\nunflushed");
}

TEST_F(KernelFiles, StopClosesEveryStreamAndMemoryComesFromTheHostAllocator)
{
    KernelSessionGuard guard;
    int code = -1;
    OpenWrite(GK_GUISE_transmit, "a.dov", code);
    OpenWrite(GK_GUISE_transmit, "b.dov", code);
    EXPECT_EQ(guard.NumberOfStreams(), 2u);
    FrustrumStop(&code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(guard.NumberOfStreams(), 0u);

    const long blocks = varnel_api::Allocator::LiveBlocks();
    void* block = nullptr;
    // The kernel gets this block through the registered alloc callback, so the host's count rises
    // by exactly one.
    ASSERT_EQ(GK_MEMORY_alloc(100, &block), GK_OK);
    EXPECT_EQ(varnel_api::Allocator::LiveBlocks(), blocks + 1);
    GK_MEMORY_free(block);
    EXPECT_EQ(varnel_api::Allocator::LiveBlocks(), blocks);

    // The next host allocation fails. block still holds the freed address from above, so the null
    // check proves that the callback overwrites it.
    varnel_api::Allocator::FailNext(1);
    const int n = 16;
    FrustrumAlloc(&n, &block, &code);
    EXPECT_EQ(code, GK_FRU_no_memory);
    EXPECT_EQ(block, nullptr);
}
