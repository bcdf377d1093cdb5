#pragma once
// The option lists that say which kinds of part data appear in a document and which are converted.
#include <initializer_list>

#include "config/ConfigOption.h"
#include "varnel/Containers.h"
#include "varnel/String.h"

namespace rynadapter
{
constexpr const char* kIncludeRepresentations = "adapters/RYN/import/IncludeRepresentations";
constexpr const char* kConvertRepresentations = "adapters/RYN/import/ConvertRepresentations";
constexpr const char* kGenerateTopomesh = "adapters/RYN/import/GenerateTopomesh";

// The list option's elements, or the default's (`absent`, nothing when empty) when the option is absent.
inline varnel_api::Array<varnel_api::String> ListOption(ConfigOptionList* options, const char* key,
                                                         const char* absent)
{
    ConfigOption* option = options ? options->Find(varnel_api::String(key)) : nullptr;
    if (option)
        return option->GetStringArrayValue();
    varnel_api::Array<varnel_api::String> fallback;
    if (*absent)
        fallback.Append(varnel_api::String(absent));
    return fallback;
}

// Elements are compared exactly.
inline bool Holds(const varnel_api::Array<varnel_api::String>& list, std::initializer_list<const char*> any)
{
    for (const varnel_api::String& element : list)
        for (const char* wanted : any)
            if (element == varnel_api::String(wanted))
                return true;
    return false;
}

// The group element ("ALLPOLY", "ALLPRIM") joins a list that holds "ALL" or the group's own element.
inline void AddGroupElement(varnel_api::Array<varnel_api::String>& list, const char* group, const char* kind)
{
    if (Holds(list, {"ALL", kind}))
        list.Append(varnel_api::String(group));
}

// "adapters/RYN/import/GenerateTopomesh" present and on.
inline bool TopomeshWanted(ConfigOptionList* options)
{
    ConfigOption* option = options ? options->Find(varnel_api::String(kGenerateTopomesh)) : nullptr;
    return option && option->GetEnumValue() != 0;
}
} // namespace rynadapter
