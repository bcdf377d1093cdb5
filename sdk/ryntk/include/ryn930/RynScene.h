#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ryn930/RynBase.h"

class RynTriStripTopoMesh;

// Property values and keys.
class RynPropAtom : public RynBase
{
    RYN_CLASS_TYPE(RynPropAtom)
};

class RynStringPropAtom final : public RynPropAtom
{
    RYN_CLASS_TYPE(RynStringPropAtom)
public:
    explicit RynStringPropAtom(std::string text) : m_text(std::move(text)) {}
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

// Holds properties by key; each value is held with a reference.
class RynPropBase : public RynNotifyBase
{
    RYN_CLASS_TYPE(RynPropBase)
public:
    // The value of the key (the object's reference, not the caller's), or null. `inherited` is accepted
    // for the library's interface; objects here have nothing to inherit from.
    RynPropAtom* propValue(const RynStringPropAtom& key, bool inherited) const;
    void setProp(const std::string& key, RynPropAtom* value);

protected:
    ~RynPropBase() override;

private:
    std::vector<std::pair<std::string, RynPropAtom*>> m_props;
};

// An attribute of a node.
class RynAttribute : public RynPropBase
{
    RYN_CLASS_TYPE(RynAttribute)
};

// A texture image; its name is the property "RYN_PROP_NAME".
class RynTexImage final : public RynAttribute
{
    RYN_CLASS_TYPE(RynTexImage)
};

// A scene node: children and attributes in order, each held with a reference.
class RynNode : public RynPropBase
{
    RYN_CLASS_TYPE(RynNode)
public:
    int numChildren() const { return static_cast<int>(m_children.size()); }
    // Null for an index out of range.
    RynNode* child(int index) const;
    void addChild(RynNode* node);
    int numAttributes() const { return static_cast<int>(m_attributes.size()); }
    RynAttribute* attribute(int index) const;
    void addAttribute(RynAttribute* attribute);
    // Minimum x, y, z, then maximum; `stored` 1 gives the box the node keeps. False without one.
    virtual bool bBox(float box[6], int stored) const;

protected:
    ~RynNode() override;

private:
    std::vector<RynNode*> m_children;
    std::vector<RynAttribute*> m_attributes;
};

// Assemblies, instances and the nodes of part files are plain groups.
class RynGroupNode final : public RynNode
{
    RYN_CLASS_TYPE(RynGroupNode)
};

// A part: its box, and its tri-strip sets as children.
class LumoPartNode final : public RynNode
{
    RYN_CLASS_TYPE(LumoPartNode)
public:
    void setBBox(const float box[6]);
    bool bBox(float box[6], int stored) const override;

private:
    float m_box[6] = {0, 0, 0, 0, 0, 0};
    bool m_hasBox = false;
};

// A tri-strip shape: its vertex-binding flags and its topology mesh.
class RynTriStripSet final : public RynNode
{
    RYN_CLASS_TYPE(RynTriStripSet)
public:
    std::uint32_t vertexBindings() const { return m_bindings; }
    void setVertexBindings(std::uint32_t flags) { m_bindings = flags; }
    const std::shared_ptr<RynTriStripTopoMesh>& topoMesh() const { return m_mesh; }
    void setTopoMesh(std::shared_ptr<RynTriStripTopoMesh> mesh) { m_mesh = std::move(mesh); }

private:
    std::uint32_t m_bindings = 0;
    std::shared_ptr<RynTriStripTopoMesh> m_mesh;
};
