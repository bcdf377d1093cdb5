#include <cstddef>

#include "kernel/FrustrumCallbacks.h"

namespace rynadapter
{

// Neither logs nor raises: the failing kernel function reports through its own result.
gk_code_t KernelErrorHandler(gk_error_report_t* report)
{
    return report ? report->code : 0;
}

} // namespace rynadapter

// The kernel's report carries the code 32 bytes in.
static_assert(offsetof(gk_error_report_t, code) == 32, "error report layout");
