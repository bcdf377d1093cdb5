// Steps of the PMI export that later work fills in. Each is an empty successful step until then.
#include "pmi_writer/RYNPMIWriterNew.h"

namespace rynadapter
{
using varnel_api::Result;

// TODO(PMI export kinds): the values of each annotation kind not yet converted; each tests its display
// (it may be null). A kind leaves this list when its converter is written.
#define PENDING(C, Converter)                                                                                \
    Result RYNPMIWriterNew::Converter(varnel60::C*, varnel60::Ann3DDisplay*, RynkPMIEntity*)                 \
    {                                                                                                        \
        return Result();                                                                                     \
    }
PENDING(LineWeld, ConvertLineWeld)
PENDING(SpotWeld, ConvertSpotWeld)
#undef PENDING

} // namespace rynadapter
