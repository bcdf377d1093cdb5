#pragma once
#include "reader/RYNReader.h"

namespace rynadapter
{

// The reader that maps the product structure into the document and leaves the geometry in the RYN files:
// each part view gets one representation that refers to the file holding the part, or, for a shattered
// structure, carries a handle to the toolkit part node.
// Final: readers are destroyed through their own class, whose destructor is not virtual.
class RYNReaderExternal final : public RYNReader
{
public:
    RYNReaderExternal(ConfigOptionList* options, MessageLog* log);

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

private:
    // What assemblies and parts share: the view with its identifier, properties and file name, and the
    // node's units made current. `units` gives the units in force for the node.
    varnel_api::Result ConvertHead(varnel_api::Result& out, RynkHierarchy* node,
                                   varnel60::ProductRevisionView** view, varnel60::ePartType type,
                                   RynkUnits& units);
};

} // namespace rynadapter
