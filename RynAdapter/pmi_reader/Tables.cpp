// PMI tables: the grid of columns, rows and cells with their values and the display settings of each.
// Lengths are kept as the toolkit gives them: the export writes them unscaled too.
#include <charconv>

#include "common/StringConversions.h"
#include "pmi_reader/PMITextSupport.h"
#include "reader/RYNReader.h"
#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;

namespace
{
// Wraps the converter's output parameter so that a converted text can be passed straight to a
// setter.
String Text(const RynkString& text)
{
    String out;
    ToVARNELString(text, out);
    return out;
}

// The shortest text that reads back as the same number.
String NumberText(double value)
{
    // The shortest form of a double needs at most 24 characters, so 64 cannot overflow and the
    // error code is not looked at. For example 0.1 gives "0.1", with no trailing digits.
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    // to_chars writes no terminating zero, so the end pointer bounds the text.
    return String(std::string(buffer, end).c_str());
}

// Each toolkit value of the list becomes a user value added by `add`.
template <typename Count, typename Get, typename Add>
void ConvertValues(RYNReader& reader, Count count, Get get, Add add)
{
    // Starts at zero because count reports only through its argument; if it writes nothing, the
    // loop does not run.
    int n = 0;
    count(n);
    for (int i = 0; i < n; ++i)
    {
        RynkPMITableValue* value = nullptr;
        // An entry that fails or is null is skipped, so the target can hold fewer values than n,
        // with the rest still in order.
        if (!get(i, value) || !value)
            continue;
        // Filled before it is handed to add. From then on the receiver holds it, and nothing here
        // deletes it.
        auto* made = new varnel60::UserValue();
        reader.ConvertTableValue(value, made);
        add(made);
    }
}

// The member's display, when it has one, owned by the document and referred to by the host member.
template <typename Host> void ConvertMemberDisplay(RYNReader& reader, RynkPMITableMember* member, Host* to)
{
    // Must start as null: ConvertTableMemberDisplay returns at once when it is given a pointer
    // that is already set. It stays null when the member has no display settings.
    varnel60::Ann3DTableDisplay* display = nullptr;
    reader.ConvertTableMemberDisplay(member, display);
    if (!display)
        return;
    // The host member only refers to the display. Without a document nothing would own it, so it
    // is deleted and no reference is made.
    if (!reader.Document)
    {
        delete display;
        return;
    }
    // Added first, so the reference set next points at a display the document already holds.
    reader.Document->AddAnn3DDisplay(display);
    to->SetDisplayURI(display);
}
} // namespace

// Works from the outside in: the table reads its columns and rows, each row its cells, and
// columns, rows and cells each their values and display. Every member is completed before it is
// added to its parent.
Result RYNReader::ConvertTable(RynkPMIEntity* entity, varnel60::Ann3DTable* table, varnel60::Ann3DTableDisplay* display)
{
    if (!entity || !table || !display || !entity->isOfType(RynkPMITable::classTypeID))
        return Result();
    auto* from = static_cast<RynkPMITable*>(entity);
    int number = 0;
    // The stated grid size is copied as it is and does not depend on how many column or row
    // objects the loops below find.
    if (from->getColumnCount(number))
        table->SetColumnCount(number);
    if (from->getRowCount(number))
        table->SetRowCount(number);
    int count = 0;
    from->numColumn(count);
    for (int i = 0; i < count; ++i)
    {
        RynkPMITableColumn* column = nullptr;
        if (!from->getColumn(i, column) || !column)
            continue;
        auto* made = new varnel60::Ann3DTableColumn();
        ConvertTableColumn(column, made);
        // The index comes from the column's own number, not from i, so a skipped entry does not
        // shift the others: a first entry numbered 4 gets index 4. Without a number the index
        // stays unset.
        if (column->getNumber(number))
            made->SetIndex(number);
        table->AddColumn(made);
    }
    // Cleared so that the column count cannot drive the row loop if numRow writes nothing.
    count = 0;
    from->numRow(count);
    for (int i = 0; i < count; ++i)
    {
        RynkPMITableRow* row = nullptr;
        if (!from->getRow(i, row) || !row)
            continue;
        auto* made = new varnel60::Ann3DTableRow();
        // Brings the row's cells and values with it, so the row is whole when it joins the table.
        ConvertTableRow(row, made);
        if (row->getNumber(number))
            made->SetIndex(number);
        table->AddRow(made);
    }
    // Only a true flag is written; a table that is not all around keeps the property unset.
    number = 0;
    if (from->getAllAround(number) && number != 0)
        table->SetAllAround(true);
    return Result();
}

