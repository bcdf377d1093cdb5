#pragma once
#include "config/ConfigOption.h"
#include "varnel/Configuration.h"

namespace rynadapter
{

// Fills the list with every option of the adapter and its default, then with the configured values.
void BuildConfigOptions(ConfigOptionList& options, const varnel_api::Configuration* config);
// One option's text as the list above holds it, without making the others; false for a key it lacks.
bool ConfigOptionText(const varnel_api::Configuration* config, const char* key, varnel_api::String& text);

// The PMI choice of import and export: "NONE", "PART_ONLY", "ASM_ONLY", "PART_AND_ASM" or a configured
// text.
varnel_api::String& GetPMIOption(const ConfigOptionList& options, varnel_api::String& choice);

// The characters replaced in exported file names when cleansing is on and no set is configured (UTF-8).
const char* BuiltInFileNameCleansingSet();

} // namespace rynadapter
