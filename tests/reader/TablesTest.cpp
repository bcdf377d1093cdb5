// PMI tables: the grid with its values, merged cells and the display settings of columns, rows and cells,
// in a millimetre part (table lengths stay as stored).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/PMIReaderFixture.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"

using namespace rynadapter;
using namespace pmi_reader_test;
using varnel_api::String;

// Each row gives a fresh cell one setting and checks whether ConvertTableMemberDisplay makes a
// display for it. The call must return Ok for every row, so a value that maps to nothing counts as
// no setting and not as an error.
TEST(Tables, MemberDisplaysAreMadeOnlyForSettingsThatAnswer)
{
    const struct
    {
        const char* what;
        std::function<void(RynkPMITableCell*)> set;
        // Says only that a display is made, not that the value reaches it. The colour "red" makes
        // none as a text colour but does make one as a symbol colour.
        bool made;
    } rows[] = {
        {"nothing", [](RynkPMITableCell*) {}, false},
        {"an empty language", [](RynkPMITableCell* c) { c->setLanguage(RynkString("")); }, false},
        {"a strike-through out of its table", [](RynkPMITableCell* c) { c->setStrikethrough(5); }, false},
        {"a justification that maps to nothing", [](RynkPMITableCell* c) { c->setJustification(99); }, false},
        {"a text colour that does not parse", [](RynkPMITableCell* c) { c->setTextColour(RynkString("red")); },
         false},
        {"a symbol colour that does not parse", [](RynkPMITableCell* c) { c->setSymbolColour(RynkString("red")); },
         true},
        {"a thickness that maps to nothing", [](RynkPMITableCell* c) { c->setTextThickness(99); }, true},
        {"an empty font", [](RynkPMITableCell* c) { c->setFont(RynkString("")); }, true},
        {"blanked 0", [](RynkPMITableCell* c) { c->setBlanked(0); }, true},
        {"an outline", [](RynkPMITableCell* c) { c->addOutline()->setType(0); }, true},
    };
    for (const auto& row : rows)
    {
        // A new reader and cell for each row keep the setting of one row from answering for the
        // next.
        Reader r;
        Held<RynkPMITableCell> cell;
        row.set(cell.e);
        // The pointer has to start at null, because a display that is already there is left as it
        // is, as the last part of this test checks.
        varnel60::Ann3DTableDisplay* display = nullptr;
        EXPECT_TRUE(r.reader.ConvertTableMemberDisplay(cell.e, display).Ok());
        EXPECT_EQ(display != nullptr, row.made) << row.what;
        // The caller owns what it gets back. For the rows that make nothing this deletes null,
        // which does nothing.
        delete display;
    }
    // A display already there is left alone.
    Reader r;
    Held<RynkPMITableCell> cell;
    cell->setBold(1);
    // This display lives on the stack, so the call may neither replace nor free it. HasBold
    // staying false shows that the cell's bold setting is not merged into it either.
    varnel60::Ann3DTableDisplay held;
    varnel60::Ann3DTableDisplay* display = &held;
    r.reader.ConvertTableMemberDisplay(cell.e, display);
    EXPECT_EQ(display, &held);
    EXPECT_FALSE(held.HasBold());
}

