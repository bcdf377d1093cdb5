/*
 * Draws a fit designation such as 20 H7/g6 as pen strokes. Tessellate in the base class drives it:
 * BuildStrokes picks the one-line or the stacked layout, PlaceStrokes carries the result into the
 * display's plane, and FitLeaders then cuts the leaders to the placed box. Both layouts pass one
 * pen through the nominal value, the fits and the clearance, so call order is reading order. The
 * m_box members hold text widths and heights until PlaceStrokes scales them. Drawing a tolerance
 * can clear m_singleLineTolerance, which the layouts therefore read only after stroking.
 */
#include "pmi_tess/PMITessFitDesignationFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pmi_tess/StrokeArrays.h"

namespace rynadapter
{
namespace
{
using varnel_api::String;
using Parentheses = varnel60::eAnn3DLimitFitParenthesesEnum;

// Glyph indices are character codes minus 32: '(' is 40 and gives 8, ')' is 41 and gives 9, '/' is
// 47 and gives 15.
constexpr int kOpen = 8, kClose = 9, kSlash = 15;
} // namespace

PMITessFitDesignationFrame::PMITessFitDesignationFrame(varnel_api::Object* annotation,
                                                       varnel60::Ann3DDisplay* display)
    : PMITessFrame(annotation, display)
{
    // With the origin anchor setting on, Tessellate calls FitLeaders only if the display's anchor
    // equals this value or is unset.
    m_ownAnchor = varnel60::eAnn3DOriginAnchorEnum();
}

// Null when the annotation is no fit designation. BuildStrokes tests for that once; the stroke
// methods below it use the result unchecked, so they must be reached through that test.
const varnel60::FitDesignation* PMITessFitDesignationFrame::Fit() const
{
    return varnel60::FitDesignation::Cast(m_annotation);
}

// Never null, so callers read settings from it without a check, whatever class the display has.
const varnel60::FitDesignationDisplay* PMITessFitDesignationFrame::Display() const
{
    // Without its own display class the fit draws with the display's defaults.
    static const varnel60::FitDesignationDisplay defaults;
    const auto* display = varnel60::FitDesignationDisplay::Cast(m_display);
    return display ? display : &defaults;
}

void PMITessFitDesignationFrame::StrokeGlyph(int glyph, float* pen, float y, varnel_api::Array<int>& breaks,
                                             varnel_api::Array<float>& points)
{
    StrokeBuiltinGlyph(glyph, 1, pen, static_cast<float>(m_textHeight), static_cast<float>(m_textWidth),
                       breaks, points, y, 1.0f, 0.0f, 0.0f);
}

// The glyph cell here has its own height, and a y offset counted in cells would grow with it. The
// offset therefore stays 0 and the base line goes in as an origin in model units: y 0.3 at text
// height 2 gives 0.6, however tall the parenthesis is.
void PMITessFitDesignationFrame::StrokeParenthesis(int glyph, float height, float* pen, float y,
                                                   varnel_api::Array<int>& breaks,
                                                   varnel_api::Array<float>& points)
{
    StrokeBuiltinGlyph(glyph, 1, pen, height, static_cast<float>(m_textWidth), breaks, points, 0.0f, 1.0f,
                       0.0f, static_cast<float>(y * m_textHeight));
}

int PMITessFitDesignationFrame::BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    // Each break is the point count at the end of a stroke, so the list needs a leading 0 for the
    // first stroke to start from.
    if (breaks.IsEmpty())
        breaks.Append(0);
    // With no fit the box and frame size keep their values and the stroke list gains nothing but
    // its leading 0.
    if (!Fit())
        return 1;
    if (Display()->GetLimitFitSingleLine())
        BuildSingleLine(breaks, points);
    else
        BuildStacked(breaks, points);
    // The outline is drawn after the layout because it needs the finished box. It moves no pen and
    // leaves the box as it is.
    const auto* outline = m_display && m_display->HasOutlineURI()
                              ? varnel60::AnnotationOutline::Cast(m_display->ResolveOutlineURI())
                              : nullptr;
    if (outline)
    {
        const float right = static_cast<float>(m_boxRight), left = -1.5f;
        const float height = static_cast<float>(m_boxTop - m_boxBottom), top = static_cast<float>(m_boxTop);
        const float bottom = static_cast<float>(m_boxBottom);
        // Mode 2 puts the top at bottom plus height. A stacked layout with two-line tolerances has
        // bottom -1.7 and height 4.7, so the outline ends at 3.0, the box's top.
        StrokeOutline(outline->GetType(), &right, static_cast<float>(m_textHeight),
                      static_cast<float>(m_textWidth), 1, breaks, points, &left, &height, &top, &bottom, 2,
                      0.0f);
    }
    // The box is still in text widths and heights here, hence the scaling. PlaceStrokes later
    // scales the box itself, so these two lines must run before it.
    m_frameWidth = (m_boxRight - m_boxLeft) * m_textWidth;
    m_frameHeight = (m_boxTop - m_boxBottom) * m_textHeight;
    return 1;
}

