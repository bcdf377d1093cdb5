/*
 * Implements tree nodes with their children, names, properties, attributes and PMI associations,
 * and adds geometry for parts and a placed node for instances. Optional data sits behind m_rare,
 * which rareToChange makes at the first write, so readers test it for null instead of allocating.
 * Children, properties, attributes and placed nodes are reference counted: adding takes a
 * reference, removing or destroying gives it back, and getters such as getChild lend the pointer
 * without one. m_parent is a plain back pointer, set by the first parent that takes the node.
 */
#include "ryntk/RynkHierarchy.h"

#include "ryntk/RynkDOVEntityFactory.h"
#include "ryntk/RynkFeature.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkTessAssociations.h"
#include "ryntk/RynkMaterial.h"

#include <algorithm>

#include "RynkNumbering.h"

namespace
{
template <typename List> void unrefAll(List& entities)
{
    for (auto* entity : entities)
        entity->unref();
    entities.clear();
}

bool endsWithColons(const std::u16string& name)
{
    return name.size() >= 2 && name[name.size() - 1] == u':' && name[name.size() - 2] == u':';
}
} // namespace

RynkHierarchy::~RynkHierarchy()
{
    for (RynkHierarchy* child : m_children)
    {
        // A child can outlive this node through other references, so its back pointer must not be
        // left pointing here. A child whose first parent is another node keeps that one.
        if (child->m_parent == this)
            child->m_parent = nullptr;
        child->unref();
    }
    m_children.clear();
    if (m_rare)
        unrefAll(m_rare->properties);
    unrefAll(m_attribs);
    if (m_numbering)
        rynk_numbering::release(m_numbering, m_id);
}

// Answers 1 even for an empty name. Where instances place instances, the recursive call goes on
// until a node has a name or places nothing.
int RynkHierarchy::getName(RynkString& name) const
{
    // An instance without a name of its own has the name of what it places (asked by type id, not by a cast).
    if (m_name.isEmpty() && isOfType(RynkTypeId::Instance))
        if (RynkHierarchy* placed = static_cast<const RynkInstance*>(this)->getInstancedNode())
            return placed->getName(name);
    name = m_name;
    return 1;
}

int RynkHierarchy::getId(int& id) const
{
    // -1 marks a node without an id; `id` is then left as it was.
    if (m_id == -1)
        return 0;
    id = m_id;
    return 1;
}

RynkHierarchy::Rare& RynkHierarchy::rareToChange()
{
    if (!m_rare)
        m_rare = std::make_unique<Rare>();
    return *m_rare;
}

int RynkHierarchy::getFileName(RynkString& name) const
{
    if (!m_rare || m_rare->fileName.isEmpty())
        return 0;
    name = m_rare->fileName;
    return 1;
}

void RynkHierarchy::setFileName(const RynkString& name)
{
    // An empty name makes no m_rare for a node without one; where m_rare exists, it clears the old
    // name.
    if (m_rare || !name.isEmpty())
        rareToChange().fileName = name;
}

int RynkHierarchy::getMassValue(int value, int asserted, double* out) const
{
    const RynkMassProperties* mass = m_rare ? m_rare->mass.get() : nullptr;
    // present holds one bit per value, with a mask each for asserted 0 and 1: value 2 is tested
    // with 1 << 2 = 4. The range tests come first because both numbers index arrays. On 0, `out`
    // is untouched; otherwise it must have room for width(value) doubles.
    if (!mass || value < 0 || value >= RynkMassProperties::ValueCount || (asserted != 0 && asserted != 1) ||
        !(mass->present[asserted] & (1u << value)))
        return 0;
    const double* from = mass->values[asserted] + RynkMassProperties::offset(value);
    std::copy(from, from + RynkMassProperties::width(value), out);
    return 1;
}

void RynkHierarchy::setMassValue(int value, int asserted, const double* in)
{
    // Refused before rareToChange, so a bad index leaves no empty record behind.
    if (value < 0 || value >= RynkMassProperties::ValueCount || (asserted != 0 && asserted != 1))
        return;
    std::unique_ptr<RynkMassProperties>& mass = rareToChange().mass;
    if (!mass)
        mass = std::make_unique<RynkMassProperties>();
    mass->present[asserted] |= 1u << value;
    std::copy(in, in + RynkMassProperties::width(value), mass->values[asserted] + RynkMassProperties::offset(value));
}

