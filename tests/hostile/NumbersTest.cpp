// Placements and units that cannot be written as they are: each is named, never written as the identity.
#include <gtest/gtest.h>

#include "hostile/HostSupport.h"

using namespace hostile;

namespace
{
// A part placed by one instance with that transform text, the part in `unit` (a Unit element's content).
std::string PlacedPart(const std::string& transform, const std::string& unit = "<Metre id=\"m\" prefix=\"milli\"/>",
                       const std::string& partRef = "#v")
{
    // The ids are fixed because the expected messages quote them: t is the transform, i the
    // instance, v the view and u its unit. The part reference is a parameter so that a case can
    // point it at something that is not a view.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document id=\"d\">\n<ProductDef id=\"p\" name=\"P\">\n"
           "<InstanceGraph id=\"g\" rootRefs=\"#i\">\n"
           "<ProductRevisionView id=\"v\" name=\"V\"><PropertyGroup id=\"pg\"><DisplayPreferences id=\"dp\" "
           "unitRef=\"#u\"/></PropertyGroup></ProductRevisionView>\n"
           "<Instance id=\"i\" partRef=\"" +
           partRef + "\"><Transform id=\"t\">" + transform +
           "</Transform></Instance>\n</InstanceGraph>\n</ProductDef>\n<Unit id=\"u\">" + unit +
           "</Unit>\n</Document>\n";
}
} // namespace

TEST(HostileNumbers, PlacementsThatCannotBeWrittenAreNamed)
{
    const std::string identity = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";
    // Severity 3 goes with status 1 and severity 1 with status 0, where the export carries on. In
    // the overflow case 1e308 metres become 1e311 in the millimetres of the node, beyond the
    // largest double of about 1.8e308. Negative zeros equal zero, so the matrix with signs counts
    // as a zero matrix as well.
    struct Case
    {
        const char* name;
        std::string document;
        int status;
        std::string says;
    } cases[] = {
        {"not a number", PlacedPart("1 0 0 nan 0 1 0 0 0 0 1 0 0 0 0 1"), 1,
         "error 2 severity 3: Transform 't' holds a number that is not finite"},
        {"infinity", PlacedPart("1 0 0 0 0 1 0 0 0 0 1 -inf 0 0 0 1"), 1,
         "error 2 severity 3: Transform 't' holds a number that is not finite"},
        {"overflow in the node's units", PlacedPart("1 0 0 1e308 0 1 0 0 0 0 1 0 0 0 0 1"), 1,
         "error 2 severity 3: The placement of Transform 't' overflows when scaled to the units of its node"},
        {"fifteen numbers", PlacedPart("1 0 0 0 0 1 0 0 0 0 1 0 0 0 0"), 1,
         "error 2 severity 3: Transform 't' holds 15 numbers, not the 16 of a placement"},
        {"seventeen numbers", PlacedPart(identity + " 1"), 1,
         "error 2 severity 3: Transform 't' holds 17 numbers, not the 16 of a placement"},
        {"a part reference to a transform", PlacedPart(identity, "<Metre id=\"m\" prefix=\"milli\"/>", "#t"), 1,
         "error 2 severity 3: Instance 'i' places Transform 't', which is not a product revision view"},
        {"a zero matrix", PlacedPart("0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"), 0,
         "error 2 severity 1: Transform 't' is a zero matrix"},
        {"a zero matrix of signed zeros", PlacedPart("-0 0 0 0 0 -0 0 0 0 0 -0 0 0 0 0 -0"), 0,
         "error 2 severity 1: Transform 't' is a zero matrix"},
        {"an unknown unit", PlacedPart(identity, "<GeneralUnitComponent id=\"gu\" name=\"furlongs\"/>"), 0,
         "error 2 severity 1: Unit 'u' is no length unit a RYN file holds: ProductRevisionView 'v' is written "
         "without units"},
    };
    for (const Case& c : cases)
    {
        // The trace puts the case's name into a failure message, which would otherwise show only
        // the host's output.
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteText(dir.file("doc.xml"), c.document);
        Outcome o = Host("export " + Quoted(dir.file("doc.xml")) + " " + Quoted(dir.file("out.ryn")));
        EXPECT_EQ(o.status, c.status) << o.output;
        EXPECT_NE(o.output.find(c.says), std::string::npos) << o.output;
        // The output file must exist exactly when the export succeeded: a refused document leaves
        // no file behind, and one that only drew a warning is still written.
        EXPECT_EQ(access(dir.file("out.ryn").c_str(), F_OK) == 0, c.status == 0);
    }
}
