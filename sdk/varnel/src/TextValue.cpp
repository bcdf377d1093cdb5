/*
 * Stores a text in a single allocated block, its length together with its UTF-16 units, and frees
 * it on destruction. An empty text has no block at all.
 */
#include "varnel/TextValue.h"
#include "varnel/Allocator.h"

#include <cstring>
#include <limits>
#include <new>

namespace varnel_api
{

TextValue::Block* TextValue::Allocate(std::size_t length)
{
    // The block keeps its length in 32 bits; a longer one would be cut there, and the destructor
    // would then work out the wrong size.
    if (length > std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    auto* block = static_cast<Block*>(Allocator::allocatePart(BlockSize(length)));
    block->length = static_cast<std::uint32_t>(length);
    return block;
}

// `units` isn't read when the length is zero.
TextValue::TextValue(const char16_t* units, std::size_t length)
{
    if (length == 0)
        return;
    m_block = Allocate(length);
    std::memcpy(UnitsOf(m_block), units, length * sizeof(char16_t));
}

TextValue TextValue::FromUTF8(std::string_view utf8)
{
    // ASCII, nearly every text a document holds, is widened as it stands; anything else is decoded.
    TextValue value;
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80)
            return TextValue(String::FromUTF8(utf8.data(), utf8.size()));
    if (utf8.empty())
        return value;
    value.m_block = Allocate(utf8.size());
    char16_t* const units = UnitsOf(value.m_block);
    for (std::size_t i = 0; i < utf8.size(); ++i)
        units[i] = static_cast<char16_t>(utf8[i]);
    return value;
}

TextValue::~TextValue()
{
    // Must come to the size that was allocated, so the length may not change while the block
    // lives.
    if (m_block)
        Allocator::deallocatePart(m_block, BlockSize(m_block->length));
}

} // namespace varnel_api
