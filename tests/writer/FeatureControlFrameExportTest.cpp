// Feature control frames, datum feature symbols and datum targets on export: compartments and their
// datums per slot, datum references through the symbols made for them, code tables, lengths in the node's
// units, and what refused setters and missing displays do.
#include <gtest/gtest.h>

#include <string>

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
using Frame = RynkPMIFeatureControlFrame;
using Compartment = RynkPMIFeatureControlFrameToleranceCompartment;
using DatumRef = RynkPMIFeatureControlFrameDatumReference;

// Only a complete message text counts as a match. A result without errors gives false.
bool HasError(const Result& result, const char* text)
{
    for (std::size_t i = 0; i < result.NumberOfErrors(); ++i)
        if (result.GetError(i).text == String(text))
            return true;
    return false;
}

// A millimetre writer and one toolkit entity of the given type.
struct Fixture
{
    // The type number decides which toolkit class is made: the tests pass 103 for frames, 104 for
    // datum feature symbols and 105 for datum targets. The cast is unchecked, so a test must later
    // cast entity to the class that fits its number. The toolkit has to be started before the
    // first entity is created.
    explicit Fixture(int type)
    {
        RynkEntityFactory::init(0, 0, nullptr);
        f.writer->SetUnits(2, 2);
        entity = static_cast<RynkPMIEntity*>(RynkEntityFactory::createPMI(type, nullptr));
    }
    // The entities are released while the toolkit is still running, then it is shut down and its
    // environment reset. Both act on state shared by the whole process, so two fixtures must not
    // be alive at the same time.
    ~Fixture()
    {
        if (symbol)
            symbol->unref();
        entity->unref();
        RynkEntityFactory::fini();
        RynkEnvironment::reset();
    }
    // RecordSymbol depends on this reaching the same PMI writer each time, because the map it
    // fills is read by a later conversion.
    RYNPMIWriterNew& W() { return *f.writer->GetPMIWriter(); }
    // A datum feature symbol made for the id, as entity creation records it.
    void RecordSymbol(const char* id)
    {
        // The key is the bare id, such as "dfsA", while a datum refers to it as "#dfsA". Call this
        // at most once per fixture: the member holds one symbol, and the destructor releases only
        // that one.
        symbol = static_cast<RynkPMIEntity*>(RynkEntityFactory::createPMI(104, nullptr));
        W().DatumSymbolMap.Add(String(id), symbol);
    }
    // Without a ref the setter is not called at all, which leaves the datum with no reference
    // instead of an empty one.
    static Ann3DFCFDatumReference* Datum(Ann3DFCFDatumGroup* group, const char* label, const char* modifier,
                                         const char* ref = nullptr)
    {
        Ann3DFCFDatumReference* datum = group->AddDatum();
        datum->SetLabel(String(label));
        datum->SetModifier(String(modifier));
        if (ref)
            datum->SetDatumRef(String(ref));
        return datum;
    }

    writer_test::WriterFixture f;
    Document doc;
    RynkPMIEntity* entity = nullptr;
    RynkPMIEntity* symbol = nullptr;
};

// A null datum or a refused getter gives "-", so a missing label can be told from an empty one.
std::string Label(const DatumRef* datum)
{
    RynkString s;
    return datum && datum->getLabel(s) ? Utf8(s) : "-";
}

// The getter is passed as a member pointer so that one helper serves modifier, reference id, type
// and code. A missing value comes back as -99 and not -1, because -1 is a real answer for
// getReferenceCode.
int Int(const DatumRef* datum, int (DatumRef::*get)(int&) const)
{
    int value = -99;
    return datum && (datum->*get)(value) ? value : -99;
}
} // namespace

