// Kernel blocks come from the frustrum's memory roles when they are registered. Each block remembers
// who made it, so that it is given back there even after the host registered another frustrum.
#include <cstdint>
#include <cstdlib>

#include "Kernel.h"

namespace
{
struct alignas(16) BlockHeader
{
    int nBytes;            // as asked of the allocator, header included
    gk_fru_free_f release; // null: the C heap
};
} // namespace

using namespace gelmorite;

extern "C"
{

    gk_code_t GK_MEMORY_alloc(int n_bytes, void** block)
    {
        if (!block || n_bytes < 0 || n_bytes > INT32_MAX - static_cast<int>(sizeof(BlockHeader)))
            return Fail("GK_MEMORY_alloc", GK_ERR_bad_argument, "bad byte count");
        *block = nullptr;
        const gk_frustrum_t& f = State().frustrum;
        const int total = n_bytes + static_cast<int>(sizeof(BlockHeader));
        void* raw = nullptr;
        gk_fru_free_f release = nullptr;
        if (f.alloc && f.free)
        {
            int code = GK_FRU_pending;
            f.alloc(&total, &raw, &code);
            if (code != GK_FRU_ok)
                raw = nullptr;
            release = f.free;
        }
        else
            raw = std::malloc(static_cast<std::size_t>(total));
        if (!raw)
            return Fail("GK_MEMORY_alloc", GK_ERR_memory, "memory exhausted");
        auto* header = static_cast<BlockHeader*>(raw);
        header->nBytes = total;
        header->release = release;
        *block = header + 1;
        return GK_OK;
    }

    gk_code_t GK_MEMORY_free(void* block)
    {
        if (!block)
            return GK_OK;
        BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
        if (!header->release)
        {
            std::free(header);
            return GK_OK;
        }
        const int total = header->nBytes;
        void* raw = header;
        int code = GK_FRU_pending;
        header->release(&total, &raw, &code);
        return GK_OK;
    }

} // extern "C"
