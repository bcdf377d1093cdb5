/*
 * Builds small hierarchies in memory, exports them into a temporary directory, imports them again
 * and compares the two, or provokes a refusal and checks the error text and what is left on disk.
 * Most tests use the ToolkitStarted fixture, because the factory returns null for importers and
 * exporters until the toolkit is started. New nodes are held by a Ref or handed to a parent
 * through adopt. The output streams and filter of RynkInfo and the options of RynkEnvironment are
 * global, so tests that change them reset them.
 */
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "../../sdk/ryntk/src/RynkNodeAccess.h"
#include "TestSupport.h"
#include "ryntk/RynkCADExporter.h"
#include "ryntk/RynkCADImporter.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkInfo.h"

using namespace ryntk_test;

// A plain TEST without the fixture, so nothing here has started the toolkit. The factory must then
// answer with null instead of an object that cannot work.
TEST(ImporterExporter, NotMadeWhileTheToolkitIsNotStarted)
{
    EXPECT_EQ(RynkEntityFactory::createCADImporter(), nullptr);
    EXPECT_EQ(RynkEntityFactory::createCADExporter(), nullptr);
}

using ImporterExporterStarted = ToolkitStarted;

// Both classes log a setter call as an operation with its arguments. The test reads that log back
// and compares it with the calls made, in the same order.
TEST_F(ImporterExporterStarted, OptionsAreRecordedInOrder)
{
    Ref<RynkCADImporter> importer(RynkEntityFactory::createCADImporter());
    importer->setShapeLoadOption(1, 0);
    importer->setBrepLoadOption(2);
    importer->setAssemblyOption(0);
    importer->setPMIOption(3);
    importer->setULPLoadOption(1);
    using Op = RynkOptionCall;
    // The pairs hold the operation and its first argument, so the second argument of
    // setShapeLoadOption is not compared.
    std::vector<std::pair<int, int>> got;
    for (const RynkOptionCall& c : importer->optionCalls())
        got.push_back({c.operation, c.first});
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{Op::ShapeLoadOption, 1},
                                                     {Op::BrepLoadOption, 2},
                                                     {Op::AssemblyOption, 0},
                                                     {Op::PMIOption, 3},
                                                     {Op::ULPLoadOption, 1}}));

    Ref<RynkCADExporter> exporter(RynkEntityFactory::createCADExporter());
    // The value 8 stands at index 1 and again at the end. Repeated options must therefore be
    // logged twice and not merged into one entry.
    const std::vector<int> defaults = {3,  8,  11, 63, 65, 24, 32, 33, 35, 37, 39, 41,
                                       43, 45, 47, 49, 51, 53, 55, 57, 59, 70, 8};
    for (int option : defaults)
        exporter->setOption(option);
    exporter->setNumLevelsOfDetail(2);
    Ref<RynkTessParams> params(RynkEntityFactory::createTessParams(0, 0, 0, 0, 0, 0, 0, 0, RynkString()));
    params->setParameter(2, 0.5236f);
    exporter->setTessParams(1, params.get());
    EXPECT_EQ(params->refCount(), 2); // the exporter keeps the level's parameters
    exporter->setSeamSewingTolerance(0.001f);
    exporter->setOutputDirectory("out/");
    exporter->setStatusCallback(nullptr, nullptr);

    const RynkOptionCalls& calls = exporter->optionCalls();
    // The 23 options are followed by five other setters, which makes 28 entries. This has to be an
    // ASSERT, since the indexing below would run past the end of a shorter log.
    ASSERT_EQ(calls.size(), defaults.size() + 5);
    for (std::size_t i = 0; i < defaults.size(); ++i)
    {
        EXPECT_EQ(calls[i].operation, Op::Option);
        EXPECT_EQ(calls[i].first, defaults[i]) << i;
    }
    std::size_t n = defaults.size();
    EXPECT_EQ(calls[n].operation, Op::NumLevelsOfDetail);
    EXPECT_EQ(calls[n].first, 2);
    EXPECT_EQ(calls[n + 1].operation, Op::TessParams);
    EXPECT_EQ(calls[n + 1].first, 1);
    // The cast brings the logged value back to float, the type the setter was given, so that both
    // sides are compared in the same precision.
    EXPECT_FLOAT_EQ(static_cast<float>(calls[n + 2].real), 0.001f);
    EXPECT_EQ(calls[n + 3].text.toUtf8(), "out/");
    // Passing a null callback is logged like any other call.
    EXPECT_EQ(calls[n + 4].operation, Op::StatusCallback);
}

