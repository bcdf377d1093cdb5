// Dimensions on export: values in the node's units unless angular, the code tables, values skipped as
// defaults, what a refused setter or a missing display does, and callout and parameter dimensions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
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
using pmi_export_test::Utf8;

namespace
{

// Compares the whole text and ignores the severity, so it finds an entry even in a Result whose
// Ok() is true. A Result without entries gives false.
bool HasError(const Result& result, const char* text)
{
    for (std::size_t i = 0; i < result.NumberOfErrors(); ++i)
        if (result.GetError(i).text == String(text))
            return true;
    return false;
}

// A millimetre writer, a dimension with its display and the toolkit entity of the given type.
struct DimensionFixture
{
    // The type must be one whose entity can be used as a RynkPMIDimension, because the cast in the
    // body is unchecked. The tests pass 141 for callout and 142 for parameter dimensions. The
    // document objects are made by the member initialisers before this body runs; the entity needs
    // the toolkit started first.
    explicit DimensionFixture(int type = 100)
    {
        RynkEntityFactory::init(0, 0, nullptr);
        // With these units a length of 0.01 read in metres is written as 10.
        f.writer->SetUnits(2, 2);
        entity = static_cast<RynkPMIDimension*>(RynkEntityFactory::createPMI(type, nullptr));
    }
    // The entity is released before the toolkit shuts down. The environment is reset last, so that
    // a call made to fail in one test does not carry over into the next fixture.
    ~DimensionFixture()
    {
        entity->unref();
        RynkEntityFactory::fini();
        RynkEnvironment::reset();
    }
    // The PMI writer belongs to f.writer, so the reference is good only as long as the fixture.
    RYNPMIWriterNew& W() { return *f.writer->GetPMIWriter(); }
    // Null is a legal argument: the steps that need a display are then left out.
    Result Convert(Ann3DDisplay* shown) { return W().ConvertDimension(dim, shown, entity); }
    Result Convert() { return Convert(display); }

    writer_test::WriterFixture f;
    Document doc;
    // Neither this nor the display is deleted here. Both are built with the address of doc, so doc
    // has to stay declared above them.
    Dimension* dim = new Dimension(&doc);
    DimensionDisplay* display = new DimensionDisplay(&doc);
    RynkPMIDimension* entity = nullptr;
};

// Returns the field's value, or the marker when the getter reports the field as unset. The marker
// -99 must not be a value that a test writes. A NaN that was written differs from -99 too, so
// comparing with != still counts it as written.
double Real(int (RynkPMIDimension::*get)(double&) const, const RynkPMIDimension* d, double unset = -99)
{
    double value = unset;
    return (d->*get)(value) ? value : unset;
}

// Same contract as Real for integer fields; -99 here is what the code table below expects for
// "nothing written".
int Int(int (RynkPMIDimension::*get)(int&) const, const RynkPMIDimension* d, int unset = -99)
{
    int value = unset;
    return (d->*get)(value) ? value : unset;
}
} // namespace

TEST(PMIDimensionExport, LinearValuesAreInTheNodesUnitsAngularOnesAsRead)
{
    for (const char* type : {"linear", "angular", "diametral"})
    {
        SCOPED_TRACE(type);
        DimensionFixture t;
        t.dim->SetType(String(type));
        t.dim->SetValue(0.5);
        t.dim->SetUpperDelta(0.001);
        t.dim->SetLowerDelta(-0.002);
        // The single side length is not scaled for any of the three types, unlike the value and
        // the deltas: it is expected back as 0.5.
        t.display->SetSingleSideLength(0.5);
        EXPECT_TRUE(t.Convert().Ok());
        // Only angular skips the factor: a value of 0.5 becomes 500 for linear and diametral but
        // stays 0.5 for angular.
        const double k = std::string(type) == "angular" ? 1.0 : 1000.0;
        EXPECT_DOUBLE_EQ(Real(&RynkPMIDimension::getValue, t.entity), 0.5 * k);
        EXPECT_DOUBLE_EQ(Real(&RynkPMIDimension::getUpperDelta, t.entity), 0.001 * k);
        EXPECT_DOUBLE_EQ(Real(&RynkPMIDimension::getLowerDelta, t.entity), -0.002 * k);
        EXPECT_DOUBLE_EQ(Real(&RynkPMIDimension::getSingleSideLength, t.entity), 0.5);
        const int typeCode = Int(&RynkPMIDimension::getType, t.entity);
        int count = 0;
        t.entity->numProperties(count);
        // Diametral has no type code, so the type field stays unset and the text is kept as the
        // property "Type=diametral" instead. Linear and angular get codes 1 and 2 and no property.
        if (std::string(type) == "diametral")
        {
            EXPECT_EQ(typeCode, -99);
            ASSERT_EQ(count, 1);
            RynkString name, value;
            int kind = -1;
            t.entity->getAttrProperty(0, name, value, kind);
            EXPECT_EQ(Utf8(name) + "=" + Utf8(value), "Type=diametral");
        }
        else
        {
            EXPECT_EQ(typeCode, std::string(type) == "angular" ? 2 : 1);
            EXPECT_EQ(count, 0);
        }
    }
}

