#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "ryntk/RynkAttrib.h"

class RynkFeature;
#include "ryntk/RynkBrep.h"
#include "ryntk/RynkEntity.h"
#include "ryntk/RynkReference.h"
#include "ryntk/RynkSceneSet.h"
#include "ryntk/RynkShape.h"
#include "ryntk/RynkString.h"
#include "ryntk/RynkTypes.h"

class RynkTessAssociations;
class RynkTransmitBody;
struct RynkNumberedName;

// A node's physical properties, computed by its source (asserted 0) or declared (asserted 1); each value is
// present or not.
struct RynkMassProperties
{
    enum Value
    {
        Mass,
        SurfaceArea,
        Volume,
        Density,
        CentreOfMass,
        MaterialThickness,
        Inertia,
        ModulusOfElasticity,
        ValueCount
    };
    // Doubles per value: three for the centre, six for the inertia, one for the others.
    static int width(int value) { return value == CentreOfMass ? 3 : value == Inertia ? 6 : 1; }
    static int offset(int value)
    {
        int at = 0;
        for (int v = 0; v < value; ++v)
            at += width(v);
        return at;
    }
    static constexpr int doubleCount = 15;

    unsigned present[2] = {0, 0};
    double values[2][doubleCount] = {};
};

// A node's attributes in order. Most nodes hold one (a placement's transform), which sits in the list
// itself; more go to the heap.
class RynkAttribList
{
public:
    RynkAttribList() = default;
    RynkAttribList(const RynkAttribList&) = delete;
    RynkAttribList& operator=(const RynkAttribList&) = delete;
    ~RynkAttribList()
    {
        if (m_capacity > 1)
            delete[] m_items.many;
    }

    RynkAttrib** begin() { return data(); }
    RynkAttrib** end() { return data() + m_size; }
    RynkAttrib* const* begin() const { return data(); }
    RynkAttrib* const* end() const { return data() + m_size; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    RynkAttrib* operator[](std::size_t index) const { return data()[index]; }
    RynkAttrib* back() const { return data()[m_size - 1]; }

    void push_back(RynkAttrib* attrib)
    {
        if (m_size == m_capacity)
            grow();
        data()[m_size++] = attrib;
    }
    RynkAttrib** erase(RynkAttrib** at) { return erase(at, at + 1); }
    RynkAttrib** erase(RynkAttrib** first, RynkAttrib** last)
    {
        RynkAttrib** kept = std::move(last, end(), first);
        m_size = static_cast<std::uint32_t>(kept - data());
        return first;
    }
    void clear() { m_size = 0; }

private:
    RynkAttrib** data() { return m_capacity > 1 ? m_items.many : &m_items.one; }
    RynkAttrib* const* data() const { return m_capacity > 1 ? m_items.many : &m_items.one; }
    void grow()
    {
        const std::uint32_t capacity = m_capacity < 4 ? 4 : 2 * m_capacity;
        auto** items = new RynkAttrib*[capacity];
        std::copy(begin(), end(), items);
        if (m_capacity > 1)
            delete[] m_items.many;
        m_items.many = items;
        m_capacity = capacity;
    }

    union
    {
        RynkAttrib* one;
        RynkAttrib** many;
    } m_items{nullptr};
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 1;
};

// A node of the product structure. Getters return 1 on success and leave their out values untouched
// otherwise. A node holds a reference on each child, property and attribute it carries; the parent is
// the first assembly the node was added to (not referenced; cleared when that parent goes).
class RynkHierarchy : public RynkRefCounted
{
    RYNK_ENTITY_CLASS(RynkHierarchy, RynkRefCounted, RynkTypeId::Hierarchy)
public:
    static constexpr int hiddenIdentifierCount = 8;

    int getName(RynkString& name) const;
    void setName(const RynkString& name) { m_name = name; }
    // 1 when the node has an id (-1 means none).
    int getId(int& id) const;
    void setId(int id) { m_id = id; }
    int getVersion(int& version) const
    {
        version = m_version;
        return 1;
    }
    void setVersion(int version) { m_version = version; }
    // 1 when the node has a file name of its own (not empty).
    int getFileName(RynkString& name) const;
    void setFileName(const RynkString& name);
    // Length units: only unit hierarchies (assemblies and parts) have them.
    virtual int getUnits(int& units) const;

