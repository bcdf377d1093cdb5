// Datum feature symbols, datum targets and objects made ahead for entities met later.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "../support/PMIReaderFixture.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"

using namespace rynadapter;
using pmi_reader_test::Reader;
using varnel_api::String;

namespace
{
using pmi_reader_test::Attributes;
using Converted = pmi_reader_test::PartReader;
} // namespace

// Two symbols refer to one target by the same key. The first conversion has to make the target and
// register it, the second has to find it again, and the later target entity has to fill that same
// object instead of making another.
TEST(Datums, TargetsNamedBySymbolsAreSharedMadeAheadAndFilledLater)
{
    Converted c;
    auto* first = c.make<RynkPMIDatumFeatureSymbol>(104);
    auto* second = c.make<RynkPMIDatumFeatureSymbol>(104);
    for (auto* s : {first, second})
    {
        // The key for this reference is "P7_2_3": the second argument, then the first, after the
        // prefix. The two calls below it must add neither a reference nor a map entry, so three
        // calls give a count of one.
        s->addDatumTargetReference(3, 2, RynkString(""), 0);
        s->addDatumTargetReference(-1, 2, RynkString(""), 0);    // no id: nothing
        s->addDatumTargetReference(4, 2, RynkString("nosuch"), 0); // no node: nothing
    }
    // Declared after c and so destroyed before it, while the document they were constructed with
    // still exists.
    varnel60::DatumFeatureSymbol a(c.document.get()), b(c.document.get());
    GenericAttributeMap none;
    c.reader.ConvertDatumFeatureSymbol(first, none, &a, nullptr);
    c.reader.ConvertDatumFeatureSymbol(second, none, &b, nullptr);
    ASSERT_EQ(a.NumberOfDatumTargetRefs(), 1u);
    ASSERT_EQ(b.NumberOfDatumTargetRefs(), 1u);
    // The dynamic_cast gives null for another kind of object, so the assertion below checks the
    // kind as well as the presence.
    auto* target = dynamic_cast<varnel60::DatumTarget*>(varnel_api::HandleObject(a.GetDatumTargetRef(0)));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(b.GetDatumTargetRef(0), a.GetDatumTargetRef(0));
    EXPECT_EQ(c.reader.Annotations3DByKey.Count(), 1u);
    ASSERT_NE(c.reader.Annotations3DByKey.Find(String("P7_2_3")), nullptr);
    // The document owns it even should the target never be converted.
    EXPECT_NE(target->GetOwner(), nullptr);

    // Met later, the target entity fills the object made ahead.
    auto* entity = c.make<RynkPMIDatumTarget>(105);
    entity->setLabel(RynkString("A1"));
    std::unique_ptr<varnel_api::Object> display;
    // meet looks up the key and hands back the registered annotation. The display comes back
    // separately, owned by the unique_ptr.
    varnel60::Annotation3D* annotation = c.meet(entity, "P7_2_3", display);
    EXPECT_EQ(annotation, target);
    c.reader.ConvertDatumTarget(entity, none, target, dynamic_cast<varnel60::DatumTargetDisplay*>(display.get()));
    EXPECT_EQ(target->GetLabel(), String("A1"));

    // A key that holds another kind is no datum target.
    c.reader.Annotations3DByKey.Add(String("P7_2_9"), new varnel60::Note(c.document.get()));
    // Id 9 leads to "P7_2_9", which now holds a Note. The reference must be dropped, not bound to
    // an object of the wrong class.
    auto* third = c.make<RynkPMIDatumFeatureSymbol>(104);
    third->addDatumTargetReference(9, 2, RynkString(""), 0);
    varnel60::DatumFeatureSymbol d(c.document.get());
    c.reader.ConvertDatumFeatureSymbol(third, none, &d, nullptr);
    EXPECT_EQ(d.NumberOfDatumTargetRefs(), 0u);
}

// Runs the same conversion with toolkit values set and with attributes alone. Where both give a
// label the toolkit's wins: row one expects "T" although the attribute says "M".
TEST(Datums, SymbolValuesFromTheToolkitThenTheAttributes)
{
    const struct
    {
        bool toolkit;
        Attributes attributes;
        const char* label;
        // Whether the field is set, not its value. The text "true" sets it, while "1" in the last
        // row leaves it unset.
        bool individually;
        const char* standard;
    } rows[] = {
        {true, {{"Label", "M"}, {"IndividuallyApplied", "true"}}, "T", true, "Unset"},
        {false, {{"Label", "M"}, {"IndividuallyApplied", "true"}, {"Standard", "unset"}}, "M", true, "Unset"},
        {false, {{"IndividuallyApplied", "1"}, {"Standard", "nosuch"}}, "", false, "Unset"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.label);
        Converted c;
        auto* s = c.make<RynkPMIDatumFeatureSymbol>(104, row.attributes);
        if (row.toolkit)
        {
            s->setLabel(RynkString("T"));
            s->setIndividuallyApplied(0);
            s->setDatumOnLeader(2);
            // A code outside the standards has to end as "Unset", the same result as the unknown
            // attribute text "nosuch".
            s->setStandard(-5);
            s->addDatumFeatureSymbolText()->setPosition(1);
        }
        GenericAttributeMap map = c.map(s);
        varnel60::DatumFeatureSymbol symbol(c.document.get());
        varnel60::DatumFeatureSymbolDisplay display(c.document.get());
        c.reader.ConvertDatumFeatureSymbol(s, map, &symbol, &display);
        EXPECT_EQ(symbol.GetLabel(), String(row.label));
        EXPECT_EQ(symbol.HasIndividuallyApplied(), row.individually);
        EXPECT_EQ(symbol.GetStandard().GetName(), String(row.standard));
        EXPECT_EQ(display.HasDatumOnLeader(), row.toolkit);
        EXPECT_EQ(symbol.GetDatumFeatureSymbolTexts().Count(), row.toolkit ? 1u : 0u);
    }
}

