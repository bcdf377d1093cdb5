// Import through the reader that keeps geometry in the RYN files, as a user runs it.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkHierarchy.h"
#include "support/DocumentSummary.h"
#include "support/HostTool.h"
#include "varnel/Xml.h"

using namespace host_tool;
using varnel_api::String;

namespace
{
// The settings strings end with a space because they are joined directly to one another and to the
// word "import".
const char* const kExternal = "--set adapters/RYN/import/Reader=EXTERNAL ";
// MIMIC alone is not enough to keep the file structure: the model views must be off, and a PMI
// option that asks for part PMI shatters the file as well, as the table of cases below shows.
const char* const kMimicWithoutPMI = "--set adapters/RYN/import/ProductStructure=MIMIC "
                                     "--set adapters/RYN/general/PMIOption=NONE "
                                     "--set adapters/RYN/import/ModelViews=FALSE ";

// Top (millimetres) holds Bolt (inches, a part file of its own), Nut (no file of its own, no units) and
// Sub (a file of its own) with Washer (a part file).
const char* const kModel = "assembly \"Top\" units=2\n"
                           "  part \"Bolt\" units=7 file=\"parts/bolt.ryn\"\n"
                           "  part \"Nut\"\n"
                           "  assembly \"Sub\" file=\"sub.ryn\"\n"
                           "    part \"Washer\" file=\"parts/washer.ryn\"\n";

// Each view's representations as "name format externalRef", "-" without a reference.
struct Imported
{
    Outcome outcome;
    std::unique_ptr<varnel_api::Object> root;
    // Keyed by view name, so views that share a name would share one list. A view without
    // representations gets no entry.
    std::map<std::string, std::vector<std::string>> representations;
    std::vector<std::string> summary;
};

// Runs the import and reads its XML back, even after a failed run. If no document can be read, the
// maps stay empty and only the outcome is filled, so a test sees the failure in its comparisons.
// The settings must end with a space or be empty.
Imported Import(const std::string& settings, const std::string& file, const std::string& xml)
{
    Imported imported;
    imported.outcome = Host(settings + "import '" + file + "' '" + xml + "'");
    varnel_api::Result read;
    imported.root.reset(varnel_api::XmlReader::ReadFile(xml, read));
    auto* document = varnel60::Document::Cast(imported.root.get());
    if (!document)
        return imported;
    imported.summary = document_summary::Describe(document);
    for (varnel60::ProductRevisionView* view : document->GetProductDef(0)->GetInstanceGraph(0)->GetParts())
        for (varnel60::Representation* representation : view->GetRepresentations())
        {
            // Stays empty when the representation has no external reference, which is then written
            // as "-".
            String reference;
            representation->GetExternalRefURI(reference);
            imported.representations[view->GetName().ToUTF8()].push_back(
                representation->GetName().ToUTF8() + " " + representation->GetFormat().ToString().ToUTF8() +
                " " + (reference.IsEmpty() ? std::string("-") : reference.ToUTF8()));
        }
    return imported;
}
} // namespace

TEST(ExternalReader, ShatteredPartsCarryTheirNodeAndNoFileReference)
{
    Fixture fixture(kModel);
    ASSERT_FALSE(fixture.file.empty());
    Imported i = Import(kExternal, fixture.file, fixture.dir + "/out.xml");
    EXPECT_EQ(i.outcome.status, 0) << i.outcome.output;
    EXPECT_EQ(i.outcome.output, "");
    // Top and Sub are absent: in a shattered import the assemblies carry no representation, only
    // the parts do.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"Bolt", {"RynkPart RYN -"}}, {"Nut", {"RynkPart RYN -"}}, {"Washer", {"RynkPart RYN -"}}};
    EXPECT_EQ(i.representations, expected);
    // Each view once in the instance graph; a part's units stay with it.
    const std::vector<std::string> summary = {
        "Top asm millimeters [model] Bolt Nut Sub", "Bolt solid inches [parts/bolt]", "Nut solid millimeters []",
        "Sub asm millimeters [sub] Washer", "Washer solid millimeters [parts/washer]"};
    EXPECT_EQ(i.summary, summary);
}

