#pragma once
#include <algorithm>
#include <utility>
#include <vector>

#include "ryntk/RynkAttrib.h"

// The kernel faces' attributes as the toolkit keeps them: runs of faces that got one attribute in a row
// (the run holds a reference on it), in the order they were given.
struct RynkDOVFaceRun
{
    RynkAttrib* attrib;
    // The faces in the order given, as spans of consecutive tags (first, last): the faces of a body come
    // with consecutive tags, so a material on all of them is one span, not a tag a face.
    std::vector<std::pair<int, int>> spans;
    bool ascending; // the tags rise, so a face is found by halving

    // Whether the face is one of the run's.
    bool holds(int face) const
    {
        const auto inSpan = [face](const std::pair<int, int>& span) { return span.first <= face && face <= span.second; };
        if (!ascending)
            return std::any_of(spans.begin(), spans.end(), inSpan);
        // The last span that starts at or before the face.
        auto after = std::upper_bound(spans.begin(), spans.end(), face,
                                      [](int f, const std::pair<int, int>& span) { return f < span.first; });
        return after != spans.begin() && inSpan(*(after - 1));
    }
    template <typename F> void eachFace(F f) const
    {
        for (const auto& span : spans)
            for (long long face = span.first; face <= span.second; ++face)
                f(static_cast<int>(face));
    }
};

std::vector<RynkDOVFaceRun>& rynkDOVFaceRuns();
