/*
 * Implements the tree of objects that makes up a document: ownership, typed values, element
 * content, links, and conversion of values to and from text. An object owns its children and keeps
 * its values in slots found by the address of the schema's field; the slot with a null field is
 * the content. Attach picks or checks the field, Place changes the tree and Detach undoes that,
 * both keeping the optional child index in step. Links share an anchor with their target that
 * outlives it, so a link can tell a deleted target from a living one.
 */
#include "varnel/Object.h"
#include "PlainDecimal.h"

#include "NumberText.h"
#include "RecentAnswers.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace varnel_api
{

const ClassInfo Object::s_class = {"Object", 0, {nullptr}, nullptr};

namespace
{
// Shared by all threads and documents of the process; being atomic, it gives each new object a
// number of its own.
std::atomic<long> g_nextId{1};

// Keeps made ids clear of those read from files.
void NoteNumber(std::uint64_t n)
{
    // Raises the counter to n + 1 unless it is already past n: with the counter at 5, n = 9 makes
    // it 10 and n = 3 leaves it. A failed exchange reloads `current`, so the test is made again
    // against what another thread stored.
    long current = g_nextId.load();
    while (current <= static_cast<long>(n) && !g_nextId.compare_exchange_weak(current, static_cast<long>(n) + 1))
    {
    }
}

void NoteId(const ObjectId& id)
{
    std::uint64_t number = 0;
    if (id.Number(number))
    {
        // Digits beyond the twelfth are not counted: a number that large keeps the counter where it is.
        if (number / 10 <= 100000000000ULL)
            NoteNumber(number);
        return;
    }
    // "id" and digits with leading zeros count as their number.
    ObjectId::Room room;
    const std::string_view text = id.Text(room);
    if (text.size() < 3 || text[0] != 'i' || text[1] != 'd')
        return;
    std::uint64_t n = 0;
    // The limit is tested before the multiplication, so n cannot overflow however long the text
    // is. "id007" ends with n = 7.
    for (std::size_t i = 2; i < text.size(); ++i)
    {
        if (text[i] < '0' || text[i] > '9' || n > 100000000000ULL)
            return;
        n = n * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    NoteNumber(n);
}

bool ParseReal(std::string_view word, double& value);
bool ParseAnyReal(std::string_view word, double& value);

// The blank-separated words of a text, one at a time: a value is read without gathering its words.
class Words
{
public:
    explicit Words(std::string_view text) : m_at(text.data()), m_end(text.data() + text.size()) {}
    // The next word, a view into the text, which must outlive it.
    bool Next(std::string_view& word)
    {
        // With nothing but blanks left, the cursor lands on the end, the word is empty and further
        // calls go on returning false.
        const char* at = m_at;
        while (at != m_end && IsBlank(*at))
            ++at;
        const char* start = at;
        while (at != m_end && !IsBlank(*at))
            ++at;
        m_at = at;
        word = std::string_view(start, static_cast<std::size_t>(at - start));
        return at != start;
    }
    // Up to `room` numbers into `out`, in one loop over the text: how many it read. Fewer at the end, or
    // with `bad` set at a word that is none. Single digits and plain decimals are read as they are scanned.
    std::size_t NextReals(double* out, std::size_t room, bool& bad)
    {
        // The scan moves a local cursor. It must be written back to m_at before Next is called and
        // before a normal return, or words would be read twice.
        const char* at = m_at;
        const char* const end = m_end;
        std::size_t count = 0;
        while (count < room)
        {
            // Most of a placement's matrix: single digits, each with one space after it.
            for (; count < room && end - at >= 2 && static_cast<unsigned char>(*at - '0') < 10 && at[1] == ' ';
                 at += 2)
                out[count++] = static_cast<unsigned char>(*at - '0');
            if (count == room)
                break;
            while (at != end && IsBlank(*at))
                ++at;
            if (at == end)
                break;
            // A single digit, taken with the blank after it.
            const auto digit = static_cast<unsigned char>(*at - '0');
            // The conversion to unsigned wraps characters below '0' round to large values ('-'
            // gives 253), so one comparison rejects both sides of the digit range.
            if (digit < 10 && (at + 1 == end || IsBlank(at[1])))
            {
                out[count++] = digit;
                // A digit that ends the text has no blank to skip; stepping by two there would
                // pass the end.
                at += at + 1 == end ? 1 : 2;
                continue;
            }
            // The number goes straight into the next free slot, which counts only once `count` is
            // raised; if this reader declines, the general parser fills the same slot.
            if (const char* stop = ReadPlainDecimal(at, end, out[count]))
            {
                ++count;
                at = stop;
                continue;
            }
            m_at = at;
            std::string_view word;
            Next(word);
            at = m_at;
            // Not a plain decimal (the reader above said so): the general parser alone.
            if (!ParseAnyReal(word, out[count]))
            {
                // `count` covers the numbers before the bad word, and the cursor is already past
                // it.
                bad = true;
                return count;
            }
            ++count;
        }
        m_at = at;
        return count;
    }
    // How many words are left, the cursor unmoved.
    std::size_t Count() const
    {
        std::size_t count = 0;
        bool inWord = false;
        for (const char* at = m_at; at != m_end; ++at)
        {
            const bool blank = IsBlank(*at);
            // Adds one at each step from blank, or from the start, into a word: " 1 22 " counts 2.
            count += !blank && !inWord;
            inWord = !blank;
        }
        return count;
    }
    // The one word the text holds; false for none or more.
    bool Single(std::string_view& word)
    {
        std::string_view extra;
        return Next(word) && !Next(extra);
    }

private:
    const char* m_at;
    const char* m_end;
};

// "#id" with an id of plain characters, which needs neither unescaping nor UTF-8 decoding.
bool IsPlainIdLink(std::string_view word)
{
    return word.size() >= 2 && word[0] == '#' && ObjectId::IsIdText(word.substr(1));
}

bool ParseInt(std::string_view word, int& value)
{
    // The whole word must be used up: "12a" stops at the 'a' and is refused, as are a leading '+'
    // and a number too large for int.
    const char* end = word.data() + word.size();
    auto r = std::from_chars(word.data(), end, value);
    return r.ec == std::errc() && r.ptr == end;
}

bool ParseAnyReal(std::string_view word, double& value)
{
    // Takes what the plain reader does not, such as exponents, and requires the whole word to be
    // used.
    const char* end = word.data() + word.size();
    auto r = std::from_chars(word.data(), end, value);
    return r.ec == std::errc() && r.ptr == end;
}

bool ParseReal(std::string_view word, double& value)
{
    return ParsePlainDecimal(word, value) || ParseAnyReal(word, value);
}

// Numbers as the shortest text that reads back the same.
template <typename T> void AppendNumber(std::string& out, T value)
{
    // No terminator is written; the length comes from the end pointer that WriteNumber returns.
    char buffer[kNumberRoom];
    out.append(buffer, static_cast<std::size_t>(WriteNumber(buffer, value) - buffer));
}

template <typename T> void Join(const Array<T>& values, std::string& out)
{
    for (std::size_t i = 0; i < values.Count(); ++i)
    {
        if (i)
            out += ' ';
        AppendNumber(out, values[i]);
    }
}

// Items of a reference list are separated by blanks, so a text item escapes them.
std::string EscapeLinkText(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        // '%' is escaped as well, or reading back could not tell it from the start of an escape:
        // "a b" becomes "a%20b" and "50%" becomes "50%25".
        if (c == '%' || IsBlank(c))
        {
            char buffer[4];
            std::snprintf(buffer, sizeof buffer, "%%%02X", static_cast<unsigned char>(c));
            out += buffer;
        }
        else
            out += c;
    }
    return out;
}

bool UnescapeLinkText(std::string_view text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            out += text[i];
            continue;
        }
        // An escape needs two characters after the '%'; a text that ends sooner is malformed.
        if (i + 2 >= text.size())
            return false;
        int value = 0;
        auto r = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        // Both digits must be consumed: "%2G" stops after the 2 and is refused.
        if (r.ec != std::errc() || r.ptr != text.data() + i + 3)
            return false;
        out += static_cast<char>(value);
        i += 2;
    }
    return true;
}

