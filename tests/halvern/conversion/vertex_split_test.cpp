/*
 * Builds small meshes in memory, splits their vertices or deletes some of their faces, and checks
 * the connectivity that results. The helpers supply vertex positions and take snapshots of
 * triangles, so that a test can compare the mesh before and after a call that edits it in place.
 * Old and new triangles are matched through the face map that the call fills, indexed by old
 * triangle number. Expected indices follow from the input sizes, since new vertices are appended
 * after the existing ones and surviving faces close up in order.
 */
#include "conversion/face_delete.h"
#include "conversion/vertex_split.h"

#include "support/creased_mesh.h"

#include "conversion/quad_topology.h"
#include "mesh/mesh_edges.h"
#include "runtime/hvec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>

namespace
{

using vec = std::array<double, 3>;

// Places point i at distance i from the z axis and at height 0.1 * i, so no two points coincide
// and vertex 0 sits at the origin.
std::vector<vec> points(int n)
{
    std::vector<vec> v;
    for (int i = 0; i < n; ++i)
        v.push_back({std::cos(0.7 * i) * i, std::sin(0.7 * i) * i, 0.1 * i});
    return v;
}

// Triangles of the mesh that use vertex v.
std::set<std::set<int32_t>> triangles_at(const tri_mesh* m, int32_t v)
{
    // Corners are kept as sets, so neither winding nor the starting corner matters; two triangles
    // on the same three vertices would count once.
    std::set<std::set<int32_t>> out;
    for (int32_t f = 0; f < m->numf; ++f)
        if (m->faces[f][0] == v || m->faces[f][1] == v || m->faces[f][2] == v)
            out.insert({m->faces[f][0], m->faces[f][1], m->faces[f][2]});
    return out;
}

// Keeps face order and corner order, so an equal list means that no triangle was moved, rotated or
// flipped.
std::vector<std::array<int32_t, 3>> face_list(const tri_mesh* m)
{
    std::vector<std::array<int32_t, 3>> out;
    for (int32_t f = 0; f < m->numf; ++f)
        out.push_back({m->faces[f][0], m->faces[f][1], m->faces[f][2]});
    return out;
}

// The first neighbour of v joined by a boundary edge.
int32_t first_boundary_neighbour(const tri_mesh* m, int32_t v)
{
    // An edge counts as boundary when its second face slot is negative. The result depends on the
    // order of vert_verts, and is -1 if no such edge exists.
    for (uint64_t i = 0; i < shvec_size(m->vert_verts[v]); ++i)
    {
        const int32_t e = tri_mesh_find_edge(m, v, m->vert_verts[v][i]);
        if (e >= 0 && m->edge_faces[e][1] < 0)
            return m->vert_verts[v][i];
    }
    return -1;
}

// Four quads round vertex 0 with a slit between the first and the last.
mesh_ptr slit_fan()
{
    std::vector<vec> verts = {{0, 0, 0}};
    for (int k = 0; k <= 8; ++k)
    {
        // Dividing by 8.5 rather than 9 or 8 stops the last rim point at 8/8.5 of a turn, about
        // 339 degrees, so it does not meet the first and the slit stays open.
        const double a = 2 * std::numbers::pi * k / 8.5;
        verts.push_back({std::cos(a), std::sin(a), 0.05 * k});
    }
    std::vector<std::vector<int32_t>> quads;
    for (int k = 0; k < 4; ++k)
        quads.push_back({0, 1 + 2 * k, 2 + 2 * k, 3 + 2 * k});
    return make_creased_mesh(verts, quads);
}

} // namespace

