// The store behind the kernel's delta callbacks. It lives on the C heap for the whole process: the
// kernel may keep marks across requests.
#include "kernel/DeltaStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace rynadapter
{
namespace
{
// Returned for a key that names no delta, and also for a delta in the wrong state, such as one
// still open when it is to be deleted.
const gk_code_t kBadKey = 565;
const gk_code_t kNoMemory = 901;
const gk_code_t kBeyondData = 1082;
const std::size_t kChunkData = 1024;

// Chunks are linked in the order of writing, and a new one is added only when the last is full, so
// only the last can be partly filled.
struct Chunk
{
    std::uint64_t used; // bytes written into data
    Chunk* next;
    char data[kChunkData];
};
static_assert(sizeof(Chunk) == 1040, "chunk layout");

// Starts open for writing. Once it has been opened for reading, the reading flag stays set, so it
// can never be written again.
struct Delta
{
    std::uint32_t mark; // kept, never read
    std::int32_t open;
    std::int32_t reading;
    Chunk* first;
    Chunk* current;
    std::uint32_t position; // bytes consumed in the current chunk
};

// Key k belongs to slot k - 1, and a null slot is free.
std::uint32_t g_slotCount = 0;
Delta** g_slots = nullptr;
bool g_setUp = false;

Delta* Find(gk_delta_key_t key)
{
    if (!g_setUp || key < 1 || key > g_slotCount)
        return nullptr;
    return g_slots[key - 1];
}

void FreeDelta(Delta* d)
{
    if (!d)
        return;
    for (Chunk* c = d->first; c;)
    {
        Chunk* next = c->next;
        std::free(c);
        c = next;
    }
    std::free(d);
}

// Doubles the table, 10 slots to 20, unless the new count would not fit 32 bits. The result of
// realloc is held apart, because the old table stays valid when it fails.
bool Grow()
{
    if (g_slotCount == 0 || g_slotCount > UINT32_MAX / 2)
        return false;
    const std::uint32_t doubled = g_slotCount * 2;
    auto* grown = static_cast<Delta**>(std::realloc(g_slots, doubled * sizeof(Delta*)));
    if (!grown)
        return false;
    // The new half must be null, since a null slot is what marks a free key.
    std::memset(grown + g_slotCount, 0, (doubled - g_slotCount) * sizeof(Delta*));
    g_slots = grown;
    g_slotCount = doubled;
    return true;
}
} // namespace

void DeltaStoreInit(int setUp)
{
    // A repeated call changes nothing, so existing deltas keep their keys.
    if (setUp != 1 || g_setUp)
        return;
    auto* slots = static_cast<Delta**>(std::calloc(10, sizeof(Delta*)));
    if (!slots)
        return;
    g_slots = slots;
    g_slotCount = 10;
    g_setUp = true;
}

unsigned DeltaStoreSlotCount()
{
    return g_slotCount;
}

gk_code_t DeltaOpenForWrite(gk_mark_t mark, gk_delta_key_t* key)
{
    *key = 0;
    if (!g_setUp)
        return kNoMemory;
    std::uint32_t slot = 0;
    // Takes the lowest free slot, so the key of a deleted delta is given out again. With 10 slots
    // in use the search ends at 10, the table grows, and the key is 11.
    while (slot < g_slotCount && g_slots[slot])
        ++slot;
    if (slot == g_slotCount && !Grow())
        return kNoMemory;
    auto* d = static_cast<Delta*>(std::malloc(sizeof(Delta)));
    if (!d)
        return kNoMemory;
    *d = Delta{mark, 1, 0, nullptr, nullptr, 0};
    g_slots[slot] = d;
    *key = slot + 1;
    return 0;
}

gk_code_t DeltaOpenForRead(gk_delta_key_t key)
{
    Delta* d = Find(key);
    if (!d || d->open)
        return kBadKey;
    // Each opening starts again at the first byte.
    d->current = d->first;
    d->open = 1;
    d->reading = 1;
    d->position = 0;
    return 0;
}

gk_code_t DeltaClose(gk_delta_key_t key)
{
    Delta* d = Find(key);
    if (!d || !d->open)
        return kBadKey;
    d->open = 0;
    return 0;
}

// A write may span chunks: 1500 bytes into a new delta fill one chunk with 1024 and put 476 into
// the next. If memory runs out midway, the bytes already stored remain.
gk_code_t DeltaWrite(gk_delta_key_t key, unsigned nBytes, const char* bytes)
{
    Delta* d = Find(key);
    if (!d || !d->open || d->reading || (nBytes && !bytes))
        return kBadKey;
    while (nBytes > 0)
    {
        if (!d->current || d->current->used == kChunkData)
        {
            auto* c = static_cast<Chunk*>(std::malloc(sizeof(Chunk)));
            if (!c)
                return kNoMemory;
            c->used = 0;
            c->next = nullptr;
            (d->current ? d->current->next : d->first) = c;
            d->current = c;
        }
        Chunk* c = d->current;
        const std::size_t n = std::min<std::size_t>(nBytes, kChunkData - c->used);
        std::memcpy(c->data + c->used, bytes, n);
        c->used += n;
        bytes += n;
        nBytes -= static_cast<unsigned>(n);
    }
    return 0;
}

// With a null buffer the bytes are skipped. A read beyond the end still delivers what was there
// before it returns kBeyondData.
gk_code_t DeltaRead(gk_delta_key_t key, unsigned nBytes, char* bytes)
{
    Delta* d = Find(key);
    if (!d || !d->open || !d->reading)
        return kBadKey;
    while (nBytes > 0)
    {
        Chunk* c = d->current;
        // The step to the next chunk waits until more is wanted, so a read that ends exactly at a
        // chunk's end succeeds even if none follows.
        if (c && d->position == kChunkData)
        {
            c = d->current = c->next;
            d->position = 0;
        }
        // Only what was written is handed out: the unwritten tail of the last chunk is not data.
        if (!c || d->position >= c->used)
            return kBeyondData;
        const std::size_t n = std::min<std::size_t>(nBytes, c->used - d->position);
        if (bytes)
        {
            std::memcpy(bytes, c->data + d->position, n);
            bytes += n;
        }
        d->position += static_cast<std::uint32_t>(n);
        nBytes -= static_cast<unsigned>(n);
    }
    return 0;
}

gk_code_t DeltaDelete(gk_delta_key_t key)
{
    Delta* d = Find(key);
    if (!d || d->open)
        return kBadKey;
    FreeDelta(d);
    g_slots[key - 1] = nullptr;
    return 0;
}

// Leaves the state as before DeltaStoreInit, so the old keys are refused and the store can be set
// up again.
void DeltaStoreRelease()
{
    for (std::uint32_t i = 0; i < g_slotCount; ++i)
        FreeDelta(g_slots[i]);
    std::free(g_slots);
    g_slots = nullptr;
    g_slotCount = 0;
    g_setUp = false;
}

} // namespace rynadapter
