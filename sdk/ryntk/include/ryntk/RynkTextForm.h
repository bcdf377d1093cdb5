#pragma once
#include <iosfwd>
#include <string>

class RynkHierarchy;

// A small indented text form of a hierarchy (FORMAT.md): what ryntk-dump prints, and what it reads to
// make fixtures. dump's output reads back with make into an equal hierarchy.
namespace RynkTextForm
{
void dump(RynkHierarchy* root, std::ostream& out);
// The root described (the caller owns one reference), or null with "line N: reason".
RynkHierarchy* make(std::istream& in, std::string& error);
} // namespace RynkTextForm
