// The bicubic patch of one quad of a quad mesh: the uniform bicubic B-spline
// of the 4 x 4 mesh points around it, in power form.
#pragma once

#include "halvern.h"

#include <cstdint>

// A new patch record of three nets of degrees (3, 3) for quad f, oriented on
// its side h (0..3): u runs along side h from corner h to corner h + 1, v
// across, v = 0 on side h.  With extrapolate set, the points beyond the side
// opposite h are extrapolated linearly from the three columns before them
// (the patch is then quadratic across side h, with the same position and
// cross derivative along it).  The mesh needs its quads with face_quads,
// its edge table and edge_faces.  Null with a message when a neighbouring
// quad the patch needs is missing or an argument does not fit the mesh, and
// when memory runs out.
double** quad_bicubic_patch(const tri_mesh* mesh, int32_t f, int32_t h, int extrapolate);
// The same with the quads across each side read from a table (quad_set_grid.h's
// quad_adjacency of the mesh) instead of the edge table.
double** quad_bicubic_patch(const tri_mesh* mesh, int32_t f, int32_t h, int extrapolate,
                            const int32_t (*adjacency)[4]);

// The quad other than q on the side (a, b), or -1.
int32_t quad_across(const tri_mesh* mesh, int32_t q, int32_t a, int32_t b);
