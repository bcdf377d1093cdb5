/*
 * These tests check the PMI entity classes: their ids and type relations, their optional fields,
 * and their way through the binary file and the text form. Text descriptions or direct setter
 * calls fill a node, which is written, read back and questioned through typed accessors.
 * Hand-built byte records go straight to the record readers, to show that damaged input is refused
 * with an error while unknown fields are skipped. The last test uses a process-wide switch that
 * makes a named call fail and has to be reset afterwards.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "../../sdk/ryntk/src/RynkPMIClasses.h"
#include "../../sdk/ryntk/src/RynkPMIRecords.h"
#include "TestSupport.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIEntity.h"
#include "ryntk/RynkTextForm.h"

using namespace ryntk_test;
using namespace rynk_format;

namespace
{
std::string dump(RynkHierarchy* root)
{
    std::ostringstream out;
    RynkTextForm::dump(root, out);
    return out.str();
}

// The caller owns the returned hierarchy and takes it into a Ref. A refused description gives
// null, with the reason in error.
RynkHierarchy* make(const std::string& text, std::string& error)
{
    std::istringstream in(text);
    return RynkTextForm::make(in, error);
}
} // namespace

TEST(PMIClasses, EveryClassIsMadeByItsIdAndCountsAsAGenericPMIEntityOfItsNode)
{
    std::size_t count = 0;
    const rynk_pmi::ClassInfo* classes = rynk_pmi::classes(count);
    std::vector<int> ids;
    for (std::size_t i = 0; i < count; ++i)
        ids.push_back(classes[i].id);
    // The range 100 to 143 has 44 ids; without 126 and 129 that leaves 42, and 180 and 241 bring
    // it back to 44.
    std::vector<int> expected;
    for (int id = 100; id <= 143; ++id)
        if (id != 126 && id != 129)
            expected.push_back(id);
    expected.push_back(180);
    expected.push_back(241);
    // Sorting makes the order of the class table irrelevant, while a missing, extra or doubled id
    // still breaks the comparison.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, expected);

    Ref<RynkHierarchy> part(RynkEntityFactory::createPart(RynkString("P")));
    for (int id : expected)
    {
        SCOPED_TRACE(id);
        RynkPMIEntity* e = RynkEntityFactory::createPMI(id, part.get());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->isOfType(id), 1);
        EXPECT_EQ(e->isOfSubType(RynkPMIGenericEntity::classTypeID), 1);
        // This gives up the caller's reference only. The node keeps its own, which is why the
        // entities can still be counted after the loop.
        e->unref();
    }
    int attribs = 0;
    part->numAttribs(RynkPMIGenericEntity::classTypeID, attribs);
    EXPECT_EQ(attribs, static_cast<int>(expected.size()));
    // Exact types: a callout dimension is a dimension by class, not by type.
    RynkAttrib* callout = nullptr;
    // Attributes keep the order of creation. Ids 100 to 125 take indices 0 to 25, 127 and 128 take
    // 26 and 27, and 130 takes 28, so 141 lands on 28 + 11 = 39.
    ASSERT_TRUE(part->getAttrib(RynkPMIGenericEntity::classTypeID, 39, callout));
    EXPECT_EQ(callout->isOfType(141), 1);
    EXPECT_EQ(callout->isOfType(100), 0);
    EXPECT_EQ(callout->isOfSubType(RynkPMIDimension::classTypeID), 1);
    EXPECT_EQ(callout->isOfSubType(RynkPMIAnnotation::classTypeID), 1);
    EXPECT_EQ(RynkEntityFactory::createPMI(129, nullptr), nullptr);
}

TEST(PMIClasses, FieldsNeverSetAnswerZeroAndLeaveTheirOutputsAndSettersCopy)
{
    Ref<RynkPMINote> note(new RynkPMINote);
    // The outputs start with values that no getter would give by default, so that a getter which
    // answers 0 but still writes to them is caught.
    int valid = 7, keywords = 5;
    RynkString text("preset"), second("preset");
    EXPECT_EQ(note->getValid(valid), 0);
    EXPECT_EQ(valid, 7);
    EXPECT_EQ(note->numKeyword(keywords), 0);
    EXPECT_EQ(keywords, 5);
    EXPECT_EQ(note->getNameComponents(text, second), 0);
    EXPECT_EQ(text, RynkString("preset"));
    int dimension = 0, ends = 0, runs = 0;
    int *endArray = nullptr, *runArray = nullptr;
    double* points = nullptr;
    EXPECT_EQ(note->getVisualPolylineData(dimension, ends, runs, endArray, runArray, points), 0);

    std::vector<int> endsIn{0, 2};
    std::vector<double> pointsIn{1, 2, 3, 4, 5, 6};
    // The last end is 2 and the dimension 3, so the call must bring 2 * 3 = 6 coordinates. No runs
    // are given.
    ASSERT_EQ(note->setVisualPolylineData(3, 2, 0, endsIn.data(), nullptr, pointsIn.data(), 0, nullptr), 1);
    // The caller's arrays are changed after the call; the old values read below prove that the
    // note holds its own copy.
    endsIn[1] = 99;
    pointsIn[0] = -1;
    ASSERT_EQ(note->getVisualPolylineData(dimension, ends, runs, endArray, runArray, points), 1);
    EXPECT_EQ(dimension, 3);
    ASSERT_EQ(ends, 2);
    EXPECT_EQ(endArray[1], 2);
    EXPECT_EQ(points[0], 1.0);
    EXPECT_EQ(points[5], 6.0);
    EXPECT_EQ(runArray, nullptr);
    // The getter hands out arrays that the caller has to free with deleteMemory. The run array
    // came back null, so there are only two to free.
    RynkEntityFactory::deleteMemory(endArray);
    RynkEntityFactory::deleteMemory(points);
    // Ends that name points the call does not give are refused.
    EXPECT_EQ(note->setVisualPolylineData(3, 2, 0, endsIn.data(), nullptr, nullptr, 0, nullptr), 0);
}

TEST(PMIClasses, EveryKindOfFieldAndTheAssociationsGoThroughAFileAndTheTextForm)
{
    const std::string description = R"(assembly "Top" id=1 units=2
  part "Bracket" id=2 units=2 @b
    pmiassoc code=100 first=99,7 second=49,12 path="Bracket.part;0;2:"
    pmi note name="N" id=1 cad=112
    pmiattr "PMI_PROP_NOTE_HAS_URL" "1" 0
    pmiref type=49 id=3 code=11 origin=1 path=""
    pmifield VisualText "A \u00E9"
    pmifield VisualTextPositions 1,2.5,-3
    pmifield Valid 2
    pmifield NameComponentFirst ""
    pmifield Keyword "k1"
    pmifield Keyword "k2"
    pmichild Text name="T"
      pmichild Item
        pmifield String "A"
        pmifield TextHeight 2.5
        pmichild Outline
          pmifield Type 3
          pmichild Top
            pmifield Colour "0x00102030"
          pmiend
        pmiend
      pmiend
      pmichild Item
        pmifield Symbol 8
      pmiend
    pmiend
    pmichild NoteText
      pmifield Direction 1,0,0
      pmichild Text
      pmiend
    pmiend
    pmifield Standard 4
    vcentroid 0 1 2 3
    pmi calloutdimension name="C" id=10 cad=141
    pmifield Value 6
    pmimember parameterdimension name="P1" id=11 cad=142
    pmiattr "CAD_PMI_STRING" "P1" 0
    pmifield Parameter 1
    pmichild DimensionText
      pmifield Position 2
    pmiend
    vlength 2 4 2
    pmimember parameterdimension name="P2" id=12 cad=142
    pmi userdefinedsymbol name="S" id=7 cad=99 type=264 typename="Polyline"
    pmifield VisualPolylineDimension 3
    pmifield VisualPolylineEnds 0,1
    pmifield VisualPolylineRuns none
    pmifield VisualPolylinePoints 0,0,1e-300
    genattr "Owner" "me" unit="mm" measure=2 type=6 editable=1 item="a"
    pmi modelview name="V" id=8
    genattr "Scale" "2" measure=-1 type=6 editable=0
    pmi sectiongroup id=9
  instance of=@b
)";
    std::string error;
    Ref<RynkHierarchy> made(make(description, error));
    ASSERT_TRUE(made) << error;
    // The dump of the made tree is the yardstick, not the description itself, so differences in
    // how the description was typed do not matter.
    const std::string text = dump(made.get());
    TempDir dir;
    ASSERT_TRUE(RynkFile::write(made.get(), dir.path(), "top.ryn", RynkFile::WriteOptions(), error)) << error;
    Ref<RynkHierarchy> back(RynkFile::read(dir.file("top.ryn"), error));
    ASSERT_TRUE(back) << error;
    std::string again = dump(back.get());
    // The description names no file, but the tree read back does. The text cut out, with its
    // leading space, is 1 + 5 + 9 = 15 characters long. Were it absent, find would give npos and
    // replace would throw.
    again.replace(again.find(" file=\"top.ryn\""), 15, "");
    EXPECT_EQ(again, text);
    // Two equal dumps could both have lost the same thing, so some lines are also looked for in
    // the first dump, down to a sub-object four levels deep with its indentation.
    EXPECT_NE(text.find("pmi sectiongroup"), std::string::npos);
    EXPECT_NE(text.find("pmifield VisualPolylineRuns none"), std::string::npos);
    EXPECT_NE(text.find("pmiassoc code=100 first=99,7 second=49,12"), std::string::npos);
    EXPECT_NE(text.find("          pmichild Top\n            pmifield Colour \"0x00102030\""), std::string::npos)
        << text;
    // The typed accessors see the sub-objects the file gave back.
    RynkHierarchy* part = nullptr;
    RynkAttrib* attrib = nullptr;
    ASSERT_TRUE(back->getChild(0, part) && part->getAttrib(RynkPMINote::classTypeID, 0, attrib));
    auto* note = static_cast<RynkPMINote*>(attrib);
    ASSERT_TRUE(note->isOfType(112));
    RynkPMIText* first = nullptr;
    RynkPMITextItem* item = nullptr;
    RynkString content;
    int count = 0, symbol = -1;
    ASSERT_TRUE(note->getText(0, first));
    EXPECT_TRUE(first->numItem(count));
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(first->getItem(1, item));
    // The second item was given a symbol and no string, so the string getter answers 0 while the
    // symbol getter succeeds.
    EXPECT_EQ(item->getString(content), 0);
    EXPECT_TRUE(item->getSymbol(symbol));
    EXPECT_EQ(symbol, 8);
    double direction[3] = {0, 0, 0};
    RynkPMIText* empty = nullptr;
    // The NoteText sub-object has a direction but no origin, so each part answers for itself: the
    // direction is found and the origin below is not.
    EXPECT_TRUE(note->getNoteTextDirection(0, direction));
    EXPECT_EQ(direction[0], 1.0);
    EXPECT_TRUE(note->getNoteTextText(0, empty));
    EXPECT_FALSE(empty->numItem(count)) << "a text without items";
    EXPECT_FALSE(note->getNoteTextOrigin(0, direction));
    // The lines after a member fill the member, not its callout.
    ASSERT_TRUE(part->getAttrib(RynkPMICalloutDimension::classTypeID, 0, attrib));
    auto* callout = static_cast<RynkPMICalloutDimension*>(attrib);
    // Here an empty list still answers 1 and sets the count to 0, unlike numItem above, which
    // answers 0 for a text without items.
    EXPECT_TRUE(callout->numProperties(count));
    EXPECT_EQ(count, 0);
    ASSERT_TRUE(callout->numParameterDimensions(count));
    ASSERT_EQ(count, 2);
    RynkPMIParameterDimension* parameter = callout->getParameterDimension(0);
    EXPECT_TRUE(parameter->getParameter(count));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(parameter->numDimensionText(count));
    EXPECT_EQ(count, 1);
    // The vlength line stands after the pmiend of DimensionText, so it belongs to the first
    // parameter dimension again and not to the closed sub-object.
    EXPECT_EQ(parameter->validationValues(RynkValidationValues::Length).size(), 1u);
    // The second member was opened with no lines of its own; a parameter here would mean that the
    // first member's fields had leaked into it.
    EXPECT_FALSE(callout->getParameterDimension(1)->getParameter(count));

    // Each line breaks one rule when it follows a valid note: among them text for a number field,
    // two values for a single one, a number beyond the range of int, a field name that does not
    // exist, and a pmiend with nothing open.
    struct Bad
    {
        const char* line;
    } bad[] = {
        {"    pmifield Valid \"x\""},
        {"    pmifield Valid 1,2"},
        {"    pmifield Valid 1e20"},
        {"    pmifield Keyword 3"},
        {"    pmifield NoSuchField 1"},
        {"    pmiassoc first=1"},
        {"    pmichild Valid"},
        {"    pmiend"},
        {"    pmichild Text size=2"},
        {"    pmimember parameterdimension"}, // a note takes no members
    };
    for (const Bad& b : bad)
    {
        SCOPED_TRACE(b.line);
        // The lines are indented for a note inside a part inside an assembly. Here the part is the
        // root, one level higher, so two leading spaces are dropped; otherwise the indentation
        // itself could be the reason for the refusal.
        Ref<RynkHierarchy> refused(make("part \"P\"\n  pmi note\n" + std::string(b.line + 2) + "\n", error));
        EXPECT_FALSE(refused);
    }
}

TEST(PMIClasses, DamagedFieldsAndAssociationsAreRefusedAndUnknownFieldsSkipped)
{
    // A note record body after the node index: no references, then the fields given.
    auto note = [](const std::string& fields)
    {
        // The writes must follow the order in which readPMIEntity reads a record, since nothing in
        // the bytes names the parts. The caller's field block is appended last.
        Writer w;
        w.u16(112);
        w.str(RynkString("n"));
        for (int i = 0; i < 3; ++i)
            w.i32(0);
        w.str(RynkString());
        w.u32(0);
        w.u8(1);
        w.u32(0);
        return w.bytes() + fields;
    };
    auto field = [](std::uint32_t count, int number, int kind, std::uint32_t values, const std::string& rest)
    {
        // A block is a field count, then for each field its number, the kind of its values, how
        // many there are, and the values. As the count comes first, field(2, ...) followed by
        // field(0, ...).substr(4) makes one block of two fields: the substr drops the second
        // count.
        Writer w;
        w.u32(count);
        w.u16(static_cast<std::uint16_t>(number));
        w.u8(static_cast<std::uint8_t>(kind));
        w.u32(values);
        return w.bytes() + rest;
    };
    // Links that wait for other entities are gathered in a local list and dropped, because these
    // records are read on their own, without a node to resolve them in.
    auto read = [](const std::string& bytes, std::string& error) -> RynkPMIEntity*
    {
        Reader r(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        std::vector<PendingLink> pending;
        return readPMIEntity(r, 2, pending, error);
    };
    // The length is passed explicitly because a string built from the literal alone would end at
    // the first zero byte. The four bytes are the integer 1, lowest byte first.
    const std::string one("\x01\x00\x00\x00", 4);
    std::string error;
    {
        // Field 20 (Valid) of kind ints; field 999 is not one of the note's.
        Ref<RynkPMIEntity> e(read(note(field(2, 20, 0, 1, one) + field(0, 999, 0, 1, one).substr(4)), error));
        ASSERT_TRUE(e) << error;
        int valid = -1;
        // The value is still right although an unknown field followed it, so the reader stepped
        // over field 999 by its kind and count without giving up the record.
        EXPECT_EQ(static_cast<RynkPMINote*>(e.get())->getValid(valid), 1);
        EXPECT_EQ(valid, 1);
    }
    {
        // A text (field 480) holding an unknown field's sub-object: read past, the text kept.
        const std::string text = std::string(4, '\0') + field(1, 9999, 3, 1, std::string(8, '\0'));
        Ref<RynkPMIEntity> e(read(note(field(1, 480, 3, 1, text)), error));
        ASSERT_TRUE(e) << error;
        int texts = 0;
        EXPECT_TRUE(static_cast<RynkPMINote*>(e.get())->numText(texts));
        // The eight zero bytes inside the unknown field are a whole sub-object: four zero bytes,
        // then a field count of 0. The reader has to parse that shape even to skip it, or it would
        // lose its place.
        EXPECT_EQ(texts, 1);
    }
    // Texts (field 480), each holding the next through an unknown field, 40 deep.
    std::string sub(8, '\0');
    // Each pass wraps the previous sub-object as the only value of an unknown field in a new one.
    // One such level is accepted above, while 40 must be refused, so the limit on depth also has
    // to hold for data that is merely skipped.
    for (int depth = 0; depth < 40; ++depth)
        sub = std::string(4, '\0') + field(1, 9999, 3, 1, sub);
    const std::string nested = field(1, 480, 3, 1, sub);
    // Each record has one fault. The huge counts of 0x40000000 are followed by only a few bytes,
    // so the reader must fail on the data it has instead of trusting the count. The kinds seen
    // here are 0 for integers, 2 for texts and 3 for sub-objects; 4 is none.
    struct Case
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a huge field count", note(field(0x40000000, 20, 0, 1, one))},
        {"a huge value count", note(field(1, 20, 0, 0x40000000, one))},
        {"an unknown value kind", note(field(1, 20, 4, 1, one))},
        {"a number field holding a sub-object", note(field(1, 20, 3, 1, std::string(8, '\0')))},
        {"a huge sub-object count", note(field(1, 480, 3, 0x40000000, std::string(8, '\0')))},
        {"sub-objects nested without end", note(nested)},
        {"a number field holding texts", note(field(1, 20, 2, 1, one))},
        {"a single field with two values", note(field(1, 20, 0, 2, one + one))},
        {"cut short", note(field(1, 20, 0, 1, one)).substr(0, 40)},
        {"a flag of 2", note("").substr(0, 30) + std::string("\x02\x00\x00\x00\x00", 5)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The message is cleared so that each case has to supply its own; one left over from the
        // case before would satisfy the check at the end.
        error.clear();
        // A plain pointer is used so that an entity wrongly returned is reported by the check and
        // then released by hand.
        RynkPMIEntity* e = read(c.bytes, error);
        EXPECT_EQ(e, nullptr);
        if (e)
            e->unref();
        EXPECT_FALSE(error.empty());
    }

    Ref<RynkHierarchy> part(RynkEntityFactory::createPart(RynkString("P")));
    std::vector<PendingLink> pending;
    Writer w;
    // The record ends right after the value 0x40000000, so whatever that announces cannot follow.
    w.i32(100);
    w.u32(0x40000000);
    const std::string association = w.bytes();
    Reader r(reinterpret_cast<const unsigned char*>(association.data()), association.size());
    EXPECT_FALSE(readPMIAssociation(r, 2, part.get(), pending, error));
    // Starting from -1 shows that the 0 below is an answer. A refused association must leave
    // nothing behind on the part.
    int count = -1;
    part->numPMIAssociations(count);
    EXPECT_EQ(count, 0);
}

TEST(PMIClasses, WhatThePMIExportSetsGoesThroughAFile)
{
    Ref<RynkPart> part(RynkEntityFactory::createPart("Plate"));
    // Each kind names itself by the reference entity type its references use.
    struct Kind
    {
        int type, cadType;
    } kinds[] = {{100, 20}, {103, 36}, {104, 34}, {112, 40}, {113, 99}, {141, 20}, {138, 36},
                 {127, 31}, {229, 100}, {126, 0}, {128, 0}, {133, 19}};
    for (const Kind& k : kinds)
    {
        RynkPMIEntity* made = RynkEntityFactory::createPMI(k.type, nullptr);
        ASSERT_NE(made, nullptr) << k.type;
        // The start value of -2 matches no expected type, so a getter that leaves its output alone
        // fails the comparison.
        int cadType = -2;
        made->getCadType(cadType);
        EXPECT_EQ(cadType, k.cadType) << k.type;
        // Of the kinds listed, exactly 126, 127, 128 and 229 count as folders, and the check also
        // fails if another kind wrongly does.
        EXPECT_EQ(made->isOfSubType(RynkTypeId::PMIFolder) != 0, k.type == 127 || k.type == 128 || k.type == 126 || k.type == 229)
            << k.type;
        made->unref();
    }

    auto* group = static_cast<RynkPMIDesignGroup*>(RynkEntityFactory::createPMI(127, part.get()));
    // The arguments are id, reference type, path and code. A code of -1 has to come back as -1,
    // and an empty path is allowed.
    group->addEntity(4, 40, RynkString("A.part;0;1:"), -1);
    group->addEntity(5, 20, RynkString(), 14);
    group->addDGProperty(RynkString("Owner"), RynkString("QA"), RynkString());
    group->unref();
    auto* container = static_cast<RynkPMIFolder*>(RynkEntityFactory::createPMI(229, part.get()));
    container->addEntity(6, 34, RynkString(), 40);
    container->unref();
    auto* symbol = static_cast<RynkPMIDatumFeatureSymbol*>(RynkEntityFactory::createPMI(104, part.get()));
    // The same target goes into two separate lists, the datum targets and the general references,
    // and each is read back through its own getter.
    symbol->addDatumTargetReference(9, 35, RynkString(), -1);
    symbol->addReference(9, 35, RynkString(), -1);
    symbol->addValidationString(RynkString("A|B"));
    symbol->addIntersectionReference(RynkPMIReference(49, 3, RynkString()), RynkPMIReference(48, 8, RynkString("x")),
                                     11, 1);
    symbol->unref();
    auto* composite = static_cast<RynkPMICompositeFeatureControlFrame*>(RynkEntityFactory::createPMI(138, part.get()));
    // The order of adding is the order of reading: "lower" is added second and is expected at
    // index 1.
    composite->addFeatureControlFrame()->setName(RynkString("upper"));
    composite->addFeatureControlFrame()->setName(RynkString("lower"));
    composite->unref();
    auto* callout = static_cast<RynkPMICalloutDimension*>(RynkEntityFactory::createPMI(141, part.get()));
    callout->addParameterDimension()->setDescription(RynkString("depth"));
    callout->unref();

    TempDir dir;
    std::string error;
    ASSERT_TRUE(RynkFile::write(part.get(), dir.path(), "plate.ryn", RynkFile::WriteOptions(), error)) << error;
    Ref<RynkHierarchy> back(RynkFile::read(dir.file("plate.ryn"), error));
    ASSERT_TRUE(back) << error;
    // The index runs over all PMI entities of the node in the order of creation: group 0,
    // container 1, symbol 2, composite 3, callout 4. The result is cast without a check to the
    // type each caller names, so that order must be kept when an entity is added above.
    auto entity = [&back](int index)
    {
        RynkAttrib* attrib = nullptr;
        back->getAttrib(RynkPMIGenericEntity::classTypeID, index, attrib);
        return static_cast<RynkPMIGenericEntity*>(attrib);
    };
    int folders = 0;
    back->numAttribs(RynkPMIFolder::classTypeID, folders);
    EXPECT_EQ(folders, 2) << "a design group is a folder too";

    auto* readGroup = static_cast<RynkPMIFolder*>(entity(0));
    ASSERT_TRUE(readGroup->isOfType(127));
    int count = 0, id = 0, cadType = 0, code = 0;
    RynkString path, title, value, text;
    readGroup->numEntities(count);
    ASSERT_EQ(count, 2);
    ASSERT_TRUE(readGroup->getEntity(0, id, cadType, path, code));
    EXPECT_EQ(id, 4);
    EXPECT_EQ(cadType, 40);
    EXPECT_EQ(path, RynkString("A.part;0;1:"));
    EXPECT_EQ(code, -1);
    // Two entities were added, so index 2 is the first one past the end and must be refused.
    EXPECT_FALSE(readGroup->getEntity(2, id, cadType, path, code));
    ASSERT_TRUE(readGroup->getDGProperty(0, title, value, text));
    EXPECT_EQ(value, RynkString("QA"));
    auto* readContainer = static_cast<RynkPMIFolder*>(entity(1));
    ASSERT_TRUE(readContainer->isOfType(229));
    ASSERT_TRUE(readContainer->getEntity(0, id, cadType, path, code));
    EXPECT_EQ(code, 40);

    auto* readSymbol = static_cast<RynkPMIDatumFeatureSymbol*>(entity(2));
    ASSERT_TRUE(readSymbol->getDatumTargetReference(0, id, cadType, path, code));
    EXPECT_EQ(id, 9);
    EXPECT_EQ(cadType, 35);
    RynkPMIReference first, second;
    int origin = 0;
    ASSERT_TRUE(readSymbol->getReference(0, first, code, origin));
    first.getEntityId(id);
    EXPECT_EQ(id, 9);
    EXPECT_EQ(code, -1);
    ASSERT_TRUE(readSymbol->getValidationString(0, text));
    // The bar is part of the string and must not split it in two.
    EXPECT_EQ(text, RynkString("A|B"));
    ASSERT_TRUE(readSymbol->getIntersectionReference(0, first, second, code, origin));
    // The second reference of the pair is read, with type 48 and path "x", so swapped references
    // would show; the first had type 49 and an empty path.
    second.getEntityType(cadType);
    second.getPath(path);
    EXPECT_EQ(cadType, 48);
    EXPECT_EQ(path, RynkString("x"));
    EXPECT_EQ(code, 11);
    EXPECT_EQ(origin, 1);

    auto* readComposite = static_cast<RynkPMICompositeFeatureControlFrame*>(entity(3));
    readComposite->numFeatureControlFrames(count);
    ASSERT_EQ(count, 2);
    readComposite->getFeatureControlFrame(1)->getName(text);
    EXPECT_EQ(text, RynkString("lower"));
    auto* readCallout = static_cast<RynkPMICalloutDimension*>(entity(4));
    ASSERT_NE(readCallout->getParameterDimension(0), nullptr);
    readCallout->getParameterDimension(0)->getDescription(text);
    EXPECT_EQ(text, RynkString("depth"));
    int members = 0;
    back->numAttribs(RynkPMIGenericEntity::classTypeID, members);
    EXPECT_EQ(members, 5) << "members are no entities of the node";
}

TEST(PMIClasses, ATestSwitchMakesANamedCallFail)
{
    Ref<RynkPart> part(RynkEntityFactory::createPart("Plate"));
    // The switch stays on for the whole process until reset. The checks before the reset are
    // EXPECT and not ASSERT, so a failure there does not leave the test early with the switch
    // still on.
    RynkEnvironment::failCall("createPMI");
    EXPECT_EQ(RynkEntityFactory::createPMI(112, part.get()), nullptr);
    RynkPMIReference empty;
    EXPECT_EQ(part->addPMIAssociation(10, empty, empty), 1) << "only the named call";
    RynkEnvironment::reset();
    // The same call with the same arguments succeeds again, so the earlier null came from the
    // switch alone.
    RynkPMIEntity* made = RynkEntityFactory::createPMI(112, part.get());
    ASSERT_NE(made, nullptr);
    made->unref();
}
