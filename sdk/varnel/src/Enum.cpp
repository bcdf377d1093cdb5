/*
 * Converts between an enum's stored number and its text; a number outside the table counts as
 * unset, and an entry without a text of its own uses one made from its name.
 */
#include "varnel/Enum.h"

#include <cstring>

namespace varnel_api
{

String EnumBase::TextOfName(const char* name)
{
    std::string text(name);
    bool hasLower = false;
    for (char c : text)
        hasLower = hasLower || (c >= 'a' && c <= 'z');
    // Only a name with some lower-case letter changes: "PartView" becomes "partView", while "MM"
    // stays as it is.
    if (hasLower && !text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return String(text);
}

String EnumBase::GetName() const
{
    if (!m_info || m_value < 0 || m_value >= m_info->count)
        return String("Unset");
    return String(m_info->names[m_value]);
}

String EnumBase::ToString() const
{
    if (!m_info || m_value < 0 || m_value >= m_info->count)
        return String("unset");
    if (m_info->texts[m_value])
        return String(m_info->texts[m_value]);
    return TextOfName(m_info->names[m_value]);
}

int EnumBase::Set(const String& text)
{
    if (!m_info)
        return 0;
    if (text == String("unset"))
    {
        m_value = -1;
        return 1;
    }
    for (int i = 0; i < m_info->count; ++i)
    {
        String candidate = m_info->texts[i] ? String(m_info->texts[i]) : TextOfName(m_info->names[i]);
        if (candidate == text)
        {
            m_value = i;
            return 1;
        }
    }
    return 0;
}

} // namespace varnel_api
