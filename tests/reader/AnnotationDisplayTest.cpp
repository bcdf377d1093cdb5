// Annotation displays, glyph polygons and stroked polylines, on toolkit notes made here in a
// millimetre part.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gelmorite/gk.h"
#include "support/PMIReaderFixture.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"

using namespace rynadapter;
using namespace pmi_reader_test;
using varnel_api::Array;
using varnel_api::String;
using varnel_api::Vector;

namespace
{
using Note = Held<RynkPMINote>;

// Two-dimensional polylines of one point each, with the given ends and runs.
void SetPolylines(RynkPMIAnnotation* note, const std::vector<int>& ends, const std::vector<int>& runs,
                  const std::vector<double>& points)
{
    // The ends count points, not coordinates, and there is one more of them than polylines: {0, 2,
    // 4, 6} over twelve values makes three polylines of two points. The first argument fixes two
    // coordinates to a point.
    note->setVisualPolylineData(2, static_cast<int>(ends.size()), static_cast<int>(runs.size()), ends.data(),
                                runs.data(), points.data(), 0, nullptr);
}

std::string Name(const varnel_api::EnumBase& e)
{
    return e.GetName().ToUTF8();
}
} // namespace

// Every row converts the same three one-point polylines and varies only the runs and the entity
// class. A polyline becomes either a leader or a curve, so the two expected counts add up to three
// in each row.
TEST(AnnotationDisplay, RunsChooseLeadersOrCurvesOnACompactedCopy)
{
    // Runs are pairs of a position in the ends and a kind. In {2, 3, 4, 8} the pair (2, 3) covers
    // the first two ends, which bound one polyline, and makes it a leader; (4, 8) covers the rest
    // and gives two curves. The pair (4, 3) takes all four ends, so a note gets three leaders,
    // while a centreline with the same runs gets three curves. Without runs every polyline is a
    // curve.
    const struct
    {
        std::vector<int> runs;
        bool centreline;
        std::size_t leaders, curves;
    } rows[] = {
        {{2, 3, 4, 8}, false, 1, 2},
        {{4, 3}, false, 3, 0},
        {{4, 3}, true, 0, 3},
        {{}, false, 0, 3},
        // A repeated end is compacted away: the run (2, 9) says nothing.
        {{2, 3, 2, 9, 4, 8}, false, 1, 2},
    };
    for (const auto& row : rows)
    {
        Reader r;
        // Both branches are cast to the base class because the conditional operator needs one
        // common type. The entity is held by a bare pointer, so the loop gives up the reference
        // itself at the end; the checks in between are EXPECTs, which let a failing row still get
        // there.
        RynkPMIAnnotation* note = row.centreline ? static_cast<RynkPMIAnnotation*>(new RynkPMICenterline)
                                                 : static_cast<RynkPMIAnnotation*>(new RynkPMINote);
        SetPolylines(note, {0, 1, 2, 3}, row.runs, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0});
        varnel60::NoteDisplay display;
        GenericAttributeMap attributes;
        EXPECT_TRUE(r.reader.ConvertAnnotationDisplay(note, &display, attributes, nullptr).Ok());
        varnel60::ConstructionGeometry* geometry = display.GetGeometry(0);
        EXPECT_EQ(display.NumberOfLeaders(), row.leaders) << row.runs.size();
        EXPECT_EQ(geometry ? geometry->NumberOfCurves() : 0u, row.curves) << row.runs.size();
        int n = 0;
        const int* stored = nullptr;
        // Compaction must not write to the entity: after the last row the note still has to report
        // six run values, including the pair that had no effect.
        note->getVisualPolylineRuns(n, stored);
        EXPECT_EQ(n, static_cast<int>(row.runs.size())) << "the toolkit entity keeps its runs";
        note->unref();
    }
}

