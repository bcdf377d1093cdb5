// Spot and line welds of the PMI import: toolkit values first, attributes where the toolkit has none.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "support/PMIReaderFixture.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"

using namespace rynadapter;
using varnel_api::String;

namespace
{
using Attributes = std::map<std::string, std::string>;

// One entity of the kind, filled by the toolkit setters and attributes given, converted in millimetres.
template <typename Entity, typename Annotation, typename Display> struct Converted : pmi_reader_test::Reader
{
    // The order matters: the setters and attributes must be on the entity before the map is built
    // from it, and the conversion then reads toolkit values from the entity and the rest from the
    // map. The map is local, so a test that converts again has to build another.
    Converted(int type, const std::function<void(Entity*)>& fill, const Attributes& attributes)
    {
        // The cast is not checked at run time, so the type code has to be the one that belongs to
        // Entity.
        entity = static_cast<Entity*>(RynkEntityFactory::createPMI(type, nullptr));
        if (fill)
            fill(entity);
        for (const auto& [key, value] : attributes)
            entity->addAttrProperty(RynkString(key.c_str()), RynkString(value.c_str()), 0);
        GenericAttributeMap map;
        ValidationAttributeMap validation;
        reader.BuildGenericAttributeMap(entity, map, validation);
        // The two conversions take different entity, annotation and display types. With a plain
        // if, both calls would have to compile for both welds, and neither would.
        if constexpr (std::is_same_v<Annotation, varnel60::LineWeld>)
            result = reader.ConvertLineWeld(entity, map, &annotation, &display);
        else
            result = reader.ConvertSpotWeld(entity, map, &annotation, &display);
    }
    // The entity is held until the fixture ends, so a test can pass it to the reader a second
    // time.
    ~Converted() { entity->unref(); }
    Entity* entity = nullptr;
    // The annotation and display are members of the fixture rather than objects of the document,
    // so a test can count what the conversion itself adds to the document.
    Annotation annotation;
    Display display;
    varnel_api::Result result;
};

struct LineWeld : Converted<RynkPMILineWeld, varnel60::LineWeld, varnel60::LineWeldDisplay>
{
    // Code 107 goes with the line weld type and 106, below, with the spot weld type; the base
    // casts on the strength of this pairing.
    LineWeld(const std::function<void(RynkPMILineWeld*)>& fill, const Attributes& attributes) : Converted(107, fill, attributes) {}
};
struct SpotWeld : Converted<RynkPMISpotWeld, varnel60::SpotWeld, varnel60::SpotWeldDisplay>
{
    SpotWeld(const std::function<void(RynkPMISpotWeld*)>& fill, const Attributes& attributes) : Converted(106, fill, attributes) {}
};

// The outcome of the lookup is not passed on, so callers see only the text. In the tables ""
// stands for nothing written, which is different from the text "unset".
String Attribute(const varnel_api::Object& object, const char* name)
{
    String value;
    object.GetAttributeValue(String(name), value);
    return value;
}

// Returns null for an index past the end, so callers check the pointer before reading through it.
varnel60::UserData* UserDataAt(const varnel60::LineWeld& weld, std::size_t i)
{
    return i < weld.NumberOfAttributes() ? varnel60::UserData::Cast(weld.GetAttribute(i)) : nullptr;
}
} // namespace

