// TODO(node metadata, design features): node conversions whose families are not in place yet, as the
// structure walk calls them: a node's materials, mass and features are left out, and every call
// succeeds.
#include "reader/RYNReader.h"
#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkHierarchy.h"

namespace rynadapter
{
using varnel_api::Result;

Result RYNReader::ConvertNodeMaterials(Result& out, RynkHierarchy*, varnel_api::Object*)
{
    return out;
}

Result RYNReader::ConvertMassProperties(Result& out, RynkHierarchy*, varnel_api::Object*)
{
    return out;
}

Result RYNReader::ConvertNodeFeatures(Result& out, RynkHierarchy*, varnel60::ProductRevisionView*)
{
    return out;
}
} // namespace rynadapter
