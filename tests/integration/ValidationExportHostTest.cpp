// Validation counts of a document exported from the command line, as the toolkit's fixture tool prints them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/HostTool.h"
#include "support/StructureBuilder.h"
#include "varnel/Xml.h"
#include "varnel60/Schema.h"

using namespace host_tool;
using namespace varnel60;
using varnel_api::String;


TEST(ValidationExportHost, CountsOfViewsBecomeTheNodesFidelityVersionAndCounts)
{
    structure_test::StructureBuilder b;
    ProductRevisionView* top = b.Part("Top");
    b.Root(top);
    auto* group = new ValidationPropertyGroup(b.doc.get());
    group->SetVersion(String("7"));
    // The two kinds print as 22 and 23 in the dump, so distinct values 2 and 5 show that each
    // value stays with its own kind.
    for (auto [kind, value] : {std::pair<eValidationCountEnum, int>{eValidationCountEnumModelView, 2},
                               {eValidationCountEnumNote, 5}})
    {
        auto* count = new ValidationCount;
        count->SetCount(kind);
        count->SetValue(value);
        count->SetOwnerURI(top);
        group->AddProperty(count);
    }
    // mkdtemp writes the generated name into this array, so it must be writable and is copied into
    // dir only after the call succeeded.
    char pattern[] = "/tmp/rynvalXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern, xml = dir + "/doc.xml", ryn = dir + "/out.ryn";
    ASSERT_TRUE(varnel_api::XmlWriter::WriteFile(*b.doc, xml).Ok());
    const Outcome exported = Host("--set adapters/RYN/general/PMIOption=PART_AND_ASM export '" + xml + "' '" + ryn + "'");
    ASSERT_EQ(exported.status, 0) << exported.output;
    const std::string dump = Command("'" + std::string(RYNTK_DUMP_PATH) + "' '" + ryn + "'").output;
    // One search string spans three lines, so it also checks order and adjacency: the group's
    // version 7 comes first, then ModelView as 22 with 2, then Note as 23 with 5.
    EXPECT_NE(dump.find("  fidelity 7\n  vcount 22 2\n  vcount 23 5\n"), std::string::npos) << dump;
    // Without PMI the walk adds no counts.
    const Outcome plain = Host("export '" + xml + "' '" + ryn + "'");
    // This export reuses the output path, so its status is checked before the dump is read.
    ASSERT_EQ(plain.status, 0) << plain.output;
    EXPECT_EQ(Command("'" + std::string(RYNTK_DUMP_PATH) + "' '" + ryn + "'").output.find("vcount"), std::string::npos);
    std::system(("rm -rf '" + dir + "'").c_str());
}
