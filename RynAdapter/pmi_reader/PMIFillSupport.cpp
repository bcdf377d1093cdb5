/*
 * Parses attribute texts into numbers and vectors, and rebuilds text items from numbered keys. The
 * readers report success by their return value, and a count read through them can drive the item
 * loop at the end. No state is kept between calls.
 */
#include "pmi_reader/PMIFillSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>


namespace rynadapter
{
using varnel_api::String;

bool ReadInt(const String& text, int& out)
{
    return std::sscanf(text.ToUTF8().c_str(), "%d", &out) == 1;
}

bool ReadVector(const String& text, const char* format, varnel_api::Vector& out)
{
    double x = 0.0, y = 0.0, z = 0.0;
    // The format must hold three double conversions; with fewer than three numbers read, out keeps
    // its old value.
    if (std::sscanf(text.ToUTF8().c_str(), format, &x, &y, &z) != 3)
        return false;
    out = varnel_api::Vector(x, y, z);
    return true;
}

bool ReadLeadingNumber(const String& text, double& out)
{
    double value = 0.0;
    // sscanf also accepts "inf" and "nan", hence the finite test. "12.5 mm" reads as 12.5.
    if (std::sscanf(text.ToUTF8().c_str(), "%lf", &value) != 1 || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

int AttributeCount(const GenericAttributeMap& attributes, const String& key)
{
    int count = 0;
    const String* text = attributes.Find(key);
    if (!text || !ReadInt(*text, count) || count < 0)
        return 0;
    // A text of "500" among 40 attributes gives 40.
    return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(count), attributes.Count()));
}

void AddAttributeItems(const GenericAttributeMap& attributes, const String& prefix, int count,
                       varnel60::Ann3DText* text)
{
    for (int i = 1; text && i <= count; ++i)
    {
        // Added before the lookups, so a missing key still leaves an empty item in its place.
        varnel60::Ann3DTextItem* item = text->AddItem();
        const String at = prefix + String::Format("%d", i);
        if (const String* content = attributes.Find(at + String("_Content")))
            item->SetContent(*content);
        else if (const String* symbol = attributes.Find(at + String("_Symbol")))
            item->SetAttributeValue(String("symbol"), RYNReader::MapTextSymbolName(*symbol));
    }
}
} // namespace rynadapter
