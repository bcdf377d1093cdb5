// libFuzzer entry: any text as a location reference. The host's frame removal, the step splitter and
// parser and the value and number readers must take it without fault, and what they read must read
// back the same once written again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/LocationEscaping.h"
#include "plugin/LocationResolver.h"
#include "varnel/Plugin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace rynadapter;
    using varnel_api::String;
    const String reference =
        varnel_api::LocationSteps(String::FromUTF8(reinterpret_cast<const char*>(data), size));
    varnel_api::Result result;
    varnel_api::Array<String> steps;
    SplitLocationSteps(result, reference, steps);
    if (steps.IsEmpty())
        std::abort();
    for (const String& step : steps)
    {
        String name, attribute, value;
        ParseLocationStep(result, step, name, attribute, value);
        if (attribute.IsEmpty())
            continue;
        // Written as a builder writes it, the step gives back its pieces.
        String again[3];
        ParseLocationStep(
            result, name + String("[") + attribute + String("='") + EscapeLocationValue(value) + String("']"),
            again[0], again[1], again[2]);
        if (again[0] != name || again[1] != attribute || again[2] != value)
            std::abort();
        // A number is what the C library reads in the same text.
        int number = 0;
        if (ParseLocationNumber(value, number) && std::strtoll(value.ToUTF8().c_str(), nullptr, 10) != number)
            std::abort();
    }
    if (!result.Ok())
        std::abort();
    return 0;
}
