#pragma once
#include "varnel/Allocator.h"
#include "varnel/Containers.h"
#include "varnel/String.h"

namespace varnel_api
{

struct Error
{
    int code = 0;
    int severity = 0; // 1 to 3, or 0 when given without one
    String text;
};

// The errors of one request. It is Ok while it holds no error of severity 3 and none given without a
// severity: severities 1 and 2 are recorded and reported but do not stop a conversion.
class Result : public Allocator
{
public:
    Result() = default;
    Result(int code, const String& text) { AddError(code, text); }

    Result& AddError(int code, const String& text);
    Result& AddError(int code, int severity, const String& text);
    Result& Merge(const Result& other);

    bool Ok() const;
    std::size_t NumberOfErrors() const { return m_errors.Count(); }
    const Error& GetError(std::size_t i) const { return m_errors[i]; }
    const Array<Error>& Errors() const { return m_errors; }
    // True when an error with this code was recorded.
    bool HasError(int code) const;
    void Clear() { m_errors.Clear(); }

private:
    Array<Error> m_errors;
};

class Exception : public Allocator
{
public:
    Exception(int code, const String& text) : m_code(code), m_text(text) {}
    int GetCode() const { return m_code; }
    const String& GetMessage() const { return m_text; }

private:
    int m_code;
    String m_text;
};

} // namespace varnel_api
