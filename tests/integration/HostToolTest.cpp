// The command-line host, run as a user runs it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <cstdlib>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/DocumentSummary.h"
#include "support/HostTool.h"
#include "varnel/Xml.h"

using namespace host_tool;

// The listing is compared as one string, so a property that is added, renamed or moved in the
// plug-in fails here, and so does a different build date.
TEST(HostTool, DescribeListsThePluginAndItsProperties)
{
    Outcome o = Host("describe");
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_EQ(o.output, "plug-in RYN type 1\n"
                        "  FORMAT=RYN\n"
                        "  DESCRIPTION=RYN Format\n"
                        "  FILE_EXTENSIONS=ryn\n"
                        "  BUILD_DATE=Jan 25 2019\n");
}

TEST(HostTool, RawRequestsReportTheirResult)
{
    Outcome unknown = Host("request 12");
    EXPECT_EQ(unknown.status, 1);
    // regex_match has to cover the whole output, so one stray line between or after the error
    // reports fails it. The number may be negative, while the severity is a single digit from 0 to
    // 3.
    EXPECT_TRUE(std::regex_match(unknown.output, std::regex("(error -?[0-9]+ severity [0-3]: [^\n]+\n)+")))
        << unknown.output;
    // This error only has to be somewhere in the output, so the host may report others beside it.
    EXPECT_NE(unknown.output.find("error 1 severity 0: operation 12 is not handled by this adapter\n"),
              std::string::npos)
        << unknown.output;

    // These four requests must succeed without printing anything, not even a notice.
    for (const char* quiet : {"request 8", "request 3", "request 11", "request 7"})
    {
        Outcome o = Host(quiet);
        EXPECT_EQ(o.status, 0) << quiet << ": " << o.output;
        EXPECT_EQ(o.output, "") << quiet;
    }
}

TEST(HostTool, UsageErrorsExitWithStatusTwo)
{
    // Status 2 marks a command line the host cannot use, as opposed to status 1 for a request that
    // ran and failed. Besides missing, extra and unknown words, the list has settings with an
    // empty key or no equals sign. A settings file that cannot be found counts as a usage error
    // too.
    const char* cases[] = {
        "",
        "frobnicate",
        "--bogus describe",
        "describe extra",
        "request",
        "request 1 2",
        "request abc",
        "--set request 8",
        "--set =value request 8",
        "--set keyonly request 8",
        "--config",
        "--config no_such_config.txt request 8",
    };
    for (const char* arguments : cases)
    {
        Outcome o = Host(arguments);
        EXPECT_EQ(o.status, 2) << "'" << arguments << "': " << o.output;
        EXPECT_NE(o.output.find("usage: varnel-host"), std::string::npos) << arguments;
    }
}

TEST(HostTool, SettingsFromTheCommandLineAndAFile)
{
    // The second setting has two equals signs, url=a=b, and must not be refused as malformed.
    EXPECT_EQ(Host("--set adapters/RYN/general/PMIOption=NONE --set url=a=b request 8").status, 0);

    // A comment line, an empty line and blanks around the equals sign must all be accepted in a
    // settings file.
    ConfigFile good("# comment\n\nadapters/RYN/logging/Switch = ON\n");
    Outcome ok = Host("--config " + good.path + " request 8");
    EXPECT_EQ(ok.status, 0) << ok.output;

    // The faulty line is the third, and the message below must say 3, so comment lines count
    // towards the line number.
    ConfigFile bad("a=1\n# fine\nno equals sign here\n");
    Outcome refused = Host("--config " + bad.path + " request 8");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.output.find("varnel-host: " + bad.path + ":3: expected KEY=VALUE"), std::string::npos)
        << refused.output;
}

TEST(HostTool, AMissingPluginIsAnError)
{
    // The command line is well formed here, so the status is 1 and not the 2 of a usage error.
    Outcome o = Host("--plugin no_such_dir/libNothing.so describe");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.output.find("varnel-host: cannot load plug-in no_such_dir/libNothing.so"), std::string::npos)
        << o.output;
}

