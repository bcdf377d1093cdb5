#pragma once
#include "pmi_tess/PMITessFrame.h"

namespace rynadapter
{

// The frame of a surface finish: the check mark (closed by a bar when material removal is required, with
// a circle in it when removal is prohibited), the all-around circle, the line over the right-hand texts,
// the value texts and the lay glyph. The tip of the mark is the origin; the frame hangs on its bottom
// centre.
class PMITessSfFrame : public PMITessFrame
{
public:
    PMITessSfFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display);
    // 0, nothing drawn, without a surface finish; else 1.
    int BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points) override;

    // The lay glyph and the value texts; sets the frame's size and gives the end of the line over the
    // right-hand texts in *lineEnd (text widths).
    void StrokeTexts(float* lineEnd, float height, float width, varnel_api::Array<int>& breaks,
                     varnel_api::Array<float>& points);
    // The mark with its line up to lineEnd, and the circles the finish asks for.
    void StrokeSymbol(float lineEnd, float height, float width, varnel_api::Array<int>& breaks,
                      varnel_api::Array<float>& points);
    // The lay's glyph of the symbol font at pen 0.7; the pen ends past it.
    void StrokeLay(const varnel60::eAnn3DSurfaceFinishLay& lay, float* pen, float height, float width,
                   varnel_api::Array<int>& breaks, varnel_api::Array<float>& points);
    // Where the text starts so that it ends 0.2 text widths before the right edge.
    void RightAlignedStart(const varnel_api::String& text, int font, float height, float width, float scale,
                           float rightEdge, float* start);
};

} // namespace rynadapter
