#include <gtest/gtest.h>

#include "MemoryFiles.h"
#include "gelmorite/gk.h"

namespace mf = memory_files;

namespace
{
class KernelTransmit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const gk_frustrum_t f = mf::Frustrum();
        ASSERT_EQ(GK_SESSION_register_frustrum(&f), GK_OK);
        gk_session_start_o_t o{};
        o.version = 1;
        ASSERT_EQ(GK_SESSION_start(&o), GK_OK);
    }

    // Two bodies: one with two construction points, one bare.
    std::vector<gk_tag_t> Bodies()
    {
        gk_tag_t p = 0, a = 0, b = 0, first = 0, second = 0;
        GK_POINT_create(1.5, -2.25, 1e-300, &p);
        GK_POINT_make_minimum_body(p, &first);
        GK_POINT_create(0.1, 0.2, 0.3, &a);
        GK_POINT_create(-7, 8e10, 9, &b);
        const gk_tag_t geoms[] = {a, b};
        GK_PART_add_geoms(first, 2, geoms);
        GK_POINT_create(0, 0, -0.0, &p);
        GK_POINT_make_minimum_body(p, &second);
        return {first, second};
    }

    static std::vector<double> Coordinates(gk_tag_t body)
    {
        std::vector<double> out;
        int n = 0;
        gk_tag_t* tags = nullptr;
        auto add = [&](gk_tag_t point)
        {
            gk_vector_t v{};
            EXPECT_EQ(GK_POINT_ask(point, &v), GK_OK);
            out.insert(out.end(), v.coord, v.coord + 3);
        };
        EXPECT_EQ(GK_BODY_ask_vertices(body, &n, &tags), GK_OK);
        for (int i = 0; i < n; ++i)
        {
            gk_tag_t point = 0;
            GK_VERTEX_ask_point(tags[i], &point);
            add(point);
        }
        GK_MEMORY_free(tags);
        EXPECT_EQ(GK_PART_ask_geoms(body, &n, &tags), GK_OK);
        for (int i = 0; i < n; ++i)
            add(tags[i]);
        GK_MEMORY_free(tags);
        return out;
    }

    gk_code_t Receive(const std::string& text, int* n = nullptr)
    {
        mf::S().files["in.dov"] = text;
        int count = 0;
        gk_tag_t* parts = nullptr;
        const gk_code_t code = GK_PART_receive("in.dov", nullptr, &count, &parts);
        GK_MEMORY_free(parts);
        if (n)
            *n = count;
        return code;
    }

    const std::string kValid =
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5603 1 1\nVERTEX 1 2 3\nPOINT 4 5 6\nEND\n";
};
} // namespace

TEST_F(KernelTransmit, RoundTripGoesThroughTheFrustrumAndKeepsEveryCoordinate)
{
    const std::vector<gk_tag_t> bodies = Bodies();
    gk_transmit_o_t text{GK_FORMAT_text};
    ASSERT_EQ(GK_PART_transmit(2, bodies.data(), "out.dov", &text), GK_OK);
    ASSERT_EQ(mf::S().opens.size(), 1u);
    const mf::Open& w = mf::S().opens[0];
    EXPECT_TRUE(w.writing);
    EXPECT_EQ(w.guise, GK_GUISE_transmit);
    EXPECT_EQ(w.format, GK_FORMAT_text);
    EXPECT_EQ(w.name, "out.dov");
    EXPECT_EQ(w.part2, "SCH=GK_SCH_1;DOV=TEXT_1;");
    EXPECT_EQ(mf::S().closeActions, std::vector<int>{GK_CLOSE_keep});
    EXPECT_EQ(mf::S().files["out.dov"].rfind("DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 2\nBODY 5603 1 2\n", 0), 0u);

    int n = 0;
    gk_tag_t* received = nullptr;
    ASSERT_EQ(GK_PART_receive("out.dov", nullptr, &n, &received), GK_OK);
    ASSERT_EQ(n, 2);
    // Transmit file first (skipping a header), then the schema file by its key; missing schema is fine.
    ASSERT_EQ(mf::S().opens.size(), 3u);
    EXPECT_EQ(mf::S().opens[1].guise, GK_GUISE_transmit);
    EXPECT_EQ(mf::S().opens[1].skipOrPart2Length, 1);
    EXPECT_EQ(mf::S().opens[2].guise, GK_GUISE_schema);
    EXPECT_EQ(mf::S().opens[2].name, "GK_SCH_1");
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NE(received[i], bodies[i]);
        EXPECT_EQ(Coordinates(received[i]), Coordinates(bodies[i]));
    }
    GK_MEMORY_free(received);
    EXPECT_TRUE(mf::S().streams.empty());
}

