/*
 * Gives out file names whose keys are unique while numbering is on, counting uses per key.
 */
#include "writer/FileNameRegistry.h"

namespace rynadapter
{
using varnel_api::String;

std::string FileNameRegistry::KeyOf(const String& name)
{
    return name.LowerCase().ToUTF8();
}

String FileNameRegistry::Take(const String& name, bool numbered)
{
    const std::string key = KeyOf(name);
    auto entry = m_uses.find(key);
    int number = 0;
    if (entry == m_uses.end())
        entry = m_uses.emplace(key, 0).first;
    else
        number = ++entry->second;
    if (!numbered)
    {
        m_made.insert(key);
        return name;
    }
    String made = number > 0 ? name + String::Format("_%d", number) : name;
    // Retries advance the key's own counter: with "A_1" already made, the second "A" becomes "A_2"
    // and the third "A_3".
    while (m_made.count(KeyOf(made)))
        made = name + String::Format("_%d", ++entry->second);
    m_made.insert(KeyOf(made));
    return made;
}

} // namespace rynadapter
