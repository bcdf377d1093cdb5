#pragma once
#include <string>
#include <unordered_map>

#include "varnel/Allocator.h"
#include "varnel/Containers.h"
#include "varnel/String.h"

namespace varnel_api
{

// A request's settings: ordered text entries and pointer entries (a type text and a pointer, for
// callback tables and streams that the host hands over).
class Configuration : public Allocator
{
public:
    // Text form: the value's address when the key is present (the value is copied out), else null.
    const String* Get(const String& key, String& value) const;
    // Pointer form: the entry's pointer when the key is present with that type, else null.
    void* Get(const String& key, const String& type, void*& pointer) const;

    void Set(const String& key, const String& value);
    void Set(const String& key, const String& type, void* pointer);
    bool Remove(const String& key);

    std::size_t NumberOfEntries() const { return m_texts.Count(); }
    const String& KeyAt(std::size_t i) const { return m_texts[i].key; }
    const String& ValueAt(std::size_t i) const { return m_texts[i].value; }

    // Reads `key=value` lines; '#' starts a comment, blanks around key and value are dropped.
    // Returns false with a message naming the line when a line has no '='.
    bool ReadFile(const char* path, std::string& error);

private:
    struct TextEntry
    {
        String key, value;
    };
    struct PointerEntry
    {
        String key, type;
        void* pointer;
    };
    Array<TextEntry> m_texts;
    // Each text key's position in m_texts: a file of many keys would cost a search of all before it per key.
    std::unordered_map<std::u16string, std::size_t> m_textAt;
    Array<PointerEntry> m_pointers;
};

} // namespace varnel_api
