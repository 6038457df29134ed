// Completing a face list with the other triangles of its quads and n-gons.
#pragma once

#include "halvern.h"

#include <cstdint>

// *list (an ascending shvec, or null) is replaced by a new ascending shvec
// without repeats that also holds the other triangles of every quad and
// n-gon a listed triangle belongs to.  0, or -1 when memory runs out (the
// list is then unchanged).
int32_t face_list_add_quad_ngon_triangles(int32_t** list, const tri_mesh* mesh);