namespace
{
// Collects what the status callback receives, one entry in both vectors per call.
struct Progress
{
    std::vector<std::string> texts;
    std::vector<float> fractions;
};

// The exporter passes back the pointer given to setStatusCallback as data, so that pointer must be
// the address of a Progress. The text is copied into a string, which keeps it valid after the
// callback returns.
void onStatus(const char* text, float fraction, void* data)
{
    auto* progress = static_cast<Progress*>(data);
    progress->texts.push_back(text);
    progress->fractions.push_back(fraction);
}
} // namespace

// The leaf's name includes a directory, top/, which the test does not make; the exporter has to
// create it under the output directory.
TEST_F(ImporterExporterStarted, ExportWritesIntoTheOutputDirectoryAndReportsStatus)
{
    TempDir dir;
    Ref<RynkAssembly> root(RynkEntityFactory::createAssembly("Top"));
    root->setFileName("top.ryn");
    RynkPart* part = adopt(root.get(), RynkEntityFactory::createPart("Leaf"));
    part->setFileName("top/leaf.ryn");

    Ref<RynkCADExporter> exporter(RynkEntityFactory::createCADExporter());
    exporter->setOutputDirectory(RynkString(dir.path().c_str()));
    Progress progress;
    // The exporter gets the address of a local, so progress has to be alive during any export that
    // reports to it.
    exporter->setStatusCallback(onStatus, &progress);
    ASSERT_TRUE(exporter->exportHierarchy(root.get())) << exporter->lastError().toUtf8();
    // One report comes before the final "Done" for each of the two files, with the root ahead of
    // its part.
    EXPECT_EQ(progress.texts, (std::vector<std::string>{"Writing top.ryn", "Writing top/leaf.ryn", "Done"}));
    EXPECT_EQ(progress.fractions.back(), 1.0f);

    Ref<RynkCADImporter> importer(RynkEntityFactory::createCADImporter());
    // The importer is given the root's path alone. It has to find top/leaf.ryn through the
    // reference stored in top.ryn, and a missing leaf would show up in the comparison.
    Ref<RynkHierarchy> loaded(importer->importFile(RynkString(dir.file("top.ryn").c_str())));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(compareHierarchies(root.get(), loaded.get()), "");
}

// A failure shows in three places: the return value, lastError() and the error stream. The stream
// gathers the messages of several failures, which are searched together at the end.
TEST_F(ImporterExporterStarted, FailuresAreReportedOnTheErrorStream)
{
    std::ostringstream errors;
    RynkInfo::setStream(RynkInfo::Error, &errors);
    TempDir dir;
    Ref<RynkCADImporter> importer(RynkEntityFactory::createCADImporter());
    EXPECT_EQ(importer->importFile(RynkString(dir.file("missing.ryn").c_str())), nullptr);
    EXPECT_NE(importer->lastError().toUtf8().find("cannot open"), std::string::npos);

    Ref<RynkCADExporter> exporter(RynkEntityFactory::createCADExporter());
    Ref<RynkAssembly> root(RynkEntityFactory::createAssembly("Top"));
    // Without a path argument the exporter needs the root's own file name, and the root has none
    // yet.
    EXPECT_FALSE(exporter->exportHierarchy(root.get())); // no file name
    root->setFileName("top.ryn");
    RynkPart* escaping = adopt(root.get(), RynkEntityFactory::createPart("Out"));
    escaping->setFileName("../out.ryn");
    // The path argument now settles where the root goes, so the part's "../out.ryn" is what causes
    // the refusal.
    EXPECT_FALSE(exporter->exportHierarchy(root.get(), RynkString(dir.file("top.ryn").c_str())));
    // Renaming the first part removes the previous cause. The second part with the same name then
    // leaves the clash as the reason for the failure.
    escaping->setFileName("same.ryn");
    adopt(root.get(), RynkEntityFactory::createPart("Other"))->setFileName("same.ryn");
    EXPECT_FALSE(exporter->exportHierarchy(root.get(), RynkString(dir.file("top.ryn").c_str())));

    // The filter suppresses the categories it names. The next import still fails and returns null,
    // but its message must not reach the stream.
    RynkInfo::setFilter(RynkInfo::Error);
    EXPECT_EQ(importer->importFile("nowhere.ryn"), nullptr);
    std::string text = errors.str();
    EXPECT_NE(text.find("missing.ryn"), std::string::npos);
    EXPECT_NE(text.find("the root has no file name"), std::string::npos);
    EXPECT_NE(text.find("leaves the output directory"), std::string::npos);
    EXPECT_NE(text.find("two nodes have the file name \"same.ryn\""), std::string::npos);
    // The absence of this name shows that the filter worked, while the names found above were
    // posted before it was set.
    EXPECT_EQ(text.find("nowhere.ryn"), std::string::npos);
    // The stream is a local of this test, so RynkInfo must let go of it before the test returns. A
    // filter left in place would also hide errors from later tests.
    RynkInfo::reset();
}

