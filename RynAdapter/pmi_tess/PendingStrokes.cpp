// Drawing of later pieces: the special characters and symbols, and the leaders' terminators.
#include "pmi_tess/PMITessFrame.h"

namespace rynadapter
{

// TODO(special characters): the Latin-1 and Unicode specials draw nothing yet; the fonts take them.
int PMITessFrame::StrokeLatinSpecial(char16_t, float*, float, float, varnel_api::Array<int>&,
                                     varnel_api::Array<float>&, float, float, float, float)
{
    return 0;
}

int PMITessFrame::StrokeUnicodeSpecial(char16_t, float*, float, float, varnel_api::Array<int>&,
                                       varnel_api::Array<float>&, float, float, float, float)
{
    return 0;
}

// TODO(leaders): the terminators are not drawn yet; leaders keep their points.
void PMITessFrame::DrawTerminators() {}

} // namespace rynadapter
