/*
 * Checks the strokes and box size that a frame builds for a surface finish: mark, circles, texts
 * and lay glyph. Cases set up a FinishFixture, let SfFrame::BuildStrokes fill a breaks and a
 * points array, and put the same drawing together by hand in Expected. The order of the calls on
 * Expected matters, since they append to one shared pair of arrays: texts and lay glyph come
 * before the mark, circles after it. Without a surface finish both arrays must stay empty.
 */
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "pmi_tess/PMITessSfFrame.h"
#include "pmi_tess/StrokeChecks.h"

namespace rynadapter::test
{
namespace
{
using namespace varnel60;
using varnel_api::Array;
using varnel_api::String;

// Text height 2 and width 1 (aspect 2), so cell x and y scale apart and the circles use m = 1.
struct FinishFixture
{
    FinishFixture()
    {
        finish = new SurfaceFinish();
        doc.AddAnnotation3D(finish);
        display = doc.AddAnn3DDisplay();
        display->SetTextHeight(2.0);
        display->SetTextAspect(2.0);
    }

    Document doc;
    SurfaceFinish* finish;
    Ann3DDisplay* display;
};

class SfFrame : public PMITessSfFrame
{
public:
    using PMITessSfFrame::PMITessSfFrame;
    using PMITessFrame::m_frameHeight;
    using PMITessFrame::m_frameWidth;
};

// The drawing a finish should give, put together from the engine's own glyphs at the hand-worked pens.
struct Expected
{
    explicit Expected(Ann3DDisplay* display) : probe(display) {}

    // The pen starts at 0, so where it stops is the text's width in cells. The strokes go into
    // local arrays, so measuring leaves breaks and points alone.
    float Advance(const char* text)
    {
        Array<int> b;
        Array<float> p;
        float pen = 0.0f;
        probe.StrokeString(1, &pen, 2.0f, 1.0f, String(text), b, p, 0.0f, 1.0f, 0, 0);
        return pen;
    }
    // Returns the pen after the text.
    float Text(const char* text, float pen, float yOffset)
    {
        probe.StrokeString(1, &pen, 2.0f, 1.0f, String(text), breaks, points, yOffset, 1.0f, 0, 0);
        return pen;
    }
    float Lay(int glyph)
    {
        float pen = 0.7f;
        probe.StrokeBuiltinGlyph(glyph, 9, &pen, 2.0f, 1.0f, breaks, points, 0.1f, 1.0f, 0, 0);
        return pen;
    }
    void Cells(std::initializer_list<std::pair<float, float>> cells)
    {
        for (const auto& c : cells)
        {
            points.Append(c.first * 1.0f);
            points.Append(c.second * 2.0f);
        }
        // Entries are running ends counted in points, not floats, and the leading 0 gives the
        // first stroke something to add to: four cells make {0, 4} with eight floats in points.
        breaks.Append(breaks[breaks.Count() - 1] + static_cast<int>(cells.size()));
    }
    // 13 points 30 degrees apart (the step as stored, so the last lies within 1e-6 of the first).
    void Circle(float cx, float cy, float r)
    {
        // Centre and radius are in drawing units, unlike the arguments of Cells, so callers
        // multiply the centre's y by 2 themselves.
        for (int i = 0; i <= 12; ++i)
        {
            points.Append(cx + r * static_cast<float>(std::cos(i * 0.523598829905192)));
            points.Append(cy + r * static_cast<float>(std::sin(i * 0.523598829905192)));
        }
        breaks.Append(breaks[breaks.Count() - 1] + 13);
    }

