/*
 * Checks small helpers shared across the adapter: class name and unit lookups, vector and frame
 * arithmetic, quaternion rotation, and the kernel attribute definition for draw styles. The
 * lookups and vector functions are checked against hand-worked values, including ties, null
 * pointers and zero lengths. The frame and attribute tests hold a kernel session guard until they
 * end. The attribute definition is created on first request and shared afterwards, so asking again
 * must return the same tag.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/DrawStyleAttribute.h"
#include "common/PMIClassNames.h"
#include "common/VectorHelpers.h"
#include "kernel/KernelSessionGuard.h"
#include "varnel60/Schema.h"

using namespace rynadapter;
using varnel_api::String;
using varnel_api::Vector;

TEST(PMIClassNames, LookUpEitherColumnFirstRowFirst)
{
    // `byClass` chooses the column to search, and the first matching row wins. The mapping
    // therefore need not reverse: "Point" gives "ReferencePoint", which leads back to "RefPoint".
    // An unknown name returns 0 and leaves the output as it was.
    const struct
    {
        const char* name;
        bool byClass;
        int id;
        const char* out;
    } cases[] = {
        {"Point", true, 130, "ReferencePoint"},
        {"ReferencePoint", false, 130, "RefPoint"},
        {"ProductView", true, 124, "ModelView"},
        {"ModelView", false, 124, "ProductView"},
        {"Centerline", true, 136, "Centerline"},
        {"ReferenceAxis", true, 0, "kept"},
        {"note", true, 0, "kept"},
        {"", false, 0, "kept"},
    };
    for (const auto& c : cases)
    {
        String out("kept");
        EXPECT_EQ(MapPMIClassName(String(c.name), out, c.byClass), c.id) << c.name;
        EXPECT_EQ(out, String(c.out)) << c.name;
    }
}

TEST(PMIClassNames, SymbolShapesUnitsAndInstanceClasses)
{
    EXPECT_EQ(ToRynkSymbolShape(String("RECTANGLE")), "box");
    EXPECT_EQ(ToRynkSymbolShape(String("FIX_TRIANGLE")), "triangle");
    EXPECT_EQ(ToRynkSymbolShape(String("UNDERLINED")), "underline");
    // A name without a mapping passes through unchanged.
    EXPECT_EQ(ToRynkSymbolShape(String("Circle")), "Circle");

    String name;
    GetUnitsName(2, name);
    EXPECT_EQ(name, String("millimeters"));
    GetUnitsName(7, name);
    EXPECT_EQ(name, String("inches"));
    GetUnitsName(3, name);
    EXPECT_EQ(name, String("unknown units"));

    varnel60::Instance instance;
    varnel60::ProductInstance productInstance;
    varnel60::Ann3DInstance annotation;
    varnel60::Occurrence occurrence;
    EXPECT_TRUE(IsInstanceOrProductInstance(&instance));
    EXPECT_TRUE(IsInstanceOrProductInstance(&productInstance));
    EXPECT_FALSE(IsInstanceOrProductInstance(&annotation));
    EXPECT_FALSE(IsInstanceOrProductInstance(&occurrence));
    EXPECT_FALSE(IsInstanceOrProductInstance(nullptr));
}

TEST(Vectors, PerpendicularDirectionPicksTheAxisByLargestComponent)
{
    // The expected values equal the cross product of p0 - p1 with the chosen axis, scaled to
    // length one. For the z row, (0, 0, 4) x (1, 0, 0) = (0, 4, 0), which becomes (0, 1, 0).
    // Coincident points have no direction and still yield a unit vector.
    const struct
    {
        double p0[3], p1[3];
        Vector expected;
    } cases[] = {
        {{1, 0, 0}, {0, 0, 0}, Vector(0, 0, 1)},
        {{2, 2, 0}, {0, 0, 0}, Vector(0, 0, 1)}, // a tie with x takes x's axis
        {{0, 3, 0}, {0, 0, 0}, Vector(0, 0, 1)}, // y: (-1, 0, 0)
        {{0, 0, 5}, {0, 0, 1}, Vector(0, 1, 0)}, // z: (1, 0, 0)
        {{4, 4, 4}, {4, 4, 4}, Vector(0, 1, 0)}, // coincident points
    };
    for (const auto& c : cases)
    {
        Vector out;
        PerpendicularDirection(c.p0, c.p1, out);
        EXPECT_TRUE(Vector::Equal(out, c.expected, 1e-12)) << out.X() << " " << out.Y() << " " << out.Z();
    }
    Vector out;
    // A diagonal difference shows that the result is scaled to length one and stays at a right
    // angle; % is the dot product.
    const double p0[3] = {1, 1, 0}, p1[3] = {0, 0, 0};
    PerpendicularDirection(p0, p1, out);
    EXPECT_NEAR(out.Length(), 1.0, 1e-12);
    EXPECT_NEAR(out % Vector(1, 1, 0), 0.0, 1e-12);
}

TEST(Vectors, ScaleCrossAndCompare)
{
    double a[3] = {1, 0, 0};
    const double b[3] = {0, 1, 0};
    double scaled[3];
    ScaleVector(b, -2.0, scaled);
    EXPECT_EQ(scaled[1], -2.0);
    CrossProduct(a, b, a); // the result may overwrite an input
    EXPECT_EQ(a[0], 0.0);
    EXPECT_EQ(a[2], 1.0);

    // The differences of 5e-9 and 2e-8 lie on either side of the tolerance. Two null arrays are
    // equal, one null array is not, and a count of zero compares nothing and so gives true.
    const double x[2] = {1.0, 2.0}, near[2] = {1.0 + 5e-9, 2.0}, far[2] = {1.0, 2.0 + 2e-8};
    EXPECT_TRUE(EqualDoubleArrays(nullptr, nullptr, 2));
    EXPECT_FALSE(EqualDoubleArrays(x, nullptr, 2));
    EXPECT_TRUE(EqualDoubleArrays(x, near, 2));
    EXPECT_FALSE(EqualDoubleArrays(x, far, 2));
    EXPECT_TRUE(EqualDoubleArrays(x, far, 0));
}

TEST(Vectors, PointsReExpressedInAFrame)
{
    KernelSessionGuard session;
    varnel_api::Array<double> points{3, 4, 5, 1, 2, 3};
    // Origin (1, 2, 3); X along world y, Y along world -x, Z along z.
    EXPECT_EQ(
        TransformPointsToFrame(points, Vector(1, 2, 3), Vector(0, 1, 0), Vector(-1, 0, 0), Vector(0, 0, 1)),
        0);
    // The points are rewritten in place. (3, 4, 5) minus the origin is (2, 2, 2), whose dot
    // products with X, Y and Z are 2, -2 and 2. The second point is the origin itself and becomes
    // zero.
    const double expected[6] = {2, -2, 2, 0, 0, 0};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(points[i], expected[i]) << i;

    varnel60::SurfacePosition position;
    position.SetOrigin(Vector(0, 0, 1));
    position.SetXAxis(Vector(0, 1, 0));
    position.SetZAxis(Vector(0, 0, 1));
    varnel_api::Array<double> point{1, 1, 1};
    // The position has no Y axis set, so it must be derived. (1, 1, 1) minus the origin is (1, 1,
    // 0), giving 1 along X, -1 along Y and 0 along Z.
    SurfacePositionToPoints(point, &position);
    // Y = Z x X = (-1, 0, 0).
    EXPECT_DOUBLE_EQ(point[0], 1);
    EXPECT_DOUBLE_EQ(point[1], -1);
    EXPECT_DOUBLE_EQ(point[2], 0);
    // A null position leaves the points untouched.
    SurfacePositionToPoints(point, nullptr);
    EXPECT_DOUBLE_EQ(point[1], -1);
}

TEST(Quaternion, RotationInRowVectorForm)
{
    // The axis has length 2 on purpose: z equals the sine of the half angle, 45 degrees, only if
    // the axis is normalized first.
    Quaternion q(Vector(0, 0, 2), 90.0);
    EXPECT_NEAR(q.w, std::cos(M_PI / 4), 1e-7);
    EXPECT_NEAR(q.z, std::sin(M_PI / 4), 1e-7);
    EXPECT_EQ(q.x, 0.0);
    // The angle is taken in single precision.
    EXPECT_EQ(q.w, double(std::cos(float(90.0 * M_PI / 360.0))));

    varnel_api::Transf t;
    q.ToTransf(t);
    // With row vectors, 90 degrees about z takes (1, 0, 0) to (0, -1, 0); the column vector form
    // would give (0, 1, 0).
    const Vector turned = t.ApplyToPoint(Vector(1, 0, 0));
    EXPECT_NEAR(turned.X(), 0.0, 1e-6);
    EXPECT_NEAR(turned.Y(), -1.0, 1e-6);
    EXPECT_NEAR(t(3, 3), 1.0, 0.0);
    EXPECT_EQ(t(0, 3), 0.0);

    // A zero axis can't be normalized. The vector part stays zero while w still becomes the cosine
    // of half the angle, 30 degrees.
    Quaternion still(Vector(0, 0, 0), 60.0);
    EXPECT_EQ(still.x, 0.0);
    EXPECT_NEAR(still.w, std::cos(M_PI / 6), 1e-7);
}

TEST(DrawStyleAttribute, MadeOnceWithItsOwnersAndFields)
{
    KernelSessionGuard session;
    const gk_tag_t made = GetDrawStyleAttributeDefinition();
    ASSERT_NE(made, 0);
    EXPECT_EQ(GetDrawStyleAttributeDefinition(), made);

    int cls = 0, nOwners = 0, nFields = 0;
    int *owners = nullptr, *fields = nullptr;
    // The two arrays come back in kernel memory that the caller owns, hence the GK_MEMORY_free
    // calls below. The field name read later follows the same rule.
    ASSERT_EQ(GK_ATTDEF_ask(made, &cls, &nOwners, &owners, &nFields, &fields), GK_OK);
    EXPECT_EQ(cls, 5806);
    ASSERT_EQ(nOwners, 3);
    EXPECT_EQ(owners[0], 5002);
    EXPECT_EQ(owners[1], 2501);
    EXPECT_EQ(owners[2], 5001);
    ASSERT_EQ(nFields, 2);
    EXPECT_EQ(fields[0], 5903);
    EXPECT_EQ(fields[1], 5902);
    GK_MEMORY_free(owners);
    GK_MEMORY_free(fields);
    char* name = nullptr;
    ASSERT_EQ(GK_ATTDEF_ask_field_name(made, 1, &name), GK_OK);
    EXPECT_STREQ(name, "width");
    GK_MEMORY_free(name);
    // A second definition of the name is refused: creation gives 0.
    EXPECT_EQ(CreateDrawStyleAttributeDefinition(), 0);
}
