#pragma once
#include "pmi_tess/PMITessFrame.h"

namespace rynadapter
{

// The frame of every annotation class without one of its own. It draws the texts of material, part and
// process specifications, the attribute names and references of attribute and bundle dressing notes on
// one line, and adds the circle of a circle centre to the display; other classes draw nothing.
class PMITessGenericFrame : public PMITessFrame
{
public:
    PMITessGenericFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display);
    // 1, or 0 for a circle centre without a diameter.
    int BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points) override;
    // Strokes the runs as BuildStrokes does: from x = 0.2 text widths, the first line hanging below the
    // origin. Always 1.
    int StrokeItems(const TextItems& items, varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                    double* widestLine, int* lineCount);

private:
    int BuildCircle(const varnel60::CircleCentre& centre);
};

} // namespace rynadapter
