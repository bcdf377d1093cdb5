// Notes, balloons, markings, specifications, measurement points, circle centres and user-defined symbols
// on export: their values on the toolkit entities, lengths in the node's units, code tables, and what a
// missing display, a refused setter or a failed text leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PMIExportSupport.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"

using namespace varnel60;
using pmi_export_test::Utf8;
using rynadapter::RYNPMIWriterNew;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;

namespace
{
using Fixture = pmi_export_test::KindFixture;
using pmi_export_test::HasError;

// Adds one item with the content and hands the same text back.
Ann3DText* AddText(Ann3DText* text, const char* content)
{
    text->AddItem()->SetContent(String(content));
    return text;
}

// Gives "-" for a null text, a text without items and an item without a string, so a test can
// compare in one step without checking the pointer first.
std::string FirstItem(const RynkPMIText* text)
{
    RynkPMITextItem* item = nullptr;
    RynkString s;
    return text && text->getItem(0, item) && item->getString(s) ? Utf8(s) : "-";
}

// Calls a toolkit getter given as a member pointer. The object's class and the getter's class are
// deduced separately, so a getter declared in a base, such as getRevision of RynkPMISpec, works on
// a derived entity. A getter that answers 0 gives "-".
template <typename F, typename T> std::string Text(const F* from, int (T::*get)(RynkString&) const)
{
    RynkString s;
    return (from->*get)(s) ? Utf8(s) : "-";
}

// The same for whole numbers, with -99 for a value that was not set; no code expected in these
// tests is negative, so the two cannot be confused.
template <typename F, typename T> int Int(const F* from, int (T::*get)(int&) const)
{
    int value = -99;
    return (from->*get)(value) ? value : -99;
}

// Takes the getter's answer and the array it filled. Both arguments are evaluated before the body
// copies the array, so the call may stand in the argument list. The array is reused between calls
// and may hold old values, which is why a refusal gives an empty vector.
std::vector<double> Vec(int ok, const double v[3])
{
    return ok ? std::vector<double>{v[0], v[1], v[2]} : std::vector<double>{};
}

// Looks a property up by name and returns the first match, or "-" when there is none. The cast is
// unchecked, so the entity must really be a generic one.
std::string PropertyOf(const RynkPMIEntity* entity, const char* name)
{
    auto* generic = static_cast<const RynkPMIGenericEntity*>(entity);
    int count = 0;
    generic->numProperties(count);
    for (int i = 0; i < count; ++i)
    {
        RynkString n, v;
        int type = 0;
        if (generic->getAttrProperty(i, n, v, type) && Utf8(n) == name)
            return Utf8(v);
    }
    return "-";
}
} // namespace

