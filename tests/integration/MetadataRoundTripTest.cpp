// The metadata of a document exported from the command line and imported again, owner by owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

#include "support/HostTool.h"
#include "support/StructureBuilder.h"
#include "varnel/Xml.h"
#include "varnel60/Schema.h"

using namespace varnel60;
using varnel_api::Object;
using varnel_api::String;

namespace
{
using host_tool::TempDir;

std::string Number(double value)
{
    // Adding 0.0 turns a negative zero into a plain one, so that "-0" and "0" do not count as a
    // difference. Six digits hide the loss from single precision.
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", value + 0.0);
    return text;
}

std::string Numbers(const varnel_api::Array<double>& values)
{
    std::string out;
    for (std::size_t i = 0; i < values.Count(); ++i)
        out += (i ? "," : "") + Number(values[i]);
    return out;
}

std::string UnitText(Object* object)
{
    // A missing unit and an object that is not a unit both read as a dash, so the caller may pass
    // an unresolved reference.
    if (!object || !object->Is(varnelClassUnit))
        return "-";
    auto* unit = Unit::Cast(object);
    std::string out;
    // Factors are joined by an asterisk, and an exponent is written only if it is set and not 1. A
    // kilogram with a metre of exponent -3 gives kilograms*meters^-3.
    auto add = [&out](const std::string& name, UnitComponent* component)
    {
        out += (out.empty() ? "" : "*") + name;
        if (component->HasExponent() && component->GetExponent() != 1)
            out += "^" + std::to_string(component->GetExponent());
    };
    // The kinds are visited in a fixed order, so the text does not depend on how kilograms, metres
    // and general units are mixed in the document.
    for (Kilogram* k : unit->GetKilograms())
        add("kilograms", k);
    for (Metre* m : unit->GetMetres())
        add((m->GetPrefix() == eUnitPrefixTypeUnset ? std::string() : m->GetPrefix().ToString().ToUTF8()) +
                "meters",
            m);
    for (GeneralUnitComponent* g : unit->GetGeneralUnits())
        add(g->GetName().ToUTF8(), g);
    return out;
}

// Values with these titles become lines that start with "id ", without type or visibility.
// DropExtras recognises identifiers by that prefix.
const std::set<std::string> kIdentifiers = {"__PLM_BV_UID",      "__CAD_ITEM_UID",
                                            "__PLM_INST_TH_UID", "__CAD_INST_UID",
                                            "RYN_PROP_NAME",     "__PLM_CLONE_STABLE_INST_UID",
                                            "__PLM_SUBSET_CSID", "__PLM_MODELELEMENT_CSID"};

// The metadata of one owner, a line per value, sorted.
using Lines = std::set<std::string>;

void DescribeUserData(AttribOwner* owner, Lines& out)
{
    for (varnel60::Attribute* attribute : owner->GetAttributes())
    {
        if (!attribute->Is(varnelClassUserData))
            continue;
        auto* data = UserData::Cast(attribute);
        const bool hidden = data->GetType() == String("Hidden_Metadata");
        for (UserValue* value : data->GetUserValues())
        {
            const std::string title = value->GetTitle().ToUTF8();
            std::string text = value->GetValue().ToUTF8();
            if (kIdentifiers.count(title))
            {
                out.insert("id " + title + "=" + text);
                continue;
            }
            // Reals are parsed and printed again, so 0.50 and 0.5 give the same line.
            if (value->GetType() == eUserValueDataTypeReal)
                text = Number(std::strtod(text.c_str(), nullptr));
            // Long values are cut to 16 bytes and their length to keep a failure readable. Two
            // long values that differ only after the sixteenth byte and have equal lengths
            // therefore look the same.
            if (text.size() > 64)
                text = text.substr(0, 16) + "... (" + std::to_string(text.size()) + " bytes)";
            // The trailing " file" marks values of the RynFileName group, and DropExtras looks for
            // it.
            out.insert(std::string(hidden ? "hidden " : "user ") + title + "=" + text + " " +
                       value->GetType().ToString().ToUTF8() + (data->GetType() == String("RynFileName") ? " file" : ""));
        }
    }
}

// The object must not be null, and whatever is not a Colour is taken as a Material. Both give the
// same form of text, so a colour that returns as a material still compares equal.
std::string ColourText(Object* object)
{
    if (object->Is(varnelClassColour))
    {
        auto* colour = Colour::Cast(object);
        return "colour diffuse=" + Numbers(colour->GetDiffuse()) + " alpha=" + Number(colour->GetAlpha());
    }
    auto* material = Material::Cast(object);
    return "colour diffuse=" + Numbers(material->GetDiffuse()) + " alpha=" + Number(material->GetAlpha());
}

void DescribeProperties(PropertyGroup* group, Lines& out)
{
    if (!group)
        return;
    for (Property* property : group->GetProperties())
    {
        // Only an asserted value gets a mark, so all other determinations look alike in the
        // comparison.
        const std::string determination =
            property->GetDetermination() == ePropertyDeterminationEnumAsserted ? " asserted" : "";
        // A property without a value adds no line. With one, the line reads like "mass 2.5
        // kilograms asserted".
        auto withUnit = [&](const char* kind, ValueWithUnit* value)
        {
            if (value)
                out.insert(kind + (" " + Number(value->GetValue())) + " " + UnitText(value->ResolveUnitURI()) +
                           determination);
        };
        // Kinds of property not listed in this chain leave no line, so the comparison does not
        // cover them.
        if (property->Is(varnelClassColour))
            out.insert(ColourText(property));
        else if (property->Is(varnelClassDefaultSortOrder))
            out.insert("sort " + DefaultSortOrder::Cast(property)->GetOrder().ToString().ToUTF8() +
                       (DefaultSortOrder::Cast(property)->GetAscending() ? " ascending" : " descending"));
        else if (property->Is(varnelClassMassProperty))
            withUnit("mass", MassProperty::Cast(property)->GetValueWithUnit());
        else if (property->Is(varnelClassVolume))
            withUnit("volume", Volume::Cast(property)->GetValueWithUnit());
        else if (property->Is(varnelClassSurfaceArea))
            withUnit("area", SurfaceArea::Cast(property)->GetValueWithUnit());
        else if (property->Is(varnelClassCentreOfMass))
        {
            const varnel_api::Vector c = CentreOfMass::Cast(property)->GetValue();
            out.insert("centre " + Number(c[0]) + "," + Number(c[1]) + "," + Number(c[2]) + determination);
        }
    }
}

// Owners by name: a view by its name, an instance as "view/index" in its view's instance list.
using Owners = std::map<std::string, Lines>;

void DescribeView(ProductRevisionView* view, Owners& owners, std::map<Object*, std::string>& names)
{
    const std::string name = view->GetName().ToUTF8();
    // A part placed several times is described once. Its entry is made before its children are
    // visited, so a view that is reached again ends the recursion here.
    if (owners.count(name))
        return;
    // This reference stays valid while the recursion adds owners, because inserting into a
    // std::map does not move its elements. A container that does move them would break the later
    // uses.
    Lines& lines = owners[name];
    DescribeUserData(view, lines);
    DescribeProperties(view->GetPropertyGroup(), lines);
    // Colours may hang on the property group, on a property reference or on the material
    // reference. All end as the same kind of line, so the route taken does not matter.
    for (std::size_t i = 0; i < view->NumberOfPropertyURIs(); ++i)
        if (Object* target = view->ResolvePropertyURI(i))
            lines.insert(ColourText(target));
    if (Object* material = view->ResolveMaterialRef())
        lines.insert(ColourText(material));
    for (std::size_t i = 0; i < view->NumberOfInstanceRefs(); ++i)
    {
        Object* object = view->ResolveInstanceRef(i);
        if (!object || !object->IsSubClass(varnelClassInstance))
            continue;
        auto* instance = Instance::Cast(object);
        // The number is the position in the view's reference list, so the first child of Top is
        // "Top/0". A skipped reference still uses up its number.
        const std::string key = name + "/" + std::to_string(i);
        names[instance] = key;
        Lines& own = owners[key];
        DescribeUserData(instance, own);
        DescribeProperties(instance->GetPropertyGroup(), own);
        for (std::size_t p = 0; p < instance->NumberOfPropertyURIs(); ++p)
            if (Object* target = instance->ResolvePropertyURI(p))
                own.insert(ColourText(target));
        if (Object* part = instance->ResolvePartURI())
            if (part->IsSubClass(varnelClassProductRevisionView))
            {
                auto* partView = ProductRevisionView::Cast(part);
                // This line ties an instance to its part. DropExtras and AsStored find related
                // owners through it.
                own.insert("part " + partView->GetName().ToUTF8());
                DescribeView(partView, owners, names);
            }
    }
    // Occurrences come last because their paths use the names that the instance loop and its
    // recursion have filled in. A path through two levels reads like "Top/0,Sub/1".
    for (Occurrence* occurrence : view->GetOccurrences())
    {
        std::string path;
        for (std::size_t i = 0; i < occurrence->NumberOfInstanceURIs(); ++i)
            path += (i ? "," : "") + names[occurrence->ResolveInstanceURI(i)];
        // The lines are collected apart first, so that each can be given its occurrence and path
        // before it joins those of the view.
        Lines colours;
        DescribeProperties(occurrence->GetPropertyGroup(), colours);
        for (std::size_t i = 0; i < occurrence->NumberOfPropertyURIs(); ++i)
            if (Object* target = occurrence->ResolvePropertyURI(i))
                colours.insert(ColourText(target));
        for (const std::string& line : colours)
            lines.insert("occurrence " + path + " " + line);
    }
}

Owners Describe(const std::string& xml)
{
    varnel_api::Result read;
    std::unique_ptr<Object> document(varnel_api::XmlReader::ReadFile(xml, read));
    Owners owners;
    // A document that cannot be read gives no owners, which a comparison with expected text then
    // shows.
    if (!document || !document->Is(varnelClassDocument))
        return owners;
    // These names are keyed by pointers into the document, so they stay local. The result holds
    // only text and outlives the document.
    std::map<Object*, std::string> names;
    for (ProductDef* definition : Document::Cast(document.get())->GetProductDefs())
        for (InstanceGraph* graph : definition->GetInstanceGraphs())
            for (std::size_t i = 0; i < graph->NumberOfRootRefs(); ++i)
            {
                // The root instance itself gets no entry. The description starts at the part it
                // places.
                Object* root = graph->ResolveRootRef(i);
                Object* part = root && root->IsSubClass(varnelClassInstance)
                                   ? Instance::Cast(root)->ResolvePartURI()
                                   : nullptr;
                if (part && part->IsSubClass(varnelClassProductRevisionView))
                    DescribeView(ProductRevisionView::Cast(part), owners, names);
            }
    return owners;
}

// What an import adds that no export was given: the file header properties, the file name and the
// identifiers a part and the instances of its node share.
void DropExtras(Owners& back, const Owners& original)
{
    for (auto& [owner, lines] : back)
        for (auto it = lines.begin(); it != lines.end();)
        {
            const std::string& line = *it;
            // The text " file" is searched anywhere in a line, so metadata used in these tests
            // should not contain it in a title or value.
            bool extra = line.find(" file") != std::string::npos || line.rfind("user Ryn File ", 0) == 0 ||
                         line.rfind("user Translation Date/time=", 0) == 0;
            // An identifier is dropped only if a related owner had the same one originally: the
            // part that this instance places, or an instance that places this part. One that no
            // relative had stays and makes the comparison fail.
            if (line.rfind("id ", 0) == 0)
                for (const auto& [related, theirs] : original)
                    if (related != owner && theirs.count(line) &&
                        (lines.count("part " + related) || theirs.count("part " + owner)))
                        extra = true;
            it = extra ? lines.erase(it) : std::next(it);
        }
}

// The first placement of a part is the part's own node in the file, which carries the part's colour: the
// placement's own colour comes back as that of the occurrence on its path.
Owners AsStored(Owners owners)
{
    // A part goes into this set at its first placement in key order. Later placements fail the
    // insert and keep their own colours.
    std::set<std::string> placed;
    for (auto& [owner, lines] : owners)
    {
        const std::size_t slash = owner.find('/');
        auto part = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& line) { return line.rfind("part ", 0) == 0; });
        if (slash == std::string::npos || part == lines.end() || !placed.insert(*part).second)
            continue;
        for (auto it = lines.begin(); it != lines.end();)
            if (it->rfind("colour ", 0) == 0)
            {
                // A colour of "Top/0" moves to Top as "occurrence Top/0 colour ...", the form
                // DescribeView gives to occurrences. The copy has to be made before the erase,
                // which destroys the line.
                owners[owner.substr(0, slash)].insert("occurrence " + owner + " " + *it);
                it = lines.erase(it);
            }
            else
                ++it;
    }
    return owners;
}

