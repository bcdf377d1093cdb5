// The Resolve request on hierarchies made in memory: what each reference finds, and its errors.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "common/LocationEscaping.h"
#include "plugin/LocationResolver.h"
#include "plugin/RYN.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkTextForm.h"
#include "support/HostRequest.h"

using namespace varnel_api;
using varnel_adapter::RYN;

namespace
{
// The names test the escaping: the part called x']/face[@ID='3 owns face 7 and the part called x
// owns face 3, so a name cut at its raw quote would lead to the wrong face. Bolt spreads its faces
// over two shells and mixes levels among its sets, so that search and index order matter. A change
// here moves the expected hits in the table below.
const char* const kTop = R"(assembly "Top"
  part "Bolt"
    brep
    wire id=5
    region
    shell 1:10,11 2:12
    shell 3
    wireframe 0,0,0,1,0,0
    primset box 1,2,3
    primset sphere level=1 0,0,0,1
    primset box level=1 4,5,6
    shape tristrip 0,0,0,1,0,0,0,1,0
    shape polygon level=2 0,0,0,1,0,0,1,1,0
    body box 0,0,0,1,1,1
    body point 1,2,3
  instance
    part "Placed only"
  part "O'Brien/[x]=%"
  part "x']/face[@ID='3"
    shell 7
  part "x"
    shell 3
)";
// Shares the name Bolt with kTop but gives the part no content, so a PART reference to Bolt hits
// twice while a BREP or PRIM one hits once.
const char* const kOther = R"(assembly "Other"
  part "Bolt"
)";

// The caller gets a reference to release with unref. A failed parse is recorded with EXPECT, since
// ASSERT cannot be used in a function that returns a value.
RynkHierarchy* Make(const char* text)
{
    std::istringstream in(text);
    std::string error;
    RynkHierarchy* root = RynkTextForm::make(in, error);
    EXPECT_TRUE(root) << error;
    return root;
}

// Both hierarchies are built once for the suite and shared by its tests, which must leave them
// unchanged, as a later test would otherwise see the difference.
class Resolve : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The toolkit has to be running before Make creates entities; the teardown mirrors this by
        // releasing both hierarchies before fini.
        RynkEntityFactory::init(0, 0, nullptr);
        top = Make(kTop);
        other = Make(kOther);
        RynkHierarchy* bolt = nullptr;
        // Child 0 is Bolt as long as it stays the first entry of kTop; the unchecked cast to
        // RynkPart below relies on that.
        top->getChild(0, bolt);
        const int* tags = nullptr;
        int count = 0;
        static_cast<RynkPart*>(bolt)->getKernelBodies(tags, count);
        // The tags are copied so that Describe can turn a tag back into its position in this list
        // without asking the part again.
        bodies.assign(tags, tags + count);
    }
    static void TearDownTestSuite()
    {
        top->unref();
        other->unref();
        RynkEntityFactory::fini();
    }

    // Both lists keep the order in which things came, so the comparisons also fix the order of
    // hits. Run checks code and severity itself, which is why an error is kept as its text alone.
    struct Outcome
    {
        std::vector<std::string> hits;
        std::vector<std::string> errors;
    };

    // Each hit as its type name with its node's name or its id; a kernel body as "DOV" and its index in
    // the bolt's bodies.
    static std::string Describe(const Handle& h)
    {
        // A DOV handle carries a tag and not an entity pointer, so it has to be dealt with before
        // GetPointer is used below.
        if (h.GetType() == String("DOV"))
        {
            for (std::size_t i = 0; i < bodies.size(); ++i)
                if (bodies[i] == h.GetTag())
                    return "DOV " + std::to_string(i);
            return "DOV ?";
        }
        if (h.GetType() != String("RYN"))
            return "type " + h.GetType().ToUTF8();
        auto* entity = static_cast<RynkEntity*>(h.GetPointer());
        std::string line = entity->typeIDName();
        // An id is added for a face, edge or wire whose getId returns 1; an entity such as a
        // RynkBrep keeps its bare type name.
        int id = -1;
        if (entity->isOfSubType(RynkHierarchy::classTypeID) == 1)
        {
            RynkString name;
            static_cast<RynkHierarchy*>(entity)->getName(name);
            line += " " + name.toUtf8();
        }
        else if (entity->isOfType(RynkFace::classTypeID) == 1 &&
                 static_cast<RynkFace*>(entity)->getId(id) == 1)
            line += " " + std::to_string(id);
        else if (entity->isOfType(RynkEdge::classTypeID) == 1 &&
                 static_cast<RynkEdge*>(entity)->getId(id) == 1)
            line += " " + std::to_string(id);
        else if (entity->isOfType(RynkWire::classTypeID) == 1 &&
                 static_cast<RynkWire*>(entity)->getId(id) == 1)
            line += " " + std::to_string(id);
        return line;
    }

    // Resolves against both hierarchies and a kernel tag handle that must not be searched.
    static Outcome Run(const std::string& text)
    {
        RYN adapter;
        HostRequest request(varnel_adapter::OperationResolve);
        request.handles.Append(Handle(top, String("RYN")));
        // The tag stands between the two hierarchies, so hits from the second one show that it is
        // skipped and does not end the search. In the table it comes back for the empty reference
        // alone, as "DOV ?", because 7 is not one of the bolt's bodies.
        request.handles.Append(Handle::FromTag(7, String("DOV")));
        request.handles.Append(Handle(other, String("RYN")));
        Array<Handle> found;
        String reference = String::FromUTF8(text.data(), text.size());
        request.data.Set(SlotResolved, &found);
        request.data.Set(SlotReference, &reference);
        adapter.Process(&request.data);
        Outcome o;
        for (const Handle& h : found)
            o.hits.push_back(Describe(h));
        for (const Error& e : request.result.Errors())
        {
            EXPECT_EQ(e.code, 519);
            EXPECT_EQ(e.severity, 2);
            o.errors.push_back(e.text.ToUTF8());
        }
        return o;
    }

    static RynkHierarchy* top;
    static RynkHierarchy* other;
    static std::vector<int> bodies;
};
RynkHierarchy* Resolve::top = nullptr;
RynkHierarchy* Resolve::other = nullptr;
std::vector<int> Resolve::bodies;

