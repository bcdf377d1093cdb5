// Annotation texts on export: the code tables, splitting items into runs and symbols for older targets,
// the text-wide attributes, formats, and what a refused setter or a number no float holds does.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "WriterSupport.h"
#include "common/StringConversions.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"

using namespace varnel60;
using rynadapter::RYNPMIWriterNew;
using rynadapter::TextSegment;
using varnel_api::Array;
using varnel_api::Result;
using varnel_api::String;

namespace
{
// Goes through the adapter's own string conversion and then to UTF-8, so the expectations below
// can compare toolkit strings with plain narrow literals.
std::string Utf8(const RynkString& text)
{
    String host;
    rynadapter::ToVARNELString(text, host);
    return host.ToUTF8();
}

// A PMI writer for a target of the given version (none: an older target) and a note to write texts into.
struct TextFixture
{
    // With a null version the RYNVersion setting is left out altogether instead of being set to an
    // empty text. The writer takes its target from these settings when it is built, so a test that
    // wants another version needs another fixture.
    explicit TextFixture(const char* version = nullptr)
        : f(version ? writer_test::WriterFixture({{"adapters/RYN/RynTk/exporter/RYNVersion", version}})
                    : writer_test::WriterFixture())
    {
        // The factory has to be running before createPMI is called. The note has no parent node,
        // so this fixture holds the reference to it and gives it back in the destructor.
        RynkEntityFactory::init(0, 0, nullptr);
        note = static_cast<RynkPMINote*>(RynkEntityFactory::createPMI(112, nullptr));
    }
    // The order matters: the note is released while the factory still runs, and the environment is
    // reset last, so that a refusal set with failCall does not reach the next fixture. The writer
    // and the document are members and therefore still exist while this body runs.
    ~TextFixture()
    {
        note->unref();
        RynkEntityFactory::fini();
        RynkEnvironment::reset();
    }
    RYNPMIWriterNew& W() { return *f.writer->GetPMIWriter(); }
    Ann3DText* Text() { return new Ann3DText(&doc); }
    // A null content skips SetContent, which leaves the item without any content. That is a
    // different case from an item holding an empty string, and the export tests need it for items
    // that carry just a symbol or nothing at all.
    static Ann3DTextItem* Item(Ann3DText* text, const char16_t* content)
    {
        Ann3DTextItem* item = text->AddItem();
        if (content)
            item->SetContent(String(content));
        return item;
    }
    // Each toolkit item as "string" or "#symbol code".
    template <typename T> static std::vector<std::string> Items(const T* text)
    {
        // Works for texts and text formats alike, since both offer numItem and getItem. The string
        // is asked for first, so an item with a string and a symbol shows just its string. An item
        // with neither, such as one holding a line weld symbol alone, gives "" and cannot be told
        // from an item with an empty string.
        std::vector<std::string> out;
        int count = 0;
        text->numItem(count);
        for (int i = 0; i < count; ++i)
        {
            RynkPMITextItem* item = nullptr;
            text->getItem(i, item);
            RynkString s;
            int code = -1;
            if (item->getString(s))
                out.push_back(Utf8(s));
            else if (item->getSymbol(code))
                out.push_back("#" + std::to_string(code));
            else
                out.push_back("");
        }
        return out;
    }

    writer_test::WriterFixture f;
    Document doc;
    RynkPMINote* note;
};
} // namespace

