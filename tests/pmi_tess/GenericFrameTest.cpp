/*
 * Checks which annotations the generic frame turns into strokes, how it sizes itself and when it
 * adds a circle to the display. Build runs the frame for an annotation, Expected strokes the same
 * characters as a single text run through ProbeFrame, and the two results are compared. The pen
 * position that Expected hands back is in units of text width, so the tests multiply it by 4 to
 * get the frame width. Within a test the display is shared by the calls to Build, so the circles
 * added to it accumulate.
 */
#include <memory>

#include <gtest/gtest.h>

#include "pmi_tess/PMITessGenericFrame.h"
#include "pmi_tess/StrokeChecks.h"
#include "varnel/Allocator.h"

namespace rynadapter::test
{
namespace
{
using varnel_api::Array;
using varnel_api::String;

// The generic frame with its fields in reach.
class GenericFrame : public PMITessGenericFrame
{
public:
    GenericFrame(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display)
        : PMITessGenericFrame(annotation, display)
    {
    }
    using PMITessFrame::m_frameHeight;
    using PMITessFrame::m_frameWidth;
};

struct Built
{
    Array<int> breaks;
    Array<float> points;
    // The -1 values differ from the results and sizes the tests expect, so a value that was never
    // filled in is noticed. Expected leaves them as they are; only its breaks and points count.
    int result = -1;
    double width = -1, height = -1;
};

Built Build(varnel_api::Object* annotation, varnel60::Ann3DDisplay* display)
{
    // BuildStrokes is called directly, without the rest of tessellation, so no stroke geometry is
    // written to the display. The sizes are copied out because the frame ends with this function.
    GenericFrame frame(annotation, display);
    Built b;
    b.result = frame.BuildStrokes(b.breaks, b.points);
    b.width = frame.m_frameWidth;
    b.height = frame.m_frameHeight;
    return b;
}

// What StrokeText draws of one run with this content, as the generic frame strokes it.
Built Expected(varnel60::Ann3DDisplay* display, const char16_t* content, float* pen)
{
    // The document is local, so the note and its run are only needed until the strokes are in b.
    varnel60::Document doc;
    varnel60::Ann3DTextItem* item = (new varnel60::Note(&doc))->AddText()->AddItem();
    item->SetContent(String(content));
    ProbeFrame frame(display);
    Built b;
    int lines = 0;
    float widest = 0;
    *pen = 0.2f;
    // Height and width come from a ProbeFrame on the same display, so both sides of a comparison
    // use the same text metrics.
    frame.StrokeTextItems(PMITessFrame::TextItems{item}, pen, static_cast<float>(frame.m_textHeight),
                          static_cast<float>(frame.m_textWidth), &lines, &widest, b.breaks, b.points, -1.0f, 1.0f,
                          nullptr, nullptr);
    return b;
}

void ExpectSameStrokes(const Built& a, const Built& b)
{
    // The qualifier is needed: an unqualified call would find this two-argument function first,
    // which hides the helper that takes four arrays.
    test::ExpectSameStrokes(a.breaks, a.points, b.breaks, b.points);
}

class GenericFrameTest : public testing::Test
{
protected:
    GenericFrameTest() : display(new varnel60::Ann3DDisplay(&doc))
    {
        display->SetTextHeight(2.0);
        display->SetTextAspect(0.5); // text width 4
        display->SetLineFactor(0.5); // line spacing 2
    }
    // doc has to be declared before display, because members are initialised in that order and the
    // display is created with its address.
    varnel60::Document doc;
    varnel60::Ann3DDisplay* display;
};

TEST_F(GenericFrameTest, SpecificationsStrokeTheirTextsAndSizeTheFrameInLayoutUnits)
{
    // A material specification's own runs, kept after stroking; the frame is W x 4 by 1 x 2 x 2.
    auto* material = new varnel60::MaterialSpec(&doc);
    varnel60::Ann3DText* nomenclature = material->AddNomenclature();
    nomenclature->AddItem()->SetContent(String("AB"));
    // The line break sits at the start of the second run; the two runs must draw exactly like the
    // single run AB\nC.
    nomenclature->AddItem()->SetContent(String("\nC"));
    float pen = 0;
    Built material_ = Build(material, display);
    ExpectSameStrokes(material_, Expected(display, u"AB\nC", &pen));
    EXPECT_EQ(material_.result, 1);
    ExpectWellFormed(material_.breaks, material_.points);
    EXPECT_EQ(nomenclature->NumberOfItems(), 2u);
    // AB is the wider line and sets the frame width, so its pen position is measured in a drawing
    // of its own.
    float abPen = 0;
    Expected(display, u"AB", &abPen);
    EXPECT_DOUBLE_EQ(material_.width, abPen * 4.0);
    // Two lines times the spacing of 2 times the text height of 2 gives 8.
    EXPECT_DOUBLE_EQ(material_.height, 2 * 2.0 * 2.0);

    auto* process = new varnel60::ProcessSpec(&doc);
    process->AddNomenclature()->AddItem()->SetContent(String("Q"));
    ExpectSameStrokes(Build(process, display), Expected(display, u"Q", &pen));

    // A part specification's item name; an empty one strokes nothing.
    auto* part = new varnel60::PartSpec(&doc);
    part->SetItemName(String("\u2316\u23000.1\u24C2"));
    Built named = Build(part, display);
    ExpectSameStrokes(named, Expected(display, u"\u2316\u23000.1\u24C2", &pen));
    EXPECT_DOUBLE_EQ(named.width, pen * 4.0);
    part->SetItemName(String());
    Built unnamed = Build(part, display);
    EXPECT_TRUE(unnamed.points.IsEmpty());
    EXPECT_EQ(unnamed.width, 0.0);
    EXPECT_TRUE(Build(new varnel60::MaterialSpec(&doc), display).points.IsEmpty());
}

// Names come first, then references, with nothing between them: P1, Q and the keyword's R7 draw as
// P1QR7. The reference that finds no target adds neither strokes nor width.
TEST_F(GenericFrameTest, AttributeNamesAndReferencesRunOnOneLineAndTheMadeRunsAreFreed)
{
    auto* note = new varnel60::AttributeNote(&doc);
    note->AddAttributeName()->SetContent(String("P1"));
    note->AddAttributeName()->SetContent(String("Q"));
    varnel60::StringField* target = note->AddKeyword();
    target->SetContent(String("R7"));
    note->AddAttributeReference(target);
    note->AddAttributeReference(String("#nowhere")); // resolves to nothing: an empty run
    float pen = 0;
    // The count is taken once the note is complete. The result of the next Build is thrown away at
    // once, so any block still alive afterwards would come from the frame's temporary runs.
    const long live = varnel_api::Allocator::LiveBlocks();
    Build(note, display);
    EXPECT_EQ(varnel_api::Allocator::LiveBlocks(), live); // nothing of the made runs is left
    Built b = Build(note, display);
    ExpectSameStrokes(b, Expected(display, u"P1QR7", &pen));
    EXPECT_DOUBLE_EQ(b.width, pen * 4.0);
    EXPECT_DOUBLE_EQ(b.height, 2.0 * 2.0);

    auto* bundle = new varnel60::BundleDressingNote(&doc);
    bundle->AddAttributeName()->SetContent(String("W"));
    // The target is a keyword of the other note; a reference may reach across annotations.
    bundle->AddAttributeReference(target);
    ExpectSameStrokes(Build(bundle, display), Expected(display, u"WR7", &pen));
}

TEST_F(GenericFrameTest, ACircleCentreAddsItsCircleToTheDisplay)
{
    auto* centre = new varnel60::CircleCentre(&doc);
    centre->SetDiameter(10.0);
    centre->SetPosition(varnel_api::Vector(1, 2, 3));
    centre->SetNormalDirection(varnel_api::Vector(0, 0, 1));
    centre->SetAxisDirection(varnel_api::Vector(1, 0, 0));
    // Without construction geometry the display gets one for the circle.
    Built b = Build(centre, display);
    EXPECT_EQ(b.result, 1);
    EXPECT_TRUE(b.points.IsEmpty());
    // The size is the diameter itself, not scaled by the text width, which would make it 40.
    EXPECT_EQ(b.width, 10.0);
    EXPECT_EQ(b.height, 10.0);
    ASSERT_EQ(display->NumberOfGeometries(), 1u);
    ASSERT_EQ(display->GetGeometry(0)->NumberOfCurves(), 1u);
    auto* circle = varnel60::Circle::Cast(display->GetGeometry(0)->GetCurve(0));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetRadius(), 5.0);
    EXPECT_EQ(circle->GetOrigin(), varnel_api::Vector(1, 2, 3));
    EXPECT_EQ(circle->GetZAxis(), varnel_api::Vector(0, 0, 1));
    EXPECT_EQ(circle->GetXAxis(), varnel_api::Vector(1, 0, 0));
    // A second one goes into the same first geometry.
    Build(centre, display);
    EXPECT_EQ(display->NumberOfGeometries(), 1u);
    EXPECT_EQ(display->GetGeometry(0)->NumberOfCurves(), 2u);

