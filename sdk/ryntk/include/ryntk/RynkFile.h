#pragma once
#include <cstddef>
#include <string>

#include "ryntk/RynkCADExporter.h"

class RynkHierarchy;

// The RYN file format (FORMAT.md beside the sources): the level below the importer and exporter, also
// used by the tools.
namespace RynkFile
{
struct WriteOptions
{
    // One file for the whole hierarchy, file names of nodes below the root kept only as fields.
    bool monolithic = false;
    // Parts below the root that have files of their own are referred to and their files not written.
    bool partsReferredOnly = false;
    // Transforms in single precision.
    bool singlePrecision = false;
    RynkCADExporter::StatusCallback callback = nullptr;
    void* userData = nullptr;
};

// Writes `root` to directory/fileName and the part files below it beside that file. False with a reason
// on failure (part files written before the failure stay).
bool write(RynkHierarchy* root, const std::string& directory, const std::string& fileName,
           const WriteOptions& options, std::string& error);

// Reads a file and its part files; the caller owns one reference of the root. Null with a reason on
// failure.
RynkHierarchy* read(const std::string& path, std::string& error);

// The same on bytes in memory; part files are looked for in `directory`.
RynkHierarchy* decode(const unsigned char* data, std::size_t size, const std::string& directory,
                      std::string& error);
} // namespace RynkFile
