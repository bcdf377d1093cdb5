#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "pmi_tess/PMITessSpotWeldFrame.h"
#include "pmi_tess/StrokeChecks.h"

namespace rynadapter
{
struct PMITessSpotWeldFrameTestAccess
{
    static float Top(const PMITessSpotWeldFrame& f) { return f.m_top; }
    static float Bottom(const PMITessSpotWeldFrame& f) { return f.m_bottom; }
    static float Right(const PMITessSpotWeldFrame& f) { return f.m_right; }
    static double Width(const PMITessSpotWeldFrame& f) { return f.m_frameWidth; }
    static double Height(const PMITessSpotWeldFrame& f) { return f.m_frameHeight; }
};
} // namespace rynadapter

namespace rynadapter::test
{
namespace
{
using namespace varnel60;
using varnel_api::Array;
using varnel_api::String;
using Access = PMITessSpotWeldFrameTestAccess;
constexpr float kArm = 1.7677675f;

// A spot weld of diameter 5 with a process text of the given lines (none: no process text; an empty
// list: a process text without items). Text height 1; width 1 or as the aspect gives.
struct WeldFixture
{
    WeldFixture(const std::vector<const char*>* lines, bool weldDisplay = true)
    {
        weld = new SpotWeld();
        doc.AddAnnotation3D(weld);
        weld->SetDiameter(5.0);
        if (lines)
        {
            Ann3DText* text = weld->AddProcessText();
            for (const char* line : *lines)
                text->AddItem()->SetContent(String(line));
        }
        display = weldDisplay ? new SpotWeldDisplay() : new Ann3DDisplay();
        doc.AddAnn3DDisplay(display);
        display->SetTextHeight(1.0);
    }

