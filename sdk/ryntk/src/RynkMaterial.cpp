/*
 * Holds material colours with their inheritance settings, crosshatch patterns, texture image
 * descriptions and a stack of entities. Shared objects are reference counted: a holder calls ref
 * when it stores one and unref when it replaces it or is destroyed, while crosshatch groups belong
 * to their pattern alone. The int getters return 1 when they filled their outputs and 0 when there
 * was nothing to give. A texture image has one source at a time, either a description or an
 * external file.
 */
#include "ryntk/RynkMaterial.h"

#include <cstring>

#include "ryntk/RynkEntityFactory.h"

namespace
{
// Guards the static_casts in push and pop: an entity may be cast to RynkRefCounted only after this
// has returned true. Null counts as not reference counted.
bool isRefCounted(const RynkEntity* entity)
{
    return entity && entity->isOfSubType(RynkRefCounted::classTypeID);
}
} // namespace

int RynkCrosshatchGroup::getLine(int index, int& count, const RynkCrosshatchLineSegment*& pairs,
                                 float& offset) const
{
    if (index < 0 || index >= static_cast<int>(m_lines.size()))
        return 0;
    const Line& line = m_lines[static_cast<std::size_t>(index)];
    count = static_cast<int>(line.pairs.size());
    // Points into the group's own storage, so the caller must not free it; a line without pairs
    // gives nullptr and a count of 0.
    pairs = line.pairs.empty() ? nullptr : line.pairs.data();
    offset = line.offset;
    return 1;
}

int RynkCrosshatchGroup::addLine(int count, const RynkCrosshatchLineSegment* pairs, float offset)
{
    // Null pairs are fine when count is 0, which adds an empty line that has only an offset.
    if (count < 0 || (count > 0 && !pairs))
        return 0;
    m_lines.push_back(Line{std::vector<RynkCrosshatchLineSegment>(pairs, pairs + count), offset});
    return 1;
}

RynkCrosshatchPattern::~RynkCrosshatchPattern()
{
    for (RynkCrosshatchGroup* group : m_groups)
        delete group;
}

int RynkCrosshatchPattern::getGroup(int index, RynkCrosshatchGroup*& group) const
{
    if (index < 0 || index >= static_cast<int>(m_groups.size()))
        return 0;
    group = m_groups[static_cast<std::size_t>(index)];
    return 1;
}

RynkCrosshatchGroup* RynkCrosshatchPattern::addGroup()
{
    m_groups.push_back(new RynkCrosshatchGroup);
    // The pattern keeps ownership and deletes the group in its destructor; callers only borrow the
    // pointer.
    return m_groups.back();
}

RynkMaterial::~RynkMaterial()
{
    if (m_pattern)
        m_pattern->unref();
}

void RynkMaterial::setChannel(int which, const float rgba[4], int inheritance)
{
    // An unknown channel is ignored without notice, and nothing is changed.
    if (which < 0 || which >= channelCount)
        return;
    std::memcpy(m_rgba[which], rgba, sizeof m_rgba[which]);
    m_channelInheritance[which] = inheritance;
}

void RynkMaterial::setAmbient(float r, float g, float b, float a, int inheritance)
{
    const float rgba[4] = {r, g, b, a};
    setChannel(Ambient, rgba, inheritance);
}

void RynkMaterial::setDiffuse(float r, float g, float b, float a, int inheritance, int alphaInheritance)
{
    const float rgba[4] = {r, g, b, a};
    setChannel(Diffuse, rgba, inheritance);
    // Only the diffuse channel has a separate inheritance setting for alpha, so it is kept outside
    // setChannel.
    m_alphaInheritance = alphaInheritance;
}

void RynkMaterial::setSpecular(float r, float g, float b, float a, int inheritance)
{
    const float rgba[4] = {r, g, b, a};
    setChannel(Specular, rgba, inheritance);
}

void RynkMaterial::setEmission(float r, float g, float b, float a, int inheritance)
{
    const float rgba[4] = {r, g, b, a};
    setChannel(Emission, rgba, inheritance);
}

int RynkMaterial::getChannel(int which, float*& rgba, int& inheritance) const
{
    // The caller receives a newly allocated copy that the material does not keep, so it becomes
    // the caller's to release, and writing to it does not change the material.
    auto* buffer = static_cast<float*>(RynkEntityFactory::allocateMemory(4 * sizeof(float)));
    if (!buffer)
        return 0;
    std::memcpy(buffer, m_rgba[which], 4 * sizeof(float));
    rgba = buffer;
    inheritance = m_channelInheritance[which];
    return 1;
}

