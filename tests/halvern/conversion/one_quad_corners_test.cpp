/*
 * Small quad meshes are built in memory and passed to three operations: splitting quads that alone
 * hold a mesh corner, merging such quads with their neighbours, and completing a face list with
 * the other triangle of a quad. The first two rewrite the mesh in place and fill a map with one
 * entry per old face, so a test sizes that map from the face count before the call. Lists go in
 * and out as runtime vectors that carry their own length, held by an owning pointer.
 */
#include "conversion/face_list_siblings.h"
#include "conversion/one_quad_corners.h"

#include "support/creased_mesh.h"

#include "conversion/quad_topology.h"
#include "mesh/mesh_edges.h"
#include "runtime/hvec.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{

struct corner_list_release
{
    void operator()(int32_t* p) const { shvec_free(p); }
};
using corner_list = std::unique_ptr<int32_t, corner_list_release>;

// Copies the values into a runtime vector of exactly that length, because the functions under test
// read the count from the list itself.
corner_list list_of(std::vector<int32_t> v)
{
    corner_list out(static_cast<int32_t*>(shvec_new(v.size(), sizeof(int32_t))));
    std::copy(v.begin(), v.end(), out.get());
    return out;
}

std::vector<int32_t> values(const int32_t* l)
{
    return std::vector<int32_t>(l, l + shvec_size(l));
}

} // namespace

TEST(OneQuadCorners, CornerQuadsAreGivenUpThroughTheCorner)
{
    const int n = 3;
    // Vertices are numbered row by row, four to a row for n = 3, so (2, 1) is 1 * 4 + 2 = 6.
    const auto id = [](int i, int j) { return j * (n + 1) + i; };
    auto m = make_creased_mesh(grid_vertices(n, [](int i, int j) { return 0.01 * i * j; }), grid_quads(n),
                               {{id(1, 1), id(2, 1), 2.f}});
    ASSERT_TRUE(m);
    const double* p1 = m->verts[id(1, 1)];
    const double* p2 = m->verts[id(2, 1)];
    // The coordinates are copied by value before the mesh is changed, so the comparison at the end
    // does not depend on the vertex array staying where it was.
    const std::array<double, 6> crease_ends = {p1[0], p1[1], p1[2], p2[0], p2[1], p2[2]};

    // Skipped corners stay.
    auto all_corners = list_of({id(0, 0), id(3, 0), id(0, 3), id(3, 3)});
    // The fill of -5 is no face index, so the identity check also shows that each entry was
    // written.
    std::vector<int32_t> map(size_t(m->numf), -5);
    EXPECT_EQ(split_one_quad_corners(m.get(), all_corners.get(), nullptr, map.data()), 0);
    std::vector<int32_t> identity(map.size());
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(map, identity);

    auto two = list_of({id(0, 0), id(3, 3)});
    // The call above left the mesh as it was, so this one starts from 9 quads. Two corners are
    // skipped and two quads are split: 9 - 2 = 7 quads, while the 18 triangles stay.
    EXPECT_EQ(split_one_quad_corners(m.get(), two.get(), nullptr, map.data()), 2);
    EXPECT_EQ(hvec_size(m->quads), 7u);
    EXPECT_EQ(m->numf, 18);
    for (int32_t corner : {id(3, 0), id(0, 3)})
    {
        const int32_t* at = m->vert_faces[corner];
        ASSERT_EQ(shvec_size(at), 2u) << corner; // the diagonal runs through the corner
        for (int k = 0; k < 2; ++k)
        {
            // The two halves of a split quad remain as plain triangles that belong to none of the
            // 7 quads.
            EXPECT_EQ(quad_of_face(m.get(), 7, at[k]), -1);
            EXPECT_EQ(m->face_flags[at[k]], 0);
        }
    }
    // The crease is found again after the edge table was rebuilt.
    ASSERT_EQ(shvec_size(m->creases), 1u);
    const int32_t* e = m->edges[m->creases[0].edge];
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(m->verts[e[k]][j], crease_ends[size_t(3 * k + j)]);
}

