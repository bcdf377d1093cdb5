#pragma once
#include <cstdint>
#include <initializer_list>

#include "varnel/Containers.h"
#include "varnel60/Schema.h"

namespace rynadapter
{

// Pairs schema validation enumeration values with the toolkit's codes. Lookups walk the rows from the
// first and take the first that matches.
template <typename E> class ValidationTable
{
public:
    struct Row
    {
        std::int64_t code;
        E value;
    };

    ValidationTable() = default;
    ValidationTable(std::initializer_list<Row> rows)
    {
        for (const Row& row : rows)
            m_rows.Append(row);
    }
    void Append(std::int64_t code, const E& value) { m_rows.Append(Row{code, value}); }

    // False, and the code untouched, when no row holds the value.
    bool FindCode(const E& value, std::int64_t& code) const
    {
        for (const Row& row : m_rows)
            if (row.value == value)
            {
                code = row.code;
                return true;
            }
        return false;
    }
    // False, and the value untouched, when no row holds the code.
    bool FindValue(std::int64_t code, E& value) const
    {
        for (const Row& row : m_rows)
            if (row.code == code)
            {
                value = row.value;
                return true;
            }
        return false;
    }
    const varnel_api::Array<Row>& Rows() const { return m_rows; }

private:
    varnel_api::Array<Row> m_rows;
};

// The five tables; each user keeps its own copy, built at load.
struct ValidationTables
{
    ValidationTables();

    ValidationTable<varnel60::eValidationSurfaceAreaEnum> ValidationSurfaceAreaTable;
    ValidationTable<varnel60::eValidationCentroidEnum> ValidationCentroidTable;
    ValidationTable<varnel60::eValidationLengthEnum> ValidationLengthTable;
    ValidationTable<varnel60::eValidationCountEnum> ValidationCountTable;
    ValidationTable<varnel60::eValidationCountEnum> ValidationCountTableWithModelView;
};

// The copies beside the PMI writer, the reader and the writer (made in plugin/StaticInit.cpp).
extern ValidationTables PMIWriterValidationTables;
extern ValidationTables ReaderValidationTables;
extern ValidationTables WriterValidationTables;

} // namespace rynadapter
