/*
 * Checks how the mass, area, volume, centre and similar values of a node become properties of a
 * view, and which unit goes with each. Nodes are made from a short text form, the reader converts
 * them into a view of the document set on it beforehand, and two helpers flatten the resulting
 * group to one line per property. Whole groups are then compared as ordered string lists. Computed
 * values are expected in the view's property group and asserted ones in its determined group.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/MetadataTestSupport.h"
#include "reader/NodeMetadata.h"
#include "reader/RYNReaderInternal.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkTextForm.h"
#include "varnel60/Schema.h"

using namespace rynadapter;
using metadata_test::Make;
using varnel_api::Result;
using varnel_api::String;

namespace
{
// The unit's text: its components as name^exponent, joined by "*".
std::string UnitText(varnel_api::Object* object)
{
    auto* unit = varnel60::Unit::Cast(object);
    // A property whose unit does not resolve ends here too, which is why the expected lines say
    // "none" for it.
    if (!unit)
        return "none";
    std::string text;
    auto add = [&text](const std::string& name, varnel60::UnitComponent* c)
    {
        // The prefix is joined to the name without a separator, which gives "millimetre" from a
        // metre component.
        text += (text.empty() ? "" : "*") +
                (c->HasPrefix() ? c->GetPrefix().ToString().ToUTF8() : std::string()) + name;
        // An exponent of 1 is left out, so a length reads "metre" and a density ends in
        // "metre^-3".
        if (c->HasExponent() && c->GetExponent() != 1)
            text += "^" + std::to_string(c->GetExponent());
    };
    // The order kilogram, general units, metre is fixed here, so the expected text does not depend
    // on the order in which components of different kinds were added to the unit.
    for (varnel60::Kilogram* k : unit->GetKilograms())
        add("kilogram", k);
    for (varnel60::GeneralUnitComponent* g : unit->GetGeneralUnits())
        add(g->GetName().ToUTF8(), g);
    for (varnel60::Metre* m : unit->GetMetres())
        add("metre", m);
    return text;
}

// "Class value unit determination" per property of a group.
std::vector<std::string> Properties(varnel60::PropertyGroup* group)
{
    std::vector<std::string> out;
    // A missing group gives the same empty list as a group without properties.
    if (!group)
        return out;
    for (varnel60::Property* p : group->GetProperties())
    {
        std::ostringstream line;
        line << p->GetClassName().ToUTF8();
        // The centre is printed without a unit, since its numbers are compared directly.
        if (auto* centre = varnel60::CentreOfMass::Cast(p))
            line << " " << centre->GetValue().X() << "," << centre->GetValue().Y() << "," << centre->GetValue().Z();
        else if (auto* inertia = varnel60::Inertia::Cast(p))
        {
            varnel_api::Array<double> values = inertia->GetValues();
            line << " ";
            for (std::size_t i = 0; i < values.Count(); ++i)
                line << (i ? "," : "") << values[i];
            line << " " << UnitText(inertia->ResolveUnitURI());
        }
        else
            for (varnel_api::Object* child : p->GetElements())
                if (auto* v = varnel60::ValueWithUnit::Cast(child))
                    line << " " << v->GetValue() << " " << UnitText(v->ResolveUnitURI());
        // "unset" stands for a missing attribute and differs from "unknown", which is a value the
        // reader writes.
        line << " " << (p->HasDetermination() ? p->GetDetermination().ToString().ToUTF8() : "unset");
        out.push_back(line.str());
    }
    return out;
}
} // namespace

TEST(MassProperties, ComputedValuesWithTheirUnits)
{
    // With units=2 the centre 1000,2000,-500 is scaled by 0.001 to 1,2,-0.5, while the other
    // numbers stay and get millimetre units. The inertia 1,2,3,4,5,6 comes out as 1,4,5,2,6,3: the
    // first three values go to positions 1, 4 and 6, where an upper triangle stored by rows has
    // its diagonal.
    RynkHierarchy* node = Make(R"(part "P" units=2 mass=3 app="CAD" label="id=7"
  massprops computed mass=2 area=3 volume=2.5 density=7.85 centre=1000,2000,-500 thickness=1.5 inertia=1,2,3,4,5,6 modulus=210
)");
    RYNReaderInternal reader(nullptr, nullptr);
    varnel60::Document document;
    reader.Document = &document;
    varnel60::ProductRevisionView* view = new varnel60::ProductRevisionView(&document);
    Result out;
    EXPECT_TRUE(reader.ConvertMassProperties(out, node, view).Ok());
    EXPECT_EQ(Properties(view->GetPropertyGroup()), (std::vector<std::string>{
                                                         "MassProperty 2 grams unknown",
                                                         "SurfaceArea 3 millimetre^2 unknown",
                                                         "Volume 2.5 millimetre^3 unknown",
                                                         "Density 7.85 grams*millimetre^-3 unknown",
                                                         "CentreOfMass 1,2,-0.5 unknown",
                                                         "MaterialThickness 1.5 millimetre unknown",
                                                         "Inertia 1,4,5,2,6,3 grams*millimetre^2 unknown",
                                                         "ModulusOfElasticity 210 none unknown",
                                                     }));
    // Computed values alone must not create the group that is meant for asserted ones.
    EXPECT_EQ(view->GetDeterminedPropertyGroup(), nullptr);
    ASSERT_EQ(view->NumberOfApplicationRefs(), 1u);
    EXPECT_EQ(view->GetApplicationRef(0)->GetApplication(), String("CAD"));
    EXPECT_EQ(view->GetApplicationRef(0)->GetLabel(), String("id=7"));

    // Units are made once per Read; no mass unit, no mass-based units.
    RynkHierarchy* second = Make("part \"Q\" units=2\n  massprops computed mass=1 volume=4 density=2 inertia=1,1,1,1,1,1\n");
    varnel60::ProductRevisionView* other = new varnel60::ProductRevisionView(&document);
    reader.ConvertMassProperties(out, second, other);
    EXPECT_EQ(Properties(other->GetPropertyGroup()),
              (std::vector<std::string>{"MassProperty 1 none unknown", "Volume 4 millimetre^3 unknown",
                                        "Density 2 none unknown", "Inertia 1,1,1,1,1,1 none unknown"}));
    // The volume is at index 1 here and at 2 in the first view, because the second node has no
    // area. The comparison is of unit objects, not of their text.
    auto* volume = varnel60::Volume::Cast(other->GetPropertyGroup()->GetProperty(1));
    auto* firstVolume = varnel60::Volume::Cast(view->GetPropertyGroup()->GetProperty(2));
    EXPECT_EQ(volume->GetValueWithUnit()->ResolveUnitURI(), firstVolume->GetValueWithUnit()->ResolveUnitURI());

    // With option 49 off nothing is made.
    RynkEnvironment::setOption(49, 0);
    varnel60::ProductRevisionView* off = new varnel60::ProductRevisionView(&document);
    reader.ConvertMassProperties(out, node, off);
    EXPECT_EQ(off->GetPropertyGroup(), nullptr);
    RynkEnvironment::reset();
    // The reader is declared before the document and so destroyed after it. Clearing the pointer
    // keeps it from referring to a dead document.
    reader.Document = nullptr;
    second->unref();
    node->unref();
}

TEST(MassProperties, AssertedValuesFromTheNodeOrItsProperties)
{
    // In the first row the node carries the values itself and the property's mass of 9 is not
    // used. In the second it has just the mass, so the properties are read as well and a second
    // mass appears. Texts that do not read as numbers are dropped: "2,5", "4 " with its trailing
    // blank, and a centre separated by commas. The density is dropped because it is a real, not a
    // string.
    struct Case
    {
        const char* lines;
        std::vector<std::string> expected;
    } cases[] = {
        {"  massprops asserted mass=5 density=1 area=2 volume=3 centre=1000,0,0\n"
         "  property \"ASSERTED_MASS::\" string \"9\"\n",
         {"MassProperty 5 kilogram asserted", "Density 1 kilogram*metre^-3 asserted",
          "SurfaceArea 2 metre^2 asserted", "Volume 3 metre^3 asserted", "CentreOfMass 1000,0,0 asserted"}},
        {"  massprops asserted mass=5\n"
         "  property \"ASSERTED_MASS::\" string \"9\"\n"
         "  property \"ASSERTED_CENTER_OF_GRAVITY::\" string \"1.0 2.0 3.0\"\n"
         "  property \"ASSERTED_VOLUME::\" string \"2,5\"\n"
         "  property \"ASSERTED_DENSITY::\" real 4\n",
         {"MassProperty 5 kilogram asserted", "MassProperty 9 kilogram asserted", "CentreOfMass 1,2,3 asserted"}},
        {"  property \"ASSERTED_CENTER_OF_GRAVITY::\" string \"1.0,2.0,3.0\"\n"
         "  property \"ASSERTED_SURFACE_AREA::\" string \"4 \"\n",
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lines);
        // These unit numbers give metre and kilogram, so a centre of 1000,0,0 keeps its numbers
        // instead of being scaled.
        RynkHierarchy* node = Make(std::string("part \"P\" units=5 mass=4\n") + c.lines);
        RYNReaderInternal reader(nullptr, nullptr);
        varnel60::Document document;
        reader.Document = &document;
        varnel60::ProductRevisionView* view = new varnel60::ProductRevisionView(&document);
        Result out;
        reader.ConvertMassProperties(out, node, view);
        // The order counts: values of the node come before those read from its properties.
        EXPECT_EQ(Properties(view->GetDeterminedPropertyGroup()), c.expected);
        reader.Document = nullptr;
        node->unref();
    }
}