TEST(VertexSplit, BowTieGivesTheSecondFanANewVertex)
{
    auto m = make_creased_mesh(points(5), {{0, 1, 2}, {0, 3, 4}}, {{0, 1, 2.f}});
    ASSERT_TRUE(m);
    // Must be read before the split: the fan holding this neighbour is the one expected to keep
    // index 0, while the other moves to vertex 5.
    const int32_t keeps = first_boundary_neighbour(m.get(), 0);
    std::vector<int32_t> map(size_t(m->numf));
    // A value the call would not produce, so the check below proves that the output was written.
    int32_t edges = -7;
    EXPECT_EQ(split_vertices_internal(m.get(), 0, &edges, map.data()), 1);
    EXPECT_EQ(edges, TOPO_CLEAN);
    ASSERT_EQ(m->numv, 6);
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(m->verts[5][j], m->verts[0][j]);
    EXPECT_EQ(m->vert_flags[5], VERT_KEEP_APART);
    ASSERT_EQ(triangles_at(m.get(), 0).size(), 1u);
    ASSERT_EQ(triangles_at(m.get(), 5).size(), 1u);
    EXPECT_TRUE(triangles_at(m.get(), 0).begin()->count(keeps));
    // The crease (0, 1) is found again at its positions, whichever copy of 0 it uses.
    ASSERT_EQ(shvec_size(m->creases), 1u);
    const int32_t* ce = m->edges[m->creases[0].edge];
    EXPECT_TRUE((ce[0] == 0 || ce[0] == 5) && ce[1] == 1);
    EXPECT_EQ(m->creases[0].sharpness, 2.f);
    // The face map sends each triangle to its new place.
    std::set<int32_t> images(map.begin(), map.end());
    // Two distinct images for two triangles mean that the map is a permutation, with nothing
    // dropped or merged.
    EXPECT_EQ(images, (std::set<int32_t>{0, 1}));
}

TEST(VertexSplit, ThreeFansGiveTwoConsecutiveVertices)
{
    auto m = make_creased_mesh(points(7), {{0, 1, 2}, {0, 3, 4}, {0, 5, 6}});
    ASSERT_TRUE(m);
    EXPECT_EQ(split_vertices_internal(m.get(), 0, nullptr, nullptr), 2);
    ASSERT_EQ(m->numv, 9);
    for (int32_t v : {0, 7, 8})
        EXPECT_EQ(triangles_at(m.get(), v).size(), 1u) << v;
}

// In mode 0 the slit vertex is left alone, because its quads form a single fan. Mode 1 cuts that
// fan of four into two pairs, and the copy gets index 10 after the centre and nine rim points.
TEST(VertexSplit, BoundaryVertexOfFourQuadsIsCutOnlyInMode1)
{
    auto m = slit_fan();
    ASSERT_TRUE(m);
    const auto before = face_list(m.get());
    std::vector<int32_t> map(size_t(m->numf), -5);
    EXPECT_EQ(split_vertices_internal(m.get(), 0, nullptr, map.data()), 0);
    EXPECT_EQ(face_list(m.get()), before);
    // The map has to be filled with the identity even when nothing is split; an entry left at -5
    // would show that it was skipped.
    for (int32_t i = 0; i < m->numf; ++i)
        EXPECT_EQ(map[size_t(i)], i);

    EXPECT_EQ(split_vertices_internal(m.get(), 1, nullptr, nullptr), 1);
    ASSERT_EQ(m->numv, 11);
    EXPECT_EQ(vertex_quad_count(m.get(), 0, int32_t(hvec_size(m->quads))), 2);
    EXPECT_EQ(vertex_quad_count(m.get(), 10, int32_t(hvec_size(m->quads))), 2);
    // Each half is a fan of two quads that share a side.
    for (int32_t v : {0, 10})
    {
        // The returned array belongs to the caller and is released with shvec_free.
        int32_t* fan = quads_at_vertex(m.get(), v);
        ASSERT_TRUE(fan) << v;
        ASSERT_EQ(shvec_size(fan), 2u);
        EXPECT_GE(quad_shared_side(m->quads[fan[0]], m->quads[fan[1]]), 0);
        shvec_free(fan);
    }
}

