// Where the line weld frame puts each item of the welding symbol, and in which order it draws them.
#include <cmath>

#include "pmi_tess/PMITessLineWeldFrame.h"

namespace rynadapter
{
namespace
{
// Rows and pens count in cells: text heights vertically, character widths horizontally. A text one
// cell high on the lower row spans -1.6 to -0.6 and so stays clear of the line, as the upper row
// does by starting at 0.35.
constexpr float kBelowRow = -1.6f;
constexpr float kAboveRow = 0.35f;
// Added away from the line for the compound main sizes: 0.35 + 2.85 = 3.2 above it, -1.6 - 2.85 =
// -4.45 below it.
constexpr float kOuterRowStep = 2.85f;
constexpr float kSizeStart = 2.0f;
constexpr double kSymbolGap = 3.0;
constexpr double kStaggeredGap = 2.0;
constexpr double kTailGap = 1.0;
constexpr float kSymmetricSymbolRow = -1.3f;
constexpr float kSymmetricSideRow = 1.35f;
constexpr double kStaggerShift = 1.0;
// The mark is centred this far past the provisional tail position, which then moves on by twice as
// much, 4 cells in all.
constexpr double kIsoMarkOffset = 2.0;
// A Z three cells high centred on the reference line.
constexpr float kIsoMark[8] = {-0.5f, 1.5f, 0.5f, 1.5f, -0.5f, -1.5f, 0.5f, -1.5f};

// The sum is taken in double and rounded to float once, so the constant itself is not rounded
// first.
float Plus(float pen, double constant)
{
    return static_cast<float>(pen + constant);
}

// The second only when it is strictly larger.
float Larger(float a, float b)
{
    return b > a ? b : a;
}

// A text of the weld: used only when the weld has it.
struct WeldText
{
    // Kept apart from the text because a present but empty text still counts as present.
    bool has = false;
    varnel_api::String text;
};

// Pastes Name onto Has and Get, so the getter is called only after its test has succeeded. The
// weld argument is evaluated more than once and must have no side effects.
#define WELD_TEXT(weld, Name) WeldText{(weld).Has##Name(), (weld).Has##Name() ? (weld).Get##Name() : varnel_api::String()}

// What one side of the reference line carries.
struct Side
{
    // WELD_SIDE fills this struct by position, from here down to compound. Reordering the members
    // without the macro would put values in the wrong texts; mirror and the two rows keep their
    // defaults until BuildStrokes sets them.
    varnel60::eAnn3DLineWeldSymbol symbol;
    varnel60::eAnn3DLineWeldSupplementalSymbol supplemental;
    varnel60::eAnn3DLineWeldFinishSymbol finish;
    WeldText main, compoundMain, longitudinal, staggered, grooveGap, grooveAngle;
    bool compound = false;
    // 1 for the side below the reference line, 0 for the one above. The drawing methods use it to
    // choose the direction in which they stack.
    int mirror = 0;
    float row = 0.0f;
    float outerRow = 0.0f;
};

// The side whose operations begin with the prefix (ArrowSide, OtherSide).
#define WELD_SIDE(weld, P)                                                                                 \
    Side                                                                                                   \
    {                                                                                                      \
        (weld).Get##P##Symbol(), (weld).Get##P##SupplementalSymbol(), (weld).Get##P##FinishSymbol(),       \
            WELD_TEXT(weld, P##MainSize), WELD_TEXT(weld, P##CompoundMainSize),                            \
            WELD_TEXT(weld, P##LongitudinalSize), WELD_TEXT(weld, P##StaggeredSize),                       \
            WELD_TEXT(weld, P##GrooveGap), WELD_TEXT(weld, P##GrooveAngle),                                \
            (weld).Has##P##CompoundWeld() && (weld).Get##P##CompoundWeld() == 1                            \
    }

bool UsableSize(double v)
{
    // Both tests are needed: NaN and non-positive values fail the first, infinity the second.
    return v > 0.0 && std::isfinite(v);
}
} // namespace

// Lays the symbol out along one pen axis that starts at the arrow end, x = 0. Widths are measured
// first where the layout runs leftwards, and the tail position is known only after all sizes are
// placed, so the reference line comes late. Points are x, y pairs; breaks starts with 0 and holds
// running point counts. The result is 1 even when a cast fails and nothing is drawn.
int PMITessLineWeldFrame::BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    const varnel60::LineWeld* weld = varnel60::LineWeld::Cast(m_annotation);
    const varnel60::LineWeldDisplay* display = varnel60::LineWeldDisplay::Cast(m_display);
    if (!weld || !display)
        return 1;
    const int v = s_drawVersion;
    // When the frame is flipped, 0 lays out rightwards and negates x at the end, 1 places the
    // items in reverse order going left, and 2 keeps the reading order but shifts it all left of
    // the arrow.
    const int fb = s_flipBehaviour;
    const float h = static_cast<float>(m_textHeight);
    const float w = static_cast<float>(m_textWidth);
    const bool above = m_arrowSideAboveLine;
    const bool identification = v >= 3 && m_identificationLine;

    // 1. Origin items.
    if (weld->HasAllAround() && weld->GetAllAround())
        DrawAllAround(h, w, breaks, points);
    if (weld->HasFieldWeld() && weld->GetFieldWeld())
        DrawFieldWeldFlag(h, w, breaks, points, display->GetFieldWeldDirection());

    // 2. Rows of the size texts.
    float belowRow = kBelowRow;
    float aboveRow = kAboveRow;
    // The row on the identification line's side moves out by the offset, so that the texts clear
    // the dashed line. An offset of 0.5 below takes -1.6 to -2.1.
    if (identification)
    {
        if (m_identificationBelowReference)
            belowRow = Plus(belowRow, -m_identificationOffset);
        else
            aboveRow = Plus(aboveRow, m_identificationOffset);
    }
    Side arrow = WELD_SIDE(*weld, ArrowSide);
    Side other = WELD_SIDE(*weld, OtherSide);
    arrow.mirror = above ? 0 : 1;
    other.mirror = above ? 1 : 0;
    arrow.row = above ? aboveRow : belowRow;
    other.row = above ? belowRow : aboveRow;
    for (Side* s : {&arrow, &other})
        s->outerRow = s->mirror ? s->row - kOuterRowStep : s->row + kOuterRowStep;

    // 3. Compound sides.
    if (v < 3)
        arrow.compound = other.compound = false;
    // One compound side is enough to lay out the outer row for both sides, since the symbols share
    // a single start.
    const bool compound = arrow.compound || other.compound;

    // MeasureText returns an end position, not a width, hence the subtraction. An absent text is 0
    // wide.
    auto width = [&](const WeldText& t, float pen, float row) {
        return t.has ? MeasureText(t.text, pen, h, w, row, 1.0f) - pen : 0.0f;
    };
    // The pen is a copy, so both sides can start at the same x. The result is the end of the text,
    // or the start itself when the text is absent.
    auto stroke = [&](const WeldText& t, float pen, float row) {
        if (t.has)
            StrokeWeldText(t.text, &pen, h, w, 1.0f, row, breaks, points);
        return pen;
    };

    // 4. Size start; a flipped frame laid out leftwards measures what lies between it and the arrow.
    float start = kSizeStart;
    float inOrderTail = 0.0f;
    if (m_flipped && (fb == 1 || fb == 2))
    {
        float widest = Larger(width(arrow.main, 0.0f, arrow.row), width(other.main, 0.0f, other.row));
        if (compound)
            widest = Larger(widest, Larger(width(arrow.compoundMain, 0.0f, arrow.outerRow),
                                           width(other.compoundMain, 0.0f, other.outerRow)));
        // The widest size text then ends 2 cells left of the arrow end: a width of 4 starts at -6.
        start = -Plus(widest, 2.0);
        if (fb == 2)
        {
            // Reserves all that follows the main sizes, so that the layout ends at the arrow. With
            // widths 4, 5 and 3 the start is -6 - 3 - 2 - 5 - 1 - 3 = -20; drawing then reaches
            // -16, symbol -13, longitudinal -10 to -5, staggered -3 to 0.
            float p = Plus(Plus(start, -kSymbolGap), -kStaggeredGap);
            const float wl = Larger(width(arrow.longitudinal, p, arrow.row), width(other.longitudinal, p, other.row));
            p = Plus(p - wl, -kTailGap);
            const float ws = Larger(width(arrow.staggered, p, arrow.row), width(other.staggered, p, other.row));
            start = p - ws;
            inOrderTail = start;
        }
    }

    // 5.-7. Main and compound main sizes, then the symbol position.
    float sizesEnd = Larger(stroke(arrow.main, start, arrow.row), stroke(other.main, start, other.row));
    if (compound)
        sizesEnd = Larger(sizesEnd, Larger(stroke(arrow.compoundMain, start, arrow.outerRow),
                                           stroke(other.compoundMain, start, other.outerRow)));
    // In reverse order the symbol lies left of the sizes, so it is measured from their start and
    // not from their end.
    const float s = m_flipped && fb == 1 ? Plus(start, -kSymbolGap) : Plus(sizesEnd, kSymbolGap);

    // 8. Symmetric test and the groove gap text's own size.
    const bool symmetric =
        weld->HasSymmetric() && weld->GetSymmetric() && arrow.symbol == other.symbol &&
        (arrow.symbol == varnel60::eAnn3DLineWeldSymbolStud || arrow.symbol == varnel60::eAnn3DLineWeldSymbolSpot ||
         arrow.symbol == varnel60::eAnn3DLineWeldSymbolSeam);
    // The gap text may have its own cell size. Without a format it uses the frame's cell.
    float gh = h;
    float gw = w;
    if (const varnel60::Ann3DTextFormat* format =
            display->HasGrooveGapTextFormat() ? display->GetGrooveGapTextFormat() : nullptr)
    {
        // Sizes that are zero, negative or not finite count as absent, as the display's own do.
        if (format->HasTextHeight() && UsableSize(format->GetTextHeight()))
            gh = static_cast<float>(format->GetTextHeight());
        // Aspect is height over width: height 5 with aspect 2 gives width 2.5. The format's own
        // aspect comes first, then the display's; with neither, the cell is square and the frame's
        // text width is not used.
        if (format->HasTextAspect() && UsableSize(format->GetTextAspect()))
            gw = static_cast<float>(gh / format->GetTextAspect());
        else if (display->HasTextAspect() && UsableSize(display->GetTextAspect()))
            gw = static_cast<float>(gh / display->GetTextAspect());
        else
            gw = gh;
    }
    const varnel60::eAnn3DGrooveGapTextStyleEnum gapStyle = display->GetGrooveGapTextStyle();
    const double lineHeight = h * m_lineSpacing;

    // Running vertical pens of the two sides. They start on the line at 0 and move outwards as
    // items stack up; their final values give the frame height and the anchor.
    float yA = 0.0f;
    float yO = 0.0f;
    float base = s;
    bool isoMark = false;
    if (symmetric)
    {
        // 9. One symbol across the line; both sides' marks share one pen x.
        float p = s;
        // A row of its own, so that drawing the shared symbol leaves both sides' pens alone.
        float symbolRow = kSymmetricSymbolRow;
        DrawWeldSymbol(arrow.symbol, 0, &p, h, w, 1.0f, &symbolRow, breaks, points);
        // Both sides start off the line, 2.7 cells apart, so neither meets the zero test for the
        // anchor at the end.
        yA = above ? kSymmetricSideRow : -kSymmetricSideRow;
        yO = -yA;
        for (auto [side, y] : {std::pair<Side*, float*>(&arrow, &yA), std::pair<Side*, float*>(&other, &yO)})
        {
            DrawSupplementalSymbol(side->supplemental, side->mirror, &p, h, w, 1.0f, y, breaks, points);
            if (!side->finish.IsUnset())
            {
                DrawFinishSymbol(side->finish, side->mirror, &p, h, w, 1.0f, y, breaks, points);
                m_frameHeight += lineHeight;
            }
        }
        base = p;
    }
    else
    {
        // 10. Each side by itself.
        if (identification)
        {
            // The side that shares the identification line's half of the picture starts its symbol
            // on that line instead of on the reference line.
            Side& near = m_identificationBelowReference ? (above ? other : arrow) : (above ? arrow : other);
            (&near == &arrow ? yA : yO) =
                static_cast<float>(m_identificationBelowReference ? -m_identificationOffset : m_identificationOffset);
        }
        const bool staggered = (weld->HasStaggeredWeld() && weld->GetStaggeredWeld()) ||
                               (weld->HasJisStaggeredFilletWeld() && weld->GetJisStaggeredFilletWeld());
        bool shiftBelow = false;
        if (v >= 3 && staggered)
        {
            // A staggered weld is shown in one of two ways: ISO gets the Z mark near the tail,
            // other standards shift the side below the line by one cell.
            isoMark = weld->GetStandard() == varnel60::eAnn3DLineWeldStandardTypeISO;
            shiftBelow = !isoMark;
        }
        for (auto [side, y] : {std::pair<Side*, float*>(&arrow, &yA), std::pair<Side*, float*>(&other, &yO)})
        {
            float p = shiftBelow && side->mirror ? Plus(s, kStaggerShift) : s;
            const int m = side->mirror;
            if (side->compound)
            {
                DrawCompoundSymbol(side->symbol, m, &p, h, w, 1.0f, y, breaks, points);
                DrawTiltedSupplementalSymbol(side->supplemental, m, &p, h, w, 1.0f, y, breaks, points, 0);
            }
            else
            {
                DrawWeldSymbol(side->symbol, m, &p, h, w, 1.0f, y, breaks, points);
                // A fillet has a sloping face, so from version 2 its supplement is tilted and its
                // row restarts at the line. The other symbols stack gap, angle and supplement
                // outwards, each starting where the last one left the row.
                if (v >= 2 && side->symbol == varnel60::eAnn3DLineWeldSymbolFillet)
                    DrawTiltedSupplementalSymbol(side->supplemental, m, &p, h, w, 1.0f, y, breaks, points, 1);
                else
                {
                    if (v >= 3 && side->grooveGap.has)
                    {
                        // Converts the position between cell sizes so that it stays put in layout
                        // units: pen 11 at width 2 becomes 5.5 at width 4, both 22. The row is
                        // converted back afterwards because the next items continue from it.
                        float gapPen = p * w / gw;
                        float gapRow = *y * h / gh;
                        DrawGrooveGap(side->grooveGap.text, m, &gapPen, gh, gw, 1.0f, &gapRow, breaks, points,
                                      gapStyle);
                        *y = gapRow * gh / h;
                    }
                    if (v >= 3 && side->grooveAngle.has)
                        DrawGrooveAngle(side->grooveAngle.text, m, &p, h, w, 1.0f, y, breaks, points);
                    DrawSupplementalSymbol(side->supplemental, m, &p, h, w, 1.0f, y, breaks, points);
                }
            }
            if (!side->finish.IsUnset())
            {
                DrawFinishSymbol(side->finish, m, &p, h, w, 1.0f, y, breaks, points);
                m_frameHeight += lineHeight;
            }
        }
        // The pens of the two sides may have moved differently, so the next sizes are measured
        // from the common symbol position.
        base = s;
    }

    // 11. Longitudinal sizes.
    float l = Plus(base, kSymbolGap);
    if (m_flipped && fb == 1)
    {
        // Going left, the right edge is fixed first and the widest text taken off: base -9 and
        // width 5 give an edge at -11 and a start at -16.
        const float p = Plus(base, -2.0);
        l = p - Larger(width(arrow.longitudinal, p, arrow.row), width(other.longitudinal, p, other.row));
    }
    const float longEnd = Larger(stroke(arrow.longitudinal, l, arrow.row), stroke(other.longitudinal, l, other.row));

    // 12. Staggered sizes.
    float g = Plus(longEnd, kStaggeredGap);
    if (m_flipped && fb == 1)
    {
        // Same scheme as for the longitudinal sizes, with a gap of 1 cell.
        const float p = Plus(l, -1.0);
        g = p - Larger(width(arrow.staggered, p, arrow.row), width(other.staggered, p, other.row));
    }
    const float staggeredEnd = Larger(stroke(arrow.staggered, g, arrow.row), stroke(other.staggered, g, other.row));

    // 13. Tail position, and the ISO staggered mark before the tail.
    float t = Plus(staggeredEnd, kTailGap);
    if (m_flipped && fb == 2)
        t = inOrderTail;
    else if (m_flipped && fb == 1)
        t = Plus(g, -kTailGap);
    if (isoMark)
    {
        // The mark and the space around it must extend the line away from the arrow, whichever way
        // it runs.
        const double d = LaysOutLeftwards() ? -kIsoMarkOffset : kIsoMarkOffset;
        AppendShape(8, kIsoMark, 0, Plus(t, d), h, w, 1.0f, 0.0f, breaks, points);
        t = Plus(Plus(t, d), d);
    }

    // 14. Reference line and tail.
    DrawReferenceLine(t, h, w, 0.0f, breaks, points);
    // Has to be set before DrawTail, which adds the tail's own width to it. The absolute value
    // covers a line that runs left, where t is negative.
    m_frameWidth = std::fabs(w * t);
    DrawTail(t, h, w, 0.0f, breaks, points);

    // 15. mirrorY: the whole picture about the arrow end.
    if (m_flipped && fb == 0)
        for (std::size_t i = 0; i < points.Count(); i += 2)
            points[i] = -points[i];

    // 16.-17. Height and the anchor on the side that stayed on the line.
    m_frameHeight += std::fabs(yA - yO) * h;
    const bool right = m_flipped;
    // The exact comparison works because a pen that nothing moved still holds its initial 0. The
    // other side is tested first and so wins when both are on the line. If neither is, m_ownAnchor
    // keeps its previous value.
    if (yO == 0.0f)
        m_ownAnchor = above ? (right ? varnel60::eAnn3DOriginAnchorEnumBottomRight
                                     : varnel60::eAnn3DOriginAnchorEnumBottomLeft)
                            : (right ? varnel60::eAnn3DOriginAnchorEnumTopRight
                                     : varnel60::eAnn3DOriginAnchorEnumTopLeft);
    else if (yA == 0.0f)
        m_ownAnchor = above ? (right ? varnel60::eAnn3DOriginAnchorEnumTopRight
                                     : varnel60::eAnn3DOriginAnchorEnumTopLeft)
                            : (right ? varnel60::eAnn3DOriginAnchorEnumBottomRight
                                     : varnel60::eAnn3DOriginAnchorEnumBottomLeft);
    return 1;
}
#undef WELD_SIDE
#undef WELD_TEXT

} // namespace rynadapter
