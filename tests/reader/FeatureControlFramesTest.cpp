// Feature control frames, their compartments, indicators, datum groups and datum references.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "../support/PMIReaderFixture.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"

using namespace rynadapter;
using varnel_api::String;

namespace
{
using pmi_reader_test::Attributes;
using Compartment = RynkPMIFeatureControlFrameToleranceCompartment;

// Adds a frame and its display to the part fixture. The base class is constructed first, so its
// document exists when the two members are initialised, and they are destroyed before it.
struct Frames : pmi_reader_test::PartReader
{
    // Hides the base class's template of the same name, so a test that needs another entity type
    // has to write PartReader::make.
    RynkPMIFeatureControlFrame* make(const Attributes& attributes = {})
    {
        return PartReader::make<RynkPMIFeatureControlFrame>(103, attributes);
    }
    // The attribute map is built here, so toolkit values may still be set between make and
    // convert. Without a display the reader gets null and fills the frame alone.
    varnel_api::Result convert(RynkPMIFeatureControlFrame* e, bool withDisplay = true)
    {
        GenericAttributeMap attributes = map(e);
        return reader.ConvertFeatureControlFrame(e, attributes, &fcf, withDisplay ? &display : nullptr);
    }
    varnel60::FeatureControlFrame fcf{document.get()};
    varnel60::FeatureControlFrameDisplay display{document.get()};
};

// Ignores the call's status; the text is whatever ends up in the initially empty string.
String Attribute(const varnel_api::Object& o, const char* name)
{
    String value;
    o.GetAttributeValue(String(name), value);
    return value;
}
} // namespace

// Runs each text through both sources. They agree on decimal commas and trailing modifiers:
// "0,1<M>" becomes "0.1" either way. They differ where no number can be read, since the toolkit's
// text is kept as it is and an attribute's is dropped.
TEST(FeatureControlFrames, CompartmentValueTextsFromTheToolkitAndTheAttributes)
{
    const struct
    {
        const char* text;
        const char* value;  // null: none
        // Digits after the separator, taken from the text: "0,05" gives 2 and "0,1<M>" gives 1.
        // "5" and "5." have none, which leaves the precision unset instead of zero.
        int precision;      // -1: none
        const char* toolkitValue;
    } rows[] = {
        {"0,05", "0.05", 2, "0.05"}, {"5", "5", -1, "5"}, {"0,1<M>", "0.1", 1, "0.1"},
        {"0", "0", -1, "0"},         {"5.", "5.", -1, "5."}, {"<M>", nullptr, -1, "<M>"},
        // Not finite: read as no number, like a modifier.
        {"inf", nullptr, -1, "inf"}, {"nan<M>", nullptr, -1, "nan<M>"}, {"1e999", nullptr, -1, "1e999"},
        {"0,1<inf>", "0.1", 1, "0.1"},
    };
    for (const auto& row : rows)
        for (bool toolkit : {true, false})
        {
            SCOPED_TRACE(std::string(row.text) + (toolkit ? " toolkit" : " attributes"));
            Frames f;
            // The attribute form needs the count as well as the value, because the count decides
            // how many compartments are made.
            RynkPMIFeatureControlFrame* e =
                toolkit ? f.make() : f.make({{"NumToleranceCompartments", "1"}, {"TolComp1_Value", row.text}});
            if (toolkit)
                e->addToleranceCompartment()->setValue(RynkString(row.text));
            f.convert(e);
            ASSERT_EQ(f.fcf.NumberOfToleranceCompartments(), 1u);
            const varnel60::Ann3DFCFToleranceCompartment* c = f.fcf.GetToleranceCompartment(0);
            const char* expected = toolkit ? row.toolkitValue : row.value;
            EXPECT_EQ(c->HasValue(), expected != nullptr);
            if (expected)
            {
                EXPECT_EQ(c->GetValue(), String(expected));
            }
            EXPECT_EQ(c->HasPrecision(), row.precision >= 0);
            if (row.precision >= 0)
            {
                EXPECT_EQ(c->GetPrecision(), row.precision);
            }
        }
}

