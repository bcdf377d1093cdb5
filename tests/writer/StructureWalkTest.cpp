#include <gtest/gtest.h>

#include "StructureDescription.h"
#include "WriterSupport.h"
#include "support/StructureBuilder.h"

using namespace varnel60;
using structure_test::Describe;
using structure_test::StructureBuilder;
using writer_test::WriterFixture;

namespace
{
// Exports the object and describes what came back; the root is released.
std::string Exported(WriterFixture& f, varnel_api::Object* object, varnel_api::Result* out = nullptr)
{
    RynkUnitHierarchy* root = nullptr;
    varnel_api::Result result = f.writer->Export(object, root);
    if (out)
        *out = result;
    std::string text = Describe(root);
    if (root)
        root->unref();
    return text;
}
} // namespace

TEST(StructureWalk, SharedPartsAtSeveralLevels)
{
    StructureBuilder b;
    Unit* mm = b.LengthUnit("milli");
    ProductRevisionView* car = b.Part("Car", mm);
    ProductRevisionView* axle = b.Part("Axle", mm);
    ProductRevisionView* wheel = b.Part("Wheel", mm);
    b.Place(car, axle, 0, 0, 0);
    b.Place(car, axle, 2, 0, 0);
    b.Place(axle, wheel, 0, -0.5, 0);
    b.Place(axle, wheel, 0, 0.5, 0);
    b.Root(car);
    WriterFixture f;
    varnel_api::Result result;
    std::string text = Exported(f, b.doc.get(), &result);
    std::printf("%s", text.c_str());
    for (auto& e : result.Errors()) std::printf("err %d %d %s\n", e.code, e.severity, e.text.ToUTF8().c_str());
    EXPECT_TRUE(result.Ok());
}
