/*
 * Walks the configuration once, entry by entry, and looks each key up in the option list. A key
 * without an option is reported if it lies under the adapter's prefix and is not in the table of
 * driver keys. A key with an option is checked for an enumeration left without a selected row.
 * That test looks at the option's value, not at the configured text, so the list must have taken
 * on the configured values beforehand.
 */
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
    // Without a configuration the result stays empty.
    if (!config)
        return result;
    static const String prefix("adapters/RYN/");
    for (std::size_t i = 0; i < config->NumberOfEntries(); ++i)
    {
        const String& key = config->KeyAt(i);
        const ConfigOption* option = options.Find(key);
        if (!option)
        {
            // Keys under other prefixes are passed over in silence.
            if (key.BeginsWith(prefix) && !ReadByADriver(key))
                result.AddError(kUnknownKey, 1,
                                String("The configuration key '") + key +
                                    String("' is no option of the RYN adapter and is ignored"));
            continue;
        }
        // A mistyped choice would otherwise change the conversion without a word (-1 is no row's value).
        const ConfigEnumChoice* choice = option->Value().Choice();
        // Choice() is null for every other kind, so free texts, numbers and lists are not judged
        // here. For the rows FALSE=0,TRUE=1 the message ends in "(FALSE, TRUE)".
        if (choice && choice->selectedValue == -1)
        {
            String names;
            for (const ConfigOptionEnum& row : choice->rows)
                names += (names.IsEmpty() ? String() : String(", ")) + row.name;
            result.AddError(kUnknownKey, 1,
                            String("The value '") + config->ValueAt(i) + String("' of the configuration key '") + key +
                                String("' is none of its choices (") + names + String(")"));
        }
    }
    return result;
}

} // namespace rynadapter
