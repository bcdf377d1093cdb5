// The Write and Save requests end to end, and the directory and file-name rules of the save.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/EntityKeepAliveList.h"
#include "plugin/ProgressCallback.h"
#include "plugin/RYN.h"
#include "plugin/SaveRules.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkHierarchy.h"
#include "support/HostRequest.h"
#include "varnel60/Schema.h"

using namespace varnel_api;
using varnel_adapter::RYN;

namespace
{
// Gives each test a directory of its own, so files left by one test cannot make an Exists check in
// another come true.
class Drivers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the real name over the six X's, so it needs a writable buffer that ends
        // in them. dir is set only once that has worked.
        std::string pattern = testing::TempDir() + "rynsaveXXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        // With an error_code the removal reports a failure instead of throwing, so a file that
        // cannot be deleted does not fail a test that has passed.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // A Save of the node to the location; the node keeps the test's reference.
    Result Save(RynkHierarchy* node, const std::string& location,
                std::initializer_list<std::pair<const char*, const char*>> settings = {})
    {
        HostRequest save(varnel_adapter::OperationSave);
        for (const auto& s : settings)
            save.config.Set(String(s.first), String(s.second));
        // A null node leaves the request without any handle, which is how a test asks for a Save
        // of nothing.
        if (node)
            save.handles.Append(Handle(node, String("RYN")));
        RYN adapter;
        // The location has to be set before Process, since the request itself carries only the
        // operation, the settings and the handles.
        adapter.SetLocation(String(location));
        adapter.Process(&save.data);
        return save.result;
    }

    // True for a directory as well as for a file; a test that must tell them apart asks
    // is_directory too.
    bool Exists(const std::string& relative) const { return std::filesystem::exists(dir + "/" + relative); }

    std::string dir;
};

// One line per error, as code/severity: text, in the order the result holds them. A result without
// errors gives the empty string, so comparing with "" also checks that nothing was reported.
std::string Texts(const Result& r)
{
    std::string out;
    for (const Error& e : r.Errors())
        out += std::to_string(e.code) + "/" + std::to_string(e.severity) + ": " + e.text.ToUTF8() + "\n";
    return out;
}

// The caller owns the reference returned and must unref it. Without a file the node's file name is
// left unset, as for a root that is to be named by the location of the Save.
RynkAssembly* Assembly(const char* name, const char* file = nullptr)
{
    RynkAssembly* a = RynkEntityFactory::createAssembly(name);
    if (file)
        a->setFileName(file);
    return a;
}

// The parent's reference is the one that remains: the part's own is dropped here after addChild.
// The pointer returned is therefore borrowed, good while the parent holds the part, and must not
// be unref'd by the caller.
RynkPart* AddPart(RynkHierarchy* parent, const char* name, const char* file)
{
    RynkPart* part = RynkEntityFactory::createPart(name);
    part->setFileName(file);
    parent->addChild(part);
    part->unref();
    return part;
}

std::string FileName(RynkHierarchy* node)
{
    RynkString name;
    node->getFileName(name);
    return name.toUtf8();
}

// Counts over the whole process and is not reset between tests, so a test can ask only whether
// there were calls, not how many were its own.
int g_progressCalls = 0;
// Handed to the adapter as a void*, so the compiler cannot check that these parameters are the
// ones it calls with. A change to the signature has to be made on both sides.
void Progress(const char*, float, void*)
{
    ++g_progressCalls;
}
} // namespace

