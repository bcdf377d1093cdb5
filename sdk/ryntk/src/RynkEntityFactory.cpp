/*
 * Makes the toolkit's entities for callers, counts the init calls and keeps the table of numbers
 * that nodes of one name hold. Assemblies, parts and instances are made first and then numbered
 * through rynk_numbering; when the wanted number is taken, the new node is dropped and the caller
 * gets null. A number is given back with release, through the entry that take returned. Importers
 * and exporters are made only while init calls outnumber fini calls.
 */
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkPMIGlyph.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <map>
#include <unordered_map>

#include "RynkNodeAccess.h"
#include "RynkNumberSet.h"
#include "RynkNumbering.h"
#include "RynkRegularFile.h"
#include "ryntk/RynkCADExporter.h"
#include "ryntk/RynkDOVEntityFactory.h"
#include "ryntk/RynkCADImporter.h"
#include "ryntk/RynkHierarchy.h"
#include "ryntk/RynkMaterial.h"

namespace
{
int g_initCount = 0;
long g_deletedBlocks = 0;
} // namespace

// The numbers living nodes of a name hold, and a number below which all are taken.
struct RynkNumberedName
{
    RynkNumberSet taken;
    // A bound for the search, not the lowest free number: numbers at or above it may be held too,
    // when they were asked for by value.
    int allTakenBelow = 0;
    // The key of this entry in the numbering.
    const std::u16string* name = nullptr;
};

namespace
{
// Hashed by name: a node is numbered as it is made, and holds its entry, which stays where it is while
// the table grows.
std::unordered_map<std::u16string, RynkNumberedName>& numbers()
{
    // Made with new and not deleted, so that a node released while the program's statics are
    // destroyed still finds the table.
    static auto* taken = new std::unordered_map<std::u16string, RynkNumberedName>;
    return *taken;
}
} // namespace

// A new name gets an entry with an empty set, where the wanted number is free, so no entry stays
// behind without numbers.
RynkNumberedName* rynk_numbering::take(const std::u16string& name, int& number)
{
    auto found = numbers().try_emplace(name).first;
    RynkNumberedName& entry = found->second;
    // The key lies in the map beside the entry and stays valid until the entry is erased; release
    // erases by it.
    entry.name = &found->first;
    return take(entry, number);
}

// A number of 0 or more is taken as asked, or refused with null when it is held; a negative one is
// replaced by the lowest free number. With 0, 1 and 3 held and allTakenBelow at 2, the next search
// gives 2 and moves the bound to 3; the one after that passes over 3 and gives 4.
RynkNumberedName* rynk_numbering::take(RynkNumberedName& entry, int& number)
{
    if (number >= 0)
        return entry.taken.insert(number) ? &entry : nullptr;
    // The search starts where the last one ended: many nodes of one name stay linear.
    const int free = entry.taken.lowestFreeFrom(entry.allTakenBelow);
    entry.taken.insert(free);
    entry.allTakenBelow = free + 1;
    number = free;
    return &entry;
}

void rynk_numbering::release(RynkNumberedName* numbering, int number)
{
    numbering->taken.erase(number);
    // A hole below the bound must pull it down, or the search would start past the freed number.
    // With 0 to 4 held and the bound at 5, releasing 1 sets it to 1, and the next search gives 1
    // again.
    if (number < numbering->allTakenBelow)
        numbering->allTakenBelow = number;
    // The entry goes with its last number, so `numbering` must not be used after that.
    if (numbering->taken.empty())
        numbers().erase(*numbering->name);
}

// The arguments are not used. Calls nest: each one needs its own fini.
void RynkEntityFactory::init(int, int, void*)
{
    ++g_initCount;
}

void RynkEntityFactory::fini()
{
    // The groups go while the toolkit still runs: their parts may be freed with them.
    if (g_initCount == 1)
        RynkDOVEntityFactory::getDOVSharingManager()->clear();
    // A fini without a matching init leaves the count at 0 and clears nothing.
    if (g_initCount > 0 && --g_initCount == 0)
        RynkDOVFace::clear();
}

