// Quad meshes with one extraordinary vertex: n sectors of K x K quads around
// vertex 0.  Sector t holds the lattice points (i, j), 0 <= i, j <= K, with
// (0, j) of sector t being (j, 0) of sector t + 1; its quads are
// ((i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1)).  The points lie on the
// wedge spanned by two unit directions 2 pi t / n apart, lifted onto a
// smooth height field; an open fan (boundary vertex) leaves out the
// sharing between the last and the first sector.
#pragma once

#include "mesh_fixtures.h"

#include "mesh/face_order.h"
#include "mesh/mesh_edges.h"

#include <cmath>
#include <numbers>

struct star_mesh
{
    mesh_ptr mesh;
    int n = 0, K = 0;
    bool open = false;
    // Vertex index of point (i, j) of sector t.
    int32_t point(int t, int i, int j) const
    {
        if (i == 0 && j == 0)
            return 0;
        if (i == 0)
        {
            if (open && t == n - 1)
                return 1 + n * K * (K + 1) + (j - 1);
            return point((t + 1) % n, j, 0);
        }
        return 1 + t * K * (K + 1) + (i - 1) * (K + 1) + j;
    }
};

inline double star_height(double x, double y)
{
    return 0.12 * x * x - 0.07 * y * y + 0.05 * x * y + 0.1 * x;
}

// Each sector spans 2 pi / n (a closed star) or pi / n (an open fan, whose
// vertex 0 then lies on a straight boundary); planar: all points in z = 0.
inline star_mesh make_star_mesh(int n, int K, bool open = false, bool planar = false)
{
    star_mesh s;
    s.n = n;
    s.K = K;
    s.open = open;
    const int nv = 1 + n * K * (K + 1) + (open ? K : 0);
    std::vector<std::array<double, 3>> verts(size_t(nv), {0, 0, 0});
    const double wedge = (open ? std::numbers::pi : 2 * std::numbers::pi) / n;
    for (int t = 0; t < n + (open ? 1 : 0); ++t)
        for (int i = 0; i <= K; ++i)
            for (int j = 0; j <= K; ++j)
            {
                if (t == n && i > 0)
                    continue;
                const int32_t v = t == n ? s.point(n - 1, 0, j) : s.point(t, i, j);
                // The points of the extra line of an open fan lie along the direction wedge * n.
                const double a = wedge * t, b = wedge * (t + 1);
                const double x = t == n ? j * std::cos(a) : i * std::cos(a) + j * std::cos(b);
                const double y = t == n ? j * std::sin(a) : i * std::sin(a) + j * std::sin(b);
                verts[size_t(v)] = {x, y, planar ? 0.0 : star_height(x, y)};
            }
    std::vector<std::array<int32_t, 3>> faces;
    std::vector<std::array<int32_t, 4>> quads;
    for (int t = 0; t < n; ++t)
        for (int i = 0; i < K; ++i)
            for (int j = 0; j < K; ++j)
            {
                const std::array<int32_t, 4> q = {s.point(t, i, j), s.point(t, i + 1, j),
                                                  s.point(t, i + 1, j + 1), s.point(t, i, j + 1)};
                quads.push_back(q);
                faces.push_back({q[0], q[1], q[2]});
                faces.push_back({q[2], q[3], q[0]});
            }
    s.mesh = make_mesh(verts, faces);
    set_quads(s.mesh.get(), quads);
    tri_mesh_sort_faces(s.mesh.get(), nullptr);
    tri_mesh_build_edges(s.mesh.get(), 1);
    tri_mesh_tri_to_quad(s.mesh.get());
    tri_mesh_build_vertex_faces(s.mesh.get());
    return s;
}
