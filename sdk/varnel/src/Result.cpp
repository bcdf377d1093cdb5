/*
 * Collects errors with their severities and tells whether they amount to a failure.
 */
#include "varnel/Result.h"

namespace varnel_api
{

Result& Result::AddError(int code, const String& text)
{
    m_errors.Append(Error{code, 0, text});
    return *this;
}

Result& Result::AddError(int code, int severity, const String& text)
{
    m_errors.Append(Error{code, severity, text});
    return *this;
}

Result& Result::Merge(const Result& other)
{
    // Appending to the list being walked would disturb the loop.
    if (&other == this)
        return *this;
    for (const Error& e : other.m_errors)
        m_errors.Append(e);
    return *this;
}

bool Result::Ok() const
{
    // Severity 0, given by the two-argument AddError, fails like 3 and above; 1 and 2 do not.
    for (const Error& e : m_errors)
        if (e.severity == 0 || e.severity >= 3)
            return false;
    return true;
}

bool Result::HasError(int code) const
{
    for (const Error& e : m_errors)
        if (e.code == code)
            return true;
    return false;
}

} // namespace varnel_api
