// Sections, section groups and model view lists: the entities of a node that name others of it by id,
// and the crosshatch patterns a section keeps whole.
#include <cmath>

#include "RynkPMIClasses.h"
#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkHierarchy.h"

namespace
{
// Reads an entity's id. The result stays -1 when getId writes nothing, and
// setDerivesFromCuttingPlaneSymbol refuses such an entity.
int IdOf(const RynkPMIEntity* entity)
{
    int id = -1;
    entity->getId(id);
    return id;
}

// Looks an entity up by type and id together, since the key is the pair; the same id may occur
// under two types. The pointer is borrowed, so callers that keep it wrap it with Hold.
RynkPMIGenericEntity* Find(const RynkPMIGenericEntity::NodeEntities& entities, int type, int id)
{
    auto at = entities.find({type, id});
    return at == entities.end() ? nullptr : at->second;
}

// RynkHeld takes over a reference rather than adding one, so the entity is ref'd first. Null is
// passed through and gives an empty holder.
template <typename T> RynkHeld<T> Hold(T* entity)
{
    if (entity)
        entity->ref();
    return RynkHeld<T>(entity);
}

// Group count; per group angle, scale, line count; per line offset, pair count and the pairs.
std::vector<double> Flatten(const RynkCrosshatchPattern* pattern)
{
    // A pattern of one group (angle 45, scale 1) with one line (offset 0) of one pair (2, 1)
    // becomes 1, 45, 1, 1, 0, 1, 2, 1. Rebuild reads the same order back, so the two must change
    // together.
    std::vector<double> data;
    int groups = 0;
    pattern->numGroups(groups);
    data.push_back(groups);
    for (int g = 0; g < groups; ++g)
    {
        RynkCrosshatchGroup* group = nullptr;
        float angle = 0, scale = 0;
        int lines = 0;
        // A group that can't be fetched is still written, with zeros and no lines, because the
        // group count in front already includes it.
        if (pattern->getGroup(g, group) && group)
        {
            group->getAngle(angle);
            group->getScale(scale);
            group->numLines(lines);
        }
        data.insert(data.end(), {angle, scale, static_cast<double>(lines)});
        for (int l = 0; l < lines; ++l)
        {
            int count = 0;
            const RynkCrosshatchLineSegment* pairs = nullptr;
            float offset = 0;
            group->getLine(l, count, pairs, offset);
            data.insert(data.end(), {offset, static_cast<double>(count)});
            for (int k = 0; k < count; ++k)
                data.insert(data.end(), {pairs[k].dashLength, pairs[k].gapLength});
        }
    }
    return data;
}

// A count at `at` that the values left can hold, each item taking at least `size` values.
bool Count(const double* data, int size, int& at, int itemSize, int& count)
{
    // Also covers empty data, where size is 0.
    if (at >= size)
        return false;
    const double value = data[at++];
    const int left = size - at;
    // The negated comparison rejects NaN as well as negative values. The integer division gives
    // the most items that still fit: with 7 values left and 3 per item, a count above 2 is
    // refused. This bounds the loops and allocations in Rebuild before the value is cast to int.
    if (!(value >= 0) || value > left / itemSize || value != std::floor(value))
        return false;
    count = static_cast<int>(value);
    return true;
}

// The pattern the values describe; null when they are damaged.
RynkCrosshatchPattern* Rebuild(const RynkString& name, int size, const double* data)
{
    // The holder releases the half-built pattern on each early return below. A group takes at
    // least 3 values (angle, scale, line count), hence the item size passed to Count.
    RynkHeld<RynkCrosshatchPattern> pattern(RynkEntityFactory::createCrosshatchPattern(name));
    int at = 0, groups = 0;
    if (!pattern.get() || !Count(data, size, at, 3, groups))
        return nullptr;
    for (int g = 0; g < groups; ++g)
    {
        // Count checked the room for minimal groups only. Lines of earlier groups may have used it
        // up, so the room is checked again here, and likewise for each line below.
        if (size - at < 3)
            return nullptr;
        RynkCrosshatchGroup* group = pattern.get()->addGroup();
        group->setAngle(static_cast<float>(data[at]));
        group->setScale(static_cast<float>(data[at + 1]));
        at += 2;
        int lines = 0;
        if (!Count(data, size, at, 2, lines))
            return nullptr;
        for (int l = 0; l < lines; ++l)
        {
            if (size - at < 2)
                return nullptr;
            const float offset = static_cast<float>(data[at++]);
            int count = 0;
            // A pair takes two values, so a count that passes guarantees that the loop below stays
            // inside the data.
            if (!Count(data, size, at, 2, count))
                return nullptr;
            std::vector<RynkCrosshatchLineSegment> pairs(static_cast<std::size_t>(count));
            for (auto& pair : pairs)
            {
                pair.dashLength = static_cast<float>(data[at++]);
                pair.gapLength = static_cast<float>(data[at++]);
            }
            group->addLine(count, pairs.data(), offset);
        }
    }
    // Values left over mean that the counts don't match the data, which is treated as damage.
    if (at != size)
        return nullptr;
    // The holder drops its reference on return, so one more is added for the caller, who then owns
    // the result.
    RynkCrosshatchPattern* out = pattern.get();
    out->ref();
    return out;
}
} // namespace

