// Units and camera angles, and construction geometry exported as reference geometry: positions, kinds,
// names, display properties and what a bad element does to the rest.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/StructureBuilder.h"

#include "PMIExportSupport.h"
#include "WriterSupport.h"
#include "common/StringConversions.h"
#include "gelmorite/gk.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"

using namespace varnel60;
using rynadapter::RYNPMIWriter;
using varnel_api::String;
using varnel_api::Vector;

using pmi_export_test::GeometryDocument;
using pmi_export_test::Utf8;

namespace
{
// One metre in inches, 1 / 0.0254. Lengths such as the circle's radius are compared against this
// full double factor.
const double kInch = 39.37007874015748;
// The same factor rounded to float and widened back to double. Exported positions carry this
// rounding: 0.1 m comes out as 3.9370079040527344, where kInch would give 3.937007874015748. Exact
// comparisons of positions fail if the two constants are swapped.
const double kInchSingle = static_cast<float>(kInch);
} // namespace

TEST(PMIGeometryHelpers, UnitsShareTheWritersTableAndOddCodesGiveOne)
{
    // Codes outside the table (-1, 12) and codes without a scale of their own (0, 5) still report
    // success and give a factor of 1, so callers can multiply by the result without a special
    // case.
    const struct
    {
        int code;
        double factor;
    } cases[] = {{-1, 1.0}, {0, 1.0}, {12, 1.0}, {5, 1.0}, {2, 1000.0}, {7, kInch}, {8, 3.280839895013124},
                 {11, 39370.078740157485}};
    for (const auto& c : cases)
    {
        // Starts at a value no case expects, so a call that leaves the factor unwritten fails even
        // where 1.0 is wanted.
        double factor = -7;
        EXPECT_TRUE(RYNPMIWriter::GetUnitsPerMetre(c.code, factor).Ok());
        EXPECT_EQ(factor, c.factor) << c.code;
    }
}

