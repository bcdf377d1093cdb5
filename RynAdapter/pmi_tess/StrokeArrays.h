#pragma once
#include <climits>

#include "varnel/Containers.h"

namespace rynadapter
{

// The running point count a new stroke adds to: the last break, 0 for an empty array.
inline int LastBreak(const varnel_api::Array<int>& breaks)
{
    return breaks.IsEmpty() ? 0 : breaks[breaks.Count() - 1];
}

// Whether `more` points can still be counted without the break passing the int range.
inline bool BreakFits(const varnel_api::Array<int>& breaks, long long more)
{
    return more >= 0 && static_cast<long long>(LastBreak(breaks)) + more <= INT_MAX;
}

} // namespace rynadapter
