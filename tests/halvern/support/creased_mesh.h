// Creased polygon meshes for the subdivision tests and benchmark: quads and
// plain triangles stored as triangles, with their derived tables built and
// creases given by their end vertices.
#pragma once

#include "mesh_fixtures.h"

#include "conversion/quad_topology.h"
#include "mesh/face_order.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

// Turns polygon lists into a triangle mesh with quad, n-gon and crease tables. make_creased_mesh
// splits the polygons into triangles, fills the tables, and only then resolves creases, because
// their vertex pairs are looked up in the finished edge table. grid_vertices and grid_quads share
// one vertex numbering, so their results for the same n fit together as its input.
// faces_in_step_order reads polygons back from a built mesh.
struct crease_input
{
    // Indices into the vertex list; a pair that is not found as an edge makes the whole build
    // return null.
    int32_t a, b;
    float sharpness;
};

// Faces of 3 or 4 corners in cyclic order.  Null when the tables cannot be built.
inline mesh_ptr make_creased_mesh(const std::vector<std::array<double, 3>>& verts,
                                          const std::vector<std::vector<int32_t>>& polys,
                                          const std::vector<crease_input>& creases = {})
{
    std::vector<std::array<int32_t, 3>> tris;
    std::vector<std::array<int32_t, 4>> quads;
    std::vector<std::pair<std::vector<int32_t>, std::vector<int32_t>>> ngons; // loop, triangles
    for (const auto& p : polys)
    {
        if (p.size() >= 5)
        {
            ngons.push_back({p, {}});
            // A fan around p[0]: a pentagon runs k = 1, 2, 3 and gives three triangles, always two
            // fewer than the corners.
            for (size_t k = 1; k + 1 < p.size(); ++k)
            {
                ngons.back().second.push_back(int32_t(tris.size()));
                tris.push_back({p[0], p[k], p[k + 1]});
            }
            continue;
        }
        // Reads three corners unchecked, so shorter polygons must not be passed.
        tris.push_back({p[0], p[1], p[2]});
        if (p.size() == 4)
        {
            // Starting at p[2] keeps the winding: quad (0, 1, 5, 4) becomes (0, 1, 5) and (5, 4,
            // 0), which cross the shared diagonal in opposite directions.
            tris.push_back({p[2], p[3], p[0]});
            quads.push_back({p[0], p[1], p[2], p[3]});
        }
    }
    mesh_ptr m(tri_mesh_new(int32_t(verts.size()), int32_t(tris.size())));
    for (size_t i = 0; i < verts.size(); ++i)
        std::memcpy(m->verts[i], verts[i].data(), sizeof(double[3]));
    for (size_t i = 0; i < tris.size(); ++i)
        std::memcpy(m->faces[i], tris[i].data(), sizeof(int32_t[3]));
    m->quads = static_cast<int32_t(*)[4]>(hvec_new(quads.size(), sizeof(int32_t[4])));
    if (!quads.empty())
        std::memcpy(m->quads, quads.data(), quads.size() * sizeof(int32_t[4]));
    if (!ngons.empty())
    {
        m->ngons = static_cast<int32_t**>(shvec_new(ngons.size(), sizeof(int32_t*)));
        // The triangle lists are plain allocations without a stored length; readers derive it from
        // the loop's size minus two.
        m->ngon_tris = static_cast<int32_t**>(lib_calloc(ngons.size(), sizeof(int32_t*)));
        for (size_t g = 0; g < ngons.size(); ++g)
        {
            const auto& [loop, loop_tris] = ngons[g];
            m->ngons[g] = static_cast<int32_t*>(shvec_new(loop.size(), sizeof(int32_t)));
            std::copy(loop.begin(), loop.end(), m->ngons[g]);
            m->ngon_tris[g] = static_cast<int32_t*>(lib_malloc(loop_tris.size() * sizeof(int32_t)));
            std::copy(loop_tris.begin(), loop_tris.end(), m->ngon_tris[g]);
        }
        tri_mesh_build_ngon_faces(m.get());
    }
    // The steps run left to right and stop at the first failure, where m's deleter frees the
    // partial mesh. The edge build signals failure by a negative value, the others by any nonzero
    // one.
    if (tri_mesh_sort_faces(m.get(), nullptr) != 0 || tri_mesh_build_edges(m.get(), 1) < 0 ||
        tri_mesh_tri_to_quad(m.get()) != 0 || tri_mesh_build_vertex_faces(m.get()) != 0)
        return nullptr;
    std::vector<tri_mesh_crease> list;
    for (const auto& c : creases)
    {
        const int32_t e = tri_mesh_find_edge(m.get(), c.a, c.b);
        if (e < 0)
            return nullptr;
        list.push_back({e, c.sharpness});
    }
    // Puts creases in ascending edge order whatever order the caller used; duplicates of an edge
    // all stay.
    std::sort(list.begin(), list.end(), [](auto& x, auto& y) { return x.edge < y.edge; });
    m->creases = static_cast<tri_mesh_crease*>(shvec_new(list.size(), sizeof(tri_mesh_crease)));
    std::copy(list.begin(), list.end(), m->creases);
    return m;
}

// An n x n grid of quads over z = height(i, j); vertex (i, j) is j (n + 1) + i.
template <class Height> std::vector<std::array<double, 3>> grid_vertices(int n, Height height)
{
    std::vector<std::array<double, 3>> verts;
    // j must stay the outer loop, or the indices computed in grid_quads would name other vertices.
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            verts.push_back({double(i), double(j), height(i, j)});
    return verts;
}

inline std::vector<std::vector<int32_t>> grid_quads(int n)
{
    std::vector<std::vector<int32_t>> polys;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            // For n = 2, square (1, 1) has a = 4 and corners 4, 5, 8, 7, counter-clockwise in x
            // and y.
            const int32_t a = j * (n + 1) + i;
            polys.push_back({a, a + 1, a + n + 2, a + n + 1});
        }
    return polys;
}

// The faces in the order the subdivision numbers their face points: the
// quads, the n-gons, then the plain triangles in ascending order.
inline std::vector<std::vector<int32_t>> faces_in_step_order(const tri_mesh* m)
{
    std::vector<std::vector<int32_t>> out;
    const int32_t nquad = int32_t(hvec_size(m->quads));
    for (int32_t q = 0; q < nquad; ++q)
        out.push_back({m->quads[q][0], m->quads[q][1], m->quads[q][2], m->quads[q][3]});
    std::vector<bool> in_ngon(size_t(m->numf), false);
    for (uint64_t g = 0; g < shvec_size(m->ngons); ++g)
    {
        out.emplace_back(m->ngons[g], m->ngons[g] + shvec_size(m->ngons[g]));
        // Adding 2 to k avoids unsigned wraparound from subtracting it from the size.
        for (uint64_t k = 0; k + 2 < shvec_size(m->ngons[g]); ++k)
            in_ngon[size_t(m->ngon_tris[g][k])] = true;
    }
    // Keeps triangles that belong to neither a quad nor an n-gon: a quad, a pentagon and a
    // triangle have six faces but give three entries.
    for (int32_t t = 0; t < m->numf; ++t)
        if (quad_of_face(m, nquad, t) < 0 && !in_ngon[size_t(t)])
            out.push_back({m->faces[t][0], m->faces[t][1], m->faces[t][2]});
    return out;
}
