#pragma once
// One piece of a text item for a pre-version-10 target: a run of characters or a single symbol.
#include "varnel/String.h"
#include "varnel60/Schema.h"

namespace rynadapter
{

class TextSegment
{
public:
    enum Kind
    {
        Text = 0,
        TextSymbol = 1,
        WeldSymbol = 2,
        SupplementalSymbol = 3
    };
    TextSegment() = default;
    explicit TextSegment(const varnel_api::String& text) : text(text) {}
    explicit TextSegment(varnel60::eAnn3DTextSymbol symbol) : textSymbol(symbol), kind(TextSymbol) {}
    explicit TextSegment(varnel60::eAnn3DLineWeldSymbol symbol) : lineWeldSymbol(symbol), kind(WeldSymbol) {}
    explicit TextSegment(varnel60::eAnn3DLineWeldSupplementalSymbol symbol)
        : lineWeldSupplementalSymbol(symbol), kind(SupplementalSymbol)
    {
    }

    varnel60::eAnn3DTextSymbol GetTextSymbol() const { return textSymbol; }
    varnel60::eAnn3DLineWeldSymbol GetLineWeldSymbol() const { return lineWeldSymbol; }
    varnel60::eAnn3DLineWeldSupplementalSymbol GetLineWeldSupplementalSymbol() const
    {
        return lineWeldSupplementalSymbol;
    }

    varnel_api::String text;
    varnel60::eAnn3DTextSymbol textSymbol;
    varnel60::eAnn3DLineWeldSymbol lineWeldSymbol;
    varnel60::eAnn3DLineWeldSupplementalSymbol lineWeldSupplementalSymbol;
    int kind = Text;
};

// The text symbol a character stands for; Unset when it stands for none.
varnel60::eAnn3DTextSymbol GetTextSymbolForCharacter(char16_t character);

} // namespace rynadapter