// Keeps both the id, from which linkEntities can find the symbol again, and a reference to the
// symbol itself. The symbol must have its id before this call, as a negative one is refused.
int RynkPMISection::setDerivesFromCuttingPlaneSymbol(RynkPMICuttingPlaneSymbol* symbol)
{
    if (RynkEnvironment::callFails("setDerivesFromCuttingPlaneSymbol") || !symbol || IdOf(symbol) < 0)
        return 0;
    setCuttingPlaneSymbolId(IdOf(symbol));
    m_symbol = Hold<RynkPMIGenericEntity>(symbol);
    return 1;
}

// Succeeds only once the symbol is held, through the setter or linkEntities; a stored id alone
// isn't enough. No reference is added for the caller.
int RynkPMISection::getDerivesFromCuttingPlaneSymbol(RynkPMICuttingPlaneSymbol*& symbol) const
{
    if (!m_symbol.get())
        return 0;
    symbol = static_cast<RynkPMICuttingPlaneSymbol*>(m_symbol.get());
    return 1;
}

// Stores the pattern twice: flattened into name and data fields, and as a held object for
// getCrosshatchMethod. The flattened values are a snapshot, so later changes to the pattern object
// don't reach them until it is set again. With a null pattern just the method code is written.
int RynkPMISection::setCrosshatchMethod(int method, const RynkCrosshatchPattern* pattern)
{
    if (RynkEnvironment::callFails("setCrosshatchMethod"))
        return 0;
    setCrosshatchMethodCode(method);
    if (pattern)
    {
        RynkString name;
        pattern->getName(name);
        setCrosshatchPatternName(name);
        const std::vector<double> data = Flatten(pattern);
        setCrosshatchPatternData(static_cast<int>(data.size()), data.data());
        m_pattern = Hold(const_cast<RynkCrosshatchPattern*>(pattern));
    }
    return 1;
}

// Success depends on the method code alone. The pattern comes back null when none is held, so
// callers must check it.
int RynkPMISection::getCrosshatchMethod(int& method, RynkCrosshatchPattern*& pattern) const
{
    if (!getCrosshatchMethodCode(method))
        return 0;
    pattern = m_pattern.get();
    return 1;
}

// Works like setCrosshatchMethod, on separate fields and a separate holder, but requires a
// pattern.
int RynkPMISection::setCrosshatchDefaultMaterialPattern(const RynkCrosshatchPattern* pattern)
{
    if (RynkEnvironment::callFails("setCrosshatchDefaultMaterialPattern") || !pattern)
        return 0;
    RynkString name;
    pattern->getName(name);
    setDefaultPatternName(name);
    const std::vector<double> data = Flatten(pattern);
    setDefaultPatternData(static_cast<int>(data.size()), data.data());
    m_defaultPattern = Hold(const_cast<RynkCrosshatchPattern*>(pattern));
    return 1;
}

int RynkPMISection::getCrosshatchDefaultMaterialPattern(RynkCrosshatchPattern*& pattern) const
{
    if (!m_defaultPattern.get())
        return 0;
    pattern = m_defaultPattern.get();
    return 1;
}