// The middle polyline is the one dropped, so the checks on the third show that styles and colours
// are looked up by original position. Looked up by position among the kept curves, the third would
// take style 9 and a colour starting with 0.4.
TEST(AnnotationDisplay, PolylinesAreScaledAndOneWithNaNIsDropped)
{
    Reader r;
    Note note;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The three polylines are (1, 2) to (3, 4), (nan, 0) to (5, 6), and (7, 8) to (9, 10). One NaN
    // coordinate costs the second its whole polyline, including the good point (5, 6).
    SetPolylines(note.e, {0, 2, 4, 6}, {}, {1, 2, 3, 4, nan, 0, 5, 6, 7, 8, 9, 10});
    note->setVisualPolylineWidths(3, std::vector<int>{2, 2, 2}.data());
    note->setVisualPolylineStyles(3, std::vector<int>{1, 9, 4}.data());
    note->setVisualPolylineColourComponents(3);
    note->setVisualPolylineColours(9, std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}.data());
    varnel60::NoteDisplay display;
    GenericAttributeMap attributes;
    r.reader.ConvertAnnotationDisplay(note.e, &display, attributes, nullptr);
    varnel60::ConstructionGeometry* geometry = display.GetGeometry(0);
    ASSERT_TRUE(geometry);
    ASSERT_EQ(geometry->NumberOfCurves(), 2u);
    auto* first = varnel60::PolyLine::Cast(geometry->GetCurve(0));
    auto* third = varnel60::PolyLine::Cast(geometry->GetCurve(1));
    // Points are a flat x, y list, so index 3 is y of the second point: 4 mm becomes 0.004 m. The
    // third polyline is now curve 1, and its first x of 7 becomes 0.007.
    EXPECT_NEAR(first->GetPoints()[3], 0.004, 1e-12);
    EXPECT_NEAR(third->GetPoints()[0], 0.007, 1e-12);
    EXPECT_NEAR(first->GetColour()[1], 0.2, 1e-12);
    EXPECT_NEAR(third->GetColour()[0], 0.7, 1e-12) << "the third polyline keeps its own colour";
    auto* line = varnel60::LineDisplay::Cast(first->GetPropertyGroup()->GetProperty(0));
    ASSERT_TRUE(line);
    EXPECT_EQ(Name(line->GetStyle()), "Dashed");
    EXPECT_TRUE(line->HasWidthURI());
    EXPECT_EQ(Name(varnel60::LineDisplay::Cast(third->GetPropertyGroup()->GetProperty(0))->GetStyle()), "Phantom");
}

