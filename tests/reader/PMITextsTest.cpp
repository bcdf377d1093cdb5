// The PMI import's shared mappings, display styling and text conversion, on toolkit objects made here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/PMITextSupport.h"
#include "reader/RYNReaderInternal.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"

using namespace rynadapter;
using namespace pmi_text_test;
using varnel_api::String;
using varnel_api::Vector;

namespace
{

// A reader with a document of its own.
struct Reader
{
    // The reader is built from two null pointers, so the state the conversions use is assigned by
    // hand here: the document that receives new objects, and millimetres as the units of toolkit
    // lengths.
    Reader()
    {
        reader.Document = document.get();
        reader.CurrentUnits = RynkUnitsMillimeters;
    }
    // Declared ahead of the reader, so it is destroyed after it and the pointer stored in
    // reader.Document stays valid while the reader is torn down.
    std::unique_ptr<varnel60::Document> document{new varnel60::Document};
    RYNReaderInternal reader{nullptr, nullptr};
};

// Gives back one reference with unref() at the end of the scope, also when an ASSERT returns from
// the test early. Each Held drops one reference, so an object made here belongs to one Held.
template <typename T> struct Held
{
    Held() : e(new T) {}
    ~Held() { e->unref(); }
    T* operator->() const { return e; }
    T* e;
};

} // namespace

