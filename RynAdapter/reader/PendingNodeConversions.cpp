// Node conversions whose families are not in place yet, as the structure walk calls them: a node's
// properties, hidden identifiers, materials, mass, sort order and features are left out, and every
// call succeeds. The sub-node test is real: the assembly conversion decides on it.
#include "reader/RYNReader.h"
#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkHierarchy.h"

namespace rynadapter
{
using varnel_api::Result;

Result RYNReader::ConvertNodeProperties(Result& out, RynkHierarchy*, varnel_api::Object*,
                                        varnel60::UserData*& properties, varnel60::UserData*& hidden)
{
    properties = nullptr;
    hidden = nullptr;
    return out;
}

Result RYNReader::ConvertHiddenIdentifiers(Result& out, RynkHierarchy*, varnel60::UserData*&)
{
    return out;
}

bool RYNReader::IsSubNode(RynkHierarchy* node)
{
    if (node && node->isOfType(RynkTypeId::Instance) == 1)
        node = static_cast<RynkInstance*>(node)->getInstancedNode();
    if (!node)
        return false;
    if (RynkEnvironment::testOption(54, 1))
    {
        int flag = 0;
        return node->isOfSubType(RynkUnitHierarchy::classTypeID) &&
               static_cast<RynkUnitHierarchy*>(node)->getSubNode(flag) == 1 && flag != 0;
    }
    RynkProperty* property = nullptr;
    if (!node->getProperty(RynkString("SUBNODE"), property) || !property)
        return false;
    RynkString text;
    int value = 0;
    return (property->getInternal(text) == 1 && text == RynkString("1")) ||
           (property->getInternal(value) == 1 && value == 1);
}

Result RYNReader::ConvertNodeMaterials(Result& out, RynkHierarchy*, varnel_api::Object*)
{
    return out;
}

Result RYNReader::ConvertMassProperties(Result& out, RynkHierarchy*, varnel_api::Object*)
{
    return out;
}

Result RYNReader::ConvertDefaultSortOrder(Result& out, RynkHierarchy*, varnel60::StructureRevisionView*)
{
    return out;
}

Result RYNReader::ConvertNodeFeatures(Result& out, RynkHierarchy*, varnel60::ProductRevisionView*)
{
    return out;
}
} // namespace rynadapter