// Three leaders come from the drawn polylines and two from the note's own leader list, and they
// are paired by index. The first toolkit leader carries most values, the second the zero cases.
// The third drawn leader has no counterpart and so stays without a terminator.
TEST(AnnotationDisplay, LeadersGetTheirPropertiesAndTrackers)
{
    Reader r;
    Note note;
    SetPolylines(note.e, {0, 1, 2, 3}, {4, 3}, {0, 0, 1, 1, 2, 2});
    const double terminator[3] = {10.0, 20.0, 30.0};
    RynkPMILeader* first = note->addLeader();
    first->setTerminator(terminator);
    // Only leader 0 is given a reference, which is why a single tracker is expected below although
    // two toolkit leaders exist.
    note->setLeaderReference(0, RynkPMIReference(49, 7, RynkString()));
    first->setArrowType(0);
    first->setArrowPlacement(5);
    first->setArrowLength(2.0);
    first->setJogs(6, std::vector<double>{1, 2, 3, 4, 5, 6}.data());
    first->setExtensionJogging(2);
    first->setStubAttachment(1);
    // Leader lines use another mapping than polyline styles: 1 gives LongDashed here, but Dashed
    // in the polyline styles.
    first->addLine()->setStyle(1);
    // Lengths of the layout are scaled, factors and jog limits kept, flags set only when non-zero.
    first->setArrowOutsideLength(1.0);
    first->setLineTextGap(2.0);
    first->setExtensionLineGap(3.0);
    first->setAllAroundSymbolSize(4.0);
    first->setExtensionLineExtension(5.0);
    first->setExtensionJogStart(6.0);
    first->setExtensionJogEnd(7.0);
    first->setTextOverStubFactor(0.5);
    first->setTextOverLeaderFactor(0.25);
    first->setRadiusToCentre(1);
    // The 2 here and the 3 for the jog out check that being non-zero is what counts, not being 1.
    // The jog out is a number in the result, and 3 arrives there as 1.0.
    first->setPerpendicularToStub(2);
    first->setPerpendicularToTerminator(1);
    first->setExtensionJogOut(3);
    first->setOffsetCentre(1);
    RynkPMILeader* second = note->addLeader();
    second->setArrowType(24);
    second->setArrowPlacement(0);
    second->setHalfArrow(3);
    // Zero is treated in two ways: perpendicular to stub and offset centre stay unset, while
    // radius to centre is stored as false. The checks therefore ask whether a value is present as
    // well as what it is.
    second->setPerpendicularToStub(0);
    second->setOffsetCentre(0);
    second->setRadiusToCentre(0);
    varnel60::NoteDisplay display;
    GenericAttributeMap attributes;
    r.reader.ConvertAnnotationDisplay(note.e, &display, attributes, nullptr);
    ASSERT_EQ(display.NumberOfLeaders(), 3u) << "the drawn leaders are kept; two get toolkit values";
    varnel60::Ann3DLeader* a = display.GetLeader(0);
    varnel60::Ann3DLeader* b = display.GetLeader(1);
    EXPECT_NEAR(a->GetTerminator()[2], 0.03, 1e-12);
    EXPECT_NEAR(a->GetArrowLength(), 0.002, 1e-12);
    EXPECT_EQ(Name(a->GetArrowType()), "Closed");
    EXPECT_EQ(Name(b->GetArrowType()), "SolidBox");
    EXPECT_EQ(Name(a->GetArrowPlacement()), "In");
    EXPECT_EQ(Name(b->GetArrowPlacement()), "Out");
    EXPECT_EQ(Name(a->GetExtensionJogging()), "Application");
    EXPECT_EQ(Name(a->GetStubAttachment()), "Underline");
    EXPECT_EQ(Name(a->GetLineType()), "LongDashed");
    EXPECT_FALSE(b->HasHalfArrow());
    EXPECT_NEAR(a->GetArrowOutsideLength(), 0.001, 1e-12);
    EXPECT_NEAR(a->GetLineTextGap(), 0.002, 1e-12);
    EXPECT_NEAR(a->GetExtensionLineGap(), 0.003, 1e-12);
    EXPECT_NEAR(a->GetAllAroundSymbolSize(), 0.004, 1e-12);
    // The line extension and the jog start and end keep the toolkit's numbers, 5.0 and not 0.005,
    // unlike the gaps and sizes above.
    EXPECT_DOUBLE_EQ(a->GetExtensionLineExtension(), 5.0);
    EXPECT_DOUBLE_EQ(a->GetExtensionJogStart(), 6.0);
    EXPECT_DOUBLE_EQ(a->GetExtensionJogEnd(), 7.0);
    EXPECT_DOUBLE_EQ(a->GetTextOverStubFactor(), 0.5);
    EXPECT_DOUBLE_EQ(a->GetTextOverLeaderFactor(), 0.25);
    EXPECT_TRUE(a->GetRadiusToCentre() && a->GetPerpendicularToStub() && a->GetPerpendicularToTerminator() &&
                a->GetOffsetCentre());
    EXPECT_DOUBLE_EQ(a->GetExtensionJogOut(), 1.0);
    EXPECT_TRUE(b->HasRadiusToCentre() && !b->GetRadiusToCentre()) << "radius to centre is set as read";
    EXPECT_FALSE(b->HasPerpendicularToStub() || b->HasOffsetCentre() || b->HasTextOverStubFactor());
    ASSERT_EQ(a->NumberOfJogs(), 2u);
    Vector jog;
    EXPECT_TRUE(a->GetJog(1)->GetContent(jog).Ok());
    EXPECT_DOUBLE_EQ(jog[0], 4.0) << "jogs stay unscaled";
    EXPECT_FALSE(display.GetLeader(2)->HasTerminator());
    // Find gives a pointer to the stored value, which is itself a pointer to the array, hence the
    // double dereference. The map is keyed by the toolkit entity, and a tracker ties a converted
    // leader to its index in the note.
    auto** trackers = r.reader.AnnotationLeaders.Find(note.e);
    ASSERT_TRUE(trackers);
    ASSERT_EQ((*trackers)->Count(), 1u);
    EXPECT_EQ((**trackers)[0].Leader, a);
    EXPECT_EQ((**trackers)[0].LeaderIndex, 0);
    EXPECT_EQ(Name(display.GetAttachmentType()), "Leader");
}

