// The level-of-detail steps of a part's representations, as the decision tree calls them. The toolkit
// has no wireframes, primitive sets or shapes yet, so each step finds nothing and makes nothing.
// TODO(lod): wireframes, primitive sets, point sets and polygon shapes with their topology meshes.
#include "reader/RYNReaderInternal.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Result;

Result RYNReaderInternal::ConvertWireframeStep(Result& out, RynkPart*, Array<varnel60::Representation*>&)
{
    return out;
}

Result RYNReaderInternal::ConvertPrimitiveStep(Result& out, RynkPart*, Array<varnel60::Representation*>&)
{
    return out;
}

Result RYNReaderInternal::ConvertPointSetStep(Result& out, RynkPart*, varnel60::Representation*&)
{
    return out;
}

Result RYNReaderInternal::ConvertPolygonStep(Result& out, RynkPart*, int, int, Array<varnel60::Representation*>&)
{
    return out;
}
} // namespace rynadapter
