// The structure of a document exported from the command line, read back by the toolkit and imported again.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ryntk/RynkCADImporter.h"
#include "ryntk/RynkEntityFactory.h"
#include "support/DocumentDescription.h"
#include "support/HostTool.h"
#include "support/StructureDescription.h"
#include "varnel/Xml.h"

namespace
{
// Returns the exit code of the host, or -1 if it did not end by exiting, for example through a
// signal. The arguments go to the shell as they are, so callers put paths in single quotes. Both
// output streams are discarded.
int Host(const std::string& arguments)
{
    const std::string command = std::string("'") + VARNEL_HOST_PATH + "' " + arguments + " >/dev/null 2>&1";
    // The result is a wait status and not the exit code; on Linux exit code 1 arrives as 256, so
    // it has to be unpacked.
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

using host_tool::TempDir;

const std::string kExample = std::string(RYN_SOURCE_DIR) + "/examples/car.xml";
} // namespace

TEST(StructureExport, TheExampleKeepsItsSharedPartsNamesPlacementsAndUnits)
{
    TempDir dir;
    // With an empty path the output name would become "/car.ryn" in the root of the file system.
    ASSERT_FALSE(dir.path.empty());
    const std::string out = dir.path + "/car.ryn";
    ASSERT_EQ(Host("export '" + kExample + "' '" + out + "'"), 0);

    // The importer comes from the factory, so the toolkit is initialised first. At the end the
    // order is reversed: the tree, the importer, then the factory.
    RynkEntityFactory::init(0, 0, nullptr);
    RynkCADImporter* importer = RynkEntityFactory::createCADImporter();
    ASSERT_NE(importer, nullptr);
    RynkHierarchy* root = importer->importFile(RynkString(out.c_str()));
    ASSERT_NE(root, nullptr);
    // Millimetres throughout; the right wheel is turned a quarter about z.
    EXPECT_EQ(structure_test::Describe(root), "assembly Car id=0 u=2 t=0,0,0\n"
                                              "  assembly Axle id=0 u=2 t=500,0,300\n"
                                              "    part Wheel id=0 u=2 t=0,-800,0\n"
                                              "    instance of Wheel id=1 t=0,800,0\n"
                                              "    part Bolt id=0 u=2 t=0,0,0\n"
                                              "  instance of Axle id=1 t=-500,0,300\n"
                                              "  instance of Bolt id=1 t=0,0,600\n");
    // The root is the group of the graph, the definition and the document at once: one set of header
    // properties.
    int properties = 0, fileNames = 0;
    std::string fileName;
    root->numProps(properties);
    // Goes through all properties instead of looking one up, because the test has to notice a
    // second header property with the same key.
    for (int i = 0; i < properties; ++i)
    {
        RynkString key;
        RynkProperty* property = nullptr;
        root->getProp(i, key, property);
        RynkString value;
        // The key is compared first, so the value is asked for on the matching property and the
        // others are not touched.
        if (key == RynkString("Ryn File Name") && property->getInternal(value))
        {
            ++fileNames;
            fileName = structure_test::Utf8(value);
        }
    }
    EXPECT_EQ(fileNames, 1);
    EXPECT_EQ(fileName, "Car.ryn");
    RynkHierarchy* axle = nullptr;
    RynkHierarchy* turned = nullptr;
    RynkAttrib* transform = nullptr;
    // Child 0 of the root is the axle and child 1 of the axle is the second wheel. The chain stops
    // at the first failing step, so a null node is not followed.
    ASSERT_TRUE(root->getChild(0, axle) && axle->getChild(1, turned) &&
                turned->getAttrib(RynkTypeId::Transform, 0, transform));
    // The pointer leads into the transform attribute of the tree and must be read before the root
    // is released.
    const double* e = static_cast<RynkTransform*>(transform)->elements();
    // The quarter turn gives the rows (0 1) and (-1 0) here, the transpose of the rows 0,-1 and
    // 1,0 that the document description in the next test shows for the same wheel. Swapping the
    // two conventions would turn the wheel the other way.
    EXPECT_EQ(e[0], 0.0);
    EXPECT_EQ(e[1], 1.0);
    EXPECT_EQ(e[4], -1.0);
    EXPECT_EQ(e[5], 0.0);
    root->unref();
    importer->unref();
    RynkEntityFactory::fini();
}

TEST(StructureExport, ExportThenImportKeepsTheExamplesStructure)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string ryn = dir.path + "/car.ryn", back = dir.path + "/back.xml";
    ASSERT_EQ(Host("export '" + kExample + "' '" + ryn + "'"), 0);
    ASSERT_EQ(Host("import '" + ryn + "' '" + back + "'"), 0);
    varnel_api::Result read;
    std::unique_ptr<varnel_api::Object> original(varnel_api::XmlReader::ReadFile(kExample, read));
    std::unique_ptr<varnel_api::Object> imported(varnel_api::XmlReader::ReadFile(back, read));
    // Both pointers and both classes are checked before the casts, so an unreadable file ends the
    // test here.
    ASSERT_TRUE(original && imported && original->Is(varnelClassDocument) &&
                imported->Is(varnelClassDocument));
    // The example is first compared with a fixed text and then the imported document with the
    // example, so a changed example or description can be told from a loss in the round trip.
    // Placements in the document are in metres even with millimetres as unit: the axle's 0.5 is
    // the 500 of the RYN file. "(again)" marks a definition that was already described.
    const std::string expected = structure_test::DescribeDocument(varnel60::Document::Cast(original.get()));
    EXPECT_EQ(expected, "Car #0 u=millimeters t=1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1\n"
                        "  Axle #1 u=millimeters t=1,0,0,0.5,0,1,0,0,0,0,1,0.3,0,0,0,1\n"
                        "    Wheel #2 u=millimeters t=1,0,0,0,0,1,0,-0.8,0,0,1,0,0,0,0,1\n"
                        "    Wheel #2 u=millimeters t=0,-1,0,0,1,0,0,0.8,0,0,1,0,0,0,0,1 (again)\n"
                        "    Bolt #3 u=millimeters t=1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1\n"
                        "  Axle #1 u=millimeters t=1,0,0,-0.5,0,1,0,0,0,0,1,0.3,0,0,0,1 (again)\n"
                        "  Bolt #3 u=millimeters t=1,0,0,0,0,1,0,0,0,0,1,0.6,0,0,0,1 (again)\n");
    EXPECT_EQ(structure_test::DescribeDocument(varnel60::Document::Cast(imported.get())), expected);
}