// The cycle runs from Top to Sub to the instance and back to Top. A writer that followed it
// without a check would not come to an end.
TEST_F(ImporterExporterStarted, HierarchyThatContainsItselfIsNotExported)
{
    TempDir dir;
    Ref<RynkAssembly> root(RynkEntityFactory::createAssembly("Top"));
    RynkAssembly* sub = adopt(root.get(), RynkEntityFactory::createAssembly("Sub"));
    // An instance below the root that places the root.
    RynkInstance* back = adopt(sub, RynkEntityFactory::createInstance(root.get()));
    Ref<RynkCADExporter> exporter(RynkEntityFactory::createCADExporter());
    EXPECT_FALSE(exporter->exportHierarchy(root.get(), RynkString(dir.file("top.ryn").c_str())));
    EXPECT_NE(exporter->lastError().toUtf8().find("contains itself"), std::string::npos);
    // Undo the reference cycle so the test leaks nothing.
    RynkNodeAccess::unplace(back)->unref();
}

// Covers the option table and the message streams, neither of which needs the toolkit to be
// started.
TEST(Environment, OptionsAndStreams)
{
    RynkEnvironment::reset();
    // A value that is no default marks the variable: getOption must overwrite it on success and
    // leave it alone on failure.
    int value = -5;
    EXPECT_EQ(RynkEnvironment::getOption(28, value), 1);
    EXPECT_EQ(value, 1);
    // testOption compares an option with the given value. After reset, option 49 is 1 and option
    // 54 is 0.
    EXPECT_TRUE(RynkEnvironment::testOption(49, 1));
    EXPECT_TRUE(RynkEnvironment::testOption(54, 0));
    RynkEnvironment::setOption(6, 2);
    EXPECT_TRUE(RynkEnvironment::testOption(6, 2));
    value = -5;
    EXPECT_EQ(RynkEnvironment::getOption(-1, value), 0);
    // Indices run from 0 to optionCount - 1, so -1 and optionCount are the nearest ones outside
    // the range.
    EXPECT_EQ(RynkEnvironment::getOption(RynkEnvironment::optionCount, value), 0);
    EXPECT_EQ(value, -5);

    std::ostringstream all, debug;
    // The categories are bit flags, so one call can set the stream of several of them.
    RynkInfo::setStream(RynkInfo::Debug | RynkInfo::Message | RynkInfo::Error | RynkInfo::Warning, &all);
    // A later call replaces the stream for the named category alone. Debug now goes to its own
    // stream and the other three still go to the first.
    RynkInfo::setStream(RynkInfo::Debug, &debug);
    RynkInfo::post(RynkInfo::Warning, "w");
    RynkInfo::post(RynkInfo::Debug, "d");
    RynkInfo::setFilter(RynkInfo::Warning);
    RynkInfo::post(RynkInfo::Warning, "hidden");
    // post ends a message with a newline. The first stream has neither "d", which was redirected,
    // nor "hidden", which was filtered.
    EXPECT_EQ(all.str(), "w\n");
    EXPECT_EQ(debug.str(), "d\n");
    EXPECT_EQ(RynkInfo::getStream(RynkInfo::Message), &all);
    RynkInfo::reset();
}