    RynkHierarchy* getParent() const { return m_parent; }

    int numChildren(int& count) const;
    int getChild(int index, RynkHierarchy*& child) const;
    // Only assemblies take children; refuses null, the node itself and its ancestors. 1 when added.
    virtual int addChild(RynkHierarchy* child);

    int numProps(int& count) const;
    int getProp(int index, RynkString& name, RynkProperty*& property) const;
    // The first property of that key; non-zero when found.
    int getProperty(const RynkString& key, RynkProperty*& property) const;
    int addProperty(RynkProperty* property);
    // Removes every property of that key; 1 when one was removed.
    int removeProperty(const RynkString& key);

    // Attributes of a class type id (the class or its subclasses), counted and indexed in their order.
    int numAttribs(int type, int& count) const;
    int getAttrib(int type, int index, RynkAttrib*& attrib) const;
    int removeAttrib(int type, int index);
    // Removes every attribute of the type in one pass; the number removed.
    int removeAttribs(int type);
    int addAttrib(RynkAttrib* attrib);
    int numAttribs(int& count) const;
    int getAttrib(int index, RynkAttrib*& attrib) const;
    // By name: an attribute of that name, or, for a name ending in "::", the property whose key is the
    // name without it.
    int getAttribByName(const RynkString& name, RynkAttrib*& attrib) const;
    // Design features (attributes of the feature class), in their order; adding takes a reference.
    int numFeatures(int& count) const { return numAttribs(RynkTypeId::Feature, count); }
    int getFeature(int index, RynkFeature*& feature) const;
    int addFeature(RynkFeature* feature);
    int removeAttribByName(const RynkString& name);

    // Hidden identifiers 1 to 8; 1 when that one is set (not empty).
    int getHiddenIdentifier(int index, RynkString& value) const;
    int setHiddenIdentifier(int index, const RynkString& value);
    // Identifier by which references name the node: kind 5 is the node label "<name>.asm;<version>;<id>:"
    // (".part" for parts, and the placed node's kind for instances); kinds 1 to 4 and 6 to 8 are the hidden
    // identifiers of those numbers. Non-zero when the node has one of that kind.
    int getReferenceId(int kind, RynkString& id) const;

    int getApplicationName(RynkString& name) const;
    void setApplicationName(const RynkString& name);
    int getApplicationLabel(RynkString& label) const;
    void setApplicationLabel(const RynkString& label);
    // Default sort order: kind (2 alphanumeric, 1 other) and direction (1 ascending, 2 descending); 1 when
    // set.
    int getSortOrder(int& kind, int& direction) const;
    void setSortOrder(int kind, int direction);

    // Mass properties (RynkMassProperties::Value); the getters answer 1 when the value is present.
    int getMassValue(int value, int asserted, double* out) const;
    void setMassValue(int value, int asserted, const double* in);
    int getMass(int asserted, double& v) const { return getMassValue(RynkMassProperties::Mass, asserted, &v); }
    int getSurfaceArea(int asserted, double& v) const
    {
        return getMassValue(RynkMassProperties::SurfaceArea, asserted, &v);
    }
    int getVolume(int asserted, double& v) const { return getMassValue(RynkMassProperties::Volume, asserted, &v); }
    int getDensity(int asserted, double& v) const
    {
        return getMassValue(RynkMassProperties::Density, asserted, &v);
    }
    int getCentreOfMass(int asserted, double& x, double& y, double& z) const;
    int getMaterialThickness(int asserted, double& v) const
    {
        return getMassValue(RynkMassProperties::MaterialThickness, asserted, &v);
    }
    int getInertia(int asserted, double values[6]) const
    {
        return getMassValue(RynkMassProperties::Inertia, asserted, values);
    }
    int getModulusOfElasticity(int asserted, double& v) const
    {
        return getMassValue(RynkMassProperties::ModulusOfElasticity, asserted, &v);
    }
    void setMass(double v, int asserted) { setMassValue(RynkMassProperties::Mass, asserted, &v); }
    void setSurfaceArea(double v, int asserted) { setMassValue(RynkMassProperties::SurfaceArea, asserted, &v); }
    void setVolume(double v, int asserted) { setMassValue(RynkMassProperties::Volume, asserted, &v); }
    void setDensity(double v, int asserted) { setMassValue(RynkMassProperties::Density, asserted, &v); }
    void setCentreOfMass(double x, double y, double z, int asserted);
    void setMaterialThickness(double v, int asserted)
    {
        setMassValue(RynkMassProperties::MaterialThickness, asserted, &v);
    }
    void setInertia(const double values[6], int asserted)
    {
        setMassValue(RynkMassProperties::Inertia, asserted, values);
    }
    void setModulusOfElasticity(double v, int asserted)
    {
        setMassValue(RynkMassProperties::ModulusOfElasticity, asserted, &v);
    }
    // Null when the node has no mass property at all.
    const RynkMassProperties* massProperties() const { return m_rare ? m_rare->mass.get() : nullptr; }

