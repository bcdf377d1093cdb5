// Fit designations, surface finishes, chamfers and centre lines on export: the values each kind writes,
// its restricted code tables, what it leaves out without a display, and which numbers take the node's
// units.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PMIExportSupport.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"

using namespace varnel60;
using rynadapter::RYNPMIWriterNew;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;
using pmi_export_test::CodeCase;
using pmi_export_test::HasError;
using pmi_export_test::AnnotationFixture;
using pmi_export_test::kUnset;

namespace
{
// Ties the shared annotation fixture to the fit designation classes, so annotation, display and
// entity come ready typed. Convert has two forms because one test hands over a null display while
// t.display still exists and holds values. The form without an argument passes the fixture's own
// display.
struct FitFixture : AnnotationFixture<FitDesignation, FitDesignationDisplay, RynkPMIFitDesignation>
{
    FitFixture() : AnnotationFixture(137) {}
    Result Convert(Ann3DDisplay* shown) { return W().ConvertFitDesignation(annotation, shown, entity); }
    Result Convert() { return Convert(display); }
};
// Works like the fit fixture for surface finishes. The form of Convert that takes a display is
// what lets a test show which values come from the annotation alone.
struct FinishFixture : AnnotationFixture<SurfaceFinish, SurfaceFinishDisplay, RynkPMISurfaceFinish>
{
    FinishFixture() : AnnotationFixture(102) {}
    Result Convert(Ann3DDisplay* shown) { return W().ConvertSurfaceFinish(annotation, shown, entity); }
    Result Convert() { return Convert(display); }
};
// Centre lines are converted with their display in every case here, so a single Convert is enough.
struct CenterlineFixture : AnnotationFixture<Centerline, CenterlineDisplay, RynkPMICenterline>
{
    CenterlineFixture() : AnnotationFixture(136) {}
    Result Convert() { return W().ConvertCenterline(annotation, display, entity); }
};
// The chamfer's display goes to the same call as the annotation, and that one call has to write
// both the chamfer's own values and those it shares with other dimensions.
struct ChamferFixture : AnnotationFixture<Chamfer, ChamferDisplay, RynkPMIChamfer>
{
    ChamferFixture() : AnnotationFixture(143) {}
    Result Convert() { return W().ConvertChamfer(annotation, display, entity); }
};

} // namespace

