// libFuzzer entry for the record parser: the input is a record stream, wrapped here into a well-formed
// file (header and zlib stream), so that mutations reach the records instead of dying at the
// decompression check.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "KernelSession.h"
#include "ryn930/RynMapping.h"
#include "ryn930/RynPartition.h"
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
// The file library on the same file (it reads from a path): its partitions, and a tri-planar mapping of
// every tri-strip set it finds.
void OpenWithFileLibrary(const std::vector<unsigned char>& file)
{
    // Beside the run, which the fuzz script starts in its build directory.
    static const std::string dir = "ryn930-fuzz-" + std::to_string(::getpid()) + "/";
    ::mkdir(dir.c_str(), 0700);
    if (std::FILE* out = std::fopen((dir + "f.ryn").c_str(), "wb"))
    {
        std::fwrite(file.data(), 1, file.size(), out);
        std::fclose(out);
    }
    auto* location = new RynFSStorageLocation(RynString(std::u16string(dir.begin(), dir.end()).c_str()), RynString(u"f.ryn"));
    RynPartition* root = nullptr;
    if (RynPartition::openPartition(location, nullptr, root))
    {
        try
        {
            RynPartition::openAllPartitions(root, true);
        }
        catch (const std::exception&)
        {
        }
        const double identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        RynXform* xform = new RynXform;
        RynMappingTriPlanar* surface = new RynMappingTriPlanar;
        surface->setTriPlanarParams(identity, 2);
        std::vector<RynNode*> pending{root};
        for (std::size_t visited = 0; !pending.empty() && visited < 10000; ++visited)
        {
            RynNode* node = pending.back();
            pending.pop_back();
            if (node->isA(RynTriStripSet::classTypeID))
            {
                std::shared_ptr<RynTopoMesh> mesh = static_cast<RynTriStripSet*>(node)->topoMesh();
                surface->_genTexCoords(xform, mesh, 0);
            }
            for (int i = 0; i < node->numChildren(); ++i)
                pending.push_back(node->child(i));
        }
        surface->unref();
        xform->unref();
        RynPartition::close(root);
        root->unref();
    }
    location->unref();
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
    OpenWithFileLibrary(file);
    // Glyph sets a file brought are the process's: drop them before the next input.
    RynkPMIGlyphSetTable::clear();
    return 0;
}