TEST(HostTool, LoadPrintsTheHierarchyAndReleasesIt)
{
    // The label @bolt lets one part be reached three ways: as a part of Top, as a direct child of
    // Axle and through the named instance in Axle.
    Fixture fixture("assembly \"Top\"\n"
                    "  part \"Bolt\" @bolt\n"
                    "  assembly \"Axle\"\n"
                    "    child @bolt\n"
                    "    instance of=@bolt name=\"Spare\"\n"
                    "  part \"Frame\"\n");
    ASSERT_FALSE(fixture.file.empty());
    const std::string& dir = fixture.dir;
    const std::string& file = fixture.file;

    Outcome o = Host("load '" + file + "'");
    EXPECT_EQ(o.status, 0) << o.output;
    // Bolt is printed plainly once and marked as a repeat afterwards. The totals count distinct
    // nodes: Top and Axle, Bolt and Frame, and the one instance Spare, although Bolt appears three
    // times in the tree.
    EXPECT_EQ(o.output, "handle RYN\n"
                        "assembly \"Top\"\n"
                        "  part \"Bolt\"\n"
                        "  assembly \"Axle\"\n"
                        "    part \"Bolt\" (again)\n"
                        "    instance \"Spare\"\n"
                        "      part \"Bolt\" (again)\n"
                        "  part \"Frame\"\n"
                        "2 assemblies, 2 parts, 1 instances\n");

    // The whole output is compared, so no part of a hierarchy may be printed before the error.
    Outcome missing = Host("load '" + dir + "/absent.ryn'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.output, "error 2 severity 3: Failed to import RYN " + dir + "/absent.ryn: cannot open " + dir +
                                  "/absent.ryn: No such file or directory\n");
}

TEST(HostTool, ImportWritesTheDocumentAsXml)
{
    // Three levels, a part shared by two assemblies and a second placement of an assembly. Sub has a part
    // file of its own, so Top's file holds a copy of Bolt, placed in Top's millimetres.
    Fixture fixture("assembly \"Top\" units=2\n"
                    "  assembly \"Sub\" units=7 file=\"sub.ryn\" @sub\n"
                    "    transform 1 0 0 0  0 1 0 0  0 0 1 0  100 0 0 1\n"
                    "    part \"Nut\" units=2\n"
                    "    part \"Bolt\" @bolt\n"
                    "      transform 0 1 0 0  -1 0 0 0  0 0 1 0  10 0 0 1\n"
                    "  child @bolt\n"
                    "  instance of=@sub\n"
                    "    transform 1 0 0 0  0 1 0 0  0 0 1 0  200 0 0 1\n");
    ASSERT_FALSE(fixture.file.empty());
    const std::string& dir = fixture.dir;
    const std::string& file = fixture.file;

    const std::string xml = dir + "/model.xml";
    Outcome o = Host("import '" + file + "' '" + xml + "'");
    EXPECT_EQ(o.status, 0) << o.output;
    EXPECT_EQ(o.output, "");
    varnel_api::Result read;
    // The root owns everything read from the file. The document, graph and transform pointers
    // below lead into it and are valid only while it lives.
    std::unique_ptr<varnel_api::Object> root(varnel_api::XmlReader::ReadFile(xml, read));
    ASSERT_TRUE(read.Ok());
    auto* document = varnel60::Document::Cast(root.get());
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetAuthor(), varnel_api::String("RYN Adapter"));
    ASSERT_EQ(document->NumberOfProductDefs(), 1u);
    EXPECT_EQ(document->GetProductDef(0)->GetName(), varnel_api::String("Top"));
    // The number after each @ is the length of the placement's move in metres. Top is in
    // millimetres, so 100 and 200 give 0.1 and 0.2; the second placement of Sub uses its own 200
    // and does not add the first one's 100. Bolt's move of 10 is 0.01 in Top, but 10 inches, or
    // 0.254, in Sub. Bolt is listed twice because each of the two files has its own copy, in its
    // own unit.
    const std::vector<std::string> expected = {
        "Top asm millimeters [model] Sub@0.1 Bolt@0.01 Sub@0.2",
        "Sub asm inches [sub] Nut Bolt@0.254",
        "Nut solid millimeters []",
        "Bolt solid inches []",
        "Bolt solid millimeters []",
    };
    EXPECT_EQ(document_summary::Describe(document), expected);
    // The quarter turn of Bolt reaches the document in row order.
    varnel60::InstanceGraph* graph = document->GetProductDef(0)->GetInstanceGraph(0);
    // The loop keeps the last match, which is unambiguous because Top places Bolt once.
    varnel60::Transform* turn = nullptr;
    for (varnel60::Instance* instance : graph->GetInstances())
        if (document_summary::ViewName(instance->ResolvePartURI()) == varnel_api::String("Bolt"))
            turn = instance->GetTransform();
    ASSERT_NE(turn, nullptr);
    // In the model text the turn has 1 at index 1 and -1 at index 4. The document has these two
    // the other way round, since its matrix is the transpose. Checking both signs tells the turn
    // from its inverse, and the count is asserted first because the indexing relies on it.
    varnel_api::Array<double> m;
    turn->GetContent(m);
    ASSERT_EQ(m.Count(), 16u);
    EXPECT_EQ(m[1], -1.0);
    EXPECT_EQ(m[4], 1.0);
    ASSERT_EQ(graph->NumberOfRootRefs(), 1u);
    EXPECT_EQ(graph->GetPart(0)->GetAssociatedDataSet(0)->GetRole(), varnel_api::String("source"));

    const std::string absent = dir + "/absent.ryn";
    Outcome missing = Host("import '" + absent + "' '" + dir + "/absent.xml'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.output, "error 2 severity 3: Failed to import RYN " + absent + ": cannot open " + absent +
                                  ": No such file or directory\n");
    // An import that fails must not leave an output file behind.
    EXPECT_NE(access((dir + "/absent.xml").c_str(), F_OK), 0);
}

