// Services of the writer that the structure walk calls and that later work completes. Each does the
// least the walk needs to write files that read back with their structure, names and units.
#include "common/PMIClassNames.h"
#include "common/StringConversions.h"
#include "ryntk/RynkHierarchy.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using namespace varnel60;
using varnel_api::Array;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;

// TODO(design features): the view's features onto the node.
Result RYNWriter::ConvertFeatures(ProductRevisionView*, RynkHierarchy*)
{
    return Result();
}

} // namespace rynadapter
