/*
 * Keeps format texts by identifier, with each stored copy taken from the host allocator and given
 * back to it on removal or destruction, while the copies handed out by Get come from the C heap.
 */
#include "messages/MessageTextMap.h"

#include <cstdlib>

#include "varnel/Allocator.h"

namespace rynadapter
{
using varnel_api::Allocator;

MessageTextMap::~MessageTextMap()
{
    for (auto& entry : m_texts)
        Allocator::deallocate(entry.second);
}

void MessageTextMap::Put(const char* key, const char* text)
{
    // A key already present must be caught before the copy is made: emplace would refuse it and
    // the copy would leak.
    if (!key || !text || m_texts.count(key))
        return;
    std::size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(Allocator::allocate(size));
    if (!copy)
        return;
    std::memcpy(copy, text, size);
    m_texts.emplace(key, copy);
}

bool MessageTextMap::Get(const char* key, char*& text) const
{
    auto it = key ? m_texts.find(key) : m_texts.end();
    if (it == m_texts.end())
    {
        text = static_cast<char*>(std::calloc(1024, 1));
        return false;
    }
    std::size_t length = std::strlen(it->second);
    text = static_cast<char*>(std::calloc(length + 1, 1));
    if (text)
        std::memcpy(text, it->second, length);
    return true;
}

void MessageTextMap::Remove(const char* key)
{
    auto it = key ? m_texts.find(key) : m_texts.end();
    if (it == m_texts.end())
        return;
    // The text goes first, since erasing the entry invalidates the iterator that leads to it.
    Allocator::deallocate(it->second);
    m_texts.erase(it);
}

} // namespace rynadapter
