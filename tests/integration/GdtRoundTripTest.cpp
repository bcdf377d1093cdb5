// Dimensions, a callout with parameters, feature control frames (one composite), datum feature symbols and
// datum targets exported and imported again: each annotation instance comes back with its annotation, its
// display and its validation values. Once from the command line, once in this process with the toolkit's
// datum option set.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ryntk/RynkEnvironment.h"
#include "support/HostRequest.h"
#include "support/HostTool.h"
#include "support/RoundTrip.h"
#include "support/SubtreeCompare.h"
#include "varnel/Host.h"
#include "varnel/Xml.h"
#include "varnel/varnel_api.h"
#include "varnel60/Schema.h"

using namespace varnel60;
using host_tool::TempDir;
using subtree_compare::Compare;
using varnel_api::Object;
using varnel_api::String;

namespace
{
const std::string kExample = round_trip::Example("gdt.xml");
const std::vector<std::pair<std::string, std::string>> kOptions = {
    {"adapters/RYN/general/PMIOption", "PART_AND_ASM"},
    {"adapters/RYN/import/PMI/Validation", "TRUE"},
    {"adapters/RYN/import/SeparateCompositeFeatureControlFrames", "FALSE"}};

// What does not come back, attribute and value (empty: any value).
struct NotCarried
{
    const char* name;
    const char* value;
    bool datumOptionOnly; // comes back when the toolkit's datum option is set
};
const NotCarried kNotCarriedBack[] = {
    // With the datum option off, frames name their symbols and symbols their targets by plain references.
    {"datumRef", "", true},
    {"datumTargetRefs", "", true},
    // A dual unit text comes back as the unit it names (checked below).
    {"dualUnits", "", false},
    // Written only when they differ from the toolkit's defaults.
    {"narrowOffset", "0.01", false},
    {"narrowLeaderAngle", "1.0471975511965976", false},
    {"appendedTextSpaceFactor", "1", false},
    {"toleranceTextSpaceFactor", "1", false},
    {"toleranceTrailingZero", "true", false},
    {"leadingZero", "true", false},
};

subtree_compare::Skip NotCarriedBack(bool datumOption)
{
    return [datumOption](const std::string& name, const std::string& value)
    {
        for (const NotCarried& row : kNotCarriedBack)
            if (name == row.name && (!*row.value || value == row.value) && !(datumOption && row.datumOptionOnly))
                return true;
        // Validation values are compared from their instance.
        return name == "ownerRef";
    };
}

std::string Key(const Object* instance)
{
    const Object* instanced = Ann3DInstance::Cast(instance)->ResolveInstancedURI();
    const DescriptionObject* described = instanced ? DescriptionObject::Cast(instanced) : nullptr;
    return described ? instanced->GetClassName().ToUTF8() + " " + described->GetName().ToUTF8() : std::string();
}

std::vector<Object*> Instances(Object* root)
{
    std::vector<Object*> out;
    for (Object* group : root->GetElementsByClass(String("Ann3DInstanceGroup")))
        for (Object* instance : group->GetElements())
            if (Ann3DInstance::Cast(instance))
                out.push_back(instance);
    return out;
}

std::vector<Object*> ValidationOf(Object* root, const Object* instance)
{
    std::vector<Object*> out;
    for (Object* group : root->GetElementsByClass(String("ValidationPropertyGroup")))
        for (Object* property : group->GetElements())
            if (Property::Cast(property) && Property::Cast(property)->ResolveOwnerURI() == instance)
                out.push_back(property);
    return out;
}

// Every instance of the example's instance group against the one of the same annotation class and name.
std::vector<std::string> CompareDocuments(Object* original, Object* returned, bool datumOption)
{
    std::vector<std::string> faults;
    const auto skip = NotCarriedBack(datumOption);
    const std::vector<Object*> want = Instances(original), got = Instances(returned);
    if (got.size() != want.size())
        faults.push_back(std::to_string(got.size()) + " instances in place of " + std::to_string(want.size()));
    std::vector<bool> used(got.size(), false);
    for (Object* instance : want)
    {
        Object* match = nullptr;
        for (std::size_t k = 0; k < got.size() && !match; ++k)
            if (!used[k] && Key(got[k]) == Key(instance))
            {
                used[k] = true;
                match = got[k];
            }
        const std::string name = Key(instance);
        if (!match)
        {
            faults.push_back(name + ": missing");
            continue;
        }
        Compare(instance, match, name, faults, skip);
        const std::vector<Object*> values = ValidationOf(original, instance), back = ValidationOf(returned, match);
        for (const Object* value : values)
        {
            const Object* same = nullptr;
            for (const Object* candidate : back)
                if (!same && candidate->GetClassName() == value->GetClassName())
                    same = candidate;
            Compare(value, same, name + " " + value->GetClassName().ToUTF8(), faults, skip);
        }
        if (back.size() != values.size())
            faults.push_back(name + ": " + std::to_string(back.size()) + " validation values");
    }
    return faults;
}

// The instances that an instance's associated references lead to.
std::set<std::string> Linked(Object* root, const std::string& key)
{
    std::set<std::string> out;
    for (Object* instance : Instances(root))
        if (Key(instance) == key)
            for (GDEReference* reference : Ann3DInstance::Cast(instance)->GetReferences())
                if (LocatorRef* locator = reference ? reference->GetEntityRef() : nullptr)
                    if (Object* target = locator->ResolveLocationURI(); target && Ann3DInstance::Cast(target))
                        out.insert(Key(target));
    return out;
}

// The dual unit written as a text names a unit of that name.
void ExpectDualUnitNamed(Object* returned, const char* dimension, const char* unit)
{
    for (Object* object : returned->GetElementsByClass(String("Ann3DInstance")))
        if (Key(object) == std::string("Dimension ") + dimension)
        {
            auto* display = DimensionDisplay::Cast(Ann3DInstance::Cast(object)->ResolveDisplayURI());
            ASSERT_TRUE(display);
            Unit* named = Unit::Cast(display->ResolveDualUnitURI());
            ASSERT_TRUE(named && named->GetGeneralUnit(0));
            EXPECT_EQ(named->GetGeneralUnit(0)->GetName(), String(unit));
            return;
        }
    ADD_FAILURE() << dimension << " not found";
}
} // namespace

