#pragma once
// A short text form of an imported document's structure, for tests that check it object by object.
#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "varnel/Xml.h"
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
    auto* preferences = group && group->NumberOfProperties()
                            ? varnel60::DisplayPreferences::Cast(group->GetProperty(0))
                            : nullptr;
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
        line << view->GetName().ToUTF8()
             << (view->GetType() == varnel60::ePartTypeAssembly ? " asm " : " solid ")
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

// The document as XML with its object ids numbered from 1 in the order they appear, so that two
// documents made alike compare equal.
inline std::string NormalisedXml(const varnel_api::Object& document)
{
    const std::string xml = varnel_api::XmlWriter::WriteString(document);
    std::map<std::string, int> numbers;
    std::string out;
    for (std::size_t at = 0; at < xml.size();)
    {
        const std::size_t id = xml.find("id", at);
        const bool number = id != std::string::npos && id > 0 && id + 2 < xml.size() &&
                            std::isdigit(xml[id + 2]) && (xml[id - 1] == '"' || xml[id - 1] == '#');
        if (!number)
        {
            out += xml.substr(at, id == std::string::npos ? std::string::npos : id + 2 - at);
            at = id == std::string::npos ? xml.size() : id + 2;
            continue;
        }
        std::size_t end = id + 2;
        while (end < xml.size() && std::isdigit(xml[end]))
            ++end;
        out += xml.substr(at, id - at);
        const int n =
            numbers.emplace(xml.substr(id, end - id), static_cast<int>(numbers.size()) + 1).first->second;
        out += "id" + std::to_string(n);
        at = end;
    }
    return out;
}
} // namespace document_summary
