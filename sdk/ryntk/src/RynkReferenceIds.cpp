/*
 * Answers kind 5 with an id composed of the node's name, a type suffix, its version and its
 * number, and passes the kinds in the hidden identifier range on to the stored texts.
 */
#include <charconv>
#include <string>

#include "ryntk/RynkHierarchy.h"

int RynkHierarchy::getReferenceId(int kind, RynkString& id) const
{
    if (kind != 5)
        return kind >= 1 && kind <= hiddenIdentifierCount ? getHiddenIdentifier(kind, id) : 0;
    const RynkHierarchy* typed = this;
    // For an instance the placed node decides only the suffix; name, version and number are still
    // asked of the instance itself.
    if (isOfType(RynkTypeId::Instance))
        typed = static_cast<const RynkInstance*>(this)->getInstancedNode();
    const char* suffix = !typed                                  ? nullptr
                         : typed->isOfType(RynkTypeId::Assembly) ? ".asm"
                         : typed->isOfType(RynkTypeId::Part)     ? ".part"
                                                                 : nullptr;
    if (!suffix)
        return 0;
    RynkString name;
    getName(name);
    int version = 0, number = 0;
    getVersion(version);
    // A part named gear at version 2 whose getId does not return 1 gives gear.part;2;0: as its id.
    if (getId(number) != 1)
        number = 0;
    // Made in one buffer: every node of a large assembly asks for its id.
    const auto appendNumber = [](std::u16string& to, int n)
    {
        char digits[16];
        to.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    };
    std::u16string text;
    text.reserve(name.units().size() + 32);
    text += name.units();
    for (const char* c = suffix; *c; ++c)
        text += static_cast<char16_t>(*c);
    text += u';';
    appendNumber(text, version);
    text += u';';
    appendNumber(text, number);
    text += u':';
    id = RynkString(text);
    return 1;
}
