/*
 * Opens a path and hands it on as a stdio stream only once the open descriptor has proved to be a
 * regular file.
 */
#include "RynkRegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rynk_format
{
std::FILE* openRegularFile(const std::string& path, std::string& error)
{
    // Non-blocking, so that opening a FIFO without a writer returns at once.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat info;
    // The type is asked of the descriptor, not the path, so what was checked is what gets read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        error = path + " is not a regular file";
        return nullptr;
    }
    int flags = ::fcntl(fd, F_GETFL);
    std::FILE* file = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!file)
    {
        // The message is made before close, which may change errno.
        error = "cannot open " + path + ": " + std::strerror(errno);
        ::close(fd);
    }
    return file;
}
} // namespace rynk_format
