// Fit designations, surface finishes, chamfers, centre lines and welds exported from the command line and
// imported again: every attribute and child of each annotation and its display comes back.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/RoundTrip.h"
#include "support/SubtreeCompare.h"
#include "varnel/Xml.h"
#include "varnel60/Schema.h"

using namespace varnel60;
using subtree_compare::Compare;
using varnel_api::Object;
using varnel_api::String;

namespace
{
// Values the export leaves out as the defaults a reader assumes.
bool SkippedAsDefault(const std::string& name, const std::string& value)
{
    return (name == "fieldSpaceFactor" && value == "1") || (name == "jisSurfaceTexture" && value == "1");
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
    round_trip::RoundTrip t(round_trip::Example("welds.xml"));
    ASSERT_TRUE(t.Run());
    const std::vector<Ann3DInstance*> want = Instances(t.original.get()), got = Instances(t.returned.get());
    ASSERT_EQ(want.size(), 18u);
    ASSERT_EQ(got.size(), want.size());
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < want.size(); ++i)
    {
        Object* annotation = want[i]->ResolveInstancedURI();
        ASSERT_TRUE(annotation);
        const std::string name =
            annotation->GetClassName().ToUTF8() + " " + Annotation3D::Cast(annotation)->GetName().ToUTF8();
        Compare(annotation, got[i]->ResolveInstancedURI(), name, faults, SkippedAsDefault);
        Compare(want[i]->ResolveDisplayURI(), got[i]->ResolveDisplayURI(), name + " display", faults,
                SkippedAsDefault);
    }
    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;
}