    // PMI associations: a code and two references, the first naming a PMI entity of the node (its CAD
    // type and id), the second what it is associated with.
    int numPMIAssociations(int& count) const
    {
        count = m_rare && m_rare->associations ? static_cast<int>(m_rare->associations->size()) : 0;
        return 1;
    }
    // 0 for an index out of range. With a map, a second reference whose links lack nodes is resolved
    // through it (relative to this node) in the copy handed out.
    int getPMIAssociation(int index, int& type, RynkPMIReference& first, RynkPMIReference& second,
                          const RynkReferenceMap* map = nullptr) const;
    int addPMIAssociation(int type, const RynkPMIReference& first, const RynkPMIReference& second);
    // The stored reference (0 first, 1 second), for the file reader to complete its links.
    RynkPMIReference* editPMIAssociation(int index, int which);
    // PMI fidelity version: 1 and the version when one is set.
    int getPMIFidelityVersion(int& version) const;
    void setPMIFidelityVersion(int version);
    // Validation counts by kind code, in the order added; the count of a kind is the first of that kind.
    int numValidationCounts(int& count) const;
    int getValidationCount(int index, int& kind, int& count) const;
    int getValidationCountOfKind(int kind, int& count) const;
    void addValidationCount(int kind, int count);

protected:
    RynkHierarchy() = default;
    ~RynkHierarchy() override;
    bool isSelfOrAncestor(const RynkHierarchy* node) const;
    int appendChild(RynkHierarchy* child);

private:
    friend struct RynkNodeAccess;
    struct Application
    {
        RynkString name, label;
        int sortKind = 0, sortDirection = 0;
    };
    struct Association
    {
        int type;
        RynkPMIReference first, second;
    };
    struct Validation
    {
        bool versionSet = false;
        int version = 0;
        std::vector<std::pair<int, int>> counts;
    };
    // What few nodes have (file names and properties are for parts and assemblies): one pointer in the
    // node, which an instance (one per placement) leaves null.
    struct Rare
    {
        RynkString fileName;
        std::vector<RynkProperty*> properties;
        // Made with the first identifier set.
        std::unique_ptr<std::array<RynkString, hiddenIdentifierCount>> hidden;
        // Made with the first application name or label or sort order.
        std::unique_ptr<Application> application;
        // A deque: the file reader holds on to the references while later ones are added. Made with the
        // first association: an empty deque takes an allocation of over 500 bytes.
        std::unique_ptr<std::deque<Association>> associations;
        // Made with the first mass property.
        std::unique_ptr<RynkMassProperties> mass;
        // Made with the version or the first count.
        std::unique_ptr<Validation> validation;
    };
    // The rare parts, made when the node had none.
    Rare& rareToChange();
    Application& application();