// One note with nearly everything set. It shows that main, alternative and placed texts end in
// separate lists, and that the names for standard and display become codes.
TEST(PMINoteExport, TextsPlacedTextsCodesAndTheInPlaneProperty)
{
    Fixture t(112);
    auto* note = new Note(&t.doc);
    AddText(note->AddText(), "NOTE 1");
    AddText(note->AddAltText(), "hidden");
    // The first placed text has text, origin and direction; the second has a direction alone. The
    // second must still take slot 1, with its other two values left unset, or the indices would no
    // longer match the note's.
    Ann3DUserDefinedSymbolText* first = note->AddNoteText();
    AddText(first->AddText(), "A");
    first->SetOrigin(Vector(0.001, 0.002, 0));
    first->SetDirection(Vector(0, 1, 0));
    note->AddNoteText()->SetDirection(Vector(1, 0, 0)); // no text, no origin
    note->SetStandard(String("ISO"));
    note->SetIdentifier(String("N-7"));
    note->SetCategory(String("general"));
    note->SetAllAround(true);
    auto* display = new NoteDisplay(&t.doc);
    // This display type gives code 1 and also the property PMITextInPlane with "0"; the other one,
    // tested below, writes no such property.
    display->SetDisplayType(String("flatToScreen"));
    display->SetDatumOnLeader(String("filled"));

    ASSERT_TRUE(t.W().ConvertNote(note, display, t.entity).Ok());
    auto* n = t.As<RynkPMINote>();
    RynkPMIText* text = nullptr;
    ASSERT_TRUE(n->getText(0, text));
    EXPECT_EQ(FirstItem(text), "NOTE 1");
    ASSERT_TRUE(n->getAltText(0, text));
    EXPECT_EQ(FirstItem(text), "hidden");
    int count = 0;
    n->numNoteText(count);
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(n->getNoteTextText(0, text));
    EXPECT_EQ(FirstItem(text), "A");
    double v[3] = {0, 0, 0};
    // The origin is a length (metres to millimetres); directions are not.
    EXPECT_EQ(Vec(n->getNoteTextOrigin(0, v), v), (std::vector<double>{1, 2, 0}));
    EXPECT_EQ(Vec(n->getNoteTextDirection(0, v), v), (std::vector<double>{0, 1, 0}));
    EXPECT_FALSE(n->getNoteTextText(1, text));
    EXPECT_FALSE(n->getNoteTextOrigin(1, v));
    EXPECT_EQ(Vec(n->getNoteTextDirection(1, v), v), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(Int(n, &RynkPMINote::getStandard), 2);
    EXPECT_EQ(Text(n, &RynkPMINote::getIdentifier), "N-7");
    EXPECT_EQ(Text(n, &RynkPMINote::getCategory), "general");
    // The revision was never set on the note, so nothing may be written for it.
    EXPECT_EQ(Text(n, &RynkPMINote::getRevision), "-");
    EXPECT_EQ(Int(n, &RynkPMINote::getDisplayType), 1);
    EXPECT_EQ(PropertyOf(n, "PMITextInPlane"), "0");
    EXPECT_EQ(Int(n, &RynkPMINote::getDatumOnLeader), 2);
    EXPECT_EQ(Int(n, &RynkPMINote::getAllAround), 1);
}

// The values the test above leaves out. "none" writes no datum code at all instead of a zero, and
// "flatToSurface" gives code 0 without the in-plane property.
TEST(PMINoteExport, DisplayTypeAndDatumOnLeaderTables)
{
    const struct
    {
        const char* displayType;
        const char* datumOnLeader;
        int type, datum;
        const char* inPlane;
    } cases[] = {{"flatToSurface", "solid", 0, 1, "-"}, {"flatToScreen", "none", 1, -99, "0"}};
    for (const auto& c : cases)
    {
        // A new fixture per case, since an entity would keep what the case before wrote, and a
        // value that should stay unset could then not be seen.
        Fixture t(112);
        auto* note = new Note(&t.doc);
        auto* display = new NoteDisplay(&t.doc);
        display->SetDisplayType(String(c.displayType));
        display->SetDatumOnLeader(String(c.datumOnLeader));
        t.W().ConvertNote(note, display, t.entity);
        auto* n = t.As<RynkPMINote>();
        EXPECT_EQ(Int(n, &RynkPMINote::getDisplayType), c.type) << c.displayType;
        EXPECT_EQ(Int(n, &RynkPMINote::getDatumOnLeader), c.datum) << c.datumOnLeader;
        EXPECT_EQ(PropertyOf(n, "PMITextInPlane"), c.inPlane) << c.displayType;
    }
}

// A balloon is also a note and passes through the same text conversion, but messages from that
// part are not handed on. What belongs to the balloon, its id and radius, is written next to the
// note's values.
TEST(PMINoteExport, BalloonDropsItsNotePartsErrorsAndTakesNoDisplayValuesFromIt)
{
    Fixture t(113);
    auto* balloon = new Balloon(&t.doc);
    balloon->SetBalloonId(String("12"));
    AddText(balloon->AddText(), "12");
    balloon->SetAllAround(true);
    auto* display = new BalloonDisplay(&t.doc);
    display->SetRadius(0.004);
    // Makes the toolkit refuse the underline. The failure must stay in force for both conversions
    // below.
    RynkEnvironment::failCall("setUnderline");
    balloon->GetText(0)->SetUnderline(String("under"));

    const Result r = t.W().ConvertBalloon(balloon, display, t.entity);
    Fixture note(112);
    // The control: the same balloon converted as a plain note does report errors. Without this,
    // the zero errors of the balloon would prove nothing, as the refused call might never have
    // been reached.
    ASSERT_GT(note.W().ConvertNote(balloon, nullptr, note.entity).NumberOfErrors(), 0u);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.NumberOfErrors(), 0u);
    auto* b = t.As<RynkPMIBalloon>();
    EXPECT_EQ(Text(b, &RynkPMIBalloon::getBalloonId), "12");
    double radius = 0;
    ASSERT_TRUE(b->getRadius(radius));
    // 0.004 m in a millimetre writer.
    EXPECT_DOUBLE_EQ(radius, 4.0);
    EXPECT_EQ(Int(b, &RynkPMINote::getAllAround), 1);
    // The balloon's display supplies the radius; display type and datum stay unset, while the
    // all-around flag comes from the annotation and is written.
    EXPECT_EQ(Int(b, &RynkPMINote::getDisplayType), -99);
    EXPECT_EQ(Int(b, &RynkPMINote::getDatumOnLeader), -99);

    // Without a display only the radius is left out.
    Fixture u(113);
    auto* other = new Balloon(&u.doc);
    other->SetBalloonId(String("3"));
    EXPECT_TRUE(u.W().ConvertBalloon(other, nullptr, u.entity).Ok());
    EXPECT_EQ(Text(u.As<RynkPMIBalloon>(), &RynkPMIBalloon::getBalloonId), "3");
    EXPECT_FALSE(u.As<RynkPMIBalloon>()->getRadius(radius));
}

