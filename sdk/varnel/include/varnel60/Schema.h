/*
 * Turns one table of rows, Schema.def, into the declarations of the object model by including it
 * four times. Before each pass the row macros that matter are defined; SchemaRows.h makes the
 * others expand to nothing, and they are undefined again afterwards, so nothing carries over to
 * the next pass. The passes build on each other: class ids, then enumerations, then forward
 * declarations, then the classes whose members use all of these. A row kind that a pass does not
 * define, such as CONTENT in the last one, adds no declaration there.
 */
#pragma once
// The schema classes and enumerations, all declared by the rows of Schema.def.
#include "varnel/Object.h"
#include "varnel60/Methods.h"


// Class ids, for Object::Is and Object::IsSubClass.
enum varnelClassId : int
{
    // Object is the root and has its id here, so a CLASS row for it would declare the enumerator
    // twice. The rows count on from it: the first class row gets 1, the second 2. Inserting or
    // moving a row therefore renumbers the classes after it, and everything that uses the ids has
    // to be compiled against the same table.
    varnelClassObject = 0,
// Only the name counts here: CLASS(Bound, B) becomes "varnelClassBound,", whatever B is.
#define CLASS(N, B) varnelClass##N,
// A macro cannot be overloaded by its number of arguments, hence a row kind for each number of
// bases. A class with two bases still takes one id.
#define CLASS2(N, B1, B2) varnelClass##N,
// All three kinds have to be defined in this pass: a kind left out would expand to nothing, and
// the ids of later classes would move down. The comma after the last row is what separates it from
// varnelClassPart, which repeats an existing id, so a switch cannot have a case for both names.
#define CLASS3(N, B1, B2, B3) varnelClass##N,
#include "varnel60/Schema.def"
    // The part of an instance graph is a product revision view.
    varnelClassPart = varnelClassProductRevisionView
};