// Sets values of each sort the fit designation has, converts once and reads them back from the
// entity. Some are set and still expected to stay unset, and those mark where the export leaves a
// value out. Values that were not touched must be unset too, so a writer that fills in defaults
// would fail.
TEST(PMIFitDesignationExport, ValuesTextsAndFlagsAreWrittenAsRead)
{
    FitFixture t;
    FitDesignation* fit = t.annotation;
    // The value and the deltas are expected back as the same numbers, with no scaling by the
    // node's units. The surface finish deltas further down behave differently.
    fit->SetValue(0.02);
    fit->SetHoleUpperDelta(0.000021);
    fit->SetShaftLowerDelta(-0.000013);
    fit->SetPitchDiameterUpperDelta(0.5);
    fit->SetHoleDeviation(String("H"));
    fit->SetHoleGrade(7);
    fit->SetShaftDeviation(String("g"));
    fit->SetShaftGrade(6);
    fit->SetPitchDiameterGrade(5);
    fit->SetManual(true);
    // A false all-over flag is left out, so it reads back as kUnset, while true flags such as
    // manual give 1.
    fit->SetAllOver(false);
    fit->SetPatternCount(4);
    // Statistical carries no value: adding the element is enough to give 1. Free state is not
    // added and so stays unset.
    fit->AddStatistical();
    Ann3DDimensionText* above = fit->AddFitDesignationText();
    above->SetPosition(String("above"));
    above->AddText()->AddItem()->SetContent(String("FIT"));
    // This second text has no position, which checks that a text is still written when there is no
    // place to give for it.
    fit->AddFitDesignationText()->AddText()->AddItem()->SetContent(String("NO PLACE"));
    fit->AddValueText()->AddItem()->SetContent(String("20"));
    // Unlike the all-over flag, these display flags are written when false: both the horizontal
    // line and the leading zero must read back as 0.
    t.display->SetHorizontalLine(false);
    t.display->SetValueLeadingZero(false);
    t.display->SetDisplayClearance(true);
    // The narrow offset is set but expected to stay unset, while the leader angle next to it is
    // written unchanged as 0.5.
    t.display->SetNarrowOffset(0.01);
    t.display->SetNarrowLeaderAngle(0.5);
    ASSERT_TRUE(t.Convert().Ok());

    using F = RynkPMIFitDesignation;
    EXPECT_DOUBLE_EQ(t.Real(&F::getValue), 0.02);
    EXPECT_DOUBLE_EQ(t.Real(&F::getHoleUpperDelta), 0.000021);
    EXPECT_DOUBLE_EQ(t.Real(&F::getShaftLowerDelta), -0.000013);
    EXPECT_DOUBLE_EQ(t.Real(&F::getPitchDiameterUpperDelta), 0.5);
    // kUnset stands for a value the entity was not given, so a left-out delta can't be mistaken
    // for a written 0.
    EXPECT_EQ(t.Real(&F::getHoleLowerDelta), kUnset);
    EXPECT_EQ(t.Text(&F::getHoleDeviation) + t.Text(&F::getShaftDeviation), "Hg");
    EXPECT_EQ(t.Text(&F::getPitchDiameterDeviation), "<unset>");
    // One comparison checks three grades and that none is swapped: hole 7, shaft 6 and pitch
    // diameter 5 give 7 * 100 + 6 * 10 + 5 = 765. It needs single-digit grades to stay
    // unambiguous.
    EXPECT_EQ(t.Int(&F::getHoleGrade) * 100 + t.Int(&F::getShaftGrade) * 10 + t.Int(&F::getPitchDiameterGrade), 765);
    EXPECT_EQ(t.Int(&F::getManual), 1);
    EXPECT_EQ(t.Int(&F::getAllOver), kUnset);
    EXPECT_EQ(t.Int(&F::getPatternCount), 4);
    EXPECT_EQ(t.Int(&F::getStatistical), 1);
    EXPECT_EQ(t.Int(&F::getFreeState), kUnset);
    EXPECT_EQ(t.Int(&F::getHorizontalLine), 0);
    EXPECT_EQ(t.Int(&F::getValueLeadingZero), 0);
    EXPECT_EQ(t.Int(&F::getDisplayClearance), 1);
    EXPECT_EQ(t.Real(&F::getNarrowOffset), kUnset);
    EXPECT_DOUBLE_EQ(t.Real(&F::getNarrowLeaderAngle), 0.5);

    int count = 0;
    // Both texts are expected in the order they were added, so index 0 is the one with the
    // position and index 1 the one without.
    t.entity->numFitDesignationText(count);
    ASSERT_EQ(count, 2);
    RynkPMIDimensionText* text = nullptr;
    int position = kUnset;
    ASSERT_TRUE(t.entity->getFitDesignationText(0, text) && text);
    EXPECT_TRUE(text->getPosition(position));
    // The position "above" travels as code 1.
    EXPECT_EQ(position, 1);
    ASSERT_TRUE(t.entity->getFitDesignationText(1, text) && text);
    // Reset so that the position read from the first text can't be taken for one of the second,
    // whose getter must report that there is none.
    position = kUnset;
    EXPECT_FALSE(text->getPosition(position));
    RynkPMIText* value = nullptr;
    EXPECT_TRUE(t.entity->getValueText(value) && value);
}

