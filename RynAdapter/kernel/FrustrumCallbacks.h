#pragma once
#include "gelmorite/gk.h"

namespace rynadapter
{

// The frustrum roles a guard registers; all arguments are pointers, as the kernel passes them.
void FrustrumStart(int* code);
void FrustrumAbort(int* code);
void FrustrumStop(int* code);
void FrustrumAlloc(const int* nBytes, void** block, int* code);
void FrustrumFree(const int* nBytes, void** block, int* code);
void FrustrumOpenRead(const int* guise, const int* format, const char* name, const int* nameLength,
                      const int* skipHeader, int* streamId, int* code);
void FrustrumOpenWrite(const int* guise, const int* format, const char* name, const int* nameLength,
                       const char* part2, const int* part2Length, int* streamId, int* code);
void FrustrumClose(const int* guise, const int* streamId, const int* action, int* code);
void FrustrumRead(const int* guise, const int* streamId, const int* maxBytes, char* buffer, int* nRead,
                  int* code);
void FrustrumWrite(const int* guise, const int* streamId, const int* nBytes, const char* buffer, int* code);

// A frustrum holding only the roles above.
gk_frustrum_t OwnFrustrum();

// Hands the kernel's own code back: kernel errors reach the adapter only through return codes.
gk_code_t KernelErrorHandler(gk_error_report_t* report);

} // namespace rynadapter
