// Line and spot welds on export: symbol and code tables, sizes as drawn, user data keys, what a missing
// display leaves out, the weld's own surface finish, and the spot weld's numbers in the node's units.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "PMIExportSupport.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"

using namespace varnel60;
using pmi_export_test::CodeCase;
using pmi_export_test::HasError;
using pmi_export_test::AnnotationFixture;
using pmi_export_test::kUnset;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;

namespace
{
// Binds the line weld's annotation, display and target types to the writer's conversion. Convert()
// passes the fixture's own display, while Convert(nullptr) stands for a weld without one; values
// set on the fixture's display then have no way into the entity.
struct LineWeldFixture : AnnotationFixture<LineWeld, LineWeldDisplay, RynkPMILineWeld>
{
    LineWeldFixture() : AnnotationFixture(107) {}
    Result Convert(Ann3DDisplay* shown) { return W().ConvertLineWeld(annotation, shown, entity); }
    Result Convert() { return Convert(display); }
};
// The same pairing for spot welds, with ConvertSpotWeld as the call under test.
struct SpotWeldFixture : AnnotationFixture<SpotWeld, SpotWeldDisplay, RynkPMISpotWeld>
{
    SpotWeldFixture() : AnnotationFixture(106) {}
    Result Convert(Ann3DDisplay* shown) { return W().ConvertSpotWeld(annotation, shown, entity); }
    Result Convert() { return Convert(display); }
};

// Counts the matches instead of stopping at the first, so a test can ask for an exact number of
// failures with the same code.
std::size_t ErrorsWithCode(const Result& result, int code)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < result.NumberOfErrors(); ++i)
        count += result.GetError(i).code == code ? 1 : 0;
    return count;
}
} // namespace

TEST(PMILineWeldExport, SymbolAndCodeTables)
{
    using L = RynkPMILineWeld;
    using C = CodeCase<LineWeldFixture, L>;
    using F = LineWeldFixture;
    // Each row sets one value, converts, and reads one getter. A row that expects kUnset holds a
    // value that leaves the target untouched while the conversion still succeeds. Zero is a real
    // code here: the ANSI standard gives 0.
    const C cases[] = {
        {"symbol RemovableBackingStrip",
         [](F& t) { t.annotation->SetArrowSideSymbol(eAnn3DLineWeldSymbolRemovableBackingStrip); },
         &L::getArrowSideSymbol, 31},
        {"symbol PermanentBackingStrip",
         [](F& t) { t.annotation->SetOtherSideSymbol(eAnn3DLineWeldSymbolPermanentBackingStrip); },
         &L::getOtherSideSymbol, 32},
        {"symbol without a code", [](F& t) { t.annotation->SetArrowSideSymbol(eAnn3DLineWeldSymbolFlareVButt); },
         &L::getArrowSideSymbol, kUnset},
        {"supplemental RemovableBackingStrip",
         [](F& t) {
             // The supplemental symbols have their own numbering. A removable backing strip is 31
             // as a main symbol but 6 here, and a permanent one is 32 there but 5 here, so the two
             // tables cannot be shared.
             t.annotation->SetArrowSideSupplementalSymbol(eAnn3DLineWeldSupplementalSymbolRemovableBackingStrip);
         },
         &L::getArrowSideSupplementalSymbol, 6},
        {"supplemental PermanentBackingStrip",
         [](F& t) {
             t.annotation->SetOtherSideSupplementalSymbol(eAnn3DLineWeldSupplementalSymbolPermanentBackingStrip);
         },
         &L::getOtherSideSupplementalSymbol, 5},
        {"second supplemental MeltThrough",
         [](F& t) {
             t.annotation->SetOtherSideSupplementalSymbol2(eAnn3DLineWeldSupplementalSymbolMeltThrough);
         },
         &L::getOtherSideSupplementalSymbol2, 21},
        {"second supplemental without a code",
         [](F& t) {
             // As a second supplemental symbol this value is left unset and the result stays Ok;
             // as a first one it gives an error, which the next test checks.
             t.annotation->SetArrowSideSupplementalSymbol2(eAnn3DLineWeldSupplementalSymbolFlushFinished);
         },
         &L::getArrowSideSupplementalSymbol2, kUnset},
        {"finish Rolling", [](F& t) { t.annotation->SetArrowSideFinishSymbol(eAnn3DLineWeldFinishSymbolRolling); },
         &L::getArrowSideFinishSymbol, 8},
        {"standard GB", [](F& t) { t.annotation->SetStandard(eAnn3DLineWeldStandardTypeGB); }, &L::getStandard, 5},
        {"standard ANSI", [](F& t) { t.annotation->SetStandard(eAnn3DLineWeldStandardTypeANSI); }, &L::getStandard,
         0},
        {"contour AllAround", [](F& t) { t.annotation->SetContour(eAnn3DLineWeldContourEnumAllAround); },
         &L::getContour, 4},
        {"reference sign Fork",
         [](F& t) { t.display->SetReferenceSignType(eAnn3DLineWeldReferenceSignEnumFork); },
         &L::getReferenceSignType, kUnset},
        {"reference sign Box", [](F& t) { t.display->SetReferenceSignType(eAnn3DLineWeldReferenceSignEnumBox); },
         &L::getReferenceSignType, 1},
        {"field weld Eskd", [](F& t) { t.display->SetFieldWeldType(eAnn3DLineWeldFieldWeldEnumEskd); },
         &L::getFieldWeldType, 1},
        {"field weld direction Up", [](F& t) { t.display->SetFieldWeldDirection(eAnn3DFieldWeldDirectionEnumUp); },
         &L::getFieldWeldDirection, kUnset},
        {"groove gap Arrow", [](F& t) { t.display->SetGrooveGapTextStyle(eAnn3DGrooveGapTextStyleEnumArrow); },
         &L::getGrooveGapTextStyle, 2},
        {"groove gap Outside", [](F& t) { t.display->SetGrooveGapTextStyle(eAnn3DGrooveGapTextStyleEnumOutside); },
         &L::getGrooveGapTextStyle, kUnset},
    };
    for (const C& c : cases)
    {
        // Names the row in a failure message, since the rows share the same expectations.
        SCOPED_TRACE(c.what);
        // A fresh fixture per row, so a value set by an earlier row cannot satisfy a later one.
        F t;
        c.set(t);
        EXPECT_TRUE(t.Convert().Ok());
        EXPECT_EQ(t.Int(c.get), c.code);
    }
}