// The rows sit on the edges of the tables: the first code, the last one and the first beyond it,
// so a table that gains or loses an entry shows up here. The test goes through the static
// functions and needs no reader.
TEST(PMIMappings, EachTableMapsItsCodesAndGivesUnsetOutsideIt)
{
    using Map = std::function<std::string(int)>;
    // Taking the common base lets mappings with different return types be compared through one
    // signature, by the name of the value.
    auto name = [](const varnel_api::EnumBase& e) { return e.GetName().ToUTF8(); };
    const Map standard = [&](int v) { return name(RYNReader::MapDimensionStandard(v)); };
    const Map tolerance = [&](int v) { return name(RYNReader::MapDimensionToleranceDisplay(v)); };
    const Map line = [&](int v) { return name(RYNReader::MapLineStyle(v)); };
    const Map thickness = [&](int v) { return name(RYNReader::MapTextLineThickness(v)); };
    const Map stub = [&](int v) { return name(RYNReader::MapStubDirection(v)); };
    // The cast turns -1 into the largest unsigned value, so the "symbol" row with -1 checks a code
    // far above the table, not one below it.
    const Map symbol = [&](int v) { return name(RYNReader::MapTextSymbol(static_cast<unsigned>(v))); };
    const Map weld = [&](int v) { return name(RYNReader::MapLineWeldSymbol(v)); };
    const Map supplemental = [&](int v) { return name(RYNReader::MapLineWeldSupplementalSymbol(v)); };
    const Map format = [&](int v) { return name(RYNReader::MapTextItemFormat(v)); };
    const Map outline = [&](int v) { return name(RYNReader::MapOutlineType(v)); };
    const Map justification = [&](int v) { return name(RYNReader::MapJustification(v)); };
    // Rows refer to the Map objects above instead of copying them, so those must outlive the
    // table. Code 0 is a real entry for some mappings (standard 0 is ASME) but gives Unset for
    // line styles, weld symbols and supplemental symbols, whose first entry is code 1.
    const struct
    {
        const char* table;
        const Map& map;
        int code;
        const char* expected;
    } rows[] = {
        {"standard", standard, 0, "ASME"},
        {"standard", standard, 4, "ANSI"},
        {"standard", standard, 8, "ASME2009"},
        {"standard", standard, 9, "Unset"},
        {"standard", standard, -1, "Unset"},
        {"tolerance", tolerance, 0, "LowerLimit1"},
        {"tolerance", tolerance, 7, "LowerUnilateral"},
        {"tolerance", tolerance, 8, "Unset"},
        {"tolerance", tolerance, -1, "Unset"},
        {"line", line, 0, "Unset"},
        {"line", line, 1, "LongDashed"},
        {"line", line, 7, "Centreline"},
        {"line", line, 8, "Unset"},
        {"thickness", thickness, 2, "Thin"},
        {"thickness", thickness, 3, "Unset"},
        {"stub", stub, 2, "Inferred"},
        {"stub", stub, 3, "Unset"},
        {"symbol", symbol, 0, "Centreline"},
        {"symbol", symbol, 8, "Phi"},
        {"symbol", symbol, 63, "DatumTranslation"},
        {"symbol", symbol, 64, "Unset"},
        {"symbol", symbol, -1, "Unset"},
        {"weld", weld, 0, "Unset"},
        {"weld", weld, 1, "JisSeam"},
        {"weld", weld, 15, "SingleJ"},
        {"weld", weld, 57, "IsoEdge"},
        {"weld", weld, 58, "Unset"},
        {"supplemental", supplemental, 0, "Unset"},
        {"supplemental", supplemental, 21, "MeltThrough"},
        {"supplemental", supplemental, 22, "Unset"},
        {"format", format, 0, "Int"},
        {"format", format, 11, "None"},
        {"format", format, -1, "Unset"},
        {"format", format, 12, "Unset"},
        {"outline", outline, 0, "Box"},
        {"outline", outline, 21, "Parallelogram"},
        {"outline", outline, 22, "Unset"},
        {"outline", outline, -1, "Unset"},
        {"justification", justification, 0, "Right"},
        {"justification", justification, 8, "BottomCentre"},
        {"justification", justification, 9, "Unset"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.map(row.code), row.expected) << row.table << " " << row.code;
}

TEST(PMIMappings, SymbolTokensByExactTextAndUnknownOnesByTheVariable)
{
    // Where the schema has a value for the symbol, the expected text is taken from it, so the test
    // does not repeat the spelling.
    const std::string phi = varnel60::eAnn3DTextSymbolPhi.ToString().ToUTF8();
    const std::string square = varnel60::eAnn3DTextSymbolSquare.ToString().ToUTF8();
    const std::string lmc = varnel60::eAnn3DFCFModifierLMC.ToString().ToUTF8();
    // A known token gives the same text with and without the variable. The last three rows are
    // unknown because of a capital letter, missing parentheses or no text at all; they give an
    // empty text without the variable and the square with it.
    const struct
    {
        const char* token;
        std::string without, with;
    } rows[] = {
        {"(phi)", phi, phi},
        {"(square)", square, square},
        {"(freeState)", "freeState", "freeState"},
        {"(LMC)", lmc, lmc},
        {"(statistical)", "statistical", "statistical"},
        {"(Phi)", "", square},
        {"phi", "", square},
        {"", "", square},
    };
    for (bool on : {false, true})
    {
        // Built inside the outer loop, so one setting covers all the rows of a pass and is gone
        // before the next pass makes its own.
        LineMarkers variable(on);
        for (const auto& row : rows)
            EXPECT_EQ(RYNReader::MapTextSymbolName(String(row.token)).ToUTF8(), on ? row.with : row.without)
                << row.token << (on ? " with the variable" : "");
    }
}

TEST(PMIStyling, ColourTextsNeedThePrefixAndThreePairsAndTheCopyIsAlwaysFreed)
{
    // An accepted text is "0x00" followed by exactly six hexadecimal digits in either case. The
    // rejected rows each break one part of that: no prefix, four or five digits, a blank at the
    // end or in the middle, another byte after "0x", or a character that is no digit. The three
    // accented letters take six bytes in UTF-8, so they would pass a check that only counted
    // bytes.
    const struct
    {
        const char16_t* text;
        bool ok;
    } rows[] = {
        {u"0x00102030", true},  {u"0x00FFfe00", true},
        {u"102030", false},     {u"0x001020", false},
        {u"0x0010203", false},  {u"0x00102030 ", false},
        {u"0x01102030", false}, {u"0x00 10203", false},
        {u"0x0010203g", false}, {u"0x00\u00e9\u00e9\u00e9", false},
        {u"", false},
    };
    for (const auto& row : rows)
    {
        // No valid component is negative, so -1 shows whether a rejected text has written to the
        // caller's array.
        double colour[4] = {-1, -1, -1, -1};
        // Read before the call, because the check below is on the difference: one block freed for
        // each parse, whether the text was accepted or not.
        const long freed = RynkEntityFactory::deletedBlocks();
        EXPECT_EQ(RYNReader::ParseColourText(RynkString(row.text), colour), row.ok)
            << String(row.text).ToUTF8();
        // The empty text is left out, so nothing is fixed here about blocks freed for it.
        if (row.text[0])
        {
            EXPECT_EQ(RynkEntityFactory::deletedBlocks(), freed + 1) << String(row.text).ToUTF8();
        }
        if (!row.ok)
        {
            EXPECT_EQ(colour[0], -1.0);
        }
    }
    // Left without values, which is why the parse has to be an ASSERT: going on after a failure
    // would read unset numbers.
    double colour[4];
    ASSERT_TRUE(RYNReader::ParseColourText(RynkString("0x00102030"), colour));
    // The pairs are stored in reverse: in 0x00102030 the last pair, 0x30 or 48, becomes component
    // 0, then 0x20 is 32 and 0x10 is 16. The fourth component is 1 and does not come from the
    // text.
    EXPECT_DOUBLE_EQ(colour[0], 48 / 255.0);
    EXPECT_DOUBLE_EQ(colour[1], 32 / 255.0);
    EXPECT_DOUBLE_EQ(colour[2], 16 / 255.0);
    EXPECT_EQ(colour[3], 1.0);
}

// Sharing is checked by comparing pointers: the same key has to return the same object.
TEST(PMIStyling, LineWidthsAreSharedByKeyInOneListOfTheDocument)
{
    Reader r;
    // The arguments are pixels, metres and a name. A number that is not above 0 counts as not
    // given, so -1 here and 0 in the next request lead to the same key.
    varnel60::LineWidth* pixels = r.reader.GetLineWidth(2.0, -1.0, RynkString());
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(r.reader.GetLineWidth(2.0, 0.0, RynkString()), pixels);
    EXPECT_TRUE(pixels->HasPixels());
    EXPECT_FALSE(pixels->HasMeters());
    varnel60::LineWidth* both = r.reader.GetLineWidth(2.0, 0.5, RynkString());
    EXPECT_NE(both, pixels);
    // With no usable number and no name there is nothing to store, so the result is null and the
    // list does not grow.
    EXPECT_EQ(r.reader.GetLineWidth(-1.0, -1.0, RynkString()), nullptr);
    varnel60::LineWidth* named = r.reader.GetLineWidth(0.0, 0.0, RynkString("thin"));
    ASSERT_NE(named, nullptr);
    EXPECT_FALSE(named->HasPixels() || named->HasMeters());
    EXPECT_EQ(named->GetName().ToUTF8(), "thin");
    // Keys keep 16 digits: widths that differ in the last of them are two widths.
    EXPECT_NE(r.reader.GetLineWidth(0.1, -1.0, RynkString()),
              r.reader.GetLineWidth(0.1000000000000001, -1.0, RynkString()));
    // A key joins its parts with underscores, metres before pixels, and a missing part stays
    // empty. 2 pixels with 0.5 metres and no name give "_0.5_2"; 0.1 pixels alone give "__0.1".
    EXPECT_NE(r.reader.LineWidthsByKey.Find(String("_0.5_2")), nullptr);
    EXPECT_NE(r.reader.LineWidthsByKey.Find(String("__0.1")), nullptr);
    EXPECT_EQ(r.document->NumberOfLineWidthLists(), 1u);
    // The five are 2 pixels, 2 pixels with 0.5 metres, "thin" and the two widths near 0.1. The
    // repeated request and the null one add none.
    EXPECT_EQ(r.reader.LineWidthList->NumberOfLineWidths(), 5u);
}

TEST(PMIStyling, OutlinesAreMadeOnlyWhenAGetterSetSomething)
{
    Reader r;
    // Setting a value is not enough to get an outline: style 0, visible 1, an unreadable colour
    // and a side without content leave nothing to write. Type 22 lies beyond the table, which ends
    // at 21, and still makes one, because the code was set.
    const struct
    {
        const char* what;
        std::function<void(RynkPMIAnnotationOutline*)> fill;
        bool made;
    } rows[] = {
        {"nothing", [](RynkPMIAnnotationOutline*) {}, false},
        {"style 0 only", [](RynkPMIAnnotationOutline* o) { o->setStyle(0); }, false},
        {"visible 1 only", [](RynkPMIAnnotationOutline* o) { o->setVisible(1); }, false},
        {"bad colour only", [](RynkPMIAnnotationOutline* o) { o->setColour(RynkString("red")); }, false},
        {"visible 0", [](RynkPMIAnnotationOutline* o) { o->setVisible(0); }, true},
        {"type 22", [](RynkPMIAnnotationOutline* o) { o->setType(22); }, true},
        {"an empty side", [](RynkPMIAnnotationOutline* o) { o->addTop(); }, false},
        {"a side with a style", [](RynkPMIAnnotationOutline* o) { o->addTop()->setStyle(6); }, true},
    };
    for (const auto& row : rows)
    {
        Held<RynkPMIAnnotationOutline> outline;
        row.fill(outline.e);
        varnel60::AnnotationOutline* made = nullptr;
        // Making no outline is a normal outcome, so the result has to be Ok in every row and only
        // the pointer tells the cases apart.
        EXPECT_TRUE(r.reader.ConvertAnnotationOutline(outline.e, made).Ok());
        EXPECT_EQ(made != nullptr, row.made) << row.what;
    }
    Held<RynkPMIAnnotationOutline> outline;
    outline->setType(22);
    outline->setVisible(0);
    outline->setFillColour(RynkString("0x000000ff"));
    outline->setWidth(1, 3.0);
    outline->addLeft()->setThickness(1);
    varnel60::AnnotationOutline* made = nullptr;
    r.reader.ConvertAnnotationOutline(outline.e, made);
    ASSERT_NE(made, nullptr);
    // The outline belongs to the document, which is why the test does not delete it.
    EXPECT_EQ(made->GetOwner(), r.document.get());
    // A code outside the table is kept as a type that is present but Unset, which differs from
    // having no type.
    EXPECT_TRUE(made->HasType() && made->GetType().IsUnset());
    EXPECT_FALSE(made->GetVisible());
    EXPECT_EQ(made->GetFillColour()[0], 1.0);
    // The outline's width of 3.0 set with flag 1 has to reach the same shared object as 3 pixels
    // without metres. Asking for it again here returns the existing width by its key.
    EXPECT_EQ(made->ResolveWidthURI(), r.reader.GetLineWidth(3.0, -1.0, RynkString()));
    ASSERT_NE(made->GetLeft(), nullptr);
    EXPECT_FALSE(made->HasTop());
    EXPECT_EQ(made->GetLeft()->GetThickness(), varnel60::eTextLineThicknessTypeThick.GetValue());
}

TEST(PMIStyling, AnnotationFramesFromTheDisplayPlaneOrTheVisualFrame)
{
    Reader r;
    // The NaN row expects the bad coordinate to count as 0 while the others are kept: the origin
    // (nan, 1, 0) becomes (0, 0.001, 0), and the axes are then taken from that point.
    const double nan = std::nan("");
    // A plane gives its axes as directions: x is normalised, the last triple is the normal z, and
    // y is z cross x. With a zero normal, z stays (0, 0, 1), so x = (0, 1, 0) gives y = (-1, 0,
    // 0). A frame gives three points: from (100, 0, 0) to (100, 2, 0) is x = (0, 1, 0), to (100,
    // 0, -2) is y = (0, 0, -1), and their cross product is z = (-1, 0, 0). Points that coincide or
    // lie on one line span no plane, so the default axes stay.
    const struct
    {
        const char* what;
        int type;
        std::vector<double> plane, frame; // nine values each, or none
        Vector origin, x, y, z;
        // True only where the display plane supplied the frame. The parameter dimension has a
        // plane too, but it is not used, so that row keeps the defaults and expects false.
        bool planeFound;
    } rows[] = {
        {"plane: origin unscaled",
         112,
         {100, 0, 0, 2, 0, 0, 0, 0, 3},
         {},
         {100, 0, 0},
         {1, 0, 0},
         {0, 1, 0},
         {0, 0, 1},
         true},
        {"plane with a zero normal",
         112,
         {0, 0, 0, 0, 1, 0, 0, 0, 0},
         {},
         {0, 0, 0},
         {0, 1, 0},
         {-1, 0, 0},
         {0, 0, 1},
         true},
        {"frame: origin in metres",
         112,
         {},
         {100, 0, 0, 100, 2, 0, 100, 0, -2},
         {0.1, 0, 0},
         {0, 1, 0},
         {0, 0, -1},
         {-1, 0, 0},
         false},
        {"frame with p2 at the origin",
         112,
         {},
         {0, 0, 0, 1, 0, 0, 0, 0, 0},
         {0, 0, 0},
         {1, 0, 0},
         {0, 1, 0},
         {0, 0, 1},
         false},
        {"frame along one line",
         112,
         {},
         {0, 0, 0, 1, 0, 0, 2, 0, 0},
         {0, 0, 0},
         {1, 0, 0},
         {0, 1, 0},
         {0, 0, 1},
         false},
        {"frame with a NaN origin",
         112,
         {},
         {nan, 1, 0, 1, 1, 0, 0, 2, 0},
         {0, 0.001, 0},
         {1, 0, 0},
         {0, 1, 0},
         {0, 0, 1},
         false},
        {"nothing", 112, {}, {}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, false},
        {"a parameter dimension",
         142,
         {5, 5, 5, 0, 1, 0, 1, 0, 0},
         {},
         {0, 0, 0},
         {1, 0, 0},
         {0, 1, 0},
         {0, 0, 1},
         false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        auto* entity = static_cast<RynkPMIAnnotation*>(RynkEntityFactory::createPMI(row.type, nullptr));
        // Each triple starts three values after the previous one; the vectors must hold nine
        // values or be empty, since the setters get bare pointers.
        if (!row.plane.empty())
            entity->setDisplayPlane(&row.plane[0], &row.plane[3], &row.plane[6]);
        if (!row.frame.empty())
            entity->setVisualFrame(&row.frame[0], &row.frame[3], &row.frame[6]);
        // These are the defaults that rows without a usable plane or frame expect to get back
        // unchanged.
        Vector origin(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
        // Starts as true, so the rows that expect false prove that the call has written it.
        bool planeFound = true;
        // The factor 0.001 takes millimetres to metres. It applies to a frame's origin, where 100
        // becomes 0.1, but not to a plane's, where 100 stays 100.
        r.reader.ComputeAnnotationFrame(entity, origin, x, y, z, 0.001, planeFound);
        entity->unref();
        EXPECT_EQ(planeFound, row.planeFound);
        for (const auto& [got, wanted] : {std::make_pair(origin, row.origin), std::make_pair(x, row.x),
                                          std::make_pair(y, row.y), std::make_pair(z, row.z)})
            EXPECT_TRUE(Vector::Equal(got, wanted, 1e-12))
                << got.X() << " " << got.Y() << " " << got.Z() << " for " << wanted.X() << " " << wanted.Y()
                << " " << wanted.Z();
    }
}

TEST(PMITexts, LineBreaksTakeTheLineMarkerFormOnlyWithTheVariableAndWhenAsked)
{
    // The marker form needs both flags; with either one off the break stays inside a single item.
    // In that form each line is followed by its own "/n", and the empty line and the final break
    // add nothing, so "A\n\nB\n" gives the same as "A\nB". A lone break still gives a blank in
    // front of its marker, and a text without a break is left alone.
    const struct
    {
        const char* content;
        bool variable, split;
        const char* items;
    } rows[] = {
        {"A\nB", false, true, "A\nB"},          {"A\nB", true, false, "A\nB"},
        {"A\nB", true, true, "|A|/n|B|/n"},     {"\n", true, true, " |/n"},
        {"A\n\nB\n", true, true, "|A|/n|B|/n"}, {"AB", true, true, "AB"},
    };
    for (const auto& row : rows)
    {
        LineMarkers variable(row.variable);
        Reader r;
        Held<RynkPMIText> text;
        RynkPMITextItem* item = text->addItem();
        item->setString(RynkString(row.content));
        item->setTextHeight(2.0);
        item->setBold(1);
        varnel60::Ann3DText out;
        r.reader.ConvertPMIText(text.e, &out, row.split);
        EXPECT_EQ(Items(&out), row.items) << row.content << " " << row.variable << row.split;
        // Formatting goes on the first item only.
        ASSERT_GT(out.NumberOfItems(), 0u);
        // The height arrives as the 2.0 that was set, not converted from millimetres to metres.
        EXPECT_EQ(out.GetItem(0)->GetTextHeight(), 2.0);
        EXPECT_TRUE(out.GetItem(0)->GetBold());
        for (std::size_t i = 1; i < out.NumberOfItems(); ++i)
            EXPECT_FALSE(out.GetItem(i)->HasTextHeight());
    }
}

TEST(PMITexts, ItemsTextsFormatsAndDimensionTextsCarryTheirAttributes)
{
    // The values set below are chosen at the limits of what gets written: an empty name and an
    // aspect of 0 are kept, while a height of 0, justification 9 and subscript 2 leave their
    // attributes absent.
    Reader r;
    Held<RynkPMIText> text;
    text->setName(RynkString(""));
    text->setTextHeight(0.0);
    text->setTextAspect(0.0);
    text->setTextColour(RynkString("0x00000080"));
    text->setTextLineWidth(RynkString("named"));
    text->setJustification(9);
    text->setStrikethrough(2);
    text->setSubscript(2);
    text->setOrientation(1);
    text->setMaxExtend(7);
    text->addOutline()->setType(2);
    // This item has a symbol and no string, so its symbol codes are read: 21 is the last
    // supplemental symbol, while weld symbol 0 and format -1 mean nothing is set.
    RynkPMITextItem* symbol = text->addItem();
    symbol->setSymbol(8);
    symbol->setLineWeldSymbol(0);
    symbol->setLineWeldSupplementalSymbol(21);
    symbol->setFormat(-1);
    RynkPMITextItem* weld = text->addItem();
    weld->setString(RynkString("w"));
    weld->setLineWeldSymbol(15);
    weld->setFormat(7);
    // Both kinds of width are given as 0, so there is no width to refer to and the item must have
    // no line width link.
    weld->setTextLineWidth(0, 0.0);
    weld->setTextLineWidth(1, 0.0);
    varnel60::Ann3DText out;
    r.reader.ConvertPMIText(text.e, &out, false);
    EXPECT_EQ(Items(&out), "[phi]|w");
    EXPECT_TRUE(out.HasName());
    EXPECT_FALSE(out.HasTextHeight());
    EXPECT_TRUE(out.HasTextAspect());
    EXPECT_DOUBLE_EQ(out.GetTextColour()[0], 128 / 255.0);
    ASSERT_NE(out.ResolveTextLineWidthURI(), nullptr);
    EXPECT_FALSE(out.HasJustification());
    EXPECT_EQ(out.GetStrikethrough(), varnel60::eAnn3DTextStrikethroughEnumDouble);
    EXPECT_FALSE(out.HasSubscript());
    EXPECT_EQ(out.GetTextOrientation(), varnel60::eAnn3DTextOrientationTypeVertical);
    // The 7 set above comes out as 1.0, so the number itself is not carried over.
    EXPECT_EQ(out.GetMaxExtend(), 1.0);
    EXPECT_NE(out.ResolveOutlineURI(), nullptr);
    const varnel60::Ann3DTextItem* first = out.GetItem(0);
    EXPECT_FALSE(first->HasContent());
    EXPECT_FALSE(first->HasLineWeldSymbol());
    EXPECT_EQ(first->GetLineWeldSupplementalSymbol(), varnel60::eAnn3DLineWeldSupplementalSymbolMeltThrough);
    EXPECT_FALSE(first->HasFormat());
    const varnel60::Ann3DTextItem* second = out.GetItem(1);
    EXPECT_FALSE(second->HasLineWeldSymbol()) << "an item with a string has no symbols";
    EXPECT_EQ(second->GetFormat(), varnel60::eUserValueDataTypeReference);
    EXPECT_FALSE(second->HasTextLineWidthURI());

    // A format writes a height only above 0 and makes an item for each of its items.
    Held<RynkPMITextFormat> format;
    format->setTextHeight(-1.0);
    format->addItem()->setString(RynkString("f"));
    // An item without a string still makes an item of its own, so the count stays equal to the
    // toolkit's.
    format->addItem();
    varnel60::Ann3DTextFormat formatOut;
    r.reader.ConvertPMITextFormat(format.e, &formatOut);
    EXPECT_FALSE(formatOut.HasTextHeight());
    ASSERT_EQ(formatOut.NumberOfItems(), 2u);
    EXPECT_FALSE(formatOut.GetItem(1)->HasContent());

    // Placement 4 is outside the table and gives Unset, but the text is still converted: a bad
    // placement does not cost the text. The count of texts is 0 or 1 and is compared with HasText
    // as a yes or no.
    const struct
    {
        int placement;
        bool withText;
        const char* position;
        std::size_t texts;
    } rows[] = {{0, true, "Before", 1}, {3, false, "After", 0}, {4, true, "Unset", 1}};
    for (const auto& row : rows)
    {
        Held<RynkPMIDimensionText> dimension;
        dimension->setPosition(row.placement);
        if (row.withText)
            dimension->addText()->addItem()->setString(RynkString("A\nB"));
        varnel60::Ann3DDimensionText dimensionOut;
        r.reader.ConvertPMIDimensionText(dimension.e, &dimensionOut);
        EXPECT_EQ(dimensionOut.GetPosition().GetName().ToUTF8(), row.position);
        EXPECT_EQ(dimensionOut.HasText(), row.texts == 1);
    }
}