TEST(PMITextCodes, CharactersAndSymbolsMapByTheirTables)
{
    // Two characters, U+03A6 and U+2300, lead to the same Phi symbol, so the table cannot be
    // turned round to get a character back from a symbol.
    const struct
    {
        char16_t character;
        const eAnn3DTextSymbol& symbol;
    } characters[] = {{0x00B1, eAnn3DTextSymbolPlusMinus}, {0x03A6, eAnn3DTextSymbolPhi},
                      {0x2300, eAnn3DTextSymbolPhi},       {0x2264, eAnn3DTextSymbolLessThanOrEqual},
                      {0x25EF, eAnn3DTextSymbolCircularity}, {0x2316, eAnn3DTextSymbolPosition}};
    for (const auto& c : characters)
        EXPECT_EQ(rynadapter::GetTextSymbolForCharacter(c.character), c.symbol) << int(c.character);
    // U+2301 directly follows the mapped U+2300, so a lookup that matched by range would fail
    // here. The zero character must give an unset symbol as well.
    for (char16_t plain : {u'A', u'0', u'.', char16_t(0x2301), char16_t(0)})
        EXPECT_TRUE(rynadapter::GetTextSymbolForCharacter(plain).IsUnset()) << int(plain);

    const struct
    {
        // Lambdas without captures convert to this plain function pointer. Each one turns the int
        // into its own enum type, which lets three functions with different parameter types share
        // one table.
        bool (*map)(int, int&);
        int value;
        int code;
    } codes[] = {
        {[](int v, int& c) { return RYNPMIWriterNew::GetTextSymbolCode(eAnn3DTextSymbol(v), c); }, 0, 0},
        {[](int v, int& c) { return RYNPMIWriterNew::GetTextSymbolCode(eAnn3DTextSymbol(v), c); }, 8, 8},
        {[](int v, int& c) { return RYNPMIWriterNew::GetTextSymbolCode(eAnn3DTextSymbol(v), c); }, 63, 63},
        {[](int v, int& c) { return RYNPMIWriterNew::GetJustificationCode(eTextJustificationType(v), c); }, 0, 0},
        {[](int v, int& c) { return RYNPMIWriterNew::GetJustificationCode(eTextJustificationType(v), c); }, 8, 8},
        {[](int v, int& c) { return RYNPMIWriterNew::GetUserValueDataTypeCode(eUserValueDataType(v), c); }, 11, 11},
    };
    for (const auto& c : codes)
    {
        // Starts at a value no row expects. The rows that want code 0 would otherwise pass even if
        // the function returned true without writing anything.
        int code = -7;
        EXPECT_TRUE(c.map(c.value, code));
        EXPECT_EQ(code, c.code);
    }
    // The 63 written here is also the starting value for the next call: the refused justification
    // must return false and leave it standing.
    int code = -7;
    EXPECT_TRUE(RYNPMIWriterNew::GetTextSymbolCode(eAnn3DTextSymbolDatumTranslation, code) && code == 63);
    EXPECT_FALSE(RYNPMIWriterNew::GetJustificationCode(eTextJustificationTypeAbove, code));
    EXPECT_EQ(code, 63) << "a value without code leaves the out value";
}

TEST(PMITextCodes, WeldSymbolsSupplementsFinishesAndUserValueTypes)
{
    // This and the three lambdas after it fold the returned flag and the code into one number,
    // with -1 for a value that has no code. The expected codes are all zero or more, so the two
    // cases cannot be mixed up.
    const auto weld = [](const eAnn3DLineWeldSymbol& v) {
        int c = -1;
        return RYNPMIWriterNew::GetLineWeldSymbolCode(v, c) ? c : -1;
    };
    const auto supplemental = [](const eAnn3DLineWeldSupplementalSymbol& v) {
        int c = -1;
        return RYNPMIWriterNew::GetLineWeldSupplementalSymbolCode(v, c) ? c : -1;
    };
    const auto finish = [](const eAnn3DLineWeldFinishSymbol& v) {
        int c = -1;
        return RYNPMIWriterNew::GetLineWeldFinishSymbolCode(v, c) ? c : -1;
    };
    const auto userValue = [](const eUserValueDataType& v) {
        int c = -1;
        return RYNPMIWriterNew::GetUserValueDataTypeCode(v, c) ? c : -1;
    };
    EXPECT_EQ(weld(eAnn3DLineWeldSymbolJisSeam), 1);
    EXPECT_EQ(weld(eAnn3DLineWeldSymbolRemovableBackingStrip), 31);
    EXPECT_EQ(weld(eAnn3DLineWeldSymbolPermanentBackingStrip), 32);
    EXPECT_EQ(weld(eAnn3DLineWeldSymbolIsoEdge), 57);
    EXPECT_EQ(weld(eAnn3DLineWeldSymbol()), -1);
    EXPECT_EQ(supplemental(eAnn3DLineWeldSupplementalSymbolConvex), 1);
    EXPECT_EQ(supplemental(eAnn3DLineWeldSupplementalSymbolPermanentBackingStrip), 5);
    EXPECT_EQ(supplemental(eAnn3DLineWeldSupplementalSymbolRemovableBackingStrip), 6);
    EXPECT_EQ(supplemental(eAnn3DLineWeldSupplementalSymbolMeltThrough), 21);
    EXPECT_EQ(supplemental(eAnn3DLineWeldSupplementalSymbol()), -1);
    EXPECT_EQ(finish(eAnn3DLineWeldFinishSymbolUnspecified), 1);
    EXPECT_EQ(finish(eAnn3DLineWeldFinishSymbolNone), 5);
    EXPECT_EQ(finish(eAnn3DLineWeldFinishSymbolRolling), 8);
    // A finish value can have a name in the schema and still have no toolkit code. It is then
    // treated like the unset value on the next line.
    EXPECT_EQ(finish(eAnn3DLineWeldFinishSymbolFinishing), -1);
    EXPECT_EQ(finish(eAnn3DLineWeldFinishSymbol()), -1);
    EXPECT_EQ(userValue(eUserValueDataTypeInt), 0);
    EXPECT_EQ(userValue(eUserValueDataTypeString), 6);
    EXPECT_EQ(userValue(eUserValueDataTypeNone), 11);
    EXPECT_EQ(userValue(eUserValueDataType()), -1);
}