// One frame is filled at two levels: datums of its own and two compartments, the first with nearly
// everything set and the second with just a value. The checks read the entity back to show that
// text codes became numbers, that datums stayed in their slots, and that inputs which are absent
// or cannot be resolved leave the attribute unset.
TEST(PMIFeatureControlFrameExport, CompartmentsWithDatumsPerSlotTertiaryNamedByFrameProperties)
{
    Fixture t(103);
    t.RecordSymbol("dfsA");
    auto* fcf = new FeatureControlFrame(&t.doc);
    fcf->SetCharacteristic(String("position"));
    fcf->SetStandard(String("ISO"));
    fcf->SetDirection(Vector(0, 1, 0));
    // An explicit false has to arrive as a stored 0, which is different from an attribute that was
    // never set.
    fcf->SetAllAround(false);
    fcf->SetMaxBonus(true);
    fcf->SetMaxBonusValue(0.2);
    fcf->SetProfileValue2(0.3); // without a profile value: not written
    fcf->AddText()->AddItem()->SetContent(String("2X"));
    fcf->AddFCFText()->SetPosition(String("below"));
    Fixture::Datum(fcf->AddPrimary(), "A", "unset", "#dfsA");

    Ann3DFCFToleranceCompartment* c = fcf->AddToleranceCompartment();
    c->SetValue(String("0.05"));
    c->SetModifier(String("MMC"));
    c->SetZoneShape(String("sphericalDiameter"));
    c->SetProjected(true);
    c->SetProjectedValue(String("12"));
    c->SetProjectionVector(Vector(0, 0, 2));
    c->SetMaxBonus(true);
    c->SetUnequal(true);
    c->SetUnequalValue(String("0.02"));
    c->SetPrefix(String("<"));
    c->SetSuffix(String(">"));
    c->SetUnequalDisplay(String("UZ"));
    c->AddStatistical();
    // The three modifier outcomes checked below are LMC giving 0, MMC giving 1, and "unset"
    // writing no modifier.
    Fixture::Datum(c->AddPrimary(), "A", "LMC", "#dfsA");
    // The id has no entry in the symbol map. The datum must still be written with its label, and
    // the missing symbol must not count as an error.
    Fixture::Datum(c->AddSecondary(), "B", "RFS", "#nosuchsymbol");
    // Two datums share the tertiary slot here. Their order matters, since it becomes the index in
    // the frame properties checked at the end.
    Ann3DFCFDatumGroup* tertiary = c->AddTertiary();
    Fixture::Datum(tertiary, "C", "MMC");
    Fixture::Datum(tertiary, "D", "unset");
    tertiary->AddExtendedText()->AddItem()->SetContent(String("CZ"));
    Ann3DFCFIndicator* indicator = c->AddAfterIndicator();
    indicator->SetType(String("orientationPlane"));
    indicator->SetSymbol(String("perpendicular"));
    Fixture::Datum(indicator->AddDatumGroup(), "E", "unset");
    fcf->AddToleranceCompartment()->SetValue(String("0.1")); // a compartment without datums

    auto* display = new FeatureControlFrameDisplay(&t.doc);
    display->SetLeadingZero(true);
    display->SetTrailingZero(false);
    display->SetDatumOnLeader(String("filled"));
    display->SetFcfTextUnderline(String("all"));

    const Result r = t.W().ConvertFeatureControlFrame(fcf, display, t.entity);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.NumberOfErrors(), 0u);
    auto* frame = static_cast<Frame*>(t.entity);
    // This variable is reused by the getters below. Each check tests the getter's return first, so
    // a number left over from an earlier call cannot satisfy a later one.
    int value = -99;
    EXPECT_TRUE(frame->getCharacteristic(value) && value == 3);
    EXPECT_TRUE(frame->getStandard(value) && value == 2);
    EXPECT_TRUE(frame->getAllAround(value) && value == 0);
    EXPECT_TRUE(frame->getMaxBonus(value) && value == 1);
    // The two zero flags show different outcomes: a leading zero switched on leaves the attribute
    // unset, while a trailing zero switched off is stored as 0.
    EXPECT_FALSE(frame->getLeadingZero(value));
    EXPECT_TRUE(frame->getTrailingZero(value) && value == 0);
    EXPECT_TRUE(frame->getDatumOnLeader(value) && value == 2);
    EXPECT_TRUE(frame->getFCFTextUnderline(value) && value == 2);
    double real = 0;
    // Neither profile value is present: the first was never set, and the second is dropped because
    // it has no first value to go with.
    EXPECT_FALSE(frame->getProfileValue(real));
    EXPECT_FALSE(frame->getProfileValue2(real));
    EXPECT_TRUE(frame->getMaxBonusValue(real) && real == 0.2);
    RynkPMIText* text = nullptr;
    EXPECT_TRUE(frame->getText(text));
    RynkPMIDimensionText* fcfText = nullptr;
    ASSERT_TRUE(frame->getFCFText(0, fcfText));
    EXPECT_TRUE(fcfText->getPosition(value) && value == 2);

    int count = 0;
    ASSERT_TRUE(frame->numToleranceCompartment(count));
    ASSERT_EQ(count, 2);
    Compartment* made = nullptr;
    ASSERT_TRUE(frame->getToleranceCompartment(0, made));
    RynkString s;
    EXPECT_TRUE(made->getValue(s) && Utf8(s) == "0.05");
    EXPECT_TRUE(made->getModifier(value) && value == 1);
    EXPECT_TRUE(made->getZoneShape(value) && value == 1);
    EXPECT_TRUE(made->getProjectedValue(s) && Utf8(s) == "12");
    double v[3] = {};
    EXPECT_TRUE(made->getProjectionVector(v) && v[2] == 2.0); // as read
    EXPECT_TRUE(made->getUnequal(value) && value == 1);
    EXPECT_TRUE(made->getUnequalValue(s) && Utf8(s) == "0.02");
    EXPECT_TRUE(made->getPrefix(s) && Utf8(s) == "<");
    EXPECT_TRUE(made->getSuffix(s) && Utf8(s) == ">");
    EXPECT_TRUE(made->getUnequalDisplay(value) && value == 1);
    EXPECT_TRUE(made->getStatistical(value) && value == 1);
    EXPECT_FALSE(made->getFreeState(value));

    DatumRef* datum = nullptr;
    ASSERT_TRUE(made->getPrimaryDatum(0, datum));
    EXPECT_EQ(Label(datum), "A");
    EXPECT_EQ(Int(datum, &DatumRef::getModifier), 0);
    // Id and type are read from the recorded symbol, so the comparison does not depend on which
    // numbers the toolkit hands out. Equality shows that "#dfsA" was resolved through the map to
    // this very entity.
    int symbolId = -1;
    int symbolType = -1;
    t.symbol->getId(symbolId);
    t.symbol->getCadType(symbolType);
    EXPECT_EQ(Int(datum, &DatumRef::getReferenceId), symbolId);
    EXPECT_EQ(Int(datum, &DatumRef::getReferenceCadType), symbolType);
    EXPECT_EQ(Int(datum, &DatumRef::getReferenceCode), -1);
    ASSERT_TRUE(made->getSecondaryDatum(0, datum));
    EXPECT_EQ(Label(datum), "B");
    EXPECT_EQ(Int(datum, &DatumRef::getReferenceId), -99); // a datum id no symbol was made for
    ASSERT_TRUE(made->numTertiaryDatum(count));
    ASSERT_EQ(count, 2);
    // Label and modifier are joined into one string: "C1" is datum C with MMC as 1, and "D-99" is
    // datum D with no modifier written.
    made->getTertiaryDatum(0, datum);
    EXPECT_EQ(Label(datum) + std::to_string(Int(datum, &DatumRef::getModifier)), "C1");
    made->getTertiaryDatum(1, datum);
    EXPECT_EQ(Label(datum) + std::to_string(Int(datum, &DatumRef::getModifier)), "D-99");
    EXPECT_TRUE(made->getTertiaryExtendedText(text));
    // Extended text belongs to its own slot; the text added to the tertiary group must not show up
    // on the primary one.
    EXPECT_FALSE(made->getPrimaryExtendedText(text));
    RynkPMIFeatureControlFrameIndicator* madeIndicator = nullptr;
    ASSERT_TRUE(made->getAfterIndicator(0, madeIndicator));
    EXPECT_TRUE(madeIndicator->getType(value) && value == 1);
    EXPECT_TRUE(madeIndicator->getSymbol(value) && value == 1);
    RynkPMIFeatureControlFrameDatumGroup* group = nullptr;
    ASSERT_TRUE(madeIndicator->getDatumGroup(group));
    ASSERT_TRUE(group->getDatum(0, datum));
    EXPECT_EQ(Label(datum), "E");

    // The properties are joined as name=value:type and compared as one string, so an extra,
    // missing or reordered property fails. Only the two tertiary datums of compartment 0 produce
    // entries, each with an empty value and type 1.
    std::string properties;
    frame->numProperties(count);
    for (int k = 0; k < count; ++k)
    {
        RynkString name, propertyValue;
        int type = 0;
        frame->getAttrProperty(k, name, propertyValue, type);
        properties += Utf8(name) + "=" + Utf8(propertyValue) + ":" + std::to_string(type) + ";";
    }
    EXPECT_EQ(properties, "ToleranceCompartment[0].TertiaryDatum.Reference[0]=:1;"
                          "ToleranceCompartment[0].TertiaryDatum.Reference[1]=:1;");

    // The second compartment has no datums and must not inherit the frame's own primary datum,
    // which is checked separately on the frame and resolves to the same symbol.
    ASSERT_TRUE(frame->getToleranceCompartment(1, made));
    EXPECT_FALSE(made->numPrimaryDatum(count));
    RynkPMIFeatureControlFrameDatumGroup* primary = nullptr;
    ASSERT_TRUE(frame->getPrimary(primary));
    ASSERT_TRUE(primary->getDatum(0, datum));
    EXPECT_EQ(Int(datum, &DatumRef::getReferenceId), symbolId);
}

