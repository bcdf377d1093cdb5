/*
 * Covers what the annotation frames have in common: the choice of frame class for an annotation,
 * the metrics and anchors a frame takes at construction, and the writing of strokes into the
 * display. The factory creates a frame, the frame builds breaks and points, and
 * WriteStrokeGeometry turns these into polylines of a construction geometry. ProbeFrame and
 * PMITessFrameTestAccess let the tests look at single steps of that path. Some settings are static
 * and the locale belongs to the whole process, so a test that changes them affects those that run
 * after it.
 */
#include <clocale>
#include <cstring>
#include <memory>
#include <typeinfo>

#include <gtest/gtest.h>

#include "pmi_tess/PMITessDfsFrame.h"
#include "pmi_tess/PMITessDimFrame.h"
#include "pmi_tess/PMITessDtFrame.h"
#include "pmi_tess/PMITessFcfFrame.h"
#include "pmi_tess/PMITessFitDesignationFrame.h"
#include "pmi_tess/PMITessGenericFrame.h"
#include "pmi_tess/PMITessLineWeldFrame.h"
#include "pmi_tess/PMITessNoteFrame.h"
#include "pmi_tess/PMITessSfFrame.h"
#include "pmi_tess/PMITessSpotWeldFrame.h"
#include "pmi_tess/PMITessUserDefinedSymbolFrame.h"
#include "pmi_tess/StrokeChecks.h"
#include "ryntk/RynkString.h"
#include "varnel/Allocator.h"