TEST_F(ImporterExporterStarted, TheRootsFileNamePassesTheCheckOfPartFileNames)
{
    TempDir dir;
    // The output directory lies one level inside the temporary one, so "../up.ryn" would land at a
    // place the test can look at: out/../up.ryn is up.ryn in the temporary directory.
    ASSERT_EQ(mkdir(dir.file("out").c_str(), 0777), 0);
    Ref<RynkCADExporter> exporter(RynkEntityFactory::createCADExporter());
    exporter->setOutputDirectory(RynkString(dir.file("out").c_str()));
    // The names climb out directly, climb out after entering a subdirectory, start at the file
    // system's root, use a backslash, or have an empty path component. All five must be refused
    // with the same message.
    for (const char* name : {"../up.ryn", "sub/../../up.ryn", "/tmp/up.ryn", "back\\slash.ryn", "sub//x.ryn"})
    {
        SCOPED_TRACE(name);
        Ref<RynkAssembly> root(RynkEntityFactory::createAssembly("Top"));
        root->setFileName(name);
        EXPECT_FALSE(exporter->exportHierarchy(root.get()));
        EXPECT_NE(exporter->lastError().toUtf8().find("leaves the output directory"), std::string::npos);
    }
    // A refused name must not leave a created subdirectory such as "sub" behind either.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() + "/out"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("up.ryn")));
}

// An export is all or nothing: when a later file fails, files already written in the same run must
// disappear, and older files must keep their content.
TEST_F(ImporterExporterStarted, AFailedExportLeavesNoFilesBehind)
{
    TempDir dir;
    Ref<RynkAssembly> root(RynkEntityFactory::createAssembly("Top"));
    root->setFileName("top.ryn");
    adopt(root.get(), RynkEntityFactory::createPart("Leaf"))->setFileName("parts/deeper/leaf.ryn");
    // The part's directory cannot be made: the root, written first, must go again.
    writeBytes(dir.file("parts"), "");
    Ref<RynkCADExporter> exporter(RynkEntityFactory::createCADExporter());
    exporter->setOutputDirectory(RynkString(dir.path().c_str()));
    EXPECT_FALSE(exporter->exportHierarchy(root.get()));
    // The message has to name the directory that could not be made. An empty file called "parts"
    // stands where that directory would go.
    EXPECT_NE(exporter->lastError().toUtf8().find("parts/deeper"), std::string::npos) << exporter->lastError().toUtf8();
    std::vector<std::string> left;
    // The walk lists whatever is on disk, so a leftover temporary file would be noticed as well as
    // a leftover top.ryn.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"parts"});

    // A file that existed keeps its content when the new set fails.
    writeBytes(dir.file("top.ryn"), "old");
    // The same export fails again for the same reason, but this time its first target already
    // exists.
    EXPECT_FALSE(exporter->exportHierarchy(root.get()));
    EXPECT_EQ(readBytes(dir.file("top.ryn")), "old");
}

TEST_F(ImporterExporterStarted, TheWriterRefusesWhatTheReaderWouldRefuseForDepth)
{
    TempDir dir;
    // `levels` assemblies, each the only child of the one above.
    auto chain = [](int levels)
    {
        // The root is returned with the reference it was created with, and the caller must put it
        // into a Ref. The loop adds levels - 1 nodes, so chain(1000) ends at L999 and chain(1001)
        // at L1000.
        RynkAssembly* root = RynkEntityFactory::createAssembly("L0");
        RynkAssembly* at = root;
        for (int k = 1; k < levels; ++k)
            at = adopt(at, RynkEntityFactory::createAssembly(RynkString(("L" + std::to_string(k)).c_str())));
        return root;
    };
    Ref<RynkCADExporter> exporter(RynkEntityFactory::createCADExporter());
    // 1000 levels is the deepest chain the writer accepts. Reading the file back shows that the
    // reader accepts that depth too.
    Ref<RynkAssembly> deepest(chain(1000));
    ASSERT_TRUE(exporter->exportHierarchy(deepest.get(), RynkString(dir.file("ok.ryn").c_str())))
        << exporter->lastError().toUtf8();
    Ref<RynkCADImporter> importer(RynkEntityFactory::createCADImporter());
    Ref<RynkHierarchy> loaded(importer->importFile(RynkString(dir.file("ok.ryn").c_str())));
    EXPECT_TRUE(loaded) << importer->lastError().toUtf8();

    Ref<RynkAssembly> tooDeep(chain(1001));
    // One level more has to be refused when writing, otherwise a file could be saved that cannot
    // be loaded.
    EXPECT_FALSE(exporter->exportHierarchy(tooDeep.get(), RynkString(dir.file("deep.ryn").c_str())));
    EXPECT_NE(exporter->lastError().toUtf8().find("nested deeper than 1000 levels"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("deep.ryn")));
}

