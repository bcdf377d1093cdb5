/*
 * Checks the text of the location references the reader writes, which of two families of forms a
 * node gets, and the names given to reference type numbers. The first test compares each form with
 * a literal, then splits some of them again with the reader's own step parser, so that writing and
 * parsing are held to the same escape rule. The last test asks two readers about the same table of
 * nodes, one with default options and one with B-rep conversion set.
 */
#include <gtest/gtest.h>

#include "config/OptionSchema.h"
#include "plugin/LocationResolver.h"
#include "pmi_reader/LocationForms.h"
#include "reader/RYNReaderInternal.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"

using namespace rynadapter;
using varnel_api::String;
namespace forms = rynadapter::location_forms;

namespace
{
// The attribute values of the steps, decoded as a reader of the text decodes them.
std::vector<std::string> Values(const String& text)
{
    // The prefix has 8 characters and the closing parenthesis 1, hence the start at 8 and the
    // length less 9. The text must have both, so a form such as "#id42" cannot be passed here.
    varnel_api::Result out;
    varnel_api::Array<String> steps;
    String inner = text.Substring(8, text.Length() - 9); // inside "#VARNEL(" and ")"
    SplitLocationSteps(out, inner, steps);
    std::vector<std::string> values;
    for (const String& step : steps)
    {
        String name, attribute, value;
        ParseLocationStep(out, step, name, attribute, value);
        // A step without an attribute, such as RYN-doc, adds nothing, so the list holds just the
        // values between the quotes.
        if (!attribute.IsEmpty())
            values.push_back(value.ToUTF8());
    }
    return values;
}
} // namespace

TEST(LocationForms, EveryFormOfTheImportWithNamesThatNeedEscapes)
{
    // Holds the characters that delimit a step (quote, slash, brackets, equals) and the percent
    // sign. The percent sign needs its own escape, %25, because a raw one would read as the start
    // of an escape when decoded.
    const String odd("O'Brien/[x]=50%");
    const String part = forms::PartStep(odd);
    struct Case
    {
        const char* what;
        String text;
        const char* expected;
    } cases[] = {
        {"part step", part, "part[@name='O%27Brien%2F%5Bx%5D%3D50%25']"},
        {"plain target", forms::RynTarget(forms::PartStep(String("P")), String("face"), 12),
         "#VARNEL(RYN-doc/part[@name='P']/face[@ID='12'])"},
        {"plain target without part", forms::RynTarget(String(), String("edge"), -3),
         "#VARNEL(RYN-doc/edge[@ID='-3'])"},
        {"DOV face", forms::DOVTarget(forms::PartStep(String("P")), String("face"), 4),
         "#VARNEL(DOV-doc/part[@name='P']/face[@DOV_ENTITY_ID='4'])"},
        {"DOV body", forms::DOVTarget(String(), String("body"), 1), "#VARNEL(DOV-doc/body[@DOV_BODY_ID='1'])"},
        {"DOV wire", forms::DOVTarget(forms::PartStep(String("P")), String("wire"), 7),
         "#VARNEL(RYN-doc/part[@name='P']/type[@name='wire']/DOV-doc/edge[@DOV_ENTITY_ID='7'])"},
        {"part", forms::PartTarget(forms::PartStep(String("P"))), "#VARNEL(RYN-doc/part[@name='P']/type[@name='RYN'])"},
        {"part without name", forms::PartTarget(String()), "#VARNEL(RYN-doc/type[@name='RYN'])"},
        {"construction", forms::ConstructionTarget(forms::PartStep(String("P")), String("vertex"), 2, false),
         "#VARNEL(RYN-doc/part[@name='P']/vertex[@ID='2'])"},
        {"construction without part", forms::ConstructionTarget(String(), String("face"), 2, false),
         "#VARNEL(RYN-doc//face[@ID='2'])"},
        {"construction DOV wire", forms::ConstructionTarget(forms::PartStep(String("P")), String("wire"), 3, true),
         "#VARNEL(RYN-doc/part[@name='P']/DOV-doc/edge[@DOV_ENTITY_ID='3'])"},
        {"construction DOV body", forms::ConstructionTarget(forms::PartStep(String("P")), String("body"), 3, true),
         "#VARNEL(RYN-doc/part[@name='P']/DOV-doc/body[@DOV_BODY_ID='3'])"},
        {"external entity", forms::NGIDTarget(String("id5"), String("Note"), 9),
         "#VARNEL(VARNEL-doc/id=id5/NGID-doc/RYN-doc/Note[@ID='9'])"},
        {"external document", forms::NGIDDocument(String("id5")), "#VARNEL(VARNEL-doc/id=id5/NGID-doc)"},
        {"same document", forms::SameDocument(String("id42")), "#id42"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.text.ToUTF8(), c.expected);
    }

    // Reserved characters in a name are decoded back, and no step is added or lost.
    const String face = forms::RynTarget(part, String("face"), 12);
    // Two values prove that the slash and brackets inside the name did not split or end a step.
    // Left raw, "O'Brien/[x]" would be cut at the slash.
    EXPECT_EQ(Values(face), (std::vector<std::string>{odd.ToUTF8(), "12"}));
    const String wire = forms::DOVTarget(part, String("wire"), 7);
    // The wire form has an extra type step between the part and the edge, so its name "wire" shows
    // up as a value of its own.
    EXPECT_EQ(Values(wire), (std::vector<std::string>{odd.ToUTF8(), "wire", "7"}));
    String representation;
    // Here the file name goes before the "#", and the last two arguments become the lod and index
    // steps, 1 and 0 in this call.
    RYNReader::MakeRepresentationLocationRef(representation, String("POLY"), String("f.ryn"), odd, 1, 0);
    EXPECT_EQ(representation.ToUTF8(),
              "f.ryn#VARNEL(RYN/type[@name='POLY']/part[@name='O%27Brien%2F%5Bx%5D%3D50%25']/lod[@index='1']/"
              "index[@index='0'])");
}

