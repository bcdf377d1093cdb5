/*
 * Checks which nodes of an export get a file of their own and how file and node names are built.
 * Most tests set options through a WriterFixture, hand the writer a toolkit node or a view made by
 * StructureBuilder, and compare the answer with a table. The last test runs a whole export and
 * reads the file name back from the resulting hierarchy. Names already given out are remembered by
 * the writer, so the calls within one file name case depend on their order, and each case starts
 * with a new writer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WriterSupport.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "support/StructureBuilder.h"

using namespace varnel60;
using rynadapter::RYNWriter;
using structure_test::StructureBuilder;
using varnel_api::String;
using writer_test::WriterFixture;

namespace
{
using Settings = std::initializer_list<std::pair<const char*, const char*>>;

// Each call adds a separate UserData, even when the data name repeats. Two calls with "PLM"
// therefore give the owner two attributes of that name with one value each.
void AddUserValue(AttribOwner* owner, const char* data, const char* title, const char* value)
{
    auto* userData = new UserData();
    userData->SetName(String(data));
    UserValue* v = userData->AddUserValue();
    v->SetTitle(String(title));
    v->SetValue(String(value));
    owner->AddAttribute(userData);
}

// The key is given without the "::" that a later lookup uses. The local reference is released once
// the property has been added to the node.
void Mark(RynkHierarchy* node, const char* key)
{
    RynkProperty* p = RynkEntityFactory::createProperty(RynkString(key), RynkString("1"), 1, 1);
    node->addProperty(p);
    p->unref();
}

// Only the return value counts; the attribute found is not used. The key must include the trailing
// "::".
bool Carries(RynkHierarchy* node, const char* key)
{
    RynkAttrib* found = nullptr;
    return node->getAttribByName(RynkString(key), found) != 0;
}

std::string Utf8(const String& s)
{
    return s.ToUTF8();
}
} // namespace

// The table fixes these rules: MONOLITHIC gives no own files, PER_ASSEMBLY gives them to
// assemblies, PER_PART to parts and to assemblies marked F, PER_NODE to both kinds, and
// USE_FILE_ATTR only to nodes marked R. F survives in two cases: the forced assembly under
// PER_PART and the part marked FR under USE_FILE_ATTR. The kept column means nothing in rows
// without F, where it is not checked.
TEST(FilesAndNames, WhichNodesGetFilesOfTheirOwnByFormatAndMarks)
{
    // Marks: F = "ForceFileCreation::", R = "RynFileName::"; "kept" says whether F is still there.
    struct Case
    {
        const char* format;
        const char* kind;
        const char* marks;
        bool own;
        bool kept;
    } cases[] = {
        {"MONOLITHIC", "part", "F", false, false},     {"MONOLITHIC", "assembly", "", false, false},
        {"PER_ASSEMBLY", "assembly", "F", true, false}, {"PER_ASSEMBLY", "part", "F", false, false},
        {"PER_PART", "part", "", true, false},         {"PER_PART", "assembly", "", false, false},
        {"PER_PART", "assembly", "F", true, true},     {"PER_NODE", "part", "F", true, false},
        {"PER_NODE", "assembly", "", true, false},     {"USE_FILE_ATTR", "part", "FR", true, true},
        {"USE_FILE_ATTR", "assembly", "F", false, false}, {"USE_FILE_ATTR", "part", "", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.format) + " " + c.kind + " " + c.marks);
        WriterFixture f({{"adapters/RYN/export/FileFormat", c.format}});
        // The cast gives both branches of the conditional the same base pointer type.
        RynkHierarchy* node = std::string(c.kind) == "part"
                                  ? static_cast<RynkHierarchy*>(RynkEntityFactory::createPart("n"))
                                  : RynkEntityFactory::createAssembly("n");
        if (std::string(c.marks).find('F') != std::string::npos)
            Mark(node, "ForceFileCreation");
        if (std::string(c.marks).find('R') != std::string::npos)
            Mark(node, "RynFileName");
        // This call has to come before the check of the mark, because deciding about the file is
        // also what removes F from the node.
        EXPECT_EQ(f.writer->NodeGetsOwnFile(node), c.own);
        if (std::string(c.marks).find('F') != std::string::npos)
        {
            EXPECT_EQ(Carries(node, "ForceFileCreation::"), c.kept);
        }
        node->unref();
    }
    WriterFixture f;
    EXPECT_FALSE(f.writer->NodeGetsOwnFile(nullptr));
}

// Numbering ignores letter case and also avoids names it made itself. For A, A, A_1, a_1 the third
// finds A_1 taken and becomes A_1_1; the fourth finds both taken and becomes a_1_2. With
// IF_REQUIRED, "a b" is first cleansed to a_b; the second use adds the suffix, giving a_b_prt, and
// the third must add a number as well. In the user data case the quoted 'pre' is literal text, so
// Wheel gives pre42 and Axle, which has no PLM data, gives just pre.
TEST(FilesAndNames, FileNamesByMethodSuffixCleansingAndNumbering)
{
    // Each case names the nodes of one export in turn; the part view "Wheel" (a leaf) or the assembly
    // view "Axle" is the object, by the first letter of each entry (p or a), the rest the node's name.
    struct Case
    {
        const char* name;
        Settings settings;
        std::vector<const char*> nodes;
        std::vector<const char*> expected;
    } cases[] = {
        {"defaults number repeats across letter case",
         {},
         {"pWheel", "pWHEEL", "pwheel"},
         {"Wheel.ryn", "WHEEL_1.ryn", "wheel_2.ryn"}},
        {"no numbers", {{"adapters/RYN/export/Filenaming/AppendInteger", "FALSE"}},
         {"pWheel", "pWHEEL", "pWheel"},
         {"Wheel.ryn", "WHEEL.ryn", "Wheel.ryn"}},
        {"a numbered name never repeats one made", {}, {"pA", "pA", "pA_1", "pa_1"},
         {"A.ryn", "A_1.ryn", "A_1_1.ryn", "a_1_2.ryn"}},
        {"cleansing with the built-in set",
         {{"adapters/RYN/RynTk/exporter/CleanseFilenames", "ON"}},
         {"pa/b:c.d e_f9\xC2\xB1"},
         {"a_b_c_d_e_f9_.ryn"}},
        {"cleansing with a set of its own",
         {{"adapters/RYN/RynTk/exporter/CleanseFilenames", "ON"},
          {"adapters/RYN/export/FilenameSanitizeSet", "x"}},
         {"pax.b"},
         {"a_.b.ryn"}},
        {"separators and controls go whatever the option", {}, {"p../..\\x\x01y\x7F"},
         {".._.._x_y_.ryn"}},
        {"part suffix always, assembly suffix empty by default",
         {{"adapters/RYN/export/Filenaming/AppendType", "ALWAYS"},
          {"adapters/RYN/export/Filenaming/CADExtensionPart", "prt"}},
         {"pWheel", "aAxle"},
         {"Wheel_prt.ryn", "Axle.ryn"}},
        {"assembly suffix, not with PART_ONLY",
         {{"adapters/RYN/export/Filenaming/AppendType", "PART_ONLY"},
          {"adapters/RYN/export/Filenaming/CADExtensionAssembly", "asm"}},
         {"aAxle"},
         {"Axle.ryn"}},
        {"assembly suffix with ALWAYS",
         {{"adapters/RYN/export/Filenaming/AppendType", "ALWAYS"},
          {"adapters/RYN/export/Filenaming/CADExtensionAssembly", "asm"}},
         {"aAxle"},
         {"Axle_asm.ryn"}},
        {"IF_REQUIRED only from the second use, keyed after cleansing",
         {{"adapters/RYN/export/Filenaming/AppendType", "IF_REQUIRED"},
          {"adapters/RYN/export/Filenaming/CADExtensionPart", "prt"},
          {"adapters/RYN/RynTk/exporter/CleanseFilenames", "ON"}},
         {"pa b", "pa b", "pa_b"},
         {"a_b.ryn", "a_b_prt.ryn", "a_b_prt_1.ryn"}},
        {"object names", {{"adapters/RYN/export/Filenaming/Method", "USE_NAME"}}, {"pnode", "anode"},
         {"Wheel.ryn", "Axle.ryn"}},
        {"attributes", {{"adapters/RYN/export/Filenaming/Method", "USE_ATTRIBUTE"},
                        {"adapters/RYN/export/Filenaming/AttributeName", "id"}},
         {"pnode", "anode"},
         {"W1.ryn", "A1.ryn"}},
        {"no such attribute", {{"adapters/RYN/export/Filenaming/Method", "USE_ATTRIBUTE"},
                               {"adapters/RYN/export/Filenaming/AttributeName", "code"}},
         {"pnode"},
         {""}},
        {"user data", {{"adapters/RYN/export/Filenaming/Method", "USE_USERDATA"},
                       {"adapters/RYN/export/Filenaming/UserDataNames", "'pre',PLM,Number,,'"}},
         {"pnode", "anode"},
         {"pre42.ryn", "pre.ryn"}},
    };
    StructureBuilder b;
    ProductRevisionView* wheel = b.Part("Wheel");
    ProductRevisionView* axle = b.Part("Axle");
    // Placing Wheel under Axle is what makes Axle an assembly and leaves Wheel a leaf. Both were
    // created by the same Part call.
    b.Place(axle, wheel, 0, 0, 0);
    ASSERT_TRUE(wheel->SetAttributeValue(String("id"), String("W1")).Ok());
    ASSERT_TRUE(axle->SetAttributeValue(String("id"), String("A1")).Ok());
    AddUserValue(wheel, "PLM", "Number", "42");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All nodes of a case share this writer, since numbering and IF_REQUIRED depend on the
        // names made before.
        WriterFixture f(c.settings);
        std::vector<std::string> made;
        for (const char* entry : c.nodes)
        {
            // The first letter only selects the object and is cut off the name. The node is a part
            // even for "a" entries, so the choice between part and assembly suffix has to come
            // from the view.
            RynkPart* node = RynkEntityFactory::createPart(RynkString(String(entry + 1).Str()));
            made.push_back(Utf8(f.writer->MakeNodeFileName(node, entry[0] == 'p' ? wheel : axle)));
            node->unref();
        }
        EXPECT_EQ(made, std::vector<std::string>(c.expected.begin(), c.expected.end()));
    }
}

// Axle has a child, yet its user data forces a file and so it takes the part suffix "prt" instead
// of "asm".
TEST(FilesAndNames, AForcedFileTakesThePartSuffixAndEmptyBasesGiveNoName)
{
    StructureBuilder b;
    ProductRevisionView* wheel = b.Part("Wheel");
    ProductRevisionView* axle = b.Part("Axle");
    b.Place(axle, wheel, 0, 0, 0);
    AddUserValue(axle, "ForceFileCreation", "ForceFileCreation", "1");
    WriterFixture f({{"adapters/RYN/export/Filenaming/AppendType", "ALWAYS"},
                     {"adapters/RYN/export/Filenaming/CADExtensionPart", "prt"},
                     {"adapters/RYN/export/Filenaming/CADExtensionAssembly", "asm"}});
    RynkPart* node = RynkEntityFactory::createPart("Axle");
    EXPECT_EQ(Utf8(f.writer->MakeNodeFileName(node, axle)), "Axle_prt.ryn");
    // A definition leads to no view, so no suffix; the key is the name with its suffix.
    EXPECT_EQ(Utf8(f.writer->MakeNodeFileName(node, b.definition)), "Axle.ryn");
    // The earlier Axle_prt did not use up the plain name, so the definition first got Axle; this
    // repeat is the one that needs a number.
    EXPECT_EQ(Utf8(f.writer->MakeNodeFileName(node, b.definition)), "Axle_1.ryn");
    EXPECT_EQ(Utf8(f.writer->MakeNodeFileName(node, nullptr)), "");
    // With an empty base the result is wholly empty. Neither the suffix nor the extension may turn
    // it into a name such as "_prt.ryn".
    node->setName(RynkString(""));
    EXPECT_EQ(Utf8(f.writer->MakeNodeFileName(node, axle)), "");
    node->unref();
}

// The fallbacks differ by method: USE_ATTRIBUTE without an attribute name falls back to the view's
// name, but user data that is not found gives an empty name. Unlike in file names, the "/" stays.
TEST(FilesAndNames, NodeNamesByMethod)
{
    StructureBuilder b;
    ProductRevisionView* wheel = b.Part("Wheel");
    ASSERT_TRUE(wheel->SetAttributeValue(String("id"), String("Rad")).Ok());
    AddUserValue(wheel, "PLM", "Number", "42");
    // This value sits in a second "PLM" attribute, so the lookup of Rev must not stop at the first
    // one. The list then gives 42, the literal "/" and B; the unpaired PLM at its end adds
    // nothing.
    AddUserValue(wheel, "PLM", "Rev", "B");
    struct Case
    {
        Settings settings;
        const char* expected;
    } cases[] = {
        {{}, "Wheel"},
        {{{"adapters/RYN/export/Nodenaming/Method", "USE_ATTRIBUTE"},
          {"adapters/RYN/export/Nodenaming/AttributeName", "id"}},
         "Rad"},
        {{{"adapters/RYN/export/Nodenaming/Method", "USE_HIERARCHYATTRIBUTE"},
          {"adapters/RYN/export/Nodenaming/AttributeName", "id"}},
         "Rad"},
        {{{"adapters/RYN/export/Nodenaming/Method", "USE_ATTRIBUTE"}}, "Wheel"},
        {{{"adapters/RYN/export/Nodenaming/Method", "USE_USERDATA"},
          {"adapters/RYN/export/Nodenaming/UserDataNames", "PLM,Number,'/',PLM,Rev,PLM"}},
         "42/B"},
        {{{"adapters/RYN/export/Nodenaming/Method", "USE_USERDATA"},
          {"adapters/RYN/export/Nodenaming/UserDataNames", "PLM,Missing"}},
         ""},
    };
    for (const Case& c : cases)
    {
        WriterFixture f(c.settings);
        EXPECT_EQ(Utf8(f.writer->GetNodeName(wheel)), c.expected);
        EXPECT_EQ(Utf8(f.writer->GetNodeName(nullptr)), "");
    }
}

// Here the mark is set on the view as user data, and the decision is seen only through a full
// export. Under USE_FILE_ATTR just RynFileName leads to a file. The mark's value "top/wheel" does
// not become the name, which is still built from the part as "Wheel.ryn".
TEST(FilesAndNames, APartMarkedByItsUserDataGetsAFileOfItsOwn)
{
    // The import gives each part it read from a file of its own the file name as user data.
    struct Case
    {
        const char* format;
        const char* mark;
        bool own;
    } cases[] = {{"USE_FILE_ATTR", "RynFileName", true},
                 {"USE_FILE_ATTR", "Other", false},
                 {"PER_ASSEMBLY", "ForceFileCreation", false},
                 {"MONOLITHIC", "RynFileName", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.format) + " " + c.mark);
        // The structure is rebuilt for each case, because a mark added to a view would otherwise
        // remain for the next one.
        StructureBuilder b;
        ProductRevisionView* top = b.Part("Top");
        ProductRevisionView* wheel = b.Part("Wheel");
        b.Place(top, wheel, 0, 0, 0);
        b.Root(top);
        AddUserValue(wheel, c.mark, c.mark, "top/wheel");
        WriterFixture f({{"adapters/RYN/export/FileFormat", c.format}});
        RynkUnitHierarchy* root = nullptr;
        ASSERT_TRUE(f.writer->Export(b.doc.get(), root).Ok());
        RynkHierarchy* part = nullptr;
        ASSERT_TRUE(root->getChild(0, part));
        RynkString name;
        EXPECT_EQ(part->getFileName(name) == 1, c.own);
        // Without a file of its own the part leaves the string untouched, so it is still empty.
        EXPECT_EQ(name.toUtf8(), c.own ? "Wheel.ryn" : "");
        root->unref();
    }
}