TEST(PMILineWeldExport, AnUnsupportedSupplementalSymbolGivesTheCodeSixMessageAndNothingElse)
{
    LineWeldFixture t;
    t.annotation->SetArrowSideSupplementalSymbol(eAnn3DLineWeldSupplementalSymbolFlushFinished);
    // The other side holds a supported symbol, to show that the conversion carries on after the
    // arrow side has failed: it reads back as 1.
    t.annotation->SetOtherSideSupplementalSymbol(eAnn3DLineWeldSupplementalSymbolConvex);
    const Result r = t.Convert();
    // ASSERT, because the lines below index the first error.
    ASSERT_EQ(r.NumberOfErrors(), 1u);
    EXPECT_EQ(r.GetError(0).code, 6);
    EXPECT_EQ(r.GetError(0).severity, 2);
    EXPECT_EQ(r.GetError(0).text, String("Failed to convert arrow side supplemental symbol, value not supported"));
    EXPECT_EQ(t.Int(&RynkPMILineWeld::getArrowSideSupplementalSymbol), kUnset);
    EXPECT_EQ(t.Int(&RynkPMILineWeld::getOtherSideSupplementalSymbol), 1);

    LineWeldFixture refused;
    // Makes the two named setters of the toolkit fail, so valid input is turned down by the target
    // and not by the writer's tables.
    RynkEnvironment::failCall("setArrowSideSymbol");
    RynkEnvironment::failCall("setArrowSideMainSize");
    refused.annotation->SetArrowSideSymbol(eAnn3DLineWeldSymbolFillet);
    refused.annotation->SetArrowSideMainSize(String("6"));
    refused.annotation->SetOtherSideMainSize(String("4"));
    const Result failed = refused.Convert();
    // Each refused setter adds its own error with code 518, and the texts tell the two apart. The
    // other side's main size of "4" is still written afterwards.
    EXPECT_EQ(ErrorsWithCode(failed, 518), 2u);
    EXPECT_TRUE(HasError(failed, "Failed to convert arrow side symbol"));
    EXPECT_TRUE(HasError(failed, "Failed to convert arrow side main size"));
    EXPECT_EQ(refused.Text(&RynkPMILineWeld::getOtherSideMainSize), "4");
}