// The expected messages are compared as whole strings, so their wording has to change together
// with the resolver's. This one answers a first step that is not type[@name='X'] with X one of the
// six kinds.
const std::string kTypeError =
    "RYN-doc locationRefs must start with a type[@name='X'] where X is expected to be "
    "one of PART BREP DOV WREP PRIM POLY";
const std::string kDovError = "RYN-doc can only resolve DOV to the the body[@index], after that it should "
                              "pass to DOV-doc to resolve further";
const std::string kBrepError = "RYN-doc can only resolve BREP to the the face|edge|wire[@ID]";
// kBrepError is for a step whose form is wrong, which includes an empty ID; this one is for an ID
// that is present but does not parse as an int, such as 'x' or '2x'.
const std::string kIntegerError = "RYN-doc can only resolve BREP to the the face|edge|wire[@ID='integer']";
const std::string kLodError = "RYN-doc can only resolve PRIM or POLY to the the LOD[@index]";
// Expected when the level step was accepted and the item step after it was not; a bad level step
// gives kLodError instead.
const std::string kShapeError = "RYN-doc can only resolve PRIM or POLY to the the LOD[@index]/shape[@index]";
} // namespace

// A row with neither hits nor errors is a reference that is accepted but matches nothing. No row
// expects both hits and errors.
TEST_F(Resolve, EachReferenceFindsWhatItNames)
{
    const std::string bolt = "/part[@name='Bolt']";
    // Some values are picked for what a careless conversion would make of them. 4294967298 is 2^32
    // + 2 and would become face 2 if cut to 32 bits, 2147483648 is one more than an int holds, and
    // AR is a substring of PART that must not pass for a kind. Edge 2 finds nothing because 2 is a
    // face's id, while the edges are 10, 11 and 12.
    const struct
    {
        // An index counts within its level: the level 1 box set is the third primset of Bolt, yet
        // it is lod 1, index 1, after the sphere set at index 0. A body index of -1 or 2 is a
        // valid number that matches no body, hence no error, while 1x gives kDovError.
        std::string reference;
        std::vector<std::string> hits;
        std::vector<std::string> errors;
    } cases[] = {
        // An empty reference gives every input back as it came.
        {"", {"RynkAssembly Top", "DOV ?", "RynkAssembly Other"}, {}},
        // Every hierarchy is searched; a part placed only through an instance is found.
        {"type[@name='PART']" + bolt, {"RynkPart Bolt", "RynkPart Bolt"}, {}},
        {"type[@name='PART']/part[@name='Placed only']", {"RynkPart Placed only"}, {}},
        {"type[@name='PART']/part[@name='Top']", {}, {}},
        // Wrong part steps and short references name nothing, without error.
        {"type[@name='PART']/part[@name='']", {}, {}},
        {"type[@name='PART']/node[@name='Bolt']", {}, {}},
        {"type[@name='PART']/part", {}, {}},
        {"type[@name='PART']", {}, {}},
        {"type[@name='PART']/", {}, {}},
        // The kind is one of the six, exactly.
        {"type[@name='CYLINDER']/part[@name='p']", {}, {kTypeError}},
        {"type[@name='AR']" + bolt, {}, {kTypeError}},
        {"type[@name=':']" + bolt, {}, {kTypeError}},
        {"type[@name='']" + bolt, {}, {kTypeError}},
        {"type[@name='part']" + bolt, {}, {kTypeError}},
        {"kind[@name='PART']" + bolt, {}, {kTypeError}},
        {"type" + bolt, {}, {kTypeError}},
        // B-rep, and its faces, edges (among the faces' edges) and wires by id.
        {"type[@name='BREP']" + bolt, {"RynkBrep"}, {}},
        {"type[@name='BREP']" + bolt + "/face[@ID='2']", {"RynkFace 2"}, {}},
        {"type[@name='BREP']" + bolt + "/face[@ID='3']", {"RynkFace 3"}, {}},
        {"type[@name='BREP']" + bolt + "/edge[@ID='11']", {"RynkEdge 11"}, {}},
        {"type[@name='BREP']" + bolt + "/edge[@ID='2']", {}, {}},
        {"type[@name='BREP']" + bolt + "/wire[@ID='5']", {"RynkWire 5"}, {}},
        {"type[@name='BREP']" + bolt + "/wire[@ID='6']", {}, {}},
        {"type[@name='BREP']" + bolt + "/face[@ID='2']/edge[@ID='12']", {}, {}},
        {"type[@name='BREP']" + bolt + "/vertex[@ID='1']", {}, {kBrepError}},
        {"type[@name='BREP']" + bolt + "/face[@ID='']", {}, {kBrepError}},
        {"type[@name='BREP']" + bolt + "/face[@id='2']", {}, {kBrepError}},
        {"type[@name='BREP']" + bolt + "/face[@ID='x']", {}, {kIntegerError}},
        {"type[@name='BREP']" + bolt + "/face[@ID='2x']", {}, {kIntegerError}},
        {"type[@name='BREP']" + bolt + "/face[@ID='99999999999']", {}, {kIntegerError}},
        {"type[@name='BREP']" + bolt + "/face[@ID='4294967298']", {}, {kIntegerError}},
        // The errors of the kind's steps come also with a wrong part step.
        {"type[@name='BREP']/part[@name='']/face[@ID='x']", {}, {kIntegerError}},
        // Kernel bodies come back as tags typed "DOV"; what follows the body step is not the file's.
        {"type[@name='DOV']" + bolt, {"DOV 0"}, {}},
        {"type[@name='DOV']" + bolt + "/body[@index='1']", {"DOV 1"}, {}},
        {"type[@name='DOV']" + bolt + "/body[@index='1']/DOV-doc/edge[@DOV_ENTITY_ID='4']", {"DOV 1"}, {}},
        {"type[@name='DOV']" + bolt + "/body[@index='2']", {}, {}},
        {"type[@name='DOV']" + bolt + "/body[@index='-1']", {}, {}},
        {"type[@name='DOV']" + bolt + "/body[@index='1x']", {}, {kDovError}},
        {"type[@name='DOV']" + bolt + "/solid[@index='1']", {}, {kDovError}},
        {"type[@name='WREP']" + bolt, {"RynkWireframe"}, {}},
        // Levels and items; the level step in either letter case, as the import writes it and as it is read.
        {"type[@name='PRIM']" + bolt, {"RynkBoxSet"}, {}},
        {"type[@name='PRIM']" + bolt + "/lod[@index='1']", {"RynkSphereSet"}, {}},
        {"type[@name='PRIM']" + bolt + "/lod[@index='1']/index[@index='1']", {"RynkBoxSet"}, {}},
        {"type[@name='PRIM']" + bolt + "/LOD[@index='1']/shape[@index='0']", {"RynkSphereSet"}, {}},
        {"type[@name='PRIM']" + bolt + "/LOD[@index='1']/shape[@index='2']", {}, {}},
        {"type[@name='PRIM']" + bolt + "/lod[@index='300']", {}, {}},
        {"type[@name='POLY']" + bolt + "/lod[@index='0']/index[@index='0']", {"RynkTriStripSet"}, {}},
        {"type[@name='POLY']" + bolt + "/Lod[@index='2']/index[@index='0']", {"RynkPolygonSet"}, {}},
        {"type[@name='POLY']" + bolt + "/level[@index='2']", {}, {kLodError}},
        {"type[@name='POLY']" + bolt + "/lod[@index='']", {}, {kLodError}},
        {"type[@name='POLY']" + bolt + "/lod[@index='2147483648']", {}, {kLodError}},
        {"type[@name='PRIM']" + bolt + "/lod[@index='1']/item[@index='0']", {}, {kShapeError}},
        {"type[@name='PRIM']" + bolt + "/lod[@index='1']/index[@index='0x1']", {}, {kShapeError}},
        // A step without a value does not keep the step before's.
        {"type[@name='PRIM']" + bolt + "/lod[@index='1']/index", {}, {kShapeError}},
        {"type[@name='PRIM']" + bolt + "/lod[@index='1']/", {}, {kShapeError}},
        // Names are escaped in references: reserved characters left raw, or broken escapes, name nothing.
        {"type[@name='PART']/part[@name='O%27Brien%2F%5Bx%5D%3D%25']", {"RynkPart O'Brien/[x]=%"}, {}},
        {"type[@name='PART']/part[@name='O%27Brien%2f%5bx%5d%3d%25']", {"RynkPart O'Brien/[x]=%"}, {}},
        {"type[@name='PART']/part[@name='O'Brien/[x]=%']", {}, {}},
        {"type[@name='PART']/part[@name='Bolt%2']", {}, {}},
        {"type[@name='PART']/part[@name='Bo%6Ct']", {"RynkPart Bolt", "RynkPart Bolt"}, {}},
        {"type[@name='BREP']/part[@name='x%27%5D%2Fface%5B@ID%3D%273']/face[@ID='7']", {"RynkFace 7"}, {}},
        {"type[@name='BREP']/part[@name='x%27%5D%2Fface%5B@ID%3D%273']/face[@ID='3']", {}, {}},
        {"type[@name='BREP']/part[@name='x']/face[@ID='3']", {"RynkFace 3"}, {}},
        {"type[@name='%50ART']" + bolt, {"RynkPart Bolt", "RynkPart Bolt"}, {}},
    };
    for (const auto& c : cases)
    {
        const Outcome o = Run(c.reference);
        EXPECT_EQ(o.hits, c.hits) << c.reference;
        EXPECT_EQ(o.errors, c.errors) << c.reference;
    }
}

