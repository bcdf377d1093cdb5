/*
 * Stores what features hold and makes feature entities by number. A RynkFieldStore keeps single
 * values and lists under field numbers and owns one reference to each of its parts; RynkFeature
 * lays its properties, geometry links, polylines and label out over several such fields, which its
 * getters check against each other before they read. The make functions turn a class number into a
 * new entity, and createFeature also accepts the smaller sub-type codes.
 */
#include "ryntk/RynkFeature.h"

#include <algorithm>

#include "ryntk/RynkEntityFactory.h"

RynkFieldStore::~RynkFieldStore()
{
    for (RynkRefCounted* part : m_parts)
        part->unref();
}

void RynkFieldStore::addPart(RynkRefCounted* part)
{
    // The store takes a reference of its own, so the caller still has to drop the one it holds.
    part->ref();
    m_parts.push_back(part);
}

const RynkFieldStore::FieldValue* RynkFieldStore::field(int number) const
{
    auto at = m_fields.find(number);
    return at == m_fields.end() ? nullptr : &at->second;
}

int RynkFieldStore::countParts(int type) const
{
    return static_cast<int>(
        std::count_if(m_parts.begin(), m_parts.end(), [type](RynkRefCounted* p) { return p->isOfSubType(type); }));
}

RynkRefCounted* RynkFieldStore::partAt(int type, int index) const
{
    if (index < 0)
        return nullptr;
    // `index` counts down only at parts of the type, as && skips the decrement for others. With
    // parts of types A, B, A, index 1 of type A gives the third part.
    for (RynkRefCounted* p : m_parts)
        if (p->isOfSubType(type) && index-- == 0)
            return p;
    return nullptr;
}

void RynkFieldStore::removeParts(int type)
{
    // A partition keeps every pointer, so the tail holds exactly the parts to let go of;
    // std::remove_if would leave unspecified values there. Being stable, it also keeps the order
    // that partAt counts in.
    auto keep = std::stable_partition(m_parts.begin(), m_parts.end(),
                                      [type](RynkRefCounted* p) { return !p->isOfSubType(type); });
    for (auto it = keep; it != m_parts.end(); ++it)
        (*it)->unref();
    m_parts.erase(keep, m_parts.end());
}

RynkFeaturePart::~RynkFeaturePart() = default;
RynkFeature::~RynkFeature() = default;

namespace
{
// Field numbers of what every feature holds besides its single values (RynkFeatureClasses.def numbers
// the kinds' fields from 100 on).
enum : int
{
    // These numbers go into feature records, and fieldRows in RynkFeatureRecords.cpp says what
    // kind of values each may hold. A change here must be made there too, and alters the meaning
    // of records already written.
    PropertyNames = 7,
    PropertyValues = 8,
    PropertyHidden = 9,
    GeometryTypes = 10,
    GeometryIds = 11,
    GeometryPaths = 12,
    PolylineEnds = 13,
    PolylineValues = 14,
    LabelText = 15,
    LabelVectors = 16,
    LabelParallel = 17,
    LabelHeight = 18
};

// The copy comes from allocateMemory, so the caller owns it and gives it back with deleteMemory.
// An empty list still gets room for one element.
template <class T> T* handOut(const std::vector<T>& values)
{
    T* out = static_cast<T*>(RynkEntityFactory::allocateMemory(sizeof(T) * std::max<std::size_t>(values.size(), 1)));
    std::copy(values.begin(), values.end(), out);
    return out;
}
} // namespace

int RynkFeature::numProperties(int& count) const
{
    const FieldValue* names = field(PropertyNames);
    const FieldValue* values = field(PropertyValues);
    const FieldValue* hidden = field(PropertyHidden);
    // The lists are separate fields and may differ in length, as when a record is read, so only
    // indexes found in all of them count: 3 names, 3 values and 2 flags make 2 properties. A
    // missing field makes 0.
    count = names && values && hidden
                ? static_cast<int>(std::min({names->texts.size(), values->texts.size(), hidden->ints.size()}))
                : 0;
    return 1;
}

