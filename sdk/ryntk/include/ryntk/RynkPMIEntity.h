/*
 * Keeps PMI entities as generic records, maps from a field number to vectors of ints, reals, texts
 * and sub-objects, and generates typed accessors on top of them. RynkPMIGenericEntity owns the
 * map; the RYNK_PMI macros turn a field number and a name into methods that read through field and
 * write through editField. The typed methods and the untyped fieldValues and setFieldValue work on
 * the same map, so code that moves whole records needs no knowledge of the single classes. The PMI
 * macros at the end form the vocabulary of RynkPMIClasses.def and must be defined before that
 * include, which produces the classes. RynkPMIMemberList holds member entities outside the map.
 */
#pragma once
#include <map>
#include <vector>

#include "ryntk/RynkAttrib.h"
#include "ryntk/RynkEnvironment.h"
#include "ryntk/RynkGeneralAttributes.h"
#include "ryntk/RynkMaterial.h"
#include "ryntk/RynkValidationValues.h"
#include "ryntk/RynkReference.h"

class RynkHierarchy;
class RynkPMIViewSet;

// Base of the PMI entities a node carries as attributes: an entity id (-1 when none), a name, a CAD
// type and attribute properties (name, value, type), kept in their order.
class RynkPMIEntity : public RynkAttrib
{
    RYNK_ENTITY_CLASS(RynkPMIEntity, RynkAttrib, RynkTypeId::PMIEntity)
public:
    // Answers 1 even when no id was given, so a caller has to compare the id with -1 rather than
    // rely on the result.
    int getId(int& id) const
    {
        id = m_id;
        return 1;
    }
    // Stores the id without looking for duplicates. Two entities of one node with the same class
    // type and id share a NodeEntities key, and links by id then reach the first of them.
    void setId(int id) { m_id = id; }
    // The type is 0 until setCadType is called; the result is 1 in that case too.
    int getCadType(int& type) const
    {
        type = m_cadType;
        return 1;
    }
    void setCadType(int type) { m_cadType = type; }
    // The count is the upper bound for getAttrProperty, which the derived class declares: with 3
    // properties the valid indexes are 0 to 2.
    int numProperties(int& count) const
    {
        count = static_cast<int>(m_properties.size());
        return 1;
    }

protected:
    // The type member has no default value, so whoever builds an entry must fill it along with the
    // two strings.
    struct AttrProperty
    {
        RynkString name, value;
        int type;
    };
    // Protected like the destructor: the base cannot be created on its own, and outside code
    // cannot delete an entity through a pointer to it.
    RynkPMIEntity() = default;
    ~RynkPMIEntity() override;
    // Visible to derived classes because RynkPMIGenericEntity declares the indexed access and the
    // append, while the count is answered here.
    std::vector<AttrProperty> m_properties;

private:
    // Starts at -1 and not 0, which leaves 0 usable as a real id.
    int m_id = -1;
    int m_cadType = 0;
};

// A PMI entity of a kind named by its PMI type (a code and a name such as "Part Transform"). The
// specific PMI kinds derive from it, so that a node's attributes of type 93 are all its PMI entities.
class RynkPMIGenericEntity : public RynkPMIEntity
{
    RYNK_ENTITY_TYPE(RynkPMIGenericEntity, RynkPMIEntity, RynkTypeId::PMIGenericEntity)
public:
    // Public, so an entity without a class of its own can be made directly and described by its
    // PMI type and field values. The destructor stays protected, which rules out local variables
    // of this class and a direct delete from outside.
    RynkPMIGenericEntity() = default;

    // Copies out the code and the name together. Before setPMIType they are 0 and an empty name,
    // still with the result 1.
    int getPMIType(int& type, RynkString& name) const
    {
        type = m_pmiType;
        name = m_pmiTypeName;
        return 1;
    }
    // Code and name are replaced as a pair so that neither is left over from an earlier type.
    // Whether they belong together is up to the caller; no check is made here.
    void setPMIType(int type, const RynkString& name)
    {
        m_pmiType = type;
        m_pmiTypeName = name;
    }
    // 1 for an index below numProperties; the out values are untouched otherwise.
    int getAttrProperty(int index, RynkString& name, RynkString& value, int& type) const;
    int addAttrProperty(const RynkString& name, const RynkString& value, int type);

