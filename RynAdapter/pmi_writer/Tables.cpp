// Tables: columns, rows and their cells as toolkit table members, each with its own text display and its
// typed values. Nothing is scaled. What does not convert is left out; only numbers the toolkit cannot
// hold are reported, as warnings.
#include <charconv>
#include <cmath>
#include <string>

#include "common/RYNBase.h"
#include "pmi_writer/CodeTable.h"
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"
#include "writer/RYNWriter.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::Handle;
using varnel_api::Object;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::Vector;
using namespace varnel60;

namespace
{
// The display a member refers to; null when it has none or it does not resolve, and null with a
// warning when the reference is to something else.
Ann3DDisplay* MemberDisplay(bool has, Result resolved, const Handle& target, const Object* member, Result& result)
{
    // The caller hands the resolve status to this function alone and does not merge it, so a
    // reference that fails to resolve leaves no trace in the result.
    if (!has || !resolved.Ok())
        return nullptr;
    Object* object = varnel_api::HandleObject(target);
    if (!object)
        return nullptr;
    // Tested before the cast below, which needs an annotation display. The message names both the
    // member and the object found, so that the wrong reference can be traced.
    if (!object->IsSubClass(varnelClassAnn3DDisplay))
    {
        result.AddError(518, 1,
                        String("The display of ") + ObjectLabel(member) + String(" is no annotation display: ") +
                            ObjectLabel(object) + String(" is not written"));
        return nullptr;
    }
    return Ann3DDisplay::Cast(object);
}

// The number, display and values every member has.
template <typename H, typename T>
void ConvertMember(RYNPMIWriterNew& w, H* from, T* to, RynkPMITableValue* (T::*addValue)(),
                   const Array<UserValue*>& values, Result& result)
{
    // Columns, rows and cells all pass through here; they differ only in the function that adds a
    // value, which the caller supplies.
    if (from->HasIndex())
        to->setNumber(from->GetIndex());
    Handle target;
    const bool has = from->HasDisplayURI();
    // Resolved only when a reference exists. The empty status used otherwise is not looked at,
    // because the presence flag is tested first.
    const Result resolved = has ? from->ResolveDisplayURI(target) : Result();
    if (Ann3DDisplay* display = MemberDisplay(has, resolved, target, from, result))
        result.Merge(w.ConvertTableMemberDisplay(display, to));
    // A null value is skipped before the toolkit is asked for a new one, so it leaves no empty
    // entry behind. If the toolkit makes none, the loop carries on with the next value.
    for (UserValue* value : values)
        if (value)
            if (RynkPMITableValue* made = (to->*addValue)())
                result.Merge(w.ConvertTableValue(value, made));
}

// A limit text as the toolkit's number: the whole text must read as a finite number.
void WriteLimit(const String& text, int (RynkPMITableValue::*set)(double), RynkPMITableValue* to,
                const char* what, Result& result)
{
    // Kept in a named string because the parser works on pointers into its buffer, which must stay
    // alive until the end comparison below.
    const std::string digits = text.ToUTF8();
    double number = 0.0;
    const char* end = digits.data() + digits.size();
    const auto read = std::from_chars(digits.data(), end, number);
    // All three conditions matter. "2.5" is written as 2.5, but "2.5mm" stops short of the end, an
    // empty text or a leading blank or plus sign fails to parse, "1e999" is out of range, and
    // "inf" parses but is not finite. Each of these is reported and the limit stays unset.
    if (read.ec == std::errc() && read.ptr == end && std::isfinite(number))
        (to->*set)(number);
    else
        result.AddError(518, 1, String::Format("A table value's %s that is no number is not written: ", what) + text);
}
} // namespace