// Each row sets one enumeration value and names the getter and the code expected from it. There
// are three outcomes: a value with a code gives it, a value the table lacks is left out as kUnset,
// and for some attributes a value of no row falls back to 0.
TEST(PMIFitDesignationExport, RestrictedCodeTables)
{
    using F = RynkPMIFitDesignation;
    using C = CodeCase<FitFixture, F>;
    // The tables differ even for attributes that share an enumeration. Middle is left out for the
    // alignment but gives 0 for the limit fit alignment, and Bottom gives 1 for the alignment but
    // is left out for the limit fit alignment. Merging those two tables would break rows here.
    const C cases[] = {
        {"standard ASME2003", [](FitFixture& t) { t.annotation->SetStandard(eAnn3DDimensionStandardTypeASME2003); },
         &F::getStandard, kUnset},
        {"standard ISO", [](FitFixture& t) { t.annotation->SetStandard(eAnn3DDimensionStandardTypeISO); },
         &F::getStandard, 2},
        {"type Radial", [](FitFixture& t) { t.annotation->SetType(eAnn3DDimensionRadial); }, &F::getType, kUnset},
        {"type Angular", [](FitFixture& t) { t.annotation->SetType(eAnn3DDimensionAngular); }, &F::getType, 2},
        {"style Radial", [](FitFixture& t) { t.display->SetStyle(eAnn3DDimensionStyleRadial); }, &F::getStyle,
         kUnset},
        {"style Narrow", [](FitFixture& t) { t.display->SetStyle(eAnn3DDimensionStyleNarrow); }, &F::getStyle, 8},
        {"alignment Middle",
         [](FitFixture& t) { t.display->SetAlignment(eAnn3DFitDesignationAlignmentEnumMiddle); }, &F::getAlignment,
         kUnset},
        {"alignment Bottom",
         [](FitFixture& t) { t.display->SetAlignment(eAnn3DFitDesignationAlignmentEnumBottom); }, &F::getAlignment,
         1},
        {"limit fit alignment Middle",
         [](FitFixture& t) { t.display->SetLimitFitAlignment(eAnn3DFitDesignationAlignmentEnumMiddle); },
         &F::getLimitFitAlignment, 0},
        {"limit fit alignment Bottom",
         [](FitFixture& t) { t.display->SetLimitFitAlignment(eAnn3DFitDesignationAlignmentEnumBottom); },
         &F::getLimitFitAlignment, kUnset},
        {"limit fit order ToleranceValueLimitFit",
         [](FitFixture& t) { t.display->SetLimitFitOrder(eAnn3DLimitFitOrderEnumToleranceValueLimitFit); },
         &F::getLimitFitOrder, 1},
        {"limit fit order of no row",
         [](FitFixture& t) { t.display->SetLimitFitOrder(eAnn3DLimitFitOrderEnumValueLimitFitTolerance); },
         &F::getLimitFitOrder, 0},
        {"limit fit parentheses Tolerance",
         [](FitFixture& t) { t.display->SetLimitFitParentheses(eAnn3DLimitFitParenthesesEnumTolerance); },
         &F::getLimitFitParentheses, 3},
        {"limit fit parentheses of no row",
         [](FitFixture& t) { t.display->SetLimitFitParentheses(eAnn3DLimitFitParenthesesEnumNone); },
         &F::getLimitFitParentheses, 0},
        {"text leader position AfterStub",
         [](FitFixture& t) { t.display->SetTextLeaderPosition(eAnn3DTextLeaderPositionEnumAfterStub); },
         &F::getTextLeaderPosition, 3},
        {"text leader position AboveStub",
         [](FitFixture& t) { t.display->SetTextLeaderPosition(eAnn3DTextLeaderPositionEnumAboveStub); },
         &F::getTextLeaderPosition, kUnset},
        {"dimension line split ValueLimitFit",
         [](FitFixture& t) { t.display->SetDimensionLineSplit(eAnn3DDimensionLineSplitEnumValueLimitFit); },
         &F::getDimensionLineSplit, 2},
        {"zero tolerance DisplayZero",
         [](FitFixture& t) {
             t.display->SetZeroToleranceDisplay(eAnn3DDimensionZeroToleranceDisplayDisplayZero);
         },
         &F::getZeroToleranceDisplay, 0},
    };
    for (const C& c : cases)
    {
        // Names the row in a failure message, since all rows fail on the same lines.
        SCOPED_TRACE(c.what);
        // A new fixture for each row keeps one row's value from being read as the result of the
        // next.
        FitFixture t;
        c.set(t);
        // A value without a code is dropped silently: the conversion must report success for the
        // kUnset rows as well.
        EXPECT_TRUE(t.Convert().Ok());
        EXPECT_EQ(t.Int(c.get), c.code);
    }
}

