#include "pmi_tess/PMITessLineWeldFrame.h"

namespace rynadapter
{

PMITessLineWeldFrame::PMITessLineWeldFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display)
    : PMITessFrame(annotation, display)
{
    varnel60::Ann3DLeader* leader =
        display && display->NumberOfLeaders() > 0 ? display->GetLeader(0) : nullptr;
    if (leader && leader->HasTerminator())
    {
        varnel_api::Vector terminator = leader->GetTerminator();
        varnel_api::Vector xAxis(0, 0, 0);
        if (const varnel60::SurfacePosition* plane = display->GetDisplayPlane())
            xAxis = plane->GetXAxis();
        varnel_api::Vector origin = display->GetTextOrigin();
        varnel_api::Vector along = (origin + xAxis) - origin;
        varnel_api::Vector fromTerminator = origin - terminator;
        float sum = 0.0f;
        for (int i = 0; i < 3; ++i)
            sum = static_cast<float>(static_cast<double>(fromTerminator[i]) * along[i] + sum);
        m_flipped = sum < 0.0f;
    }
    m_ownAnchor =
        m_flipped ? varnel60::eAnn3DOriginAnchorEnumMiddleRight : varnel60::eAnn3DOriginAnchorEnumMiddleLeft;
}

// TODO(line weld frame): the welding symbol comes later; until then nothing is drawn.
int PMITessLineWeldFrame::BuildStrokes(varnel_api::Array<int>&, varnel_api::Array<float>&)
{
    return 1;
}

} // namespace rynadapter