int RynkEntityFactory::initCount()
{
    return g_initCount;
}

void* RynkEntityFactory::allocateMemory(std::size_t size)
{
    // malloc(0) may give null, which a caller could not tell from a lack of memory.
    return std::malloc(size == 0 ? 1 : size);
}

void RynkEntityFactory::deleteMemory(void* block)
{
    if (!block)
        return;
    // Null returned above, so only blocks that are really freed are counted.
    ++g_deletedBlocks;
    std::free(block);
}

long RynkEntityFactory::deletedBlocks()
{
    return g_deletedBlocks;
}

RynkCADImporter* RynkEntityFactory::createCADImporter()
{
    return g_initCount > 0 ? new RynkCADImporter : nullptr;
}

RynkCADExporter* RynkEntityFactory::createCADExporter()
{
    return g_initCount > 0 ? new RynkCADExporter : nullptr;
}

namespace
{
// The type of `name` picks the overload of take: a string is looked up in the table, an entry is
// used as it is. `number` is this function's own copy, in which take leaves the number it chose,
// so setId gets the final one.
template <typename Node, typename Name> Node* numbered(Node* node, Name& name, int number)
{
    RynkNumberedName* numbering = rynk_numbering::take(name, number);
    if (!numbering)
    {
        // The node was made for this call, so its reference is given up here and the caller has
        // nothing to free.
        node->unref();
        return nullptr;
    }
    node->setId(number);
    RynkNodeAccess::numbered(node, numbering);
    return node;
}
} // namespace

RynkAssembly* RynkEntityFactory::createAssembly(const RynkString& name, int version, int number)
{
    auto* node = numbered(new RynkAssembly, name.units(), number);
    if (node)
    {
        node->setName(name);
        node->setVersion(version);
    }
    return node;
}

RynkPart* RynkEntityFactory::createPart(const RynkString& name, int version, int number)
{
    auto* node = numbered(new RynkPart, name.units(), number);
    if (node)
    {
        node->setName(name);
        node->setVersion(version);
    }
    return node;
}

RynkInstance* RynkEntityFactory::createInstance(RynkHierarchy* shared, int number)
{
    if (!shared)
        return nullptr;
    // An instance is numbered under its node's name. A node holds the numbering of the name it was made
    // with, which is that name still unless the node was renamed: then no look-up by name is needed.
    const RynkString& own = RynkNodeAccess::ownName(shared);
    if (RynkNumberedName* numbering = RynkNodeAccess::numbering(shared))
        if (!own.isEmpty() && *numbering->name == own.units())
            return numbered(new (RynkFactoryMade{}) RynkInstance(shared), *numbering, number);
    // Reached when the node has no numbering, has an empty name of its own or was renamed; the
    // look-up may then add an entry for the name.
    RynkString name;
    shared->getName(name);
    return numbered(new (RynkFactoryMade{}) RynkInstance(shared), name.units(), number);
}

RynkProperty* RynkEntityFactory::createProperty(const RynkString& key, const RynkString& value, int first,
                                                int second)
{
    auto* property = new RynkProperty(key, first, second);
    property->setValue(value);
    return property;
}

RynkProperty* RynkEntityFactory::createProperty(const RynkString& key, int value, int first, int second)
{
    auto* property = new RynkProperty(key, first, second);
    property->setValue(value);
    return property;
}

RynkProperty* RynkEntityFactory::createProperty(const RynkString& key, float value, int first, int second)
{
    auto* property = new RynkProperty(key, first, second);
    property->setValue(value);
    return property;
}

RynkProperty* RynkEntityFactory::createProperty(const RynkString& key, const RynkDateTime& value, int first,
                                                int second)
{
    auto* property = new RynkProperty(key, first, second);
    property->setValue(value);
    return property;
}