Result RYNReader::ConvertTableColumn(RynkPMITableColumn* column, varnel60::Ann3DTableColumn* out)
{
    if (!column || !out)
        return Result();
    ConvertMemberDisplay(*this, column, out);
    double width = 0.0;
    if (column->getWidth(width))
        out->SetWidth(width);
    // The three callbacks count, fetch and add. ConvertValues holds the loop once for columns,
    // rows and cells, whose toolkit calls differ only in name.
    ConvertValues(
        *this, [&](int& n) { column->numColumnValue(n); },
        [&](int i, RynkPMITableValue*& v) { return column->getColumnValue(i, v); },
        [&](varnel60::UserValue* v) { out->AddColumnValue(v); });
    return Result();
}

Result RYNReader::ConvertTableRow(RynkPMITableRow* row, varnel60::Ann3DTableRow* out)
{
    if (!row || !out)
        return Result();
    ConvertMemberDisplay(*this, row, out);
    int number = 0;
    // Written for both answers, so a row the toolkit marks as no header gets an explicit false.
    if (row->getHeader(number))
        out->SetHeader(number != 0);
    double height = 0.0;
    if (row->getHeight(height))
        out->SetHeight(height);
    ConvertValues(
        *this, [&](int& n) { row->numRowValue(n); },
        [&](int i, RynkPMITableValue*& v) { return row->getRowValue(i, v); },
        [&](varnel60::UserValue* v) { out->AddRowValue(v); });
    int count = 0;
    row->numCell(count);
    for (int i = 0; i < count; ++i)
    {
        RynkPMITableCell* cell = nullptr;
        if (!row->getCell(i, cell) || !cell)
            continue;
        auto* made = new varnel60::Ann3DTableCell();
        ConvertTableCell(cell, made);
        // As with columns and rows, the cell keeps its own number as index, so gaps in a row
        // survive. The variable is shared with the header flag but read only after a getter
        // succeeded.
        if (cell->getNumber(number))
            made->SetIndex(number);
        out->AddCell(made);
    }
    return Result();
}

Result RYNReader::ConvertTableCell(RynkPMITableCell* cell, varnel60::Ann3DTableCell* out)
{
    if (!cell || !out)
        return Result();
    ConvertMemberDisplay(*this, cell, out);
    int number = 0;
    // The spans are passed on exactly as the toolkit counts them, with no adjustment.
    if (cell->getMergeAcross(number))
        out->SetMergeAcross(number);
    if (cell->getMergeDown(number))
        out->SetMergeDown(number);
    ConvertValues(
        *this, [&](int& n) { cell->numCellValue(n); },
        [&](int i, RynkPMITableValue*& v) { return cell->getCellValue(i, v); },
        [&](varnel60::UserValue* v) { out->AddCellValue(v); });
    return Result();
}

