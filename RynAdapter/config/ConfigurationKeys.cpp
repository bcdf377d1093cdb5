#include "config/ConfigurationKeys.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::String;

namespace
{
constexpr int kUnknownKey = 1;

// Text keys the drivers read themselves, outside the option schema (pointer entries are not listed).
const char* const kDriverKeys[] = {
    "adapters/RYN/Initialised",
    "adapters/RYN/RynTk/Initialised",
    "adapters/RYN/import/Reader",
    "adapters/RYN/logging/ConsoleReporting",
    "adapters/RYN/logging/DebugLevel",
    "adapters/RYN/logging/ErrorLevel",
    "adapters/RYN/logging/FileName",
    "adapters/RYN/logging/InfoLevel",
    "adapters/RYN/logging/LogReporting",
    "adapters/RYN/logging/MessageFileName",
    "adapters/RYN/logging/Switch",
    "adapters/RYN/logging/WarningLevel",
};

bool ReadByADriver(const String& key)
{
    for (const char* known : kDriverKeys)
        if (key == String(known))
            return true;
    return false;
}
} // namespace

Result CheckConfigurationKeys(const ConfigOptionList& options, const varnel_api::Configuration* config)
{
    Result result;
    if (!config)
        return result;
    static const String prefix("adapters/RYN/");
    for (std::size_t i = 0; i < config->NumberOfEntries(); ++i)
    {
        const String& key = config->KeyAt(i);
        if (key.BeginsWith(prefix) && !options.Find(key) && !ReadByADriver(key))
            result.AddError(kUnknownKey, 1,
                            String("The configuration key '") + key +
                                String("' is no option of the RYN adapter and is ignored"));
    }
    return result;
}

} // namespace rynadapter
