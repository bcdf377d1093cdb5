#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "RynkFileFormat.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkMaterial.h"

// The appearance of faces (FORMAT.md, records 33 and 34) and the fields of a texture image that records 8
// and 33 share.
namespace rynk_format
{
constexpr Record RecordFaceAppearance = static_cast<Record>(33);
constexpr Record RecordKernelFaceAttribs = static_cast<Record>(34);

void writeTexImageFields(Writer& w, const RynkTexImage* t);
// A new texture image (one reference, the caller's), or null with the reason.
RynkTexImage* readTexImageFields(Reader& r, std::string& error);

// The materials and texture images of the part's B-rep faces and of its kernel bodies' faces.
void writePartAppearance(Writer& w, std::uint32_t node, RynkPart* part);
// Record 33, after the node index (the part's B-rep is read already).
bool readFaceAppearance(Reader& r, RynkPart* part, std::string& error);

// Record 34 waits for the part's bodies: the attribute (one reference) for faces of body `body`.
struct PendingFaceAttribs
{
    RynkPart* part;
    std::uint32_t body;
    RynkAttrib* attrib;
    std::vector<std::uint32_t> faces;
};
bool readKernelFaceAttribs(Reader& r, RynkPart* part, std::vector<PendingFaceAttribs>& pending, std::string& error);
// Gives the faces of the received bodies their attributes; false with the reason for a body or face that
// is not there (nothing is given then).
bool applyKernelFaceAttribs(const std::vector<PendingFaceAttribs>& pending,
                            const std::vector<std::pair<RynkPart*, std::vector<int>>>& received, std::string& error);
} // namespace rynk_format