int PMITessFitDesignationFrame::BuildSingleLine(varnel_api::Array<int>& breaks,
                                                varnel_api::Array<float>& points)
{
    float pen = 0.0f;
    const float y = 0.3f;
    StrokeNominalValue(breaks, points, &pen, y);
    StrokeFitOfKind(Hole, breaks, points, &pen, y);
    StrokeGlyph(kSlash, &pen, y, breaks, points);
    // A designation without a pitch diameter fit leaves the pen where it is, and the shaft fit
    // follows the slash directly.
    StrokeFitOfKind(PitchDiameter, breaks, points, &pen, y);
    StrokeFitOfKind(Shaft, breaks, points, &pen, y);
    const bool clearance = StrokeClearance(breaks, points, &pen, y);
    m_boxLeft = 0.0;
    m_boxRight = pen;
    m_boxBottom = 0.0;
    // Chosen last because stroking the fits may have cleared the flag. A clearance is itself
    // stacked in two rows, so it needs the taller box even beside one-line tolerances.
    m_boxTop = m_singleLineTolerance == 0 || clearance ? 2.2 : 1.5;
    return 1;
}

int PMITessFitDesignationFrame::BuildStacked(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points)
{
    float pen = 0.0f;
    StrokeNominalValue(breaks, points, &pen, 0.3f);
    // Both fits start at this x, to the right of the nominal value; the pen returns to it for the
    // lower line.
    const float x0 = pen;
    StrokeFitOfKind(Hole, breaks, points, &pen, 1.05f);
    const float x1 = pen;
    // Read after the hole fit has been stroked, since that is what clears the flag. The tolerance
    // shape belongs to the display, so the hole's result holds for the lower line too. The lower
    // base line becomes 1.05 - 1.7 = -0.65, or 1.05 - 2.2 = -1.15 with two-line tolerances.
    const float drop = m_singleLineTolerance == 1 ? 1.7f : 2.2f;
    pen = x0;
    StrokeFitOfKind(PitchDiameter, breaks, points, &pen, 1.05f - drop);
    StrokeFitOfKind(Shaft, breaks, points, &pen, 1.05f - drop);
    // Continue from the end of the longer line, so that the bar spans both and the clearance
    // overlaps neither.
    pen = std::max(pen, x1);
    // The bar between the lines.
    if (BreakFits(breaks, 2))
    {
        const float W = static_cast<float>(m_textWidth), H = static_cast<float>(m_textHeight);
        // The bar bypasses the glyph routines, so it keeps the arrays in step itself: one break
        // two points further on, then two x, y pairs already scaled by text width and height. With
        // x0 2, pen 5, width 1 and height 2 it runs from (2, 1.6) to (5, 1.6).
        breaks.Append(LastBreak(breaks) + 2);
        for (float v : {x0 * W, 0.8f * H, pen * W, 0.8f * H})
            points.Append(v);
    }
    // This gap counts towards the box's right edge even when no clearance is drawn.
    pen += 0.1f;
    StrokeClearance(breaks, points, &pen, 0.3f);
    m_boxLeft = 0.0;
    m_boxRight = pen;
    m_boxBottom = m_singleLineTolerance == 0 ? -1.7 : -1.0;
    m_boxTop = m_singleLineTolerance == 0 ? 3.0 : 2.5;
    return 1;
}

// For example, 0.02 metres becomes 20 for millimetres. A null display gives a default-constructed
// unit to compare.
double PMITessFitDesignationFrame::InDisplayUnits(double metres) const
{
    const varnel60::ePreferredPartUnitsType units =
        m_display ? m_display->GetUnits() : varnel60::ePreferredPartUnitsType();
    if (units == varnel60::ePreferredPartUnitsTypeInches)
        return metres * 39.3700787;
    if (units == varnel60::ePreferredPartUnitsTypeMillimetres)
        return metres * 1000.0;
    if (units == varnel60::ePreferredPartUnitsTypeFeet)
        return metres * 3.2808399;
    return metres;
}

