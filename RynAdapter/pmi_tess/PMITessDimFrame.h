#pragma once
#include "pmi_tess/PMITessFrame.h"

namespace rynadapter
{

// The frame of a dimension: an optional radius prefix or diameter sign, the value with its tolerance,
// limits or fit, the free texts around it, a dual value, the curve-length arc, the origin symbol and the
// frame around the text. Its own anchor is Unset and its leaders carry a terminator at both ends until
// fitting splits them. Layout units: x in text widths, y in text heights, the value's baseline at 0.
//
// The constructor already changes the document: "TextFrame" user data of the annotation becomes an
// outline of the display and is removed.
class PMITessDimFrame : public PMITessFrame
{
public:
    PMITessDimFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display);
    // 0 when the text is framed (outline, text box or inspection frame), else 1.
    int BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points) override;
    int PlaceStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                     varnel_api::Array<float>& z) override;
    int FitLeaders() override;

    // Process-wide: 1 = angular dimensions have their leaders fitted like the others.
    static void SetClipAngularDimensions(int on);
    static int GetClipAngularDimensions();
    // Process-wide: 1 = the origin symbol is placed from the leaders' terminator points.
    static void SetOriginPositionedByTerminator(int on);
    static int GetOriginPositionedByTerminator();

    // ---- Number texts. Lengths come in metres, angles in radians. `isValue` 1 takes the dimension's
    // precision and zero rules, 0 the tolerance's; `sign` 1 gives a tolerance "+" (or " " for zero). With a
    // numerator out the number is split into a whole part (appended to out) and a numerator over
    // `denominator`. The decimal routines set out, the others append to it.
    // The value, value plus a delta, or a delta alone, with their common denominator when fractions are on.
    void FormatDimensionNumber(int withValue, int withUpper, int withLower, varnel_api::String& out,
                               varnel_api::String* numeratorOut, varnel_api::String* denominatorOut, int dual,
                               int sign);
    void FormatLength(double metres, int isValue, varnel_api::String& out, int dual, int sign,
                      int denominator, varnel_api::String* numeratorOut);
    void FormatAngle(double radians, int isValue, varnel_api::String& out, int dual, int sign,
                     int denominator, varnel_api::String* numeratorOut);
    void FormatDecimalDegrees(double degrees, int isValue, varnel_api::String& out, int dual, int sign,
                              int denominator, varnel_api::String* numeratorOut);
    void FormatDegreesMinutes(double degrees, int isValue, varnel_api::String& out, int dual, int sign,
                              int denominator, varnel_api::String* numeratorOut, int trailingZero);
    void FormatDegreesMinutesSeconds(double degrees, int isValue, varnel_api::String& out, int dual, int sign,
                                     int denominator, varnel_api::String* numeratorOut, int trailingZero);
    void FormatValueNumber(double v, varnel_api::String& out, int dual);
    void FormatToleranceNumber(double v, varnel_api::String& out, int dual, int sign);
    static void FormatValueFraction(double v, int denominator, varnel_api::String& out,
                                    varnel_api::String* numeratorOut);
    static void FormatToleranceFraction(double v, int denominator, varnel_api::String& out,
                                        varnel_api::String* numeratorOut, int sign);
    // The unit name the length is shown in ("inches", "millimetres", "feet", ... or empty).
    varnel_api::String LengthUnitName(int dual) const;

    // ---- Value and tolerance layout. H and W are the stroke sizes; pens and offsets in layout units.
    // The height of the number group before it is drawn; *gap gets the offset down to a dual value.
    double ValueTextHeight(const varnel60::Ann3DDisplay* display, double* gap) const;
    // The number group as the tolerance display asks, in reference parentheses when asked; *height and
    // *bottom get the group's height and its bottom offset.
    void StrokeValueAndTolerance(float H, float W, float* pen, float* yo, float* bottom, float* height,
                                 varnel_api::Array<int>& breaks, varnel_api::Array<float>& points, int dual);
    void StrokeValueOnly(float H, float W, float* pen, float* yo, varnel_api::Array<int>& breaks,
                         varnel_api::Array<float>& points, int dual);
    void StrokeBilateral(float H, float W, float* pen, float* yo, varnel_api::Array<int>& breaks,
                         varnel_api::Array<float>& points, int dual);
    void StrokeEqualBilateral(float H, float W, float* pen, float* yo, varnel_api::Array<int>& breaks,
                              varnel_api::Array<float>& points, int dual);
    void StrokeLimitsInLine(int upperFirst, float H, float W, float* pen, float* yo,
                            varnel_api::Array<int>& breaks, varnel_api::Array<float>& points, int dual);
    void StrokeStackedLimits(int upperOnTop, float H, float W, float* pen, float* yo,
                             varnel_api::Array<int>& breaks, varnel_api::Array<float>& points, int dual);
    // The Limits style: value, tolerance or limits, and fit in the display's order. Sets the main box.
    int StrokeLimitsAndFit(float* pen, float H, float W, varnel_api::Array<int>& breaks,
                           varnel_api::Array<float>& points, float* yo);
    // A whole part, then the fraction at the display's fraction size, then the unit's sign.
    void StrokeFractionNumber(const varnel_api::String& whole, const varnel_api::String& numerator,
                              const varnel_api::String& denominator, float H, float W, float* pen, float* yo,
                              varnel_api::Array<int>& breaks, varnel_api::Array<float>& points, int dual,
                              float scale);
    // Numerator over denominator with the bar between; nothing for a denominator "0" or empty.
    void StrokeFraction(const varnel_api::String& numerator, const varnel_api::String& denominator, float H,
                        float W, float* pen, float y, varnel_api::Array<int>& breaks,
                        varnel_api::Array<float>& points, float sizeFactor, float originX, float originY);

    // ---- Frame parts
    void PlaceTextsAroundValue(float pen, float H, float W, varnel_api::Array<int>& breaks,
                               varnel_api::Array<float>& points, float yo);
    void PlaceDualTextsAroundValue(float pen, float H, float W, varnel_api::Array<int>& breaks,
                                   varnel_api::Array<float>& points, float yo);
    void StrokeTextBoxFrame(float H, float W, varnel_api::Array<int>& breaks,
                            varnel_api::Array<float>& points);
    // The rounded-end frame of an inspection dimension: one stroke of 39 points.
    void StrokeInspectionFrame(float H, float W, varnel_api::Array<int>& breaks,
                               varnel_api::Array<float>& points);
    // Five points of an arc over the value of a curve length; *valueHeight grows to take it in.
    void StrokeArcLengthSymbol(float left, float right, float base, float* valueHeight, float H, float W,
                               varnel_api::Array<int>& breaks, varnel_api::Array<float>& points, float scale,
                               float originX, float originY);
    // The "0" that marks the dimension's origin end.
    void StrokeOriginSymbol(float H, float W, float x, float yo, varnel_api::Array<int>& breaks,
                            varnel_api::Array<float>& points);

