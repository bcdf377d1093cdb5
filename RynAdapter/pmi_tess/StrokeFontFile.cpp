// Characters from the CJK stroke-font file "WenxPMIFonts.bin".
#include "pmi_tess/PMITessFrame.h"

namespace rynadapter
{

// TODO(stroke-font file): loading the file's code-page fonts comes with the code tables; until then no
// character is drawn from it.
int PMITessFrame::StrokeFontFileGlyph(int, char16_t, int, float*, float, float, varnel_api::Array<int>&,
                                      varnel_api::Array<float>&, float, float, float, float)
{
    return 0;
}

} // namespace rynadapter