void PMITessFitDesignationFrame::FormatFitNumber(double value, String& out, int asValue, int isSigned) const
{
    const varnel60::FitDesignationDisplay* display = Display();
    String prefix;
    if (!asValue)
    {
        // Only deviations get here, so isSigned has no effect on values and limits. A positive
        // number gets "+", zero a blank in the sign's place, and a negative one no prefix because
        // its own minus sign is printed. Unsigned, -0.02 is formatted as 0.02.
        if (isSigned)
            prefix = value > 0 ? String("+") : value == 0 ? String(" ") : String();
        else
            value = std::fabs(value);
    }
    // -1 selects plain "%f". A deviation prefers the tolerance precision and falls back to the
    // general one; limits count as values and never use the tolerance precision.
    int precision = display->HasPrecision() ? display->GetPrecision() : -1;
    if (!asValue && display->HasTolerancePrecision())
        precision = display->GetTolerancePrecision();
    const int leadingZero = asValue ? display->GetValueLeadingZero() : display->GetToleranceLeadingZero();
    const int trailingZeros = asValue ? display->GetValueTrailingZero() : display->GetToleranceTrailingZero();
    FormatNumber(out, value, precision, leadingZero, trailingZeros, &prefix);
}

void PMITessFitDesignationFrame::FormatNominalValue(double metres, int asValue, String& out,
                                                    int isSigned) const
{
    FormatFitNumber(InDisplayUnits(metres), out, asValue, isSigned);
}

int PMITessFitDesignationFrame::StrokeNominalValue(varnel_api::Array<int>& breaks,
                                                   varnel_api::Array<float>& points, float* pen, float y)
{
    String text;
    FormatNominalValue(Fit()->GetValue(), 1, text, 0);
    // This parenthesis opens before the number and is closed by StrokeFit, so the nominal value
    // must be followed by the hole fit.
    if (Display()->GetLimitFitParentheses() == varnel60::eAnn3DLimitFitParenthesesEnumValueLimitFit)
        StrokeGlyph(kOpen, pen, y, breaks, points);
    StrokeString(1, pen, static_cast<float>(m_textHeight), static_cast<float>(m_textWidth), text, breaks,
                 points, y, 1.0f, 0.0f, 0.0f);
    return 1;
}

int PMITessFitDesignationFrame::StrokeFitOfKind(FitKind kind, varnel_api::Array<int>& breaks,
                                                varnel_api::Array<float>& points, float* pen, float y)
{
    const varnel60::FitDesignation* fit = Fit();
    String text;
    bool hasGrade = false;
    int grade = 0;
    double upper = 0.0, lower = 0.0;
    switch (kind)
    {
    case Hole:
        text = fit->GetHoleDeviation();
        hasGrade = fit->HasHoleGrade();
        grade = fit->GetHoleGrade();
        upper = fit->GetHoleUpperDelta();
        lower = fit->GetHoleLowerDelta();
        break;
    case Shaft:
        text = fit->GetShaftDeviation();
        hasGrade = fit->HasShaftGrade();
        grade = fit->GetShaftGrade();
        upper = fit->GetShaftUpperDelta();
        lower = fit->GetShaftLowerDelta();
        break;
    case PitchDiameter:
        // Leaves before anything is stroked, so the pen and both arrays stay untouched.
        if (!fit->HasPitchDiameterDeviation())
            return 0;
        text = fit->GetPitchDiameterDeviation();
        hasGrade = fit->HasPitchDiameterGrade();
        grade = fit->GetPitchDiameterGrade();
        upper = fit->GetPitchDiameterUpperDelta();
        lower = fit->GetPitchDiameterLowerDelta();
        break;
    }
    // The grade was read whether present or not, so it counts only under this flag. Deviation "H"
    // with grade 7 gives "H7"; without a grade the text is "H" alone.
    if (hasGrade)
    {
        char number[16];
        std::snprintf(number, sizeof number, "%d", grade);
        text = text + String(number);
    }
    return StrokeFit(text, upper, lower, pen, y, breaks, points, kind);
}

