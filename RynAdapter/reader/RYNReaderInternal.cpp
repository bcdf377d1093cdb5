/*
 * Turns the IncludeRepresentations list into the reader's two mode flags during construction;
 * without the option both keep their zero defaults.
 */
#include "reader/RYNReaderInternal.h"

#include "config/ConfigOption.h"
#include "ryntk/RynkHierarchy.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::String;

RYNReaderInternal::RYNReaderInternal(ConfigOptionList* options, MessageLog* log) : RYNReader(options, log)
{
    ConfigOption* option =
        options ? options->Find(String("adapters/RYN/import/IncludeRepresentations")) : nullptr;
    if (!option)
        return;
    const varnel_api::Array<String> kinds = option->GetStringArrayValue();
    for (const String& kind : kinds)
        if (kind == String("FILE"))
        {
            // Returning here leaves PartRepresentations at 0 even when PART comes first in the
            // list.
            FileRepresentations = 1;
            return;
        }
    for (const String& kind : kinds)
        if (kind == String("PART"))
            PartRepresentations = 1;
}

} // namespace rynadapter
