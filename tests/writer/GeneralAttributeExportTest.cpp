/*
 * Follows general attributes out through RYNWriter and back in through RYNReaderInternal. The
 * first test checks the text made from a unit's components, the second the number codes for
 * measures and data types in both directions. The last one builds attributes in a varnel60
 * document, puts them on entities of a part, writes that part to a temporary directory, reads it
 * again and imports it into a second document. The helper Attributes flattens what arrives into
 * one line of text per attribute, so a whole attribute is compared in one go.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "WriterSupport.h"
#include "reader/NodeMetadata.h"
#include "reader/RYNReaderInternal.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkPMIKinds.h"

using namespace varnel60;
using rynadapter::RYNWriter;
using varnel_api::String;
using writer_test::WriterFixture;

namespace
{
// A unit component to build. The name is used for the general kind alone, so the metre and
// kilogram rows leave it empty.
struct Component
{
    const char* kind; // "general", "metre" or "kilogram"
    const char* name;
    int exponent; // 1000 for none
    eUnitPrefixType prefix;
};

// Builds a unit in a throwaway document and returns the text the writer makes of it. The
// components are added in the order given, because that order decides the text.
std::string UnitText(std::vector<Component> components)
{
    Document document;
    Unit* unit = document.AddUnit();
    for (const Component& c : components)
    {
        // The casts give the branches of the conditional one common type, since each Add call
        // returns its own component class.
        UnitComponent* made = std::string(c.kind) == "metre"      ? static_cast<UnitComponent*>(unit->AddMetre())
                              : std::string(c.kind) == "kilogram" ? static_cast<UnitComponent*>(unit->AddKilogram())
                                                                  : unit->AddGeneralUnit();
        if (auto* general = GeneralUnitComponent::Cast(made))
            general->SetName(String(c.name));
        // 1000 leaves the exponent unset, which is a different input from an explicit 1; the cases
        // cover both, and neither puts a "^1" in the text.
        if (c.exponent != 1000)
            made->SetExponent(c.exponent);
        if (!c.prefix.IsUnset())
            made->SetPrefix(c.prefix);
    }
    String out;
    RYNWriter::ConvertGeneralAttributeUnit(unit, out);
    return out.ToUTF8();
}

// "name value category unit measure type editable [items]" of each general attribute of the owner.
std::vector<std::string> Attributes(varnel_api::Object* owner)
{
    std::vector<std::string> out;
    for (varnel_api::Object* element : owner->GetElements())
        if (auto* a = GeneralAttribute::Cast(element))
        {
            // An attribute without a unit resolves to none and keeps the "-" set below.
            auto* unit = Unit::Cast(a->ResolveUnitURI());
            std::string unitText = "-";
            // Metres are looked at first and shown with their prefix. Otherwise the name of the
            // first general unit is the whole text: the import gives the density unit back as one
            // component named "kg/m^3", not as the two it was built from.
            if (unit && unit->NumberOfMetres())
                unitText = (unit->GetMetre(0)->HasPrefix() ? unit->GetMetre(0)->GetPrefix().ToString().ToUTF8()
                                                           : std::string()) +
                           "metre";
            else if (unit)
                unitText = unit->GetGeneralUnit(0)->GetName().ToUTF8();
            std::string text = a->GetName().ToUTF8() + " " + a->GetValue().ToUTF8() + " " +
                               a->GetCategory().ToUTF8() + " " + unitText + " " +
                               (a->HasDimensionality() ? a->GetDimensionality().ToString().ToUTF8() : "-") + " " +
                               a->GetType().ToString().ToUTF8() + " " + std::to_string(a->GetEditable());
            // The bracketed part appears just for attributes with a value list and starts with the
            // list's own type, as in "[real a b]".
            if (UserList* list = a->GetValueList())
            {
                text += " [" + list->GetType().ToString().ToUTF8();
                for (UserListElement* item : list->GetItems())
                    text += " " + item->GetValue().ToUTF8();
                text += "]";
            }
            out.push_back(text);
        }
    return out;
}
} // namespace

// Components with a negative exponent go behind the slash with the sign dropped, wherever they
// stand: s^-2 followed by m gives "m/s^2". With nothing above the slash the text starts with it,
// as in "/s". Metre and kilogram components come out in the plural, with the prefix in front and
// the exponent after: kilo and 2 give "kilometers^2".
TEST(GeneralAttributeExport, UnitTexts)
{
    const eUnitPrefixType none;
    struct Case
    {
        std::vector<Component> components;
        const char* expected;
    } cases[] = {
        {{{"general", "kg", 1, none}, {"general", "m", -3, none}}, "kg/m^3"},
        {{{"general", "s", -2, none}, {"general", "m", 1, none}}, "m/s^2"},
        {{{"general", "newton", 1, none}, {"general", "meter", 1, none}}, "newtonmeter"},
        {{{"general", "s", -1, none}}, "/s"},
        {{{"general", "m", 2, none}}, "m^2"},
        {{{"general", "inch", 1000, none}}, "inch"},
        {{{"metre", "", 1000, eUnitPrefixTypeMilli}}, "millimeters"},
        {{{"metre", "", 2, eUnitPrefixTypeKilo}}, "kilometers^2"},
        {{{"kilogram", "", 1000, none}}, "kilograms"},
        // A general component before a unit component is lower-cased with it, one after keeps its case.
        {{{"general", "Newton", 1, none}, {"metre", "", 1000, none}, {"general", "Second", -1, none}},
         "newtonmeters/Second"},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnitText(c.components), c.expected);
}

// Each measure is turned into its code and back, so the writer's table and the reader's cannot
// drift apart unnoticed. The unset measure has the code -1 and survives the way back.
TEST(GeneralAttributeExport, CodesAgreeWithTheImportsTables)
{
    struct Case
    {
        eMeasureEnum measure;
        int code;
    } measures[] = {{eMeasureEnumLength, 0},
                    {eMeasureEnumMass, 3},
                    {eMeasureEnumAngle, 7},
                    {eMeasureEnumTemperature, 18},
                    {eMeasureEnumMagneticFluxDensity, 83},
                    {eMeasureEnumUnset, -1}};
    for (const Case& c : measures)
    {
        // 99 is none of the expected codes, so a conversion that leaves its output untouched fails
        // the check.
        int code = 99;
        rynadapter::ToRynkMeasureEnum(c.measure, code);
        EXPECT_EQ(code, c.code) << c.measure.GetName().ToUTF8();
        eMeasureEnum back;
        rynadapter::ToMeasureEnum(code, back);
        EXPECT_EQ(back, c.measure);
    }
    // Types 0 to 11 keep their number both ways. The value -1 is written as 6 and so comes back as
    // a string type, not as unset.
    for (int value = -1; value < 12; ++value)
    {
        int code = 99;
        rynadapter::ToRynkDataType(eUserValueDataType(value), code);
        EXPECT_EQ(code, value < 0 ? 6 : value);
        eUserValueDataType back;
        rynadapter::ToUserValueDataType(code, back);
        EXPECT_EQ(back, value < 0 ? eUserValueDataTypeString : eUserValueDataType(value));
    }
}

// Takes four attributes through the whole way: writer, file on disk, reader, second document. Any
// value lost or changed on the way shows up as a difference in the text lines.
TEST(GeneralAttributeExport, AttributesSurviveAFileAndTheImport)
{
    WriterFixture fixture;
    Document document;
    Unit* millimetres = document.AddUnit();
    millimetres->AddMetre()->SetPrefix(eUnitPrefixTypeMilli);
    Unit* density = document.AddUnit();
    density->AddGeneralUnit()->SetName(String("kg"));
    GeneralUnitComponent* perVolume = density->AddGeneralUnit();
    perVolume->SetName(String("m"));
    perVolume->SetExponent(-3);
    Annotation3D owner(&document);
    auto attribute = [&](const char* name, Unit* unit, const eMeasureEnum& measure, const eUserValueDataType& type,
                         std::vector<const char*> items, const eUserValueDataType& listType)
    {
        auto* a = new GeneralAttribute(&owner);
        if (*name)
            a->SetName(String(name));
        a->SetValue(String("v1"));
        a->SetCategory(String("Cat"));
        if (unit)
            a->SetUnitURI(unit);
        a->SetDimensionality(measure);
        a->SetType(type);
        a->SetEditable(1);
        // Without items no list is made at all, and the list type passed in goes unused, as for
        // "Width" and "Density".
        if (!items.empty())
        {
            UserList* list = a->AddValueList();
            list->SetType(listType);
            for (const char* item : items)
                list->AddItem()->SetValue(String(item));
        }
        return a;
    };
    // The fourth attribute has no name, and the lines expected after the import hold just the
    // three named ones.
    GeneralAttribute* attributes[] = {
        attribute("Width", millimetres, eMeasureEnumLength, eUserValueDataTypeReal, {}, eUserValueDataTypeString),
        attribute("Density", density, eMeasureEnumMassDensity, eUserValueDataTypeReal, {}, eUserValueDataTypeString),
        attribute("Choice", nullptr, eMeasureEnumUnset, eUserValueDataTypeList, {"a", "b"}, eUserValueDataTypeReal),
        attribute("", nullptr, eMeasureEnumUnset, eUserValueDataTypeString, {"lost"}, eUserValueDataTypeString),
    };

    // Onto an annotation, a reference geometry and a feature of a part; a design group takes none.
    RynkPart* part = RynkEntityFactory::createPart("P");
    // The design group has to stay last, because the final loop expects attributes on the entities
    // at positions 0 to 2 and none at position 3.
    RynkAttrib* entities[] = {rynkMakeBareKind(1), rynkMakeBareKind(2), rynkMakeBareKind(6), rynkMakeBareKind(4)};
    for (RynkAttrib* entity : entities)
    {
        // The caller's index may name another attribute: the values go to the one just added.
        for (GeneralAttribute* a : attributes)
            fixture.writer->ConvertGeneralAttribute(0, a, entity);
        part->addAttrib(entity);
        // Gives up the reference held since creation; from here on the part keeps the entity.
        entity->unref();
    }
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/rynattrXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    std::string error;
    ASSERT_TRUE(RynkFile::write(part, dir, "p.ryn", RynkFile::WriteOptions(), error)) << error;
    part->unref();
    RynkHierarchy* read = RynkFile::read(dir + "/p.ryn", error);
    // Cleans up before the result of the read is checked, so that a failed read leaves nothing in
    // /tmp. The file goes first because rmdir takes an empty directory only.
    std::remove((dir + "/p.ryn").c_str());
    rmdir(dir.c_str());
    ASSERT_NE(read, nullptr) << error;

    rynadapter::RYNReaderInternal reader(nullptr, nullptr);
    Document imported;
    reader.Document = &imported;
    const std::vector<std::string> expected = {
        "Width v1 Cat millimetre length real 1",
        "Density v1 Cat kg/m^3 massDensity real 1",
        "Choice v1 Cat - - list 1 [real a b]",
    };
    int count = 0;
    read->numAttribs(count);
    ASSERT_EQ(count, 4);
    for (int i = 0; i < count; ++i)
    {
        RynkAttrib* entity = nullptr;
        read->getAttrib(i, entity);
        Annotation3D back(&imported);
        // Asks for indexes 0 to 2, one for each named attribute, also on the design group, where
        // they must yield nothing.
        for (int index = 0; index < 3; ++index)
            reader.ConvertGeneralAttribute(entity, index, &back);
        EXPECT_EQ(Attributes(&back), i < 3 ? expected : std::vector<std::string>{}) << i;
    }
    // The reader was declared before the imported document and is destroyed after it, so its
    // pointer is cleared while the document still exists.
    reader.Document = nullptr;
    read->unref();
}
