// Documents, RYN files and settings nobody on the team wrote, through the command-line host: file names
// that leave the output directory, deep structures, and files that are not regular files.
#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>

#include "hostile/HostSupport.h"
#include "support/RawRynFile.h"

using namespace hostile;

TEST(HostilePaths, NothingIsWrittenOutsideTheOutputDirectory)
{
    // The process id keeps the name apart from what another run may have left in /tmp.
    const std::string absolute = "/tmp/rynhostile-absolute-" + std::to_string(getpid());
    for (const std::string& name :
         {std::string("../../escaped"), std::string("sub/../../escaped"), absolute, std::string("back\\slash"),
          std::string(".."), std::string("/"), std::string("a/b")})
    {
        SCOPED_TRACE(name);
        TempDir dir;
        // The output goes two levels down so that a name climbing out still lands where the
        // listing sees it: from a/out, ../../escaped ends up directly in the temporary directory,
        // and sub/../../escaped in a.
        ASSERT_EQ(mkdir(dir.file("a").c_str(), 0777), 0);
        ASSERT_EQ(mkdir(dir.file("a/out").c_str(), 0777), 0);
        WriteText(dir.file("doc.xml"), Document("#i", "<ProductRevisionView id=\"v\" name=\"" + name +
                                                          "\"/>\n<Instance id=\"i\" partRef=\"#v\"/>\n"));
        Outcome o = Host("--set adapters/RYN/export/HonorSaveAsName=FALSE export " + Quoted(dir.file("doc.xml")) +
                         " " + Quoted(dir.file("a/out/top.ryn")));
        // Written below the output directory, or refused with the reason.
        if (o.status != 0)
        {
            EXPECT_EQ(o.status, 1);
            EXPECT_NE(o.output.find("error 2 severity 3: Failed to export RYN: the root's file name"),
                      std::string::npos)
                << o.output;
        }
        // Stray paths are collected rather than reported one at a time, so a failure shows them
        // all. The two directories, the input document and anything below a/out are expected.
        std::string outside;
        std::istringstream listing(Listing(dir.path));
        for (std::string line; std::getline(listing, line);)
            if (line != "./a" && line != "./a/out" && line != "./doc.xml" && line.rfind("./a/out/", 0) != 0)
                outside += line + "\n";
        EXPECT_EQ(outside, "");
        // The absolute name points outside the temporary directory, where the listing cannot see
        // it, so it is looked for separately.
        EXPECT_NE(access((absolute + ".ryn").c_str(), F_OK), 0);
    }
}

TEST(HostileDepth, DeepStructuresAreRefusedWithAReasonAndWhatIsWrittenLoads)
{
    TempDir dir;
    // The limit is tested on both sides: 1000 levels pass and 1001 do not. The last case lies far
    // beyond it, where recursion without a limit could exhaust the stack.
    struct Case
    {
        int levels;
        bool exported;
    } cases[] = {{1000, true}, {1001, false}, {10000, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.levels);
        // The cases share one directory, so the level count in the file name keeps a refused
        // export from finding the file of the one that passed.
        const std::string xml = dir.file("chain.xml"), ryn = dir.file("chain" + std::to_string(c.levels) + ".ryn");
        WriteText(xml, ChainDocument(c.levels));
        Outcome o = Host("export " + Quoted(xml) + " " + Quoted(ryn));
        EXPECT_EQ(o.status, c.exported ? 0 : 1) << o.output.substr(0, 2000);
        if (!c.exported)
        {
            EXPECT_NE(o.output.find("nested deeper than 1000 levels"), std::string::npos) << o.output.substr(0, 2000);
            EXPECT_NE(access(ryn.c_str(), F_OK), 0);
            continue;
        }
        // What the writer takes, its own reader takes.
        Outcome load = Host("load " + Quoted(ryn));
        EXPECT_EQ(load.status, 0) << load.output.substr(0, 2000);
        Outcome import = Host("import " + Quoted(ryn) + " " + Quoted(dir.file("back.xml")));
        EXPECT_EQ(import.status, 0) << import.output.substr(0, 2000);
    }
}