namespace
{
bool Exists(const std::string& path)
{
    // F_OK asks for existence alone, so this holds for directories too; a later test uses it on
    // the part directory "/out/top".
    return access(path.c_str(), F_OK) == 0;
}

// A file that cannot be read, or holds something else, gives the text "no document", so the
// failure shows up in the comparison of the caller.
std::string ImportedStructure(const std::string& xml)
{
    varnel_api::Result read;
    std::unique_ptr<varnel_api::Object> document(varnel_api::XmlReader::ReadFile(xml, read));
    return document && document->Is(varnelClassDocument)
               ? structure_test::DescribeDocument(varnel60::Document::Cast(document.get()))
               : std::string("no document");
}
} // namespace

TEST(StructureExport, PerPartFilesGoBelowTheRootsDirectoryAndReadBack)
{
    const std::string expected = ImportedStructure(kExample);
    // By default the part files go into a directory named after the root file; with the setting
    // off they lie beside it. The settings text is empty or ends with a space, because "export" is
    // appended to it directly.
    struct Case
    {
        const char* settings;
        const char* partDirectory;
    } cases[] = {{"", "/out/car/"}, {"--set adapters/RYN/export/DirectoryForParts=FALSE ", "/out/"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.settings);
        // A fresh directory for each case, so part files left by the first cannot satisfy the
        // checks of the second.
        TempDir dir;
        ASSERT_EQ(mkdir((dir.path + "/out").c_str(), 0755), 0);
        const std::string ryn = dir.path + "/out/car.ryn", back = dir.path + "/back.xml";
        ASSERT_EQ(Host(std::string("--set adapters/RYN/export/FileFormat=PER_PART ") + c.settings + "export '" +
                       kExample + "' '" + ryn + "'"),
                  0);
        for (const char* part : {"Wheel.ryn", "Bolt.ryn"})
            EXPECT_TRUE(Exists(dir.path + c.partDirectory + part)) << part;
        // Axle is an assembly: its structure stays in the root file, and the parts below it get
        // files of their own.
        EXPECT_FALSE(Exists(dir.path + c.partDirectory + "Axle.ryn"));
        ASSERT_EQ(Host("import '" + ryn + "' '" + back + "'"), 0);
        // The import is given the root file alone, so the result can match only if the part files
        // are found from it.
        EXPECT_EQ(ImportedStructure(back), expected);
    }
}

