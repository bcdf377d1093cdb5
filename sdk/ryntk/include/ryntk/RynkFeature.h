/*
 * Keeps the data of design features in a generic store, values by field number plus a list of
 * reference-counted parts, and lays typed accessors over it with macros. The FEATURE_ macros near
 * the end turn the rows of RynkFeatureClasses.def into classes, so they have to be defined before
 * that table is included. The generated accessors reach values through field() and editField() and
 * parts through countParts(), partAt(), addPart() and makePart(). What they store can therefore
 * also be walked by number or position through fieldValues() and parts(), without knowing the
 * class. A feature is a store that is also a node attribute; a feature part is a reference-counted
 * store, so parts can hold values and parts of their own.
 */
#pragma once
#include <map>
#include <vector>

#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkGeneralAttributes.h"
#include "ryntk/RynkPMIEntity.h"
#include "ryntk/RynkReference.h"
#include "ryntk/RynkShape.h"

// Field values by number and the entities held as parts (positions, hole elements, threads, the members
// of a group, a lightweight representation), each part with one reference, in the order given.
class RynkFieldStore
{
public:
    using FieldValue = RynkPMIGenericEntity::FieldValue;
    RynkFieldStore() = default;
    // Not copyable: the parts are raw pointers that each stand for one reference, and a memberwise
    // copy would leave two stores counting on the same one.
    RynkFieldStore(const RynkFieldStore&) = delete;
    RynkFieldStore& operator=(const RynkFieldStore&) = delete;

    // Being a std::map, it is walked in rising field number, whatever order the fields were set
    // in.
    const std::map<int, FieldValue>& fieldValues() const { return m_fields; }
    // Replaces the whole value, with its integer, real and text lists. The Matrix, Ints3 and face
    // accessors change just one list of the entry and leave the others as they were.
    void setFieldValue(int number, FieldValue value) { m_fields[number] = std::move(value); }
    // Parts of different types are mixed here in the order they were added, so a position in this
    // list is not the index the typed getters take. The pointers are borrowed: a caller that keeps
    // one beyond the store's life needs a reference of its own.
    const std::vector<RynkRefCounted*>& parts() const { return m_parts; }
    // Takes a reference of its own.
    void addPart(RynkRefCounted* part);

protected:
    // Protected and not virtual, so nobody can delete through a RynkFieldStore pointer; the store
    // goes as a base of the object that derives from it. It can't be defaulted without losing
    // track of the parts, as a vector of raw pointers gives no references back by itself.
    ~RynkFieldStore();
    // Null when the number has no entry, which the getters test before they look at a list.
    // Reading never creates an entry.
    const FieldValue* field(int number) const;
    // Creates an empty entry when the number has none, which then shows up in fieldValues(). So
    // this is for setters; getters go through field(). The reference stays valid while other
    // fields are added, as map entries don't move.
    FieldValue& editField(int number) { return m_fields[number]; }
    int countParts(int type) const;
    // The index counts among the parts of that type, not in the whole list: with parts added as
    // thread, tri-strip set, thread, index 1 of the thread type is the third part. The typed
    // getters take null as "no such part" and cast any other result straight to their class, so a
    // part of another type must not come back from here.
    RynkRefCounted* partAt(int type, int index) const;
    // Lets a setter keep at most one part of a type, by clearing that type before it adds the new
    // one.
    void removeParts(int type);
    // T needs a default constructor that can be reached from here, which the FEATURE_KIND classes
    // don't have.
    template <class T> T* makePart()
    {
        T* part = new T;
        // The reference the new object starts with becomes the store's, so none is added here,
        // unlike in addPart(), where the caller keeps its own. The returned pointer is borrowed
        // and the caller must not release it.
        m_parts.push_back(part);
        return part;
    }

private:
    // One map serves the whole class chain of an object, so a derived class must not reuse a
    // number of its bases: both accessors would work on the same entry. A feature and its parts
    // are separate objects and may use the same numbers.
    std::map<int, FieldValue> m_fields;
    std::vector<RynkRefCounted*> m_parts;
};