int PMITessFitDesignationFrame::StrokeFit(const String& fit, double upper, double lower, float* pen, float y,
                                          varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                          FitKind kind)
{
    const varnel60::FitDesignationDisplay* display = Display();
    const Parentheses p = display->GetLimitFitParentheses();
    // The order setting decides whether the tolerance goes before or after the fit text; with the
    // tolerance display off, neither branch draws it.
    const bool toleranceFirst =
        display->GetLimitFitOrder() == varnel60::eAnn3DLimitFitOrderEnumValueToleranceLimitFit;
    const bool shown = display->GetDisplayTolerance();
    const bool valueLimitFit = p == varnel60::eAnn3DLimitFitParenthesesEnumValueLimitFit;
    const bool limitFit = p == varnel60::eAnn3DLimitFitParenthesesEnumLimitFit;
    if (toleranceFirst && shown)
    {
        if (valueLimitFit)
            StrokeGlyph(kClose, pen, y, breaks, points);
        StrokeFitTolerance(upper, lower, pen, y, breaks, points);
        if (valueLimitFit)
            StrokeGlyph(kOpen, pen, y, breaks, points);
    }
    // The hole fit is left out for ValueLimitFit because StrokeNominalValue has already opened its
    // parenthesis. With no tolerance shown, 20 H7/g6 comes out as (20H7)/(g6), and with LimitFit
    // as 20(H7)/(g6).
    if ((valueLimitFit && kind != Hole) || limitFit)
        StrokeGlyph(kOpen, pen, y, breaks, points);
    StrokeString(1, pen, static_cast<float>(m_textHeight), static_cast<float>(m_textWidth), fit, breaks,
                 points, y, 1.0f, 0.0f, 0.0f);
    if (valueLimitFit || limitFit)
        StrokeGlyph(kClose, pen, y, breaks, points);
    if (!toleranceFirst && shown)
        StrokeFitTolerance(upper, lower, pen, y, breaks, points);
    return 1;
}

int PMITessFitDesignationFrame::StrokeFitTolerance(double upper, double lower, float* pen, float y,
                                                   varnel_api::Array<int>& breaks,
                                                   varnel_api::Array<float>& points)
{
    const varnel60::FitDesignationDisplay* display = Display();
    const varnel60::eAnn3DDimensionTolerance shape = display->GetToleranceDisplay();
    const float H = static_cast<float>(m_textHeight), W = static_cast<float>(m_textWidth);
    // These defaults serve any shape not listed below: signed deviations in two rows, upper above
    // lower. The limit shapes switch to full sizes, in one row or two and in either order;
    // EqualBilateral shows only the upper deviation, in one row.
    bool limits = false, twoLines = true, lowerFirst = false, upperOnly = false;
    if (shape == varnel60::eAnn3DDimensionToleranceLowerLimit1)
        limits = true, twoLines = false, lowerFirst = true;
    else if (shape == varnel60::eAnn3DDimensionToleranceUpperLimit1)
        limits = true, twoLines = false;
    else if (shape == varnel60::eAnn3DDimensionToleranceUpperLimit2)
        limits = true;
    else if (shape == varnel60::eAnn3DDimensionToleranceLowerLimit2)
        limits = true, lowerFirst = true;
    else if (shape == varnel60::eAnn3DDimensionToleranceEqualBilateral)
        twoLines = false, upperOnly = true;
    // Two rows at two thirds of the text size take 4/3 of its height: text height 3 gives a
    // parenthesis of 4.
    const float parenthesis = twoLines ? H * 2 * 2 / 3 : H;
    // Nothing in this class sets the flag back to 1, so one two-row tolerance decides the layout
    // for the frame's lifetime.
    if (twoLines)
        m_singleLineTolerance = 0;
    if (limits)
    {
        // Limits are the nominal size plus the deltas, in the display's units.
        const double nominal = InDisplayUnits(Fit()->GetValue());
        // Only the nominal size is converted; the deltas are added as stored. A nominal 0.02
        // metres shown in millimetres with an upper delta of 0.021 gives the limit 20.021.
        upper += nominal;
        lower += nominal;
    }
    String t1, t2;
    // For EqualBilateral twoLines is false, so the upper deviation is formatted without a sign and
    // the plus-minus sign below can stand in front of it.
    FormatFitNumber(upper, t1, limits, twoLines);
    FormatFitNumber(lower, t2, limits, 1);
    if (upperOnly)
        t1 = String(u"\u00B1") + t1;

    const Parentheses p = display->GetLimitFitParentheses();
    const bool tolerance = p == varnel60::eAnn3DLimitFitParenthesesEnumTolerance;
    // Without parentheses, or when the tolerance follows a fit in its own parentheses, 0.35 text
    // widths are left on both sides. In the remaining cases no space is added.
    const bool gap = p == varnel60::eAnn3DLimitFitParenthesesEnumNone ||
                     (p == varnel60::eAnn3DLimitFitParenthesesEnumLimitFit &&
                      display->GetLimitFitOrder() == varnel60::eAnn3DLimitFitOrderEnumValueToleranceLimitFit);
    if (tolerance)
        StrokeParenthesis(kOpen, parenthesis, pen, y, breaks, points);
    else if (gap)
        *pen += 0.35f;
    if (!twoLines)
    {
        // Limits are joined by a hyphen, for example 20.000-20.021 with the lower one first. The
        // one shape here that is not a limit needs t1 alone.
        const String text = !limits ? t1 : lowerFirst ? t2 + String("-") + t1 : t1 + String("-") + t2;
        StrokeString(1, pen, H, W, text, breaks, points, y, 1.0f, 0.0f, 0.0f);
    }
    else
        StrokeStackedTolerance(lowerFirst ? t2 : t1, lowerFirst ? t1 : t2, H, W, pen, y - 0.3f, breaks,
                               points, 2.0f / 3.0f, 0.0f, 0.0f);
    if (tolerance)
        StrokeParenthesis(kClose, parenthesis, pen, y, breaks, points);
    else if (gap)
        *pen += 0.35f;
    return 1;
}

