#pragma once
#include <initializer_list>

#include "pmi_tess/StrokeChecks.h"

namespace rynadapter::test
{

// A drawing made step by step from the stroke engine's primitives, at text height and width 1, to hold
// a frame's drawing against: texts and glyphs at the pen, pen steps, letters in circles, polylines.
class ReferenceDrawing
{
public:
    ReferenceDrawing() : frame(&display)
    {
        display.SetTextHeight(1.0);
        frame.ReadTextMetrics(&display);
    }

    ReferenceDrawing& Text(const char16_t* text, float y)
    {
        frame.StrokeString(1, &pen, 1.0f, 1.0f, varnel_api::String(text), breaks, points, y, 1.0f, 0.0f,
                           0.0f);
        return *this;
    }
    ReferenceDrawing& Glyph(int glyph, int font, float y, float scale = 1.0f)
    {
        frame.StrokeBuiltinGlyph(glyph, font, &pen, 1.0f, 1.0f, breaks, points, y, scale, 0.0f, 0.0f);
        return *this;
    }
    ReferenceDrawing& Step(float by)
    {
        pen += by;
        return *this;
    }
    // A font 9 letter in the 13-point circle, `gap` after the pen.
    ReferenceDrawing& Circled(int glyph, float y, float gap = 0.5f)
    {
        pen += gap;
        static const float circle[13][2] = {
            {25, 43}, {13, 43}, {1, 37},  {-5, 25}, {-5, 13}, {1, 1},   {13, -5},
            {25, -5}, {37, 1},  {43, 13}, {43, 25}, {37, 37}, {25, 43},
        };
        breaks.Append(breaks[breaks.Count() - 1] + 13);
        for (const auto& p : circle)
        {
            points.Append(pen + p[0] / 44.0f);
            points.Append(y + p[1] / 44.0f);
        }
        pen += 0.2f;
        return Glyph(glyph, 9, y + 0.25f, 0.7f);
    }
    ReferenceDrawing& Line(std::initializer_list<float> xy)
    {
        breaks.Append(breaks[breaks.Count() - 1] + static_cast<int>(xy.size() / 2));
        for (float v : xy)
            points.Append(v);
        return *this;
    }
    // The vertical separator of the stroke engine (mode 0: at pen + 0.5, pen + 1).
    ReferenceDrawing& Separator(float height, float bottom, int mode = 0)
    {
        frame.StrokeSeparator(&pen, 1.0f, 1.0f, height, bottom, mode, breaks, points);
        return *this;
    }

    varnel60::Ann3DDisplay display;
    ProbeFrame frame;
    varnel_api::Array<int> breaks{0};
    varnel_api::Array<float> points;
    float pen = 0.0f;
};

} // namespace rynadapter::test