    Document doc;
    SpotWeld* weld;
    Ann3DDisplay* display;
};

struct Drawn
{
    Array<int> breaks;
    Array<float> points;
};

TEST(SpotWeldFrame, TheBoxAndAnchorFollowTheProcessText)
{
    const std::vector<const char*> none, one{"RSW"}, four{"A\nB\nC\nD"};
    const struct
    {
        const char* name;
        const std::vector<const char*>* lines;
        float top, bottom, textY;
        bool topLeft;
    } cases[] = {
        {"no process text", nullptr, 0.0f, -2.6f, 0, true},
        {"no items", &none, kArm, -2.6f, 0, false},
        // One line: half a text height either side of the line, the line at -0.5.
        {"one line", &one, kArm, -2.6f, -0.5f, false},
        // Four lines at spacing 1.5: 2.75 either side.
        {"four lines", &four, 2.75f, -2.75f, 1.75f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WeldFixture f(c.lines);
        PMITessSpotWeldFrame frame(f.weld, f.display);
        Drawn d;
        EXPECT_EQ(frame.BuildStrokes(d.breaks, d.points), 0);
        ExpectWellFormed(d.breaks, d.points);

        // The engine's own strokes of "5.000000" at pen 0.2, 1.6 text heights down.
        ProbeFrame probe(f.display);
        Drawn e;
        e.breaks.Append(0);
        float pen = 0.2f;
        probe.StrokeString(1, &pen, 1.0f, 1.0f, String("5.000000"), e.breaks, e.points, -1.6f, 1.0f, 0, 0);
        const float centre = pen + 3.0f, end = centre + 5.0f;
        for (int i = 0; i <= 24; ++i)
        {
            const double a = 15 * i * 3.14159 / 180.0;
            e.points.Append(static_cast<float>(1.3 * std::cos(a) + centre));
            e.points.Append(static_cast<float>(-(1.3 * std::sin(a) + 1.3)));
        }
        e.breaks.Append(e.breaks[e.breaks.Count() - 1] + 25);
        for (float v : {0.0f, 0.0f, end, 0.0f})
            e.points.Append(v);
        e.breaks.Append(e.breaks[e.breaks.Count() - 1] + 2);
        float right = end;
        if (c.lines)
        {
            for (float v : {end + kArm, kArm, end, 0.0f, end + kArm, -kArm})
                e.points.Append(v);
            e.breaks.Append(e.breaks[e.breaks.Count() - 1] + 3);
            PMITessFrame::TextItems items = f.weld->GetProcessText()->GetItems();
            float textPen = end + kArm + 0.5f, widest = 0;
            int lines = 0;
            probe.StrokeTextItems(items, &textPen, 1.0f, 1.0f, &lines, &widest, e.breaks, e.points, c.textY, 1.0f,
                                  nullptr, nullptr);
            right = std::max(right, widest);
        }
        ExpectSameStrokes(d.breaks, d.points, e.breaks, e.points);

        EXPECT_FLOAT_EQ(Access::Top(frame), c.top);
        EXPECT_FLOAT_EQ(Access::Bottom(frame), c.bottom);
        EXPECT_FLOAT_EQ(Access::Right(frame), right);
        // A process text without items keeps the line and the tail in the box: the engine's empty text ends
        // where it would have started.
        if (c.lines && c.lines->empty())
        {
            EXPECT_FLOAT_EQ(Access::Right(frame), end + kArm + 0.5f);
        }
        EXPECT_FLOAT_EQ(static_cast<float>(Access::Width(frame)), right);
        EXPECT_FLOAT_EQ(static_cast<float>(Access::Height(frame)), c.top - c.bottom);
        EXPECT_EQ(PMITessFrameTestAccess::OwnAnchor(frame), c.topLeft ? eAnn3DOriginAnchorEnumTopLeft
                                                                      : eAnn3DOriginAnchorEnumMiddleLeft);
    }
}

TEST(SpotWeldFrame, TheDiameterTakesThePrecisionOfASpotWeldDisplayOnly)
{
    const struct
    {
        bool weldDisplay;
        int precision;
        const char* text;
    } cases[] = {
        {true, -2, "5.000000"},
        {true, 2, "5.00"},
        {true, 0, "5"},
        // Another display has no precision, whatever it holds.
        {false, 2, "5.000000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        WeldFixture f(nullptr, c.weldDisplay);
        if (c.precision >= 0 && c.weldDisplay)
            SpotWeldDisplay::Cast(f.display)->SetPrecision(c.precision);
        PMITessSpotWeldFrame frame(f.weld, f.display);
        Drawn d;
        frame.BuildStrokes(d.breaks, d.points);
        ProbeFrame probe(f.display);
        Drawn e;
        e.breaks.Append(0);
        float pen = 0.2f;
        probe.StrokeString(1, &pen, 1.0f, 1.0f, String(c.text), e.breaks, e.points, -1.6f, 1.0f, 0, 0);
        // The diameter's strokes come first; the reference line ends 8 text widths past the text.
        ASSERT_GE(d.breaks.Count(), e.breaks.Count() + 2);
        for (std::size_t i = 0; i < e.points.Count(); ++i)
            EXPECT_FLOAT_EQ(d.points[i], e.points[i]);
        EXPECT_FLOAT_EQ(Access::Right(frame), pen + 8.0f);
    }
}

TEST(SpotWeldFrame, TheCircleUsesTheSmallerTextSizeAndTheTextItsWidth)
{
    // Height 1, width 0.5: the circle's radius is 0.65 and its centre 0.65 below the line.
    WeldFixture f(nullptr);
    f.display->SetTextAspect(2.0);
    PMITessSpotWeldFrame frame(f.weld, f.display);
    Drawn d;
    frame.BuildStrokes(d.breaks, d.points);
    ProbeFrame probe(f.display);
    Array<int> b{0};
    Array<float> p;
    float pen = 0.2f;
    probe.StrokeString(1, &pen, 1.0f, 0.5f, String("5.000000"), b, p, -1.6f, 1.0f, 0, 0);
    const std::size_t circle = p.Count();
    const float centreX = (pen + 3.0f) * 0.5f;
    EXPECT_FLOAT_EQ(d.points[circle], centreX + 0.65f);
    EXPECT_FLOAT_EQ(d.points[circle + 1], -0.65f);
    EXPECT_NEAR(d.points[circle + 12], centreX, 1e-5);
    EXPECT_FLOAT_EQ(d.points[circle + 13], -1.3f);
    EXPECT_FLOAT_EQ(static_cast<float>(Access::Width(frame)), (pen + 8.0f) * 0.5f);
}

TEST(SpotWeldFrame, PlacedByItsOwnAnchorAgainstTheDisplays)
{
    // A weld without process text hangs from its top left; a display asking for the middle left lifts
    // its strokes by half the frame's height (2.6 / 2).
    PMITessFrame::SetUseOriginAnchor(1);
    WeldFixture f(nullptr);
    f.display->SetOriginAnchor(eAnn3DOriginAnchorEnumMiddleLeft);
    PMITessSpotWeldFrame frame(f.weld, f.display);
    Drawn d;
    frame.BuildStrokes(d.breaks, d.points);
    Array<float> placed = d.points, z;
    frame.PlaceStrokes(d.breaks, placed, z);
    PMITessFrame::SetUseOriginAnchor(0);
    ASSERT_EQ(placed.Count(), d.points.Count());
    for (std::size_t i = 0; i < placed.Count(); i += 2)
    {
        EXPECT_FLOAT_EQ(placed[i], d.points[i]);
        EXPECT_FLOAT_EQ(placed[i + 1], d.points[i + 1] + 1.3f);
    }
}

} // namespace
} // namespace rynadapter::test