std::string Text(const Owners& owners)
{
    // Joining everything into one string makes a mismatch show as a readable difference. An owner
    // without lines vanishes from it, so its absence is not noticed.
    std::string out;
    for (const auto& [owner, lines] : owners)
        for (const std::string& line : lines)
            out += owner + ": " + line + "\n";
    return out;
}
} // namespace

TEST(MetadataRoundTrip, TheExampleComesBackOwnerByOwner)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string example = std::string(RYN_SOURCE_DIR) + "/examples/metadata.xml";
    const std::string ryn = dir.path + "/metadata.ryn", back = dir.path + "/back.xml";
    const host_tool::Outcome exported = host_tool::Host("export '" + example + "' '" + ryn + "'");
    ASSERT_EQ(exported.status, 0) << exported.output;
    EXPECT_EQ(exported.output, "");
    const host_tool::Outcome imported = host_tool::Host("import '" + ryn + "' '" + back + "'");
    ASSERT_EQ(imported.status, 0) << imported.output;
    EXPECT_EQ(imported.output, "");
    // Each side is adjusted for what the format does: the original is rearranged as the file
    // stores it, and the returned one loses what the import adds.
    const Owners original = Describe(example);
    Owners returned = Describe(back);
    DropExtras(returned, original);
    EXPECT_EQ(Text(returned), Text(AsStored(original)));
}