TEST(PMILineWeldExport, SizesFlagsUserDataAndLeaderTexts)
{
    LineWeldFixture t;
    LineWeld* w = t.annotation;
    w->SetArrowSideMainSize(String("a5"));
    w->SetOtherSideStaggeredSize(String("3x50(100)"));
    w->SetArrowSideGrooveAngle(String("60"));
    w->SetAllAround(true);
    // An explicit false, to be compared with the flags set to true: it reads back as unset and not
    // as 0, just like the glue flag that is never set.
    w->SetFieldWeld(false);
    w->SetSymmetric(true);
    w->SetStaggeredWeld(true);
    w->SetArrowSideCompoundWeld(1);
    // Both compound sizes are set to empty text on purpose, since the writer treats the two
    // differently.
    w->SetArrowSideCompoundMainSize(String(""));
    w->SetArrowSideCompoundLongitudinalSize(String(""));
    w->SetSolder(true);
    w->AddProcessText()->AddItem()->SetContent(String("GMAW"));
    w->AddCoordinatedEntity()->AddItem()->SetContent(String("E1"));
    w->AddLeaderText()->SetPosition(String("after"));
    // This entry has a type and no name. The type becomes the key with its first letter raised,
    // "arrowSideAngle" to "ArrowSideAngle", whereas the name "Inspector" below is used as it is.
    auto* angle = new UserData();
    angle->SetType(String("arrowSideAngle"));
    angle->AddUserValue()->SetValue(String("45"));
    w->AddAttribute(angle);
    auto* named = new UserData();
    named->SetName(String("Inspector"));
    named->AddUserValue()->SetValue(String("QA"));
    w->AddAttribute(named);
    // User data without a value adds no property, so "Empty" is missing from the expected text.
    auto* empty = new UserData();
    empty->SetName(String("Empty"));
    w->AddAttribute(empty);
    t.display->SetPrecision(1);
    t.display->SetLineGap(0.5);
    t.display->SetIdentificationLine(true);
    // The factor has to differ from 1 to be seen in the result, because a factor of practically 1
    // is not written.
    t.display->SetFieldSpaceFactor(1.5);
    ASSERT_TRUE(t.Convert().Ok());

    using L = RynkPMILineWeld;
    EXPECT_EQ(t.Text(&L::getArrowSideMainSize), "a5");
    EXPECT_EQ(t.Text(&L::getOtherSideStaggeredSize), "3x50(100)");
    EXPECT_EQ(t.Text(&L::getArrowSideGrooveAngle), "60");
    EXPECT_EQ(t.Int(&L::getAllAround), 1);
    EXPECT_EQ(t.Int(&L::getFieldWeld), kUnset);
    EXPECT_EQ(t.Int(&L::getSymmetric), 1);
    EXPECT_EQ(t.Int(&L::getStaggeredWeld), 1);
    EXPECT_EQ(t.Int(&L::getArrowSideCompoundWeld), 1);
    // An empty compound main size is still set; an empty longitudinal size is not.
    EXPECT_EQ(t.Text(&L::getArrowSideCompoundMainSize), "");
    EXPECT_EQ(t.Text(&L::getArrowSideCompoundLongitudinalSize), "<unset>");
    EXPECT_EQ(t.Int(&L::getSolder), 1);
    EXPECT_EQ(t.Int(&L::getGlue), kUnset);
    EXPECT_EQ(t.Int(&L::getPrecision), 1);
    EXPECT_DOUBLE_EQ(t.Real(&L::getLineGap), 0.5);
    EXPECT_DOUBLE_EQ(t.Real(&L::getFieldSpaceFactor), 1.5);
    EXPECT_EQ(t.Int(&L::getIdentificationLine), 1);
    // The properties come out in the order in which the attributes were added.
    EXPECT_EQ(t.Properties(), "ArrowSideAngle=45;Inspector=QA;");
    RynkPMIText* process = nullptr;
    EXPECT_TRUE(t.entity->getProcessText(process) && process);
    int count = 0;
    t.entity->numCoordinatedEntity(count);
    EXPECT_EQ(count, 1);
    t.entity->numLeaderText(count);
    // The count must be right before index 0 is read.
    ASSERT_EQ(count, 1);
    RynkPMIDimensionText* leader = nullptr;
    int position = kUnset;
    ASSERT_TRUE(t.entity->getLeaderText(0, leader) && leader);
    EXPECT_TRUE(leader->getPosition(position));
    // The position text "after" is turned into the code 3.
    EXPECT_EQ(position, 3);

    // Without a display the display's steps are left out.
    LineWeldFixture bare;
    // Glue belongs to the weld itself and is written without a display. The precision and
    // reference sign are set on the fixture's display, which is not passed, so both must stay
    // unset.
    bare.annotation->SetGlue(true);
    bare.display->SetPrecision(1);
    bare.display->SetReferenceSignType(eAnn3DLineWeldReferenceSignEnumBox);
    ASSERT_TRUE(bare.Convert(nullptr).Ok());
    EXPECT_EQ(bare.Int(&L::getGlue), 1);
    EXPECT_EQ(bare.Int(&L::getPrecision), kUnset);
    EXPECT_EQ(bare.Int(&L::getReferenceSignType), kUnset);
}

