#pragma once
#include <string>

struct RynkNumberedName;

// Per-name numbering of the nodes that the factory makes.
namespace rynk_numbering
{
// Takes `number` for `name` (null when a living node holds it), or the lowest free number for -1. The
// numbering of the name is what the node gives its number back to.
RynkNumberedName* take(const std::u16string& name, int& number);
// The same in a numbering already found.
RynkNumberedName* take(RynkNumberedName& numbering, int& number);
void release(RynkNumberedName* numbering, int number);
} // namespace rynk_numbering
