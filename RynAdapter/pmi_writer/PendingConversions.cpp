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
PENDING(Balloon, ConvertBalloon)
PENDING(Fastener, ConvertFastener)
PENDING(LineWeld, ConvertLineWeld)
PENDING(MeasurementPoint, ConvertMeasurementPoint)
PENDING(Note, ConvertNote)
PENDING(SpotWeld, ConvertSpotWeld)
PENDING(Locator, ConvertLocator)
PENDING(CuttingPlaneSymbol, ConvertCuttingPlaneSymbol)
PENDING(Crosshatch, ConvertCrosshatch)
PENDING(UserDefinedSymbol, ConvertUserDefinedSymbol)
PENDING(Ann3DeMarking, ConvertEMarking)
PENDING(MaterialSpec, ConvertMaterialSpec)
PENDING(PartSpec, ConvertPartSpec)
PENDING(ProcessSpec, ConvertProcessSpec)
PENDING(CoordinateNote, ConvertCoordinateNote)
PENDING(Ann3DOrganisation, ConvertOrganisation)
PENDING(AttributeNote, ConvertAttributeNote)
PENDING(CircleCentre, ConvertCircleCentre)
PENDING(Ann3DRegion, ConvertRegion)
PENDING(BundleDressingNote, ConvertBundleDressingNote)
PENDING(Ann3DTable, ConvertTable)
#undef PENDING

} // namespace rynadapter