TEST(PMIWelds, SymbolNamesMatchTheEnumerationsIgnoringCase)
{
    // The result has the spelling of the enumeration, whatever the case of the input.
    // "PermanentBackingStrip" is a value of both enumerations and is found by both functions. The
    // whole name has to match, so "fillet weld" gives nothing although it begins with a symbol.
    const struct
    {
        const char* name;
        const char* symbol;
        const char* supplemental;
    } cases[] = {
        {"Fillet", "fillet", ""},
        {"FlareVButt", "flareVButt", ""},
        {"flarebevelbutt", "flareBevelButt", ""},
        {"bead", "bead", ""}, // beyond the usual names, still a value of the enumeration
        {"PermanentBackingStrip", "permanentBackingStrip", "permanentBackingStrip"},
        {"CONVEX", "", "convex"},
        {"FlushFinished", "", "flushFinished"},
        {"backingpermanent", "", "backingPermanent"},
        {"BackingRemovable", "", "backingRemovable"},
        {"fillet weld", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(RYNReader::MapLineWeldSymbolName(String(c.name)), String(c.symbol)) << c.name;
        EXPECT_EQ(RYNReader::MapSupplementalSymbolName(String(c.name)), String(c.supplemental)) << c.name;
    }
    // The index is the toolkit code. Codes 0 and 9 give "unset", the latter because the table ends
    // at 8; "none" at 5 is a real value and not the same as unset.
    const char* const finishes[] = {"unset",   "unspecified", "machining", "grinding", "chipping",
                                    "none",    "hammering",   "peening",   "rolling",  "unset"};
    for (int code = 0; code < 10; ++code)
        EXPECT_EQ(RYNReader::ToLineWeldFinishSymbol(code).ToString(), String(finishes[code])) << code;
    EXPECT_TRUE(RYNReader::ToLineWeldFinishSymbol(-1).IsUnset());
}

TEST(PMIWelds, ToolkitCodesFollowTheirTablesAndCodesOutsideThemBlockTheAttributes)
{
    // One code goes to every setter, although the tables differ in length and in what 0 means: 0
    // is ANSI and "inside", but writes no contour and no spot type. Past the end, a contour is
    // written as "unset" while the other three are left out.
    const struct
    {
        int code;
        const char* standard;
        const char* contour;
        const char* grooveGapStyle;
        const char* spotType;
    } cases[] = {{0, "ANSI", "", "inside", ""},         {1, "ISO", "closed", "outside", "resistance"},
                 {2, "JIS", "open", "arrow", "projection"}, {3, "DIN", "trilateral", "", ""},
                 {4, "ESKD", "allAround", "", ""},      {5, "GB", "unset", "", ""},
                 {6, "", "unset", "", ""}};
    for (const auto& c : cases)
    {
        const int code = c.code;
        // The attribute names a valid standard, so the row with code 6 shows that a toolkit code
        // blocks it even when the code itself maps to nothing. In row 5 the code and the attribute
        // both say GB, so that row cannot tell them apart.
        LineWeld line(
            [code](RynkPMILineWeld* w) {
                w->setStandard(code);
                w->setContour(code);
                w->setGrooveGapTextStyle(code);
            },
            {{"Standard", "GB"}});
        EXPECT_EQ(Attribute(line.annotation, "standard"), String(c.standard)) << c.code;
        EXPECT_EQ(Attribute(line.annotation, "contour"), String(c.contour)) << c.code;
        EXPECT_EQ(Attribute(line.display, "grooveGapTextStyle"), String(c.grooveGapStyle)) << c.code;
        // The type attribute would be valid too, yet codes 0, 3 and above leave the type empty
        // instead of falling back to it.
        SpotWeld spot([code](RynkPMISpotWeld* s) { s->setType(code); }, {{"Type", "resistance"}});
        EXPECT_EQ(Attribute(spot.annotation, "type"), String(c.spotType)) << c.code;
    }
}

TEST(PMIWelds, LineWeldAttributesFillWhatTheToolkitLacks)
{
    // AllAround is set to 0 in the toolkit and to "1" in the attributes, and the attribute is
    // expected to win: for this flag 0 counts as not given. That differs from the codes in the
    // previous test, where a value outside the table still blocks the attribute.
    LineWeld c([](RynkPMILineWeld* w) { w->setAllAround(0); },
               {{"Standard", "ISO"},
                {"ArrowSideSymbol", "bead"},
                {"OtherSideSymbol", "no such weld"},
                {"ArrowSideSupplementalSymbol", "FLUSHFINISHED"},
                {"OtherSideSupplementalSymbol", "BackingPermanent"},
                {"ArrowSideMainSize", "6"},
                {"AllAround", "1"},
                {"Delta", "yes"},
                {"FieldWeld", "true"},
                {"Precision", "two"},
                {"ArrowSideFinishSymbol", "grinding"},
                {"ArrowSidePitch", "50"},
                {"ArrowSideAngle", "45"},
                {"ProcessText_NumTextItems", "2"},
                {"ProcessText_Item_2_Content", "GMAW"},
                {"NumCoordinateEntities", "1"}});
    EXPECT_TRUE(c.result.Ok());
    EXPECT_EQ(c.annotation.GetStandard(), varnel60::eAnn3DLineWeldStandardTypeISO);
    EXPECT_EQ(c.annotation.GetArrowSideSymbol(), varnel60::eAnn3DLineWeldSymbolBead);
    // A name of no symbol writes nothing, not an empty or unknown text.
    EXPECT_FALSE(c.annotation.HasOtherSideSymbol());
    EXPECT_EQ(Attribute(c.annotation, "arrowSideSupplementalSymbol"), String("flushFinished"));
    EXPECT_EQ(Attribute(c.annotation, "otherSideSupplementalSymbol"), String("backingPermanent"));
    EXPECT_EQ(c.annotation.GetArrowSideMainSize(), String("6"));
    EXPECT_TRUE(c.annotation.GetAllAround());
    // "yes" is not read as a flag, while "true" and "1" are; a text that is not understood leaves
    // the attribute absent instead of false.
    EXPECT_FALSE(c.annotation.HasDelta());
    EXPECT_TRUE(c.annotation.GetFieldWeld());
    EXPECT_FALSE(c.display.HasPrecision());
    // The finish symbol from the attributes does not go into the typed attribute. It is kept as
    // user data, checked next.
    EXPECT_FALSE(c.annotation.HasArrowSideFinishSymbol());

    // Map-only values are user data typed by the value's name, without a name or a title, in table order.
    const char* const expected[][2] = {
        {"arrowSideFinishSymbol", "grinding"}, {"arrowSideAngle", "45"}, {"arrowSidePitch", "50"}};
    // The order is not that of the input: the std::map hands over ArrowSideAngle before
    // ArrowSideFinishSymbol, yet the finish comes first in the result.
    ASSERT_EQ(c.annotation.NumberOfAttributes(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        varnel60::UserData* data = UserDataAt(c.annotation, i);
        // Stops the test before the pointer is used, since UserDataAt may return null.
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetType(), String(expected[i][0]));
        EXPECT_FALSE(data->HasName());
        ASSERT_EQ(data->NumberOfUserValues(), 1u);
        EXPECT_EQ(data->GetUserValue(0)->GetValue(), String(expected[i][1]));
        EXPECT_FALSE(data->GetUserValue(0)->HasTitle());
    }

    ASSERT_TRUE(c.annotation.HasProcessText());
    varnel60::Ann3DText* process = c.annotation.GetProcessText();
    // The count asks for two items but only the second has content. The first is made all the same
    // and left empty, so the second keeps its place.
    ASSERT_EQ(process->NumberOfItems(), 2u);
    EXPECT_FALSE(process->GetItem(0)->HasContent());
    EXPECT_EQ(process->GetItem(1)->GetContentText(), String("GMAW"));
    // A count of coordinated entities with no further attributes still makes the entity's text,
    // without items.
    ASSERT_EQ(c.annotation.NumberOfCoordinatedEntities(), 1u);
    EXPECT_EQ(c.annotation.GetCoordinatedEntity(0)->NumberOfItems(), 0u);

    // With no setters at all, "unset" as a standard writes nothing, and a readable precision is
    // taken as a number.
    LineWeld unset(nullptr, {{"Standard", "unset"}, {"ArrowSideSymbol", "Fillet"}, {"Precision", "3"}});
    EXPECT_FALSE(unset.annotation.HasStandard());
    EXPECT_EQ(unset.annotation.GetArrowSideSymbol(), varnel60::eAnn3DLineWeldSymbolFillet);
    EXPECT_EQ(unset.display.GetPrecision(), 3);
}

TEST(PMIWelds, LineWeldToolkitValuesWinAndOutOfTableCodesSetNothing)
{
    // Three attributes name valid values that the toolkit codes are expected to block: standard 7
    // and other side symbol 999 lie outside their tables, and finish 0 means none. The process
    // text attribute is blocked by the empty text added near the end.
    LineWeld c(
        [](RynkPMILineWeld* w) {
            w->setStandard(7);
            w->setArrowSideSymbol(12);
            w->setOtherSideSymbol(999);
            w->setContour(9);
            w->setReferenceSignType(0);
            w->setFieldWeldType(1);
            w->setFieldWeldDirection(1);
            w->setGrooveGapTextStyle(5);
            w->setArrowSideFinishSymbol(3);
            w->setOtherSideFinishSymbol(0);
            // Here 0 is written as an explicit false, unlike the all around flag, for which 0
            // counts as not given.
            w->setJisStaggeredFilletWeld(0);
            // An empty groove gap is not written, whereas the empty compound main size set further
            // down is, so empty texts are not treated alike.
            w->setArrowSideGrooveGap(RynkString(""));
            w->setOtherSideGrooveAngle(RynkString("60"));
            // The 2 is expected to come out as 1.
            w->setArrowSideCompoundWeld(2);
            w->setArrowSideCompoundMainSize(RynkString(""));
            w->setOtherSideCompoundStaggeredSize(RynkString("3-50"));
            // The same code 999 has two outcomes: the second supplemental symbol is written as
            // Unset, but the other side symbol above is left out.
            w->setArrowSideSupplementalSymbol2(999);
            // A negative precision is passed on as it is.
            w->setPrecision(-1);
            w->setFieldSpaceFactor(1.5);
            w->addProcessText();
            w->addLeaderText()->addText()->addItem()->setString(RynkString("4x"));
        },
        {{"Standard", "ISO"}, {"OtherSideSymbol", "Fillet"}, {"OtherSideFinishSymbol", "grinding"},
         {"ProcessText_NumTextItems", "1"}});
    EXPECT_TRUE(c.result.Ok());
    EXPECT_FALSE(c.annotation.HasStandard());
    EXPECT_EQ(c.annotation.GetArrowSideSymbol(), varnel60::eAnn3DLineWeldSymbolFillet);
    EXPECT_FALSE(c.annotation.HasOtherSideSymbol());
    // A contour outside the table is set as Unset; a code of 0 would set nothing.
    ASSERT_TRUE(c.annotation.HasContour());
    EXPECT_TRUE(c.annotation.GetContour().IsUnset());
    EXPECT_FALSE(c.display.HasReferenceSignType());
    EXPECT_EQ(c.display.GetFieldWeldType(), varnel60::eAnn3DLineWeldFieldWeldEnumEskd);
    EXPECT_EQ(c.display.GetFieldWeldDirection(), varnel60::eAnn3DFieldWeldDirectionEnumDown);
    EXPECT_FALSE(c.display.HasGrooveGapTextStyle());
    EXPECT_EQ(c.annotation.GetArrowSideFinishSymbol(), varnel60::eAnn3DLineWeldFinishSymbolGrinding);
    EXPECT_FALSE(c.annotation.HasOtherSideFinishSymbol());
    EXPECT_EQ(c.annotation.NumberOfAttributes(), 0u); // the toolkit's 0 blocks the finish attribute
    ASSERT_TRUE(c.annotation.HasJisStaggeredFilletWeld());
    EXPECT_FALSE(c.annotation.GetJisStaggeredFilletWeld());
    EXPECT_FALSE(c.annotation.HasArrowSideGrooveGap());
    EXPECT_EQ(c.annotation.GetOtherSideGrooveAngle(), String("60"));
    EXPECT_EQ(c.annotation.GetArrowSideCompoundWeld(), 1);
    EXPECT_TRUE(c.annotation.HasArrowSideCompoundMainSize());
    EXPECT_EQ(c.annotation.GetOtherSideCompoundStaggeredSize(), String("3-50"));
    ASSERT_TRUE(c.annotation.HasArrowSideSupplementalSymbol2());
    EXPECT_TRUE(c.annotation.GetArrowSideSupplementalSymbol2().IsUnset());
    EXPECT_FALSE(c.annotation.HasOtherSideSupplementalSymbol2());
    EXPECT_EQ(c.display.GetPrecision(), -1);
    EXPECT_DOUBLE_EQ(c.display.GetFieldSpaceFactor(), 1.5);
    // A toolkit process text without items adds nothing, and the attributes are not read.
    EXPECT_FALSE(c.annotation.HasProcessText());
    ASSERT_EQ(c.annotation.NumberOfLeaderTexts(), 1u);
    EXPECT_TRUE(c.annotation.GetLeaderText(0)->HasText());
    // The weld and its display live in the fixture and no surface finish was attached, so nothing
    // has been added to the document.
    EXPECT_EQ(c.document->NumberOfElements(), 0u);
}

TEST(PMIWelds, AttachedSurfaceFinishIsAnAnnotationReachedThroughAVirtualInstance)
{
    // The weld does not hold the finish directly. It links to a virtual instance, which links to
    // the finish and to the finish's display, so the checks follow those links one at a time and
    // stop at the first null.
    LineWeld c(
        [](RynkPMILineWeld* w) {
            RynkPMISurfaceFinish* finish = w->addSurfaceFinish();
            finish->setName(RynkString("SF"));
            finish->setRoughness(RynkString("3.2"));
            finish->setPrecision(2);
        },
        {});
    ASSERT_TRUE(c.annotation.HasSurfaceFinishInstanceURI());
    auto* instance = varnel60::Ann3DVirtualInstance::Cast(c.annotation.ResolveSurfaceFinishInstanceURI());
    ASSERT_NE(instance, nullptr);
    // The instance and the finish belong to the document and not to the weld, so they need no
    // clean-up here.
    EXPECT_EQ(instance->GetOwner(), c.document.get());
    auto* finish = varnel60::SurfaceFinish::Cast(instance->ResolveInstancedURI());
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->GetOwner(), c.document.get());
    EXPECT_EQ(finish->GetName(), String("SF"));
    EXPECT_EQ(finish->GetRoughness(), String("3.2"));
    // The precision set on the toolkit finish ends up on the display, which is reached from the
    // instance and not from the finish.
    auto* display = varnel60::SurfaceFinishDisplay::Cast(instance->ResolveDisplayURI());
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetPrecision(), 2);
}

