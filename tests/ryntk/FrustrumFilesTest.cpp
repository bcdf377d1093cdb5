// The file-level library's kernel file roles, as the kernel calls them, over real files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "gelmorite/gk.h"
#include "ryntk/RynFrustrum.h"

using namespace ryntk_test;

namespace
{
// Routes the kernel's file access through the library's own functions. The kernel session is
// shared by the tests of one process and isn't stopped here, while the directory is new for each
// test because gtest builds a new fixture object.
class FrustrumFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Zeroing the struct leaves the callbacks that aren't assigned below null instead of
        // undefined.
        gk_frustrum_t f{};
        f.start = startFileFrustrum;
        f.abort = abortFileFrustrum;
        f.stop = stopFileFrustrum;
        f.open_read = openReadFrustrumFile;
        f.open_write = openWriteFrustrumFile;
        f.close = closeFrustrumFile;
        f.read = readFromFrustrumFile;
        f.write = writeToFrustrumFile;
        ASSERT_EQ(GK_SESSION_register_frustrum(&f), GK_OK);
        // Asking for the precision serves as a probe: any answer other than "not started" means an
        // earlier test has already started the session, and the start is skipped.
        double precision = 0;
        if (GK_SESSION_ask_precision(&precision) != GK_ERR_not_started)
            return;
        gk_session_start_o_t o{};
        o.version = 1;
        ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
    }

    // The fixed coordinates, a negative fraction and a very small number, give the text format
    // something harder than whole numbers to carry; x tells the bodies apart.
    static gk_tag_t PointBody(double x)
    {
        gk_tag_t point = 0, body = 0;
        GK_POINT_create(x, -2.5, 1e-9, &point);
        GK_POINT_make_minimum_body(point, &body);
        return body;
    }

    // Calls the role as the kernel would: every argument goes by address, the name travels with
    // its length, and the outcome comes back through the code. The stream is the caller's to
    // close.
    static int OpenWrite(const std::string& name, int& stream)
    {
        const int guise = GK_GUISE_transmit, format = GK_FORMAT_text, length = static_cast<int>(name.size()),
                  part2Length = 3;
        // A value set beforehand keeps a call that never reports a code from leaving this
        // undefined.
        int code = -1;
        openWriteFrustrumFile(&guise, &format, name.c_str(), &length, "P=1", &part2Length, &stream, &code);
        return code;
    }
    // A nonzero skip asks for reading to begin after the header, if the file has one.
    static int OpenRead(const std::string& name, int skip, int& stream, int guise = GK_GUISE_transmit)
    {
        const int format = GK_FORMAT_text, length = static_cast<int>(name.size());
        int code = -1;
        openReadFrustrumFile(&guise, &format, name.c_str(), &length, &skip, &stream, &code);
        return code;
    }

    TempDir m_dir;
};
} // namespace

TEST_F(FrustrumFiles, KernelTransmitsAndReceivesThroughPlainFiles)
{
    const std::string path = m_dir.file("bodies.dov");
    const gk_tag_t bodies[] = {PointBody(1.25), PointBody(-7)};
    ASSERT_EQ(GK_PART_transmit(2, bodies, path.c_str(), nullptr), GK_OK);
    // The kernel opens and closes the file within the transmit, so nothing may stay open once it
    // returns.
    EXPECT_EQ(openFrustrumFiles(), 0);
    const std::string bytes = readBytes(path);
    // Searching backwards from position 0 can only match at the very start, so this tests a prefix
    // without scanning the rest.
    EXPECT_EQ(bytes.rfind("**RYN930 TRANSMIT\n**SCH=GK_SCH_1;DOV=TEXT_1;\n**END_OF_HEADER\nDOV-TEXT 1\n", 0), 0u)
        << bytes;

    int n = 0;
    gk_tag_t* received = nullptr;
    ASSERT_EQ(GK_PART_receive(path.c_str(), nullptr, &n, &received), GK_OK);
    ASSERT_EQ(n, 2);
    gk_vector_t position{};
    int nVertices = 0;
    gk_tag_t* vertices = nullptr;
    gk_tag_t point = 0;
    // Index 1 is the body made at x = -7, so this also shows that bodies come back in the order
    // they were sent.
    GK_BODY_ask_vertices(received[1], &nVertices, &vertices);
    ASSERT_EQ(nVertices, 1);
    GK_VERTEX_ask_point(vertices[0], &point);
    GK_POINT_ask(point, &position);
    EXPECT_EQ(position.coord[0], -7.0);
    // Both arrays were allocated by the kernel, and the caller has to free them.
    GK_MEMORY_free(vertices);
    GK_MEMORY_free(received);
    EXPECT_EQ(openFrustrumFiles(), 0);

    // A schema file beside the transmit file is read: one that lacks the records refuses the data.
    writeBytes(m_dir.file("gk_sch_1.sch_txt"), "SCHEMA GK_SCH_1\nRECORD BODY\n");
    // The header names GK_SCH_1, and the file beside it carries that name in lower case. A refused
    // receive must still close what it opened, as the next check shows.
    EXPECT_EQ(GK_PART_receive(path.c_str(), nullptr, &n, &received), GK_ERR_schema);
    EXPECT_EQ(openFrustrumFiles(), 0);
    EXPECT_EQ(GK_PART_receive(m_dir.file("absent.dov").c_str(), nullptr, &n, &received), GK_ERR_file_open);
}

