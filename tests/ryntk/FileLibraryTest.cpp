// The file library over files the toolkit saves: the scene it sees, and saving that keeps every record.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "TestSupport.h"
#include "ryn930/RynMapping.h"
#include "ryn930/RynPartition.h"
#include "ryntk/RynkFile.h"
#include "ryntk/RynkTextForm.h"

using namespace ryntk_test;

namespace
{
// An assembly placing one part twice; the part, stored in a part file of its own, has a box, a scene box
// and a textured scene set of one strip over four records.
const char* const kModel = "assembly \"Top\"\n"
                           "  part \"Plate\" file=\"parts/plate.ryn\" @plate\n"
                           "    box 0,0,0,1,1,1\n"
                           "    scenebox 0,0,0,2,4,6\n"
                           "    scene flags=257 texture=\"Grain\" records=0,0,0,1,0,0,0,1,0,1,1,0 starts=0,4 ids=0,1,2,3\n"
                           "  instance of=@plate\n";

std::string Dump(RynkHierarchy* root)
{
    std::ostringstream out;
    RynkTextForm::dump(root, out);
    return out.str();
}

// Writes the model to a fresh directory and keeps the dump of what was read back, not of the tree
// first made, so that later reads can be compared with it whole. Declare it before any partition
// opened from it, so that the directory outlives them.
struct Saved
{
    TempDir dir;
    std::string dumped;
    Saved()
    {
        std::istringstream in(kModel);
        std::string error;
        Ref<RynkHierarchy> root(RynkTextForm::make(in, error));
        EXPECT_TRUE(root) << error;
        root->setFileName(RynkString("top.ryn"));
        EXPECT_TRUE(RynkFile::write(root.get(), dir.path(), "top.ryn", RynkFile::WriteOptions(), error)) << error;
        Ref<RynkHierarchy> back(RynkFile::read(dir.file("top.ryn"), error));
        EXPECT_TRUE(back) << error;
        // The EXPECT checks above don't stop the constructor, so a failed read still arrives here
        // with a null root.
        if (back)
            dumped = Dump(back.get());
    }
    // Returns null when opening fails, since a function with a result can't use ASSERT; callers
    // wrap the pointer in a Ref and assert on it.
    RynPartition* Open()
    {
        // The path is widened one char at a time, which suits plain ASCII paths. Its two iterators
        // come from separate path() calls, so both must refer to the same string.
        Ref<RynFSStorageLocation> location(
            new RynFSStorageLocation(RynString(std::u16string(dir.path().begin(), dir.path().end()).c_str()),
                                     RynString(u"top.ryn")));
        RynPartition* root = nullptr;
        EXPECT_TRUE(RynPartition::openPartition(location.get(), nullptr, root));
        if (root)
        {
            // The part lies in a file of its own, and the tests walk into it, so the nested
            // partitions have to be opened as well as the root.
            EXPECT_TRUE(RynPartition::openAllPartitions(root, true));
        }
        return root;
    }
};

TEST(FileLibrary, PartFilesAreReadOnceUnderTheNodesStoredInThemWithTheirScene)
{
    Saved saved;
    ASSERT_NE(saved.dumped.find("scenebox 0,0,0,2,4,6"), std::string::npos) << saved.dumped;
    Ref<RynPartition> root(saved.Open());
    ASSERT_TRUE(root);
    // Partition, its root assembly, then the stored node and the instance placing it.
    ASSERT_EQ(root->numChildren(), 1);
    RynNode* top = root->child(0);
    ASSERT_EQ(top->numChildren(), 2);
    RynNode* stored = top->child(0);
    RynNode* instance = top->child(1);
    ASSERT_EQ(stored->numChildren(), 1);
    ASSERT_EQ(instance->numChildren(), 1);
    // The instance leads to the very node that is stored, so both placements share one partition
    // for the part file.
    EXPECT_EQ(instance->child(0), stored);
    RynNode* partFile = stored->child(0);
    ASSERT_TRUE(partFile->isA(RynPartition::classTypeID));
    ASSERT_EQ(partFile->numChildren(), 1);
    RynNode* part = partFile->child(0);
    ASSERT_TRUE(part->isA(LumoPartNode::classTypeID));
    float box[6];
    ASSERT_TRUE(part->bBox(box, 1));
    // The part was given two boxes, and the answer must be the scene box that ends at 2,4,6, not
    // the plain one that ends at 1,1,1.
    EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{0, 0, 0, 2, 4, 6}));
    ASSERT_EQ(part->numChildren(), 1);
    auto* shape = static_cast<RynTriStripSet*>(part->child(0));
    ASSERT_TRUE(shape->isA(RynTriStripSet::classTypeID));
    EXPECT_EQ(shape->vertexBindings(), 257u);
    // The model lists twelve numbers, three to a record, which makes four.
    EXPECT_EQ(shape->topoMesh()->numVtxRecs(), 4u);
    ASSERT_EQ(shape->numAttributes(), 1);
    RynPropAtom* name = shape->attribute(0)->propValue(RynStringPropAtom("RYN_PROP_NAME"), true);
    ASSERT_TRUE(name && name->isA(RynStringPropAtom::classTypeID));
    EXPECT_EQ(static_cast<RynStringPropAtom*>(name)->text(), "Grain");
    RynPartition::close(root.get());
}

TEST(FileLibrary, SavingKeepsEveryRecordAndWritesWhatWasMapped)
{
    Saved saved;
    // Taken before the library opens the file, so that a save without changes can be compared byte
    // for byte.
    const std::string before = readBytes(saved.dir.file("top.ryn"));
    {
        // The inner scope drops the partition before the file is read again.
        Ref<RynPartition> root(saved.Open());
        ASSERT_TRUE(RynPartition::saveAllPartitions(root.get()));
    }
    EXPECT_EQ(readBytes(saved.dir.file("top.ryn")), before);
    std::string error;
    {
        // The bytes compared above are those of the top file only; this dump also covers the part
        // stored in the other file.
        Ref<RynkHierarchy> back(RynkFile::read(saved.dir.file("top.ryn"), error));
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(Dump(back.get()), saved.dumped);
    }

    // The library's own tri-planar surface on the set: no splits, a coordinate pair per record.
    {
        Ref<RynPartition> root(saved.Open());
        // Each step down is a child 0: the assembly, the stored node, the part file, the part and
        // then its shape.
        auto* shape = static_cast<RynTriStripSet*>(root->child(0)->child(0)->child(0)->child(0)->child(0));
        const double identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        Ref<RynMappingTriPlanar> surface(new RynMappingTriPlanar);
        ASSERT_TRUE(surface->setTriPlanarParams(identity, 1));
        Ref<RynXform> xform(new RynXform);
        // Nothing hands this mesh back to the shape afterwards, so the coordinates must land in
        // the mesh the shape already holds for the save to write them.
        std::shared_ptr<RynTopoMesh> mesh = shape->topoMesh();
        ASSERT_TRUE(surface->_genTexCoords(xform.get(), mesh, 0));
        ASSERT_TRUE(RynPartition::saveAllPartitions(root.get()));
    }
    Ref<RynkHierarchy> back(RynkFile::read(saved.dir.file("top.ryn"), error));
    ASSERT_TRUE(back) << error;
    // The records lie in the plane z = 0, and under the identity matrix each one's pair equals its
    // x and y: 1,1,0 gives 1,1. The unchanged ids show that no record was split.
    EXPECT_NE(Dump(back.get()).find("ids=0,1,2,3 uv=0,0,1,0,0,1,1,1\n"), std::string::npos) << Dump(back.get());
}
} // namespace
