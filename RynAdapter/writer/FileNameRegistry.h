#pragma once
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "varnel/String.h"

namespace rynadapter
{

// The file names one export made. Each key (a name lower-cased, in UTF-8, before its number and
// extension) counts its uses; every name made is kept too, so that a numbered name never repeats one made
// before ("A", "A", "A_1" give "A", "A_1", "A_1_1").
class FileNameRegistry
{
public:
    static std::string KeyOf(const varnel_api::String& name);
    bool Contains(const varnel_api::String& name) const { return m_uses.count(KeyOf(name)) != 0; }
    // The name to use for this use of `name`: numbered "_%d" from its second use when `numbered`, else
    // the name itself.
    varnel_api::String Take(const varnel_api::String& name, bool numbered);

private:
    std::unordered_map<std::string, int> m_uses;
    std::unordered_set<std::string> m_made;
};

} // namespace rynadapter
