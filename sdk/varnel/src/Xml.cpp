#include "varnel/Xml.h"
#include "varnel/Stream.h"

#include <expat.h>

#include <cstdio>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>

#include "NumberText.h"
#include "PlainDecimal.h"
#include "RecentAnswers.h"

namespace varnel_api
{

namespace
{
constexpr int kXmlError = 1;
// Documents are shallow; a limit keeps a hostile file from exhausting the stack of the recursive walks.
constexpr std::size_t kMaxDepth = 256;
const char* const kRole = "ownerField";

// U+FFFD in UTF-8.
const char* const kReplacement = "\xEF\xBF\xBD";

// The ASCII that may need escaping: markup and the controls. Without branches, so that loops over it widen.
constexpr bool IsSpecialAscii(unsigned c)
{
    return (int(c < 0x20) | int(c == '&') | int(c == '<') | int(c == '>') | int(c == '"')) != 0;
}

// The bytes that may need replacing: that ASCII and the lead byte of U+FFFE and U+FFFF.
struct SpecialBytes
{
    bool byte[256] = {};
    constexpr SpecialBytes()
    {
        for (unsigned c = 0; c < 0x80; ++c)
            byte[c] = IsSpecialAscii(c);
        byte[0xEF] = true;
    }
};
constexpr SpecialBytes kSpecial;

bool IsChild(FieldKind kind)
{
    return kind == FieldKind::Child || kind == FieldKind::List;
}
bool IsWritten(FieldKind kind)
{
    return !IsChild(kind) && kind != FieldKind::Handles && kind != FieldKind::None;
}

// How the writer puts out an element of a class, worked out once per class and document: the schema's
// look-ups by class and field cost more than the text they give.
// A fixed text the writer puts out often, followed by blanks of its own: one that fits them goes out
// in a copy of a set size, which the compiler makes a few moves, where a copy of its own size is a call.
struct Piece
{
    static constexpr std::size_t kPad = 32;
    explicit Piece(std::string text) : length(text.size()), padded(std::move(text)) { padded.append(kPad, ' '); }
    std::size_t length;
    std::string padded;
};

struct ClassPlan
{
    struct Field
    {
        const FieldInfo* field;
        Piece prefix; // ` name="`
    };
    Piece open;  // `<Name id="`
    Piece close; // `</Name>` and the line end
    // The fields written, and those of run-time handles, in the schema's order.
    std::vector<Field> fields;
    FieldKind content = FieldKind::None;
    // The default field of each class of child met so far.
    std::vector<std::pair<const ClassInfo*, const FieldInfo*>> defaults;

    const FieldInfo* DefaultField(const ClassInfo& parent, const ClassInfo& child)
    {
        for (const auto& [cls, field] : defaults)
            if (cls == &child)
                return field;
        const FieldInfo* field = Schema::DefaultField(parent, child);
        defaults.emplace_back(&child, field);
        return field;
    }
};

// What the writer puts out, gathered in a buffer of its own and handed to the stream in large pieces: many
// small stream or string insertions cost more than the text they write.
class Sink
{
public:
    explicit Sink(std::ostream& out) : m_out(out), m_buffer(2 * kPiece) {}
    ~Sink() { Flush(); }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    // Where `count` more bytes may be written; Done says where they end.
    char* Room(std::size_t count)
    {
        if (m_buffer.size() - m_size < count)
            m_buffer.resize(std::max(2 * m_buffer.size(), m_size + count));
        return m_buffer.data() + m_size;
    }
    void Done(const char* end) { m_size = static_cast<std::size_t>(end - m_buffer.data()); }
    void Put(const char* text, std::size_t count)
    {
        std::memcpy(Room(count), text, count);
        m_size += count;
    }
    void Put(const std::string& text) { Put(text.data(), text.size()); }
    void Put(const Piece& piece)
    {
        char* at = Room(piece.length + Piece::kPad);
        if (piece.length <= Piece::kPad)
            std::memcpy(at, piece.padded.data(), Piece::kPad);
        else
            std::memcpy(at, piece.padded.data(), piece.length);
        m_size += piece.length;
    }
    void Put(char c)
    {
        *Room(1) = c;
        ++m_size;
    }
    // What is written so far; Cut takes back what came after.
    std::size_t Size() const { return m_size; }
    void Cut(std::size_t size) { m_size = size; }

    // Room for a value's text where it goes through the general path.
    std::string& Scratch() { return m_scratch; }
    // The single fields taken by the earlier siblings at that depth: one list per depth, kept (each on its
    // own, so that growing deeper leaves the lists of the levels above in place; a deque's indexing cost
    // more than the list's use).
    std::vector<const FieldInfo*>& Taken(std::size_t depth)
    {
        while (m_taken.size() <= depth)
            m_taken.push_back(std::make_unique<std::vector<const FieldInfo*>>());
        std::vector<const FieldInfo*>& taken = *m_taken[depth];
        taken.clear();
        return taken;
    }
    ClassPlan& Plan(const ClassInfo& cls)
    {
        if (ClassPlan* known = m_memo.Find(cls))
            return *known;
        std::unique_ptr<ClassPlan>& plan = m_plans[&cls];
        if (!plan)
            plan = MakePlan(cls);
        m_memo.Keep(cls, plan.get());
        return *plan;
    }
    // After each element: the text goes out once a piece is full.
    void Step()
    {
        if (m_size >= kPiece)
            Flush();
    }
    void Flush()
    {
        m_out.write(m_buffer.data(), static_cast<std::streamsize>(m_size));
        m_size = 0;
    }

private:
    static std::unique_ptr<ClassPlan> MakePlan(const ClassInfo& cls)
    {
        auto plan = std::make_unique<ClassPlan>(ClassPlan{Piece(std::string("<") + cls.name + " id=\""),
                                                          Piece(std::string("</") + cls.name + ">\n"),
                                                          {}, FieldKind::None, {}});
        for (const FieldInfo* field : Schema::Fields(cls))
            if (field->kind == FieldKind::Handles || IsWritten(field->kind))
                plan->fields.push_back({field, Piece(" " + Schema::XmlNameUTF8(*field) + "=\"")});
        plan->content = Schema::ContentKind(cls);
        return plan;
    }

