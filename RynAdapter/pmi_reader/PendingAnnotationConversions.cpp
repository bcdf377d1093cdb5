// Steps of the PMI import that later work fills in. Each is an empty successful step until then.
#include "reader/RYNReader.h"

namespace rynadapter
{
using varnel_api::Result;

// TODO(PMI annotation fills): the fill converter of each annotation kind.
#define RYN_FILL_PARAMS_MAD(C, D) RynkPMIEntity*, GenericAttributeMap&, varnel60::C*, varnel60::D*
#define RYN_FILL_PARAMS_MADI(C, D) RYN_FILL_PARAMS_MAD(C, D), varnel60::Ann3DInstance*
#define RYN_FILL_PARAMS_MA(C, D) RynkPMIEntity*, GenericAttributeMap&, varnel60::C*
#define RYN_FILL_PARAMS_AD(C, D) RynkPMIEntity*, varnel60::C*, varnel60::D*
#define RYN_FILL_PARAMS_A(C, D) RynkPMIEntity*, varnel60::C*
#define KIND(Id, C, D, Fill, Args, Made, Reused)
#define KIND_TODO(Id, C, D, Fill, Args, Made, Reused)                                                        \
    Result RYNReader::Fill(RYN_FILL_PARAMS_##Args(C, D))                                                     \
    {                                                                                                        \
        return Result();                                                                                     \
    }
#include "pmi_reader/AnnotationKinds.def"
#undef KIND

// TODO(PMI composite FCF): composite feature control frames.
Result RYNReader::ConvertCompositeFeatureControlFrame(int, RynkHierarchy*, RynkPMIEntity*,
                                                      varnel60::Ann3DInstanceGroup*&, varnel60::ProductRevisionView*,
                                                      AssociationInfoMap&)
{
    return Result();
}

} // namespace rynadapter
