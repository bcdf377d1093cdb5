// Annotation texts, their items and formats. A pre-version-10 target knows no symbol inside a string, so
// there each item is split into runs of characters and single symbols, one toolkit item each.
#include <cfloat>
#include <cmath>

#include "common/StringConversions.h"
#include "pmi_writer/CodeTable.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;
using namespace varnel60;

namespace
{
// Schema value on the left, toolkit code on the right. A value that FindCode does not find leaves
// its attribute unwritten and is not reported.
const CodeRow<eTextLineThicknessType> kThicknesses[] = {
    {eTextLineThicknessTypeNormal, 0}, {eTextLineThicknessTypeThick, 1}, {eTextLineThicknessTypeThin, 2}};
const CodeRow<eAnn3DTextStrikethroughEnum> kStrikethroughs[] = {{eAnn3DTextStrikethroughEnumSingle, 1},
                                                                 {eAnn3DTextStrikethroughEnumDouble, 2}};
// Code 0 is a real value here, so a lookup has to be judged by what FindCode returns and not by
// whether the code is non-zero.
const CodeRow<eAnn3DTextSubscriptEnum> kSubscripts[] = {{eAnn3DTextSubscriptEnumSub, 0},
                                                         {eAnn3DTextSubscriptEnumSuper, 1}};
const CodeRow<eTextUnderlineType> kUnderlines[] = {{eTextUnderlineTypeOver, 0}, {eTextUnderlineTypeUnder, 1}};
const CodeRow<eAnn3DTextOrientationType> kOrientations[] = {{eAnn3DTextOrientationTypeHorizontal, 0},
                                                             {eAnn3DTextOrientationTypeVertical, 1}};

// The second argument ends the message: "symbol attribute" gives "Failed to convert item symbol
// attribute". Callers carry on after it with the item's other attributes.
void Refused(Result& result, const char* what)
{
    result.AddError(518, 2, String::Format("Failed to convert item %s", what));
}

// An absent underline comes back as a default-constructed value, so ConvertTextStyle can look it
// up without knowing which kind of object it came from.
eTextUnderlineType UnderlineOf(const Ann3DTextStyle* style)
{
    return style->HasUnderline() ? style->GetUnderline() : eTextUnderlineType();
}

// An item keeps its underline as a text.
eTextUnderlineType UnderlineOf(const Ann3DTextItem* item)
{
    return item->HasUnderline() ? eTextUnderlineType(item->GetUnderline()) : eTextUnderlineType();
}
} // namespace

// Has to run before a double is narrowed, because converting an out-of-range double to float is
// undefined. NaN and the infinities fail the first test; 1e39 fails the second, while 3e38 passes,
// FLT_MAX being about 3.4e38. Tiny values are not looked at: 1e-50 passes and would narrow to 0.
bool RYNPMIWriterNew::FitsFloat(double value)
{
    return std::isfinite(value) && std::fabs(value) <= FLT_MAX;
}

// Returns false for an empty string without touching out, so callers treat empty text as nothing
// to write. Several of them reuse one RynkString for attribute after attribute, so out may be read
// only after a true result.
bool RYNPMIWriterNew::ToToolkit(const String& text, RynkString& out)
{
    return !text.IsEmpty() && ToRynkPMIString(text, out, m_owner);
}

// The display itself serves as the style. Member is the kind that drops heights of zero or less
// and narrows the others to float.
void RYNPMIWriterNew::ConvertMemberTextStyle(Ann3DDisplay* from, RynkPMITextStyle* to, Result& result)
{
    ConvertTextStyle(from, to, StyleOf::Member, UnderlineOf(static_cast<Ann3DTextStyle*>(from)), result);
}

