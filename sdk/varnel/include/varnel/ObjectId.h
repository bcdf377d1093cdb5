#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "varnel/String.h"

namespace varnel_api
{

namespace detail
{
// What an id is made of, by byte: the reader tests every byte of every reference with it.
struct IdBytes
{
    bool byte[256] = {};
    constexpr IdBytes()
    {
        for (unsigned c = 0; c < 256; ++c)
            byte[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                      c == '-' || c == '.';
    }
};
inline constexpr IdBytes kIdBytes{};
} // namespace detail

// An object's id in one word. Ids the host makes ("id" and a number), which are also what nearly every file
// holds, are kept as the number and their text is written when asked; any other id is kept as its text in
// a block of its own. An id is letters, digits, '_', '-' and '.', not starting with a digit: ASCII, so the
// text is kept in bytes. A number is only kept as one when its text reads back the same ("id" and the
// digits, no leading zero), so that two ids are the same exactly when their texts are.
class ObjectId
{
public:
    // Where a numbered id's text is written: "id" and up to 20 digits.
    struct Room
    {
        char text[24];
    };

    // No id.
    ObjectId() = default;
    // "id" and the number.
    static ObjectId Numbered(std::uint64_t number)
    {
        ObjectId id;
        id.m_bits = static_cast<std::uintptr_t>(number << 1 | 1);
        return id;
    }
    // What an id is made of: letters, digits, '_', '-' and '.', not starting with a digit.
    static bool IsIdByte(char c) { return detail::kIdBytes.byte[static_cast<unsigned char>(c)]; }
    static bool IsIdText(std::string_view ascii)
    {
        if (ascii.empty() || (ascii[0] >= '0' && ascii[0] <= '9'))
            return false;
        for (char c : ascii)
            if (!IsIdByte(c))
                return false;
        return true;
    }

    // The id of that text; no id when the text is none (IsIdText).
    static ObjectId FromText(std::string_view ascii);
    static ObjectId FromText(const String& text);

    // Inline, as every object and link makes and drops one: only a text id takes a call.
    ObjectId(const ObjectId& other) : m_bits(other.m_bits)
    {
        if (HasText())
            CopyText();
    }
    ObjectId(ObjectId&& other) noexcept : m_bits(other.m_bits) { other.m_bits = 0; }
    ObjectId& operator=(ObjectId other) noexcept
    {
        std::swap(m_bits, other.m_bits);
        return *this;
    }
    ~ObjectId()
    {
        if (HasText())
            FreeText();
    }

    bool IsEmpty() const { return m_bits == 0; }
    // The number of an id made of "id" and a number; false for any other.
    bool Number(std::uint64_t& number) const
    {
        if (!(m_bits & 1))
            return false;
        number = m_bits >> 1;
        return true;
    }
    // The text; that of a numbered id is written into `room`, which the view then points into.
    std::string_view Text(Room& room) const;
    void AppendTo(std::string& out) const;
    String ToString() const;

    friend bool operator==(const ObjectId& a, const ObjectId& b);
    friend bool operator!=(const ObjectId& a, const ObjectId& b) { return !(a == b); }

private:
    // The text of an id that is no number: its length, then its bytes.
    struct Block
    {
        std::uint32_t length;
    };
    static char* TextOf(Block* block) { return reinterpret_cast<char*>(block + 1); }
    static const char* TextOf(const Block* block) { return reinterpret_cast<const char*>(block + 1); }
    static std::size_t BlockSize(std::size_t length) { return sizeof(Block) + length; }
    const Block* TextBlock() const { return reinterpret_cast<const Block*>(m_bits); }
    bool HasText() const { return m_bits && !(m_bits & 1); }
    // Makes the block of its own that a copy holds.
    void CopyText();
    void FreeText();

    // 0: none; odd: a number, shifted up by one; otherwise the Block.
    std::uintptr_t m_bits = 0;
};

} // namespace varnel_api
