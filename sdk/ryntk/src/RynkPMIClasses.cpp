#include "RynkPMIClasses.h"

#include <cstring>

#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkHierarchy.h"

#define PMI_CLASS(C, Base, Id, Text) C::~C() = default;
#define PMI_KIND(C, Base, Id) C::~C() = default;
#include "ryntk/RynkPMIClasses.def"

namespace rynk_pmi
{
namespace
{
#define PMI_CLASS(C, Base, Id, Text)                                                                         \
    {Id, #C, Text, []() -> RynkPMIGenericEntity* { return new C; }},
const ClassInfo classTable[] = {
#include "ryntk/RynkPMIClasses.def"
};

#define PMI_FIELD(C, No, Name, K) {C::classTypeID, No, #Name, Shape::Single, Kind::K, nullptr},
#define PMI_LIST(C, No, Name, K) {C::classTypeID, No, #Name, Shape::List, Kind::K, nullptr},
#define PMI_ARRAY(C, No, Name, K) {C::classTypeID, No, #Name, Shape::Array, Kind::K, nullptr},
#define PMI_CHILD(C, No, Name, T)                                                                            \
    {C::classTypeID, No, #Name, Shape::Single, Kind::Child, []() -> RynkPMIGenericEntity* { return new T; }},
#define PMI_CHILDREN(C, No, Name, T)                                                                         \
    {C::classTypeID, No, #Name, Shape::List, Kind::Child, []() -> RynkPMIGenericEntity* { return new T; }},
const FieldInfo fieldTable[] = {
#include "ryntk/RynkPMIClasses.def"
};
} // namespace

const ClassInfo* classes(std::size_t& count)
{
    count = sizeof classTable / sizeof classTable[0];
    return classTable;
}

const FieldInfo* fields(std::size_t& count)
{
    count = sizeof fieldTable / sizeof fieldTable[0];
    return fieldTable;
}

const ClassInfo* classById(int id)
{
    for (const ClassInfo& c : classTable)
        if (c.id == id)
            return &c;
    return nullptr;
}

const ClassInfo* classByText(const std::string& text)
{
    for (const ClassInfo& c : classTable)
        if (text == c.text)
            return &c;
    return nullptr;
}

const FieldInfo* fieldOf(const RynkPMIGenericEntity* entity, int number)
{
    for (const FieldInfo& f : fieldTable)
        if (f.number == number && entity->isOfSubType(f.owner))
            return &f;
    return nullptr;
}

const FieldInfo* fieldOf(const RynkPMIGenericEntity* entity, const std::string& name)
{
    for (const FieldInfo& f : fieldTable)
        if (name == f.name && entity->isOfSubType(f.owner))
            return &f;
    return nullptr;
}

bool fits(const FieldInfo& field, const RynkPMIGenericEntity::FieldValue& value)
{
    const std::size_t ints = value.ints.size(), reals = value.reals.size(), texts = value.texts.size();
    const std::size_t children = value.children.size();
    const std::size_t single = field.kind == Kind::Vector ? 3 : 1;
    const auto wanted = [&](std::size_t n) { return field.shape == Shape::Single ? n == single : true; };
    if (field.kind == Kind::Child)
        return wanted(children) && !ints && !reals && !texts;
    if (children)
        return false;
    switch (field.kind)
    {
    case Kind::Child:
        return false;
    case Kind::Int:
        return wanted(ints) && !reals && !texts;
    case Kind::Real:
    case Kind::Vector:
        return wanted(reals) && !ints && !texts;
    case Kind::Text:
        return wanted(texts) && !ints && !reals;
    }
    return false;
}
} // namespace rynk_pmi

const RynkPMIGenericEntity::FieldValue* RynkPMIGenericEntity::field(int number) const
{
    auto it = m_fields.find(number);
    return it == m_fields.end() ? nullptr : &it->second;
}

int RynkPMIVisualEntity::getReference(int index, RynkPMIReference& reference, int& code, int& origin) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_references.size())
        return 0;
    const Entry& e = m_references[static_cast<std::size_t>(index)];
    reference = e.reference;
    code = e.code;
    origin = e.origin;
    return 1;
}

int RynkPMIVisualEntity::addReference(const RynkPMIReference& reference, int code, int origin)
{
    m_references.push_back({reference, code, origin});
    return 1;
}

RynkPMIReference* RynkPMIVisualEntity::editReference(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_references.size())
        return nullptr;
    return &m_references[static_cast<std::size_t>(index)].reference;
}

