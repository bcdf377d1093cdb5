#pragma once
#include "pmi_tess/PMITessFrame.h"

namespace rynadapter
{

// The frame of a feature control frame, alone or as a member of a composite.
class PMITessFcfFrame : public PMITessFrame
{
public:
    PMITessFcfFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display, varnel60::GDE* composite,
                    int compositeIndex);
    int BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points) override;

    // Process-wide: 2 = draw version 2; any other value is draw version 1.
    static void SetDrawVersion(int version);
    static int GetDrawVersion();
    // Process-wide: 1 = the extra pen steps between compartment items are skipped.
    static void SetRemoveAdditionalSpacing(int on);
    static int GetRemoveAdditionalSpacing();

private:
    static int s_drawVersion;
    static int s_removeAdditionalSpacing;
};

} // namespace rynadapter
