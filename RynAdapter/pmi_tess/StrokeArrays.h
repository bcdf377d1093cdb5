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

// One stroke of `count` x, y points already in layout units; nothing when the count would not fit.
inline void AppendLayoutStroke(const float* xy, int count, varnel_api::Array<int>& breaks,
                               varnel_api::Array<float>& points)
{
    if (count <= 0 || !BreakFits(breaks, count))
        return;
    breaks.Append(LastBreak(breaks) + count);
    for (int i = 0; i < 2 * count; ++i)
        points.Append(xy[i]);
}

} // namespace rynadapter