TEST(PMIDimensionExport, CodeTablesWriteTheirRowsAndNothingForUnsetOrOtherValues)
{
    struct Case
    {
        // The text given to the setter, also used to name the row in a failure.
        const char* host;
        // A callable rather than a member pointer, because some rows set the dimension and others
        // its display.
        std::function<void(DimensionFixture&, const String&)> set;
        int (RynkPMIDimension::*get)(int&) const;
        int code; // -99: nothing written
    };
    using F = DimensionFixture;
    // Rows with -99 are listed texts that lead to no write, such as "full" or "horizontal"; the
    // conversion must still succeed for them. A new row needs the setter and the getter of the
    // same attribute, since nothing else ties the two together.
    const Case cases[] = {
        {"ISO", [](F& t, const String& v) { t.dim->SetStandard(v); }, &RynkPMIDimension::getStandard, 2},
        {"ASME2009", [](F& t, const String& v) { t.dim->SetStandard(v); }, &RynkPMIDimension::getStandard, 8},
        {"radial", [](F& t, const String& v) { t.dim->SetType(v); }, &RynkPMIDimension::getType, 3},
        {"second", [](F& t, const String& v) { t.dim->SetOrigin(v); }, &RynkPMIDimension::getOrigin, 1},
        {"pmi", [](F& t, const String& v) { t.dim->SetCausality(v); }, &RynkPMIDimension::getCausality, 4},
        {"-limit2", [](F& t, const String& v) { t.display->SetToleranceDisplay(v); },
         &RynkPMIDimension::getToleranceDisplay, 5},
        {"narrow", [](F& t, const String& v) { t.display->SetStyle(v); }, &RynkPMIDimension::getStyle, 8},
        {"none", [](F& t, const String& v) { t.display->SetStyle(v); }, &RynkPMIDimension::getStyle, -99},
        {"wholeDegrees", [](F& t, const String& v) { t.display->SetAngleFormat(v); },
         &RynkPMIDimension::getAngleFormat, 3},
        {"minutes", [](F& t, const String& v) { t.display->SetToleranceAngleFormat(v); },
         &RynkPMIDimension::getToleranceAngleFormat, 2},
        {"lineSeparated", [](F& t, const String& v) { t.display->SetDualType(v); }, &RynkPMIDimension::getDualType,
         2},
        {"after", [](F& t, const String& v) { t.display->SetDualPlacement(v); },
         &RynkPMIDimension::getDualPlacement, 3},
        {"below", [](F& t, const String& v) { t.display->SetStatisticalPlacement(v); },
         &RynkPMIDimension::getStatisticalPlacement, 2},
        {"matched", [](F& t, const String& v) { t.display->SetReferenceDisplay(v); },
         &RynkPMIDimension::getReferenceDisplay, 2},
        {"omit", [](F& t, const String& v) { t.display->SetZeroToleranceDisplay(v); },
         &RynkPMIDimension::getZeroToleranceDisplay, 3},
        {"valueLimitFitTolerance", [](F& t, const String& v) { t.display->SetLimitFitOrder(v); },
         &RynkPMIDimension::getLimitFitOrder, -99},
        {"valueToleranceLimitFit", [](F& t, const String& v) { t.display->SetLimitFitOrder(v); },
         &RynkPMIDimension::getLimitFitOrder, 2},
        {"none", [](F& t, const String& v) { t.display->SetLimitFitParentheses(v); },
         &RynkPMIDimension::getLimitFitParentheses, -99},
        {"tolerance", [](F& t, const String& v) { t.display->SetLimitFitParentheses(v); },
         &RynkPMIDimension::getLimitFitParentheses, 3},
        {"limitFit", [](F& t, const String& v) { t.display->SetLimitDisplay(v); }, &RynkPMIDimension::getLimitDisplay,
         1},
        {"full", [](F& t, const String& v) { t.display->SetFractionSize(v); }, &RynkPMIDimension::getFractionSize,
         -99},
        {"threeQuarters", [](F& t, const String& v) { t.display->SetFractionSize(v); },
         &RynkPMIDimension::getFractionSize, 2},
        {"horizontal", [](F& t, const String& v) { t.display->SetTextOrientationType(v); },
         &RynkPMIDimension::getTextOrientationType, -99},
        {"userDefined", [](F& t, const String& v) { t.display->SetTextOrientationType(v); },
         &RynkPMIDimension::getTextOrientationType, 4},
        {"aboveStub", [](F& t, const String& v) { t.display->SetTextLeaderPosition(v); },
         &RynkPMIDimension::getTextLeaderPosition, -99},
        {"afterStub", [](F& t, const String& v) { t.display->SetTextLeaderPosition(v); },
         &RynkPMIDimension::getTextLeaderPosition, 4},
        {"middle", [](F& t, const String& v) { t.display->SetAlignment(v); }, &RynkPMIDimension::getAlignment, -99},
        {"bottom", [](F& t, const String& v) { t.display->SetAlignment(v); }, &RynkPMIDimension::getAlignment, 1},
        {"all", [](F& t, const String& v) { t.display->SetInspectionDisplay(v); },
         &RynkPMIDimension::getInspectionDisplay, 5},
        {"value", [](F& t, const String& v) { t.display->SetReferenceContent(v); },
         &RynkPMIDimension::getReferenceContent, -99},
        {"prefix", [](F& t, const String& v) { t.display->SetReferenceContent(v); },
         &RynkPMIDimension::getReferenceContent, 1},
    };
    // Each row gets a fresh fixture, so a code read back can only come from the one attribute set
    // in that row.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.host);
        DimensionFixture t;
        c.set(t, String(c.host));
        EXPECT_TRUE(t.Convert().Ok());
        EXPECT_EQ(Int(c.get, t.entity), c.code);
    }
    // A failed lookup must leave its output alone: the 7 has to survive an unlisted text and two
    // default-constructed enum values.
    int code = 7;
    EXPECT_FALSE(RYNPMIWriterNew::GetTextPlacementCode(String("unset"), code));
    EXPECT_FALSE(RYNPMIWriterNew::GetDimensionStandardCode(eAnn3DDimensionStandardType(), code));
    EXPECT_FALSE(RYNPMIWriterNew::GetToleranceDisplayCode(eAnn3DDimensionTolerance(), code));
    EXPECT_EQ(code, 7);
}