// Writes the style attributes shared by texts, items, formats and members. The kind decides how
// language, height and colour are handled and whether a refused underline is reported. The
// underline comes in as an argument because an item stores it differently and this method sees
// just the base style. Neither pointer is checked, so callers must pass valid ones.
void RYNPMIWriterNew::ConvertTextStyle(Ann3DTextStyle* from, RynkPMITextStyle* to, StyleOf kind,
                                       const eTextUnderlineType& underline, Result& result)
{
    RynkString text;
    if (from->HasLanguage())
    {
        // A format's language goes over as its UTF-16 text.
        if (kind == StyleOf::Format)
            to->setLanguage(RynkString(from->GetLanguage().Data()));
        else if (ToToolkit(from->GetLanguage(), text))
            to->setLanguage(text);
    }
    if (from->HasFont() && ToToolkit(from->GetFont(), text))
        to->setFont(text);
    // A display's height is in model units; the display conversion writes it.
    // A table member keeps a positive height as a float.
    if (kind != StyleOf::Display && from->HasTextHeight())
    {
        // The range check covers every kind that gets here, even those passed on as a double. A
        // height of 0 is written for a text or a format but skipped for a member.
        const double h = from->GetTextHeight();
        if (!FitsFloat(h))
            result.AddError(518, 1, String("A text height that does not fit a float is not written"));
        else if (kind != StyleOf::Member)
            to->setTextHeight(h);
        else if (h > 0)
            to->setTextHeight(static_cast<float>(h));
    }
    int code = 0;
    if (from->HasTextThickness() && FindCode(kThicknesses, from->GetTextThickness(), code))
        to->setTextThickness(code);
    // The first argument tells the unit: 1 for pixels, 0 for metres. Each form the line width has
    // is written, pixels first, then metres, then the name, so a width with all three makes three
    // calls. An object of another class is ignored.
    Object* resolved = from->HasTextLineWidthURI() ? from->ResolveTextLineWidthURI() : nullptr;
    if (resolved && resolved->Is(varnelClassLineWidth))
    {
        const LineWidth* width = LineWidth::Cast(resolved);
        if (width->HasPixels())
            to->setTextLineWidth(1, width->GetPixels());
        if (width->HasMeters())
            to->setTextLineWidth(0, width->GetMeters());
        if (width->HasName() && ToToolkit(width->GetName(), text))
            to->setTextLineWidth(text);
    }
    if (from->HasTextAspect())
        to->setTextAspect(from->GetTextAspect());
    if (kind != StyleOf::Display && from->HasTextColour())
    {
        // Texts read over white and stop at the first failed read; a format reads over black on its own.
        const bool format = kind == StyleOf::Format;
        Array<double> colour = format ? Array<double>{0, 0, 0, 0} : Array<double>{1, 1, 1, 1};
        const Result read = from->GetTextColour(colour);
        if (!format)
            result.Merge(read);
        // A format looks at its own colour read alone. The other kinds look at the accumulated
        // result, so a failure the caller gathered before this point also leaves the colour out.
        if (format ? read.Ok() : result.Ok())
        {
            char colourText[kColourTextSize];
            FormatColour(colour, format ? 0.0 : 1.0, colourText);
            to->setTextColour(RynkString(colourText));
        }
    }
    // Bold and italic are written when true; a stored false makes no call and leaves the toolkit
    // object as it was.
    if (from->HasBold() && from->GetBold())
        to->setBold(1);
    if (from->HasItalic() && from->GetItalic())
        to->setItalic(1);
    if (from->HasItalicAngle())
        to->setItalicAngle(from->GetItalicAngle());
    if (from->HasStrikethrough() && FindCode(kStrikethroughs, from->GetStrikethrough(), code))
        to->setStrikethrough(code);
    if (from->HasSubscript() && FindCode(kSubscripts, from->GetSubscript(), code))
        to->setSubscript(code);
    // The setter runs inside the condition, and just when the underline has a code. A zero return
    // counts as a refusal, which is reported for every kind except a format.
    if (FindCode(kUnderlines, underline, code) && !to->setUnderline(code) && kind != StyleOf::Format)
        Refused(result, "underline attribute");
    if (from->HasSpaceFactor())
        to->setSpaceFactor(from->GetSpaceFactor());
    if (from->HasLineFactor())
        to->setLineFactor(from->GetLineFactor());
    if (from->HasJustification() && GetJustificationCode(from->GetJustification(), code))
        to->setJustification(code);
}