TEST(SaveRules, DirectoriesAndLengths)
{
    struct Case
    {
        // The directory runs up to and including the last slash. In /out/top.ryn.d/top.ryn the
        // file's name also occurs inside the directory, so looking for its first occurrence would
        // cut too early. A bare name has no directory, and a location ending in a slash is all
        // directory.
        const char* location;
        const char* directory;
    } locations[] = {
        {"/out/top.ryn", "/out/"}, {"//server/share/top.ryn", "//server/share/"},
        {"top.ryn", ""},           {"/out/top.ryn.d/top.ryn", "/out/top.ryn.d/"},
        {"/out/", "/out/"},
    };
    for (const Case& c : locations)
        EXPECT_EQ(rynadapter::SaveDirectory(String(c.location)).ToUTF8(), c.directory) << c.location;

    // The save's directory wins when there is one; otherwise the second argument is used and gets
    // a closing separator if it lacks one. A closing backslash counts as a separator, and two
    // empty strings give the root.
    EXPECT_EQ(rynadapter::MappingDirectory(String("/out/"), String("./x")).ToUTF8(), "/out/");
    EXPECT_EQ(rynadapter::MappingDirectory(String(), String("/exports")).ToUTF8(), "/exports/");
    EXPECT_EQ(rynadapter::MappingDirectory(String(), String("C:\\exports\\")).ToUTF8(), "C:\\exports\\");
    EXPECT_EQ(rynadapter::MappingDirectory(String(), String()).ToUTF8(), "/");

    // The length counts the closing separator: "/out/" is 5, and "/exports" is 8 plus the slash to
    // be added, so 9.
    EXPECT_EQ(rynadapter::DirectoryLengthForCheck(String("/out/"), String("/elsewhere")), 5u);
    EXPECT_EQ(rynadapter::DirectoryLengthForCheck(String(), String("./")), 2u);
    EXPECT_EQ(rynadapter::DirectoryLengthForCheck(String(), String("/exports")), 9u);
}

TEST(SaveRules, FileNameLengthsAreCheckedForTheRootAndEveryChild)
{
    // top.ryn and sub.ryn have 7 characters each and the part's name has 20 + 4 = 24. With a
    // directory of 200 the longest path is 224; with 236 the part reaches 260 while both
    // assemblies stay at 243; with 253 the root itself reaches 260.
    RynkAssembly* root = Assembly("Top", "top.ryn");
    RynkAssembly* sub = Assembly("Sub", "sub.ryn");
    root->addChild(sub);
    AddPart(sub, "Part", std::string(20, 'p').append(".ryn").c_str());
    EXPECT_TRUE(rynadapter::CheckFileNameLengths(200, root, true).Ok());
    Result child = rynadapter::CheckFileNameLengths(236, root, true);
    ASSERT_EQ(child.NumberOfErrors(), 1u) << "260 reached by the part only";
    EXPECT_EQ(Texts(child), "524/3: Length of export directory and child nodes filename not supported\n");
    // At 253 the children are too long as well (253 + 24 = 277), yet the root's error is the only
    // one reported.
    Result top = rynadapter::CheckFileNameLengths(253, root, true);
    EXPECT_EQ(Texts(top), "524/3: Length of export directory and root node filename not supported\n");
    sub->unref();
    root->unref();
}

// A node placed again through instances is one file; another node of its file name is refused, also when
// only an instance leads to it, or an instance of an instance.
TEST(SaveRules, FileNamesAreDistinctThroughInstances)
{
    RynkAssembly* root = Assembly("Top", "top.ryn");
    RynkPart* bolt = AddPart(root, "Bolt", "bolt.ryn");
    RynkInstance* again = RynkEntityFactory::createInstance(bolt);
    root->addChild(again);
    // The instance leads back to the same bolt node, so its file name is met twice but stands for
    // one file.
    EXPECT_TRUE(rynadapter::CheckFileNamesDistinct(root).Ok());

    RynkPart* other = RynkEntityFactory::createPart("Other");
    other->setFileName("bolt.ryn");
    RynkInstance* first = RynkEntityFactory::createInstance(other);
    RynkInstance* second = RynkEntityFactory::createInstance(first);
    // Only the outer instance goes into the tree. The check has to go through second and first to
    // find that other claims bolt.ryn too.
    root->addChild(second);
    EXPECT_EQ(Texts(rynadapter::CheckFileNamesDistinct(root)),
              "2/3: Two nodes would be saved as the same file bolt.ryn\n");
    // bolt is missing from this list because AddPart left its reference with the root.
    for (RynkHierarchy* node : std::initializer_list<RynkHierarchy*>{second, first, other, again, root})
        node->unref();
}

