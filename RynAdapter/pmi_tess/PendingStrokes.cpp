// Drawing of a later piece: the special characters and symbols.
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

} // namespace rynadapter
