/*
 * Tessellates user-defined symbols and checks the curves that land in the display's geometry.
 * SymbolFixture holds a document with one symbol and one display; its Tessellate runs the
 * tessellation and returns the geometry that this run added. Lines are joined into polylines, the
 * other curves change owner from symbol to geometry, and texts become named polylines. The
 * expected text strokes come from Strokes, which lays out the same items through a ProbeFrame, and
 * ExpectPolylines compares them. Tessellating takes the curves out of the symbol, so a test has to
 * set up the symbol first.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pmi_tess/PMITessUserDefinedSymbolFrame.h"
#include "pmi_tess/StrokeChecks.h"

namespace rynadapter::test
{
namespace
{
using namespace varnel60;
using varnel_api::Array;
using varnel_api::String;
using varnel_api::Vector;

struct SymbolFixture
{
    SymbolFixture()
    {
        symbol = new UserDefinedSymbol();
        doc.AddAnnotation3D(symbol);
        display = doc.AddAnn3DDisplay();
        // A text without a height of its own is stroked at this height, the 1.0 that the
        // expectations below pass to Strokes.
        display->SetTextHeight(1.0);
    }
    // A line between two points; a missing end is left out.
    Line* AddLine(const Vector* start, const Vector* end)
    {
        Line* line = symbol->AddLine();
        if (start)
            line->AddStartPoint()->SetPosition(*start);
        if (end)
            line->AddEndPoint()->SetPosition(*end);
        return line;
    }
    // The number of geometries beforehand is the index of the first new one, so a second call
    // returns its own geometry and not that of the first. The count is checked with EXPECT because
    // ASSERT needs a function returning void.
    ConstructionGeometry* Tessellate()
    {
        const std::size_t before = display->NumberOfGeometries();
        TessellatePMIAnnotation(PMITessFrameContext(symbol, display));
        // The symbol's geometry, then the (empty) "Text_Stroking".
        EXPECT_EQ(display->NumberOfGeometries(), before + 2);
        return display->GetGeometry(before);
    }

    Document doc;
    UserDefinedSymbol* symbol;
    Ann3DDisplay* display;
};

struct JoinedCurve
{
    // x, y, z triples; a closed curve repeats its first point at the end, so the square of four
    // lines has 5 points and 15 values.
    std::vector<double> points;
    bool closed;
};

TEST(UserDefinedSymbolFrame, LinesThatMeetEndToStartBecomeOnePolyline)
{
    const Vector a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0), e(5, 5, 1), g(6, 5, 1);
    struct Case
    {
        const char* name;
        // Start and end of a line, held as pointers to the vectors above, which have to outlive
        // the table.
        std::vector<std::pair<const Vector*, const Vector*>> lines;
        std::vector<JoinedCurve> expected;
    };
    const Case cases[] = {
        {"square", {{&a, &b}, {&b, &c}, {&c, &d}, {&d, &a}}, {{{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0}, true}}},
        {"two loose lines", {{&a, &b}, {&e, &g}}, {{{0, 0, 0, 1, 0, 0}, false}, {{5, 5, 1, 6, 5, 1}, false}}},
        // Ending where the last line also ends is no joint.
        {"reversed", {{&a, &b}, {&c, &b}}, {{{0, 0, 0, 1, 0, 0}, false}, {{1, 1, 0, 1, 0, 0}, false}}},
        {"degenerate", {{&e, &e}}, {{{5, 5, 1, 5, 5, 1}, true}}},
        // A closed run ends; the next line starts a new one even where it touches.
        {"closed then on", {{&e, &e}, {&e, &g}}, {{{5, 5, 1, 5, 5, 1}, true}, {{5, 5, 1, 6, 5, 1}, false}}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        SymbolFixture f;
        for (const auto& l : k.lines)
            f.AddLine(l.first, l.second);
        ConstructionGeometry* geometry = f.Tessellate();
        // The joined lines are gone.
        EXPECT_EQ(f.symbol->NumberOfLines(), 0u);
        ASSERT_EQ(geometry->NumberOfCurves(), k.expected.size());
        for (std::size_t i = 0; i < k.expected.size(); ++i)
        {
            const auto* line = PolyLine::Cast(geometry->GetCurve(i));
            ASSERT_NE(line, nullptr);
            const Array<double> points = line->GetPoints();
            EXPECT_EQ(std::vector<double>(points.begin(), points.end()), k.expected[i].points) << i;
            // A curve whose flag was not set counts as open; HasClosed is asked first, so that an
            // unset flag is not read.
            EXPECT_EQ(line->HasClosed() && line->GetClosed(), k.expected[i].closed) << i;
            EXPECT_FALSE(line->HasName());
            EXPECT_EQ(line->GetOwner(), geometry);
        }
    }
}

TEST(UserDefinedSymbolFrame, ALineWithoutAnEndMovesOverAndTheRunGoesOnPastIt)
{
    const Vector a(0, 0, 0), b(1, 0, 0), c(1, 1, 0);
    SymbolFixture f;
    f.AddLine(&a, &b);
    Line* loose = f.AddLine(&b, nullptr);
    Line* startless = f.AddLine(nullptr, &c);
    // Starts at b, where the first line ended, so it joins the run although two incomplete lines
    // came between.
    f.AddLine(&b, &c);
    ConstructionGeometry* geometry = f.Tessellate();
    ASSERT_EQ(geometry->NumberOfCurves(), 3u);
    // Both stay owned, by the geometry, in the order met.
    EXPECT_EQ(geometry->GetCurve(0), loose);
    EXPECT_EQ(geometry->GetCurve(1), startless);
    EXPECT_EQ(loose->GetOwner(), geometry);
    EXPECT_EQ(startless->GetOwner(), geometry);
    // The run comes last: it is added when it is complete, after the two incomplete lines have
    // already moved over.
    const auto* run = PolyLine::Cast(geometry->GetCurve(2));
    ASSERT_NE(run, nullptr);
    const Array<double> points = run->GetPoints();
    EXPECT_EQ(std::vector<double>(points.begin(), points.end()), (std::vector<double>{0, 0, 0, 1, 0, 0, 1, 1, 0}));
    EXPECT_FALSE(run->HasClosed() && run->GetClosed());
}

TEST(UserDefinedSymbolFrame, TheOtherCurvesMoveOverForGood)
{
    SymbolFixture f;
    const Vector a(0, 0, 0), b(1, 0, 0);
    f.AddLine(&a, &b);
    // Listed in the order in which the geometry is expected to take them over, kind by kind. The
    // pointers are kept to show that the same objects move and no copies are made.
    std::vector<Curve*> moved = {f.symbol->AddArc(), f.symbol->AddCircle(), f.symbol->AddEllipse(),
                                 f.symbol->AddSpline(), f.symbol->AddPolyLine()};
    f.symbol->GetArc(0)->SetRadius(2.0);
    ConstructionGeometry* geometry = f.Tessellate();
    // One polyline made from the line, at index 0, and the five moved curves after it, hence the i
    // + 1 below.
    ASSERT_EQ(geometry->NumberOfCurves(), 6u);
    for (std::size_t i = 0; i < moved.size(); ++i)
    {
        EXPECT_EQ(geometry->GetCurve(i + 1), moved[i]) << i;
        EXPECT_EQ(moved[i]->GetOwner(), geometry);
    }
    // Curve 1 is the arc; it answers to a cast to Circle, and its radius shows that its values
    // came along.
    EXPECT_EQ(Circle::Cast(geometry->GetCurve(1))->GetRadius(), 2.0);
    EXPECT_FALSE(f.symbol->HasArcs() || f.symbol->HasCircles() || f.symbol->HasEllipses() ||
                 f.symbol->HasSplines() || f.symbol->HasPolyLines());

    // A second tessellation finds nothing left to move; an empty symbol still gets its geometry.
    EXPECT_EQ(f.Tessellate()->NumberOfCurves(), 0u);
    SymbolFixture empty;
    EXPECT_EQ(empty.Tessellate()->NumberOfCurves(), 0u);
}

// What StrokeText makes of the text at height h and width w, pen 0, one text height below the origin, as
// x, y, z triples per stroke.
std::vector<std::vector<double>> Strokes(Ann3DDisplay* display, const Ann3DText& text, float h, float w,
                                         double spaceFactor = -1)
{
    ProbeFrame probe(display);
    // A negative space factor leaves the frame's own in place.
    if (spaceFactor >= 0)
        probe.m_spaceFactor = spaceFactor;
    Array<int> breaks;
    Array<float> points;
    float pen = 0, widest = 0;
    int lines = 0;
    probe.StrokeTextItems(text.GetItems(), &pen, h, w, &lines, &widest, breaks, points, -1.0f, 1.0f, nullptr,
                          nullptr);
    std::vector<std::vector<double>> out;
    // breaks holds point indices with a leading 0: stroke k runs from breaks[k - 1] up to but not
    // including breaks[k]. A text without strokes gives an empty result.
    for (std::size_t k = 1; k < breaks.Count(); ++k)
    {
        std::vector<double> stroke;
        for (int p = breaks[k - 1]; p < breaks[k]; ++p)
            for (double v : {static_cast<double>(points[2 * p]), static_cast<double>(points[2 * p + 1]), 0.0})
                stroke.push_back(v);
        out.push_back(stroke);
    }
    return out;
}

// Compares the curves that begin at first; further curves may follow them, so the count is a lower
// bound. A failing ASSERT leaves this function and not the calling test.
void ExpectPolylines(const ConstructionGeometry& geometry, std::size_t first,
                     const std::vector<std::vector<double>>& expected, const char* name)
{
    ASSERT_GE(geometry.NumberOfCurves(), first + expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
    {
        const auto* line = PolyLine::Cast(geometry.GetCurve(first + k));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetName(), String(name));
        EXPECT_EQ(line->GetDimension(), 3);
        const Array<double> points = line->GetPoints();
        ASSERT_EQ(points.Count(), expected[k].size()) << k;
        for (std::size_t i = 0; i < points.Count(); ++i)
            EXPECT_NEAR(points[i], expected[k][i], 1e-6) << k << " " << i;
    }
}

TEST(UserDefinedSymbolFrame, TextsStrokeWithTheirOwnMetricsAndPlacement)
{
    SymbolFixture f;
    // The display's aspect 2 gives the frame width 0.5.
    f.display->SetTextAspect(2.0);
    Ann3DUserDefinedSymbolText* plain = f.symbol->AddUserDefinedSymbolText();
    plain->AddText()->AddItem()->SetContent(String("A"));
    // Its own height 4 and aspect 2: width 2 whatever the display's aspect; a wide space factor.
    Ann3DUserDefinedSymbolText* placed = f.symbol->AddUserDefinedSymbolText();
    Ann3DText* own = placed->AddText();
    own->SetTextHeight(4.0);
    own->SetTextAspect(2.0);
    own->SetSpaceFactor(1.0);
    own->AddItem()->SetContent(String("LL"));
    placed->SetOrigin(Vector(10, 0, 0));
    placed->SetDirection(Vector(0, 1, 0));
    // Its own height and no aspect: the display's aspect gives the width (3 / 2).
    Ann3DUserDefinedSymbolText* tall = f.symbol->AddUserDefinedSymbolText();
    tall->AddText()->SetTextHeight(3.0);
    tall->GetText()->AddItem()->SetContent(String("T"));
    // An aspect of 0 counts as none: the display's gives the width again (2 / 2).
    Ann3DUserDefinedSymbolText* flat = f.symbol->AddUserDefinedSymbolText();
    flat->AddText()->SetTextHeight(2.0);
    flat->GetText()->SetTextAspect(0.0);
    flat->GetText()->AddItem()->SetContent(String("F"));
    // The space factor of the text before it is gone again.
    Ann3DUserDefinedSymbolText* after = f.symbol->AddUserDefinedSymbolText();
    after->AddText()->AddItem()->SetContent(String("LL"));
    // A text without items draws nothing.
    f.symbol->AddUserDefinedSymbolText()->AddText();

    ConstructionGeometry* geometry = f.Tessellate();
    const auto a = Strokes(f.display, *plain->GetText(), 1.0f, 0.5f);
    // Height 4 over aspect 2 gives width 2. The space factor of 1 has to be passed as well, since
    // Strokes hands the probe the text's items and not the text's settings.
    std::vector<std::vector<double>> ll = Strokes(f.display, *own, 4.0f, 2.0f, 1.0);
    // Turned to run along the direction from the origin: (x, y) lands at (10 - y, x).
    for (auto& stroke : ll)
        for (std::size_t i = 0; i < stroke.size(); i += 3)
        {
            // Both coordinates are read before either is written. The point (2, -4) would go to
            // (14, 2).
            const double x = stroke[i], y = stroke[i + 1];
            stroke[i] = 10 - y;
            stroke[i + 1] = x;
        }
    const auto t = Strokes(f.display, *tall->GetText(), 3.0f, 1.5f);
    const auto fl = Strokes(f.display, *flat->GetText(), 2.0f, 1.0f);
    const auto again = Strokes(f.display, *after->GetText(), 1.0f, 0.5f);
    std::size_t first = 0;
    int index = 0;
    using Lines = std::vector<std::vector<double>>;
    // ll is not const, so its address needs the cast: the list has to deduce a single pointer
    // type.
    for (const Lines* strokes : {&a, static_cast<const Lines*>(&ll), &t, &fl, &again})
    {
        // The number in the name counts the texts from 0 in the order they were added.
        const std::string name = "UserDefinedSymbolText" + std::to_string(index++);
        ExpectPolylines(*geometry, first, *strokes, name.c_str());
        first += strokes->size();
    }
    // The text without items has added nothing, so the five texts before it account for all the
    // curves.
    EXPECT_EQ(geometry->NumberOfCurves(), first);
}

TEST(UserDefinedSymbolFrame, EachStrokeTakesTheColourOfItsItemOrOfItsText)
{
    SymbolFixture f;
    f.display->SetTextColour(Array<double>{0.1, 0.2, 0.3, 1.0});
    Ann3DUserDefinedSymbolText* first = f.symbol->AddUserDefinedSymbolText();
    Ann3DText* text = first->AddText();
    text->SetTextColour(Array<double>{1, 0, 0, 1});
    text->AddItem()->SetContent(String("-"));
    Ann3DTextItem* green = text->AddItem();
    green->SetContent(String("-"));
    green->SetTextColour(Array<double>{0, 1, 0, 0.5});
    // The next text is back at the display's colour.
    f.symbol->AddUserDefinedSymbolText()->AddText()->AddItem()->SetContent(String("-"));
    ConstructionGeometry* geometry = f.Tessellate();
    // The minus sign is a single stroke, so there is one curve per item and the curves stand in
    // the order of the items.
    ASSERT_EQ(geometry->NumberOfCurves(), 3u);
    // An item's colour goes before its text's, and a text's before the display's: the first item
    // has none of its own and takes the red of its text.
    const std::vector<std::vector<double>> colours = {{1, 0, 0, 1}, {0, 1, 0, 0.5}, {0.1, 0.2, 0.3, 1.0}};
    for (std::size_t i = 0; i < colours.size(); ++i)
    {
        const Array<double> colour = geometry->GetCurve(i)->GetColour();
        EXPECT_EQ(std::vector<double>(colour.begin(), colour.end()), colours[i]) << i;
    }
}

TEST(UserDefinedSymbolFrame, WithoutADisplayTheCurvesStay)
{
    SymbolFixture f;
    const Vector a(0, 0, 0), b(1, 0, 0);
    f.AddLine(&a, &b);
    PMITessUserDefinedSymbolFrame frame(f.symbol, nullptr);
    Array<int> breaks;
    Array<float> points;
    // Without a display the call still returns 1, but it leaves the symbol's line where it is and
    // adds no stroke.
    EXPECT_EQ(frame.BuildStrokes(breaks, points), 1);
    EXPECT_EQ(f.symbol->NumberOfLines(), 1u);
    EXPECT_TRUE(breaks.IsEmpty());
}

} // namespace
} // namespace rynadapter::test
