#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

#include "varnel/Allocator.h"
#include "varnel/String.h"

namespace varnel_api
{

// Opens a regular file for reading; a FIFO, device or directory is refused before it can block. Null with
// the reason on failure.
std::FILE* OpenRegularFile(const std::string& path, std::string& error);
// The whole of a regular file.
bool ReadRegularFile(const std::string& path, std::string& bytes, std::string& error);

// Binary streams. Open modes: 1 read, 2 write (bit 2 is the write bit).
class Stream : public Allocator
{
public:
    enum Mode
    {
        ModeNone = 0,
        ModeRead = 1,
        ModeWrite = 2
    };
    virtual ~Stream() = default;
    // Items of `size` bytes, `count` of them; returns the number of bytes moved. `flags` is unused.
    virtual std::size_t Read(void* buffer, std::size_t size, std::size_t count, int flags) = 0;
    virtual std::size_t Write(const void* buffer, std::size_t size, std::size_t count, int flags) = 0;
    // The next byte without consuming it; false at the end or on failure.
    virtual bool Peek(char& byte) = 0;
    virtual int GetMode() const = 0;
    virtual const String& GetName() const = 0;
};

class FileStream : public Stream
{
public:
    FileStream() = default;
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    bool Open(const String& name, int mode);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }

    std::size_t Read(void* buffer, std::size_t size, std::size_t count, int flags) override;
    std::size_t Write(const void* buffer, std::size_t size, std::size_t count, int flags) override;
    bool Peek(char& byte) override;
    int GetMode() const override { return m_mode; }
    const String& GetName() const override { return m_name; }

private:
    std::FILE* m_file = nullptr;
    int m_mode = ModeNone;
    String m_name;
};

} // namespace varnel_api
