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

// TODO(RYN representations): toolkit entities of a RYN-format representation onto the part.
Result RYNWriter::ConvertRYNEntities(const Array<varnel_api::Handle>&, RynkHierarchy*, const NodeRequest&,
                                     Representation*, ShapeState&, const int[2])
{
    return Result();
}

// TODO(RYN representations): the file of a reused RYN part.
String RYNWriter::FindReusedRYNFile(const Array<Representation*>&)
{
    return String();
}

// TODO(RYN representations): a node loaded from a RYN-format representation.
RynkHierarchy* RYNWriter::FindExistingPartNode(const Array<Representation*>&)
{
    return nullptr;
}

} // namespace rynadapter