int RynkFeature::getProperty(int index, RynkString& name, RynkString& value, int& hidden) const
{
    int count = 0;
    numProperties(count);
    // An index that passes also proves that the fields exist, so the look-ups below cannot give
    // null.
    if (index < 0 || index >= count)
        return 0;
    const std::size_t i = static_cast<std::size_t>(index);
    name = field(PropertyNames)->texts[i];
    value = field(PropertyValues)->texts[i];
    hidden = field(PropertyHidden)->ints[i];
    return 1;
}

int RynkFeature::addProperty(const RynkString& name, const RynkString& value, int hidden)
{
    // The lists grow together, which keeps one index valid in all of them.
    editField(PropertyNames).texts.push_back(name);
    editField(PropertyValues).texts.push_back(value);
    editField(PropertyHidden).ints.push_back(hidden);
    return 1;
}

int RynkFeature::numAssociatedGeometry(int& count) const
{
    const FieldValue* types = field(GeometryTypes);
    const FieldValue* ids = field(GeometryIds);
    const FieldValue* paths = field(GeometryPaths);
    count = types && ids && paths
                ? static_cast<int>(std::min({types->ints.size(), ids->ints.size(), paths->texts.size()}))
                : 0;
    return 1;
}

int RynkFeature::getAssociatedGeometry(int index, int& entityType, int& entityId, RynkString& path) const
{
    int count = 0;
    numAssociatedGeometry(count);
    if (index < 0 || index >= count)
        return 0;
    const std::size_t i = static_cast<std::size_t>(index);
    entityType = field(GeometryTypes)->ints[i];
    entityId = field(GeometryIds)->ints[i];
    path = field(GeometryPaths)->texts[i];
    return 1;
}

int RynkFeature::addAssociatedGeometry(const RynkPMIReference& reference)
{
    int type = -1, id = -1;
    RynkString path;
    reference.getEntityType(type);
    reference.getEntityId(id);
    reference.getPath(path);
    editField(GeometryTypes).ints.push_back(type);
    editField(GeometryIds).ints.push_back(id);
    editField(GeometryPaths).texts.push_back(path);
    return 1;
}

int RynkFeature::setPolylineData(int endCount, const int* ends, int valueCount, const float* values)
{
    // A null array is accepted only with a count of 0; both lists are then replaced whole.
    if (endCount < 0 || valueCount < 0 || (endCount && !ends) || (valueCount && !values))
        return 0;
    editField(PolylineEnds).ints.assign(ends, ends + endCount);
    editField(PolylineValues).reals.assign(values, values + valueCount);
    return 1;
}

int RynkFeature::getPolylineData(int& endCount, int*& ends, int& pointCount, float*& points) const
{
    const FieldValue* e = field(PolylineEnds);
    const FieldValue* v = field(PolylineValues);
    if (!e || !v)
        return 0;
    endCount = static_cast<int>(e->ints.size());
    // Three values make a point and a remainder is dropped: 7 values give 2 points and 6 floats.
    // Both arrays go to the caller, who has to free them.
    pointCount = static_cast<int>(v->reals.size() / 3);
    ends = handOut(e->ints);
    std::vector<float> floats(v->reals.begin(), v->reals.begin() + 3 * static_cast<std::ptrdiff_t>(pointCount));
    points = handOut(floats);
    return 1;
}

int RynkFeature::setLabelParameters(const RynkString& text, const double origin[3], const double xAxis[3],
                                    const double yAxis[3], int parallelToScreen, double height)
{
    editField(LabelText).texts.assign(1, text);
    FieldValue& vectors = editField(LabelVectors);
    // Cleared first because the loop appends. The nine values end up as origin at 0 to 2, xAxis at
    // 3 to 5 and yAxis at 6 to 8, the order getLabelParameters reads.
    vectors.reals.clear();
    for (const double* v : {origin, xAxis, yAxis})
        vectors.reals.insert(vectors.reals.end(), v, v + 3);
    editField(LabelParallel).ints.assign(1, parallelToScreen);
    editField(LabelHeight).reals.assign(1, height);
    return 1;
}