TEST(PMILineWeldExport, OnlyAVirtualInstanceOfAFinishWithItsDisplayAddsAFinish)
{
    LineWeldFixture t;
    auto* finish = new SurfaceFinish(&t.doc);
    finish->SetRoughness(String("3.200000"));
    finish->SetType(eAnn3DSurfaceFinishMRR);
    auto* finishDisplay = new SurfaceFinishDisplay(&t.doc);
    finishDisplay->SetPrecision(2);
    // The finish is reached in two steps: the weld points to the instance, and the instance points
    // to both the finish and the display that goes with it.
    auto* instance = new Ann3DVirtualInstance(&t.doc);
    instance->SetInstancedURI(finish);
    instance->SetDisplayURI(finishDisplay);
    t.annotation->SetSurfaceFinishInstanceURI(instance);
    ASSERT_TRUE(t.Convert().Ok());
    RynkPMISurfaceFinish* made = nullptr;
    ASSERT_TRUE(t.entity->getSurfaceFinish(made) && made);
    RynkString roughness;
    EXPECT_TRUE(made->getRoughness(roughness));
    // The roughness is passed on as text, trailing zeros included, and is not parsed and formatted
    // again.
    EXPECT_EQ(pmi_export_test::Utf8(roughness), "3.200000");
    int value = kUnset;
    EXPECT_TRUE(made->getType(value));
    EXPECT_EQ(value, 1);
    // The same variable is reused, so the type's 1 must be checked before the precision overwrites
    // it with 2.
    EXPECT_TRUE(made->getPrecision(value));
    EXPECT_EQ(value, 2);

    // A note, a finish without its display, and a plain instance add nothing.
    auto* note = new Note(&t.doc);
    // Each of the next three objects breaks a single condition: this one has a display but
    // instances a note, the second has a finish but no display, and the third has both but is not
    // a virtual instance. The note itself, used as the fourth target, is no instance at all.
    auto* ofNote = new Ann3DVirtualInstance(&t.doc);
    ofNote->SetInstancedURI(note);
    ofNote->SetDisplayURI(finishDisplay);
    auto* undisplayed = new Ann3DVirtualInstance(&t.doc);
    undisplayed->SetInstancedURI(finish);
    auto* plain = new Ann3DInstance(&t.doc);
    plain->SetInstancedURI(finish);
    plain->SetDisplayURI(finishDisplay);
    // The casts give the list one common element type, which a braced list of different pointer
    // types would lack.
    for (varnel_api::Object* target : {static_cast<varnel_api::Object*>(ofNote), static_cast<varnel_api::Object*>(undisplayed),
                                       static_cast<varnel_api::Object*>(plain), static_cast<varnel_api::Object*>(note)})
    {
        // A new weld for each target, so no finish from an earlier conversion can be found. The
        // targets were made with the document of the first fixture, which outlives the loop.
        LineWeldFixture other;
        auto* moved = other.annotation;
        moved->SetSurfaceFinishInstanceURI(target);
        EXPECT_TRUE(other.Convert().Ok());
        RynkPMISurfaceFinish* none = nullptr;
        // Either a false return or a null pointer counts as having no finish.
        EXPECT_FALSE(other.entity->getSurfaceFinish(none) && none);
    }
}