// Passes null for the display and checks that the annotation's own values still arrive and that a
// missing display is not an error.
TEST(PMIFitDesignationExport, WithoutADisplayOnlyTheAnnotationsValuesAreWritten)
{
    FitFixture t;
    t.annotation->SetValue(0.02);
    t.annotation->SetNotToScale(true);
    t.annotation->SetFeatureOfSize(true);
    // Precision and style are set on the fixture's display although it is not handed over. If
    // either showed up in the entity, the writer would have taken it from somewhere other than its
    // argument.
    t.display->SetPrecision(3);
    t.display->SetStyle(eAnn3DDimensionStyleNarrow);
    ASSERT_TRUE(t.Convert(nullptr).Ok());
    using F = RynkPMIFitDesignation;
    EXPECT_DOUBLE_EQ(t.Real(&F::getValue), 0.02);
    EXPECT_EQ(t.Int(&F::getNotToScale), 1);
    EXPECT_EQ(t.Int(&F::getFeatureOfSize), 1);
    EXPECT_EQ(t.Int(&F::getPrecision), kUnset);
    EXPECT_EQ(t.Int(&F::getStyle), kUnset);
}

// Makes two toolkit calls fail and expects one message: the refused tolerance display is reported,
// the refused standard is not. The conversion must also go on after the failure.
TEST(PMIFitDesignationExport, ARefusedToleranceDisplayIsItsOnlyMessage)
{
    FitFixture t;
    // failCall makes the toolkit call of that name fail, which is how a test reaches the error
    // branches. It has to come before Convert.
    RynkEnvironment::failCall("setToleranceDisplay");
    RynkEnvironment::failCall("setStandard");
    t.annotation->SetStandard(eAnn3DDimensionStandardTypeISO);
    t.display->SetToleranceDisplay(eAnn3DDimensionToleranceBilateral);
    t.display->SetPrecision(2);
    const Result r = t.Convert();
    // Exactly one error, although setStandard was refused as well. The text, code 518 and severity
    // 2 are checked too, so changing any of them breaks this test.
    ASSERT_EQ(r.NumberOfErrors(), 1u);
    EXPECT_EQ(r.GetError(0).text, String("Failed to convert tolerance display attribute"));
    EXPECT_EQ(r.GetError(0).code, 518);
    EXPECT_EQ(r.GetError(0).severity, 2);
    // The precision is still written, so a refused attribute does not stop those that remain.
    EXPECT_EQ(t.Int(&RynkPMIFitDesignation::getPrecision), 2);
}