TEST(HostTool, ExportReadsTheDocumentAndReportsTheWrite)
{
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/rynhostexportXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    // The path is returned even when the file could not be opened, so such a failure shows up
    // later in the host's output.
    auto write = [&dir](const char* name, const char* text)
    {
        const std::string path = dir + "/" + name;
        if (std::FILE* f = std::fopen(path.c_str(), "w"))
        {
            std::fputs(text, f);
            std::fclose(f);
        }
        return path;
    };
    // This document is well formed and uses known elements, so reading it succeeds and the errors
    // come from the export itself, which finds nothing to convert.
    const std::string empty = write("empty.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                 "<Document id=\"d1\" author=\"me\">\n"
                                                 "  <ProductDef id=\"p1\"/>\n"
                                                 "</Document>\n");
    Outcome o = Host("export '" + empty + "' '" + dir + "/out.ryn'");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.output, "error 1 severity 2: Model does not contain any geometry\n"
                        "error 2 severity 3: Nothing to save: the export made no RYN hierarchy of the Document\n");

    const std::string unknown = write("unknown.xml", "<Document id=\"d1\">\n  <Gizmo/>\n</Document>\n");
    Outcome refused = Host("export '" + unknown + "' '" + dir + "/out.ryn'");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.output, "error 1 severity 3: " + unknown + ": line 2: unknown element 'Gizmo'\n");
    // ProductDef is still open when Document is closed on the third line, and that is the line the
    // parser has to name.
    const std::string broken = write("broken.xml", "<Document id=\"d1\">\n<ProductDef>\n</Document>\n");
    Outcome malformed = Host("export '" + broken + "' '" + dir + "/out.ryn'");
    EXPECT_EQ(malformed.status, 1);
    EXPECT_NE(malformed.output.find("line 3: mismatched tag"), std::string::npos) << malformed.output;
    Outcome missing = Host("export '" + dir + "/absent.xml' '" + dir + "/out.ryn'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("cannot open"), std::string::npos) << missing.output;
    // The checks made since the directory was created are all EXPECTs, which let the test run on,
    // so this removal is reached even after one of them has failed.
    std::system(("rm -rf '" + dir + "'").c_str());
}
