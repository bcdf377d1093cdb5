#pragma once
// The faces of a toolkit B-rep, region by region and shell by shell.
#include "ryntk/RynkBrep.h"

namespace rynadapter
{
// Calls `visit` with each face in order until it returns true; true when it did. Entities the toolkit
// does not hand out are passed over.
template <typename Visit> bool ForEachBrepFace(RynkBrep* brep, Visit visit)
{
    if (!brep)
        return false;
    int regions = 0;
    brep->numSubEntities(RynkRegion::classTypeID, regions);
    for (int r = 0; r < regions; ++r)
    {
        RynkEntity* entity = nullptr;
        if (brep->getSubEntity(RynkRegion::classTypeID, r, entity) != 1 || !entity)
            continue;
        auto* region = static_cast<RynkRegion*>(entity);
        int shells = 0;
        region->numShells(shells);
        for (int s = 0; s < shells; ++s)
        {
            RynkShell* shell = nullptr;
            if (region->getShell(s, shell) != 1 || !shell)
                continue;
            int faces = 0;
            shell->numFaces(faces);
            for (int f = 0; f < faces; ++f)
            {
                RynkFace* face = nullptr;
                if (shell->getFace(f, face) == 1 && face && visit(face))
                    return true;
            }
        }
    }
    return false;
}
} // namespace rynadapter
