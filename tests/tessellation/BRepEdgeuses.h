#pragma once

// Every edge use of a B-rep, face by face and loop by loop, for tests that
// look for an edge by its curve.

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwTopology.h"

#include <vector>

inline std::vector<IwEdgeuse*> EdgeusesOf(const IwBrep& brep)
{
    std::vector<IwEdgeuse*> all;
    IwTArray<IwFace*> faces;
    brep.GetFaces(faces);
    for (IwFace* face : faces)
    {
        IwTArray<IwLoop*> loops;
        face->GetLoops(loops);
        for (IwLoop* loop : loops)
        {
            IwTArray<IwEdgeuse*> uses;
            loop->GetLoopuse(IW_OT_SAME)->GetEdgeuses(uses);
            all.insert(all.end(), uses.begin(), uses.end());
        }
    }
    return all;
}
