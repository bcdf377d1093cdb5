// Characters that are not taken from the stroke fonts as they stand, and the GD&T symbols.
#include <cmath>
#include <limits>

#include "pmi_tess/LatinSpecialGlyphs.h"
#include "pmi_tess/PMITessFrame.h"
#include "pmi_tess/StrokeArrays.h"

namespace rynadapter
{
namespace
{
// Glyph indices (code - 32) of font 1.
constexpr int kLessThanGlyph = 28;
// '>' is code 62, so 62 - 32 = 30. In the same way '/' (47) gives 15 and 'C' (67) gives 35.
constexpr int kGreaterThanGlyph = 30;
constexpr int kSlashGlyph = 15;
constexpr int kLetterCGlyph = 35;
// Where a circled letter sits and how large it is.
constexpr float kCircledLetterRaise = 0.35f;
constexpr float kCircledLetterScale = 0.7f;
// The grave accent uses this factor three times: as the glyph scale, in the x origin and when the
// pen advance is cut down. The three must stay equal for the mark and the space it takes to match.
constexpr float kGraveScale = 0.33f;

// Exact, case-sensitive comparison. The bound is tested before text[i] is read, so a text shorter
// than ascii returns false without reading past its end.
bool IsAscii(const varnel_api::String& text, const char* ascii)
{
    std::size_t i = 0;
    for (; ascii[i]; ++i)
        if (i >= text.Length() || text[i] != static_cast<char16_t>(ascii[i]))
            return false;
    // i is now the length of ascii, so a text that goes on is no match: "overall" is not "over".
    return i == text.Length();
}

// As IsAscii, but the text may go on after the prefix. The bare prefix matches too, so callers
// that want the next character must check the length first.
bool BeginsWithAscii(const varnel_api::String& text, const char* ascii)
{
    for (std::size_t i = 0; ascii[i]; ++i)
        if (i >= text.Length() || text[i] != static_cast<char16_t>(ascii[i]))
            return false;
    return true;
}

// Maps a character to a symbol name, which LookupSymbolGlyph then turns into a font and a glyph.
// Several codes may share a name, as 0x03A6 and 0x2300 do.
struct CodePointSymbol
{
    char16_t code;
    const char* name;
};
// A name entered here must also be a row of kSymbolGlyphs or begin with "circled". Otherwise the
// lookup leaves the caller's defaults in place and glyph 0 of font 1 is drawn.
const CodePointSymbol kCodePointSymbols[] = {
    {0x03A6, "diameter"},          {0x2300, "diameter"},          {0x2104, "centerline"},
    {0x2126, "ohm"},               {0x2194, "between"},           {0x2197, "circularRunout"},
    {0x21A7, "depth"},             {0x2225, "parallelism"},       {0x22A5, "perpendicularity"},
    {0x2312, "profileOfALine"},    {0x2313, "profileOfASurface"}, {0x2316, "position"},
    {0x232D, "cylindricity"},      {0x232F, "symmetry"},          {0x2330, "totalRunout"},
    {0x2332, "conicalTaper"},      {0x2333, "slope"},             {0x2334, "counterbore"},
    {0x2335, "countersink"},       {0x233E, "concentricity"},     {0x2500, "straightness"},
    {0x25A1, "square"},            {0x25B1, "flatness"},          {0x25B3, "upTriangle"},
    {0x25EF, "circularity"},
};

// Must differ from -1, which some rows store as a real font value. The lowest int cannot collide
// with a font number in the table.
constexpr int kKeep = std::numeric_limits<int>::min();
struct SymbolGlyph
{
    const char* name;
    int font;            // kKeep: as it came
    int glyph;           // -1: drawn by StrokeSymbol
    const char* newName; // null: the name stays
};
// The first row with the name wins. Rows with glyph -1 hand the drawing to StrokeSymbol, which
// must know the name. The five renamed rows become "circled" plus one letter, because StrokeSymbol
// takes the letter to draw from that eighth character.
const SymbolGlyph kSymbolGlyphs[] = {
    {"phi", 1, 92, nullptr},
    {"diameter", 1, 92, nullptr},
    {"conicalTaper", 9, 89, nullptr},
    {"centerline", 9, 81, nullptr},
    {"centreline", 9, 81, nullptr},
    {"counterbore", 9, 86, nullptr},
    {"countersink", 9, 87, nullptr},
    {"slope", 9, 90, nullptr},
    {"leftParenthesis", 1, 8, nullptr},
    {"rightParenthesis", 1, 9, nullptr},
    {"plus-minus", 1, 60, nullptr},
    {"square", 9, 79, nullptr},
    {"degrees", 1, 64, nullptr},
    {"depth", 9, 88, nullptr},
    {"envelope", kKeep, -1, "circledE"},
    {"profileOfALine", 9, 75, nullptr},
    {"circularRunout", 9, 72, nullptr},
    {"perpendicularity", 9, 66, nullptr},
    {"position", 9, 74, nullptr},
    {"totalRunout", 9, 84, nullptr},
    {"profileOfASurface", 9, 68, nullptr},
    {"cylindricity", 9, 71, nullptr},
    {"symmetry", 9, 73, nullptr},
    {"angularity", 9, 65, nullptr},
    {"parallelism", 9, 70, nullptr},
    {"concentricity", 9, 82, nullptr},
    {"flatness", 9, 67, nullptr},
    {"circularity", 9, 69, nullptr},
    {"straightness", 9, 85, nullptr},
    {"RFS", kKeep, -1, "circledS"},
    {"LMC", kKeep, -1, "circledL"},
    {"MMC", kKeep, -1, "circledM"},
    {"projectedZone", kKeep, -1, "circledP"},
    {"radial", 9, 50, nullptr},
    {"omega", 8, 88, nullptr},
    {"threadPrefix", 1, 45, nullptr},
    {"upTriangle", 8, 69, nullptr},
    {"ohm", -1, -1, nullptr},
    {"statistical", -1, -1, nullptr},
    {"tangent", -1, -1, nullptr},
    {"freeState", -1, -1, nullptr},
    {"between", -1, -1, nullptr},
};

// One stroke of cell points at the pen, without glyph scale or origin.
template <std::size_t N>
void AppendCellStroke(const float (&cell)[N][2], float pen, float height, float width, float yOffset,
                      varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    // Tested before anything is appended, so a stroke that does not fit is left out whole and
    // breaks never count points that are missing.
    if (!BreakFits(breaks, N))
        return;
    // A break is the running point count at the end of a stroke, not the stroke's length: after a
    // last break of 10, a stroke of 7 points appends 17.
    breaks.Append(LastBreak(breaks) + static_cast<int>(N));
    for (const auto& p : cell)
    {
        // The pen is in cell units like p, so it is added before the scaling by width. Adding it
        // afterwards would mix cells with output units.
        points.Append((p[0] + pen) * width);
        points.Append((p[1] + yOffset) * height);
    }
}

// Takes finished output coordinates, unlike AppendCellStroke, so callers apply height, width and
// offsets themselves.
void AppendSegment(float x0, float y0, float x1, float y1, varnel_api::Array<int>& breaks,
                   varnel_api::Array<float>& points)
{
    if (!BreakFits(breaks, 2))
        return;
    breaks.Append(LastBreak(breaks) + 2);
    points.Append(x0);
    points.Append(y0);
    points.Append(x1);
    points.Append(y1);
}

// The smallest and largest x of the points from value index `first` on; false when there are none.
bool XRange(const varnel_api::Array<float>& points, std::size_t first, float& low, float& high)
{
    // first counts values, not points, so one point needs both first and first + 1 to exist. This
    // also catches a glyph that appended nothing.
    if (first + 1 >= points.Count())
        return false;
    low = high = points[first];
    // Values alternate x, y; the step of 2 from an x stays on the x values.
    for (std::size_t i = first; i + 1 < points.Count(); i += 2)
    {
        low = std::fmin(low, points[i]);
        high = std::fmax(high, points[i]);
    }
    return true;
}

// The slash drawn from its first point's x to its second's turns the other way.
void MirrorSlash(varnel_api::Array<float>& points, std::size_t first)
{
    // Two points are four values, first to first + 3. With fewer there is nothing to swap.
    if (first + 3 >= points.Count())
        return;
    // Only the x values change places: (0, 0)-(1, 1) becomes (1, 0)-(0, 1). The y values and the x
    // extent stay, so the stroke keeps its place in the cell.
    const float x = points[first];
    points[first] = points[first + 2];
    points[first + 2] = x;
}
} // namespace

// Returns 0 only when the table has no glyph for c, with the pen and both arrays untouched. A
// glyph that does not fit still returns 1, but draws nothing and leaves the pen where it was.
int PMITessFrame::StrokeLatinSpecial(char16_t c, float* pen, float height, float width,
                                     varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                     float yOffset, float scale, float originX, float originY)
{
    const LatinSpecialGlyph* glyph = FindLatinSpecialGlyph(c);
    if (!glyph)
        return 0;
    // The array opens with a 0, so that the first stroke, like the later ones, runs from one entry
    // to the next.
    if (breaks.IsEmpty())
        breaks.Append(0);
    // The table counts values, two to a point, while BreakFits is asked about points.
    if (!BreakFits(breaks, glyph->valueCount / 2))
        return 1;
    int end = LastBreak(breaks);
    // The table stores stroke lengths and breaks need running ends: lengths 5 and 3 after a last
    // break of 10 append 15 and 18.
    for (int i = 0; i < glyph->strokeCount; ++i)
        breaks.Append(end += glyph->strokes[i]);
    float cell[128];
    const int count = glyph->valueCount < 128 ? glyph->valueCount : 128;
    for (int i = 0; i < count; ++i)
        cell[i] = glyph->points[i] / kLatinSpecialGrid;
    float maxX = 0.0f;
    AppendGlyph(cell, count, height, width, *pen, yOffset, scale, originX, originY, points, &maxX);
    *pen += maxX + static_cast<float>(m_spaceFactor);
    return 1;
}

// The pen comes by value, so the caller must move it on. At scale 1 k is 0 and the circle spans
// pen - 0.1 to pen + 0.9 across and yOffset + 0.05 to yOffset + 1.05 upwards, in cells.
void PMITessFrame::StrokeLetterCircle(float pen, float height, float width, varnel_api::Array<int>& breaks,
                                      varnel_api::Array<float>& points, float yOffset, float scale)
{
    constexpr int kSteps = 20;
    if (!BreakFits(breaks, kSteps + 1))
        return;
    const double k = (1.0 - scale) * 0.5;
    breaks.Append(LastBreak(breaks) + kSteps + 1);
    // Runs to kSteps inclusive, giving 21 points. The remainder turns step 20 into step 0, so the
    // closing point equals the first exactly and not just within rounding.
    for (int i = 0; i <= kSteps; ++i)
    {
        // Clockwise from the top; the last point is the first again.
        const double t = 2.0 * M_PI * (i % kSteps) / kSteps;
        // Sine for x and cosine for y put step 0 at (0.5, 1) and step 5 at (1, 0.5).
        const double x = 0.5 + 0.5 * std::sin(t), y = 0.5 + 0.5 * std::cos(t);
        points.Append(static_cast<float>((scale * x - k + pen - 0.1) * width));
        points.Append(static_cast<float>((scale * y - k + yOffset + 0.05) * height));
    }
}

// Tries the specially built characters first and then kCodePointSymbols. A result of 0 means that
// c matched neither and that nothing was drawn or moved; 1 means c was dealt with. The two unnamed
// origin parameters are not used.
int PMITessFrame::StrokeUnicodeSpecial(char16_t c, float* pen, float height, float width,
                                       varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                       float yOffset, float scale, float, float)
{
    const float k = (1.0f - scale) * 0.5f;
    // Marks where this character's own values begin, so the later measuring, squeezing and
    // mirroring leave earlier characters alone.
    const std::size_t first = points.Count();
    // The Unicode circled capitals A to Z.
    if (c >= 0x24B6 && c <= 0x24CF)
    {
        StrokeLetterCircle(*pen, height, width, breaks, points, yOffset, scale);
        *pen += 0.2f;
        // 0x24B6 - 0x2495 is 33, which is 'A' - 32, and 0x24CF gives 58, which is 'Z' - 32. The
        // circle had to be drawn first, as it is placed from the pen before the 0.2 shift.
        StrokeBuiltinGlyph(c - 0x2495, 9, pen, height, width, breaks, points, yOffset + kCircledLetterRaise,
                           kCircledLetterScale, 0.0f, 0.0f);
        return 1;
    }
    if (c == 0x2264 || c == 0x2265)
    {
        StrokeBuiltinGlyph(c == 0x2264 ? kLessThanGlyph : kGreaterThanGlyph, 1, pen, height, width, breaks,
                           points, yOffset, 1.0f, 0.0f, 0.0f);
        float low, high;
        // The bar under the sign is as wide as the sign itself, so without glyph points there is
        // no bar. At scale 1 k is 0 and the bar lies at yOffset * height.
        if (XRange(points, first, low, high))
        {
            const float y = (yOffset - k) * height;
            AppendSegment(low, y, high, y, breaks, points);
        }
        return 1;
    }
    if (c == 0x20AC)
    {
        // The euro sign is a flattened letter C with two bars across its left side.
        StrokeBuiltinGlyph(kLetterCGlyph, 1, pen, height, width, breaks, points, yOffset, 1.0f, 0.0f, 0.0f);
        float low, high;
        if (!XRange(points, first, low, high))
            return 1;
        const float middle = (scale * 0.5f - k + yOffset) * height;
        // Starts at first + 1 to reach the y values only, and draws them to 80% about the middle:
        // with scale 1, height 10 and yOffset 0 the middle is 5, so 10 becomes 9 and 0 becomes 1.
        // The x values stay, which keeps low valid for the bars.
        for (std::size_t i = first + 1; i < points.Count(); i += 2)
            points[i] = (points[i] - middle) * 0.8f + middle;
        // At scale 1 both bars start 0.09 widths left of the C. The upper one ends 0.55 widths
        // right of low, the lower one 0.5, at 0.55 and 0.45 of the height.
        const float start = low - (scale * 0.09f - k) * width;
        const float upper = (scale * 0.55f - k + yOffset) * height;
        const float lower = (scale * 0.45f - k + yOffset) * height;
        AppendSegment(start, upper, low + (scale * 0.55f - k) * width, upper, breaks, points);
        AppendSegment(start, lower, low + (scale * 0.5f - k) * width, lower, breaks, points);
        return 1;
    }
    if (c == 0x005C)
    {
        StrokeBuiltinGlyph(kSlashGlyph, 1, pen, height, width, breaks, points, yOffset, 1.0f, 0.0f, 0.0f);
        MirrorSlash(points, first);
        return 1;
    }
    if (c == 0x0060)
    {
        // Both are needed after the glyph has moved the pen: only the glyph's share of the advance
        // shrinks, not the space. A move of 0.8 with a space of 0.2 becomes 0.6 * 0.33 + 0.2 =
        // 0.398.
        const float start = *pen, space = static_cast<float>(m_spaceFactor);
        StrokeBuiltinGlyph(kSlashGlyph, 1, pen, height, width, breaks, points, yOffset, kGraveScale,
                           kGraveScale * width, height);
        MirrorSlash(points, first);
        *pen = start + (*pen - start - space) * kGraveScale + space;
        return 1;
    }
    for (const CodePointSymbol& symbol : kCodePointSymbols)
    {
        if (symbol.code != c)
            continue;
        // A local copy, because the lookup may replace the name and StrokeSymbol must get the
        // replaced one.
        varnel_api::String name(symbol.name);
        int font = 1, glyph = 0;
        LookupSymbolGlyph(name, font, glyph);
        // For example 0x2300 becomes "diameter" and draws glyph 92 of font 1, while 0x2126 becomes
        // "ohm" with glyph -1 and goes to StrokeSymbol.
        if (glyph != -1)
            StrokeBuiltinGlyph(glyph, font, pen, height, width, breaks, points, yOffset, 1.0f, 0.0f, 0.0f);
        else
            StrokeSymbol(name, pen, height, width, breaks, points, yOffset, 1.0f);
        return 1;
    }
    return 0;
}

// Changes its arguments in place. An unknown name leaves all three as they were, so callers must
// set font and glyph beforehand.
void PMITessFrame::LookupSymbolGlyph(varnel_api::String& name, int& font, int& glyph)
{
    for (const SymbolGlyph& row : kSymbolGlyphs)
    {
        if (!IsAscii(name, row.name))
            continue;
        if (row.font != kKeep)
            font = row.font;
        glyph = row.glyph;
        if (row.newName)
            name = varnel_api::String(row.newName);
        return;
    }
    // Reached only when no row matched. It lets names such as "circledU" be drawn without a row of
    // their own.
    if (BeginsWithAscii(name, "circled"))
        font = glyph = -1;
}

// Returns 0 for a name it does not draw, leaving pen and arrays as they were. The pen is in cells,
// and each symbol moves it by its own fixed steps.
int PMITessFrame::StrokeSymbol(const varnel_api::String& name, float* pen, float height, float width,
                               varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                               float yOffset, float scale)
{
    if (IsAscii(name, "under") || IsAscii(name, "over"))
    {
        // The line reaches from 0.15 cells before the pen to 1.2 after it. The pen does not move,
        // so the text it belongs to can share the same place.
        const float y = IsAscii(name, "under") ? -0.25f : 1.2f;
        AppendSegment((*pen - 0.15f) * width, (y + yOffset) * height, (*pen + 1.2f) * width,
                      (y + yOffset) * height, breaks, points);
        return 1;
    }
    if (IsAscii(name, "between"))
    {
        *pen += 0.3f;
        // Each glyph moves the pen on; the steps back of 0.6 and 0.5 cells take up part of that,
        // drawing the second glyph and whatever follows closer.
        StrokeBuiltinGlyph(83, 8, pen, height, width, breaks, points, yOffset + 0.25f, 0.7f, 0.0f, 0.0f);
        *pen -= 0.6f;
        StrokeBuiltinGlyph(82, 8, pen, height, width, breaks, points, yOffset + 0.25f, 0.7f, 0.0f, 0.0f);
        *pen -= 0.5f;
        return 1;
    }
    if (IsAscii(name, "ohm"))
    {
        static const float kOhm[15][2] = {{0.1f, 0.15f}, {0.28f, 0.15f}, {0.18f, 0.28f}, {0.1f, 0.45f},
                                          {0.2f, 0.68f}, {0.28f, 0.72f}, {0.4f, 0.77f},  {0.5f, 0.8f},
                                          {0.6f, 0.77f}, {0.72f, 0.72f}, {0.8f, 0.68f},  {0.9f, 0.45f},
                                          {0.82f, 0.28f}, {0.72f, 0.15f}, {0.9f, 0.15f}};
        *pen += 0.2f;
        // AppendCellStroke gets the pen by value, so the advance is made by hand: 0.2 before and
        // 1.1 after, 1.3 cells in all.
        AppendCellStroke(kOhm, *pen, height, width, yOffset, breaks, points);
        *pen += 1.1f;
        return 1;
    }
    if (IsAscii(name, "statistical"))
    {
        // A closed hexagon two cells wide, its last point repeating the first, with room for the
        // letters S and T side by side.
        static const float kFrame[7][2] = {{0.0f, 0.525f}, {0.4f, 0.07f},  {1.6f, 0.07f}, {2.0f, 0.525f},
                                           {1.6f, 0.975f}, {0.4f, 0.975f}, {0.0f, 0.525f}};
        *pen += 0.15f;
        AppendCellStroke(kFrame, *pen, height, width, yOffset, breaks, points);
        *pen += 0.5f;
        StrokeBuiltinGlyph('S' - 32, 9, pen, height, width, breaks, points, yOffset + kCircledLetterRaise,
                           kCircledLetterScale, 0.0f, 0.0f);
        *pen -= 0.35f;
        StrokeBuiltinGlyph('T' - 32, 9, pen, height, width, breaks, points, yOffset + kCircledLetterRaise,
                           kCircledLetterScale, 0.0f, 0.0f);
        return 1;
    }
    // Stays -1 when there is no letter, and then only the circle is drawn. For "circledM" the
    // eighth character gives 'M' - 32 = 45.
    int letter = -1;
    if (IsAscii(name, "freeState"))
        letter = 'F' - 32;
    else if (IsAscii(name, "tangent"))
        letter = 'T' - 32;
    else if (BeginsWithAscii(name, "circled"))
        letter = name.Length() > 7 ? name[7] - 32 : -1; // "circled" alone is the circle without a letter
    else
        return 0;
    *pen += 0.2f;
    StrokeLetterCircle(*pen, height, width, breaks, points, yOffset, scale);
    *pen += 0.2f;
    if (letter >= 0)
        StrokeBuiltinGlyph(letter, 9, pen, height, width, breaks, points, yOffset + kCircledLetterRaise,
                           kCircledLetterScale, 0.0f, 0.0f);
    return 1;
}

} // namespace rynadapter
