// libFuzzer entry: any bytes given to the RYN file reader are refused or read, never more.
#include <cstddef>
#include <cstdint>
#include <string>

#include "KernelSession.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIGlyph.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzKernelSession();
    std::string error;
    // No part files: a directory that does not exist.
    if (RynkHierarchy* root = RynkFile::decode(data, size, "/nonexistent-ryntk-fuzz", error))
        root->unref();
    // Glyph sets a file brought are the process's: drop them before the next input.
    RynkPMIGlyphSetTable::clear();
    return 0;
}
