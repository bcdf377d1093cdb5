#include <string>

#include "ryntk/RynkHierarchy.h"

int RynkHierarchy::getReferenceId(int kind, RynkString& id) const
{
    if (kind != 5)
        return kind >= 1 && kind <= hiddenIdentifierCount ? getHiddenIdentifier(kind, id) : 0;
    const RynkHierarchy* typed = this;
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
    if (getId(number) != 1)
        number = 0;
    const std::string tail =
        std::string(suffix) + ";" + std::to_string(version) + ";" + std::to_string(number) + ":";
    id = RynkString(name.units() + RynkString(tail.c_str()).units());
    return 1;
}
