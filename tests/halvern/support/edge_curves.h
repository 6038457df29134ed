// Straight curved edges for the mesh tests.
#pragma once

#include "curves/cedge.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"

#include <cstring>

// A straight one-segment curve from a to b.
inline cedge* line_curve(const double a[3], const double b[3])
{
    auto c = static_cast<cedge*>(lib_calloc(1, sizeof(cedge)));
    std::memcpy(c->p0, a, sizeof c->p0);
    std::memcpy(c->p1, b, sizeof c->p1);
    for (int k = 0; k < 3; ++k)
        c->t0[k] = c->t1[k] = b[k] - a[k];
    return c;
}

// Appends a straight curve between two vertices to the mesh's curves.
inline void add_edge_curve(tri_mesh* m, int32_t lo, int32_t hi)
{
    const uint64_t n = hvec_size(m->edge_curves);
    void* grown =
        m->edge_curves ? hvec_resize(m->edge_curves, n + 1) : hvec_new(1, sizeof(tri_mesh_edge_curve));
    m->edge_curves = static_cast<tri_mesh_edge_curve*>(grown);
    m->edge_curves[n] = {lo, hi, line_curve(m->verts[lo], m->verts[hi])};
}
