// The line weld frame's supplementary symbols (upright and tilted), finish letters and compound figures.
#include <cmath>

#include "pmi_tess/LineWeldShapes.h"
#include "pmi_tess/PMITessLineWeldFrame.h"

namespace rynadapter
{
using namespace lineweld;
using varnel60::eAnn3DLineWeldSupplementalSymbol;

namespace
{
// Leaves out 15 degrees at both ends, so the bow does not come down to its centre height: with ry
// 0.5 it rises from about 0.13 to 0.5. A negative ry turns it over.
Outline FlatArc(float cy, double ry)
{
    Outline out;
    AddArc(out, 0.0f, cy, 1.0, ry, 15, 165);
    return out;
}

Outline CheckMark(bool closed, bool bar)
{
    Outline out;
    // Starting at (0, 1), a point on the long leg, makes the first segment the top of the
    // triangle, so one polyline draws both the closing bar and the check.
    if (closed)
        out = {0.0f, 1.0f};
    out.insert(out.end(), {-1.0f, 1.0f, -0.5f, 0.0f, 0.5f, 2.0f});
    // Continues from the end of the long leg at (0.5, 2), so the bar needs no stroke of its own.
    if (bar)
        out.insert(out.end(), {1.2f, 2.0f});
    return out;
}

// The circle of the removal-prohibited mark, from its top clockwise.
Outline ProhibitedCircle()
{
    Outline out;
    // 21 points in steps of 18 degrees; the last one is at -270 degrees, back at the top, and
    // closes the circle.
    for (int k = 0; k <= 20; ++k)
    {
        const double t = (90 - 18 * k) * M_PI / 180.0;
        out.push_back(static_cast<float>(-0.5058824 + 0.2941176 * std::cos(t)));
        out.push_back(static_cast<float>(0.7058824 + 0.2941176 * std::sin(t)));
    }
    return out;
}

// The check mark is one stroke and the circle a second one, since a single polyline would join
// them with a visible line.
Figure SurfaceFinish(bool closed, bool bar, bool circle)
{
    Figure f{CheckMark(closed, bar)};
    if (circle)
        f.push_back(ProhibitedCircle());
    return f;
}

// Two half circles below a vertical stem, as one polyline: the first arc ends at the stem's foot,
// the pen goes up 1.3 and back, and the second arc carries on from there.
Figure ToesBlended()
{
    Outline out;
    AddArc(out, -0.65f, 0.65f, 0.65, 0.65, 180, 360, true);
    // The foot is read back from the arc because the draw-time angle constant leaves it slightly
    // off (0, 0.65). Literal values would put a small kink in the stroke.
    const float x = out[out.size() - 2];
    const float y = out[out.size() - 1];
    out.insert(out.end(), {x, static_cast<float>(y + 1.3), x, y});
    // Starts at 195 degrees, as the point at 180 is the stem's foot, already in the outline.
    AddArc(out, 0.65f, 0.65f, 0.65, 0.65, 195, 360, true);
    return {out};
}

Figure TiltedToesBlended()
{
    Outline out;
    AddArc(out, 0.1060665f, 1.7535535f, 0.5, 0.5, 135, 315);
    // The stem's top and then its foot again; (0.45962, 1.4) is where the first arc ends and where
    // the second would be at 135 degrees, so that one starts at 150.
    out.insert(out.end(), {1.3788590f, 2.3192391f, 0.4596200f, 1.4f});
    AddArc(out, 0.8131735f, 1.0464464f, 0.5, 0.5, 150, 315);
    return {out};
}

// Each stroke is turned about the figure's common origin and moved by the same offset, which keeps
// the check mark and its circle together.
Figure TiltedEach(const Figure& upright, float dx, float dy)
{
    Figure f;
    for (const Outline& o : upright)
        f.push_back(Tilted(o, dx, dy));
    return f;
}

struct SupplementRow
{
    // An address, so the library's constant is read when a row is looked up and not while the
    // table is being initialised.
    const eAnn3DLineWeldSupplementalSymbol* value;
    int minVersion; // the row holds from this draw version on
    int maxVersion; // ... up to this one
    // Builds the figure anew for each drawing, in cells, for the side above the line and before
    // any pen offset.
    Figure (*figure)();
    // How far pen y moves away from the line afterwards, before scaling. It makes room for the
    // next item on that side.
    double advance;
    float shift; // of pen x, tilted rows only
};

// Used for both x and y, it moves a tilted mark along its own upright direction, about 1.12 cells
// from the pen.
constexpr float kTiltOffset = 0.7928932f;

// Figures drawn at draw time use the draw-time angle constant; the others are the figure's own values.
const SupplementRow kUpright[] = {
    {&varnel60::eAnn3DLineWeldSupplementalSymbolFlush, 1, 99, [] { return Figure{{-1.0f, 0.1f, 1.0f, 0.1f}}; },
     0.3, 0.0f},
    {&varnel60::eAnn3DLineWeldSupplementalSymbolConvex, 2, 99, [] { return Figure{FlatArc(0.0f, 0.5)}; }, 0.6,
     0.0f},
    {&varnel60::eAnn3DLineWeldSupplementalSymbolConvex, 1, 1,
     [] {
         // Version 1 draws a half circle of radius 1.3 in place of the flat bow. The version
         // ranges of the two rows do not overlap, so the order of the rows does not matter.
         Outline o;
         AddArc(o, 0.0f, 0.0f, 1.3, 1.3, 0, 180, true);
         return Figure{o};
     },
     1.4, 0.0f},
    {&varnel60::eAnn3DLineWeldSupplementalSymbolConcave, 2, 99, [] { return Figure{FlatArc(0.6f, -0.5)}; }, 0.6,
     0.0f},
    {&varnel60::eAnn3DLineWeldSupplementalSymbolConcave, 1, 1,
     [] {
         Outline o;
         // The centre is one radius up, so the lowest point of the bowl rests on the pen's row.
         AddArc(o, 0.0f, 1.3f, 1.3, 1.3, 180, 360, true);
         return Figure{o};
     },
     1.3, 0.0f},
    {&varnel60::eAnn3DLineWeldSupplementalSymbolToesBlended, 1, 99, ToesBlended, 2.1, 0.0f},
    {&varnel60::eAnn3DLineWeldSupplementalSymbolSurfaceFinishBasic, 1, 99,
     [] { return SurfaceFinish(false, false, false); }, 2.1, 0.0f},
    {&varnel60::eAnn3DLineWeldSupplementalSymbolSurfaceFinishBasicComplete, 1, 99,
     [] { return SurfaceFinish(false, true, false); }, 2.1, 0.0f},
    {&varnel60::eAnn3DLineWeldSupplementalSymbolSurfaceFinishMRR, 1, 99,
     [] { return SurfaceFinish(true, false, false); }, 2.1, 0.0f},
    {&varnel60::eAnn3DLineWeldSupplementalSymbolSurfaceFinishMRRComplete, 1, 99,
     [] { return SurfaceFinish(true, true, false); }, 2.1, 0.0f},
    {&varnel60::eAnn3DLineWeldSupplementalSymbolSurfaceFinishMRP, 1, 99,
     [] { return SurfaceFinish(false, false, true); }, 2.1, 0.0f},
    {&varnel60::eAnn3DLineWeldSupplementalSymbolSurfaceFinishMRPComplete, 1, 99,
     [] { return SurfaceFinish(false, true, true); }, 2.1, 0.0f},
    {&varnel60::eAnn3DLineWeldSupplementalSymbolMeltThrough, 1, 99, [] { return Figure{MeltThrough(false)}; },
     1.1, 0.0f},
};

// Counterparts of the upright rows for a face that slopes down to the right at 45 degrees; the
// flush bar drops 2 cells over 2. Here one row per symbol serves all the draw versions.
const SupplementRow kTilted[] = {
    {&varnel60::eAnn3DLineWeldSupplementalSymbolFlush, 1, 99, [] { return Figure{{-0.9f, 2.2f, 1.1f, 0.2f}}; },
     1.2, 0.7f},
    {&varnel60::eAnn3DLineWeldSupplementalSymbolConvex, 1, 99,
     [] { return Figure{Tilted(FlatArc(0.0f, 0.5), 0.0f, 1.0f)}; }, 1.4, 0.9f},
    {&varnel60::eAnn3DLineWeldSupplementalSymbolConcave, 1, 99,
     [] { return Figure{Tilted(FlatArc(0.0f, -0.5), 0.5f, 1.3f)}; }, 1.2, 0.7f},
    {&varnel60::eAnn3DLineWeldSupplementalSymbolToesBlended, 1, 99, TiltedToesBlended, 2.1, 0.8f},
    {&varnel60::eAnn3DLineWeldSupplementalSymbolSurfaceFinishBasic, 1, 99,
     [] { return TiltedEach(SurfaceFinish(false, false, false), kTiltOffset, kTiltOffset); }, 2.3, 2.6f},
    {&varnel60::eAnn3DLineWeldSupplementalSymbolSurfaceFinishBasicComplete, 1, 99,
     [] { return TiltedEach(SurfaceFinish(false, true, false), kTiltOffset, kTiltOffset); }, 2.3, 2.6f},
    {&varnel60::eAnn3DLineWeldSupplementalSymbolSurfaceFinishMRR, 1, 99,
     [] { return TiltedEach(SurfaceFinish(true, false, false), kTiltOffset, kTiltOffset); }, 2.3, 2.6f},
    {&varnel60::eAnn3DLineWeldSupplementalSymbolSurfaceFinishMRRComplete, 1, 99,
     [] { return TiltedEach(SurfaceFinish(true, true, false), kTiltOffset, kTiltOffset); }, 2.3, 2.6f},
    {&varnel60::eAnn3DLineWeldSupplementalSymbolSurfaceFinishMRP, 1, 99,
     [] { return TiltedEach(SurfaceFinish(false, false, true), kTiltOffset, kTiltOffset); }, 2.3, 2.6f},
    {&varnel60::eAnn3DLineWeldSupplementalSymbolSurfaceFinishMRPComplete, 1, 99,
     [] { return TiltedEach(SurfaceFinish(false, true, true), kTiltOffset, kTiltOffset); }, 2.3, 2.6f},
    {&varnel60::eAnn3DLineWeldSupplementalSymbolMeltThrough, 1, 99,
     [] { return Figure{Tilted(MeltThrough(true), 0.0f, 1.1f)}; }, 2.1, 0.8f},
};

// The table size is deduced, so one search serves both tables. The result points into the static
// table, or is null when no row has the symbol for this version.
template <std::size_t N>
const SupplementRow* FindRow(const SupplementRow (&rows)[N], const eAnn3DLineWeldSupplementalSymbol& symbol,
                             int version)
{
    for (const SupplementRow& row : rows)
        if (*row.value == symbol && version >= row.minVersion && version <= row.maxVersion)
            return &row;
    return nullptr;
}

// Appends the outlines as separate strokes with a common pen and mirror. The count passed on is of
// floats, twice the number of points.
void AppendFigure(const Figure& figure, int mirror, float penX, float height, float width, float scale, float penY,
                  varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    for (const Outline& stroke : figure)
        PMITessLineWeldFrame::AppendShape(Count(stroke), stroke.data(), mirror, penX, height, width, scale, penY,
                                          breaks, points);
}

// Away from the line: up for the side above it, down for the side below.
float Side(int mirror)
{
    return mirror == 1 ? -1.0f : 1.0f;
}

// Changes only the row: with amount 0.3 a row of 0 becomes 0.3 above the line and -0.3 below it.
void Advance(float* penY, int mirror, float amount)
{
    *penY = *penY + Side(mirror) * amount;
}
} // namespace

void PMITessLineWeldFrame::DrawSupplementalSymbol(eAnn3DLineWeldSupplementalSymbol symbol, int mirror,
                                                  const float* penX, float height, float width, float scale,
                                                  float* penY, varnel_api::Array<int>& breaks,
                                                  varnel_api::Array<float>& points)
{
    // Unset means no supplement: neither pen nor strokes change. A set value without a row is
    // different: it draws nothing but still takes up one cell.
    if (symbol.IsUnset())
        return;
    const SupplementRow* row = FindRow(kUpright, symbol, s_drawVersion);
    if (!row)
    {
        Advance(penY, mirror, 1.0f);
        return;
    }
    AppendFigure(row->figure(), mirror, *penX, height, width, scale, *penY, breaks, points);
    // The advance follows the drawing, so the figure sits on the row as passed in and the next
    // item starts beyond it.
    Advance(penY, mirror, static_cast<float>(scale * row->advance));
}

// For supplements on a sloping face. Unlike the upright form it also moves pen x, so that a finish
// letter drawn next follows the slope outwards.
void PMITessLineWeldFrame::DrawTiltedSupplementalSymbol(eAnn3DLineWeldSupplementalSymbol symbol, int mirror,
                                                        float* penX, float height, float width, float scale,
                                                        float* penY, varnel_api::Array<int>& breaks,
                                                        varnel_api::Array<float>& points, int resetPenY)
{
    if (symbol.IsUnset())
        return;
    // Done after the unset test, so a weld without a supplement keeps the row its symbol left.
    // Compound symbols pass 0, because their supplement must stay above the figure just drawn.
    if (resetPenY)
        *penY = 0.0f;
    const SupplementRow* row = FindRow(kTilted, symbol, s_drawVersion);
    if (!row)
    {
        Advance(penY, mirror, 1.0f);
        return;
    }
    AppendFigure(row->figure(), mirror, *penX, height, width, scale, *penY, breaks, points);
    *penX = static_cast<float>(*penX + static_cast<double>(row->shift));
    // A flush bar on a fillet starting from row 0 leaves the row at 1.2 and pen x 0.7 further on,
    // at scale 1.
    Advance(penY, mirror, static_cast<float>(scale * row->advance));
}

// Strokes the letter in a unit cell of its own, then copies it in with scale, flip and pen
// applied, because the text stroking is not asked to turn a letter over.
void PMITessLineWeldFrame::DrawFinishSymbol(varnel60::eAnn3DLineWeldFinishSymbol symbol, int mirror,
                                            const float* penX, float height, float width, float scale, float* penY,
                                            varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    static const struct
    {
        const varnel60::eAnn3DLineWeldFinishSymbol* value;
        const char* letter;
    } kLetters[] = {
        {&varnel60::eAnn3DLineWeldFinishSymbolChipping, "C"},    {&varnel60::eAnn3DLineWeldFinishSymbolGrinding, "G"},
        {&varnel60::eAnn3DLineWeldFinishSymbolMachining, "M"},   {&varnel60::eAnn3DLineWeldFinishSymbolUnspecified, "U"},
        {&varnel60::eAnn3DLineWeldFinishSymbolPeening, "P"},     {&varnel60::eAnn3DLineWeldFinishSymbolRolling, "R"},
        {&varnel60::eAnn3DLineWeldFinishSymbolHammering, "H"},   {&varnel60::eAnn3DLineWeldFinishSymbolFinishing, "F"},
    };
    const char* letter = nullptr;
    for (const auto& row : kLetters)
        if (*row.value == symbol)
            letter = row.letter;
    // An unset or unlisted finish leaves pens and arrays as they were.
    if (!letter)
        return;

    varnel_api::Array<int> letterBreaks{0};
    varnel_api::Array<float> letterPoints;
    float pen = 0.0f;
    StrokeString(1, &pen, 1.0f, 1.0f, varnel_api::String(letter), letterBreaks, letterPoints, 0.0f, scale, 0.0f,
                 0.0f);

    // Version 1 hangs the letter upside down below the line; later versions keep it upright under it.
    const bool turned = mirror == 1 && s_drawVersion == 1;
    // An upright letter rises from its row, so below the line the row first drops by 1.2 cells to
    // keep the letter clear of what is above it. Above the line the row is not changed.
    if (mirror == 1 && s_drawVersion >= 2)
        *penY = static_cast<float>(*penY - 1.2);
    const double u = turned ? -1.0 : 1.0;
    // Shift that accounts for a scaled cell; it is 0 at scale 1 and 0.25 at scale 0.5.
    const double c = (1.0 - scale) * 0.5;
    for (std::size_t i = 0; i + 1 < letterPoints.Count(); i += 2)
    {
        // The half cell centres the letter on the pen: at scale 1 and pen 11 the unit cell covers
        // 10.5 to 11.5. Only then is it multiplied into layout units.
        points.Append(static_cast<float>((scale * static_cast<double>(letterPoints[i]) - c + *penX - 0.5) * width));
        points.Append(static_cast<float>((u * letterPoints[i + 1] * scale - c + *penY) * height));
    }
    if (breaks.IsEmpty())
        breaks.Append(0);
    const int base = LastBreak(breaks);
    // Starts at 1 because the letter's leading 0 is the same point as base. With base 19, letter
    // breaks 0, 4, 7 append 23 and 26.
    for (std::size_t i = 1; i < letterBreaks.Count(); ++i)
        breaks.Append(base + letterBreaks[i]);
}

// Draws groove and fillet as one figure and moves both pens to where the tilted supplement
// belongs, on the fillet's sloping face.
void PMITessLineWeldFrame::DrawCompoundSymbol(varnel60::eAnn3DLineWeldSymbol symbol, int mirror, float* penX,
                                              float height, float width, float scale, float* penY,
                                              varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    if (symbol.IsUnset())
        return;
    // A groove bar carrying a fillet triangle; a single bevel is drawn like a square groove.
    static const Outline kBarWithFillet = {-0.5f, 0.0f, -0.5f, 4.5f, 1.5f, 2.5f, -0.5f, 2.5f};
    // Computed once, on first use. The points form a quarter ellipse 1.4 wide and 1.6 high;
    // raising it by 2.6 makes it run from (0, 1) on the bar to (1.4, 2.6).
    static const Outline kJCurve = [] {
        static const float xs[7] = {0.0f, 0.3623466f, 0.7f, 0.9899495f, 1.2124356f, 1.3522961f, 1.4f};
        static const float ys[7] = {-1.6f, -1.5454813f, -1.3856406f, -1.1313709f, -0.8f, -0.4141105f, 0.0f};
        Outline o;
        for (int i = 0; i < 7; ++i)
            o.insert(o.end(), {xs[i], ys[i] + 2.6f});
        return o;
    }();
    // Built on the first call and kept, so the table reads the symbol figures ready made. k is the
    // row's advance before scaling, penXStep the unscaled move of pen x.
    static const struct
    {
        const varnel60::eAnn3DLineWeldSymbol* value;
        Figure figure;
        double k;
        double penXStep;
    } kCompound[] = {
        {&varnel60::eAnn3DLineWeldSymbolSquare, {kBarWithFillet, {0.5f, 0.0f, 0.5f, 2.0f}}, 2.8, 0.5},
        {&varnel60::eAnn3DLineWeldSymbolSingleBevel, {kBarWithFillet, {0.5f, 0.0f, 0.5f, 2.0f}}, 2.8, 0.5},
        {&varnel60::eAnn3DLineWeldSymbolSingleBevelBroadRootFace, {kBarWithFillet, {0.5f, 2.0f, -0.5f, 1.0f}}, 2.8,
         0.5},
        {&varnel60::eAnn3DLineWeldSymbolSingleJ, {kJCurve, {0.0f, 0.0f, 0.0f, 5.1f, 2.0f, 3.1f, 0.0f, 3.1f}}, 3.5,
         1.0},
    };
    // Values for a symbol without a row here: nothing is drawn, yet the pens still move by one
    // cell and half a cell.
    float step = 1.0f;
    double penXStep = 0.5;
    for (const auto& row : kCompound)
        if (*row.value == symbol)
        {
            AppendFigure(row.figure, mirror, *penX, height, width, scale, *penY, breaks, points);
            step = static_cast<float>(scale * row.k);
            penXStep = row.penXStep;
            break;
        }
    *penX = static_cast<float>(*penX + penXStep);
    // For a square groove above the line the pens end at +0.5 and 2.8. A flush bar, whose points
    // have x + y = 1.3, then lies on x + y = 4.6, just outside the fillet face at x + y = 4.
    Advance(penY, mirror, step);
}

} // namespace rynadapter
