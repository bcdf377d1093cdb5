// The process-wide settings of the dimension, feature control frame and line weld frames. They outlive
// requests: each export's PMI writer sets them anew, and an import sees what the last export left.
#include "pmi_tess/PMITessDimFrame.h"
#include "pmi_tess/PMITessFcfFrame.h"
#include "pmi_tess/PMITessLineWeldFrame.h"

namespace rynadapter
{

int PMITessDimFrame::s_clipAngularDimensions = 0;
int PMITessDimFrame::s_originPositionedByTerminator = 0;
int PMITessFcfFrame::s_drawVersion = 1;
int PMITessFcfFrame::s_removeAdditionalSpacing = 0;
int PMITessLineWeldFrame::s_drawVersion = 1;
int PMITessLineWeldFrame::s_flipBehaviour = 0;

void PMITessDimFrame::SetClipAngularDimensions(int on)
{
    s_clipAngularDimensions = on;
}
int PMITessDimFrame::GetClipAngularDimensions()
{
    return s_clipAngularDimensions;
}
void PMITessDimFrame::SetOriginPositionedByTerminator(int on)
{
    s_originPositionedByTerminator = on;
}
int PMITessDimFrame::GetOriginPositionedByTerminator()
{
    return s_originPositionedByTerminator;
}

void PMITessFcfFrame::SetDrawVersion(int version)
{
    s_drawVersion = version;
}
int PMITessFcfFrame::GetDrawVersion()
{
    return s_drawVersion;
}
void PMITessFcfFrame::SetRemoveAdditionalSpacing(int on)
{
    s_removeAdditionalSpacing = on;
}
int PMITessFcfFrame::GetRemoveAdditionalSpacing()
{
    return s_removeAdditionalSpacing;
}

void PMITessLineWeldFrame::SetDrawVersion(int version)
{
    s_drawVersion = version;
    if (version >= 2)
        s_flipBehaviour = 2;
}
int PMITessLineWeldFrame::GetDrawVersion()
{
    return s_drawVersion;
}
void PMITessLineWeldFrame::SetFlipBehaviour(int behaviour)
{
    s_flipBehaviour = behaviour;
}
int PMITessLineWeldFrame::GetFlipBehaviour()
{
    return s_flipBehaviour;
}

} // namespace rynadapter
