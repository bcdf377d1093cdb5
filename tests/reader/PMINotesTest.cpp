// Notes, balloons and markings: texts from the toolkit or from the exporting system's attributes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/PMITextSupport.h"
#include "reader/RYNReaderInternal.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"

using namespace rynadapter;
using namespace pmi_text_test;
using varnel_api::String;

namespace
{
// Keeps one toolkit PMI entity together with a reader that is ready to convert it. The document is
// declared before the reader, so it is destroyed after it; the reader holds only a plain pointer
// to it.
struct Note
{
    // The type number decides what the factory makes: 112 a note, 113 a balloon, 123 a marking.
    // The pointer is stored as a note whatever was made, and the cast checks nothing, so a test
    // for another kind must cast it back before using that kind's own setters.
    explicit Note(int type = 112, std::vector<std::pair<const char*, const char*>> attributes = {})
        : e(static_cast<RynkPMINote*>(RynkEntityFactory::createPMI(type, nullptr)))
    {
        for (const auto& [key, value] : attributes)
            e->addAttrProperty(RynkString(key), RynkString(value), 0);
        ValidationAttributeMap validation;
        // The map is filled from the entity once, here, so the attributes have to be on the entity
        // already. The converters are given this map next to the entity.
        reader.BuildGenericAttributeMap(e, map, validation);
        reader.Document = document.get();
        // Lengths are given in millimeters and come out divided by 1000: an origin of 100 becomes
        // 0.1, a balloon radius of 2.0 becomes 0.002.
        reader.CurrentUnits = RynkUnitsMillimeters;
    }
    ~Note() { e->unref(); }
    RynkPMINote* e;
    GenericAttributeMap map;
    std::unique_ptr<varnel60::Document> document{new varnel60::Document};
    RYNReaderInternal reader{nullptr, nullptr};
};


} // namespace

TEST(PMINotes, TextsFromTheAttributesWithAndWithoutLineMarkers)
{
    // Texts and their items are numbered from 1 in the keys. The items cover a known symbol, a
    // content with line breaks inside and at its end, and a symbol name that is not known.
    const std::vector<std::pair<const char*, const char*>> attributes = {
        {"NumTexts", "2"},
        {"Text_1_NumTextItems", "4"},
        {"Text_1_Item_1_Symbol", "(phi)"},
        {"Text_1_Item_2_Content", "10\n\nmm\n"},
        {"Text_1_Item_2_Underline", "under"},
        {"Text_1_Item_3_Symbol", "(nosuch)"},
        {"Text_1_Item_4_Content", "end\n"},
        {"Text_2_NumTextItems", "1"},
        {"Text_2_Item_1_Content", "x"},
    };
    // Without markers each item stays whole, line breaks included. With them "10\n\nmm\n" is cut
    // at every break into 10, a marker, an empty item, a marker, mm and a marker, and the
    // underline moves to the last piece, mm. Each text also gets a closing marker, so "x" becomes
    // "x|/n" and "end\n" ends in two markers with an empty item between them. The unknown symbol
    // turns into a square.
    const struct
    {
        bool variable;
        const char* first;
        const char* second;
    } rows[] = {
        {false, "[phi]|10\n\nmm\n{under}|(nosuch)|end\n", "x"},
        {true, "[phi]|10|/n||/n|mm{under}|/n|[square]|end|/n||/n", "x|/n"},
    };
    for (const auto& row : rows)
    {
        LineMarkers variable(row.variable);
        Note note(112, attributes);
        varnel60::Note out;
        EXPECT_TRUE(note.reader.ConvertNoteTexts(note.e, note.map, &out).Ok());
        ASSERT_EQ(out.NumberOfTexts(), 2u);
        EXPECT_EQ(Items(out.GetText(0)), row.first) << row.variable;
        EXPECT_EQ(Items(out.GetText(1)), row.second) << row.variable;
    }
}