bool IsChildKind(FieldKind kind)
{
    return kind == FieldKind::Child || kind == FieldKind::List;
}
bool IsAttributeKind(FieldKind kind)
{
    return !IsChildKind(kind) && kind != FieldKind::None;
}

// The id a link's target had, once the target is gone; null while it lives or for a link without one.
// The anchor takes the object's id when the object goes, so that a link names what it referred to without
// a copy of the id of its own (a document holds a link or two per placement).
const ObjectId* GoneTargetId(const Link& link)
{
    return link.target ? link.target->GoneId() : nullptr;
}

Result Fail(const char* text)
{
    return Result(1, String(text));
}
} // namespace

String Schema::FormatValue(FieldKind kind, const EnumInfo* enumInfo, const FieldValue& value)
{
    // Text is returned directly, without the detour through UTF-8 that the other kinds take.
    if (kind == FieldKind::Text)
        return std::get<TextValue>(value).ToString();
    std::string text;
    AppendValueUTF8(kind, enumInfo, value, text);
    return String(text);
}

void Schema::AppendValueUTF8(FieldKind kind, const EnumInfo* enumInfo, const FieldValue& value, std::string& out)
{
    switch (kind)
    {
    case FieldKind::Text:
        std::get<TextValue>(value).ToString().AppendUTF8To(out);
        return;
    case FieldKind::Int:
        AppendNumber(out, std::get<int>(value));
        return;
    case FieldKind::Real:
        AppendNumber(out, std::get<double>(value));
        return;
    case FieldKind::Bool:
        out += std::get<bool>(value) ? "true" : "false";
        return;
    case FieldKind::Vec:
    {
        const Vector& v = std::get<VectorValue>(value).Get();
        for (int i = 0; i < 3; ++i)
        {
            if (i)
                out += ' ';
            AppendNumber(out, v[i]);
        }
        return;
    }
    case FieldKind::Reals:
        Join(std::get<Array<double>>(value), out);
        return;
    case FieldKind::Ints:
        Join(std::get<Array<int>>(value), out);
        return;
    case FieldKind::Enum:
        out += EnumBase(enumInfo, std::get<int>(value)).ToString().ToUTF8();
        return;
    case FieldKind::Ref:
    case FieldKind::Refs:
    {
        bool first = true;
        for (const Link& link : std::get<Array<Link>>(value))
        {
            if ((link.target && link.target->IsGone()) || !link.GetHandle().IsNull())
                continue; // its object was deleted, or it is a run-time handle
            // A flag rather than the loop index decides on the separator, because skipped links
            // must not leave a stray blank at the front.
            if (!first)
                out += ' ';
            first = false;
            // What LinkToText gives, appended without a text in between.
            const Object* target = link.target ? link.target->GetObject() : nullptr;
            // A living target comes first, since its id may have changed since the link was made;
            // then the id of an unresolved link; otherwise the free text is written, escaped.
            const ObjectId* id = target                      ? &target->Id()
                                 : !link.id.IsEmpty()                ? &link.id
                                                                     : nullptr;
            if (id)
            {
                out += '#';
                id->AppendTo(out);
            }
            else
                out += EscapeLinkText(link.Text().ToUTF8());
        }
        return;
    }
    // Kinds without a text form, such as Handles, append nothing; in ParseValueUTF8 they fail as a
    // bad value.
    default:
        return;
    }
}

bool Schema::ParseValue(FieldKind kind, const EnumInfo* enumInfo, const String& text, FieldValue& value,
                        String& error)
{
    if (kind == FieldKind::Text)
    {
        value = text;
        return true;
    }
    const std::string utf8 = text.ToUTF8();
    return ParseValueUTF8(kind, enumInfo, utf8, value, error);
}

