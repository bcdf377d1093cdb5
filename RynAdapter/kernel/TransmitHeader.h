#pragma once
#include "varnel/Stream.h"

namespace rynadapter
{

// Size of the header buffer: twice the template.
constexpr int TransmitHeaderBufferSize = 936;

// The 20-line header every transmit file written through a guard begins with, in a new buffer of
// TransmitHeaderBufferSize bytes from the host allocator (given back with Allocator::deallocate);
// null when the allocation fails. Part-2 data that would not fit is cut.
char* FormatTransmitHeader(int format, int guise, const char* part2, int part2Length);
// Positions the stream after a leading header, or leaves it alone when it has none.
bool SkipTransmitHeader(varnel_api::Stream& stream);

} // namespace rynadapter