// Null arguments give an empty Result. Items are added first, in source order, and the text's own
// style, name, orientation and outline follow, so the style step sees a result that already holds
// what the items reported.
Result RYNPMIWriterNew::ConvertText(Ann3DText* from, RynkPMIText* to)
{
    Result result;
    if (!from || !to)
        return result;
    int itemCount = 0;
    for (std::size_t i = 0; i < from->NumberOfItems(); ++i)
        result.Merge(PreVersion10Target ? ConvertTextSegments(from->GetItem(i), to, itemCount)
                                        : AddTextItem(from->GetItem(i), to, itemCount));
    ConvertTextStyle(from, to, StyleOf::Text, UnderlineOf(static_cast<Ann3DTextStyle*>(from)), result);
    RynkString text;
    if (from->HasName() && ToToolkit(from->GetName(), text))
        to->setName(text);
    int code = 0;
    if (from->HasTextOrientation() && FindCode(kOrientations, from->GetTextOrientation(), code))
        to->setOrientation(code);
    // The class is checked before addOutline is called, so a reference to something else leaves no
    // empty outline behind.
    Object* outline = from->HasOutlineURI() ? from->ResolveOutlineURI() : nullptr;
    if (outline && outline->Is(varnelClassAnnotationOutline))
        if (RynkPMIAnnotationOutline* made = to->addOutline())
            ConvertOutline(AnnotationOutline::Cast(outline), made);
    // Any non-zero value goes over as 1; zero is not written.
    if (from->HasMaxExtend() && from->GetMaxExtend() != 0)
        to->setMaxExtend(1);
    return result;
}

// Adds one toolkit item for one source item, content included. The count goes up on each call,
// even when the source is null or the toolkit makes no item. What ConvertTextItem reports is not
// passed on.
Result RYNPMIWriterNew::AddTextItem(Ann3DTextItem* from, RynkPMIText* to, int& itemCount)
{
    if (RynkPMITextItem* item = from ? to->addItem() : nullptr)
        ConvertTextItem(from, item, 1);
    ++itemCount;
    return Result();
}

// With withContent set, writes content and style. With 0 it writes format, outline and style
// alone, which is how ConvertTextSegments finishes an item whose content it has already set.
Result RYNPMIWriterNew::ConvertTextItem(Ann3DTextItem* from, RynkPMITextItem* to, int withContent)
{
    Result result;
    if (!from || !to)
        return result;
    RynkString text;
    int code = 0;
    // Content takes precedence over symbols by being present, not by being non-empty: an item with
    // empty content gets no string and its symbols are not tried.
    if (withContent && from->HasContent())
    {
        String content;
        from->GetContent(content);
        if (ToToolkit(content, text) && !to->setString(text))
            Refused(result, "string content");
    }
    else if (withContent)
    {
        // The code lookup is part of each condition, so a symbol without a code falls through to
        // the next kind: text symbol, then line weld symbol, then supplemental symbol. At most one
        // is written.
        if (from->HasSymbol() && GetTextSymbolCode(eAnn3DTextSymbol(from->GetSymbol()), code))
        {
            if (!to->setSymbol(code))
                Refused(result, "symbol attribute");
        }
        else if (from->HasLineWeldSymbol() && GetLineWeldSymbolCode(from->GetLineWeldSymbol(), code))
        {
            if (!to->setLineWeldSymbol(code))
                Refused(result, "line weld symbol attribute");
        }
        else if (from->HasLineWeldSupplementalSymbol() &&
                 GetLineWeldSupplementalSymbolCode(from->GetLineWeldSupplementalSymbol(), code) &&
                 !to->setLineWeldSupplementalSymbol(code))
            Refused(result, "line weld supplemental symbol attribute");
    }
    if (from->HasFormat() && GetUserValueDataTypeCode(from->GetFormat(), code))
        to->setFormat(code);
    Object* outline = from->HasOutlineURI() ? from->ResolveOutlineURI() : nullptr;
    if (outline && outline->Is(varnelClassAnnotationOutline))
        if (RynkPMIAnnotationOutline* made = to->addOutline())
            ConvertOutline(AnnotationOutline::Cast(outline), made);
    // Passed without a cast so that the item overload of UnderlineOf is chosen; a cast to the base
    // style would pick the other one.
    ConvertTextStyle(from, to, StyleOf::Text, UnderlineOf(from), result);
    return result;
}