// Restores the object pointers from the stored ids and values. What is already held is kept, so
// objects given to the setters are not replaced by rebuilt copies.
void RynkPMISection::linkEntities(const NodeEntities& entities)
{
    int id = -1;
    if (!m_symbol.get() && getCuttingPlaneSymbolId(id))
        if (RynkPMIGenericEntity* symbol = Find(entities, RynkPMICuttingPlaneSymbol::classTypeID, id))
            m_symbol = Hold(symbol);
    // Needs both name and data. The reference returned by Rebuild passes straight to the holder;
    // damaged data gives null and leaves it empty.
    const auto rebuild = [](RynkHeld<RynkCrosshatchPattern>& held, int hasName, const RynkString& name, int hasData,
                            int count, const double* data) {
        if (!held.get() && hasName && hasData)
            held = RynkHeld<RynkCrosshatchPattern>(Rebuild(name, count, data));
    };
    // These variables serve both patterns in turn, so the first must be rebuilt before the second
    // set of getters overwrites them.
    RynkString name;
    int count = 0;
    const double* data = nullptr;
    int hasName = getCrosshatchPatternName(name);
    int hasData = getCrosshatchPatternData(count, data);
    rebuild(m_pattern, hasName, name, hasData, count, data);
    hasName = getDefaultPatternName(name);
    hasData = getDefaultPatternData(count, data);
    rebuild(m_defaultPattern, hasName, name, hasData, count, data);
}

// Appends six values to the planes, origin before normal, which is the layout getPlane reads.
int RynkPMISectionGroup::addPlane(const double origin[3], const double normal[3])
{
    if (RynkEnvironment::callFails("addPlane"))
        return 0;
    std::vector<double>& planes = editField(1331).reals;
    planes.insert(planes.end(), origin, origin + 3);
    planes.insert(planes.end(), normal, normal + 3);
    // No reference axis (a zero one) until one is set.
    std::vector<double>& axes = editField(1332).reals;
    // Planes take six values and axes three, so half the plane values is the right size: two
    // planes give 12 / 2 = 6 axis values. Axes set earlier keep their place, and the new plane
    // gets zeros.
    axes.resize(planes.size() / 2, 0.0);
    return 1;
}

int RynkPMISectionGroup::numPlanes(int& count) const
{
    int values = 0;
    const double* planes = nullptr;
    count = getPlaneData(values, planes) ? values / 6 : 0;
    return 1;
}

// Plane 1 has its origin at values 6 to 8 and its normal at 9 to 11. A trailing group of fewer
// than six values doesn't count as a plane.
int RynkPMISectionGroup::getPlane(int index, double origin[3], double normal[3]) const
{
    int values = 0;
    const double* planes = nullptr;
    if (!getPlaneData(values, planes) || index < 0 || index >= values / 6)
        return 0;
    for (int k = 0; k < 3; ++k)
    {
        origin[k] = planes[6 * index + k];
        normal[k] = planes[6 * index + 3 + k];
    }
    return 1;
}

int RynkPMISectionGroup::setPlaneReferenceAxis(int index, const double axis[3])
{
    int planes = 0;
    numPlanes(planes);
    if (RynkEnvironment::callFails("setPlaneReferenceAxis") || index < 0 || index >= planes)
        return 0;
    std::vector<double>& axes = editField(1332).reals;
    // Brings the axis list to three values per plane, so that the write below is in range even if
    // the list was missing or short.
    axes.resize(3 * static_cast<std::size_t>(planes), 0.0);
    for (int k = 0; k < 3; ++k)
        axes[3 * static_cast<std::size_t>(index) + k] = axis[k];
    return 1;
}

// Returns 0 both for a plane without an axis and for a bad index. As zeros mean "no axis", setting
// a zero axis through setPlaneReferenceAxis removes it.
int RynkPMISectionGroup::getPlaneReferenceAxis(int index, double axis[3]) const
{
    int planes = 0, values = 0;
    const double* axes = nullptr;
    numPlanes(planes);
    if (!getPlaneReferenceAxisData(values, axes) || index < 0 || index >= planes || 3 * (index + 1) > values)
        return 0;
    // Exact comparison is right here, because the filler written by addPlane is exactly zero.
    const double* a = axes + 3 * index;
    if (a[0] == 0 && a[1] == 0 && a[2] == 0)
        return 0;
    for (int k = 0; k < 3; ++k)
        axis[k] = a[k];
    return 1;
}

