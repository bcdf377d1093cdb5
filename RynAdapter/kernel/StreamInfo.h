#pragma once
#include "varnel/Stream.h"
#include "varnel/String.h"

namespace rynadapter
{

// A host stream that the kernel has open as one of its files. The registry entry owns the stream: it
// is deleted when the kernel closes the file (or when the request ends with the file still open).
struct StreamInfo
{
    varnel_api::Stream* stream = nullptr;
    varnel_api::String name; // as the kernel gave it, or the schema file name built from it
};

} // namespace rynadapter
