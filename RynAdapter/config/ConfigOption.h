#pragma once
#include "config/ConfigValue.h"
#include "varnel/Configuration.h"

#include <string>
#include <unordered_map>

namespace rynadapter
{

// A configuration key and its typed value.
class ConfigOption
{
public:
    ConfigOption(const varnel_api::String& name, const ConfigValue& value) : m_name(name), m_value(value) {}

    varnel_api::String GetName() const { return m_name; }
    const varnel_api::String& Key() const { return m_name; }
    varnel_api::String GetStringValue() const { return m_value.Text(); }
    varnel_api::Array<varnel_api::String> GetStringArrayValue() const;
    int GetEnumValue() const;
    int GetIntValue() const { return m_value.IntValue(); }
    float GetFloatValue() const { return m_value.FloatValue(); }
    void SetValue(const varnel_api::String& text) { m_value.SetFromText(text); }
    void SetValue(const char* text) { m_value.SetFromText(varnel_api::String(text)); }

    const ConfigValue& Value() const { return m_value; }

private:
    varnel_api::String m_name;
    ConfigValue m_value;
};

// The options of one request, in definition order; owns them.
class ConfigOptionList
{
public:
    ConfigOptionList() = default;
    ConfigOptionList(const ConfigOptionList&) = delete;
    ConfigOptionList& operator=(const ConfigOptionList&) = delete;
    ~ConfigOptionList();

    // First option named exactly the key (case-sensitive), or null.
    ConfigOption* Find(const varnel_api::String& key) const;
    // Every option whose key the configuration holds takes the configured text.
    void LoadFromConfiguration(const varnel_api::Configuration* config);
    // Takes ownership; a null option (failed allocation) is dropped.
    void Add(ConfigOption* option);
    void Clear();

    std::size_t Count() const { return m_options.Count(); }
    ConfigOption* At(std::size_t i) const { return m_options[i]; }

private:
    varnel_api::Array<ConfigOption*> m_options;
    // The first option of each key: conversions look options up per node.
    std::unordered_map<std::u16string, ConfigOption*> m_byKey;
};

} // namespace rynadapter
