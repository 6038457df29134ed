// The fast edge list and its hash table, boundary edges at a vertex, the
// link condition, edge collapse and edge flip.
#include "mesh/edge_collapse.h"
#include "mesh/edge_hash.h"
#include "mesh/face_order.h"
#include "mesh/mesh_edges.h"
#include "mesh/open_table.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "support/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using faces_t = std::vector<std::array<int32_t, 3>>;

std::vector<int32_t> list_of(const int32_t* v)
{
    return std::vector<int32_t>(v, v + shvec_size(v));
}

mesh_ptr with_vertex_faces(mesh_ptr m)
{
    EXPECT_EQ(tri_mesh_build_vertex_faces(m.get()), 0);
    return m;
}

// A tetrahedron whose face (0, 2, 1) is split into three by vertex 4.
mesh_ptr split_tetrahedron()
{
    return with_vertex_faces(make_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3, 0.3, 0}},
                                       {{0, 1, 3}, {1, 2, 3}, {2, 0, 3}, {0, 2, 4}, {2, 1, 4}, {1, 0, 4}}));
}

TEST(OpenTable, SizesArePrimesFromFive)
{
    const std::pair<uint32_t, uint32_t> rows[] = {{0, 5},  {3, 5},   {5, 5},    {6, 7},
                                                  {8, 11}, {24, 29}, {120, 127}};
    for (const auto& [min, size] : rows)
        EXPECT_EQ(open_table_size(min), size) << min;
}

TEST(OpenTable, ProbeInsertAndFindAgreeUntilFull)
{
    const uint32_t size = open_table_size(5);
    struct slot
    {
        uint32_t key, hash;
    };
    std::vector<slot> table(size + 1, slot{0, 0});
    const auto probe = [&](uint32_t key)
    {
        const uint32_t h = 1 + key * 2654435761u;
        return std::make_pair(h, open_table_find(
                                     size, h, [&](uint32_t s) { return table[s].hash; },
                                     [&](uint32_t s) { return table[s].key == key; }));
    };
    for (uint32_t key = 10; key < 10 + size; ++key)
    {
        const auto [h, p] = probe(key);
        ASSERT_FALSE(p.found);
        ASSERT_NE(p.slot, 0u) << "room left for key " << key;
        table[p.slot] = {key, h};
    }
    for (uint32_t key = 10; key < 10 + size; ++key)
        EXPECT_TRUE(probe(key).second.found) << key;
    const auto [h, full] = probe(99);
    EXPECT_FALSE(full.found);
    EXPECT_EQ(full.slot, 0u) << "a full table has no slot for a new key";
}

TEST(EdgeList, ListsLiveTriangleEdgesOnceAndGrowsAFullTable)
{
    mesh_ptr m = make_grid(3); // 16 vertices, 18 faces, 33 edges
    // A table far too small, as left by an earlier listing of another mesh.
    m->edge_hash = static_cast<tri_mesh_edge_hash_entry*>(lib_calloc(6, sizeof(tri_mesh_edge_hash_entry)));
    m->edge_hash_size = 5;
    for (int pass = 0; pass < 2; ++pass)
    {
        ASSERT_EQ(tri_mesh_do_edges_fast(m.get()), 0);
        EXPECT_EQ(m->nume, 33) << "pass " << pass;
        EXPECT_EQ(m->flags & (TM_EDGES | TM_EDGE_LIST), uint32_t(TM_EDGE_LIST));
        for (int32_t e = 0; e < m->nume; ++e)
        {
            EXPECT_LT(m->edges[e][0], m->edges[e][1]);
            EXPECT_EQ(tri_mesh_edge_hash_find(m.get(), uint32_t(m->edges[e][0]), uint32_t(m->edges[e][1])),
                      0);
        }
    }
    // Deleted faces and triangles of quads give no edges.
    for (const uint8_t flag : {FACE_DELETED, FACE_IN_POLYGON})
    {
        mesh_ptr two = make_topology(4, {{0, 1, 2}, {0, 2, 3}});
        two->face_flags[1] = flag;
        ASSERT_EQ(tri_mesh_do_edges_fast(two.get()), 0);
        EXPECT_EQ(two->nume, 3) << int(flag);
    }
}

