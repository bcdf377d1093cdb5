// Drawing of later pieces: the leaders' terminators.
#include "pmi_tess/PMITessFrame.h"

namespace rynadapter
{

// TODO(leaders): the terminators are not drawn yet; leaders keep their points.
void PMITessFrame::DrawTerminators() {}

} // namespace rynadapter
