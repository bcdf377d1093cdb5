// Texture coordinates generated on the saved file: through `varnel-host export` on a textured cube, and the
// pass over files made by the toolkit's fixture tool, refusals leaving every file as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "gelmorite/gk.h"
#include "gelmorite/gk_test.h"
#include "support/HostTool.h"
#include "support/RawRynFile.h"
#include "support/StructureBuilder.h"
#include "varnel/Xml.h"
#include "varnel60/Schema.h"
#include "writer/SurfaceMapping.h"

using namespace host_tool;
using namespace varnel60;
using varnel_api::Handle;
using varnel_api::String;

namespace
{
// A file that cannot be opened gives an empty string, the same as an empty file; the callers
// compare contents and do not learn why there are none.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary, closed at the end of the statement, so the file is complete when
    // the function returns. Earlier contents are replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

bool StartKernel()
{
    double precision = 0;
    gk_session_start_o_t o{};
    o.version = 1;
    // Asking for the precision serves as a probe: another answer than "not started" means a
    // session is running already, and it is kept. The tests share one process, so starting blindly
    // could meet an open session.
    return GK_SESSION_ask_precision(&precision) != GK_ERR_not_started || GK_SESSION_start(&o) == GK_OK;
}

// The body into a plain transmit file, as the host writes and reads them.
std::FILE* g_transmit = nullptr;

void Transmit(gk_tag_t body, const std::string& path)
{
    gk_frustrum_t saved{};
    GK_SESSION_ask_frustrum(&saved);
    // A copy of the registered callbacks with three of them replaced; the rest stay as the session
    // had them.
    gk_frustrum_t f = saved;
    // The callbacks are plain function pointers, so the lambdas cannot capture and share the file
    // through g_transmit. This allows one open file at a time, and the stream number is a fixed 1
    // that the others ignore.
    f.open_write = [](const int*, const int*, const char* name, const int* length, const char*, const int*, int* stream,
                      int* code)
    {
        // The name comes with a length, and the string is built from that length instead of
        // relying on a terminating zero.
        g_transmit = std::fopen(std::string(name, static_cast<std::size_t>(*length)).c_str(), "wb");
        *stream = 1;
        *code = g_transmit ? GK_FRU_ok : GK_FRU_open_failed;
    };
    f.write = [](const int*, const int*, const int* n, const char* buffer, int* code)
    {
        const std::size_t bytes = static_cast<std::size_t>(*n);
        *code = std::fwrite(buffer, 1, bytes, g_transmit) == bytes ? GK_FRU_ok : GK_FRU_write_failed;
    };
    f.close = [](const int*, const int*, const int*, int* code)
    {
        *code = std::fclose(g_transmit) == 0 ? GK_FRU_ok : GK_FRU_close_failed;
        g_transmit = nullptr;
    };
    GK_SESSION_register_frustrum(&f);
    const gk_transmit_o_t options{GK_FORMAT_text};
    const gk_code_t code = GK_PART_transmit(1, &body, path.c_str(), &options);
    // Put back before the ASSERT, because a failing ASSERT leaves the function at once and the
    // session would keep these callbacks.
    GK_SESSION_register_frustrum(&saved);
    ASSERT_EQ(code, GK_OK);
}

// A cube of side 2 whose whole body carries the texture "Grain" with a tri-planar mapping, as XML beside
// its transmit file.
void WriteTexturedCube(const std::string& dir, const char* imageFile = nullptr)
{
    // A failing ASSERT ends this helper and not the calling test, which then goes on to its export
    // with incomplete files.
    ASSERT_TRUE(StartKernel());
    const double low[3] = {0, 0, 0}, high[3] = {2, 2, 2};
    gk_tag_t body = 0;
    ASSERT_EQ(GK_TEST_make_box(low, high, &body), GK_OK);
    Transmit(body, dir + "/cube.dov");
    structure_test::StructureBuilder b;
    ProductRevisionView* part = b.Part("Cube");
    Representation* rep = part->AddRepresentation();
    rep->SetName(String("Solid"));
    rep->SetFormat(eRepresentationFormatTypeDOV);
    CompoundRep* compound = rep->AddCompoundRep();
    compound->SetFormat(eRepresentationFormatTypeDOV);
    compound->AddHandle(Handle::FromTag(body, String("DOV")));
    auto* texture = new Texture();
    texture->SetName(String("Grain"));
    texture->SetDataFormat(eTextureDataFormatTypeRGB);
    Texture2DData* data = texture->AddTextureData()->AddData();
    // With a file name the texture carries just that location. Otherwise it holds its pixels
    // itself: 2 by 1, so two values in the content.
    if (imageFile)
        data->SetLocationURI(String(imageFile));
    else
    {
        data->SetWidth(2);
        data->SetHeight(1);
        data->SetContent(varnel_api::Array<int>({0x102030, 0x405060}));
    }
    b.doc->AddAttribOwner(texture);
    EntityTexture* entityTexture = rep->AddEntityTexture();
    entityTexture->SetTextureRef(texture);
    MappingGeometry* mapping = entityTexture->AddMappingGeometry();
    // Tri-planar with length 2, the side of the cube.
    mapping->SetType(eMappingGeometryEnumTriPlanar);
    mapping->SetLength(2);
    b.Root(part);
    // The writer gets this function to name handles: a handle with a tag becomes "cube.dov#0",
    // which ties the XML to the transmit file written above, and one without a tag becomes empty.
    const auto names = [](const Handle& h) { return h.GetTag() ? std::string("cube.dov#0") : std::string(); };
    ASSERT_TRUE(varnel_api::XmlWriter::WriteFile(*b.doc, dir + "/cube.xml", names).Ok());
}

TEST(SurfaceMappingHost, ExportOfATexturedCubeWritesTextureCoordinatesThatDumpAndLoadShow)
{
    TempDir dir;
    WriteTexturedCube(dir.path);
    const std::string options = "--set adapters/RYN/export/EntityAttributes=TRUE "
                                "--set adapters/RYN/export/Textures/SurfaceMapping=TRUE ";
    const Outcome exported = Host(options + "export '" + dir.path + "/cube.xml' '" + dir.path + "/out.ryn'");
    ASSERT_EQ(exported.status, 0) << exported.output;

    // All six sides carry the texture: one set of the eight corners, 12 triangles, every corner after its
    // first use split (36 - 8 records).
    const Outcome dumped = Command("'" + std::string(RYNTK_DUMP_PATH) + "' '" + dir.path + "/out.ryn'");
    ASSERT_EQ(dumped.status, 0) << dumped.output;
    EXPECT_NE(dumped.output.find("  scenebox 0,0,0,2,2,2\n"), std::string::npos) << dumped.output;
    // The position must be valid before it is used, since substr throws when it starts beyond the
    // end of the text.
    const std::size_t scene = dumped.output.find("scene flags=257 texture=\"Grain\"");
    ASSERT_NE(scene, std::string::npos) << dumped.output;
    // Cut to this one line, so uv and splits are found on the set for "Grain" and not somewhere
    // else in the dump.
    const std::string line = dumped.output.substr(scene, dumped.output.find('\n', scene) - scene);
    EXPECT_NE(line.find(" uv="), std::string::npos) << line;
    EXPECT_NE(line.find(" splits="), std::string::npos) << line;

    const Outcome loaded = Host("load '" + dir.path + "/out.ryn'");
    ASSERT_EQ(loaded.status, 0) << loaded.output;
    // 12 triangles with 3 corners each make 36 records, with one coordinate for each; 8 of them
    // are the original corners and 28 were added by splitting.
    EXPECT_NE(loaded.output.find("scene set \"Grain\": 36 records (28 split), 36 texture coordinates"),
              std::string::npos)
        << loaded.output;

    // Without the option the file keeps its set untouched.
    const Outcome plain = Host("--set adapters/RYN/export/EntityAttributes=TRUE export '" + dir.path + "/cube.xml' '" +
                               dir.path + "/plain.ryn'");
    ASSERT_EQ(plain.status, 0) << plain.output;
    const Outcome plainLoad = Host("load '" + dir.path + "/plain.ryn'");
    EXPECT_NE(plainLoad.output.find("scene set \"Grain\": 8 records (0 split), 0 texture coordinates"),
              std::string::npos)
        << plainLoad.output;
}

TEST(SurfaceMappingHost, AnEmbeddedImageFileThatCannotBeReadIsAWarningNamingIt)
{
    TempDir dir;
    // No file of that name is created in the directory, so embedding has nothing to read.
    WriteTexturedCube(dir.path, "missing.png");
    const Outcome exported = Host("--set adapters/RYN/export/EntityAttributes=TRUE --set adapters/RYN/export/Textures=EMBED "
                                  "export '" + dir.path + "/cube.xml' '" + dir.path + "/out.ryn'");
    EXPECT_NE(exported.output.find("severity 2: The texture image file missing.png cannot be read"), std::string::npos)
        << exported.output;
    // The output must still have contents, which makes the unreadable image a warning and not the
    // end of the export.
    EXPECT_NE(Bytes(dir.path + "/out.ryn"), std::string());
}

// The 24 numbers are the eight corners of a unit cube. The starts 0,4,8 cut the ids that follow
// into two strips of four, the sides z = 0 and z = 1.
const char* const kCubeSet =
    "    scene flags=257 texture=\"Grain\" records=0,0,0,1,0,0,0,1,0,1,1,0,0,0,1,1,0,1,0,1,1,1,1,1 "
    "starts=0,4,8 ";

// The ids stand last and come from the caller, so a test can spoil a single strip entry and keep
// the rest valid.
std::string Description(const std::string& ids)
{
    return std::string("assembly \"Top\"\n"
                       "  part \"Cube\" file=\"parts/cube.ryn\"\n"
                       "    box 0,0,0,1,1,1\n") +
           kCubeSet + "ids=" + ids + "\n";
}

// Keeps the mapping and the map together because the map is given the mapping's address. The
// mapping is declared first and so is destroyed after the map.
struct Mapped
{
    varnel_api::Result result;
    MappingGeometry mapping;
    rynadapter::MappingGeometryMap map;
    Mapped(eMappingGeometryEnum kind, double length)
    {
        // For the unset kind the type is left untouched, which gives the refusal test a mapping
        // without a usable kind.
        if (kind != eMappingGeometryEnumUnset)
            mapping.SetType(kind);
        mapping.SetLength(length);
        map.Add(String("Grain"), &mapping);
    }
    void Run(const std::string& dir, const std::string& file)
    {
        // Directory and file name are passed separately, and the directory has to end with a
        // slash.
        result = rynadapter::ApplySurfaceMappings(String((dir + "/").c_str()), String(file.c_str()), map);
    }
};

TEST(SurfaceMappingFiles, ThePartFileOfATexturedPartGetsItsCoordinates)
{
    Fixture f(Description("0,1,2,3,4,5,6,7").c_str());
    ASSERT_FALSE(f.file.empty());
    Mapped m(eMappingGeometryEnumTriPlanar, 2);
    m.Run(f.dir, "model.ryn");
    EXPECT_TRUE(m.result.Ok());
    // Each strip of four gives two triangles, so 12 corners in total for 8 records, which leaves 4
    // to split. In the first strip 0,1,2 and 2,1,3 share the records 1 and 2. The dump is started
    // on the root file and reaches the part through it.
    const Outcome dumped = Command("'" + std::string(RYNTK_DUMP_PATH) + "' '" + f.file + "'");
    ASSERT_EQ(dumped.status, 0) << dumped.output;
    // Two strips, four triangles: records 1 and 2 of the first strip and 5 and 6 of the second are split.
    EXPECT_NE(dumped.output.find("splits=2,1,6,5 uv="), std::string::npos) << dumped.output;
}

TEST(SurfaceMappingFiles, EveryRefusalLeavesTheFilesAsExportedAndReports524)
{
    // Each case spoils one thing: the kind, a length of 0, an id of 8 where eight records allow 0
    // to 7, and the starts 0,6,4,8, which fall from 6 to 4.
    struct Case
    {
        const char* what;
        std::string description;
        eMappingGeometryEnum kind;
        double length;
    } cases[] = {
        {"a kind outside the four", Description("0,1,2,3,4,5,6,7"), eMappingGeometryEnumUnset, 2},
        {"a length the surface refuses", Description("0,1,2,3,4,5,6,7"), eMappingGeometryEnumTriPlanar, 0},
        {"a strip entry not below the record count", Description("0,1,2,3,4,5,6,8"), eMappingGeometryEnumTriPlanar, 2},
        {"strip offsets that do not ascend",
         "assembly \"Top\"\n  part \"Cube\" file=\"parts/cube.ryn\"\n" + std::string(kCubeSet).replace(
             std::string(kCubeSet).find("starts=0,4,8"), 12, "starts=0,6,4,8") + "ids=0,1,2,3,4,5,6,7\n",
         eMappingGeometryEnumTriPlanar, 2},
    };
    for (const Case& c : cases)
    {
        Fixture f(c.description.c_str());
        ASSERT_FALSE(f.file.empty()) << c.what;
        // Both files are read before the pass, since the mapping runs on the root while the
        // textured set is in the part file. Comparing bytes afterwards also shows a rewrite that
        // would leave the contents equivalent.
        const std::string root = Bytes(f.file), part = Bytes(f.dir + "/parts/cube.ryn");
        Mapped m(c.kind, c.length);
        m.Run(f.dir, "model.ryn");
        // An ASSERT, because the next line takes the first error and needs one to be there.
        ASSERT_EQ(m.result.Errors().Count(), 1u) << c.what;
        const varnel_api::Error& error = m.result.Errors()[0];
        EXPECT_EQ(error.code, 524) << c.what;
        EXPECT_EQ(error.severity, 2) << c.what;
        EXPECT_EQ(error.text.ToUTF8().rfind("Failed to post apply surface mapping for textures: texture \"Grain\"", 0), 0u)
            << c.what << ": " << error.text.ToUTF8();
        EXPECT_EQ(Bytes(f.file), root) << c.what;
        EXPECT_EQ(Bytes(f.dir + "/parts/cube.ryn"), part) << c.what;
    }
}

TEST(SurfaceMappingFiles, FilesThatCannotBeReopenedOrNamePartFilesOutsideAreReported)
{
    TempDir dir;
    // Without mappings the file is not even looked for.
    rynadapter::MappingGeometryMap none;
    EXPECT_TRUE(rynadapter::ApplySurfaceMappings(String((dir.path + "/").c_str()), String("absent.ryn"), none).Ok());
    // The same absent file with one mapping in the map: now it has to be opened, and the error
    // must name it.
    Mapped m(eMappingGeometryEnumTriPlanar, 2);
    m.Run(dir.path, "absent.ryn");
    ASSERT_EQ(m.result.Errors().Count(), 1u);
    EXPECT_EQ(m.result.Errors()[0].code, 524);
    EXPECT_NE(m.result.Errors()[0].text.ToUTF8().find("absent.ryn"), std::string::npos);

    // A root whose part is stored in "../cube.ryn", outside the file's directory.
    std::vector<raw_ryn::Node> nodes(2);
    // The tree is put together by hand, so the link is set in both directions: child 1 in the root
    // and parent 0 in the part.
    nodes[0].children = {1};
    nodes[1].kind = 36;
    nodes[1].parent = 0;
    nodes[1].partFile = "../cube.ryn";
    // The image stays in memory so that the last check can show the refused file was not
    // rewritten.
    const std::string file = raw_ryn::image(raw_ryn::payloadOf(nodes));
    Write(dir.path + "/model.ryn", file);
    Mapped again(eMappingGeometryEnumTriPlanar, 2);
    again.Run(dir.path, "model.ryn");
    ASSERT_EQ(again.result.Errors().Count(), 1u);
    EXPECT_EQ(again.result.Errors()[0].code, 524);
    EXPECT_NE(again.result.Errors()[0].text.ToUTF8().find("not inside its directory"), std::string::npos)
        << again.result.Errors()[0].text.ToUTF8();
    EXPECT_EQ(Bytes(dir.path + "/model.ryn"), file);
}
} // namespace
