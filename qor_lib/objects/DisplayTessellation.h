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
#include <functional>

class IwBrep;
class IwFace;

// Told i once meshes[i] is filled, on the thread that filled it, while other faces may still be meshed:
// what the caller makes of a face's mesh (its display buffers) is made beside the meshing of the rest.
using DisplayFaceMeshed = std::function<void(size_t i)>;

// Fills meshes[i] with the triangles, points, normals and texture points of faces[i], and tells meshed(i)
// as soon as it has, once for each face. Allocation failure propagates to the caller.
using DisplayTessellateFacesFunction = void (*)(IwBrep* brep, IwFace* const* faces, size_t count, Mesh* meshes,
                                                const DisplayFaceMeshed& meshed);

// Null restores the default (no meshes). Returns the function installed before.
DisplayTessellateFacesFunction SetDisplayTessellateFaces(DisplayTessellateFacesFunction function);

void DisplayTessellateFaces(IwBrep* brep, IwFace* const* faces, size_t count, Mesh* meshes,
                            const DisplayFaceMeshed& meshed = {});