TEST(PMINoteExport, MarkingTypes)
{
    const struct
    {
        const char* type;
        int code;
    } cases[] = {{"exportControl", 0}, {"productProprietaryInfo", 1}, {"governmentSecurityInfo", 2}, {"", -99}};
    for (const auto& c : cases)
    {
        Fixture t(123);
        auto* marking = new Ann3DeMarking(&t.doc);
        // In the last case the type is not set at all, as opposed to set to an empty text. No code
        // is then written, but the marking's text still is.
        if (*c.type)
        {
            ASSERT_TRUE(marking->SetType(String(c.type)).Ok()) << c.type;
        }
        AddText(marking->AddText(), "EAR99");
        t.W().ConvertEMarking(marking, nullptr, t.entity);
        auto* m = t.As<RynkPMIeMarking>();
        EXPECT_EQ(Int(m, &RynkPMIeMarking::getType), c.code) << c.type;
        RynkPMIText* text = nullptr;
        ASSERT_TRUE(m->getText(0, text));
        EXPECT_EQ(FirstItem(text), "EAR99");
    }
}

// Identifier and revision are read through the common base of both specifications. The material
// one adds two texts, the part one three plain strings.
TEST(PMINoteExport, SpecificationsKeepTheirTexts)
{
    {
        Fixture t(108);
        auto* spec = new MaterialSpec(&t.doc);
        spec->SetIdentifier(String("AMS 4911"));
        spec->SetRevision(String("C"));
        AddText(spec->AddNomenclature(), "Titanium");
        AddText(spec->AddOpenField(), "annealed");
        ASSERT_TRUE(t.W().ConvertMaterialSpec(spec, nullptr, t.entity).Ok());
        auto* m = t.As<RynkPMIMaterialSpec>();
        EXPECT_EQ(Text(m, &RynkPMISpec::getIdentifier), "AMS 4911");
        EXPECT_EQ(Text(m, &RynkPMISpec::getRevision), "C");
        RynkPMIText* text = nullptr;
        ASSERT_TRUE(m->getNomenclature(text));
        EXPECT_EQ(FirstItem(text), "Titanium");
        ASSERT_TRUE(m->getOpenField(text));
        EXPECT_EQ(FirstItem(text), "annealed");
    }
    {
        Fixture t(110);
        auto* spec = new PartSpec(&t.doc);
        spec->SetIdentifier(String("P-1"));
        spec->SetNameModifier(String("LH"));
        spec->SetDescriptiveModifier(String("bracket"));
        spec->SetItemName(String("support"));
        ASSERT_TRUE(t.W().ConvertPartSpec(spec, nullptr, t.entity).Ok());
        auto* p = t.As<RynkPMIPartSpec>();
        EXPECT_EQ(Text(p, &RynkPMISpec::getIdentifier), "P-1");
        // Unlike the material specification above, this one has no revision, and nothing is
        // written in its place.
        EXPECT_EQ(Text(p, &RynkPMISpec::getRevision), "-");
        EXPECT_EQ(Text(p, &RynkPMIPartSpec::getNameModifier), "LH");
        EXPECT_EQ(Text(p, &RynkPMIPartSpec::getDescriptiveModifier), "bracket");
        EXPECT_EQ(Text(p, &RynkPMIPartSpec::getItemName), "support");
    }
}

