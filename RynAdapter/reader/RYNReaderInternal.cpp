#include "reader/RYNReaderInternal.h"

#include "config/ConfigOption.h"
#include "ryntk/RynkHierarchy.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::String;

RYNReaderInternal::RYNReaderInternal(ConfigOptionList* options, MessageLog* log) : RYNReader(options, log)
{
    ConfigOption* option =
        options ? options->Find(String("adapters/RYN/import/IncludeRepresentations")) : nullptr;
    if (!option)
        return;
    const varnel_api::Array<String> kinds = option->GetStringArrayValue();
    for (const String& kind : kinds)
        if (kind == String("FILE"))
        {
            FileRepresentations = 1;
            return;
        }
    for (const String& kind : kinds)
        if (kind == String("PART"))
            PartRepresentations = 1;
}

Result RYNReaderInternal::Read(Result& out, RynkHierarchy* root, RynkHierarchy* sourceRoot,
                               varnel60::Document** document)
{
    if (document)
        *document = nullptr;
    if (!root || !sourceRoot)
        return Result();
    try
    {
        SourceNodeMap.Add(root, sourceRoot);
        int units = 0;
        if (root->getUnits(units) != 1)
            return ReportError(out, 3, "getUnits", __FILE__, __LINE__);
        CurrentUnits = static_cast<RynkUnits>(units);
        out.Merge(CreateDocument(root, document));
        return out;
    }
    catch (const varnel_api::Exception& e)
    {
        out = Result(e.GetCode(), e.GetMessage());
        return ReportError(out, 1, "RynReader::Read");
    }
}

// The structure walk and the geometry are not converted yet: the document holds the product definition
// and its empty instance graph.
Result RYNReaderInternal::ConvertProductStructure(Result& out, RynkHierarchy*,
                                                  varnel60::InstanceGraph** graph)
{
    if (graph && *graph)
        InstanceGraph = *graph;
    return out;
}

Result RYNReaderInternal::ConvertNode(Result& out, RynkHierarchy*, varnel60::ProductRevisionView** view)
{
    if (view)
        *view = nullptr;
    return out;
}

Result RYNReaderInternal::ConvertAssembly(Result& out, RynkHierarchy*, varnel60::ProductRevisionView** view)
{
    if (view)
        *view = nullptr;
    return out;
}

Result RYNReaderInternal::ConvertPart(Result& out, RynkHierarchy*, varnel60::ProductRevisionView** view)
{
    if (view)
        *view = nullptr;
    return out;
}

Result RYNReaderInternal::ConvertPartRepresentations(Result& out, RynkPart*,
                                                     varnel_api::Array<varnel60::Representation*>&)
{
    return out;
}

} // namespace rynadapter