// The two blocks reach the same properties by different paths: text height from a text style or
// from the visual height, the unit as a prefixed metre or as a general unit, layer and attachment
// type from attribute texts that are usable or not. Both share one reader, and with it the
// reader's display units.
TEST(AnnotationDisplay, PlacementUnitsOutlineLayerAndAttachmentFromToolkitOrAttributes)
{
    Reader r;
    {
        Note note;
        const double origin[3] = {1.0, 2.0, 3.0};
        note->setTextOrigin(origin);
        note->setUnits(1);
        note->addTextStyle()->setTextHeight(5.0);
        varnel60::NoteDisplay display;
        GenericAttributeMap attributes;
        attributes.Add(String("TextBox"), String("TRUE"));
        attributes.Add(String("layer"), String("3x"));
        // This text gives Stacked, whereas StackedLeft in the next block leaves the attachment
        // type unset.
        attributes.Add(String("AttachmentType"), String("stackedBelow"));
        EXPECT_TRUE(r.reader.ConvertAnnotationDisplay(note.e, &display, attributes, nullptr).Ok());
        EXPECT_NEAR(display.GetTextOrigin()[2], 0.003, 1e-12);
        EXPECT_NEAR(display.GetTextHeight(), 0.005, 1e-12);
        EXPECT_TRUE(display.HasDisplayPlane());
        auto* unit = varnel60::Unit::Cast(display.ResolveUnitURI());
        ASSERT_TRUE(unit);
        EXPECT_EQ(Name(unit->GetMetre(0)->GetPrefix()), "Milli");
        auto* outline = varnel60::AnnotationOutline::Cast(display.ResolveOutlineURI());
        ASSERT_TRUE(outline);
        EXPECT_EQ(Name(outline->GetType()), "Box");
        EXPECT_FALSE(display.HasLayer()) << "a layer text that is not one integer sets nothing";
        EXPECT_EQ(Name(display.GetAttachmentType()), "Stacked");
        EXPECT_EQ(display.GetTextDirection().Length(), 0.0);
    }
    {
        Note note;
        note->setUnits(7);
        const double direction[3] = {0.0, 1.0, 0.0};
        note->setTextDirection(direction);
        note->setVisualTextHeight(2.0);
        varnel60::NoteDisplay display;
        GenericAttributeMap attributes;
        attributes.Add(String("layer"), String("7"));
        attributes.Add(String("AttachmentType"), String("StackedLeft"));
        attributes.Add(String("RYNTK MULTICAD VISIBILITY"), String("FALSE"));
        r.reader.ConvertAnnotationDisplay(note.e, &display, attributes, nullptr);
        auto* unit = varnel60::Unit::Cast(display.ResolveUnitURI());
        ASSERT_TRUE(unit);
        EXPECT_EQ(unit->NumberOfGeneralUnits(), 1u);
        EXPECT_EQ(r.reader.GetDisplayUnit(String()), unit) << "units are shared by name";
        EXPECT_NEAR(display.GetTextHeight(), 0.002, 1e-12);
        EXPECT_EQ(display.GetLayer(), 7);
        EXPECT_FALSE(display.HasAttachmentType());
        // The attribute speaks of visibility and the display of blanking, so FALSE turns into
        // true.
        EXPECT_TRUE(display.GetBlanked());
        // A direction is not a length: 1.0 stays 1.0 and does not become 0.001.
        EXPECT_EQ(display.GetTextDirection()[1], 1.0);
    }
    GenericAttributeMap attributes;
    Note note;
    EXPECT_TRUE(r.reader.ConvertAnnotationDisplay(note.e, nullptr, attributes, nullptr).Ok());
}

