/*
 * Checks how the writer turns a document's user data, units and property groups into toolkit
 * properties, identifiers and node values. Many tests build a small structure, attach values
 * through AddData and AddValue, and let Convert run the writer and flatten the properties into
 * text. That text is compared whole, so order and flags count as much as values. What makes no
 * property is looked for as an identifier on the node or as a warning. A writer remembers what it
 * has warned about, so tests that count warnings depend on whether they reuse a fixture or start a
 * new one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WriterSupport.h"
#include "reader/RYNReaderInternal.h"
#include "support/MetadataTestSupport.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkHierarchy.h"
#include "support/StructureBuilder.h"

using namespace varnel60;
using rynadapter::RYNWriter;
using structure_test::StructureBuilder;
using varnel_api::Array;
using varnel_api::Result;
using varnel_api::String;
using writer_test::WriterFixture;

namespace
{
using Settings = std::initializer_list<std::pair<const char*, const char*>>;

// Null leaves the type unset. The type Hidden_Metadata makes the writer mark the values as hidden.
// The returned pointer serves to add values after the data has gone to its owner.
UserData* AddData(AttribOwner* owner, const char* name, const char* type = nullptr)
{
    auto* data = new UserData();
    data->SetName(String(name));
    if (type)
        data->SetType(String(type));
    owner->AddAttribute(data);
    return data;
}

void AddValue(UserData* data, const char* title, const String& value,
              const eUserValueDataType& type = eUserValueDataTypeString)
{
    UserValue* v = data->AddUserValue();
    v->SetTitle(String(title));
    v->SetValue(value);
    // An unset type leaves the attribute off, which is how a test gets a value without a type;
    // leaving the argument out gives String instead.
    if (!type.IsUnset())
        v->SetType(type);
}

// "key kind value flags first,second" per property, in order.
std::string Describe(const Array<RynkProperty*>* properties)
{
    std::string out;
    if (!properties)
        return out;
    // Indexed by the toolkit's property kind, so the order is fixed: 0 is text and 3 a date-time.
    // A kind outside 0 to 3 must not get here.
    static const char* const kinds[] = {"string", "int", "real", "datetime"};
    for (RynkProperty* p : *properties)
    {
        RynkString key, value;
        int kind = 0, flags = 0, first = 0, second = 0;
        p->getName(key);
        p->getSubType(kind);
        p->getValueText(value);
        p->getFlags(flags);
        p->getCreationFlags(first, second);
        out += key.toUtf8() + " " + kinds[kind] + " " + value.toUtf8() + " " + std::to_string(flags) + " " +
               std::to_string(first) + "," + std::to_string(second) + "\n";
    }
    return out;
}

// Gives up the caller's reference to each property, then deletes the array, which the caller owns
// too, and clears the caller's pointer. Null is accepted.
void Release(Array<RynkProperty*>*& properties)
{
    if (!properties)
        return;
    for (RynkProperty* p : *properties)
        p->unref();
    delete properties;
    properties = nullptr;
}

// The properties the writer makes from the object's user data, and its warnings' texts.
std::string Convert(WriterFixture& f, varnel_api::Object* object, RynkHierarchy* node,
                    std::vector<std::string>* warnings = nullptr)
{
    Array<RynkProperty*>* properties = nullptr;
    Result result = f.writer->ConvertUserDataProperties(object, properties, node);
    // Warnings do not make the result fail, so this holds even for values that cannot be
    // converted; their texts are among Errors().
    EXPECT_TRUE(result.Ok());
    if (warnings)
        for (const varnel_api::Error& e : result.Errors())
            warnings->push_back(e.text.ToUTF8());
    std::string text = Describe(properties);
    Release(properties);
    return text;
}
} // namespace

// 12.5 as an integer is cut to 12. 99999999999 is past 2147483647, the largest 32-bit integer, and
// 1e40 is past a float's largest value of about 3.4e38 although a double holds it, so both stay
// text. A value without a type is treated as a string. For SUBNODE the value decides the creation
// flags: 1 gives 0,1 and 0 gives 1,1.
TEST(UserData, ValueTypesBecomePropertiesWithTheirFlags)
{
    struct Case
    {
        const char* title;
        const char* value;
        eUserValueDataType type;
        const char* expected;
    } cases[] = {
        {"Label", "Bolt M8", eUserValueDataTypeString, "Label string Bolt M8 0 1,1\n"},
        {"Count", "12.5", eUserValueDataTypeInt, "Count int 12 0 1,1\n"},
        {"Count", " +7", eUserValueDataTypeInt, "Count int 7 0 1,1\n"},
        {"Count", "", eUserValueDataTypeInt, "Count string  0 1,1\n"},
        {"Weight", "1.5", eUserValueDataTypeReal, "Weight real 1.5 0 1,1\n"},
        {"Made", "2019-01-25T14:18:44Z", eUserValueDataTypeDateTime, "Made datetime 2019-01-25T14:18:44Z 0 1,1\n"},
        {"Made", "2019-01-25T14:18:44", eUserValueDataTypeDateTime, "Made datetime 2019-01-25T14:18:44 0 1,1\n"},
        {"SUBNODE", "1", eUserValueDataTypeString, "SUBNODE string 1 0 0,1\n"},
        {"SUBNODE", "0", eUserValueDataTypeString, "SUBNODE string 0 0 1,1\n"},
        {"SUBNODE", "1", eUserValueDataTypeUnset, "SUBNODE string 1 0 0,1\n"},
        {"RYN_SURROGATE_ASM", "x", eUserValueDataTypeString, "RYN_SURROGATE_ASM string x 0 0,1\n"},
        // Bad numbers stay as text; a date-time that is not whole and in range makes nothing.
        {"Count", "twelve", eUserValueDataTypeInt, "Count string twelve 0 1,1\n"},
        {"Count", "99999999999", eUserValueDataTypeInt, "Count string 99999999999 0 1,1\n"},
        {"Weight", "1e40", eUserValueDataTypeReal, "Weight string 1e40 0 1,1\n"},
        {"Weight", "nan", eUserValueDataTypeReal, "Weight string nan 0 1,1\n"},
        {"Made", "2019-01-25", eUserValueDataTypeDateTime, ""},
        {"Made", "2019-13-25T14:18:44", eUserValueDataTypeDateTime, ""},
        {"Flag", "true", eUserValueDataTypeBoolean, ""},
        {"Several", "1 2", eUserValueDataTypeInts, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.title) + "=" + c.value);
        // Structure and writer are new for each case, so no title that one case was warned about
        // is silenced in the next.
        StructureBuilder b;
        ProductRevisionView* part = b.Part("Bolt");
        AddValue(AddData(part, "Data"), c.title, String(c.value), c.type);
        WriterFixture f;
        RynkPart* node = RynkEntityFactory::createPart("Bolt");
        EXPECT_EQ(Convert(f, part, node), c.expected);
        node->unref();
    }
}

// The number after the value adds up 1 for data of an instance or occurrence and 2 for hidden
// data, so a hidden value of the instance has 3 and one of the part has 2.
TEST(UserData, InstancesComeFirstMarkedThenWhatTheyStandFor)
{
    StructureBuilder b;
    ProductRevisionView* part = b.Part("Bolt");
    ProductRevisionView* top = b.Part("Top");
    Instance* instance = b.Place(top, part, 0, 0, 0);
    AddValue(AddData(part, "Data"), "Maker", String("ACME"));
    AddValue(AddData(part, "Secret", "Hidden_Metadata"), "Cost", String("3"), eUserValueDataTypeInt);
    AddValue(AddData(instance, "Data"), "Position", String("left"));
    AddValue(AddData(instance, "Secret", "Hidden_Metadata"), "Key", String("k"));
    Occurrence* occurrence = top->AddOccurrence();
    // Links the occurrence to the instance, which makes three levels: occurrence, instance, part.
    // Conversion goes down them in this order, and the values of one level come before those of
    // the next.
    occurrence->AddInstanceURI(instance);
    AddValue(AddData(occurrence, "Data"), "Seen", String("yes"));

    WriterFixture f;
    RynkPart* node = RynkEntityFactory::createPart("Bolt");
    EXPECT_EQ(Convert(f, instance, node), "Position string left 1 1,1\n"
                                          "Key string k 3 1,1\n"
                                          "Maker string ACME 0 1,1\n"
                                          "Cost int 3 2 1,1\n");
    EXPECT_EQ(Convert(f, occurrence, node), "Seen string yes 1 1,1\n"
                                            "Position string left 1 1,1\n"
                                            "Key string k 3 1,1\n"
                                            "Maker string ACME 0 1,1\n"
                                            "Cost int 3 2 1,1\n");
    // Nothing is hidden when the option's text is empty.
    WriterFixture open({{"adapters/RYN/general/HiddenPropertyString", ""}});
    EXPECT_EQ(Convert(open, part, node), "Maker string ACME 0 1,1\n"
                                         "Cost int 3 0 1,1\n");
    node->unref();
}

TEST(UserData, HiddenIdentifiersGoToTheNodeAndAnInstanceKeepsItsOwn)
{
    StructureBuilder b;
    ProductRevisionView* part = b.Part("Bolt");
    Instance* instance = b.Place(b.Part("Top"), part, 0, 0, 0);
    UserData* partData = AddData(part, "Ids");
    AddValue(partData, "__PLM_BV_UID", String("part-bv"));
    AddValue(partData, "RYN_PROP_NAME", String("part-name"));
    AddValue(partData, "__PLM_MODELELEMENT_CSID", String("part-cs"));
    // The same title as on the part. The instance's values come first, and the part's must then
    // not replace the one already on the node.
    AddValue(AddData(instance, "Ids"), "__PLM_BV_UID", String("instance-bv"));

    WriterFixture f;
    RynkPart* node = RynkEntityFactory::createPart("Bolt");
    // These titles make no properties but go to numbered identifiers of the node: 1 for
    // __PLM_BV_UID, 5 for RYN_PROP_NAME and 8 for __PLM_MODELELEMENT_CSID. The part still supplies
    // the two that the instance lacks.
    EXPECT_EQ(Convert(f, instance, node), "");
    RynkString value;
    ASSERT_TRUE(node->getHiddenIdentifier(1, value));
    EXPECT_EQ(value.toUtf8(), "instance-bv");
    ASSERT_TRUE(node->getHiddenIdentifier(5, value));
    EXPECT_EQ(value.toUtf8(), "part-name");
    ASSERT_TRUE(node->getHiddenIdentifier(8, value));
    EXPECT_EQ(value.toUtf8(), "part-cs");
    node->unref();
}

TEST(UserData, PlacementsShareThePartsConvertedDataAndEachGetsItsIdentifiers)
{
    StructureBuilder b;
    ProductRevisionView* top = b.Part("Top");
    ProductRevisionView* bolt = b.Part("Bolt");
    UserData* data = AddData(bolt, "Data");
    AddValue(data, "Maker", String("ACME"));
    AddValue(data, "__PLM_BV_UID", String("part-bv"));
    b.Place(top, bolt, 0, 0, 0);
    // The second placement alone has an identifier of its own; the first and third fall back on
    // the part's.
    AddValue(AddData(b.Place(top, bolt, 1, 0, 0), "Own"), "__PLM_BV_UID", String("own-bv"));
    b.Place(top, bolt, 2, 0, 0);
    b.Root(top);

    WriterFixture f;
    RynkUnitHierarchy* root = nullptr;
    ASSERT_TRUE(f.writer->Export(b.doc.get(), root).Ok());
    int count = 0;
    root->numChildren(count);
    ASSERT_EQ(count, 3);
    RynkProperty* first = nullptr;
    const char* const expectedIds[] = {"part-bv", "own-bv", "part-bv"};
    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE(i);
        RynkHierarchy* child = nullptr;
        ASSERT_EQ(root->getChild(i, child), 1);
        RynkProperty* maker = nullptr;
        ASSERT_EQ(child->getProperty(RynkString("Maker"), maker), 1);
        if (!first)
            first = maker;
        // Compares pointers: the children must hold the same property object, not equal copies.
        // The identifier cannot be shared in that way because it differs between placements.
        EXPECT_EQ(maker, first);
        RynkString id;
        ASSERT_TRUE(child->getHiddenIdentifier(1, id));
        EXPECT_EQ(id.toUtf8(), expectedIds[i]);
    }
    root->unref();
}

TEST(UserData, TheMetadataFilterAndWarningsOncePerTitleAndKind)
{
    StructureBuilder b;
    ProductRevisionView* part = b.Part("Bolt");
    UserData* data = AddData(part, "Data");
    AddValue(data, "A", String("a"));
    AddValue(data, "B", String("b"));
    AddValue(data, "__CAD_ITEM_UID", String("id"));
    AddValue(data, "Flag", String("true"), eUserValueDataTypeBoolean);
    // Same title and type as the value before, so it adds no warning. The real x below has another
    // type and Other has another title, which makes three warnings in all.
    AddValue(data, "Flag", String("false"), eUserValueDataTypeBoolean);
    AddValue(data, "Flag", String("x"), eUserValueDataTypeReal);
    AddValue(data, "Other", String("1"), eUserValueDataTypeBoolean);

    struct Case
    {
        // Keys without a mode exclude: A and Flag go, B stays, and Other gives the one warning
        // left. With INCLUDE the listed keys are the ones kept. A value that is filtered out
        // raises no warning.
        Settings settings;
        const char* expected;
        std::size_t warnings;
    } cases[] = {
        {{}, "A string a 0 1,1\nB string b 0 1,1\nFlag string x 0 1,1\n", 3},
        {{{"adapters/RYN/general/FilterMetadata", "INCLUDE"}, {"adapters/RYN/export/FilterMetadataKeys", "A;B"}},
         "A string a 0 1,1\nB string b 0 1,1\n",
         0},
        {{{"adapters/RYN/export/FilterMetadataKeys", "A;Flag"}}, "B string b 0 1,1\n", 1},
    };
    for (const Case& c : cases)
    {
        WriterFixture f(c.settings);
        RynkPart* node = RynkEntityFactory::createPart("Bolt");
        std::vector<std::string> warnings;
        EXPECT_EQ(Convert(f, part, node, &warnings), c.expected);
        EXPECT_EQ(warnings.size(), c.warnings);
        RynkString id;
        // Zero warnings singles out the INCLUDE case. Its keys do not name __CAD_ITEM_UID, so the
        // filter keeps identifier 2 off the node; in the other two cases it is set.
        EXPECT_EQ(node->getHiddenIdentifier(2, id), c.warnings == 0 ? 0 : 1);
        // A second object with the same titles reports nothing new.
        warnings.clear();
        // The memory of reported titles lasts from call to call within one writer, so this has to
        // use the same fixture.
        Convert(f, part, node, &warnings);
        EXPECT_TRUE(warnings.empty());
        node->unref();
    }
    WriterFixture f;
    std::vector<std::string> warnings;
    RynkPart* node = RynkEntityFactory::createPart("Bolt");
    Convert(f, part, node, &warnings);
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_NE(warnings[0].find("'Flag' of type Boolean"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("Real user value 'Flag'"), std::string::npos) << warnings[1];
    node->unref();
}

TEST(UserData, AValueOfMegabytesComesWhole)
{
    StructureBuilder b;
    ProductRevisionView* part = b.Part("Bolt");
    std::u16string big(3 * 1024 * 1024, u'x');
    // One character outside ASCII, deep in the text: a conversion that mixed up bytes and UTF-16
    // units would change the length or the content.
    big[12345] = u'\u00e9';
    AddValue(AddData(part, "Data"), "Big", String(big));
    WriterFixture f;
    RynkPart* node = RynkEntityFactory::createPart("Bolt");
    Array<RynkProperty*>* properties = nullptr;
    ASSERT_TRUE(f.writer->ConvertUserDataProperties(part, properties, node).Ok());
    ASSERT_TRUE(properties && properties->Count() == 1);
    RynkString value;
    ASSERT_TRUE((*properties)[0]->getInternal(value));
    // With EXPECT_TRUE a failure does not print two texts of three million units.
    EXPECT_TRUE(value.units() == big);
    Release(properties);
    node->unref();
}

TEST(UserData, UnitCodes)
{
    StructureBuilder b;
    struct Length
    {
        const char* unit;
        int code;
    } lengths[] = {{"milli", 2}, {"", 5}, {"kilo", 6}, {"inches", 7}, {"feet", 8}, {"centi", 3}};
    for (const Length& l : lengths)
    {
        int code = -1;
        RYNWriter::GetLengthUnitCode(b.LengthUnit(l.unit), code);
        EXPECT_EQ(code, l.code) << l.unit;
    }
    int code = -1;
    RYNWriter::GetLengthUnitCode(nullptr, code);
    // 0 stands for no known unit: null and a name the writer does not know both give it.
    EXPECT_EQ(code, 0);
    Unit* unknown = b.doc->AddUnit();
    unknown->AddGeneralUnit()->SetName(String("furlongs"));
    RYNWriter::GetLengthUnitCode(unknown, code);
    EXPECT_EQ(code, 0);

    // Mass and density units: kilograms by component, the others by name and prefix.
    Unit* kilograms = b.doc->AddUnit();
    kilograms->AddKilogram();
    Unit* grams = b.doc->AddUnit();
    grams->AddGeneralUnit()->SetName(String("grams"));
    Unit* milligrams = b.doc->AddUnit();
    GeneralUnitComponent* milli = milligrams->AddGeneralUnit();
    milli->SetName(String("grams"));
    // The prefix changes the code, from 3 for grams to 2 for milligrams.
    milli->SetPrefix(String("milli"));
    Unit* pounds = b.doc->AddUnit();
    pounds->AddGeneralUnit()->SetName(String("pounds"));
    Unit* density = b.doc->AddUnit();
    density->AddKilogram();
    // A mass with a length to the power -3 is a density and no longer a mass unit. Its code is
    // that of the mass part alone, so this one gives 4 like plain kilograms.
    density->AddMetre()->SetExponent(-3);
    Unit* gramsPerMillimetre3 = b.doc->AddUnit();
    gramsPerMillimetre3->AddGeneralUnit()->SetName(String("grams"));
    GeneralUnitComponent* length = gramsPerMillimetre3->AddGeneralUnit();
    length->SetName(String("millimeters"));
    length->SetExponent(-3);
    Unit* area = b.doc->AddUnit();
    // A unit without a mass part gives code 0 and is neither a mass nor a density.
    area->AddMetre()->SetExponent(2);
    struct Mass
    {
        Unit* unit;
        int code;
        bool mass, density;
    } masses[] = {{kilograms, 4, true, false},          {grams, 3, true, false},
                  {milligrams, 2, true, false},         {pounds, 6, true, false},
                  {density, 4, false, true},            {gramsPerMillimetre3, 3, false, true},
                  {area, 0, false, false}};
    for (const Mass& m : masses)
    {
        int mass = 0;
        RYNWriter::GetMassUnitCode(m.unit, mass);
        EXPECT_EQ(mass, m.code);
        EXPECT_EQ(RYNWriter::IsMassUnit(m.unit), m.mass);
        EXPECT_EQ(RYNWriter::IsDensityUnit(m.unit), m.density);
    }
}

TEST(PropertyGroups, SortOrderAndDisplayUnits)
{
    struct Case
    {
        eSortOrderEnum order;
        bool ascending;
        const char* units;
        // Alphanumeric is kind 2, alphabetic 1 and the default 0. Direction is 1 for ascending and
        // 2 for descending, but the default order has direction 0 even when ascending is set.
        int kind, direction, code;
    } cases[] = {
        {eSortOrderEnumAlphanumeric, true, "UNKNOWN", 2, 1, 2},
        {eSortOrderEnumAlphabetic, false, "UNKNOWN", 1, 2, 2},
        {eSortOrderEnumDefault, true, "UNKNOWN", 0, 0, 2},
        {eSortOrderEnumAlphanumeric, false, "INCHES", 2, 2, 0},
    };
    for (const Case& c : cases)
    {
        StructureBuilder b;
        // Under UNKNOWN the part's own millimetres decide and give 2. INCHES overrides them and
        // gives 0, where GetLengthUnitCode gives 7 for inches, so the node's codes are a numbering
        // of their own.
        ProductRevisionView* part = b.Part("Bolt", b.LengthUnit("milli"));
        auto* order = new DefaultSortOrder();
        order->SetOrder(c.order);
        order->SetAscending(c.ascending);
        part->GetPropertyGroup()->AddProperty(order);
        WriterFixture f({{"adapters/RYN/export/Units", c.units}});
        RynkPart* node = RynkEntityFactory::createPart("Bolt");
        EXPECT_TRUE(f.writer->ConvertPropertyGroups(part, node).Ok());
        int kind = 0, direction = 0, units = -1;
        node->getSortOrder(kind, direction);
        node->getUnits(units);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(direction, c.direction);
        EXPECT_EQ(units, c.code);
        node->unref();
    }
}

TEST(UserData, ARepeatedTitleIsReportedOnceWhereTheReaderWouldDropIt)
{
    StructureBuilder b;
    ProductRevisionView* part = b.Part("Bolt");
    Instance* instance = b.Place(b.Part("Top"), part, 0, 0, 0);
    // The same title on the part and on the instance is not reported. Note comes twice within the
    // instance, in separate data, and that is what the one warning is about; both values are still
    // written.
    AddValue(AddData(part, "Data"), "Side", String("part"));
    AddValue(AddData(instance, "Data"), "Side", String("left"));
    UserData* twice = AddData(instance, "More", "Hidden_Metadata");
    AddValue(twice, "Note", String("one"));
    AddValue(AddData(instance, "Other"), "Note", String("two"));
    WriterFixture f;
    RynkPart* node = RynkEntityFactory::createPart("Bolt");
    std::vector<std::string> warnings;
    EXPECT_EQ(Convert(f, instance, node, &warnings), "Side string left 1 1,1\n"
                                                     "Note string one 3 1,1\n"
                                                     "Note string two 1 1,1\n"
                                                     "Side string part 0 1,1\n");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("'Note' is repeated"), std::string::npos) << warnings[0];
    node->unref();
}

namespace
{
// Fits property classes that hold a value with a unit. Without asserted the determination is
// Unknown, which the export treats as computed. A null unit leaves the reference off.
template <typename P> P* AddValueProperty(PropertyGroup* group, double value, Unit* unit, bool asserted = false)
{
    auto* property = new P();
    property->SetDetermination(asserted ? ePropertyDeterminationEnumAsserted : ePropertyDeterminationEnumUnknown);
    ValueWithUnit* v = property->AddValueWithUnit();
    v->SetValue(value);
    if (unit)
        v->SetUnitURI(unit);
    group->AddProperty(property);
    return property;
}

// Metres with a prefix, raised to the exponent: milli and 3 stand for cubic millimetres. An empty
// prefix sets none.
Unit* PoweredMetres(StructureBuilder& b, const char* prefix, int exponent)
{
    Unit* unit = b.doc->AddUnit();
    Metre* metre = unit->AddMetre();
    if (*prefix)
        metre->SetPrefix(String(prefix));
    metre->SetExponent(exponent);
    return unit;
}
} // namespace

TEST(PropertyGroups, MassPropertiesAsStoredWithTheCentreInTheNodesUnits)
{
    StructureBuilder b;
    ProductRevisionView* part = b.Part("Bolt", b.LengthUnit("milli"));
    PropertyGroup* group = part->GetPropertyGroup();
    Unit* kilograms = b.doc->AddUnit();
    kilograms->AddKilogram();
    Unit* grams = b.doc->AddUnit();
    grams->AddGeneralUnit()->SetName(String("grams"));
    AddValueProperty<MassProperty>(group, 0.25, kilograms);
    // Values are written as stored: 300 stays 300 although the node's mass unit is kilograms, and
    // a warning tells of the mismatch. The area below behaves likewise, staying 0.0092 and not
    // becoming 9200 square millimetres.
    AddValueProperty<MassProperty>(group, 300, grams, true);
    AddValueProperty<Volume>(group, 31000, PoweredMetres(b, "milli", 3));
    AddValueProperty<SurfaceArea>(group, 0.0092, PoweredMetres(b, "", 2));
    auto* centre = new CentreOfMass();
    // The centre is given no unit and is taken in metres, so the node in millimetres gets 0.01 *
    // 1000 = 10 for x.
    centre->SetValue(varnel_api::Vector(0.01, 0.02, 0.005));
    group->AddProperty(centre);
    AddValueProperty<MaterialThickness>(group, 2, PoweredMetres(b, "milli", 1));
    AddValueProperty<MaterialThickness>(group, 7, PoweredMetres(b, "milli", 1), true);
    auto* inertia = new Inertia();
    inertia->SetValues(varnel_api::Array<double>{1, 2, 3, 4, 5, 6});
    inertia->SetUnitURI(kilograms);
    group->AddProperty(inertia);
    auto* bare = new Inertia();
    // Three values are too few for an inertia. The missing unit alone would not leave it out, as
    // the test on the imported inertia shows.
    bare->SetValues(varnel_api::Array<double>{1, 2, 3});
    group->AddProperty(bare);

    WriterFixture f;
    RynkPart* node = RynkEntityFactory::createPart("Bolt");
    Result result = f.writer->ConvertPropertyGroups(part, node);
    EXPECT_TRUE(result.Ok());
    double value = 0, x = 0, y = 0, z = 0, inertiaValues[6] = {};
    int massUnits = 0;
    node->getMassUnits(massUnits);
    EXPECT_EQ(massUnits, 4);
    // Index 0 holds the computed value, index 1 the asserted one.
    ASSERT_TRUE(node->getMass(0, value));
    EXPECT_EQ(value, 0.25);
    ASSERT_TRUE(node->getMass(1, value));
    EXPECT_EQ(value, 300);
    ASSERT_TRUE(node->getVolume(0, value));
    EXPECT_EQ(value, 31000);
    ASSERT_TRUE(node->getSurfaceArea(0, value));
    EXPECT_EQ(value, 0.0092);
    ASSERT_TRUE(node->getCentreOfMass(0, x, y, z));
    // Scaling may round, so these are compared with a tolerance; the values above are copied and
    // compared exactly.
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, 20);
    EXPECT_DOUBLE_EQ(z, 5);
    ASSERT_TRUE(node->getMaterialThickness(0, value));
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(node->getMaterialThickness(1, value)) << "only computed thickness is exported";
    ASSERT_TRUE(node->getInertia(0, inertiaValues));
    // The export picks the stored values in the order first, fourth, sixth, second, third, fifth.
    // For an upper triangle stored by rows that is the diagonal first and then the three values
    // beside it.
    EXPECT_EQ(std::vector<double>(inertiaValues, inertiaValues + 6), (std::vector<double>{1, 4, 6, 2, 3, 5}));
    // The asserted grams and the area in square metres disagree with the node's units; the bare inertia is
    // left out.
    std::vector<std::string> warnings;
    for (const varnel_api::Error& e : result.Errors())
        warnings.push_back(e.text.ToUTF8());
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_NE(warnings[0].find("MassProperty"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("SurfaceArea"), std::string::npos) << warnings[1];
    EXPECT_NE(warnings[2].find("Inertia"), std::string::npos) << warnings[2];
    node->unref();

    // Without the toolkit's CAD properties nothing of it is written.
    RynkEnvironment::setOption(49, 0);
    RynkPart* plain = RynkEntityFactory::createPart("Bolt");
    EXPECT_TRUE(f.writer->ConvertPropertyGroups(part, plain).Ok());
    EXPECT_FALSE(plain->getMass(0, value));
    // The option is set for the whole process, so it is reset for the tests that follow.
    RynkEnvironment::reset();
    plain->unref();
}

// The import gives an inertia no unit when the node has no mass unit; the export still writes its values.
TEST(WriterPropertyGroups, AnImportedInertiaWithoutAUnitComesBack)
{
    RynkHierarchy* source =
        metadata_test::Make("part \"Q\" units=2\n  massprops computed volume=4 inertia=1,2,3,4,5,6\n");
    rynadapter::RYNReaderInternal reader(nullptr, nullptr);
    Document document;
    reader.Document = &document;
    auto* view = new ProductRevisionView(&document);
    Result read;
    ASSERT_TRUE(reader.ConvertMassProperties(read, source, view).Ok());
    ASSERT_NE(view->GetPropertyGroup(), nullptr);

    WriterFixture f;
    RynkPart* node = RynkEntityFactory::createPart("Q");
    EXPECT_TRUE(f.writer->ConvertPropertyGroups(view, node).Ok());
    double values[6] = {};
    ASSERT_TRUE(node->getInertia(0, values));
    // The export reorders the values, so for 1 to 6 to come back the import must have undone that
    // order first: stored as 1, 4, 5, 2, 6, 3 they are picked as 1, 2, 3, 4, 5, 6.
    EXPECT_EQ(std::vector<double>(values, values + 6), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    node->unref();
    source->unref();
    // The document was declared after the reader and is destroyed before it, so the reader must
    // let go of it here.
    reader.Document = nullptr;
}