int RynkFeature::getLabelParameters(RynkString& text, double origin[3], double xAxis[3], double yAxis[3],
                                    int& parallelToScreen, double& height) const
{
    const FieldValue* t = field(LabelText);
    const FieldValue* v = field(LabelVectors);
    const FieldValue* p = field(LabelParallel);
    const FieldValue* h = field(LabelHeight);
    // Everything is checked before the first output is written, so a return of 0 leaves the
    // caller's variables alone.
    if (!t || t->texts.size() != 1 || !v || v->reals.size() != 9 || !p || p->ints.size() != 1 || !h ||
        h->reals.size() != 1)
        return 0;
    text = t->texts[0];
    for (int k = 0; k < 3; ++k)
    {
        origin[k] = v->reals[static_cast<std::size_t>(k)];
        xAxis[k] = v->reals[static_cast<std::size_t>(3 + k)];
        yAxis[k] = v->reals[static_cast<std::size_t>(6 + k)];
    }
    parallelToScreen = p->ints[0];
    height = h->reals[0];
    return 1;
}

// The .def file is a list that is included again and again under other macro definitions; here its
// rows become destructors, below they become cases of a switch.
#define FEATURE_CLASS(C, Base, Id) C::~C() = default;
#define FEATURE_KIND(C, Base, Id) C::~C() = default;
#include "ryntk/RynkFeatureClasses.def"

// Gives null for a number it does not know. The caller owns the reference to the new entity.
RynkRefCounted* rynkMakeFeatureEntity(int type)
{
    switch (type)
    {
#define FEATURE_CLASS(C, Base, Id)                                                                           \
    case Id:                                                                                                 \
        return new C;
#include "ryntk/RynkFeatureClasses.def"
    case RynkTypeId::Feature:
        return new RynkFeature;
    case RynkTypeId::TriStripSet:
        return new RynkTriStripSet;
    default:
        return nullptr;
    }
}

RynkFeature* rynkMakeFeature(int type)
{
    RynkRefCounted* made = rynkMakeFeatureEntity(type);
    // The number may name a part or a strip set, which the cast below would treat as a feature, so
    // such an entity is dropped again.
    if (made && !made->isOfSubType(RynkTypeId::Feature))
    {
        made->unref();
        made = nullptr;
    }
    return static_cast<RynkFeature*>(made);
}

RynkFeature* RynkEntityFactory::createFeature(int subTypeOrClass)
{
    // The kind that each sub-type code belongs to, from code 0 on.
    static const int kindOfSubType[] = {228, 227, 230, 230, 231, 231, 231, 231, 232, 232, 232, 238,
                                        233, 233, 233, 233, 233, 233, 233, 234, 233, 236, 237, 239};
    // Codes 0 to 23 go through the table: code 0 makes class 228, code 19 class 234. Numbers from
    // 100 on are class numbers themselves, and negative ones and 24 to 99 give null. Every class
    // in the table has to be a feature that rynkMakeFeature can make, as its result is used at
    // once.
    constexpr int codes = static_cast<int>(sizeof kindOfSubType / sizeof kindOfSubType[0]);
    if (subTypeOrClass >= 0 && subTypeOrClass < codes)
    {
        RynkFeature* feature = rynkMakeFeature(kindOfSubType[subTypeOrClass]);
        feature->setSubType(subTypeOrClass);
        return feature;
    }
    return subTypeOrClass >= 100 ? rynkMakeFeature(subTypeOrClass) : nullptr;
}

RynkTriStripSet* RynkEntityFactory::createTriStripSet(int, int, int)
{
    return new RynkTriStripSet;
}