TEST(BoundaryEdges, ClosedMeshSingleTriangleAndStrip)
{
    std::vector<std::array<double, 3>> verts;
    faces_t faces;
    add_cube(verts, faces, 0);
    mesh_ptr cube = with_vertex_faces(make_mesh(verts, faces));
    for (int32_t v = 0; v < cube->numv; ++v)
        EXPECT_EQ(tri_mesh_vertex_bdry_edges(v, cube->vert_faces[v], cube->faces).neighbour[0], -1) << v;

    mesh_ptr tri = with_vertex_faces(make_topology(3, {{0, 1, 2}}));
    for (int32_t v = 0; v < 3; ++v)
    {
        const vertex_bdry_edges b = tri_mesh_vertex_bdry_edges(v, tri->vert_faces[v], tri->faces);
        std::vector<int32_t> got{b.neighbour[0], b.neighbour[1]}, others;
        for (int32_t w = 0; w < 3; ++w)
            if (w != v)
                others.push_back(w);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, others);
        EXPECT_EQ(b.face[0], 0);
        EXPECT_EQ(b.face[1], 0);
    }
    // The shared vertex of a strip: its boundary neighbours are the outer ones.
    mesh_ptr strip = with_vertex_faces(make_topology(4, {{0, 1, 2}, {0, 2, 3}}));
    const vertex_bdry_edges b = tri_mesh_vertex_bdry_edges(0, strip->vert_faces[0], strip->faces);
    std::vector<int32_t> got{b.neighbour[0], b.neighbour[1]};
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int32_t>{1, 3}));
}

TEST(OneRing, DistinctNeighboursAscending)
{
    mesh_ptr m = with_vertex_faces(make_grid(2));
    int32_t* ring = vertex_one_ring(m->faces, m->vert_faces[4], 4);
    EXPECT_EQ(list_of(ring), (std::vector<int32_t>{0, 1, 3, 5, 7, 8}));
    shvec_free(ring);
    int32_t* none = vertex_one_ring(m->faces, nullptr, 4);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(shvec_size(none), 0u);
    shvec_free(none);
}

TEST(LinkCondition, CommonNeighboursDecide)
{
    mesh_ptr split = split_tetrahedron();
    EXPECT_EQ(edge_collapse_allowed(split.get(), vertex_pair(0, 1)), 0) << "three common neighbours";
    EXPECT_EQ(edge_collapse_allowed(split.get(), vertex_pair(1, 0)), 0);
    mesh_ptr strip = with_vertex_faces(make_topology(4, {{0, 1, 2}, {0, 2, 3}}));
    EXPECT_EQ(edge_collapse_allowed(strip.get(), vertex_pair(0, 2)), 1) << "middle edge of a strip";
    mesh_ptr tri = with_vertex_faces(make_topology(3, {{0, 1, 2}}));
    EXPECT_EQ(edge_collapse_allowed(tri.get(), vertex_pair(0, 1)), 1) << "side of a single triangle";
    // A boundary edge whose ends share two neighbours would pinch the strip.
    mesh_ptr fan = with_vertex_faces(make_topology(4, {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}}));
    EXPECT_EQ(edge_collapse_allowed(fan.get(), vertex_pair(1, 2)), 0);
}