    // A diameter of 0 makes BuildStrokes return 0 and adds no circle, so the two from before
    // remain the only ones.
    centre->SetDiameter(0.0);
    Built none = Build(centre, display);
    EXPECT_EQ(none.result, 0);
    EXPECT_EQ(none.width, 0.0);
    EXPECT_EQ(display->GetGeometry(0)->NumberOfCurves(), 2u);
    // Without a display there is nowhere to put the circle.
    centre->SetDiameter(10.0);
    // The size is still set when there is no display.
    EXPECT_EQ(Build(centre, nullptr).width, 10.0);
}

TEST_F(GenericFrameTest, OtherClassesDrawNothing)
{
    // The null at the end checks that a missing annotation is treated like a class that draws
    // nothing: the result is 1 and the size 0.
    varnel_api::Object* others[] = {new varnel60::CoordinateNote(&doc), new varnel60::Locator(&doc),
                                    new varnel60::Centerline(&doc), new varnel60::Ann3DTable(&doc), nullptr};
    for (varnel_api::Object* other : others)
    {
        Built b = Build(other, display);
        EXPECT_EQ(b.result, 1);
        EXPECT_TRUE(b.breaks.IsEmpty());
        EXPECT_EQ(b.width, 0.0);
        EXPECT_EQ(b.height, 0.0);
    }
    EXPECT_EQ(display->NumberOfGeometries(), 0u);
}

} // namespace
} // namespace rynadapter::test
