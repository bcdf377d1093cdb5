#include "kernel/KernelSessionGuard.h"

namespace rynadapter
{

KernelSessionGuard::KernelSessionGuard() = default;
KernelSessionGuard::~KernelSessionGuard() = default;

} // namespace rynadapter
