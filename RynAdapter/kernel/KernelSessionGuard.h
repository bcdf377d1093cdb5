#pragma once

namespace rynadapter
{

// Keeps a kernel session running for a request and routes the kernel's files through host streams.
class KernelSessionGuard
{
public:
    KernelSessionGuard();
    ~KernelSessionGuard();
    KernelSessionGuard(const KernelSessionGuard&) = delete;
    KernelSessionGuard& operator=(const KernelSessionGuard&) = delete;
};

} // namespace rynadapter