TEST(PMISpotWeldExport, LengthsTakeTheNodesUnitsDirectionsDoNot)
{
    SpotWeldFixture t;
    SpotWeld* w = t.annotation;
    w->SetType(eAnn3DSpotWeldProjection);
    // Lengths are given in metres and come out a thousand times larger: 0.005 gives 5, 0.0015
    // gives 1.5, and the position's 0.3 gives 300.
    w->SetDiameter(0.005);
    w->SetThickness(0.0015);
    // This is a plain number and not a length, so it stays 3.
    w->SetThicknesses(3);
    w->SetPosition(Vector(0.1, 0.2, 0.3));
    // A direction must keep its size; scaled like the position, its 1 would come out as 1000.
    w->SetApproachDirection(Vector(0, 0, 1));
    w->SetNormalDirection(Vector(0, 1, 0));
    w->SetJointId(String("J7"));
    w->SetDelta(true);
    w->AddProcessText()->AddItem()->SetContent(String("RSW"));
    auto* data = new UserData();
    data->SetName(String("Gun"));
    data->AddUserValue()->SetValue(String("G2"));
    w->AddAttribute(data);
    t.display->SetPrecision(3);
    t.display->SetDisplayType(eAnn3DSpotWeldDisplayFlatToScreen);
    ASSERT_TRUE(t.Convert().Ok());

    using S = RynkPMISpotWeld;
    EXPECT_EQ(t.Int(&S::getType), 2);
    EXPECT_DOUBLE_EQ(t.Real(&S::getDiameter), 5.0);
    EXPECT_DOUBLE_EQ(t.Real(&S::getThickness), 1.5);
    EXPECT_EQ(t.Int(&S::getThicknesses), 3);
    double v[3] = {};
    ASSERT_TRUE(t.entity->getPosition(v));
    EXPECT_DOUBLE_EQ(v[2], 300.0);
    ASSERT_TRUE(t.entity->getApproachDirection(v));
    EXPECT_EQ(v[2], 1.0);
    // The clamping direction was never set, and the getter reports that by returning false instead
    // of giving a zero vector. In the same way the group id below reads back as unset.
    EXPECT_FALSE(t.entity->getClampingDirection(v));
    EXPECT_EQ(t.Text(&S::getJointId), "J7");
    EXPECT_EQ(t.Text(&S::getGroupId), "<unset>");
    EXPECT_EQ(t.Int(&S::getDelta), 1);
    EXPECT_EQ(t.Int(&S::getPrecision), 3);
    EXPECT_EQ(t.Int(&S::getDisplayType), 1);
    EXPECT_EQ(t.Properties(), "Gun=G2;");
}

TEST(PMISpotWeldExport, BadNumbersAndMissingPartsAreWrittenWithoutFault)
{
    SpotWeldFixture t;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    t.annotation->SetDiameter(nan);
    // The largest double overflows to infinity once it is scaled to the node's units. The test
    // accepts that value, and NaN for the diameter, as long as the conversion itself succeeds.
    t.annotation->SetThickness(std::numeric_limits<double>::max());
    // Set on a display that is not passed to the conversion, so the display type must stay unset.
    t.display->SetDisplayType(eAnn3DSpotWeldDisplayFlatToScreen);
    ASSERT_TRUE(t.Convert(nullptr).Ok());
    using S = RynkPMISpotWeld;
    EXPECT_TRUE(std::isnan(t.Real(&S::getDiameter)));
    EXPECT_TRUE(std::isinf(t.Real(&S::getThickness)));
    double v[3] = {};
    // No position was given, so none may be written, not even the origin.
    EXPECT_FALSE(t.entity->getPosition(v));
    EXPECT_EQ(t.Int(&S::getDisplayType), kUnset);

    LineWeldFixture line;
    // NaN must not be mistaken for the factor 1 that is left out; it is expected to reach the
    // entity.
    line.display->SetFieldSpaceFactor(nan);
    line.display->SetLineGap(nan);
    ASSERT_TRUE(line.Convert().Ok());
    EXPECT_TRUE(std::isnan(line.Real(&RynkPMILineWeld::getFieldSpaceFactor)));
    LineWeldFixture unit;
    // The comparison with 1 has a tolerance: 1 + 1e-11 counts as 1 and is not written, while the
    // 1.5 used further up is.
    unit.display->SetFieldSpaceFactor(1.0 + 1e-11);
    ASSERT_TRUE(unit.Convert().Ok());
    EXPECT_EQ(unit.Real(&RynkPMILineWeld::getFieldSpaceFactor), kUnset);
}
