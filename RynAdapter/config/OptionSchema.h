#pragma once
#include "config/ConfigOption.h"
#include "varnel/Configuration.h"

namespace rynadapter
{

// Fills the list with every option of the adapter and its default, then with the configured values.
void BuildConfigOptions(ConfigOptionList& options, const varnel_api::Configuration* config);

// The PMI choice of import and export: "NONE", "PART_ONLY", "ASM_ONLY", "PART_AND_ASM" or a configured
// text.
varnel_api::String& GetPMIOption(const ConfigOptionList& options, varnel_api::String& choice);

// The characters replaced in exported file names when cleansing is on and no set is configured (UTF-8).
const char* BuiltInFileNameCleansingSet();

} // namespace rynadapter
