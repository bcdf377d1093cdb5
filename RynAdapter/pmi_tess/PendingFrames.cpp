#include "pmi_tess/PendingFrames.h"

namespace rynadapter
{

// TODO(frames): each of these frames draws nothing until its own drawing comes.
#define PENDING_FRAME(Class, Anchor)                                                                         \
    Class::Class(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display)                            \
        : PMITessFrame(annotation, display)                                                                  \
    {                                                                                                        \
        m_ownAnchor = varnel60::eAnn3DOriginAnchorEnum##Anchor;                                              \
    }                                                                                                        \
    int Class::BuildStrokes(varnel_api::Array<int>&, varnel_api::Array<float>&)                              \
    {                                                                                                        \
        return 1;                                                                                            \
    }
#include "pmi_tess/PendingFrames.def"
#undef PENDING_FRAME

} // namespace rynadapter
