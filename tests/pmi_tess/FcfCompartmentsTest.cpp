/*
 * Checks what a feature control frame draws in its compartments: tolerance parts, datum groups and
 * characteristic symbols, along with the small parsers for markup and plain numbers. A test fills
 * a frame and its display through FcfFixture, strokes one compartment into empty arrays, then
 * builds the expected strokes step by step in a ReferenceDrawing and compares the two. The order
 * and spacing of the parts depend on static draw settings that outlive a single frame object.
 * FcfFixture therefore restores them when it goes out of scope.
 */
#include <functional>

#include <gtest/gtest.h>

#include "pmi_tess/PMITessFcfFrame.h"
#include "pmi_tess/ReferenceDrawing.h"

namespace rynadapter::test
{
namespace
{
using namespace varnel60;
using varnel_api::String;

// A feature control frame and its display in a document, text height 1; the draw settings are put back.
struct FcfFixture
{
    FcfFixture()
    {
        fcf = new FeatureControlFrame();
        doc.AddAnnotation3D(fcf);
        display = new FeatureControlFrameDisplay();
        doc.AddAnn3DDisplay(display);
        display->SetTextHeight(1.0);
    }
    // The draw version and the spacing flag are static, so a value left over would change the
    // tests that run later in the same process. Doing this in the destructor also covers a test
    // that a failed ASSERT leaves early.
    ~FcfFixture()
    {
        PMITessFcfFrame::SetDrawVersion(1);
        PMITessFcfFrame::SetRemoveAdditionalSpacing(0);
    }
    // Hands the group back so that a caller can go on to one of its datums in the same expression.
    Ann3DFCFDatumGroup* Group(Ann3DFCFDatumGroup* group, std::initializer_list<const char*> labels)
    {
        for (const char* label : labels)
            group->AddDatum()->SetLabel(String(label));
        return group;
    }