// Positions and the diameter are lengths and grow by 1000 from metres to millimetres. Directions
// have no unit: (0, 0.6, 0.8) must come back with the same numbers.
TEST(PMINoteExport, MeasurementPointAndCircleCentreLengthsScaledDirectionsNot)
{
    {
        Fixture t(114);
        auto* point = new MeasurementPoint(&t.doc);
        point->SetLevel(String("L2"));
        point->SetPosition(Vector(1, 2, 3));
        point->SetCoordinationDirection(Vector(0, 0.6, 0.8));
        AddText(point->AddCoordinatedEntity(), "CE1");
        auto* display = new MeasurementPointDisplay(&t.doc);
        display->SetDisplayType(String("flatToScreen"));
        ASSERT_TRUE(t.W().ConvertMeasurementPoint(point, display, t.entity).Ok());
        auto* m = t.As<RynkPMIMeasurementPoint>();
        double v[3] = {0, 0, 0};
        EXPECT_EQ(Vec(m->getPosition(v), v), (std::vector<double>{1000, 2000, 3000}));
        EXPECT_EQ(Vec(m->getCoordinationDirection(v), v), (std::vector<double>{0, 0.6, 0.8}));
        // The measurement direction was not set. It must stay so and not take over the
        // coordination direction next to it.
        EXPECT_FALSE(m->getMeasurementDirection(v));
        EXPECT_EQ(Text(m, &RynkPMIMeasurementPoint::getLevel), "L2");
        RynkPMIText* text = nullptr;
        ASSERT_TRUE(m->getCoordinatedEntity(0, text));
        EXPECT_EQ(FirstItem(text), "CE1");
        EXPECT_EQ(Int(m, &RynkPMIMeasurementPoint::getDisplayType), 1);
    }
    {
        Fixture t(117);
        auto* centre = new CircleCentre(&t.doc);
        centre->SetDiameter(0.01);
        // The override is carried as text beside the diameter and does not change it: 0.01 m still
        // gives 10.
        centre->SetDiameterOverride(String("10 THRU"));
        centre->SetPosition(Vector(0.001, 0, 0));
        centre->SetAxisDirection(Vector(0, 0, 1));
        auto* display = new CircleCentreDisplay(&t.doc);
        display->SetPrecision(3);
        display->SetDisplayType(String("flatToSurface"));
        ASSERT_TRUE(t.W().ConvertCircleCentre(centre, display, t.entity).Ok());
        auto* c = t.As<RynkPMICircleCentre>();
        double d = 0, v[3] = {0, 0, 0};
        ASSERT_TRUE(c->getDiameter(d));
        EXPECT_DOUBLE_EQ(d, 10.0);
        EXPECT_EQ(Text(c, &RynkPMICircleCentre::getDiameterOverride), "10 THRU");
        EXPECT_EQ(Vec(c->getPosition(v), v), (std::vector<double>{1, 0, 0}));
        EXPECT_EQ(Vec(c->getAxisDirection(v), v), (std::vector<double>{0, 0, 1}));
        EXPECT_EQ(Int(c, &RynkPMICircleCentre::getPrecision), 3);
        EXPECT_EQ(Int(c, &RynkPMICircleCentre::getDisplayType), 0);
    }
}

