// The schema's classes, enumerations and registry, made from the rows of Schema.def.
#include "varnel60/Schema.h"

#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using varnel_api::Array;
using varnel_api::FieldInfo;
using varnel_api::FieldKind;
using varnel_api::String;

namespace
{
// Each class record holds its instance of this, so an object can be made from the record alone;
// returning Object* gives them all one function type.
template <typename T> varnel_api::Object* Make() { return new T(nullptr); }
} // namespace

namespace varnel60
{

// Enumerations: ordinals, names, texts, then the information and the constants.
#define ENUM(E)                                                                                            \
    namespace                                                                                              \
    {                                                                                                      \
    enum E##_ordinal                                                                                       \
    {
// A value's ordinal is its position among the rows, and both kinds of row count: three rows give
// 0, 1 and 2, and the closing E##_count becomes 3.
#define VALUE(E, N) E##_ordinal_##N,
#define TEXT_VALUE(E, N, T) E##_ordinal_##N,
#define END_ENUM(E)                                                                                        \
    E##_count                                                                                              \
    }                                                                                                      \
    ;                                                                                                      \
    }
#include "varnel60/Schema.def"

// The same rows are read again in the same order, so the name at index i belongs to ordinal i.
#define ENUM(E)                                                                                            \
    namespace                                                                                              \
    {                                                                                                      \
    const char* const E##_names[] = {
#define VALUE(E, N) #N,
#define TEXT_VALUE(E, N, T) #N,
#define END_ENUM(E)                                                                                        \
    }                                                                                                      \
    ;                                                                                                      \
    }
#include "varnel60/Schema.def"

#define ENUM(E)                                                                                            \
    namespace                                                                                              \
    {                                                                                                      \
    const char* const E##_texts[] = {
// A value without a text of its own still takes a place, or the later texts would slip to the
// wrong ordinals.
#define VALUE(E, N) nullptr,
#define TEXT_VALUE(E, N, T) T,
#define END_ENUM(E)                                                                                        \
    }                                                                                                      \
    ;                                                                                                      \
    }
#include "varnel60/Schema.def"

// The record ties both arrays to their length. Unset is -1, which no row's ordinal can equal, as
// they start at 0.
#define ENUM(E)                                                                                            \
    const varnel_api::EnumInfo E##_info = {#E, E##_names, E##_texts, E##_count};                           \
    const E E##Unset{-1};
#define VALUE(E, N) const E E##N{E##_ordinal_##N};
#define TEXT_VALUE(E, N, T) const E E##N{E##_ordinal_##N};
#include "varnel60/Schema.def"