// Sends one code through four tables of different length. Code 3 is known as a characteristic, an
// indicator type and an indicator symbol, but is already past the end of the modifiers.
TEST(FeatureControlFrames, CodeTablesWithCodesOutsideThem)
{
    struct Row
    {
        int code;
        varnel60::eAnn3DFCF characteristic;
        varnel60::eAnn3DFCFModifier modifier;
        varnel60::eAnn3DFCFIndicatorEnum type;
        varnel60::eAnn3DFCFIndicatorSymbolEnum symbol;
    };
    const Row rows[] = {
        {0, varnel60::eAnn3DFCFProfileOfALine, varnel60::eAnn3DFCFModifierLMC,
         varnel60::eAnn3DFCFIndicatorEnumIntersectionPlane, varnel60::eAnn3DFCFIndicatorSymbolEnumParallel},
        {2, varnel60::eAnn3DFCFPerpendicularity, varnel60::eAnn3DFCFModifierRFS,
         varnel60::eAnn3DFCFIndicatorEnumCollectionPlane, varnel60::eAnn3DFCFIndicatorSymbolEnumAngular},
        {3, varnel60::eAnn3DFCFPosition, varnel60::eAnn3DFCFModifierUnset,
         varnel60::eAnn3DFCFIndicatorEnumDirectionFeature, varnel60::eAnn3DFCFIndicatorSymbolEnumIncluding},
        {4, varnel60::eAnn3DFCFTotalRunout, varnel60::eAnn3DFCFModifierUnset, varnel60::eAnn3DFCFIndicatorEnumUnset,
         varnel60::eAnn3DFCFIndicatorSymbolEnumUnset},
        {13, varnel60::eAnn3DFCFStraightness, {}, {}, {}},
        {14, varnel60::eAnn3DFCFAxisIntersection, {}, {}, {}},
        {15, varnel60::eAnn3DFCFUnset, {}, {}, {}},
        {-1, varnel60::eAnn3DFCFUnset, {}, {}, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.code);
        // The start values differ from what every row expects, so a mapping function that leaves
        // its output untouched for an unknown code would fail here.
        varnel60::eAnn3DFCF characteristic = varnel60::eAnn3DFCFFlatness;
        varnel60::eAnn3DFCFModifier modifier = varnel60::eAnn3DFCFModifierMMC;
        varnel60::eAnn3DFCFIndicatorEnum type = varnel60::eAnn3DFCFIndicatorEnumOrientationPlane;
        varnel60::eAnn3DFCFIndicatorSymbolEnum symbol = varnel60::eAnn3DFCFIndicatorSymbolEnumPerpendicular;
        RYNReader::MapFCFCharacteristic(row.code, characteristic);
        RYNReader::MapFCFModifier(row.code, modifier);
        RYNReader::MapFCFIndicatorType(row.code, type);
        RYNReader::MapFCFIndicatorSymbol(row.code, symbol);
        EXPECT_EQ(characteristic, row.characteristic);
        EXPECT_EQ(modifier, row.modifier);
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(symbol, row.symbol);
    }

    // From the attributes: every text but axis intersection's; a toolkit code outside the table still sets
    // Unset and blocks the attribute.
    const struct
    {
        bool toolkit;
        int code;
        const char* text;
        // Whether the field counts as set. Toolkit code 99 sets it to the unset value, while the
        // attribute text "axisIntersection" does not set it at all.
        bool set;
        varnel60::eAnn3DFCF expected;
    } frames[] = {
        {false, 0, "flatness", true, varnel60::eAnn3DFCFFlatness},
        {false, 0, "axisIntersection", false, {}},
        {true, 14, "flatness", true, varnel60::eAnn3DFCFAxisIntersection},
        {true, 99, "flatness", true, varnel60::eAnn3DFCFUnset},
    };
    for (const auto& row : frames)
    {
        SCOPED_TRACE(row.text);
        Frames f;
        RynkPMIFeatureControlFrame* e = f.make({{"Characteristic", row.text}});
        if (row.toolkit)
            e->setCharacteristic(row.code);
        f.convert(e);
        EXPECT_EQ(f.fcf.HasCharacteristic(), row.set);
        EXPECT_EQ(f.fcf.GetCharacteristic(), row.expected);
    }
}

