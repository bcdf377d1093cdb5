#pragma once
#include "pmi_tess/PMITessFrame.h"

namespace rynadapter
{

// The frame of a datum feature symbol: the label in a box centred on the origin, which its leader meets.
class PMITessDfsFrame : public PMITessFrame
{
public:
    PMITessDfsFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display);
    int BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points) override;
    int PlaceStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points,
                     varnel_api::Array<float>& z) override;
    int FitLeaders() override;

protected:
    friend struct PMITessDfsFrameTestAccess;

    // The box's width in model units, and its full height for a leader from above or below.
    float m_boxSize = 0.0f;
    // The box centre: the origin of the frame, in model x and y once placed.
    double m_centreX = 0.0;
    double m_centreY = 0.0;
    // Whether the leader still has to be attached to the box.
    int m_fitLeader = 1;
};

} // namespace rynadapter
