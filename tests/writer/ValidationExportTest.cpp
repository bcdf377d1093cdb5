/*
 * Checks which validation figures the writer puts on an exported node or annotation, and in what
 * form. Most tests build a document of property groups, make one view the root, export it, and
 * compare the root's version and counts as one line of text. The first count taken for a node
 * fixes its version, so the order of the groups decides what the later ones may add. Lengths,
 * areas and centroids skip the export: they go straight to the writer with a bare annotation,
 * whose stored values are read back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WriterSupport.h"
#include "common/ValidationTables.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIKinds.h"
#include "support/MetadataTestSupport.h"
#include "support/StructureBuilder.h"

using namespace varnel60;
using rynadapter::RYNWriter;
using structure_test::StructureBuilder;
using varnel_api::String;
using writer_test::WriterFixture;

namespace
{
// A null version leaves the version unset, which is a different input from an empty string; the
// table of versions below uses both.
ValidationPropertyGroup* Group(Document* document, const char* version)
{
    auto* group = new ValidationPropertyGroup(document);
    if (version)
        group->SetVersion(String(version));
    return group;
}

// Returns the count after it has joined the group, so a test can still redirect its owner, as the
// "#nowhere" case does.
ValidationCount* Count(ValidationPropertyGroup* group, varnel_api::Object* owner, const eValidationCountEnum& kind,
                       int value)
{
    auto* count = new ValidationCount;
    count->SetCount(kind);
    count->SetValue(value);
    count->SetOwnerURI(owner);
    group->AddProperty(count);
    return count;
}

// "version: kind=count ..." of the root node after an export.
std::string Exported(StructureBuilder& b, ProductRevisionView* top)
{
    b.Root(top);
    WriterFixture f({{"adapters/RYN/general/PMIOption", "PART_AND_ASM"}});
    RynkUnitHierarchy* root = nullptr;
    // EXPECT is used because ASSERT needs a function returning void; the null check below then
    // stops a failed export from being dereferenced.
    EXPECT_TRUE(f.writer->Export(b.doc.get(), root).Ok());
    if (!root)
        return "no root";
    int version = 0, counts = 0;
    std::string text = root->getPMIFidelityVersion(version) ? std::to_string(version) : "none";
    text += ":";
    root->numValidationCounts(counts);
    for (int i = 0; i < counts; ++i)
    {
        int kind = 0, count = 0;
        root->getValidationCount(i, kind, count);
        text += " " + std::to_string(kind) + "=" + std::to_string(count);
    }
    // The root is released once its numbers are copied into the text; the "no root" return has
    // nothing to release.
    root->unref();
    return text;
}
} // namespace

TEST(ValidationExport, VersionsCompareAsNumbersAndTheFirstTakenCountSetsThem)
{
    struct Case
    {
        std::vector<const char*> versions; // one group each, with a ModelView and a Note count
        // "07" and "7" are the same number, so both groups add their counts. With "7" then "8" the
        // first wins. Text that is no number, or too big for an int such as 99999999999, is passed
        // over without fixing the version, so the later "3" or "-2" sets it.
        const char* expected;
    } cases[] = {
        {{"7"}, "7: 22=1 23=2"},
        {{"07", "7"}, "7: 22=1 23=2 22=1 23=2"},
        {{"7", "8"}, "7: 22=1 23=2"},
        {{"", "x7", nullptr}, "none:"},
        {{"x7", "3"}, "3: 22=1 23=2"},
        {{"99999999999", "-2"}, "-2: 22=1 23=2"},
    };
    for (const Case& c : cases)
    {
        // A new document per case keeps the groups of one case out of the next.
        StructureBuilder b;
        ProductRevisionView* top = b.Part("Top");
        for (const char* version : c.versions)
        {
            ValidationPropertyGroup* group = Group(b.doc.get(), version);
            Count(group, top, eValidationCountEnumModelView, 1);
            Count(group, top, eValidationCountEnumNote, 2);
        }
        EXPECT_EQ(Exported(b, top), c.expected) << c.versions.size();
    }
}

TEST(ValidationExport, OnlyCountsOfTheViewThatTheNodeTakesAreAdded)
{
    StructureBuilder b;
    ProductRevisionView* top = b.Part("Top");
    ProductRevisionView* other = b.Part("Other");
    // A length before the counts does not fix the version; counts of another owner or an owner that does
    // not resolve are not the node's.
    ValidationPropertyGroup* first = Group(b.doc.get(), "5");
    auto* length = new ValidationLength;
    length->SetOwnerURI(top);
    first->AddProperty(length);
    ValidationPropertyGroup* second = Group(b.doc.get(), "6");
    Count(second, top, eValidationCountEnumNote, 4);
    Count(second, other, eValidationCountEnumNote, 9);
    // The owner set inside Count is replaced by a reference that leads nowhere, so the value 8
    // must not show up.
    ValidationCount* lost = Count(second, top, eValidationCountEnumNote, 8);
    lost->SetOwnerURI(String("#nowhere"));
    // Had the length fixed version 5, the counts of version 6 would be missing. Of 4, 9 and 8,
    // just the 4 belongs to Top.
    EXPECT_EQ(Exported(b, top), "6: 23=4");
}

TEST(ValidationExport, AnnotationLengthsAreasAndCentroids)
{
    WriterFixture f;
    StructureBuilder b;
    Unit* millimetres = b.LengthUnit("milli");
    Unit* squareMetres = b.doc->AddUnit();
    squareMetres->AddMetre()->SetExponent(2);
    // The cast is unchecked, so kind 1 has to yield an annotation. The test holds the reference
    // until the unref at its end.
    RynkPMIAnnotation* annotation = static_cast<RynkPMIAnnotation*>(rynkMakeBareKind(1));

    ValidationLength length;
    length.SetValidation(rynadapter::WriterValidationTables.ValidationLengthTable.Rows()[0].value);
    ValueWithUnit* value = length.AddValueWithUnit();
    value->SetValue(25.4);
    value->SetUnitURI(millimetres);
    EXPECT_TRUE(f.writer->AddValidationLength(nullptr, &length, annotation));
    ValidationLength unresolved;
    unresolved.SetValidation(rynadapter::WriterValidationTables.ValidationLengthTable.Rows()[0].value);
    unresolved.AddValueWithUnit()->SetValue(1.0);
    unresolved.GetValueWithUnit()->SetUnitURI(String("#nowhere"));
    // A unit that does not resolve refuses the whole length; the size of 1 checked below shows
    // that nothing was stored for it.
    EXPECT_FALSE(f.writer->AddValidationLength(nullptr, &unresolved, annotation));

    ValidationSurfaceArea area;
    area.SetValidation(rynadapter::WriterValidationTables.ValidationSurfaceAreaTable.Rows()[0].value);
    area.AddValueWithUnit()->SetValue(3.0);
    area.GetValueWithUnit()->SetUnitURI(squareMetres);
    EXPECT_TRUE(f.writer->AddValidationArea(nullptr, &area, annotation));

    ValidationCentroid centroid;
    centroid.SetValidation(rynadapter::WriterValidationTables.ValidationCentroidTable.Rows()[0].value);
    centroid.SetValue(varnel_api::Vector(0.1, 0, 0));
    // A centroid carries no unit of its own, so it follows the writer's units: 0.1 becomes 100 in
    // millimetres. The length keeps its 25.4 together with its own unit.
    f.writer->SetUnits(RynkUnitsMillimeters, RynkUnitsMillimeters);
    EXPECT_TRUE(f.writer->AddValidationCentroid(nullptr, &centroid, annotation));
    // No value is set here, and the centroid is refused rather than written as the origin.
    ValidationCentroid empty;
    empty.SetValidation(rynadapter::WriterValidationTables.ValidationCentroidTable.Rows()[0].value);
    EXPECT_FALSE(f.writer->AddValidationCentroid(nullptr, &empty, annotation));

    const auto& lengths = annotation->validationValues(RynkValidationValues::Length);
    ASSERT_EQ(lengths.size(), 1u);
    EXPECT_EQ(lengths[0].values[0], 25.4);
    EXPECT_EQ(lengths[0].units, 2);
    const auto& areas = annotation->validationValues(RynkValidationValues::Area);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].units, 5);
    const auto& centroids = annotation->validationValues(RynkValidationValues::Centroid);
    ASSERT_EQ(centroids.size(), 1u);
    EXPECT_NEAR(centroids[0].values[0], 100.0, 1e-9);
    annotation->unref();
}

TEST(ValidationExport, CountsOfAnotherVersionAreWarnedAboutOncePerNode)
{
    varnel_api::Configuration config;
    // Collecting has to start before the export that raises the warnings.
    metadata_test::CollectWarnings(config);
    StructureBuilder b;
    ProductRevisionView* top = b.Part("Top");
    for (const char* version : {"7", "8", "9"})
    {
        ValidationPropertyGroup* group = Group(b.doc.get(), version);
        Count(group, top, eValidationCountEnumNote, 1);
        Count(group, top, eValidationCountEnumNote, 2);
    }
    // This version cannot be read as a number, so it gets a message of its own besides the one for
    // differing versions.
    Count(Group(b.doc.get(), "v2"), top, eValidationCountEnumNote, 3);
    // Versions 8 and 9 bring four counts that do not fit version 7, yet one warning appears,
    // naming the 8 that was met first.
    EXPECT_EQ(Exported(b, top), "7: 23=1 23=2");
    EXPECT_EQ(metadata_test::Warnings(),
              (std::vector<std::string>{"Validation counts of version \"8\" are left out: the node holds another version.",
                                        "The validation version \"v2\" is no whole number."}));
}