    // The values of the class table's fields that were set, by field number (the file and text forms
    // go through these; the classes' own accessors are the typed way in).
    struct FieldValue
    {
        // The accessors of a field use one of these four vectors. A single int 7 is stored as ints
        // = {7}, a single real or text likewise as one element, a three-component vector as three
        // reals, and a list or array as all of its elements in order.
        std::vector<int> ints;
        std::vector<double> reals;
        std::vector<RynkString> texts;
        // Sub-objects (texts, outlines, ...), each held by the entity.
        std::vector<RynkHeld<RynkPMIGenericEntity>> children;
    };
    // Iterates in ascending field number, since std::map orders its keys, not in the order in
    // which the fields were set. An entry may be present with all its vectors empty, for example
    // after an array was set with count 0. The reference is to the live map, so later setters show
    // through it.
    const std::map<int, FieldValue>& fieldValues() const { return m_fields; }
    // Replaces the whole entry: vectors left empty in the new value are empty afterwards, whatever
    // the field held before. It does not consult the test switch, and it does not check the shape
    // against the class's accessor. A getter that finds too little answers 0, as a vector getter
    // does for an entry with two reals. The kind of a child object is not tested by any getter, so
    // the caller must supply the class that the field is declared with.
    void setFieldValue(int number, FieldValue value) { m_fields[number] = std::move(value); }

    // Entities held as parts of this one (none for most classes), for the file and text forms.
    virtual int numMembers() const { return 0; }
    // To be overridden together with numMembers and adoptMember. With the default count of 0 no
    // index is valid, so null is the matching answer.
    virtual const RynkPMIGenericEntity* member(int) const { return nullptr; }
    // Takes over the caller's reference of a member of the kind this class holds; 0 (and the caller keeps
    // it) for any other.
    virtual int adoptMember(RynkPMIGenericEntity*) { return 0; }

    // The PMI entities of one node by class type and id (the first of a pair wins).
    using NodeEntities = std::map<std::pair<int, int>, RynkPMIGenericEntity*>;
    // Entities that name others of their node by id (a section its cutting plane symbol, a list its
    // members) find them again here once the whole node is read; others do nothing.
    virtual void linkEntities(const NodeEntities&) {}

protected:
    ~RynkPMIGenericEntity() override;
    // The lookup for getters: null means the field was never set, which differs from an entry
    // whose vectors are empty. Being const, it cannot add an entry as editField does.
    const FieldValue* field(int number) const;
    // The subscript creates an empty entry when the number is new, so merely calling this makes
    // the field count as set. Getters therefore go through field. The reference stays valid while
    // other fields are added, because std::map does not move its elements.
    FieldValue& editField(int number) { return m_fields[number]; }

private:
    // One map serves the whole inheritance chain of an object. A number used by a base class and
    // again by a class derived from it names the same entry, so numbers must differ along the
    // chain unless sharing is meant.
    std::map<int, FieldValue> m_fields;
    int m_pmiType = 0;
    RynkString m_pmiTypeName;
};

// Entities a PMI entity holds as parts of itself (the members of a composite feature control frame,
// the parameter dimensions of a callout dimension), each held with one reference.
class RynkPMIMemberList
{
public:
    // Has to be spelled out: declaring the copy constructor, even as deleted, suppresses the
    // implicit default constructor.
    RynkPMIMemberList() = default;
    // Each stored pointer stands for one reference. A copy would duplicate the pointers without
    // taking further references, and both lists would then claim the same ones. Deleting the copy
    // also makes a class with such a list as a member non-copyable, and no move operations are
    // generated.
    RynkPMIMemberList(const RynkPMIMemberList&) = delete;
    RynkPMIMemberList& operator=(const RynkPMIMemberList&) = delete;
    ~RynkPMIMemberList();
    // Takes over the caller's reference.
    void adopt(RynkPMIGenericEntity* member) { m_members.push_back(member); }
    int count() const { return static_cast<int>(m_members.size()); }
    // Answers null for an index out of range: with 2 members, 0 and 1 are valid while -1 and 2
    // give null. The pointer is lent, since no reference is added for the caller, who must take
    // one to keep the member beyond the life of the list.
    RynkPMIGenericEntity* at(int index) const
    {
        return index < 0 || static_cast<std::size_t>(index) >= m_members.size()
                   ? nullptr
                   : m_members[static_cast<std::size_t>(index)];
    }

private:
    // Raw pointers in the order of adoption, each with the reference handed over in adopt.
    std::vector<RynkPMIGenericEntity*> m_members;
};