    Document doc;
    FeatureControlFrame* fcf;
    FeatureControlFrameDisplay* display;
};

TEST(FcfCompartments, AToleranceCompartmentDrawsItsPartsInTheOrderOfTheDrawVersion)
{
    // The compartment is stroked from -1 with a height of 2. Text of height 1 centred in it starts
    // at -1 + (2 - 1) / 2 = -0.5.
    const float y = -0.5f;
    Ann3DTextItem dia, rest;
    // The two items that the value "<dia>0.2" should be split into: a symbol, then plain text.
    dia.SetSymbol(String("dia"));
    rest.SetContent(String("0.2"));
    const PMITessFrame::TextItems markup{&dia, &rest};
    using Setup = std::function<void(Ann3DFCFToleranceCompartment&, FeatureControlFrameDisplay&)>;
    using Expect = std::function<void(ReferenceDrawing&)>;
    // Both flags have to be on for a number to show its full form. With them off, "0.10" is drawn
    // as ".1" even at precision 3.
    auto zeros = [](FeatureControlFrameDisplay& d)
    {
        d.SetLeadingZero(true);
        d.SetTrailingZero(true);
    };
    const struct
    {
        const char* name;
        int version;
        int tight;
        Setup setup;
        Expect expect;
    } cases[] = {
        {"markup keeps only its items", 1, 0,
         [](auto& c, auto&)
         {
             // A value holding markup takes over the whole compartment. The zone shape, modifier,
             // suffix, precision and basis value are set here to show that none of them is drawn.
             c.SetValue(String("<dia>0.2"));
             c.SetZoneShape(eAnn3DFCFZoneShapeDiameter);
             c.SetModifier(eAnn3DFCFModifierMMC);
             c.SetSuffix(String("S"));
             c.SetPrecision(3);
             c.SetUnitBasisValue(String("25"));
         },
         [&](ReferenceDrawing& r)
         {
             int lines = 0;
             float widest = 0;
             r.frame.StrokeTextItems(markup, &r.pen, 1, 1, &lines, &widest, r.breaks, r.points, y, 1, nullptr,
                                     nullptr);
         }},
        {"plain number formatted", 1, 0,
         [&](auto& c, auto& d)
         {
             c.SetValue(String("0.1"));
             c.SetPrecision(3);
             zeros(d);
         },
         [&](ReferenceDrawing& r) { r.Text(u"0.100", y); }},
        {"the zero flags off", 1, 0,
         [](auto& c, auto&)
         {
             c.SetValue(String("0.10"));
             c.SetPrecision(3);
         },
         [&](ReferenceDrawing& r) { r.Text(u".1", y); }},
        {"not a plain number", 1, 0,
         [&](auto& c, auto& d)
         {
             c.SetValue(String("0.1A"));
             c.SetPrecision(3);
             zeros(d);
         },
         [&](ReferenceDrawing& r) { r.Text(u"0.1A", y); }},
        {"two points are no plain number", 1, 0,
         [&](auto& c, auto& d)
         {
             // Digits and points alone are not enough: a second point makes it text, so precision
             // 1 leaves it as it stands.
             c.SetValue(String("1.2.3"));
             c.SetPrecision(1);
             zeros(d);
         },
         [&](ReferenceDrawing& r) { r.Text(u"1.2.3", y); }},
        {"spherical diameter", 1, 0,
         [](auto& c, auto&)
         {
             // The sphere shows as glyph 51, the letter S since 83 - 32 = 51, in front of the
             // diameter sign, glyph 92. The number follows without a step.
             c.SetValue(String("0.2"));
             c.SetZoneShape(eAnn3DFCFZoneShapeSphericalDiameter);
         },
         [&](ReferenceDrawing& r) { r.Glyph(51, 1, y).Glyph(92, 1, y).Text(u"0.2", y); }},
        {"square zone and prefix", 1, 0,
         [](auto& c, auto&)
         {
             // The square shape adds no stroke of its own, so what is left to see is the prefix, a
             // step of 1 and the number.
             c.SetPrefix(String("2X"));
             c.SetValue(String("0.2"));
             c.SetZoneShape(eAnn3DFCFZoneShapeSquare);
         },
         [&](ReferenceDrawing& r) { r.Text(u"2X", y).Step(1).Text(u"0.2", y); }},
        {"version 1: modifier, then unequal zone", 1, 0,
         [](auto& c, auto&)
         {
             c.SetValue(String("0.2"));
             c.SetModifier(eAnn3DFCFModifierMMC);
             c.SetUnequal(true);
             c.SetUnequalValue(String("0.1"));
             c.SetSuffix(String("S"));
         },
         [&](ReferenceDrawing& r)
         {
             // Circled letters are given as code less 32: 45 is M for the modifier and 53 is U for
             // the unequal zone. Here M comes before U and its value, the suffix comes last, and a
             // step of 1 follows it.
             r.Text(u"0.2", y).Step(0.5f).Circled(45, y).Step(1).Circled(53, y).Step(0.5f).Text(u"0.1", y);
             r.Step(0.5f).Text(u"S", y).Step(1);
         }},
        {"version 2: unequal zone, then modifier and suffix", 2, 0,
         [](auto& c, auto&)
         {
             c.SetValue(String("0.2"));
             c.SetModifier(eAnn3DFCFModifierMMC);
             c.SetUnequal(true);
             c.SetUnequalValue(String("0.1"));
             c.SetSuffix(String("S"));
         },
         [&](ReferenceDrawing& r)
         {
             // With the same input as the case before, U and its value now come ahead of M. The
             // suffix follows M directly, and there is no step after it.
             r.Text(u"0.2", y).Step(1).Circled(53, y).Step(0.5f).Text(u"0.1", y).Step(0.5f).Circled(45, y);
             r.Text(u"S", y);
         }},
        {"without the extra spacing", 1, 1,
         [](auto& c, auto&)
         {
             // The steps around the prefix and after the suffix fall away, and the circle follows
             // the number with 0.15 in place of a half step. The half step before the suffix
             // stays.
             c.SetPrefix(String("2X"));
             c.SetValue(String("0.2"));
             c.SetModifier(eAnn3DFCFModifierLMC);
             c.SetSuffix(String("S"));
         },
         [&](ReferenceDrawing& r)
         { r.Text(u"2X", y).Text(u"0.2", y).Circled(44, y, 0.15f).Step(0.5f).Text(u"S", y); }},
        {"projected zone with an empty value", 1, 0,
         [&](auto& c, auto& d)
         {
             c.SetValue(String("0.2"));
             c.SetProjected(true);
             c.SetProjectedValue(String(""));
             c.SetPrecision(1);
             zeros(d);
         },
         [&](ReferenceDrawing& r) { r.Text(u"0.2", y).Step(1).Circled(48, y).Step(0.5f); }},
        {"projected zone with its height", 1, 0,
         [&](auto& c, auto& d)
         {
             // The height goes through the same formatting as the tolerance, so "5" at precision 1
             // is drawn as "5.0" behind the circled P, glyph 48.
             c.SetValue(String("0.2"));
             c.SetProjected(true);
             c.SetProjectedValue(String("5"));
             c.SetPrecision(1);
             zeros(d);
         },
         [&](ReferenceDrawing& r) { r.Text(u"0.2", y).Step(1).Circled(48, y).Step(0.5f).Text(u"5.0", y); }},
        {"version 1 refinements: statistical, free state, tangent plane", 1, 0,
         [](auto& c, auto&)
         {
             c.SetValue(String("0.2"));
             c.AddStatistical();
             c.AddFreeState();
             c.SetTangentPlane(true);
         },
         [&](ReferenceDrawing& r)
         {
             // Two half steps in a row, then the outline, which starts at p and is therefore fixed
             // before anything else moves the pen.
             r.Text(u"0.2", y).Step(0.5f).Step(0.5f);
             const float p = r.pen;
             // Seven points, the last equal to the first, give a closed six-sided outline 2.3
             // wide. The letters S and T, glyphs 51 and 52, go inside it at 0.7 of the size,
             // raised by 0.25.
             r.Line({p, y + 0.4f, p + 0.5f, y - 0.2f, p + 1.8f, y - 0.2f, p + 2.3f, y + 0.4f, p + 1.8f,
                     y + 1.0f, p + 0.5f, y + 1.0f, p, y + 0.4f});
             r.Step(0.5f).Glyph(51, 9, y + 0.25f, 0.7f).Glyph(52, 9, y + 0.25f, 0.7f);
             // Version 1 puts the circled F, glyph 38, before the circled T, glyph 52. The next
             // case shows version 2 with T first, although its free state is added before its
             // tangent plane: the version decides and not the order of the calls.
             r.Step(0.5f).Circled(38, y).Step(0.5f).Circled(52, y);
         }},
        {"version 2 refinements: tangent plane, free state", 2, 0,
         [](auto& c, auto&)
         {
             c.SetValue(String("0.2"));
             c.AddFreeState();
             c.SetTangentPlane(true);
         },
         [&](ReferenceDrawing& r) { r.Text(u"0.2", y).Step(0.5f).Circled(52, y).Step(0.5f).Circled(38, y); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so the version and spacing set below are back at their
        // defaults before the next one.
        FcfFixture f;
        Ann3DFCFToleranceCompartment* compartment = f.fcf->AddToleranceCompartment();
        c.setup(*compartment, *f.display);
        PMITessFcfFrame::SetDrawVersion(c.version);
        PMITessFcfFrame::SetRemoveAdditionalSpacing(c.tight);
        PMITessFcfFrame frame(f.fcf, f.display, nullptr, -1);
        varnel_api::Array<int> breaks{0};
        varnel_api::Array<float> points;
        float pen = 0.0f;
        frame.StrokeToleranceCompartment(compartment, &pen, -1.0f, 2.0f, 1.0f, 1.0f, breaks, points);
        ReferenceDrawing expected;
        c.expect(expected);
        ExpectSameStrokes(breaks, points, expected.breaks, expected.points);
        // A closing step leaves no stroke behind. The step of 1 after the version 1 suffix, for
        // one, can be seen in the pen alone.
        EXPECT_FLOAT_EQ(pen, expected.pen);
    }
}

TEST(FcfCompartments, UnitBasisValuesAreFormattedWhenTheyAreNumbers)
{
    const float y = -0.5f;
    // One X splits the basis into two numbers that are formatted apart. A leading diameter or
    // square sign is kept and the number after it is formatted. With two X the text is left as it
    // is, so "25X25X2" gains no decimals.
    const struct
    {
        const char16_t* basis;
        const char16_t* drawn;
    } cases[] = {
        {u"25X25", u"25.0X25.0"}, {u"\u230025", u"\u230025.0"}, {u"\u25A13", u"\u25A13.0"},
        {u"abc", u"abc"},         {u"25X25X2", u"25X25X2"},     {u"2", u"2.0"},
    };
    for (const auto& c : cases)
    {
        FcfFixture f;
        f.display->SetLeadingZero(true);
        f.display->SetTrailingZero(true);
        Ann3DFCFToleranceCompartment* compartment = f.fcf->AddToleranceCompartment();
        compartment->SetValue(String("0.1"));
        compartment->SetPrecision(1);
        compartment->SetUnitBasisValue(String(c.basis));
        PMITessFcfFrame frame(f.fcf, f.display, nullptr, -1);
        varnel_api::Array<int> breaks{0};
        varnel_api::Array<float> points;
        float pen = 0.0f;
        frame.StrokeToleranceCompartment(compartment, &pen, -1.0f, 2.0f, 1.0f, 1.0f, breaks, points);
        ReferenceDrawing expected;
        // Glyph 15 is the slash, 47 - 32, and stands between the tolerance and its basis with no
        // step on either side.
        expected.Text(u"0.1", y).Glyph(15, 1, y).Text(c.drawn, y);
        ExpectSameStrokes(breaks, points, expected.breaks, expected.points);
    }
}

TEST(FcfCompartments, DatumGroupsStandBehindASeparatorWhenSomethingStandsBeforeThem)
{
    const float y = -0.5f;
    // Without a value the first group opens the compartment, and a separator there would draw a
    // line with nothing before it.
    for (bool value : {true, false})
    {
        SCOPED_TRACE(value);
        FcfFixture f;
        Ann3DFCFToleranceCompartment* compartment = f.fcf->AddToleranceCompartment();
        if (value)
            compartment->SetValue(String("0.1"));
        f.Group(compartment->AddPrimary(), {"A", "B", "C"});
        f.Group(compartment->AddSecondary(), {"D"})->GetDatum(0)->SetModifier(eAnn3DFCFModifierMMC);
        // A datum label with a symbol in it draws the symbol only, no modifier.
        f.Group(compartment->AddTertiary(), {"<dia>E"})->GetDatum(0)->SetModifier(eAnn3DFCFModifierLMC);
        PMITessFcfFrame frame(f.fcf, f.display, nullptr, -1);
        varnel_api::Array<int> breaks{0};
        varnel_api::Array<float> points;
        float pen = 0.0f;
        frame.StrokeToleranceCompartment(compartment, &pen, -1.0f, 2.0f, 1.0f, 1.0f, breaks, points);

        ReferenceDrawing r;
        if (value)
            r.Text(u"0.1", y).Separator(2, -1);
        // Labels within one group are joined by a step of 0.2 and glyph 13, the hyphen, 45 - 32.
        // Separators stand between groups, not between the labels of one group.
        r.Text(u"A", y).Step(0.2f).Glyph(13, 1, y).Text(u"B", y).Step(0.2f).Glyph(13, 1, y).Text(u"C", y);
        r.Separator(2, -1).Text(u"D", y).Step(0.5f).Circled(45, y).Separator(2, -1);
        Ann3DTextItem dia, e;
        dia.SetSymbol(String("dia"));
        e.SetContent(String("E"));
        int lines = 0;
        float widest = 0;
        r.frame.StrokeTextItems(PMITessFrame::TextItems{&dia, &e}, &r.pen, 1, 1, &lines, &widest, r.breaks,
                                r.points, y, 1, nullptr, nullptr);
        ExpectSameStrokes(breaks, points, r.breaks, r.points);
    }
}

TEST(FcfCompartments, MarkupAndPlainNumbers)
{
    // The result is true when at least one closed pair of brackets was found. An unclosed "<"
    // drops the text after it but keeps what came before, so "abc<unclosed" still yields one item.
    // A ">" without an opening bracket is ordinary text.
    const struct
    {
        const char16_t* text;
        bool found;
        std::vector<std::pair<const char*, const char16_t*>> items; // "content" or "symbol", text
    } cases[] = {
        {u"abc<name>def", true, {{"content", u"abc"}, {"symbol", u"name"}, {"content", u"def"}}},
        {u"<a><b>", true, {{"symbol", u"a"}, {"symbol", u"b"}}},
        {u"abc<unclosed", false, {{"content", u"abc"}}},
        {u"a>b", false, {{"content", u"a>b"}}},
        {u"", false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(String(c.text).ToUTF8());
        // A null list asks just the question; the answer must agree with the call that collects
        // the items.
        EXPECT_EQ(PMITessFcfFrame::ParseSymbolMarkup(String(c.text), nullptr), c.found);
        PMITessFrame::TextItems items;
        EXPECT_EQ(PMITessFcfFrame::ParseSymbolMarkup(String(c.text), &items), c.found);
        ASSERT_EQ(items.Count(), c.items.size());
        for (std::size_t i = 0; i < items.Count(); ++i)
        {
            const bool symbol = std::string(c.items[i].first) == "symbol";
            EXPECT_EQ(symbol ? items[i]->GetSymbol() : items[i]->GetContentText(), String(c.items[i].second));
            EXPECT_EQ(items[i]->HasSymbol(), symbol);
            // The parser creates the items and leaves them to the caller, who has to delete them.
            delete items[i];
        }
    }
    // A point may stand first or last. Signs, exponents and commas below are refused, and so is
    // U+0661, a digit outside ASCII, so a test for Unicode digits would be too wide here.
    for (const char16_t* plain : {u"", u"0", u"12.5", u".5", u"5."})
        EXPECT_TRUE(PMITessFcfFrame::IsPlainNumber(String(plain))) << String(plain).ToUTF8();
    for (const char16_t* other : {u"-1", u"1e3", u"1,5", u"1.2.3", u"0.1A", u"\u0661"})
        EXPECT_FALSE(PMITessFcfFrame::IsPlainNumber(String(other))) << String(other).ToUTF8();
}

TEST(FcfCompartments, CharacteristicsComeFromTheListOrTheFrameFirstInTheTopRow)
{
    // Stores the names where the frame looks for them: a user data attribute of type
    // "characteristics" whose first value is a list.
    auto characteristics = [](FcfFixture& f, std::initializer_list<const char*> values)
    {
        auto* data = new UserData();
        f.fcf->AddAttribute(data);
        data->SetType(String("characteristics"));
        UserValue* value = data->AddUserValue();
        value->SetType(eUserValueDataTypeList);
        UserList* list = value->AddUserList();
        for (const char* v : values)
            list->AddItem()->SetValue(String(v));
    };
    // The list wins over the frame's own characteristic, concentricity, which shows as 82 only
    // when there is no list. An unknown name is not skipped: it gives glyph 74 and keeps its row,
    // so "noSuchThing" stands above "straightness", 85.
    const struct
    {
        std::vector<const char*> list;
        std::vector<int> glyphs; // bottom row first, as drawn
    } cases[] = {
        {{}, {82}},
        {{"flatness", "parallelism"}, {70, 67}},
        {{"axisIntersection"}, {74}},
        {{"noSuchThing", "straightness"}, {85, 74}},
    };
    for (const auto& c : cases)
    {
        FcfFixture f;
        f.fcf->SetCharacteristic(eAnn3DFCFConcentricity);
        if (!c.list.empty())
        {
            // Creates the list empty; the names of the case are then added through the attribute.
            characteristics(f, {});
            auto* data = UserData::Cast(f.fcf->GetAttribute(0));
            for (const char* v : c.list)
                data->GetUserValue(0)->GetUserList()->AddItem()->SetValue(String(v));
        }
        PMITessFcfFrame frame(f.fcf, f.display, nullptr, -1);
        varnel_api::Array<int> breaks{0};
        varnel_api::Array<float> points;
        float pen = 0.3f;
        EXPECT_EQ(frame.StrokeCharacteristics(-2.0f, 2.0f, &pen, 1, 1, breaks, points),
                  static_cast<int>(c.glyphs.size()));
        ReferenceDrawing r;
        float widest = 0.3f;
        const std::size_t n = c.glyphs.size();
        for (std::size_t k = 0; k < n; ++k)
        {
            // Row k from the bottom; a single symbol is centred between the rows.
            const float row = n == 1 ? 1.0f : static_cast<float>(k) * 2.0f;
            // Rows start at the same x, so the pen goes back to 0.3 for each. It must end at the
            // widest row, or what comes next would run into a symbol.
            r.pen = 0.3f;
            // With rows 2 high starting at -2, two symbols sit at -1.6 and 0.4, and a single one
            // at -0.6, halfway between.
            r.Glyph(c.glyphs[k], 9, static_cast<float>(row - 2.0f + 0.4), 1.2f);
            widest = std::max(widest, r.pen);
        }
        ExpectSameStrokes(breaks, points, r.breaks, r.points);
        EXPECT_FLOAT_EQ(pen, widest);
    }
}

} // namespace
} // namespace rynadapter::test
