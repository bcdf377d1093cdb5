// Steps of the PMI export that later work fills in. Each is an empty successful step until then.
#include "pmi_writer/RYNPMIWriterNew.h"

namespace rynadapter
{
using varnel_api::Result;

// TODO(PMI export kinds): the values of each annotation kind; each tests its display (it may be null).
#define KIND(C, Type, Counter, Format, Converter, Display)                                                   \
    Result RYNPMIWriterNew::Converter(varnel60::C*, varnel60::Ann3DDisplay*, RynkPMIEntity*)                 \
    {                                                                                                        \
        return Result();                                                                                     \
    }
#include "pmi_writer/PMIEntityKinds.def"
#undef KIND

} // namespace rynadapter