// The PMI classes of the table (RynkPMIClasses.def) and their accessors. A field setter answers 1, or 0
// (and sets nothing) when the test switch makes "set<Name>" fail.
#define RYNK_PMI_SET(Name, Store) (RynkEnvironment::callFails("set" #Name) ? 0 : ((Store), 1))
// A single int, kept as the first element of ints. The getter assigns and answers 1 through a
// comma expression; for a field never set it answers 0 and leaves the caller's variable alone. The
// setter's assign(1, value) replaces the content, so setting 4 and then 9 leaves {9}. Its store
// expression is evaluated in the success branch of RYNK_PMI_SET, so a setter made to fail does not
// even create an empty entry through editField.
#define RYNK_PMI_FIELD_Int(No, Name)                                                                         \
    int get##Name(int& value) const                                                                          \
    {                                                                                                        \
        const FieldValue* f = field(No);                                                                     \
        return f && !f->ints.empty() ? (value = f->ints[0], 1) : 0;                                          \
    }                                                                                                        \
    int set##Name(int value) { return RYNK_PMI_SET(Name, editField(No).ints.assign(1, value)); }
// Works like the int field but on reals. A scalar getter accepts any non-empty vector and takes
// its first element, unlike the vector getter, which wants exactly three.
#define RYNK_PMI_FIELD_Real(No, Name)                                                                        \
    int get##Name(double& value) const                                                                       \
    {                                                                                                        \
        const FieldValue* f = field(No);                                                                     \
        return f && !f->reals.empty() ? (value = f->reals[0], 1) : 0;                                        \
    }                                                                                                        \
    int set##Name(double value) { return RYNK_PMI_SET(Name, editField(No).reals.assign(1, value)); }
// The getter copies the text out, so the result outlives later changes to the entity. The setter's
// argument must not be a reference to this field's own stored text, such as one reached through
// fieldValues, because std::vector::assign does not allow a value from inside the vector it
// overwrites.
#define RYNK_PMI_FIELD_Text(No, Name)                                                                        \
    int get##Name(RynkString& value) const                                                                   \
    {                                                                                                        \
        const FieldValue* f = field(No);                                                                     \
        return f && !f->texts.empty() ? (value = f->texts[0], 1) : 0;                                        \
    }                                                                                                        \
    int set##Name(const RynkString& value) { return RYNK_PMI_SET(Name, editField(No).texts.assign(1, value)); }
// Three reals stored under one number. The getter demands a size of exactly 3 before it writes
// anything, so the caller's array is either filled completely or untouched. The [3] in the
// parameters is just a pointer to the compiler, so callers must pass room for, or the address of,
// three doubles.
#define RYNK_PMI_FIELD_Vector(No, Name)                                                                      \
    int get##Name(double value[3]) const                                                                     \
    {                                                                                                        \
        const FieldValue* f = field(No);                                                                     \
        if (!f || f->reals.size() != 3)                                                                      \
            return 0;                                                                                        \
        for (int k = 0; k < 3; ++k)                                                                          \
            value[k] = f->reals[static_cast<std::size_t>(k)];                                                \
        return 1;                                                                                            \
    }                                                                                                        \
    int set##Name(const double value[3])                                                                     \
    {                                                                                                        \
        return RYNK_PMI_SET(Name, editField(No).reals.assign(value, value + 3));                             \
    }
// A list that grows one element at a time. For a field never set, num answers 0 and leaves count
// unchanged, so callers should initialise count or test the result; an entry that exists but is
// empty gives 1 with count 0. With 3 elements, get accepts 0 to 2 and answers 0 for -1 and 3
// without touching value. Unlike the field setters, add does not ask the test switch, and it
// answers 1 whenever it returns.
#define RYNK_PMI_LIST_OF(No, Name, Type, Member)                                                             \
    int num##Name(int& count) const                                                                          \
    {                                                                                                        \
        const FieldValue* f = field(No);                                                                     \
        return f ? (count = static_cast<int>(f->Member.size()), 1) : 0;                                      \
    }                                                                                                        \
    int get##Name(int index, Type& value) const                                                              \
    {                                                                                                        \
        const FieldValue* f = field(No);                                                                     \
        if (!f || index < 0 || static_cast<std::size_t>(index) >= f->Member.size())                          \
            return 0;                                                                                        \
        value = f->Member[static_cast<std::size_t>(index)];                                                  \
        return 1;                                                                                            \
    }                                                                                                        \
    int add##Name(const Type& value)                                                                         \
    {                                                                                                        \
        editField(No).Member.push_back(value);                                                               \
        return 1;                                                                                            \
    }
