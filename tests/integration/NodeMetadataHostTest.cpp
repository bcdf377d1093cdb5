// Import of node metadata through the command-line host: user data, colours and materials, occurrences,
// property groups and sort order, checked object by object in the XML the host writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/HostTool.h"
#include "varnel/Xml.h"
#include "varnel60/Schema.h"

using namespace host_tool;
using varnel_api::String;

namespace
{
// The expectations below show how the flags combine: 1 keeps a property for the instance, 2 hides
// it, and 3 does both, as for "Secret". The material "Paint" names @ia and @ib before the lines
// that define them, so labels have to resolve forwards.
const char* const kModel = R"(assembly "Top" id=1 units=2 mass=3 sort=2,2
  hidden 1 "top-uid"
  property "Title" string "Gearbox"
  property "Count" int 4 flags=2
  property "Ratio" real 2.5
  property "Made" datetime 2024-02-29T13:45:07Z
  property "PerInstance" string "x" flags=1
  massprops computed mass=2 volume=4
  massprops asserted mass=2.5
  layer 3
  layerfilter "Main" layers=3 active
  material "Paint" diffuse=1,0,0,1 ref=@ia,@ib
  assembly "Sub" id=2 @sub
    part "Bolt" id=3 @bolt
      material "Steel" diffuse=0.5,0.5,0.5,1
    instance of=@bolt id=4 @ib
      property "Torque" int 12 flags=1
      property "Secret" string "s" flags=3
  instance of=@sub id=5 @ia
)";

// Runs one import and keeps what the checks need. The constructor asserts nothing, so a test has
// to look at the status and the document before it calls View.
struct Imported
{
    Outcome outcome;
    // Owns the whole tree; the document and the pointers handed out by View stay valid only as
    // long as this object lives.
    std::unique_ptr<varnel_api::Object> root;
    varnel60::Document* document = nullptr;

    // The settings are joined directly to the word "import", so a text that is not empty has to
    // end with a space.
    Imported(const Fixture& fixture, const std::string& settings)
    {
        const std::string xml = fixture.dir + "/out.xml";
        outcome = Host(settings + "import '" + fixture.file + "' '" + xml + "'");
        varnel_api::Result read;
        root.reset(varnel_api::XmlReader::ReadFile(xml, read));
        document = varnel60::Document::Cast(root.get());
    }
    varnel60::ProductRevisionView* View(const char* name) const
    {
        // Looks only in the first product definition and its first instance graph, and
        // dereferences the document unchecked. The first exact match wins; an unknown name gives
        // null.
        for (varnel60::ProductRevisionView* view : document->GetProductDef(0)->GetInstanceGraph(0)->GetParts())
            if (view->GetName() == String(name))
                return view;
        return nullptr;
    }
};

// "type: title=value ..." per user data of the object.
std::vector<std::string> UserData(varnel60::AttribOwner* owner)
{
    std::vector<std::string> out;
    for (varnel_api::Object* attribute : owner->GetAttributes())
        if (auto* data = varnel60::UserData::Cast(attribute))
        {
            // Attributes of other classes were skipped by the cast. Values keep their stored
            // order, so "Hidden_Metadata: Count=4 __PLM_BV_UID=top-uid" also fixes which value
            // comes first.
            std::string text = data->GetType().ToUTF8() + ":";
            for (varnel60::UserValue* value : data->GetUserValues())
                text += " " + value->GetTitle().ToUTF8() + "=" + value->GetValue().ToUTF8();
            out.push_back(text);
        }
    return out;
}

// Turns a resolved reference into readable text, so that a failed check prints what was found. The
// class name is the fallback for kinds without a label of their own.
std::string Name(varnel_api::Object* object)
{
    if (auto* colour = varnel60::Colour::Cast(object))
        return "colour " + colour->GetName().ToUTF8();
    if (auto* material = varnel60::Material::Cast(object))
        return "material " + material->GetName().ToUTF8();
    if (auto* instance = varnel60::Instance::Cast(object))
    {
        // An instance is labelled by the part it places, which shows that the reference resolves;
        // "?" means that it led to no part view.
        auto* view = varnel60::ProductRevisionView::Cast(instance->ResolvePartURI());
        return "instance of " + (view ? view->GetName().ToUTF8() : std::string("?"));
    }
    return object ? object->GetClassName().ToUTF8() : "null";
}

// Gives one text per property in stored order, and an empty list for a null group. Numbers go
// through std::to_string and so have six decimals: a mass of 2 reads "MassProperty 2.000000".
std::vector<std::string> Group(varnel60::PropertyGroup* group)
{
    std::vector<std::string> out;
    if (group)
        for (varnel60::Property* property : group->GetProperties())
        {
            std::string text = property->GetClassName().ToUTF8();
            // Values are searched among the child elements instead of through a getter per class,
            // so mass and volume share this loop.
            for (varnel_api::Object* child : property->GetElements())
                if (auto* value = varnel60::ValueWithUnit::Cast(child))
                    text += " " + std::to_string(value->GetValue());
            if (auto* order = varnel60::DefaultSortOrder::Cast(property))
                text += " " + order->GetOrder().ToString().ToUTF8() + (order->GetAscending() ? " up" : " down");
            out.push_back(text);
        }
    return out;
}
} // namespace