TEST(PMIGeometryHelpers, EyeRotationMeasuresFromTheReferenceUpTheImportUses)
{
    // The reference up depends on the eye: +Y when looking along -Z, -Z when looking along +Y, +Z
    // when looking along -Y. The angle is the right-handed turn about the eye that carries the
    // given up back to the reference, so up +X with eye -Z gives 270, not 90. In the oblique case
    // +Y is projected off the eye: (0, 1, 0) - 0.6 * (0, 0.6, -0.8) = (0, 0.64, 0.48), which is
    // parallel to the up given, hence 0.
    const struct
    {
        const char* name;
        Vector eye, up;
        double degrees;
    } cases[] = {
        {"looking down -Z, Y up", {0, 0, -1}, {0, 1, 0}, 0.0},
        {"looking down -Z, upside down", {0, 0, -1}, {0, -1, 0}, 180.0},
        {"looking along +Y measures from -Z", {0, 1, 0}, {0, 0, -1}, 0.0},
        {"looking along +Y, +Z up", {0, 1, 0}, {0, 0, 1}, 180.0},
        {"looking along -Y measures from +Z", {0, -1, 0}, {0, 0, 1}, 0.0},
        {"a quarter turn about -Z", {0, 0, -1}, {1, 0, 0}, 270.0},
        {"a quarter turn the other way", {0, 0, -1}, {-1, 0, 0}, 90.0},
        {"an oblique eye, up projected", {0, 0.6, -0.8}, {0, 0.8, 0.6}, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        double degrees = -1;
        RYNPMIWriter::EyeRotationAngle(c.eye, c.up, degrees);
        // An up parallel or opposite to the reference must give exactly 0 or 180. Other angles are
        // allowed rounding of 1e-4 degrees.
        if (c.degrees == 0.0 || c.degrees == 180.0)
            EXPECT_EQ(degrees, c.degrees);
        else
            EXPECT_NEAR(degrees, c.degrees, 1e-4);
    }
    // Perpendicular vectors turn by 90 one way and 270 the other, never a negative angle.
    double one = -1, other = -1;
    RYNPMIWriter::AngleAboutAxis({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, one);
    RYNPMIWriter::AngleAboutAxis({0, 1, 0}, {1, 0, 0}, {0, 0, 1}, other);
    // Swapping the two vectors must give the complementary angle. Which of the two orders yields
    // 90 is left open here, and only the pair is fixed.
    EXPECT_NEAR(one + other, 360.0, 1e-4);
    EXPECT_TRUE(std::fabs(one - 90) < 1e-4 || std::fabs(one - 270) < 1e-4) << one;
    // A zero vector gives no angle rather than a NaN.
    double zero = -1;
    RYNPMIWriter::AngleAboutAxis({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, zero);
    EXPECT_EQ(zero, 0.0);

    // A triangular matrix, so the determinant is the product of the diagonal, 2 * 3 * 4 = 24. The
    // stray 1 must not contribute, whether the nine values are read by rows or by columns.
    const double m[9] = {2, 0, 0, 0, 3, 0, 1, 0, 4};
    EXPECT_EQ(RYNPMIWriter::Determinant3(m), 24.0);
    int equal = -1;
    // The points lie exactly one tolerance apart, which must count as different. Starting from -1
    // shows that the 0 was really written.
    RYNPMIWriter::PointsEqual({0, 0, 0}, {1e-5, 0, 0}, 1e-5, equal);
    EXPECT_EQ(equal, 0) << "the test is strict";
}

TEST(PMIGeometryHelpers, ClosedFilledCompositionsAreDrawnText)
{
    structure_test::StructureBuilder b;
    // Adds one polyline to the composition and then sets its two flags. The pairs in the table
    // below are in the same order, closed first and filled second.
    auto polyline = [&](GeometryComposition* k, bool closed, bool filled) {
        auto* p = new PolyLine(b.doc.get());
        k->AddCurve(p);
        p->SetClosed(closed);
        p->SetFilled(filled);
    };
    // The answer is true only if there is at least one curve, each curve is a polyline, each
    // polyline is closed and at least one is filled. The second case shows that one filled outline
    // is enough: its other polyline is closed but unfilled.
    const struct
    {
        const char* name;
        std::vector<std::pair<bool, bool>> polylines;
        bool circle, expected;
    } cases[] = {
        {"no curves", {}, false, false},
        {"closed and filled", {{true, true}, {true, false}}, false, true},
        {"one open polyline", {{true, true}, {false, true}}, false, false},
        {"another curve kind", {{true, true}}, true, false},
        {"closed, none filled", {{true, false}}, false, false},
    };
    for (const auto& c : cases)
    {
        auto* k = new GeometryComposition(b.doc.get());
        for (const auto& p : c.polylines)
            polyline(k, p.first, p.second);
        if (c.circle)
            k->AddCurve(new Circle(b.doc.get()));
        EXPECT_EQ(RYNPMIWriter::IsClosedFilledComposition(k), c.expected) << c.name;
    }
}

TEST(ReferenceGeometryExport, KindsComeInTheirOrderWithPositionsInTheNodesUnits)
{
    // Surfaces go in first and the coordinate system last, while the export is expected to list
    // coordinate systems, points, curves and then surfaces. The order checked below therefore
    // cannot come from the order of insertion.
    GeometryDocument d;
    auto* cylinder = new Cylinder(d.b.doc.get());
    d.geometry->AddSurface(cylinder);
    cylinder->SetOrigin({0, 0, 0});
    cylinder->SetXAxis({1, 0, 0});
    cylinder->SetZAxis({0, 0, 2});
    cylinder->SetRadius(0.1);
    auto* plane = new Plane(d.b.doc.get());
    d.geometry->AddSurface(plane);
    plane->SetOrigin({0, 0, 0.1});
    // Deliberately not of unit length. With EndU at 2 the corner must land at 2 units, not 4,
    // which shows that the axis is normalised before the parameters are applied. EndV is not set,
    // and the other edge comes out 1 unit long.
    plane->SetXAxis({2, 0, 0});
    plane->SetZAxis({0, 0, 1});
    plane->SetEndU(2);
    auto* circle = new Circle(d.b.doc.get());
    d.geometry->AddCurve(circle);
    circle->SetOrigin({0.1, 0, 0});
    circle->SetXAxis({1, 0, 0});
    circle->SetZAxis({0, 0, 1});
    circle->SetRadius(0.1);
    circle->SetStartT(-1);
    // A spline without any data produces no entity, so the nine elements added here give eight
    // entities, and the export as a whole still succeeds.
    d.geometry->AddCurve(new BSplineCurve(d.b.doc.get()));
    auto* line = new Line(d.b.doc.get());
    d.geometry->AddCurve(line);
    line->SetOrigin({0.1, 0, 0});
    line->SetDirection({0, 0.2, 0});
    auto* ends = new Line(d.b.doc.get());
    d.geometry->AddCurve(ends);
    // A misleading origin: this line also has explicit start and end points, and those must decide
    // the axis.
    ends->SetOrigin({5, 5, 5});
    ends->AddStartPoint()->SetPosition({0, 0.1, 0});
    ends->AddEndPoint()->SetPosition({0, 0, 0.1});
    auto* named = new Point(d.b.doc.get());
    d.geometry->AddPoint(named);
    named->SetPosition({0.1, 0, 0});
    named->SetName(String("Datum origin"));
    auto* unnamed = new Point(d.b.doc.get());
    d.geometry->AddPoint(unnamed);
    unnamed->SetPosition({0, 0, 0});
    auto* system = new varnel60::CoordinateSystem(d.b.doc.get());
    d.geometry->AddCoordinateSystem(system);
    system->SetOrigin({0, 0.1, 0});
    system->SetXAxis({0, 3, 0});
    system->SetZAxis({0, 0, 1});
    d.Export();
    ASSERT_TRUE(d.result.Ok());
    ASSERT_EQ(d.entities.size(), 8u);

    // Unnamed elements get a name made of their kind and a number counted per kind. A named
    // element still uses up its number: "Datum origin" is the first point, so the unnamed one
    // after it becomes ReferencePoint2.
    const char* names[] = {"CoordinateSystem1", "Datum origin",   "ReferencePoint2",    "ReferenceCircle1",
                           "ReferenceAxis1",    "ReferenceAxis2", "ReferenceCylinder1", "ReferencePlane1"};
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(d.Name(i), names[i]) << i;

    // Nine values: origin, x axis, y axis. Only the origin is scaled to inches. The y axis is
    // derived: (0, 0, 1) x (0, 1, 0) = (-1, 0, 0), so frame[6] is -1.
    double frame[9];
    ASSERT_TRUE(d.Entity<RynkPMICoordinateSystem>(0)->getCoordinateFrame(frame));
    EXPECT_EQ(frame[1], 0.1 * kInchSingle);
    EXPECT_EQ(frame[4], 1.0) << "axes are normalised, not scaled";
    EXPECT_EQ(frame[6], -1.0) << "y = z x x";

    double p[3];
    ASSERT_TRUE(d.Entity<RynkPMIReferencePoint>(1)->getPoint(p));
    EXPECT_EQ(p[0], 3.9370079040527344);

    auto* c = d.Entity<RynkPMIReferenceCircle>(3);
    ASSERT_TRUE(c);
    double radius = 0, centre[3], range[2];
    c->getRadius(radius);
    // The radius uses the double factor, whereas the centre below uses the one rounded to float,
    // so the same 0.1 m gives two slightly different numbers.
    EXPECT_EQ(radius, 3.937007874015748);
    c->getOrigin(centre);
    EXPECT_EQ(centre[0], 3.9370079040527344);
    ASSERT_TRUE(c->getParameters(range));
    EXPECT_EQ(range[0], 0.0) << "a start below the kernel's keeps the kernel's";
    EXPECT_NEAR(range[1], 2 * M_PI, 1e-12);
    int count = 0;
    const double* points = nullptr;
    ASSERT_TRUE(c->getCirclePointData(count, points));
    ASSERT_GT(count, 6);
    // The first point lies at parameter 0, on the x axis side: centre 3.937 plus radius 3.937. The
    // tolerance absorbs the small difference between the float and double factors.
    EXPECT_NEAR(points[0], 2 * 3.937007874015748, 1e-6);

    double axis[6];
    ASSERT_TRUE(d.Entity<RynkPMIReferenceAxis>(4)->getAxis(axis));
    EXPECT_EQ(axis[0], 0.1 * kInchSingle);
    // Unlike the axes of a coordinate system, a line's direction keeps its length: the end is the
    // origin plus (0, 0.2, 0), not plus a unit vector.
    EXPECT_EQ(axis[4], 0.2 * kInchSingle) << "t from 0 to 1 along the direction as given";
    ASSERT_TRUE(d.Entity<RynkPMIReferenceAxis>(5)->getAxis(axis));
    EXPECT_EQ(axis[1], 0.1 * kInchSingle) << "the end points hold over the origin";
    EXPECT_EQ(axis[5], 0.1 * kInchSingle);

    int cornerValues = 0;
    const double* corners = nullptr;
    ASSERT_TRUE(d.Entity<RynkPMIReferencePlane>(7)->getCorners(cornerValues, corners));
    ASSERT_EQ(cornerValues, 12);
    const double z = 0.1 * kInchSingle;
    // The corners run round the rectangle from (0, 0) through (2, 0) and (2, 1) to (0, 1), at the
    // plane's height of 0.1 m, all converted to inches.
    const double expected[12] = {0, 0, z, 2 * kInchSingle, 0, z, 2 * kInchSingle, kInchSingle, z, 0, kInchSingle, z};
    for (int i = 0; i < 12; ++i)
        EXPECT_DOUBLE_EQ(corners[i], expected[i]) << i;

    auto* cyl = d.Entity<RynkPMIReferenceCylinder>(6);
    ASSERT_TRUE(cyl);
    double bounds[4];
    ASSERT_TRUE(cyl->getParameters(bounds));
    // No bounds were set on the cylinder, so its height runs from 0 to 1. These parameters stay
    // unscaled, while the points below are in inches.
    EXPECT_EQ(bounds[2], 0.0);
    EXPECT_EQ(bounds[3], 1.0);
    ASSERT_TRUE(cyl->getCylinderPointData(count, points));
    ASSERT_GE(count, 6);
    EXPECT_EQ(points[2], 0.0);
    // The cylinder's Z axis was given with length 2, yet one unit of height is one metre, because
    // the axis is normalised first.
    EXPECT_DOUBLE_EQ(points[5], kInch) << "the second point one unit of length along the normal";
}

namespace
{
// A reference point (a RefPoint gets display properties) and a line, each with the properties given.
struct DisplayCase
{
    GeometryDocument d;
    RefPoint* point;
    Line* line;
    // Only builds the model and leaves the export to the test, which has to set the toolkit option
    // in between.
    DisplayCase()
    {
        point = new RefPoint(d.b.doc.get());
        d.geometry->AddPoint(point);
        point->SetPosition({0, 0, 0});
        line = new Line(d.b.doc.get());
        d.geometry->AddCurve(line);
        line->SetOrigin({0, 0, 0});
        line->SetDirection({1, 0, 0});
        PropertyGroup* pointGroup = point->AddPropertyGroup();
        auto* style = new PointDisplay();
        style->SetStyle(ePointStyleEnumCircleInCircle);
        pointGroup->AddProperty(style);
        auto* layer = new Layer();
        // Layer 1 is what the export treats as the default, so it must appear neither as an
        // attribute nor in the texts. The line's layer 7 below is the contrasting case.
        layer->SetValue(1);
        pointGroup->AddProperty(layer);
        auto* hidden = new Visibility();
        hidden->SetValue(false);
        pointGroup->AddProperty(hidden);

        PropertyGroup* lineGroup = line->AddPropertyGroup();
        auto* display = new LineDisplay();
        display->SetStyle(eLineStyleEnumDotted);
        display->SetThickness(eLineThicknessEnumThin);
        auto* width = new LineWidth(d.b.doc.get());
        width->SetPixels(3);
        display->SetWidthURI(width);
        lineGroup->AddProperty(display);
        auto* onLayer = new Layer();
        onLayer->SetValue(7);
        lineGroup->AddProperty(onLayer);
        auto* colour = new Colour();
        // Only the diffuse colour is given. The remaining colours are left unset to show that they
        // are exported as black with alpha 1.
        colour->SetDiffuse(varnel_api::Array<double>{0.5, 0.25, 1});
        colour->SetAlpha(1);
        colour->SetShininess(0.5);
        lineGroup->AddProperty(colour);
    }
};
} // namespace

TEST(ReferenceGeometryExport, DisplayPropertiesAndTheirTextsFollowTheToolkitOption)
{
    for (const bool requestDriver : {false, true})
    {
        SCOPED_TRACE(requestDriver ? "option 6 at 2: no texts, always visible" : "texts written");
        DisplayCase c;
        // Has to come before Export(), since the option decides what the export writes. The case
        // that expects texts runs first, before this test changes the option.
        if (requestDriver)
            RynkEnvironment::setOption(6, 2);
        c.d.Export();
        ASSERT_EQ(c.d.entities.size(), 2u);
        auto* point = c.d.Entity<RynkPMIReferenceGeometry>(0);
        auto* line = c.d.Entity<RynkPMIReferenceGeometry>(1);
        int value = -1;
        EXPECT_TRUE(point->getDrawStyleType(value));
        EXPECT_EQ(value, 24);
        EXPECT_FALSE(point->getLayer(value)) << "layer 1 is the default";
        ASSERT_TRUE(point->getVisibility(value));
        // The point is hidden in the model. With the option set it is reported visible all the
        // same.
        EXPECT_EQ(value, requestDriver ? 1 : 0);

        line->getDrawStyleType(value);
        EXPECT_EQ(value, 2);
        line->getDrawStyleWidth(value);
        EXPECT_EQ(value, 2);
        int type = -1;
        double width = 0;
        ASSERT_TRUE(line->getWidth(type, width));
        EXPECT_EQ(type, 1);
        EXPECT_EQ(width, 3.0);
        line->getLayer(value);
        EXPECT_EQ(value, 7);
        double diffuse[4];
        ASSERT_TRUE(line->getMaterialDiffuseColour(diffuse));
        EXPECT_EQ(diffuse[1], 0.25);
        double ambient[4];
        ASSERT_TRUE(line->getMaterialAmbientColour(ambient));
        EXPECT_EQ(ambient[0], 0.0) << "an absent colour is black";

        if (requestDriver)
        {
            EXPECT_EQ(c.d.Texts(0), "");
            EXPECT_EQ(c.d.Texts(1), "");
        }
        else
        {
            // The texts have codes of their own: the same point style reads 24 from the getter but
            // 16 here, so one cannot be derived from the other. Layer 1 is missing because it is
            // the default.
            EXPECT_EQ(c.d.Texts(0), "RYNTK MULTICAD DRAW STYLE=16,0;RYNTK MULTICAD VISIBILITY=FALSE;");
            // The colour text holds 17 numbers: four groups of red, green, blue and alpha, then
            // the shininess. The second group is the diffuse colour set above, and the other three
            // are the black defaults.
            EXPECT_EQ(c.d.Texts(1),
                      "RYNTK MULTICAD CUSTOM WIDTH=3.000000;RYNTK MULTICAD DRAW STYLE=2,4;"
                      "RYNTK MULTICAD LAYER=7;RYNTK MULTICAD COLOR=0.000000,0.000000,0.000000,1.000000,"
                      "0.500000,0.250000,1.000000,1.000000,0.000000,0.000000,0.000000,1.000000,"
                      "0.000000,0.000000,0.000000,1.000000,0.500000;");
        }
    }
}

TEST(ReferenceGeometryExport, APlainPointGetsNoDisplayProperties)
{
    GeometryDocument d;
    // A Point rather than the RefPoint used in DisplayCase. The class alone decides: the style
    // attached below is dropped without an attribute or a text.
    auto* point = new Point(d.b.doc.get());
    d.geometry->AddPoint(point);
    point->SetPosition({0, 0, 0});
    auto* style = new PointDisplay();
    style->SetStyle(ePointStyleEnumDot);
    point->AddPropertyGroup()->AddProperty(style);
    d.Export();
    ASSERT_EQ(d.entities.size(), 1u);
    int value = -1;
    EXPECT_FALSE(d.Entity<RynkPMIReferenceGeometry>(0)->getDrawStyleType(value));
    EXPECT_EQ(d.Texts(0), "");
}

TEST(ReferenceGeometryExport, ABadElementIsLeftOutWithAWarningAndTheRestConverts)
{
    GeometryDocument d;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    d.geometry->AddPoint(new Point(d.b.doc.get())); // no position
    auto* notFinite = new Point(d.b.doc.get());
    d.geometry->AddPoint(notFinite);
    notFinite->SetPosition({nan, 0, 0});
    auto* good = new Point(d.b.doc.get());
    d.geometry->AddPoint(good);
    good->SetPosition({0, 0, 0.1});
    // Zero axes do not remove the plane; it is still expected in the output as ReferencePlane1.
    auto* flat = new Plane(d.b.doc.get()); // zero axes
    d.geometry->AddSurface(flat);
    flat->SetOrigin({0, 0, 0});
    flat->SetXAxis({0, 0, 0});
    flat->SetZAxis({0, 0, 0});
    auto* circle = new Circle(d.b.doc.get()); // no origin: still made, from the defaults
    d.geometry->AddCurve(circle);
    circle->SetRadius(0.1);
    circle->SetName(String("Hole"));
    // An annotation placed through an instance group on the part. It shows that conversion carries
    // on past the faulty geometry, and that annotations come after it.
    auto* annotation = new Note(d.b.doc.get());
    auto* group = new Ann3DInstanceGroup(d.b.graph);
    d.part->AddGdeInstanceURI(group);
    (new Ann3DInstance(group))->SetInstancedURI(annotation);
    d.Export();

    EXPECT_TRUE(d.result.Ok());
    std::size_t warnings = 0;
    // Counts severities 1 and 2 only. The check below is a lower bound, so additional messages do
    // not break the test.
    for (const varnel_api::Error& e : d.result.Errors())
        warnings += e.severity == 1 || e.severity == 2;
    EXPECT_GE(warnings, 3u);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < d.entities.size(); ++i)
        names.push_back(d.Name(i));
    // The surviving point is the third one added but is called ReferencePoint1: a point that is
    // left out does not use up a number, whereas a point with its own name does.
    EXPECT_EQ(names, (std::vector<std::string>{"ReferencePoint1", "Hole", "ReferencePlane1", "Note1"}));
    int id = -1;
    d.entities[1]->getId(id);
    EXPECT_GE(id, 1) << "the circle whose read failed is completed";
    // Filled with 9 so that the 0 checked below must have been written by the call as the default
    // origin.
    double centre[3] = {9, 9, 9};
    ASSERT_TRUE(d.Entity<RynkPMIReferenceCircle>(1)->getOrigin(centre));
    EXPECT_EQ(centre[0], 0.0);
}

TEST(PMIDisplayCodes, ColourTextsCodeTablesAndOutlines)
{
    // Red goes into the lowest byte and blue into the third, and alpha is ignored. Components are
    // clamped to 0..1 and truncated: 0.5 * 255 = 127.5 gives 7f. In the last case -3 becomes 00,
    // 1e300 becomes ff and NaN becomes 00.
    const struct
    {
        double colour[4];
        const char* text;
    } colours[] = {{{1, 0.5, 0, 1}, "0x00007fff"},
                   {{1, 1, 1, 0}, "0x00ffffff"},
                   {{-3, 1e300, std::nan(""), 1}, "0x0000ff00"}};
    for (const auto& c : colours)
    {
        char text[rynadapter::RYNPMIWriterNew::kColourTextSize];
        rynadapter::RYNPMIWriterNew::FormatColour(c.colour, text);
        EXPECT_STREQ(text, c.text);
    }
    int code = 99;
    EXPECT_TRUE(rynadapter::RYNPMIWriterNew::GetLineTypeCode(eAnn3DLineTypeDashed, code));
    EXPECT_EQ(code, 5);
    code = 99;
    EXPECT_FALSE(rynadapter::RYNPMIWriterNew::GetLineTypeCode(eAnn3DLineType(), code));
    EXPECT_EQ(code, 99) << "Unset leaves the code";
    rynadapter::RYNPMIWriterNew::GetOriginAnchorCode(eAnn3DOriginAnchorEnumBottomRight, code);
    EXPECT_EQ(code, 8);
    // The code already holds 8 from the call above and must still be 8 after an unset anchor.
    // Unset values are handled differently per table: line types return false, and outlines below
    // return -1.
    rynadapter::RYNPMIWriterNew::GetOriginAnchorCode(eAnn3DOriginAnchorEnum(), code);
    EXPECT_EQ(code, 8);
    EXPECT_EQ(rynadapter::RYNPMIWriterNew::GetOutlineEnumCode(eAnn3DOutlineEnumParallelogram), 21);
    EXPECT_EQ(rynadapter::RYNPMIWriterNew::GetOutlineEnumCode(eAnn3DOutlineEnum()), -1);

    writer_test::WriterFixture f;
    structure_test::StructureBuilder b;
    auto* outline = new AnnotationOutline(b.doc.get());
    outline->SetType(eAnn3DOutlineEnumFlagBoth);
    outline->SetColour(varnel_api::Array<double>{0, 0, 1, 1});
    outline->SetStyle(eAnn3DLineTypePhantom);
    outline->SetThickness(1);
    outline->SetDoubleOffset(1e-11);
    outline->SetVisible(false);
    outline->SetFilled(true);
    auto* width = new LineWidth(b.doc.get());
    width->SetMeters(0.002);
    outline->SetWidthURI(width);
    // Only the right side gets a style, so that the checks below can tell a side that is present
    // from one that is absent.
    outline->AddRight()->SetStyle(eAnn3DLineTypeSolid);
    // The toolkit must be running before any of its entities is created, and fini() comes only
    // after the last one is gone.
    RynkEntityFactory::init(0, 0, nullptr);
    {
        // The enclosing block ends the life of this holder before fini() is called. The raw
        // pointers taken from it must not be used beyond the block.
        RynkHeld<RynkPMIAnnotationOutline> held(new RynkPMIAnnotationOutline);
        RynkPMIAnnotationOutline* to = held.get();
        EXPECT_TRUE(f.writer->GetPMIWriter()->ConvertOutline(outline, to).Ok());
        int value = -1;
        to->getType(value);
        EXPECT_EQ(value, 10);
        RynkString text;
        to->getColour(text);
        // Blue lands in the third byte, the same packing as in the colour table above.
        EXPECT_EQ(Utf8(text), "0x00ff0000");
        to->getStyle(value);
        EXPECT_EQ(value, 4);
        to->getThickness(value);
        EXPECT_EQ(value, 1);
        double metres = 0;
        EXPECT_TRUE(to->getWidth(0, metres));
        // The width comes back in metres just as it was set, with no unit factor applied.
        EXPECT_EQ(metres, 0.002);
        EXPECT_FALSE(to->getDoubleOffset(metres)) << "an offset of 1e-11 is none";
        // The return value says that a visibility was stored, and the output says which: the
        // outline is explicitly hidden, not merely unset.
        EXPECT_TRUE(to->getVisible(value));
        EXPECT_EQ(value, 0);
        RynkPMIAnnotationOutlineStyle* side = nullptr;
        EXPECT_FALSE(to->getTop(side));
        ASSERT_TRUE(to->getRight(side));
        side->getStyle(value);
        EXPECT_EQ(value, 6);
    }
    RynkEntityFactory::fini();
}
