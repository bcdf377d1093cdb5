/*
 * Checks the text form of a hierarchy in both directions: a description is read into nodes, dumped
 * and read again, bad descriptions must give null and a reason, and the command-line tool must
 * print what the library dumps. One description feeds both the round trip and the tool test, so a
 * change to it reaches both. The local helpers turn the library's stream interface into plain
 * strings.
 */
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "ryntk/RynkTextForm.h"

using namespace ryntk_test;

namespace
{
const char* const description = R"(# a small product
assembly "Top Level" id=1 version=2 units=2 mass=4 file="top.ryn" app="CAD" label="id=1" sort=2,1
  hidden 1 "bv-1"
  property "Colour" string "dark \"red\"" create=1,1 inherit=2
  property "Count" int -3 flags=2
  property "Weight" real 0.1 flags=1
  property "Made" datetime 2024-02-29T13:45:07Z flags=3
  transform 1 0 0 0 0 1 0 0 0 0 1 0 10.5 0 -2 1
  part "Bolt \u00E9" id=4 units=7 file="top/bolt.ryn" subnode=1 @bolt
    property "Thread" string "M8"
  assembly "Axle"
    child @bolt
    instance of=@bolt id=9 name="Spare"
      transform name="place" 1 0 0 0 0 1 0 0 0 0 1 0 0 0 5 1
  instance
    part "Only placed"
)";

// Unlike the one-argument make of the test support, this hands the reason back in error, so a
// refused text can be expected. The caller owns the reference returned.
RynkHierarchy* make(const std::string& text, std::string& error)
{
    std::istringstream in(text);
    return RynkTextForm::make(in, error);
}

std::string dump(RynkHierarchy* root)
{
    std::ostringstream out;
    RynkTextForm::dump(root, out);
    return out.str();
}

// Collects only standard output. A command that ends with a non-zero status adds "<failed>", so
// comparing the result with an exact text also checks the exit status.
std::string run(const std::string& command)
{
    std::string output;
    if (std::FILE* p = popen(command.c_str(), "r"))
    {
        char buffer[512];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            output.append(buffer, n);
        if (pclose(p) != 0)
            output += "<failed>";
    }
    return output;
}
} // namespace

TEST(TextForm, DumpReadsBackIntoAnEqualHierarchy)
{
    std::string error;
    Ref<RynkHierarchy> made(make(description, error));
    ASSERT_TRUE(made) << error;
    int children = 0;
    made->numChildren(children);
    // Bolt, Axle and the unnamed instance; the nodes below those are not counted.
    EXPECT_EQ(children, 3);
    RynkHierarchy *bolt = nullptr, *axle = nullptr, *shared = nullptr;
    made->getChild(0, bolt);
    made->getChild(1, axle);
    axle->getChild(0, shared);
    // The same pointer, not merely an equal node: "child @bolt" must place the labelled part
    // itself.
    EXPECT_EQ(shared, bolt);
    RynkString name;
    bolt->getName(name);
    EXPECT_EQ(name.units(), u"Bolt \u00E9");

    std::string text = dump(made.get());
    Ref<RynkHierarchy> again(make(text, error));
    ASSERT_TRUE(again) << error << "\n" << text;
    EXPECT_EQ(compareHierarchies(made.get(), again.get()), "") << text;
    // A second dump must repeat the first to the letter, which also catches differences of layout
    // or order in the text.
    EXPECT_EQ(dump(again.get()), text);
}

TEST(TextForm, BadDescriptionsNameTheirLine)
{
    struct Case
    {
        const char* text;
        // Looked for anywhere in the error, so the message may say more around it.
        const char* reason;
    } cases[] = {
        {"", "no node described"},
        {"part \"A\"\npart \"B\"\n", "line 2: a second top-level node"},
        {"part \"A\"\n  part \"B\"\n", "line 2: only an assembly has children"},
        {"property \"k\" int 1\n", "line 1: \"property\" outside a node"},
        {"part \"A\" colour=3\n", "line 1: unknown field"},
        {"part \"A\" id=x\n", "line 1: bad value for id"},
        {"part \"A\n", "line 1: unterminated"},
        {"part \"A\"\n  property \"k\" int 1.5\n", "line 2: bad property"},
        {"part \"A\"\n  transform 1 2 3\n", "line 2: transform needs 16 numbers"},
        {"part \"A\"\n  hidden 9 \"x\"\n", "line 2: hidden needs"},
        {"assembly \"A\"\n  instance of=@nowhere\n", "line 2: unknown label @nowhere"},
        {"assembly \"A\"\n  instance\n", "an instance places no node"},
        {"assembly \"A\" @a\n  child @a\n", "line 2: a node cannot contain itself"},
        {"assembly \"A\" @a\n  part \"B\" @a\n", "line 2: label @a given twice"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::string error;
        RynkHierarchy* root = make(c.text, error);
        EXPECT_EQ(root, nullptr);
        // Reached only when a bad text was accepted; the reference is dropped so that the failing
        // case does not leak as well.
        if (root)
            root->unref();
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(TextForm, ToolMakesFilesAndDumpsThem)
{
    TempDir dir;
    writeBytes(dir.file("product.txt"), description);
    std::string tool = RYNTK_DUMP_PATH;
    EXPECT_EQ(run(tool + " --make " + dir.file("product.txt") + " " + dir.file("top.ryn")), "");
    EXPECT_FALSE(readBytes(dir.file("top/bolt.ryn")).empty()); // the part file beside it

    std::string error;
    Ref<RynkHierarchy> made(make(description, error));
    ASSERT_TRUE(made) << error;
    EXPECT_EQ(run(tool + " " + dir.file("top.ryn")), dump(made.get()));
    // The description is text and not a product file, so the tool must end with a non-zero status;
    // its message on standard error is dropped.
    EXPECT_NE(run(tool + " " + dir.file("product.txt") + " 2>/dev/null").find("<failed>"), std::string::npos);
}