// A and B have file names, so the export makes three files. Shared has none and is therefore
// stored inside both a.ryn and b.ryn, and the importer must join the two copies into one node.
TEST_F(ImporterExporterStarted, ANodeStoredInTwoPartFilesIsOneNodeAgainOnReading)
{
    TempDir dir;
    Ref<RynkAssembly> root(RynkEntityFactory::createAssembly("Top"));
    root->setFileName("top.ryn");
    RynkAssembly* a = adopt(root.get(), RynkEntityFactory::createAssembly("A"));
    a->setFileName("a.ryn");
    RynkAssembly* b = adopt(root.get(), RynkEntityFactory::createAssembly("B"));
    b->setFileName("b.ryn");
    // A sub-assembly without a file of its own, with a part below it, in both files.
    RynkAssembly* shared = adopt(a, RynkEntityFactory::createAssembly("Shared"));
    adopt(shared, RynkEntityFactory::createPart("Leaf"));
    // Shared already belongs to A through adopt, so a plain addChild makes B its second parent.
    // The instance added next refers to the same node a third time.
    b->addChild(shared);
    adopt(b, RynkEntityFactory::createInstance(shared));

    Ref<RynkCADExporter> exporter(RynkEntityFactory::createCADExporter());
    exporter->setOutputDirectory(RynkString(dir.path().c_str()));
    ASSERT_TRUE(exporter->exportHierarchy(root.get())) << exporter->lastError().toUtf8();
    Ref<RynkCADImporter> importer(RynkEntityFactory::createCADImporter());
    Ref<RynkHierarchy> loaded(importer->importFile(RynkString(dir.file("top.ryn").c_str())));
    ASSERT_TRUE(loaded) << importer->lastError().toUtf8();
    // The comparison holds sharing too: the node reached through A and B is one node.
    EXPECT_EQ(compareHierarchies(root.get(), loaded.get()), "");
}

// Runs the same export with options 1 and 3 over an existing bolt.ryn. Option 1 must leave that
// file untouched, and option 3 must write it again.
TEST_F(ImporterExporterStarted, AssemblyOnlyRefersToPartFilesWithoutWritingThem)
{
    for (int target : {1, 3})
    {
        SCOPED_TRACE(target);
        TempDir dir;
        // The part's own file, written before: ASSEMBLY_ONLY leaves it as it is.
        Ref<RynkPart> first(RynkEntityFactory::createPart("Bolt"));
        first->setFileName("bolt.ryn");
        Ref<RynkCADExporter> before(RynkEntityFactory::createCADExporter());
        ASSERT_TRUE(before->exportHierarchy(first.get(), RynkString(dir.file("bolt.ryn").c_str())));
        // The bytes before the second export are the reference for telling whether the file was
        // rewritten.
        const std::string kept = readBytes(dir.file("bolt.ryn"));

        Ref<RynkAssembly> root(RynkEntityFactory::createAssembly("Top"));
        root->setFileName("top.ryn");
        RynkPart* part = adopt(root.get(), RynkEntityFactory::createPart("Bolt"));
        part->setFileName("bolt.ryn");
        // The earlier Bolt has no units. Setting them here makes the new content differ from the
        // file on disk, so that a rewrite can be seen.
        part->setUnits(RynkUnitsInches);
        Ref<RynkCADExporter> exporter(RynkEntityFactory::createCADExporter());
        exporter->setOption(target);
        exporter->setOutputDirectory(RynkString(dir.path().c_str()));
        ASSERT_TRUE(exporter->exportHierarchy(root.get())) << exporter->lastError().toUtf8();
        // One check serves both runs: the bytes must be equal for option 1 and must differ for
        // option 3.
        EXPECT_EQ(readBytes(dir.file("bolt.ryn")) == kept, target == 1);

        // The root refers to the part's file whichever was written.
        Ref<RynkCADImporter> importer(RynkEntityFactory::createCADImporter());
        Ref<RynkHierarchy> loaded(importer->importFile(RynkString(dir.file("top.ryn").c_str())));
        ASSERT_TRUE(loaded);
        RynkHierarchy* child = nullptr;
        ASSERT_EQ(loaded->getChild(0, child), 1);
        int units = 0;
        child->getUnits(units);
        // The units tell which file was loaded: the old bolt.ryn has none, the rewritten one has
        // inches.
        EXPECT_EQ(units, target == 1 ? RynkUnitsUnknown : RynkUnitsInches);
    }
}

