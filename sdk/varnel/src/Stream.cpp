/*
 * Reads and writes files through C stdio. OpenRegularFile refuses anything but a regular file, and
 * both ReadRegularFile and read-only FileStreams open through it; modes that write use fopen. A
 * FileStream owns m_file until Close, and m_mode decides which calls work.
 */
#include "varnel/Stream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnel_api
{

std::FILE* OpenRegularFile(const std::string& path, std::string& error)
{
    // Non-blocking, so that opening a FIFO without a writer returns at once.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat info;
    // Checking the open descriptor, not the path, ensures that the file tested is the one read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        error = path + " is not a regular file";
        return nullptr;
    }
    int flags = ::fcntl(fd, F_GETFL);
    // Non-blocking mode served only the opening. Once fdopen succeeds, the FILE owns the
    // descriptor; otherwise it is closed below.
    std::FILE* file = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!file)
    {
        // The message is built before close, which may change errno.
        error = "cannot open " + path + ": " + std::strerror(errno);
        ::close(fd);
    }
    return file;
}

bool ReadRegularFile(const std::string& path, std::string& bytes, std::string& error)
{
    std::FILE* file = OpenRegularFile(path, error);
    if (!file)
        return false;
    bytes.clear();
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    // A count of 0 means either the end or a failure, and only ferror tells which, while the file
    // is still open.
    bool ok = !std::ferror(file);
    std::fclose(file);
    if (!ok)
        error = "cannot read " + path;
    return ok;
}

FileStream::~FileStream() { Close(); }

bool FileStream::Open(const String& name, int mode)
{
    Close();
    // Any mode with ModeWrite empties an existing file, even together with ModeRead.
    const char* how = (mode & ModeWrite) ? ((mode & ModeRead) ? "w+b" : "wb") : "rb";
    if (!(mode & (ModeRead | ModeWrite)))
        return false;
    std::string reason;
    m_file = mode == ModeRead ? OpenRegularFile(name.ToUTF8(), reason) : std::fopen(name.ToUTF8().c_str(), how);
    if (!m_file)
        return false;
    m_mode = mode;
    m_name = name;
    return true;
}

void FileStream::Close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_mode = ModeNone;
}

std::size_t FileStream::Read(void* buffer, std::size_t size, std::size_t count, int)
{
    if (!m_file || !(m_mode & ModeRead) || size == 0)
        return 0;
    // The result counts bytes, not items: size 4 and count 10 can return up to 40.
    return std::fread(buffer, 1, size * count, m_file);
}

std::size_t FileStream::Write(const void* buffer, std::size_t size, std::size_t count, int)
{
    if (!m_file || !(m_mode & ModeWrite) || size == 0)
        return 0;
    return std::fwrite(buffer, 1, size * count, m_file);
}

bool FileStream::Peek(char& byte)
{
    if (!m_file || !(m_mode & ModeRead))
        return false;
    int c = std::fgetc(m_file);
    if (c == EOF)
        return false;
    // Pushed back, so the next Read starts with this same byte.
    std::ungetc(c, m_file);
    byte = static_cast<char>(c);
    return true;
}

} // namespace varnel_api
