#pragma once
#include <cstdio>
#include <string>

namespace rynk_format
{
// Opens a regular file for reading; anything else (a FIFO, a device, a directory) is refused before it
// can block or be read. Null with the reason on failure.
std::FILE* openRegularFile(const std::string& path, std::string& error);
} // namespace rynk_format