TEST(LocationForms, ReferenceTypeNames)
{
    EXPECT_EQ(RYNReader::ReferenceTypeName(99).ToUTF8(), "PMI");
    EXPECT_EQ(RYNReader::ReferenceTypeName(55).ToUTF8(), "Part");
    EXPECT_EQ(RYNReader::ReferenceTypeName(19).ToUTF8(), "CoordinateSystem");
    // A number without a name is kept in the text, so 100 can still be told from other unknown
    // types.
    EXPECT_EQ(RYNReader::ReferenceTypeName(100).ToUTF8(), "UnknownType(100)");
}

TEST(LocationForms, WhichNodesTakeTheDOVForms)
{
    // The factory has to be running before the first entity is created, and is shut down at the
    // end after the nodes are released.
    RynkEntityFactory::init(0, 0, nullptr);
    varnel_api::Configuration config;
    ConfigOptionList options;
    // Nothing has been set in the configuration yet, so this list carries the defaults.
    BuildConfigOptions(options, &config);
    RYNReaderInternal reader(&options, nullptr);
    auto property = [](RynkHierarchy* node, const char* key, const char* value)
    {
        RynkProperty* made = RynkEntityFactory::createProperty(RynkString(key), RynkString(value), 0, 0);
        node->addProperty(made);
        // The node holds the property from here on, so the reference that came with its creation
        // is given back.
        made->unref();
    };
    RynkPart* marked = RynkEntityFactory::createPart(RynkString("Marked"), 0, 1);
    property(marked, "RYN_PROP_ORIGINATING_BREPTYPE", "DOVBrep");
    RynkPart* other = RynkEntityFactory::createPart(RynkString("Other"), 0, 2);
    property(other, "RYN_PROP_ORIGINATING_BREPTYPE", "RynkBrep");
    RynkPart* scoped = RynkEntityFactory::createPart(RynkString("Scoped"), 0, 3);
    // The same value as on the marked part, but under a key with a leading "::", which does not
    // count as a match.
    property(scoped, "::RYN_PROP_ORIGINATING_BREPTYPE", "DOVBrep");
    RynkPart* bare = RynkEntityFactory::createPart(RynkString("Bare"), 0, 4);
    RynkAssembly* ofMarked = RynkEntityFactory::createAssembly(RynkString("OfMarked"), 0, 5);
    ofMarked->addChild(marked);
    RynkAssembly* mixed = RynkEntityFactory::createAssembly(RynkString("Mixed"), 0, 6);
    mixed->addChild(other);
    RynkAssembly* empty = RynkEntityFactory::createAssembly(RynkString("Empty"), 0, 7);
    RynkAssembly* ofAssemblies = RynkEntityFactory::createAssembly(RynkString("OfAssemblies"), 0, 8);
    ofAssemblies->addChild(empty);
    // The nodes are kept by pointer because both readers below are asked about the same ones.
    struct Case
    {
        const char* what;
        RynkHierarchy* node;
        const char* kind;
        bool dov;
    } cases[] = {
        {"marked part", marked, "face", true},
        {"a wire never by the property", marked, "wire", false},
        {"other B-rep type", other, "face", false},
        {"scoped key only", scoped, "face", false},
        {"part without property or kernel B-rep", bare, "face", false},
        {"assembly of a marked part", ofMarked, "edge", true},
        {"assembly of an unmarked part", mixed, "edge", false},
        {"assembly without children", empty, "face", false},
        {"assembly of assemblies", ofAssemblies, "face", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(reader.UsesDOVLocation(c.node, String(c.kind)), c.dov);
    }
    config.Set(String("adapters/RYN/import/ConvertRepresentations"), String("BREP"));
    ConfigOptionList converting;
    // The options are built from the configuration, so a new list and a new reader follow the
    // changed setting.
    BuildConfigOptions(converting, &config);
    RYNReaderInternal brep(&converting, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // This includes the rows that expect false above, such as the wire and the assembly
        // without children.
        EXPECT_TRUE(brep.UsesDOVLocation(c.node, String(c.kind))) << "every node when B-reps are converted";
    }
    // The marked part stands in two rows, for "face" and for "wire". Skipping the wire row
    // releases it once, like the other nodes. The std::string makes this a comparison of text, not
    // of pointers.
    for (const Case& c : cases)
        if (c.kind != std::string("wire"))
            c.node->unref();
    RynkEntityFactory::fini();
}
