#pragma once
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ryntk/RynkHierarchy.h"

// Statements of a part's geometry in the text form (FORMAT.md).
bool isGeometryStatement(const std::string& word);
// One statement (its words, the statement first) for the node, which must be a part.
bool geometryLine(RynkHierarchy* node, const std::vector<std::string>& args, std::string& error);
void printGeometry(RynkHierarchy* node, std::ostream& out, const std::string& indent);
// A text in quotes with the escapes of the text form.
std::string quotedText(const RynkString& text);
