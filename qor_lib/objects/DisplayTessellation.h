#pragma once

// How the faces of a B-rep become display triangles. The surface tessellator installs
// itself here when the library loads: for one B-rep it prepares one shared edge map
// (PrepareEdgeMap), so that adjacent faces mesh their common edges alike, reads the
// current display mesh settings (GetMeshSettings) and meshes each face given with
// DisplayTessellateFace (not screen-based, no screen information, no edge polylines).
//
// With no tessellator installed (tests swap in their own) every face is left with an
// empty mesh record, as a face that cannot be meshed is: B-reps then show their edges only.

#include "objects/Mesh.h"

#include <cstddef>

class IwBrep;
class IwFace;

// Fills meshes[i] with the triangles, points, normals and texture points of faces[i].
// Allocation failure propagates to the caller.
using DisplayTessellateFacesFunction = void (*)(IwBrep* brep, IwFace* const* faces, size_t count, Mesh* meshes);

// Null restores the default (no meshes). Returns the function installed before.
DisplayTessellateFacesFunction SetDisplayTessellateFaces(DisplayTessellateFacesFunction function);

void DisplayTessellateFaces(IwBrep* brep, IwFace* const* faces, size_t count, Mesh* meshes);
