#pragma once
#include <vector>

#include "ryntk/RynkAttrib.h"

// The kernel faces' attributes as the toolkit keeps them: runs of faces that got one attribute in a row
// (the run holds a reference on it), in the order they were given.
struct RynkDOVFaceRun
{
    RynkAttrib* attrib;
    std::vector<int> faces;
    bool ascending; // the tags rise, so a face is found by halving
};

std::vector<RynkDOVFaceRun>& rynkDOVFaceRuns();
