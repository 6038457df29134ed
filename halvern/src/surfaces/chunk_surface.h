// Triangle-chunk surfaces (SFC_CHUNK): a four-sided patch spanned by the
// boundary curves of a one-quad chunk mesh.  Flag 0 is the Coons patch of
// the four sides; flags 1 and 2, the patches with cross-boundary
// derivatives, wait for the chunk-patch code.
#pragma once

#include <cstdint>

struct cedge;
struct tri_mesh;

struct chunk_body
{
    cedge* sides[4]; // copies owned by the record; the evaluation reads the mesh's curves
    int32_t nsides;  // 4
    int32_t flag;    // 0 Coons, 1 or 2 cross-boundary patches
    tri_mesh* mesh;  // the chunk mesh, owned
    double frame[12];
};
static_assert(sizeof(chunk_body) == 144);

// The point at (u, v) of the unit square in the chunk's own coordinates,
// d1 = (S_u, S_v), d2 = (S_uu, S_uv, S_vv) when given.  The corners are the
// mesh's first quad c0..c3: (0, 0) is c1, (1, 0) c2, (1, 1) c3, (0, 1) c0.
// The infinite point, with a message, for a mesh that is not a curved
// one-quad chunk, a side without a curve, no memory, or flags 1 and 2.
void chunk_surface_point(double point[3], const tri_mesh* mesh, double* d1, double* d2, int32_t flag, double u,
                         double v);
