// A dimension's number group as strokes: the value with its tolerance, limits or fit, as decimals or as
// fractions, and the group's height.
#include <algorithm>

#include "pmi_tess/PMITessDimFrame.h"
#include "pmi_tess/StrokeArrays.h"

namespace rynadapter
{
namespace
{
using varnel_api::String;

// Size of the rows in stacked limits and tolerances, and also the "twoThirds" fraction size.
const float kStackedScale = 0.6666667f;
const int kOpenParenthesis = 8;
const int kCloseParenthesis = 9;
const String kPlusMinus(u"\u00B1");

// Extent of a number group on the scale where a plain one-line number has height 1.
struct GroupSize
{
    float height;
    float bottom;
};

// Height and bottom of a number group in fractions, by fraction size and stacking.
GroupSize FractionGroupSize(const varnel60::DimensionDisplay& display, bool stacked)
{
    // The sizes are fixed per setting, not measured from the strokes. A size name other than the
    // two tested gets the largest group.
    const String size = display.GetFractionSize().ToString();
    if (size == String("twoThirds"))
        return stacked ? GroupSize{3.55f, -1.1f} : GroupSize{2.3f, -0.6f};
    if (size == String("threeQuarters"))
        return stacked ? GroupSize{3.85f, -1.25f} : GroupSize{2.6f, -0.7f};
    return stacked ? GroupSize{4.1f, -1.3f} : GroupSize{3.1f, -1.0f};
}

// The scale of numerator and denominator against the whole number; 1 without a display or for
// other size names.
float FractionSizeFactor(const varnel60::DimensionDisplay* display)
{
    const String size = display ? display->GetFractionSize().ToString() : String();
    if (size == String("threeQuarters"))
        return 0.75f;
    if (size == String("twoThirds"))
        return kStackedScale;
    return 1.0f;
}

// Has to name the same settings for which StrokeValueAndTolerance sets its stacked flag.
// ValueTextHeight relies on this one, and the two would otherwise give different heights for one
// dimension.
bool IsStacked(const varnel60::DimensionDisplay* display)
{
    const String tolerance = display ? display->GetToleranceDisplay().ToString() : String();
    return tolerance == String("bilateral") || tolerance == String("+limit2") ||
           tolerance == String("-limit2");
}

// Without a display the text is empty and matches none of the settings the callers compare it
// with.
String Parentheses(const varnel60::DimensionDisplay* display)
{
    return display ? display->GetLimitFitParentheses().ToString() : String();
}

// The callers use this only where a delta is absent; a delta that is present is drawn whatever
// this setting says.
bool ZeroToleranceOmitted(const varnel60::DimensionDisplay* display)
{
    return display && display->GetZeroToleranceDisplay() == varnel60::eAnn3DDimensionZeroToleranceDisplayOmit;
}
} // namespace

// The value as one piece of text, without a separate fraction. FormatDimensionNumber calls this
// for manual values, so it goes straight to FormatNumberByType and must not call back there.
String PMITessDimFrame::ValueText(int dual)
{
    const varnel60::Dimension* dim = Dim();
    if (!dim)
        return String();
    if (dim->HasManual() && dim->GetManual())
    {
        const varnel60::Ann3DText* text = dual ? dim->GetDualValueText() : dim->GetValueText();
        String content;
        // Only the first item of the manual text is used. A missing text or item gives an empty
        // string.
        if (text && text->NumberOfItems() > 0 && text->GetItem(0))
            text->GetItem(0)->GetContent(content);
        return content;
    }
    String out;
    // Denominator 0 and a null numerator select decimals for both lengths and angles.
    if (dim->HasValue())
        FormatNumberByType(dim->GetValue(), 1, out, dual, 0, 0, nullptr);
    return out;
}

String PMITessDimFrame::LimitText(int upper, int dual)
{
    const varnel60::Dimension* dim = Dim();
    if (!dim)
        return String();
    // Manual text has no number to add a delta to, so both limits show the same text.
    if (dim->HasManual() && dim->GetManual())
        return ValueText(dual);
    double v = dim->GetValue();
    if (dim->HasUpperDelta() || dim->HasLowerDelta())
        v += upper ? dim->GetUpperDelta() : dim->GetLowerDelta();
    String out;
    FormatNumberByType(v, 1, out, dual, 0, 0, nullptr);
    return out;
}

// Formats a delta by the tolerance rules. With neither delta present it formats 0, so a row can
// still be drawn. A zero sign argument gives the magnitude only.
String PMITessDimFrame::ToleranceText(int upper, int dual, int sign)
{
    const varnel60::Dimension* dim = Dim();
    double delta = 0.0;
    if (dim && (dim->HasUpperDelta() || dim->HasLowerDelta()))
        delta = upper ? dim->GetUpperDelta() : dim->GetLowerDelta();
    String out;
    FormatNumberByType(delta, 0, out, dual, sign, 0, nullptr);
    return out;
}

// One tolerance row in three parts for StrokeFractionNumber. It uses the delta's own denominator,
// as no value is added and no common one is needed.
void PMITessDimFrame::ToleranceFractionRow(int upper, int dual, int sign, String& whole, String& numerator,
                                           String& denominator)
{
    const varnel60::DimensionDisplay* display = DimDisplay();
    const varnel60::Dimension* dim = Dim();
    int d = 0;
    if (display)
        d = upper ? (dual ? display->GetDualUpperDeltaDenominator() : display->GetUpperDeltaDenominator())
                  : (dual ? display->GetDualLowerDeltaDenominator() : display->GetLowerDeltaDenominator());
    // Without a denominator the whole decimal text goes into the first part. The other two stay
    // empty, which makes StrokeFractionNumber draw that part alone.
    if (d == 0)
    {
        whole = ToleranceText(upper, dual, sign);
        return;
    }
    const double delta = dim ? (upper ? dim->GetUpperDelta() : dim->GetLowerDelta()) : 0.0;
    FormatNumberByType(delta, 0, whole, dual, sign, d, &numerator);
    denominator = String::Format("%d", d);
}

// Gives the same heights as StrokeValueAndTolerance without drawing, so the numbers in both have
// to change together. It looks at the display passed in, not at the frame's own. The gap is
// written only for fractions.
double PMITessDimFrame::ValueTextHeight(const varnel60::Ann3DDisplay* display, double* gap) const
{
    const auto* dimDisplay = varnel60::DimensionDisplay::Cast(display);
    const bool stacked = IsStacked(dimDisplay);
    if (dimDisplay && dimDisplay->HasFraction() && dimDisplay->GetFraction())
    {
        const GroupSize size = FractionGroupSize(*dimDisplay, stacked);
        if (gap)
            *gap = size.bottom;
        return size.height;
    }
    return stacked ? 1.7f : 1.0f;
}

// Picks the layout from the tolerance setting, and each layout moves the shared pen on to the end
// of what it drew. The bottom is written only for fractions, so the caller has to set it
// beforehand.
void PMITessDimFrame::StrokeValueAndTolerance(float H, float W, float* pen, float* yo, float* bottom,
                                              float* height, varnel_api::Array<int>& breaks,
                                              varnel_api::Array<float>& points, int dual)
{
    const varnel60::Dimension* dim = Dim();
    const varnel60::DimensionDisplay* display = DimDisplay();
    // The parentheses stand relative to where the value starts, so a prefix or a dual value keeps its place.
    const bool parenthesised =
        dim && dim->HasReference() && dim->GetReference() && display &&
        display->GetReferenceDisplay() == varnel60::eAnn3DDimReferenceDisplayParenthesis;
    const float start = *pen;
    // Leaves room for the opening parenthesis. With a start of 2.0 the value begins at 2.8 and the
    // parenthesis is later drawn from 2.2.
    if (parenthesised)
        *pen = start + 0.8f;
    *height = 1.0f;
    const String tolerance = display ? display->GetToleranceDisplay().ToString() : String();
    bool stacked = false;
    if (tolerance == String("equalBilateral"))
        StrokeEqualBilateral(H, W, pen, yo, breaks, points, dual);
    else if (tolerance == String("+limit1") || tolerance == String("-limit1"))
        StrokeLimitsInLine(tolerance == String("+limit1"), H, W, pen, yo, breaks, points, dual);
    else if (tolerance == String("+limit2") || tolerance == String("-limit2"))
    {
        StrokeStackedLimits(tolerance == String("+limit2"), H, W, pen, yo, breaks, points, dual);
        stacked = true;
    }
    else if (tolerance == String("bilateral"))
    {
        StrokeBilateral(H, W, pen, yo, breaks, points, dual);
        stacked = true;
    }
    else
        StrokeValueOnly(H, W, pen, yo, breaks, points, dual);
    if (parenthesised)
    {
        // The opening glyph has its own pen, so drawing it after the contents does not move the
        // shared one. The closing glyph uses the shared pen, which now stands at the end of the
        // contents.
        float open = start + 0.2f;
        StrokeBuiltinGlyph(kOpenParenthesis, 1, &open, H, W, breaks, points, *yo, 1.0f, 0.0f, 0.0f);
        StrokeBuiltinGlyph(kCloseParenthesis, 1, pen, H, W, breaks, points, *yo, 1.0f, 0.0f, 0.0f);
    }
    if (FractionsOn())
    {
        // FractionsOn has already made sure that the display is there.
        const GroupSize size = FractionGroupSize(*display, stacked);
        *height = size.height;
        *bottom = size.bottom;
    }
    else if (stacked)
        *height = 1.7f;
}

bool PMITessDimFrame::HasValueToShow() const
{
    const varnel60::Dimension* dim = Dim();
    // Manual text counts as something to show even if the dimension has no number.
    return dim && (dim->HasValue() || dim->GetManual());
}

// Asks for the value without a delta, so its own denominator is used.
void PMITessDimFrame::StrokeValueFraction(float H, float W, float* pen, float* yo,
                                          varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                          int dual)
{
    String whole, numerator, denominator;
    FormatDimensionNumber(1, 0, 0, whole, &numerator, &denominator, dual, 0);
    StrokeFractionNumber(whole, numerator, denominator, H, W, pen, yo, breaks, points, dual, 1.0f);
}

void PMITessDimFrame::StrokeValueOnly(float H, float W, float* pen, float* yo, varnel_api::Array<int>& breaks,
                                      varnel_api::Array<float>& points, int dual)
{
    if (!HasValueToShow())
        return;
    if (FractionsOn())
    {
        StrokeValueFraction(H, W, pen, yo, breaks, points, dual);
        return;
    }
    // Reached only with fractions off; the text already holds the unit sign, if one is wanted.
    StrokeString(1, pen, H, W, ValueText(dual), breaks, points, *yo, 1.0f, 0.0f, 0.0f);
}

void PMITessDimFrame::StrokeLimitsInLine(int upperFirst, float H, float W, float* pen, float* yo,
                                         varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                         int dual)
{
    if (!FractionsOn())
    {
        // Here a is the upper limit and b the lower. For 10.2 and 9.9 the text is "10.2-9.9", or
        // "9.9-10.2" when the lower comes first.
        const String a = LimitText(1, dual), b = LimitText(0, dual);
        StrokeString(1, pen, H, W, upperFirst ? a + String("-") + b : b + String("-") + a, breaks, points,
                     *yo, 1.0f, 0.0f, 0.0f);
        return;
    }
    // Each array holds whole part, numerator and denominator, in that order.
    String upper[3], lower[3];
    // Value and delta are summed first and share a common denominator, so each limit is one
    // fraction.
    FormatDimensionNumber(1, 1, 0, upper[0], &upper[1], &upper[2], dual, 0);
    FormatDimensionNumber(1, 0, 1, lower[0], &lower[1], &lower[2], dual, 0);
    const String* first = upperFirst ? upper : lower;
    const String* second = upperFirst ? lower : upper;
    // The three pieces use the same pen and so follow one another on the line.
    StrokeFractionNumber(first[0], first[1], first[2], H, W, pen, yo, breaks, points, dual, 1.0f);
    StrokeString(1, pen, H, W, String("-"), breaks, points, *yo, 1.0f, 0.0f, 0.0f);
    StrokeFractionNumber(second[0], second[1], second[2], H, W, pen, yo, breaks, points, dual, 1.0f);
}

void PMITessDimFrame::StrokeStackedLimits(int upperOnTop, float H, float W, float* pen, float* yo,
                                          varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                          int dual)
{
    if (!FractionsOn())
    {
        const String a = LimitText(1, dual), b = LimitText(0, dual);
        // The row is moved down by 0.2 so that the pair of small rows sits around the line of the
        // text.
        StrokeStackedTolerance(upperOnTop ? a : b, upperOnTop ? b : a, H, W, pen, *yo - 0.2f, breaks, points,
                               kStackedScale, 0.0f, 0.0f);
        return;
    }
    String upper[3], lower[3];
    FormatDimensionNumber(1, 1, 0, upper[0], &upper[1], &upper[2], dual, 0);
    FormatDimensionNumber(1, 0, 1, lower[0], &lower[1], &lower[2], dual, 0);
    const String* top = upperOnTop ? upper : lower;
    const String* low = upperOnTop ? lower : upper;
    // The rows lie 2.0 apart, leaving room for a fraction in each. The lower one gets a copy of
    // the pen taken before the upper is drawn, so both start at the same x. The larger end is
    // kept, and later text clears the wider row.
    float y1 = *yo + 1.3f, y2 = *yo - 0.7f, pen2 = *pen;
    StrokeFractionNumber(top[0], top[1], top[2], H, W, pen, &y1, breaks, points, dual, kStackedScale);
    StrokeFractionNumber(low[0], low[1], low[2], H, W, &pen2, &y2, breaks, points, dual, kStackedScale);
    *pen = std::max(*pen, pen2);
}

// The value in full size, followed by the signed upper delta above the signed lower one. With
// fractions each row is drawn separately, since each can have a numerator, a denominator and a
// size of its own.
void PMITessDimFrame::StrokeBilateral(float H, float W, float* pen, float* yo, varnel_api::Array<int>& breaks,
                                      varnel_api::Array<float>& points, int dual)
{
    const varnel60::Dimension* dim = Dim();
    if (!dim)
        return;
    const varnel60::DimensionDisplay* display = DimDisplay();
    const bool parentheses = Parentheses(display) == String("tolerance");
    const bool shown = HasValueToShow();
    if (!FractionsOn())
    {
        if (shown)
            StrokeString(1, pen, H, W, ValueText(dual), breaks, points, *yo, 1.0f, 0.0f, 0.0f);
        // In the decimal form a dimension without deltas ends after its value, with no
        // parentheses.
        if (!dim->HasUpperDelta() && !dim->HasLowerDelta())
            return;
        // The parentheses are taller than the text in order to enclose two small rows; with
        // fractions the rows are higher and the factor grows to 8/3.
        const float tall = H * 4.0f / 3.0f;
        if (parentheses)
            StrokeBuiltinGlyph(kOpenParenthesis, 1, pen, tall, W, breaks, points, *yo, 1.0f, 0.0f, 0.0f);
        StrokeStackedTolerance(ToleranceText(1, dual, 1), ToleranceText(0, dual, 1), H, W, pen, *yo - 0.3f,
                               breaks, points, kStackedScale, 0.0f, 0.0f);
        if (parentheses)
            StrokeBuiltinGlyph(kCloseParenthesis, 1, pen, tall, W, breaks, points, *yo, 1.0f, 0.0f, 0.0f);
        return;
    }
    if (shown)
        StrokeValueFraction(H, W, pen, yo, breaks, points, dual);
    *pen += 0.1f;
    const float tall = H * 8.0f / 3.0f;
    if (parentheses)
        StrokeBuiltinGlyph(kOpenParenthesis, 1, pen, tall, W, breaks, points, *yo - 0.4f, 1.0f, 0.0f, 0.0f);
    // Both rows start here, behind the opening parenthesis.
    const float x0 = *pen;
    const bool omitted = ZeroToleranceOmitted(display);
    // A missing delta still gets a row unless zero tolerances are to be left out.
    if (dim->HasUpperDelta() || !omitted)
    {
        String whole, numerator, denominator;
        ToleranceFractionRow(1, dual, 1, whole, numerator, denominator);
        float y = *yo + static_cast<float>(m_lineSpacing);
        StrokeFractionNumber(whole, numerator, denominator, H, W, pen, &y, breaks, points, dual,
                             kStackedScale);
    }
    // Keeps the end of the upper row before the pen goes back for the lower. The larger of the two
    // ends is used afterwards, so the closing parenthesis stands clear of both.
    const float xu = *pen;
    *pen = x0;
    if (dim->HasLowerDelta() || !omitted)
    {
        String whole, numerator, denominator;
        ToleranceFractionRow(0, dual, 1, whole, numerator, denominator);
        float y = *yo - 0.5f;
        StrokeFractionNumber(whole, numerator, denominator, H, W, pen, &y, breaks, points, dual,
                             kStackedScale);
    }
    *pen = std::max(*pen, xu);
    // Drawn only after the pen has been set to the end of the wider row.
    if (parentheses)
        StrokeBuiltinGlyph(kCloseParenthesis, 1, pen, tall, W, breaks, points, *yo - 0.4f, 1.0f, 0.0f, 0.0f);
}

// One tolerance for both directions, taken from the upper delta; the lower delta is not read for
// the number.
void PMITessDimFrame::StrokeEqualBilateral(float H, float W, float* pen, float* yo,
                                           varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                           int dual)
{
    const varnel60::Dimension* dim = Dim();
    if (!dim)
        return;
    const varnel60::DimensionDisplay* display = DimDisplay();
    const bool parentheses = Parentheses(display) == String("tolerance");
    const bool valued = HasValueToShow();
    // An absent upper delta is still shown as zero unless the display omits zero tolerances.
    const bool shown = dim->HasUpperDelta() || !ZeroToleranceOmitted(display);
    if (!FractionsOn())
    {
        // The decimal form is collected into one string and drawn in one go, with parentheses as
        // ordinary characters: 10 with 0.2 gives "10±0.2" or "10(±0.2)".
        String text = valued ? ValueText(dual) : String();
        if (shown)
        {
            if (parentheses)
                text += String("(");
            // The sign argument is 0 because the plus-minus sign stands for both directions.
            text += kPlusMinus + ToleranceText(1, dual, 0);
            if (parentheses)
                text += String(")");
        }
        StrokeString(1, pen, H, W, text, breaks, points, *yo, 1.0f, 0.0f, 0.0f);
        return;
    }
    if (valued)
        StrokeValueFraction(H, W, pen, yo, breaks, points, dual);
    if (!shown)
        return;
    // Parentheses of double height enclose the fraction, which an ordinary character would not do.
    const float tall = H * 2.0f;
    if (parentheses)
        StrokeBuiltinGlyph(kOpenParenthesis, 1, pen, tall, W, breaks, points, *yo - 0.5f, 1.0f, 0.0f, 0.0f);
    StrokeString(1, pen, H, W, kPlusMinus, breaks, points, *yo, 1.0f, 0.0f, 0.0f);
    String whole, numerator, denominator;
    ToleranceFractionRow(1, dual, 0, whole, numerator, denominator);
    StrokeFractionNumber(whole, numerator, denominator, H, W, pen, yo, breaks, points, dual, 1.0f);
    if (parentheses)
        StrokeBuiltinGlyph(kCloseParenthesis, 1, pen, tall, W, breaks, points, *yo - 0.5f, 1.0f, 0.0f, 0.0f);
}

// Draws value, tolerance and fit in the order the display asks for, then records the extent of the
// group in m_main. All numbers are primary and decimal: the dual argument is 0 throughout and the
// fraction settings are not consulted. The texts are prepared first, so the lambdas below only
// arrange and stroke them.
int PMITessDimFrame::StrokeLimitsAndFit(float* pen, float H, float W, varnel_api::Array<int>& breaks,
                                        varnel_api::Array<float>& points, float* yo)
{
    const varnel60::Dimension* dim = Dim();
    const varnel60::DimensionDisplay* display = DimDisplay();
    // Captures the pen pointer, so each call continues where the last piece ended.
    auto stroke = [&](const String& text)
    { StrokeString(1, pen, H, W, text, breaks, points, *yo, 1.0f, 0.0f, 0.0f); };
    if (!m_valuePrefix.IsEmpty())
    {
        stroke(m_valuePrefix);
        *pen += 0.4f;
    }
    if (m_diameter)
        StrokeBuiltinGlyph(92, 1, pen, H, W, breaks, points, *yo, 1.0f, 0.0f, 0.0f);

    const String value = ValueText(0);
    String fit;
    // The grade follows the deviation directly: "H" and "7" give "H7". Without a grade the
    // deviation stands alone.
    if (dim)
        fit = dim->HasGrade() ? dim->GetDeviation() + dim->GetGrade() : dim->GetDeviation();

    // How a tolerance setting is laid out: whether it shows limits or deltas, on one line or
    // stacked, which limit comes first, and whether there is a tolerance at all.
    struct Flags
    {
        const char* tolerance;
        bool limits, oneLine, lowerFirst, tolerancePart;
        float parenthesisHeight;
    };
    static const Flags kFlags[] = {
        {"+limit1", true, true, false, true, 1.0f},
        {"-limit1", true, true, true, true, 1.0f},
        {"+limit2", true, false, false, true, 4.0f / 3},
        {"-limit2", true, false, true, true, 4.0f / 3},
        {"equalBilateral", false, true, false, true, 1.0f},
        {"bilateral", false, false, false, true, 4.0f / 3},
    };
    // Used when the setting matches no row, also without a display. With no tolerance part only
    // value and fit are drawn.
    Flags flags = {"", false, false, false, false, 4.0f / 3};
    const String tolerance = display ? display->GetToleranceDisplay().ToString() : String();
    for (const Flags& row : kFlags)
        if (tolerance == String(row.tolerance))
            flags = row;
    const float parenthesisHeight = H * flags.parenthesisHeight;

    String upper, lower;
    if (flags.tolerancePart)
    {
        if (flags.limits)
        {
            upper = LimitText(1, 0);
            lower = LimitText(0, 0);
        }
        else if (dim && (dim->HasUpperDelta() || dim->HasLowerDelta()))
        {
            // Stacked deltas show their signs. The one-line form is the equal bilateral one, whose
            // plus-minus sign is put in front below.
            upper = ToleranceText(1, 0, flags.oneLine ? 0 : 1);
            lower = ToleranceText(0, 0, flags.oneLine ? 0 : 1);
        }
        if (tolerance == String("equalBilateral"))
            upper = kPlusMinus + upper;
    }

    const String order = display ? display->GetLimitFitOrder().ToString() : String();
    const String p = Parentheses(display);
    // At most one of these is true, as they compare one text with different names. An unknown or
    // empty setting makes all four false, which is not the same as "none" for the gaps below.
    const bool toleranceParens = p == String("tolerance"), valueLimitFit = p == String("valueLimitFit"),
               limitFit = p == String("limitFit"), none = p == String("none");

    // On one line the parentheses are characters of the text; around stacked rows they are glyphs
    // scaled to the height of the stack.
    auto tolerancePiece = [&]()
    {
        if (flags.oneLine)
        {
            String t = toleranceParens ? String("(") : String();
            // The lower limit leads here. Otherwise limits run from upper to lower, and equal
            // bilateral has only its upper text, which already starts with the plus-minus sign.
            if (flags.lowerFirst)
                t += lower + String("-") + upper;
            else if (flags.limits)
                t += upper + String("-") + lower;
            else
                t += upper;
            if (toleranceParens)
                t += String(")");
            stroke(t);
            return;
        }
        if (toleranceParens)
            StrokeBuiltinGlyph(kOpenParenthesis, 1, pen, parenthesisHeight, W, breaks, points, *yo, 1.0f,
                               0.0f, 0.0f);
        // The first text is the upper row, so a lower-first setting puts the lower limit on top.
        StrokeStackedTolerance(flags.lowerFirst ? lower : upper, flags.lowerFirst ? upper : lower, H, W, pen,
                               *yo - 0.2f, breaks, points, kStackedScale, 0.0f, 0.0f);
        if (toleranceParens)
            StrokeBuiltinGlyph(kCloseParenthesis, 1, pen, parenthesisHeight, W, breaks, points, *yo, 1.0f,
                               0.0f, 0.0f);
    };
    // For value 10 and fit H7 the result is "(10H7)" with valueLimitFit, "10(H7)" with limitFit
    // and "10H7" otherwise.
    auto valueAndFitPiece = [&]()
    {
        String t = valueLimitFit ? String("(") : String();
        t += value;
        if (limitFit)
            t += String("(");
        t += fit;
        if (valueLimitFit || limitFit)
            t += String(")");
        stroke(t);
    };

    if (order == String("valueToleranceLimitFit"))
    {
        // The tolerance stands between value and fit here, so valueLimitFit needs two pairs:
        // "(10)", the tolerance, then "(H7)". Without a tolerance part the first pair stays open
        // and the fit closes it, giving "(10H7)".
        String v = valueLimitFit ? String("(") + value : value;
        if (valueLimitFit && flags.tolerancePart)
            v += String(")");
        stroke(v);
        if (flags.tolerancePart)
        {
            // A gap is needed only where bare text meets bare text; parentheses on either side
            // already separate the pieces.
            if (flags.oneLine && !toleranceParens && !valueLimitFit)
                *pen += 0.35f;
            tolerancePiece();
            if (flags.oneLine && none)
                *pen += 0.35f;
        }
        // Opens a parenthesis only if the value closed its own or the fit has a pair to itself, so
        // that the pairs balance in both cases.
        String f = (valueLimitFit && flags.tolerancePart) || limitFit ? String("(") : String();
        f += fit;
        if (valueLimitFit || limitFit)
            f += String(")");
        stroke(f);
    }
    else if (order == String("toleranceValueLimitFit"))
    {
        if (flags.tolerancePart)
        {
            tolerancePiece();
            if (flags.oneLine && !valueLimitFit && !toleranceParens)
                *pen += 0.35f;
        }
        valueAndFitPiece();
    }
    else
    {
        // Any other order, including an empty one, puts value and fit first and the tolerance
        // last.
        valueAndFitPiece();
        if (flags.tolerancePart)
        {
            if (flags.oneLine && none)
                *pen += 0.35f;
            tolerancePiece();
        }
    }

    // The extent is set from the layout, not measured from the strokes. The right edge is the
    // final pen, so this has to come after all pieces.
    m_main.bottom = 0.3;
    // The top is raised for anything not marked as one line, which includes the default row
    // without a tolerance.
    m_main.top = flags.oneLine ? 1.3 : 2.1;
    m_main.left = 0.0;
    m_main.right = *pen;
    return 1;
}

// Draws the whole part, the fraction and then the unit. The pen is counted in full-size cells on
// entry and exit, whatever the scale, so scaled and unscaled pieces can follow one another.
void PMITessDimFrame::StrokeFractionNumber(const String& whole, const String& numerator,
                                           const String& denominator, float H, float W, float* pen, float* yo,
                                           varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                           int dual, float scale)
{
    auto strokeScaled = [&](const String& text)
    {
        // The pen is multiplied by the character width when points are made, so it is divided by
        // the scale first. Pen 3 at scale 2/3 becomes 4.5 cells of 2/3 width, which is the same
        // place; afterwards it is turned back.
        float p = *pen / scale;
        StrokeString(1, &p, H * scale, W * scale, text, breaks, points, *yo / scale, 1.0f, 0.0f, 0.0f);
        *pen = p * scale;
    };
    strokeScaled(whole);
    const varnel60::DimensionDisplay* display = DimDisplay();
    // Numerator and denominator shrink by the fraction size on top of the row's own scale: two
    // thirds in a two-thirds row gives 4/9.
    const float f = FractionSizeFactor(display), fs = f * scale;
    // The gap separates the whole part from the fraction, so a pure fraction does without it.
    if (!whole.IsEmpty())
        *pen += 0.3f;
    float p = *pen / fs;
    // The height offset goes in as the origin, which is added after scaling, so it is given in
    // full-size H and not in the reduced height.
    StrokeFraction(numerator, denominator, H * fs, W * fs, &p, 0.0f, breaks, points, f, 0.0f,
                   (*yo - 0.3f) * H);
    *pen = fs * p;
    // Without a denominator the text came from the decimal or manual path. A decimal text has had
    // its unit sign added already if it was wanted, and a second one would follow here.
    if (denominator.IsEmpty() || !display)
        return;
    String unit;
    // The angle format is tried first and its mark does not depend on the unit text flag; the
    // length signs do.
    if (!dual)
    {
        const String format = display->GetAngleFormat().ToString();
        if (format == String("degrees"))
            unit = String(u"\u00B0");
        else if (format == String("minutes"))
            unit = String("'");
        else if (format == String("seconds"))
            unit = String("\"");
        else if (display->HasUnitText() && display->GetUnitText())
        {
            const varnel60::ePreferredPartUnitsType units = display->GetUnits();
            unit = units == varnel60::ePreferredPartUnitsTypeInches        ? String("\"")
                   : units == varnel60::ePreferredPartUnitsTypeMillimetres ? String("mm")
                                                                           : String("m");
        }
    }
    else if (display->HasDualUnitText() && display->GetDualUnitText())
    {
        const String name = display->GetDualUnits();
        if (name == String("degrees"))
            unit = String(u"\u00B0");
        else if (name == String("feet") || name == String("minutes"))
            unit = String("'");
        else if (name == String("inches") || name == String("seconds"))
            unit = String("\"");
        else if (name == String("millimetres"))
            unit = String("mm");
        else
            unit = String("m");
    }
    // The unit takes the scale of the row, not that of the fraction.
    if (!unit.IsEmpty())
        strokeScaled(unit);
}

// Stacks the two texts and draws the bar between them as a line of two points. The pen ends
// slightly behind the bar.
void PMITessDimFrame::StrokeFraction(const String& numerator, const String& denominator, float H, float W,
                                     float* pen, float y, varnel_api::Array<int>& breaks,
                                     varnel_api::Array<float>& points, float sizeFactor, float originX,
                                     float originY)
{
    // No denominator means no fraction: the pen stays put and the caller's whole part stands
    // alone.
    if (denominator.IsEmpty() || denominator == String("0"))
        return;
    const float spacing = static_cast<float>(m_lineSpacing);
    const float half = spacing * 0.5f;
    // The bar starts where the texts start and ends at the pen that StrokeStackedTolerance leaves
    // behind, so it can only be drawn after them.
    const float x0 = *pen;
    StrokeStackedTolerance(numerator, denominator, H, W, pen, half - sizeFactor * spacing, breaks, points,
                           1.0f, originX, originY);
    // Stops before anything of the bar is appended, so breaks and points stay in step.
    if (!BreakFits(breaks, 2))
        return;
    // The list begins with 0, and each line then appends the index at which it ends.
    if (breaks.IsEmpty())
        breaks.Append(0);
    // Height of the bar in line spacings: 0.5 at full size, and 1/3 + 1/2, about 0.83, at two
    // thirds. The smaller text is raised with it through the offset given to
    // StrokeStackedTolerance.
    const float b = (1.0f - sizeFactor) * spacing + half;
    // Counts points, not floats: two points are added, while four numbers go into the array below.
    breaks.Append(LastBreak(breaks) + 2);
    points.Append(x0 * W + originX);
    points.Append((y + b) * H + originY);
    points.Append(*pen * W + originX);
    points.Append((y + b) * H + originY);
    *pen += 0.1f;
}

} // namespace rynadapter