TEST(ExternalReader, MimicRefersToTheFilesBelowTheBasePath)
{
    Fixture fixture(kModel);
    ASSERT_FALSE(fixture.file.empty());
    Imported i = Import(std::string(kExternal) + kMimicWithoutPMI, fixture.file, fixture.dir + "/out.xml");
    EXPECT_EQ(i.outcome.status, 0) << i.outcome.output;
    EXPECT_EQ(i.outcome.output, "");
    const std::string base = fixture.dir + "/";
    // Nut has no file of its own and so refers to the file that holds it, model.ryn. Sub now
    // carries a representation itself, and Washer, which lies below it, has none.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"Bolt", {"RynkPart RYN " + base + "parts/bolt.ryn"}},
        {"Nut", {"RynkPart RYN " + base + "model.ryn"}},
        {"Sub", {"RynkAssembly RYN " + base + "sub.ryn"}}};
    EXPECT_EQ(i.representations, expected);

    // Run from the file's directory, the driver's base path "./" begins every reference.
    char here[4096];
    // The working directory belongs to the whole process, so it is saved here and put back before
    // the result is checked; otherwise later tests would run in the fixture's directory.
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(fixture.dir.c_str()), 0);
    // Both names are relative, so the tool and the reading of out.xml inside Import need the
    // changed directory.
    Imported relative = Import(std::string(kExternal) + kMimicWithoutPMI, "model.ryn", "out.xml");
    ASSERT_EQ(chdir(here), 0);
    EXPECT_EQ(relative.representations["Nut"], std::vector<std::string>{"RynkPart RYN ./model.ryn"});
}

TEST(ExternalReader, PMIOrModelViewsShatterAFileWhosePartsAreNotInFilesOfTheirOwn)
{
    Fixture fixture(kModel);
    ASSERT_FALSE(fixture.file.empty());
    const std::string note = "error 6 severity 1: Shattering file in order to fully expand file structure as "
                             "required by PMIOption/ModelView options\n";
    // The second row shows that model views, on unless switched off, are enough to shatter the
    // file, and the third that part PMI alone is too. The fourth shows that the PMI option left
    // unset does not ask for it.
    struct Case
    {
        const char* settings;
        bool shattered;
    } cases[] = {
        {"", true},
        {"--set adapters/RYN/general/PMIOption=NONE ", true},
        {"--set adapters/RYN/general/PMIOption=PART_ONLY --set adapters/RYN/import/ModelViews=FALSE ", true},
        {"--set adapters/RYN/import/ModelViews=FALSE ", false},
        {"--set adapters/RYN/general/PMIOption=NONE --set adapters/RYN/import/ModelViews=FALSE ", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.settings);
        Imported i = Import(std::string(kExternal) + "--set adapters/RYN/import/ProductStructure=MIMIC " +
                                c.settings,
                            fixture.file, fixture.dir + "/out.xml");
        EXPECT_EQ(i.outcome.status, 0);
        // The whole output is compared, so a shattering run prints the note and nothing else, and
        // the others print nothing.
        EXPECT_EQ(i.outcome.output, c.shattered ? note : "");
        // The first 14 characters reach just past "RynkPart RYN ": a "-" there means no reference,
        // a "/" the start of an absolute path.
        EXPECT_EQ(i.representations["Nut"][0].substr(0, 14), c.shattered ? "RynkPart RYN -" : "RynkPart RYN /");
    }
}

TEST(ExternalReader, AFileNameLeavingTheDirectoryGivesNoReference)
{
    Fixture fixture("assembly \"Top\"\n");
    ASSERT_FALSE(fixture.file.empty());
    // A file written whole, whose part names a file outside its directory.
    RynkEntityFactory::init(0, 0, nullptr);
    RynkAssembly* top = RynkEntityFactory::createAssembly(RynkString("Top"));
    top->setFileName(RynkString("model.ryn"));
    // A step upwards, an absolute path, a backslash and a "." step. The last would still end below
    // the directory, yet it is expected to be refused like the others.
    for (const char* name : {"../evil.ryn", "/etc/evil.ryn", "a\\b.ryn", "parts/./good.ryn"})
    {
        // The node takes the file name as its own name too, so the view can be looked up by it
        // later. The creator's reference is dropped only after addChild has put the part into the
        // tree.
        RynkPart* part = RynkEntityFactory::createPart(RynkString(name));
        part->setFileName(RynkString(name));
        top->addChild(part);
        part->unref();
    }
    RynkFile::WriteOptions options;
    options.monolithic = true;
    std::string error;
    // Writes under the name of the fixture's own file, so the import below reads this model and
    // not the bare assembly the fixture began with.
    ASSERT_TRUE(RynkFile::write(top, fixture.dir, "model.ryn", options, error)) << error;
    top->unref();
    RynkEntityFactory::fini();

    // MIMIC is needed here: a shattered import gives parts no reference in any case, so "-" would
    // prove nothing.
    Imported i = Import(std::string(kExternal) + kMimicWithoutPMI, fixture.file, fixture.dir + "/out.xml");
    for (const char* name : {"../evil.ryn", "/etc/evil.ryn", "a\\b.ryn", "parts/./good.ryn"})
    {
        SCOPED_TRACE(name);
        // The part itself still comes back with its representation; it loses only the reference.
        EXPECT_EQ(i.representations[name], std::vector<std::string>{"RynkPart RYN -"});
        // Searched as a part of the output, because the messages for all four names stand in it
        // together.
        EXPECT_NE(i.outcome.output.find(std::string("error 2 severity 2: The file name \"") + name + "\" of \"" +
                                        name + "\" leaves the directory of the RYN file"),
                  std::string::npos)
            << i.outcome.output;
    }
}
