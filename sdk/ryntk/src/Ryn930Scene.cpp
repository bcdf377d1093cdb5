// The file library's objects: types, references, error state, properties and scene nodes.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "ryn930/RynScene.h"
#include "ryn930/RynTopoMesh.h"

// Each record names its type and points to its parent's record, with nullptr ending the chain at
// RynBase. LumoPartNode::bBox casts on the strength of isA, so a parent given here has to agree
// with the C++ base class.
const RynType RynBase::classTypeID{"RynBase", nullptr};
const RynType RynNotifyBase::classTypeID{"RynNotifyBase", &RynBase::classTypeID};
const RynType RynPropAtom::classTypeID{"RynPropAtom", &RynBase::classTypeID};
const RynType RynStringPropAtom::classTypeID{"RynStringPropAtom", &RynPropAtom::classTypeID};
const RynType RynPropBase::classTypeID{"RynPropBase", &RynNotifyBase::classTypeID};
const RynType RynAttribute::classTypeID{"RynAttribute", &RynPropBase::classTypeID};
const RynType RynTexImage::classTypeID{"RynTexImage", &RynAttribute::classTypeID};
const RynType RynNode::classTypeID{"RynNode", &RynPropBase::classTypeID};
const RynType RynGroupNode::classTypeID{"RynGroupNode", &RynNode::classTypeID};
const RynType LumoPartNode::classTypeID{"LumoPartNode", &RynNode::classTypeID};
const RynType RynTriStripSet::classTypeID{"RynTriStripSet", &RynNode::classTypeID};

void* RynBase::operator new(std::size_t size)
{
    // A request for zero bytes asks for one, because malloc(0) may return null and that would be
    // taken for exhausted memory.
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void RynBase::operator delete(void* memory)
{
    std::free(memory);
}

// The reference handed out is counted, so the caller has to unref it.
void RynNotifyBase::queryRef(RynBase*& out)
{
    out = this;
    ref();
}

void RynNotifyBase::queryNotifier(RynNotifyBase*& out)
{
    out = this;
    ref();
}

void RynNotifyBase::sendNotification(int)
{
    ++m_notifications;
}

namespace
{
// Each thread has its own record, so an error raised on one thread is not seen on another.
thread_local RynError lastError;
}

void RynError::raise(const char* className, const char* function, const char* tag, int code)
{
    lastError = RynError{className, function, tag, code};
}

const RynError& RynError::last()
{
    return lastError;
}

void RynError::clear()
{
    lastError = RynError();
}

RynPropBase::~RynPropBase()
{
    for (auto& prop : m_props)
        prop.second->unref();
}

// The atom comes back without an added reference; a caller keeping it past the next setProp on
// that key must ref it.
RynPropAtom* RynPropBase::propValue(const RynStringPropAtom& key, bool) const
{
    for (const auto& prop : m_props)
        if (prop.first == key.text())
            return prop.second;
    return nullptr;
}

void RynPropBase::setProp(const std::string& key, RynPropAtom* value)
{
    if (!value)
        return;
    // The new value gains its reference before the old one loses its own. Setting the atom already
    // held then goes from 1 to 2 and back to 1, instead of touching 0.
    value->ref();
    for (auto& prop : m_props)
        if (prop.first == key)
        {
            prop.second->unref();
            prop.second = value;
            return;
        }
    m_props.emplace_back(key, value);
}

RynNode::~RynNode()
{
    for (RynNode* node : m_children)
        node->unref();
    for (RynAttribute* attribute : m_attributes)
        attribute->unref();
}

RynNode* RynNode::child(int index) const
{
    return index >= 0 && index < numChildren() ? m_children[static_cast<std::size_t>(index)] : nullptr;
}

void RynNode::addChild(RynNode* node)
{
    if (!node)
        return;
    // This reference is the one the destructor drops; a node added twice is counted twice and
    // released twice.
    node->ref();
    m_children.push_back(node);
}

RynAttribute* RynNode::attribute(int index) const
{
    return index >= 0 && index < numAttributes() ? m_attributes[static_cast<std::size_t>(index)] : nullptr;
}

void RynNode::addAttribute(RynAttribute* attribute)
{
    if (!attribute)
        return;
    attribute->ref();
    m_attributes.push_back(attribute);
}

bool RynNode::bBox(float[6], int) const
{
    return false;
}

void LumoPartNode::setBBox(const float box[6])
{
    for (int i = 0; i < 6; ++i)
        m_box[i] = box[i];
    m_hasBox = true;
}

bool LumoPartNode::bBox(float box[6], int) const
{
    if (m_hasBox)
    {
        for (int i = 0; i < 6; ++i)
            box[i] = m_box[i];
        return true;
    }
    // Without a stored box, the records of its shapes.
    bool any = false;
    for (int c = 0; c < numChildren(); ++c)
    {
        const RynNode* node = child(c);
        const auto* shape = node->isA(RynTriStripSet::classTypeID) ? static_cast<const RynTriStripSet*>(node) : nullptr;
        if (!shape || !shape->topoMesh() || !shape->topoMesh()->vtxRecPool())
            continue;
        const std::vector<float>& xyz = shape->topoMesh()->vtxRecPool()->positions();
        // The test on i + 2 leaves out an incomplete last point: 7 floats give two points.
        for (std::size_t i = 0; i + 2 < xyz.size(); i += 3)
            for (int d = 0; d < 3; ++d)
            {
                const float v = xyz[i + static_cast<std::size_t>(d)];
                // `any` stays false until the third axis of the first point, so that point sets
                // all six values. Points (1,5,2) and (3,4,0) give the minimum 1,4,0 and then the
                // maximum 3,5,2.
                box[d] = any ? std::min(box[d], v) : v;
                box[d + 3] = any ? std::max(box[d + 3], v) : v;
                any = any || d == 2;
            }
    }
    return any;
}
