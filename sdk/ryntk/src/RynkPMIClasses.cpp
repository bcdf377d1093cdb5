/*
 * Builds the class and field tables of the PMI entities from one .def list and implements the
 * calls that work on the entities' fields. Values that belong together, such as the id, type, path
 * and code of a folder member, are kept as parallel lists: the add call appends one entry to each
 * list, and the get call reads one index from all of them once every list is known to reach it.
 * createPMI() makes an entity by its type number and falls back on the class table. Where a call
 * consults RynkEnvironment::callFails(), it does so before it changes anything.
 */
#include "RynkPMIClasses.h"

#include <cstring>

#include "ryntk/RynkEntityFactory.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkHierarchy.h"

// The .def list is read three times under different macros: here for the destructors, further down
// for the class table and for the field table. A class entered there with PMI_CLASS gets both its
// destructor and its table row without an edit here.
#define PMI_CLASS(C, Base, Id, Text) C::~C() = default;
#define PMI_KIND(C, Base, Id) C::~C() = default;
#include "ryntk/RynkPMIClasses.def"

namespace rynk_pmi
{
namespace
{
// The lambda captures nothing, so it can be stored as a plain function pointer, and each row can
// create an object of its own class.
#define PMI_CLASS(C, Base, Id, Text)                                                                         \
    {Id, #C, Text, []() -> RynkPMIGenericEntity* { return new C; }},
const ClassInfo classTable[] = {
#include "ryntk/RynkPMIClasses.def"
};

// Plain values have null in the last column; the two child macros below put a function there that
// makes the child object. #Name turns the field's name into the text that the lookup by name
// compares.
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

// The count is taken from the array's size, so it follows the .def list. The table is static and
// stays valid for the whole run.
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

// An id without a row gives null, which createPMI() relies on to refuse an unknown type.
const ClassInfo* classById(int id)
{
    for (const ClassInfo& c : classTable)
        if (c.id == id)
            return &c;
    return nullptr;
}

// Compares with the row's text, not with its class name. The match is exact, upper and lower case
// included; null when no row has the text.
const ClassInfo* classByText(const std::string& text)
{
    for (const ClassInfo& c : classTable)
        if (text == c.text)
            return &c;
    return nullptr;
}

// The number alone does not decide: the row's owner must also pass isOfSubType() for this entity.
// The first matching row wins, so the order of the .def list matters if two owners of one entity
// use the same number.
const FieldInfo* fieldOf(const RynkPMIGenericEntity* entity, int number)
{
    for (const FieldInfo& f : fieldTable)
        if (f.number == number && entity->isOfSubType(f.owner))
            return &f;
    return nullptr;
}

// Applies the same owner test and the same first-match order as the lookup by number. The name
// must match exactly.
const FieldInfo* fieldOf(const RynkPMIGenericEntity* entity, const std::string& name)
{
    for (const FieldInfo& f : fieldTable)
        if (name == f.name && entity->isOfSubType(f.owner))
            return &f;
    return nullptr;
}

// Tells whether a value holds the one sort of data that the field's kind calls for and nothing of
// another sort. A value that mixes integers and texts, for example, fits no field.
bool fits(const FieldInfo& field, const RynkPMIGenericEntity::FieldValue& value)
{
    const std::size_t ints = value.ints.size(), reals = value.reals.size(), texts = value.texts.size();
    const std::size_t children = value.children.size();
    const std::size_t single = field.kind == Kind::Vector ? 3 : 1;
    // Only a single field has a fixed size: one entry, or three reals for a vector. A single
    // vector with two reals is refused, while lists and arrays take any number of entries, none
    // included.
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

// Null means that the field has no value in this entity. The pointer leads into the entity's own
// map, so it must not outlive the entity or that entry.
const RynkPMIGenericEntity::FieldValue* RynkPMIGenericEntity::field(int number) const
{
    auto it = m_fields.find(number);
    return it == m_fields.end() ? nullptr : &it->second;
}

// An index out of range gives 0 and leaves the three outputs as they were.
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

// The pointer leads into m_references, and addReference() may move the entries, so fetch it again
// after adding instead of keeping it.
RynkPMIReference* RynkPMIVisualEntity::editReference(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_references.size())
        return nullptr;
    return &m_references[static_cast<std::size_t>(index)].reference;
}

namespace
{
// Gives the caller its own copy in memory from the factory's allocator. A count of 0 gives null,
// not an empty block. The bytes are copied as they stand, which suits the int and double arrays
// used here but would not suit a type with a copy constructor of its own.
template <typename T> T* copyOut(int count, const T* values)
{
    if (count <= 0)
        return nullptr;
    T* out = static_cast<T*>(RynkEntityFactory::allocateMemory(sizeof(T) * static_cast<std::size_t>(count)));
    std::memcpy(out, values, sizeof(T) * static_cast<std::size_t>(count));
    return out;
}
} // namespace

// The dimension and the ends are required. Runs and points may be missing, in which case their
// count stays 0 and their pointer becomes null. Nothing is written to the outputs before the
// check, so a failed call leaves them alone. The number of coordinates is not returned: it follows
// from the largest end times the dimension, as in setVisualPolylineData().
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

// The caller does not pass the number of coordinates; it is worked out from the ends. The last two
// parameters are accepted but not used. All checks come before the first setter, so a refused call
// changes nothing.
int RynkPMIVisualEntity::setVisualPolylineData(int dimension, int endCount, int runCount, const int* ends,
                                               const int* runs, const double* points, int, const void*)
{
    // A null array is accepted only together with a count of 0.
    if (dimension < 1 || endCount < 0 || runCount < 0 || (endCount && !ends) || (runCount && !runs))
        return 0;
    long long pointCount = 0;
    // Takes the largest end, wherever it stands. Ends of 0, 2, 5 mean 5 points, which in dimension
    // 3 makes 15 coordinates to read from `points`.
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

// Success depends on the text alone. If the position list is too short, the call still returns 1
// and leaves `position` as it was, so a caller should give it a value beforehand.
int RynkPMIVisualEntity::getVisualTextData(int index, RynkString& text, double position[3]) const
{
    int count = 0;
    const double* positions = nullptr;
    RynkString t;
    if (!getVisualText(index, t))
        return 0;
    text = t;
    // Positions lie flat, three numbers for each text: index 1 needs at least 6 numbers and reads
    // entries 3 to 5.
    if (getVisualTextPositions(count, positions) && count >= 3 * (index + 1))
        for (int k = 0; k < 3; ++k)
            position[k] = positions[3 * index + k];
    return 1;
}

// The position becomes the first three numbers of the box and zeros fill the rest, so this text
// also gets an entry in every list.
int RynkPMIVisualEntity::addVisualTextData(const RynkString& text, const double position[3])
{
    const double box[6] = {position[0], position[1], position[2], 0.0, 0.0, 0.0};
    return addVisualTextData(text, box, 0, 0.0, 0);
}

// The first three numbers of `box` also serve as the text's position, so field 6 grows by 3 and
// field 1420 by 6. The text is marked as having no colour, yet four zeros go into the colour list
// to keep its later entries in step.
int RynkPMIVisualEntity::addVisualTextData(const RynkString& text, const double box[6], int glyphSet, double scale,
                                           int flag)
{
    addVisualText(text);
    // Every text has an entry in each list, so that one index reads them all.
    FieldValue& positions = editField(6);
    positions.reals.insert(positions.reals.end(), box, box + 3);
    FieldValue& boxes = editField(1420);
    boxes.reals.insert(boxes.reals.end(), box, box + 6);
    addVisualTextGlyphSet(glyphSet);
    addVisualTextScale(scale);
    addVisualTextFlag(flag);
    addVisualTextHasColour(0);
    FieldValue& colours = editField(1425);
    colours.reals.insert(colours.reals.end(), 4, 0.0);
    return 1;
}

// Lets the overload without a colour append everything, then overwrites the 0 mark and the four
// zeros which that call has just put at the ends of fields 1424 and 1425. Nothing may be appended
// to those fields in between.
int RynkPMIVisualEntity::addVisualTextData(const RynkString& text, const double box[6], int glyphSet, double scale,
                                           int flag, double r, double g, double b, double a)
{
    addVisualTextData(text, box, glyphSet, scale, flag);
    editField(1424).ints.back() = 1;
    std::vector<double>& colours = editField(1425).reals;
    const double colour[4] = {r, g, b, a};
    std::copy(colour, colour + 4, colours.end() - 4);
    return 1;
}

// Collects the values in locals first, so a failed call leaves the outputs as they were. On
// success `colour` is written only if `hasColour` comes back nonzero.
int RynkPMIVisualEntity::getVisualTextGlyphData(int index, double box[6], int& glyphSet, double& scale, int& flag,
                                                int& hasColour, double colour[4]) const
{
    int texts = 0, boxCount = 0, colourCount = 0;
    const double *boxes = nullptr, *colours = nullptr;
    numVisualText(texts);
    // Each text takes 6 box numbers and 4 colour numbers, so index 1 needs at least 12 and 8 of
    // them. The colour numbers must be there even for a text without a colour.
    if (index < 0 || index >= texts || !getVisualTextBoxes(boxCount, boxes) || boxCount < 6 * (index + 1) ||
        !getVisualTextColours(colourCount, colours) || colourCount < 4 * (index + 1))
        return 0;
    int set = 0, f = 0, c = 0;
    double sc = 0.0;
    if (!getVisualTextGlyphSet(index, set) || !getVisualTextScale(index, sc) || !getVisualTextFlag(index, f) ||
        !getVisualTextHasColour(index, c))
        return 0;
    std::copy(boxes + 6 * index, boxes + 6 * index + 6, box);
    glyphSet = set;
    scale = sc;
    flag = f;
    hasColour = c;
    if (c)
        std::copy(colours + 4 * index, colours + 4 * index + 4, colour);
    return 1;
}

// Stores the geometry through setVisualPolylineData(), with the groups as its runs, and adds the
// styling only if that succeeds. Widths, styles and colours are each optional: a null array leaves
// the field as it is.
int RynkPMIVisualEntity::setVisualPolylines(int dimension, int endCount, int groupCount, const int* ends,
                                            const int* groups, const double* points, const int* widths,
                                            const int* styles, int colourComponents, const double* colours)
{
    if (RynkEnvironment::callFails("setVisualPolylines") ||
        !setVisualPolylineData(dimension, endCount, groupCount, ends, groups, points, 0, nullptr))
        return 0;
    // The ends are boundaries, so n of them enclose n - 1 polylines: 0, 2, 5 gives two. With one
    // end or none there is no polyline, and the count must not become -1.
    const int polylines = endCount > 1 ? endCount - 1 : 0;
    if (widths)
        setVisualPolylineWidths(polylines, widths);
    if (styles)
        setVisualPolylineStyles(polylines, styles);
    // Any other number of components skips the colours without failing the call.
    if (colours && (colourComponents == 3 || colourComponents == 4))
    {
        setVisualPolylineColourComponents(colourComponents);
        setVisualPolylineColours(polylines * colourComponents, colours);
    }
    return 1;
}

// The vertex data is counted by the indices: `vertices` must hold indexCount times `dimension`
// floats. Colours and normals have three floats per index and texture coordinates two. Every check
// comes before the first change.
int RynkPMIVisualEntity::setVisualPolygonData(int dimension, int runCount, int offsetCount, int indexCount,
                                              const int* runs, const int* offsets, const int* indices, int hasColours,
                                              int hasNormals, int hasTexture, const float* vertices,
                                              const float* colours, const float* normals, const float* texture)
{
    if (RynkEnvironment::callFails("setVisualPolygonData") || dimension < 1 || runCount < 0 || offsetCount < 0 ||
        indexCount < 0 || (runCount && !runs) || (offsetCount && !offsets) || (indexCount && !indices) ||
        (indexCount && !vertices))
        return 0;
    // Widens the floats to the doubles that the fields hold. For a null array both ends of the
    // range are null, so a flag set without its array stores an empty list.
    const auto reals = [indexCount](const float* values, int per) {
        return std::vector<double>(values, values + (values ? static_cast<std::size_t>(indexCount) * per : 0));
    };
    setPolygonDimension(dimension);
    setPolygonRuns(runCount, runs);
    setPolygonOffsets(offsetCount, offsets);
    setPolygonIndices(indexCount, indices);
    editField(1434).reals = reals(vertices, dimension);
    if (hasColours)
        editField(1435).reals = reals(colours, 3);
    if (hasNormals)
        editField(1436).reals = reals(normals, 3);
    if (hasTexture)
        editField(1437).reals = reals(texture, 2);
    return 1;
}

namespace
{
// The reference entity type a reference to an entity of the kind names it by: its CAD type.
int ReferenceEntityType(int type)
{
    // Several kinds share one result, so the mapping cannot be reversed: 100, 141, 142 and 143 all
    // give 20. A kind without a case gives 99, while the four general kinds listed last give 0.
    switch (type)
    {
    case 100:
    case 141:
    case 142:
    case 143:
        return 20;
    case 103:
    case 138:
        return 36;
    case 104:
        return 34;
    case 105:
        return 35;
    case 115:
        return 37;
    case 107:
        return 38;
    case 114:
        return 39;
    case 112:
        return 40;
    case 102:
        return 41;
    case 106:
        return 42;
    case 133:
        return 19;
    case 131:
        return 26;
    case 132:
        return 28;
    case 130:
        return 29;
    case RynkTypeId::PMIDesignGroup:
        return 31;
    case RynkTypeId::PMIContainer:
        return 100;
    case RynkTypeId::PMIModelView:
        return 98;
    case RynkTypeId::PMIGenericEntity:
    case RynkTypeId::PMIVisualEntity:
    case RynkTypeId::PMIFolder:
    case RynkTypeId::PMIViewSet:
        return 0;
    default:
        return 99;
    }
}

// The i-th entry of each of the lists, when every list has one.
template <typename... Lists> bool HasEntry(int index, const Lists&... counts)
{
    // The index must lie below every count. With counts of 3, 3 and 2, index 1 has an entry and
    // index 2 has none, so a reader never takes part of an entry.
    return index >= 0 && ((index < counts) && ...);
}
} // namespace

// RynkPMIReference takes the type before the id, the reverse of this call's order. Both are ints,
// so the compiler would not notice a swap. The origin is stored as 0.
int RynkPMIVisualEntity::addReference(int entityId, int entityType, const RynkString& path, int code)
{
    if (RynkEnvironment::callFails("addReference"))
        return 0;
    return addReference(RynkPMIReference(entityType, entityId, path), code, 0);
}

// Spreads the pair over eight parallel lists, each growing by one entry. Skipping one of them
// would shift all later entries of that list against the others.
int RynkPMIAnnotation::addIntersectionReference(const RynkPMIReference& first, const RynkPMIReference& second,
                                                int code, int origin)
{
    if (RynkEnvironment::callFails("addIntersectionReference"))
        return 0;
    int type = -1, id = -1;
    RynkString path;
    first.getEntityType(type);
    first.getEntityId(id);
    first.getPath(path);
    addIntersectionFirstType(type);
    addIntersectionFirstId(id);
    addIntersectionFirstPath(path);
    path = RynkString();
    second.getEntityType(type);
    second.getEntityId(id);
    second.getPath(path);
    addIntersectionSecondType(type);
    addIntersectionSecondId(id);
    addIntersectionSecondPath(path);
    addIntersectionCode(code);
    addIntersectionOrigin(origin);
    return 1;
}

// Goes by the code list alone. The count starts at 0 and the call succeeds even when there are no
// intersections.
int RynkPMIAnnotation::numIntersectionReferences(int& count) const
{
    count = 0;
    numIntersectionCode(count);
    return 1;
}

// Demands an entry in all eight lists before it writes to any output, so an index that
// numIntersectionReferences() allows is still refused if another list is shorter.
int RynkPMIAnnotation::getIntersectionReference(int index, RynkPMIReference& first, RynkPMIReference& second,
                                                int& code, int& origin) const
{
    int types = 0, ids = 0, paths = 0, types2 = 0, ids2 = 0, paths2 = 0, codes = 0, origins = 0;
    numIntersectionFirstType(types);
    numIntersectionFirstId(ids);
    numIntersectionFirstPath(paths);
    numIntersectionSecondType(types2);
    numIntersectionSecondId(ids2);
    numIntersectionSecondPath(paths2);
    numIntersectionCode(codes);
    numIntersectionOrigin(origins);
    if (!HasEntry(index, types, ids, paths, types2, ids2, paths2, codes, origins))
        return 0;
    int type = -1, id = -1;
    RynkString path;
    getIntersectionFirstType(index, type);
    getIntersectionFirstId(index, id);
    getIntersectionFirstPath(index, path);
    first = RynkPMIReference(type, id, path);
    getIntersectionSecondType(index, type);
    getIntersectionSecondId(index, id);
    getIntersectionSecondPath(index, path);
    second = RynkPMIReference(type, id, path);
    getIntersectionCode(index, code);
    getIntersectionOrigin(index, origin);
    return 1;
}

namespace
{
// Turns the status and output parameter of getLeader() into one pointer, null on failure. The
// leader comes back writable even from a const annotation, which lets the setters and the getter
// below share this.
RynkPMILeader* LeaderAt(const RynkPMIAnnotation& annotation, int index)
{
    RynkPMILeader* leader = nullptr;
    return annotation.getLeader(index, leader) ? leader : nullptr;
}

// Appends without clearing, so a second call gives the leader a second target. All three lists
// must grow together, because getLeaderReference() reads them by one index.
void AddTarget(RynkPMILeader* leader, const RynkPMIReference& target)
{
    int type = -1, id = -1;
    RynkString path;
    target.getEntityType(type);
    target.getEntityId(id);
    target.getPath(path);
    leader->addTargetType(type);
    leader->addTargetId(id);
    leader->addTargetPath(path);
}
} // namespace

// Gives 0 for a missing leader and otherwise passes on the result of the leader's own setter.
int RynkPMIAnnotation::setLeadertParm(int index, double t)
{
    RynkPMILeader* leader = LeaderAt(*this, index);
    return leader ? leader->setTParm(t) : 0;
}

// The two parameters are stored together as one list, u first.
int RynkPMIAnnotation::setLeaderuvParm(int index, double u, double v)
{
    RynkPMILeader* leader = LeaderAt(*this, index);
    if (!leader)
        return 0;
    const double uv[2] = {u, v};
    leader->setUvParms(2, uv);
    return 1;
}

// Replaces all targets of the leader with this one. A missing leader is refused before anything is
// cleared.
int RynkPMIAnnotation::setLeaderReference(int index, const RynkPMIReference& target)
{
    RynkPMILeader* leader = LeaderAt(*this, index);
    if (!leader || RynkEnvironment::callFails("setLeaderReference"))
        return 0;
    // Empties the target fields, since AddTarget() only appends; otherwise the new target would
    // land behind the old ones.
    for (int field : {1414, 1415, 1416})
        leader->setFieldValue(field, FieldValue());
    AddTarget(leader, target);
    return 1;
}

// The first call clears the old targets and stores `first`, so `second` always becomes entry 1.
// Its success also proves that the leader exists, which is why the pointer is not tested again.
int RynkPMIAnnotation::setLeaderReference(int index, const RynkPMIReference& first, const RynkPMIReference& second)
{
    if (!setLeaderReference(index, first))
        return 0;
    AddTarget(LeaderAt(*this, index), second);
    return 1;
}

int RynkPMIAnnotation::getLeaderReference(int index, int& count, RynkPMIReference& first,
                                          RynkPMIReference& second) const
{
    const RynkPMILeader* leader = LeaderAt(*this, index);
    int types = 0, ids = 0, paths = 0;
    if (!leader || !leader->numTargetType(types) || !leader->numTargetId(ids) || !leader->numTargetPath(paths))
        return 0;
    // The shortest list decides how many targets are whole: 2 types, 2 ids and 1 path make one
    // target.
    const int n = std::min(types, std::min(ids, paths));
    if (n < 1)
        return 0;
    // At most two targets are handed out, and `count` is capped to match. With a single target
    // `second` keeps what the caller had in it.
    RynkPMIReference* out[2] = {&first, &second};
    for (int k = 0; k < n && k < 2; ++k)
    {
        int type = -1, id = -1;
        RynkString path;
        leader->getTargetType(k, type);
        leader->getTargetId(k, id);
        leader->getTargetPath(k, path);
        *out[k] = RynkPMIReference(type, id, path);
    }
    count = n < 2 ? n : 2;
    return 1;
}

// The code is appended last, and numDatumTargetReferences() counts by the code list, so an entry
// is counted only once its other three values have been added.
int RynkPMIDatumFeatureSymbol::addDatumTargetReference(int id, int cadType, const RynkString& path, int code)
{
    if (RynkEnvironment::callFails("addDatumTargetReference"))
        return 0;
    addDatumTargetId(id);
    addDatumTargetCadType(cadType);
    addDatumTargetPath(path);
    addDatumTargetCode(code);
    return 1;
}

int RynkPMIDatumFeatureSymbol::numDatumTargetReferences(int& count) const
{
    count = 0;
    numDatumTargetCode(count);
    return 1;
}

// Checks all four lists first, so a refused index leaves every output untouched.
int RynkPMIDatumFeatureSymbol::getDatumTargetReference(int index, int& id, int& cadType, RynkString& path,
                                                       int& code) const
{
    int ids = 0, types = 0, paths = 0, codes = 0;
    numDatumTargetId(ids);
    numDatumTargetCadType(types);
    numDatumTargetPath(paths);
    numDatumTargetCode(codes);
    if (!HasEntry(index, ids, types, paths, codes))
        return 0;
    getDatumTargetId(index, id);
    getDatumTargetCadType(index, cadType);
    getDatumTargetPath(index, path);
    getDatumTargetCode(index, code);
    return 1;
}

// The id comes before the CAD type, as in getEntity(). The four appends make one member and must
// stay together.
int RynkPMIFolder::addEntity(int id, int cadType, const RynkString& path, int code)
{
    if (RynkEnvironment::callFails("addEntity"))
        return 0;
    addMemberId(id);
    addMemberCadType(cadType);
    addMemberPath(path);
    addMemberCode(code);
    return 1;
}

// Counts by the code list, the last one that addEntity() appends to; a folder without members
// gives 0 and still succeeds.
int RynkPMIFolder::numEntities(int& count) const
{
    count = 0;
    numMemberCode(count);
    return 1;
}

// A member is read only if its id, type, path and code are all there.
int RynkPMIFolder::getEntity(int index, int& id, int& cadType, RynkString& path, int& code) const
{
    int ids = 0, types = 0, paths = 0, codes = 0;
    numMemberId(ids);
    numMemberCadType(types);
    numMemberPath(paths);
    numMemberCode(codes);
    if (!HasEntry(index, ids, types, paths, codes))
        return 0;
    getMemberId(index, id);
    getMemberCadType(index, cadType);
    getMemberPath(index, path);
    getMemberCode(index, code);
    return 1;
}

// A property is one entry in each of three text lists. An empty text has to be added as well, or
// later properties would pair up with the wrong texts.
int RynkPMIFolder::addDGProperty(const RynkString& title, const RynkString& value, const RynkString& text)
{
    if (RynkEnvironment::callFails("addDGProperty"))
        return 0;
    addDGPropertyTitle(title);
    addDGPropertyValue(value);
    addDGPropertyText(text);
    return 1;
}

// Here the title list gives the count; getDGProperty() checks the values and texts too.
int RynkPMIFolder::numDGProperties(int& count) const
{
    count = 0;
    numDGPropertyTitle(count);
    return 1;
}

int RynkPMIFolder::getDGProperty(int index, RynkString& title, RynkString& value, RynkString& text) const
{
    int titles = 0, values = 0, texts = 0;
    numDGPropertyTitle(titles);
    numDGPropertyValue(values);
    numDGPropertyText(texts);
    if (!HasEntry(index, titles, values, texts))
        return 0;
    getDGPropertyTitle(index, title);
    getDGPropertyValue(index, value);
    getDGPropertyText(index, text);
    return 1;
}

// Defines the member calls of an entity that owns entities of one class. The cast in the Get call
// is sound only because members enter in two ways: the Add call makes a Member itself, and
// adoptMember() refuses null and whatever fails isOfType(). A new way to add members must keep
// that rule. After adoption the list holds the object, so the caller of the Add call must not
// delete the pointer.
#define RYNK_PMI_MEMBERS_DEFINE(Owner, Add, Num, Get, Member)                                                \
    Member* Owner::Add()                                                                                     \
    {                                                                                                        \
        if (RynkEnvironment::callFails(#Add))                                                                \
            return nullptr;                                                                                  \
        auto* member = new Member;                                                                           \
        member->setCadType(ReferenceEntityType(Member::classTypeID));                                       \
        m_members.adopt(member);                                                                             \
        return member;                                                                                       \
    }                                                                                                        \
    int Owner::Num(int& count) const                                                                         \
    {                                                                                                        \
        count = m_members.count();                                                                           \
        return 1;                                                                                            \
    }                                                                                                        \
    Member* Owner::Get(int index) const                                                                      \
    {                                                                                                        \
        if (RynkEnvironment::callFails(#Get, index))                                                         \
            return nullptr;                                                                                  \
        return static_cast<Member*>(m_members.at(index));                                                    \
    }                                                                                                        \
    int Owner::adoptMember(RynkPMIGenericEntity* member)                                                     \
    {                                                                                                        \
        if (!member || !member->isOfType(Member::classTypeID))                                               \
            return 0;                                                                                        \
        m_members.adopt(member);                                                                             \
        return 1;                                                                                            \
    }
RYNK_PMI_MEMBERS_DEFINE(RynkPMICompositeFeatureControlFrame, addFeatureControlFrame, numFeatureControlFrames,
                        getFeatureControlFrame, RynkPMIFeatureControlFrame)
RYNK_PMI_MEMBERS_DEFINE(RynkPMICalloutDimension, addParameterDimension, numParameterDimensions,
                        getParameterDimension, RynkPMIParameterDimension)
#undef RYNK_PMI_MEMBERS_DEFINE

RynkPMIEntity* RynkEntityFactory::createPMI(int type, RynkHierarchy* target)
{
    // The type is passed along, so a failure can depend on which kind is asked for.
    if (RynkEnvironment::callFails("createPMI", type))
        return nullptr;
    // The general kinds are made directly, and the class table is tried last. Folder and container
    // share one class and differ by the type given to the constructor. An unknown type leaves
    // null, which is returned without touching the target.
    RynkPMIEntity* entity = nullptr;
    if (type == RynkTypeId::PMIGenericEntity)
        entity = new RynkPMIGenericEntity;
    else if (type == RynkTypeId::PMIVisualEntity)
        entity = new RynkPMIVisualEntity;
    else if (type == RynkTypeId::PMIFolder || type == RynkTypeId::PMIContainer)
        entity = new RynkPMIFolder(type);
    else if (const rynk_pmi::ClassInfo* c = rynk_pmi::classById(type))
        entity = c->make();
    // The CAD type follows the requested type, not the C++ class: a container gets 100 and a
    // folder 0, though both are RynkPMIFolder objects.
    if (entity)
        entity->setCadType(ReferenceEntityType(type));
    // Without a target the entity is returned unattached.
    if (entity && target)
        target->addAttrib(entity);
    return entity;
}

int RynkPMISection::numComponentReferences(int& count) const
{
    count = 0;
    numComponentReferenceId(count);
    return 1;
}

// A component reference has only an id and a path, and both lists must reach the index.
int RynkPMISection::getComponentReference(int index, int& id, RynkString& path) const
{
    int ids = 0, paths = 0;
    numComponentReferenceId(ids);
    numComponentReferencePath(paths);
    if (!HasEntry(index, ids, paths))
        return 0;
    getComponentReferenceId(index, id);
    getComponentReferencePath(index, path);
    return 1;
}

// Has no result and no failure check, unlike the add calls of the annotation and the folder.
void RynkPMISection::addComponentReference(int id, const RynkString& path)
{
    addComponentReferenceId(id);
    addComponentReferencePath(path);
}

int RynkPMISection::numCurveReferences(int& count) const
{
    count = 0;
    numCurveReferenceId(count);
    return 1;
}

// The order is id, type, path, the same as in addCurveReference(); id and type are both ints and
// easily swapped.
int RynkPMISection::getCurveReference(int index, int& id, int& type, RynkString& path) const
{
    int ids = 0, types = 0, paths = 0;
    numCurveReferenceId(ids);
    numCurveReferenceType(types);
    numCurveReferencePath(paths);
    if (!HasEntry(index, ids, types, paths))
        return 0;
    getCurveReferenceId(index, id);
    getCurveReferenceType(index, type);
    getCurveReferencePath(index, path);
    return 1;
}

// The three lists must grow together, because numCurveReferences() counts by the ids alone.
void RynkPMISection::addCurveReference(int id, int type, const RynkString& path)
{
    addCurveReferenceId(id);
    addCurveReferenceType(type);
    addCurveReferencePath(path);
}