// Member picks the vector of FieldValue, and Type must match its element type. A list and an array
// of the same kind thus have the same stored form and differ in the accessors offered.
#define RYNK_PMI_LIST_Int(No, Name) RYNK_PMI_LIST_OF(No, Name, int, ints)
#define RYNK_PMI_LIST_Real(No, Name) RYNK_PMI_LIST_OF(No, Name, double, reals)
#define RYNK_PMI_LIST_Text(No, Name) RYNK_PMI_LIST_OF(No, Name, RynkString, texts)
// Arrays answer the entity's own storage: valid until the entity changes or goes.
#define RYNK_PMI_ARRAY_OF(No, Name, Type, Member)                                                            \
    int get##Name(int& count, const Type*& values) const                                                     \
    {                                                                                                        \
        const FieldValue* f = field(No);                                                                     \
        if (!f)                                                                                              \
            return 0;                                                                                        \
        count = static_cast<int>(f->Member.size());                                                          \
        values = f->Member.data();                                                                           \
        return 1;                                                                                            \
    }                                                                                                        \
    void set##Name(int count, const Type* values)                                                            \
    {                                                                                                        \
        editField(No).Member.assign(values, values + (values && count > 0 ? count : 0));                     \
    }
// Sub-objects: the entity holds them; getters answer the held object (valid while the entity holds it).
#define RYNK_PMI_CHILD_OF(No, Name, T)                                                                       \
    int get##Name(T*& value) const                                                                           \
    {                                                                                                        \
        const FieldValue* f = field(No);                                                                     \
        return f && !f->children.empty() ? (value = static_cast<T*>(f->children[0].get()), 1) : 0;           \
    }                                                                                                        \
    /* A new, empty sub-object in place of the one held before. */                                          \
    T* add##Name()                                                                                           \
    {                                                                                                        \
        T* made = new T;                                                                                     \
        editField(No).children.assign(1, RynkHeld<RynkPMIGenericEntity>(made));                              \
        return made;                                                                                         \
    }
// A list of sub-objects of class T. The add method puts the new object under the entity's hold
// first and then returns it, so the caller fills it in place and must not release it on the
// entity's behalf. T has to derive from RynkPMIGenericEntity, and its definition must come before
// the end of the class using this macro, since both new and static_cast need the complete type.
// The cast is not checked at run time and relies on the field holding objects of T.
#define RYNK_PMI_CHILDREN_OF(No, Name, T)                                                                    \
    int num##Name(int& count) const                                                                          \
    {                                                                                                        \
        const FieldValue* f = field(No);                                                                     \
        return f ? (count = static_cast<int>(f->children.size()), 1) : 0;                                    \
    }                                                                                                        \
    int get##Name(int index, T*& value) const                                                                \
    {                                                                                                        \
        const FieldValue* f = field(No);                                                                     \
        if (!f || index < 0 || static_cast<std::size_t>(index) >= f->children.size())                        \
            return 0;                                                                                        \
        value = static_cast<T*>(f->children[static_cast<std::size_t>(index)].get());                         \
        return 1;                                                                                            \
    }                                                                                                        \
    /* A new, empty sub-object at the end of the list. */                                                   \
    T* add##Name()                                                                                           \
    {                                                                                                        \
        T* made = new T;                                                                                     \
        editField(No).children.emplace_back(made);                                                           \
        return made;                                                                                         \
    }
// Setting null values, or a count of 0 or less, empties the array but keeps the entry: the getter
// then answers 1 with count 0, while a field never set answers 0. The pointer from the getter must
// not be passed back to the setter of the same field, because std::vector::assign does not accept
// a range of its own elements. Copy the values first.
#define RYNK_PMI_ARRAY_Int(No, Name) RYNK_PMI_ARRAY_OF(No, Name, int, ints)
// The values pointer leads into the vector of reals, so any call that replaces or extends this
// field can leave it dangling.
#define RYNK_PMI_ARRAY_Real(No, Name) RYNK_PMI_ARRAY_OF(No, Name, double, reals)