// Runs the code tables of the surface finish one row at a time, then checks what happens to
// standards that have no code.
TEST(PMISurfaceFinishExport, StandardsTypesAndLays)
{
    using T = RynkPMISurfaceFinish;
    using C = CodeCase<FinishFixture, T>;
    // These tables are not those of the fit designation. DisplayZero gives 0 there and is left out
    // here, where Omit gives 3. The JIS texture is a plain number, yet 1 is left out while 0 and 2
    // are written as they are.
    const C cases[] = {
        {"JIS", [](FinishFixture& t) { t.annotation->SetStandard(eAnn3DSurfaceFinishStandardTypeJIS); },
         &T::getStandard, 0},
        {"ASME", [](FinishFixture& t) { t.annotation->SetStandard(eAnn3DSurfaceFinishStandardTypeASME); },
         &T::getStandard, 3},
        {"DIN", [](FinishFixture& t) { t.annotation->SetStandard(eAnn3DSurfaceFinishStandardTypeDIN); },
         &T::getStandard, 4},
        {"GB", [](FinishFixture& t) { t.annotation->SetStandard(eAnn3DSurfaceFinishStandardTypeGB); },
         &T::getStandard, kUnset},
        {"MRP", [](FinishFixture& t) { t.annotation->SetType(eAnn3DSurfaceFinishMRP); }, &T::getType, 2},
        {"Parallel", [](FinishFixture& t) { t.annotation->SetLay(eAnn3DSurfaceFinishLayParallel); }, &T::getLay, 0},
        {"Radial", [](FinishFixture& t) { t.annotation->SetLay(eAnn3DSurfaceFinishLayRadial); }, &T::getLay, 6},
        {"UserDefined", [](FinishFixture& t) { t.annotation->SetLay(eAnn3DSurfaceFinishLayUserDefined); }, &T::getLay,
         7},
        {"parenthesis None", [](FinishFixture& t) { t.display->SetParenthesis(eAnn3DParenthesisEnumNone); },
         &T::getParenthesis, kUnset},
        {"parenthesis Both", [](FinishFixture& t) { t.display->SetParenthesis(eAnn3DParenthesisEnumBoth); },
         &T::getParenthesis, 3},
        {"zero tolerance DisplayZero",
         [](FinishFixture& t) {
             t.display->SetZeroToleranceDisplay(eAnn3DDimensionZeroToleranceDisplayDisplayZero);
         },
         &T::getZeroToleranceDisplay, kUnset},
        {"zero tolerance Omit",
         [](FinishFixture& t) { t.display->SetZeroToleranceDisplay(eAnn3DDimensionZeroToleranceDisplayOmit); },
         &T::getZeroToleranceDisplay, 3},
        {"JIS texture 1", [](FinishFixture& t) { t.annotation->SetJisSurfaceTexture(1); },
         &T::getJisSurfaceTexture, kUnset},
        {"JIS texture 0", [](FinishFixture& t) { t.annotation->SetJisSurfaceTexture(0); },
         &T::getJisSurfaceTexture, 0},
        {"JIS texture 2", [](FinishFixture& t) { t.annotation->SetJisSurfaceTexture(2); },
         &T::getJisSurfaceTexture, 2},
    };
    for (const C& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Built anew for each row, so an expected kUnset can't be spoiled by an earlier row.
        FinishFixture t;
        c.set(t);
        EXPECT_TRUE(t.Convert().Ok());
        EXPECT_EQ(t.Int(c.get), c.code);
    }

    // A standard without a code travels under the name the import reads back.
    for (const auto* standard :
         {&eAnn3DSurfaceFinishStandardTypeGB, &eAnn3DSurfaceFinishStandardTypeISO_1302_2002,
          &eAnn3DSurfaceFinishStandardTypeESKD, &eAnn3DSurfaceFinishStandardTypeDIN_EN_ISO_1302_2002})
    {
        FinishFixture t;
        t.annotation->SetStandard(*standard);
        t.Convert();
        // The property is made from the enumeration's own text, as "Standard=", the name and ";".
        // The comparison covers the whole property text, so an extra property would fail too.
        EXPECT_EQ(t.Properties(), "Standard=" + standard->ToString().ToUTF8() + ";");
    }
    // ISO is the counterpart: it must leave no property behind, so the name is not written for
    // every standard.
    FinishFixture t;
    t.annotation->SetStandard(eAnn3DSurfaceFinishStandardTypeISO);
    t.Convert();
    EXPECT_EQ(t.Properties(), "");
}

