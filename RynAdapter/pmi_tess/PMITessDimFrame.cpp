#include "pmi_tess/PMITessDimFrame.h"

namespace rynadapter
{

PMITessDimFrame::PMITessDimFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display)
    : PMITessFrame(annotation, display)
{
    m_ownAnchor = varnel60::eAnn3DOriginAnchorEnumUnset;
    m_leaderMode = 2;
}

// TODO(dimension frame): the value, tolerance and text layout comes later; until then nothing is drawn.
int PMITessDimFrame::BuildStrokes(varnel_api::Array<int>&, varnel_api::Array<float>&)
{
    return 1;
}

} // namespace rynadapter