namespace
{
template <typename T> T* copyOut(int count, const T* values)
{
    if (count <= 0)
        return nullptr;
    T* out = static_cast<T*>(RynkEntityFactory::allocateMemory(sizeof(T) * static_cast<std::size_t>(count)));
    std::memcpy(out, values, sizeof(T) * static_cast<std::size_t>(count));
    return out;
}
} // namespace

int RynkPMIVisualEntity::getVisualPolylineData(int& dimension, int& endCount, int& runCount, int*& ends,
                                               int*& runs, double*& points) const
{
    int d = 0, n = 0, r = 0, p = 0;
    const int *e = nullptr, *u = nullptr;
    const double* v = nullptr;
    if (!getVisualPolylineDimension(d) || !getVisualPolylineEnds(n, e))
        return 0;
    getVisualPolylineRuns(r, u);
    getVisualPolylinePoints(p, v);
    dimension = d;
    endCount = n;
    runCount = r;
    ends = copyOut(n, e);
    runs = copyOut(r, u);
    points = copyOut(p, v);
    return 1;
}

int RynkPMIVisualEntity::setVisualPolylineData(int dimension, int endCount, int runCount, const int* ends,
                                               const int* runs, const double* points, int, const void*)
{
    if (dimension < 1 || endCount < 0 || runCount < 0 || (endCount && !ends) || (runCount && !runs))
        return 0;
    long long pointCount = 0;
    for (int k = 0; k < endCount; ++k)
        if (ends[k] > pointCount)
            pointCount = ends[k];
    pointCount *= dimension;
    if (pointCount > 0 && !points)
        return 0;
    setVisualPolylineDimension(dimension);
    setVisualPolylineEnds(endCount, ends);
    setVisualPolylineRuns(runCount, runs);
    setVisualPolylinePoints(static_cast<int>(pointCount), points);
    return 1;
}

int RynkPMIVisualEntity::numVisualTextData(int& count) const
{
    return numVisualText(count);
}

int RynkPMIVisualEntity::getVisualTextData(int index, RynkString& text, double position[3]) const
{
    int count = 0;
    const double* positions = nullptr;
    RynkString t;
    if (!getVisualText(index, t))
        return 0;
    text = t;
    if (getVisualTextPositions(count, positions) && count >= 3 * (index + 1))
        for (int k = 0; k < 3; ++k)
            position[k] = positions[3 * index + k];
    return 1;
}

int RynkPMIVisualEntity::addVisualTextData(const RynkString& text, const double position[3])
{
    addVisualText(text);
    // Three values per text, beside the texts.
    FieldValue& positions = editField(6);
    positions.reals.insert(positions.reals.end(), position, position + 3);
    return 1;
}

RynkPMIEntity* RynkEntityFactory::createPMI(int type, RynkHierarchy* target)
{
    RynkPMIEntity* entity = nullptr;
    if (type == RynkTypeId::PMIGenericEntity)
        entity = new RynkPMIGenericEntity;
    else if (type == RynkTypeId::PMIVisualEntity)
        entity = new RynkPMIVisualEntity;
    else if (type == RynkTypeId::PMIFolder || type == RynkTypeId::PMIContainer)
        entity = new RynkPMIFolder(type);
    else if (const rynk_pmi::ClassInfo* c = rynk_pmi::classById(type))
        entity = c->make();
    if (entity && target)
        target->addAttrib(entity);
    return entity;
}
