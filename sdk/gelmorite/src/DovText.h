// The body part of the DOV text form (FORMAT.md): bodies to lines, and lines back to new bodies.
#pragma once
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Kernel.h"

namespace gelmorite
{
// Takes the text gathered so far (and empties it); false stops the text.
using TextSpill = std::function<bool(std::string& text)>;

// Everything from the PARTS line to END, appended to `text`, which is spilled whenever it passes
// `spillAt` and once at the end: a large body is never held as a whole text. False when a spill failed.
bool BodyText(const std::vector<gk_tag_t>& bodies, std::string& text, std::size_t spillAt, const TextSpill& spill);

// Gives the next line; false at the end of the data (and `broken` set when the data cannot be read).
using NextLine = std::function<bool(std::string& line, bool& broken)>;

// Reads from the PARTS line to the end with the record kinds the schema allows; 0, GK_ERR_bad_file or
// GK_ERR_schema. On success `bodies` holds new bodies (nothing is made otherwise).
gk_code_t ReadBodies(const NextLine& next, const std::set<std::string>& kinds, std::vector<gk_tag_t>& bodies);

// The words of a line, split at single blanks.
std::vector<std::string> Words(const std::string& line);

// Record kinds of the built-in schema.
std::set<std::string> BuiltInRecords();
} // namespace gelmorite