TEST(VertexSplit, RefusalLeavesTheMeshAsItWas)
{
    // Vertex 0 is a bow tie that could be split; vertex 5 has three boundary
    // edges (the edge (5, 7) carries three triangles).  Nothing may change.
    auto m = make_creased_mesh(points(10), {{0, 1, 2}, {0, 3, 4}, {5, 6, 7}, {5, 7, 8}, {5, 7, 9}});
    ASSERT_TRUE(m);
    const auto before = face_list(m.get());
    const int32_t nv = m->numv;
    testing::internal::CaptureStderr();
    // Vertex 5 has boundary edges to 6, 8 and 9, an odd number, so they cannot be paired as the
    // two ends of fans. Vertex 0 comes first and is splittable, so the unchanged mesh shows that a
    // refusal leaves no partial split behind.
    EXPECT_EQ(split_vertices_internal(m.get(), 1, nullptr, nullptr), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("odd number of bdry edges"), std::string::npos);
    EXPECT_EQ(m->numv, nv);
    EXPECT_EQ(face_list(m.get()), before);
}

TEST(VertexSplit, RepeatedSplittingComposesTheFaceMaps)
{
    auto m = make_creased_mesh(points(7), {{0, 1, 2}, {0, 3, 4}, {0, 5, 6}});
    ASSERT_TRUE(m);
    // Corner 0 is left out because it may become 7 or 8, whereas the outer corners keep their
    // indices and so identify each triangle afterwards.
    std::vector<std::set<int32_t>> far_corners; // each triangle's corners other than 0
    for (int32_t f = 0; f < m->numf; ++f)
    {
        std::set<int32_t> s(m->faces[f], m->faces[f] + 3);
        s.erase(0);
        far_corners.push_back(s);
    }
    std::vector<int32_t> map(size_t(m->numf));
    // Returns 0 for success, not the number of vertices added as the single pass does. The map
    // must lead from the original triangles to the final ones, across however many passes were
    // made.
    EXPECT_EQ(split_vertices_repeatedly(m.get(), map.data()), 0);
    EXPECT_EQ(m->numv, 9);
    for (size_t f = 0; f < far_corners.size(); ++f)
    {
        const int32_t* t = m->faces[map[f]];
        for (int32_t c : far_corners[f])
            EXPECT_TRUE(t[0] == c || t[1] == c || t[2] == c);
    }
}

TEST(FaceDelete, CompactsTrianglesAlreadyFlaggedDeleted)
{
    auto m = make_creased_mesh(points(10), {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}, {3, 5, 4}, {4, 5, 6}, {5, 7, 6},
                                            {6, 7, 8}, {7, 9, 8}});
    ASSERT_TRUE(m);
    ASSERT_EQ(m->numf, 8);
    const auto before = face_list(m.get());
    m->face_flags[2] = m->face_flags[5] = FACE_DELETED;
    std::vector<int32_t> map(8);
    // With a null list and a count of 0, only the flags set beforehand choose what goes. Triangles
    // 2 and 5 map to -1 and later ones shift down, so 3 becomes 2 and 6 becomes 4.
    EXPECT_EQ(tri_mesh_delete_faces(m.get(), nullptr, 0, map.data()), 0);
    EXPECT_EQ(map, (std::vector<int32_t>{0, 1, -1, 2, 3, -1, 4, 5}));
    ASSERT_EQ(m->numf, 6);
    for (int32_t old = 0; old < 8; ++old)
        if (map[size_t(old)] >= 0)
            EXPECT_EQ(face_list(m.get())[size_t(map[size_t(old)])], before[size_t(old)]);
    // The vertex-to-face lists must use the new numbering too; an index of 6 or more would be left
    // over from before the compaction.
    for (int32_t v = 0; v < m->numv; ++v)
        for (uint64_t i = 0; i < shvec_size(m->vert_faces[v]); ++i)
            EXPECT_LT(m->vert_faces[v][i], 6);
    EXPECT_EQ(m->flags & 0x230u, 0x230u);
}

