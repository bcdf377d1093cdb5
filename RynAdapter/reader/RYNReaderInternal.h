#pragma once
#include "reader/RYNReader.h"

namespace rynadapter
{

// The reader that converts geometry into the document itself.
// Final: readers are destroyed through their own class, whose destructor is not virtual.
class RYNReaderInternal final : public RYNReader
{
public:
    RYNReaderInternal(ConfigOptionList* options, MessageLog* log);

    varnel_api::Result Read(varnel_api::Result& out, RynkHierarchy* root, RynkHierarchy* sourceRoot,
                            varnel60::Document** document) override;
    varnel_api::Result ConvertAssembly(varnel_api::Result& out, RynkHierarchy* node,
                                       varnel60::ProductRevisionView** view) override;
    varnel_api::Result
    ConvertPartRepresentations(varnel_api::Result& out, RynkPart* part,
                               varnel_api::Array<varnel60::Representation*>& reps) override;
    varnel_api::Result ConvertProductStructure(varnel_api::Result& out, RynkHierarchy* root,
                                               varnel60::InstanceGraph** graph) override;
    varnel_api::Result ConvertNode(varnel_api::Result& out, RynkHierarchy* node,
                                   varnel60::ProductRevisionView** view) override;
    varnel_api::Result ConvertPart(varnel_api::Result& out, RynkHierarchy* node,
                                   varnel60::ProductRevisionView** view) override;

    // "adapters/RYN/import/IncludeRepresentations": FILE (node files for parts and sub-assemblies) wins
    // over PART (toolkit node references for parts).
    int FileRepresentations = 0;
    int PartRepresentations = 0;
};

} // namespace rynadapter
