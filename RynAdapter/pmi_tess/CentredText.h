#pragma once
#include "pmi_tess/PMITessFrame.h"

namespace rynadapter
{

// The pen advance of the text in font 1, in cells, drawn into scratch arrays.
inline float MeasureText(PMITessFrame& frame, const varnel_api::String& text, float yOffset)
{
    varnel_api::Array<int> breaks{0};
    varnel_api::Array<float> points;
    float pen = 0.0f;
    frame.StrokeString(1, &pen, 1.0f, 1.0f, text, breaks, points, yOffset, 1.0f, 0.0f, 0.0f);
    return pen;
}

// The text in font 1 centred on x = 0; returns its advance.
inline float StrokeCentredText(PMITessFrame& frame, const varnel_api::String& text, float height, float width,
                               float yOffset, varnel_api::Array<int>& breaks,
                               varnel_api::Array<float>& points)
{
    const float length = MeasureText(frame, text, yOffset);
    float pen = -length / 2;
    frame.StrokeString(1, &pen, height, width, text, breaks, points, yOffset, 1.0f, 0.0f, 0.0f);
    return length;
}

} // namespace rynadapter