TEST(PMIDimensionExport, ValuesSkippedAsDefaultsAtTheirConstantsAndWrittenNearThem)
{
    // Compares unequal to everything, so a test of the form "equals the default" does not skip it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        double value;
        bool written;
    };
    // Exactly 0.01 is skipped, while a difference of 1e-7 is already enough to write it. The
    // written flag also picks the values of the two other fields in the loop.
    const Case offsets[] = {{"0.01", 0.01, false}, {"0.0100001", 0.0100001, true}, {"NaN", nan, true}};
    for (const Case& c : offsets)
    {
        SCOPED_TRACE(c.what);
        DimensionFixture t;
        t.display->SetNarrowOffset(c.value);
        // The skipped value is pi/3 to full double precision. The shortened 1.0471975 is about
        // 5e-8 smaller and must be written, so a comparison with a wide tolerance would fail here.
        t.display->SetNarrowLeaderAngle(c.written ? 1.0471975 : 1.0471975511965976);
        // The default here is 1.0, and 1.001 counts as different.
        t.display->SetAppendedTextSpaceFactor(c.written ? 1.001 : 1.0);
        const Result r = t.Convert();
        EXPECT_EQ(Real(&RynkPMIDimension::getNarrowOffset, t.entity) != -99, c.written);
        EXPECT_EQ(Real(&RynkPMIDimension::getNarrowLeaderAngle, t.entity) != -99, c.written);
        EXPECT_EQ(Real(&RynkPMIDimension::getAppendedTextSpaceFactor, t.entity) != -99, c.written);
        // NaN reaches the double field, with a warning only.
        EXPECT_EQ(std::isnan(c.value), r.NumberOfErrors() == 1);
        EXPECT_TRUE(r.Ok());
    }
    struct Numerator
    {
        const char* type;
        double value;
        bool written;
    };
    // The numerator is written only for angular dimensions and only when it is not the default
    // 2*pi. The linear row has a value of 3.0, which the angular row writes, to show that the type
    // alone keeps it out.
    const Numerator numerators[] = {{"angular", 6.283185307179586, false},
                                    {"angular", 3.0, true},
                                    {"angular", nan, true},
                                    {"linear", 3.0, false}};
    for (const Numerator& n : numerators)
    {
        SCOPED_TRACE(std::string(n.type) + " " + std::to_string(n.value));
        DimensionFixture t;
        t.dim->SetType(String(n.type));
        t.dim->SetAngleNumerator(n.value);
        t.Convert();
        double value = 0;
        // Goes by the getter's return value and not by a marker, so the number itself plays no
        // part in deciding whether it was written.
        EXPECT_EQ(t.entity->getAngleNumerator(value) == 1, n.written);
        if (n.written)
        {
            // NaN is not equal to itself, so it needs its own test.
            EXPECT_TRUE(std::isnan(n.value) ? std::isnan(value) : value == n.value);
        }
    }
}

