#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// The tool's coordinate list, one polyline per line.
std::vector<std::vector<double>> RunTool(const std::string& arguments, int* status = nullptr)
{
    std::vector<std::vector<double>> lines;
    std::FILE* pipe = popen((std::string(PMI_STROKES_PATH) + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return lines;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
    {
        std::vector<double> values;
        std::string text(buffer);
        for (char& c : text)
            if (c == ',')
                c = ' ';
        std::istringstream in(text);
        for (double v; in >> v;)
            values.push_back(v);
        lines.push_back(values);
    }
    int rc = pclose(pipe);
    if (status)
        *status = WEXITSTATUS(rc);
    return lines;
}

TEST(StrokeTool, StrokesAExclamationMarkAsWorkedByHand)
{
    // Font 1, fixed pitch (the import's text frame), height 2, origin (1, 0.5): a glyph point (x, y) in
    // 1/22 units lands at ((x / 22 + pen) * 2 + 1, y / 22 * 2 + 0.5); the pen moves 0.909091 + 0.2 past A.
    auto X = [](double units, double pen) { return (units / 22.0 + pen) * 2.0 + 1.0; };
    auto Y = [](double units) { return units / 22.0 * 2.0 + 0.5; };
    const double p = 0.909091 + 0.2;
    const std::vector<std::vector<double>> expected = {
        {X(10, 0), Y(22), X(2, 0), Y(1)},
        {X(10, 0), Y(22), X(18, 0), Y(1)},
        {X(5, 0), Y(8), X(15, 0), Y(8)},
        {X(10, p), Y(22), X(10, p), Y(8)},
        {X(10, p), Y(3), X(9, p), Y(2), X(10, p), Y(1), X(11, p), Y(2), X(10, p), Y(3)},
    };
    const auto lines = RunTool("--height 2 --origin 1 0.5 text 'A!'");
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        ASSERT_EQ(lines[i].size(), expected[i].size()) << "polyline " << i;
        for (std::size_t k = 0; k < expected[i].size(); ++k)
            EXPECT_NEAR(lines[i][k], expected[i][k], 2e-6) << "polyline " << i << " value " << k;
    }
}

TEST(StrokeTool, RefusesWhatItCannotUse)
{
    int status = 0;
    RunTool("text", &status);
    EXPECT_EQ(status, 2);
    RunTool("--height x text A", &status);
    EXPECT_EQ(status, 2);
    RunTool("document /nonexistent/none.xml", &status);
    EXPECT_EQ(status, 1);
}

} // namespace
