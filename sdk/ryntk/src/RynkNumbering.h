#pragma once
#include <string>

// Per-name numbering of the nodes that the factory makes.
namespace rynk_numbering
{
// Takes `number` for `name` (false when a living node holds it), or the lowest free number for -1.
bool take(const std::u16string& name, int& number);
void release(const std::u16string& name, int number);
} // namespace rynk_numbering