// Class and field information.
#define CLASS(N, B) const varnel_api::ClassInfo N::s_class = {#N, varnelClass##N, {&B::s_class, nullptr}, &Make<N>};
// The null pointer ends the base list: Complete and ComputeDistance walk until they meet it. The
// order of the bases also decides the order in which their fields are gathered.
#define CLASS2(N, B1, B2)                                                                                  \
    const varnel_api::ClassInfo N::s_class = {#N, varnelClass##N, {&B1::s_class, &B2::s_class, nullptr}, &Make<N>};
#define CLASS3(N, B1, B2, B3)                                                                              \
    const varnel_api::ClassInfo N::s_class = {                                                             \
        #N, varnelClass##N, {&B1::s_class, &B2::s_class, &B3::s_class, nullptr}, &Make<N>};
// The last two members are the enumeration's record and the element class, null where the kind has
// none, so check the kind before following either.
#define FIELD(C, N, K) const FieldInfo C::f_##N = {#N, nullptr, FieldKind::K, &C::s_class, nullptr, nullptr};
#define ENUM_FIELD(C, N, E)                                                                                \
    const FieldInfo C::f_##N = {#N, nullptr, FieldKind::Enum, &C::s_class, &E##_info, nullptr};
#define CHILD(C, N, T) const FieldInfo C::f_##N = {#N, nullptr, FieldKind::Child, &C::s_class, nullptr, &T::s_class};
#define LIST(C, N, P, T) const FieldInfo C::f_##N = {#N, #P, FieldKind::List, &C::s_class, nullptr, &T::s_class};
#define REF(C, N, T) const FieldInfo C::f_##N = {#N, nullptr, FieldKind::Ref, &C::s_class, nullptr, &T::s_class};
#define REFS(C, N, P, T) const FieldInfo C::f_##N = {#N, #P, FieldKind::Refs, &C::s_class, nullptr, &T::s_class};
#define HANDLES(C, N, P) const FieldInfo C::f_##N = {#N, #P, FieldKind::Handles, &C::s_class, nullptr, nullptr};
#include "varnel60/Schema.def"


} // namespace varnel60

// The registry, built on first use.
namespace
{
// What the registry holds for one class. `own` has the fields of its own rows; `all` and the two
// maps also cover the bases and are filled by Complete once every class is known.
struct ClassEntry
{
    const varnel_api::ClassInfo* info;
    Array<const FieldInfo*> own;
    Array<const FieldInfo*> all;
    std::map<std::u16string, const FieldInfo*> byXmlName;
    // The same by the UTF-8 text, as a parser hands names over; the keys are the registry's own texts, so
    // that a look-up makes no text of its own.
    std::unordered_map<std::string_view, const FieldInfo*> byUtf8Name;
    // Stays None unless the class has a CONTENT row.
    FieldKind content = FieldKind::None;
};

// Derives a field's XML name from its kind and its name in the schema. For references the ending
// is normalised first: "PartURI" and "PartRefURI" both become "PartRef" for a Ref, or "PartRefs"
// for a Refs, before TextOfName gives the final text.
String XmlNameOf(const FieldInfo& f)
{
    // These fields share one XML name, so Complete leaves at most one of them in a class's `all`:
    // a later one replaces an earlier one.
    if (f.kind == FieldKind::Handles)
        return String("location");
    std::string stem = f.name;
    auto strip = [&stem](const char* suffix) {
        std::size_t n = std::strlen(suffix);
        // The name must be longer than the suffix, so the stem never becomes empty: a Ref named
        // "URI" gives "URIRef".
        if (stem.size() > n && stem.compare(stem.size() - n, n, suffix) == 0)
        {
            stem.resize(stem.size() - n);
            return true;
        }
        return false;
    };
    if (f.kind == FieldKind::Ref || f.kind == FieldKind::Refs)
    {
        if (strip("URI"))
            strip("Ref");
        else
            strip("Ref");
        stem += f.kind == FieldKind::Refs ? "Refs" : "Ref";
    }
    return varnel_api::EnumBase::TextOfName(stem.c_str());
}

// All the schema's tables, filled by the constructor in two passes: the rows add classes and their
// own fields, then Complete works out what each class inherits. The look-ups of Schema read the
// result through TheRegistry.
struct Registry
{
    // At their ids: the classes are added in the order of their ids, from 0.
    std::vector<ClassEntry> classes;
    std::map<std::u16string, std::size_t> byName;
    // The keys view the records' own names, which are literals made by the macros and so outlive
    // the map.
    std::unordered_map<std::string_view, std::size_t> byUtf8Name;
    std::unordered_map<const FieldInfo*, String> xmlNames;
    // Node-based: the texts stay where they are as the map grows.
    std::unordered_map<const FieldInfo*, std::string> xmlNamesUtf8;

    ClassEntry& Entry(const varnel_api::ClassInfo& c)
    {
        // A negative id becomes a huge index and fails the range test. Comparing addresses also
        // refuses a foreign record that happens to carry a valid id.
        const auto at = static_cast<std::size_t>(c.id);
        if (at >= classes.size() || classes[at].info != &c)
            throw std::out_of_range("a class the schema does not hold");
        return classes[at];
    }

    void AddClass(const varnel_api::ClassInfo& c)
    {
        // Entry and FindClass(int) use the id as an index, so a gap, a repeat or a changed order
        // must stop the build here.
        if (c.id < 0 || static_cast<std::size_t>(c.id) != classes.size())
            throw std::logic_error("the schema's classes are not in the order of their ids");
        byName[String(c.name).Str()] = classes.size();
        byUtf8Name[c.name] = classes.size();
        // Growth may move the entries, so a reference from Entry must not be kept across this
        // call.
        classes.push_back(ClassEntry{&c, {}, {}, {}, {}, FieldKind::None});
    }

    void AddField(const FieldInfo& f)
    {
        // Entry throws if the owner has not been added, so a class's row must come before its
        // fields' rows.
        Entry(*f.owner).own.Append(&f);
        xmlNames[&f] = XmlNameOf(f);
        xmlNamesUtf8[&f] = xmlNames[&f].ToUTF8();
    }

    // Gathers into `e` the fields of `c`, bases first. `seen` makes a base reached by two paths
    // count once: for D with bases B and C that both derive from A, the fields come in the order
    // A, B, C, D.
    void Complete(ClassEntry& e, std::vector<const varnel_api::ClassInfo*>& seen, const varnel_api::ClassInfo& c)
    {
        for (const varnel_api::ClassInfo* s : seen)
            if (s == &c)
                return;
        seen.push_back(&c);
        for (const varnel_api::ClassInfo* const* b = c.bases; *b; ++b)
            Complete(e, seen, **b);
        if (&c == &varnel_api::Object::s_class)
            return;
        for (const FieldInfo* f : Entry(c).own)
        {
            // A class's own field takes the place of a base's field of the same attribute name.
            auto [it, added] = e.byXmlName.emplace(xmlNames[f].Str(), f);
            // The newer field takes the older one's position in `all`: base fields a and b, with
            // an own field also named b, give a and then the own b.
            if (!added)
            {
                for (std::size_t i = 0; i < e.all.Count(); ++i)
                    if (e.all[i] == it->second)
                        e.all[i] = f;
                // Changed only after the loop, which finds the old field through it->second.
                it->second = f;
                e.byUtf8Name[xmlNamesUtf8.at(f)] = f;
                continue;
            }
            e.all.Append(f);
            e.byUtf8Name.emplace(xmlNamesUtf8.at(f), f);
        }
    }

    Registry()
    {
        // Object has no row; it goes in first because AddClass then expects id 0.
        AddClass(varnel_api::Object::s_class);
        using namespace varnel60;
// The rows now become statements, run in the order of the file.
#define CLASS(N, B) AddClass(N::s_class);
#define CLASS2(N, B1, B2) AddClass(N::s_class);
#define CLASS3(N, B1, B2, B3) AddClass(N::s_class);
#define FIELD(C, N, K) AddField(C::f_##N);
#define ENUM_FIELD(C, N, E) AddField(C::f_##N);
#define CHILD(C, N, T) AddField(C::f_##N);
#define LIST(C, N, P, T) AddField(C::f_##N);
#define REF(C, N, T) AddField(C::f_##N);
#define REFS(C, N, P, T) AddField(C::f_##N);
#define HANDLES(C, N, P) AddField(C::f_##N);
#define CONTENT(C, K) Entry(C::s_class).content = FieldKind::K;
#include "varnel60/Schema.def"
        // Complete reads the bases' `own` fields, so it has to wait until all rows are in. By now
        // `classes` no longer grows, and references to its entries hold.
        for (ClassEntry& e : classes)
        {
            std::vector<const varnel_api::ClassInfo*> seen;
            Complete(e, seen, *e.info);
        }
    }
};

Registry& TheRegistry()
{
    // C++ runs this initialisation once even if several threads arrive together; should the
    // constructor throw, the next call tries again.
    static Registry registry;
    return registry;
}
} // namespace

namespace varnel_api
{

const ClassInfo* Schema::FindClass(const String& name)
{
    Registry& r = TheRegistry();
    auto it = r.byName.find(name.Str());
    return it == r.byName.end() ? nullptr : r.classes[it->second].info;
}

const ClassInfo* Schema::FindClass(const char* name)
{
    Registry& r = TheRegistry();
    // A null name counts as unknown; it must not reach find, which would build a string_view from
    // it.
    auto it = name ? r.byUtf8Name.find(name) : r.byUtf8Name.end();
    return it == r.byUtf8Name.end() ? nullptr : r.classes[it->second].info;
}

const ClassInfo* Schema::FindClass(int id)
{
    Registry& r = TheRegistry();
    // The order of the tests matters: a negative id has to be caught before the cast.
    return id < 0 || static_cast<std::size_t>(id) >= r.classes.size() ? nullptr : r.classes[id].info;
}

// In field order, inherited ones first. A record that is not the registry's own throws
// out_of_range; the array returned lives as long as the registry.
const Array<const FieldInfo*>& Schema::Fields(const ClassInfo& cls) { return TheRegistry().Entry(cls).all; }

const String& Schema::XmlName(const FieldInfo& field) { return TheRegistry().xmlNames.at(&field); }
const std::string& Schema::XmlNameUTF8(const FieldInfo& field) { return TheRegistry().xmlNamesUtf8.at(&field); }

// Inherited fields are found too, since Complete put them in the map. An unknown name gives null,
// but an unknown class throws.
const FieldInfo* Schema::FindField(const ClassInfo& cls, const String& xmlName)
{
    const ClassEntry& e = TheRegistry().Entry(cls);
    auto it = e.byXmlName.find(xmlName.Str());
    return it == e.byXmlName.end() ? nullptr : it->second;
}

const FieldInfo* Schema::FindField(const ClassInfo& cls, const char* xmlName)
{
    const ClassEntry& e = TheRegistry().Entry(cls);
    auto it = xmlName ? e.byUtf8Name.find(xmlName) : e.byUtf8Name.end();
    return it == e.byUtf8Name.end() ? nullptr : it->second;
}

// Only the class's own CONTENT row counts: Complete does not pass a base's content kind down.
FieldKind Schema::ContentKind(const ClassInfo& cls) { return TheRegistry().Entry(cls).content; }

namespace
{
// Answers of a question about two classes, kept per thread: the classes never change, and every object
// added or written asks again.
template <typename Answer> struct PairCache
{
    struct Hash
    {
        std::size_t operator()(const std::pair<const ClassInfo*, const ClassInfo*>& k) const
        {
            // The factor makes the order of the pair matter, as the distance from A to B is not
            // that from B to A.
            return std::hash<const void*>()(k.first) * 31 + std::hash<const void*>()(k.second);
        }
    };
    using Key = std::pair<const ClassInfo*, const ClassInfo*>;
    std::unordered_map<Key, Answer, Hash> answers;
    // The last answers, one per slot of a few: a document asks about the same few pairs in turn.
    struct Recent
    {
        Key key{nullptr, nullptr};
        Answer answer{};
    };
    Recent recent[8];

    // Looks in the pair's slot, then in the map, and only then calls `compute`. Negative answers,
    // such as -1 or null, are kept as well, so they too are worked out once per thread.
    template <typename Compute> Answer Get(const ClassInfo& a, const ClassInfo& b, Compute compute)
    {
        const Key key(&a, &b);
        const std::size_t hash = Hash()(key);
        // The lowest bits of aligned addresses hardly vary, so higher ones choose the slot: a hash
        // of 0x1808 gives 0x301 ^ 0x3 = 0x302, slot 2.
        Recent& slot = recent[((hash >> 3) ^ (hash >> 11)) % (sizeof recent / sizeof recent[0])];
        // An unused slot holds two null pointers, which cannot equal a key made from references.
        if (slot.key == key)
            return slot.answer;
        auto it = answers.find(key);
        if (it == answers.end())
            it = answers.emplace(key, compute()).first;
        slot = Recent{key, it->second};
        return it->second;
    }
};

// The number of steps up the shortest path to `base`, or -1 if there is none. If D has bases A and
// X, and A derives from X, the path through A takes 2 and the direct one 1, so the answer is 1.
int ComputeDistance(const ClassInfo& cls, const ClassInfo& base)
{
    if (&cls == &base)
        return 0;
    int best = -1;
    for (const ClassInfo* const* b = cls.bases; *b; ++b)
    {
        int d = ComputeDistance(**b, base);
        if (d >= 0 && (best < 0 || d + 1 < best))
            best = d + 1;
    }
    return best;
}
} // namespace

int Schema::Distance(const ClassInfo& cls, const ClassInfo& base)
{
    if (&cls == &base)
        return 0;
    // One cache per thread needs no lock.
    thread_local PairCache<int> cache;
    return cache.Get(cls, base, [&] { return ComputeDistance(cls, base); });
}

// Chooses the field of `parent` whose element class is nearest above `child`, or null if none
// accepts it. An exact match has distance 0 and beats a field for a base class.
const FieldInfo* Schema::DefaultField(const ClassInfo& parent, const ClassInfo& child)
{
    thread_local PairCache<const FieldInfo*> cache;
    return cache.Get(parent, child,
                     [&]
                     {
                         const FieldInfo* best = nullptr;
                         int bestDistance = -1;
                         for (const FieldInfo* f : Fields(parent))
                         {
                             // Tested before `element` is followed, as that is null for plain,
                             // enumeration and handle fields.
                             if (f->kind != FieldKind::Child && f->kind != FieldKind::List)
                                 continue;
                             int d = Distance(child, *f->element);
                             // Strictly nearer only, so on a tie the earlier field in Fields order
                             // stays.
                             if (d >= 0 && (bestDistance < 0 || d < bestDistance))
                             {
                                 best = f;
                                 bestDistance = d;
                             }
                         }
                         return best;
                     });
}

// Object is counted too, at index 0; ClassAt throws for an index past the end.
std::size_t Schema::NumberOfClasses() { return TheRegistry().classes.size(); }
const ClassInfo& Schema::ClassAt(std::size_t i) { return *TheRegistry().classes.at(i).info; }

// Null when the root is not a Document, as for a tree not yet placed in one.
varnel60::Document* Object::GetDocument() { return dynamic_cast<varnel60::Document*>(GetRoot()); }

} // namespace varnel_api