int RynkPMIModelViewList::addMember(RynkPMIViewSet* set)
{
    return addMemberEntity(set);
}

// Type, id and linked pointer are appended together: entry i of the three lists describes the same
// member.
int RynkPMIModelViewList::addMemberEntity(RynkPMIGenericEntity* member)
{
    if (RynkEnvironment::callFails("addMember") || !member)
        return 0;
    addMemberType(member->typeID());
    addMemberId(IdOf(member));
    m_linked.push_back(Hold(member));
    return 1;
}

// A member needs both a type and an id, so the shorter list decides when their lengths differ.
int RynkPMIModelViewList::numMembers(int& count) const
{
    int types = 0, ids = 0;
    numMemberType(types);
    numMemberId(ids);
    count = types < ids ? types : ids;
    return 1;
}

// A valid index succeeds even if the member could not be linked; the pointer is then null and must
// be checked.
int RynkPMIModelViewList::getMember(int index, RynkPMIEntity*& member) const
{
    int count = 0;
    numMembers(count);
    if (index < 0 || index >= count)
        return 0;
    member = static_cast<std::size_t>(index) < m_linked.size() ? m_linked[static_cast<std::size_t>(index)].get()
                                                                 : nullptr;
    return 1;
}

// Rebuilds the pointers from the stored types and ids, dropping the earlier ones.
void RynkPMIModelViewList::linkEntities(const NodeEntities& entities)
{
    int count = 0;
    numMembers(count);
    m_linked.clear();
    for (int i = 0; i < count; ++i)
    {
        int type = 0, id = -1;
        getMemberType(i, type);
        getMemberId(i, id);
        RynkPMIGenericEntity* member = Find(entities, type, id);
        // Only model views and view sets are members.
        if (member && !member->isOfType(RynkPMIModelView::classTypeID) && !member->isOfType(RynkPMIViewSet::classTypeID))
            member = nullptr;
        // Null is pushed too for a member not found or of the wrong type. Skipping it would shift
        // later members away from their index in getMember.
        m_linked.push_back(Hold(member));
    }
}

// One entry goes into each of four parallel lists. The empty path is added to keep its list in
// step with the others.
int RynkPMIFolder::addModelView(int id, int cadType, int code)
{
    if (RynkEnvironment::callFails("addModelView"))
        return 0;
    addMemberId(id);
    addMemberCadType(cadType);
    addMemberPath(RynkString());
    addMemberCode(code);
    return 1;
}

RynkPMIModelViewList* RynkEntityFactory::createModelViewList(RynkHierarchy* target)
{
    if (RynkEnvironment::callFails("createModelViewList"))
        return nullptr;
    return static_cast<RynkPMIModelViewList*>(createPMI(RynkPMIModelViewList::classTypeID, target));
}

namespace rynk_pmi
{
// Runs in two passes, because an entity may name one that comes later: a view list at position 0
// can refer to a view at position 3. It must be called after the node's entities and their ids are
// in place.
void linkNodeEntities(RynkHierarchy* node)
{
    int count = 0;
    node->numAttribs(RynkPMIGenericEntity::classTypeID, count);
    RynkPMIGenericEntity::NodeEntities entities;
    std::vector<RynkPMIGenericEntity*> all;
    for (int i = 0; i < count; ++i)
    {
        RynkAttrib* attrib = nullptr;
        if (!node->getAttrib(RynkPMIGenericEntity::classTypeID, i, attrib) || !attrib)
            continue;
        auto* entity = static_cast<RynkPMIGenericEntity*>(attrib);
        // If two entities share type and id, emplace keeps the first, and references resolve to
        // that one. The second is still in the list, so its own links are set too.
        entities.emplace(std::make_pair(entity->typeID(), IdOf(entity)), entity);
        all.push_back(entity);
    }
    for (RynkPMIGenericEntity* entity : all)
        entity->linkEntities(entities);
}
} // namespace rynk_pmi