TEST(PMITextSegments, RunsAndSymbolsInTheirOrder)
{
    const struct
    {
        const char16_t* text;
        // The first case gives four segments: the symbol 8, the run "1", the symbol 9 and the run
        // "0.1". A symbol at the start or the end brings no empty run with it, and neither do two
        // symbols side by side. An empty text still gives one segment, a run with nothing in it.
        std::vector<std::string> segments; // text runs, or "#" and the symbol's value
    } cases[] = {
        {u"\u23001\u00B10.1", {"#8", "1", "#9", "0.1"}},
        {u"A\u2300", {"A", "#8"}},
        {u"\u23005", {"#8", "5"}},
        {u"\u03A6\u2300", {"#8", "#8"}},
        {u"plain", {"plain"}},
        {u"", {""}},
    };
    for (const auto& c : cases)
    {
        Array<TextSegment> segments;
        RYNPMIWriterNew::SplitTextSegments(String(c.text), segments);
        std::vector<std::string> got;
        for (std::size_t i = 0; i < segments.Count(); ++i)
        {
            // A symbol that has no code adds nothing to the list, so it shows up as a missing
            // entry when the lists are compared.
            int code = -1;
            if (segments[i].kind == TextSegment::Text)
                got.push_back(segments[i].text.ToUTF8());
            else if (RYNPMIWriterNew::GetTextSymbolCode(segments[i].GetTextSymbol(), code))
                got.push_back("#" + std::to_string(code));
        }
        EXPECT_EQ(got, c.segments) << String(c.text).ToUTF8();
    }
}

TEST(PMITextExport, OlderTargetsSplitItemsWhileNewerOnesKeepOneItemEach)
{
    // The cast gives both list entries the type const char*. A bare nullptr beside a string
    // literal would leave the element type of the list undeducible.
    for (const char* version : {static_cast<const char*>(nullptr), "100"})
    {
        SCOPED_TRACE(version ? version : "older target");
        TextFixture t(version);
        Ann3DText* text = t.Text();
        TextFixture::Item(text, u"\u230010\u00B10.1");
        TextFixture::Item(text, nullptr);
        // Content and symbol sit on one item here. For an older target they become two toolkit
        // items, the string before the symbol. For a newer one they stay together, and the Items
        // helper then shows just the "5".
        TextFixture::Item(text, u"5")->SetSymbol(String("square"));
        TextFixture::Item(text, nullptr)->SetLineWeldSymbol(eAnn3DLineWeldSymbolFillet);
        RynkPMIText* made = t.note->addText();
        EXPECT_TRUE(t.W().ConvertText(text, made).Ok());
        // For the older target the four items become 4 + 1 + 2 + 1 = 8: the first splits at its
        // two symbols, the empty one stays as an empty item, "5" is followed by its square symbol
        // 7, and the weld item has no string. The newer target keeps the four as they are.
        if (!version)
            EXPECT_EQ(t.Items(made), (std::vector<std::string>{"#8", "10", "#9", "0.1", "", "5", "#7", ""}));
        else
            EXPECT_EQ(t.Items(made), (std::vector<std::string>{u8"\u230010\u00B10.1", "", "5", ""}));
        int count = 0, weld = 0;
        made->numItem(count);
        RynkPMITextItem* last = nullptr;
        // The weld item is the last one in both lists, at index 7 or 3, so counting back from the
        // end finds it whichever way the items were split.
        made->getItem(count - 1, last);
        EXPECT_TRUE(last->getLineWeldSymbol(weld));
        EXPECT_EQ(weld, 12);
    }
}

