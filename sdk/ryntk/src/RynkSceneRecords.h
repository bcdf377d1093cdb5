#pragma once
#include <cstdint>
#include <string>

#include "RynkFileFormat.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkSceneSet.h"

// File record of a part's scene data (FORMAT.md, records 35 and 36), shared by the toolkit and its file library.
namespace rynk_format
{
constexpr Record RecordSceneSet = static_cast<Record>(35);
constexpr Record RecordSceneBox = static_cast<Record>(36);

void writeSceneSet(Writer& w, std::uint32_t node, const RynkSceneSet& set);
// The body after the node index. `checked`: ids, splits and coordinates must also fit the records (the
// toolkit's reading); otherwise only the counts are held against the bytes, and the file library checks
// a mesh where it uses it.
bool readSceneSet(Reader& r, RynkSceneSet& set, bool checked, std::string& error);
// The body after the node index.
bool readSceneBox(Reader& r, RynkSceneBox& box, std::string& error);
// The part's scene box and sets as read, else those of its B-rep or kernel bodies.
void writePartScene(Writer& w, std::uint32_t node, const RynkPart* part);
} // namespace rynk_format