TEST(HostileDepth, PartFilesChainedDeeperThanTheLimitAreRefusedBeforeTheStackIsSpent)
{
    // Each length gets a fresh directory, so the longer chain cannot pick up files of the shorter
    // one.
    for (int files : {1000, 10000})
    {
        SCOPED_TRACE(files);
        TempDir dir;
        raw_ryn::writePartFileChain(files, [&](const std::string& name, const std::string& bytes)
                                    { WriteText(dir.file(name), bytes); });
        Outcome o = Host("load " + Quoted(dir.file("f0.ryn")));
        if (files <= 1000)
        {
            EXPECT_EQ(o.status, 0) << o.output.substr(0, 2000);
            continue;
        }
        // Status 1 is an orderly refusal; a crash or the time limit of the host call would give a
        // different status.
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.output.find("error 2 severity 3: Failed to import RYN " + dir.file("f0.ryn") + ": "),
                  std::string::npos)
            << o.output.substr(0, 2000);
        EXPECT_NE(o.output.find("part files are nested deeper than 1000 levels"), std::string::npos)
            << o.output.substr(0, 2000);
    }
}

TEST(HostileDevices, OnlyRegularFilesAreOpenedForReading)
{
    TempDir dir;
    const std::string fifo = dir.file("pipe.ryn");
    // Nothing ever writes to this pipe, so a plain open for reading would block until the time
    // limit ends the host with status 124.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.file("folder.ryn").c_str(), 0777), 0);
    // The same refusal is expected wherever a path comes in: loading, importing, exporting, the
    // configuration and the message log. A bad configuration file ends with 2 instead of 1.
    // /dev/zero never reaches an end, so reading it whole would not finish.
    struct Case
    {
        std::string arguments;
        int status;
        std::string says;
    } cases[] = {
        {"load " + Quoted(fifo), 1, "error 2 severity 3: Failed to import RYN " + fifo + ": " + fifo +
                                        " is not a regular file\n"},
        {"import " + Quoted(fifo) + " " + Quoted(dir.file("out.xml")), 1, "is not a regular file"},
        {"load /dev/zero", 1, "/dev/zero is not a regular file"},
        {"load " + Quoted(dir.file("folder.ryn")), 1, "is not a regular file"},
        {"export " + Quoted(fifo) + " " + Quoted(dir.file("out.ryn")), 1, "is not a regular file"},
        {"--config " + Quoted(fifo) + " describe", 2, "is not a regular file"},
        {"--set adapters/RYN/logging/MessageFileName=" + fifo + " load " + Quoted(fifo), 1,
         "is not a regular file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        Outcome o = Host(c.arguments);
        EXPECT_EQ(o.status, c.status) << o.output;
        EXPECT_NE(o.output.find(c.says), std::string::npos) << o.output;
        // Only the import case names this file, and a refused import must not leave it behind.
        EXPECT_NE(access(dir.file("out.xml").c_str(), F_OK), 0);
    }
}

TEST(HostileStructure, AnInstanceThatPlacesAnAssemblyAroundItIsRefusedAndLeaksNothing)
{
    TempDir dir;
    // Instance i0 places A, A holds i1, which places B, and B holds i2, which places A again. The
    // loop closes at i2, so the message names that instance.
    WriteText(dir.file("cycle.xml"),
              Document("#i0", "<ProductRevisionView id=\"a\" name=\"A\" instanceRefs=\"#i1\" type=\"assembly\"/>\n"
                              "<ProductRevisionView id=\"b\" name=\"B\" instanceRefs=\"#i2\" type=\"assembly\"/>\n"
                              "<Instance id=\"i0\" partRef=\"#a\"/>\n<Instance id=\"i1\" partRef=\"#b\"/>\n"
                              "<Instance id=\"i2\" partRef=\"#a\"/>\n"));
    // Under the sanitizer build a leak would end the host with another status.
    Outcome o = Host("export " + Quoted(dir.file("cycle.xml")) + " " + Quoted(dir.file("cycle.ryn")));
    EXPECT_EQ(o.status, 1) << o.output;
    EXPECT_NE(o.output.find("error 2 severity 3: Instance 'i2' places ProductRevisionView 'a', which contains it"),
              std::string::npos)
        << o.output;
    EXPECT_NE(access(dir.file("cycle.ryn").c_str(), F_OK), 0);
}

TEST(HostileSize, AConfigurationOfManyKeysIsReadAtOnce)
{
    // Each key was once looked for among all before it: this file took minutes.
    TempDir dir;
    std::string lines;
    // All 300000 keys are different, so comparing each with those before it would take about 45
    // billion comparisons. Nothing measures the time here: the 60 second limit in Host turns a
    // slow read into a status other than 0.
    for (int k = 0; k < 300000; ++k)
        lines += "some/key/" + std::to_string(k) + "=value\n";
    WriteText(dir.file("many.cfg"), lines);
    Outcome o = Host("--config " + Quoted(dir.file("many.cfg")) + " describe");
    EXPECT_EQ(o.status, 0) << o.output.substr(0, 2000);
}
