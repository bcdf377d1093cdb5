#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace varnel_api
{

template <typename T> class Array;

// Host text: 16-bit code units (UTF-16), never wchar_t.
class String
{
public:
    String() = default;
    String(const char16_t* text);
    String(const char16_t* text, std::size_t length);
    String(const char* utf8);
    String(const std::string& utf8);
    String(const std::u16string& text) : m_text(text) {}
    String(std::u16string&& text) : m_text(std::move(text)) {}

    static String FromUTF8(const char* utf8, std::size_t length);
    // printf-style formatting of narrow arguments; the result is taken as UTF-8.
    static String Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

    std::size_t Length() const { return m_text.size(); }
    bool IsEmpty() const { return m_text.empty(); }
    const char16_t* Data() const { return m_text.c_str(); }
    const std::u16string& Str() const { return m_text; }
    char16_t operator[](std::size_t i) const { return m_text[i]; }

    std::string ToUTF8() const;
    void AppendUTF8To(std::string& out) const;
    // Narrow text in the current locale's multibyte encoding; characters it cannot hold become '?'.
    std::string ToLocale() const;

    String& Append(const String& other);
    String& operator+=(const String& other) { return Append(other); }
    String& operator+=(char16_t c);
    friend String operator+(String a, const String& b) { return a.Append(b); }

    bool operator==(const String& o) const { return m_text == o.m_text; }
    bool operator!=(const String& o) const { return m_text != o.m_text; }
    bool operator<(const String& o) const { return m_text < o.m_text; }
    int Compare(const String& o) const { return m_text.compare(o.m_text); }

    bool BeginsWith(const String& prefix) const;
    bool EndsWith(const String& suffix) const;
    bool EndsWith(char16_t c) const { return !m_text.empty() && m_text.back() == c; }
    // Index of the first occurrence at or after `from`, or -1.
    long Find(const String& what, std::size_t from = 0) const;
    long Find(char16_t c, std::size_t from = 0) const;
    String Substring(std::size_t from, std::size_t count = std::u16string::npos) const;
    String& Replace(const String& what, const String& with);
    String LowerCase() const; // ASCII and Latin-1 letters
    String UpperCase() const;

    // Pieces between any of the separator characters; empty pieces are dropped.
    Array<String> Split(const String& separators) const;

private:
    std::u16string m_text;
};

} // namespace varnel_api