TEST(PMINoteExport, RefusedSettersAddTheirMessagesAndTheRestIsWritten)
{
    Fixture t(114);
    // Two setters are refused at once to show that the first failure does not end the conversion:
    // both messages appear, and the position is still written.
    RynkEnvironment::failCall("setLevel");
    RynkEnvironment::failCall("setCoordinationDirection");
    auto* point = new MeasurementPoint(&t.doc);
    point->SetLevel(String("L2"));
    point->SetCoordinationDirection(Vector(0, 1, 0));
    point->SetPosition(Vector(0, 0, 1));
    // No display: the display type is left out, nothing else.
    const Result r = t.W().ConvertMeasurementPoint(point, nullptr, t.entity);
    EXPECT_TRUE(HasError(r, "Failed to convert level"));
    EXPECT_TRUE(HasError(r, "Failed to convert coordination direction"));
    // Depends on a refused setter being reported before anything else.
    EXPECT_EQ(r.GetError(0).code, 518);
    double v[3] = {0, 0, 0};
    EXPECT_EQ(Vec(t.As<RynkPMIMeasurementPoint>()->getPosition(v), v), (std::vector<double>{0, 0, 1000}));

    // A position that is no number: a warning naming the point, nothing written, the rest goes on.
    Fixture u(117);
    auto* centre = new CircleCentre(&u.doc);
    centre->SetId(String("cc7"));
    centre->SetPosition(Vector(std::nan(""), 0, 0));
    AddText(centre->AddCoordinatedEntity(), "CE");
    const Result nan = u.W().ConvertCircleCentre(centre, nullptr, u.entity);
    // A value that is not finite is a fault of one field, so the result stays Ok.
    EXPECT_TRUE(nan.Ok());
    EXPECT_TRUE(HasError(nan, "The position of CircleCentre 'cc7' is not finite and is not written"));
    // Just the answer counts here; the array still holds the position read from the measurement
    // point above.
    EXPECT_FALSE(u.As<RynkPMICircleCentre>()->getPosition(v));
    RynkPMIText* text = nullptr;
    EXPECT_TRUE(u.As<RynkPMICircleCentre>()->getCoordinatedEntity(0, text));
}

// The scale is a plain ratio and stays 2.5, where a length would have become 2500. The origin of a
// placed text is a length, so 0.003 m gives 3.
TEST(PMINoteExport, UserDefinedSymbolWritesSolidScaleFileNameAndPlacedTexts)
{
    Fixture t(116);
    auto* symbol = new UserDefinedSymbol(&t.doc);
    symbol->SetLineStyle(String("solid"));
    symbol->SetScale(2.5);
    // Only kept as a name: a file that is not there must not matter.
    symbol->SetFilenameURI(String("/no/such/dir/weld.sym"));
    // Two placed texts, one with text alone and one with an origin alone, so slot 1 must exist
    // although it has no text.
    AddText(symbol->AddUserDefinedSymbolText()->AddText(), "X");
    symbol->AddUserDefinedSymbolText()->SetOrigin(Vector(0, 0.003, 0));
    ASSERT_TRUE(t.W().ConvertUserDefinedSymbol(symbol, nullptr, t.entity).Ok());
    using S = RynkPMIUserDefinedSymbol;
    auto* s = t.As<S>();
    int solid = -1;
    // Asks the writer's own table for the code, so the test checks that the symbol uses that table
    // and does not fix the number itself.
    ASSERT_TRUE(RYNPMIWriterNew::GetLineTypeCode(eAnn3DLineTypeSolid, solid));
    EXPECT_EQ(Int(s, &S::getLineStyle), solid);
    double scale = 0, v[3] = {0, 0, 0};
    ASSERT_TRUE(s->getScale(scale));
    EXPECT_DOUBLE_EQ(scale, 2.5);
    EXPECT_EQ(Text(s, &S::getFilename), "/no/such/dir/weld.sym");
    int type = 0;
    RynkString typeName;
    s->getPMIType(type, typeName);
    // The entity was requested with type 116 but answers 276 with a type name, the same type
    // number the part transforms of the model views have.
    EXPECT_EQ(type, 276);
    EXPECT_EQ(Utf8(typeName), "User Defined Symbol");
    RynkPMIText* text = nullptr;
    ASSERT_TRUE(s->getUserDefinedSymbolTextText(0, text));
    EXPECT_EQ(FirstItem(text), "X");
    EXPECT_FALSE(s->getUserDefinedSymbolTextText(1, text));
    EXPECT_EQ(Vec(s->getUserDefinedSymbolTextOrigin(1, v), v), (std::vector<double>{0, 3, 0}));
}
