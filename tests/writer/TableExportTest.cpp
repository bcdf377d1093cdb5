// Tables on export: columns, rows, cells with their values and member displays, written unscaled, and
// what bad references and numbers the toolkit cannot hold leave.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "PMIExportSupport.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"

using namespace varnel60;
using pmi_export_test::HasWarningWith;
using pmi_export_test::IntOf;
using pmi_export_test::TextOf;
using pmi_export_test::Utf8;
using rynadapter::RYNPMIWriterNew;
using varnel_api::Array;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;

namespace
{
struct TableFixture : pmi_export_test::KindFixture
{
    // The base is built first, so its doc exists when the table is made on it.
    TableFixture() : KindFixture(241), table(new Ann3DTable(&doc)) {}
    // Fills entity, which To() then reads, so a test has to convert before it asks for the result.
    Result Convert() { return W().ConvertTable(table, nullptr, entity); }
    RynkPMITable* To() const { return As<RynkPMITable>(); }
    Ann3DTableDisplay* Display()
    {
        auto* display = new Ann3DTableDisplay();
        doc.AddAnn3DDisplay(display);
        return display;
    }
    Ann3DTable* table;
};
} // namespace

TEST(PMITableExport, ColumnsRowsMergedCellsAndValuesWithLists)
{
    TableFixture t;
    t.table->SetColumnCount(0); // not written; the columns listed still are
    // One is declared although two rows are added below: the count is written as the attribute
    // says, not taken from the rows listed.
    t.table->SetRowCount(1);
    t.table->SetAllAround(true);
    Ann3DTableColumn* column = t.table->AddColumn();
    column->SetIndex(1);
    column->SetWidth(0.02);
    UserValue* reals = column->AddColumnValue();
    reals->SetType(String("reals"));
    reals->SetTitle(String("Width"));
    reals->SetMinInclusive(String("0.5"));
    reals->SetMaxExclusive(String("1e3"));
    t.table->AddColumn()->SetIndex(2);
    Ann3DTableRow* header = t.table->AddRow();
    // Set to false, not left out: this row must come back with a written 0, the second one with no
    // value at all.
    header->SetHeader(false);
    header->SetHeight(0.01);
    Ann3DTableCell* cell = header->AddCell();
    cell->SetIndex(1);
    cell->SetMergeAcross(2);
    cell->SetMergeDown(1);
    UserValue* choice = cell->AddCellValue();
    choice->SetType(String("enum"));
    choice->SetValue(String("B"));
    choice->SetEditable(true);
    UserList* list = choice->AddUserList();
    list->SetType(String("string"));
    UserListElement* a = list->AddItem();
    a->SetValue(String("A"));
    a->SetDescription(String("first"));
    // This item gets no description, and the toolkit must then answer that it has none instead of
    // giving an empty one.
    list->AddItem()->SetValue(String("B"));
    t.table->AddRow(); // no header attribute: none written

    ASSERT_TRUE(t.Convert().Ok());
    RynkPMITable* to = t.To();
    int n = 0;
    EXPECT_FALSE(to->getColumnCount(n));
    EXPECT_EQ(IntOf([&](int& x) { return to->getRowCount(x); }), 1);
    EXPECT_EQ(IntOf([&](int& x) { return to->getAllAround(x); }), 1);
    to->numColumn(n);
    ASSERT_EQ(n, 2);
    RynkPMITableColumn* c = nullptr;
    ASSERT_TRUE(to->getColumn(0, c));
    EXPECT_EQ(IntOf([&](int& x) { return c->getNumber(x); }), 1);
    double d = 0;
    ASSERT_TRUE(c->getWidth(d));
    EXPECT_DOUBLE_EQ(d, 0.02); // unscaled
    RynkPMITableValue* v = nullptr;
    ASSERT_TRUE(c->getColumnValue(0, v));
    RynkString s;
    EXPECT_EQ(IntOf([&](int& x) { return v->getType(x); }), 3);
    EXPECT_EQ(TextOf([&](RynkString& x) { return v->getTitle(x); }), "Width");
    ASSERT_TRUE(v->getMinInclusive(d));
    EXPECT_DOUBLE_EQ(d, 0.5);
    // The bounds are text in the document and numbers in the toolkit, so 1e3 comes back as 1000.
    ASSERT_TRUE(v->getMaxExclusive(d));
    EXPECT_DOUBLE_EQ(d, 1000.0);
    EXPECT_FALSE(v->getStepValue(d));
    // Still 2 from counting the columns. It is cleared so that a call which leaves it alone, for a
    // value without a list, also reads as 0.
    n = 0;
    v->numListValue(n);
    EXPECT_EQ(n, 0);

    RynkPMITableRow* row = nullptr;
    ASSERT_TRUE(to->getRow(0, row));
    EXPECT_EQ(IntOf([&](int& x) { return row->getHeader(x); }), 0);
    ASSERT_TRUE(row->getHeight(d));
    EXPECT_DOUBLE_EQ(d, 0.01);
    RynkPMITableCell* merged = nullptr;
    ASSERT_TRUE(row->getCell(0, merged));
    EXPECT_EQ(IntOf([&](int& x) { return merged->getNumber(x); }), 1);
    EXPECT_EQ(IntOf([&](int& x) { return merged->getMergeAcross(x); }), 2);
    EXPECT_EQ(IntOf([&](int& x) { return merged->getMergeDown(x); }), 1);
    ASSERT_TRUE(merged->getCellValue(0, v));
    // The codes come from the writer's own function, so what is checked is that the value and its
    // list carry their own types, not which numbers those are.
    int enumCode = -1, stringCode = -1;
    ASSERT_TRUE(RYNPMIWriterNew::GetUserValueDataTypeCode(eUserValueDataTypeEnum, enumCode));
    ASSERT_TRUE(RYNPMIWriterNew::GetUserValueDataTypeCode(eUserValueDataTypeString, stringCode));
    EXPECT_EQ(IntOf([&](int& x) { return v->getType(x); }), enumCode);
    EXPECT_EQ(IntOf([&](int& x) { return v->getListType(x); }), stringCode);
    EXPECT_EQ(TextOf([&](RynkString& x) { return v->getValue(x); }), "B");
    EXPECT_EQ(IntOf([&](int& x) { return v->getEditable(x); }), 1);
    v->numListValue(n);
    ASSERT_EQ(n, 2);
    RynkPMITableListValue* item = nullptr;
    ASSERT_TRUE(v->getListValue(0, item));
    EXPECT_EQ(TextOf([&](RynkString& x) { return item->getValue(x); }), "A");
    EXPECT_EQ(TextOf([&](RynkString& x) { return item->getDescription(x); }), "first");
    ASSERT_TRUE(v->getListValue(1, item));
    EXPECT_FALSE(item->getDescription(s));
    ASSERT_TRUE(to->getRow(1, row));
    EXPECT_FALSE(row->getHeader(n));
}

