#pragma once
#include "pmi_tess/PMITessFrame.h"

namespace rynadapter
{

// The frame of a dimension. Its own anchor is Unset and its leaders carry a terminator at both ends.
class PMITessDimFrame : public PMITessFrame
{
public:
    PMITessDimFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display);
    int BuildStrokes(varnel_api::Array<int>& breaks, varnel_api::Array<float>& points) override;

    // Process-wide: 1 = angular dimensions have their leaders fitted like the others.
    static void SetClipAngularDimensions(int on);
    static int GetClipAngularDimensions();
    // Process-wide: 1 = the origin symbol is placed from the leaders' terminator points.
    static void SetOriginPositionedByTerminator(int on);
    static int GetOriginPositionedByTerminator();

private:
    static int s_clipAngularDimensions;
    static int s_originPositionedByTerminator;
};

} // namespace rynadapter
