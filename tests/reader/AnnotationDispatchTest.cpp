/*
 * Checks how RYNReaderInternal turns an entity into an annotation and its display. Entities are
 * made by type number through the factory; the reader picks the classes, sorts the entity's
 * attributes into two maps and converts the values into the annotation. No document is involved,
 * so the tests own the annotations and displays. The last test builds the attribute map before it
 * passes it to ConvertAnnotation.
 */
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "reader/RYNReaderInternal.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"

using namespace rynadapter;
using varnel_api::String;

namespace
{
// Holds the reference that comes with creation and gives it back at the end. The factory's result
// is taken as a generic PMI entity without a runtime check; a null result is kept as null and not
// released.
struct Entity
{
    explicit Entity(int type) : e(static_cast<RynkPMIGenericEntity*>(RynkEntityFactory::createPMI(type, nullptr))) {}
    ~Entity()
    {
        if (e)
            e->unref();
    }
    RynkPMIGenericEntity* e;
};
} // namespace

TEST(AnnotationDispatch, TypesMakeTheirClassesAndOthersMakeNothing)
{
    RYNReaderInternal reader(nullptr, nullptr);
    struct Row
    {
        int type;
        const char* annotation; // null: nothing is made
        const char* display;
    } rows[] = {
        {112, "Note", "NoteDisplay"},
        {113, "Balloon", "BalloonDisplay"},
        {141, "CalloutDimension", "CalloutDimensionDisplay"},
        {142, "ParameterDimension", "DimensionDisplay"},
        {143, "Chamfer", "ChamferDisplay"},
        {123, "Ann3DeMarking", "Ann3DeMarkingDisplay"},
        {111, "Ann3DOrganisation", "Ann3DOrganisationDisplay"},
        {241, "Ann3DTable", "Ann3DTableDisplay"},
        {116, nullptr, nullptr},
        {130, nullptr, nullptr},
        {135, nullptr, nullptr},
        {180, nullptr, nullptr},
        {124, nullptr, nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.type);
        Entity entity(row.type);
        varnel60::Annotation3D* annotation = nullptr;
        varnel60::Ann3DDisplay* display = nullptr;
        reader.CreateAnnotation(entity.e, annotation, display);
        // Both objects were made without a document, so they are deleted here. Either may be null,
        // which the comparison below turns into "none".
        std::unique_ptr<varnel_api::Object> a(annotation), d(display);
        EXPECT_EQ(annotation ? annotation->GetClassName().ToUTF8() : "none", row.annotation ? row.annotation : "none");
        EXPECT_EQ(display ? display->GetClassName().ToUTF8() : "none", row.display ? row.display : "none");
    }
    // A reused annotation keeps its object and gets a new display; the class test is exact.
    Entity note(112), dimension(100);
    auto* kept = new varnel60::Balloon();
    std::unique_ptr<varnel_api::Object> owner(kept);
    varnel60::Annotation3D* annotation = kept;
    EXPECT_EQ(reader.MatchPMIObjectClass(note.e, annotation), 0);
    // A mismatch clears the caller's pointer but does not delete the object, so owner still has to
    // hold the Balloon.
    EXPECT_EQ(annotation, nullptr);
    auto* madeNote = new varnel60::Note();
    std::unique_ptr<varnel_api::Object> noteOwner(madeNote);
    annotation = madeNote;
    EXPECT_EQ(reader.MatchPMIObjectClass(note.e, annotation), 1);
    varnel60::Ann3DDisplay* display = nullptr;
    // Given an annotation, the call keeps it and makes just the display; given null, as in the
    // loop above, it makes both for a type it knows.
    reader.CreateAnnotation(note.e, annotation, display);
    std::unique_ptr<varnel_api::Object> displayOwner(display);
    EXPECT_EQ(annotation, madeNote);
    ASSERT_NE(display, nullptr);
}

TEST(AnnotationDispatch, AttributeMapKeysAsWrittenAndNormalisedAndValidationApart)
{
    RYNReaderInternal reader(nullptr, nullptr);
    Entity entity(112);
    entity.e->addAttrProperty(RynkString("Arrow Side Symbol"), RynkString("3"), 0);
    entity.e->addAttrProperty(RynkString("CAD_PMI_COUNT"), RynkString("7"), 0);
    entity.e->addAttrProperty(RynkString("cad_pmi_low"), RynkString("1"), 0);
    GenericAttributeMap attributes;
    ValidationAttributeMap validation;
    reader.BuildGenericAttributeMap(entity.e, attributes, validation);
    ASSERT_NE(attributes.Find(String("Arrow Side Symbol")), nullptr);
    // The normalised key is in lower case without blanks. A mixed-case spelling without blanks is
    // neither of the two keys and finds nothing.
    EXPECT_EQ(*attributes.Find(String("arrowsidesymbol")), String("3"));
    EXPECT_EQ(attributes.Find(String("ArrowSideSymbol")), nullptr);
    // The name is matched by case: the upper-case one goes to the validation map alone, the
    // lower-case one stays with the general attributes.
    EXPECT_EQ(attributes.Find(String("CAD_PMI_COUNT")), nullptr);
    ASSERT_NE(validation.Find(String("CAD_PMI_COUNT")), nullptr);
    EXPECT_NE(attributes.Find(String("cad_pmi_low")), nullptr);
    EXPECT_EQ(attributes.Count(), 4u);
}

// An annotation met again under its entity key keeps what its first meeting gave it.
TEST(AnnotationDispatch, AnAnnotationMetAgainGetsItsSharedValuesOnce)
{
    RYNReaderInternal reader(nullptr, nullptr);
    Entity entity(112);
    // The casts go down the classes unchecked; they hold because type 112 creates a note.
    auto* note = static_cast<RynkPMINote*>(static_cast<RynkPMIEntity*>(entity.e));
    note->addKeyword(RynkString("k1"));
    note->setDescription(RynkString("d"));
    const double at[3] = {0.0, 0.0, 0.0};
    note->addVisualTextData(RynkString("Hello"), at);
    GenericAttributeMap attributes;
    ValidationAttributeMap validation;
    reader.BuildGenericAttributeMap(entity.e, attributes, validation);

    std::unique_ptr<varnel60::Note> annotation(new varnel60::Note());
    std::unique_ptr<varnel60::NoteDisplay> first(new varnel60::NoteDisplay()), second(new varnel60::NoteDisplay());
    for (varnel60::NoteDisplay* display : {first.get(), second.get()})
        EXPECT_TRUE(reader.ConvertAnnotation(entity.e, attributes, annotation.get(), display, nullptr).Ok());
    // Two conversions ran on the one annotation, each with its own display. Adding without a check
    // would leave two keywords and two texts.
    EXPECT_EQ(annotation->NumberOfKeywords(), 1u);
    EXPECT_EQ(annotation->NumberOfTexts(), 1u);
    ASSERT_EQ(annotation->GetText(0)->NumberOfItems(), 1u);
}
