#pragma once
#include "pmi_tess/PMITessFrame.h"

namespace rynadapter
{

// The frame of a datum target: a circle split by a line, the target's diameter or size above it, the
// label and index below.
class PMITessDtFrame : public PMITessFrame
{
public:
    PMITessDtFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display);
    int BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points) override;
    int FitLeaders() override;

protected:
    friend struct PMITessDtFrameTestAccess;

    float m_radius = 0.0f;
};

} // namespace rynadapter
