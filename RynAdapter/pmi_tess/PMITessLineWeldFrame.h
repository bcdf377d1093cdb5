#pragma once
#include "pmi_tess/PMITessFrame.h"

namespace rynadapter
{

// The frame of a line weld. The welding symbol is flipped, extending to the left of the arrow end, when
// the text origin lies against the display plane's x axis as seen from the first leader's terminator.
class PMITessLineWeldFrame : public PMITessFrame
{
public:
    PMITessLineWeldFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display);
    int BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points) override;

    bool IsFlipped() const { return m_flipped; }

    // Process-wide; a version of 2 or more also sets the flip behaviour to 2 ("inOrder").
    static void SetDrawVersion(int version);
    static int GetDrawVersion();
    // Process-wide: 0 mirrorY, 1 shiftX, 2 inOrder.
    static void SetFlipBehaviour(int behaviour);
    static int GetFlipBehaviour();

private:
    bool m_flipped = false;
    static int s_drawVersion;
    static int s_flipBehaviour;
};

} // namespace rynadapter