// A refused setter is reported but does not stop the conversion: direction and profile type are
// still written after the characteristic failed. The null display shows that these values come
// from the frame alone.
TEST(PMIFeatureControlFrameExport, ARefusedSetterAddsItsErrorAndAFrameWithoutADisplayKeepsItsValues)
{
    Fixture t(103);
    RynkEnvironment::failCall("setCharacteristic");
    // The refusal goes by setter name, so it covers the datum in the compartment as well as the
    // one in the frame's own group. Only the first is expected to be reported.
    RynkEnvironment::failCall("setModifier");
    auto* fcf = new FeatureControlFrame(&t.doc);
    fcf->SetCharacteristic(String("flatness"));
    fcf->SetDirection(Vector(1, 0, 0));
    fcf->SetProfileType(String("bilateralUnequal"));
    Ann3DFCFToleranceCompartment* c = fcf->AddToleranceCompartment();
    Fixture::Datum(c->AddPrimary(), "A", "MMC");
    Fixture::Datum(fcf->AddSecondary(), "B", "LMC");
    const Result r = t.W().ConvertFeatureControlFrame(fcf, nullptr, t.entity);
    EXPECT_TRUE(HasError(r, "Failed to convert characteristic attribute"));
    EXPECT_TRUE(HasError(r, "Failed to convert tolerance compartment datum modifier"));
    // The frame's own datum groups merge nothing of their references.
    EXPECT_FALSE(HasError(r, "Failed to convert datum modifier"));
    EXPECT_EQ(r.GetError(0).code, 518);
    EXPECT_EQ(r.GetError(0).severity, 2);
    auto* frame = static_cast<Frame*>(t.entity);
    int value = -1;
    double direction[3] = {};
    EXPECT_TRUE(frame->getDirection(direction));
    EXPECT_TRUE(frame->getProfileType(value) && value == 3);
    // A null frame is accepted as nothing to convert and gives a result without failure.
    EXPECT_TRUE(t.W().ConvertFeatureControlFrame(nullptr, nullptr, t.entity).Ok());
}

