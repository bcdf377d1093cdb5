#include "pmi_tess/PMITessFrame.h"

namespace rynadapter
{

void PMITessFrame::SetFontsPath(const varnel_api::String& directory)
{
    s_fontsPath = directory;
}

const varnel_api::String& PMITessFrame::GetFontsPath()
{
    return s_fontsPath;
}

} // namespace rynadapter