TEST(PMIDimensionExport, FlagsTextsDualUnitsAndTheGeneralTolerance)
{
    DimensionFixture t;
    // Here the presence of the child element is the flag. Free state is never added, and its field
    // is expected unset below.
    t.dim->AddStatistical();
    // Grades are texts that must read as a number: "7" becomes 7, while "h7" is reported and
    // leaves its field unset.
    t.dim->SetGrade(String("7"));
    t.dim->SetFitGrade(String("h7"));
    t.dim->SetDeviation(String("H"));
    t.dim->SetProjected(true);
    t.dim->SetManual(false);
    t.dim->SetAllAround(true);
    t.dim->SetPatternCount(4);
    t.dim->AddGeneralToleranceISO()->SetToleranceClass(String("veryCoarse"));
    Ann3DDimensionText* text = t.dim->AddDimensionText();
    text->SetPosition(String("above"));
    text->AddText()->AddItem()->SetContent(String("MAX"));
    // Has a position but no text items, and is still expected to be written as one reference text.
    t.dim->AddReferenceText()->SetPosition(String("after"));
    t.dim->AddValueText()->AddItem()->SetContent(String("12"));
    t.display->SetDualUnits(String("inches"));
    t.display->SetToleranceTrailingZero(true);
    t.display->SetDimensionLeadingZero(false);
    t.display->SetSingleSideFirst(false);
    t.display->SetFoldLocation(Vector(1, 2, 3));

    // The result is kept rather than required to be Ok, because the fit grade fails on purpose
    // while everything after it must still arrive.
    const Result r = t.Convert();
    EXPECT_FALSE(HasError(r, "Failed to convert grade attribute"));
    // "h7" is no grade number: the step's error, the conversion goes on.
    EXPECT_TRUE(HasError(r, "Failed to convert fit grade attribute"));
    RynkPMIDimension* d = t.entity;
    EXPECT_EQ(Int(&RynkPMIDimension::getStatistical, d), 1);
    EXPECT_EQ(Int(&RynkPMIDimension::getFreeState, d), -99);
    EXPECT_EQ(Int(&RynkPMIDimension::getGrade, d), 7);
    EXPECT_EQ(Int(&RynkPMIDimension::getFitGrade, d), -99);
    EXPECT_EQ(Int(&RynkPMIDimension::getProjected, d), 1);
    // Set to false in the document and expected unset: for this flag false writes nothing.
    EXPECT_EQ(Int(&RynkPMIDimension::getManual, d), -99);
    EXPECT_EQ(Int(&RynkPMIDimension::getAllAround, d), 1);
    EXPECT_EQ(Int(&RynkPMIDimension::getPatternCount, d), 4);
    // These display flags work the other way round: trailing zero was set to true and writes
    // nothing, while the two set to false below are written as 0.
    EXPECT_EQ(Int(&RynkPMIDimension::getToleranceTrailingZero, d), -99);
    EXPECT_EQ(Int(&RynkPMIDimension::getDimensionLeadingZero, d), 0);
    EXPECT_EQ(Int(&RynkPMIDimension::getSingleSideFirst, d), 0);
    double fold[3] = {};
    ASSERT_TRUE(d->getFoldLocation(fold));
    EXPECT_EQ(fold[2], 3.0); // as read, not scaled
    RynkString s;
    ASSERT_TRUE(d->getDeviation(s));
    EXPECT_EQ(Utf8(s), "H");
    ASSERT_TRUE(d->getDualUnit(s));
    EXPECT_EQ(Utf8(s), "inches");

    int count = 0;
    ASSERT_TRUE(d->numDimensionText(count));
    // Fatal, because entry 0 is fetched and dereferenced next.
    ASSERT_EQ(count, 1);
    RynkPMIDimensionText* made = nullptr;
    d->getDimensionText(0, made);
    int position = -1;
    EXPECT_TRUE(made->getPosition(position));
    // 1 is the code for "above".
    EXPECT_EQ(position, 1);
    RynkPMIText* madeText = nullptr;
    EXPECT_TRUE(made->getText(madeText));
    ASSERT_TRUE(d->numReferenceText(count));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(d->getValueText(madeText));
    RynkPMIDimensionGeneralToleranceISO* tolerance = nullptr;
    ASSERT_TRUE(d->getGeneralToleranceISO(tolerance));
    // The variable position is reused as the output here; 3 is the code for "veryCoarse".
    EXPECT_TRUE(tolerance->getToleranceClass(position));
    EXPECT_EQ(position, 3);
}