bool Schema::ParseValueUTF8(FieldKind kind, const EnumInfo* enumInfo, std::string_view utf8, FieldValue& value,
                            String& error)
{
    Words words(utf8);
    std::string_view word;
    // Sets the message and returns false so that a case can return it directly. The length is
    // passed along because a string_view need not end in a null. The cases assign `value` only
    // after a full parse, so a failure leaves it as it was.
    auto bad = [&](const char* what)
    {
        error = String::Format("bad %s '%.*s'", what, static_cast<int>(utf8.size()), utf8.data());
        return false;
    };
    switch (kind)
    {
    case FieldKind::Text:
        value = TextValue::FromUTF8(utf8);
        return true;
    case FieldKind::Int:
    {
        int v = 0;
        if (!words.Single(word) || !ParseInt(word, v))
            return bad("integer");
        value = v;
        return true;
    }
    case FieldKind::Real:
    {
        double v = 0;
        if (!words.Single(word) || !ParseReal(word, v))
            return bad("number");
        value = v;
        return true;
    }
    case FieldKind::Bool:
        // Compared with the whole text, so blanks around the word are refused here, unlike for
        // numbers.
        if (utf8 == "true" || utf8 == "1")
            value = true;
        else if (utf8 == "false" || utf8 == "0")
            value = false;
        else
            return bad("boolean");
        return true;
    case FieldKind::Vec:
    {
        Vector v;
        // Checking the count first rules out both missing and surplus words, so the loop below has
        // to look only at each word's form.
        if (words.Count() != 3)
            return bad("vector");
        for (std::size_t i = 0; i < 3 && words.Next(word); ++i)
            if (!ParseReal(word, v[i]))
                return bad("number");
        value = v;
        return true;
    }
    case FieldKind::Reals:
    {
        // Read into a buffer first, so that a placement's sixteen numbers take one allocation of their size
        // without a pass to count them; a longer list is counted once it overflows.
        constexpr std::size_t kBuffered = 32;
        double buffered[kBuffered];
        bool badWord = false;
        std::size_t count = words.NextReals(buffered, kBuffered, badWord);
        Array<double> values;
        // A full buffer may mean that more follows, so the remaining words are counted once and
        // the array gets its final room. For 40 numbers this reserves 32 + 8.
        if (count == kBuffered && !badWord)
            values.Reserve(kBuffered + words.Count());
        values.Resize(count);
        std::copy(buffered, buffered + count, values.Data());
        // Goes on while the buffer comes back full: with 40 numbers the next read yields 8 and
        // ends the loop, with exactly 32 it yields 0.
        while (count == kBuffered && !badWord)
        {
            count = words.NextReals(buffered, kBuffered, badWord);
            for (std::size_t i = 0; i < count; ++i)
                values.Append(buffered[i]);
        }
        if (badWord)
            return bad("number");
        value = std::move(values);
        return true;
    }
    case FieldKind::Ints:
    {
        Array<int> values;
        values.Reserve(words.Count());
        while (words.Next(word))
        {
            int v = 0;
            if (!ParseInt(word, v))
                return bad("integer");
            values.Append(v);
        }
        value = std::move(values);
        return true;
    }
    case FieldKind::Enum:
    {
        // Starts out as unset. The word "unset" is accepted too and stores -1, while a missing
        // enumInfo makes Set fail.
        EnumBase e(enumInfo, -1);
        if (!e.Set(String::FromUTF8(utf8.data(), utf8.size())))
            return bad(enumInfo ? enumInfo->name : "enumeration value");
        value = e.GetValue();
        return true;
    }
    case FieldKind::Ref:
    case FieldKind::Refs:
    {
        const std::size_t count = words.Count();
        // A single reference needs exactly one word, whereas a list may be empty. Both are stored
        // as an array of links, so the link methods can treat them alike.
        if (kind == FieldKind::Ref && count != 1)
            return bad("reference");
        Array<Link> links;
        links.Reserve(count);
        std::string item;
        while (words.Next(word))
        {
            Link link;
            if (IsPlainIdLink(word))
                link.id = ObjectId::FromText(word.substr(1));
            else
            {
                if (!UnescapeLinkText(word, item))
                    return bad("reference");
                // Tests the raw word, not the unescaped one: "%23a" unescapes to "#a" but remains
                // free text. A word with '#' whose rest is no valid id also falls back to text
                // below.
                if (word.size() > 1 && word[0] == '#')
                    link.id = ObjectId::FromText(std::string_view(item).substr(1));
                if (link.id.IsEmpty())
                    link.SetText(String(item));
            }
            links.Append(std::move(link));
        }
        value = std::move(links);
        return true;
    }
    default:
        return bad("value");
    }
}

// Groups the children by the field that holds them, so that a lookup by field need not pass over
// all children. Place builds it once an object has more than kIndexedChildren; from then on Place
// and Detach update it, and it remains until Free, even if the count drops again.
struct Elements::Index
{
    struct List
    {
        // Null for children held without a field, which get a list of their own.
        const FieldInfo* field;
        Array<Object*> children;
    };
    Array<List> lists;
};

void Elements::Free()
{
    if (!m_block)
        return;
    // The index goes with the block, but the children do not: deleting them is the task of the
    // object's destructor.
    delete m_block->index;
    Allocator::deallocatePart(m_block, BlockSize(m_block->capacity));
    m_block = nullptr;
}

