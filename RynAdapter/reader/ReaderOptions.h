#pragma once
// Option texts the structure walk reads as they are given.
#include "config/ConfigOption.h"
#include "config/OptionSchema.h"
#include "varnel/String.h"

namespace rynadapter
{
// The option's text; empty when it is absent.
inline varnel_api::String OptionText(ConfigOptionList* options, const char* key)
{
    ConfigOption* option = options ? options->Find(varnel_api::String(key)) : nullptr;
    return option ? option->GetStringValue() : varnel_api::String();
}

// True only for an option that is there and reads "false" in any letter case.
inline bool SwitchedOff(ConfigOptionList* options, const char* key)
{
    ConfigOption* option = options ? options->Find(varnel_api::String(key)) : nullptr;
    return option && option->GetStringValue().LowerCase() == varnel_api::String("false");
}

inline varnel_api::String PMIChoice(ConfigOptionList* options)
{
    varnel_api::String choice;
    if (options)
        GetPMIOption(*options, choice);
    return choice;
}
} // namespace rynadapter