RynkTransform* RynkEntityFactory::createTransform()
{
    return new RynkTransform;
}

RynkTransform* RynkEntityFactory::createTransform(const double elements[16])
{
    auto* transform = new RynkTransform;
    if (elements)
    {
        // Each element goes through float and back, so 0.1 is stored as 0.10000000149011612. A
        // null `elements` leaves the matrix as the constructor made it.
        double rounded[16];
        for (int i = 0; i < 16; ++i)
            rounded[i] = static_cast<float>(elements[i]);
        transform->setMatrix(rounded);
    }
    return transform;
}

RynkTessParams* RynkEntityFactory::createTessParams(float a, float b, float c, float d, float e, float f,
                                                    float g, int flag, const RynkString& label)
{
    const float numbers[7] = {a, b, c, d, e, f, g};
    return new RynkTessParams(numbers, flag, label);
}

RynkBrep* RynkEntityFactory::createBrep(int)
{
    return new RynkBrep;
}

RynkWire* RynkEntityFactory::createWire(int id)
{
    return new RynkWire(id);
}

RynkXYZCurve* RynkEntityFactory::createXYZCurve(int degree, int count)
{
    // The count must exceed the degree: degree 3 needs a count of at least 4, and 3 gives null.
    return degree >= 1 && count > degree ? new RynkXYZCurve(degree, count) : nullptr;
}

RynkPointSet* RynkEntityFactory::createPointSet()
{
    return new RynkPointSet;
}

RynkMaterial* RynkEntityFactory::createMaterial(int inheritance)
{
    return new RynkMaterial(inheritance);
}

RynkTexImage* RynkEntityFactory::createTexImage(int textureType)
{
    return textureType == 2 ? new RynkTexImage(textureType) : nullptr;
}

RynkTexImageDescription* RynkEntityFactory::createTexImageDescription()
{
    return new RynkTexImageDescription;
}

RynkTexImageDescription* RynkEntityFactory::createTexImageDescription(const RynkString& location)
{
    const std::string path = location.toUtf8();
    if (path.empty())
        return nullptr;
    // Read, never written or run: only a regular file of a bounded size.
    std::string reason;
    std::FILE* in = rynk_format::openRegularFile(path, reason);
    if (!in)
        return nullptr;
    struct stat info;
    std::string bytes;
    // The size is asked of the open file, not of the path, so it belongs to the file being read,
    // and it is checked before the buffer grows to it.
    bool ok = ::fstat(fileno(in), &info) == 0 &&
              info.st_size <= RynkTexImageDescription::maxFileSize;
    if (ok)
    {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        // An empty file is accepted without a read; one that yields fewer bytes than its size is
        // refused.
        ok = bytes.empty() || std::fread(&bytes[0], 1, bytes.size(), in) == bytes.size();
    }
    std::fclose(in);
    if (!ok)
        return nullptr;
    auto* description = new RynkTexImageDescription;
    description->setFileBytes(bytes);
    return description;
}

RynkCrosshatchPattern* RynkEntityFactory::createCrosshatchPattern(const RynkString& name)
{
    return new RynkCrosshatchPattern(name);
}

RynkPMIGlyph* RynkEntityFactory::createGlyph(int type, int dimension)
{
    if (RynkEnvironment::callFails("createGlyph"))
        return nullptr;
    // Only the polygon glyph looks at `dimension`; the outline glyph is made whatever it is.
    if (type == RynkPMIPolygonGlyph::classTypeID)
        return dimension == 2 || dimension == 3 ? new RynkPMIPolygonGlyph(dimension) : nullptr;
    return type == RynkPMIOutlineGlyph::classTypeID ? new RynkPMIOutlineGlyph : nullptr;
}

RynkEntityStack* RynkEntityFactory::createEntityStack()
{
    return new RynkEntityStack;
}

RynkEntityList* RynkEntityFactory::createEntityList(int reserve)
{
    return new RynkEntityList(reserve);
}