// A loaded file's transforms share blocks of memory: each stays whole while it is held, whichever of the
// others went before it and after the hierarchy itself is gone.
TEST_F(ImporterExporterStarted, LoadedTransformsOutliveTheirNeighboursAndTheirHierarchy)
{
    TempDir dir;
    constexpr int kPlacements = 5000; // several blocks' worth
    Ref<RynkAssembly> root(RynkEntityFactory::createAssembly("Top"));
    Ref<RynkPart> part(RynkEntityFactory::createPart("Part"));
    for (int i = 0; i < kPlacements; ++i)
    {
        RynkInstance* instance = adopt(root.get(), RynkEntityFactory::createInstance(part.get()));
        // Element 12 holds the x translation, set to the placement's index. Each transform can
        // thus be recognised later, and memory overwritten by a neighbour would show as a wrong
        // number.
        const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, double(i), 0, 0, 1};
        Ref<RynkTransform> t(RynkEntityFactory::createTransform(m));
        instance->addAttrib(t.get());
    }
    Ref<RynkCADExporter> exporter(RynkEntityFactory::createCADExporter());
    const std::string path = dir.file("many.ryn");
    ASSERT_TRUE(exporter->exportHierarchy(root.get(), RynkString(path.c_str()))) << exporter->lastError().toUtf8();
    Ref<RynkCADImporter> importer(RynkEntityFactory::createCADImporter());
    // A raw pointer is used because the test itself decides when the hierarchy goes, by the unref
    // further down.
    RynkHierarchy* loaded = importer->importFile(RynkString(path.c_str()));
    ASSERT_NE(loaded, nullptr) << importer->lastError().toUtf8();

    // Every third transform is kept; of the others, those of odd placements leave their nodes now and the
    // rest go with the hierarchy.
    std::vector<std::pair<int, RynkTransform*>> kept;
    int count = 0;
    loaded->numChildren(count);
    ASSERT_EQ(count, kPlacements);
    for (int i = 0; i < count; ++i)
    {
        RynkHierarchy* child = nullptr;
        loaded->getChild(i, child);
        RynkAttrib* attrib = nullptr;
        ASSERT_EQ(child->getAttrib(RynkTypeId::Transform, 0, attrib), 1);
        // Indices 0 to 5 show the mix: 0 is kept and stays on its node, 1 and 5 are removed now, 2
        // and 4 go with the hierarchy, and 3 is kept although its node drops it.
        if (i % 3 == 0)
        {
            // The reference must be taken before removeAttribs below. For index 3 the node's
            // reference may be the last one, and the transform would be freed while still in the
            // list.
            attrib->ref();
            kept.push_back({i, static_cast<RynkTransform*>(attrib)});
        }
        if (i % 2 == 1)
            child->removeAttribs(RynkTypeId::Transform);
    }
    // Releases the hierarchy and with it the references its nodes still hold on transforms.
    loaded->unref();
    for (auto& [i, transform] : kept)
    {
        double e[16];
        transform->getMatrix(e);
        EXPECT_EQ(e[12], i);
        // A count of 1 means that the nodes have given up their references and the one taken by
        // the loop is left; the unref below ends it.
        EXPECT_EQ(transform->refCount(), 1);
        transform->unref();
    }
}