TEST(PMIDimensionExport, ADualUnitReferenceNamesItsComponentOverTheText)
{
    struct Case
    {
        const char* metrePrefix; // null: a general unit
        const char* expected;
    };
    // Prefix and unit name are joined: "milli" with a metre gives "millimeters", a metre without
    // prefix gives "meters", and the general unit gives "kilo" + "inch".
    const Case cases[] = {{"milli", "millimeters"}, {"", "meters"}, {nullptr, "kiloinch"}};
    for (const Case& c : cases)
    {
        DimensionFixture t;
        Unit* unit = new Unit(&t.doc);
        t.doc.AddElement(unit);
        if (c.metrePrefix)
        {
            Metre* m = unit->AddMetre();
            // The empty text in the second row means that no prefix is set at all, not that an
            // empty one is.
            if (*c.metrePrefix)
                m->SetPrefix(String(c.metrePrefix));
        }
        else
        {
            GeneralUnitComponent* g = unit->AddGeneralUnit();
            g->SetPrefix(String("kilo"));
            g->SetName(String("inch"));
        }
        // Set in each row as a decoy: if the text won over the reference, "feet" would come back.
        t.display->SetDualUnits(String("feet"));
        t.display->SetDualUnitURI(unit);
        t.Convert();
        RynkString s;
        ASSERT_TRUE(t.entity->getDualUnit(s));
        EXPECT_EQ(Utf8(s), c.expected);
    }
}