// What the weld's own finish reports reaches the weld's result as warnings (it was dropped).
TEST(PMIWelds, TheAttachedFinishsWarningsReachTheWeldsResult)
{
    // The finish gets an outline that makes its conversion report something, so there is a message
    // to pass on to the weld.
    LineWeld c(
        [](RynkPMILineWeld* w)
        {
            RynkPMISurfaceFinish* finish = w->addSurfaceFinish();
            finish->setVisualOutlineDimension(4);
            finish->setVisualOutlineStarts(2, std::vector<int>{0, 4}.data());
        },
        {});
    // Warnings share a list with errors, so a result can be Ok and still have an entry; the
    // severity of 1 marks it as a warning.
    EXPECT_TRUE(c.result.Ok());
    ASSERT_EQ(c.result.NumberOfErrors(), 1u);
    EXPECT_EQ(c.result.GetError(0).severity, 1);
    EXPECT_EQ(c.result.GetError(0).text, String("Failed check: false"));
    // The warning does not cost the link: the finish is still attached.
    EXPECT_TRUE(c.annotation.HasSurfaceFinishInstanceURI());
}

TEST(PMIWelds, AWeldMetAgainMakesNoSecondFinish)
{
    // The fixture has already converted this entity once into its own weld, which accounts for the
    // first of the finishes counted at the end.
    LineWeld c([](RynkPMILineWeld* w) { w->addSurfaceFinish()->setRoughness(RynkString("3.2")); }, {});
    GenericAttributeMap map;
    ValidationAttributeMap validation;
    c.reader.BuildGenericAttributeMap(c.entity, map, validation);
    // A new weld, added to the document, so the first pass below finds no finish on it. The
    // document takes it over and the test does not delete it.
    auto* weld = new varnel60::LineWeld;
    c.document->AddAttribOwner(weld);
    varnel60::LineWeldDisplay first, again;
    // Both passes use the same weld and differ only in the display. The first pass links a finish
    // to the weld; the second finds that link and must not make another.
    for (varnel60::LineWeldDisplay* display : {&first, &again})
        EXPECT_TRUE(c.reader.ConvertAnnotation(c.entity, map, weld, display, nullptr).Ok());
    // The fixture's own conversion made one finish, the first meeting one more, the second none.
    EXPECT_EQ(c.document->GetElementsByClass(String("SurfaceFinish")).Count(), 2u);
    EXPECT_TRUE(weld->HasSurfaceFinishInstanceURI());
}