    RynkString m_name;
    int m_id = -1;
    int m_version = 0;
    RynkHierarchy* m_parent = nullptr;
    std::vector<RynkHierarchy*> m_children;
    RynkAttribList m_attribs;
    std::unique_ptr<Rare> m_rare;
    // Set when the factory numbered the node: the numbering of the name it holds its number in.
    RynkNumberedName* m_numbering = nullptr;
};

// Base of the file-bearing nodes: assemblies and parts, with units.
class RynkUnitHierarchy : public RynkHierarchy
{
    RYNK_ENTITY_CLASS(RynkUnitHierarchy, RynkHierarchy, RynkTypeId::UnitHierarchy)
public:
    int getUnits(int& units) const override
    {
        units = m_units;
        return 1;
    }
    void setUnits(int units) { m_units = units; }
    int getMassUnits(int& units) const
    {
        units = m_massUnits;
        return 1;
    }
    void setMassUnits(int units) { m_massUnits = units; }
    int getSubNode(int& flag) const
    {
        flag = m_subNode;
        return 1;
    }
    void setSubNode(int flag) { m_subNode = flag; }
    // The manager of the node's PMI data: a node that has one says that its PMI is known (none when it
    // carries no PMI entities). Kept through a save.
    void __addPMIDataManager() { m_pmiDataManager = true; }
    int hasPMIDataManager() const { return m_pmiDataManager ? 1 : 0; }

protected:
    RynkUnitHierarchy() = default;
    ~RynkUnitHierarchy() override = default;

private:
    int m_units = RynkUnitsUnknown;
    int m_massUnits = RynkMassUnitsNone;
    int m_subNode = 0;
    bool m_pmiDataManager = false;
};

class RynkAssembly : public RynkUnitHierarchy
{
    RYNK_ENTITY_TYPE(RynkAssembly, RynkUnitHierarchy, RynkTypeId::Assembly)
public:
    RynkAssembly() = default;
    int addChild(RynkHierarchy* child) override;

private:
    ~RynkAssembly() override;
};

class RynkPart : public RynkUnitHierarchy
{
    RYNK_ENTITY_TYPE(RynkPart, RynkUnitHierarchy, RynkTypeId::Part)
public:
    RynkPart() = default;
    // 1 with the B-rep when the part has one (the part holds a reference on it).
    int getBrep(RynkBrep*& brep) const;
    void setBrep(RynkBrep* brep);
    // Kernel bodies stored in the part, by tag (the kernel session keeps the bodies themselves).
    int getKernelBody(int index, int& tag) const;
    int getKernelBodies(const int*& tags, int& count) const;
    void addKernelBody(int tag) { m_bodies.push_back(tag); }
    // Non-zero when the part carries kernel B-rep data.
    int getKernelBrepFlag(int& flag) const;
    // Non-zero when the part's B-rep has faces a topology mesh could be made of.
    int hasMeshableBrep() const;
    // The part's first material.
    int getMaterial(RynkMaterial*& material) const;
    int getBoundingBox(RynkPoint*& lower, RynkPoint*& upper);
    void setBoundingBox(const double lower[3], const double upper[3]);
    // Path of the file the part was read from; 1 when it was read from one.
    int getFileLocation(RynkString& location) const
    {
        if (m_location.isEmpty())
            return 0;
        location = m_location;
        return 1;
    }
    void setFileLocation(const RynkString& location) { m_location = location; }