TEST(PMITableExport, MemberDisplayUnscaledWithFloatHeightAndColoursCutTowardsZero)
{
    const struct
    {
        // 0.1 is written, 0 is left out in silence, and a height that is not a number is left out
        // with a warning.
        double height;
        bool written;
    } heights[] = {{0.1, true}, {0.0, false}, {std::numeric_limits<double>::quiet_NaN(), false}};
    for (const auto& h : heights)
    {
        TableFixture t;
        Ann3DTableDisplay* display = t.Display();
        display->SetTextHeight(h.height);
        // Red, green and blue as fractions. Times 255 they are 127.5, 63.75 and 255; cutting gives
        // 7f, 3f and ff, where rounding would give 80 and 40 for the first two. The text below
        // lists them in the opposite order.
        display->SetSymbolColour(Array<double>{0.5, 0.25, 1});
        // A length in the display is copied as given: 0.001 must come back as exactly 0.001.
        display->SetTextOrigin(Vector(0.001, 0, 0));
        display->SetTextDirection(Vector(0, 1, 0));
        display->SetBlanked(false);
        display->SetBold(true);
        display->SetFont(String("Sans"));
        Ann3DTableColumn* column = t.table->AddColumn();
        ASSERT_TRUE(column->SetDisplayURI(display).Ok());

        const Result r = t.Convert();
        ASSERT_TRUE(r.Ok());
        RynkPMITableColumn* c = nullptr;
        ASSERT_TRUE(t.To()->getColumn(0, c));
        double d = -1, v[3] = {0, 0, 0};
        EXPECT_EQ(c->getTextHeight(d) != 0, h.written) << h.height;
        if (h.written)
        {
            // The height passes through a float. Widened again, 0.1f is about 0.1000000015, so a
            // comparison with the double 0.1 would fail.
            EXPECT_EQ(d, static_cast<double>(0.1f));
        }
        EXPECT_EQ(HasWarningWith(r, "height"), std::isnan(h.height));
        RynkString s;
        // Blue, green, red: 1 -> ff, 0.25 -> 3f, 0.5 -> 7f.
        EXPECT_EQ(TextOf([&](RynkString& x) { return c->getSymbolColour(x); }), "0x00ff3f7f");
        ASSERT_TRUE(c->getTextOrigin(v));
        EXPECT_EQ(v[0], 0.001);
        ASSERT_TRUE(c->getTextDirection(v));
        EXPECT_EQ(v[1], 1.0);
        EXPECT_EQ(IntOf([&](int& x) { return c->getBlanked(x); }), 0);
        EXPECT_EQ(IntOf([&](int& x) { return c->getBold(x); }), 1);
        EXPECT_EQ(TextOf([&](RynkString& x) { return c->getFont(x); }), "Sans");
    }
}