    static constexpr std::size_t kPiece = 1 << 16;
    std::ostream& m_out;
    std::vector<char> m_buffer;
    std::size_t m_size = 0;
    std::string m_scratch;
    std::vector<std::unique_ptr<std::vector<const FieldInfo*>>> m_taken;
    std::unordered_map<const ClassInfo*, std::unique_ptr<ClassPlan>> m_plans;
    ClassMemo<ClassPlan> m_memo;
};

void PutEscaped(Sink& out, const std::string& text, bool attribute)
{
    // Runs of plain characters go out in one write.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        while (i < text.size() && !kSpecial.byte[static_cast<unsigned char>(text[i])])
            ++i;
        if (i == text.size())
            break;
        const char* replacement = nullptr;
        std::size_t length = 1; // of the character replaced
        switch (text[i])
        {
        case '&':
            replacement = "&amp;";
            break;
        case '<':
            replacement = "&lt;";
            break;
        case '>':
            replacement = "&gt;";
            break;
        case '"':
            replacement = attribute ? "&quot;" : nullptr;
            break;
        case '\n':
            replacement = attribute ? "&#10;" : nullptr;
            break;
        case '\r':
            replacement = "&#13;";
            break;
        case '\t':
            replacement = attribute ? "&#9;" : nullptr;
            break;
        default:
            // Characters XML 1.0 has no place for, not even as references (other controls, U+FFFE and
            // U+FFFF), become U+FFFD, so that what is written always parses.
            if (static_cast<unsigned char>(text[i]) < 0x20)
                replacement = kReplacement;
            else if (static_cast<unsigned char>(text[i]) == 0xEF && i + 2 < text.size() &&
                     static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                     (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE)
            {
                replacement = kReplacement;
                length = 3;
            }
            break;
        }
        if (!replacement)
            continue;
        out.Put(text.data() + run, i - run);
        out.Put(replacement, std::strlen(replacement));
        i += length - 1;
        run = i + 1;
    }
    out.Put(text.data() + run, text.size() - run);
}

// A text in UTF-8, escaped or not. ASCII that needs no escaping, nearly every text a document holds, is
// narrowed straight into the output; anything else goes through its UTF-8 form.
void PutText(Sink& out, const TextValue& text, bool escape, bool attribute)
{
    const char16_t* __restrict const units = text.Units();
    const std::size_t length = text.Length();
    // Narrowed into the room and looked at in the same loop, without branches, so that the compiler can
    // widen it; the room is only taken when the text needs nothing else.
    char* __restrict const at = out.Room(length);
    char16_t wide = 0, special = 0;
    for (std::size_t i = 0; i < length; ++i)
    {
        const char16_t c = units[i];
        at[i] = static_cast<char>(c);
        wide |= c;
        special |= IsSpecialAscii(c) ? 1 : 0;
    }
    if (wide < 0x80 && !(escape && special))
    {
        out.Done(at + length);
        return;
    }
    std::string& utf8 = out.Scratch();
    utf8.clear();
    text.ToString().AppendUTF8To(utf8);
    if (escape)
        PutEscaped(out, utf8, attribute);
    else
        out.Put(utf8);
}

// An id is letters, digits and "_-." (SetId refuses any other): nothing in it needs escaping. A numbered
// id, nearly every one, goes straight into the output, without a text of its own first.
void PutId(Sink& out, const ObjectId& id)
{
    std::uint64_t number = 0;
    if (id.Number(number))
    {
        char* const at = out.Room(sizeof(ObjectId::Room));
        at[0] = 'i';
        at[1] = 'd';
        char* const end = at + 2 + number_text::DecimalLength(number);
        number_text::WriteDigitsBefore(end, number);
        out.Done(end);
        return;
    }
    ObjectId::Room room;
    const std::string_view text = id.Text(room);
    out.Put(text.data(), text.size());
}

// Numbers never need escaping; a long list goes out in pieces of bounded room.
template <typename T> void PutNumbers(Sink& out, const T* values, std::size_t count)
{
    constexpr std::size_t kChunk = 1024;
    for (std::size_t from = 0; from < count; from += kChunk)
    {
        const std::size_t to = std::min(count, from + kChunk);
        char* at = out.Room((to - from) * (kNumberRoom + 1));
        for (std::size_t i = from; i < to; ++i)
        {
            if (i)
                *at++ = ' ';
            at = WriteNumber(at, values[i]);
        }
        out.Done(at);
    }
}

// Links to live objects, nearly every link a document holds, as "#id" items; false, with nothing written,
// for a list that holds any other kind of link.
bool PutObjectLinks(Sink& out, const Array<Link>& links)
{
    const std::size_t start = out.Size();
    for (std::size_t i = 0; i < links.Count(); ++i)
    {
        const Link& link = links[i];
        const Object* target = link.target ? link.target->GetObject() : nullptr;
        if (!target)
        {
            out.Cut(start);
            return false;
        }
        out.Put(i ? " #" : "#", i ? 2 : 1);
        PutId(out, target->Id());
    }
    return true;
}

// A value's text as Schema::AppendValueUTF8 gives it, escaped; numbers, texts and links without a detour.
void PutValue(Sink& out, FieldKind kind, const EnumInfo* enumInfo, const FieldValue& value, bool attribute)
{
    switch (kind)
    {
    case FieldKind::Text:
        PutText(out, std::get<TextValue>(value), true, attribute);
        return;
    case FieldKind::Int:
        PutNumbers(out, &std::get<int>(value), 1);
        return;
    case FieldKind::Real:
        PutNumbers(out, &std::get<double>(value), 1);
        return;
    case FieldKind::Vec:
    {
        const Vector& v = std::get<VectorValue>(value).Get();
        const double xyz[3] = {v[0], v[1], v[2]};
        PutNumbers(out, xyz, 3);
        return;
    }
    case FieldKind::Reals:
        PutNumbers(out, std::get<Array<double>>(value).Data(), std::get<Array<double>>(value).Count());
        return;
    case FieldKind::Ints:
        PutNumbers(out, std::get<Array<int>>(value).Data(), std::get<Array<int>>(value).Count());
        return;
    case FieldKind::Ref:
    case FieldKind::Refs:
        if (PutObjectLinks(out, std::get<Array<Link>>(value)))
            return;
        [[fallthrough]];
    default:
    {
        std::string& text = out.Scratch();
        text.clear();
        Schema::AppendValueUTF8(kind, enumInfo, value, text);
        PutEscaped(out, text, attribute);
        return;
    }
    }
}

// The role a reader gives a child that carries none: its default field, unless that single field is
// already taken by an earlier sibling (`taken`: the single fields the earlier siblings hold).
const FieldInfo* ImpliedField(const FieldInfo* field, const std::vector<const FieldInfo*>& taken)
{
    if (field && field->kind == FieldKind::Child)
        for (const FieldInfo* held : taken)
            if (held == field)
                return nullptr;
    return field;
}

void Indent(Sink& out, std::size_t width)
{
    // Eight at a time: most indents are a few of them.
    char* at = out.Room(width + 8);
    for (std::size_t i = 0; i < width; i += 8)
        std::memcpy(at + i, "        ", 8);
    out.Done(at + width);
}

void NoteSingleField(std::vector<const FieldInfo*>& taken, const Object& sibling)
{
    const FieldInfo* held = sibling.GetOwnerField();
    if (held && held->kind == FieldKind::Child)
        taken.push_back(held);
}

void WriteHandleNames(Sink& out, const Object& o, const ClassPlan::Field& field,
                      const XmlWriter::HandleNames& names)
{
    const FieldValue* value = o.FindValue(*field.field);
    if (!value)
        return;
    std::string text;
    for (const Handle& h : std::get<Array<Handle>>(*value))
    {
        const std::string name = names(h);
        if (!name.empty())
            text += (text.empty() ? "" : " ") + h.GetType().ToUTF8() + ":" + name;
    }
    if (text.empty())
        return;
    out.Put(field.prefix);
    PutEscaped(out, text, true);
    out.Put('"');
}

void WriteAttribute(Sink& out, const ClassPlan::Field& field, const FieldValue& value)
{
    const std::size_t before = out.Size();
    out.Put(field.prefix);
    const std::size_t start = out.Size();
    PutValue(out, field.field->kind, field.field->enumInfo, value, true);
    // References that hold only run-time handles have nothing to write.
    if (out.Size() == start && (field.field->kind == FieldKind::Ref || field.field->kind == FieldKind::Refs) &&
        !std::get<Array<Link>>(value).IsEmpty() && !std::get<Array<Link>>(value)[0].GetHandle().IsNull())
    {
        out.Cut(before);
        return;
    }
    out.Put('"');
}

// `implied` is the role a reader would give the object, for an object with an owner.
void WriteObject(Sink& out, const Object& o, int depth, bool indented, bool owned, const FieldInfo* implied,
                 const XmlWriter::HandleNames& names)
{
    ClassPlan& plan = out.Plan(o.GetClass());
    const std::size_t indent = static_cast<std::size_t>(depth) * 2;
    if (indented)
        Indent(out, indent);
    out.Put(plan.open);
    PutId(out, o.Id());
    out.Put('"');
    if (owned && implied != o.GetOwnerField())
    {
        out.Put(' ');
        out.Put(kRole, std::strlen(kRole));
        out.Put("=\"", 2);
        if (o.GetOwnerField())
            PutEscaped(out, Schema::XmlNameUTF8(*o.GetOwnerField()), true);
        out.Put('"');
    }
    for (const ClassPlan::Field& field : plan.fields)
    {
        if (field.field->kind == FieldKind::Handles)
        {
            if (names)
                WriteHandleNames(out, o, field, names);
            continue;
        }
        if (const FieldValue* value = o.FindValue(*field.field))
            WriteAttribute(out, field, *value);
    }
    // Empty text content is written as none.
    const std::size_t open = out.Size();
    out.Put('>');
    const std::size_t start = out.Size();
    if (o.HasContent())
        PutValue(out, plan.content, nullptr, o.Content(), false);
    const bool hasContent = out.Size() > start;
    const Elements& children = o.GetElements();
    if (!hasContent && children.IsEmpty())
    {
        out.Cut(open);
        out.Put("/>\n", 3);
        out.Step();
        return;
    }
    if (!children.IsEmpty())
    {
        // Content ends where the first child starts, so that child follows it directly.
        if (!hasContent)
            out.Put('\n');
        out.Step();
        bool first = true;
        std::vector<const FieldInfo*>& taken = out.Taken(static_cast<std::size_t>(depth));
        for (const Object* child : children)
        {
            WriteObject(out, *child, depth + 1, !(first && hasContent), true,
                        ImpliedField(plan.DefaultField(o.GetClass(), child->GetClass()), taken), names);
            first = false;
            NoteSingleField(taken, *child);
        }
        Indent(out, indent);
    }
    out.Put(plan.close);
    out.Step();
}

// The objects read, by id. Ids a counter made ("id" and a number, as objects are given them) are the common
// case: they are kept in an array by their number, so that the look-ups of a long document, which mostly
// go from one number to the next, stay near each other in memory. The array is no longer than an eighth of
// the document's size, so a large number in a small document cannot make it large. Any other id goes into
// a hash table: open addressing on the id's hash, so that a look-up touches one slot and, on a matching
// hash, the object; the objects' own ids are the keys. An id is hashed by its code units, so that the UTF-8
// text of a reference (ids are ASCII) finds it without being widened. The hash is keyed (SipHash-1-3 with
// a key drawn once per process): ids chosen to share slots, which would make each look-up walk them all,
// cannot be found without the key.
class IdTable
{
public:
    explicit IdTable(std::size_t documentSize)
        : m_numbered(std::max<std::size_t>(1024, documentSize / 8)), m_key(ProcessKey())
    {
    }