// Both checks in one: the lengths' errors first, and a long name met only through an instance is no error.
TEST(SaveRules, FileNamesCheckedTogetherAnswerAsEachInTurn)
{
    RynkAssembly* root = Assembly("Top", "top.ryn");
    RynkAssembly* sub = Assembly("Sub", "sub.ryn");
    root->addChild(sub);
    AddPart(sub, "Part", std::string(20, 'p').append(".ryn").c_str());
    RynkPart* placedOnly = RynkEntityFactory::createPart("Far");
    // A name of 26 + 4 = 30 characters, reached only through the instance. With a directory of 232
    // it would make 262, but the cases at 232 expect no length error: the longest child counted
    // there is the part, at 232 + 24 = 256.
    placedOnly->setFileName(std::string(26, 'f').append(".ryn").c_str());
    RynkInstance* instance = RynkEntityFactory::createInstance(placedOnly);
    root->addChild(instance);
    const std::string child = "524/3: Length of export directory and child nodes filename not supported\n";
    const std::string top = "524/3: Length of export directory and root node filename not supported\n";
    const std::string twice = "2/3: Two nodes would be saved as the same file sub.ryn\n";
    struct Case
    {
        // The cases with a duplicate must stay behind those without, because the second sub.ryn is
        // added to the shared tree once and is not taken out again. At 236 and 253 with a
        // duplicate both rules are broken, and only the length error is expected.
        std::size_t directory;
        bool duplicate;
        std::string expected;
    } cases[] = {
        {200, false, ""},    {232, false, ""},    {236, false, child}, {253, false, top},
        {200, true, twice}, {232, true, twice}, {236, true, child},  {253, true, top},
    };
    bool added = false;
    for (const Case& c : cases)
    {
        if (c.duplicate && !added)
            added = AddPart(root, "Again", "sub.ryn") != nullptr;
        // The two separate checks serve as the reference: names are compared only when the lengths
        // pass, and CheckFileNames has to give the same text in one call.
        Result apart = rynadapter::CheckFileNameLengths(c.directory, root, true);
        if (apart.Ok())
            apart = rynadapter::CheckFileNamesDistinct(root);
        EXPECT_EQ(Texts(rynadapter::CheckFileNames(c.directory, root)), c.expected) << c.directory;
        EXPECT_EQ(Texts(apart), c.expected) << c.directory;
    }
    instance->unref();
    placedOnly->unref();
    sub->unref();
    root->unref();
}

TEST(SaveRules, PartFilesArePlacedOnceBelowTheAssemblysDirectory)
{
    RynkAssembly* root = Assembly("Top", "asm.ryn");
    RynkPart* bolt = AddPart(root, "Bolt", "bolt.ryn");
    RynkAssembly* sub = Assembly("Sub", "sub.ryn");
    root->addChild(sub);
    // bolt now hangs below both root and sub. Placing it once per visit would give
    // asm/asm/bolt.ryn.
    sub->addChild(bolt); // reached twice
    // The mark decides whether an assembly's file goes into the directory: sub has it and moves,
    // plain has not and stays. The root has it too but keeps its name.
    RynkProperty* mark = RynkEntityFactory::createProperty("ForceFileCreation", RynkString("1"), 1, 1);
    sub->addProperty(mark);
    root->addProperty(mark);
    mark->unref();
    RynkAssembly* plain = Assembly("Plain", "plain.ryn");
    root->addChild(plain);
    RynkInstance* placed = RynkEntityFactory::createInstance(AddPart(plain, "Nut", "nut.ryn"));
    root->addChild(placed);

    EXPECT_TRUE(rynadapter::PlacePartFilesInDirectory(root, RynkString("asm")).Ok());
    EXPECT_EQ(FileName(root), "asm.ryn") << "the root's own name is the directory";
    EXPECT_EQ(FileName(bolt), "asm/bolt.ryn") << "placed once";
    EXPECT_EQ(FileName(sub), "asm/sub.ryn");
    EXPECT_EQ(FileName(plain), "plain.ryn") << "an unmarked assembly keeps its name";
    RynkAttrib* left = nullptr;
    EXPECT_EQ(sub->getAttribByName(RynkString("ForceFileCreation::"), left), 0);
    placed->unref();
    plain->unref();
    sub->unref();
    root->unref();
}