// Lengths are scaled by 1000 under the fixture's millimetre setting: diameter 0.01 becomes 10,
// point 0.001 becomes 1 and radius 0.002 becomes 2. The stub length 0.5 and the angle 0.25 pass
// through unchanged.
TEST(PMIDatumExport, DatumTargetLengthsAreInTheNodesUnitsStubsAndAnglesAsRead)
{
    const std::pair<const char*, int> types[] = {{"cylindrical", 0}, {"line", 1},        {"arbitrary", 2},
                                                 {"circular", 3},    {"point", 4},       {"annular", 5},
                                                 {"area", 6},        {"rectangular", 7}, {"spherical", 8}};
    for (const auto& type : types)
    {
        SCOPED_TRACE(type.first);
        // A fixture per type gives each pass a fresh entity, so no value from the previous type
        // can hide a missing write.
        Fixture t(105);
        auto* target = new DatumTarget(&t.doc);
        target->SetType(String(type.first));
        target->SetLabel(String("A1"));
        target->SetIndex(1);
        target->SetDiameter(0.01);
        target->SetPoint1(Vector(0.001, 0, 0));
        target->SetTextStubLength(0.5);
        target->SetTextStubDirection(eAnn3DDimensionStubDirectionRight);
        target->SetMovableTargetStubDirection(eAnn3DDimensionStubDirectionInferred);
        target->SetMovableModifierAngle(0.25);
        target->SetAreaShape(String("square"));
        auto* display = new DatumTargetDisplay(&t.doc);
        // "none" is expected to leave the terminator unset, whereas "plus" in the last part is
        // stored as 2.
        display->SetTerminator(String("none"));
        display->SetRadius(0.002);
        display->SetPrecision(3);
        EXPECT_EQ(t.W().ConvertDatumTarget(target, display, t.entity).NumberOfErrors(), 0u);
        auto* made = static_cast<RynkPMIDatumTarget*>(t.entity);
        int value = -1;
        double real = 0;
        double point[3] = {};
        EXPECT_TRUE(made->getType(value) && value == type.second);
        EXPECT_TRUE(made->getDiameter(real) && real == 10.0);
        EXPECT_TRUE(made->getPoint1(point) && point[0] == 1.0);
        EXPECT_TRUE(made->getTextStubLength(real) && real == 0.5);
        EXPECT_TRUE(made->getTextStubDirection(value) && value == 1);
        EXPECT_TRUE(made->getMovableTargetStubDirection(value) && value == 2);
        EXPECT_TRUE(made->getMovableModifierAngle(real) && real == 0.25);
        EXPECT_TRUE(made->getRadius(real) && real == 2.0);
        EXPECT_TRUE(made->getAreaShape(value) && value == 2);
        EXPECT_TRUE(made->getPrecision(value) && value == 3);
        EXPECT_FALSE(made->getTerminator(value));
    }
    // This fixture is created after the loop, when the ones inside it are gone, because their
    // destructors shut the shared toolkit down.
    Fixture t(105);
    RynkEnvironment::failCall("setPrecision");
    auto* target = new DatumTarget(&t.doc);
    auto* display = new DatumTargetDisplay(&t.doc);
    display->SetPrecision(2);
    display->SetTerminator(String("plus"));
    EXPECT_TRUE(HasError(t.W().ConvertDatumTarget(target, display, t.entity), "Failed to convert precision attribute"));
    int value = -1;
    // The terminator is still written although the precision was refused.
    EXPECT_TRUE(static_cast<RynkPMIDatumTarget*>(t.entity)->getTerminator(value) && value == 2);
}