#include "ryntk/RynkPMIMethods.h"

// Opens a class and leaves its brace open; the accessor macros that follow become its members and
// END_PMI_CLASS closes it. The last public label is needed because the destructor has switched the
// access to protected, and the accessors would otherwise be hidden. The destructor is declared
// without a body, so every class produced this way needs a definition of it in a source file.
#define PMI_CLASS(C, Base, Id, Text)                                                                         \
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
// Has the same layout as PMI_CLASS but registers the class with RYNK_ENTITY_CLASS, the macro
// RynkPMIEntity uses, and takes no text. The constructor is still public, so the class is not
// abstract on account of this macro.
#define PMI_KIND(C, Base, Id)                                                                                \
    class C : public Base                                                                                    \
    {                                                                                                        \
        RYNK_ENTITY_CLASS(C, Base, Id)                                                                       \
    public:                                                                                                  \
        C() = default;                                                                                       \
                                                                                                             \
    protected:                                                                                               \
        ~C() override;                                                                                       \
                                                                                                             \
    public:
// The same, for classes with further bases: RYNK_PMI_MIXINS_<C> (RynkPMIMethods.h) lists them.
#define PMI_CLASS_MIXED(C, Base, Id, Text)                                                              \
    class C : public Base RYNK_PMI_MIXINS_##C                                                      \
    {                                                                                                        \
        RYNK_ENTITY_TYPE(C, Base, Id)                                                                        \
    public:                                                                                                  \
        C() = default;                                                                                       \
                                                                                                             \
    protected:                                                                                               \
        ~C() override;                                                                                       \
                                                                                                             \
    public:
// The mixin macro stands directly after the first base, so its expansion has to begin with a
// comma, as in ", public X", or be empty. With several bases a T* and the RynkPMIGenericEntity
// pointer to the same object may differ in address, which is why the child getters use static_cast
// and not a reinterpretation.
#define PMI_KIND_MIXED(C, Base, Id)                                                                     \
    class C : public Base RYNK_PMI_MIXINS_##C                                                      \
    {                                                                                                        \
        RYNK_ENTITY_CLASS(C, Base, Id)                                                                       \
    public:                                                                                                  \
        C() = default;                                                                                       \
                                                                                                             \
    protected:                                                                                               \
        ~C() override;                                                                                       \
                                                                                                             \
    public:
// Supplies the closing brace and the semicolon for the class opened by the macros above.
#define END_PMI_CLASS(C) };
// Kind is pasted into the macro name, so it must be one of the suffixes defined above: Int, Real,
// Text or Vector. For example, PMI_FIELD(C, 3, Width, Real) declares getWidth(double&) and
// setWidth(double) on the reals of field 3.
#define PMI_FIELD(C, No, Name, Kind) RYNK_PMI_FIELD_##Kind(No, Name)
// Accepts Int, Real and Text. There is no method to replace or shorten such a list; setFieldValue
// can do it for the whole field.
#define PMI_LIST(C, No, Name, Kind) RYNK_PMI_LIST_##Kind(No, Name)
// Accepts Int and Real. The setter replaces the complete content, in contrast to the appending add
// of PMI_LIST.
#define PMI_ARRAY(C, No, Name, Kind) RYNK_PMI_ARRAY_##Kind(No, Name)
// T is a class name passed on as it is, not a suffix to paste. Each call of the generated add
// method replaces the child, so a pointer obtained earlier is no longer kept alive by this entity.
#define PMI_CHILD(C, No, Name, T) RYNK_PMI_CHILD_OF(No, Name, T)
// Same arguments as PMI_CHILD, but add appends, and children added before stay held.
#define PMI_CHILDREN(C, No, Name, T) RYNK_PMI_CHILDREN_OF(No, Name, T)
// Pastes the class name into the name of another macro, whose expansion lands inside the class
// body. RYNK_PMI_METHODS_<C> must therefore be defined before RynkPMIClasses.def is included, for
// every class that names it.
#define PMI_METHODS(C) RYNK_PMI_METHODS_##C
#include "ryntk/RynkPMIClasses.def"