// The first block switches tessellation on and the table does not. Both include damaged data to
// show that a bad polygon costs only itself: the result stays Ok, and its error count holds the
// warnings.
TEST(AnnotationDisplay, DrawnPolygonsAsGlyphGeometryOrOutlines)
{
    // Tessellated: one composition in the display's geometry, in metres; a primitive naming a vertex
    // past the vertices is skipped with a warning.
    {
        Reader r;
        r.reader.PMIIncludeTessellation = 1;
        Note note;
        note->setPolygonDimension(2);
        note->setPolygonRuns(2, std::vector<int>{2, 0}.data());
        note->setPolygonOffsets(3, std::vector<int>{0, 3, 6}.data());
        // Offsets {0, 3, 6} cut the indices into (0, 1, 2) and (0, 1, 9). There are three 2-D
        // vertices, so 9 is out of range and the second triangle is dropped with the one counted
        // warning.
        note->setPolygonIndices(6, std::vector<int>{0, 1, 2, 0, 1, 9}.data());
        note->setPolygonVertices(6, std::vector<double>{0, 0, 10, 0, 10, 10}.data());
        // Outlines are given as well, so that the zero curve count below shows they are passed
        // over and not merely absent.
        note->setVisualOutlineDimension(2);
        note->setVisualOutlineStarts(2, std::vector<int>{0, 3}.data());
        note->setVisualOutlineCoordinates(6, std::vector<double>{0, 0, 10, 0, 10, 10}.data());
        varnel60::NoteDisplay display;
        GenericAttributeMap attributes;
        const varnel_api::Result result = r.reader.ConvertAnnotationDisplay(note.e, &display, attributes, nullptr);
        EXPECT_TRUE(result.Ok());
        EXPECT_EQ(result.NumberOfErrors(), 1u);
        ASSERT_TRUE(display.GetGeometry(0));
        EXPECT_EQ(display.GetGeometry(0)->NumberOfCurves(), 0u) << "outlines are not used with tessellation";
        ASSERT_EQ(display.GetGeometry(0)->NumberOfGeometryCompositions(), 1u);
        auto* triangles =
            varnel60::PolyTriangle::Cast(display.GetGeometry(0)->GetGeometryComposition(0)->GetSurface(0));
        ASSERT_EQ(triangles->GetPoints().Count(), 6u);
        EXPECT_NEAR(triangles->GetPoints()[4], 0.01, 1e-12);
    }
    // Outlines: 2-D ones into one geometry made for them, 3-D ones as leaders in the frame; a polygon
    // whose start leaves the coordinates is skipped with a warning.
    gk_session_start_o_t options{};
    options.version = 1;
    GK_SESSION_start(&options);
    // Starts count points, and the last one closes the final polygon. {0, 2, 3} over three 2-D
    // points makes polygons of two points and one. In {0, 2, 9, 3} the first polygon is good, the
    // second runs past the three points and the third begins past them, which leaves one curve and
    // two warnings. Dimension 4 is refused as a whole, with a single warning.
    const struct
    {
        int d;
        std::vector<int> starts;
        std::vector<double> coordinates;
        std::size_t curves, leaders, warnings;
    } rows[] = {
        {2, {0, 2, 3}, {1, 2, 3, 4, 5, 6}, 2, 0, 0},
        {3, {0, 2}, {1, 2, 3, 4, 5, 6}, 0, 1, 0},
        {2, {0, 2, 9, 3}, {1, 2, 3, 4, 5, 6}, 1, 0, 2},
        {4, {0, 1}, {1, 2, 3, 4}, 0, 0, 1},
    };
    for (const auto& row : rows)
    {
        Reader r;
        Note note;
        // These points put the frame's x along model y and its normal along model z, so its y,
        // normal cross x, is minus model x. The first 3-D point (1, 2, 3) thus becomes (2, -1) in
        // the frame, or (0.002, -0.001) in metres. Outlines that are already 2-D are scaled but
        // not turned.
        note->setDisplayPlanePoints(9, std::vector<double>{0, 0, 0, 0, 1, 0, 0, 0, 1}.data());
        note->setVisualOutlineDimension(row.d);
        note->setVisualOutlineStarts(static_cast<int>(row.starts.size()), row.starts.data());
        note->setVisualOutlineCoordinates(static_cast<int>(row.coordinates.size()), row.coordinates.data());
        varnel60::NoteDisplay display;
        GenericAttributeMap attributes;
        const varnel_api::Result result = r.reader.ConvertAnnotationDisplay(note.e, &display, attributes, nullptr);
        EXPECT_EQ(result.NumberOfErrors(), row.warnings) << row.d << " " << row.starts.size();
        EXPECT_TRUE(result.Ok());
        varnel60::ConstructionGeometry* geometry = display.GetGeometry(0);
        EXPECT_EQ(geometry ? geometry->NumberOfCurves() : 0u, row.curves);
        EXPECT_EQ(display.NumberOfLeaders(), row.leaders);
        if (row.curves)
        {
            EXPECT_NEAR(varnel60::PolyLine::Cast(geometry->GetCurve(0))->GetPoints()[3], 0.004, 1e-12);
        }
        if (row.leaders)
        {
            // x of the frame runs along the model's y.
            const Array<double> points = display.GetLeader(0)->GetCurve()->GetPoints();
            EXPECT_NEAR(points[0], 0.002, 1e-12);
            EXPECT_NEAR(points[1], -0.001, 1e-12);
        }
    }
}