// Toolkit lengths and attribute texts are both read as millimetres and stored in metres, so 10
// becomes 0.01 and "10.50" becomes 0.0105. Texts that are no finite number leave the field unset.
TEST(Datums, TargetValuesInMetresWithTheirFallbacks)
{
    const struct
    {
        const char* name;
        double diameter; // < 0: toolkit has none
        // A toolkit type blocks the attribute even when its code is unknown: code 9 gives "Unset"
        // although "Type" says "Line".
        int type;        // < 0: toolkit has none
        Attributes attributes;
        double diameterSet; // < 0: unset
        // With no type from either source, a target that got a diameter becomes "Circular", and
        // one without a diameter stays "Unset".
        const char* typeName;
        // Counted from the decimals of the diameter: "10.50" gives 2, 12.5 gives 1 and 10 gives
        // none. An unreadable "Precision" attribute stops the count, so "0.250" with "x" stays
        // unset.
        int precision; // < 0: unset
        // Without a "Point1" attribute the point comes from the leader's terminator. The
        // unreadable "1;2;3" still blocks that fallback, which leaves no point.
        bool point1;
    } rows[] = {
        {"toolkit 10", 10, 4, {{"Type", "Line"}}, 0.01, "Point", -1, true},
        {"attribute 10.50", -1, -1, {{"Diameter", "10.50"}}, 0.0105, "Circular", 2, true},
        {"toolkit 12.5", 12.5, 9, {{"Type", "Line"}, {"Point1", "1;2;3"}}, 0.0125, "Unset", 1, false},
        {"unreadable", -1, -1, {{"Diameter", "ten"}, {"Precision", "x"}, {"Length", "5mm"}}, -1, "Unset", -1, true},
        {"not finite", -1, -1, {{"Diameter", "inf"}, {"Length", "nan"}}, -1, "Unset", -1, true},
        {"precision", -1, -1, {{"Diameter", "0.250"}, {"Precision", "x"}, {"Width", "2"}}, 0.00025, "Circular", -1,
         true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Converted c;
        auto* t = c.make<RynkPMIDatumTarget>(105, row.attributes);
        if (row.diameter >= 0)
            t->setDiameter(row.diameter);
        if (row.type >= 0)
            t->setType(row.type);
        // One millimetre along x, seen again below as 0.001 in the target's first point.
        const double terminator[3] = {1, 0, 0};
        t->addLeader()->setTerminator(terminator);
        t->setMovable(0);
        t->setTextStubLength(4);
        t->setMovableModifierAngle(30);
        t->setTerminator(3);
        GenericAttributeMap map = c.map(t);
        varnel60::DatumTarget target(c.document.get());
        varnel60::DatumTargetDisplay display(c.document.get());
        c.reader.ConvertDatumTarget(t, map, &target, &display);
        EXPECT_EQ(target.HasDiameter(), row.diameterSet >= 0);
        if (row.diameterSet >= 0)
        {
            EXPECT_DOUBLE_EQ(target.GetDiameter(), row.diameterSet);
        }
        EXPECT_EQ(target.GetType().GetName(), String(row.typeName));
        EXPECT_EQ(display.HasPrecision(), row.precision >= 0);
        if (row.precision >= 0)
        {
            EXPECT_EQ(display.GetPrecision(), row.precision);
        }
        EXPECT_EQ(target.HasPoint1(), row.point1);
        if (row.point1)
        {
            EXPECT_DOUBLE_EQ(target.GetPoint1().X(), 0.001);
        }
        EXPECT_FALSE(target.HasLength());
        EXPECT_FALSE(target.HasMovable());
        // The stub length and the modifier angle are passed on unscaled, unlike the diameter and
        // the point.
        EXPECT_DOUBLE_EQ(target.GetTextStubLength(), 4);
        EXPECT_DOUBLE_EQ(target.GetMovableModifierAngle(), 30);
        // Terminator code 3 has no counterpart: the field counts as set, yet its value is the
        // unset one.
        EXPECT_TRUE(display.HasTerminator());
        EXPECT_TRUE(display.GetTerminator().IsUnset());
        EXPECT_EQ(display.GetUnits(), varnel60::ePreferredPartUnitsTypeMillimetres);
    }
}