TEST(FaceDelete, QuadLosingATriangleGoesAndItsOtherTriangleBecomesPlain)
{
    auto m = make_creased_mesh(grid_vertices(2, [](int, int) { return 0.0; }), grid_quads(2));
    ASSERT_TRUE(m);
    ASSERT_EQ(hvec_size(m->quads), 4u);
    // Quad 1 loses one triangle, quad 2 both; quads 0 and 3 stay.
    const int32_t lone = m->quad_tris[1][1];
    // Copied by value, because deletion compacts the quad array and old quad 3 ends up in slot 1.
    const std::array<int32_t, 4> keep0 = {m->quads[0][0], m->quads[0][1], m->quads[0][2], m->quads[0][3]};
    const std::array<int32_t, 4> keep3 = {m->quads[3][0], m->quads[3][1], m->quads[3][2], m->quads[3][3]};
    std::vector<int32_t> list = {m->quad_tris[1][0], m->quad_tris[2][0], m->quad_tris[2][1]};
    std::sort(list.begin(), list.end());
    std::vector<int32_t> map(size_t(m->numf));
    ASSERT_EQ(tri_mesh_delete_faces(m.get(), list.data(), 3, map.data()), 0);
    // Of eight triangles three go, leaving two for each surviving quad and the lone one.
    EXPECT_EQ(m->numf, 5);
    ASSERT_EQ(hvec_size(m->quads), 2u);
    EXPECT_EQ((std::array<int32_t, 4>{m->quads[0][0], m->quads[0][1], m->quads[0][2], m->quads[0][3]}), keep0);
    EXPECT_EQ((std::array<int32_t, 4>{m->quads[1][0], m->quads[1][1], m->quads[1][2], m->quads[1][3]}), keep3);
    EXPECT_EQ(m->face_flags[map[size_t(lone)]], FACE_LIVE);
    for (int32_t q = 0; q < 2; ++q)
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(quad_of_face(m.get(), 2, m->quad_tris[q][k]), q);
    // The lone triangle must no longer be found in either quad, or it would still be treated as
    // half of one.
    EXPECT_EQ(quad_of_face(m.get(), 2, map[size_t(lone)]), -1);
    // The corner (0, 2) of the grid belonged only to quad 2.
    int32_t orphan = -1;
    // Deleting faces does not remove vertices, so the unused corner is found by its empty face
    // list.
    for (int32_t v = 0; v < m->numv; ++v)
        if (shvec_size(m->vert_faces[v]) == 0)
            orphan = v;
    ASSERT_GE(orphan, 0);
    EXPECT_EQ(m->vert_flags[orphan], VERT_UNUSED);
}

TEST(FaceDelete, NgonLosingATriangleGoesAndItsOtherTrianglesBecomePlain)
{
    auto m = make_creased_mesh(points(8), {{0, 1, 2, 3, 4, 5}, {5, 6, 7, 0}});
    ASSERT_TRUE(m);
    ASSERT_EQ(shvec_size(m->ngons), 1u);
    // The hexagon gives four triangles and the quad two. Removing one dissolves the whole n-gon,
    // so its other three become plain while the neighbouring quad keeps its pair.
    const int32_t gone = m->ngon_tris[0][1];
    std::vector<int32_t> map(size_t(m->numf));
    ASSERT_EQ(tri_mesh_delete_faces(m.get(), &gone, 1, map.data()), 0);
    EXPECT_EQ(m->numf, 5);
    EXPECT_EQ(shvec_size(m->ngons), 0u);
    // The per-face n-gon data must be emptied along with the n-gon list, so that no triangle still
    // refers to the removed polygon.
    EXPECT_EQ(shvec_size(m->ngon_faces), 0u);
    EXPECT_EQ(map[size_t(gone)], -1);
    ASSERT_EQ(hvec_size(m->quads), 1u);
    int plain = 0;
    for (int32_t t = 0; t < m->numf; ++t)
        plain += m->face_flags[t] == FACE_LIVE;
    EXPECT_EQ(plain, 3);
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(quad_of_face(m.get(), 1, m->quad_tris[0][k]), 0);
}