TEST(GdtRoundTrip, EveryAttributeComesBackFromTheCommandLine)
{
    std::string options;
    for (const auto& [key, value] : kOptions)
        options += " --set " + key + "=" + value;
    round_trip::RoundTrip t(kExample);
    ASSERT_TRUE(t.Run(options));
    Object* returned = t.returned.get();
    for (const std::string& fault : CompareDocuments(t.original.get(), returned, false))
        ADD_FAILURE() << fault;
    ExpectDualUnitNamed(returned, "diametral", "inches");
    // Without the datum option the links come back as associated references between the instances.
    EXPECT_EQ(Linked(returned, "DatumFeatureSymbol A"),
              (std::set<std::string>{"DatumTarget A4", "DatumTarget A7"}));
    EXPECT_EQ(Linked(returned, "FeatureControlFrame frame"),
              (std::set<std::string>{"DatumFeatureSymbol A", "DatumFeatureSymbol B", "DatumFeatureSymbol C"}));
    EXPECT_EQ(Linked(returned, "Ann3DGroup composite"),
              (std::set<std::string>{"DatumFeatureSymbol A", "DatumFeatureSymbol D"}));
}

TEST(GdtRoundTrip, DatumReferencesComeBackWithTheToolkitsDatumOptionSet)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string ryn = dir.path + "/gdt.ryn";
    varnel_api::PluginRegistry registry;
    std::string error;
    ASSERT_TRUE(registry.Load(RYN_PLUGIN_PATH, error)) << error;
    ASSERT_TRUE(registry.Find("RYN"));
    std::unique_ptr<varnel_api::Adapter> adapter(registry.Find("RYN")->CreateInstance());
    ASSERT_TRUE(adapter);
    auto request = [](int code)
    {
        auto made = std::make_unique<HostRequest>(code);
        for (const auto& [key, value] : kOptions)
            made->config.Set(String(key), String(value));
        return made;
    };
    std::unique_ptr<Object> original = subtree_compare::ReadDocument(kExample);
    ASSERT_TRUE(original);

    RynkEnvironment::setOption(3, 1);
    const auto write = request(2), read = request(1);
    write->handles.Append(varnel_api::ObjectHandle(original.get()));
    adapter->SetLocation(String(ryn));
    adapter->Process(&write->data);
    adapter->SetLocation(String(ryn));
    adapter->Process(&read->data);
    RynkEnvironment::setOption(3, 0);
    EXPECT_TRUE(write->result.Ok());
    ASSERT_TRUE(read->result.Ok());
    Object* returned = nullptr;
    for (const varnel_api::Handle& handle : read->handles)
        if (Object* object = varnel_api::HandleObject(handle))
            returned = object;
    ASSERT_TRUE(returned);

    for (const std::string& fault : CompareDocuments(original.get(), returned, true))
        ADD_FAILURE() << fault;

    const varnel_api::Array<varnel_api::Handle> held = varnel_api::CollectRunTimeHandles(*returned);
    delete returned;
    const auto release = request(7);
    for (const varnel_api::Handle& handle : held)
        release->handles.Append(handle);
    adapter->Process(&release->data);
}
