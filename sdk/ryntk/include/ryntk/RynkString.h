#pragma once
#include <cstddef>
#include <string>

// Toolkit text: 16-bit units (UTF-16), with a UTF-8 multibyte form.
class RynkString
{
public:
    RynkString() = default;
    RynkString(const char16_t* units);
    RynkString(const char16_t* units, int count);
    // From UTF-8 text (invalid sequences become U+FFFD).
    RynkString(const char* utf8);
    explicit RynkString(const std::u16string& units) : m_units(units) {}

    // UTF-16 form in a buffer from RynkEntityFactory::allocateMemory (free it with deleteMemory). An empty
    // text gives a null buffer and count 0. Returns 1.
    int getString(char16_t*& buffer, int& count) const;
    // UTF-8 form, zero-terminated, in a buffer from allocateMemory; length in bytes without the zero.
    int getString(char*& text, int& length) const;
    void setString(const char16_t* units, int count = -1);
    void setString(const char* utf8);

    // Position of the first occurrence of `text`, or -1.
    int find(const RynkString& text) const;
    bool isEmpty() const { return m_units.empty(); }
    int length() const { return static_cast<int>(m_units.size()); }

    const std::u16string& units() const { return m_units; }
    std::string toUtf8() const;

    bool operator==(const RynkString& other) const { return m_units == other.m_units; }
    bool operator!=(const RynkString& other) const { return m_units != other.m_units; }
    bool operator<(const RynkString& other) const { return m_units < other.m_units; }

    static std::u16string fromUtf8(const char* text, std::size_t size);
    static std::string toUtf8(const std::u16string& units);

private:
    std::u16string m_units;
};

// File-level text (16-bit units).
class RynString
{
public:
    RynString() = default;
    RynString(const char16_t* units);
    RynString(const char16_t* units, int count);

    // Converts to the multibyte encoding of the C run-time's current character-type locale into `out`
    // (at most `size` bytes, zero-terminated). On failure (a character the locale cannot encode, or too
    // small an output) the output is emptied and false is returned.
    bool stringToMbs(char* out, std::size_t size) const;

    const std::u16string& units() const { return m_units; }

private:
    std::u16string m_units;
};
