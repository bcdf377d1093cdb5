// Annotation texts: toolkit texts, their items and formats become host texts with all their formatting,
// symbols and line-weld symbols; line breaks take the line-marker form when asked.
#include "common/StringConversions.h"
#include "pmi_reader/PMITextSupport.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::String;

namespace
{
// Two characters, a slash and an n, not a newline; each marker goes into an item of its own.
const String kLineMarker("/n");

// The text attributes of a text, item or format, in their order; `heightAbove` writes a height only
// when above 0 (formats) instead of when not 0 (texts and items).
void ConvertTextStyle(RYNReader& reader, const RynkPMITextStyle* from, varnel60::Ann3DTextStyle* to,
                      bool heightAbove)
{
    // One buffer serves language, font and colour in turn, so each use first needs its getter to
    // succeed and the text not to be empty.
    RynkString text;
    String value;
    if (from->getLanguage(text) && !text.isEmpty())
    {
        ToVARNELString(text, value);
        to->SetLanguage(value);
    }
    if (from->getFont(text) && !text.isEmpty())
    {
        ToVARNELString(text, value);
        to->SetFont(value);
    }
    double number = 0.0;
    if (from->getTextHeight(number) && (heightAbove ? number > 0.0 : number != 0.0))
        to->SetTextHeight(number);
    int code = 0;
    if (from->getTextThickness(code))
    {
        const varnel60::eTextLineThicknessType thickness = RYNReader::MapTextLineThickness(code);
        if (!thickness.IsUnset())
            to->SetTextThickness(thickness);
    }
    // A width can come in pixels, in metres or by name. The getters' results are not tested: the
    // -1.0 starts and the empty name stand for "not given", and one usable form is enough to ask
    // the reader for a width.
    double pixels = -1.0, metres = -1.0;
    RynkString name;
    from->getTextLineWidth(1, pixels);
    from->getTextLineWidth(0, metres);
    from->getTextLineWidth(name);
    if (pixels > 0.0 || metres > 0.0 || !name.isEmpty())
        if (varnel60::LineWidth* width = reader.GetLineWidth(pixels, metres, name))
            to->SetTextLineWidthURI(width);
    number = 0.0;
    if (from->getTextAspect(number))
        to->SetTextAspect(number);
    // The array starts uninitialised and is read only after ParseColourText, last in the chain of
    // tests, has succeeded.
    double colour[4];
    if (from->getTextColour(text) && !text.isEmpty() && RYNReader::ParseColourText(text, colour))
        to->SetTextColour(Array<double>{colour[0], colour[1], colour[2], colour[3]});
    code = 0;
    if (from->getBold(code))
        to->SetBold(code != 0);
    code = 0;
    if (from->getItalic(code))
        to->SetItalic(code != 0);
    number = 0.0;
    if (from->getItalicAngle(number))
        to->SetItalicAngle(number);
    code = 0;
    // The range test comes first because the last branch takes whatever is left: without it a code
    // of 3 would become a double strike.
    if (from->getStrikethrough(code) && code >= 0 && code <= 2)
        to->SetStrikethrough(code == 0   ? varnel60::eAnn3DTextStrikethroughEnumNone
                             : code == 1 ? varnel60::eAnn3DTextStrikethroughEnumSingle
                                         : varnel60::eAnn3DTextStrikethroughEnumDouble);
    // From here 0 is a real choice (subscript, then overline), so the code starts at -1, which the
    // tests below refuse.
    code = -1;
    if (from->getSubscript(code) && (code == 0 || code == 1))
        to->SetSubscript(code == 0 ? varnel60::eAnn3DTextSubscriptEnumSub
                                   : varnel60::eAnn3DTextSubscriptEnumSuper);
    code = -1;
    if (from->getUnderline(code) && (code == 0 || code == 1))
        to->SetUnderline(code == 0 ? varnel60::eTextUnderlineTypeOver : varnel60::eTextUnderlineTypeUnder);
    number = 0.0;
    if (from->getSpaceFactor(number))
        to->SetSpaceFactor(number);
    number = 0.0;
    if (from->getLineFactor(number))
        to->SetLineFactor(number);
    code = -1;
    if (from->getJustification(code))
    {
        const varnel60::eTextJustificationType justification = RYNReader::MapJustification(code);
        if (!justification.IsUnset())
            to->SetJustification(justification);
    }
}

// Serves texts and items alike: the host object's class is found by casting at run time. When
// there is no outline, or the reader makes none of it, the host object is left untouched.
template <typename T> void ConvertOutlineOf(RYNReader& reader, const T* from, varnel_api::Object* to)
{
    RynkPMIAnnotationOutline* outline = nullptr;
    varnel60::AnnotationOutline* converted = nullptr;
    if (from->getOutline(outline) && outline)
        reader.ConvertAnnotationOutline(outline, converted);
    if (!converted)
        return;
    if (auto* text = varnel60::Ann3DText::Cast(to))
        text->SetOutlineURI(converted);
    else if (auto* item = varnel60::Ann3DTextItem::Cast(to))
        item->SetOutlineURI(converted);
}
} // namespace