// The codes complete those seen on frames: ASME is 0 where ISO was 2, "solid" is 1 where "filled"
// was 2, and the text position "after" is 3 where "below" was 2.
TEST(PMIDatumExport, DatumFeatureSymbolsWriteLabelStandardLeaderAndTexts)
{
    Fixture t(104);
    auto* symbol = new DatumFeatureSymbol(&t.doc);
    symbol->SetLabel(String("A"));
    symbol->SetStandard(String("ASME"));
    symbol->SetIndividuallyApplied(true);
    symbol->SetAllAround(true);
    symbol->AddDatumFeatureSymbolText()->SetPosition(String("after"));
    auto* display = new DatumFeatureSymbolDisplay(&t.doc);
    display->SetDatumOnLeader(String("solid"));
    EXPECT_TRUE(t.W().ConvertDatumFeatureSymbol(symbol, display, t.entity).Ok());
    auto* made = static_cast<RynkPMIDatumFeatureSymbol*>(t.entity);
    RynkString s;
    int value = -1;
    EXPECT_TRUE(made->getLabel(s) && Utf8(s) == "A");
    EXPECT_TRUE(made->getStandard(value) && value == 0);
    EXPECT_TRUE(made->getIndividuallyApplied(value) && value == 1);
    EXPECT_TRUE(made->getAllAround(value) && value == 1);
    EXPECT_TRUE(made->getDatumOnLeader(value) && value == 1);
    RynkPMIDimensionText* text = nullptr;
    ASSERT_TRUE(made->getDatumFeatureSymbolText(0, text));
    EXPECT_TRUE(text->getPosition(value) && value == 3);
}