// These four kinds are the accessors of the PMI entities, so a change to those macros changes the
// features too.
#define RYNK_FEATURE_FIELD_Int(No, Name) RYNK_PMI_FIELD_Int(No, Name)
#define RYNK_FEATURE_FIELD_Real(No, Name) RYNK_PMI_FIELD_Real(No, Name)
#define RYNK_FEATURE_FIELD_Text(No, Name) RYNK_PMI_FIELD_Text(No, Name)
#define RYNK_FEATURE_FIELD_Vector(No, Name) RYNK_PMI_FIELD_Vector(No, Name)
// The getter accepts a list of exactly 16 reals and otherwise returns 0 with the out array
// untouched, so an entry filled through setFieldValue() with another length reads as not set. The
// setter reads 16 doubles from its pointer, which must not be null.
#define RYNK_FEATURE_FIELD_Matrix(No, Name)                                                                  \
    int get##Name(double value[16]) const                                                                    \
    {                                                                                                        \
        const FieldValue* f = field(No);                                                                     \
        if (!f || f->reals.size() != 16)                                                                     \
            return 0;                                                                                        \
        for (int k = 0; k < 16; ++k)                                                                         \
            value[k] = f->reals[static_cast<std::size_t>(k)];                                                \
        return 1;                                                                                            \
    }                                                                                                        \
    void set##Name(const double value[16]) { editField(No).reals.assign(value, value + 16); }
// Works as the matrix kind does, on exactly three integers. A field with fewer meaningful numbers
// has to be padded to three, as setWeldSymbol() does, or the getter refuses it.
#define RYNK_FEATURE_FIELD_Ints3(No, Name)                                                                   \
    int get##Name(int value[3]) const                                                                        \
    {                                                                                                        \
        const FieldValue* f = field(No);                                                                     \
        if (!f || f->ints.size() != 3)                                                                       \
            return 0;                                                                                        \
        for (int k = 0; k < 3; ++k)                                                                          \
            value[k] = f->ints[static_cast<std::size_t>(k)];                                                 \
        return 1;                                                                                            \
    }                                                                                                        \
    void set##Name(const int value[3]) { editField(No).ints.assign(value, value + 3); }

// Parts of one class: counted, read and added (add(T*) takes a reference; add<U>() makes one).
#define RYNK_FEATURE_PARTS(Name, T)                                                                          \
    int num##Name##s(int& count) const                                                                       \
    {                                                                                                        \
        count = countParts(T::classTypeID);                                                                  \
        return 1;                                                                                            \
    }                                                                                                        \
    int get##Name(int index, T*& out) const                                                                  \
    {                                                                                                        \
        RynkRefCounted* p = partAt(T::classTypeID, index);                                                   \
        return p ? (out = static_cast<T*>(p), 1) : 0;                                                        \
    }                                                                                                        \
    int add##Name(T* part)                                                                                   \
    {                                                                                                        \
        return part ? (addPart(part), 1) : 0;                                                                \
    }                                                                                                        \
    template <class U = T> U* add##Name() { return makePart<U>(); }

// Faces (an id and a path text each).
#define RYNK_FEATURE_FACES(No)                                                                               \
    int numFaces(int& count) const                                                                           \
    {                                                                                                        \
        const FieldValue* ids = field(No);                                                                   \
        const FieldValue* paths = field(No + 1);                                                             \
        count = ids && paths ? static_cast<int>(std::min(ids->ints.size(), paths->texts.size())) : 0;        \
        return 1;                                                                                            \
    }                                                                                                        \
    int getFace(int index, int& id, RynkString& path) const                                                  \
    {                                                                                                        \
        int count = 0;                                                                                       \
        numFaces(count);                                                                                     \
        if (index < 0 || index >= count)                                                                     \
            return 0;                                                                                        \
        id = field(No)->ints[static_cast<std::size_t>(index)];                                               \
        path = field(No + 1)->texts[static_cast<std::size_t>(index)];                                        \
        return 1;                                                                                            \
    }                                                                                                        \
    int addFace(int id, const RynkString& path)                                                              \
    {                                                                                                        \
        editField(No).ints.push_back(id);                                                                    \
        editField(No + 1).texts.push_back(path);                                                             \
        return 1;                                                                                            \
    }

// Base of the parts of holes and threaded features.
class RynkFeaturePart : public RynkRefCounted, public RynkFieldStore
{
    RYNK_ENTITY_CLASS(RynkFeaturePart, RynkRefCounted, RynkTypeId::FeaturePart)
protected:
    // Protected, so a part is made as one of the derived classes and not as a bare
    // RynkFeaturePart.
    RynkFeaturePart() = default;
    ~RynkFeaturePart() override;
};

// A design feature of a node (a node attribute): an id (-1 none), a name, general attributes and the
// fields every kind shares. A plain RynkFeature is of no kind.
class RynkFeature : public RynkAttrib, public RynkGeneralAttributes, public RynkFieldStore
{
    // Fields 1 to 6 are taken by the accessors below and are shared by every derived kind. The id
    // is the only data member added here; properties, associated geometry, polylines and label
    // parameters have none of their own, so check the field numbers their definitions use before
    // giving a kind a new one.
    RYNK_ENTITY_CLASS(RynkFeature, RynkAttrib, RynkTypeId::Feature)
public:
    // Public, unlike the constructors of the FEATURE_KIND classes, because a plain feature of no
    // kind may be made.
    RynkFeature() = default;
    // Returns 1 even when there is no id, so the caller has to compare the value with -1.
    // RynkHierarchy::getId() differs: its result tells whether the node has one.
    int getId(int& id) const
    {
        id = m_id;
        return 1;
    }
    void setId(int id) { m_id = id; }

