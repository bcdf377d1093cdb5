/*
 * Gives typed access to configuration options and manages the list that owns them. The list keeps
 * each pointer in an ordered array, which owns it, and the first one of each key in a map for
 * lookup.
 */
#include "config/ConfigOption.h"

namespace rynadapter
{
using varnel_api::Array;
using varnel_api::String;

Array<String> ConfigOption::GetStringArrayValue() const
{
    const Array<String>* list = m_value.StringList();
    return list ? *list : Array<String>();
}

int ConfigOption::GetEnumValue() const
{
    const ConfigEnumChoice* choice = m_value.Choice();
    // -1 also stands for an option that has no choice.
    return choice ? choice->selectedValue : -1;
}

ConfigOptionList::~ConfigOptionList()
{
    Clear();
}

void ConfigOptionList::Clear()
{
    for (ConfigOption* option : m_options)
        delete option;
    m_options.Free();
    m_byKey.clear();
}

void ConfigOptionList::Add(ConfigOption* option)
{
    if (!option)
        return;
    m_options.Append(option);
    // emplace keeps an existing entry, so a later option with the same key is owned but not found.
    m_byKey.emplace(option->Key().Str(), option);
}

ConfigOption* ConfigOptionList::Find(const String& key) const
{
    auto it = m_byKey.find(key.Str());
    return it == m_byKey.end() ? nullptr : it->second;
}

void ConfigOptionList::LoadFromConfiguration(const varnel_api::Configuration* config)
{
    if (!config)
        return;
    String text;
    // Walks the array, not the map, so options with duplicate keys are all set.
    for (ConfigOption* option : m_options)
        if (config->Get(option->Key(), text))
            option->SetValue(text);
}

} // namespace rynadapter