TEST(NodeMetadataHost, PropertiesColoursOccurrencesMassAndSortOrderReachTheDocument)
{
    Fixture fixture(kModel);
    ASSERT_FALSE(fixture.file.empty());
    Imported imported(fixture, "");
    ASSERT_EQ(imported.outcome.status, 0) << imported.outcome.output;
    ASSERT_NE(imported.document, nullptr);

    varnel60::ProductRevisionView* top = imported.View("Top");
    ASSERT_NE(top, nullptr);
    // "PerInstance" is absent because its flag keeps it off the part. The active layer filter
    // spreads over two titles, LAYERFILTER000 and ACTIVELAYERFILTER, and the real 2.5 is written
    // as 2.500000.
    const std::vector<std::string> topData = {
        "RynkProperties: LAYERFILTER000=Main=3 ACTIVELAYERFILTER=Main LAYER=3 Title=Gearbox Ratio=2.500000 "
        "Made=2024-02-29T13:45:07Z",
        "Hidden_Metadata: Count=4 __PLM_BV_UID=top-uid",
    };
    std::vector<std::string> data = UserData(top);
    // Drops the entries whose text starts with RynFileName, which the expected list does not
    // cover. Calling rfind with position 0 tests the prefix only, so the same word further inside
    // a text does not match.
    data.erase(std::remove_if(data.begin(), data.end(),
                              [](const std::string& d) { return d.rfind("RynFileName", 0) == 0; }),
               data.end());
    EXPECT_EQ(data, topData);
    // The two sets of mass properties go to different groups: the computed 2 and 4 here, the
    // asserted 2.5 in the determined group below.
    EXPECT_EQ(Group(top->GetPropertyGroup()),
              (std::vector<std::string>{"DisplayPreferences", "MassProperty 2.000000", "Volume 4.000000",
                                        "DefaultSortOrder alphanumeric down"}));
    EXPECT_EQ(Group(top->GetDeterminedPropertyGroup()), std::vector<std::string>{"MassProperty 2.500000"});

    // The colour of the path Sub instance / Bolt instance is on an occurrence of Top.
    ASSERT_EQ(top->NumberOfOccurrences(), 1u);
    varnel60::Occurrence* occurrence = top->GetOccurrence(0);
    EXPECT_EQ(Name(occurrence->ResolvePropertyURI(0)), "colour Paint");
    // The path runs from the outside in: first the instance of Sub in Top, then the instance of
    // Bolt in Sub. Reversed, it would lead nowhere from Top.
    ASSERT_EQ(occurrence->NumberOfInstanceURIs(), 2u);
    EXPECT_EQ(Name(occurrence->ResolveInstanceURI(0)), "instance of Sub");
    EXPECT_EQ(Name(occurrence->ResolveInstanceURI(1)), "instance of Bolt");
    // Paint belongs to that one path, so Top itself must not be coloured.
    EXPECT_EQ(top->NumberOfPropertyURIs(), 0u);

    varnel60::ProductRevisionView* bolt = imported.View("Bolt");
    ASSERT_NE(bolt, nullptr);
    // "Steel" names no instances, so its colour sits on the part and holds wherever Bolt is
    // placed.
    ASSERT_EQ(bolt->NumberOfPropertyURIs(), 1u);
    EXPECT_EQ(Name(bolt->ResolvePropertyURI(0)), "colour Steel");

    // The instance node's instance-level properties are on its instance, the hidden one hidden.
    varnel60::ProductRevisionView* sub = imported.View("Sub");
    ASSERT_NE(sub, nullptr);
    // Index 0 is the Bolt defined inside Sub; index 1 is the second placement, @ib, which carries
    // "Torque" and "Secret".
    auto* placed = varnel60::Instance::Cast(sub->ResolveInstanceRef(1));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(UserData(placed), (std::vector<std::string>{"RynkProperties: Torque=12", "Hidden_Metadata: Secret=s"}));
}

// The model is the same as above and only the mapping differs, so the changes from colour to
// material come from that one setting.
TEST(NodeMetadataHost, MaterialMappingGivesMaterials)
{
    Fixture fixture(kModel);
    Imported imported(fixture, "--set adapters/RYN/import/mapping/Material=Material ");
    ASSERT_EQ(imported.outcome.status, 0) << imported.outcome.output;
    ASSERT_NE(imported.document, nullptr);
    varnel60::ProductRevisionView* bolt = imported.View("Bolt");
    EXPECT_EQ(Name(bolt->ResolveMaterialRef()), "material Steel");
    // The material replaces the colour and does not join it: this count was 1 without the mapping.
    EXPECT_EQ(bolt->NumberOfPropertyURIs(), 0u);
    varnel60::Occurrence* occurrence = imported.View("Top")->GetOccurrence(0);
    // The path-bound "Paint" follows the mapping too and stays on the occurrence. The count is
    // asserted first because material 0 is read next.
    ASSERT_EQ(occurrence->NumberOfMaterials(), 1u);
    EXPECT_EQ(occurrence->GetMaterial(0)->GetName(), String("Paint"));
}