TEST(PMIDimensionExport, ARefusedSetterKeepsTheRestAndNoDisplayLeavesOutTheDisplaysSteps)
{
    {
        DimensionFixture t;
        // Makes the toolkit's setStandard report failure. It has to be called before Convert, and
        // it lasts until the fixture's destructor resets the environment.
        RynkEnvironment::failCall("setStandard");
        t.dim->SetStandard(String("ISO"));
        t.dim->SetDirection(Vector(0, 0, 1));
        t.dim->SetValue(0.01);
        const Result r = t.Convert();
        ASSERT_TRUE(HasError(r, "Failed to convert standard attribute"));
        // The refused standard must be the first entry; the direction and the value are still
        // expected on the entity, with 0.01 written as 10.
        EXPECT_EQ(r.GetError(0).code, 518);
        EXPECT_EQ(r.GetError(0).severity, 2);
        double direction[3] = {};
        EXPECT_TRUE(t.entity->getDirection(direction));
        EXPECT_DOUBLE_EQ(Real(&RynkPMIDimension::getValue, t.entity), 10.0);
    }
    {
        // Without a display the display's steps are left out and the rest is written.
        DimensionFixture t;
        t.dim->SetValue(0.01);
        // Set on the fixture's display, which is not passed to Convert below. The style must
        // therefore stay unset, showing that only the display argument is read.
        t.display->SetStyle(String("radial"));
        EXPECT_TRUE(t.Convert(nullptr).Ok());
        EXPECT_DOUBLE_EQ(Real(&RynkPMIDimension::getValue, t.entity), 10.0);
        EXPECT_EQ(Int(&RynkPMIDimension::getStyle, t.entity), -99);
    }
}

TEST(PMIDimensionExport, CalloutAndParameterDimensionsDropTheDimensionsResult)
{
    {
        DimensionFixture t(141);
        // ConvertDimension would report this refusal, but the callout conversion drops that
        // result, so its own Result must come back without entries.
        RynkEnvironment::failCall("setValue");
        CalloutDimension* callout = new CalloutDimension(&t.doc);
        callout->SetValue(1.0);
        auto* display = new CalloutDimensionDisplay(&t.doc);
        display->SetParameterLineFactor(2.5);
        // Unlike the appended text space factor, a value of 1.0 is not skipped here: the getter
        // must report it as set.
        display->SetParameterSpaceFactor(1.0);
        const Result r = t.W().ConvertCalloutDimension(callout, display, t.entity);
        EXPECT_EQ(r.NumberOfErrors(), 0u);
        // Goes up to RynkPMIEntity and down again because the fixture keeps the entity as a
        // RynkPMIDimension. Both casts are unchecked and depend on the type 141 given to the
        // fixture.
        auto* made = static_cast<RynkPMICalloutDimension*>(static_cast<RynkPMIEntity*>(t.entity));
        double factor = 0;
        EXPECT_TRUE(made->getParameterLineFactor(factor));
        EXPECT_EQ(factor, 2.5);
        EXPECT_TRUE(made->getParameterSpaceFactor(factor));
        // Converts onto the same entity again, without a display and with setValue still failing;
        // the result must be Ok all the same.
        EXPECT_TRUE(t.W().ConvertCalloutDimension(callout, nullptr, t.entity).Ok());
    }
    // The texts must match exactly: "threadPitch" is 25, but with a space in it no code is
    // written. That row must not report an error either.
    const std::pair<const char*, int> parameters[] = {
        {"diameter", 0}, {"countersinkAngle", 5}, {"thread Pitch", -99}, {"threadPitch", 25},
        {"internalExternalSymbol", 27}};
    for (const auto& p : parameters)
    {
        SCOPED_TRACE(p.first);
        DimensionFixture t(142);
        ParameterDimension* parameter = new ParameterDimension(&t.doc);
        parameter->SetParameter(String(p.first));
        parameter->SetValue(0.002);
        EXPECT_EQ(t.W().ConvertParameterDimension(parameter, t.display, t.entity).NumberOfErrors(), 0u);
        auto* made = static_cast<RynkPMIParameterDimension*>(static_cast<RynkPMIEntity*>(t.entity));
        int code = -99;
        made->getParameter(code);
        EXPECT_EQ(code, p.second);
        // The value is written in each row, scaled from 0.002 to 2, including the row whose
        // parameter text has no code.
        EXPECT_DOUBLE_EQ(Real(&RynkPMIDimension::getValue, t.entity), 2.0);
    }
}
