#pragma once
#include <cstddef>
#include <string>

#include "RynkScratch.h"

// The file around the record stream (FORMAT.md, "File"): signature, sizes and the compressed stream.
namespace rynk_format
{
// A regular file of at most the size a RYN file can have.
bool readWholeFile(const std::string& path, rynk_scratch::Bytes& bytes, std::string& error);
// False with the reason for anything that is not a whole, sound RYN file.
bool unpackFile(const unsigned char* data, std::size_t size, rynk_scratch::Bytes& payload,
                std::string& error);
// The file's bytes for a record stream; false with the reason when it cannot be compressed.
bool packFile(const std::string& payload, std::string& file, std::string& error);
} // namespace rynk_format