TEST(PMINotes, ToolkitTextsWinAndCountsInAttributesNeverRunAway)
{
    LineMarkers variable(false);
    {
        // The attribute text "attr" is there to be ignored. Were it merged with the toolkit's
        // texts, three texts would come out instead of two.
        Note note(112, {{"NumTexts", "1"}, {"Text_1_NumTextItems", "1"}, {"Text_1_Item_1_Content", "attr"}});
        note.e->addText()->addItem()->setString(RynkString("one"));
        // The empty text stands between the other two, so leaving it out moves "two" from index 2
        // to index 1.
        note.e->addText();
        note.e->addText()->addItem()->setString(RynkString("two"));
        varnel60::Note out;
        note.reader.ConvertNoteTexts(note.e, note.map, &out);
        ASSERT_EQ(out.NumberOfTexts(), 2u) << "a text without items is left out; the attributes are not read";
        EXPECT_EQ(Items(out.GetText(1)), "two");
    }
    // The first two counts overflow 64 bits and a signed 32-bit integer. Cut down to three, they
    // still give two texts, because no key gives a third text any items. A negative number,
    // trailing letters and an empty string count as none, while blanks around the number are
    // accepted.
    const struct
    {
        const char* count;
        std::size_t texts;
    } counts[] = {{"99999999999999999999", 2}, {"2147483648", 2}, {"-1", 0}, {"2x", 0}, {" 1 ", 1}, {"", 0}};
    for (const auto& row : counts)
    {
        // Three attribute properties: no count goes past them; a count too large to hold is as large as that.
        Note note(
            112, {{"NumTexts", row.count}, {"Text_1_NumTextItems", row.count}, {"Text_2_NumTextItems", "1"}});
        varnel60::Note out;
        note.reader.ConvertNoteTexts(note.e, note.map, &out);
        EXPECT_EQ(out.NumberOfTexts(), row.texts) << row.count;
    }
}