// Fills a frame through the toolkit with two compartments, an indicator and datums that mostly
// name symbol 30. It then checks which zero codes count as values, which are ignored, and that
// equal references meet in one symbol object.
TEST(FeatureControlFrames, ToolkitFrameWithCompartmentsIndicatorsAndSharedDatumSymbols)
{
    Frames f;
    RynkPMIFeatureControlFrame* e = f.make({{"Direction", "0,0,1"}});
    e->setStandard(1);
    const double x[3] = {1, 0, 0};
    e->setDirection(x);
    // A zero here means no value, so the flag must stay unset. The leading zero below is
    // different: its zero arrives on the display as false.
    e->setAllAround(0);
    e->setProfileValue(0.2);
    e->setLeadingZero(0);
    e->setAngleFormat(1);
    e->setFCFTextUnderline(0);
    // Datum references made here share type 2 and a cleared projection flag. The id alone picks
    // the symbol: 30 leads to the key "P7_2_30", 31 to another one.
    auto datum = [](RynkPMIFeatureControlFrameDatumReference* d, const char* label, int modifier, int id) {
        d->setLabel(RynkString(label));
        d->setModifier(modifier);
        d->setReferenceId(id);
        d->setReferenceCadType(2);
        d->setReferencePath(RynkString(""));
        d->setProjected(0);
    };
    Compartment* first = e->addToleranceCompartment();
    first->setValue(RynkString("0,05"));
    // The text "0,05" alone would give a precision of 2, so the expected 3 shows which source is
    // used.
    first->setPrecision(3);
    first->setModifier(1);
    first->setZoneShape(0);
    first->setProjected(1);
    first->setProjectedValue(RynkString("12"));
    first->setStatistical(1);
    first->setUnequal(0);
    // Zero is a real code here: it comes out as the circled U, and 1 in the second compartment as
    // UZ.
    first->setUnequalDisplay(0);
    datum(first->addPrimaryDatum(), "A", 1, 30);
    // Modifier 5 lies outside the table and must become the unset modifier, without the datum
    // being lost.
    datum(first->addSecondaryDatum(), "B", 5, 31);
    first->addTertiaryExtendedText();
    RynkPMIFeatureControlFrameIndicator* before = first->addBeforeIndicator();
    before->setType(1);
    // Symbol code 7 is unknown and ends unset, while type 1 on the same indicator is still
    // translated to the orientation plane.
    before->setSymbol(7);
    // The third use of id 30 so far comes from the frame's own primary group further down; this
    // one sits in an indicator, so sharing has to work across all these places.
    datum(before->addDatumGroup()->addDatum(), "A", 0, 30);
    Compartment* second = e->addToleranceCompartment();
    // The comma is replaced and the modifier cut off, giving "0.1". No precision is stored here,
    // so it is taken from the text and becomes 1.
    second->setValue(RynkString("0,1<M>"));
    second->setProjected(0);
    second->setTangentPlane(0);
    second->setUnequalDisplay(1);
    RynkPMIFeatureControlFrameDatumGroup* primary = e->addPrimary();
    datum(primary->addDatum(), "A", 2, 30);
    // The first text gets no position and must stay without one. The second has code 1, which is
    // expected as above.
    e->addFCFText();
    e->addFCFText()->setPosition(1);

    EXPECT_TRUE(f.convert(e).Ok());
    EXPECT_EQ(f.fcf.GetStandard(), RYNReader::MapDimensionStandard(1));
    varnel_api::Vector direction;
    f.fcf.GetDirection(direction);
    EXPECT_EQ(direction, varnel_api::Vector(0, 0, 1)); // the attribute's wins
    EXPECT_FALSE(f.fcf.HasAllAround());
    EXPECT_DOUBLE_EQ(f.fcf.GetProfileValue(), 0.2);
    EXPECT_FALSE(f.fcf.HasProfileValue2());
    EXPECT_FALSE(f.display.GetLeadingZero());
    EXPECT_EQ(f.display.GetAngleFormat(), varnel60::eAnn3DAngleFormatSeconds);
    EXPECT_FALSE(f.display.HasFcfTextUnderline());
    ASSERT_EQ(f.fcf.NumberOfFCFTexts(), 2u);
    EXPECT_FALSE(f.fcf.GetFCFText(0)->HasPosition());
    EXPECT_EQ(f.fcf.GetFCFText(1)->GetPosition(), varnel60::eAnn3DDimensionTextPositionAbove);

    ASSERT_EQ(f.fcf.NumberOfToleranceCompartments(), 2u);
    const varnel60::Ann3DFCFToleranceCompartment* c = f.fcf.GetToleranceCompartment(0);
    EXPECT_EQ(c->GetValue(), String("0.05"));
    EXPECT_EQ(c->GetPrecision(), 3); // the stored precision wins
    EXPECT_EQ(c->GetModifier(), varnel60::eAnn3DFCFModifierMMC);
    EXPECT_EQ(c->GetZoneShape(), varnel60::eAnn3DFCFZoneShapeDiameter);
    EXPECT_TRUE(c->GetProjected());
    EXPECT_EQ(c->GetProjectedValue(), String("12"));
    EXPECT_TRUE(c->HasStatistical());
    EXPECT_EQ(c->GetUnequalDisplay(), varnel60::eAnn3DFCFUnequalDisplayEnumCircleU);
    ASSERT_NE(c->GetPrimary(), nullptr);
    ASSERT_NE(c->GetSecondary(), nullptr);
    ASSERT_NE(c->GetTertiary(), nullptr); // made for its extended text alone
    EXPECT_NE(c->GetTertiary()->GetExtendedText(), nullptr);
    const varnel60::Ann3DFCFDatumReference* a = c->GetPrimary()->GetDatum(0);
    EXPECT_EQ(a->GetLabel(), String("A"));
    EXPECT_EQ(a->GetModifier(), varnel60::eAnn3DFCFModifierMMC);
    EXPECT_FALSE(a->HasProjected()); // a zero flag inside a compartment leaves it alone
    EXPECT_EQ(c->GetSecondary()->GetDatum(0)->GetModifier(), varnel60::eAnn3DFCFModifierUnset);
    ASSERT_EQ(c->NumberOfBeforeIndicators(), 1u);
    const varnel60::Ann3DFCFIndicator* indicator = c->GetBeforeIndicator(0);
    EXPECT_EQ(indicator->GetType(), varnel60::eAnn3DFCFIndicatorEnumOrientationPlane);
    EXPECT_TRUE(indicator->GetSymbol().IsUnset());
    ASSERT_NE(indicator->GetDatumGroup(), nullptr);
    const varnel60::Ann3DFCFToleranceCompartment* c2 = f.fcf.GetToleranceCompartment(1);
    EXPECT_EQ(c2->GetValue(), String("0.1"));
    EXPECT_EQ(c2->GetPrecision(), 1);
    EXPECT_FALSE(c2->HasProjected());
    EXPECT_FALSE(c2->HasTangentPlane());
    EXPECT_EQ(c2->GetUnequalDisplay(), varnel60::eAnn3DFCFUnequalDisplayEnumUZ);

    // Every reference to symbol 30 reaches one object, made ahead and owned; the frame's own datum keeps a
    // zero projection flag.
    ASSERT_NE(f.fcf.GetPrimary(), nullptr);
    const varnel60::Ann3DFCFDatumReference* own = f.fcf.GetPrimary()->GetDatum(0);
    EXPECT_TRUE(own->HasProjected());
    EXPECT_FALSE(own->GetProjected());
    EXPECT_EQ(own->GetModifier(), varnel60::eAnn3DFCFModifierRFS);
    // Taken from the first compartment's primary datum and used as the yardstick for the frame's
    // own datum, the indicator's datum, the map entry and the later meeting.
    varnel_api::Object* symbol = a->ResolveDatumRef();
    ASSERT_NE(symbol, nullptr);
    EXPECT_NE(dynamic_cast<varnel60::DatumFeatureSymbol*>(symbol), nullptr);
    EXPECT_EQ(own->ResolveDatumRef(), symbol);
    EXPECT_EQ(indicator->GetDatumGroup()->GetDatum(0)->ResolveDatumRef(), symbol);
    EXPECT_NE(symbol->GetOwner(), nullptr);
    ASSERT_NE(f.reader.Annotations3DByKey.Find(String("P7_2_30")), nullptr);
    EXPECT_EQ(*f.reader.Annotations3DByKey.Find(String("P7_2_30")), symbol);
    EXPECT_NE(c->GetSecondary()->GetDatum(0)->ResolveDatumRef(), symbol);
    // Four datum references with two different ids leave two map entries, one for symbol 30 and
    // one for symbol 31.
    EXPECT_EQ(f.reader.Annotations3DByKey.Count(), 2u);

    // Met later, the symbol fills that object.
    auto* entity = f.PartReader::make<RynkPMIDatumFeatureSymbol>(104);
    std::unique_ptr<varnel_api::Object> display;
    // meet has to return the object already registered under the key, so the references resolved
    // above stay valid.
    EXPECT_EQ(f.meet(entity, "P7_2_30", display), symbol);
}