TEST(PMITextExport, TextWideAttributesItemAttributesAndFormats)
{
    TextFixture t("100");
    // The line width carries three separate facts, pixels, metres and a name. They are read back
    // below through different overloads: index 1 for the pixels, index 0 for the metres and the
    // string form for the name.
    auto* width = new LineWidth(&t.doc);
    width->SetPixels(3);
    width->SetMeters(0.0005);
    width->SetName(String("thin"));
    auto* outline = new AnnotationOutline(&t.doc);
    outline->SetType(eAnn3DOutlineEnumCircle);

    Ann3DText* text = t.Text();
    text->SetName(String("Remark"));
    text->SetLanguage(String("de"));
    text->SetFont(String("Sans"));
    text->SetTextHeight(0.005);
    text->SetTextThickness(eTextLineThicknessTypeThin);
    text->SetTextLineWidthURI(width);
    text->SetTextAspect(0.8);
    text->SetTextColour(Array<double>{1.0, 0.0}); // blue and alpha read as 1.0
    text->SetBold(true);
    text->SetItalic(false);
    text->SetItalicAngle(0.25);
    text->SetStrikethrough(eAnn3DTextStrikethroughEnumDouble);
    text->SetSubscript(eAnn3DTextSubscriptEnumSuper);
    text->SetUnderline(eTextUnderlineTypeUnder);
    text->SetSpaceFactor(0.3);
    text->SetLineFactor(1.6);
    text->SetJustification(eTextJustificationTypeRight);
    text->SetTextOrientation(eAnn3DTextOrientationTypeVertical);
    text->SetOutlineURI(outline);
    text->SetMaxExtend(2.5);
    Ann3DTextItem* item = TextFixture::Item(text, u"x");
    item->SetFormat(eUserValueDataTypeReal);
    item->SetUnderline(String("over"));
    item->SetJustification(eTextJustificationTypeUnset);

    RynkPMIText* made = t.note->addText();
    EXPECT_TRUE(t.W().ConvertText(text, made).Ok());
    RynkString s;
    double number = 0;
    int code = -1;
    made->getName(s);
    EXPECT_EQ(Utf8(s), "Remark");
    EXPECT_TRUE(made->getLanguage(s) && Utf8(s) == "de");
    EXPECT_TRUE(made->getFont(s) && Utf8(s) == "Sans");
    EXPECT_TRUE(made->getTextHeight(number) && number == 0.005) << "written as held, not scaled";
    EXPECT_TRUE(made->getTextThickness(code) && code == 2);
    EXPECT_TRUE(made->getTextLineWidth(1, number) && number == 3);
    EXPECT_TRUE(made->getTextLineWidth(0, number) && number == 0.0005);
    EXPECT_TRUE(made->getTextLineWidth(s) && Utf8(s) == "thin");
    // Red 1.0 and the filled-in blue give the two ff bytes, and green 0.0 gives the 00 between
    // them. The top byte is 00 although alpha reads as 1.0. The format further down, with green
    // 1.0 over black, confirms that green is the second byte from the right.
    EXPECT_TRUE(made->getTextColour(s) && Utf8(s) == "0x00ff00ff");
    EXPECT_TRUE(made->getBold(code) && code == 1);
    // A false italic is left out of the toolkit text rather than written as 0, so the getter
    // reports that there is none. Bold was set to true and comes back as 1.
    EXPECT_FALSE(made->getItalic(code));
    EXPECT_TRUE(made->getItalicAngle(number) && number == 0.25);
    EXPECT_TRUE(made->getStrikethrough(code) && code == 2);
    EXPECT_TRUE(made->getSubscript(code) && code == 1);
    EXPECT_TRUE(made->getUnderline(code) && code == 1);
    EXPECT_TRUE(made->getJustification(code) && code == 0);
    EXPECT_TRUE(made->getOrientation(code) && code == 1);
    // The getter yields a code and not a length: the extent of 2.5 reads back as 1.
    EXPECT_TRUE(made->getMaxExtend(code) && code == 1);
    RynkPMIAnnotationOutline* madeOutline = nullptr;
    EXPECT_TRUE(made->getOutline(madeOutline) && madeOutline->getType(code) && code == 2);
    RynkPMITextItem* madeItem = nullptr;
    ASSERT_TRUE(made->getItem(0, madeItem));
    EXPECT_TRUE(madeItem->getFormat(code) && code == 2);
    EXPECT_TRUE(madeItem->getUnderline(code) && code == 0) << "an item's underline is a text";
    // An unset justification on the item writes nothing, and the item does not take over the right
    // justification of its text.
    EXPECT_FALSE(madeItem->getJustification(code));

    // A format keeps its language as given and reads its colour over black; its items are converted.
    auto* format = new Ann3DTextFormat(&t.doc);
    format->SetLanguage(String(u"\u65e5\u672c"));
    format->SetTextColour(Array<double>{0.0, 1.0});
    format->AddItem()->SetContent(String("n"));
    RynkPMITextFormat* madeFormat = t.note->addTextFormat();
    EXPECT_TRUE(t.W().ConvertTextFormat(format, madeFormat).Ok());
    EXPECT_TRUE(madeFormat->getLanguage(s) && s == RynkString(u"\u65e5\u672c"));
    EXPECT_TRUE(madeFormat->getTextColour(s) && Utf8(s) == "0x0000ff00");
    EXPECT_EQ(TextFixture::Items(madeFormat), std::vector<std::string>{"n"});
}

