/*
 * Checks how a note or balloon is drawn into its display: its outline, the strokes of its text box
 * or circle, and the ends of its leaders. Tests fill a fixture's document, construct the frame
 * over it and, unless the constructor alone is under test, call Tessellate. Results are read back
 * from the display or from the frame's box fields. Horizontal expectations build on a pen position
 * measured with the same stroke engine, so no glyph widths are fixed here.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "pmi_tess/LeaderChecks.h"
#include "pmi_tess/PMITessNoteFrame.h"
#include "pmi_tess/StrokeChecks.h"

namespace rynadapter
{
struct PMITessNoteFrameTestAccess
{
    static double Right(const PMITessNoteFrame& f) { return f.m_rightX; }
    static double Top(const PMITessNoteFrame& f) { return f.m_topY; }
    static double Bottom(const PMITessNoteFrame& f) { return f.m_bottomY; }
    static int Attach(const PMITessNoteFrame& f) { return f.m_attach; }
};
} // namespace rynadapter

namespace rynadapter::test
{
namespace
{
using namespace varnel60;
using Access = PMITessNoteFrameTestAccess;

// A note of one line of text (or none) with its display in a document, text height 1 and aspect 1.
struct NoteFixture
{
    // Null content adds no text item at all, unlike an empty string. With balloon true and
    // balloonDisplay false, a Balloon is paired with a plain display.
    explicit NoteFixture(const char* content = nullptr, bool balloon = false, bool balloonDisplay = true)
    {
        note = balloon ? new Balloon() : new Note();
        doc.AddAnnotation3D(note);
        if (content)
            note->AddText()->AddItem()->SetContent(varnel_api::String(content));
        display = balloon && balloonDisplay ? new BalloonDisplay() : new Ann3DDisplay();
        doc.AddAnn3DDisplay(display);
        display->SetTextHeight(1.0);
    }
    // Has to run before the frame is constructed, because the constructor turns the attribute into
    // an outline and removes it.
    void TextFrame(const char* value)
    {
        auto* data = new UserData();
        note->AddAttribute(data);
        data->SetType(varnel_api::String("TextFrame"));
        data->AddUserValue()->SetValue(varnel_api::String(value));
    }
    // The pen at the end of the text as the stroke engine advances it from 0.2.
    float Widest(const char* content)
    {
        // The points are thrown away and only the pen counts. Its start of 0.2 must match the
        // frame's own start, or the right edges derived from it are off.
        PMITessNoteFrame probe(nullptr, display);
        varnel_api::Array<int> breaks{0};
        varnel_api::Array<float> points;
        float pen = 0.2f;
        probe.StrokeString(1, &pen, 1.0f, 1.0f, varnel_api::String(content), breaks, points, -1.0f, 1.0f, 0, 0);
        return pen;
    }
    // Strings the curves together as x, y pairs, so curve boundaries are lost and index 2 * i is
    // the x of point i. Curves under this name have to be polylines.
    std::vector<double> TextStroking() const
    {
        std::vector<double> all;
        for (ConstructionGeometry* g : display->GetGeometries())
            if (g->GetName() == varnel_api::String("Text_Stroking"))
                for (Curve* c : g->GetCurves())
                    for (double v : PolyLine::Cast(c)->GetPoints())
                        all.push_back(v);
        return all;
    }

    Document doc;
    Note* note;
    Ann3DDisplay* display;
};

TEST(NoteFrame, TextFrameUserDataBecomesTheDisplaysOutlineAndGoes)
{
    // Lower-case oblong is matched too. An unknown word such as WAVY still makes an outline, with
    // its type unset, while NONE makes no outline though its attribute is removed as well.
    const struct
    {
        const char* value;
        eAnn3DOutlineEnum outline;
        bool made;
    } cases[] = {
        {"RECTANGLE", eAnn3DOutlineEnumBox, true},       {"FIX_TRIANGLE", eAnn3DOutlineEnumTriangle, true},
        {"RIGHT_OBLONG", eAnn3DOutlineEnumOblongRight, true}, {"oblong", eAnn3DOutlineEnumOblong, true},
        {"WAVY", eAnn3DOutlineEnumUnset, true},          {"NONE", eAnn3DOutlineEnumUnset, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        NoteFixture f;
        f.TextFrame(c.value);
        PMITessNoteFrame frame(f.note, f.display);
        EXPECT_EQ(f.note->NumberOfAttributes(), 0u);
        EXPECT_EQ(f.display->HasOutlineURI(), c.made);
        if (!c.made)
            continue;
        const auto* outline = AnnotationOutline::Cast(f.display->ResolveOutlineURI());
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(outline->GetOwner(), &f.doc);
        EXPECT_EQ(outline->GetType(), c.outline);
    }
}

TEST(NoteFrame, AnEmptyNoteDrawsNothingItsTextBoxIsHalfALineAndABalloonItsCircle)
{
    {
        NoteFixture f;
        PMITessNoteFrame frame(f.note, f.display);
        // Has no curve and must not upset the run; it takes index 0, so the leader checked below
        // is index 1.
        f.display->AddLeader();
        AddLeader(*f.display, {20, -0.5, 0, 2, -0.5, 0});
        frame.Tessellate();
        EXPECT_TRUE(f.TextStroking().empty());
        ExpectValues(CurveValues(f.display->GetLeader(1)), {20, -0.5, 0, 2, -0.5, 0});
    }
    // Line spacing 1.5 (no line factor) and 1.1: the box of no lines runs from 0 to 0.5, lowered by 0.2
    // below 1.3.
    for (double factor : {0.0, -0.4})
    {
        // Zero stands for a line factor left unset. The factor moves only the bottom: the top
        // stays at 0.5 in both runs.
        SCOPED_TRACE(factor);
        NoteFixture f;
        f.display->SetTextBox(varnel_api::Array<double>{1.0});
        if (factor != 0.0)
            f.display->SetLineFactor(factor);
        PMITessNoteFrame frame(f.note, f.display);
        frame.Tessellate();
        // The right side lies half a text width past the widest line the text engine reports.
        const double low = factor != 0.0 ? -0.2 : 0.0, right = f.Widest("") + 0.5;
        // Four segments of two points each: right side, left side, bottom, top.
        ExpectValues(f.TextStroking(),
                     {right, low, right, 0.5, 0, low, 0, 0.5, 0, low, right, low, 0, 0.5, right, 0.5}, 1e-6);
        EXPECT_NEAR(Access::Bottom(frame), low, 1e-6);
        EXPECT_NEAR(Access::Top(frame), 0.5, 1e-6);
    }
    {
        NoteFixture f(nullptr, true);
        BalloonDisplay::Cast(f.display)->SetRadius(2.0);
        PMITessNoteFrame frame(f.note, f.display);
        frame.Tessellate();
        const std::vector<double> circle = f.TextStroking();
        // The 37 points span a full turn in 36 steps of 10 degrees, so point 18 lies opposite
        // point 0, at the centre minus the radius. The centre height 0.25 is the middle of the
        // empty box from 0 to 0.5.
        ASSERT_EQ(circle.size(), 2u * 37);
        const double cx = f.Widest("") * 0.5;
        EXPECT_NEAR(circle[0], cx + 2.0, 1e-6);
        EXPECT_NEAR(circle[1], 0.25, 1e-6);
        EXPECT_NEAR(circle[2 * 18], cx - 2.0, 1e-6);
        EXPECT_EQ(Access::Attach(frame), 1);
    }
}

TEST(NoteFrame, ABalloonWithoutABalloonDisplayDrawsAsANote)
{
    NoteFixture f("B", true, false);
    f.display->SetTextBox(varnel_api::Array<double>{1.0});
    PMITessNoteFrame frame(f.note, f.display);
    frame.Tessellate();
    EXPECT_EQ(Access::Attach(frame), 0);
    EXPECT_NEAR(Access::Right(frame), f.Widest("B") + 0.5, 1e-6);
}

TEST(NoteFrame, AKeptFrameStandsWhileTheTextFitsAndGoesWhenOutgrownWithABoxToDraw)
{
    // Replacing a kept frame takes two conditions together: text wider than the frame and a text
    // box to draw instead. NOTE fits in 10 but not in 1, so just the third case loses the old
    // geometry.
    const struct
    {
        double keptWidth;
        bool textBox;
        bool kept;
    } cases[] = {{10.0, true, true}, {1.0, false, true}, {1.0, true, false}};
    for (const auto& c : cases)
    {
        NoteFixture f("NOTE");
        ConstructionGeometry* kept = f.display->AddGeometry();
        kept->SetName(varnel_api::String("Frame_Geometry"));
        PolyLine* line = new PolyLine();
        line->SetDimension(2);
        line->SetPoints(varnel_api::Array<double>{0, 0, c.keptWidth, 0, c.keptWidth, -1});
        kept->AddCurve(line);
        if (c.textBox)
            f.display->SetTextBox(varnel_api::Array<double>{1.0});
        Ann3DLeader* leader = AddLeader(*f.display, {20, -0.5, 0, 2, -0.5, 0});
        {
            PMITessNoteFrame frame(f.note, f.display);
            frame.Tessellate();
        }
        bool found = false;
        for (ConstructionGeometry* g : f.display->GetGeometries())
            found = found || g->GetName() == varnel_api::String("Frame_Geometry");
        EXPECT_EQ(found, c.kept) << c.keptWidth;
        // The kept frame's leader is not fitted; the outgrown one's is.
        EXPECT_EQ(CurveValues(leader)[3] == 2.0, c.kept) << c.keptWidth;
    }
}

TEST(NoteFrame, AnUnderlinedNoteRunsItsFirstLeaderAlongTheBottomEdge)
{
    NoteFixture f("NOTE");
    f.TextFrame("UNDERLINED");
    Ann3DLeader* first = AddLeader(*f.display, {20, -5, 0, 10, -3, 1, 2, -0.5, 2});
    Ann3DLeader* second = AddLeader(*f.display, {20, -5, 0, 2, -0.5, 0});
    PMITessNoteFrame frame(f.note, f.display);
    frame.Tessellate();
    // One line at spacing 1.5 puts the underline at -1.5; it stops at the pen, without the half
    // width a text box adds.
    const double right = f.Widest("NOTE"), bottom = -1.5;
    // The old end (2, -0.5, 2) moves to the underline's right end, keeping z 2, and an added point
    // runs back to x 2 with z 1, equal to that of the bend.
    ExpectValues(CurveValues(first), {20, -5, 0, 10, -3, 1, right, bottom, 2, 2, bottom, 1}, 1e-6);
    ExpectValues(CurveValues(second), {20, -5, 0, 2, -0.5, 0});
}

// A circle outline: leaders end on it level with the centre, after a stub from the side they come from.
TEST(NoteFrame, LeadersEndAtTheAttachPointAfterTheirStub)
{
    NoteFixture f("NOTE");
    f.TextFrame("CIRCLE");
    Ann3DLeader* absent = AddLeader(*f.display, {20, -5, 0, 9, -3, 0.5, 2, -0.5, 0.5});
    // A stub length of 0 differs from one never set: unset yields a stub of 0.75, while 0 adds no
    // extra point.
    Ann3DLeader* zero = AddLeader(*f.display, {20, -5, 0, 9, -3, 0.5, 2, -0.5, 0.5});
    zero->SetStubLength(0.0);
    Ann3DLeader* left = AddLeader(*f.display, {-20, -5, 0, -9, -3, 0, 2, -0.5, 0});
    left->SetStubLength(1.0);
    PMITessNoteFrame frame(f.note, f.display);
    frame.Tessellate();
    // The radius reaches half a text width beyond the text, so the left end c - r is -0.5 whatever
    // the text's width, and a stub of 1 starts at -1.5.
    const double c = f.Widest("NOTE") / 2, r = c + 0.5;
    ExpectValues(CurveValues(absent), {20, -5, 0, 9, -3, 0.5, c + r + 0.75, -0.5, 0.5, c + r, -0.5, 0.5}, 1e-6);
    ExpectValues(CurveValues(zero), {20, -5, 0, 9, -3, 0.5, c + r, -0.5, 0.5}, 1e-6);
    ExpectValues(CurveValues(left), {-20, -5, 0, -9, -3, 0, c - r - 1, -0.5, 0, c - r, -0.5, 0}, 1e-6);
}

// Placed 100 along x, a leader whose last bend lies left of the box centre comes from the left, however
// far from the model origin the box lies.
TEST(NoteFrame, ALeaderComesFromTheSideOfTheBoxCentreItLiesOn)
{
    NoteFixture f("NOTE");
    f.TextFrame("CIRCLE");
    f.display->SetTextOrigin(varnel_api::Vector(100, 0, 0));
    // The bend at x 90 is positive in model coordinates yet left of the box, so the sign of x
    // alone would pick the wrong side. The end belongs at 99.5 and the stub's start at 98.5.
    Ann3DLeader* leader = AddLeader(*f.display, {80, -5, 0, 90, -3, 0, 102, -0.5, 0});
    leader->SetStubLength(1.0);
    PMITessNoteFrame frame(f.note, f.display);
    frame.Tessellate();
    const double c = f.Widest("NOTE") / 2, r = c + 0.5;
    ExpectValues(CurveValues(leader), {80, -5, 0, 90, -3, 0, 100 + c - r - 1, -0.5, 0, 100 + c - r, -0.5, 0}, 1e-5);
}

} // namespace
} // namespace rynadapter::test