// No toolkit value is set, so what the frame holds comes from the named texts. Good and unreadable
// texts are mixed, and an unreadable one must leave its own field unset without affecting its
// neighbours.
TEST(FeatureControlFrames, FrameFilledFromTheAttributesAlone)
{
    Frames f;
    // Two numberings are in use. "TolComp1_" and "ToleranceCompartment_2_Display" count from one,
    // while "ToleranceCompartment[0]." counts from zero, so index 0 and number 1 mean the same
    // compartment.
    RynkPMIFeatureControlFrame* e = f.make({
        {"Characteristic", "position"},
        {"Direction", "0 0 1"}, // blanks: no direction
        {"AllAround", "1"},
        {"MaxBonus", "true"},
        {"MaxBonusValue", "plenty"},
        {"ProfileType", "unilateralInside"},
        {"ProfileValue", "0.2"},
        {"ProfileValue2", "0.1"},
        {"NumToleranceCompartments", "2"},
        {"TolComp1_Value", "0,1<M>"},
        {"TolComp1_Modifier", "MMC"},
        {"TolComp1_ZoneShape", "square"},
        {"TolComp1_Projected", "true"},
        {"TolComp1_ProjectionVector", "0,0,1"},
        {"TolComp1_NumPrimaryDatums", "1"},
        {"TolComp1_PrimaryDatum1_Label", "A"},
        {"TolComp1_PrimaryDatum1_Modifier", "LMC"},
        {"ToleranceCompartment[0].Statistical", "no"},
        {"TolComp2_Value", "0"},
        {"TolComp2_ZoneShape", "sphericalDiameter"},
        {"TolComp2_TangentPlane", "1"},
        {"TolComp2_Precision", "4"},
        {"TolComp2_NumSecondaryDatums", "2"},
        {"TolComp2_SecondaryDatum1_Label", "B"},
        {"ToleranceCompartment[1].FreeState", "false"},
        {"ToleranceCompartment_2_Display", "<>0.1"},
        {"NumTextItems", "2"},
        {"TextItem_2_Symbol", "(phi)"},
    });
    // Converted without a display, which must be accepted and still report success.
    EXPECT_TRUE(f.convert(e, false).Ok());
    EXPECT_EQ(f.fcf.GetCharacteristic(), varnel60::eAnn3DFCFPosition);
    EXPECT_FALSE(f.fcf.HasDirection());
    EXPECT_TRUE(f.fcf.GetAllAround());
    EXPECT_TRUE(f.fcf.GetMaxBonus());
    // "plenty" is no number, so the value is missing while the bonus flag itself stays true.
    EXPECT_FALSE(f.fcf.HasMaxBonusValue());
    EXPECT_EQ(f.fcf.GetProfileType(), varnel60::eAnn3DFCFProfileTypeUnilateralInside);
    EXPECT_DOUBLE_EQ(f.fcf.GetProfileValue(), 0.2);
    // "ProfileValue" takes precedence: once it is given, "ProfileValue2" is not used, even though
    // its text is a good number.
    EXPECT_FALSE(f.fcf.HasProfileValue2());

    ASSERT_EQ(f.fcf.NumberOfToleranceCompartments(), 2u);
    const varnel60::Ann3DFCFToleranceCompartment* c = f.fcf.GetToleranceCompartment(0);
    EXPECT_EQ(c->GetValue(), String("0.1"));
    EXPECT_EQ(c->GetModifier(), varnel60::eAnn3DFCFModifierMMC);
    // "square" names no known zone shape and sets nothing, unlike "sphericalDiameter" in the
    // second compartment.
    EXPECT_FALSE(c->HasZoneShape());
    EXPECT_TRUE(c->GetProjected());
    EXPECT_TRUE(c->HasProjectionVector());
    // The text is "no", yet the flag counts as set, because for this form of name the presence of
    // the attribute decides.
    EXPECT_TRUE(c->HasStatistical());
    // Free state was given for index 1 alone and must not spill over into the first compartment;
    // the statistical flag is checked the other way round below.
    EXPECT_FALSE(c->HasFreeState());
    ASSERT_NE(c->GetPrimary(), nullptr);
    ASSERT_EQ(c->GetPrimary()->NumberOfDatums(), 1u);
    EXPECT_EQ(c->GetPrimary()->GetDatum(0)->GetLabel(), String("A"));
    EXPECT_EQ(c->GetPrimary()->GetDatum(0)->GetModifier(), varnel60::eAnn3DFCFModifierLMC);
    const varnel60::Ann3DFCFToleranceCompartment* c2 = f.fcf.GetToleranceCompartment(1);
    EXPECT_EQ(c2->GetValue(), String("0"));
    EXPECT_EQ(c2->GetPrecision(), 4);
    EXPECT_EQ(c2->GetZoneShape(), varnel60::eAnn3DFCFZoneShapeSphericalDiameter);
    EXPECT_TRUE(c2->GetTangentPlane());
    EXPECT_FALSE(c2->HasStatistical());
    EXPECT_TRUE(c2->HasFreeState()); // presence alone counts
    ASSERT_NE(c2->GetSecondary(), nullptr);
    // The stated count decides: two datums are made although just the first has a label, and the
    // second stays empty.
    ASSERT_EQ(c2->GetSecondary()->NumberOfDatums(), 2u);
    EXPECT_EQ(c2->GetSecondary()->GetDatum(0)->GetLabel(), String("B"));
    EXPECT_FALSE(c2->GetSecondary()->GetDatum(1)->HasLabel());

    // The display text has no field of its own on the compartment. It is kept on the frame as user
    // data, named after the compartment's number and typed "DisplayLiteral".
    ASSERT_EQ(f.fcf.NumberOfAttributes(), 1u);
    auto* literal = varnel60::UserData::Cast(f.fcf.GetAttribute(0));
    ASSERT_NE(literal, nullptr);
    EXPECT_EQ(literal->GetName(), String("ToleranceCompartment_2"));
    EXPECT_EQ(literal->GetType(), String("DisplayLiteral"));
    ASSERT_EQ(literal->NumberOfUserValues(), 1u);
    EXPECT_EQ(literal->GetUserValue(0)->GetValue(), String("<>0.1"));

    ASSERT_NE(f.fcf.GetText(), nullptr);
    // Two items are made because the count says so. Number 1 has no attributes and stays without
    // content, so number 2 keeps its position.
    ASSERT_EQ(f.fcf.GetText()->NumberOfItems(), 2u);
    EXPECT_FALSE(f.fcf.GetText()->GetItem(0)->HasContent());
    // Compared with the result of the reader's own name mapping, so the check holds whatever name
    // that mapping gives.
    EXPECT_EQ(Attribute(*f.fcf.GetText()->GetItem(1), "symbol"), RYNReader::MapTextSymbolName(String("(phi)")));
}

