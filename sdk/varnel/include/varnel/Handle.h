#pragma once
#include <cstdint>

#include "varnel/String.h"

namespace varnel_api
{

// A pointer the host keeps, with a type text that says what it points to ("RYN", "DOV", ...).
// Kernel bodies travel as an integer tag in the pointer's place.
class Handle
{
public:
    Handle() = default;
    Handle(void* pointer, const String& type) : m_pointer(pointer), m_type(type) {}
    static Handle FromTag(int tag, const String& type)
    {
        return Handle(reinterpret_cast<void*>(static_cast<std::intptr_t>(tag)), type);
    }

    void* GetPointer() const { return m_pointer; }
    operator void*() const { return m_pointer; }
    int GetTag() const { return static_cast<int>(reinterpret_cast<std::intptr_t>(m_pointer)); }
    const String& GetType() const { return m_type; }
    bool IsNull() const { return m_pointer == nullptr; }
    bool operator==(const Handle& o) const { return m_pointer == o.m_pointer && m_type == o.m_type; }

private:
    void* m_pointer = nullptr;
    String m_type;
};

} // namespace varnel_api
