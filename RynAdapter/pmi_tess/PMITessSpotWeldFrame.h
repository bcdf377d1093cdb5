#pragma once
#include "pmi_tess/PMITessFrame.h"

namespace rynadapter
{

// The frame of a spot weld: the diameter below the reference line, the weld's circle hanging from the
// line right of it, the line, and with a process text the tail and the text beside it, centred on the
// line. The left end of the line is the origin.
class PMITessSpotWeldFrame : public PMITessFrame
{
public:
    PMITessSpotWeldFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display);
    // Always 0.
    int BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points) override;
    int PlaceStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                     varnel_api::Array<float>& z) override;

    // From (0, y) to (xEnd, y), in text widths and heights.
    void StrokeReferenceLine(float xEnd, float height, float width, float y, varnel_api::Array<int>& breaks,
                             varnel_api::Array<float>& points);
    // The tail at xEnd and the process text after it; widens the box to what they take.
    void StrokeTailAndProcessText(float xEnd, float height, float width, float y,
                                  varnel_api::Array<int>& breaks, varnel_api::Array<float>& points);

protected:
    friend struct PMITessSpotWeldFrameTestAccess;

    // The box drawn, in text heights (top, bottom) and text widths (right).
    float m_top = 0.0f;
    float m_bottom = 0.0f;
    float m_right = 0.0f;
};

} // namespace rynadapter
