#pragma once

// The edit points of a B-rep: one per control point of its face surfaces, a control point shared by two
// faces along a common untrimmed side or at a common surface corner listed once.

#include "objects/ObjectTypes.h"

#include <cstdint>
#include <vector>

class BRep;
class Face;
class IwBrep;

// The edit points of the kernel B-rep's faces and, for each face in kernel face order, the index of the edit
// point of each control point of its surface (rows of constant v, u running fastest). False, with both lists
// empty, when the points cannot be shared consistently: a non-manifold edge, a face of a composite face, a
// neighbour without a document face, a shared edge that is not a whole surface side of both faces, or sides
// whose counts, forms, degrees or control points differ.
bool BuildEditPointGrids(const IwBrep* brep, std::vector<EditPoint>& points,
                         std::vector<std::vector<int32_t>>& grids);

// Whether control points are gathered from the surface unclamped in u (side 0 periodic), in v (side 3
// periodic), or both: the unclamp direction 0, 1 or 2; -1 when neither side is periodic.
int PeriodicUnclampDirection(const Face& face);

// A copy of the B-rep whose untrimmed surfaces of revolution are free-form approximations over the same
// domains; it has no display meshes and exists to carry edit points. Null when the B-rep has composite
// edges or faces, or no face could be replaced.
BRep* CreateDeformableBRep(const BRep* brep);
