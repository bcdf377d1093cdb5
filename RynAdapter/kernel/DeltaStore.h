#pragma once
#include "gelmorite/gk.h"

namespace rynadapter
{

// The kernel's rollback data, process-wide, on the C heap. Keys start at 1.
void DeltaStoreInit(int setUp);
unsigned DeltaStoreSlotCount();
// Frees the store when the library is unloaded; the kernel cannot reach its callbacks after that.
void DeltaStoreRelease();

gk_code_t DeltaOpenForWrite(gk_mark_t mark, gk_delta_key_t* key);
gk_code_t DeltaOpenForRead(gk_delta_key_t key);
gk_code_t DeltaClose(gk_delta_key_t key);
gk_code_t DeltaWrite(gk_delta_key_t key, unsigned nBytes, const char* bytes);
gk_code_t DeltaRead(gk_delta_key_t key, unsigned nBytes, char* bytes);
gk_code_t DeltaDelete(gk_delta_key_t key);

} // namespace rynadapter
