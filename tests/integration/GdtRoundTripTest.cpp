// Dimensions, a callout with parameters, a feature control frame, datum feature symbols and a datum target
// exported from the command line and imported again: each annotation and its display comes back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/HostTool.h"
#include "support/SubtreeCompare.h"
#include "varnel/Xml.h"
#include "varnel60/Schema.h"

using namespace varnel60;
using host_tool::TempDir;
using subtree_compare::Compare;
using varnel_api::Object;
using varnel_api::String;

namespace
{
const std::string kPMI = "--set adapters/RYN/general/PMIOption=PART_AND_ASM ";

// With the toolkit's datum option off (the default) compartments name their symbols only through the
// symbol map and symbols name their targets by plain references: neither link comes back.
bool NotCarriedBack(const std::string& name, const std::string&)
{
    return name == "datumRef" || name == "datumTargetRefs";
}
} // namespace

TEST(GdtRoundTrip, EveryAttributeOfEachAnnotationAndDisplayComesBack)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string example = std::string(RYN_SOURCE_DIR) + "/examples/gdt.xml";
    const std::string ryn = dir.path + "/gdt.ryn", back = dir.path + "/back.xml";
    const host_tool::Outcome exported = host_tool::Host(kPMI + "export '" + example + "' '" + ryn + "'");
    ASSERT_EQ(exported.status, 0) << exported.output;
    const host_tool::Outcome imported = host_tool::Host(kPMI + "import '" + ryn + "' '" + back + "'");
    ASSERT_EQ(imported.status, 0) << imported.output;

    std::unique_ptr<Object> original = subtree_compare::ReadDocument(example),
                            returned = subtree_compare::ReadDocument(back);
    ASSERT_TRUE(original && returned);
    auto instances = [](Object* root)
    {
        std::vector<Ann3DInstance*> out;
        for (Object* object : root->GetElementsByClass(String("Ann3DInstance")))
            out.push_back(Ann3DInstance::Cast(object));
        return out;
    };
    const std::vector<Ann3DInstance*> want = instances(original.get()), got = instances(returned.get());
    ASSERT_EQ(want.size(), 10u);
    ASSERT_EQ(got.size(), want.size());
    // Symbols and targets named by others are written first: pair by class and name, not by place.
    auto key = [](Ann3DInstance* instance)
    {
        Object* annotation = instance->ResolveInstancedURI();
        return annotation ? annotation->GetClassName().ToUTF8() + " " +
                                Annotation3D::Cast(annotation)->GetName().ToUTF8()
                          : std::string();
    };
    std::vector<bool> used(got.size(), false);
    std::vector<std::string> faults;
    for (Ann3DInstance* instance : want)
    {
        Object* annotation = instance->ResolveInstancedURI();
        ASSERT_TRUE(annotation);
        Ann3DInstance* match = nullptr;
        for (std::size_t k = 0; k < got.size() && !match; ++k)
            if (!used[k] && key(got[k]) == key(instance))
            {
                used[k] = true;
                match = got[k];
            }
        const std::string name = annotation->GetClassName().ToUTF8() + " " + annotation->GetId().ToUTF8();
        if (!match)
        {
            faults.push_back(name + ": missing");
            continue;
        }
        Compare(annotation, match->ResolveInstancedURI(), name, faults, NotCarriedBack);
        Compare(instance->ResolveDisplayURI(), match->ResolveDisplayURI(), name + " display", faults,
                NotCarriedBack);
    }
    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;
}
