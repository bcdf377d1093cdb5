#pragma once
#include <cstring>
#include <map>

namespace rynadapter
{

// Message identifier to format text. Keys are borrowed (the caller keeps them alive); values are
// copies owned by the map.
class MessageTextMap
{
public:
    MessageTextMap() = default;
    MessageTextMap(const MessageTextMap&) = delete;
    MessageTextMap& operator=(const MessageTextMap&) = delete;
    ~MessageTextMap();

    // Adds a copy of the text unless the key is already there (remove it first to replace it).
    void Put(const char* key, const char* text);
    // A C-heap copy of the text, or of an empty text when the key is absent; the caller frees it.
    bool Get(const char* key, char*& text) const;
    void Remove(const char* key);
    // The key pointer the map holds for this text, or null.
    const char* StoredKey(const char* key) const
    {
        auto it = key ? m_texts.find(key) : m_texts.end();
        return it == m_texts.end() ? nullptr : it->first;
    }

private:
    struct Less
    {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };
    std::map<const char*, char*, Less> m_texts;
};

} // namespace rynadapter
