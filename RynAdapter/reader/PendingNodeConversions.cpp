// TODO(node metadata, part bounds, design features): node conversions whose families are not in place
// yet, as the structure walk calls them: a node's bound and features are left out, and
// every call succeeds.
#include "reader/RYNReader.h"
#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkHierarchy.h"

namespace rynadapter
{
using varnel_api::Result;

void RYNReader::AddPartBound(RynkHierarchy*, varnel60::ProductRevisionView*, double) {}

Result RYNReader::ConvertNodeFeatures(Result& out, RynkHierarchy*, varnel60::ProductRevisionView*)
{
    return out;
}
} // namespace rynadapter