int RynkHierarchy::getCentreOfMass(int asserted, double& x, double& y, double& z) const
{
    double v[3];
    if (!getMassValue(RynkMassProperties::CentreOfMass, asserted, v))
        return 0;
    x = v[0];
    y = v[1];
    z = v[2];
    return 1;
}

void RynkHierarchy::setCentreOfMass(double x, double y, double z, int asserted)
{
    const double v[3] = {x, y, z};
    setMassValue(RynkMassProperties::CentreOfMass, asserted, v);
}

int RynkHierarchy::getPMIFidelityVersion(int& version) const
{
    const Validation* validation = m_rare ? m_rare->validation.get() : nullptr;
    // addValidationCount makes the same record without a version, so its existence proves nothing;
    // versionSet also tells a stored 0 from none.
    if (!validation || !validation->versionSet)
        return 0;
    version = validation->version;
    return 1;
}

void RynkHierarchy::setPMIFidelityVersion(int version)
{
    std::unique_ptr<Validation>& validation = rareToChange().validation;
    if (!validation)
        validation = std::make_unique<Validation>();
    validation->versionSet = true;
    validation->version = version;
}

int RynkHierarchy::numValidationCounts(int& count) const
{
    const Validation* validation = m_rare ? m_rare->validation.get() : nullptr;
    count = validation ? static_cast<int>(validation->counts.size()) : 0;
    return 1;
}

int RynkHierarchy::getValidationCount(int index, int& kind, int& count) const
{
    const Validation* validation = m_rare ? m_rare->validation.get() : nullptr;
    if (!validation || index < 0 || static_cast<std::size_t>(index) >= validation->counts.size())
        return 0;
    kind = validation->counts[static_cast<std::size_t>(index)].first;
    count = validation->counts[static_cast<std::size_t>(index)].second;
    return 1;
}

int RynkHierarchy::getValidationCountOfKind(int kind, int& count) const
{
    // The first entry of the kind wins. addValidationCount appends without merging, so after (3,
    // 5) and (3, 7) kind 3 gives 5, while numValidationCounts says 2.
    if (const Validation* validation = m_rare ? m_rare->validation.get() : nullptr)
        for (const auto& entry : validation->counts)
            if (entry.first == kind)
            {
                count = entry.second;
                return 1;
            }
    return 0;
}

void RynkHierarchy::addValidationCount(int kind, int count)
{
    std::unique_ptr<Validation>& validation = rareToChange().validation;
    if (!validation)
        validation = std::make_unique<Validation>();
    validation->counts.emplace_back(kind, count);
}

int RynkHierarchy::getUnits(int&) const
{
    return 0;
}

int RynkHierarchy::numChildren(int& count) const
{
    count = static_cast<int>(m_children.size());
    return 1;
}

int RynkHierarchy::getChild(int index, RynkHierarchy*& child) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_children.size())
        return 0;
    child = m_children[static_cast<std::size_t>(index)];
    return 1;
}

int RynkHierarchy::addChild(RynkHierarchy*)
{
    return 0;
}

bool RynkHierarchy::isSelfOrAncestor(const RynkHierarchy* node) const
{
    // Starts with the node itself, so appendChild refuses a node as its own child too.
    for (const RynkHierarchy* at = this; at; at = at->m_parent)
        if (at == node)
            return true;
    return false;
}

int RynkHierarchy::appendChild(RynkHierarchy* child)
{
    // Taking an ancestor as a child would close a loop, in which nodes keep each other alive and a
    // walk down the tree does not end.
    if (!child || isSelfOrAncestor(child))
        return 0;
    child->ref();
    m_children.push_back(child);
    // The first parent stays the parent. A node may sit under several parents, or twice under one,
    // with one reference per entry.
    if (!child->m_parent)
        child->m_parent = this;
    return 1;
}

int RynkAssembly::addChild(RynkHierarchy* child)
{
    return appendChild(child);
}

int RynkHierarchy::numProps(int& count) const
{
    count = m_rare ? static_cast<int>(m_rare->properties.size()) : 0;
    return 1;
}

int RynkHierarchy::getProp(int index, RynkString& name, RynkProperty*& property) const
{
    if (!m_rare || index < 0 || static_cast<std::size_t>(index) >= m_rare->properties.size())
        return 0;
    property = m_rare->properties[static_cast<std::size_t>(index)];
    property->getName(name);
    return 1;
}

int RynkHierarchy::getProperty(const RynkString& key, RynkProperty*& property) const
{
    RynkString name;
    if (!m_rare)
        return 0;
    // Names need not be unique: this finds the first property of the name, while removeProperty
    // takes out all of them.
    for (RynkProperty* p : m_rare->properties)
        if (p->getName(name) && name == key)
        {
            property = p;
            return 1;
        }
    return 0;
}

