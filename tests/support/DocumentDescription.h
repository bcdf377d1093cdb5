/*
 * Walks definitions, graphs and root references, then recurses through each part's own instance
 * references. One map of parts and one output string go through the whole walk, so part numbers
 * and "(again)" hold across all graphs of the document. A reference that does not lead to the
 * expected class gives a line of text and ends that branch only.
 */
#pragma once
// The product structure of a VARNEL document as text, from each instance graph's roots down: one line per
// instance with its part's name, the part's length unit and the instance's placement; a part met again
// is marked "(again)" and not opened a second time, so sharing shows.
#include <cstdio>
#include <map>
#include <string>

#include "varnel60/Schema.h"

namespace structure_test
{
inline std::string UnitName(varnel60::ProductRevisionView* part)
{
    varnel60::PropertyGroup* group = part->GetPropertyGroup();
    if (!group)
        return "-";
    for (varnel60::Property* property : group->GetProperties())
    {
        // The first preferences that lead to a unit with a general or metre component decide;
        // others are passed over.
        if (!property->Is(varnelClassDisplayPreferences))
            continue;
        varnel_api::Object* target = varnel60::DisplayPreferences::Cast(property)->ResolveUnitURI();
        if (!target || !target->Is(varnelClassUnit))
            continue;
        auto* unit = varnel60::Unit::Cast(target);
        if (varnel60::GeneralUnitComponent* general = unit->GetGeneralUnit(0))
            return general->GetName().ToUTF8();
        // An unset prefix gives plain "meters"; a prefix whose text is "milli" would give
        // "millimeters".
        if (varnel60::Metre* metre = unit->GetMetre(0))
            return (metre->GetPrefix() == varnel60::eUnitPrefixTypeUnset ? std::string()
                                                                           : metre->GetPrefix().ToString().ToUTF8()) +
                   "meters";
    }
    return "-";
}

inline std::string Placement(varnel60::StructureUsage* usage)
{
    // A transform held by the usage itself wins; the reference is resolved only when there is
    // none.
    varnel60::Transform* transform = usage->GetTransform();
    if (!transform)
    {
        varnel_api::Object* target = usage->ResolveTransformRef();
        transform = target && target->Is(varnelClassTransform) ? varnel60::Transform::Cast(target) : nullptr;
    }
    // No placement is the identity.
    varnel_api::Array<double> content;
    if (!transform || !transform->GetContent(content).Ok())
        content = varnel_api::Array<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::string out = " t=";
    for (std::size_t i = 0; i < content.Count(); ++i)
    {
        // Adding 0.0 below turns a negative zero into zero, so that "-0" and "0" do not make equal
        // placements differ.
        char text[32];
        // Six digits: the file holds single precision.
        std::snprintf(text, sizeof text, "%s%.6g", i ? "," : "", content[i] + 0.0);
        out += text;
    }
    return out;
}

inline void DescribeInstance(varnel_api::Object* object, int depth, std::map<varnel_api::Object*, int>& seen,
                             std::string& out)
{
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ');
    if (!object || !object->IsSubClass(varnelClassInstance))
    {
        out += "not an instance\n";
        return;
    }
    auto* instance = varnel60::Instance::Cast(object);
    varnel_api::Object* target = instance->ResolvePartURI();
    if (!target || !target->IsSubClass(varnelClassProductRevisionView))
    {
        out += "instance without part\n";
        return;
    }
    auto* part = varnel60::ProductRevisionView::Cast(target);
    // Looked up before the insertion below, which would make every part look already met.
    const bool again = seen.count(part) != 0;
    if (!again)
    {
        // The size before insertion is the number, so the first part met gets #0 and the second
        // #1.
        const int number = static_cast<int>(seen.size());
        seen[part] = number;
    }
    out += part->GetName().ToUTF8() + " #" + std::to_string(seen[part]) + " u=" + UnitName(part) +
           Placement(instance) + (again ? " (again)\n" : "\n");
    // This return also ends the recursion when a part contains itself through its instances.
    if (again)
        return;
    for (std::size_t i = 0; i < part->NumberOfInstanceRefs(); ++i)
        DescribeInstance(part->ResolveInstanceRef(i), depth + 1, seen, out);
}

inline std::string DescribeDocument(varnel60::Document* document)
{
    std::string out;
    // Keyed by address but never iterated, so the text does not depend on where objects lie in
    // memory.
    std::map<varnel_api::Object*, int> seen;
    for (varnel60::ProductDef* definition : document->GetProductDefs())
        for (varnel60::InstanceGraph* graph : definition->GetInstanceGraphs())
            for (std::size_t i = 0; i < graph->NumberOfRootRefs(); ++i)
                DescribeInstance(graph->ResolveRootRef(i), 0, seen, out);
    return out;
}
} // namespace structure_test