TEST(PMITableExport, BadReferencesNumbersAndEmptyTables)
{
    {
        TableFixture t;
        ASSERT_TRUE(t.Convert().Ok());
        int n = 0;
        // Passes whether the toolkit reports no columns at all or a count of 0.
        EXPECT_FALSE(t.To()->numColumn(n) && n > 0);
        EXPECT_FALSE(t.To()->getColumnCount(n));
    }
    TableFixture t;
    auto* line = new Line(&t.doc);
    Ann3DTableColumn* column = t.table->AddColumn();
    // Setting the reference succeeds; it is the writer that finds a line to be no display when it
    // converts the column.
    ASSERT_TRUE(column->SetDisplayURI(line).Ok());
    column->SetWidth(0.5);
    UserValue* value = column->AddColumnValue();
    // Text behind the number makes the step unusable, and nan is no bound, so both are dropped
    // with a warning. The good -2 on the same value stays.
    value->SetStepValue(String("0.1 mm"));
    value->SetMaxInclusive(String("nan"));
    value->SetMinInclusive(String("-2"));
    // A reference that leads nowhere must not stop the conversion either.
    t.table->AddRow()->AddCell()->SetDisplayURI(String("#nowhere"));

    const Result r = t.Convert();
    // What cannot be converted costs a warning and the attribute concerned, not the table: the
    // result is still ok and the column keeps its width.
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(HasWarningWith(r, "is no annotation display"));
    EXPECT_TRUE(HasWarningWith(r, "step"));
    EXPECT_TRUE(HasWarningWith(r, "inclusive maximum"));
    RynkPMITableColumn* c = nullptr;
    ASSERT_TRUE(t.To()->getColumn(0, c));
    double d = 0;
    EXPECT_TRUE(c->getWidth(d));
    RynkString s;
    double v3[3] = {0, 0, 0};
    // With the reference refused the column has no display attributes, not even default ones.
    EXPECT_FALSE(c->getFont(s) || c->getTextDirection(v3));
    RynkPMITableValue* v = nullptr;
    ASSERT_TRUE(c->getColumnValue(0, v));
    EXPECT_FALSE(v->getStepValue(d) || v->getMaxInclusive(d));
    ASSERT_TRUE(v->getMinInclusive(d));
    EXPECT_EQ(d, -2.0);
}