namespace
{
// Owns the arrays behind a PolygonData, which is filled with bare pointers into them, so a
// Polygons must outlive the data made from it. The tests initialise it by position, so the order
// of the members matters to them.
struct Polygons
{
    std::vector<int> runs, offsets, indices;
    std::vector<float> colours;
    RYNReader::PolygonData Data(int d = 2) const
    {
        RYNReader::PolygonData data;
        data.Dimension = d;
        data.Runs = runs.data();
        data.RunCount = static_cast<int>(runs.size());
        data.Offsets = offsets.data();
        data.OffsetCount = static_cast<int>(offsets.size());
        data.Indices = indices.data();
        data.IndexCount = static_cast<int>(indices.size());
        // data() of an empty vector need not be null, so absent colours are passed as an explicit
        // null.
        data.Colours = colours.empty() ? nullptr : colours.data();
        data.ColourCount = static_cast<int>(colours.size());
        return data;
    }
};

// Kinds of the composition's members, in order: "F" filled polyline, or the triangle set's type.
std::string Kinds(varnel60::GeometryComposition* composition)
{
    // Curves are listed before surfaces, so the text shows the order within each kind but not
    // between a filled outline and a triangle set. Each entry ends with a space, and so do the
    // expected strings.
    std::string out;
    for (std::size_t k = 0; k < composition->NumberOfCurves(); ++k)
        out += varnel60::PolyLine::Cast(composition->GetCurve(k))->GetFilled() ? "F " : "? ";
    for (std::size_t k = 0; k < composition->NumberOfSurfaces(); ++k)
        out += Name(varnel60::PolyTriangle::Cast(composition->GetSurface(k))->GetType()) + " ";
    return out;
}
} // namespace

TEST(GlyphGeometry, RunsGiveFilledOutlinesOrTriangleSets)
{
    const Array<double> points{0, 0, 1, 0, 1, 1, 0, 1};
    // Offsets one apart give each primitive a single index, enough to see its kind. In {2, 3, 5,
    // 0} primitives 0 and 1 take kind 3, filled outlines, and 2 to 4 take kind 0, triangles. In
    // {0, 1, 4, 2} the first pair ends at 0, yet primitive 0 is still made with it, as a strip;
    // the other three are fans.
    const struct
    {
        std::vector<int> runs, offsets;
        const char* kinds;
    } rows[] = {
        {{2, 3, 5, 0}, {0, 1, 2, 3, 4, 5}, "F F Triangle Triangle Triangle "},
        {{0, 1, 4, 2}, {0, 1, 2, 3, 4}, "Strip Fan Fan Fan "},
    };
    for (const auto& row : rows)
    {
        Reader r;
        Polygons polygons{row.runs, row.offsets, {0, 1, 2, 3, 0, 1}, {}};
        varnel60::ConstructionGeometry geometry;
        EXPECT_TRUE(r.reader.ConvertGlyphGeometry(&geometry, 0, polygons.Data(), points, 0, nullptr).Ok());
        ASSERT_EQ(geometry.NumberOfGeometryCompositions(), 1u);
        EXPECT_EQ(Kinds(geometry.GetGeometryComposition(0)), row.kinds);
        EXPECT_FALSE(geometry.GetGeometryComposition(0)->HasName());
    }
    Reader r;
    varnel60::ConstructionGeometry geometry;
    // n offsets bound n - 1 primitives. A single offset bounds none, and no empty composition is
    // added for it.
    Polygons single{{1, 0}, {0}, {0}, {}};
    r.reader.ConvertGlyphGeometry(&geometry, 65, single.Data(), points, 1, nullptr);
    EXPECT_EQ(geometry.NumberOfGeometryCompositions(), 0u) << "one offset names no primitive";
}