// Separates the numbers that are scaled to the node's units from the texts that look like numbers
// but must pass through untouched.
TEST(PMISurfaceFinishExport, DeltasTakeTheNodesUnitsAndTextsStandAsTheyAre)
{
    FinishFixture t;
    SurfaceFinish* s = t.annotation;
    // The deltas are real lengths and are scaled by 1000 here: 0.0032 becomes 3.2 and -0.001
    // becomes -1.0, with the sign kept.
    s->SetUpperDelta(0.0032);
    s->SetLowerDelta(-0.001);
    // Roughness values are texts, so trailing zeros stay ("3.200000"), a prefix stays ("Ra 3.2")
    // and a zero is written as "0.000000" instead of being left out.
    s->SetRoughness(String("3.200000"));
    s->SetMaxRoughness(String("Ra 3.2"));
    s->SetRoughnessCutoff(String("0.800000"));
    s->SetWavinessHeight(String("0.000000"));
    s->SetRoughness3(String("12.5"));
    s->SetMachiningAllowance(String("0.500000"));
    s->SetModifier(3);
    // A false all-around flag is written as 0, unlike the all-over flag of a fit designation,
    // which is left out when false.
    s->SetAllAround(false);
    s->SetDirection(Vector(0, 1, 0));
    s->AddProcessText()->AddItem()->SetContent(String("GROUND"));
    s->SetAllAroundLeader(true);
    t.display->SetToleranceTrailingZero(false);
    // A false invert-text flag is left out, while the false trailing-zero flag set just before it
    // is written as 0.
    t.display->SetInvertText(false);
    t.display->SetPrecision(2);
    ASSERT_TRUE(t.Convert().Ok());

    using T = RynkPMISurfaceFinish;
    EXPECT_DOUBLE_EQ(t.Real(&T::getUpperDelta), 3.2);
    EXPECT_DOUBLE_EQ(t.Real(&T::getLowerDelta), -1.0);
    EXPECT_EQ(t.Text(&T::getRoughness), "3.200000");
    EXPECT_EQ(t.Text(&T::getMaxRoughness), "Ra 3.2");
    EXPECT_EQ(t.Text(&T::getRoughnessCutoff), "0.800000");
    EXPECT_EQ(t.Text(&T::getWavinessHeight), "0.000000");
    EXPECT_EQ(t.Text(&T::getRoughness3), "12.5");
    EXPECT_EQ(t.Text(&T::getMachiningAllowance), "0.500000");
    // The minimum roughness was not set, and an unset text must not turn into an empty one.
    EXPECT_EQ(t.Text(&T::getMinRoughness), "<unset>");
    EXPECT_EQ(t.Int(&T::getModifier), 3);
    EXPECT_EQ(t.Int(&T::getAllAround), 0);
    EXPECT_EQ(t.Int(&T::getAllAroundLeader), 1);
    EXPECT_EQ(t.Int(&T::getToleranceTrailingZero), 0);
    EXPECT_EQ(t.Int(&T::getInvertText), kUnset);
    EXPECT_EQ(t.Int(&T::getPrecision), 2);
    double direction[3] = {};
    // The direction is a vector without a unit: its y component must stay exactly 1.0 and not take
    // the factor of the deltas.
    EXPECT_TRUE(t.entity->getDirection(direction));
    EXPECT_EQ(direction[1], 1.0);
    RynkPMIText* process = nullptr;
    EXPECT_TRUE(t.entity->getProcessText(process) && process);

    // Without a display the display's values are left out.
    FinishFixture bare;
    // Set on a display that is then not passed, so the unset precision below shows that nothing is
    // read from it.
    bare.display->SetPrecision(2);
    bare.annotation->SetRoughness(String("1.6"));
    ASSERT_TRUE(bare.Convert(nullptr).Ok());
    EXPECT_EQ(bare.Int(&T::getPrecision), kUnset);
    EXPECT_EQ(bare.Text(&T::getRoughness), "1.6");
}

// A chamfer is written in two parts on one entity: its own display values and the values of a
// dimension. One call of the dimension part is made to fail, to show that its error reaches the
// chamfer's result and that the other values are kept.
TEST(PMIChamferExport, ChamferValuesThenTheDimensionsWithItsErrors)
{
    ChamferFixture t;
    t.display->SetChamferDisplayType(eAnn3DChamferDisplayEnumSizeAngle);
    // Perpendicular has no code for the leader type and is left out, whereas None for the symbol
    // type on the next line does have one and gives 0.
    t.display->SetChamferLeaderType(eAnn3DChamferLeaderEnumPerpendicular);
    t.display->SetChamferSymbolType(eAnn3DChamferSymbolEnumNone);
    t.display->SetChamferSeparatorCapital(false);
    t.display->SetChamferSpacing(0.25);
    t.display->AddChamferSymbol()->AddItem()->SetContent(String("C"));
    t.display->SetPrecision(2);
    t.annotation->SetValue(0.002);
    t.annotation->SetType(eAnn3DDimensionLinear);
    // Refuses the value set above, an attribute of the dimension part.
    RynkEnvironment::failCall("setValue");
    const Result r = t.Convert();
    EXPECT_TRUE(HasError(r, "Failed to convert value attribute"));

    using T = RynkPMIChamfer;
    EXPECT_EQ(t.Int(&T::getChamferDisplayType), 2);
    EXPECT_EQ(t.Int(&T::getChamferLeaderType), kUnset);
    EXPECT_EQ(t.Int(&T::getChamferSymbolType), 0);
    EXPECT_EQ(t.Int(&T::getChamferSeparatorCapital), 0);
    EXPECT_DOUBLE_EQ(t.Real(&T::getChamferSpacing), 0.25);
    RynkPMIText* symbol = nullptr;
    EXPECT_TRUE(t.entity->getChamferSymbol(symbol) && symbol);
    // The type Linear gives 1. Reading it after the refused value shows that the dimension part
    // was not abandoned.
    EXPECT_EQ(t.Int(&T::getType), 1);
    // The chamfer's display is a dimension display too.
    EXPECT_EQ(t.Int(&T::getPrecision), 2);
}