int RynkHierarchy::addProperty(RynkProperty* property)
{
    if (!property)
        return 0;
    property->ref();
    rareToChange().properties.push_back(property);
    return 1;
}

int RynkHierarchy::removeProperty(const RynkString& key)
{
    if (!m_rare)
        return 0;
    std::vector<RynkProperty*>& properties = m_rare->properties;
    std::size_t before = properties.size();
    RynkString name;
    // remove_if calls the predicate once per element, so a match is released once. The erase
    // afterwards drops the leftover slots, which may still hold released pointers.
    auto end = std::remove_if(properties.begin(), properties.end(),
                              [&](RynkProperty* p)
                              {
                                  if (!(p->getName(name) && name == key))
                                      return false;
                                  p->unref();
                                  return true;
                              });
    properties.erase(end, properties.end());
    return properties.size() != before ? 1 : 0;
}

int RynkHierarchy::numAttribs(int type, int& count) const
{
    // Subtypes count as well. Properties that came through addAttrib are kept in their own list
    // and do not show here.
    count = static_cast<int>(std::count_if(m_attribs.begin(), m_attribs.end(),
                                           [type](RynkAttrib* a) { return a->isOfSubType(type); }));
    return 1;
}

int RynkHierarchy::getAttrib(int type, int index, RynkAttrib*& attrib) const
{
    if (index < 0)
        return 0;
    // `index` steps down just on a type match, because && skips the right side otherwise. With
    // material, feature, feature and index 1 of Feature, the first feature lowers it to 0 and the
    // second is returned.
    for (RynkAttrib* a : m_attribs)
        if (a->isOfSubType(type) && index-- == 0)
        {
            attrib = a;
            return 1;
        }
    return 0;
}

int RynkHierarchy::removeAttribs(int type)
{
    int removed = 0;
    auto kept = std::remove_if(m_attribs.begin(), m_attribs.end(),
                               [type, &removed](RynkAttrib* a)
                               {
                                   if (!a->isOfSubType(type))
                                       return false;
                                   a->unref();
                                   ++removed;
                                   return true;
                               });
    m_attribs.erase(kept, m_attribs.end());
    return removed;
}

int RynkHierarchy::removeAttrib(int type, int index)
{
    if (index < 0)
        return 0;
    // Counts as getAttrib does, so an index from there names the same attribute. Later ones of the
    // type move down by one, so a loop that removes several by index should start from the last.
    for (auto it = m_attribs.begin(); it != m_attribs.end(); ++it)
        if ((*it)->isOfSubType(type) && index-- == 0)
        {
            (*it)->unref();
            m_attribs.erase(it);
            return 1;
        }
    return 0;
}

int RynkHierarchy::addAttrib(RynkAttrib* attrib)
{
    if (!attrib)
        return 0;
    // Properties live in their own list. Known by the entity's type, not a cast: a node takes an
    // attribute or two per placement.
    if (attrib->isOfSubType(RynkProperty::classTypeID))
        return addProperty(static_cast<RynkProperty*>(attrib));
    attrib->ref();
    m_attribs.push_back(attrib);
    return 1;
}

int RynkHierarchy::getFeature(int index, RynkFeature*& feature) const
{
    RynkAttrib* attrib = nullptr;
    if (!getAttrib(RynkTypeId::Feature, index, attrib))
        return 0;
    feature = static_cast<RynkFeature*>(attrib);
    return 1;
}

int RynkHierarchy::addFeature(RynkFeature* feature)
{
    // Features live among the attributes, where getFeature finds them by type; its index counts
    // features alone. A null is refused by addAttrib.
    return addAttrib(feature);
}

int RynkHierarchy::numAttribs(int& count) const
{
    // Without a type, count and index run over the whole of m_attribs and differ from the per-type
    // ones.
    count = static_cast<int>(m_attribs.size());
    return 1;
}

int RynkHierarchy::getAttrib(int index, RynkAttrib*& attrib) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_attribs.size())
        return 0;
    attrib = m_attribs[static_cast<std::size_t>(index)];
    return 1;
}

