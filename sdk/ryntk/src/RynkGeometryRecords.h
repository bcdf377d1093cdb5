#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "RynkFileFormat.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkMaterial.h"

// File records of a part's geometry (FORMAT.md, records 30 to 32 and 61), and the fields of a material that
// records 7 and 30 share.
namespace rynk_format
{
constexpr Record RecordBrep = static_cast<Record>(30);
constexpr Record RecordPartBox = static_cast<Record>(31);
constexpr Record RecordKernelBodies = static_cast<Record>(32);
constexpr Record RecordFaceEdges = static_cast<Record>(61);

// The faces of a B-rep in file order: region by region, shell by shell.
std::vector<RynkFace*> facesOf(RynkBrep* brep);

void writeMaterialFields(Writer& w, const RynkMaterial* m, std::int32_t patternIndex);
// A new material (one reference, the caller's) with the pattern index it names, or null when damaged.
RynkMaterial* readMaterialFields(Reader& r, std::int32_t& patternIndex);

// The part's B-rep and box.
void writePartGeometry(Writer& w, std::uint32_t node, RynkPart* part);
// The part's kernel bodies in their transmit text, when it has any; false with the reason when the kernel
// cannot write them.
bool writeKernelBodies(Writer& w, std::uint32_t node, const RynkPart* part, std::string& error);

// Bodies after the node index. A B-rep or box for the part, or the transmit text of its bodies.
bool readBrep(Reader& r, RynkPart* part, std::string& error);
// The edges of the faces of the part's B-rep (read before).
bool readFaceEdges(Reader& r, RynkPart* part, std::string& error);
bool readPartBox(Reader& r, RynkPart* part, std::string& error);
bool readKernelBodies(Reader& r, std::string& dov, std::string& error);
// New kernel bodies from the transmit text; false with the reason (and nothing made) when they cannot be had.
bool receiveKernelBodies(const std::string& dov, std::vector<int>& tags, std::string& error);
} // namespace rynk_format
