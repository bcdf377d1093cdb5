/*
 * Builds a car assembly that uses many of the hierarchy's features, saves it, loads it and
 * compares the two trees. The first test goes through the exporter and importer with several
 * option sets, the second calls the file class directly and looks at how nodes kept in part files
 * are joined up again. Both rest on buildCar, whose child order the second test relies on, and on
 * compareHierarchies, which gives an empty string when nothing differs.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

#include "TestSupport.h"
#include "ryntk/RynkCADExporter.h"
#include "ryntk/RynkCADImporter.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkFile.h"

using namespace ryntk_test;

namespace
{
void addTransform(RynkHierarchy* node, double tx, double ty, double tz, double scale = 1.0)
{
    // The last four numbers hold the translation, and the 0.1 terms keep the matrix from being a
    // plain scale. Elements are compared exactly, and 0.1 changes when cut to a float, so lost
    // precision would show.
    const double m[16] = {scale, 0.1, 0, 0, -0.1, scale, 0, 0, 0, 0, scale, 0, tx, ty, tz, 1};
    RynkTransform* t = RynkEntityFactory::createTransform(m);
    node->addAttrib(t);
    t->unref();
}

void addProperty(RynkHierarchy* node, RynkProperty* p, int flags, int inheritance = 0)
{
    // Takes over the caller's reference to the property: flags and inheritance are set first, then
    // the node receives it and the reference is dropped.
    p->setFlags(flags);
    p->setInheritance(inheritance);
    node->addProperty(p);
    p->unref();
}

// car.ryn: Car { Engine (car/engine.ryn) { Bolt (car/bolt.ryn) }, Axle { Wheel }, Wheel again,
// instances of Bolt and Wheel }; Wheel is shared by two assemblies, Bolt is placed twice.
RynkAssembly* buildCar()
{
    // The caller receives the factory's reference and has to put it in a Ref. Children end up in
    // this order: 0 Engine, 1 Axle, 2 Wheel, 3 instance of Bolt, 4 instance of Wheel.
    RynkAssembly* car = RynkEntityFactory::createAssembly("Car", 2, 1);
    car->setUnits(RynkUnitsMillimeters);
    car->setMassUnits(RynkMassUnitsKilograms);
    car->setFileName("car.ryn");
    car->setApplicationName("Designer");
    car->setApplicationLabel("id=4");
    car->setSortOrder(2, 1);
    car->setHiddenIdentifier(1, "bv-uid");
    car->setHiddenIdentifier(5, "Car name");
    addProperty(car, RynkEntityFactory::createProperty("Colour", RynkString("red"), 1, 1), 0, 2);
    addProperty(car, RynkEntityFactory::createProperty("Count", 4, 1, 0), RynkProperty::hiddenFlag);
    addProperty(car, RynkEntityFactory::createProperty("Weight", 1.25f, 0, 1), RynkProperty::instanceFlag, 3);
    RynkDateTime when;
    when.year = 2024;
    when.month = 1;
    when.day = 29;
    when.hour = 13;
    when.minute = 45;
    when.second = 7;
    when.utc = 1;
    addProperty(car, RynkEntityFactory::createProperty("Made", when, 1, 1), 3);
    // The key has letters outside ASCII, and the first character of the value lies above U+FFFF,
    // so it takes two units in UTF-16.
    addProperty(car,
                RynkEntityFactory::createProperty(u"Gr\u00F6\u00DFe", RynkString(u"\U0001D11E \u2264"), 1, 1),
                0);
    // Repeats the first key on purpose. Properties are compared by index, so both must survive,
    // and in their order.
    addProperty(car, RynkEntityFactory::createProperty("Colour", RynkString("second of the key"), 1, 1), 0);
    addTransform(car, 1, 2, 3);

    RynkAssembly* engine = adopt(car, RynkEntityFactory::createAssembly("Engine", 0, 7));
    engine->setFileName("car/engine.ryn");
    engine->setUnits(RynkUnitsInches);
    addTransform(engine, 10.5, 0, -4, 2.0);
    RynkPart* bolt = adopt(engine, RynkEntityFactory::createPart("Bolt", 3));
    bolt->setFileName("car/bolt.ryn");
    bolt->setUnits(RynkUnitsMillimeters);
    addProperty(bolt, RynkEntityFactory::createProperty("Thread", RynkString("M8"), 1, 1), 0);

    RynkAssembly* axle = adopt(car, RynkEntityFactory::createAssembly("Axle"));
    RynkPart* wheel = adopt(axle, RynkEntityFactory::createPart("Wheel"));
    wheel->setSubNode(1);
    wheel->setUnits(RynkUnitsMeters);
    // Gives the wheel a second parent. After loading, Axle and Car must again hold one and the
    // same node, or the comparison reports "sharing".
    car->addChild(wheel);

    RynkInstance* boltAgain = adopt(car, RynkEntityFactory::createInstance(bolt));
    addTransform(boltAgain, 0, 0, 50);
    RynkInstance* namedBolt = adopt(axle, RynkEntityFactory::createInstance(bolt, 40));
    namedBolt->setName("Spare bolt");
    addProperty(namedBolt, RynkEntityFactory::createProperty("Spare", 1, 1, 1), RynkProperty::instanceFlag);
    adopt(car, RynkEntityFactory::createInstance(wheel));
    return car;
}

} // namespace

using RoundTrip = ToolkitStarted;

TEST_F(RoundTrip, HierarchySurvivesSaveAndLoadFieldByField)
{
    struct Case
    {
        const char* name;
        std::vector<int> options;
        bool partFiles;
    } cases[] = {
        {"file names as given", {3, 8, 32}, true},
        {"monolithic", {7, 32}, false},
        {"single precision, last file format wins", {7, 31, 8}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Ref<RynkAssembly> car(buildCar());
        Ref<RynkCADExporter> exporter(RynkEntityFactory::createCADExporter());
        // Order matters when two options choose the file format. Option 7 alone gives no part
        // files in the second case, while 7 followed by 8 in the third case does give them.
        for (int option : c.options)
            exporter->setOption(option);
        exporter->setOutputDirectory(RynkString(dir.path().c_str()));
        ASSERT_TRUE(exporter->exportHierarchy(car.get())) << exporter->lastError().toUtf8();
        // The loaded tree should be equal whether or not part files were used, so the comparison
        // below cannot tell the two apart; only the files on disk can.
        EXPECT_EQ(std::filesystem::exists(dir.file("car/engine.ryn")), c.partFiles);
        EXPECT_EQ(std::filesystem::exists(dir.file("car/bolt.ryn")), c.partFiles);

        Ref<RynkCADImporter> importer(RynkEntityFactory::createCADImporter());
        Ref<RynkHierarchy> loaded(importer->importFile(RynkString(dir.file("car.ryn").c_str())));
        ASSERT_TRUE(loaded) << importer->lastError().toUtf8();
        EXPECT_EQ(compareHierarchies(car.get(), loaded.get()), "");
    }
}

TEST_F(RoundTrip, PartFilesAreNamedByNodeFileNamesAndSharedOnLoad)
{
    TempDir dir;
    Ref<RynkAssembly> car(buildCar());
    std::string error;
    ASSERT_TRUE(RynkFile::write(car.get(), dir.path(), "car.ryn", RynkFile::WriteOptions(), error)) << error;
    Ref<RynkHierarchy> loaded(RynkFile::read(dir.file("car.ryn"), error));
    ASSERT_TRUE(loaded) << error;

    // The bolt is in its own file, referred to from car.ryn (an instance) and from engine.ryn (a child):
    // both references give the one node, named by its file.
    RynkHierarchy *engine = nullptr, *bolt = nullptr, *instance = nullptr;
    ASSERT_EQ(loaded->getChild(0, engine), 1);
    ASSERT_EQ(engine->getChild(0, bolt), 1);
    // Index 3 is the instance of Bolt placed straight under Car, after Engine, Axle and Wheel.
    ASSERT_EQ(loaded->getChild(3, instance), 1);
    ASSERT_TRUE(instance->isOfType(RynkInstance::classTypeID));
    EXPECT_EQ(static_cast<RynkInstance*>(instance)->getInstancedNode(), bolt);
    RynkString name;
    ASSERT_EQ(bolt->getFileName(name), 1);
    EXPECT_EQ(name.toUtf8(), "car/bolt.ryn");
    EXPECT_EQ(bolt->getParent(), engine);

    // A part file read on its own is a whole hierarchy too.
    Ref<RynkHierarchy> alone(RynkFile::read(dir.file("car/bolt.ryn"), error));
    ASSERT_TRUE(alone) << error;
    // The root's file name is left out of this comparison. The parent causes no difference either:
    // it is not required of a root, and Engine was never visited in this walk.
    EXPECT_EQ(compareHierarchies(bolt, alone.get(), false), "");
}