void RynkMaterial::setCrosshatchPattern(RynkCrosshatchPattern* pattern)
{
    // The new pattern is referenced before the old one is released. If the same pattern is set
    // again while its count is 1, the count goes 1, 2, 1; the other order would reach 0 and
    // destroy it.
    if (pattern)
        pattern->ref();
    if (m_pattern)
        m_pattern->unref();
    m_pattern = pattern;
}

int RynkMaterial::getCrosshatchPattern(RynkCrosshatchPattern*& pattern) const
{
    if (!m_pattern)
        return 0;
    // No reference is added for the caller, who must call ref to keep the pattern beyond the
    // material's hold on it.
    pattern = m_pattern;
    return 1;
}

RynkTexImageDescription::~RynkTexImageDescription() = default;

void RynkTexImageDescription::setDimension(int dimensions, int width, int height, int depth)
{
    m_dimension[0] = dimensions;
    m_dimension[1] = width;
    m_dimension[2] = height;
    m_dimension[3] = depth;
}

void RynkTexImageDescription::getDimension(int& dimensions, int& width, int& height, int& depth) const
{
    dimensions = m_dimension[0];
    width = m_dimension[1];
    height = m_dimension[2];
    depth = m_dimension[3];
}

int RynkTexImageDescription::setLevelData(int level, const int* data, int count)
{
    // Only level 0 is stored. The data is copied and replaces what was there, and a count of 0
    // empties it.
    if (level != 0 || count < 0 || (count > 0 && !data))
        return 0;
    m_levelData.assign(data, data + count);
    return 1;
}

RynkTexImage::~RynkTexImage()
{
    if (m_description)
        m_description->unref();
}

void RynkTexImage::setWrap(int s, int t, int r)
{
    m_wrap[0] = s;
    m_wrap[1] = t;
    m_wrap[2] = r;
    m_wrapSet = true;
}

int RynkTexImage::getWrap(int& s, int& t, int& r) const
{
    if (!m_wrapSet)
        return 0;
    s = m_wrap[0];
    t = m_wrap[1];
    r = m_wrap[2];
    return 1;
}

int RynkTexImage::getMapType(int& type) const
{
    // A stored type of 0 means that none was set, so 0 is not reported as a type.
    if (m_mapType == 0)
        return 0;
    type = m_mapType;
    return 1;
}

void RynkTexImage::setExtent(float u, float v)
{
    m_extent[0] = u;
    m_extent[1] = v;
    m_extentSet = true;
}

int RynkTexImage::getExtent(float& u, float& v) const
{
    if (!m_extentSet)
        return 0;
    u = m_extent[0];
    v = m_extent[1];
    return 1;
}

void RynkTexImage::setDescription(RynkTexImageDescription* description)
{
    if (description)
        description->ref();
    if (m_description)
        m_description->unref();
    m_description = description;
    // A description displaces the external file. Passing nullptr leaves the file name alone, so
    // clearing a description does not remove a file.
    if (description)
        m_externalFile = RynkString();
}

bool RynkTexImage::setExternalFile(const RynkString& location, bool flag)
{
    // An empty location is refused before anything changes, so the present source survives. It
    // could not be stored anyway, because an empty name is how getSource recognises that there is
    // no file.
    if (location.isEmpty())
        return false;
    setDescription(nullptr);
    m_externalFile = location;
    m_externalFlag = flag;
    return true;
}

int RynkTexImage::getExternalFile(RynkString& location, bool& flag) const
{
    if (m_externalFile.isEmpty())
        return 0;
    location = m_externalFile;
    flag = m_externalFlag;
    return 1;
}

RynkTexImage::Source RynkTexImage::getSource() const
{
    if (m_description)
        return Described;
    return m_externalFile.isEmpty() ? NoSource : ExternalFile;
}

RynkEntityStack::~RynkEntityStack()
{
    while (!m_entities.empty())
        pop();
}

// Counted entities are kept alive by the stack. Others are stored as plain pointers and must
// outlive their stay, since pop calls isOfSubType on them even when the destructor empties the
// stack.
void RynkEntityStack::push(RynkEntity* entity)
{
    if (isRefCounted(entity))
        static_cast<RynkRefCounted*>(entity)->ref();
    m_entities.push_back(entity);
}

void RynkEntityStack::pop()
{
    if (m_entities.empty())
        return;
    RynkEntity* entity = m_entities.back();
    // The entry is removed before unref, which may destroy the entity, so the stack does not hold
    // a dangling pointer at that moment.
    m_entities.pop_back();
    if (isRefCounted(entity))
        static_cast<RynkRefCounted*>(entity)->unref();
}
