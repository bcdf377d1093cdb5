#pragma once
// Small caches in front of the schema's tables: a document asks the same few questions over and over, so
// a few pointers compared spare a hash look-up (and a thread-local access) per element.
#include <cstddef>
#include <cstdint>

#include "varnel/Object.h"

namespace varnel_api
{
// The last few answers, each new one in place of the oldest.
template <typename Entry, std::size_t N = 4> class RecentAnswers
{
public:
    template <typename Match> const Entry* Find(Match match) const
    {
        for (const Entry& entry : m_entries)
            if (match(entry))
                return &entry;
        return nullptr;
    }
    const Entry& Keep(const Entry& entry)
    {
        Entry& slot = m_entries[m_next];
        slot = entry;
        m_next = (m_next + 1) % N;
        return slot;
    }

private:
    Entry m_entries[N] = {};
    std::size_t m_next = 0;
};

// One answer per class, in a table indexed by the class record's address: class records lie one after
// another, so the few classes of a document fall into different slots.
template <typename T, std::size_t N = 64> class ClassMemo
{
public:
    T* Find(const ClassInfo& cls) const
    {
        const Slot& slot = m_slots[SlotOf(cls)];
        return slot.cls == &cls ? slot.value : nullptr;
    }
    void Keep(const ClassInfo& cls, T* value) { m_slots[SlotOf(cls)] = Slot{&cls, value}; }

private:
    static std::size_t SlotOf(const ClassInfo& cls)
    {
        return reinterpret_cast<std::uintptr_t>(&cls) / alignof(ClassInfo) % N;
    }
    struct Slot
    {
        const ClassInfo* cls = nullptr;
        T* value = nullptr;
    };
    Slot m_slots[N];
};
} // namespace varnel_api