// A walk that called itself for each level would need 100000 nested calls here, so the walk must
// keep its pending nodes off the call stack.
TEST(SaveRules, PlacingFilesOfADeepAssemblyTakesNoStackPerLevel)
{
    // Made from the leaf up; each assembly is kept by the test too and released from the top, so that
    // freeing one frees one level.
    RynkAssembly* bottom = Assembly("Level", "level.ryn");
    RynkPart* leaf = AddPart(bottom, "Leaf", "leaf.ryn");
    std::vector<RynkAssembly*> chain{bottom};
    for (int level = 1; level < 100000; ++level)
    {
        // After the push the assembly made before is at size - 2, so each new one becomes the
        // parent of the last. chain.back() ends as the top and bottom stays the deepest.
        chain.push_back(Assembly("Level", "level.ryn"));
        chain.back()->addChild(chain[chain.size() - 2]);
    }
    EXPECT_TRUE(rynadapter::PlacePartFilesInDirectory(chain.back(), RynkString("out")).Ok());
    EXPECT_EQ(FileName(leaf), "out/leaf.ryn");
    EXPECT_EQ(FileName(bottom), "level.ryn");
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->unref();
}

TEST_F(Drivers, SaveWritesRynFilesOnlyAndSaysWhyNot)
{
    RynkAssembly* root = Assembly("Top");
    AddPart(root, "Bolt", "bolt.ryn");
    // The same root is saved by each case in turn. upper.RYN shows that the ending is compared
    // without regard to case. The last location comes to 265 characters whatever the temporary
    // directory is called: dir.size() + 1 + (260 - dir.size()) + 4.
    struct Case
    {
        std::string location;
        bool written;
        const char* error; // part of the error text, or null
    } cases[] = {
        {dir + "/upper.RYN", true, nullptr},
        {dir + "/notes.txt", false, "does not end with .ryn"},
        {dir + "/", false, "does not end with .ryn"},
        {dir + "/" + std::string(260 - dir.size(), 'n') + ".ryn", false, "root node filename not supported"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.location);
        Result r = Save(root, c.location);
        EXPECT_EQ(r.Ok(), c.written) << Texts(r);
        if (c.error)
        {
            EXPECT_NE(Texts(r).find(c.error), std::string::npos) << Texts(r);
        }
        // The location that is just the directory exists in any event, so only something other
        // than a directory counts as written.
        EXPECT_EQ(std::filesystem::exists(c.location) && !std::filesystem::is_directory(c.location),
                  c.written);
    }
    EXPECT_TRUE(Exists("bolt.ryn")) << "the part file beside the root";

    EXPECT_NE(Texts(Save(nullptr, dir + "/none.ryn")).find("exactly one handle"), std::string::npos);
    // An instance is refused with the same message as no handle at all, although the request does
    // hold one handle.
    RynkInstance* instance = RynkEntityFactory::createInstance(root);
    EXPECT_NE(Texts(Save(instance, dir + "/instance.ryn")).find("exactly one handle"), std::string::npos);
    EXPECT_FALSE(Exists("instance.ryn"));
    instance->unref();
    root->unref();
}

TEST_F(Drivers, SaveNamesAndPerPartDirectories)
{
    RynkAssembly* root = Assembly("Top", "own.ryn");
    RynkPart* bolt = AddPart(root, "Bolt", "bolt.ryn");
    // The part directory takes its name from the location, asm.ryn giving asm/, not from the
    // root's own.ryn.
    EXPECT_TRUE(Save(root, dir + "/asm.ryn", {{"adapters/RYN/export/FileFormat", "PER_PART"}}).Ok());
    EXPECT_TRUE(Exists("asm.ryn"));
    EXPECT_TRUE(Exists("asm/bolt.ryn"));
    EXPECT_EQ(FileName(bolt), "asm/bolt.ryn");

    // The Save before left its new names on the nodes, as the line above shows for bolt. Both are
    // set back so that the next Save starts from the plain names.
    bolt->setFileName("bolt.ryn");
    root->setFileName("own.ryn");
    // With HonorSaveAsName off the location gives only the directory, and the file takes the name
    // the root carries.
    EXPECT_TRUE(Save(root, dir + "/saved-as.ryn", {{"adapters/RYN/export/HonorSaveAsName", "FALSE"}}).Ok());
    EXPECT_TRUE(Exists("own.ryn")) << "the node's own name";
    EXPECT_FALSE(Exists("saved-as.ryn"));

    // Paths are not texts: a comparison sign stays what it is, whatever the target version.
    std::filesystem::create_directory(dir + "/a\u2264b");
    EXPECT_TRUE(
        Save(root, dir + "/a\u2264b/sign.ryn", {{"adapters/RYN/export/HonorSaveAsName", "TRUE"}}).Ok());
    EXPECT_TRUE(Exists("a\u2264b/sign.ryn"));

    std::string error;
    // Reading the file back shows that the tree is in it, not merely that a file exists. The
    // hierarchy returned is the test's to release.
    RynkHierarchy* back = RynkFile::read(dir + "/own.ryn", error);
    ASSERT_NE(back, nullptr) << error;
    int children = 0;
    back->numChildren(children);
    EXPECT_EQ(children, 1);
    back->unref();
    root->unref();
}