    // Levels of detail: shapes and primitive sets per level, at most maxLevels levels. The adders take a
    // reference and refuse (0) a level out of range; the getters refuse a level or index out of range.
    static constexpr int maxLevels = 256;
    int numShapeLevels() const { return static_cast<int>(m_shapes.size()); }
    int numShapes(int level) const;
    int getShape(int level, int index, RynkShape*& shape) const;
    int addShape(int level, RynkShape* shape);
    int numPrimLevels() const { return static_cast<int>(m_prims.size()); }
    int numPrimSets(int level) const;
    int getPrimSet(int level, int index, RynkPrim*& set) const;
    int addPrimSet(int level, RynkPrim* set);
    int getWireframe(RynkWireframe*& wireframe) const;
    void setWireframe(RynkWireframe* wireframe) { rynkAssign(m_wireframe, wireframe); }
    // The version of the tessellated data (first, second); (9, 0) is the current one, earlier data has
    // no topology of its own.
    static constexpr int currentVersion[2] = {9, 0};
    void getVersionPair(int& first, int& second) const
    {
        first = m_versionPair[0];
        second = m_versionPair[1];
    }
    void setVersionPair(int first, int second)
    {
        m_versionPair[0] = first;
        m_versionPair[1] = second;
    }
    // Tessellation parameters by level, as the data was made with them.
    int numTessLevels(int& count) const
    {
        count = static_cast<int>(m_tessParams.size());
        return 1;
    }
    int getTessParams(int level, RynkTessParams*& params) const;
    int addTessParams(RynkTessParams* params);
    // A mesh made from the B-rep (its box, else the part's, as six planar faces) or from the kernel
    // bodies (each solid or sheet body's box; `value` counts the bodies), one tri-strip set per box in a
    // new list (the caller's reference). 0 and no list when there is nothing to tessellate.
    int tessellateBrep(RynkTessParams* params, RynkEntityList*& mesh);
    int tessellateKernelBrep(RynkTessParams* params, RynkEntityList*& mesh, int& value);

    // Tessellation associations applied onto the part (RynkTessAssociations::apply), each held once.
    int numTessAssociations() const { return static_cast<int>(m_tessAssociations.size()); }
    // 0 for an index out of range.
    int getTessAssociations(int index, RynkTessAssociations*& associations) const;
    // Kept by RynkTessAssociations::apply; 0 when the part holds them already.
    int keepTessAssociations(RynkTessAssociations* associations);
    // Transmit-format bodies, each with the length unit its numbers are in (as RynkDOVEntityFactory::setUnits
    // gave it) and held once. 0 for null or a body the part holds already.
    int addTransmitBody(RynkTransmitBody* body, int& units);
    int numTransmitBodies() const { return static_cast<int>(m_transmitBodies.size()); }
    int getTransmitBody(int index, RynkTransmitBody*& body, int& units) const;
    // Scene data read from a file (kept and saved again as it is); a part without any gets it from its
    // B-rep or kernel bodies on saving.
    std::vector<RynkSceneSet>& sceneSets() { return m_sceneSets; }
    const std::vector<RynkSceneSet>& sceneSets() const { return m_sceneSets; }
    RynkSceneBox& sceneBox() { return m_sceneBox; }
    const RynkSceneBox& sceneBox() const { return m_sceneBox; }

private:
    ~RynkPart() override;
    std::vector<RynkTessAssociations*> m_tessAssociations;
    std::vector<std::pair<RynkTransmitBody*, int>> m_transmitBodies;
    RynkString m_location;
    RynkBrep* m_brep = nullptr;
    std::vector<int> m_bodies;
    RynkBox m_box;
    std::vector<std::vector<RynkShape*>> m_shapes;
    std::vector<std::vector<RynkPrim*>> m_prims;
    RynkWireframe* m_wireframe = nullptr;
    int m_versionPair[2] = {currentVersion[0], currentVersion[1]};
    std::vector<RynkTessParams*> m_tessParams;
    std::vector<RynkSceneSet> m_sceneSets;
    RynkSceneBox m_sceneBox;
};

// Asks for an instance in the blocks the factory fills (one per placement, no heap block each).
struct RynkFactoryMade
{
};

// Places another node (held with a reference). Without a name of its own it answers the placed node's.
class RynkInstance : public RynkHierarchy
{
    RYNK_ENTITY_TYPE(RynkInstance, RynkHierarchy, RynkTypeId::Instance)
public:
    explicit RynkInstance(RynkHierarchy* placed);
    RynkHierarchy* getInstancedNode() const { return m_placed; }

    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, RynkFactoryMade);
    static void operator delete(void* instance, std::size_t size) noexcept;
    static void operator delete(void* instance, RynkFactoryMade) noexcept;

private:
    friend struct RynkNodeAccess;
    ~RynkInstance() override;
    RynkHierarchy* m_placed;
};
