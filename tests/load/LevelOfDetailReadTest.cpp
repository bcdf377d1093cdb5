// A Read of a part with levels of detail and its Release, through the adapter's requests.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "../gelmorite/MemoryFiles.h"
#include "common/EntityKeepAliveList.h"
#include "gelmorite/gk.h"
#include "plugin/RYN.h"
#include "ryntk/RynkCADExporter.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkTextForm.h"
#include "support/HostRequest.h"
#include "varnel60/Schema.h"

using namespace varnel_api;
using varnel_adapter::RYN;
using rynadapter::EntityKeepAliveList;
namespace mf = memory_files;

namespace
{
// Millimetres: the bodies are in metres. The second point set holds a point that is not finite.
const char* const kPart = R"(part "Cloud" units=2
  shape tristrip 0,0,0,1,0,0,0,1,0
  shape point 1000,2000,3000,4000,5000,6000 7000,8000,9000
  shape point 10,20,30,nan,0,0
  shape point level=1 1,1,1
  primset sphere 0,0,0,1
  wireframe 0,0,0,1,0,0
)";

// Builds the part from its text form and exports it to a file whose name carries the process id,
// so that test processes running side by side do not share it. Exporter and part give up their
// references before fini ends the toolkit session begun by init.
std::string MakeFile()
{
    RynkEntityFactory::init(0, 0, nullptr);
    std::istringstream in(kPart);
    std::string error;
    RynkHierarchy* part = RynkTextForm::make(in, error);
    EXPECT_TRUE(part) << error;
    const std::string path = testing::TempDir() + "cloud_" + std::to_string(getpid()) + ".ryn";
    RynkCADExporter* exporter = RynkEntityFactory::createCADExporter();
    EXPECT_TRUE(exporter->exportHierarchy(part, RynkString(path.c_str())));
    exporter->unref();
    part->unref();
    RynkEntityFactory::fini();
    return path;
}

// The coordinates of a point body after transmit and receive: the vertex first, then the construction
// points.
std::vector<double> Received(gk_tag_t body)
{
    // The session's file callbacks are swapped for the in-memory ones, so cloud.dov is not written
    // by the usual ones. The former set is put back before the early return below, so that no path
    // leaves the memory set registered.
    gk_frustrum_t before{};
    GK_SESSION_ask_frustrum(&before);
    const gk_frustrum_t memory = mf::Frustrum();
    GK_SESSION_register_frustrum(&memory);
    const gk_transmit_o_t text{GK_FORMAT_text};
    std::vector<double> out;
    int count = 0;
    gk_tag_t* parts = nullptr;
    EXPECT_EQ(GK_PART_transmit(1, &body, "cloud.dov", &text), GK_OK);
    EXPECT_EQ(GK_PART_receive("cloud.dov", &text, &count, &parts), GK_OK);
    GK_SESSION_register_frustrum(&before);
    // An empty result makes the caller's comparison fail, and parts[0] is not touched when nothing
    // was received.
    if (count != 1)
        return out;
    // Appends x, y and z, so each point takes three places in the result.
    auto add = [&](gk_tag_t point)
    {
        gk_vector_t v{};
        GK_POINT_ask(point, &v);
        out.insert(out.end(), v.coord, v.coord + 3);
    };
    int n = 0;
    gk_tag_t* tags = nullptr;
    GK_BODY_ask_vertices(parts[0], &n, &tags);
    for (int i = 0; i < n; ++i)
    {
        gk_tag_t point = 0;
        GK_VERTEX_ask_point(tags[i], &point);
        add(point);
    }
    GK_MEMORY_free(tags);
    // n and tags serve again for the construction points, which is why the vertex array is freed
    // just before.
    GK_PART_ask_geoms(parts[0], &n, &tags);
    for (int i = 0; i < n; ++i)
        add(tags[i]);
    GK_MEMORY_free(tags);
    GK_ENTITY_delete(parts[0]);
    GK_MEMORY_free(parts);
    return out;
}
} // namespace

TEST(LevelOfDetailRead, PointBodiesSurviveTransmitAndEveryKeptObjectGoesWithTheRelease)
{
    const std::string path = MakeFile();
    // The list is shared by the whole process: anything left in it from before would upset the
    // emptiness checks at the end.
    EntityKeepAliveList.Clear();
    RYN adapter;
    adapter.SetLocation(String(path));
    HostRequest read(varnel_adapter::OperationRead);
    read.config.Set(String("adapters/RYN/import/ConvertRepresentations"), String("POINTSET"));
    adapter.Process(&read.data);
    // The point that is not finite is left out with an error of severity 2; the Read is Ok.
    EXPECT_TRUE(read.result.Ok());
    ASSERT_EQ(read.result.NumberOfErrors(), 1u);
    // Points and primitives count from 0 in the message: the one with nan is the second point of
    // its shape, hence "Point 1 of primitive 0".
    EXPECT_EQ(read.result.GetError(0).severity, 2);
    EXPECT_EQ(read.result.GetError(0).text.ToUTF8(),
              "Point 1 of primitive 0 of point set 2 of part \"Cloud\" has a coordinate that is not finite: it is left out");
    ASSERT_EQ(read.handles.Count(), 1u);
    Object* root = HandleObject(read.handles[0]);
    auto* document = varnel60::Document::Cast(root);
    ASSERT_NE(document, nullptr);
    varnel60::ProductRevisionView* view = document->GetProductDef(0)->GetInstanceGraph(0)->GetPart(0);
    varnel60::Representation* dov = nullptr;
    for (varnel60::Representation* rep : view->GetRepresentations())
        if (rep->GetName() == String("DOVBrep"))
            dov = rep;
    ASSERT_NE(dov, nullptr);
    // The part has three point shapes, but the one at level=1 adds no compound representation.
    ASSERT_EQ(dov->NumberOfCompoundReps(), 2u);
    const std::vector<double> first = Received(dov->GetCompoundRep(0)->GetHandle(0).GetTag());
    // 1000 mm becomes 1 m. The points of both primitives end up in one body, in the order of the
    // file.
    EXPECT_EQ(first, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const std::vector<double> second = Received(dov->GetCompoundRep(1)->GetHandle(0).GetTag());
    // Only 10,20,30 is left of the second set, which makes three coordinates; its z of 30 mm is
    // 0.03 m, compared with a tolerance for rounding.
    ASSERT_EQ(second.size(), 3u);
    EXPECT_DOUBLE_EQ(second[2], 0.03);

    // Every toolkit object a handle holds goes with the Release.
    EXPECT_FALSE(EntityKeepAliveList.IsEmpty());
    HostRequest release(varnel_adapter::OperationRelease);
    // The handles are read out of the document, so they have to be collected before it is deleted.
    // The Release works on this copy.
    release.handles = CollectRunTimeHandles(*document);
    delete root;
    adapter.Process(&release.data);
    EXPECT_TRUE(EntityKeepAliveList.IsEmpty()) << EntityKeepAliveList.Count();
    std::remove(path.c_str());
    HostRequest shutdown(varnel_adapter::OperationShutdown);
    adapter.Process(&shutdown.data);
}
