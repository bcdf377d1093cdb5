#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "varnel/Allocator.h"
#include "varnel/Configuration.h"
#include "varnel/Containers.h"
#include "varnel/Enum.h"
#include "varnel/Geometry.h"
#include "varnel/Handle.h"
#include "varnel/ObjectId.h"
#include "varnel/Result.h"
#include "varnel/String.h"
#include "varnel/TextValue.h"

namespace varnel60
{
class Document;
}

namespace varnel_api
{

class Object;

// What a schema field holds; also the kind of an element's content.
enum class FieldKind
{
    None,
    Text,
    Int,
    Real,
    Bool,
    Vec,
    Reals,
    Ints,
    Enum,
    Child,  // one owned child object
    List,   // owned child objects in order
    Ref,    // one reference
    Refs,   // references in order
    Handles // run-time handles, never written to XML
};

struct ClassInfo
{
    const char* name;
    int id;
    const ClassInfo* bases[4]; // null-terminated
    Object* (*create)();
};

struct FieldInfo
{
    const char* name;   // accessor stem: SetName, ResolvePartURI ...
    const char* plural; // lists: NumberOfItems, GetItems ...
    FieldKind kind;
    const ClassInfo* owner;
    const EnumInfo* enumInfo; // Enum fields
    const ClassInfo* element; // Child and List: the child class; Ref and Refs: the usual target
};

// The C++ type of a field kind's values.
template <FieldKind K> struct FieldType;
template <> struct FieldType<FieldKind::Text>
{
    using type = String;
};
template <> struct FieldType<FieldKind::Int>
{
    using type = int;
};
template <> struct FieldType<FieldKind::Real>
{
    using type = double;
};
template <> struct FieldType<FieldKind::Bool>
{
    using type = bool;
};
template <> struct FieldType<FieldKind::Vec>
{
    using type = Vector;
};
template <> struct FieldType<FieldKind::Reals>
{
    using type = Array<double>;
};
template <> struct FieldType<FieldKind::Ints>
{
    using type = Array<int>;
};

// A pointer that keeps its count in what it points to: one word where a shared_ptr takes two, in every
// object that is linked to and in every link. T has a `mutable std::atomic<int> refs` and is made with new.
template <typename T> class CountedPtr
{
public:
    CountedPtr() = default;
    explicit CountedPtr(T* item) : m_item(item)
    {
        if (m_item)
            m_item->refs.fetch_add(1, std::memory_order_relaxed);
    }
    CountedPtr(const CountedPtr& other) : CountedPtr(other.m_item) {}
    CountedPtr(CountedPtr&& other) noexcept : m_item(other.m_item) { other.m_item = nullptr; }
    CountedPtr& operator=(CountedPtr other) noexcept
    {
        std::swap(m_item, other.m_item);
        return *this;
    }
    ~CountedPtr()
    {
        if (m_item && m_item->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete m_item;
    }

    T* get() const { return m_item; }
    T* operator->() const { return m_item; }
    T& operator*() const { return *m_item; }
    explicit operator bool() const { return m_item != nullptr; }

private:
    T* m_item = nullptr;
};

// One reference: an object (held weakly; null once it is deleted) with the id it had, or a text or a
// run-time handle. Two words: a document holds a link or two per placement.
struct Link
{
    // What few links hold: a text, or a run-time handle of something outside the document (never written
    // to XML).
    struct Outside
    {
        String text;
        Handle handle;
    };
    // What a link points at: what the links to an object share (the object while it lives, the id it had
    // once it is gone), or a link's own outside data, which its copies share.
    class Anchor
    {
    public:
        explicit Anchor(Object* object) : m_object(object), m_state(kLive) {}
        explicit Anchor(Outside* outside) : m_outside(outside), m_state(kOutside) {}
        Anchor(const Anchor&) = delete;
        Anchor& operator=(const Anchor&) = delete;
        ~Anchor();

        // The object while it lives; null once it is gone, and for outside data.
        Object* GetObject() const { return m_state == kLive ? m_object : nullptr; }
        bool IsGone() const { return m_state == kGone; }
        // The id the object had, once it is gone; null otherwise or when it had none.
        const ObjectId* GoneId() const { return m_state == kGone && !m_id.IsEmpty() ? &m_id : nullptr; }
        const Outside* GetOutside() const { return m_state == kOutside ? m_outside : nullptr; }
        // The object goes and leaves its id.
        void Gone(ObjectId id);

        // Pooled with the objects: a document holds one for nearly every placement.
        static void* operator new(std::size_t size) { return Allocator::allocatePart(size); }
        static void operator delete(void* block, std::size_t size) noexcept { Allocator::deallocatePart(block, size); }

    private:
        enum State : std::uint8_t
        {
            kLive,
            kGone,
            kOutside
        };
        union
        {
            Object* m_object;
            ObjectId m_id;
            Outside* m_outside;
        };

    public:
        mutable std::atomic<int> refs{0};

    private:
        State m_state;
    };
    // An object, or outside data; null for a link by id alone.
    CountedPtr<Anchor> target;
    // The id of a link not yet bound to its object.
    ObjectId id;

    const String& Text() const;
    const Handle& GetHandle() const;
    // Each replaces the target: a link to outside data has no object.
    void SetText(const String& text);
    void SetHandle(const Handle& handle);
};

// A Vec field's value: the three numbers in a pooled block of their own, one word in the value (few objects
// hold a vector, and room for one would widen every value). Made of a Vector where one is stored.
class VectorValue
{
public:
    VectorValue() = default;
    VectorValue(const Vector& vector) : m_vector(new (Allocator::allocatePart(sizeof(Vector))) Vector(vector)) {}
    VectorValue(const VectorValue& other) : VectorValue(other.Get()) {}
    VectorValue(VectorValue&& other) noexcept : m_vector(other.m_vector) { other.m_vector = nullptr; }
    VectorValue& operator=(VectorValue other) noexcept
    {
        std::swap(m_vector, other.m_vector);
        return *this;
    }
    ~VectorValue()
    {
        if (m_vector)
            Allocator::deallocatePart(m_vector, sizeof(Vector));
    }
    // The zero vector when there is none.
    const Vector& Get() const
    {
        static const Vector zero;
        return m_vector ? *m_vector : zero;
    }

private:
    Vector* m_vector = nullptr;
};

// A Text field holds a TextValue (made of a String where one is stored), handed out as a String; a Vec
// field a VectorValue, handed out as a Vector.
using FieldValue = std::variant<std::monostate, TextValue, int, double, bool, VectorValue, Array<double>,
                                Array<int>, Array<Link>, Array<Handle>>;

// The handles of a "location" attribute.
class Reference
{
public:
    const Array<Handle>& GetHandles() const { return m_handles; }
    void SetHandles(const Array<Handle>& handles) { m_handles = handles; }

private:
    Array<Handle> m_handles;
};

// The schema registry, built once from the schema table.
namespace Schema
{
const ClassInfo* FindClass(const String& name);
// By the UTF-8 name, as an XML parser gives it.
const ClassInfo* FindClass(const char* name);
const ClassInfo* FindClass(int id);
// Every field of the class, those of its bases first, each base once.
const Array<const FieldInfo*>& Fields(const ClassInfo& cls);
// The attribute name of a field in XML.
const String& XmlName(const FieldInfo& field);
const std::string& XmlNameUTF8(const FieldInfo& field);
const FieldInfo* FindField(const ClassInfo& cls, const String& xmlName);
const FieldInfo* FindField(const ClassInfo& cls, const char* xmlName);
// Inheritance steps from `cls` up to `base`, or -1 when it is not one of its bases.
int Distance(const ClassInfo& cls, const ClassInfo& base);
// The child field of `parent` that takes a child of class `child` by default: the one whose class is
// nearest to the child's, the first of those; null when there is none.
const FieldInfo* DefaultField(const ClassInfo& parent, const ClassInfo& child);
FieldKind ContentKind(const ClassInfo& cls);
std::size_t NumberOfClasses();
const ClassInfo& ClassAt(std::size_t i);
// Value texts as XML holds them. Parsing a reference gives links by id, bound when resolved.
String FormatValue(FieldKind kind, const EnumInfo* enumInfo, const FieldValue& value);
// The same text in UTF-8, appended to `out`: what a writer puts out without a round trip through String.
void AppendValueUTF8(FieldKind kind, const EnumInfo* enumInfo, const FieldValue& value, std::string& out);
bool ParseValue(FieldKind kind, const EnumInfo* enumInfo, const String& text, FieldValue& value,
                String& error);
// The same from UTF-8, as a parser hands texts over.
bool ParseValueUTF8(FieldKind kind, const EnumInfo* enumInfo, std::string_view text, FieldValue& value,
                    String& error);
} // namespace Schema

// An object's direct children in order. Most objects have none: one word in the object, and the count and
// the items in one pooled block once there are children.
class Elements
{
public:
    Elements() = default;
    Elements(const Elements&) = delete;
    Elements& operator=(const Elements&) = delete;
    // Frees the list, not the children; inline, as most objects have none.
    ~Elements()
    {
        if (m_block)
            Free();
    }

    std::size_t Count() const { return m_block ? m_block->count : 0; }
    bool IsEmpty() const { return Count() == 0; }
    Object* operator[](std::size_t i) const { return Items()[i]; }
    Object* Get(std::size_t i) const { return Items()[i]; }
    Object* const* begin() const { return m_block ? Items() : nullptr; }
    Object* const* end() const { return m_block ? Items() + m_block->count : nullptr; }

private:
    friend class Object;
    // The children again by field, made when they get many (Object.cpp).
    struct Index;
    struct Block
    {
        Index* index;
        std::uint32_t count;
        std::uint32_t capacity;
    };
    static std::size_t BlockSize(std::size_t capacity) { return sizeof(Block) + capacity * sizeof(Object*); }
    Object** Items() const { return reinterpret_cast<Object**>(m_block + 1); }
    Index* GetIndex() const { return m_block ? m_block->index : nullptr; }
    void Reserve(std::size_t capacity);
    void Append(Object* child);
    void RemoveAt(std::size_t i);
    // Frees the list and its index; the children stay.
    void Free();

    Block* m_block = nullptr;
};

// Base of every document object: an id, a class, an owner that owns it, child elements in order,
// field values and content.
//
// Ownership: an object has at most one owner, which deletes it with itself. Every way of giving it one
// (made with an owner, Add<Field>(object), Set<Child>(object), SetOwner, AddElement) first takes it away
// from the owner it had, so moving an object between owners is one call. SetOwner(null) only detaches:
// the caller then owns the object and deletes it or gives it a new owner. Deleting an owned object takes
// it out of its owner.
class Object : public Allocator
{
public:
    static const ClassInfo s_class;

    Object(const ClassInfo& cls, Object* owner);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    // Detaches from the owner and deletes the children.
    virtual ~Object();

    String GetId() const { return m_id.ToString(); }
    // The id as kept: what a writer or an index reads without making a text.
    const ObjectId& Id() const { return m_id; }
    // False when the text is not an id (ObjectId::IsIdText).
    bool SetId(const String& id);
    // False for no id.
    bool SetId(ObjectId id);

    const ClassInfo& GetClass() const { return *m_class; }
    String GetClassName() const { return String(m_class->name); }
    int GetClassId() const { return m_class->id; }
    String GetElementName() const { return GetClassName(); }
    // Exact class.
    bool Is(int classId) const { return m_class->id == classId; }
    // The class itself or one of its bases.
    bool IsSubClass(int classId) const;
    bool IsSubClass(const String& className) const;

    Object* GetOwner() const { return m_owner; }
    // Moves the object under a new owner (in its default child field); null detaches it.
    Result SetOwner(Object* owner);
    Object* GetRoot();
    const Object* GetRoot() const;
    varnel60::Document* GetDocument();
    // The object with that id ("#id" too) in this object's tree.
    Object* ResolveId(const String& id) const;
    Object* ResolveId(const ObjectId& id) const;
    // The child field that holds this object under its owner (null for a plain element).
    const FieldInfo* GetOwnerField() const { return m_ownerField; }

    // Direct children in order.
    const Elements& GetElements() const { return m_children; }
    std::size_t NumberOfElements() const { return m_children.Count(); }
    Object* GetElement(std::size_t i) const { return i < m_children.Count() ? m_children[i] : nullptr; }
    // Descendants of the class or of a subclass of it, in document order.
    Array<Object*> GetElementsByClass(const String& className) const;
    // Direct children whose element name is `name`.
    Array<Object*> GetChildElements(const String& name) const;
    // "Name" (children), "//Name" (descendants), "A/B", "//A/B"; steps "name" or "name[@attribute='value']", separated by "/" (children) or "//" (descendants).
    Array<Object*> SelectElements(const String& path) const;
    // Attaches the child at the end (in its default child field).
    Result AddElement(Object* child);

    // Attribute texts as XML holds them; fields that are not set have none.
    bool GetAttributeValue(const String& name, String& value) const;
    bool GetAttributeValue(const String& name, Reference& value) const;
    Map<String, String> GetAttributeValues() const;
    // Parses the text into the field of that attribute name.
    Result SetAttributeValue(const String& name, const String& value);
    // The field of that attribute name is set.
    bool HasField(const String& name) const;

    // Element content; the class says of what kind.
    bool HasContent() const { return FindContent() != nullptr; }
    // The content, or an empty value.
    const FieldValue& Content() const;
    Result SetContent(const String& text);
    Result SetContent(const Array<double>& values);
    Result SetContent(Array<double>&& values);
    Result SetContent(const Array<int>& values);
    Result SetContent(const Vector& value);
    Result GetContent(String& text) const;
    Result GetContent(Array<double>& values) const;
    Result GetContent(Array<int>& values) const;
    Result GetContent(Vector& value) const;
    String GetContentText() const;
    Result SetContentText(const String& text);
    Result SetContentUTF8(std::string_view text);

    // Generic field access behind the schema accessors.
    const FieldValue* FindValue(const FieldInfo& field) const;
    Result StoreValue(const FieldInfo& field, FieldValue value);
    bool RemoveValue(const FieldInfo& field);
    // Child fields.
    Array<Object*> ChildrenOf(const FieldInfo& field) const;
    Object* ChildOf(const FieldInfo& field, std::size_t i = 0) const;
    std::size_t NumberOfChildren(const FieldInfo& field) const;
    // Attaches under `field`, where a single-child field drops its old child. Without a field: in the
    // default field, or as a plain element when there is none or that single field is taken.
    Result Attach(Object* child, const FieldInfo* field);
    // Attaches as a plain element, in no field.
    Result AttachElement(Object* child);
    void DeleteChildren(const FieldInfo& field);
    Result DeleteChild(const FieldInfo& field, std::size_t i);
    // Reference fields.
    Result AddLink(const FieldInfo& field, const Handle& handle);
    Result AddLink(const FieldInfo& field, const String& text);
    Result AddLink(const FieldInfo& field, Object* target);
    Result SetLink(const FieldInfo& field, Link link);
    std::size_t NumberOfLinks(const FieldInfo& field) const;
    Handle LinkHandle(const FieldInfo& field, std::size_t i) const;
    Result LinkText(const FieldInfo& field, std::size_t i, String& text) const;
    Object* ResolveLink(const FieldInfo& field, std::size_t i) const;
    Result DeleteLink(const FieldInfo& field, std::size_t i);
    // Run-time handles.
    Result AddHandleValue(const FieldInfo& field, const Handle& handle);

    // The link form of an object reference.
    static Link LinkTo(Object* target);

    // Host objects come from pools by size, which the class's sized delete gives back.
    static void* operator new(std::size_t size) noexcept { return Allocator::allocateSized(size); }
    static void operator delete(void* block, std::size_t size) noexcept { Allocator::deallocateSized(block, size); }
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}
    // The text of a link in XML: "#id" for an object, the text otherwise.
    static String LinkToText(const Link& link);

private:
    void Detach();
    Result Place(Object* child, const FieldInfo* field);

    const ClassInfo* m_class;
    ObjectId m_id;
    Object* m_owner = nullptr;
    const FieldInfo* m_ownerField = nullptr;
    // Once an object has many children, they are kept again by the field that holds them (in element
    // order, in the list's index), so that the i-th child of a field is found without walking the others.
    // A few children are walked: most objects have a few, and the index would cost them more memory than
    // they hold.
    Elements m_children;
    static constexpr std::size_t kIndexedChildren = 16;
    const Array<Object*>* ChildList(const FieldInfo* field) const;
    void IndexChild(Object* child, const FieldInfo* field);
    // Field values, and the content under a null field: few objects have content, and a slot of its own
    // would take more room in every object than the content takes in those that have it.
    struct Slot
    {
        const FieldInfo* field;
        FieldValue value;
    };
    // In one pooled block: two words in the object, where a vector takes three.
    Array<Slot> m_values;
    const FieldValue* FindContent() const;
    void StoreContent(FieldValue&& value);
    // What links to the object hold; made when the first link is, as most objects have none.
    CountedPtr<Link::Anchor> m_anchor;
    const CountedPtr<Link::Anchor>& Anchor();
};

// The run-time handles held in the object's tree (what an adapter keeps of its source for it), in
// document order: a host gives them back with a Release when it drops the document.
Array<Handle> CollectRunTimeHandles(const Object& root);

// Handles of document objects.
inline Handle ObjectHandle(Object* object)
{
    return Handle(object, String("Object"));
}
inline bool IsObjectHandle(const Handle& handle)
{
    return handle.GetType() == String("Object");
}
inline Object* HandleObject(const Handle& handle)
{
    return IsObjectHandle(handle) ? static_cast<Object*>(handle.GetPointer()) : nullptr;
}

} // namespace varnel_api
