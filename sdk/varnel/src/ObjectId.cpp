/*
 * An id lives in one word, m_bits: zero for no id, a number shifted above a set low bit for texts
 * such as "id42", or the address of an allocated Block for other texts. FromText chooses the form,
 * and Text turns it back into characters for AppendTo and ToString. Since a counter's text goes to
 * the number form, operator== can call a number and a block different without reading either.
 */
#include "varnel/ObjectId.h"
#include "varnel/Allocator.h"

#include "NumberText.h"

#include <cstring>

namespace varnel_api
{

namespace
{
// Numbers up to 18 digits, which the word holds with its tag bit.
constexpr std::size_t kLongestNumber = 18;

// The number of "id" and digits that a counter writes so (no leading zero), or false.
bool CounterNumber(std::string_view text, std::uint64_t& number)
{
    // A leading zero is refused unless it is the only digit: "id07" kept as 7 would come back as
    // "id7".
    if (text.size() < 3 || text.size() > 2 + kLongestNumber || text[0] != 'i' || text[1] != 'd' ||
        (text[2] == '0' && text.size() > 3))
        return false;
    std::uint64_t value = 0;
    for (std::size_t i = 2; i < text.size(); ++i)
    {
        // A character below '0' wraps to a large value, so one comparison refuses both sides: '/'
        // gives 255, 'a' gives 49.
        const auto digit = static_cast<unsigned char>(text[i] - '0');
        if (digit > 9)
            return false;
        value = value * 10 + digit;
    }
    number = value;
    return true;
}
} // namespace

ObjectId ObjectId::FromText(std::string_view ascii)
{
    // A counter's id, the common case, is an id text: it is known by its digits alone.
    std::uint64_t number = 0;
    if (CounterNumber(ascii, number))
        return Numbered(number);
    ObjectId id;
    // A refused text gives the empty id, not an error.
    if (!IsIdText(ascii))
        return id;
    auto* block = static_cast<Block*>(Allocator::allocatePart(BlockSize(ascii.size())));
    block->length = static_cast<std::uint32_t>(ascii.size());
    std::memcpy(TextOf(block), ascii.data(), ascii.size());
    id.m_bits = reinterpret_cast<std::uintptr_t>(block);
    return id;
}

ObjectId ObjectId::FromText(const String& text)
{
    // Ids are short: narrowed on the stack, longer ones on the heap.
    const std::u16string& units = text.Str();
    char room[64];
    std::string longer;
    char* bytes = room;
    if (units.size() > sizeof room)
    {
        longer.resize(units.size());
        bytes = longer.data();
    }
    for (std::size_t i = 0; i < units.size(); ++i)
    {
        // Narrowing would turn a wider unit into another character, 0x0141 into 'A', so such a
        // text gives the empty id.
        if (units[i] >= 0x80)
            return ObjectId();
        bytes[i] = static_cast<char>(units[i]);
    }
    return FromText(std::string_view(bytes, units.size()));
}

// Expects m_bits to hold a block's address, and puts a copy of its own in place; the old block is
// not freed.
void ObjectId::CopyText()
{
    const Block* from = TextBlock();
    auto* block = static_cast<Block*>(Allocator::allocatePart(BlockSize(from->length)));
    std::memcpy(block, from, BlockSize(from->length));
    m_bits = reinterpret_cast<std::uintptr_t>(block);
}

// The size comes from the block's own length and must match what was allocated. m_bits keeps the
// old address afterwards.
void ObjectId::FreeText()
{
    Allocator::deallocatePart(reinterpret_cast<void*>(m_bits), BlockSize(TextBlock()->length));
}

// The view points into `room` for a number and into the block for a text, so it lasts only as long
// as that storage.
std::string_view ObjectId::Text(Room& room) const
{
    if (!m_bits)
        return {};
    if (m_bits & 1)
    {
        char* const end = room.text + sizeof room.text;
        char* at = number_text::WriteDigitsBefore(end, m_bits >> 1);
        *--at = 'd';
        *--at = 'i';
        return std::string_view(at, static_cast<std::size_t>(end - at));
    }
    return std::string_view(TextOf(TextBlock()), TextBlock()->length);
}

void ObjectId::AppendTo(std::string& out) const
{
    Room room;
    out += Text(room);
}

String ObjectId::ToString() const
{
    Room room;
    const std::string_view text = Text(room);
    char16_t wide[sizeof room.text];
    if (text.size() > sizeof wide / sizeof wide[0])
        return String(std::u16string(text.begin(), text.end()));
    for (std::size_t i = 0; i < text.size(); ++i)
        wide[i] = static_cast<char16_t>(text[i]);
    return String(wide, text.size());
}

bool operator==(const ObjectId& a, const ObjectId& b)
{
    if (a.m_bits == b.m_bits)
        return true;
    // The words differ here, so only two blocks can still be equal.
    if (!a.m_bits || !b.m_bits || (a.m_bits & 1) || (b.m_bits & 1))
        return false;
    const ObjectId::Block* x = a.TextBlock();
    const ObjectId::Block* y = b.TextBlock();
    return x->length == y->length && std::memcmp(ObjectId::TextOf(x), ObjectId::TextOf(y), x->length) == 0;
}

} // namespace varnel_api
