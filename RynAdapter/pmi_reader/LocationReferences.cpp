#include "common/LocationEscaping.h"
#include "reader/RYNReader.h"

namespace rynadapter
{
using varnel_api::String;

void RYNReader::MakeRepresentationLocationRef(String& out, const String& type, const String& fileName,
                                              const String& partName, int n, int m)
{
    // Values are escaped, so that a name cannot end its step or change what the reference names.
    const auto step = [](const char* name, const char* key, const String& value)
    {
        return String("/") + String(name) + String("[@") + String(key) + String("='") +
               EscapeLocationValue(value) + String("']");
    };
    out = fileName + String("#VARNEL(RYN") + step("type", "name", type) + step("part", "name", partName);
    if (type == String("DOV"))
        out += step("body", "index", String::Format("%d", n));
    else if (type == String("PRIM") || type == String("POLY"))
        out +=
            step("lod", "index", String::Format("%d", n)) + step("index", "index", String::Format("%d", m));
    out += String(")");
}

} // namespace rynadapter
