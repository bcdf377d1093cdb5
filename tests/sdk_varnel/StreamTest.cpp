/*
 * Checks a file stream through writing, reading back and failed opens. Each direction must refuse
 * the other's calls, and a failed open must leave the stream closed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "varnel/varnel_api.h"

using namespace varnel_api;

namespace
{
// A fresh path in the test's working directory, removed afterwards.
struct TempPath
{
    // The name is the same for all tests of one process, so each relies on the one before having
    // removed its file.
    std::string path = "stream_test_" + std::to_string(getpid()) + ".bin";
    ~TempPath() { std::remove(path.c_str()); }
};
} // namespace

TEST(FileStream, WriteThenReadBackWithPeek)
{
    TempPath file;
    {
        // The inner scope destroys the writer before the reader opens the file, so the bytes have
        // been flushed by then.
        FileStream out;
        ASSERT_TRUE(out.Open(String(file.path), Stream::ModeWrite));
        EXPECT_EQ(out.GetMode(), Stream::ModeWrite);
        EXPECT_EQ(out.GetName(), String(file.path));
        EXPECT_EQ(out.Write("abcdef", 2, 3, 0), 6u); // returns bytes, not items
        char byte = 0;
        EXPECT_FALSE(out.Peek(byte)) << "a write-only stream cannot be read";
        char buffer[4];
        EXPECT_EQ(out.Read(buffer, 1, 4, 0), 0u);
    }

    FileStream in;
    ASSERT_TRUE(in.Open(String(file.path), Stream::ModeRead));
    EXPECT_EQ(in.GetMode(), Stream::ModeRead);
    char byte = 0;
    ASSERT_TRUE(in.Peek(byte));
    EXPECT_EQ(byte, 'a');
    ASSERT_TRUE(in.Peek(byte)) << "peek does not consume";
    EXPECT_EQ(byte, 'a');

    char buffer[16] = {};
    // One item of 4 bytes is read in full; "ef" is left for the short read below.
    EXPECT_EQ(in.Read(buffer, 4, 1, 0), 4u);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    EXPECT_EQ(in.Write("x", 1, 1, 0), 0u) << "a read-only stream cannot be written";
    EXPECT_EQ(in.Read(buffer, 1, 16, 0), 2u) << "a short read at the end returns what there was";
    EXPECT_EQ(std::string(buffer, 2), "ef");
    EXPECT_FALSE(in.Peek(byte)) << "nothing left to peek";
}

TEST(FileStream, FailedOpensLeaveAClosedStream)
{
    TempPath file;
    FileStream s;
    // TempPath only names a file, and nothing has created it yet.
    EXPECT_FALSE(s.Open(String(file.path), Stream::ModeRead)) << "missing file";
    EXPECT_FALSE(s.IsOpen());
    EXPECT_FALSE(s.Open(String(file.path), Stream::ModeNone)) << "no mode";

    ASSERT_TRUE(s.Open(String(file.path), Stream::ModeWrite));
    // The stream is still open on a good file here, so the failed open must close that one too.
    EXPECT_FALSE(s.Open(String("no_such_directory/x.bin"), Stream::ModeWrite));
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.GetMode(), Stream::ModeNone) << "a closed stream keeps no mode from its last file";
    char byte;
    EXPECT_FALSE(s.Peek(byte));
}