    ProbeFrame probe;
    Array<int> breaks{0};
    Array<float> points;
};

// Basic, no type and all around set to false must give the same four-point mark, so the flag's
// value counts and not just its being set.
TEST(SurfaceFinishFrame, EachTypeDrawsItsMarkAndCircles)
{
    const struct
    {
        const char* name;
        eAnn3DSurfaceFinish type;
        bool hasAllAround, allAround;
    } cases[] = {
        {"basic", eAnn3DSurfaceFinishBasic, false, false},
        {"no type", eAnn3DSurfaceFinishUnset, false, false},
        {"removal required", eAnn3DSurfaceFinishMRR, false, false},
        {"removal prohibited", eAnn3DSurfaceFinishMRP, false, false},
        {"all around", eAnn3DSurfaceFinishBasic, true, true},
        {"all around set false", eAnn3DSurfaceFinishBasic, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FinishFixture f;
        if (!c.type.IsUnset())
            f.finish->SetType(c.type);
        if (c.hasAllAround)
            f.finish->SetAllAround(c.allAround);
        SfFrame frame(f.finish, f.display);
        Array<int> breaks;
        Array<float> points;
        EXPECT_EQ(frame.BuildStrokes(breaks, points), 1);

        Expected e(f.display);
        // The extra first point draws a bar across the V in the same stroke. It starts at (0.7,
        // 1.4), the middle of the right leg from (0, 0) to (1.4, 2.8).
        if (c.type == eAnn3DSurfaceFinishMRR)
            e.Cells({{0.7f, 1.4f}, {-0.7f, 1.4f}, {0, 0}, {1.4f, 2.8f}, {2.0f, 2.8f}});
        else
            e.Cells({{-0.7f, 1.4f}, {0, 0}, {1.4f, 2.8f}, {2.0f, 2.8f}});
        if (c.type == eAnn3DSurfaceFinishMRP)
            e.Circle(0.0f, 0.965f * 2.0f, 0.44f);
        if (c.allAround)
            e.Circle(1.4f, 2.8f * 2.0f, 0.3f);
        ExpectWellFormed(breaks, points);
        ExpectSameStrokes(breaks, points, e.breaks, e.points);
        // The box counts the texts only.
        EXPECT_EQ(frame.m_frameWidth, 0.0);
        EXPECT_FLOAT_EQ(static_cast<float>(frame.m_frameHeight), 2.8f * 2.0f);
    }
}

TEST(SurfaceFinishFrame, TextsStandRightAlignedOnTheLeftAndFromPen18OnTheRight)
{
    using Setter = std::function<void(SurfaceFinish&)>;
    // Binds a setter and its value for a later call on some finish. Capturing the bare pointer is
    // enough because the texts are string literals.
    auto text = [](varnel_api::Result (SurfaceFinish::*set)(const String&), const char* value) -> Setter
    { return [=](SurfaceFinish& s) { (s.*set)(String(value)); }; };
    const Setter minR = text(&SurfaceFinish::SetMinRoughness, "3.2");
    const Setter maxR = text(&SurfaceFinish::SetMaxRoughness, "6.3");
    const Setter allowance = text(&SurfaceFinish::SetMachiningAllowance, "0.5");
    const Setter cutoff = text(&SurfaceFinish::SetRoughnessCutoff, "0.8");
    const Setter emptyCutoff = text(&SurfaceFinish::SetRoughnessCutoff, "");
    const Setter spacing = text(&SurfaceFinish::SetRoughnessSpacing, "12.5");
    const Setter second = text(&SurfaceFinish::SetRoughness2, "1.6");
    const Setter waviness = text(&SurfaceFinish::SetWavinessHeight, "WW");

    // Each case lists the texts it sets; the expectation strokes them where the layout puts them and
    // gives the column's right end R, the leftmost start x0 and the top t.
    struct Case
    {
        const char* name;
        std::vector<Setter> set;
        std::function<void(Expected&, float& r, float& x0, float& t, float& leg)> expect;
    };
    const Case cases[] = {
        {"min roughness", {minR},
         [](Expected& e, float&, float& x0, float&, float&)
         {
             // Places the pen so that the text ends at 0.25 + 0.2 = 0.45; an advance of 2 would
             // start it at -1.55. Adding 0.2 in double and narrowing afterwards can differ in the
             // last bit from a float sum.
             x0 = static_cast<float>(static_cast<double>(0.25f - e.Advance("3.2")) + 0.2);
             e.Text("3.2", x0, 1.7f);
         }},
        {"left texts", {minR, maxR, allowance},
         [](Expected& e, float&, float& x0, float& t, float&)
         {
             const float a = static_cast<float>(static_cast<double>(0.25f - e.Advance("3.2")) + 0.2);
             const float b = static_cast<float>(static_cast<double>(0.25f - e.Advance("6.3")) + 0.2);
             // The allowance ends further left than the two roughness texts, at -1.0 + 0.2 = -0.8
             // instead of 0.45.
             const float c = static_cast<float>(static_cast<double>(-1.0f - e.Advance("0.5")) + 0.2);
             e.Text("3.2", a, 1.7f);
             e.Text("6.3", b, 3.0f);
             e.Text("0.5", c, 0.1f);
             x0 = std::min({a, b, c});
             t = 4.1f;
         }},
        {"lone cutoff", {cutoff},
         [](Expected& e, float& r, float&, float&, float&) { r = e.Text("0.8", 1.8f, 1.55f); }},
        {"empty cutoff", {emptyCutoff}, [](Expected&, float& r, float&, float&, float&) { r = 1.8f; }},
        {"right texts", {cutoff, spacing, waviness},
         [](Expected& e, float& r, float&, float& t, float&)
         {
             r = e.Text("0.8", 1.8f, 1.55f);
             // One statement per text fixes the order of the strokes; as two arguments of a single
             // std::max the calls could run in either order.
             r = std::max(r, e.Text("12.5", 1.8f, 0.1f));
             r = std::max(r, e.Text("WW", 1.8f, 3.0f));
             t = 4.1f;
         }},
        {"second roughness and waviness", {second, waviness},
         [](Expected& e, float& r, float&, float& t, float& leg)
         {
             r = e.Text("1.6", 1.8f, 2.8f);
             // The second roughness takes the row at 2.8, so the waviness moves up from 3.0 to 4.2
             // and the top to 4.2 + 1.1 = 5.3.
             r = std::max(r, e.Text("WW", 1.8f, 4.2f));
             t = 5.3f;
             leg = 4.2f;
         }},
        {"second roughness alone", {second},
         [](Expected& e, float& r, float&, float&, float& leg)
         {
             // t keeps its default here: the expected box height stays 2.8 * 2 = 5.6 although the
             // leg reaches 4.2 * 2 = 8.4.
             r = e.Text("1.6", 1.8f, 2.8f);
             leg = 4.2f;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FinishFixture f;
        for (const Setter& set : c.set)
            set(*f.finish);
        SfFrame frame(f.finish, f.display);
        Array<int> breaks;
        Array<float> points;
        frame.BuildStrokes(breaks, points);

        Expected e(f.display);
        float r = 0.0f, x0 = 0.0f, t = 2.8f, leg = 2.8f;
        // Has to run before Cells, because the texts are stroked ahead of the mark and r and leg
        // decide its last two points.
        c.expect(e, r, x0, t, leg);
        // The line reaches 0.2 past the right column but is never shorter than 2.0: r = 3.0 gives
        // 3.2, while r = 1.5 stays at 2.0.
        const float lineEnd = std::max(2.0f, static_cast<float>(static_cast<double>(r) + 0.2));
        e.Cells({{-0.7f, 1.4f}, {0, 0}, {1.4f, leg}, {lineEnd, leg}});
        ExpectWellFormed(breaks, points);
        ExpectSameStrokes(breaks, points, e.breaks, e.points);
        EXPECT_FLOAT_EQ(static_cast<float>(frame.m_frameWidth), (r - x0) * 1.0f);
        EXPECT_FLOAT_EQ(static_cast<float>(frame.m_frameHeight), t * 2.0f);
    }
}

TEST(SurfaceFinishFrame, EachLayHasItsGlyphOfTheSymbolFont)
{
    const struct
    {
        eAnn3DSurfaceFinishLay lay;
        // A glyph index, not a character code. '#' is 35 in ASCII, so 35 - 32 gives 3; without the
        // subtraction it would collide with the 35 of the circular lay.
        int glyph;
    } cases[] = {
        {eAnn3DSurfaceFinishLayParallel, 29},     {eAnn3DSurfaceFinishLayPerpendicular, 66},
        {eAnn3DSurfaceFinishLayAngularBoth, 56},  {eAnn3DSurfaceFinishLayMultidirectional, 45},
        {eAnn3DSurfaceFinishLayCircular, 35},     {eAnn3DSurfaceFinishLayRadial, 50},
        {eAnn3DSurfaceFinishLayParticulate, 48},
        // A user-defined lay is a hash sign.
        {eAnn3DSurfaceFinishLayUserDefined, '#' - 32},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.glyph);
        FinishFixture f;
        f.finish->SetLay(c.lay);
        SfFrame frame(f.finish, f.display);
        Array<int> breaks;
        Array<float> points;
        frame.BuildStrokes(breaks, points);
        Expected e(f.display);
        const float layEnd = e.Lay(c.glyph);
        // Without a cutoff text the lay's end starts the column.
        const float lineEnd = std::max(2.0f, static_cast<float>(static_cast<double>(layEnd) + 0.2));
        e.Cells({{-0.7f, 1.4f}, {0, 0}, {1.4f, 2.8f}, {lineEnd, 2.8f}});
        ExpectSameStrokes(breaks, points, e.breaks, e.points);
        // The width is counted from 0, not from the glyph's start at 0.7, so it equals the pen
        // after the glyph.
        EXPECT_FLOAT_EQ(static_cast<float>(frame.m_frameWidth), layEnd);
    }
}

TEST(SurfaceFinishFrame, WithoutASurfaceFinishNothingIsDrawn)
{
    FinishFixture f;
    Note note;
    for (Object* annotation : {static_cast<Object*>(nullptr), static_cast<Object*>(&note)})
    {
        SfFrame frame(annotation, f.display);
        Array<int> breaks;
        Array<float> points;
        EXPECT_EQ(frame.BuildStrokes(breaks, points), 0);
        // Empty means that even the leading 0, which breaks has for a drawn finish, is absent.
        EXPECT_TRUE(breaks.IsEmpty());
        EXPECT_TRUE(points.IsEmpty());
    }
}

} // namespace
} // namespace rynadapter::test
