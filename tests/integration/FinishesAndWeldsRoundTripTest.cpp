// Fit designations, surface finishes, chamfers, centre lines and welds exported from the command line and
// imported again: every attribute and child of each annotation and its display comes back.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/HostTool.h"
#include "varnel/Xml.h"
#include "varnel60/Schema.h"

using namespace varnel60;
using host_tool::TempDir;
using varnel_api::Object;
using varnel_api::String;

namespace
{
const std::string kPMI = "--set adapters/RYN/general/PMIOption=PART_AND_ASM ";

std::unique_ptr<Object> Read(const std::string& path)
{
    varnel_api::Result result;
    std::unique_ptr<Object> root(varnel_api::XmlReader::ReadFile(path, result));
    EXPECT_TRUE(result.Ok()) << path;
    return root;
}

bool SameNumbers(const std::string& a, const std::string& b)
{
    std::istringstream x(a), y(b);
    double p = 0, q = 0;
    bool any = false;
    while (x >> p)
    {
        if (!(y >> q) || std::fabs(p - q) > 1e-9 * std::max(1.0, std::fabs(p)))
            return false;
        any = true;
    }
    return any && x.eof() && !(y >> q);
}

// Values the export leaves out as the defaults a reader assumes.
bool SkippedAsDefault(const std::string& name, const std::string& value)
{
    return (name == "fieldSpaceFactor" && value == "1") || (name == "jisSurfaceTexture" && value == "1");
}

// Every attribute and child of `want` is found on `got`; references are followed. The import may add
// values of its own.
void Compare(const Object* want, const Object* got, const std::string& path, std::vector<std::string>& faults)
{
    if (!got)
    {
        faults.push_back(path + ": missing");
        return;
    }
    if (want->GetClassName() != got->GetClassName())
    {
        faults.push_back(path + ": " + got->GetClassName().ToUTF8() + " in place of " + want->GetClassName().ToUTF8());
        return;
    }
    const auto gotValues = got->GetAttributeValues();
    for (const auto& [key, value] : want->GetAttributeValues())
    {
        const std::string name = key.ToUTF8(), text = value.ToUTF8();
        if (name == "id" || SkippedAsDefault(name, text))
            continue;
        const String* other = gotValues.Find(key);
        if (!other)
        {
            faults.push_back(path + "@" + name + ": missing, was " + text);
            continue;
        }
        if (name.size() > 3 && name.compare(name.size() - 3, 3, "Ref") == 0)
            Compare(want->GetRoot()->ResolveId(value), got->GetRoot()->ResolveId(*other), path + "@" + name, faults);
        else if (*other != value && !SameNumbers(text, other->ToUTF8()))
            faults.push_back(path + "@" + name + ": " + other->ToUTF8() + " in place of " + text);
    }
    if (want->HasContent() && !(want->GetContentText() == got->GetContentText()) &&
        !SameNumbers(want->GetContentText().ToUTF8(), got->GetContentText().ToUTF8()))
        faults.push_back(path + ": content " + got->GetContentText().ToUTF8() + " in place of " +
                         want->GetContentText().ToUTF8());
    // Children in order within each field and class.
    const auto& wanted = want->GetElements();
    for (std::size_t i = 0; i < wanted.Count(); ++i)
    {
        const Object* child = wanted[i];
        std::size_t rank = 0;
        for (std::size_t k = 0; k < i; ++k)
            rank += wanted[k]->GetClassName() == child->GetClassName() &&
                    wanted[k]->GetOwnerField() == child->GetOwnerField();
        const Object* match = nullptr;
        for (const Object* candidate : got->GetElements())
            if (candidate->GetClassName() == child->GetClassName() &&
                (candidate->GetOwnerField() ? std::string(candidate->GetOwnerField()->name) : "") ==
                    (child->GetOwnerField() ? std::string(child->GetOwnerField()->name) : "") &&
                rank-- == 0)
            {
                match = candidate;
                break;
            }
        Compare(child, match, path + "/" + child->GetClassName().ToUTF8() + "[" + std::to_string(i) + "]", faults);
    }
}

std::vector<Ann3DInstance*> Instances(Object* root)
{
    std::vector<Ann3DInstance*> out;
    // A weld's own surface finish is reached through the weld.
    for (Object* object : root->GetElementsByClass(String("Ann3DInstance")))
        if (!object->Is(varnelClassAnn3DVirtualInstance))
            out.push_back(Ann3DInstance::Cast(object));
    return out;
}
} // namespace

TEST(FinishesAndWeldsRoundTrip, EveryAttributeOfEachAnnotationAndDisplayComesBack)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string example = std::string(RYN_SOURCE_DIR) + "/examples/welds.xml";
    const std::string ryn = dir.path + "/welds.ryn", back = dir.path + "/back.xml";
    const host_tool::Outcome exported = host_tool::Host(kPMI + "export '" + example + "' '" + ryn + "'");
    ASSERT_EQ(exported.status, 0) << exported.output;
    const host_tool::Outcome imported = host_tool::Host(kPMI + "import '" + ryn + "' '" + back + "'");
    ASSERT_EQ(imported.status, 0) << imported.output;

    std::unique_ptr<Object> original = Read(example), returned = Read(back);
    ASSERT_TRUE(original && returned);
    const std::vector<Ann3DInstance*> want = Instances(original.get()), got = Instances(returned.get());
    ASSERT_EQ(want.size(), 18u);
    ASSERT_EQ(got.size(), want.size());
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < want.size(); ++i)
    {
        Object* annotation = want[i]->ResolveInstancedURI();
        ASSERT_TRUE(annotation);
        const std::string name = annotation->GetClassName().ToUTF8() + " " +
                                 Annotation3D::Cast(annotation)->GetName().ToUTF8();
        Compare(annotation, got[i]->ResolveInstancedURI(), name, faults);
        Compare(want[i]->ResolveDisplayURI(), got[i]->ResolveDisplayURI(), name + " display", faults);
    }
    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;
}