TEST_F(Drivers, WriteWithoutARootIsAnErrorAndWritesNothing)
{
    varnel60::Document doc;
    // The table below also adds a unit before any case runs, so the document counted as empty does
    // hold a product definition, an empty instance graph and a unit, but no geometry.
    doc.AddProductDef()->AddInstanceGraph();
    struct Case
    {
        const char* name;
        varnel_api::Object* object;
        std::vector<std::string> errors;
    } cases[] = {
        {"empty document",
         &doc,
         {"1/2: Model does not contain any geometry",
          "2/3: Nothing to save: the export made no RYN hierarchy of the Document"}},
        {"empty instance graph",
         doc.GetProductDef(0)->GetInstanceGraph(0),
         {"2/3: Nothing to save: the export made no RYN hierarchy of the InstanceGraph"}},
        {"unhandled class",
         doc.AddUnit(),
         {"2/3: Nothing to save: the export made no RYN hierarchy of the Unit"}},
        {"no object", nullptr, {"2/3: Nothing to export: handle 0 holds no VARNEL object"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HostRequest write(varnel_adapter::OperationWrite);
        // Without an object the request has no handle at all, and the error then speaks of handle
        // 0.
        if (c.object)
            write.handles.Append(ObjectHandle(c.object));
        write.config.Set(String("adapters/RYN/export/Textures/SurfaceMapping"), String("TRUE"));
        RYN adapter;
        adapter.SetLocation(String(dir + "/out.ryn"));
        adapter.Process(&write.data);
        std::string expected;
        for (const std::string& e : c.errors)
            expected += e + "\n";
        EXPECT_EQ(Texts(write.result), expected);
        EXPECT_FALSE(write.result.Ok());
        EXPECT_FALSE(Exists("out.ryn"));
        // At most the handle put in above may still be there; a failed Write must not append one
        // for a result.
        EXPECT_TRUE(write.handles.Count() <= 1u) << "nothing is handed back";
    }
    // This list is shared by the exports and outlives each request, so an entry left by a failed
    // Write would stay behind.
    EXPECT_TRUE(rynadapter::EntityKeepAliveList.IsEmpty());
}

TEST_F(Drivers, AProgressFunctionStaysForLaterExportsThatNameNone)
{
    // Starts at a value that is neither success nor the failure code, so the first -1 must have
    // been written by the call. A missing callback and a missing function are both refused.
    int status = 7;
    rynadapter::SetProgressFunction(nullptr, reinterpret_cast<void*>(&Progress), status);
    EXPECT_EQ(status, -1);
    rynadapter::SetProgressFunction(rynadapter::GetProgressCallback(), nullptr, status);
    EXPECT_EQ(status, -1);

    varnel60::Document doc;
    HostRequest write(varnel_adapter::OperationWrite);
    write.handles.Append(ObjectHandle(&doc));
    write.config.Set(String("adapters/RYN/export/ProgressReportingFunctions"), String("Callback functions"),
                     reinterpret_cast<void*>(&Progress));
    RYN adapter;
    adapter.SetLocation(String(dir + "/first.ryn"));
    // The document has no geometry and its result is not looked at: what matters is that the
    // function named in the settings is registered even so.
    adapter.Process(&write.data);
    EXPECT_EQ(rynadapter::GetProgressCallback()->function, reinterpret_cast<void*>(&Progress));

    RynkAssembly* root = Assembly("Top");
    // This Save names no function of its own, so any call it makes goes to the one still
    // registered.
    EXPECT_TRUE(Save(root, dir + "/later.ryn").Ok());
    EXPECT_GT(g_progressCalls, 0) << "the function named by the earlier export";
    root->unref();
}
