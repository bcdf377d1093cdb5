#pragma once
// A short text form of an imported document's structure, for tests that check it object by object.
#include <sstream>
#include <string>
#include <vector>

#include "varnel60/Schema.h"

namespace document_summary
{
using varnel_api::String;

inline String ViewName(varnel_api::Object* object)
{
    auto* view = varnel60::ProductRevisionView::Cast(object);
    return view ? view->GetName() : String("?");
}

inline String DisplayUnit(varnel60::ProductRevisionView* view)
{
    varnel60::PropertyGroup* group = view->GetPropertyGroup();
    auto* preferences = group && group->NumberOfProperties() ? varnel60::DisplayPreferences::Cast(group->GetProperty(0)) : nullptr;
    auto* unit = preferences ? varnel60::Unit::Cast(preferences->ResolveUnitURI()) : nullptr;
    return unit && unit->NumberOfGeneralUnits() ? unit->GetGeneralUnit(0)->GetName() : String("-");
}

// "RynFileName" and "RynFileContext" values of a view, as "name|context".
inline std::string FileValues(varnel60::ProductRevisionView* view)
{
    std::string text;
    for (varnel_api::Object* attribute : view->GetAttributes())
        if (auto* data = varnel60::UserData::Cast(attribute))
            if (data->GetType() == String("RynFileName"))
                for (varnel60::UserValue* value : data->GetUserValues())
                    text += (text.empty() ? "" : "|") + value->GetValue().ToUTF8();
    return text;
}

// One line per view: name, type, display unit, file values and the views its instances place, each
// with the instance's x translation.
inline std::vector<std::string> Describe(varnel60::Document* document)
{
    std::vector<std::string> lines;
    varnel60::InstanceGraph* graph = document->GetProductDef(0)->GetInstanceGraph(0);
    for (varnel60::ProductRevisionView* view : graph->GetParts())
    {
        std::ostringstream line;
        line << view->GetName().ToUTF8() << (view->GetType() == varnel60::ePartTypeAssembly ? " asm " : " solid ")
             << DisplayUnit(view).ToUTF8() << " [" << FileValues(view) << "]";
        for (varnel_api::Object* object : view->ResolveInstanceRefs())
        {
            auto* instance = varnel60::Instance::Cast(object);
            line << " " << ViewName(instance->ResolvePartURI()).ToUTF8();
            if (varnel60::Transform* t = instance->GetTransform())
            {
                varnel_api::Array<double> m;
                t->GetContent(m);
                line << "@" << m[3];
            }
        }
        lines.push_back(line.str());
    }
    return lines;
}
} // namespace document_summary
