// TODO(design features): the node conversion whose family is not in place yet, as the structure walk
// calls it: a node's features are left out, and the call succeeds.
#include "reader/RYNReader.h"
#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkHierarchy.h"

namespace rynadapter
{
using varnel_api::Result;

Result RYNReader::ConvertNodeFeatures(Result& out, RynkHierarchy*, varnel60::ProductRevisionView*)
{
    return out;
}
} // namespace rynadapter
