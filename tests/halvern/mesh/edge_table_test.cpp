// The edge table of meshes of every shape the build meets (quads and their
// diagonals, n-gons, three faces on an edge, misoriented pairs, triangle
// soups with repeated and one-sided faces, isolated vertices, vertices of high
// valence) against fingerprints of every table it writes, taken from a
// straightforward build by binary search.  A faster build must give the
// same tables, bit for bit.
#include "mesh/face_order.h"
#include "mesh/mesh_edges.h"
#include "runtime/hvec.h"
#include "support/creased_mesh.h"
#include "support/mesh_fingerprint.h"
#include "support/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace
{
// A deterministic soup of n triangles on nv vertices, some repeated, some
// reversed, some naming a vertex twice.
mesh_ptr soup(int32_t nv, int32_t n, uint32_t seed)
{
    std::vector<std::array<int32_t, 3>> faces;
    const auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int32_t i = 0; i < n; ++i)
    {
        std::array<int32_t, 3> t{int32_t(next() % nv), int32_t(next() % nv), int32_t(next() % nv)};
        if (i > 0 && next() % 5 == 0)
            t = faces[next() % faces.size()];
        if (next() % 7 == 0)
            std::swap(t[1], t[2]);
        faces.push_back(t);
    }
    return make_topology(nv, faces);
}

mesh_ptr with_ngon()
{
    // A pentagon and a hexagon beside quads and a triangle.
    return make_creased_mesh({{0, 0, 0},
                              {1, 0, 0},
                              {2, 0, 0},
                              {2, 1, 0},
                              {1, 1, 0},
                              {0, 1, 0},
                              {0, 2, 0},
                              {1, 2, 0},
                              {2, 2, 0},
                              {3, 1, 0},
                              {3, 0, 0},
                              {3, 2, 0}},
                             {{0, 1, 4, 5}, {1, 2, 10, 9, 3, 4}, {5, 4, 7, 6}, {4, 3, 8, 7}, {3, 9, 11, 8}});
}

mesh_ptr fan(int32_t spokes)
{
    std::vector<std::array<int32_t, 3>> faces;
    for (int32_t i = 1; i <= spokes; ++i)
        faces.push_back({0, i, i % spokes + 1});
    return make_topology(spokes + 1, faces);
}

TEST(EdgeTable, TablesMatchTheirFingerprints)
{
    struct table_case
    {
        const char* name;
        std::function<mesh_ptr()> make;
        uint64_t expected;
    };
    const auto grid = [](int n) {
        return make_creased_mesh(grid_vertices(n, [](int i, int j) { return 0.1 * i * j; }), grid_quads(n),
                                 {});
    };
    const std::vector<table_case> table = {
        {"quad grid", [&] { return grid(9); }, 0x7adba2493f4fb62aull},
        {"quad grid, no quads",
         [&]
         {
             mesh_ptr m = grid(7);
             hvec_free(m->quads);
             m->quads = nullptr;
             return m;
         },
         0x8dda8d5a6ffe27a0ull},
        {"n-gons", with_ngon, 0x93fd211dfd30aaa2ull},
        {"triangle grid", [] { return make_grid(6); }, 0xa7abd0d8dc9b2a24ull},
        {"three faces on an edge",
         [] {
             return make_topology(5, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}});
         },
         0xefc28eb658fa2fe4ull},
        {"misoriented pair",
         [] {
             return make_topology(4, {{0, 1, 2}, {0, 3, 2}});
         },
         0x365888e985f37ee1ull},
        {"glued pair",
         [] {
             return make_topology(3, {{0, 1, 2}, {1, 0, 2}});
         },
         0xbe1ed2dfd70d8709ull},
        {"isolated vertices",
         [] {
             return make_topology(9, {{2, 5, 7}, {5, 2, 8}});
         },
         0x6db63bbdc6f7a1a2ull},
        {"small soup", [] { return soup(12, 40, 7); }, 0x3204249f9b967dc4ull},
        {"large soup", [] { return soup(3000, 20000, 11); }, 0x6c6c3e91bb82966dull},
        {"sparse soup", [] { return soup(50000, 5000, 3); }, 0xef6e95d35ea98e20ull},
        {"fan of 999", [] { return fan(999); }, 0x3f901c613121d49dull},
        {"fan of 1000", [] { return fan(1000); }, 0x77dbaafdd479490eull},
        {"fan of 1001", [] { return fan(1001); }, 0x445918642857068full},
    };
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const table_case& c : table)
    {
        mesh_ptr m = c.make();
        ASSERT_NE(m, nullptr) << c.name;
        const int32_t result = tri_mesh_do_edges(m.get());
        // Built twice: the second build replaces every table of the first.
        EXPECT_EQ(edge_tables_of(m.get(), result), edge_tables_of(m.get(), tri_mesh_do_edges(m.get())))
            << c.name;
        EXPECT_EQ(edge_tables_of(m.get(), result), c.expected) << c.name;
    }
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
}
} // namespace

namespace
{
TEST(EdgeTable, QuadTrianglesAreThoseOfTheBinarySearch)
{
    // Triangles of quads repeated among the faces, and faces out of
    // canonical order: the build's lookups answer as tri_mesh_find_face.
    for (const bool sorted : {true, false})
    {
        mesh_ptr grid = make_creased_mesh(grid_vertices(4, [](int, int) { return 0.0; }), grid_quads(4), {});
        std::vector<std::array<double, 3>> verts(size_t(grid->numv));
        std::vector<std::array<int32_t, 3>> faces;
        for (int32_t v = 0; v < grid->numv; ++v)
            verts[size_t(v)] = {grid->verts[v][0], grid->verts[v][1], grid->verts[v][2]};
        for (int32_t f = 0; f < grid->numf; ++f)
            for (int copies = f % 3 == 0 ? 3 : 1; copies > 0; --copies)
                faces.push_back({grid->faces[f][0], grid->faces[f][1], grid->faces[f][2]});
        if (!sorted)
            std::swap(faces[2], faces[9]);
        mesh_ptr m = make_mesh(verts, faces);
        m->quads = static_cast<int32_t(*)[4]>(hvec_copy(grid->quads));
        testing::internal::CaptureStderr();
        tri_mesh_do_edges(m.get());
        testing::internal::GetCapturedStderr();
        std::vector<std::array<int32_t, 2>> built;
        for (size_t q = 0; q < hvec_size(m->quads); ++q)
            built.push_back({m->quad_tris[q][0], m->quad_tris[q][1]});
        tri_mesh_build_quad_tris(m.get());
        for (size_t q = 0; q < built.size(); ++q)
        {
            EXPECT_EQ(built[q][0], m->quad_tris[q][0]) << sorted << " " << q;
            EXPECT_EQ(built[q][1], m->quad_tris[q][1]) << sorted << " " << q;
        }
    }
}
} // namespace
