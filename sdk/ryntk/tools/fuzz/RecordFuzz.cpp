// libFuzzer entry for the record parser: the input is a record stream, wrapped here into a well-formed
// file (header and zlib stream), so that mutations reach the records instead of dying at the
// decompression check.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "KernelSession.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIGlyph.h"

namespace
{
void PutU32(std::vector<unsigned char>& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    uLongf packed = compressBound(static_cast<uLong>(size));
    std::vector<unsigned char> file(20 + packed);
    if (compress(file.data() + 20, &packed, data, static_cast<uLong>(size)) != Z_OK)
        return 0;
    file.resize(20 + packed);
    const unsigned char magic[8] = {0x89, 'R', 'Y', 'N', '\r', '\n', 0x1a, '\n'};
    for (int i = 0; i < 8; ++i)
        file[i] = magic[i];
    file[8] = 1; // format version
    file[9] = file[10] = file[11] = 0;
    PutU32(file, 12, static_cast<std::uint32_t>(size));
    PutU32(file, 16, static_cast<std::uint32_t>(packed));

    FuzzKernelSession();
    std::string error;
    if (RynkHierarchy* root = RynkFile::decode(file.data(), file.size(), "/nonexistent-ryntk-fuzz", error))
        root->unref();
    // Glyph sets a file brought are the process's: drop them before the next input.
    RynkPMIGlyphSetTable::clear();
    return 0;
}