// All four corners lie in the same quad, and it is kept whole even though no corner is skipped.
TEST(OneQuadCorners, IsolatedQuadKeepsItsCorners)
{
    auto m = make_creased_mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
    ASSERT_TRUE(m);
    EXPECT_EQ(split_one_quad_corners(m.get(), nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(hvec_size(m->quads), 1u);
}

TEST(FaceListComplete, AddsTheOtherTriangleOfEachQuad)
{
    auto m = make_creased_mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0.5, 0}}, {{0, 1, 2, 3}, {1, 4, 2}});
    ASSERT_TRUE(m);
    const int32_t a = m->quad_tris[0][0], b = m->quad_tris[0][1];
    // The mesh has three triangles and two of them form the quad, so the search ends at 2 or
    // sooner.
    int32_t plain = 0;
    while (plain == a || plain == b)
        ++plain;
    // The cases are one half of the quad, both halves already listed, which must not add
    // duplicates, and a triangle outside any quad.
    for (auto [in, out] : {std::pair{std::vector<int32_t>{a}, std::vector<int32_t>{a, b}},
                           std::pair{std::vector<int32_t>{std::min(a, b), std::max(a, b)},
                                     std::vector<int32_t>{std::min(a, b), std::max(a, b)}},
                           std::pair{std::vector<int32_t>{plain}, std::vector<int32_t>{plain}}})
    {
        // Ownership is let go for the call, which takes the list's address and can replace it; the
        // owner below takes whatever pointer comes back.
        int32_t* list = list_of(in).release();
        ASSERT_EQ(face_list_add_quad_ngon_triangles(&list, m.get()), 0);
        corner_list owner(list);
        // The result is expected in ascending order, whichever half has the lower index.
        std::sort(out.begin(), out.end());
        EXPECT_EQ(values(list), out);
    }
    // A null list comes back as an allocated list of length zero.
    int32_t* none = nullptr;
    ASSERT_EQ(face_list_add_quad_ngon_triangles(&none, m.get()), 0);
    corner_list owner(none);
    ASSERT_TRUE(none);
    EXPECT_EQ(shvec_size(none), 0u);
}

TEST(OneQuadCorners, MergedCornersLieInTwoQuads)
{
    // In a 3 x 3 grid the corners (0, 0) and (3, 3) merge; the two others
    // would reuse a quad of the first merge and stay.
    const int n = 3;
    const auto id = [](int i, int j) { return j * (n + 1) + i; };
    mesh_ptr m = make_creased_mesh(grid_vertices(n, [](int, int) { return 0.0; }), grid_quads(n),
                                   {{id(1, 1), id(2, 1), 1.0f}});
    const int32_t old_nf = m->numf;
    // Removed faces are marked by a negative entry, so -7 serves to tell an entry never written
    // from one marked as removed.
    std::vector<int32_t> map(size_t(old_nf), -7);
    ASSERT_EQ(merge_one_quad_corners(m.get(), nullptr, map.data()), 0);
    const int32_t nquad = int32_t(hvec_size(m->quads));
    // Each merge takes the corner quad and its two side neighbours and leaves two quads, so two
    // merges give 9 - 6 + 4 = 7.
    EXPECT_EQ(nquad, 9 - 6 + 4);
    EXPECT_EQ(m->numf, 2 * nquad);
    for (int32_t f = 0; f < m->numf; ++f)
        EXPECT_GE(quad_of_face(m.get(), nquad, f), 0) << f;
    // Every new face is reached from one old face; the corner quads' faces go.
    std::vector<int> reached(size_t(m->numf), 0);
    int gone = 0;
    for (int32_t f : map)
    {
        ASSERT_NE(f, -7);
        if (f < 0)
            ++gone;
        else
            ++reached[size_t(f)];
    }
    // 18 old faces less the 14 of the 7 remaining quads.
    EXPECT_EQ(gone, 4);
    for (int r : reached)
        EXPECT_EQ(r, 1);
    // The corners (0, 0) and (3, 3) now lie in two quads each; the crease
    // still joins the same two points.
    int corners_in_two = 0;
    for (int32_t v = 0; v < m->numv; ++v)
    {
        // Corners are found by position, so the check does not rely on vertex numbers surviving
        // the merge.
        const double x = m->verts[v][0], y = m->verts[v][1];
        if ((x == 0 && y == 0) || (x == 3 && y == 3))
            corners_in_two += vertex_quad_count(m.get(), v, nquad) == 2;
    }
    EXPECT_EQ(corners_in_two, 2);
    ASSERT_EQ(shvec_size(m->creases), 1u);
    const int32_t* e = m->edges[m->creases[0].edge];
    EXPECT_EQ(m->verts[e[0]][1], 1.0);
    EXPECT_EQ(m->verts[e[1]][1], 1.0);
}

TEST(OneQuadCorners, CornerBesideAnotherCornerIsNotMerged)
{
    // Three quads wide and two high: every corner quad has a side neighbour
    // with a grid corner of its own.
    std::vector<std::array<double, 3>> verts;
    for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 3; ++i)
            verts.push_back({double(i), double(j), 0});
    std::vector<std::vector<int32_t>> quads;
    // Rows hold four vertices, so the last quad (i = 2, j = 1) is 6, 7, 11, 10.
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i)
            quads.push_back({j * 4 + i, j * 4 + i + 1, j * 4 + i + 5, j * 4 + i + 4});
    mesh_ptr m = make_creased_mesh(verts, quads);
    std::vector<int32_t> map(size_t(m->numf));
    // The quad at (0, 0), for instance, has the quad at (0, 1) above it, which holds the grid
    // corner (0, 2); no merge happens and the map is the identity.
    ASSERT_EQ(merge_one_quad_corners(m.get(), nullptr, map.data()), 0);
    EXPECT_EQ(hvec_size(m->quads), 6u);
    std::vector<int32_t> identity(map.size());
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(map, identity);
}
