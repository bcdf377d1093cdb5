/*
 * Checks the pieces that plug-ins rest on: splitting a location into path and file name, the list
 * of link nodes, the registry that loads shared objects, and the key-value configuration. Link
 * nodes join one list shared by the whole process when constructed and leave it when deleted, so
 * the list test measures only from the end it found. Files the tests write go to the working
 * directory under names that hold the process id, which keeps parallel runs apart.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "varnel/Host.h"
#include "varnel/varnel_api.h"

using namespace varnel_api;

TEST(Pointer, SplitsALocationIntoItsParts)
{
    struct Case
    {
        const char* location;
        // Keeps its trailing slash, so path and fileName joined give the location again:
        // "/data/models/" and "engine.ryn".
        const char* path;
        const char* fileName;
    } cases[] = {
        {"/data/models/engine.ryn", "/data/models/", "engine.ryn"},
        {"engine.ryn", "", "engine.ryn"},
        {"/data/models/", "/data/models/", ""},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        Adapter adapter;
        adapter.SetLocation(c.location);
        Pointer p;
        adapter.ConstructPointer(p);
        EXPECT_EQ(p.GetFullPath().ToUTF8(), c.location);
        EXPECT_EQ(p.GetPath().ToUTF8(), c.path) << c.location;
        EXPECT_EQ(p.GetBasePath().ToUTF8(), c.path) << c.location;
        EXPECT_EQ(p.GetFileName().ToUTF8(), c.fileName) << c.location;
    }
}

namespace
{
int DescribeA(void*)
{
    return 1;
}
int DescribeB(void*)
{
    return 2;
}
int DescribeC(void*)
{
    return 3;
}

// The nodes made after `mark`, in list order.
std::vector<LinkNode*> NodesAfter(LinkNode* mark)
{
    std::vector<LinkNode*> nodes;
    // A null mark means that the list was empty when the mark was taken, so every node in it is
    // newer.
    LinkNode* n = mark ? mark->Next() : LinkNode::First();
    for (; n; n = n->Next())
        nodes.push_back(n);
    return nodes;
}
} // namespace

TEST(LinkNode, NodesJoinAtTheEndAndLeaveFromAnywhere)
{
    // Finds the last node already present, since others may have joined before this test. It must
    // stay alive throughout, as each later check starts from it.
    LinkNode* mark = LinkNode::First();
    while (mark && mark->Next())
        mark = mark->Next();

    auto* a = new LinkNode(DescribeA, 1);
    auto* b = new LinkNode(DescribeB, 1);
    auto* c = new LinkNode(DescribeC, 7);
    EXPECT_EQ(NodesAfter(mark), (std::vector<LinkNode*>{a, b, c}));
    EXPECT_EQ(c->GetFlag(), 7);
    EXPECT_EQ(b->GetDescribeFunction(), &DescribeB);

    delete b; // middle
    EXPECT_EQ(NodesAfter(mark), (std::vector<LinkNode*>{a, c}));
    delete c; // last: a new node must join after a
    auto* d = new LinkNode(DescribeB, 1);
    EXPECT_EQ(NodesAfter(mark), (std::vector<LinkNode*>{a, d}));
    delete a; // first of ours
    EXPECT_EQ(NodesAfter(mark), (std::vector<LinkNode*>{d}));
    delete d;
    EXPECT_TRUE(NodesAfter(mark).empty());
}

TEST(PluginRegistry, RefusesFilesThatAreNotPlugins)
{
    PluginRegistry registry;
    std::string error;
    // Only the start of the message is compared, because the loader's own reason follows it.
    EXPECT_FALSE(registry.Load("no_such_dir/libMissing.so", error));
    EXPECT_NE(error.find("cannot load plug-in no_such_dir/libMissing.so"), std::string::npos) << error;

    // A real shared object that makes no link node.
    std::string sdk = RYN_PLUGIN_PATH;
    // Swaps the file name behind the last slash, so "dir/plugin.so" becomes "dir/libryntk.so";
    // both libraries must lie in one directory.
    sdk = sdk.substr(0, sdk.rfind('/') + 1) + "libryntk.so";
    error.clear();
    EXPECT_FALSE(registry.Load(sdk, error));
    EXPECT_EQ(error, "plug-in " + sdk + " registered nothing");

    // Not a shared object at all.
    std::string junk = "junk_" + std::to_string(getpid()) + ".so";
    std::FILE* f = std::fopen(junk.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not an object file\n", f);
    std::fclose(f);
    error.clear();
    // The "./" matters: the system's loader looks up a name without a slash on its library search
    // path, not in the working directory.
    EXPECT_FALSE(registry.Load("./" + junk, error));
    EXPECT_NE(error.find("cannot load plug-in ./" + junk + ": "), std::string::npos) << error;
    std::remove(junk.c_str());
    // None of the three refused files may be left counted as a plug-in.
    EXPECT_EQ(registry.NumberOfPlugins(), 0u);
}

TEST(Configuration, SetReplacesInPlaceAndRemoveKeepsTheOthersFound)
{
    Configuration c;
    for (const char* key : {"a", "b", "c"})
        c.Set(String(key), String(key));
    c.Set(String("b"), String("B"));
    EXPECT_TRUE(c.Remove(String("a")));
    EXPECT_FALSE(c.Remove(String("a")));
    // A removed key comes back at the end, while a replaced one keeps its place: a, b, c becomes
    // b, c and then b, c, a.
    c.Set(String("a"), String("again"));
    const char* expected[][2] = {{"b", "B"}, {"c", "c"}, {"a", "again"}};
    ASSERT_EQ(c.NumberOfEntries(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(c.KeyAt(i).ToUTF8(), expected[i][0]);
        String value;
        // Lookup by key must still reach the right entries after the removal has shifted their
        // positions.
        ASSERT_NE(c.Get(String(expected[i][0]), value), nullptr) << expected[i][0];
        EXPECT_EQ(value.ToUTF8(), expected[i][1]);
    }
}

TEST(Configuration, ReadFileTakesKeyValueLines)
{
    std::string path = "config_" + std::to_string(getpid()) + ".txt";
    // ASSERT_NE returns without a value on failure, so the lambda has to return void.
    auto write = [&](const char* text)
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    };

    // Blank and comment lines make no entry, and spaces around key and value are dropped. The
    // first "=" splits the line, so "url=x=y" gives the value "x=y", and an empty value still
    // makes an entry.
    write("# options\n\n  a/b = one two  \nurl=x=y\nempty=\nc=3 # trailing comment\n");
    Configuration c;
    std::string error;
    ASSERT_TRUE(c.ReadFile(path.c_str(), error)) << error;
    const char* expected[][2] = {{"a/b", "one two"}, {"url", "x=y"}, {"empty", ""}, {"c", "3"}};
    ASSERT_EQ(c.NumberOfEntries(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(c.KeyAt(i).ToUTF8(), expected[i][0]);
        EXPECT_EQ(c.ValueAt(i).ToUTF8(), expected[i][1]);
    }

    // A line without "=" and one with an empty key are both refused. Each stands second, which the
    // ":2:" in the message must show.
    for (const char* bad : {"a=1\njust words\n", "a=1\n=value\n"})
    {
        write(bad);
        Configuration d;
        error.clear();
        EXPECT_FALSE(d.ReadFile(path.c_str(), error));
        EXPECT_EQ(error, path + ":2: expected KEY=VALUE") << bad;
    }
    std::remove(path.c_str());

    error.clear();
    EXPECT_FALSE(Configuration().ReadFile(path.c_str(), error));
    // rfind from position 0 tests for a prefix; the system's reason may follow the colon.
    EXPECT_EQ(error.rfind("cannot read the configuration file: cannot open " + path + ":", 0), 0u) << error;
}