    // False when an object already has that id.
    bool Insert(Object* object)
    {
        ObjectId::Room room;
        std::string_view id;
        std::size_t number = 0;
        if (Numbered(object->Id(), room, id, number))
        {
            if (number >= m_byNumber.size())
                m_byNumber.resize(std::min(m_numbered, std::max(number + 1, 2 * m_byNumber.size())));
            if (m_byNumber[number])
                return false;
            m_byNumber[number] = object;
            return true;
        }
        if (2 * (m_count + 1) > m_slots.size())
            Grow();
        const std::size_t hash = Hash(id.data(), id.size());
        std::size_t i = hash & (m_slots.size() - 1);
        for (; m_slots[i].object; i = (i + 1) & (m_slots.size() - 1))
            if (m_slots[i].hash == hash && Equal(*m_slots[i].object, id.data(), id.size()))
                return false;
        m_slots[i] = Slot{hash, object};
        ++m_count;
        return true;
    }

    Object* Find(const ObjectId& id) const
    {
        ObjectId::Room room;
        std::string_view text;
        std::size_t number = 0;
        if (Numbered(id, room, text, number))
            return number < m_byNumber.size() ? m_byNumber[number] : nullptr;
        return Find(text.data(), text.size());
    }
    Object* Find(std::string_view ascii) const { return Find(ascii.data(), ascii.size()); }
    // The same for the text of a reference's item; when no object has that id yet, `id` is made the id, from
    // the digits read here for a counter's id, so that a forward reference reads them once.
    Object* Find(std::string_view ascii, ObjectId& id) const
    {
        std::size_t number = 0;
        if (Numbered(ascii.data(), ascii.size(), number))
        {
            if (number < m_byNumber.size() && m_byNumber[number])
                return m_byNumber[number];
            id = ObjectId::Numbered(number);
            return nullptr;
        }
        if (Object* found = FindHashed(ascii.data(), ascii.size()))
            return found;
        id = ObjectId::FromText(ascii);
        return nullptr;
    }

private:
    struct Slot
    {
        std::size_t hash;
        Object* object;
    };