    RYNK_FEATURE_FIELD_Int(1, SubType)
    RYNK_FEATURE_FIELD_Int(2, Suppressed)
    RYNK_FEATURE_FIELD_Int(3, Editable)
    RYNK_FEATURE_FIELD_Text(4, Revision)
    RYNK_FEATURE_FIELD_Text(5, StringId)
    RYNK_FEATURE_FIELD_Text(6, Description)

    // Properties: name, text and hidden flag.
    int numProperties(int& count) const;
    int getProperty(int index, RynkString& name, RynkString& value, int& hidden) const;
    int addProperty(const RynkString& name, const RynkString& value, int hidden);

    // Associated geometry: entity type, entity id and path text.
    int numAssociatedGeometry(int& count) const;
    int getAssociatedGeometry(int index, int& entityType, int& entityId, RynkString& path) const;
    int addAssociatedGeometry(const RynkPMIReference& reference);

    // Polylines: `endCount` ends into `valueCount` coordinates (three per point). The getter hands out
    // arrays of its own (freed with RynkEntityFactory::deleteMemory) and the number of points.
    int setPolylineData(int endCount, const int* ends, int valueCount, const float* values);
    // The counts are in different units from the setter's: 15 coordinates given to
    // setPolylineData() come back as a pointCount of 5, so the points array holds 3 * pointCount
    // floats.
    int getPolylineData(int& endCount, int*& ends, int& pointCount, float*& points) const;

    int setLabelParameters(const RynkString& text, const double origin[3], const double xAxis[3],
                           const double yAxis[3], int parallelToScreen, double height);
    int getLabelParameters(RynkString& text, double origin[3], double xAxis[3], double yAxis[3],
                           int& parallelToScreen, double& height) const;

protected:
    // Protected, since a feature is shared by reference count: holders give back their reference
    // instead of deleting it.
    ~RynkFeature() override;

private:
    int m_id = -1;
};

// A shorthand for the first thread, returning 0 when there is none. It overloads the indexed
// getThread(), so both have to be declared in the same class; in a derived class this one would
// hide the other.
#define RYNK_FEATURE_METHODS_RynkCounterBore                                                                 \
    int getThread(RynkThread*& thread) const { return getThread(0, thread); }
// Each call makes an element of the named class and appends it to the one common list of hole
// elements, so the order of the calls is the order of the elements. The feature holds the
// reference and the result is borrowed. The three classes have to be declared before the hole
// feature in the table.
#define RYNK_FEATURE_METHODS_RynkHoleFeature                                                                 \
    RynkHoleComponent* addHoleComponent() { return addHoleElement<RynkHoleComponent>(); }                  \
    RynkCounterBore* addCounterBore() { return addHoleElement<RynkCounterBore>(); }                        \
    RynkCounterSink* addCounterSink() { return addHoleElement<RynkCounterSink>(); }
// Holds at most one tri-strip set, read back as index 0. The setter removes the old set before it
// adds the new one, so passing null leaves the feature without a representation and returns 0.
#define RYNK_FEATURE_METHODS_RynkArcWeldFeature                                                              \
    int getLightweightRepresentation(RynkTriStripSet*& set) const { return getLightweight(0, set); }         \
    /* In place of the one there was; takes a reference of its own. */                                    \
    int setLightweightRepresentation(RynkTriStripSet* set)                                                   \
    {                                                                                                        \
        removeParts(RynkTriStripSet::classTypeID);                                                           \
        return addLightweight(set);                                                                          \
    }
// The plane is kept as four separate fields: name, origin, x axis and z axis; `second` receives
// the x axis and `third` the z axis. The getter stops at the first field that is not set and
// returns 0, by which time the out values before it have already been written, so use them only
// after a 1.
#define RYNK_FEATURE_METHODS_RynkDatumFeature                                                                \
    int getSectionPlane(RynkString& name, double origin[3], double second[3], double third[3]) const         \
    {                                                                                                        \
        return getSectionPlaneName(name) && getSectionPlaneOrigin(origin) && getSectionPlaneXAxis(second) && \
               getSectionPlaneZAxis(third);                                                                  \
    }                                                                                                        \
    int setSectionPlane(const RynkString& name, const double origin[3], const double xAxis[3],             \
                        const double zAxis[3])                                                               \
    {                                                                                                        \
        setSectionPlaneName(name);                                                                           \
        setSectionPlaneOrigin(origin);                                                                       \
        setSectionPlaneXAxis(xAxis);                                                                         \
        setSectionPlaneZAxis(zAxis);                                                                         \
        return 1;                                                                                            \
    }
