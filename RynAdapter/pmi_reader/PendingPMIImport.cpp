// The PMI import's entries as the reader calls them. Until the PMI conversions are in place they convert
// nothing: a node's PMI is left as it is and every call succeeds.
#include "reader/RYNReader.h"

namespace rynadapter
{
using varnel_api::Map;
using varnel_api::Result;
using varnel_api::String;

void RYNReader::ConvertNodeValidation(RynkHierarchy*, varnel60::ProductRevisionView*, int)
{
    CurrentValidationGroup = nullptr;
}

varnel_api::Object* RYNReader::CreateValidationProperty(varnel_api::Object*, const RynkString&)
{
    return nullptr;
}

void RYNReader::SetValidationCount(varnel_api::Object*, varnel_api::Object* validation, RynkProperty*)
{
    // Not kept anywhere: the caller hands the object over.
    delete validation;
}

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

varnel60::CrosshatchPatternDefinition* RYNReader::ConvertCrosshatchPattern(RynkCrosshatchPattern*)
{
    return nullptr;
}

} // namespace rynadapter
