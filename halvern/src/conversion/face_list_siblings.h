// Completing a face list with the other triangles of its quads and n-gons.
#pragma once

#include "halvern.h"

#include <cstdint>

// *list: an shvec of ascending face indices (or null).  Replaced by a new
// ascending, repeat-free shvec that also holds the other triangles of every
// quad and n-gon a listed face belongs to (an empty list for null).  0, or
// -1 when memory runs out (the list is then unchanged).
int32_t face_list_add_quad_ngon_triangles(int32_t** list, const tri_mesh* mesh);
