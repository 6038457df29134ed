// Finding the faces of crease sectors again in the mesh they were cut from.
#pragma once

#include "halvern.h"

#include <cstdint>

// Per sector (an hvec of meshes), an shvec with per face the face of mesh
// it lies on, -1 where none is found: each corner is taken to the mesh
// vertex nearest to it (coincident vertices of the mesh merged first) and
// the triple looked up among the faces.  An shvec of shvecs (shvecv_free);
// null when memory runs out.
int32_t** sector_face_maps(const tri_mesh* mesh, tri_mesh* const* sectors);