// The result tells BuildSingleLine whether the taller box is needed.
bool PMITessFitDesignationFrame::StrokeClearance(varnel_api::Array<int>& breaks,
                                                 varnel_api::Array<float>& points, float* pen, float y)
{
    const varnel60::FitDesignationDisplay* display = Display();
    if (!display->GetDisplayClearance())
        return false;
    const varnel60::FitDesignation* fit = Fit();
    const float H = static_cast<float>(m_textHeight), W = static_cast<float>(m_textWidth);
    // The same 4/3 height as around a two-row tolerance, since the clearance is always stacked at
    // two thirds of the size.
    const float h = H * 4 / 3;
    StrokeParenthesis(kOpen, h, pen, y, breaks, points);
    const int precision = display->HasPrecision() ? display->GetPrecision() : -1;
    const String none;
    String maximum, minimum;
    // The loosest pair is the largest hole with the smallest shaft, the tightest the reverse. Hole
    // deltas 0.021 and 0 with shaft deltas -0.007 and -0.020 give 0.041 and 0.007. A negative
    // result means interference and keeps its minus sign.
    FormatNumber(maximum, fit->GetHoleUpperDelta() - fit->GetShaftLowerDelta(), precision,
                 display->GetValueLeadingZero(), display->GetValueTrailingZero(), &none);
    FormatNumber(minimum, fit->GetHoleLowerDelta() - fit->GetShaftUpperDelta(), precision,
                 display->GetValueLeadingZero(), display->GetValueTrailingZero(), &none);
    StrokeStackedTolerance(maximum, minimum, H, W, pen, y - 0.2f, breaks, points, 2.0f / 3.0f, 0.0f, 0.0f);
    StrokeParenthesis(kClose, h, pen, y, breaks, points);
    return true;
}

int PMITessFitDesignationFrame::PlaceStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                             varnel_api::Array<float>& z)
{
    // From here on the box is in model units. The scaling works in place, so a second call on the
    // same built frame would scale it twice.
    m_boxLeft *= m_textWidth;
    m_boxRight *= m_textWidth;
    m_boxTop *= m_textHeight;
    m_boxBottom *= m_textHeight;
    // The anchor is the box's top left corner, and the call overwrites the four edges with their
    // placed positions, which FitLeaders then uses.
    PlaceInDisplay(breaks, points, z, m_boxLeft, m_boxTop, &m_boxLeft, &m_boxRight, &m_boxTop, &m_boxBottom,
                   nullptr);
    return 1;
}

int PMITessFitDesignationFrame::FitLeaders()
{
    // Two boxes go to RerouteLeaders: the real one decides which leaders are affected, this one
    // where they end. Bare text gets a margin above and below, 1.5 at text height 5, but none at
    // the sides.
    double top = m_boxTop, bottom = m_boxBottom;
    // A text box whose first value is 0 counts as none.
    const bool textBox = m_display && m_display->HasTextBox() && !m_display->GetTextBox().IsEmpty() &&
                         m_display->GetTextBox()[0] != 0.0;
    if (m_display && !m_display->HasOutlineURI() && !textBox)
    {
        top += 0.3 * m_textHeight;
        bottom -= 0.3 * m_textHeight;
    }
    RerouteLeaders(static_cast<float>(m_boxLeft), static_cast<float>(m_boxRight),
                   static_cast<float>(m_boxTop), static_cast<float>(m_boxBottom), static_cast<float>(top),
                   static_cast<float>(bottom));
    return 1;
}

} // namespace rynadapter
