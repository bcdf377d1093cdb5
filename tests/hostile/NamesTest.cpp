// Node names with characters XML 1.0 cannot hold: what the import writes still parses.
#include <gtest/gtest.h>

#include <memory>

#include "hostile/HostSupport.h"
#include "varnel/Xml.h"
#include "varnel60/Schema.h"

using namespace hostile;

// Each name goes from a text model through the dump tool into a RYN file, through the host's
// import into XML, and back through the XML reader, so a character that XML forbids would already
// fail at the parse.
TEST(HostileNames, TheImportedDocumentAlwaysParses)
{
    // Forbidden characters come back as U+FFFD one for one, so two controls give two of them. Tab,
    // line feed and carriage return are allowed and must survive; written raw in an attribute, a
    // parser would turn them into spaces.
    struct Case
    {
        const char* escaped; // in the toolkit's text form
        std::u16string read; // the view's name read back from the XML
    } cases[] = {
        {"a\\u0001b", u"a\uFFFDb"},
        {"\\u001F\\u0008", u"\uFFFD\uFFFD"},
        {"nul\\u0000", u"nul\uFFFD"},
        {"x\\uFFFEy\\uFFFF", u"x\uFFFDy\uFFFD"},
        {"tab\\u0009lf\\u000Acr\\u000D", u"tab\u0009lf\u000Acr\u000D"},
        {"fine \\u00E9\\u4E2D", u"fine \u00E9\u4E2D"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.escaped);
        TempDir dir;
        WriteText(dir.file("model.txt"), std::string("assembly \"Top\"\n  part \"") + c.escaped + "\"\n");
        ASSERT_EQ(Shell("'" + std::string(RYNTK_DUMP_PATH) + "' --make " + Quoted(dir.file("model.txt")) + " " +
                      Quoted(dir.file("model.ryn")))
                      .status,
                  0);
        Outcome o = Host("import " + Quoted(dir.file("model.ryn")) + " " + Quoted(dir.file("model.xml")));
        ASSERT_EQ(o.status, 0) << o.output;
        varnel_api::Result read;
        std::unique_ptr<varnel_api::Object> root(varnel_api::XmlReader::ReadFile(dir.file("model.xml"), read));
        ASSERT_TRUE(root) << (read.NumberOfErrors() ? read.GetError(0).text.ToUTF8() : "");
        auto* document = varnel60::Document::Cast(root.get());
        ASSERT_NE(document, nullptr);
        // The assembly is a view too, so the name is searched for among all of them.
        bool found = false;
        for (varnel60::ProductRevisionView* view : document->GetProductDef(0)->GetInstanceGraph(0)->GetParts())
            found = found || view->GetName().Str() == c.read;
        EXPECT_TRUE(found);
    }
}