TEST_F(FrustrumFiles, CloseAbortAndStopHandleWhatIsOpen)
{
    int kept = -1, discarded = -1, aborted = -1;
    ASSERT_EQ(OpenWrite(m_dir.file("kept.dov"), kept), GK_FRU_ok);
    ASSERT_EQ(OpenWrite(m_dir.file("discarded.dov"), discarded), GK_FRU_ok);
    // Two files are open for writing at once, so their streams must differ or the closes below
    // would act on the wrong file.
    EXPECT_NE(kept, discarded);
    const int guise = GK_GUISE_transmit, keep = GK_CLOSE_keep, discard = GK_CLOSE_discard, five = 5;
    int code = -1;
    writeToFrustrumFile(&guise, &kept, &five, "hello", &code);
    EXPECT_EQ(code, GK_FRU_ok);
    closeFrustrumFile(&guise, &kept, &keep, &code);
    EXPECT_EQ(code, GK_FRU_ok);
    closeFrustrumFile(&guise, &discarded, &discard, &code);
    EXPECT_EQ(code, GK_FRU_ok);
    EXPECT_TRUE(std::filesystem::exists(m_dir.file("kept.dov")));
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("discarded.dov")));
    // A stream number is no longer valid once closed, even though its file still exists.
    closeFrustrumFile(&guise, &kept, &keep, &code);
    EXPECT_EQ(code, GK_FRU_close_failed) << "closed already";

    // Reading skips the header when asked, and gives end of file after the data.
    int reading = -1;
    ASSERT_EQ(OpenRead(m_dir.file("kept.dov"), 1, reading), GK_FRU_ok);
    char buffer[16] = {};
    const int max = sizeof buffer;
    int nRead = 0;
    // Five bytes arrive where sixteen were allowed, and that still counts as success; end of file
    // is reported only by the next call, which finds nothing left.
    readFromFrustrumFile(&guise, &reading, &max, buffer, &nRead, &code);
    EXPECT_EQ(code, GK_FRU_ok);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(nRead)), "hello");
    readFromFrustrumFile(&guise, &reading, &max, buffer, &nRead, &code);
    EXPECT_EQ(code, GK_FRU_end_of_file);
    writeToFrustrumFile(&guise, &reading, &five, "hello", &code);
    EXPECT_EQ(code, GK_FRU_write_failed) << "not open for writing";

    ASSERT_EQ(OpenWrite(m_dir.file("aborted.dov"), aborted), GK_FRU_ok);
    // Two files are open here, the reader on kept.dov and the new one. Abort closes both but
    // deletes only the one being written.
    abortFileFrustrum(&code);
    EXPECT_EQ(code, GK_FRU_ok);
    EXPECT_EQ(openFrustrumFiles(), 0);
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("aborted.dov"))) << "abort drops what was being written";
    EXPECT_TRUE(std::filesystem::exists(m_dir.file("kept.dov")));

    // The variable is reused for a new stream, since abort has ended the earlier one.
    ASSERT_EQ(OpenWrite(m_dir.file("stopped.dov"), aborted), GK_FRU_ok);
    stopFileFrustrum(&code);
    EXPECT_EQ(openFrustrumFiles(), 0);
    EXPECT_TRUE(std::filesystem::exists(m_dir.file("stopped.dov"))) << "stop keeps it";
}

TEST_F(FrustrumFiles, BadRequestsFailWithoutTouchingFiles)
{
    // Starting at 7 shows that the -1 checked below was written by the failed open.
    int stream = 7, code = -1;
    EXPECT_EQ(OpenRead(m_dir.file("absent.dov"), 0, stream), GK_FRU_open_failed);
    EXPECT_EQ(stream, -1);
    // Missing directories aren't created on the way to a file.
    EXPECT_EQ(OpenWrite(m_dir.file("no/such/dir.dov"), stream), GK_FRU_open_failed);
    EXPECT_EQ(OpenWrite("", stream), GK_FRU_open_failed);
    EXPECT_EQ(OpenWrite(std::string(5000, 'a'), stream), GK_FRU_open_failed);
    // The explicit length keeps the zero byte inside the name; built from the literal alone, the
    // string would be just "a".
    EXPECT_EQ(OpenWrite(std::string("a\0b", 3), stream), GK_FRU_open_failed);

    // A file that starts like our header and never ends it.
    writeBytes(m_dir.file("endless.dov"), "**RYN930 TRANSMIT\n" + std::string(10000, '*'));
    EXPECT_EQ(OpenRead(m_dir.file("endless.dov"), 1, stream), GK_FRU_header);
    // A file without our header is read from its start.
    writeBytes(m_dir.file("bare.dov"), "data");
    // Skipping was asked for, yet the absence of a header isn't an error and loses no data.
    ASSERT_EQ(OpenRead(m_dir.file("bare.dov"), 1, stream), GK_FRU_ok);
    const int guise = GK_GUISE_transmit, max = 8, negative = -1, keep = GK_CLOSE_keep;
    char buffer[8];
    int nRead = 0;
    readFromFrustrumFile(&guise, &stream, &max, buffer, &nRead, &code);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(nRead)), "data");
    readFromFrustrumFile(&guise, &stream, &negative, buffer, &nRead, &code);
    EXPECT_EQ(code, GK_FRU_read_failed);
    closeFrustrumFile(&guise, &stream, &keep, &code);

    const int unknown = 123456;
    // A stream number that was never handed out has to fail as a read and as a write, not reach
    // some other open file.
    readFromFrustrumFile(&guise, &unknown, &max, buffer, &nRead, &code);
    EXPECT_EQ(code, GK_FRU_read_failed);
    writeToFrustrumFile(&guise, &unknown, &max, buffer, &code);
    EXPECT_EQ(code, GK_FRU_write_failed);
    // None of the refused opens may leave an entry behind, and the one good stream was closed
    // above.
    EXPECT_EQ(openFrustrumFiles(), 0);
}