TEST_F(KernelTransmit, RefusesWhatItCannotWrite)
{
    const std::vector<gk_tag_t> bodies = Bodies();
    gk_transmit_o_t binary{GK_FORMAT_binary};
    EXPECT_EQ(GK_PART_transmit(1, bodies.data(), "x.dov", &binary), GK_ERR_unsupported);
    gk_tag_t point = 0;
    GK_POINT_create(0, 0, 0, &point);
    EXPECT_EQ(GK_PART_transmit(1, &point, "x.dov", nullptr), GK_ERR_wrong_class);
    EXPECT_TRUE(mf::S().opens.empty());

    // A write that fails discards the file.
    mf::S().failWritesAfter = 0;
    EXPECT_EQ(GK_PART_transmit(2, bodies.data(), "x.dov", nullptr), GK_ERR_file_write);
    EXPECT_EQ(mf::S().closeActions, std::vector<int>{GK_CLOSE_discard});
    EXPECT_FALSE(mf::S().files.count("x.dov"));
}

TEST_F(KernelTransmit, SchemaFileListsTheRecordsTheDataMayUse)
{
    struct Case
    {
        const char* schema;
        gk_code_t expected;
    } cases[] = {
        {"SCHEMA GK_SCH_1\nRECORD BODY\nRECORD VERTEX\nRECORD POINT\n", GK_OK},
        {"SCHEMA GK_SCH_1\nRECORD BODY\nRECORD VERTEX\n", GK_ERR_schema}, // data has a POINT
        {"SCHEMA GK_SCH_2\nRECORD BODY\n", GK_ERR_schema},
        {"SCHEMA GK_SCH_1\nBODY\n", GK_ERR_schema},
    };
    for (const Case& c : cases)
    {
        mf::S().files["GK_SCH_1"] = c.schema;
        EXPECT_EQ(Receive(kValid), c.expected) << c.schema;
        EXPECT_TRUE(mf::S().streams.empty()) << "schema and transmit file are closed";
    }
}

TEST_F(KernelTransmit, TruncatedOrHostileDataGivesAnErrorAndCreatesNothing)
{
    int n = -1;
    ASSERT_EQ(Receive(kValid, &n), GK_OK);
    ASSERT_EQ(n, 1);
    // Every proper prefix of a valid file is refused.
    for (std::size_t length = 0; length < kValid.size() - 1; ++length)
        EXPECT_EQ(Receive(kValid.substr(0, length)), GK_ERR_bad_file) << length;

    const std::string hostile[] = {
        "DOV-TEXT 2\nSCHEMA GK_SCH_1\nPARTS 1\n",
        "DOV-TEXT 1\nSCHEMA ../../etc/x\nPARTS 1\nBODY 5603 1 0\nVERTEX 0 0 0\nEND\n",
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 2147483647\nBODY 5603 1 0\nVERTEX 0 0 0\nEND\n",
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5603 1 2147483647\nVERTEX 0 0 0\nEND\n",
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5603 1 -1\nVERTEX 0 0 0\nEND\n",
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5604 1 0\nVERTEX 0 0 0\nEND\n",
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5603 2 0\nVERTEX 0 0 0\nVERTEX 0 0 0\nEND\n",
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5603 1 0\nVERTEX 0 nan 0\nEND\n",
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5603 1 0\nVERTEX 0 1e999 0\nEND\n",
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5603 1 0\nVERTEX 0 0\nEND\n",
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5603 1 0\nVERTEX 0 0 0x\nEND\n",
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5603 1 0\nVERTEX 0 0 0\nEND\nPARTS 1\n",
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5603 1 0\nVERTEX 0 0 0\nEND\n" + std::string(300, 'x'),
        "DOV-TEXT 1\nSCHEMA GK_SCH_1\nPARTS 1\nBODY 5603 1 0\nVERTEX " + std::string(100000, '1') +
            " 0 0\nEND\n",
    };
    for (const std::string& text : hostile)
        EXPECT_EQ(Receive(text, &n), GK_ERR_bad_file) << text.substr(0, 120);

    // Nothing was built by the refused files: the next tag follows the one valid receive.
    gk_tag_t point = 0;
    ASSERT_EQ(GK_POINT_create(0, 0, 0, &point), GK_OK);
    gk_logical_t alive = 0;
    for (gk_tag_t t = 1; t < point; ++t)
        ASSERT_EQ(GK_ENTITY_is(t, &alive), GK_OK);
    EXPECT_EQ(point, 5); // point, body and vertex of the valid file, its construction point, then this
}

TEST_F(KernelTransmit, MissingFileIsAnOpenFailure)
{
    int n = 0;
    gk_tag_t* parts = nullptr;
    EXPECT_EQ(GK_PART_receive("absent.dov", nullptr, &n, &parts), GK_ERR_file_open);
    EXPECT_EQ(parts, nullptr);
}