TEST(PMINotes, AlternativeTextsNoteTextsAndNoteData)
{
    LineMarkers variable(false);
    // Hidden texts and URLs are numbered from 0, unlike the texts of a note. A count of 2
    // therefore takes h0 and h1 and leaves HiddenText2 unread. The URL joins the same alternative
    // text as its third item.
    Note note(112, {{"NumHiddenText", "2"},
                    {"HiddenText0", "h0"},
                    {"HiddenText1", "h1"},
                    {"HiddenText2", "h2"},
                    {"NumURL", "1"},
                    {"URL0", "http://x"},
                    {"PMI_PROP_NOTE_HAS_URL", "1"},
                    {"PMITextInPlane", "0"}});
    note.e->addAltText()->addItem()->setString(RynkString("alt"));
    // An alternative text without items is dropped, which leaves two: the one built from the
    // attributes, then the toolkit's "alt".
    note.e->addAltText();
    RynkPMIPlacedText* placed = note.e->addNoteText();
    const double origin[3] = {100, 0, 0}, direction[3] = {0, 1, 0};
    placed->setOrigin(origin);
    placed->setDirection(direction);
    placed->addText()->addItem()->setString(RynkString("placed"));
    // An empty note text is kept, unlike an empty alternative text: it comes out as the second
    // one, with neither origin nor text.
    note.e->addNoteText();
    note.e->setStandard(8);
    // An empty category leaves the field unset instead of storing an empty string.
    note.e->setCategory(RynkString(""));
    note.e->setIdentifier(RynkString("ID"));
    note.e->setAllAround(5);
    // The value 3 is not taken over, so the display has no datum-on-leader setting, whereas 5 for
    // all-around is read as true.
    note.e->setDatumOnLeader(3);
    varnel60::Note out;
    varnel60::NoteDisplay display;
    EXPECT_TRUE(note.reader.ConvertNote(note.e, note.map, &out, &display).Ok());
    ASSERT_EQ(out.NumberOfAltTexts(), 2u);
    EXPECT_EQ(Items(out.GetAltText(0)), "h0|h1|http://x");
    EXPECT_EQ(out.GetAltText(0)->GetItem(0)->GetFormat(), varnel60::eUserValueDataTypeString);
    EXPECT_EQ(out.GetAltText(0)->GetItem(2)->GetFormat(), varnel60::eUserValueDataTypeReference);
    EXPECT_EQ(Items(out.GetAltText(1)), "alt");
    ASSERT_EQ(out.NumberOfNoteTexts(), 2u);
    const varnel60::Ann3DUserDefinedSymbolText* first = out.GetNoteText(0);
    // The origin is a length and is scaled, hence the tolerance; the direction is not scaled and
    // is compared exactly.
    EXPECT_TRUE(varnel_api::Vector::Equal(first->GetOrigin(), varnel_api::Vector(0.1, 0, 0), 1e-15));
    EXPECT_EQ(first->GetDirection(), varnel_api::Vector(0, 1, 0));
    ASSERT_TRUE(first->HasText());
    EXPECT_EQ(Items(first->GetText()), "placed");
    EXPECT_FALSE(out.GetNoteText(1)->HasOrigin() || out.GetNoteText(1)->HasText());
    EXPECT_EQ(out.GetStandard(), varnel60::eAnn3DDimensionStandardTypeASME2009);
    EXPECT_FALSE(out.HasCategory());
    EXPECT_EQ(out.GetIdentifier().ToUTF8(), "ID");
    EXPECT_TRUE(out.GetAllAround());
    // One attribute becomes user data, under its own key. The hidden texts, the URL and the
    // in-plane flag are used elsewhere and must not show up here again.
    ASSERT_EQ(out.NumberOfAttributes(), 1u);
    auto* data = varnel60::UserData::Cast(out.GetAttribute(0));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetType().ToUTF8(), "PMI_PROP_NOTE_HAS_URL");
    EXPECT_EQ(data->GetUserValue(0)->GetValue().ToUTF8(), "1");
    EXPECT_FALSE(display.HasDatumOnLeader());
    // The text "0" for PMITextInPlane selects flat to screen; with "1", as in the second note
    // below, the display type stays unset.
    EXPECT_EQ(display.GetDisplayType(), varnel60::eAnn3DNoteDisplayEnumFlatToScreen);

    // An empty hidden-text count still gives the alternative text that the URLs then fill.
    Note urls(112, {{"NumHiddenText", "0"}, {"NumURL", "1"}, {"URL0", "u"}, {"PMITextInPlane", "1"}});
    varnel60::Note urlOut;
    varnel60::NoteDisplay urlDisplay;
    urls.reader.ConvertNote(urls.e, urls.map, &urlOut, &urlDisplay);
    ASSERT_EQ(urlOut.NumberOfAltTexts(), 1u);
    EXPECT_EQ(Items(urlOut.GetAltText(0)), "u");
    EXPECT_FALSE(urlDisplay.HasDisplayType());
}

TEST(PMINotes, BalloonsAndMarkingsAreNotesWithTheirOwnData)
{
    LineMarkers variable(false);
    Note balloon(113);
    // The entity really is a balloon, so the cast goes up to the common base and then down to the
    // true class.
    auto* from = static_cast<RynkPMIBalloon*>(static_cast<RynkPMIEntity*>(balloon.e));
    from->setBalloonId(RynkString("7"));
    from->setRadius(2.0);
    from->addText()->addItem()->setString(RynkString("b"));
    varnel60::Balloon out;
    varnel60::BalloonDisplay display;
    balloon.reader.ConvertBalloon(balloon.e, balloon.map, &out, &display);
    EXPECT_EQ(out.GetBalloonId().ToUTF8(), "7");
    // The radius belongs to the display object, while the balloon id and the texts go to the
    // annotation.
    EXPECT_DOUBLE_EQ(display.GetRadius(), 0.002);
    EXPECT_EQ(out.NumberOfTexts(), 1u);

    Note marking(123);
    static_cast<RynkPMIeMarking*>(static_cast<RynkPMIEntity*>(marking.e))->setType(2);
    varnel60::Ann3DeMarking markingOut;
    marking.reader.ConvertEMarking(marking.e, marking.map, &markingOut);
    EXPECT_EQ(markingOut.GetType(), varnel60::eAnn3DeMarkingEnumTypeGovernmentSecurityInfo);
}
