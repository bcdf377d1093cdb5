#pragma once
#include <string>
#include <vector>

#include "ryntk/RynkEntity.h"
#include "ryntk/RynkTypes.h"

class RynkAttrib;
class RynkEntityList;

// Parts that share their kernel bodies on export: the entity lists added to it, each referenced.
class RynkDOVSharingGroup final : public RynkRefCounted
{
    RYNK_ENTITY_TYPE(RynkDOVSharingGroup, RynkRefCounted, RynkTypeId::DOVSharingGroup)
public:
    RynkDOVSharingGroup() = default;
    // 0 for a null list.
    int add(RynkEntityList* list);
    int numLists() const { return static_cast<int>(m_lists.size()); }
    // Null for an index out of range.
    RynkEntityList* getList(int index) const;

private:
    ~RynkDOVSharingGroup() override;
    std::vector<RynkEntityList*> m_lists;
};

// Keeps track of kernel bodies that several parts share on export. The groups it makes are kept until
// the next hierarchy is exported (the exporter takes them) or the toolkit stops.
class RynkDOVSharingManager
{
public:
    RynkDOVSharingManager() = default;
    RynkDOVSharingManager(const RynkDOVSharingManager&) = delete;
    RynkDOVSharingManager& operator=(const RynkDOVSharingManager&) = delete;

    // A new, empty group; the manager holds the reference, callers take their own to keep it longer.
    RynkDOVSharingGroup* createGroup();
    int numGroups() const { return static_cast<int>(m_groups.size()); }
    // Null for an index out of range.
    RynkDOVSharingGroup* getGroup(int index) const;
    // Lets go of every group.
    void clear();

private:
    std::vector<RynkDOVSharingGroup*> m_groups;
};

class RynkDOVEntityFactory
{
public:
    // The process's sharing manager while the toolkit is started, else null.
    static RynkDOVSharingManager* getDOVSharingManager();
    // The length unit (1 to 11) that transmit-format bodies handed to parts from now on are in; `units`
    // gets it. 0 for an unknown code: nothing changes and `units` is left as it is.
    static int setUnits(int code, int& units);
    // The unit last set (0 none).
    static int getUnits();
};

// A kernel body in the kernel's transmit form, kept as its bytes.
class RynkTransmitBody final : public RynkRefCounted
{
    RYNK_ENTITY_TYPE(RynkTransmitBody, RynkRefCounted, RynkTypeId::TransmitBody)
public:
    explicit RynkTransmitBody(std::string bytes) : m_bytes(std::move(bytes)) {}
    const std::string& bytes() const { return m_bytes; }

private:
    ~RynkTransmitBody() override = default;
    std::string m_bytes;
};

// Toolkit attributes (materials, texture images) of kernel faces, by face tag. Each is held with a
// reference until the toolkit stops; a part saves those of its kernel bodies' faces.
class RynkDOVFace
{
public:
    // Appends the attribute to the face's; `index` is its position there. 0 for tag 0 or no attribute.
    static int addAttrib(int face, RynkAttrib* attrib, int& index);
    static int numAttribs(int face, int& count);
    // 0 for an index out of range.
    static int getAttrib(int face, int index, RynkAttrib*& attrib);
    // Lets go of every face's attributes.
    static void clear();
};