protected:
    friend struct PMITessDimFrameTestAccess;

    struct Box
    {
        double left = 0.0;
        double right = 0.0;
        double top = 0.0;
        double bottom = 0.0;
    };

    TextItems m_above;
    TextItems m_below;
    TextItems m_before;
    TextItems m_after;
    TextItems m_dualAbove;
    TextItems m_dualBelow;
    TextItems m_dualBefore;
    TextItems m_dualAfter;
    // "R", "CR", "SR", "S" or empty, stroked before the value.
    varnel_api::String m_valuePrefix;
    int m_diameter = 0;
    int m_inspection = 0;
    Box m_main;
    Box m_dual;

private:
    const varnel60::Dimension* Dim() const;
    const varnel60::DimensionDisplay* DimDisplay() const;
    bool FractionsOn() const;
    bool HasDual() const;
    bool Framed() const;
    void ConvertUserData();
    void CollectDimensionTexts();
    // FormatAngle for an angular dimension, FormatLength for the others.
    void FormatNumberByType(double v, int isValue, varnel_api::String& out, int dual, int sign,
                            int denominator, varnel_api::String* numeratorOut);
    // The texts the layout strokes (decimal; see FormatDimensionNumber for fractions).
    varnel_api::String ValueText(int dual);
    varnel_api::String LimitText(int upper, int dual);
    varnel_api::String ToleranceText(int upper, int dual, int sign);
    // Whether the dimension has a value or a manual text to show.
    bool HasValueToShow() const;
    // The value as a whole part and a fraction.
    void StrokeValueFraction(float H, float W, float* pen, float* yo, varnel_api::Array<int>& breaks,
                             varnel_api::Array<float>& points, int dual);
    // One row of a tolerance in fractions: whole and numerator, the denominator as text.
    void ToleranceFractionRow(int upper, int dual, int sign, varnel_api::String& whole,
                              varnel_api::String& numerator, varnel_api::String& denominator);
    void PlaceTexts(Box& box, const TextItems& above, const TextItems& below, const TextItems& before,
                    const TextItems& after, float pen, float aroundPen, float H, float W,
                    varnel_api::Array<int>& breaks, varnel_api::Array<float>& points, float yo, bool dual);

    static int s_clipAngularDimensions;
    static int s_originPositionedByTerminator;
};

} // namespace rynadapter