// Converts a small table and reads it back from the host side. The settings of a column or a cell
// do not sit in the host member itself: they go into a display in the document, which the member
// names by its URI.
TEST(Tables, TheGridWithValuesMergedCellsAndDisplays)
{
    Reader r;
    Held<RynkPMITable> table;
    table->setColumnCount(2);
    table->setRowCount(1);
    table->setAllAround(1);
    RynkPMITableColumn* column = table->addColumn();
    column->setNumber(1);
    column->setWidth(12.5);
    column->setTextHeight(2.5);
    column->setItalic(1);
    column->setItalicAngle(0.25);
    RynkPMITableValue* size = column->addColumnValue();
    size->setTitle(RynkString("Size"));
    // Type 8 is expected back as the enumeration type, and list type 6 as string for the items in
    // the list.
    size->setType(8);
    size->setListType(6);
    size->setMinInclusive(0.1);
    size->setMaxLength(4);
    RynkPMITableListValue* small = size->addListValue();
    small->setDescription(RynkString("small"));
    small->setValue(RynkString("S"));
    // Only a width is set here. With no number and no text settings, this column must come out
    // with neither an index nor a display.
    table->addColumn()->setWidth(3.0);
    RynkPMITableRow* row = table->addRow();
    row->setNumber(0);
    row->setHeader(1);
    row->setHeight(4.0);
    row->addRowValue()->setValue(RynkString("head"));
    RynkPMITableCell* merged = row->addCell();
    merged->setNumber(0);
    merged->setMergeAcross(2);
    merged->setMergeDown(1);
    // The last two digits, FF, are 255 of 255, which gives the 1.0 expected for the first colour
    // component.
    merged->setSymbolColour(RynkString("0x000000FF"));
    merged->addCellValue()->setValue(RynkString("M6"));
    // The table and its own display belong to the test and are filled in place, unlike the member
    // displays that the reader adds to the document.
    varnel60::Ann3DTable host;
    varnel60::Ann3DTableDisplay display;
    EXPECT_TRUE(r.reader.ConvertTable(table.e, &host, &display).Ok());
    EXPECT_EQ(host.GetColumnCount(), 2);
    EXPECT_EQ(host.GetRowCount(), 1);
    EXPECT_TRUE(host.GetAllAround());
    ASSERT_EQ(host.NumberOfColumns(), 2u);
    varnel60::Ann3DTableColumn* first = host.GetColumn(0);
    EXPECT_EQ(first->GetIndex(), 1);
    EXPECT_EQ(first->GetWidth(), 12.5) << "table lengths are not scaled";
    EXPECT_FALSE(host.GetColumn(1)->HasIndex());
    EXPECT_FALSE(host.GetColumn(1)->HasDisplayURI()) << "a column without settings has no display";
    // The lookup goes through the URI, so it also proves that the reference leads to a display the
    // document can find.
    auto* columnDisplay = varnel60::Ann3DTableDisplay::Cast(first->ResolveDisplayURI());
    ASSERT_TRUE(columnDisplay);
    EXPECT_EQ(columnDisplay->GetTextHeight(), 2.5);
    EXPECT_EQ(columnDisplay->GetItalicAngle(), 0.25);
    // The second column and the row have no display settings and add nothing. The table's display
    // is the test's own object and is not counted either.
    EXPECT_EQ(r.document->NumberOfAnn3DDisplays(), 2u) << "the column's and the cell's, owned by the document";
    ASSERT_EQ(first->NumberOfColumnValues(), 1u);
    varnel60::UserValue* value = first->GetColumnValue(0);
    EXPECT_EQ(value->GetTitle().ToUTF8(), "Size");
    EXPECT_EQ(value->GetType(), varnel60::eUserValueDataTypeEnum);
    // The limit is set as a number but kept as text, so 0.1 has to be written in its short form.
    EXPECT_EQ(value->GetMinInclusive().ToUTF8(), "0.1");
    EXPECT_EQ(value->GetMaxLength(), 4);
    ASSERT_TRUE(value->GetUserList());
    EXPECT_EQ(value->GetUserList()->GetType(), varnel60::eUserValueDataTypeString);
    ASSERT_EQ(value->GetUserList()->NumberOfItems(), 1u);
    EXPECT_EQ(value->GetUserList()->GetItem(0)->GetDescription().ToUTF8(), "small");
    EXPECT_EQ(value->GetUserList()->GetItem(0)->GetValue().ToUTF8(), "S");
    ASSERT_EQ(host.NumberOfRows(), 1u);
    varnel60::Ann3DTableRow* hostRow = host.GetRow(0);
    EXPECT_TRUE(hostRow->GetHeader());
    EXPECT_EQ(hostRow->GetHeight(), 4.0);
    EXPECT_EQ(hostRow->GetRowValue(0)->GetValue().ToUTF8(), "head");
    EXPECT_FALSE(hostRow->GetRowValue(0)->HasUserList()) << "only lists and enumerations get a list";
    ASSERT_EQ(hostRow->NumberOfCells(), 1u);
    varnel60::Ann3DTableCell* cell = hostRow->GetCell(0);
    EXPECT_EQ(cell->GetIndex(), 0);
    EXPECT_EQ(cell->GetMergeAcross(), 2);
    EXPECT_EQ(cell->GetMergeDown(), 1);
    EXPECT_EQ(cell->GetCellValue(0)->GetValue().ToUTF8(), "M6");
    auto* cellDisplay = varnel60::Ann3DTableDisplay::Cast(cell->ResolveDisplayURI());
    ASSERT_TRUE(cellDisplay);
    EXPECT_EQ(cellDisplay->GetSymbolColour()[0], 1.0) << "the last hexadecimal field is red";
    // With no host table to fill, the call still answers Ok.
    EXPECT_TRUE(r.reader.ConvertTable(table.e, nullptr, &display).Ok());
}