// Works from the top down: the table's counts, its columns, then its rows, which convert their own
// cells. Each level merges its result into the one above without testing it, so trouble in one
// member does not keep the others from being written.
Result RYNPMIWriterNew::ConvertTable(varnel60::Ann3DTable* table, Ann3DDisplay*, RynkPMIEntity* entity)
{
    Result result;
    if (!table || !entity || !entity->isOfSubType(RynkPMITable::classTypeID))
        return result;
    auto* to = static_cast<RynkPMITable*>(entity);
    // A count of 0 is not written; the columns and rows listed still are.
    if (table->HasColumnCount() && table->GetColumnCount() > 0)
        to->setColumnCount(table->GetColumnCount());
    if (table->HasRowCount() && table->GetRowCount() > 0)
        to->setRowCount(table->GetRowCount());
    // Null columns are skipped and leave no gap: three columns with a null second one give two
    // toolkit columns. The count written above is not adjusted to match.
    for (std::size_t i = 0; i < table->NumberOfColumns(); ++i)
        if (Ann3DTableColumn* column = table->GetColumn(i))
            if (RynkPMITableColumn* made = to->addColumn())
                result.Merge(ConvertTableColumn(column, made));
    for (std::size_t i = 0; i < table->NumberOfRows(); ++i)
        if (Ann3DTableRow* row = table->GetRow(i))
            if (RynkPMITableRow* made = to->addRow())
                result.Merge(ConvertTableRow(row, made));
    if (table->HasAllAround() && table->GetAllAround())
        to->setAllAround(1);
    return result;
}

Result RYNPMIWriterNew::ConvertTableColumn(Ann3DTableColumn* from, RynkPMITableColumn* to)
{
    Result result;
    if (!from || !to)
        return result;
    if (from->HasWidth())
        to->setWidth(from->GetWidth());
    ConvertMember(*this, from, to, &RynkPMITableColumn::addColumnValue, from->GetColumnValues(), result);
    return result;
}

// The row's height, header flag, number, display and values are set before its cells are added. An
// explicit false header is written as 0, so it stays distinct from a row that says nothing.
Result RYNPMIWriterNew::ConvertTableRow(Ann3DTableRow* from, RynkPMITableRow* to)
{
    Result result;
    if (!from || !to)
        return result;
    if (from->HasHeight())
        to->setHeight(from->GetHeight());
    if (from->HasHeader())
        to->setHeader(from->GetHeader() ? 1 : 0);
    ConvertMember(*this, from, to, &RynkPMITableRow::addRowValue, from->GetRowValues(), result);
    for (std::size_t i = 0; i < from->NumberOfCells(); ++i)
        if (Ann3DTableCell* cell = from->GetCell(i))
            if (RynkPMITableCell* made = to->addCell())
                result.Merge(ConvertTableCell(cell, made));
    return result;
}

// The merge counts are copied as they stand, zero included, unlike the table's column and row
// counts.
Result RYNPMIWriterNew::ConvertTableCell(Ann3DTableCell* from, RynkPMITableCell* to)
{
    Result result;
    if (!from || !to)
        return result;
    if (from->HasMergeAcross())
        to->setMergeAcross(from->GetMergeAcross());
    if (from->HasMergeDown())
        to->setMergeDown(from->GetMergeDown());
    ConvertMember(*this, from, to, &RynkPMITableCell::addCellValue, from->GetCellValues(), result);
    return result;
}

// Colour problems are gathered apart from the main result and join it only as warnings, so an
// unreadable colour does not fail the member.
Result RYNPMIWriterNew::ConvertTableMemberDisplay(Ann3DDisplay* from, RynkPMITableMember* to)
{
    Result result;
    if (!from || !to)
        return result;
    if (from->HasBlanked())
        to->setBlanked(from->GetBlanked() ? 1 : 0);
    // A colour read that fails stops this and the later colours of the display.
    Result colours;
    if (from->HasSymbolColour())
    {
        // The four ones are only a starting value for the read. They are not written when it
        // fails, since the setter runs only after a good status.
        Array<double> values{1, 1, 1, 1};
        colours.Merge(from->GetSymbolColour(values));
        if (colours.Ok())
        {
            char text[kColourTextSize];
            FormatColour(values, 1.0, text);
            to->setSymbolColour(RynkString(text));
        }
    }
    if (from->HasTextOrigin())
        SetVectorOf(to, &RynkPMITableMember::setTextOrigin, from->GetTextOrigin());
    if (from->HasTextDirection())
        SetVectorOf(to, &RynkPMITableMember::setTextDirection, from->GetTextDirection());
    if (from->HasCommaAsDecimal())
        to->setCommaAsDecimal(from->GetCommaAsDecimal() ? 1 : 0);
    // Has to follow the symbol colour, because it receives the status of that read, and has to
    // precede the merge below, which would otherwise miss the colours handled here.
    ConvertMemberTextStyle(from, to, colours);
    MergeAsWarnings(result, colours);
    // An outline that is absent, unresolved or of another class is left out without a message. The
    // class test must come before the cast.
    Object* outline = from->HasOutlineURI() ? from->ResolveOutlineURI() : nullptr;
    if (outline && outline->Is(varnelClassAnnotationOutline))
        if (RynkPMIAnnotationOutline* made = to->addOutline())
            ConvertOutline(AnnotationOutline::Cast(outline), made);
    return result;
}