// Adds the items first, then writes the text's own attributes to the host text itself; they are
// not passed down, since each item brings its own. An item that cannot be fetched is skipped.
void RYNReader::ConvertPMIText(RynkPMIText* text, varnel60::Ann3DText* out, bool splitLines)
{
    if (!text || !out)
        return;
    int count = 0;
    text->numItem(count);
    for (int i = 0; i < count; ++i)
    {
        RynkPMITextItem* item = nullptr;
        if (text->getItem(i, item))
            AddPMITextItem(item, out, splitLines);
    }
    ConvertTextStyle(*this, text, out, false);
    RynkString name;
    String value;
    if (text->getName(name))
    {
        ToVARNELString(name, value);
        out->SetName(value);
    }
    ConvertOutlineOf(*this, text, out);
    int code = -1;
    if (text->getOrientation(code) && (code == 0 || code == 1))
        out->SetTextOrientation(code == 0 ? varnel60::eAnn3DTextOrientationTypeHorizontal
                                          : varnel60::eAnn3DTextOrientationTypeVertical);
    // Any non-zero code is written as 1; zero is not written at all.
    code = 0;
    if (text->getMaxExtend(code) && code != 0)
        out->SetMaxExtend(1);
}

// Adds at least one host item for each toolkit item. With line markers asked for, "a\nb" gives the
// first item without content, then "a", "/n", "b" and "/n"; text without a newline goes whole into
// the first item.
void RYNReader::AddPMITextItem(RynkPMITextItem* item, varnel60::Ann3DText* out, bool splitLines)
{
    if (!item || !out)
        return;
    varnel60::Ann3DTextItem* first = out->AddItem();
    bool contentDone = false;
    RynkString string;
    // The environment is asked again for each item here, not through the kept first answer.
    if (splitLines && LineMarkerFormAsked())
    {
        contentDone = true;
        if (item->getString(string))
        {
            String content;
            ToVARNELString(string, content);
            // A lone newline needs its own case: splitting it would leave no pieces, and so no
            // marker. It becomes a blank in the first item and one marker.
            if (content == String("\n"))
            {
                first->SetContent(String(" "));
                out->AddItem()->SetContent(kLineMarker);
            }
            else if (content.Find(u'\n') >= 0)
            {
                // Blank lines go: the host's split drops empty pieces.
                for (const String& piece : content.Split(String("\n")))
                {
                    out->AddItem()->SetContent(piece);
                    out->AddItem()->SetContent(kLineMarker);
                }
            }
            else
                first->SetContent(content);
        }
    }
    // The formatting goes to the first item only. contentDone stops the raw string from being
    // written over what was chosen above; an item without a string still gets its symbols.
    ConvertPMITextItem(item, first, contentDone);
}

void RYNReader::ConvertPMITextItem(RynkPMITextItem* item, varnel60::Ann3DTextItem* out, bool contentDone)
{
    if (!item || !out)
        return;
    RynkString string;
    int code = 0;
    // A string rules out symbols: the symbol getters are asked only when the item has no string,
    // even if that string was already handled by the caller.
    if (item->getString(string))
    {
        if (!contentDone)
        {
            String content;
            ToVARNELString(string, content);
            out->SetContent(content);
        }
    }
    else
    {
        if (item->getSymbol(code))
        {
            const varnel60::eAnn3DTextSymbol symbol = MapTextSymbol(static_cast<unsigned>(code));
            // The item keeps the symbol as the text the host's stroke layout reads.
            if (!symbol.IsUnset())
                out->SetSymbol(symbol.ToString());
        }
        if (item->getLineWeldSymbol(code))
        {
            const varnel60::eAnn3DLineWeldSymbol symbol = MapLineWeldSymbol(code);
            if (!symbol.IsUnset())
                out->SetLineWeldSymbol(symbol);
        }
        if (item->getLineWeldSupplementalSymbol(code))
        {
            const varnel60::eAnn3DLineWeldSupplementalSymbol symbol = MapLineWeldSupplementalSymbol(code);
            if (!symbol.IsUnset())
                out->SetLineWeldSupplementalSymbol(symbol);
        }
    }
    // Format, outline and style apply to strings and symbols alike, so they stand outside the
    // branches.
    code = -1;
    if (item->getFormat(code))
    {
        const varnel60::eUserValueDataType format = MapTextItemFormat(code);
        if (!format.IsUnset())
            out->SetFormat(format);
    }
    ConvertOutlineOf(*this, item, out);
    ConvertTextStyle(*this, item, out, false);
}

void RYNReader::ConvertPMITextFormat(RynkPMITextFormat* format, varnel60::Ann3DTextFormat* out)
{
    if (!format || !out)
        return;
    ConvertTextStyle(*this, format, out, true);
    int count = 0;
    format->numItem(count);
    for (int i = 0; i < count; ++i)
    {
        RynkPMITextItem* item = nullptr;
        // A failed fetch leaves the item null, but AddItem has run by the time ConvertPMITextItem
        // returns early. The host format thus keeps one item per toolkit index, while
        // ConvertPMIText skips such items.
        format->getItem(i, item);
        ConvertPMITextItem(item, out->AddItem(), false);
    }
}

// Passes true for splitLines, so the text inside a dimension can take the line-marker form, which
// format items never do.
void RYNReader::ConvertPMIDimensionText(RynkPMIDimensionText* text, varnel60::Ann3DDimensionText* out)
{
    if (!text || !out)
        return;
    int placement = -1;
    if (text->getPosition(placement))
    {
        static const char* const positions[] = {"before", "above", "below", "after"};
        // The enumeration is built from its name: 2 gives "below", while 7 or the initial -1 gives
        // "unset" and is not written. The range test also guards the array index.
        const varnel60::eAnn3DDimensionTextPosition position(
            String(placement >= 0 && placement <= 3 ? positions[placement] : "unset"));
        if (!position.IsUnset())
            out->SetPosition(position);
    }
    // A host text is added only once the toolkit text is known to be there, so a missing one
    // leaves no empty text behind.
    RynkPMIText* inner = nullptr;
    if (text->getText(inner) && inner)
        ConvertPMIText(inner, out->AddText(), true);
}

} // namespace rynadapter