int RynkHierarchy::getAttribByName(const RynkString& name, RynkAttrib*& attrib) const
{
    RynkString own;
    // Attributes come first, by their full name. A property is asked for as its name plus two
    // colons: "Size::" looks for the property "Size", and plain "Size" does not reach it.
    for (RynkAttrib* a : m_attribs)
        if (a->getName(own) && own == name)
        {
            attrib = a;
            return 1;
        }
    if (!endsWithColons(name.units()))
        return 0;
    RynkProperty* property = nullptr;
    if (!getProperty(RynkString(name.units().substr(0, name.units().size() - 2)), property))
        return 0;
    attrib = property;
    return 1;
}

int RynkHierarchy::removeAttribByName(const RynkString& name)
{
    // Works through both lists: attributes of the full name and, when it ends in two colons,
    // properties of the name without them. The result tells whether something went, not how many.
    std::size_t before = m_attribs.size();
    RynkString own;
    auto end = std::remove_if(m_attribs.begin(), m_attribs.end(),
                              [&](RynkAttrib* a)
                              {
                                  if (!(a->getName(own) && own == name))
                                      return false;
                                  a->unref();
                                  return true;
                              });
    m_attribs.erase(end, m_attribs.end());
    int removed = m_attribs.size() != before ? 1 : 0;
    if (endsWithColons(name.units()) &&
        removeProperty(RynkString(name.units().substr(0, name.units().size() - 2))))
        removed = 1;
    return removed;
}

int RynkHierarchy::getHiddenIdentifier(int index, RynkString& value) const
{
    // Indices run from 1, so index 1 is slot 0. An empty string counts as not set and gives 0,
    // like a missing array.
    const auto* hidden = m_rare ? m_rare->hidden.get() : nullptr;
    if (index < 1 || index > hiddenIdentifierCount || !hidden || (*hidden)[index - 1].isEmpty())
        return 0;
    value = (*hidden)[index - 1];
    return 1;
}

int RynkHierarchy::setHiddenIdentifier(int index, const RynkString& value)
{
    if (index < 1 || index > hiddenIdentifierCount)
        return 0;
    // The array is made for the first value that is not empty. An empty one before that succeeds
    // without it, as getHiddenIdentifier answers the same either way.
    if (!(m_rare && m_rare->hidden))
    {
        if (value.isEmpty())
            return 1;
        rareToChange().hidden = std::make_unique<std::array<RynkString, hiddenIdentifierCount>>();
    }
    (*m_rare->hidden)[index - 1] = value;
    return 1;
}

RynkHierarchy::Application& RynkHierarchy::application()
{
    std::unique_ptr<Application>& application = rareToChange().application;
    if (!application)
        application = std::make_unique<Application>();
    return *application;
}

int RynkHierarchy::getApplicationName(RynkString& name) const
{
    const Application* application = m_rare ? m_rare->application.get() : nullptr;
    if (!application || application->name.isEmpty())
        return 0;
    name = application->name;
    return 1;
}

void RynkHierarchy::setApplicationName(const RynkString& name)
{
    // An empty name is stored just where a record exists already, to clear the old name.
    if ((m_rare && m_rare->application) || !name.isEmpty())
        application().name = name;
}

int RynkHierarchy::getApplicationLabel(RynkString& label) const
{
    const Application* application = m_rare ? m_rare->application.get() : nullptr;
    if (!application || application->label.isEmpty())
        return 0;
    label = application->label;
    return 1;
}

void RynkHierarchy::setApplicationLabel(const RynkString& label)
{
    if ((m_rare && m_rare->application) || !label.isEmpty())
        application().label = label;
}

int RynkHierarchy::getSortOrder(int& kind, int& direction) const
{
    const Application* application = m_rare ? m_rare->application.get() : nullptr;
    // 0 and 0 together mean no order; with one of them set, as in (0, 1), there is one.
    if (!application || (application->sortKind == 0 && application->sortDirection == 0))
        return 0;
    kind = application->sortKind;
    direction = application->sortDirection;
    return 1;
}

void RynkHierarchy::setSortOrder(int kind, int direction)
{
    // Setting 0 and 0 clears an order already held, but makes no record for a node without one.
    if (!(m_rare && m_rare->application) && kind == 0 && direction == 0)
        return;
    application().sortKind = kind;
    application().sortDirection = direction;
}

RynkAssembly::~RynkAssembly() = default;
RynkPart::~RynkPart()
{
    // Gives back the references the part holds, shapes and primitive sets level by level. The
    // kernel tags in m_bodies are plain numbers and get no release here. Children, properties and
    // attributes are left to the destructor of RynkHierarchy, which runs afterwards.
    if (m_brep)
        m_brep->unref();
    for (auto& level : m_shapes)
        for (RynkShape* shape : level)
            shape->unref();
    for (auto& level : m_prims)
        for (RynkPrim* set : level)
            set->unref();
    if (m_wireframe)
        m_wireframe->unref();
    for (RynkTessParams* params : m_tessParams)
        params->unref();
    for (RynkTessAssociations* associations : m_tessAssociations)
        associations->unref();
    for (auto& body : m_transmitBodies)
        body.first->unref();
}

