#pragma once
#include "pmi_tess/PMITessFrame.h"

namespace rynadapter
{

// The frame of a line weld: a reference line from the arrow end with the weld symbols, their supplementary
// and finish symbols and size texts of the arrow side and the other side below and above it, the origin
// marks and the tail. The welding symbol is flipped, extending to the left of the arrow end, when the text
// origin lies against the display plane's x axis as seen from the first leader's terminator.
//
// Layout units: pens are floats in text widths, rows in text heights. A side's drawer takes a mirror flag
// (1: the side lies below the line and is drawn downwards), the pen x and pen y by address, and moves
// the pens past what it drew.
class PMITessLineWeldFrame : public PMITessFrame
{
public:
    PMITessLineWeldFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display);
    int BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points) override;

    bool IsFlipped() const { return m_flipped; }
    bool IsArrowSideAboveLine() const { return m_arrowSideAboveLine; }
    bool HasIdentificationLine() const { return m_identificationLine; }
    bool IsIdentificationBelowReference() const { return m_identificationBelowReference; }

    // Process-wide; a version of 2 or more also sets the flip behaviour to 2 ("inOrder").
    static void SetDrawVersion(int version);
    static int GetDrawVersion();
    // Process-wide: 0 mirrorY, 1 shiftX, 2 inOrder.
    static void SetFlipBehaviour(int behaviour);
    static int GetFlipBehaviour();

    // One stroke of count / 2 points (x, y pairs relative to the pen, in units of the smaller cell size;
    // y negated when mirror is nonzero) at (penX, penY) cells. A count of 0 still adds an empty stroke.
    static void AppendShape(int count, const float* outline, int mirror, float penX, float cellHeight,
                            float cellWidth, float scale, float penY, varnel_api::Array<int>& breaks,
                            varnel_api::Array<float>& points);

    // ---- Reference line, origin marks, tail and texts
    // The line from the origin to `length` (negative: leftwards) at row y; in draw version 3 also the
    // dashed identification line beside it.
    void DrawReferenceLine(float length, float height, float width, float y, varnel_api::Array<int>& breaks,
                           varnel_api::Array<float>& points);
    // The tail at the line's end with the process text and its reference-sign box; widens the frame. Nothing
    // without a process text.
    void DrawTail(float length, float height, float width, float y, varnel_api::Array<int>& breaks,
                  varnel_api::Array<float>& points);
    static void DrawBox(float left, float right, float top, float bottom, float height, float width,
                        varnel_api::Array<int>& breaks, varnel_api::Array<float>& points);
    static void DrawAllAround(float height, float width, varnel_api::Array<int>& breaks,
                              varnel_api::Array<float>& points);
    static void DrawFieldWeldFlag(float height, float width, varnel_api::Array<int>& breaks,
                                  varnel_api::Array<float>& points, varnel60::eAnn3DFieldWeldDirectionEnum direction);
    void StrokeWeldText(const varnel_api::String& text, float* penX, float height, float width, float scale,
                        float yOffset, varnel_api::Array<int>& breaks, varnel_api::Array<float>& points);
    // Centred on pen x, a degree sign added when missing.
    void DrawGrooveAngle(const varnel_api::String& angle, int mirror, const float* penX, float height, float width,
                         float scale, float* penY, varnel_api::Array<int>& breaks, varnel_api::Array<float>& points);
    // Height, width and pens in the gap text's own units.
    void DrawGrooveGap(const varnel_api::String& gap, int mirror, const float* penX, float height, float width,
                       float scale, float* penY, varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                       varnel60::eAnn3DGrooveGapTextStyleEnum style);

    // ---- Supplementary, finish and compound symbols
    void DrawSupplementalSymbol(varnel60::eAnn3DLineWeldSupplementalSymbol symbol, int mirror, const float* penX,
                                float height, float width, float scale, float* penY,
                                varnel_api::Array<int>& breaks, varnel_api::Array<float>& points);
    // Turned 45 degrees to lie along a fillet's slanted side; resetPenY starts from the line.
    void DrawTiltedSupplementalSymbol(varnel60::eAnn3DLineWeldSupplementalSymbol symbol, int mirror, float* penX,
                                      float height, float width, float scale, float* penY,
                                      varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                                      int resetPenY);
    void DrawFinishSymbol(varnel60::eAnn3DLineWeldFinishSymbol symbol, int mirror, const float* penX, float height,
                          float width, float scale, float* penY, varnel_api::Array<int>& breaks,
                          varnel_api::Array<float>& points);
    void DrawCompoundSymbol(varnel60::eAnn3DLineWeldSymbol symbol, int mirror, float* penX, float height,
                            float width, float scale, float* penY, varnel_api::Array<int>& breaks,
                            varnel_api::Array<float>& points);

    // ---- Weld symbols
    void DrawWeldSymbol(varnel60::eAnn3DLineWeldSymbol symbol, int mirror, float* penX, float cellHeight,
                        float cellWidth, float scale, float* penY, varnel_api::Array<int>& breaks,
                        varnel_api::Array<float>& points);

    double GetFrameWidth() const { return m_frameWidth; }
    double GetFrameHeight() const { return m_frameHeight; }
    varnel60::eAnn3DOriginAnchorEnum GetOwnAnchor() const { return m_ownAnchor; }

private:
    // The flip behaviours that lay a flipped frame out leftwards instead of mirroring it.
    bool LaysOutLeftwards() const { return m_flipped && s_flipBehaviour != 0; }
    // The pen after stroking the text from `pen` into scratch arrays.
    float MeasureText(const varnel_api::String& text, float pen, float height, float width, float yOffset,
                      float scale);

    bool m_flipped = false;
    bool m_arrowSideAboveLine = false;
    bool m_identificationLine = false;
    bool m_identificationBelowReference = false;
    double m_identificationOffset = 0.2;
    double m_identificationDashLength = 0.75;
    static int s_drawVersion;
    static int s_flipBehaviour;
};

} // namespace rynadapter
