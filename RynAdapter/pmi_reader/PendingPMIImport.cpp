// The PMI import's entries as the reader calls them. Until the PMI conversions are in place they convert
// nothing: a node's PMI is left as it is and every call succeeds.
#include "reader/RYNReader.h"

namespace rynadapter
{
using varnel_api::Map;
using varnel_api::Result;
using varnel_api::String;

void CollectModelViewAssociations(IntArrayMap&, RynkHierarchy*, const RynkReferenceMap*) {}

Result RYNReader::ConvertModelView(Result& out, RynkHierarchy*, varnel60::ProductRevisionView*, IntArrayMap&,
                                   Map<String, varnel60::ProductView*>&,
                                   Map<RynkPMIModelView*, varnel60::ProductView*>&)
{
    return out;
}

Result RYNReader::ConvertPMIFolders(Result& out, RynkHierarchy*, varnel60::ProductRevisionView*,
                                    Map<String, varnel60::ProductView*>&, int)
{
    return out;
}

Result RYNReader::ConvertModelViewList(Result& out, RynkHierarchy*, varnel60::ProductRevisionView*,
                                       Map<RynkPMIModelView*, varnel60::ProductView*>&)
{
    return out;
}

} // namespace rynadapter