Result RYNPMIWriterNew::ConvertTableValue(UserValue* from, RynkPMITableValue* to)
{
    Result result;
    if (!from || !to)
        return result;
    using T = RynkPMITableValue;
    // Each row ties a limit's test, getter and setter to the wording used in its message. The
    // limits are stored as texts but the toolkit takes numbers, hence the detour through
    // WriteLimit.
    const struct
    {
        bool (UserValue::*has)() const;
        String (UserValue::*get)() const;
        int (T::*set)(double);
        const char* what;
    } limits[] = {{&UserValue::HasStepValue, &UserValue::GetStepValue, &T::setStepValue, "step"},
                  {&UserValue::HasMinExclusive, &UserValue::GetMinExclusive, &T::setMinExclusive, "exclusive minimum"},
                  {&UserValue::HasMinInclusive, &UserValue::GetMinInclusive, &T::setMinInclusive, "inclusive minimum"},
                  {&UserValue::HasMaxExclusive, &UserValue::GetMaxExclusive, &T::setMaxExclusive, "exclusive maximum"},
                  {&UserValue::HasMaxInclusive, &UserValue::GetMaxInclusive, &T::setMaxInclusive, "inclusive maximum"}};
    for (const auto& limit : limits)
        if ((from->*limit.has)())
            WriteLimit((from->*limit.get)(), limit.set, to, limit.what, result);
    // Texts present are set as converted, empty when the conversion refuses them.
    RynkString text;
    // The same text variable serves every conversion in this method, so a refusal passes a new
    // empty string; otherwise a value could be given the title converted just before it.
    if (from->HasTitle())
        to->setTitle(ToToolkit(from->GetTitle(), text) ? text : RynkString());
    if (from->HasValue())
        to->setValue(ToToolkit(from->GetValue(), text) ? text : RynkString());
    // Shared with the list type below. Both uses depend on the lookup returning true, so the -1
    // never reaches the toolkit.
    int code = -1;
    if (from->HasType() && GetUserValueDataTypeCode(from->GetType(), code))
        to->setType(code);
    if (from->HasFormat())
        to->setFormat(ToToolkit(from->GetFormat(), text) ? text : RynkString());
    if (from->HasMaxLength())
        to->setMaxLength(from->GetMaxLength());
    if (from->HasMinLength())
        to->setMinLength(from->GetMinLength());
    if (from->HasEditable())
        to->setEditable(from->GetEditable() ? 1 : 0);

    // Only list and enumeration values carry their items over. A list stored on a value of another
    // type, or of none, is not even fetched.
    const bool listed = from->HasType() && (from->GetType() == eUserValueDataTypeList ||
                                            from->GetType() == eUserValueDataTypeEnum);
    UserList* list = listed && from->HasUserList() ? from->GetUserList() : nullptr;
    if (!list)
        return result;
    // This is the type of the items, separate from the value's own: an enumeration of strings gets
    // type 8 and list type 6.
    if (list->HasType() && GetUserValueDataTypeCode(list->GetType(), code))
        to->setListType(code);
    for (std::size_t i = 0; i < list->NumberOfItems(); ++i)
        if (UserListElement* item = list->GetItem(i))
            if (RynkPMITableListValue* made = to->addListValue())
            {
                // An absent description leaves the attribute unset, while one that is present but
                // refused is set to an empty text. The item's value follows the same rule.
                if (item->HasDescription())
                    made->setDescription(ToToolkit(item->GetDescription(), text) ? text : RynkString());
                if (item->HasValue())
                    made->setValue(ToToolkit(item->GetValue(), text) ? text : RynkString());
            }
    return result;
}

} // namespace rynadapter
