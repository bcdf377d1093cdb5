#include "pmi_tess/PMITessFcfFrame.h"

namespace rynadapter
{

PMITessFcfFrame::PMITessFcfFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display,
                                 varnel60::GDE* composite, int compositeIndex)
    : PMITessFrame(annotation, display)
{
    if (composite)
    {
        m_compositeCount = static_cast<int>(composite->NumberOfGdeInstanceURIs());
        m_compositeIndex = compositeIndex;
    }
    // TODO(feature control frame): Unset when texts stand before the frame.
    m_ownAnchor = varnel60::eAnn3DOriginAnchorEnumMiddleLeft;
}

// TODO(feature control frame): rows, compartments and outline come later; until then nothing is drawn.
int PMITessFcfFrame::BuildStrokes(varnel_api::Array<int>&, varnel_api::Array<float>&)
{
    return 1;
}

} // namespace rynadapter