// Builds a display and gives it up again if the member turns out to have no settings. On return
// out is either still null or a new display that the caller must hand on or delete, as
// ConvertMemberDisplay does.
Result RYNReader::ConvertTableMemberDisplay(RynkPMITableMember* member, varnel60::Ann3DTableDisplay*& out)
{
    // A pointer that is already set is left alone, since overwriting it would lose the display it
    // refers to.
    if (!member || out)
        return Result();
    auto* display = new varnel60::Ann3DTableDisplay();
    // Turns true as soon as one setting is found and decides at the end whether the display is
    // kept. A new setting has to raise it too, or a member with only that setting loses its
    // display.
    bool used = false;
    int code = 0;
    double number = 0.0, v[3] = {0.0, 0.0, 0.0}, colour[4];
    RynkString text;
    if (member->getBlanked(code))
        used = true, display->SetBlanked(code != 0);
    if (member->getSymbolColour(text) && !text.isEmpty())
    {
        // A non-empty colour text is enough to keep the display; the colour is written only if it
        // parses, because the array holds no values before that.
        used = true;
        if (ParseColourText(text, colour))
            display->SetSymbolColour(Array<double>{colour[0], colour[1], colour[2], colour[3]});
    }
    if (member->getTextOrigin(v))
        used = true, display->SetTextOrigin(Vector(v[0], v[1], v[2]));
    if (member->getTextDirection(v))
        used = true, display->SetTextDirection(Vector(v[0], v[1], v[2]));
    // The scratch variables are set back between getters so that the value of an earlier setting
    // cannot pass for the next one.
    code = 0;
    if (member->getCommaAsDecimal(code))
        used = true, display->SetCommaAsDecimal(code != 0);
    if (member->getLanguage(text) && !text.isEmpty())
        used = true, display->SetLanguage(Text(text));
    if (member->getFont(text))
        used = true, display->SetFont(Text(text));
    if (member->getTextHeight(number))
        used = true, display->SetTextHeight(number);
    // The getter stands before the || so that it is called whatever was found so far. Its value is
    // not written here; only the fact that a thickness exists counts.
    used = member->getTextThickness(code) || used;
    ConvertTextLine(*this, member, display);
    // ConvertTextLine writes into the display and is not asked for a result, so its effect is read
    // back from the display.
    used = used || display->HasTextLineWidthURI();
    number = 0.0;
    if (member->getTextAspect(number))
        used = true, display->SetTextAspect(number);
    if (member->getTextColour(text) && !text.isEmpty() && ParseColourText(text, colour))
        used = true, display->SetTextColour(Array<double>{colour[0], colour[1], colour[2], colour[3]});
    code = 0;
    if (member->getBold(code))
        used = true, display->SetBold(code != 0);
    code = 0;
    if (member->getItalic(code))
    {
        used = true;
        display->SetItalic(code != 0);
        number = 0.0;
        // The angle is read only for text that is italic. An explicit "not italic" still counts as
        // a setting and keeps the display.
        if (code != 0 && member->getItalicAngle(number))
            display->SetItalicAngle(number);
    }
    ConvertTextMarks(member, display);
    // The same read-back as for the line width, for the marks that ConvertTextMarks may have set.
    used = used || display->HasStrikethrough() || display->HasSubscript() || display->HasUnderline();
    code = -1;
    if (member->getJustification(code))
    {
        const varnel60::eTextJustificationType justification = MapJustification(code);
        // A code without a counterpart neither writes a justification nor keeps the display alive.
        if (!justification.IsUnset())
            used = true, display->SetJustification(justification);
    }
    number = 0.0;
    if (member->getSpaceFactor(number))
        used = true, display->SetSpaceFactor(number);
    number = 0.0;
    if (member->getLineFactor(number))
        used = true, display->SetLineFactor(number);
    RynkPMIAnnotationOutline* outline = nullptr;
    if (member->getOutline(outline) && outline)
    {
        used = true;
        varnel60::AnnotationOutline* converted = nullptr;
        ConvertAnnotationOutline(outline, converted);
        if (converted)
            display->SetOutlineURI(converted);
    }
    // Ownership is settled here: the display goes to the caller or is deleted, never both.
    if (used)
        out = display;
    else
        delete display;
    return Result();
}

// Copies what the toolkit reports and leaves the rest unset. Values of two list types also get a
// user list with their entries.
Result RYNReader::ConvertTableValue(RynkPMITableValue* value, varnel60::UserValue* out)
{
    if (!value || !out)
        return Result();
    RynkString text;
    if (value->getTitle(text))
        out->SetTitle(Text(text));
    if (value->getValue(text))
        out->SetValue(Text(text));
    int type = -1;
    // Remembered because the raw toolkit type, not the mapped format, decides below whether a list
    // follows.
    const bool typed = value->getType(type);
    if (typed)
        out->SetType(MapTextItemFormat(type));
    if (value->getFormat(text))
        out->SetFormat(Text(text));
    int number = 0;
    if (value->getEditable(number))
        out->SetEditable(number != 0);
    double limit = 0.0;
    // The toolkit gives limits as numbers and the target takes texts. NumberText keeps them exact,
    // so a limit of 2.5 becomes "2.5" and reads back unchanged.
    if (value->getMinInclusive(limit))
        out->SetMinInclusive(NumberText(limit));
    if (value->getMaxInclusive(limit))
        out->SetMaxInclusive(NumberText(limit));
    if (value->getMinExclusive(limit))
        out->SetMinExclusive(NumberText(limit));
    if (value->getMaxExclusive(limit))
        out->SetMaxExclusive(NumberText(limit));
    if (value->getStepValue(limit))
        out->SetStepValue(NumberText(limit));
    if (value->getMaxLength(number))
        out->SetMaxLength(number);
    if (value->getMinLength(number))
        out->SetMinLength(number);
    // Other types stop here, before AddUserList, so they do not end up with an empty list.
    if (!typed || (type != 8 && type != 9))
        return Result();
    varnel60::UserList* list = out->AddUserList();
    if (!list)
        return Result();
    if (value->getListType(number))
        list->SetType(MapTextItemFormat(number));
    int count = 0;
    value->numListValue(count);
    for (int i = 0; i < count; ++i)
    {
        RynkPMITableListValue* item = nullptr;
        if (!value->getListValue(i, item) || !item)
            continue;
        // The element is created inside the list only once the toolkit entry is known to exist, so
        // failed entries leave no blank elements.
        varnel60::UserListElement* element = list->AddItem();
        if (item->getDescription(text))
            element->SetDescription(Text(text));
        if (item->getValue(text))
            element->SetValue(Text(text));
    }
    return Result();
}

} // namespace rynadapter
