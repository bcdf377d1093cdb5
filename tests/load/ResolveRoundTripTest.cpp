// Every location reference a Read writes resolves, through the Resolve request, to what it was written for.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/EntityKeepAliveList.h"
#include "plugin/RYN.h"
#include "ryntk/RynkCADExporter.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkTextForm.h"
#include "support/HostRequest.h"
#include "varnel60/Schema.h"

using namespace varnel_api;
using varnel_adapter::RYN;

namespace
{
// Names with every reserved character, and one made to look like a face step of the part "x" (which has a
// face 3), as a crafted file might hold.
const char* const kModel = R"(assembly "Top" units=2
  part "a%b'c/d=e[f]g" units=2
    brep box=0,0,0,1,1,1
    wire id=4 line start=0,0,0 end=1,0,0
    shell 3:30
    wireframe 0,0,0,1,0,0
    primset box 1,2,3
    primset sphere level=1 0,0,0,1
    shape tristrip 0,0,0,1,0,0,0,1,0
    shape polygon level=1 0,0,0,1,0,0,1,1,0
    body box 0,0,0,1,1,1
    body box 1,1,1,2,2,2
  part "x']/face[@ID='3" units=2
    brep box=0,0,0,1,1,1
    shell 7
    body box 0,0,0,1,1,1
  part "x" units=2
    brep box=0,0,0,1,1,1
    shell 3
)";

std::string MakeFile()
{
    RynkEntityFactory::init(0, 0, nullptr);
    std::istringstream in(kModel);
    std::string error;
    RynkHierarchy* root = RynkTextForm::make(in, error);
    EXPECT_TRUE(root) << error;
    const std::string path = testing::TempDir() + "resolve_" + std::to_string(getpid()) + ".ryn";
    RynkCADExporter* exporter = RynkEntityFactory::createCADExporter();
    EXPECT_TRUE(exporter->exportHierarchy(root, RynkString(path.c_str())));
    exporter->unref();
    root->unref();
    RynkEntityFactory::fini();
    return path;
}

// A reference as the document holds it, and the handle it was written beside.
struct Written
{
    std::string reference;
    Handle handle;
};

void Collect(const Array<Handle>& handles, const String& location, std::vector<Written>& out)
{
    if (!location.IsEmpty() && handles.Count() == 1)
        out.push_back({location.ToUTF8(), handles[0]});
}

// The steps the host hands over: the frame, the "RYN" step and the close taken off.
String Steps(const std::string& reference)
{
    return LocationSteps(String(reference));
}
} // namespace

TEST(ResolveRoundTrip, EveryWrittenReferenceResolvesToWhatItWasWrittenFor)
{
    const std::string path = MakeFile();
    RYN adapter;
    adapter.SetLocation(String(path));
    HostRequest load(varnel_adapter::OperationLoad);
    adapter.Process(&load.data);
    ASSERT_TRUE(load.result.Ok());
    ASSERT_EQ(load.handles.Count(), 1u);
    HostRequest read(varnel_adapter::OperationRead);
    read.handles.Append(load.handles[0]);
    adapter.Process(&read.data);
    ASSERT_TRUE(read.result.Ok());
    ASSERT_EQ(read.handles.Count(), 2u);
    Object* root = HandleObject(read.handles[1]);
    auto* document = varnel60::Document::Cast(root);
    ASSERT_NE(document, nullptr);

    std::vector<Written> written;
    for (varnel60::ProductRevisionView* view : document->GetProductDef(0)->GetInstanceGraph(0)->GetParts())
        for (varnel60::Representation* rep : view->GetRepresentations())
        {
            String location;
            rep->GetExternalRefURI(location);
            Collect(rep->GetHandles(), location, written);
            for (varnel60::CompoundRep* compound : rep->GetCompoundReps())
            {
                compound->GetExternalRefURI(location);
                Collect(compound->GetHandles(), location, written);
            }
        }
    // Per reserved-name part: B-rep, wireframe, two bodies, two primitive sets, two shapes; the crafted
    // name: B-rep and body; "x": B-rep.
    ASSERT_EQ(written.size(), 8u + 2u + 1u);

    for (const Written& w : written)
    {
        SCOPED_TRACE(w.reference);
        // The part's B-rep for "RynkBrep" (which holds the part); the body tag typed "DOV"; the object
        // itself.
        Handle expected(w.handle.GetPointer(), String("RYN"));
        if (w.handle.GetType() == String("RynkBrep"))
        {
            RynkBrep* brep = nullptr;
            static_cast<RynkPart*>(w.handle.GetPointer())->getBrep(brep);
            expected = Handle(brep, String("RYN"));
        }
        else if (w.handle.GetType() == String("DOV"))
            expected = w.handle;
        HostRequest resolve(varnel_adapter::OperationResolve);
        resolve.handles.Append(load.handles[0]);
        Array<Handle> found;
        String steps = Steps(w.reference);
        resolve.data.Set(SlotResolved, &found);
        resolve.data.Set(SlotReference, &steps);
        adapter.Process(&resolve.data);
        EXPECT_EQ(resolve.result.NumberOfErrors(), 0u);
        ASSERT_EQ(found.Count(), 1u);
        EXPECT_EQ(found[0], expected);
    }

    // The crafted name stays a name: its B-rep's face 7 is found under it, and nothing of "x".
    const std::string crafted = written[8].reference;
    ASSERT_NE(crafted.find("type[@name='BREP']"), std::string::npos);
    HostRequest face(varnel_adapter::OperationResolve);
    face.handles.Append(load.handles[0]);
    Array<Handle> found;
    String steps = Steps(crafted.substr(0, crafted.size() - 1) + "/face[@ID='7'])");
    face.data.Set(SlotResolved, &found);
    face.data.Set(SlotReference, &steps);
    adapter.Process(&face.data);
    ASSERT_EQ(found.Count(), 1u);
    int id = 0;
    static_cast<RynkFace*>(found[0].GetPointer())->getId(id);
    EXPECT_EQ(id, 7);

    HostRequest release(varnel_adapter::OperationRelease);
    release.handles = CollectRunTimeHandles(*document);
    release.handles.Append(load.handles[0]);
    delete root;
    adapter.Process(&release.data);
    EXPECT_TRUE(rynadapter::EntityKeepAliveList.IsEmpty());
    std::remove(path.c_str());
    HostRequest shutdown(varnel_adapter::OperationShutdown);
    adapter.Process(&shutdown.data);
}

TEST(ResolveRoundTrip, TheHostTakesTheStepsOutOfTheFrame)
{
    const struct
    {
        const char* reference;
        const char* steps;
    } cases[] = {
        {"m.ryn#VARNEL(RYN/type[@name='PART']/part[@name='p'])", "type[@name='PART']/part[@name='p']"},
        {"#VARNEL(RYN/type[@name='PART'])", "type[@name='PART']"},
        {"type[@name='PART']/part[@name='p']", "type[@name='PART']/part[@name='p']"},
        // A file name, or a value, may hold the frame's text.
        {"a#VARNEL(b].ryn#VARNEL(RYN/type[@name='BREP']/part[@name='#VARNEL(q'])",
         "type[@name='BREP']/part[@name='#VARNEL(q']"},
        {"#VARNEL(RYN)", ""},
        {"#VARNEL(RYN-doc/part[@name='p']/face[@ID='1'])", "RYN-doc/part[@name='p']/face[@ID='1']"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Steps(c.reference).ToUTF8(), c.steps) << c.reference;
}
