/*
 * Wraps a record stream into a file's bytes and unwraps it again: signature, version, two sizes,
 * then the zlib stream. packFile and unpackFile mirror each other, so a change to the header has
 * to be made in both. Each function returns false with a reason in error, and the output may then
 * be partly filled.
 */
#include "RynkContainer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>
#include <zlib.h>

#include "RynkFileFormat.h"
#include "RynkRegularFile.h"

namespace rynk_format
{
bool readWholeFile(const std::string& path, rynk_scratch::Bytes& bytes, std::string& error)
{
    std::FILE* in = openRegularFile(path, error);
    if (!in)
        return false;
    struct stat info;
    // Asked of the open file and not of the path, so the size belongs to the very file that is
    // read below.
    if (::fstat(fileno(in), &info) != 0)
    {
        std::fclose(in);
        error = "cannot read " + path;
        return false;
    }
    // Sized by the file itself, never more than a header and the largest stream the format allows.
    const std::uint64_t largest = headerSize + static_cast<std::uint64_t>(maxPayload);
    if (static_cast<std::uint64_t>(info.st_size) > largest)
    {
        std::fclose(in);
        error = path + " is too large for a RYN file";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(info.st_size));
    // An empty file counts as read; unpackFile then refuses it for its size.
    bool ok = bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size();
    std::fclose(in);
    if (!ok)
        error = "cannot read " + path;
    return ok;
}

bool unpackFile(const unsigned char* data, std::size_t size, rynk_scratch::Bytes& payload,
                std::string& error)
{
    if (size < headerSize || std::memcmp(data, magic, sizeof magic) != 0)
        return (error = "not a RYN file (no RYN signature)"), false;
    Reader r(data + sizeof magic, headerSize - sizeof magic);
    std::uint16_t fileVersion = r.u16();
    r.u16(); // reserved
    std::uint32_t payloadSize = r.u32();
    std::uint32_t compressedSize = r.u32();
    if (fileVersion != version)
        return (error = "RYN file version " + std::to_string(fileVersion) + " is not supported"), false;
    // Cannot wrap below zero, because the size was held against headerSize first.
    if (compressedSize != size - headerSize)
        return (error = "the file is truncated or has trailing data"), false;
    // Checked before the buffer is made, so a damaged size field cannot ask for far more memory
    // than the stream could fill. The product is made in 64 bits, and the 64 gives very short
    // streams some room.
    if (payloadSize == 0 || payloadSize > maxPayload ||
        payloadSize > static_cast<std::uint64_t>(compressedSize) * maxExpansion + 64)
        return (error = "the stored data size is out of range"), false;
    payload.resize(payloadSize);
    // Goes in as the room available and comes back as the bytes written; a stream that ends early
    // is caught by comparing it with payloadSize.
    uLongf produced = payloadSize;
    int status = uncompress(payload.data(), &produced, data + headerSize, compressedSize);
    if (status != Z_OK || produced != payloadSize)
        return (error = "the compressed data is damaged"), false;
    return true;
}

bool packFile(const std::string& payload, std::string& file, std::string& error)
{
    // The same limits that unpackFile sets, so no file is made that could not be read back.
    if (payload.empty() || payload.size() > maxPayload)
        return (error = "the record stream is empty or too large for one file"), false;
    // First the worst case, to size the buffer; compress2 then lowers it to the real length, and
    // only that much is appended.
    uLongf compressedSize = compressBound(static_cast<uLong>(payload.size()));
    std::vector<unsigned char> compressed(compressedSize);
    // The toolkit's level (FORMAT.md).
    if (compress2(compressed.data(), &compressedSize, reinterpret_cast<const Bytef*>(payload.data()),
                  static_cast<uLong>(payload.size()), 2) != Z_OK)
        return (error = "cannot compress the record stream"), false;
    Writer header;
    for (unsigned char b : magic)
        header.u8(b);
    header.u16(version);
    header.u16(0);
    header.u32(static_cast<std::uint32_t>(payload.size()));
    header.u32(static_cast<std::uint32_t>(compressedSize));
    file = header.bytes();
    file.append(reinterpret_cast<const char*>(compressed.data()), compressedSize);
    return true;
}
} // namespace rynk_format