TEST_F(Resolve, MissingSlotsResolveNothing)
{
    RYN adapter;
    String reference("type[@name='PART']/part[@name='Bolt']");
    // Shared by the first and the last request: it is still empty when the last one fills it, so
    // the final count of 1 comes from that request alone.
    Array<Handle> found;
    // No input array, then no output array: nothing happens.
    {
        // The bare process data is used where a slot must stay unset, because a HostRequest brings
        // its own handles and result.
        PluginProcessData request(varnel_adapter::OperationResolve);
        Result result;
        request.Set(SlotResult, &result);
        request.Set(SlotReference, &reference);
        request.Set(SlotResolved, &found);
        adapter.Process(&request);
        EXPECT_TRUE(found.IsEmpty());
        EXPECT_EQ(result.NumberOfErrors(), 0u);
    }
    {
        HostRequest request(varnel_adapter::OperationResolve);
        request.handles.Append(Handle(top, String("RYN")));
        request.data.Set(SlotReference, &reference);
        adapter.Process(&request.data);
        EXPECT_EQ(request.result.NumberOfErrors(), 0u);
    }
    // No result slot: the hits still come.
    {
        PluginProcessData request(varnel_adapter::OperationResolve);
        Array<Handle> inputs{Handle(top, String("RYN"))};
        request.Set(SlotHandles, &inputs);
        request.Set(SlotReference, &reference);
        request.Set(SlotResolved, &found);
        adapter.Process(&request);
        EXPECT_EQ(found.Count(), 1u);
    }
}

