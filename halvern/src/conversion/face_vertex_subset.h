// The vertices that a list of faces uses, listed or numbered.
#pragma once

#include "halvern.h"

#include <cstdint>

// The vertices of the listed faces (deleted faces skipped), ascending, as an
// shvec (count 0 when there are none).  Null when a listed face lies outside
// the mesh, the count is negative or memory runs out.
int32_t* face_subset_vertices(const tri_mesh* mesh, const int32_t* faces, int32_t count);
// Per vertex of the mesh, its position among the vertices of the listed
// faces in ascending order, or -1 when no listed face uses it; a plain array
// of numv entries.  Null for a mesh without vertices, a listed face outside
// the mesh, a negative count or no memory.
int32_t* face_subset_vertex_map(const tri_mesh* mesh, const int32_t* faces, int32_t count);