namespace rynadapter::test
{
namespace
{
using varnel_api::Array;

// Returns the dynamic class of the frame the factory makes for an annotation of class A, or the
// type of void when it makes none. The frame is destroyed on return, but the reference stays valid
// because type_info objects live until the program ends.
template <typename A> const std::type_info& FrameTypeFor()
{
    A annotation;
    varnel60::Ann3DDisplay display;
    std::unique_ptr<PMITessFrame> frame(CreatePMITessFrame(PMITessFrameContext(&annotation, &display)));
    if (!frame)
        return typeid(void);
    // On a reference to a polymorphic class, typeid names the class of the object itself; on the
    // pointer it would name the pointer type.
    const PMITessFrame& made = *frame;
    return typeid(made);
}

TEST(TessFactory, ChoosesTheFrameByExactClass)
{
    struct Case
    {
        // A type_info cannot be copied, so the rows hold references.
        const std::type_info& made;
        const std::type_info& expected;
    } cases[] = {
        {FrameTypeFor<varnel60::DatumFeatureSymbol>(), typeid(PMITessDfsFrame)},
        {FrameTypeFor<varnel60::DatumTarget>(), typeid(PMITessDtFrame)},
        {FrameTypeFor<varnel60::SurfaceFinish>(), typeid(PMITessSfFrame)},
        {FrameTypeFor<varnel60::Dimension>(), typeid(PMITessDimFrame)},
        {FrameTypeFor<varnel60::FeatureControlFrame>(), typeid(PMITessFcfFrame)},
        {FrameTypeFor<varnel60::Note>(), typeid(PMITessNoteFrame)},
        {FrameTypeFor<varnel60::Ann3DeMarking>(), typeid(PMITessNoteFrame)},
        {FrameTypeFor<varnel60::Balloon>(), typeid(PMITessNoteFrame)},
        {FrameTypeFor<varnel60::LineWeld>(), typeid(PMITessLineWeldFrame)},
        {FrameTypeFor<varnel60::SpotWeld>(), typeid(PMITessSpotWeldFrame)},
        {FrameTypeFor<varnel60::UserDefinedSymbol>(), typeid(PMITessUserDefinedSymbolFrame)},
        {FrameTypeFor<varnel60::FitDesignation>(), typeid(PMITessFitDesignationFrame)},
        // Subclasses of listed classes and unlisted classes take the generic frame.
        {FrameTypeFor<varnel60::CalloutDimension>(), typeid(PMITessGenericFrame)},
        {FrameTypeFor<varnel60::Chamfer>(), typeid(PMITessGenericFrame)},
        {FrameTypeFor<varnel60::AttributeNote>(), typeid(PMITessGenericFrame)},
        {FrameTypeFor<varnel60::MaterialSpec>(), typeid(PMITessGenericFrame)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.made, c.expected) << c.expected.name();
}

TEST(TessFactory, TheFramesTakeTheirOwnAnchorsAndTheDimensionItsLeaderMode)
{
    varnel60::Ann3DDisplay display;
    struct Case
    {
        // The table owns these frames; the loop deletes each one after its last use in the row's
        // checks.
        PMITessFrame* frame;
        varnel60::eAnn3DOriginAnchorEnum anchor;
    } cases[] = {
        {new PMITessDfsFrame(nullptr, &display), varnel60::eAnn3DOriginAnchorEnumMiddleCentre},
        {new PMITessGenericFrame(nullptr, &display), varnel60::eAnn3DOriginAnchorEnumTopLeft},
        {new PMITessSfFrame(nullptr, &display), varnel60::eAnn3DOriginAnchorEnumBottomCentre},
        {new PMITessSpotWeldFrame(nullptr, &display), varnel60::eAnn3DOriginAnchorEnumMiddleLeft},
        {new PMITessUserDefinedSymbolFrame(nullptr, &display), varnel60::eAnn3DOriginAnchorEnumUnset},
        {new PMITessDimFrame(nullptr, &display), varnel60::eAnn3DOriginAnchorEnumUnset},
        {new PMITessLineWeldFrame(nullptr, &display), varnel60::eAnn3DOriginAnchorEnumMiddleLeft},
    };
    for (Case& c : cases)
    {
        EXPECT_EQ(PMITessFrameTestAccess::OwnAnchor(*c.frame), c.anchor) << typeid(*c.frame).name();
        // The dimension frame alone starts in leader mode 2, the other frames in the table start
        // in mode 1.
        EXPECT_EQ(PMITessFrameTestAccess::LeaderMode(*c.frame),
                  typeid(*c.frame) == typeid(PMITessDimFrame) ? 2 : 1);
        delete c.frame;
    }
}

// The text origin is at x = 1, so a terminator at x = 5 lies on the positive side of the plane's x
// axis and one at -5 on the negative side. Only the first flips the frame, which moves its own
// anchor from the middle left to the middle right.
TEST(TessFactory, ALineWeldWhoseTerminatorLiesAlongThePlaneXAxisIsFlipped)
{
    for (double terminatorX : {5.0, -5.0})
    {
        varnel60::Ann3DDisplay display;
        display.SetTextOrigin(varnel_api::Vector(1, 1, 0));
        display.AddDisplayPlane()->SetXAxis(varnel_api::Vector(1, 0, 0));
        display.AddLeader()->SetTerminator(varnel_api::Vector(terminatorX, 0, 0));
        // The flip is already known after construction, so origin, plane and leader have to be in
        // the display before the frame is made.
        PMITessLineWeldFrame frame(nullptr, &display);
        EXPECT_EQ(frame.IsFlipped(), terminatorX > 0);
        EXPECT_EQ(PMITessFrameTestAccess::OwnAnchor(frame), terminatorX > 0
                                                                ? varnel60::eAnn3DOriginAnchorEnumMiddleRight
                                                                : varnel60::eAnn3DOriginAnchorEnumMiddleLeft);
    }
}

// A note without text still yields one geometry, named Text_Stroking and holding no curves.
TEST(TessFactory, TheDriverWritesTextStrokingEvenEmptyAndAFailedAllocationWritesNothing)
{
    varnel60::Note note;
    varnel60::Ann3DDisplay display;
    TessellatePMIAnnotation(PMITessFrameContext(&note, &display));
    ASSERT_EQ(display.NumberOfGeometries(), 1u);
    EXPECT_EQ(display.GetGeometry(0)->GetName(), varnel_api::String("Text_Stroking"));
    EXPECT_EQ(display.GetGeometry(0)->NumberOfCurves(), 0u);

    // The failure is armed directly before the call so that it strikes an allocation inside the
    // driver. The count staying at 1 shows that the failed run added no second geometry.
    varnel_api::Allocator::FailNext(1);
    TessellatePMIAnnotation(PMITessFrameContext(&note, &display));
    EXPECT_EQ(display.NumberOfGeometries(), 1u);
}

// Two neighbouring breaks enclose one stroke, counted in points. Equal breaks, as in 3, 3, give a
// polyline without points instead of being dropped. In 0, 4, 2, 6 the backward 2 is passed over
// and does not become a start: the next stroke runs from 4 to 6 and has two points, not four.
TEST(TessFrame, BreaksBecomeOnePolylinePerStrokeAndBackwardBreaksAreSkipped)
{
    struct Case
    {
        Array<int> breaks;
        std::vector<std::size_t> pointsPerPolyline;
    } cases[] = {
        {{0, 3, 3, 5}, {3, 0, 2}},
        {{0, 4, 2, 6}, {4, 2}},
        {{0}, {}},
        {{}, {}},
    };
    for (const Case& c : cases)
    {
        varnel60::Ann3DDisplay display;
        ProbeFrame frame(&display);
        Array<float> points;
        // Twelve floats are six x, y pairs, enough for the largest break in the table.
        for (int i = 0; i < 12; ++i)
            points.Append(static_cast<float>(i));
        frame.WriteStrokeGeometry(c.breaks, points, Array<float>());
        // The geometry is written even when the breaks give no curve at all.
        ASSERT_EQ(display.NumberOfGeometries(), 1u);
        varnel60::ConstructionGeometry* geometry = display.GetGeometry(0);
        ASSERT_EQ(geometry->NumberOfCurves(), c.pointsPerPolyline.size());
        for (std::size_t i = 0; i < c.pointsPerPolyline.size(); ++i)
        {
            auto* polyline = varnel60::PolyLine::Cast(geometry->GetCurve(i));
            ASSERT_NE(polyline, nullptr);
            EXPECT_EQ(polyline->GetDimension(), 2);
            // The polyline stores plain coordinates, so a point of dimension 2 counts as two
            // values.
            EXPECT_EQ(polyline->GetPoints().Count(), c.pointsPerPolyline[i] * 2);
        }
    }
}

// The z values come in an array of their own, one per point, and are woven in behind x and y: (1,
// 2) with 7 becomes 1, 2, 7. The last break, 9, exceeds the three points, so the second polyline
// holds just point 2, that is three values.
TEST(TessFrame, PointsWithZGiveThreeDimensionalPolylinesAndABreakPastThePointsStopsThere)
{
    varnel60::Ann3DDisplay display;
    ProbeFrame frame(&display);
    frame.WriteStrokeGeometry({0, 2, 9}, {1, 2, 3, 4, 5, 6}, {7, 8, 9});
    varnel60::ConstructionGeometry* geometry = display.GetGeometry(0);
    ASSERT_EQ(geometry->NumberOfCurves(), 2u);
    auto* first = varnel60::PolyLine::Cast(geometry->GetCurve(0));
    EXPECT_EQ(first->GetDimension(), 3);
    Array<double> expected{1, 2, 7, 3, 4, 8};
    ASSERT_EQ(first->GetPoints().Count(), expected.Count());
    for (std::size_t i = 0; i < expected.Count(); ++i)
        EXPECT_EQ(first->GetPoints()[i], expected[i]);
    EXPECT_EQ(varnel60::PolyLine::Cast(geometry->GetCurve(1))->GetPoints().Count(), 3u);
}

// With the switch at 0 the leaders are fitted even if the anchors differ. With it at 1 a set
// display anchor must equal the frame's own: TopRight against MiddleLeft prevents fitting,
// MiddleLeft or an unset anchor allows it.
TEST(TessFrame, LeadersAreFittedUnlessTheDisplayAnchorIsSetAndDiffersWithUseOriginAnchorOn)
{
    struct Case
    {
        int useOriginAnchor;
        varnel60::eAnn3DOriginAnchorEnum display;
        int fitted;
    } cases[] = {
        {0, varnel60::eAnn3DOriginAnchorEnumTopRight, 1},
        {1, varnel60::eAnn3DOriginAnchorEnumTopRight, 0},
        {1, varnel60::eAnn3DOriginAnchorEnumUnset, 1},
        {1, varnel60::eAnn3DOriginAnchorEnumMiddleLeft, 1},
    };
    for (const Case& c : cases)
    {
        PMITessFrame::SetUseOriginAnchor(c.useOriginAnchor);
        varnel60::Ann3DDisplay display;
        if (!c.display.IsUnset())
            display.SetOriginAnchor(c.display);
        auto* frame = new ProbeFrame(&display);
        // The own anchor is replaced after construction and before Tessellate, which makes the
        // decision.
        frame->m_ownAnchor = varnel60::eAnn3DOriginAnchorEnumMiddleLeft;
        frame->Tessellate();
        EXPECT_EQ(frame->fitted, c.fitted);
        delete frame;
    }
    // The switch is static, so it goes back to its start value of 0 for the tests that follow.
    PMITessFrame::SetUseOriginAnchor(0);
}

TEST(TessFrame, TessellationFormatsNumbersWithAPointInAnyLocaleAndRestoresIt)
{
    // A null result means the locale is not installed and nothing has been changed, so skipping
    // needs no cleanup.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    varnel_api::String outside;
    PMITessFrame::FormatDouble(outside, 1, 1.5, nullptr);
    // This confirms that the German locale really affects FormatDouble; otherwise the point seen
    // inside tessellation would prove nothing.
    EXPECT_EQ(outside, varnel_api::String("1,5"));

    struct FormattingFrame : ProbeFrame
    {
        varnel_api::String* seen;
        // Tessellation calls this override, so the number is formatted while the frame's numeric
        // locale is in force. The result goes to a string of the test, which can be read
        // independently of the frame.
        int BuildStrokes(Array<int>& breaks, Array<float>& points) override
        {
            FormatDouble(*seen, 1, 1.5, nullptr);
            return ProbeFrame::BuildStrokes(breaks, points);
        }
    };
    varnel_api::String inside;
    auto* frame = new FormattingFrame;
    frame->seen = &inside;
    TessellateFrame(frame);
    EXPECT_EQ(inside, varnel_api::String("1.5"));
    // Passing a null pointer queries the locale without changing it.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "de_DE.UTF-8");
    std::setlocale(LC_ALL, "C");
}

TEST(TessFrame, TheConstructorReadsMetricsColourAndOutlineFromTheDisplay)
{
    // Without a display the frame keeps its defaults, with the outline flag at 1. A plain display
    // gives 0, whereas a text box or a feature control frame display gives 1.
    ProbeFrame none(nullptr);
    EXPECT_EQ(none.m_textHeight, 1.0);
    EXPECT_EQ(none.m_textWidth, 1.0);
    EXPECT_EQ(none.m_spaceFactor, 0.2);
    EXPECT_EQ(none.m_lineSpacing, 1.5);
    EXPECT_EQ(none.m_outlineFlag, 1);

    varnel60::Ann3DDisplay plain;
    plain.SetTextHeight(2.0);
    plain.SetTextAspect(0.5);
    plain.SetSpaceFactor(0.3);
    plain.SetLineFactor(0.25);
    plain.SetTextColour(Array<double>{0.1, 0.2, 0.3, 0.4});
    ProbeFrame frame(&plain);
    EXPECT_EQ(frame.m_textHeight, 2.0);
    // The width is the height divided by the aspect, 2.0 / 0.5, not multiplied by it.
    EXPECT_EQ(frame.m_textWidth, 4.0);
    EXPECT_EQ(frame.m_spaceFactor, 0.3);
    // The line factor does not replace the default but is added to it: 1.5 + 0.25.
    EXPECT_EQ(frame.m_lineSpacing, 1.75);
    EXPECT_EQ(frame.m_textColour[3], 0.4);
    EXPECT_EQ(frame.m_outlineFlag, 0);
    // The line factor is added at every read.
    frame.ReadTextMetrics(&plain);
    EXPECT_EQ(frame.m_lineSpacing, 2.0);

    varnel60::Ann3DDisplay boxed;
    boxed.SetTextBox(Array<double>{0, 0, 1, 1});
    EXPECT_EQ(ProbeFrame(&boxed).m_outlineFlag, 1);
    varnel60::FeatureControlFrameDisplay fcf;
    EXPECT_EQ(ProbeFrame(&fcf).m_outlineFlag, 1);
}

TEST(TessFrame, AnAspectThatIsZeroNegativeOrNotFiniteCountsAsAbsent)
{
    // Dividing the height by these values would give an infinite, negative, undefined or zero
    // width. The width falls back to the height instead, as if the aspect were 1.
    for (double aspect : {0.0, -2.0, std::nan(""), HUGE_VAL})
    {
        varnel60::Ann3DDisplay display;
        display.SetTextHeight(3.0);
        display.SetTextAspect(aspect);
        EXPECT_EQ(ProbeFrame(&display).m_textWidth, 3.0) << aspect;
    }
}

TEST(TessFrame, AHeightThatIsAbsentZeroNegativeOrNotFiniteDrawsAtTheDefaultHeight)
{
    // Nothing set is the first row: a height of 0 would put every stroke on the origin.
    for (double height : {-1.0, 0.0, -2.0, std::nan(""), HUGE_VAL})
    {
        varnel60::Ann3DDisplay display;
        // Here -1.0 only marks the row in which the setter is not called; -2.0 is the row that
        // tests a negative height.
        if (height != -1.0)
            display.SetTextHeight(height);
        display.SetTextAspect(0.5);
        const ProbeFrame frame(&display);
        EXPECT_EQ(frame.m_textHeight, 1.0) << height;
        // A rejected height does not discard the aspect: the default height of 1 divided by 0.5
        // gives 2.
        EXPECT_EQ(frame.m_textWidth, 2.0) << height;
    }
}

TEST(TessFrame, TheTextFrameTakesTheTextWithFixedPitch)
{
    PMITessTextFrame frame(RynkString("A!"), 2.5f, 1.0f, -1.0f);
    EXPECT_EQ(frame.GetText(), varnel_api::String("A!"));
    EXPECT_EQ(frame.GetHeight(), 2.5f);
    EXPECT_EQ(PMITessFrameTestAccess::FixedPitch(frame), 1);
}

TEST(TessSettings, StartValuesAndTheLineWeldDrawVersionSettingTheFlipBehaviour)
{
    // The start values have to be read before any setter has run, as these settings are static.
    EXPECT_EQ(PMITessFrame::GetUseOriginAnchor(), 0);
    EXPECT_EQ(PMITessDimFrame::GetClipAngularDimensions(), 0);
    EXPECT_EQ(PMITessDimFrame::GetOriginPositionedByTerminator(), 0);
    EXPECT_EQ(PMITessFcfFrame::GetDrawVersion(), 1);
    EXPECT_EQ(PMITessFcfFrame::GetRemoveAdditionalSpacing(), 0);
    EXPECT_EQ(PMITessLineWeldFrame::GetDrawVersion(), 1);
    EXPECT_EQ(PMITessLineWeldFrame::GetFlipBehaviour(), 0);

    // The flip behaviour is set to 1 first to tell the two versions apart: draw version 1 leaves
    // it at 1, while draw version 3 overwrites it with 2. Code that wants another flip behaviour
    // with version 3 must set it after the version.
    PMITessLineWeldFrame::SetFlipBehaviour(1);
    PMITessLineWeldFrame::SetDrawVersion(1);
    EXPECT_EQ(PMITessLineWeldFrame::GetFlipBehaviour(), 1);
    PMITessLineWeldFrame::SetDrawVersion(3);
    EXPECT_EQ(PMITessLineWeldFrame::GetDrawVersion(), 3);
    EXPECT_EQ(PMITessLineWeldFrame::GetFlipBehaviour(), 2);
}

TEST(TessSettings, AFeatureControlFrameInACompositeKnowsItsPlace)
{
    varnel60::GDE composite;
    varnel60::FeatureControlFrame fcf;
    // The same reference is added three times and the count is still 3, so entries are counted,
    // not distinct targets. The index is kept as it was passed.
    for (int i = 0; i < 3; ++i)
        composite.AddGdeInstanceURI(varnel_api::String("#m"));
    varnel60::Ann3DDisplay display;
    PMITessFcfFrame frame(&fcf, &display, &composite, 2);
    EXPECT_EQ(PMITessFrameTestAccess::CompositeCount(frame), 3);
    EXPECT_EQ(PMITessFrameTestAccess::CompositeIndex(frame), 2);
}

} // namespace
} // namespace rynadapter::test
