/*
 * Tests that trees of varnel60 objects can be written as XML text and read back. The tests build a
 * Document in memory or spell out a text, pass it through XmlWriter and XmlReader, and compare
 * trees, texts or the start of the error message. MakeDocument supplies the sample tree for the
 * round-trip, stored-text, truncation and file tests, and ExpectSame walks two trees in step. A
 * read returns a root that the caller owns, held here in a unique_ptr, and reports errors through
 * a Result; for refused input the root is null.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

#include "varnel/Xml.h"
#include "varnel60/Schema.h"

#include "support/DocumentSummary.h"

using namespace varnel60;
using varnel_api::Array;
using varnel_api::Result;
using varnel_api::String;
using varnel_api::XmlReader;
using varnel_api::XmlWriter;

namespace
{
// A product structure with user data, representations, materials and references between them.
std::unique_ptr<Document> MakeDocument()
{
    // The order of the Add calls matters: the round-trip test finds objects by index (leaf is part
    // 1, ryn is representation 1, the third child of the line is the plain point), and
    // WrittenDocument.xml holds the text of this exact tree. A change here needs both brought into
    // line.
    auto doc = std::make_unique<Document>();
    doc->SetAuthor("RYN Adapter");
    Unit* unit = doc->AddUnit();
    unit->AddMetre(eUnitPrefixTypeMilli, 1);
    // Made without a parent and tied to the document by SetOwner, where the unit and the colour
    // come from Add calls, so both ways of placing an object are written and read. The name holds
    // the quote, angle brackets and ampersand that have to be escaped in an attribute.
    Material* steel = new Material();
    steel->SetName("Steel \"S235\" <&>");
    steel->SetDiffuse({0.1, 0.2, 1.0 / 3.0});
    steel->SetOwner(doc.get());
    Colour* red = doc->AddColour();
    red->SetAmbient({1, 0, 0});
    red->SetDiffuseOverride(ePropertyOverrideEnumInhibit);

    ProductDef* def = doc->AddProductDef();
    def->SetName("assembly");
    def->SetRevision("1.0");
    InstanceGraph* graph = def->AddInstanceGraph();
    ProductRevisionView* top = graph->AddPart();
    top->SetName("top");
    top->SetType(ePartTypeAssembly);
    ProductRevisionView* leaf = graph->AddPart();
    leaf->SetName("leaf\nsecond line");
    leaf->SetType(ePartTypeSolid);
    // A fraction and a small negative number in exponent form make the bound's text carry more
    // than whole numbers.
    leaf->AddBound()->SetValues(0, 0, 0, 1, 2.5, -3e-9);
    Representation* brep = leaf->AddRepresentation();
    brep->SetName("DOVBrep");
    brep->SetFormat(eRepresentationFormatTypeDOV);
    Representation* ryn = leaf->AddRepresentation();
    ryn->SetName("RynkPart");
    // The format is given as text here and as an enum value on brep. The round-trip test expects
    // it to come back as eRepresentationFormatTypeRYN, so the text has to match that value's
    // written form.
    ryn->SetFormat(String("RYN"));
    ryn->SetEquivalentRef(brep);
    // The two representations name each other, so whichever is written first refers to an element
    // further down the text. The reader can bind that reference only once the later element is
    // known.
    brep->SetEquivalentRef(ryn);
    // A reference out of the document: it has a '#' inside it and a blank after that, and must
    // come back as this one text rather than be split at the blank or looked up as a local id.
    ryn->SetExternalRefURI(String("parts/leaf.ryn#node 7"));
    CompoundRep* compound = brep->AddCompoundRep();
    compound->SetFormat(eRepresentationFormatTypeDOV);

    Instance* instance = graph->AddInstance();
    instance->SetName("leaf.1");
    // Targets are given in several forms in this function: an ObjectHandle here, plain pointers
    // for the material and the occurrence, and text further down.
    instance->SetPartURI(varnel_api::ObjectHandle(leaf));
    instance->SetMaterialRef(steel);
    Transform* transform = instance->AddTransform();
    // Sixteen numbers with 10 at index 3, the entry that the round-trip test reads back as
    // matrix[3].
    transform->SetContent(Array<double>{1, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    UserData* data = new UserData();
    data->SetType("RynkProperties");
    UserValue* value = data->AddUserValue();
    value->SetTitle("RynFileName");
    value->SetValue("leaf.ryn");
    value->SetType(eUserValueDataTypeString);
    instance->AddAttribute(data);
    ApplicationRef* appRef = instance->AddApplicationRef();
    appRef->SetApplication("RYNAdapter");
    appRef->SetLabel("id=7");
    graph->AddRootRef(instance);
    top->AddInstanceRef(instance);
    // The same instance is listed a second time, now as the text '#' plus its id. The list so
    // holds an object and a text that mean the same element, and both entries must survive the
    // round trip.
    top->AddInstanceRef(String("#") + instance->GetId());

    ProductView* view = def->AddProductView();
    view->SetName("default");
    Occurrence* occurrence = view->AddOccurrence();
    occurrence->AddInstanceURI(instance);
    occurrence->SetPartURI(leaf);
    occurrence->AddRepresentationURI(brep);
    view->AddRootRef(occurrence);
    PropertyGroup* group = leaf->AddPropertyGroup();
    // The count is made alone and handed to the group by AddProperty, while the centre of mass
    // below is given the group in its constructor.
    ValidationCount* count = new ValidationCount();
    count->SetCount(eValidationCountEnumNote);
    count->SetValue(3);
    group->AddProperty(count);
    CentreOfMass* centre = new CentreOfMass(group);
    // 1e300 is near the top of the range of a double, so it needs an exponent in the text and must
    // not lose digits.
    centre->SetValue(varnel_api::Vector(0.5, -0.25, 1e300));

    // A plain element and a second reference point, which need their role written.
    new ExternalReference(leaf);
    Line* line = new Line();
    // The end point is taken by name first. Of the two points then made directly on the line, the
    // first gets the start point and the second finds no free field, which is why the round-trip
    // test expects three children and no owner field on the third.
    line->AddEndPoint()->SetPosition(varnel_api::Vector(1, 1, 1));
    new ReferencePoint(line);
    new ReferencePoint(line); // both fields taken: a plain element
    // Until this call the line belongs to nothing; adding it as a curve puts it and its three
    // points into the document.
    doc->AddConstructionGeometry()->AddCurve(line);
    // An annotation, its display and the instance that shows it.
    Note* note = new Note(doc.get());
    note->SetStandard(eAnn3DDimensionStandardTypeASME2009);
    Ann3DTextItem* item = note->AddText()->AddItem();
    item->SetContent(String("\u00d8 12 \u00b10.1"));
    item->SetSymbol(String("plusMinus"));
    NoteDisplay* display = new NoteDisplay(doc.get());
    // The display type is set as text, yet the round-trip test reads it as the enum value
    // eAnn3DNoteDisplayEnumFlatToScreen, so this spelling has to be one that the schema knows.
    display->SetDisplayType(String("flatToScreen"));
    display->SetTextHeight(0.0035);
    display->AddDisplayPlane()->SetZAxis(varnel_api::Vector(0, 0, 1));
    PolyLine* curve = display->AddLeader()->AddCurve();
    curve->SetDimension(3);
    curve->SetPoints({0, 0, 0, 1, 1, 0});
    Locator* locator = new Locator(doc.get());
    // This enum value is written as the single letter H in mainHoleType, which the round-trip test
    // looks for in the text itself.
    locator->SetMainHoleType(eAnn3DLocatorHoleTypeHUpper);
    Ann3DInstance* shown = doc->AddAnn3DInstance();
    shown->SetInstancedURI(note);
    shown->SetDisplayURI(display);
    shown->SetValid(eTriStateBooleanEnumTrue);
    // Appearance the export reads: texture coordinates, a crosshatch line and an identified folder.
    EntityTexture* texture = brep->AddEntityTexture();
    texture->SetTextureId(String("tex"));
    texture->AddTextureCoord()->SetContent(Array<double>{0.25, 0.5});
    Ann3DCrosshatchLine* hatch = doc->AddCrosshatchPatternDefinition()->AddGroup()->AddLine();
    hatch->SetOffset(0.125);
    hatch->AddSegment()->SetPhantom(true);
    Folder* folder = new Folder(doc.get());
    folder->AddApplicationRef()->SetLabel(String("id=3"));
    folder->AddFolderContentURI(view);
    StringField* keyword = new StringField(doc.get());
    keyword->SetContent(String("a < b"));
    return doc;
}

// Same class, id, attributes, content and children, recursively.
void ExpectSame(const Object& a, const Object& b)
{
    // The ASSERT checks here guard the steps that follow them. A fatal failure leaves only the
    // current call, so the callers further up the recursion go on to compare the remaining
    // siblings.
    ASSERT_EQ(a.GetClassName(), b.GetClassName());
    EXPECT_EQ(a.GetId(), b.GetId());
    varnel_api::Map<String, String> av = a.GetAttributeValues(), bv = b.GetAttributeValues();
    // Equal counts are needed before the loop, because it tests only ai against its end and moves
    // bi along with it.
    ASSERT_EQ(av.Count(), bv.Count()) << a.GetClassName().ToUTF8();
    for (auto ai = av.begin(), bi = bv.begin(); ai != av.end(); ++ai, ++bi)
    {
        EXPECT_EQ(ai->first, bi->first);
        EXPECT_EQ(ai->second, bi->second) << ai->first.ToUTF8();
    }
    EXPECT_EQ(a.GetContentText(), b.GetContentText());
    // The owner field is the role a child has in its parent. Comparing it catches a point that
    // came back as a plain child, or in the other role, with all its attributes right.
    EXPECT_EQ(a.GetOwnerField(), b.GetOwnerField());
    // Children are compared by position, so their order counts too. Stopping on unequal counts
    // keeps GetElement(i) on b within range.
    ASSERT_EQ(a.NumberOfElements(), b.NumberOfElements());
    for (std::size_t i = 0; i < a.NumberOfElements(); ++i)
        ExpectSame(*a.GetElement(i), *b.GetElement(i));
}
} // namespace

// Checks the round trip three ways: the trees match, the text written from the tree read equals
// the first text, and chosen values and references are looked at one by one. The last part is
// needed because two trees with equal attribute texts could still hold references that are not
// bound to objects.
TEST(Xml, RoundTripGivesTheSameDocumentAndBytes)
{
    std::unique_ptr<Document> doc = MakeDocument();
    std::string written = XmlWriter::WriteString(*doc);
    // Setting SHOW_XML in the environment prints the text, to look at by eye.
    if (std::getenv("SHOW_XML"))
        std::puts(written.c_str());
    EXPECT_EQ(written, XmlWriter::WriteString(*doc)); // deterministic

    Result result;
    std::unique_ptr<Object> back(XmlReader::ReadString(written, result));
    // The message asks for error 0 only when there is one, since a null root with an empty Result
    // would otherwise index past the errors.
    ASSERT_TRUE(back) << (result.NumberOfErrors() ? result.GetError(0).text.ToUTF8() : "");
    EXPECT_TRUE(result.Ok());
    ExpectSame(*doc, *back);
    EXPECT_EQ(written, XmlWriter::WriteString(*back));

    // References are bound to the objects read.
    Document* read = Document::Cast(back.get());
    ASSERT_NE(nullptr, read);
    InstanceGraph* graph = read->GetProductDef(0)->GetInstanceGraph(0);
    Instance* instance = graph->GetInstance(0);
    ProductRevisionView* leaf = graph->GetPart(1);
    // Resolving must give the leaf in the tree just read. Pointer equality would fail if the
    // reference led to the object of the same id in doc, which is still alive.
    EXPECT_EQ(static_cast<Object*>(leaf), instance->ResolvePartURI());
    EXPECT_EQ(static_cast<Object*>(read->GetMaterial(0)), instance->ResolveMaterialRef());
    EXPECT_EQ(String("Steel \"S235\" <&>"), read->GetMaterial(0)->GetName());
    EXPECT_EQ(String("leaf\nsecond line"), leaf->GetName());
    // Compared for exact equality on purpose: 1.0 / 3.0 has no short decimal form, so the writer
    // must put out enough digits to give back the same double.
    EXPECT_EQ(1.0 / 3.0, read->GetMaterial(0)->GetDiffuse()[2]);
    Representation* ryn = leaf->GetRepresentation(1);
    EXPECT_EQ(static_cast<Object*>(leaf->GetRepresentation(0)), ryn->ResolveEquivalentRef());
    String external;
    EXPECT_TRUE(ryn->GetExternalRefURI(external).Ok());
    EXPECT_EQ(String("parts/leaf.ryn#node 7"), external);
    EXPECT_EQ(eRepresentationFormatTypeRYN, ryn->GetFormat());
    Curve* line = read->GetConstructionGeometry(0)->GetCurve(0);
    EXPECT_TRUE(line->HasStartPoint());
    EXPECT_TRUE(line->HasEndPoint());
    ASSERT_EQ(3u, line->NumberOfElements());
    // The third point was made after both roles had been taken, so it must come back with no role
    // instead of being given one by the reader.
    EXPECT_EQ(nullptr, line->GetElement(2)->GetOwnerField());
    UserData* data = dynamic_cast<UserData*>(instance->GetAttribute(0));
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(String("leaf.ryn"), data->GetUserValue(0)->GetValue());
    Array<double> matrix;
    EXPECT_TRUE(instance->GetTransform()->GetContent(matrix).Ok());
    EXPECT_EQ(10.0, matrix[3]);
    Ann3DInstance* shown = read->GetAnn3DInstance(0);
    Note* note = Note::Cast(shown->ResolveInstancedURI());
    ASSERT_NE(nullptr, note);
    String content;
    EXPECT_TRUE(note->GetText(0)->GetItem(0)->GetContent(content).Ok());
    EXPECT_EQ(String("\u00d8 12 \u00b10.1"), content);
    EXPECT_EQ(eAnn3DNoteDisplayEnumFlatToScreen,
              NoteDisplay::Cast(shown->ResolveDisplayURI())->GetDisplayType());
    EXPECT_NE(std::string::npos, written.find("mainHoleType=\"H\""));

    // New objects get ids clear of those read.
    Instance fresh;
    // A newly made object must not share an id with the tree just read, or adding it there would
    // make the id ambiguous. Looking up the new id in that tree has to find nothing.
    EXPECT_EQ(nullptr, read->ResolveId(fresh.GetId()));
}

// WrittenDocument.xml is what the writer made of this document before it kept the roles of siblings
// as it walks them (ids numbered in order of appearance).
TEST(Xml, WritesTheTextItWroteBefore)
{
    // Opened in binary mode so that the bytes are compared as stored, with no line ends
    // translated.
    std::ifstream in(RYN_SOURCE_DIR "/tests/varnel60/WrittenDocument.xml", std::ios::binary);
    ASSERT_TRUE(in);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(document_summary::NormalisedXml(*MakeDocument()), before);
}

// Every cut of a good document is refused cleanly, with nothing left behind.
// A reference list goes out as its value's text whatever it mixes: live objects, a deleted one, a text.
TEST(Xml, ReferenceListsAreWrittenAsTheirText)
{
    Document doc;
    Instance* placed[3];
    // Loops by reference so that the new pointers are stored in placed; they are used for the
    // lists below and for the delete.
    for (Instance*& instance : placed)
    {
        instance = new Instance();
        ASSERT_TRUE(doc.AddElement(instance).Ok());
    }
    auto* objects = new ProductRevisionView();
    auto* mixed = new ProductRevisionView();
    for (ProductRevisionView* view : {objects, mixed})
    {
        ASSERT_TRUE(doc.AddElement(view).Ok());
        for (Instance* instance : placed)
            view->AddInstanceRef(instance);
    }
    // Only mixed gets a text entry. The blank in it matters because entries of a list are parted
    // by blanks, so the writer has to give it the same form as FormatValue does.
    ASSERT_TRUE(mixed->AddLink(ProductRevisionView::f_InstanceRef, String("parts/a b.ryn#n")).Ok());
    // Works out both sides afresh on each call: the written document, and the text that
    // FormatValue makes of each view's current value. It can therefore run again after the tree
    // has changed.
    const auto expectTexts = [&]
    {
        const std::string written = XmlWriter::WriteString(doc);
        for (ProductRevisionView* view : {objects, mixed})
        {
            const varnel_api::FieldValue* value = view->FindValue(ProductRevisionView::f_InstanceRef);
            ASSERT_NE(nullptr, value);
            const std::string text =
                varnel_api::Schema::FormatValue(varnel_api::FieldKind::Refs, nullptr, *value).ToUTF8();
            EXPECT_NE(std::string::npos, written.find("instanceRefs=\"" + text + "\"")) << text;
        }
    };
    expectTexts();
    // Deletes an instance that both lists still refer to. The test does not fix how the lost entry
    // looks, only that the writer and FormatValue agree on it.
    delete placed[1];
    expectTexts();
}

// Each character that needs escaping is escaped alone in a plain text, in an attribute and in content;
// what XML has no place for becomes U+FFFD. The texts read back as they were, but for those.
TEST(Xml, EachCharacterThatNeedsEscapingIsEscapedAlone)
{
    // One text with its expected form as an attribute, its expected form as content, and the text
    // expected after reading. The forms differ for the quote, newline and tab: content keeps them
    // as they are, but in an attribute a bare quote would end the value and an XML parser turns
    // bare newlines and tabs into blanks. A carriage return is escaped in both, since parsers turn
    // a bare one into a newline.
    struct Case
    {
        const char16_t* text;
        const char* attribute;
        const char* content;
        const char16_t* back;
    };
    // The literals are split before the b where a hex escape precedes it, because b is a hex digit
    // and would be read as part of the escape. The bytes EF BF BD are U+FFFD in UTF-8.
    const Case cases[] = {
        {u"a&b", "a&amp;b", "a&amp;b", u"a&b"},
        {u"a<b", "a&lt;b", "a&lt;b", u"a<b"},
        {u"a>b", "a&gt;b", "a&gt;b", u"a>b"},
        {u"a\"b", "a&quot;b", "a\"b", u"a\"b"},
        {u"a\nb", "a&#10;b", "a\nb", u"a\nb"},
        {u"a\tb", "a&#9;b", "a\tb", u"a\tb"},
        {u"a\rb", "a&#13;b", "a&#13;b", u"a\rb"},
        {u"a\x01" u"b", "a\xEF\xBF\xBD" "b", "a\xEF\xBF\xBD" "b", u"a\xFFFD" u"b"},
        {u"a\xFFFE" u"b", "a\xEF\xBF\xBD" "b", "a\xEF\xBF\xBD" "b", u"a\xFFFD" u"b"},
        {u"plain", "plain", "plain", u"plain"},
    };
    for (const Case& c : cases)
    {
        Document doc;
        auto* material = new Material();
        material->SetName(String(c.text));
        ASSERT_TRUE(doc.AddElement(material).Ok());
        auto* field = new StringField(&doc);
        ASSERT_TRUE(field->SetContent(String(c.text)).Ok());
        const std::string written = XmlWriter::WriteString(doc);
        // The search text includes the quotes around the value, and the one below the tags around
        // the content, so a character escaped twice or an extra character next to it would fail.
        EXPECT_NE(std::string::npos, written.find(std::string("name=\"") + c.attribute + "\"")) << written;
        EXPECT_NE(std::string::npos, written.find(std::string(">") + c.content + "</StringField>")) << written;
        Result result;
        std::unique_ptr<Object> back(XmlReader::ReadString(written, result));
        ASSERT_TRUE(back && result.Ok()) << written;
        // The material was added first and the field second, hence the elements 0 and 1.
        EXPECT_EQ(String(c.back), Material::Cast(back->GetElement(0))->GetName()) << written;
        EXPECT_EQ(String(c.back), back->GetElement(1)->GetContentText()) << written;
    }
}

// Long number lists go out whole, each number in the form the value's text has, and read back the same.
TEST(Xml, LongNumberListsAreWrittenWhole)
{
    Array<double> reals;
    Array<int> ints;
    for (int i = 0; i < 2500; ++i)
    {
        const double special[] = {-0.0, 1e300, -2.5e-300, 1.0 / 3.0};
        // Every seventh entry takes a special value in turn: i = 0 gives -0.0, 7 gives 1e300, 14
        // gives -2.5e-300, 21 gives a third, and 28 starts over. Of the rest, multiples of three
        // give fractions, such as 0.003 for i = 3, and the others whole numbers, such as -999 for
        // i = 1.
        reals.Append(i % 7 == 0 ? special[(i / 7) % 4] : i % 3 == 0 ? i * 0.001 : i - 1000);
        // Odd entries are large and negative, such as -299973 for i = 3. The largest size, 2499 *
        // 99991 = 249877509, still fits an int.
        ints.Append(i % 2 ? -i * 99991 : i);
    }
    Document doc;
    auto* coords = new TextureCoord();
    coords->SetContent(reals);
    ASSERT_TRUE(doc.AddElement(coords).Ok());
    auto* data = new Texture2DData();
    data->SetContent(ints);
    ASSERT_TRUE(doc.AddElement(data).Ok());
    const std::string written = XmlWriter::WriteString(doc);
    for (const varnel_api::FieldValue& value : {varnel_api::FieldValue(reals), varnel_api::FieldValue(ints)})
    {
        // The kind has to match what the value holds, as the two array types share this one loop.
        const varnel_api::FieldKind kind =
            std::holds_alternative<Array<int>>(value) ? varnel_api::FieldKind::Ints : varnel_api::FieldKind::Reals;
        // Searching with the '>' before and the '</' after the list means that it must be the
        // element's whole content, so a list cut short at either end is not found.
        EXPECT_NE(std::string::npos,
                  written.find(">" + varnel_api::Schema::FormatValue(kind, nullptr, value).ToUTF8() + "</"));
    }
    Result result;
    std::unique_ptr<varnel_api::Object> back(XmlReader::ReadString(written, result));
    ASSERT_TRUE(back);
    EXPECT_EQ(written, XmlWriter::WriteString(*back));
}

// Cuts the sample text at every third byte, so cuts fall inside tags, names, values and escapes as
// well as between elements. Each must give a null root and exactly one error that names a line.
TEST(Xml, RefusesEveryTruncation)
{
    std::string written = XmlWriter::WriteString(*MakeDocument());
    // The bound stops before the cut that would drop only the last byte. The writer ends its text
    // with a newline, and without that the document is still whole and would be read.
    for (std::size_t cut = 0; cut + 1 < written.size(); cut += 3)
    {
        Result result;
        std::unique_ptr<Object> root(XmlReader::ReadString(written.substr(0, cut), result));
        EXPECT_FALSE(root) << cut;
        ASSERT_EQ(1u, result.NumberOfErrors()) << cut;
        EXPECT_EQ(0u, result.GetError(0).text.ToUTF8().find("line ")) << cut;
    }
}

TEST(Xml, RefusesDeepNesting)
{
    std::string xml;
    for (int i = 0; i < 300; ++i)
        xml += "<Occurrence>\n";
    for (int i = 0; i < 300; ++i)
        xml += "</Occurrence>";
    Result result;
    std::unique_ptr<Object> root(XmlReader::ReadString(xml, result));
    EXPECT_FALSE(root);
    ASSERT_EQ(1u, result.NumberOfErrors());
    EXPECT_EQ(0u, result.GetError(0).text.ToUTF8().find("line 257: elements nested deeper than 256"));
}

// Covers files: a plain round trip, writing over a longer file, and failure both to read a file
// that is gone and to write into a directory that does not exist.
TEST(Xml, FilesRoundTrip)
{
    std::unique_ptr<Document> doc = MakeDocument();
    // The process id in the name keeps test runs that go on at the same time from using one
    // another's file.
    std::string path = ::testing::TempDir() + "xml_round_trip_" + std::to_string(getpid()) + ".xml";
    ASSERT_TRUE(XmlWriter::WriteFile(*doc, path).Ok());
    Result result;
    std::unique_ptr<Object> back(XmlReader::ReadFile(path, result));
    ASSERT_TRUE(back);
    ExpectSame(*doc, *back);
    std::remove(path.c_str());

    // Written over a longer file, the file holds the new text alone.
    {
        // The block closes the stream, so all of the long text is on disk before WriteFile opens
        // the same path.
        std::ofstream longer(path, std::ios::binary);
        // The 100000 extra characters make the old file longer than the new text. A writer that
        // did not cut the file would leave them at the end, and the comparison below would fail.
        longer << XmlWriter::WriteString(*doc) << std::string(100000, 'x');
    }
    ASSERT_TRUE(XmlWriter::WriteFile(*doc, path).Ok());
    std::ifstream again(path, std::ios::binary);
    EXPECT_EQ(XmlWriter::WriteString(*doc), std::string(std::istreambuf_iterator<char>(again), {}));
    std::remove(path.c_str());

    // The path was removed just above, so this read must fail. The same Result was used for the
    // good read earlier, and it must now report the error.
    std::unique_ptr<Object> missing(XmlReader::ReadFile(path, result));
    EXPECT_FALSE(missing);
    EXPECT_FALSE(result.Ok());
    EXPECT_FALSE(XmlWriter::WriteFile(*doc, "/nonexistent-dir/x.xml").Ok());
}

// A long document reads the same from a text and from a file; a reference that names nothing is placed
// on its line either way (the file's line is counted after the parse).
TEST(Xml, LongDocumentsReadAlikeFromTextAndFile)
{
    std::string xml = "<Document id=\"d\">\n";
    for (int i = 0; i < 6000; ++i)
        xml += "  <Unit id=\"u" + std::to_string(i) + "\"><Metre id=\"m" + std::to_string(i) + "\"/></Unit>\n";
    const std::string path = ::testing::TempDir() + "xml_long_" + std::to_string(getpid()) + ".xml";
    for (const char* last : {"", "  <Instance id=\"i\" partRef=\"#nowhere\"/>\n"})
    {
        const std::string text = xml + last + "</Document>\n";
        // Makes sure that the text stays longer than 262144 bytes, so that shortening the loop
        // above cannot quietly turn this into a test of a short document.
        ASSERT_GT(text.size(), 4u << 16);
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before ReadFile opens it.
        std::ofstream(path, std::ios::binary) << text;
        Result fromText, fromFile;
        std::unique_ptr<Object> a(XmlReader::ReadString(text, fromText));
        std::unique_ptr<Object> b(XmlReader::ReadFile(path, fromFile));
        // With no extra line the document is good and both reads must agree; the checks after this
        // block are for the run with the dangling reference.
        if (!*last)
        {
            ASSERT_TRUE(a && b);
            EXPECT_EQ(6000u, a->NumberOfElements());
            EXPECT_EQ(XmlWriter::WriteString(*a), XmlWriter::WriteString(*b));
            continue;
        }
        EXPECT_FALSE(a || b);
        ASSERT_EQ(1u, fromText.NumberOfErrors());
        ASSERT_EQ(1u, fromFile.NumberOfErrors());
        const std::string message = "line 6002: dangling reference '#nowhere'";
        EXPECT_EQ(0u, fromText.GetError(0).text.ToUTF8().find(message)) << fromText.GetError(0).text.ToUTF8();
        // An error from a file has the path and a colon before the message, while one from a text
        // starts directly with the line.
        EXPECT_EQ(0u, fromFile.GetError(0).text.ToUTF8().find(path + ": " + message))
            << fromFile.GetError(0).text.ToUTF8();
    }
    std::remove(path.c_str());
}

// References name objects read before them, after them, or both in one list, short or long: each binds to
// the object of that id.
TEST(Xml, ReferencesBindToTheObjectsTheyNameWhereverTheyStand)
{
    // Forty references that take turns between i1 and i3, starting with i1. The element c that
    // holds them stands after i1 and before i3, so the list mixes ids already read with one still
    // to come.
    std::string longList;
    for (int i = 0; i < 40; ++i)
        longList += i % 2 ? " #i3" : " #i1";
    // The list of b is parted by a tab, a blank, and a blank with a newline, and it names i2
    // twice. It must give the four entries i2, i3, i1, i2 in that order, with the repeat kept.
    const std::string xml = "<Document id=\"d\">\n"
                            "  <ProductDef id=\"pd\">\n"
                            "    <InstanceGraph id=\"g\" rootRefs=\"#i2\">\n"
                            "      <ProductRevisionView id=\"a\" instanceRefs=\"#i1\"/>\n"
                            "      <Instance id=\"i1\" partRef=\"#a\"/>\n"
                            "      <Instance id=\"i2\" partRef=\"#b\"/>\n"
                            "      <ProductRevisionView id=\"b\" instanceRefs=\"#i2\t#i3 #i1 \n#i2\"/>\n"
                            "      <ProductRevisionView id=\"c\" instanceRefs=\"" +
                            longList +
                            "\"/>\n"
                            "      <Instance id=\"i3\" partRef=\"#a\"/>\n"
                            "    </InstanceGraph>\n"
                            "  </ProductDef>\n"
                            "</Document>\n";
    Result result;
    std::unique_ptr<Object> root(XmlReader::ReadString(xml, result));
    ASSERT_TRUE(root) << (result.NumberOfErrors() ? result.GetError(0).text.ToUTF8() : "");
    auto* graph = InstanceGraph::Cast(root->GetElement(0)->GetElement(0));
    ASSERT_TRUE(graph);
    // Parts and instances stand mixed among the children of the graph, but each kind is counted
    // and indexed by itself, so c is part 2 although i3 follows it.
    ASSERT_EQ(3u, graph->NumberOfParts());
    ASSERT_EQ(3u, graph->NumberOfInstances());
    ProductRevisionView *a = graph->GetPart(0), *b = graph->GetPart(1), *c = graph->GetPart(2);
    Instance *i1 = graph->GetInstance(0), *i2 = graph->GetInstance(1), *i3 = graph->GetInstance(2);
    EXPECT_EQ(i2, graph->ResolveRootRef(0));
    EXPECT_EQ(i1, a->ResolveInstanceRef(0));
    EXPECT_EQ(a, i1->ResolvePartURI());
    EXPECT_EQ(b, i2->ResolvePartURI());
    const Array<Object*> listed = b->ResolveInstanceRefs();
    ASSERT_EQ(4u, listed.Count());
    EXPECT_EQ(i2, listed[0]);
    EXPECT_EQ(i3, listed[1]);
    EXPECT_EQ(i1, listed[2]);
    EXPECT_EQ(i2, listed[3]);
    EXPECT_EQ(a, i3->ResolvePartURI());
    const Array<Object*> many = c->ResolveInstanceRefs();
    ASSERT_EQ(40u, many.Count());
    for (std::size_t i = 0; i < many.Count(); ++i)
        EXPECT_EQ(i % 2 ? i3 : i1, many[i]) << i;
}

// Ids of every form, numbered as a counter makes them or not, find their objects, named before or after.
// Each id is also written back as it was read: counters of every length are written from their number.
TEST(Xml, IdsOfEveryFormFindTheirObjects)
{
    // Ids that could be mixed up if only their number were kept: id00 and id01 beside id0 and id1,
    // Id3 and id3a, and bare id with no digits. id4294967296 is 2 to the power of 32, which cut to
    // 32 bits would become 0 and clash with id0.
    const char* const ids[] = {"id0",    "id00",   "id01",      "id1",          "id10",
                               "id2",    "id",     "idx",       "Id3",          "id3a",
                               "id1023", "id1024", "id1000000", "id4294967296", "id99999999999",
                               "id123456789012345678", "id1234567890123456789"};
    std::string units, before, after;
    for (const char* id : ids)
    {
        units += std::string("  <Unit id=\"") + id + "\"/>\n";
        before += std::string("  <Instance id=\"b-") + id + "\" partRef=\"#" + id + "\"/>\n";
        after += std::string("  <Instance id=\"a-") + id + "\" partRef=\"#" + id + "\"/>\n";
    }
    // The instances in after come first because the units they name are still to come; those in
    // before follow the units. The lines use the writer's own layout, so the text written back can
    // be compared whole, with just the XML declaration put in front.
    const std::string text = "<Document id=\"d\">\n" + after + units + before + "</Document>\n";
    Result result;
    std::unique_ptr<Object> root(XmlReader::ReadString(text, result));
    ASSERT_TRUE(root) << (result.NumberOfErrors() ? result.GetError(0).text.ToUTF8() : "");
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + text, XmlWriter::WriteString(*root));
    const std::size_t count = sizeof ids / sizeof ids[0];
    ASSERT_EQ(3 * count, root->NumberOfElements());
    for (std::size_t i = 0; i < count; ++i)
    {
        // There are 17 ids, and the elements lie in three runs of that length: instances, units,
        // instances. For id1, at i = 3, the unit is element 20 and its two instances are elements
        // 3 and 37.
        const Object* unit = root->GetElement(count + i);
        EXPECT_EQ(String(ids[i]), unit->GetId());
        for (std::size_t at : {i, 2 * count + i})
        {
            const Instance* instance = Instance::Cast(root->GetElement(at));
            ASSERT_TRUE(instance);
            EXPECT_EQ(unit, instance->ResolvePartURI()) << instance->GetId().ToUTF8();
        }
    }
}

// Each text must be refused with a single error whose start is given beside it. The cases cover
// tags, names, attribute values, references, ids, stray text, roles and document type
// declarations.
TEST(Xml, RefusesBadInputNamingTheLine)
{
    struct Case
    {
        // For references, a field that holds a single one refuses two as a bad reference even when
        // both ids exist. In a list the message names the id that is not found, as in '#id5 #id9'
        // where id5 comes later in the text, and gives the line of the element that refers to it,
        // not the end of the document.
        const char* xml;
        const char* message; // the error starts with it
    } cases[] = {
        {"", "line 1:"},
        {"<Document id=\"d\">\n<ProductDef id=\"p\">\n</Document>", "line 3: mismatched tag"},
        {"<Document id=\"d\">\n  <Gadget id=\"g\"/>\n</Document>", "line 2: unknown element 'Gadget'"},
        {"<Document id=\"d\">\n\n  <ProductDef id=\"p\" colour=\"red\"/>\n</Document>",
         "line 3: unknown attribute 'colour' on 'ProductDef'"},
        {"<Document id=\"d\">\n  <ProductRevisionView id=\"p\" type=\"liquid\"/>\n</Document>",
         "line 2: attribute 'type': bad ePartType 'liquid'"},
        {"<Document id=\"d\">\n  <Colour id=\"c\" alpha=\"0.5x\"/>\n</Document>",
         "line 2: attribute 'alpha': bad number"},
        {"<Document id=\"d\">\n  <Colour id=\"c\" ambient=\"1 zero 0\"/>\n</Document>",
         "line 2: attribute 'ambient': bad number"},
        {"<Document id=\"d\">\n  <UserValue id=\"v\" maxLength=\"12.5\"/>\n</Document>",
         "line 2: attribute 'maxLength': bad integer"},
        {"<Document id=\"d\">\n  <UserValue id=\"v\" editable=\"yes\"/>\n</Document>",
         "line 2: attribute 'editable': bad boolean"},
        {"<Document id=\"d\">\n  <Instance id=\"i\"\n    partRef=\"#nowhere\"/>\n</Document>",
         "line 2: dangling reference '#nowhere'"},
        {"<Document id=\"d\">\r\n\r\n  <Instance id=\"i\" partRef=\"#nowhere\"/>\r\n</Document>",
         "line 3: dangling reference '#nowhere'"},
        {"<Document id=\"d\">\r\r  <Instance id=\"i\" partRef=\"#nowhere\"/>\r</Document>",
         "line 3: dangling reference '#nowhere'"},
        {"<Document id=\"d\">\n  <Instance id=\"d\"/>\n</Document>", "line 2: repeated id 'd'"},
        {"<Document id=\"id1\">\n  <Unit id=\"id7\"/>\n  <Unit id=\"id7\"/>\n</Document>",
         "line 3: repeated id 'id7'"},
        {"<Document id=\"d\">\n  <Unit id=\"u\"/>\n  <Instance id=\"i\" partRef=\"#u\"/>\n"
         "  <Unit id=\"u\"/>\n</Document>",
         "line 4: repeated id 'u'"},
        {"<Document id=\"d\">\n  <Unit id=\"u\"/>\n  <Instance id=\"i\" partRef=\"#u #d\"/>\n</Document>",
         "line 3: attribute 'partRef': bad reference"},
        {"<Document id=\"d\">\n  <Unit id=\"u\"/>\n"
         "  <ProductRevisionView id=\"p\" instanceRefs=\"#u #nowhere\"/>\n</Document>",
         "line 3: dangling reference '#nowhere'"},
        {"<Document id=\"d\">\n  <ProductRevisionView id=\"p\" instanceRefs=\"#id5 #id9\"/>\n"
         "  <Unit id=\"id5\"/>\n</Document>",
         "line 2: dangling reference '#id9'"},
        {"<Document id=\"1d\"/>", "line 1: bad id '1d'"},
        {"<Document id=\"d\">\n  <Transform id=\"t\">1 2 x</Transform>\n</Document>",
         "line 2: content of 'Transform': bad number"},
        {"<Document id=\"d\">\n  stray text\n  <Unit id=\"u\"/>\n</Document>", "line 3: text in 'Document'"},
        {"<Document id=\"d\">\n  <Unit id=\"u\"/>\n  stray\n\n</Document>", "line 5: text in 'Document'"},
        {"<Document id=\"d\">\n  <Line id=\"l\">\n    <ReferencePoint id=\"r\" ownerField=\"middle\"/>\n  "
         "</Line>\n</Document>",
         "line 3: no role 'middle' in 'Line'"},
        {"<Document id=\"d\">\n  <Line id=\"l\">\n    <Instance id=\"r\" ownerField=\"endPoint\"/>\n  "
         "</Line>\n</Document>",
         "line 3: a Instance cannot be held"},
        {"<Document id=\"d\">\n  <Line id=\"l\">\n    <ReferencePoint id=\"a\" ownerField=\"endPoint\"/>\n"
         "    <ReferencePoint id=\"b\" ownerField=\"endPoint\"/>\n  </Line>\n  <Instance id=\"i\" partRef=\"#a\"/>\n"
         "</Document>",
         "line 4: a second 'endPoint' in 'Line'"},
        {"<Document id=\"d\" ownerField=\"x\"/>", "line 1: a role on the root element"},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE Document [<!ENTITY a \"aaaa\">]>\n<Document id=\"d\"/>",
         "line 2: document type declarations are not accepted"},
    };
    for (const Case& c : cases)
    {
        Result result;
        std::unique_ptr<Object> root(XmlReader::ReadString(c.xml, result));
        EXPECT_FALSE(root) << c.xml;
        // One error exactly: the first fault ends the read, and no follow-up messages, such as a
        // dangling reference to an element never reached, may be added.
        ASSERT_EQ(1u, result.NumberOfErrors()) << c.xml;
        EXPECT_EQ(3, result.GetError(0).severity);
        std::string text = result.GetError(0).text.ToUTF8();
        // Only the start is compared, so a message may go on with further detail.
        EXPECT_EQ(0u, text.find(c.message)) << c.xml << "\n gave: " << text;
    }
}

// Between elements only blanks may stand: one other character is refused at any place in a run of blanks
// of any length, and blanks of every kind are taken.
TEST(Xml, TextBetweenElementsIsRefusedWhereverItStandsAmongBlanks)
{
    // Tries every length up to 20 with each of the four blanks and puts the 'x' at each place in
    // the run. That would show a scan that skips blanks several at a time and misses a character
    // at the edge of a step.
    for (std::size_t length = 1; length <= 20; ++length)
        for (const char blank : {' ', '\t', '\r', '\n'})
        {
            const std::string blanks(length, blank);
            Result result;
            std::unique_ptr<Object> root(XmlReader::ReadString(
                "<Document id=\"d\"><Unit id=\"u\"/>" + blanks + "<Unit id=\"v\"/></Document>", result));
            // The blank is printed as its character code, since the character itself could not be
            // seen in the output.
            EXPECT_TRUE(root) << length << " of " << int(blank);
            for (std::size_t at = 0; at < length; ++at)
            {
                std::string text = blanks;
                text[at] = 'x';
                // The Result is shared by all these reads and is not looked at; the returned root
                // alone decides.
                std::unique_ptr<Object> refused(XmlReader::ReadString(
                    "<Document id=\"d\"><Unit id=\"u\"/>" + text + "<Unit id=\"v\"/></Document>", result));
                EXPECT_FALSE(refused) << "'x' at " << at << " of " << length << " of " << int(blank);
            }
        }
}

// Handles are written only when the caller passes a function that names them, and the reader
// passes over what was written for them.
TEST(Xml, NamedHandlesAreWrittenAndSkippedOnReading)
{
    Document document;
    Representation* rep = document.AddRepresentation();
    CompoundRep* compound = rep->AddCompoundRep();
    compound->AddHandle(varnel_api::Handle::FromTag(7, String("DOV")));
    compound->AddHandle(varnel_api::Handle::FromTag(9, String("DOV")));
    compound->AddHandle(varnel_api::Handle::FromTag(3, String("Other")));
    // Gives a name to DOV handles alone, made from the tag, so tag 7 becomes b.dov#7. For the
    // handle of type Other it returns an empty text.
    const auto names = [](const varnel_api::Handle& h)
    { return h.GetType() == String("DOV") ? "b.dov#" + std::to_string(h.GetTag()) : std::string(); };
    const std::string text = XmlWriter::WriteString(document, names);
    // Each entry is the handle's type, a colon and its name, in the order added. The closing quote
    // right after #9 shows that the Other handle has no entry.
    EXPECT_NE(text.find("=\"DOV:b.dov#7 DOV:b.dov#9\""), std::string::npos) << text;
    EXPECT_EQ(XmlWriter::WriteString(document).find("b.dov"), std::string::npos) << "no names, nothing written";
    Result result;
    std::unique_ptr<varnel_api::Object> back(XmlReader::ReadString(text, result));
    ASSERT_TRUE(back) << (result.NumberOfErrors() ? result.GetError(0).text.ToUTF8() : "");
    // Written without names, the document and the copy must give the same text: the attribute was
    // accepted by the reader but left no trace in the tree.
    EXPECT_EQ(XmlWriter::WriteString(*back), XmlWriter::WriteString(document));
}

// A group member names a nested group or, without an instanced object, carries references; both survive
// the text form, and a member written with neither still reads.
TEST(Xml, GroupMembersKeepTheirInstancedGroupAndReferences)
{
    Document document;
    // Each object is given the document when it is made, so outer, inner and edge become its
    // elements 0, 1 and 2, which the checks after reading rely on.
    auto* outer = new GDEInstanceGroup(&document);
    auto* inner = new GDEInstanceGroup(&document);
    inner->SetName("inner");
    Line* edge = new Line(&document);
    // The inner group stands after the outer one, so this member names a group that the reader has
    // not reached yet.
    outer->AddGDEInstance()->SetInstancedURI(inner);
    GDEReference* reference = outer->AddGDEInstance()->AddReference();
    reference->SetTargetURI(edge);
    reference->SetType(eGDERelationshipTypeAttached);
    // The third member stays empty, the case of one with neither a group nor references.
    outer->AddGDEInstance();

    Result result;
    std::unique_ptr<Object> back(XmlReader::ReadString(XmlWriter::WriteString(document), result));
    ASSERT_TRUE(back) << (result.NumberOfErrors() ? result.GetError(0).text.ToUTF8() : "");
    auto* read = GDEInstanceGroup::Cast(back->GetElement(0));
    ASSERT_NE(nullptr, read);
    ASSERT_EQ(3u, read->NumberOfGDEInstances());
    auto* nested = GDEInstanceGroup::Cast(read->GetGDEInstance(0)->ResolveInstancedURI());
    ASSERT_NE(nullptr, nested);
    EXPECT_EQ(String("inner"), nested->GetName());
    GDEInstance* carrier = read->GetGDEInstance(1);
    // The member that carries references must not gain an instanced object on the way, since
    // having none is what sets it apart from the first one.
    EXPECT_FALSE(carrier->HasInstancedURI());
    ASSERT_EQ(1u, carrier->NumberOfReferences());
    // The target must be the line of the tree just read, which is its element 2, and not merely an
    // object of the right class.
    EXPECT_EQ(back->GetElement(2), carrier->GetReference(0)->ResolveTargetURI());
    EXPECT_EQ(eGDERelationshipTypeAttached, carrier->GetReference(0)->GetType());
    EXPECT_FALSE(read->GetGDEInstance(2)->HasInstancedURI());
    EXPECT_EQ(0u, read->GetGDEInstance(2)->NumberOfReferences());
}
