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
}

void ConfigOptionList::Add(ConfigOption* option)
{
    if (option)
        m_options.Append(option);
}

ConfigOption* ConfigOptionList::Find(const String& key) const
{
    for (ConfigOption* option : m_options)
        if (option->Key() == key)
            return option;
    return nullptr;
}

void ConfigOptionList::LoadFromConfiguration(const varnel_api::Configuration* config)
{
    if (!config)
        return;
    String text;
    for (ConfigOption* option : m_options)
        if (config->Get(option->Key(), text))
            option->SetValue(text);
}

} // namespace rynadapter
