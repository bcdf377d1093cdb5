// What stands inside the compartments of a feature control frame: characteristic symbols, tolerance
// values with their signs, modifiers and refinements, unit basis and datum references.
#include <memory>

#include "common/LocaleNumbers.h"
#include "pmi_tess/PMITessFcfFrame.h"
#include "pmi_tess/StrokeArrays.h"

namespace rynadapter
{
namespace
{
using varnel_api::String;

// Around a letter in a circle: a closed 12-sided polygon, in glyph cells.
const float kCircle[13][2] = {
    {25 / 44.0f, 43 / 44.0f}, {13 / 44.0f, 43 / 44.0f}, {1 / 44.0f, 37 / 44.0f},  {-5 / 44.0f, 25 / 44.0f},
    {-5 / 44.0f, 13 / 44.0f}, {1 / 44.0f, 1 / 44.0f},   {13 / 44.0f, -5 / 44.0f}, {25 / 44.0f, -5 / 44.0f},
    {37 / 44.0f, 1 / 44.0f},  {43 / 44.0f, 13 / 44.0f}, {43 / 44.0f, 25 / 44.0f}, {37 / 44.0f, 37 / 44.0f},
    {25 / 44.0f, 43 / 44.0f},
};

// Around the letters of the statistical tolerance symbol.
const float kHexagon[7][2] = {{0.0f, 0.4f}, {0.5f, -0.2f}, {1.8f, -0.2f}, {2.3f, 0.4f},
                              {1.8f, 1.0f}, {0.5f, 1.0f},  {0.0f, 0.4f}};

// Font 9 glyphs of the characteristics; any other value draws the position symbol.
struct CharacteristicGlyph
{
    // Held by reference, so a row points at the constant and keeps no copy of it.
    const varnel60::eAnn3DFCF& characteristic;
    int glyph;
};
// The glyph numbers match those of the same-named symbols in kSymbolGlyphs. Change both tables
// together, or a characteristic in a frame will differ from the same symbol in text.
const CharacteristicGlyph kCharacteristics[] = {
    {varnel60::eAnn3DFCFProfileOfALine, 75},   {varnel60::eAnn3DFCFCircularRunout, 72},
    {varnel60::eAnn3DFCFPerpendicularity, 66}, {varnel60::eAnn3DFCFPosition, 74},
    {varnel60::eAnn3DFCFTotalRunout, 84},      {varnel60::eAnn3DFCFProfileOfASurface, 68},
    {varnel60::eAnn3DFCFCylindricity, 71},     {varnel60::eAnn3DFCFSymmetry, 73},
    {varnel60::eAnn3DFCFAngularity, 65},       {varnel60::eAnn3DFCFParallelism, 70},
    {varnel60::eAnn3DFCFConcentricity, 82},    {varnel60::eAnn3DFCFFlatness, 67},
    {varnel60::eAnn3DFCFCircularity, 69},      {varnel60::eAnn3DFCFStraightness, 85},
};
constexpr int kPositionGlyph = 74;

// Letters in circles, font 9.
constexpr int kCircledM = 45, kCircledL = 44, kCircledS = 51, kCircledU = 53, kCircledP = 48, kCircledT = 52,
              kCircledF = 38;
// Font 1 glyphs.
constexpr int kGlyphS = 51, kGlyphDiameter = 92, kGlyphSlash = 15, kGlyphDash = 13;

int CharacteristicGlyphOf(const varnel60::eAnn3DFCF& characteristic)
{
    for (const CharacteristicGlyph& row : kCharacteristics)
        if (characteristic == row.characteristic)
            return row.glyph;
    return kPositionGlyph;
}

// The text split at every "X".
std::vector<String> SplitAtX(const String& text)
{
    // Starts with one part, so the result is never empty and has one part more than there are X's:
    // "10X20" gives "10" and "20", and "10X" gives "10" and an empty part. A small x does not
    // split.
    std::vector<String> parts(1);
    for (std::size_t i = 0; i < text.Length(); ++i)
    {
        if (text[i] == u'X')
            parts.emplace_back();
        else
            parts.back() = parts.back() + text.Substring(i, 1);
    }
    return parts;
}

// The array holds bare pointers, so the items must be deleted one by one before the array itself
// goes.
struct ItemsDeleter
{
    void operator()(PMITessFrame::TextItems* items) const
    {
        for (varnel60::Ann3DTextItem* item : *items)
            delete item;
        delete items;
    }
};
} // namespace

// Accepts digits with at most one dot. A sign, comma or exponent makes it false, so "-0.5" is
// drawn as it came. Empty text and a lone dot pass, so a caller that needs digits must check for
// that itself.
bool PMITessFcfFrame::IsPlainNumber(const String& text)
{
    int dots = 0;
    for (std::size_t i = 0; i < text.Length(); ++i)
    {
        const char16_t c = text[i];
        if (c == u'.')
            ++dots;
        else if (c < u'0' || c > u'9')
            return false;
    }
    return dots <= 1;
}

// True once a '>' follows a '<' anywhere before it: "<>" is true, "a>b<" is false. It decides
// whether a text goes to StrokeSymbolMarkup or is stroked as plain characters.
bool PMITessFcfFrame::HasSymbolMarkup(const String& text)
{
    bool open = false;
    for (std::size_t i = 0; i < text.Length(); ++i)
    {
        if (text[i] == u'<')
            open = true;
        else if (text[i] == u'>' && open)
            return true;
    }
    return false;
}

// Splits a text into plain runs and symbol names, in order: "A<MMC>B" gives content "A", symbol
// "MMC" and content "B". With null items it only reports whether there is a symbol. Otherwise it
// appends new items that the caller must delete. Empty text returns false and appends nothing.
bool PMITessFcfFrame::ParseSymbolMarkup(const String& text, TextItems* items)
{
    if (text.IsEmpty())
        return false;
    bool found = false, inside = false;
    // The index of the open '<', or -1 when none is open. A '>' met at -1 is ordinary text.
    long start = -1;
    String run;
    // Each call passes either content or symbol and null for the other, so an item is a text run
    // or a symbol, not both.
    auto append = [items](const String* content, const String* symbol)
    {
        auto* item = new varnel60::Ann3DTextItem();
        if (!item)
            return;
        if (content)
            item->SetContent(*content);
        if (symbol)
            item->SetSymbol(*symbol);
        items->Append(item);
    };
    for (std::size_t i = 0; i < text.Length(); ++i)
    {
        const char16_t c = text[i];
        if (c == u'<')
        {
            // A second '<' before the '>' moves the start, so "<a<b>" gives the symbol "b", and
            // "a" appears in no item.
            start = static_cast<long>(i);
            inside = true;
            // The text collected so far must become an item before the symbol does, or the two
            // would change places.
            if (items && !run.IsEmpty())
            {
                append(&run, nullptr);
                run = String();
            }
        }
        else if (c == u'>' && start >= 0)
        {
            found = true;
            // Without a list to fill, the first symbol settles the answer.
            if (!items)
                return true;
            // Leaves out both brackets: in "A<MMC>" start is 1 and i is 5, so three characters are
            // taken from index 2.
            const String name =
                text.Substring(static_cast<std::size_t>(start) + 1, i - static_cast<std::size_t>(start) - 1);
            append(nullptr, &name);
            inside = false;
            start = -1;
        }
        else if (items && !inside)
            run = run + text.Substring(i, 1);
    }
    // Text after the last symbol has no '<' to flush it, so it is added here.
    if (items && !run.IsEmpty())
        append(&run, nullptr);
    return found;
}

// Applies the precision and the display's zero settings to a compartment value. Empty text comes
// back empty, so a value that is not there does not turn into a number.
String PMITessFcfFrame::FormatCompartmentNumber(const String& text, int precision) const
{
    if (text.IsEmpty())
        return text;
    const auto* display = varnel60::FeatureControlFrameDisplay::Cast(m_display);
    // If m_display is not a feature control frame display, both zero flags are 0.
    const int leadingZero = display && display->GetLeadingZero() ? 1 : 0;
    const int trailingZeros = display && display->GetTrailingZero() ? 1 : 0;
    double value = 0.0;
    ParseDouble(text, value);
    String out;
    FormatNumber(out, value, precision, leadingZero, trailingZeros, nullptr);
    return out;
}

// Stacks the characteristic symbols of the frame and returns how many rows they take, at least 1.
// The pen ends at the furthest right that a symbol reached.
int PMITessFcfFrame::StrokeCharacteristics(float bottom, float rowStep, float* pen, float H, float W,
                                           varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    std::vector<varnel60::eAnn3DFCF> list;
    if (const auto* owner = varnel60::AttribOwner::Cast(m_annotation))
        for (varnel60::Attribute* attribute : owner->GetAttributes())
        {
            const auto* data = varnel60::UserData::Cast(attribute);
            // Each condition guards the next call: the attribute must be user data of this type
            // with a value, and that value must be a list. Only value 0 is read; anything else
            // gives null and the attribute is passed over.
            const varnel60::UserValue* value =
                data && data->GetType() == String("characteristics") && data->NumberOfUserValues() > 0
                    ? data->GetUserValue(0)
                    : nullptr;
            const varnel60::UserList* items = value && value->GetType() == varnel60::eUserValueDataTypeList
                                                  ? value->GetUserList()
                                                  : nullptr;
            if (items)
                for (const varnel60::UserListElement* item : items->GetItems())
                    if (item)
                        list.emplace_back(item->GetValue());
        }
    // Without a list the frame's own characteristic is used, which also keeps n from being 0
    // below.
    if (list.empty())
    {
        const varnel60::FeatureControlFrame* fcf = Fcf();
        list.push_back(fcf ? fcf->GetCharacteristic() : varnel60::eAnn3DFCF());
    }
    const std::size_t n = list.size();
    const float start = *pen;
    // Runs backwards, so the last entry gets the lowest row and the first the top one. With two
    // entries, i = 1 lies at bottom + 0.4 and i = 0 one rowStep higher.
    for (std::size_t i = n; i-- > 0;)
    {
        // A single symbol is raised by half a rowStep instead: with rowStep 2 and bottom 0 it
        // stands at 1.4.
        const float y = n == 1 ? static_cast<float>(rowStep * 0.5f + bottom + 0.4)
                               : static_cast<float>(static_cast<float>(n - 1 - i) * rowStep + bottom + 0.4);
        // Each symbol starts from the same x, on a pen of its own; otherwise the stack would run
        // sideways.
        float own = start;
        StrokeBuiltinGlyph(CharacteristicGlyphOf(list[i]), 9, &own, H, W, breaks, points, y, 1.2f, 0.0f,
                           0.0f);
        if (own > *pen)
            *pen = own;
    }
    return static_cast<int>(n);
}

void PMITessFcfFrame::StrokeUnequalBlock(const varnel60::Ann3DFCFToleranceCompartment& c, float* pen, float H,
                                         float W, varnel_api::Array<int>& breaks,
                                         varnel_api::Array<float>& points, float y)
{
    // The flag must be both present and true.
    if (!c.HasUnequal() || !c.GetUnequal())
        return;
    const bool spacing = !s_removeAdditionalSpacing;
    if (spacing)
        *pen += 1.0f;
    StrokeCircledSymbol(pen, H, W, kCircledU, breaks, points, y);
    // The circled U may stand alone, without a value.
    if (!c.HasUnequalValue())
        return;
    String value = c.GetUnequalValue();
    // Only plain numbers take the precision; other text, signed numbers included, is stroked
    // unchanged.
    if (c.HasPrecision() && IsPlainNumber(value))
        value = FormatCompartmentNumber(value, c.GetPrecision());
    if (spacing)
        *pen += 0.5f;
    StrokeString(1, pen, H, W, value, breaks, points, y, 1.0f, 0.0f, 0.0f);
}

// Draws one row from left to right: prefix, value with its signs and modifiers, then up to three
// datum groups. Draw version 2 puts the unequal block and the suffix around the modifier; the
// other versions put the unequal block after the modifier and the suffix after the refinements.
// The pen carries the position from part to part, so changing the order moves everything after it.
void PMITessFcfFrame::StrokeToleranceCompartment(const varnel60::Ann3DFCFToleranceCompartment* c, float* pen,
                                                 float rowBottom, float rowHeight, float H, float W,
                                                 varnel_api::Array<int>& breaks,
                                                 varnel_api::Array<float>& points)
{
    if (!c)
        return;
    const float y = static_cast<float>(rowBottom + 0.5);
    // Kept to tell later whether anything was drawn before the first datum group.
    const float start = *pen;
    const bool spacing = !s_removeAdditionalSpacing;
    const bool version2 = s_drawVersion == 2;
    if (c->HasPrefix())
    {
        StrokeString(1, pen, H, W, c->GetPrefix(), breaks, points, y, 1.0f, 0.0f, 0.0f);
        if (spacing)
            *pen += 1.0f;
    }
    String value = c->GetValue();
    // A value with markup stands for the whole tolerance part: zone sign, modifier, refinements,
    // suffix and unit basis are not added to it. The datum groups still follow.
    if (!value.IsEmpty() && HasSymbolMarkup(value))
        StrokeSymbolMarkup(pen, H, W, value, breaks, points, y);
    else
    {
        // The test for empty is needed because IsPlainNumber accepts empty text.
        if (c->HasPrecision() && !value.IsEmpty() && IsPlainNumber(value))
        {
            const String formatted = FormatCompartmentNumber(value, c->GetPrecision());
            if (!formatted.IsEmpty())
                value = formatted;
        }
        const varnel60::eAnn3DFCFZoneShape zone = c->GetZoneShape();
        // A spherical diameter meets both this condition and the next, giving an S followed by the
        // diameter sign; a plain diameter meets only the next.
        if (zone == varnel60::eAnn3DFCFZoneShapeSphericalDiameter)
            StrokeBuiltinGlyph(kGlyphS, 1, pen, H, W, breaks, points, y, 1.0f, 0.0f, 0.0f);
        if (zone == varnel60::eAnn3DFCFZoneShapeDiameter ||
            zone == varnel60::eAnn3DFCFZoneShapeSphericalDiameter)
            StrokeBuiltinGlyph(kGlyphDiameter, 1, pen, H, W, breaks, points, y, 1.0f, 0.0f, 0.0f);
        StrokeString(1, pen, H, W, value, breaks, points, y, 1.0f, 0.0f, 0.0f);
        if (version2)
            StrokeUnequalBlock(*c, pen, H, W, breaks, points, y);
        if (!c->GetModifier().IsUnset())
            StrokeModifier(pen, H, W, c->GetModifier(), breaks, points, y);
        if (version2 && c->HasSuffix())
            StrokeString(1, pen, H, W, c->GetSuffix(), breaks, points, y, 1.0f, 0.0f, 0.0f);
        if (!version2)
            StrokeUnequalBlock(*c, pen, H, W, breaks, points, y);
        if (c->HasProjected() && c->GetProjected())
        {
            if (spacing)
                *pen += 1.0f;
            StrokeCircledSymbol(pen, H, W, kCircledP, breaks, points, y);
            if (c->HasProjectedValue())
            {
                String projected = c->GetProjectedValue();
                if (c->HasPrecision() && IsPlainNumber(projected))
                    projected = FormatCompartmentNumber(projected, c->GetPrecision());
                if (spacing)
                    *pen += 0.5f;
                StrokeString(1, pen, H, W, projected, breaks, points, y, 1.0f, 0.0f, 0.0f);
            }
        }
        StrokeRefinements(pen, H, W, c->HasStatistical() ? 1 : 0,
                          c->HasTangentPlane() && c->GetTangentPlane() ? 1 : 0, c->HasFreeState() ? 1 : 0,
                          breaks, points, y);
        if (!version2 && c->HasSuffix())
        {
            *pen += 0.5f;
            StrokeString(1, pen, H, W, c->GetSuffix(), breaks, points, y, 1.0f, 0.0f, 0.0f);
            if (spacing)
                *pen += 1.0f;
        }
        if (c->HasUnitBasisValue() || c->HasTextUnitBasisValue())
        {
            StrokeBuiltinGlyph(kGlyphSlash, 1, pen, H, W, breaks, points, y, 1.0f, 0.0f, 0.0f);
            // When a unit basis is present both as a value and as text, the value is drawn.
            if (!c->HasUnitBasisValue())
            {
                const TextItems items = c->GetTextUnitBasisValue()->GetItems();
                // Required by StrokeTextItems as outputs; the results are not used here.
                int lines = 0;
                float widest = 0.0f;
                if (!items.IsEmpty())
                    StrokeTextItems(items, pen, H, W, &lines, &widest, breaks, points, y, 1.0f, nullptr,
                                    nullptr);
            }
            else
            {
                String basis = c->GetUnitBasisValue();
                if (c->HasPrecision())
                {
                    const int precision = c->GetPrecision();
                    const std::vector<String> parts = SplitAtX(basis);
                    // Three forms take the precision: a plain number, two numbers joined by X, and
                    // a number after a diameter or square sign. For "10X20" both halves are
                    // formatted and joined again. Any other text, such as "10X20X30", is drawn as
                    // it came.
                    if (IsPlainNumber(basis))
                        basis = FormatCompartmentNumber(basis, precision);
                    else if (parts.size() > 1)
                    {
                        if (parts.size() == 2 && IsPlainNumber(parts[0]) && IsPlainNumber(parts[1]))
                            basis = FormatCompartmentNumber(parts[0], precision) + String("X") +
                                    FormatCompartmentNumber(parts[1], precision);
                    }
                    else if (!basis.IsEmpty() &&
                             (basis[0] == 0x2300 || basis[0] == 0x03A6 || basis[0] == 0x25A1) &&
                             IsPlainNumber(basis.Substring(1)))
                        basis =
                            basis.Substring(0, 1) + FormatCompartmentNumber(basis.Substring(1), precision);
                }
                StrokeString(1, pen, H, W, basis, breaks, points, y, 1.0f, 0.0f, 0.0f);
            }
        }
    }
    // The first group gets a separator only if the pen has moved, so a compartment with datums
    // alone does not open with a line. The later groups ask for one regardless, but a null group
    // draws nothing, its separator included.
    StrokeDatumGroup(c->GetPrimary(), pen, H, W, breaks, points, y, rowHeight, rowBottom, *pen != start);
    StrokeDatumGroup(c->GetSecondary(), pen, H, W, breaks, points, y, rowHeight, rowBottom, true);
    StrokeDatumGroup(c->GetTertiary(), pen, H, W, breaks, points, y, rowHeight, rowBottom, true);
}

// Draws the datums of one group joined by dashes, as in A-B, each with its own modifier. The
// separator comes first because it belongs to the left edge of the group.
void PMITessFcfFrame::StrokeDatumGroup(const varnel60::Ann3DFCFDatumGroup* group, float* pen, float H,
                                       float W, varnel_api::Array<int>& breaks,
                                       varnel_api::Array<float>& points, float y, float separatorHeight,
                                       float separatorBottom, bool withSeparator)
{
    if (!group)
        return;
    if (withSeparator)
        StrokeSeparator(pen, H, W, separatorHeight, separatorBottom, 0, breaks, points);
    const std::size_t count = group->NumberOfDatums();
    for (std::size_t i = 0; i < count; ++i)
    {
        if (i > 0)
        {
            *pen += 0.2f;
            StrokeBuiltinGlyph(kGlyphDash, 1, pen, H, W, breaks, points, y, 1.0f, 0.0f, 0.0f);
        }
        const varnel60::Ann3DFCFDatumReference* datum = group->GetDatum(i);
        if (!datum)
            continue;
        const String label = datum->GetLabel();
        // A label with markup is drawn from its items alone, and the datum's modifier is then not
        // added.
        if (!label.IsEmpty() && HasSymbolMarkup(label))
        {
            StrokeSymbolMarkup(pen, H, W, label, breaks, points, y);
            continue;
        }
        StrokeString(1, pen, H, W, label, breaks, points, y, 1.0f, 0.0f, 0.0f);
        if (!datum->GetModifier().IsUnset())
            StrokeModifier(pen, H, W, datum->GetModifier(), breaks, points, y);
    }
}

int PMITessFcfFrame::StrokeModifier(float* pen, float H, float W, const varnel60::eAnn3DFCFModifier& modifier,
                                    varnel_api::Array<int>& breaks, varnel_api::Array<float>& points, float y)
{
    // A modifier other than these three gives -1, for which StrokeCircledSymbol draws nothing. The
    // spacing below is added to the pen all the same.
    const int glyph = modifier == varnel60::eAnn3DFCFModifierMMC   ? kCircledM
                      : modifier == varnel60::eAnn3DFCFModifierLMC ? kCircledL
                      : modifier == varnel60::eAnn3DFCFModifierRFS ? kCircledS
                                                                   : -1;
    if (!s_removeAdditionalSpacing)
        *pen += 0.5f;
    return StrokeCircledSymbol(pen, H, W, glyph, breaks, points, y);
}

// Draws a letter of font 9 inside the polygon. The pen moves 0.15 or 0.5 cells to the polygon and
// 0.2 more to the letter, then on by the letter's own advance. A negative glyph returns before the
// pen moves.
int PMITessFcfFrame::StrokeCircledSymbol(float* pen, float H, float W, int glyph,
                                         varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                         float y)
{
    if (glyph < 0)
        return 1;
    *pen += s_removeAdditionalSpacing ? 0.15f : 0.5f;
    // If the polygon does not fit it is left out, but the pen moves on as usual, so the parts that
    // follow keep their places.
    if (BreakFits(breaks, 13))
    {
        breaks.Append(LastBreak(breaks) + 13);
        for (const auto& p : kCircle)
        {
            // The pen and the table are both in cells, so they are added first and then scaled.
            points.Append((*pen + p[0]) * W);
            points.Append((y + p[1]) * H);
        }
    }
    *pen += 0.2f;
    StrokeBuiltinGlyph(glyph, 9, pen, H, W, breaks, points, y + 0.25f, 0.7f, 0.0f, 0.0f);
    return 1;
}

// Draws the refinements whose flags are not zero. The order depends on the draw version, so each
// is wrapped in a lambda and the branch at the end only decides the sequence.
int PMITessFcfFrame::StrokeRefinements(float* pen, float H, float W, int statistical, int tangentPlane,
                                       int freeState, varnel_api::Array<int>& breaks,
                                       varnel_api::Array<float>& points, float y)
{
    // This gap comes on top of the one the symbol functions add themselves: with spacing on, 0.5
    // here and 0.5 there put a full cell before each symbol.
    auto space = [pen]()
    {
        if (!s_removeAdditionalSpacing)
            *pen += 0.5f;
    };
    auto tangent = [&]()
    {
        if (!tangentPlane)
            return;
        space();
        StrokeCircledSymbol(pen, H, W, kCircledT, breaks, points, y);
    };
    auto free = [&]()
    {
        if (!freeState)
            return;
        space();
        StrokeCircledSymbol(pen, H, W, kCircledF, breaks, points, y);
    };
    auto stats = [&]()
    {
        if (!statistical)
            return;
        space();
        StrokeStatisticalSymbol(pen, H, W, breaks, points, y);
    };
    // The other versions use exactly the reverse order.
    if (s_drawVersion == 2)
    {
        tangent();
        free();
        stats();
    }
    else
    {
        stats();
        free();
        tangent();
    }
    return 1;
}

// Draws the letters S and T inside a closed hexagon 2.3 cells wide. The outline is placed from the
// pen before the 0.5 step that leads to the letters.
int PMITessFcfFrame::StrokeStatisticalSymbol(float* pen, float H, float W, varnel_api::Array<int>& breaks,
                                             varnel_api::Array<float>& points, float y)
{
    if (!s_removeAdditionalSpacing)
        *pen += 0.5f;
    if (BreakFits(breaks, 7))
    {
        breaks.Append(LastBreak(breaks) + 7);
        for (const auto& p : kHexagon)
        {
            points.Append((*pen + p[0]) * W);
            points.Append((y + p[1]) * H);
        }
    }
    *pen += 0.5f;
    StrokeBuiltinGlyph(kCircledS, 9, pen, H, W, breaks, points, y + 0.25f, 0.7f, 0.0f, 0.0f);
    // Has no step of its own before it: the T starts where the S left the pen.
    StrokeBuiltinGlyph(kCircledT, 9, pen, H, W, breaks, points, y + 0.25f, 0.7f, 0.0f, 0.0f);
    return 1;
}

// Meant for texts that HasSymbolMarkup accepts. Plain runs and symbols are stroked in one pass, so
// they share the pen and the base line y.
void PMITessFcfFrame::StrokeSymbolMarkup(float* pen, float H, float W, const String& text,
                                         varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                         float y)
{
    // Owns the items that ParseSymbolMarkup allocates, and frees them with the array on leaving
    // the function.
    std::unique_ptr<TextItems, ItemsDeleter> items(new TextItems());
    if (!items)
        return;
    ParseSymbolMarkup(text, items.get());
    int lines = 0;
    float widest = 0.0f;
    StrokeTextItems(*items, pen, H, W, &lines, &widest, breaks, points, y, 1.0f, nullptr, nullptr);
}

} // namespace rynadapter
