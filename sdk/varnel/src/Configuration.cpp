/*
 * Keeps two separate tables of settings: texts by key, and untyped pointers by key with a type
 * name. m_textAt maps a key to its position in m_texts, so whatever adds or removes a text has to
 * keep the two in step, while pointers are found by a plain scan. ReadFile fills the text table
 * through Set.
 */
#include "varnel/Configuration.h"

#include <sstream>
#include <string>

#include "varnel/Stream.h"

namespace varnel_api
{

const String* Configuration::Get(const String& key, String& value) const
{
    const auto at = m_textAt.find(key.Str());
    if (at == m_textAt.end())
        return nullptr;
    const TextEntry& e = m_texts[at->second];
    value = e.value;
    // Points into m_texts, so a later Set or Remove can change or invalidate it; `value` is the
    // caller's own copy.
    return &e.value;
}

void* Configuration::Get(const String& key, const String& type, void*& pointer) const
{
    for (const PointerEntry& e : m_pointers)
        if (e.key == key && e.type == type)
        {
            pointer = e.pointer;
            return e.pointer;
        }
    pointer = nullptr;
    return nullptr;
}

void Configuration::Set(const String& key, const String& value)
{
    const auto at = m_textAt.find(key.Str());
    if (at != m_textAt.end())
    {
        m_texts[at->second].value = value;
        return;
    }
    m_texts.Append(TextEntry{key, value});
    m_textAt.emplace(key.Str(), m_texts.Count() - 1);
}

void Configuration::Set(const String& key, const String& type, void* pointer)
{
    // Matches by key alone, so a key has one pointer and a new type replaces the old one.
    for (PointerEntry& e : m_pointers)
        if (e.key == key)
        {
            e.type = type;
            e.pointer = pointer;
            return;
        }
    m_pointers.Append(PointerEntry{key, type, pointer});
}

bool Configuration::Remove(const String& key)
{
    bool removed = false;
    const auto at = m_textAt.find(key.Str());
    if (at != m_textAt.end())
    {
        m_texts.RemoveAt(at->second);
        // Removal moves the later entries down by one, so their stored positions are rebuilt.
        m_textAt.clear();
        for (std::size_t i = 0; i < m_texts.Count(); ++i)
            m_textAt.emplace(m_texts[i].key.Str(), i);
        removed = true;
    }
    for (std::size_t i = m_pointers.Count(); i-- > 0;)
        if (m_pointers[i].key == key)
        {
            m_pointers.RemoveAt(i);
            removed = true;
        }
    return removed;
}

namespace
{
std::string Trim(const std::string& s)
{
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return std::string();
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}
} // namespace

bool Configuration::ReadFile(const char* path, std::string& error)
{
    std::string bytes, reason;
    if (!path || !ReadRegularFile(path, bytes, reason))
    {
        error = "cannot read the configuration file: " + reason;
        return false;
    }
    std::istringstream in(bytes);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
    {
        // A '#' cuts the line wherever it stands, even inside a value: "A=b#c" gives "b".
        std::size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        line = Trim(line);
        if (line.empty())
            continue;
        std::size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0)
        {
            error = std::string(path) + ":" + std::to_string(number) + ": expected KEY=VALUE";
            return false;
        }
        // Splits at the first '=': "A=b=c" sets A to "b=c". Settings from lines before a bad one
        // stay.
        Set(String(Trim(line.substr(0, eq))), String(Trim(line.substr(eq + 1))));
    }
    return true;
}

} // namespace varnel_api
