/*
 * Pins the numeric codes that the validation tables give to counts, surface areas, lengths and
 * centroids, looked up from value to code and from code to value. Counts have two tables, and the
 * one with a ModelView row numbers the kinds after it one higher, so a code can be read only with
 * the table it was written with. The last test compares the model-view count table of the other
 * two copies with the writer's, row by row.
 */
#include <gtest/gtest.h>

#include "common/ValidationTables.h"

using namespace varnel60;
using rynadapter::ValidationTables;

TEST(ValidationTables, CountCodesShiftAfterModelView)
{
    const ValidationTables& t = rynadapter::WriterValidationTables;
    EXPECT_EQ(30u, t.ValidationCountTable.Rows().Count());
    EXPECT_EQ(31u, t.ValidationCountTableWithModelView.Rows().Count());

    struct Case
    {
        eValidationCountEnum value;
        // The number doubles as the expected result of the lookup and the expected content of the
        // output variable.
        std::int64_t without, with; // -1: no row
    } cases[] = {
        {eValidationCountEnumAnnotation, 0, 0},          {eValidationCountEnumMeasurementPoint, 21, 21},
        {eValidationCountEnumModelView, -1, 22},         {eValidationCountEnumNote, 22, 23},
        {eValidationCountEnumUserDefinedSymbol, 29, 30}, {eValidationCountEnumParameterDimension, -1, -1},
    };
    for (const Case& c : cases)
    {
        // Starting from -1 also proves that a failed lookup leaves the output alone:
        // ParameterDimension has no row, so code must still be -1 afterwards.
        std::int64_t code = -1;
        EXPECT_EQ(c.without >= 0, t.ValidationCountTable.FindCode(c.value, code))
            << c.value.GetName().ToUTF8();
        EXPECT_EQ(c.without, code) << c.value.GetName().ToUTF8();
        // Without this reset, the code from the first table would still be there when the second
        // lookup finds nothing, as it would for a missing row.
        code = -1;
        EXPECT_EQ(c.with >= 0, t.ValidationCountTableWithModelView.FindCode(c.value, code));
        EXPECT_EQ(c.with, code) << c.value.GetName().ToUTF8();
    }

    eValidationCountEnum value;
    // The same code 22 is Note in the shorter table and ModelView in the longer one.
    EXPECT_TRUE(t.ValidationCountTable.FindValue(22, value));
    EXPECT_EQ(eValidationCountEnumNote, value);
    EXPECT_TRUE(t.ValidationCountTableWithModelView.FindValue(22, value));
    EXPECT_EQ(eValidationCountEnumModelView, value);
    // 30 is UserDefinedSymbol in the longer table, but the shorter one ends at 29.
    EXPECT_FALSE(t.ValidationCountTable.FindValue(30, value));
    EXPECT_EQ(eValidationCountEnumModelView, value); // untouched
}

TEST(ValidationTables, AreaLengthAndCentroidCodes)
{
    const ValidationTables& t = rynadapter::ReaderValidationTables;
    // One variable serves all lookups. Neighbouring expectations differ (1, 0, 2, 1, 0), so a
    // lookup that stored nothing would show up.
    std::int64_t code = -1;
    EXPECT_TRUE(t.ValidationSurfaceAreaTable.FindCode(eValidationSurfaceAreaEnumAssociated, code));
    EXPECT_EQ(1, code);
    EXPECT_TRUE(t.ValidationSurfaceAreaTable.FindCode(eValidationSurfaceAreaEnumAttached, code));
    EXPECT_EQ(0, code);
    EXPECT_TRUE(t.ValidationLengthTable.FindCode(eValidationLengthEnumAssociated, code));
    EXPECT_EQ(2, code);
    EXPECT_TRUE(t.ValidationLengthTable.FindCode(eValidationLengthEnumAttached, code));
    EXPECT_EQ(1, code);
    EXPECT_TRUE(t.ValidationLengthTable.FindCode(eValidationLengthEnumPolyline, code));
    EXPECT_EQ(0, code);
    EXPECT_FALSE(t.ValidationLengthTable.FindCode(eValidationLengthEnumUnset, code));

    eValidationLengthEnum length;
    EXPECT_TRUE(t.ValidationLengthTable.FindValue(2, length));
    EXPECT_EQ(eValidationLengthEnumAssociated, length);
    eValidationCentroidEnum centroid;
    EXPECT_TRUE(t.ValidationCentroidTable.FindValue(0, centroid));
    EXPECT_EQ(eValidationCentroidEnumPolyline, centroid);
    // The centroid table has no row for 1, although the length table uses that code for Attached.
    EXPECT_FALSE(t.ValidationCentroidTable.FindValue(1, centroid));
}

TEST(ValidationTables, TheThreeCopiesAreIdentical)
{
    for (const ValidationTables* t :
         {&rynadapter::PMIWriterValidationTables, &rynadapter::ReaderValidationTables})
    {
        const auto& a = t->ValidationCountTableWithModelView.Rows();
        const auto& b = rynadapter::WriterValidationTables.ValidationCountTableWithModelView.Rows();
        // Must stop the test on a mismatch, because the loop indexes both arrays up to a's count.
        ASSERT_EQ(a.Count(), b.Count());
        for (std::size_t i = 0; i < a.Count(); ++i)
        {
            EXPECT_EQ(a[i].code, b[i].code);
            EXPECT_EQ(a[i].value, b[i].value);
        }
    }
}
