#pragma once
#include "pmi_tess/PMITessFrame.h"

namespace rynadapter
{

// The frame of a fit designation: the nominal size, the hole fit, the shaft fit, their deviations or limits
// and the clearance, on one line or with the hole fit stacked over the shaft fit.
class PMITessFitDesignationFrame : public PMITessFrame
{
public:
    PMITessFitDesignationFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display);
    int BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points) override;
    int PlaceStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                     varnel_api::Array<float>& z) override;
    int FitLeaders() override;

    // Which fit StrokeFit draws.
    enum FitKind
    {
        Hole = 1,
        Shaft = 2,
        PitchDiameter = 3
    };
    // A value or limit (asValue) or a deviation, signed or as its absolute value, with the display's
    // precision and zero flags.
    void FormatFitNumber(double value, varnel_api::String& out, int asValue, int isSigned) const;
    // The nominal value, in metres, in the display's units.
    void FormatNominalValue(double metres, int asValue, varnel_api::String& out, int isSigned) const;

protected:
    friend struct PMITessFitDesignationFrameTestAccess;

    int BuildSingleLine(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points);
    int BuildStacked(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points);
    int StrokeNominalValue(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points, float* pen,
                           float y);
    // Returns 0, drawing nothing, for a fit that the designation does not have (only the pitch diameter
    // fit can be missing).
    int StrokeFitOfKind(FitKind kind, varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                        float* pen, float y);
    int StrokeFit(const varnel_api::String& fit, double upper, double lower, float* pen, float y,
                  varnel_api::Array<int>& breaks, varnel_api::Array<float>& points, FitKind kind);
    int StrokeFitTolerance(double upper, double lower, float* pen, float y, varnel_api::Array<int>& breaks,
                           varnel_api::Array<float>& points);
    bool StrokeClearance(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points, float* pen,
                         float y);
    // A glyph of font 1 at the base line y.
    void StrokeGlyph(int glyph, float* pen, float y, varnel_api::Array<int>& breaks,
                     varnel_api::Array<float>& points);
    // A parenthesis of the given height, its foot on the base line y.
    void StrokeParenthesis(int glyph, float height, float* pen, float y, varnel_api::Array<int>& breaks,
                           varnel_api::Array<float>& points);
    // Metres in the display's units (inches, millimetres, feet; any other unit leaves the number).
    double InDisplayUnits(double metres) const;

    const varnel60::FitDesignation* Fit() const;
    const varnel60::FitDesignationDisplay* Display() const;

    double m_boxLeft = 0.0;
    double m_boxRight = 0.0;
    double m_boxTop = 0.0;
    double m_boxBottom = 0.0;
    // Cleared once a tolerance is drawn in two lines: the layouts then grow taller.
    int m_singleLineTolerance = 1;
};

} // namespace rynadapter