TEST(LocationSteps, SplittingParsingAndNumbers)
{
    using rynadapter::ParseLocationNumber;
    // A slash splits only outside brackets, so a[@n='/']/b gives two steps, and an unclosed
    // bracket keeps the rest as one step. Empty pieces are kept: x/ ends in an empty step, and the
    // empty text is one empty step.
    const struct
    {
        const char* text;
        std::vector<std::string> steps;
    } splits[] = {
        {"a[@n='/']/b", {"a[@n='/']", "b"}},
        {"/x", {"", "x"}},
        {"x/", {"x", ""}},
        {"", {""}},
        {"a[b/c", {"a[b/c"}},
        {"a]/b", {"a]", "b"}},
    };
    for (const auto& s : splits)
    {
        Result result;
        Array<String> steps;
        rynadapter::SplitLocationSteps(result, String(s.text), steps);
        std::vector<std::string> got;
        for (const String& step : steps)
            got.push_back(step.ToUTF8());
        EXPECT_EQ(got, s.steps) << s.text;
        EXPECT_TRUE(result.Ok());
    }

    // A step whose bracket part is malformed keeps its name and loses attribute and value
    // together. The quotes may be left out, as in lod[@index=2], and the value comes back
    // unescaped, so a%2Fb%27 reads a/b'.
    const struct
    {
        const char* step;
        const char* name;
        const char* attribute;
        const char* value;
    } parses[] = {
        {"type[@name='PART']", "type", "@name", "PART"},
        {"lod[@index=2]", "lod", "@index", "2"},
        {"part[@name='a%2Fb%27']", "part", "@name", "a/b'"},
        {"part[@name='a%2']", "part", "", ""},
        {"part[@name='a'b']", "part", "", ""},
        {"part[@name='a']x", "part", "", ""},
        {"part[@name]", "part", "", ""},
        {"part", "part", "", ""},
        {"", "", "", ""},
    };
    for (const auto& p : parses)
    {
        Result result;
        // Filled beforehand so that an output left untouched would show; a step without a value
        // has to clear what the step before left behind.
        String name("old"), attribute("old"), value("old");
        rynadapter::ParseLocationStep(result, String(p.step), name, attribute, value);
        EXPECT_EQ(name.ToUTF8(), p.name) << p.step;
        EXPECT_EQ(attribute.ToUTF8(), p.attribute) << p.step;
        EXPECT_EQ(value.ToUTF8(), p.value) << p.step;
    }

    // The whole text must be a decimal int: the two limits pass and one beyond either fails, as do
    // a leading space, trailing characters and an empty text. The value column counts only where
    // ok is true.
    const struct
    {
        const char* text;
        bool ok;
        int value;
    } numbers[] = {
        {"0", true, 0},
        {"-1", true, -1},
        {"+3", true, 3},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"1x", false, 0},
        {" 1", false, 0},
        {"1.0", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const auto& n : numbers)
    {
        // A value that none of the rows yields: on failure the output must stay as it was, so 1x
        // leaves 12345 and not 1.
        int value = 12345;
        EXPECT_EQ(ParseLocationNumber(String(n.text), value), n.ok) << n.text;
        EXPECT_EQ(value, n.ok ? n.value : 12345) << n.text;
    }
}
