/*
 * Builds boxes and gathers faces and lamina edges for tests to share.
 */
#pragma once

// Kernel B-reps that the B-rep function tests build on.

#include "kernel/KernelConstruction.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwPrimitiveCreation.h"

#include <memory>

// The point is the box's lowest corner, not its centre: BoxAt(20, 0, 0) spans x from 20 to 30.
inline std::unique_ptr<IwBrep> BoxAt(double x, double y, double z, double sx = 10, double sy = 10,
                                     double sz = 10)
{
    std::unique_ptr<IwBrep> brep(NewIwBrep(nullptr));
    IwPrimitiveCreation(brep->GetInfiniteRegion())
        .CreateBox(sx, sy, sz,
                   IwAxis2Placement(IwPoint3d(x, y, z), IwVector3d(1, 0, 0), IwVector3d(0, 1, 0)));
    return brep;
}

inline IwTArray<IwFace*> FacesOf(const IwBrep& brep)
{
    IwTArray<IwFace*> faces;
    brep.GetFaces(faces);
    return faces;
}

// Unsewn faces each count their own edges, so six loose box faces give 24.
inline std::size_t CountLamina(const IwBrep& brep)
{
    IwTArray<IwEdge*> edges;
    brep.GetEdges(edges);
    std::size_t count = 0;
    for (IwEdge* edge : edges)
        count += edge->IsLamina() ? 1 : 0;
    return count;
}
