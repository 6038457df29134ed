// Creased polygon meshes of whole shapes for the creased conversion: a box
// of n x n quads per side with its twelve edges creased, and a plate with
// square holes.
#pragma once

#include "creased_mesh.h"

#include <map>

struct shape
{
    std::vector<std::array<double, 3>> verts;
    std::vector<std::vector<int32_t>> polys;
    std::vector<crease_input> creases;
};

// The surface of [0, n]^3 in unit quads, outward facing, its box edges
// creased with the given sharpness.
inline shape box_shape(int n, float sharpness)
{
    shape s;
    std::map<std::array<int, 3>, int32_t> index;
    const auto vertex = [&](std::array<int, 3> p)
    {
        auto [it, added] = index.emplace(p, int32_t(s.verts.size()));
        if (added)
            s.verts.push_back({double(p[0]), double(p[1]), double(p[2])});
        return it->second;
    };
    // Side (axis, high): quads spanned by the two other axes, turned outward.
    for (int axis = 0; axis < 3; ++axis)
        for (int high = 0; high < 2; ++high)
        {
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                {
                    std::array<int32_t, 4> q;
                    const int corner[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
                    for (int k = 0; k < 4; ++k)
                    {
                        std::array<int, 3> p{};
                        p[size_t(axis)] = high * n;
                        p[size_t(a)] = corner[k][0];
                        p[size_t(b)] = corner[k][1];
                        q[size_t(k)] = vertex(p);
                    }
                    if (high)
                        s.polys.push_back({q[0], q[1], q[2], q[3]});
                    else
                        s.polys.push_back({q[0], q[3], q[2], q[1]});
                }
        }
    // Box edges: two coordinates at an extreme.
    const auto on_edge = [&](const std::array<double, 3>& p)
    {
        int extremes = 0;
        for (double c : p)
            extremes += c == 0 || c == n;
        return extremes >= 2;
    };
    for (const auto& q : s.polys)
        for (size_t k = 0; k < 4; ++k)
        {
            const int32_t a = q[k], b = q[(k + 1) % 4];
            if (a < b && on_edge(s.verts[size_t(a)]) && on_edge(s.verts[size_t(b)]))
            {
                int same = 0;
                for (int c = 0; c < 3; ++c)
                    same += s.verts[size_t(a)][size_t(c)] == s.verts[size_t(b)][size_t(c)] &&
                            (s.verts[size_t(a)][size_t(c)] == 0 || s.verts[size_t(a)][size_t(c)] == n);
                if (same == 2)
                    s.creases.push_back({a, b, sharpness});
            }
        }
    return s;
}

// An n x n plate of unit quads in z = 0 with a one-quad hole at every
// (i, j) the test names.
template <class Hole> shape plate_shape(int n, Hole hole)
{
    shape s;
    s.verts = grid_vertices(n, [](int, int) { return 0.0; });
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            if (!hole(i, j))
            {
                const int32_t a = j * (n + 1) + i;
                s.polys.push_back({a, a + 1, a + n + 2, a + n + 1});
            }
    return s;
}

inline mesh_ptr make_shape(const shape& s)
{
    return make_creased_mesh(s.verts, s.polys, s.creases);
}