TEST(GlyphGeometry, NamesColoursAndIndicesOutsideTheArrays)
{
    const Array<double> points{0, 0, 0, 1, 0, 0, 1, 1, 0};
    // Code 65 is named by its character, while 32, the space, and 0 become U and the code in
    // hexadecimal: 32 is 0x20, hence U20.
    const struct
    {
        unsigned short code;
        const char* name;
    } names[] = {{32, "U20"}, {65, "A"}, {0, "U0"}};
    for (const auto& row : names)
    {
        Reader r;
        varnel60::ConstructionGeometry geometry;
        Polygons polygons{{1, 0}, {0, 3}, {0, 1, 2}, {}};
        r.reader.ConvertGlyphGeometry(&geometry, row.code, polygons.Data(3), points, 1, nullptr);
        EXPECT_EQ(geometry.GetGeometryComposition(0)->GetName().ToUTF8(), row.name);
        auto* triangles = varnel60::PolyTriangle::Cast(geometry.GetGeometryComposition(0)->GetSurface(0));
        EXPECT_EQ(triangles->GetPoints().Count(), 9u);
    }
    // A triangle set has one colour, so its vertices must agree. The delta goes to the second
    // vertex's green. Near 0.5 neighbouring floats lie about 6e-8 apart, so 0.5f + 1e-8f rounds
    // back to 0.5f and the colours are equal; adding 1e-6f gives a distinct value, and no colour
    // is set.
    const struct
    {
        float delta;
        bool coloured;
    } colours[] = {{1e-8f, true}, {1e-6f, false}};
    for (const auto& row : colours)
    {
        Reader r;
        varnel60::ConstructionGeometry geometry;
        Polygons polygons{{1, 0}, {0, 3}, {0, 1, 2}, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f + row.delta, 0.5f, 0.5f, 0.5f, 0.5f}};
        r.reader.ConvertGlyphGeometry(&geometry, 0, polygons.Data(3), points, 0, nullptr);
        auto* triangles = varnel60::PolyTriangle::Cast(geometry.GetGeometryComposition(0)->GetSurface(0));
        EXPECT_EQ(triangles->HasColour(), row.coloured) << row.delta;
    }
    // A handed-in colour goes to triangle sets only.
    {
        Reader r;
        varnel60::ConstructionGeometry geometry;
        // The first run makes primitive 0 a filled outline and the second makes primitive 1 a
        // triangle set. Both use the same three vertices, so only the kind can account for the
        // difference in colour.
        Polygons polygons{{1, 3, 2, 0}, {0, 3, 6}, {0, 1, 2, 0, 1, 2}, {}};
        const Array<double> red{1, 0, 0, 1};
        r.reader.ConvertGlyphGeometry(&geometry, 66, polygons.Data(3), points, 1, &red);
        varnel60::GeometryComposition* composition = geometry.GetGeometryComposition(0);
        EXPECT_FALSE(composition->GetCurve(0)->HasColour());
        EXPECT_EQ(varnel60::PolyTriangle::Cast(composition->GetSurface(0))->GetColour()[0], 1.0);
    }
    // Indices past the vertices, or offsets past the index array: the primitive is skipped with a warning.
    Reader r;
    varnel60::ConstructionGeometry geometry;
    // Primitive 0 names vertex 7 of three, primitive 2 needs indices 6 to 8 of an array of six,
    // and primitive 1 between them is good. One surface and two warnings show that conversion
    // carries on after a skipped primitive.
    Polygons corrupt{{3, 0}, {0, 3, 6, 9}, {0, 1, 7, 0, 1, 2}, {}};
    const varnel_api::Result result = r.reader.ConvertGlyphGeometry(&geometry, 0, corrupt.Data(3), points, 0, nullptr);
    ASSERT_EQ(geometry.NumberOfGeometryCompositions(), 1u);
    EXPECT_EQ(geometry.GetGeometryComposition(0)->NumberOfSurfaces(), 1u);
    EXPECT_EQ(result.NumberOfErrors(), 2u);
}

TEST(StrokePolylines, BreaksCutThePointsIntoPolylines)
{
    // Neighbouring breaks bound one polyline, counted in points of two values. {0, 3, 3, 5} gives
    // 6, 0 and 4 values, so an empty stretch still makes a polyline, whereas the falling stretch
    // from 4 to 2 makes none. A last break of 9 is cut back to the five points there are, giving
    // 10 values. A lone break bounds nothing.
    const struct
    {
        Array<int> breaks;
        std::vector<std::size_t> sizes;
    } rows[] = {
        {{0, 3, 3, 5}, {6, 0, 4}},
        {{0, 4, 2}, {8}},
        {{0}, {}},
        {{0, 9}, {10}},
    };
    const Array<float> points{0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    for (const auto& row : rows)
    {
        varnel60::ConstructionGeometry geometry;
        RYNReader::AddStrokePolylines(row.breaks, points, &geometry);
        ASSERT_EQ(geometry.NumberOfCurves(), row.sizes.size());
        for (std::size_t k = 0; k < row.sizes.size(); ++k)
            EXPECT_EQ(varnel60::PolyLine::Cast(geometry.GetCurve(k))->GetPoints().Count(), row.sizes[k]);
    }
}