int RynkPart::getBrep(RynkBrep*& brep) const
{
    if (!m_brep)
        return 0;
    brep = m_brep;
    return 1;
}

void RynkPart::setBrep(RynkBrep* brep)
{
    rynkAssign(m_brep, brep);
}

int RynkPart::getKernelBody(int index, int& tag) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_bodies.size())
        return 0;
    tag = m_bodies[static_cast<std::size_t>(index)];
    return 1;
}

int RynkPart::getKernelBodies(const int*& tags, int& count) const
{
    // Points into m_bodies, so it holds until that list changes. Both outputs are set even when
    // the answer is 0.
    tags = m_bodies.data();
    count = static_cast<int>(m_bodies.size());
    return m_bodies.empty() ? 0 : 1;
}

int RynkPart::getKernelBrepFlag(int& flag) const
{
    // Judged by the kernel tags, not by m_brep; hasMeshableBrep answers for the latter and wants
    // at least one face.
    flag = m_bodies.empty() ? 0 : 1;
    return 1;
}

int RynkPart::hasMeshableBrep() const
{
    return m_brep && m_brep->numEntities(RynkTypeId::Face) > 0 ? 1 : 0;
}

int RynkPart::getMaterial(RynkMaterial*& material) const
{
    RynkAttrib* attrib = nullptr;
    // Takes the first material among the attributes; further ones are not looked at. The type
    // filter is what the cast below relies on.
    if (getAttrib(RynkMaterial::classTypeID, 0, attrib) != 1 || !attrib)
        return 0;
    material = static_cast<RynkMaterial*>(attrib);
    return 1;
}

int RynkPart::getBoundingBox(RynkPoint*& lower, RynkPoint*& upper)
{
    return m_box.getCorners(lower, upper);
}

void RynkPart::setBoundingBox(const double lower[3], const double upper[3])
{
    m_box.setCorners(lower, upper);
}

RynkInstance::RynkInstance(RynkHierarchy* placed) : m_placed(placed)
{
    // An instance may place nothing. The reference taken here is the one the destructor gives
    // back.
    if (m_placed)
        m_placed->ref();
}

RynkInstance::~RynkInstance()
{
    if (m_placed)
        m_placed->unref();
}

int RynkHierarchy::getPMIAssociation(int index, int& type, RynkPMIReference& first, RynkPMIReference& second,
                                     const RynkReferenceMap* map) const
{
    const std::deque<Association>* associations = m_rare ? m_rare->associations.get() : nullptr;
    if (!associations || index < 0 || static_cast<std::size_t>(index) >= associations->size())
        return 0;
    const Association& a = (*associations)[static_cast<std::size_t>(index)];
    type = a.type;
    first = a.first;
    second = a.second;
    // Resolves the caller's reference, not the stored one. Without a map both come back as they
    // were stored.
    if (map)
        second.resolve(const_cast<RynkHierarchy*>(this), map);
    return 1;
}

int RynkHierarchy::addPMIAssociation(int type, const RynkPMIReference& first, const RynkPMIReference& second)
{
    // Asked before anything is made, so a call that is to fail leaves the node as it was.
    if (RynkEnvironment::callFails("addPMIAssociation"))
        return 0;
    std::unique_ptr<std::deque<Association>>& associations = rareToChange().associations;
    if (!associations)
        associations = std::make_unique<std::deque<Association>>();
    // A deque keeps its elements in place when it grows at the end, so pointers from
    // editPMIAssociation stay good after further additions. A vector could move them.
    associations->push_back({type, first, second});
    return 1;
}

RynkPMIReference* RynkHierarchy::editPMIAssociation(int index, int which)
{
    std::deque<Association>* associations = m_rare ? m_rare->associations.get() : nullptr;
    if (!associations || index < 0 || static_cast<std::size_t>(index) >= associations->size())
        return nullptr;
    Association& a = (*associations)[static_cast<std::size_t>(index)];
    // 0 picks the first reference, any other number the second. The pointer leads into the node's
    // own data, so changes through it take effect at once and it must not be used after the node
    // is gone.
    return which == 0 ? &a.first : &a.second;
}