TEST(PMIWelds, SpotWeldLengthsInMetresAndAttributeNumbersOnlyWhenTheyRead)
{
    // Toolkit values and attributes compete here. The diameter of 6 wins over "9", and the empty
    // joint id wins over "J9" because an empty text still counts as given. Delta 0 does not count,
    // so the attribute "true" is used.
    SpotWeld c(
        [](RynkPMISpotWeld* s) {
            s->setDiameter(6);
            s->setDelta(0);
            s->setDisplayType(2);
            s->setJointId(RynkString(""));
        },
        {{"Diameter", "9"},
         {"Thickness", ""},
         {"Thicknesses", "3"},
         {"Type", "Resistance"},
         {"Delta", "true"},
         {"JointId", "J9"},
         {"GroupId", "G1"},
         {"Position", "1 2 3"},
         {"PMI_PROP_ANCHOR_POINT", "1 2 3"},
         {"PMI_PROP_APPROACH_DIR", "0 0 1"},
         {"NormalDirection", "0,1,0"},
         {"ProcessText_NumTextItems", "1"},
         {"ProcessText_Item_1_Symbol", "(phi)"},
         {"NumCoordinateEntities", "2000000000"},
         {"CoordinatedEntityText_1_NumTextItems", "2000000000"}});
    EXPECT_TRUE(c.result.Ok());
    // 6 millimetres from the toolkit are stored as 0.006 metres.
    EXPECT_DOUBLE_EQ(c.annotation.GetDiameter(), 0.006);
    EXPECT_FALSE(c.annotation.HasThickness()); // an empty text is no number
    EXPECT_EQ(c.annotation.GetThicknesses(), 3);
    // The type name is matched with its case, so "Resistance" writes nothing, unlike the weld
    // symbol names, which ignore case.
    EXPECT_FALSE(c.annotation.HasType());
    EXPECT_TRUE(c.annotation.GetDelta());
    EXPECT_EQ(c.annotation.GetJointId(), String(""));
    EXPECT_TRUE(c.annotation.HasJointId());
    EXPECT_EQ(c.annotation.GetGroupId(), String("G1"));
    // "Position" holds blanks: nothing, and the property key is not read in its place.
    EXPECT_FALSE(c.annotation.HasPosition());
    // No attribute of its own gives the approach direction, so the property key is read. That key
    // separates its numbers with blanks, while "NormalDirection" uses commas.
    EXPECT_DOUBLE_EQ(c.annotation.GetApproachDirection().Z(), 1.0);
    EXPECT_DOUBLE_EQ(c.annotation.GetNormalDirection().Y(), 1.0);
    EXPECT_FALSE(c.annotation.HasClampingDirection());
    EXPECT_EQ(c.display.GetDisplayType(), varnel60::eAnn3DSpotWeldDisplayFlatToScreen);
    ASSERT_TRUE(c.annotation.HasProcessText());
    EXPECT_FALSE(Attribute(*c.annotation.GetProcessText()->GetItem(0), "symbol").IsEmpty());
    // Counts far beyond the attributes make no more texts or items than there are attributes.
    EXPECT_GT(c.annotation.NumberOfCoordinatedEntities(), 0u);
    // The bound of 100 is loose on purpose of the check: the requested count is two thousand
    // million, so it only has to show that the loop is limited by the attributes present.
    EXPECT_LT(c.annotation.NumberOfCoordinatedEntities(), 100u);
    EXPECT_LT(c.annotation.GetCoordinatedEntity(0)->NumberOfItems(), 100u);

    // A number may be followed by its unit: "2.5mm" is read as 2.5 and stored as 0.0025. Empty
    // texts, words and "nan" leave the diameter absent; "nan" needs its own row because C number
    // parsing accepts it as a number.
    const struct
    {
        const char* diameter;
        bool set;
        double metres;
    } numbers[] = {{"6", true, 0.006}, {"2.5mm", true, 0.0025}, {"", false, 0}, {"wide", false, 0}, {"nan", false, 0}};
    for (const auto& n : numbers)
    {
        SpotWeld s(nullptr, {{"Diameter", n.diameter}, {"PMI_PROP_ANCHOR_POINT", "1 2 3"}, {"Type", "projection"}});
        EXPECT_EQ(s.annotation.HasDiameter(), n.set) << n.diameter;
        // The metres of the rejected rows are only fillers, so they are not compared.
        if (n.set)
        {
            EXPECT_DOUBLE_EQ(s.annotation.GetDiameter(), n.metres) << n.diameter;
        }
        // Without a "Position" attribute the anchor point key is used, and its 3 millimetres
        // become 0.003 metres.
        EXPECT_DOUBLE_EQ(s.annotation.GetPosition().Z(), 0.003);
        EXPECT_EQ(s.annotation.GetType(), varnel60::eAnn3DSpotWeldProjection);
    }
}
