// What goes wrong reaches the user: the toolkit's reason with severity 3, and warnings for settings that
// change nothing.
#include <gtest/gtest.h>

#include "hostile/HostSupport.h"

using namespace hostile;

// Prepares one good RYN file and two damaged ones, then runs the host once for each row of a table
// and checks the exit status and the printed text. Failing rows expect status 1 and the full
// reason; settings without effect expect status 0, so a warning never stops the conversion. Rows
// that expect silence use accepted settings, or a key of another adapter, and prove that the
// warnings are not given too freely. The good file comes from an export that has to succeed first,
// because the load and import rows read it.
TEST(HostileReasons, FailuresSayWhyAndSettingsThatChangeNothingAreWarned)
{
    TempDir dir;
    WriteText(dir.file("doc.xml"), Document("#i", "<ProductRevisionView id=\"v\" name=\"V\"/>\n"
                                                  "<Instance id=\"i\" partRef=\"#v\"/>\n"));
    ASSERT_EQ(Host("export " + Quoted(dir.file("doc.xml")) + " " + Quoted(dir.file("good.ryn"))).status, 0);
    const std::string good = Shell("cat " + Quoted(dir.file("good.ryn"))).output;
    // Only the last three bytes go, so the start of the file still identifies it as RYN and the
    // load fails on its length. The text file below fails earlier, on the signature.
    WriteText(dir.file("cut.ryn"), good.substr(0, good.size() - 3));
    WriteText(dir.file("text.ryn"), "not a RYN file");
    // The trailing underscore is needed because export is a C++ keyword.
    const std::string export_ = "export " + Quoted(dir.file("doc.xml")) + " " + Quoted(dir.file("out.ryn"));
    const std::string import = "import " + Quoted(dir.file("good.ryn")) + " " + Quoted(dir.file("out.xml"));
    struct Case
    {
        std::string arguments;
        int status;
        std::string says;
        std::string saysNot;
    } cases[] = {
        {"load " + Quoted(dir.file("cut.ryn")), 1,
         "error 2 severity 3: Failed to import RYN " + dir.file("cut.ryn") + ": " + dir.file("cut.ryn") +
             ": the file is truncated or has trailing data\n",
         ""},
        {"import " + Quoted(dir.file("text.ryn")) + " " + Quoted(dir.file("out.xml")), 1,
         "error 2 severity 3: Failed to import RYN " + dir.file("text.ryn") + ": " + dir.file("text.ryn") +
             ": not a RYN file (no RYN signature)\n",
         ""},
        {"--set adapters/RYN/export/HonourSaveAsName=FALSE " + export_, 0,
         "error 1 severity 1: The configuration key 'adapters/RYN/export/HonourSaveAsName' is no option of the "
         "RYN adapter and is ignored\n",
         ""},
        {"--set adapters/RYN/import/removeunitaryscaling=TRUE " + import, 0,
         "The configuration key 'adapters/RYN/import/removeunitaryscaling' is no option", ""},
        {"--set adapters/RYN/Bogus=1 load " + Quoted(dir.file("good.ryn")), 0,
         "The configuration key 'adapters/RYN/Bogus' is no option", ""},
        {"--set adapters/RYN/export/HonorSaveAsName=FALSE --set adapters/RYN/logging/Switch=OFF "
         "--set adapters/OTHER/key=1 " +
             export_,
         0, "", "is no option"},
        {"--set adapters/RYN/export/FileFormat=PER-PART " + export_, 0,
         "error 1 severity 1: The value 'PER-PART' of the configuration key 'adapters/RYN/export/FileFormat' is none "
         "of its choices (MONOLITHIC, PER_ASSEMBLY, PER_PART, PER_NODE, USE_FILE_ATTR)\n",
         ""},
        {"--set adapters/RYN/export/FileFormat=PER_PART --set adapters/RYN/RynTk/exporter/Precision=SINGLE " +
             export_,
         0, "", "none of its choices"},
        {"--set adapters/RYN/logging/Switch=ON --set adapters/RYN/logging/FileName=" + dir.file("no/such/dir.log") +
             " " + import,
         0, "error 1 severity 1: The log file '" + dir.file("no/such/dir.log") + "' cannot be opened", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        Outcome o = Host(c.arguments);
        EXPECT_EQ(o.status, c.status) << o.output;
        // An empty expected text is found at position 0, so rows that only forbid a text pass
        // here.
        EXPECT_NE(o.output.find(c.says), std::string::npos) << o.output;
        // An empty forbidden text has to be skipped: find would report it at position 0 and the
        // check would fail for every such row.
        if (!c.saysNot.empty())
        {
            EXPECT_EQ(o.output.find(c.saysNot), std::string::npos) << o.output;
        }
        // Said once, not by the nested Load of an import as well.
        if (!c.says.empty())
        {
            // The second search starts one character after the first hit. If there was no hit,
            // npos + 1 wraps to 0 and the whole output is searched again without success, so only
            // the check above reports the missing text.
            EXPECT_EQ(o.output.find(c.says, o.output.find(c.says) + 1), std::string::npos) << o.output;
        }
    }
}