TEST(MetadataRoundTrip, BadInputIsReportedAndWhatFitsComesBack)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    structure_test::StructureBuilder b;
    ProductRevisionView* top = b.Part("Top");
    ProductRevisionView* part = b.Part("Plate");
    b.Place(top, part, 0, 0, 0);
    b.Root(top);
    auto* data = new UserData();
    data->SetName(String("Info"));
    part->AddAttribute(data);
    const std::string big(3 * 1024 * 1024, 'x');
    // Each value tests one case: a type that is not carried over, text in a number field, a real
    // beyond the range of double, a repeated title and a value of 3 MB.
    const struct
    {
        const char* title;
        std::string value;
        eUserValueDataType type;
    } values[] = {{"Flag", "true", eUserValueDataTypeBoolean}, {"Count", "lots", eUserValueDataTypeInt},
                  {"Weight", "1e999", eUserValueDataTypeReal}, {"Note", "first", eUserValueDataTypeString},
                  {"Note", "second", eUserValueDataTypeString}, {"Big", big, eUserValueDataTypeString}};
    for (const auto& v : values)
    {
        UserValue* value = data->AddUserValue();
        value->SetTitle(String(v.title));
        value->SetValue(String(v.value));
        value->SetType(v.type);
    }
    auto* colour = new Colour();
    // The red component of 1.5 is above the usual range and is expected back as 1.
    colour->SetDiffuse(varnel_api::Array<double>{1.5, 0, 0});
    colour->SetAlpha(1);
    part->AddPropertyGroup()->AddProperty(colour);
    const std::string xml = dir.path + "/bad.xml", ryn = dir.path + "/bad.ryn", back = dir.path + "/back.xml";
    ASSERT_TRUE(varnel_api::XmlWriter::WriteFile(*b.doc, xml).Ok());

    const host_tool::Outcome exported = host_tool::Host("export '" + xml + "' '" + ryn + "'");
    // Values that do not fit cause warnings only, so the export still has to succeed and write the
    // rest.
    ASSERT_EQ(exported.status, 0) << exported.output;
    for (const char* warning : {"'Flag' of type Boolean", "'Count' is no number", "'Weight' is no number",
                                "'Note' is repeated"})
        EXPECT_NE(exported.output.find(warning), std::string::npos) << warning << "\n" << exported.output;
    const host_tool::Outcome imported = host_tool::Host("import '" + ryn + "' '" + back + "'");
    ASSERT_EQ(imported.status, 0) << imported.output;
    EXPECT_NE(imported.output.find("Note"), std::string::npos) << imported.output;
    EXPECT_NE(imported.output.find("diffuse"), std::string::npos) << imported.output;

    Owners returned = Describe(back);
    // With no original to compare against, only the file name and header lines are dropped. An
    // identifier made up by the import would remain and fail the test.
    DropExtras(returned, Owners());
    // Flag is gone, and of the two notes only the first remains. Count and Weight keep their text
    // but return as strings. The long value still has all its 3 * 1024 * 1024 = 3145728 bytes. Top
    // has no metadata and so no line of its own.
    EXPECT_EQ(Text(returned), "Plate: colour diffuse=1,0,0 alpha=1\n"
                              "Plate: user Big=xxxxxxxxxxxxxxxx... (3145728 bytes) string\n"
                              "Plate: user Count=lots string\n"
                              "Plate: user Note=first string\n"
                              "Plate: user Weight=1e999 string\n"
                              "Top/0: part Plate\n");
}
