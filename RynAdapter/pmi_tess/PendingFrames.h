/*
 * Declares one PMITessFrame subclass with its own BuildStrokes for each PENDING_FRAME line of
 * PendingFrames.def, by defining that macro around the include.
 */
#pragma once
#include "pmi_tess/PMITessFrame.h"

namespace rynadapter
{

// Anchor is unused here, but the list is expanded again where the constructors are defined, so
// both macros must take the same two parameters.
#define PENDING_FRAME(Class, Anchor)                                                                         \
    class Class : public PMITessFrame                                                                        \
    {                                                                                                        \
    public:                                                                                                  \
        Class(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display);                              \
        int BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points) override;         \
    };
#include "pmi_tess/PendingFrames.def"
#undef PENDING_FRAME

} // namespace rynadapter