// Covers infinity, its negative, not-a-number and 1e999, which is too large for a double. They
// must be treated as missing, both as a single profile value and as the numbered pair.
TEST(FeatureControlFrames, ProfileAndBonusValuesThatAreNotFiniteSetNothing)
{
    for (const char* text : {"inf", "-infinity", "nan", "1e999"})
    {
        SCOPED_TRACE(text);
        // A new frame for each form of name, so that a value set by one conversion cannot hide a
        // fault in the next.
        Frames one;
        one.convert(one.make({{"ProfileValue", text}}));
        EXPECT_FALSE(one.fcf.HasProfileValue());
        Frames two;
        two.convert(two.make({{"ProfileValue1", text}, {"ProfileValue2", text}}));
        EXPECT_FALSE(two.fcf.HasProfileValue());
        EXPECT_FALSE(two.fcf.HasProfileValue2());
        Frames bonus;
        bonus.convert(bonus.make({{"MaxBonus", "1"}, {"MaxBonusValue", text}}));
        // Dropping the bad value must not drop the flag that came with it.
        EXPECT_TRUE(bonus.fcf.GetMaxBonus());
        EXPECT_FALSE(bonus.fcf.HasMaxBonusValue());
    }
}

// Gives counts that are huge, negative or too large for a 32-bit integer. The loops that make
// compartments and datums must stay bounded by the number of attributes instead of trusting the
// stated count.
TEST(FeatureControlFrames, BadAttributeTextsSetNothingAndSizeNoLoop)
{
    Frames f;
    RynkPMIFeatureControlFrame* e = f.make({{"MaxBonus", "1"},
                                            {"MaxBonusValue", "0.5"},
                                            {"ProfileValue1", "x"},
                                            {"ProfileValue2", "0.1"},
                                            {"NumToleranceCompartments", "2000000000"},
                                            {"NumTextItems", "-3"},
                                            {"TolComp1_Precision", "many"},
                                            {"TolComp1_NumTertiaryDatums", "99999999999"}});
    e->setMaxBonus(0); // a stored zero flag: the attributes are not read
    f.convert(e);
    // No more than there are attributes.
    const std::size_t limit = f.map(e).Count();
    EXPECT_FALSE(f.fcf.HasMaxBonus());
    // "ProfileValue1" is unreadable and sets nothing, but its partner "ProfileValue2" is read on
    // its own and still gives 0.1.
    EXPECT_FALSE(f.fcf.HasProfileValue());
    EXPECT_DOUBLE_EQ(f.fcf.GetProfileValue2(), 0.1);
    // Two thousand million compartments were asked for. The limit is the size of the attribute
    // map, so the result stays small.
    EXPECT_LE(f.fcf.NumberOfToleranceCompartments(), limit);
    // A count of -3 must make no text at all, not even an empty one.
    EXPECT_FALSE(f.fcf.HasText());
    // The bound must not cut the count to zero: the first compartment is needed for the checks on
    // its precision and its tertiary datums.
    ASSERT_GE(f.fcf.NumberOfToleranceCompartments(), 1u);
    EXPECT_FALSE(f.fcf.GetToleranceCompartment(0)->HasPrecision());
    ASSERT_NE(f.fcf.GetToleranceCompartment(0)->GetTertiary(), nullptr);
    EXPECT_LE(f.fcf.GetToleranceCompartment(0)->GetTertiary()->NumberOfDatums(), limit);

    // The counterpart to the stored zero flag above: the same two bonus attributes on a frame
    // without that flag are read, and the value 0.5 arrives.
    Frames g;
    RynkPMIFeatureControlFrame* bonus = g.make({{"MaxBonus", "1"}, {"MaxBonusValue", "0.5"}});
    g.convert(bonus);
    EXPECT_DOUBLE_EQ(g.fcf.GetMaxBonusValue(), 0.5);
}
