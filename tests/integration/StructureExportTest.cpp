// The structure of a document exported from the command line, read back by the toolkit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "ryntk/RynkCADImporter.h"
#include "ryntk/RynkEntityFactory.h"
#include "support/StructureDescription.h"

namespace
{
int Host(const std::string& arguments)
{
    const std::string command = std::string("'") + VARNEL_HOST_PATH + "' " + arguments + " >/dev/null 2>&1";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

struct TempDir
{
    std::string path;
    TempDir()
    {
        char pattern[] = "/tmp/rynstructXXXXXX";
        if (mkdtemp(pattern))
            path = pattern;
    }
    ~TempDir()
    {
        if (!path.empty())
            std::system(("rm -rf '" + path + "'").c_str());
    }
};

const std::string kExample = std::string(RYN_SOURCE_DIR) + "/examples/car.xml";
} // namespace

TEST(StructureExport, TheExampleKeepsItsSharedPartsNamesPlacementsAndUnits)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string out = dir.path + "/car.ryn";
    ASSERT_EQ(Host("export '" + kExample + "' '" + out + "'"), 0);

    RynkEntityFactory::init(0, 0, nullptr);
    RynkCADImporter* importer = RynkEntityFactory::createCADImporter();
    ASSERT_NE(importer, nullptr);
    RynkHierarchy* root = importer->importFile(RynkString(out.c_str()));
    ASSERT_NE(root, nullptr);
    // Millimetres throughout; the right wheel is turned a quarter about z.
    EXPECT_EQ(structure_test::Describe(root), "assembly Car id=0 u=2 t=0,0,0\n"
                                              "  assembly Axle id=0 u=2 t=500,0,300\n"
                                              "    part Wheel id=0 u=2 t=0,-800,0\n"
                                              "    instance of Wheel id=1 t=0,800,0\n"
                                              "    part Bolt id=1 u=2 t=0,0,0\n"
                                              "  instance of Axle id=1 t=-500,0,300\n"
                                              "  instance of Bolt id=2 t=0,0,600\n");
    RynkHierarchy* axle = nullptr;
    RynkHierarchy* turned = nullptr;
    RynkAttrib* transform = nullptr;
    ASSERT_TRUE(root->getChild(0, axle) && axle->getChild(1, turned) &&
                turned->getAttrib(RynkTypeId::Transform, 0, transform));
    const double* e = static_cast<RynkTransform*>(transform)->elements();
    EXPECT_EQ(e[0], 0.0);
    EXPECT_EQ(e[1], 1.0);
    EXPECT_EQ(e[4], -1.0);
    EXPECT_EQ(e[5], 0.0);
    root->unref();
    importer->unref();
    RynkEntityFactory::fini();
}
