#pragma once
#include <string>

#include "ryntk/RynkEntity.h"
#include "ryntk/RynkTypes.h"

class RynkAttrib;

// Keeps track of kernel bodies that several parts share on export.
class RynkDOVSharingManager
{
public:
    RynkDOVSharingManager() = default;
    RynkDOVSharingManager(const RynkDOVSharingManager&) = delete;
    RynkDOVSharingManager& operator=(const RynkDOVSharingManager&) = delete;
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
