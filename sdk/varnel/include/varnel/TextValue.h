#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "varnel/String.h"

namespace varnel_api
{

// A text field's value as an object keeps it: the UTF-16 units in one block from the host's pools, one word
// in the value. A document holds a text or two per placement (names, labels); a String would take four
// words in every value and a heap block of its own past seven characters. Handed out as a String.
class TextValue
{
public:
    TextValue() = default;
    // Implicit, so that a String is stored as a text value wherever a value is made of it.
    TextValue(const String& text) : TextValue(text.Data(), text.Length()) {}
    TextValue(const char16_t* units, std::size_t length);
    // From UTF-8, as a parser hands texts over.
    static TextValue FromUTF8(std::string_view utf8);

    TextValue(const TextValue& other) : TextValue(other.Units(), other.Length()) {}
    TextValue(TextValue&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
    TextValue& operator=(TextValue other) noexcept
    {
        std::swap(m_block, other.m_block);
        return *this;
    }
    ~TextValue();

    std::size_t Length() const { return m_block ? m_block->length : 0; }
    bool IsEmpty() const { return Length() == 0; }
    const char16_t* Units() const { return m_block ? UnitsOf(m_block) : u""; }
    String ToString() const { return String(Units(), Length()); }

private:
    // The length, then the units.
    struct Block
    {
        std::uint32_t length;
    };
    static char16_t* UnitsOf(Block* block) { return reinterpret_cast<char16_t*>(block + 1); }
    static const char16_t* UnitsOf(const Block* block) { return reinterpret_cast<const char16_t*>(block + 1); }
    static std::size_t BlockSize(std::size_t length) { return sizeof(Block) + length * sizeof(char16_t); }
    static Block* Allocate(std::size_t length);

    // Null for the empty text.
    Block* m_block = nullptr;
};

} // namespace varnel_api