// Checks the code tables of the centre line row by row, then its positions and plain values on one
// annotation.
TEST(PMICenterlineExport, TypesMethodsAndValuesAsRead)
{
    using T = RynkPMICenterline;
    using C = CodeCase<CenterlineFixture, T>;
    // OffsetCenterpoint gives 6 and Centerline2D gives 0, so a 0 here is a real code and differs
    // from the kUnset of a value left out.
    const C cases[] = {
        {"Centerline2D", [](CenterlineFixture& t) { t.annotation->SetCenterlineType(eAnn3DCenterlineEnumCenterline2D); },
         &T::getCenterlineType, 0},
        {"OffsetCenterpoint",
         [](CenterlineFixture& t) { t.annotation->SetCenterlineType(eAnn3DCenterlineEnumOffsetCenterpoint); },
         &T::getCenterlineType, 6},
        {"method Center",
         [](CenterlineFixture& t) {
             t.annotation->SetCircularCenterlineMethod(eAnn3DCircularCenterlineMethodEnumCenter);
         },
         &T::getCircularCenterlineMethod, 0},
        {"method Points",
         [](CenterlineFixture& t) {
             // Points is the one row left out: the method Center gives 0, but this one must not be
             // written.
             t.annotation->SetCircularCenterlineMethod(eAnn3DCircularCenterlineMethodEnumPoints);
         },
         &T::getCircularCenterlineMethod, kUnset},
        {"display None", [](CenterlineFixture& t) { t.display->SetDisplayOption(eAnn3DCenterlineDisplayEnumNone); },
         &T::getDisplayOption, 0},
        {"display Centerpoint",
         [](CenterlineFixture& t) { t.display->SetDisplayOption(eAnn3DCenterlineDisplayEnumCenterpoint); },
         &T::getDisplayOption, 3},
    };
    for (const C& c : cases)
    {
        SCOPED_TRACE(c.what);
        CenterlineFixture t;
        c.set(t);
        EXPECT_TRUE(t.Convert().Ok());
        EXPECT_EQ(t.Int(c.get), c.code);
    }

    CenterlineFixture t;
    // Two positions with different axes filled, so a swapped order or a swapped component would
    // show.
    t.annotation->AddPosition()->SetContent(Vector(0.001, 0, 0));
    t.annotation->AddPosition()->SetContent(Vector(0, 0.002, 0));
    t.annotation->SetOverrun(0.003);
    // A false full-circle flag is written as 0 and not left out.
    t.annotation->SetFullCircle(false);
    t.annotation->SetCenter(Vector(1, 2, 3));
    ASSERT_TRUE(t.Convert().Ok());
    int count = 0;
    t.entity->numPosition(count);
    ASSERT_EQ(count, 2);
    double v[3] = {};
    // Indexes start at 0, so this is the second position. Its y value 0.002 comes back exactly,
    // without the factor applied to the surface finish deltas.
    t.entity->getPosition(1, v);
    EXPECT_EQ(v[1], 0.002);
    EXPECT_DOUBLE_EQ(t.Real(&T::getOverrun), 0.003);
    EXPECT_EQ(t.Int(&T::getFullCircle), 0);
    // Overwrites the buffer of the position: 3.0 can only come from the centre, since the
    // positions have no such value.
    EXPECT_TRUE(t.entity->getCenter(v));
    EXPECT_EQ(v[2], 3.0);
}