namespace varnel60
{
using varnel_api::Object;

// Enumerations: a class per enumeration and a constant per value (prefix + name; prefix + Unset).
#define ENUM(E)                                                                                            \
    extern const varnel_api::EnumInfo E##_info;                                                            \
    class E : public varnel_api::EnumBase                                                                  \
    {                                                                                                      \
    public:                                                                                                \
        constexpr E() : EnumBase(&E##_info, -1) {}                                                         \
        constexpr explicit E(int value) : EnumBase(&E##_info, value) {}                                    \
        explicit E(const varnel_api::String& text) : EnumBase(&E##_info, -1) { Set(text); }                \
    };                                                                                                     \
    extern const E E##Unset;
// The prefix is pasted on without a separator: VALUE(eUnitPrefixType, X) declares
// eUnitPrefixTypeX. These are objects of a class, declared without their value, so they cannot
// serve as case labels; compare with == or if. N must not be Unset, a name ENUM has already used.
#define VALUE(E, N) extern const E E##N;
// T plays no part in the declaration, but the row still needs its macro here, or the constant
// would not exist for callers.
#define TEXT_VALUE(E, N, T) extern const E E##N;
#include "varnel60/Schema.def"

// Every class is named before the first is defined, so a CHILD or LIST row can return a pointer to
// a class whose row comes later. This does not help with bases: a base has to be complete, so its
// rows must stand above those of the classes derived from it.
#define CLASS(N, B) class N;
// The bases are dropped, since a forward declaration cannot name them.
#define CLASS2(N, B1, B2) class N;
// Without this form, a class with three bases could not be used as a child type above its own
// rows.
#define CLASS3(N, B1, B2, B3) class N;
#include "varnel60/Schema.def"

// Classes. Objects come from the host allocator and are made with their owner, who owns them.
// Every base is virtual: cast down from Object with N::Cast (or dynamic_cast).
#define VARNEL_CLASS_HEAD(N)                                                                               \
public:                                                                                                    \
    explicit N(varnel_api::Object* owner = nullptr);                                                       \
    ~N() override;                                                                                         \
    static const varnel_api::ClassInfo s_class;                                                            \
    static N* Cast(varnel_api::Object* object);                                                            \
    static const N* Cast(const varnel_api::Object* object);
// Leaves the class body open: the rows up to END_CLASS become its members, all public because the
// head ends in a public section. The head is expanded only when a row is, so VARNEL_CLASS_HEAD
// must stay defined until after the include. Cast exists because static_cast cannot go down from a
// virtual base.
#define CLASS(N, B)                                                                                        \
    class N : public virtual B                                                                             \
    {                                                                                                      \
        VARNEL_CLASS_HEAD(N)
// Where both bases lead back to Object, virtual inheritance leaves one Object in the instance,
// with one owner and one set of fields, and the conversion to Object* stays unambiguous.
#define CLASS2(N, B1, B2)                                                                                  \
    class N : public virtual B1, public virtual B2                                                         \
    {                                                                                                      \
        VARNEL_CLASS_HEAD(N)
// The keyword is needed on each base: a single plain one could bring in a second copy of a shared
// base and make conversions to it ambiguous.
#define CLASS3(N, B1, B2, B3)                                                                              \
    class N : public virtual B1, public virtual B2, public virtual B3                                      \
    {                                                                                                      \
        VARNEL_CLASS_HEAD(N)
// Closes what the CLASS row opened. If the row is left out, the next class is declared nested
// inside this one.
#define END_CLASS(C)                                                                                       \
    }                                                                                                      \
    ;
// K picks the C++ type through FieldType, so getter, out-parameter and setter cannot disagree.
// DEFAULT_FIELD rows end up here too, as this pass does not define them: they declare the same
// members, and the default V does not show in the header. A value from the plain getter does not
// tell whether the field is set; HasN does.
#define FIELD(C, N, K)                                                                                     \
    bool Has##N() const;                                                                                   \
    varnel_api::FieldType<varnel_api::FieldKind::K>::type Get##N() const;                                  \
    varnel_api::Result Get##N(varnel_api::FieldType<varnel_api::FieldKind::K>::type& value) const;         \
    varnel_api::Result Set##N(const varnel_api::FieldType<varnel_api::FieldKind::K>::type& value);         \
    varnel_api::Result Unset##N();                                                                         \
    static const varnel_api::FieldInfo f_##N;
// Separate from FIELD because the type is the enumeration's own class. Its constructor from text
// is explicit, so a String does not turn into an E by itself; the text overload takes it and can
// report a failure through its Result.
#define ENUM_FIELD(C, N, E)                                                                                \
    bool Has##N() const;                                                                                   \
    E Get##N() const;                                                                                      \
    varnel_api::Result Get##N(E& value) const;                                                             \
    varnel_api::Result Set##N(const E& value);                                                             \
    varnel_api::Result Set##N(const varnel_api::String& text);                                             \
    varnel_api::Result Unset##N();                                                                         \
    static const varnel_api::FieldInfo f_##N;
// The pointers handed out carry no ownership, and one kept from GetN dangles after DeleteN or
// SetN(nullptr). The host's operator new answers null instead of throwing, so test what AddN
// returns before using it.
#define CHILD(C, N, T)                                                                                     \
    bool Has##N() const;                                                                                   \
    T* Get##N() const;                                                                                     \
    /* Makes the child, in place of the one there was. */                                                  \
    T* Add##N();                                                                                           \
    /* Takes the object over (null deletes the child). */                                                  \
    varnel_api::Result Set##N(T* child);                                                                   \
    varnel_api::Result Delete##N();                                                                        \
    static const varnel_api::FieldInfo f_##N;
// N is the singular and P the plural: with Part and Parts the row gives AddPart, GetPart(i),
// NumberOfParts and DeleteParts. DeleteN takes an index or a pointer, so a literal 0 is ambiguous
// and does not compile; pass a std::size_t. The array from GetP holds plain pointers, which do not
// keep the children alive.
#define LIST(C, N, P, T)                                                                                   \
    T* Add##N();                                                                                           \
    /* Takes the object over, from the owner it had, at the end of the list. */                            \
    varnel_api::Result Add##N(T* child);                                                                   \
    std::size_t NumberOf##P() const;                                                                       \
    bool Has##P() const;                                                                                   \
    T* Get##N(std::size_t i) const;                                                                        \
    varnel_api::Array<T*> Get##P() const;                                                                  \
    varnel_api::Result Delete##N(std::size_t i);                                                           \
    varnel_api::Result Delete##N(T* child);                                                                \
    void Delete##P();                                                                                      \
    static const varnel_api::FieldInfo f_##N;
// T appears in none of the declarations: the compiler accepts any Object as target, and a resolved
// one comes back as Object*, to be narrowed with Cast. Since a null handle can also mean a target
// that does not resolve, ask HasN whether a reference is there.
#define REF(C, N, T)                                                                                       \
    bool Has##N() const;                                                                                   \
    /* The target as an object handle; a null handle when it does not resolve. */                         \
    varnel_api::Handle Get##N() const;                                                                     \
    varnel_api::Result Get##N(varnel_api::String& text) const;                                             \
    varnel_api::Result Set##N(const varnel_api::Handle& target);                                           \
    varnel_api::Result Set##N(const varnel_api::String& text);                                             \
    varnel_api::Result Set##N(varnel_api::Object* target);                                                 \
    varnel_api::Object* Resolve##N() const;                                                                \
    varnel_api::Object* Resolve##N(const varnel_api::Configuration* configuration) const;                  \
    varnel_api::Result Resolve##N(varnel_api::Handle& target) const;                                       \
    varnel_api::Result Unset##N();                                                                         \
    static const varnel_api::FieldInfo f_##N;
// AddN with an object pointer looks like the one of LIST but records a reference, while the LIST
// form takes the object over. There is no GetP: walk the indexes below NumberOfP, or take the
// targets from ResolveP.
#define REFS(C, N, P, T)                                                                                   \
    varnel_api::Result Add##N(const varnel_api::Handle& target);                                           \
    varnel_api::Result Add##N(const varnel_api::String& text);                                             \
    varnel_api::Result Add##N(varnel_api::Object* target);                                                 \
    std::size_t NumberOf##P() const;                                                                       \
    bool Has##P() const;                                                                                   \
    varnel_api::Handle Get##N(std::size_t i) const;                                                        \
    varnel_api::Result Get##N(std::size_t i, varnel_api::Handle& target) const;                            \
    varnel_api::Result Get##N(std::size_t i, varnel_api::String& text) const;                              \
    varnel_api::Object* Resolve##N(std::size_t i) const;                                                   \
    varnel_api::Object* Resolve##N(std::size_t i, const varnel_api::Configuration* configuration) const;   \
    varnel_api::Array<varnel_api::Object*> Resolve##P() const;                                             \
    varnel_api::Result Delete##N(std::size_t i);                                                           \
    varnel_api::Result Unset##P();                                                                         \
    static const varnel_api::FieldInfo f_##N;
// The pasted name is expanded again: METHODS(Bound) becomes VARNEL_METHODS_Bound and so declares
// SetValues. A row whose list is not in Methods.h leaves a bare identifier in the class and does
// not compile; a list without a row is silently unused.
#define METHODS(C) VARNEL_METHODS_##C
// No HasP and no removal of a single handle: test NumberOfP against 0, and to drop one, unset the
// list and add the rest again. In XML a handle survives only if the host gives it a name.
#define HANDLES(C, N, P)                                                                                   \
    varnel_api::Result Add##N(const varnel_api::Handle& handle);                                           \
    std::size_t NumberOf##P() const;                                                                       \
    varnel_api::Handle Get##N(std::size_t i) const;                                                        \
    varnel_api::Array<varnel_api::Handle> Get##P() const;                                                  \
    varnel_api::Result Unset##P();                                                                         \
    static const varnel_api::FieldInfo f_##N;
#include "varnel60/Schema.def"

#undef VARNEL_CLASS_HEAD

} // namespace varnel60
