// Four- and three-sided transfinite patches described as tiny meshes: the
// corner vertices with normals from the surfaces that carry the
// boundaries, the boundary curves on the edges, and a surface record whose
// (u, v) table puts the corners on the unit square.
#pragma once

#include <cstdint>

struct cedge;
struct tri_mesh;

// Attaches a copy of curve to the edge key (va in the low, vb in the high
// 32 bits), oriented to start nearer vertex va (a tie keeps it), keeping
// the edge-curve table sorted by (va, vb); a curve already there is
// replaced and freed.  0, or -1 when memory runs out (the mesh unchanged).
int tri_mesh_set_edge_curve(tri_mesh* mesh, uint64_t key, const cedge* curve);

// The one-quad mesh of b[0..3] (b0 c1 -> c0, b1 c1 -> c2, b2 c2 -> c3,
// b3 c0 -> c3; corner ci is vertex i) with a surface record of `code`.
// Except for code 33 every boundary must lie on a surface.  Null, with a
// message, when one does not, or when memory runs out.
tri_mesh* tfi_boundary4(cedge* const b[4], uint16_t code);
// The one-triangle mesh of b[0..2] (b0 c1 -> c0, b1 c1 -> c2, b2 c2 -> c0),
// surface code 13; every boundary must lie on a surface.
tri_mesh* tfi_boundary3(cedge* const b[3]);
