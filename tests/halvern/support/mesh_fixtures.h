// Meshes built in code for the mesh tests: lists, grids, cubes and fans.
#pragma once

#include "curves/cedge.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "mesh/tri_mesh.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

struct mesh_deleter
{
    void operator()(tri_mesh* m) const { tri_mesh_destroy(m, TM_FREE_ALL); }
};
using mesh_ptr = std::unique_ptr<tri_mesh, mesh_deleter>;

inline mesh_ptr make_mesh(const std::vector<std::array<double, 3>>& verts,
                          const std::vector<std::array<int32_t, 3>>& faces)
{
    mesh_ptr m(tri_mesh_new(int32_t(verts.size()), int32_t(faces.size())));
    for (size_t i = 0; i < verts.size(); ++i)
        std::memcpy(m->verts[i], verts[i].data(), sizeof(double[3]));
    for (size_t i = 0; i < faces.size(); ++i)
        std::memcpy(m->faces[i], faces[i].data(), sizeof(int32_t[3]));
    return m;
}

// Vertices on a line x = 0, 1, 2, ...; for topology-only tests.
inline mesh_ptr make_topology(int32_t nv, const std::vector<std::array<int32_t, 3>>& faces)
{
    std::vector<std::array<double, 3>> verts;
    for (int32_t i = 0; i < nv; ++i)
        verts.push_back({double(i), double(int64_t(i) * i % 7), double(i % 3)});
    return make_mesh(verts, faces);
}

// An n x n grid of unit squares in z = 0, each split along (q0, q2) into
// two consistently oriented triangles; vertex (i, j) is j * (n + 1) + i.
inline mesh_ptr make_grid(int32_t n, double x0 = 0)
{
    std::vector<std::array<double, 3>> verts;
    std::vector<std::array<int32_t, 3>> faces;
    for (int32_t j = 0; j <= n; ++j)
        for (int32_t i = 0; i <= n; ++i)
            verts.push_back({x0 + i, double(j), 0});
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < n; ++i)
        {
            const int32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
            faces.push_back({a, b, c});
            faces.push_back({c, d, a});
        }
    return make_mesh(verts, faces);
}

// Appends the faces of a unit cube at offset (ox, 0, 0), outward oriented.
inline void add_cube(std::vector<std::array<double, 3>>& verts, std::vector<std::array<int32_t, 3>>& faces,
                     double ox)
{
    const int32_t base = int32_t(verts.size());
    for (int k = 0; k < 8; ++k)
        verts.push_back({ox + (k & 1), double((k >> 1) & 1), double((k >> 2) & 1)});
    const int32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads)
    {
        faces.push_back({base + q[0], base + q[1], base + q[2]});
        faces.push_back({base + q[2], base + q[3], base + q[0]});
    }
}

// Stores the given quads in the mesh's quad vector.
inline void set_quads(tri_mesh* m, const std::vector<std::array<int32_t, 4>>& quads)
{
    m->quads = static_cast<int32_t(*)[4]>(hvec_new(quads.size(), sizeof(int32_t[4])));
    for (size_t q = 0; q < quads.size(); ++q)
        std::memcpy(m->quads[q], quads[q].data(), sizeof(int32_t[4]));
}

// Stores the squares of a make_grid(n) mesh as its quads, (q0, q1, q2, q3)
// counter-clockwise from the square's lowest corner.
inline void set_grid_quads(tri_mesh* m, int32_t n)
{
    std::vector<std::array<int32_t, 4>> quads;
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < n; ++i)
        {
            const int32_t a = j * (n + 1) + i;
            quads.push_back({a, a + 1, a + n + 2, a + n + 1});
        }
    set_quads(m, quads);
}

// A face list (shvec of ints) owned by the caller; null when memory runs out.
inline int32_t* face_list(const int32_t* faces, size_t n)
{
    auto list = static_cast<int32_t*>(shvec_new(n, sizeof(int32_t)));
    if (list)
        std::copy(faces, faces + n, list);
    return list;
}

inline int32_t* face_list(std::initializer_list<int32_t> faces)
{
    return face_list(faces.begin(), faces.size());
}

inline int32_t* face_list(const std::vector<int32_t>& faces)
{
    return face_list(faces.data(), faces.size());
}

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

inline void add_edge_curve(tri_mesh* m, int32_t lo, int32_t hi)
{
    const uint64_t n = hvec_size(m->edge_curves);
    void* grown =
        m->edge_curves ? hvec_resize(m->edge_curves, n + 1) : hvec_new(1, sizeof(tri_mesh_edge_curve));
    m->edge_curves = static_cast<tri_mesh_edge_curve*>(grown);
    m->edge_curves[n] = {lo, hi, line_curve(m->verts[lo], m->verts[hi])};
}