TEST(PMITextExport, ARefusedUnderlineIsAnErrorOfTheTextAndTheRestGoesOn)
{
    for (const char* version : {static_cast<const char*>(nullptr), "100"})
    {
        SCOPED_TRACE(version ? version : "older target");
        TextFixture t(version);
        // Set after the fixture is built and before the conversion. It refuses the call for the
        // text and for its item alike, which is how the test can show that just one of the two
        // refusals is handed back.
        RynkEnvironment::failCall("setUnderline");
        Ann3DText* text = t.Text();
        text->SetUnderline(eTextUnderlineTypeOver);
        text->SetBold(true);
        TextFixture::Item(text, u"a")->SetUnderline(String("under"));
        RynkPMIText* made = t.note->addText();
        const Result result = t.W().ConvertText(text, made);
        // Only the text's own refusal reaches the caller: item attribute errors stay with the item.
        ASSERT_EQ(result.NumberOfErrors(), 1u);
        EXPECT_EQ(result.GetError(0).code, 518);
        EXPECT_EQ(result.GetError(0).severity, 2);
        EXPECT_EQ(result.GetError(0).text.ToUTF8(), "Failed to convert item underline attribute");
        int code = 0;
        EXPECT_TRUE(made->getBold(code) && code == 1);
        EXPECT_EQ(TextFixture::Items(made), std::vector<std::string>{"a"});

        // The refusal is still in force here, yet a format reports no error for its underline,
        // unlike the text above.
        auto* format = new Ann3DTextFormat(&t.doc);
        format->SetUnderline(eTextUnderlineTypeOver);
        EXPECT_EQ(t.W().ConvertTextFormat(format, t.note->addTextFormat()).NumberOfErrors(), 0u);
    }
}

TEST(PMITextExport, HeightsNoFloatHoldsAreLeftOutWithAWarning)
{
    TextFixture t("100");
    // The largest float is about 3.4e38, so 1e300 is an ordinary double that does not fit. The
    // negative value checks that the size is tested and not just the upper end, and infinity does
    // not count as a number that fits either.
    for (double height : {1e300, -1e300, std::numeric_limits<double>::infinity()})
    {
        Ann3DText* text = t.Text();
        // A height the schema's own setter turns down never reaches the writer, so there is
        // nothing to export for it.
        if (!text->SetTextHeight(height).Ok())
            continue;
        RynkPMIText* made = t.note->addText();
        const Result result = t.W().ConvertText(text, made);
        // The warning has severity 1, which leaves the result Ok. Callers that look at Ok alone
        // will not notice that the height is missing from the text.
        double number = 0;
        EXPECT_FALSE(made->getTextHeight(number)) << height;
        ASSERT_EQ(result.NumberOfErrors(), 1u) << height;
        EXPECT_EQ(result.GetError(0).severity, 1);
        EXPECT_TRUE(result.Ok());
    }
}