// Turns one source item into one or more toolkit items. Unlike ConvertTextItem, it keeps both
// content and symbol: the pieces of the content come first and the item's own symbol is appended
// last.
Result RYNPMIWriterNew::ConvertTextSegments(Ann3DTextItem* from, RynkPMIText* to, int& itemCount)
{
    Result result;
    if (!from || !to)
        return result;
    Array<TextSegment> segments;
    if (from->HasContent())
    {
        String content;
        from->GetContent(content);
        SplitTextSegments(content, segments);
    }
    // The choice depends on which symbol is set, not on whether it has a code. A set symbol
    // without a code still takes a segment, and its toolkit item gets style but no content.
    const eAnn3DTextSymbol symbol = from->HasSymbol() ? eAnn3DTextSymbol(from->GetSymbol()) : eAnn3DTextSymbol();
    if (!symbol.IsUnset())
        segments.Append(TextSegment(symbol));
    else if (from->HasLineWeldSymbol() && !from->GetLineWeldSymbol().IsUnset())
        segments.Append(TextSegment(from->GetLineWeldSymbol()));
    else if (from->HasLineWeldSupplementalSymbol() && !from->GetLineWeldSupplementalSymbol().IsUnset())
        segments.Append(TextSegment(from->GetLineWeldSupplementalSymbol()));
    // Reached when the item has neither content nor a set symbol; empty content has already
    // produced one empty segment. The placeholder gives the item's format, outline and style a
    // toolkit item to sit on.
    if (segments.Count() == 0)
        segments.Append(TextSegment(String()));
    for (std::size_t i = 0; i < segments.Count(); ++i)
    {
        const TextSegment& segment = segments[i];
        // A failed addItem skips this segment without counting it, and the remaining segments are
        // still tried.
        RynkPMITextItem* item = to->addItem();
        if (!item)
            continue;
        RynkString text;
        int code = 0;
        switch (segment.kind)
        {
        case TextSegment::Text:
            if (ToToolkit(segment.text, text) && !item->setString(text))
                Refused(result, "string content");
            break;
        case TextSegment::TextSymbol:
            if (GetTextSymbolCode(segment.GetTextSymbol(), code) && !item->setSymbol(code))
                Refused(result, "symbol attribute");
            break;
        case TextSegment::WeldSymbol:
            if (GetLineWeldSymbolCode(segment.GetLineWeldSymbol(), code) && !item->setLineWeldSymbol(code))
                Refused(result, "line weld symbol attribute");
            break;
        default:
            if (GetLineWeldSupplementalSymbolCode(segment.GetLineWeldSupplementalSymbol(), code) &&
                !item->setLineWeldSupplementalSymbol(code))
                Refused(result, "line weld supplemental symbol attribute");
            break;
        }
        // The 0 keeps the full content from overwriting this segment's piece. Format, outline and
        // style are written again for each segment, so all pieces look alike.
        ConvertTextItem(from, item, 0);
        ++itemCount;
    }
    return result;
}

// Appends to segments. If S is a symbol character, "10S5" meets it at i = 2, appends "10" and the
// symbol, sets start to 3 and ends with "5". Adjacent symbols give no empty run between them, and
// a trailing symbol leaves no tail.
void RYNPMIWriterNew::SplitTextSegments(const String& text, Array<TextSegment>& segments)
{
    const std::size_t before = segments.Count();
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.Length(); ++i)
    {
        const eAnn3DTextSymbol symbol = GetTextSymbolForCharacter(text[i]);
        if (symbol.IsUnset())
            continue;
        if (i > start)
            segments.Append(TextSegment(text.Substring(start, i - start)));
        segments.Append(TextSegment(symbol));
        start = i + 1;
    }
    // Comparing with the count on entry, not with zero, lets the array hold segments already.
    // Nothing appended means no symbol was found, so the whole text becomes one segment, even when
    // it is empty.
    if (segments.Count() == before)
        segments.Append(TextSegment(text));
    else if (start < text.Length())
        segments.Append(TextSegment(text.Substring(start)));
}

// Errors from the style go into a local result that is dropped, and the items' results are
// ignored, so callers get an empty Result whatever happens.
Result RYNPMIWriterNew::ConvertTextFormat(Ann3DTextFormat* from, RynkPMITextFormat* to)
{
    if (!from || !to)
        return Result();
    Result own;
    ConvertTextStyle(from, to, StyleOf::Format, UnderlineOf(static_cast<Ann3DTextStyle*>(from)), own);
    for (std::size_t i = 0; i < from->NumberOfItems(); ++i)
        if (RynkPMITextItem* item = to->addItem())
            ConvertTextItem(from->GetItem(i), item, 1);
    return Result();
}

} // namespace rynadapter