void Elements::Reserve(std::size_t capacity)
{
    if (capacity <= (m_block ? m_block->capacity : 0))
        return;
    if (capacity > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("too many children for an object");
    // One allocation holds the header and, right behind it, the child pointers. The header takes
    // over the old index and count, so both must be read before m_block is replaced.
    auto* block = static_cast<Block*>(Allocator::allocatePart(BlockSize(capacity)));
    *block = Block{GetIndex(), static_cast<std::uint32_t>(Count()), static_cast<std::uint32_t>(capacity)};
    if (m_block)
    {
        std::memcpy(reinterpret_cast<Object**>(block + 1), Items(), m_block->count * sizeof(Object*));
        // Only the memory is released, not the index, which now belongs to the new block. The size
        // has to be worked out from the old capacity, the one it was allocated with.
        Allocator::deallocatePart(m_block, BlockSize(m_block->capacity));
    }
    m_block = block;
}

void Elements::Append(Object* child)
{
    const std::size_t count = Count();
    // Most objects that hold children hold two or more: one allocation for the first two.
    if (!m_block || count == m_block->capacity)
    {
        constexpr std::size_t most = std::numeric_limits<std::uint32_t>::max();
        if (count == most)
            throw std::length_error("too many children for an object");
        // Capacity runs 2, 4, 8 and so on, capped at the 32-bit limit; a list already at that
        // limit was refused just above, so the capacity does grow.
        Reserve(count ? std::min(2 * count, most) : 2);
    }
    // Items() is asked for after Reserve, because growing moves the list to another block.
    Items()[count] = child;
    ++m_block->count;
}

void Elements::RemoveAt(std::size_t i)
{
    Object** items = Items();
    // Closes the gap and keeps the order of the rest. `i` must be below the count, or the length
    // computed here would wrap round.
    std::memmove(items + i, items + i + 1, (m_block->count - i - 1) * sizeof(Object*));
    --m_block->count;
}

Object::Object(const ClassInfo& cls, Object* owner)
    : m_class(&cls), m_id(ObjectId::Numbered(static_cast<std::uint64_t>(g_nextId++)))
{
    // A null field lets the schema choose where the new object belongs in its owner. The owner
    // then deletes it, so it must have been made with new.
    if (owner)
        owner->Attach(this, nullptr);
}

Object::~Object()
{
    Detach();
    // Links that still share the anchor learn here that the target is gone and which id it had.
    // The id is moved out, so nothing after this may rely on m_id.
    if (m_anchor)
        m_anchor->Gone(std::move(m_id));
    // Each child, deleted, finds no owner to leave: the list stays as it is until it goes with the object.
    for (Object* child : m_children)
    {
        child->m_owner = nullptr;
        child->m_ownerField = nullptr;
        delete child;
    }
}

bool Object::SetId(const String& id)
{
    return SetId(ObjectId::FromText(id));
}

bool Object::SetId(ObjectId id)
{
    if (id.IsEmpty())
        return false;
    // Raises the counter past a numbered id, so that objects made later do not receive the same
    // one. Whether another object already carries the id is not checked.
    NoteId(id);
    m_id = std::move(id);
    return true;
}

bool Object::IsSubClass(int classId) const
{
    const ClassInfo* target = Schema::FindClass(classId);
    // A distance of 0 or more means the same class or one derived from it; an unknown class gives
    // false.
    return target && Schema::Distance(*m_class, *target) >= 0;
}

bool Object::IsSubClass(const String& className) const
{
    const ClassInfo* target = Schema::FindClass(className);
    return target && Schema::Distance(*m_class, *target) >= 0;
}

namespace
{
// Where the item is, looked for from the end (what goes is most often what came last); the count when
// it is not there.
template <typename List, typename T> std::size_t LastPlaceOf(const List& items, const T& item)
{
    // Tests before decrementing, so the unsigned index can reach 0 without wrapping below it.
    for (std::size_t i = items.Count(); i-- > 0;)
        if (items[i] == item)
            return i;
    return items.Count();
}
} // namespace

// Takes the object out of its owner without deleting it, so whoever detaches it becomes
// responsible for it. Without an owner nothing happens.
void Object::Detach()
{
    if (!m_owner)
        return;
    Elements& siblings = m_owner->m_children;
    const std::size_t place = LastPlaceOf(siblings, this);
    if (place < siblings.Count())
        siblings.RemoveAt(place);
    // The index holds a second pointer to this object and must lose it too. m_ownerField tells
    // which list that is, so it is cleared only afterwards.
    if (Elements::Index* index = siblings.GetIndex())
        for (Elements::Index::List& list : index->lists)
            if (list.field == m_ownerField)
            {
                const std::size_t i = LastPlaceOf(list.children, this);
                if (i < list.children.Count())
                    list.children.RemoveAt(i);
            }
    m_owner = nullptr;
    m_ownerField = nullptr;
}

Result Object::SetOwner(Object* owner)
{
    if (!owner)
    {
        Detach();
        return Result();
    }
    return owner->Attach(this, nullptr);
}

Object* Object::GetRoot()
{
    Object* o = this;
    while (o->m_owner)
        o = o->m_owner;
    return o;
}

const Object* Object::GetRoot() const
{
    const Object* o = this;
    while (o->m_owner)
        o = o->m_owner;
    return o;
}

namespace
{
const Object* FindById(const Object* o, const ObjectId& id)
{
    // Depth first with the object before its children, so if two objects share an id the first in
    // document order is found.
    if (o->Id() == id)
        return o;
    for (const Object* child : o->GetElements())
        if (const Object* found = FindById(child, id))
            return found;
    return nullptr;
}

// Whether a class is the one looked for or derives from it, kept for the last few classes asked about: a
// document holds a few classes over and over (a placement and its transform, in turn).
class ClassTest
{
public:
    explicit ClassTest(const ClassInfo& wanted) : m_wanted(wanted) {}

    bool Is(const ClassInfo& cls)
    {
        // Classes are compared by address; the distance is worked out only when the class is not
        // among the recent answers.
        if (const Answer* answer = m_recent.Find([&cls](const Answer& a) { return a.cls == &cls; }))
            return answer->is;
        return m_recent.Keep(Answer{&cls, Schema::Distance(cls, m_wanted) >= 0}).is;
    }

private:
    struct Answer
    {
        const ClassInfo* cls = nullptr;
        bool is = false;
    };
    const ClassInfo& m_wanted;
    RecentAnswers<Answer> m_recent;
};

void Collect(const Object* o, ClassTest& test, Array<Object*>& out)
{
    // The starting object itself is not tested; its descendants are appended in document order,
    // whether or not their parent matched.
    for (Object* child : o->GetElements())
    {
        if (test.Is(child->GetClass()))
            out.Append(child);
        Collect(child, test, out);
    }
}

// One step of a path: an element name with an optional attribute test "[@name='value']".
struct PathStep
{
    String name;
    String attribute;
    String value;
    bool tested = false;

    explicit PathStep(const std::string& text)
    {
        std::size_t open = text.find("[@");
        std::size_t equals = open == std::string::npos ? open : text.find("='", open);
        // The 4 covers "='" and "']", which must not overlap. Anything that does not fit the
        // pattern is taken whole as an element name.
        if (equals == std::string::npos || text.size() < equals + 4 || text.compare(text.size() - 2, 2, "']") != 0)
        {
            name = String(text);
            return;
        }
        // For "Part[@name='x']", open is 4, equals is 10 and the size 15: the name is "Part", the
        // attribute takes 10 - 4 - 2 = 4 characters and the value 15 - 2 - 10 - 2 = 1.
        name = String(text.substr(0, open));
        attribute = String(text.substr(open + 2, equals - open - 2));
        value = String(text.substr(equals + 2, text.size() - 2 - equals - 2));
        tested = true;
    }
    bool Matches(const Object* o) const
    {
        if (o->GetElementName() != name)
            return false;
        // An attribute that is not set does not match, not even against an empty value.
        String actual;
        return !tested || (o->GetAttributeValue(attribute, actual) && actual == value);
    }
};

void CollectNamed(const Object* o, const PathStep& step, bool deep, Array<Object*>& out)
{
    for (Object* child : o->GetElements())
    {
        if (step.Matches(child))
            out.Append(child);
        // Descends below matching children as well, so nested matches are all found.
        if (deep)
            CollectNamed(child, step, true, out);
    }
}
} // namespace

Object* Object::ResolveId(const String& id) const
{
    // A text that is no id names no object.
    const ObjectId key = ObjectId::FromText(id.BeginsWith(String("#")) ? id.Substring(1) : id);
    return ResolveId(key);
}

Object* Object::ResolveId(const ObjectId& id) const
{
    if (id.IsEmpty())
        return nullptr;
    // The search starts at the root, so any object of a tree gives the same answer.
    return const_cast<Object*>(FindById(GetRoot(), id));
}

Array<Object*> Object::GetElementsByClass(const String& className) const
{
    Array<Object*> out;
    if (const ClassInfo* cls = Schema::FindClass(className))
    {
        ClassTest test(*cls);
        Collect(this, test, out);
    }
    return out;
}

Array<Object*> Object::GetChildElements(const String& name) const
{
    Array<Object*> out;
    // The name may carry an attribute test as in a path step; only direct children are looked at.
    CollectNamed(this, PathStep(name.ToUTF8()), false, out);
    return out;
}

Array<Object*> Object::SelectElements(const String& path) const
{
    Array<Object*> current;
    current.Append(const_cast<Object*>(this));
    std::string text = path.ToUTF8();
    std::size_t i = 0;
    // A single leading '/' makes the path absolute, while "//" searches below this object and any
    // other start looks among its children.
    if (text.size() > 0 && text[0] == '/' && (text.size() < 2 || text[1] != '/'))
    {
        // An absolute path starts at the root, whose own name is the first step.
        current.Clear();
        Object* root = const_cast<Object*>(GetRoot());
        std::size_t end = text.find('/', 1);
        // For "/Doc/Part" the next slash is at 4, so the first step is "Doc" and the loop goes on
        // from there with "/Part". If the root has another name, the empty list ends the search at
        // once.
        std::string first = text.substr(1, end == std::string::npos ? std::string::npos : end - 1);
        if (root->GetElementName() == String(first))
            current.Append(root);
        i = end == std::string::npos ? text.size() : end;
    }
    while (i < text.size() && !current.IsEmpty())
    {
        bool deep = false;
        if (text.compare(i, 2, "//") == 0)
        {
            deep = true;
            i += 2;
        }
        else if (text[i] == '/')
            ++i;
        std::size_t end = text.find('/', i);
        PathStep step(text.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end == std::string::npos ? text.size() : end;
        Array<Object*> next;
        // Each step replaces the current set by the matches found below its members, so the last
        // set is the result.
        for (Object* o : current)
            CollectNamed(o, step, deep, next);
        current = next;
    }
    return current;
}

Result Object::AddElement(Object* child)
{
    return Attach(child, nullptr);
}

bool Object::GetAttributeValue(const String& name, String& value) const
{
    // The id is a member of the object, not a field of the schema, so it is handled apart here and
    // in SetAttributeValue.
    if (name == String("id"))
    {
        value = GetId();
        return true;
    }
    const FieldInfo* field = Schema::FindField(*m_class, name);
    // Run-time handles have no text form and are read through the Reference overload. On false,
    // `value` is left unchanged.
    if (!field || !IsAttributeKind(field->kind) || field->kind == FieldKind::Handles)
        return false;
    const FieldValue* stored = FindValue(*field);
    if (!stored)
        return false;
    value = Schema::FormatValue(field->kind, field->enumInfo, *stored);
    return true;
}

bool Object::GetAttributeValue(const String& name, Reference& value) const
{
    const FieldInfo* field = Schema::FindField(*m_class, name);
    if (!field || field->kind != FieldKind::Handles)
        return false;
    const FieldValue* stored = FindValue(*field);
    // Unlike the text overload, this one resets `value` to an empty list when the attribute is not
    // set, and still returns false.
    value.SetHandles(stored ? std::get<Array<Handle>>(*stored) : Array<Handle>());
    return stored != nullptr;
}

Map<String, String> Object::GetAttributeValues() const
{
    Map<String, String> values;
    values.Add(String("id"), GetId());
    for (const FieldInfo* field : Schema::Fields(*m_class))
    {
        String text;
        // Child fields, handles and unset attributes make the call return false and so stay out of
        // the map.
        if (GetAttributeValue(Schema::XmlName(*field), text))
            values.Add(Schema::XmlName(*field), text);
    }
    return values;
}

Result Object::SetAttributeValue(const String& name, const String& value)
{
    if (name == String("id"))
        return SetId(value) ? Result() : Result(1, String("bad id '") + value + String("'"));
    const FieldInfo* field = Schema::FindField(*m_class, name);
    if (!field || !IsAttributeKind(field->kind) || field->kind == FieldKind::Handles)
        return Result(1, String("no attribute '") + name + String("' on ") + GetClassName());
    FieldValue parsed;
    String error;
    // Parsing goes into a local value, so a bad text leaves the stored one as it was.
    if (!Schema::ParseValue(field->kind, field->enumInfo, value, parsed, error))
        return Result(1, error);
    return StoreValue(*field, std::move(parsed));
}

bool Object::HasField(const String& name) const
{
    const FieldInfo* field = Schema::FindField(*m_class, name);
    if (!field)
        return false;
    // A child field counts as present when it holds a child, any other when a value is stored,
    // even if that value is an empty list.
    if (IsChildKind(field->kind))
        return ChildOf(*field) != nullptr;
    return FindValue(*field) != nullptr;
}

Result Object::SetContent(const String& text)
{
    // The class fixes the one kind of content an element can hold. Each overload checks for its
    // own kind and changes nothing on a mismatch, so the content slot keeps the type the class
    // expects.
    if (Schema::ContentKind(*m_class) != FieldKind::Text)
        return Fail("the element holds no text content");
    StoreContent(FieldValue(text));
    return Result();
}

Result Object::SetContent(const Array<double>& values)
{
    if (Schema::ContentKind(*m_class) != FieldKind::Reals)
        return Fail("the element holds no number content");
    StoreContent(FieldValue(values));
    return Result();
}

Result Object::SetContent(Array<double>&& values)
{
    // The check comes before the move, so on failure the caller's array is still intact.
    if (Schema::ContentKind(*m_class) != FieldKind::Reals)
        return Fail("the element holds no number content");
    StoreContent(FieldValue(std::move(values)));
    return Result();
}

Result Object::SetContent(const Array<int>& values)
{
    if (Schema::ContentKind(*m_class) != FieldKind::Ints)
        return Fail("the element holds no integer content");
    StoreContent(FieldValue(values));
    return Result();
}

Result Object::SetContent(const Vector& value)
{
    if (Schema::ContentKind(*m_class) != FieldKind::Vec)
        return Fail("the element holds no vector content");
    StoreContent(FieldValue(value));
    return Result();
}

namespace
{
template <typename T> Result GetAs(const FieldValue& content, T& out)
{
    // On a mismatch `out` is not touched, and the callers that convert do so only after success.
    if (const T* v = std::get_if<T>(&content))
    {
        out = *v;
        return Result();
    }
    return Fail("the element has no such content");
}
} // namespace

Result Object::GetContent(String& text) const
{
    TextValue kept;
    const Result result = GetAs(Content(), kept);
    if (result.Ok())
        text = kept.ToString();
    return result;
}
Result Object::GetContent(Array<double>& values) const
{
    return GetAs(Content(), values);
}
Result Object::GetContent(Array<int>& values) const
{
    return GetAs(Content(), values);
}
Result Object::GetContent(Vector& value) const
{
    VectorValue kept;
    const Result result = GetAs(Content(), kept);
    if (result.Ok())
        value = kept.Get();
    return result;
}

const FieldValue* Object::FindContent() const
{
    for (const Slot& slot : m_values)
        if (!slot.field)
            return &slot.value;
    return nullptr;
}

const FieldValue& Object::Content() const
{
    // Lets a reference be returned where there is no content; being static, it outlives the call.
    static const FieldValue none;
    const FieldValue* content = FindContent();
    return content ? *content : none;
}

void Object::StoreContent(FieldValue&& value)
{
    // Overwriting the slot in place keeps it the only one with a null field, which FindContent
    // relies on.
    if (const FieldValue* content = FindContent())
        const_cast<FieldValue&>(*content) = std::move(value);
    else
        m_values.Emplace(nullptr, std::move(value));
}

String Object::GetContentText() const
{
    if (!HasContent())
        return String();
    return Schema::FormatValue(Schema::ContentKind(*m_class), nullptr, Content());
}

Result Object::SetContentUTF8(std::string_view text)
{
    const FieldKind kind = Schema::ContentKind(*m_class);
    if (kind == FieldKind::None)
        return Fail("the element holds no content");
    FieldValue parsed;
    String error;
    if (!Schema::ParseValueUTF8(kind, nullptr, text, parsed, error))
        return Result(1, error);
    StoreContent(std::move(parsed));
    return Result();
}

Result Object::SetContentText(const String& text)
{
    // Text content is kept as given, not through UTF-8.
    if (Schema::ContentKind(*m_class) != FieldKind::Text)
        return SetContentUTF8(text.ToUTF8());
    StoreContent(FieldValue(text));
    return Result();
}

const FieldValue* Object::FindValue(const FieldInfo& field) const
{
    // Fields are told apart by address, so callers must pass the schema's own FieldInfo and not a
    // copy.
    for (const Slot& slot : m_values)
        if (slot.field == &field)
            return &slot.value;
    return nullptr;
}

Result Object::StoreValue(const FieldInfo& field, FieldValue value)
{
    // Replaces a value already there, so a field has at most one slot. The value's type has to
    // suit the field's kind, which is not checked here: the readers pick the type by kind, and
    // std::get throws on another.
    for (Slot& slot : m_values)
        if (slot.field == &field)
        {
            slot.value = std::move(value);
            return Result();
        }
    // Room for the values grows from one: a placement holds one, and the room for a second would cost
    // more than the move of the first where a second comes.
    m_values.Emplace(&field, std::move(value));
    return Result();
}

bool Object::RemoveValue(const FieldInfo& field)
{
    for (std::size_t i = 0; i < m_values.Count(); ++i)
        if (m_values[i].field == &field)
        {
            m_values.RemoveAt(i);
            return true;
        }
    return false;
}

const Array<Object*>* Object::ChildList(const FieldInfo* field) const
{
    // Valid only when the index exists; the callers test that first. Null means no child was ever
    // indexed under this field, while a list emptied later is still returned.
    for (const Elements::Index::List& list : m_children.GetIndex()->lists)
        if (list.field == field)
            return &list.children;
    return nullptr;
}

void Object::IndexChild(Object* child, const FieldInfo* field)
{
    if (auto* list = const_cast<Array<Object*>*>(ChildList(field)))
        list->Append(child);
    else
        m_children.GetIndex()->lists.Append(Elements::Index::List{field, Array<Object*>{child}});
}

Array<Object*> Object::ChildrenOf(const FieldInfo& field) const
{
    if (m_children.GetIndex())
    {
        // Returns a copy, so the caller may delete or move children while going through it. The
        // index and the scan below give the same order, that of attaching.
        const Array<Object*>* list = ChildList(&field);
        return list ? *list : Array<Object*>();
    }
    Array<Object*> out;
    for (Object* child : m_children)
        if (child->m_ownerField == &field)
            out.Append(child);
    return out;
}

Object* Object::ChildOf(const FieldInfo& field, std::size_t i) const
{
    if (m_children.GetIndex())
    {
        const Array<Object*>* list = ChildList(&field);
        return list && i < list->Count() ? (*list)[i] : nullptr;
    }
    // `i` is counted down only for children of this field, because the second test is skipped for
    // the others. With i = 1 the first match lowers it to 0 and the second is returned.
    for (Object* child : m_children)
        if (child->m_ownerField == &field && i-- == 0)
            return child;
    return nullptr;
}

std::size_t Object::NumberOfChildren(const FieldInfo& field) const
{
    if (m_children.GetIndex())
    {
        const Array<Object*>* list = ChildList(&field);
        return list ? list->Count() : 0;
    }
    std::size_t count = 0;
    for (const Object* child : m_children)
        count += child->m_ownerField == &field;
    return count;
}

Result Object::Attach(Object* child, const FieldInfo* field)
{
    if (!child)
        return Fail("no object to add");
    if (!field)
    {
        field = Schema::DefaultField(*m_class, *child->m_class);
        // A single place that is already taken is not overwritten when the schema chose it: the
        // child is then held without a field. Where the caller names the field, Place replaces the
        // present child instead.
        if (field && field->kind == FieldKind::Child && ChildOf(*field) && ChildOf(*field) != child)
            field = nullptr;
        return Place(child, field);
    }
    bool known = false;
    for (const FieldInfo* f : Schema::Fields(*m_class))
        if (f == field)
        {
            known = true;
            break;
        }
    // The field must be one of this class, must hold children, and must accept the child's class
    // or a base of it. Refusal leaves the child with its previous owner.
    if (!known || !IsChildKind(field->kind) || Schema::Distance(*child->m_class, *field->element) < 0)
        return Result(1, String("a ") + child->GetClassName() + String(" cannot be held as ") +
                             String(field->name) + String(" of a ") + GetClassName());
    return Place(child, field);
}

Result Object::AttachElement(Object* child)
{
    if (!child)
        return Fail("no object to add");
    // Goes past the schema: the child is held without a field, so it is among GetElements but in
    // no field's list.
    return Place(child, nullptr);
}

Result Object::Place(Object* child, const FieldInfo* field)
{
    // Only an object with children can be an owner of this one: a new child, the common case, skips the walk.
    if (child == this || !child->m_children.IsEmpty())
        for (const Object* o = this; o; o = o->m_owner)
            if (o == child)
                return Fail("an object cannot own itself or its owner");
    // Already in the right place: returning here keeps its position and, for a single child, saves
    // it from being deleted as its own predecessor.
    if (child->m_owner == this && child->m_ownerField == field)
        return Result();
    // Must come before the deletion below: if the child sat somewhere under the object being
    // replaced, it would be deleted along with it.
    child->Detach();
    // Such a field holds one child, so the present one is deleted; its destructor takes it out of
    // the lists. Pointers to it that a caller kept are then invalid.
    if (field && field->kind == FieldKind::Child)
        delete ChildOf(*field);
    m_children.Append(child);
    child->m_owner = this;
    child->m_ownerField = field;
    if (m_children.GetIndex())
        IndexChild(child, field);
    else if (m_children.Count() > kIndexedChildren)
    {
        // Built from all children, the new one included, which is why its m_ownerField has to be
        // set before this point.
        m_children.m_block->index = new Elements::Index;
        for (Object* held : m_children)
            IndexChild(held, held->m_ownerField);
    }
    return Result();
}

void Object::DeleteChildren(const FieldInfo& field)
{
    // From the last: each child leaves the end of the lists.
    const Array<Object*> children = ChildrenOf(field);
    for (std::size_t i = children.Count(); i-- > 0;)
        delete children[i];
}

Result Object::DeleteChild(const FieldInfo& field, std::size_t i)
{
    Object* child = ChildOf(field, i);
    if (!child)
        return Fail("no such element");
    // The destructor detaches the child, so the lists need no care here.
    delete child;
    return Result();
}


const CountedPtr<Link::Anchor>& Object::Anchor()
{
    // Made when the first link to this object is, and shared by all later ones; an object that is
    // never linked to has none.
    if (!m_anchor)
    {
        m_anchor = CountedPtr<Link::Anchor>(new Link::Anchor(this));
    }
    return m_anchor;
}

Link Object::LinkTo(Object* target)
{
    Link link;
    if (target)
        link.target = target->Anchor();
    return link;
}

Link::Anchor::~Anchor()
{
    // The state tells which member is alive. The id was built in place by Gone and so has to be
    // destroyed by hand, while the outside data is an ordinary owned allocation. An anchor of a
    // living object owns neither.
    if (m_state == kGone)
        m_id.~ObjectId();
    else if (m_state == kOutside)
        delete m_outside;
}

void Link::Anchor::Gone(ObjectId id)
{
    new (&m_id) ObjectId(std::move(id));
    m_state = kGone;
}

const String& Link::Text() const
{
    static const String none;
    const Outside* outside = target ? target->GetOutside() : nullptr;
    return outside ? outside->text : none;
}

const Handle& Link::GetHandle() const
{
    static const Handle none;
    const Outside* outside = target ? target->GetOutside() : nullptr;
    return outside ? outside->handle : none;
}

void Link::SetText(const String& text)
{
    // Makes a new anchor rather than changing the present one, which copies of this link may
    // share. GetHandle is read before the old anchor is let go, so a handle set earlier is kept.
    target = CountedPtr<Anchor>(new Anchor(new Outside{text, GetHandle()}));
}

void Link::SetHandle(const Handle& handle)
{
    target = CountedPtr<Anchor>(new Anchor(new Outside{Text(), handle}));
}

String Object::LinkToText(const Link& link)
{
    // Escaped, as an item of a blank-separated list.
    if (const Object* target = link.target ? link.target->GetObject() : nullptr)
        return String("#") + target->GetId();
    if (const ObjectId* gone = GoneTargetId(link))
        return String("#") + gone->ToString();
    if (!link.id.IsEmpty())
        return String("#") + link.id.ToString();
    return String(EscapeLinkText(link.Text().ToUTF8()));
}

Result Object::SetLink(const FieldInfo& field, Link link)
{
    // A single reference is replaced by the new link; for a list the link is added at the end.
    if (field.kind == FieldKind::Ref)
    {
        Array<Link> links;
        links.Append(std::move(link));
        return StoreValue(field, std::move(links));
    }
    // Appended in place: a list of many references grows without being copied at every step.
    for (Slot& slot : m_values)
        if (slot.field == &field)
        {
            std::get<Array<Link>>(slot.value).Append(std::move(link));
            return Result();
        }
    Array<Link> links;
    links.Append(std::move(link));
    return StoreValue(field, std::move(links));
}

Result Object::AddLink(const FieldInfo& field, const Handle& handle)
{
    if (handle.IsNull())
        return Fail("null reference");
    // A handle that stands for an object of this library becomes a link to that object, so it can
    // be written as an id; other handles are kept as they are.
    if (Object* target = HandleObject(handle))
        return SetLink(field, LinkTo(target));
    Link link;
    link.SetHandle(handle);
    return SetLink(field, link);
}

Result Object::AddLink(const FieldInfo& field, const String& text)
{
    if (text.IsEmpty())
        return Fail("empty reference");
    Link link;
    // "#" followed by a valid id is kept as an unresolved id, to be looked up by ResolveLink.
    // Everything else, a lone "#" included, stays free text, and escapes are not decoded here.
    if (text.Length() > 1 && text[0] == u'#')
        link.id = ObjectId::FromText(text.Substring(1));
    if (link.id.IsEmpty())
        link.SetText(text);
    return SetLink(field, link);
}

Result Object::AddLink(const FieldInfo& field, Object* target)
{
    if (!target)
        return Fail("null reference");
    return SetLink(field, LinkTo(target));
}

std::size_t Object::NumberOfLinks(const FieldInfo& field) const
{
    const FieldValue* stored = FindValue(field);
    return stored ? std::get<Array<Link>>(*stored).Count() : 0;
}

Handle Object::LinkHandle(const FieldInfo& field, std::size_t i) const
{
    // The linked object comes first, and looking for it may bind the link. If there is none, the
    // stored handle is returned, which is null for a link that has only an id or a text.
    Object* target = ResolveLink(field, i);
    if (target)
        return ObjectHandle(target);
    const FieldValue* stored = FindValue(field);
    if (stored && i < std::get<Array<Link>>(*stored).Count())
        return std::get<Array<Link>>(*stored)[i].GetHandle();
    return Handle();
}

Result Object::LinkText(const FieldInfo& field, std::size_t i, String& text) const
{
    const FieldValue* stored = FindValue(field);
    if (!stored || i >= std::get<Array<Link>>(*stored).Count())
        return Fail("no such reference");
    const Link& link = std::get<Array<Link>>(*stored)[i];
    // Free text is returned as it was set, without the escapes that LinkToText would add.
    text = link.Text().IsEmpty() ? LinkToText(link) : link.Text();
    return Result();
}

Object* Object::ResolveLink(const FieldInfo& field, std::size_t i) const
{
    const FieldValue* stored = FindValue(field);
    if (!stored || i >= std::get<Array<Link>>(*stored).Count())
        return nullptr;
    // A link by id is bound to what it finds, so that later resolutions do not search the tree again.
    Link& link = const_cast<Link&>(std::get<Array<Link>>(*stored)[i]);
    // Once bound, a link is not looked up by id again, even if its target is gone and another
    // object now has that id.
    if (link.target)
        return link.target->GetObject();
    if (link.id.IsEmpty())
        return nullptr;
    Object* found = ResolveId(link.id);
    // Writes to the link although the method is const, so calls from several threads are not mere
    // reads. An id that was not found stays unbound, and a later call searches again, by which
    // time the object may have been added.
    if (found)
        link.target = found->Anchor();
    return found;
}

Result Object::DeleteLink(const FieldInfo& field, std::size_t i)
{
    const FieldValue* stored = FindValue(field);
    if (!stored || i >= std::get<Array<Link>>(*stored).Count())
        return Fail("no such reference");
    Array<Link>& links = std::get<Array<Link>>(const_cast<FieldValue&>(*stored));
    links.RemoveAt(i);
    // Drops the slot along with the last link, so that the field reads as not set rather than as
    // an empty list.
    if (links.IsEmpty())
        RemoveValue(field);
    return Result();
}

Result Object::AddHandleValue(const FieldInfo& field, const Handle& handle)
{
    if (const FieldValue* stored = FindValue(field))
    {
        std::get<Array<Handle>>(const_cast<FieldValue&>(*stored)).Append(handle);
        return Result();
    }
    return StoreValue(field, Array<Handle>{handle});
}

namespace
{
// The fields of a class that can hold run-time handles, kept per thread: the walk asks for every object,
// and most fields of most classes hold none.
const std::vector<const FieldInfo*>& HandleFields(const ClassInfo& cls)
{
    // One table per thread needs no lock. Entries are kept by class address for the life of the
    // thread, so a class must not move or change its fields.
    thread_local std::unordered_map<const ClassInfo*, std::vector<const FieldInfo*>> known;
    // Inserts an empty list for a class not met before, and the loop below fills it once.
    // References to entries of an unordered_map stay valid when others are added, which
    // HandleFieldMemo depends on when it keeps their addresses.
    const auto [entry, added] = known.try_emplace(&cls);
    if (added)
        for (const FieldInfo* field : Schema::Fields(cls))
            if (field->kind == FieldKind::Ref || field->kind == FieldKind::Refs || field->kind == FieldKind::Handles)
                entry->second.push_back(field);
    return entry->second;
}

// The handle fields of the classes met in one walk, in front of the per-thread table.
class HandleFieldMemo
{
public:
    const std::vector<const FieldInfo*>& Of(const ClassInfo& cls)
    {
        if (const std::vector<const FieldInfo*>* known = m_memo.Find(cls))
            return *known;
        const std::vector<const FieldInfo*>& fields = HandleFields(cls);
        m_memo.Keep(cls, &fields);
        return fields;
    }

private:
    ClassMemo<const std::vector<const FieldInfo*>> m_memo;
};
} // namespace

Array<Handle> CollectRunTimeHandles(const Object& root)
{
    // Handles are appended as they are met, in document order and with duplicates kept. Links to
    // objects of the tree contribute nothing, since they carry no handle.
    Array<Handle> out;
    HandleFieldMemo memo;
    // Depth first with a stack of its own: a deep document must not exhaust the call stack.
    std::vector<const Object*> pending{&root};
    while (!pending.empty())
    {
        const Object* o = pending.back();
        pending.pop_back();
        for (const FieldInfo* field : memo.Of(o->GetClass()))
        {
            const FieldValue* value = o->FindValue(*field);
            if (!value)
                continue;
            if (field->kind == FieldKind::Ref || field->kind == FieldKind::Refs)
            {
                for (const Link& link : std::get<Array<Link>>(*value))
                    if (!link.GetHandle().IsNull())
                        out.Append(link.GetHandle());
            }
            else if (field->kind == FieldKind::Handles)
                for (const Handle& h : std::get<Array<Handle>>(*value))
                    out.Append(h);
        }
        const Elements& children = o->GetElements();
        // Pushed from last to first, so that the first child is taken off the stack next and the
        // walk follows document order.
        for (std::size_t i = children.Count(); i-- > 0;)
            pending.push_back(children[i]);
    }
    return out;
}

} // namespace varnel_api
