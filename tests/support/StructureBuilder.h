#pragma once
// Builds VARNEL documents with product structure: parts in one instance graph, placed by instances with
// transforms, the root placed by the graph's root reference.
#include <memory>

#include "varnel/Geometry.h"
#include "varnel60/Schema.h"

namespace structure_test
{
class StructureBuilder
{
public:
    StructureBuilder() : doc(std::make_unique<varnel60::Document>())
    {
        definition = doc->AddProductDef();
        definition->SetName(varnel_api::String("Product"));
        graph = definition->AddInstanceGraph();
    }

    // A length unit: "milli", "centi", "kilo" or "" for metres, or a name such as "inches".
    varnel60::Unit* LengthUnit(const char* prefixOrName)
    {
        const varnel_api::String text(prefixOrName);
        varnel60::Unit* unit = doc->AddUnit();
        if (text == varnel_api::String("inches") || text == varnel_api::String("feet"))
            unit->AddGeneralUnit()->SetName(text);
        else if (text.IsEmpty())
            unit->AddMetre();
        else
            unit->AddMetre()->SetPrefix(text);
        return unit;
    }

    varnel60::ProductRevisionView* Part(const char* name, varnel60::Unit* unit = nullptr)
    {
        varnel60::ProductRevisionView* part = graph->AddPart();
        part->SetName(varnel_api::String(name));
        if (unit)
        {
            auto* preferences = new varnel60::DisplayPreferences();
            part->AddPropertyGroup()->AddProperty(preferences);
            preferences->SetUnitURI(unit);
        }
        return part;
    }

    // Places `child` in `parent` (an assembly from then on), moved by (x, y, z) metres.
    varnel60::Instance* Place(varnel60::ProductRevisionView* parent, varnel60::ProductRevisionView* child,
                              double x, double y, double z)
    {
        varnel60::Instance* instance = Usage(child, x, y, z);
        parent->SetType(varnel60::ePartTypeAssembly);
        parent->AddInstanceRef(instance);
        return instance;
    }

    varnel60::Instance* Root(varnel60::ProductRevisionView* top)
    {
        varnel60::Instance* instance = Usage(top, 0, 0, 0);
        graph->AddRootRef(instance);
        return instance;
    }

    // Gives the usage its own transform, a move by (x, y, z) metres.
    static void Translate(varnel60::StructureUsage* usage, double x, double y, double z)
    {
        double m[16];
        varnel_api::Transf::Translation(varnel_api::Vector(x, y, z)).ToMatrix4x4(m);
        varnel_api::Array<double> content;
        for (double e : m)
            content.Append(e);
        usage->AddTransform()->SetContent(content);
    }

    std::unique_ptr<varnel60::Document> doc;
    varnel60::ProductDef* definition;
    varnel60::InstanceGraph* graph;

private:
    varnel60::Instance* Usage(varnel60::ProductRevisionView* part, double x, double y, double z)
    {
        varnel60::Instance* instance = graph->AddInstance();
        instance->SetPartURI(part);
        Translate(instance, x, y, z);
        return instance;
    }
};
} // namespace structure_test
