#pragma once
// Test helpers for imported PMI texts: the line-marker variable and a text's items as one string.
#include <cstdlib>
#include <string>

#include "pmi_reader/PMITextSupport.h"
#include "varnel60/Schema.h"

namespace pmi_text_test
{
// Sets or unsets the line-marker variable while it lives, and forgets the notes' first answer.
struct LineMarkers
{
    explicit LineMarkers(bool on)
    {
        if (on)
            setenv("HOVEN_RYN2HOV_IMPORT_PMI", "1", 1);
        else
            unsetenv("HOVEN_RYN2HOV_IMPORT_PMI");
        rynadapter::ForgetLineMarkerForm();
    }
    ~LineMarkers()
    {
        unsetenv("HOVEN_RYN2HOV_IMPORT_PMI");
        rynadapter::ForgetLineMarkerForm();
    }
};

// The items of a text: content, [symbol] and {underline}, "|" between them.
inline std::string Items(const varnel60::Ann3DText* text)
{
    std::string out;
    for (std::size_t i = 0; i < text->NumberOfItems(); ++i)
    {
        const varnel60::Ann3DTextItem* item = text->GetItem(i);
        varnel_api::String content;
        item->GetContent(content);
        out += (i ? "|" : "") + content.ToUTF8();
        if (item->HasSymbol())
            out += "[" + item->GetSymbol().ToUTF8() + "]";
        if (item->HasUnderline())
            out += "{" + item->GetUnderline().ToUTF8() + "}";
    }
    return out;
}
} // namespace pmi_text_test