TEST(EdgeCollapse, InteriorEdgeDeletesItsTwoFacesAndJoinsTheFans)
{
    mesh_ptr m = with_vertex_faces(make_grid(4)); // vertex (i, j) is 5 j + i
    const int32_t keep = 6, remove = 7;
    std::vector<int32_t> expected;
    for (const int32_t v : {keep, remove})
        for (const int32_t f : list_of(m->vert_faces[v]))
            if (std::count(m->faces[f], m->faces[f] + 3, keep) +
                    std::count(m->faces[f], m->faces[f] + 3, remove) ==
                1)
                expected.push_back(f);
    std::sort(expected.begin(), expected.end());
    std::vector<int32_t> on_edge;
    for (int32_t f = 0; f < m->numf; ++f)
        if (std::count(m->faces[f], m->faces[f] + 3, keep) &&
            std::count(m->faces[f], m->faces[f] + 3, remove))
            on_edge.push_back(f);
    ASSERT_EQ(on_edge.size(), 2u);

    ASSERT_EQ(vertex_list_update(m.get(), vertex_pair(keep, remove)), 0);
    int deleted = 0;
    for (int32_t f = 0; f < m->numf; ++f)
        deleted += m->face_flags[f] == FACE_DELETED;
    EXPECT_EQ(deleted, 2);
    for (const int32_t f : on_edge)
        EXPECT_EQ(m->face_flags[f], FACE_DELETED);
    EXPECT_EQ(m->vert_flags[remove], VERT_UNUSED);
    EXPECT_EQ(m->vert_faces[remove], nullptr);
    EXPECT_EQ(list_of(m->vert_faces[keep]), expected);
    for (int32_t f = 0; f < m->numf; ++f)
        EXPECT_TRUE(m->face_flags[f] != FACE_LIVE || std::count(m->faces[f], m->faces[f] + 3, remove) == 0) << f;
    // No live list still names a deleted face.
    for (int32_t v = 0; v < m->numv; ++v)
        for (const int32_t f : list_of(m->vert_faces[v]))
            EXPECT_EQ(m->face_flags[f], FACE_LIVE) << v;
}

TEST(EdgeCollapse, QuadCornersFollowTheKeptVertex)
{
    mesh_ptr m = make_grid(2);
    set_quads(m.get(), {{0, 1, 4, 3}});
    ASSERT_EQ(tri_mesh_sort_faces(m.get(), nullptr), 0);
    ASSERT_EQ(tri_mesh_tri_to_quad(m.get()), 0);
    ASSERT_EQ(tri_mesh_build_vertex_faces(m.get()), 0);
    // Vertex 1 of the quad merges into its neighbour 2 outside the quad.
    ASSERT_EQ(vertex_list_update(m.get(), vertex_pair(2, 1)), 0);
    EXPECT_EQ(std::vector<int32_t>(m->quads[0], m->quads[0] + 4), (std::vector<int32_t>{0, 2, 4, 3}));
}

TEST(EdgeFlip, QuadDiagonalTurnsAndBoundaryEdgeRefuses)
{
    mesh_ptr m =
        with_vertex_faces(make_mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}}));
    EXPECT_EQ(tri_mesh_flip_edge(m.get(), vertex_pair(0, 1)), no_edge);
    EXPECT_EQ(m->faces[0][1], 1);
    EXPECT_EQ(tri_mesh_flip_edge(m.get(), vertex_pair(0, 2)), edge_key(1, 3));
    // Both faces keep their (counter-clockwise) orientation.
    for (int32_t f = 0; f < 2; ++f)
    {
        const double* a = m->verts[m->faces[f][0]];
        const double* b = m->verts[m->faces[f][1]];
        const double* c = m->verts[m->faces[f][2]];
        EXPECT_GT((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]), 0) << f;
        EXPECT_TRUE(std::count(m->faces[f], m->faces[f] + 3, 1) &&
                    std::count(m->faces[f], m->faces[f] + 3, 3));
    }
    EXPECT_EQ(list_of(m->vert_faces[0]).size(), 1u);
    EXPECT_EQ(list_of(m->vert_faces[2]).size(), 1u);
    EXPECT_EQ(list_of(m->vert_faces[1]), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(list_of(m->vert_faces[3]), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(tri_mesh_do_edges(m.get()), 0);

    // Faces that run the edge the same way have no other diagonal.
    mesh_ptr bad = with_vertex_faces(make_topology(4, {{0, 1, 2}, {0, 1, 3}}));
    EXPECT_EQ(tri_mesh_flip_edge(bad.get(), vertex_pair(0, 1)), no_edge);
    EXPECT_EQ(bad->faces[1][2], 3);
}
} // namespace