TEST(StructureExport, NamesFromTheDocumentNeverLeaveTheOutputDirectory)
{
    TempDir dir;
    // The output goes one level below the temporary directory, so a file that ended up beside
    // "out" can be seen.
    ASSERT_EQ(mkdir((dir.path + "/out").c_str(), 0755), 0);
    const std::string xml = dir.path + "/hostile.xml";
    FILE* file = std::fopen(xml.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // Three parts below one assembly, with names holding a relative path, an absolute path, and
    // backslashes with a tab (written as &#x9;).
    std::fputs("<Document id=\"d\"><ProductDef id=\"pd\" name=\"P\"><InstanceGraph id=\"g\" rootRefs=\"#r\">\n"
               "<ProductRevisionView id=\"top\" name=\"Top\" instanceRefs=\"#i1 #i2 #i3\" type=\"assembly\"/>\n"
               "<ProductRevisionView id=\"a\" name=\"../../escaped\"/>\n"
               "<ProductRevisionView id=\"b\" name=\"/tmp/absolute\"/>\n"
               "<ProductRevisionView id=\"c\" name=\"..\\..\\back&#x9;tab\"/>\n"
               "<Instance id=\"i1\" partRef=\"#a\"/><Instance id=\"i2\" partRef=\"#b\"/>"
               "<Instance id=\"i3\" partRef=\"#c\"/><Instance id=\"r\" partRef=\"#top\"/>\n"
               "</InstanceGraph></ProductDef></Document>\n",
               file);
    std::fclose(file);
    const std::string ryn = dir.path + "/out/top.ryn", back = dir.path + "/back.xml";
    ASSERT_EQ(Host("--set adapters/RYN/export/FileFormat=PER_PART --set adapters/RYN/export/DirectoryForParts=FALSE "
                   "export '" + xml + "' '" + ryn + "'"),
              0);
    // Slashes, backslashes and the tab each become an underscore while dots stay: "../../escaped"
    // turns into ".._.._escaped", one plain file name instead of a path.
    EXPECT_TRUE(Exists(dir.path + "/out/.._.._escaped.ryn"));
    EXPECT_TRUE(Exists(dir.path + "/out/_tmp_absolute.ryn"));
    EXPECT_TRUE(Exists(dir.path + "/out/.._.._back_tab.ryn"));
    EXPECT_FALSE(Exists(dir.path + "/escaped.ryn"));
    EXPECT_FALSE(Exists("/tmp/absolute.ryn"));
    // The node names keep their text.
    ASSERT_EQ(Host("import '" + ryn + "' '" + back + "'"), 0);
    // Replacing characters is meant for file names; the names in the structure must come back with
    // their slashes.
    const std::string imported = ImportedStructure(back);
    EXPECT_NE(imported.find("../../escaped"), std::string::npos) << imported;
    EXPECT_NE(imported.find("/tmp/absolute"), std::string::npos) << imported;
}

TEST(StructureExport, EqualFileNamesWithoutNumbersEndTheExportBeforeAnythingIsWritten)
{
    TempDir dir;
    ASSERT_EQ(mkdir((dir.path + "/out").c_str(), 0755), 0);
    const std::string xml = dir.path + "/same.xml", errors = dir.path + "/errors.txt";
    FILE* file = std::fopen(xml.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("<Document id=\"d\"><ProductDef id=\"pd\" name=\"P\"><InstanceGraph id=\"g\" rootRefs=\"#r\">\n"
               "<ProductRevisionView id=\"top\" name=\"Top\" instanceRefs=\"#i1 #i2 #i3\" type=\"assembly\"/>\n"
               "<ProductRevisionView id=\"a\" name=\"Same\"/><ProductRevisionView id=\"b\" name=\"Same\"/>\n"
               "<ProductRevisionView id=\"c\" name=\"SAME\"/>\n"
               "<Instance id=\"i1\" partRef=\"#a\"/><Instance id=\"i2\" partRef=\"#b\"/>"
               "<Instance id=\"i3\" partRef=\"#c\"/><Instance id=\"r\" partRef=\"#top\"/>\n"
               "</InstanceGraph></ProductDef></Document>\n",
               file);
    std::fclose(file);
    // Host throws the error output away, so the command is put together here with stderr sent to a
    // file.
    const std::string command = std::string("'") + VARNEL_HOST_PATH +
                                "' --set adapters/RYN/export/FileFormat=PER_PART --set "
                                "adapters/RYN/export/Filenaming/AppendInteger=FALSE export '" +
                                xml + "' '" + dir.path + "/out/top.ryn' >/dev/null 2>'" + errors + "'";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    std::string text;
    // If the error file cannot be opened the text stays empty and the search for the message below
    // fails.
    if (FILE* in = std::fopen(errors.c_str(), "r"))
    {
        char buffer[512];
        // fgets delivers at most 511 characters at a time; appending the pieces puts longer lines
        // together again.
        while (std::fgets(buffer, sizeof buffer, in))
            text += buffer;
        std::fclose(in);
    }
    // The message has to name the file that two parts would share, relative to the output
    // directory.
    EXPECT_NE(text.find("top/Same.ryn"), std::string::npos) << text;
    // Neither the root file nor the part directory may exist, which shows that the names are
    // checked ahead of the first write.
    EXPECT_FALSE(Exists(dir.path + "/out/top.ryn"));
    EXPECT_FALSE(Exists(dir.path + "/out/top"));

    // With numbers the three parts get three files; names differing in case only stay apart without.
    ASSERT_EQ(Host("--set adapters/RYN/export/FileFormat=PER_PART export '" + xml + "' '" + dir.path +
                   "/out/top.ryn'"),
              0);
    // The first part keeps its name and the next ones get 1 and 2. SAME is numbered as well, so
    // the three names also differ where a file system ignores case.
    for (const char* name : {"Same.ryn", "Same_1.ryn", "SAME_2.ryn"})
        EXPECT_TRUE(Exists(dir.path + "/out/top/" + name)) << name;
}
