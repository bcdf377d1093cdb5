#pragma once
#include "config/ConfigOption.h"
#include "varnel/Configuration.h"
#include "varnel/Result.h"

namespace rynadapter
{

// A warning for each configured key under "adapters/RYN/" that is no option and that no driver reads: a
// misspelt key would otherwise change nothing without a word.
varnel_api::Result CheckConfigurationKeys(const ConfigOptionList& options, const varnel_api::Configuration* config);

} // namespace rynadapter