    template <typename C> static char16_t Unit(C c) { return static_cast<std::make_unsigned_t<C>>(c); }

    struct Key
    {
        std::uint64_t k0, k1;
    };

    static Key ProcessKey()
    {
        static const Key key = []
        {
            std::uint64_t words[2] = {0, 0};
            try
            {
                std::random_device device;
                for (std::uint64_t& word : words)
                    word = (std::uint64_t(device()) << 32) ^ device();
            }
            catch (...)
            {
                // No random source: the clock and where the stack lies still differ from run to run.
                int local = 0;
                words[0] = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
                words[1] = reinterpret_cast<std::uintptr_t>(&local);
            }
            return Key{words[0], words[1]};
        }();
        return key;
    }

    static std::uint64_t Rotate(std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

    // SipHash-1-3 of the code units as little-endian 16-bit words.
    template <typename C> std::size_t Hash(const C* text, std::size_t length) const
    {
        std::uint64_t v0 = 0x736f6d6570736575ULL ^ m_key.k0, v1 = 0x646f72616e646f6dULL ^ m_key.k1,
                      v2 = 0x6c7967656e657261ULL ^ m_key.k0, v3 = 0x7465646279746573ULL ^ m_key.k1;
        const auto round = [&]
        {
            v0 += v1;
            v1 = Rotate(v1, 13) ^ v0;
            v0 = Rotate(v0, 32);
            v2 += v3;
            v3 = Rotate(v3, 16) ^ v2;
            v0 += v3;
            v3 = Rotate(v3, 21) ^ v0;
            v2 += v1;
            v1 = Rotate(v1, 17) ^ v2;
            v2 = Rotate(v2, 32);
        };
        const auto unit = [text](std::size_t i) { return static_cast<std::uint64_t>(Unit(text[i])); };
        std::size_t i = 0;
        for (; i + 4 <= length; i += 4)
        {
            const std::uint64_t word = unit(i) | unit(i + 1) << 16 | unit(i + 2) << 32 | unit(i + 3) << 48;
            v3 ^= word;
            round();
            v0 ^= word;
        }
        std::uint64_t last = static_cast<std::uint64_t>((2 * length) & 0xff) << 56;
        for (int shift = 0; i < length; ++i, shift += 16)
            last |= unit(i) << shift;
        v3 ^= last;
        round();
        v0 ^= last;
        v2 ^= 0xff;
        round();
        round();
        round();
        return static_cast<std::size_t>(v0 ^ v1 ^ v2 ^ v3);
    }

    // "id" and a number below the array's limit, written as a counter writes it (no leading zero).
    static constexpr std::uint64_t kNumberedLimit = 1000000000; // nine digits
    template <typename C> bool Numbered(const C* text, std::size_t length, std::size_t& number) const
    {
        if (length < 3 || length > 11 || text[0] != 'i' || text[1] != 'd' || (text[2] == '0' && length > 3))
            return false;
        std::size_t value = 0;
        for (std::size_t i = 2; i < length; ++i)
        {
            const char16_t unit = Unit(text[i]);
            if (unit < u'0' || unit > u'9')
                return false;
            value = value * 10 + (unit - u'0');
        }
        number = value;
        return value < m_numbered;
    }
    // The same for a kept id: its number without a text when it has one, its text otherwise. A kept text is
    // never a counter's (those are kept as numbers), and a number past the limit is no more so as a text.
    bool Numbered(const ObjectId& id, ObjectId::Room& room, std::string_view& text, std::size_t& number) const
    {
        std::uint64_t value = 0;
        if (id.Number(value) && value < m_numbered && value < kNumberedLimit)
        {
            number = static_cast<std::size_t>(value);
            return true;
        }
        text = id.Text(room);
        return false;
    }

    template <typename C> Object* Find(const C* text, std::size_t length) const
    {
        std::size_t number = 0;
        if (Numbered(text, length, number))
            return number < m_byNumber.size() ? m_byNumber[number] : nullptr;
        return FindHashed(text, length);
    }

    template <typename C> Object* FindHashed(const C* text, std::size_t length) const
    {
        if (m_slots.empty())
            return nullptr;
        const std::size_t hash = Hash(text, length);
        for (std::size_t i = hash & (m_slots.size() - 1); m_slots[i].object; i = (i + 1) & (m_slots.size() - 1))
            if (m_slots[i].hash == hash && Equal(*m_slots[i].object, text, length))
                return m_slots[i].object;
        return nullptr;
    }

    template <typename C> static bool Equal(const Object& object, const C* text, std::size_t length)
    {
        ObjectId::Room room;
        const std::string_view id = object.Id().Text(room);
        if (id.size() != length)
            return false;
        for (std::size_t i = 0; i < length; ++i)
            if (Unit(id[i]) != Unit(text[i]))
                return false;
        return true;
    }

    void Grow()
    {
        std::vector<Slot> old(std::max<std::size_t>(64, 2 * m_slots.size()));
        old.swap(m_slots);
        for (const Slot& slot : old)
            if (slot.object)
            {
                std::size_t i = slot.hash & (m_slots.size() - 1);
                while (m_slots[i].object)
                    i = (i + 1) & (m_slots.size() - 1);
                m_slots[i] = slot;
            }
    }

    const std::size_t m_numbered; // the array's limit
    const Key m_key;
    std::vector<Object*> m_byNumber;
    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

struct PendingLinks
{
    Object* object;
    const FieldInfo* field;
    // Where the element starts; its line is counted only for a message.
    XML_Index byte;
};

struct Frame
{
    Object* object;
    // What the element holds before its first child, gathered while it may be its content.
    std::string text;
    bool holdsContent;
    bool sawChild;
    // Text other than blanks where only blanks may stand, refused when the element's text is taken.
    bool strayText;
};

// The open elements. A frame closed keeps its text's buffer for the next element at that depth, so that
// the content of each element is not gathered in an allocation of its own.
class FrameStack
{
public:
    bool empty() const { return m_depth == 0; }
    std::size_t size() const { return m_depth; }
    Frame& back() { return m_frames[m_depth - 1]; }
    void push(Object* object, bool holdsContent)
    {
        if (m_depth == m_frames.size())
            m_frames.emplace_back();
        Frame& frame = m_frames[m_depth++];
        frame.object = object;
        frame.text.clear();
        frame.holdsContent = holdsContent;
        frame.sawChild = false;
        frame.strayText = false;
    }
    void pop() { --m_depth; }

private:
    std::vector<Frame> m_frames;
    std::size_t m_depth = 0;
};

// Whether `length` bytes at `text` are all spaces, read as two words that may overlap.
template <typename Word> bool SpacesInTwoWords(const char* text, std::size_t length)
{
    Word first, last;
    std::memcpy(&first, text, sizeof first);
    std::memcpy(&last, text + length - sizeof last, sizeof last);
    constexpr Word kSpaces = static_cast<Word>(0x2020202020202020ULL);
    return first == kSpaces && last == kSpaces;
}

bool IsBlankText(const char* text, std::size_t length)
{
    // Between elements: a line's end alone, or an indent, which is spaces; eight at a time, and what is
    // left of an indent in one more word.
    if (length == 1)
        return IsBlank(*text);
    std::size_t i = 0;
    for (std::uint64_t word = 0; i + 8 <= length; i += 8)
    {
        std::memcpy(&word, text + i, 8);
        if (word != 0x2020202020202020ULL)
            break;
    }
    if (i == length)
        return true;
    if (length >= 8 ? i + 8 > length && SpacesInTwoWords<std::uint64_t>(text, length)
                    : length >= 4 ? SpacesInTwoWords<std::uint32_t>(text, length)
                                  : length >= 2 && SpacesInTwoWords<std::uint16_t>(text, length))
        return true;
    for (; i < length; ++i)
        if (!IsBlank(text[i]))
            return false;
    return true;
}

// The classes of the last few elements, by name, with the kind of content they hold: a document names a
// few classes over and over.
class RecentClasses
{
public:
    const ClassInfo* Find(const char* name, FieldKind& content)
    {
        if (const Entry* entry = m_recent.Find(
                [name](const Entry& e)
                { return e.cls && e.cls->name[0] == name[0] && std::strcmp(e.cls->name, name) == 0; }))
        {
            content = entry->content;
            return entry->cls;
        }
        const ClassInfo* cls = Schema::FindClass(name);
        if (cls)
            content = m_recent.Keep(Entry{cls, Schema::ContentKind(*cls)}).content;
        return cls;
    }

private:
    struct Entry
    {
        const ClassInfo* cls = nullptr;
        FieldKind content = FieldKind::None;
    };
    RecentAnswers<Entry> m_recent;
};

// The fields of the last few attributes, by class and name: a document names a few attributes of a few
// classes over and over.
class RecentFields
{
public:
    const FieldInfo* Find(const ClassInfo& cls, const char* name)
    {
        if (const Entry* entry = m_recent.Find(
                [&cls, name](const Entry& e)
                { return e.cls == &cls && e.name[0] == name[0] && std::strcmp(e.name, name) == 0; }))
            return entry->field;
        const FieldInfo* field = Schema::FindField(cls, name);
        if (field)
            m_recent.Keep(Entry{&cls, Schema::XmlNameUTF8(*field).c_str(), field});
        return field;
    }

private:
    struct Entry
    {
        const ClassInfo* cls = nullptr;
        const char* name = "";
        const FieldInfo* field = nullptr;
    };
    RecentAnswers<Entry> m_recent;
};

// An item of a reference read as "#id": its object when that was read before, its id otherwise.
struct ReferenceItem
{
    Object* target;
    ObjectId id;
};

struct ParseState
{
    explicit ParseState(std::size_t documentSize) : ids(documentSize) {}

    XML_Parser parser = nullptr;
    std::unique_ptr<Object> root;
    FrameStack stack;
    IdTable ids;
    RecentClasses classes;
    RecentFields fields;
    std::vector<PendingLinks> links;
    // The items of the reference being read, kept for the next.
    std::vector<ReferenceItem> items;
    String error;
    bool failed = false;
    const XmlReader::HandleResolver* resolve = nullptr;

    long Line() const { return static_cast<long>(XML_GetCurrentLineNumber(parser)); }

    void Fail(const String& message)
    {
        if (failed)
            return;
        failed = true;
        error = String::Format("line %ld: ", Line()) + message;
        XML_StopParser(parser, XML_FALSE);
    }

    // The text an element holds before its first child, or all of it: its content or blanks.
    bool TakeText(Frame& frame)
    {
        const bool ok = TakeTextOf(frame);
        frame.text.clear();
        return ok;
    }

    bool TakeTextOf(const Frame& frame)
    {
        if (frame.holdsContent && !frame.sawChild)
        {
            if (frame.text.empty())
                return true;
            Result r = frame.object->SetContentUTF8(frame.text);
            if (r.Ok())
                return true;
            Fail(String("content of '") + String(frame.object->GetClass().name) + String("': ") +
                 r.GetError(0).text);
            return false;
        }
        if (!frame.strayText)
            return true;
        Fail(String("text in '") + String(frame.object->GetClass().name) + String("', which holds none"));
        return false;
    }
};

String Quoted(const char* text)
{
    return String("'") + String(text) + String("'");
}

// A reference whose every item is a plain "#id" is read here: each item names an object read before it, to
// which it is bound now, or keeps its id for the end of the document (`pending`). False, with nothing
// stored, for any other reference, which is read as any value is.
bool ReadPlainReference(ParseState& s, Object* object, const FieldInfo& field, std::string_view text,
                        bool& pending)
{
    std::vector<ReferenceItem>& items = s.items;
    items.clear();
    for (std::size_t at = 0;;)
    {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        if (at == text.size())
            break;
        if (text[at] != '#')
            return false;
        const std::size_t start = ++at;
        // Digits, most of a counter's id, by one comparison each.
        for (; at < text.size(); ++at)
            if (static_cast<unsigned char>(text[at] - '0') >= 10 && !ObjectId::IsIdByte(text[at]))
                break;
        if (at == start || (text[start] >= '0' && text[start] <= '9') ||
            (at < text.size() && !IsBlank(text[at])))
            return false;
        ReferenceItem& item = items.emplace_back();
        item.target = s.ids.Find(text.substr(start, at - start), item.id);
    }
    if (items.empty() || (field.kind == FieldKind::Ref && items.size() != 1))
        return false;
    Array<Link> links;
    links.Reserve(items.size());
    pending = false;
    for (ReferenceItem& item : items)
    {
        if (item.target)
            links.Append(Object::LinkTo(item.target));
        else
        {
            Link link;
            link.id = std::move(item.id);
            links.Append(std::move(link));
            pending = true;
        }
    }
    object->StoreValue(field, FieldValue(std::move(links)));
    return true;
}

// Reads one attribute into the new object; false after a failure.
bool ReadAttribute(ParseState& s, Object* object, const char* name, const char* text)
{
    const std::size_t length = std::strlen(text);
    if (name[0] == 'i' && name[1] == 'd' && name[2] == 0)
    {
        if (!object->SetId(ObjectId::FromText(std::string_view(text, length))))
            return s.Fail(String("bad id ") + Quoted(text)), false;
        if (!s.ids.Insert(object))
            return s.Fail(String("repeated id ") + Quoted(text)), false;
        return true;
    }
    const FieldInfo* field = s.fields.Find(object->GetClass(), name);
    if (field && field->kind == FieldKind::Handles)
    {
        if (!s.resolve || !*s.resolve)
            return true;
        Array<Handle> handles;
        std::istringstream words{std::string(text)};
        std::string word;
        while (words >> word)
        {
            const std::size_t colon = word.find(':');
            Handle handle;
            std::string reason = "no type";
            if (colon == std::string::npos || colon == 0 ||
                !(*s.resolve)(word.substr(0, colon), word.substr(colon + 1), handle, reason))
                return s.Fail(String("attribute ") + Quoted(name) + String(": ") + Quoted(word.c_str()) +
                              String(" names no handle: ") + String(reason)),
                       false;
            handles.Append(handle);
        }
        object->StoreValue(*field, FieldValue(std::move(handles)));
        return true;
    }
    if (!field || !IsWritten(field->kind))
        return s.Fail(String("unknown attribute ") + Quoted(name) + String(" on ") +
                      Quoted(object->GetClass().name)),
               false;
    const bool isReference = field->kind == FieldKind::Ref || field->kind == FieldKind::Refs;
    bool pending = isReference;
    if (!isReference || !ReadPlainReference(s, object, *field, std::string_view(text, length), pending))
    {
        FieldValue parsed;
        String error;
        if (!Schema::ParseValueUTF8(field->kind, field->enumInfo, std::string_view(text, length), parsed, error))
            return s.Fail(String("attribute ") + Quoted(name) + String(": ") + error), false;
        object->StoreValue(*field, std::move(parsed));
    }
    if (pending)
        s.links.push_back(PendingLinks{object, field, XML_GetCurrentByteIndex(s.parser)});
    return true;
}

void OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    ParseState& s = *static_cast<ParseState*>(data);
    if (s.failed)
        return;
    FieldKind content = FieldKind::None;
    const ClassInfo* cls = s.classes.Find(name, content);
    if (!cls || !cls->create)
        return s.Fail(String("unknown element ") + Quoted(name));
    Object* parent = nullptr;
    if (s.stack.size() >= kMaxDepth)
        return s.Fail(String::Format("elements nested deeper than %zu", kMaxDepth));
    if (!s.stack.empty())
    {
        Frame& frame = s.stack.back();
        if (!s.TakeText(frame))
            return;
        frame.sawChild = true;
        parent = frame.object;
    }
    else if (s.root)
        return s.Fail(String("a second root element"));
    std::unique_ptr<Object> object(cls->create());
    if (!object)
        return s.Fail(String("out of memory"));

    const char* role = nullptr;
    for (const XML_Char** a = attributes; *a; a += 2)
    {
        if (a[0][0] == kRole[0] && std::strcmp(a[0], kRole) == 0)
            role = a[1];
        else if (!ReadAttribute(s, object.get(), a[0], a[1]))
            return;
    }
    Object* raw = object.get();
    if (!parent)
    {
        if (role)
            return s.Fail(String("a role on the root element"));
        s.root = std::move(object);
    }
    else
    {
        Result attached;
        if (!role)
            attached = parent->Attach(raw, nullptr);
        else if (!*role)
            attached = parent->AttachElement(raw);
        else
        {
            const FieldInfo* field = Schema::FindField(parent->GetClass(), String(role));
            if (!field || !IsChild(field->kind))
                return s.Fail(String("no role ") + Quoted(role) + String(" in ") +
                              Quoted(parent->GetClass().name));
            // A single role given twice would delete the first holder, which ids already name.
            if (field->kind == FieldKind::Child && parent->ChildOf(*field))
                return s.Fail(String("a second ") + Quoted(role) + String(" in ") +
                              Quoted(parent->GetClass().name));
            attached = parent->Attach(raw, field);
        }
        if (!attached.Ok())
            return s.Fail(attached.GetError(0).text);
        object.release(); // the parent owns it now
    }
    s.stack.push(raw, content != FieldKind::None);
}

void OnEnd(void* data, const XML_Char*)
{
    ParseState& s = *static_cast<ParseState*>(data);
    if (s.failed)
        return;
    if (s.TakeText(s.stack.back()))
        s.stack.pop();
}

// No document type declarations: nothing here needs one, and their entities are a way to blow up.
void OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    static_cast<ParseState*>(data)->Fail(String("document type declarations are not accepted"));
}

void OnText(void* data, const XML_Char* text, int length)
{
    ParseState& s = *static_cast<ParseState*>(data);
    if (s.failed || s.stack.empty())
        return;
    // Only what may be content is kept; elsewhere (the blanks between elements, mostly) a text is only
    // looked at.
    Frame& frame = s.stack.back();
    const std::size_t n = static_cast<std::size_t>(length);
    if (frame.holdsContent && !frame.sawChild)
        frame.text.append(text, n);
    else if (!frame.strayText && !IsBlankText(text, n))
        frame.strayText = true;
}

// The line of a byte of the document, counted as the parser counts lines.
long LineAt(const std::string& text, XML_Index byte)
{
    const std::size_t end = std::min<std::size_t>(text.size(), byte < 0 ? 0 : static_cast<std::size_t>(byte));
    long line = 1;
    for (std::size_t i = 0; i < end; ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++line;
    return line;
}

// Binds every "#id" to its object; an id that is not in the document is refused.
bool BindLinks(ParseState& s, const std::function<long(XML_Index)>& lineAt)
{
    for (const PendingLinks& p : s.links)
    {
        // Bound where they are stored: a long list is not copied.
        Array<Link>& links = std::get<Array<Link>>(const_cast<FieldValue&>(*p.object->FindValue(*p.field)));
        for (Link& link : links)
        {
            if (link.id.IsEmpty())
                continue;
            Object* target = s.ids.Find(link.id);
            if (!target)
            {
                s.error =
                    String::Format("line %ld: dangling reference '#%s' in '%s'", lineAt(p.byte),
                                   link.id.ToString().ToUTF8().c_str(), Schema::XmlName(*p.field).ToUTF8().c_str());
                return false;
            }
            link = Object::LinkTo(target);
        }
    }
    return true;
}
} // namespace

void XmlWriter::Write(const Object& root, std::ostream& out, const HandleNames& names)
{
    Sink sink(out);
    const char* const declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    sink.Put(declaration, std::strlen(declaration));
    // A subtree written alone carries the role it has under its owner.
    const Object* owner = root.GetOwner();
    std::vector<const FieldInfo*> taken;
    if (owner)
        for (const Object* sibling : owner->GetElements())
        {
            if (sibling == &root)
                break;
            NoteSingleField(taken, *sibling);
        }
    WriteObject(sink, root, 0, true, owner != nullptr,
                owner ? ImpliedField(Schema::DefaultField(owner->GetClass(), root.GetClass()), taken) : nullptr,
                names);
}

std::string XmlWriter::WriteString(const Object& root, const HandleNames& names)
{
    std::ostringstream out;
    Write(root, out, names);
    return out.str();
}

namespace
{
// Output straight to a file: the writer hands its text over in large pieces already.
class FileOutput : public std::streambuf
{
public:
    explicit FileOutput(int fd) : m_fd(fd) {}
    std::uint64_t Written() const { return m_written; }

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        std::streamsize done = 0;
        while (done < count)
        {
            const ssize_t n = ::write(m_fd, text + done, static_cast<std::size_t>(count - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        m_written += static_cast<std::uint64_t>(done);
        return done;
    }
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }

private:
    int m_fd;
    std::uint64_t m_written = 0;
};
} // namespace

Result XmlWriter::WriteFile(const Object& root, const std::string& path, const HandleNames& names)
{
    // A file that is there is written over where it stands and cut to the new length afterwards, not
    // truncated first: a file system may force the blocks of a file truncated and written again out to
    // disk when it is closed (ext4 does, to guard replace-by-truncate), and the next truncation then
    // waits for them, which costs more than writing a large document.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    // Closed on the way out even when the writer throws; the normal path closes it itself and checks.
    struct Closer
    {
        int fd;
        ~Closer()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } closer{fd};
    if (fd < 0)
        return Result().AddError(kXmlError, 3,
                                 String("cannot open '") + String(path) + String("' for writing"));
    FileOutput file(fd);
    std::ostream out(&file);
    Write(root, out, names);
    out.flush();
    bool written = static_cast<bool>(out);
    // Cut after a failed write too, so that no part of the old text is left behind the new one.
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        ::ftruncate(fd, static_cast<off_t>(file.Written())) != 0)
        written = false;
    closer.fd = -1;
    if (::close(fd) != 0)
        written = false;
    if (!written)
        return Result().AddError(kXmlError, 3, String("cannot write '") + String(path) + String("'"));
    return Result();
}

namespace
{
// The document goes into the parser's own buffer as it is read, in one piece when its size is known:
// neither a copy of the whole text nor a line count kept between pieces.
constexpr std::size_t kPiece = 1 << 16;
constexpr std::size_t kLargestPiece = 1 << 30;

// Hands the parser the next piece of a document: puts up to `capacity` bytes into `buffer`, says whether
// they end the document, and returns how many it put; -1 when it failed, with `failure` said.
using NextPiece = std::function<long(char* buffer, std::size_t capacity, bool& last, std::string& failure)>;

// Parses what `next` hands over, asking first for `size` bytes (about the document's length).
// `lineAt` gives the line of a byte for what is found after the parse. Messages about the document start
// with `where`.
Object* Parse(Result& result, const XmlReader::HandleResolver& resolve, std::size_t size, const NextPiece& next,
              const std::function<long(XML_Index)>& lineAt, const String& where)
{
    ParseState s(size);
    s.resolve = &resolve;
    s.parser = XML_ParserCreate("UTF-8");
    if (!s.parser)
    {
        result.AddError(kXmlError, 3, String("out of memory"));
        return nullptr;
    }
    XML_SetUserData(s.parser, &s);
    XML_SetElementHandler(s.parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(s.parser, OnText);
    XML_SetStartDoctypeDeclHandler(s.parser, OnDoctype);
    bool ok = true;
    std::string failure;
    // One byte more than the size, so that the first read sees the end.
    std::size_t capacity = std::min(std::max(size + 1, kPiece), kLargestPiece);
    for (bool last = false; ok && !last; capacity = kPiece)
    {
        void* buffer = XML_GetBuffer(s.parser, static_cast<int>(capacity));
        if (!buffer)
        {
            failure = "out of memory";
            break;
        }
        const long got = next(static_cast<char*>(buffer), capacity, last, failure);
        if (got < 0)
            break;
        ok = XML_ParseBuffer(s.parser, static_cast<int>(got), last) == XML_STATUS_OK;
    }
    if (!failure.empty())
    {
        XML_ParserFree(s.parser);
        result.AddError(kXmlError, 3, String(failure));
        return nullptr;
    }
    if (!ok && !s.failed)
        s.error = String::Format("line %ld: %s", static_cast<long>(XML_GetCurrentLineNumber(s.parser)),
                                 XML_ErrorString(XML_GetErrorCode(s.parser)));
    XML_ParserFree(s.parser);
    if (ok && !s.failed && !BindLinks(s, lineAt))
        ok = false;
    if (!ok || s.failed || !s.root)
    {
        result.AddError(kXmlError, 3, where + (s.error.IsEmpty() ? String("no document") : s.error));
        return nullptr;
    }
    return s.root.release();
}
} // namespace

Object* XmlReader::ReadString(const std::string& text, Result& result, const HandleResolver& resolve)
{
    std::size_t at = 0;
    const auto next = [&](char* buffer, std::size_t capacity, bool& last, std::string&)
    {
        const std::size_t n = std::min(capacity, text.size() - at);
        std::memcpy(buffer, text.data() + at, n);
        at += n;
        last = at == text.size();
        return static_cast<long>(n);
    };
    return Parse(
        result, resolve, text.size(), next, [&](XML_Index byte) { return LineAt(text, byte); }, String());
}

Object* XmlReader::ReadFile(const std::string& path, Result& result, const HandleResolver& resolve)
{
    std::string reason;
    std::FILE* file = OpenRegularFile(path, reason);
    if (!file)
    {
        result.AddError(kXmlError, 3, String(reason));
        return nullptr;
    }
    struct stat info;
    const std::size_t size = ::fstat(fileno(file), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
    const auto next = [&](char* buffer, std::size_t capacity, bool& last, std::string& failure)
    {
        const std::size_t got = std::fread(buffer, 1, capacity, file);
        if (got < capacity && std::ferror(file))
        {
            failure = "cannot read " + path;
            return -1L;
        }
        last = got < capacity;
        return static_cast<long>(got);
    };
    // Only a message needs a line after the parse: the file is read again for it.
    const auto lineAt = [&](XML_Index byte)
    {
        std::string text, ignored;
        ReadRegularFile(path, text, ignored);
        return LineAt(text, byte);
    };
    Object* root = Parse(result, resolve, size, next, lineAt, String(path) + String(": "));
    std::fclose(file);
    return root;
}

} // namespace varnel_api
