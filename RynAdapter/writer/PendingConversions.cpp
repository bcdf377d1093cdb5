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

// TODO(user data): sort order and mass properties; until then the display unit alone.
Result RYNWriter::ConvertPropertyGroups(ProductRevisionView* view, RynkUnitHierarchy* node)
{
    Result result;
    if (!view || !node || m_unitsOption != 0)
        return result;
    Array<Property*> properties;
    if (PropertyGroup* group = view->GetPropertyGroup())
        properties = group->GetProperties();
    if (PropertyGroup* group = view->GetDeterminedPropertyGroup())
        for (Property* property : group->GetProperties())
            properties.Append(property);
    for (Property* property : properties)
    {
        if (!property->Is(varnelClassDisplayPreferences) ||
            property->GetDetermination() == ePropertyDeterminationEnumAsserted)
            continue;
        if (!DisplayPreferences::Cast(property)->HasUnitURI())
            continue;
        varnel_api::Handle target;
        result = DisplayPreferences::Cast(property)->ResolveUnitURI(target);
        Object* unit = DisplayPreferences::Cast(property)->ResolveUnitURI();
        if (!unit || !unit->Is(varnelClassUnit))
            continue;
        int code = 0;
        GetLengthUnitCode(Unit::Cast(unit), code);
        node->setUnits(code);
        m_currentUnits = static_cast<std::uint32_t>(code);
        m_viewUnits.Remove(view);
        m_viewUnits.Add(view, code);
    }
    return result;
}

void RYNWriter::GetLengthUnitCode(Unit* unit, int& code)
{
    code = 0;
    if (!unit)
        return;
    String name;
    if (GeneralUnitComponent* general = unit->GetGeneralUnit(0))
        name = general->GetName();
    else if (Metre* metre = unit->GetMetre(0))
    {
        if (metre->GetPrefix() != eUnitPrefixTypeUnset)
            name = metre->GetPrefix().ToString();
        name += String("meters");
    }
    else
        return;
    static const char* const names[] = {"micrometers", "millimeters", "centimeters", "decimeters",
                                        "meters",      "kilometers",  "inches",      "feet",
                                        "yards",       "miles",       "mils"};
    for (int i = 0; i < 11; ++i)
        if (name == String(names[i]))
            code = i + 1;
}

// TODO(user data): user values into properties and hidden identifiers.
Result RYNWriter::ConvertUserDataProperties(Object*, Array<RynkProperty*>*&, RynkHierarchy*)
{
    return Result();
}

// TODO(design features): the view's features onto the node.
Result RYNWriter::ConvertFeatures(ProductRevisionView*, RynkHierarchy*)
{
    return Result();
}

// TODO(validation values): the counts of the view's validation properties.
void RYNWriter::AddValidationCounts(ProductRevisionView*, RynkHierarchy*) {}

// TODO(kernel bodies): the representations' geometry onto the part.
Result RYNWriter::ConvertPartShapes(RynkHierarchy*, const Array<Representation*>&, const NodeRequest&)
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