// Packs the symbol into two three-element fields, the last element of each being a filler 0.
// setWeldSymbol(3, 2.0, 5.0, 6), a prism, stores {3, 6, 0} and {2.0, 5.0, 0.0} and reads back as
// shape 3, radius 2.0, height 5.0 and 6 sides. The getter reads both fields into locals first, so
// a missing one returns 0 with no out value changed.
#define RYNK_FEATURE_METHODS_RynkDiscreteJoinFeature                                                         \
    /* Shape 0 sphere, 1 cylinder, 2 cone, 3 prism. */                                                     \
    int getWeldSymbol(int& shape, double& radius, double& height, int& sides) const                          \
    {                                                                                                        \
        int codes[3];                                                                                        \
        double sizes[3];                                                                                     \
        if (!getWeldSymbolShape(codes) || !getWeldSymbolSizes(sizes))                                        \
            return 0;                                                                                        \
        shape = codes[0];                                                                                    \
        sides = codes[1];                                                                                    \
        radius = sizes[0];                                                                                   \
        height = sizes[1];                                                                                   \
        return 1;                                                                                            \
    }                                                                                                        \
    int setWeldSymbol(int shape, double size1, double size2, int sides)                                      \
    {                                                                                                        \
        const int codes[3] = {shape, sides, 0};                                                              \
        const double sizes[3] = {size1, size2, 0.0};                                                         \
        setWeldSymbolShape(codes);                                                                           \
        setWeldSymbolSizes(sizes);                                                                           \
        return 1;                                                                                            \
    }

// Opens a class that can be made directly and leaves it open in its public section, where the
// field, part, face and method rows that follow are expanded; END_FEATURE_CLASS closes it. The
// destructor is only declared, so each class added to the table also needs a definition of it in a
// source file.
#define FEATURE_CLASS(C, Base, Id)                                                                           \
    class C : public Base                                                                                    \
    {                                                                                                        \
        RYNK_ENTITY_TYPE(C, Base, Id)                                                                        \
    public:                                                                                                  \
        C() = default;                                                                                       \
                                                                                                             \
    protected:                                                                                               \
        ~C() override;                                                                                       \
                                                                                                             \
    public:
// Opens a class that serves only as a base: the constructor is protected, so just the classes
// derived from it can be made. For a part list of such a class the add template needs a concrete
// class named, as in addHoleElement<RynkCounterBore>(); its default argument would not compile
// when called.
#define FEATURE_KIND(C, Base, Id)                                                                            \
    class C : public Base                                                                                    \
    {                                                                                                        \
        RYNK_ENTITY_CLASS(C, Base, Id)                                                                       \
    protected:                                                                                               \
        C() = default;                                                                                       \
        ~C() override;                                                                                       \
                                                                                                             \
    public:
#define END_FEATURE_CLASS(C) };
// Kind is pasted onto the macro name, so a row with kind Real expands RYNK_FEATURE_FIELD_Real. A
// new kind needs a macro of that name above the include of the table. The class name C goes unused
// in this expansion.
#define FEATURE_FIELD(C, No, Name, Kind) RYNK_FEATURE_FIELD_##Kind(No, Name)
// The count method returns 1 also when there are no parts; the getter returns 0 and leaves `out`
// alone for an index without a part. Adding null returns 0 and stores nothing.
#define FEATURE_PARTS(C, Name, T) RYNK_FEATURE_PARTS(Name, T)
// Takes up two field numbers, No for the ids and No + 1 for the paths, so the number after No must
// stay free: a row with 20 uses 20 and 21. The two lists run in parallel and the count is the
// shorter length, so three ids with two paths give two faces and getFace() never reads past either
// list.
#define FEATURE_FACES(C, No) RYNK_FEATURE_FACES(No)
// Pastes the class name onto the macro name, so a class with such a row needs its own
// RYNK_FEATURE_METHODS_ macro defined above.
#define FEATURE_METHODS(C) RYNK_FEATURE_METHODS_##C
#include "ryntk/RynkFeatureClasses.def"

// A new feature of the type id (227 to 239, or a plain feature for the class id; one reference, the
// caller's); null for other ids. The second makes any class of the table, or a tri-strip set.
RynkFeature* rynkMakeFeature(int type);
// Returns the common reference-counted base because the table also holds parts, which are not
// RynkFeature objects.
RynkRefCounted* rynkMakeFeatureEntity(int type);
