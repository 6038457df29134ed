// The triangle octree: its depth, its cells and levels, rebuilding and the
// refusal of faces that need too many cells.
#include "mesh/tri_octree.h"
#include "runtime/hvec.h"
#include "support/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A flat n x n grid with extra unused vertices to reach nv.
mesh_ptr grid_with_vertices(int32_t n, int32_t nv)
{
    mesh_ptr g = make_grid(n);
    std::vector<std::array<double, 3>> verts;
    std::vector<std::array<int32_t, 3>> faces;
    for (int32_t v = 0; v < g->numv; ++v)
        verts.push_back({g->verts[v][0], g->verts[v][1], g->verts[v][2]});
    while (int32_t(verts.size()) < nv)
        verts.push_back({0.5, 0.5, 0});
    for (int32_t f = 0; f < g->numf; ++f)
        faces.push_back({g->faces[f][0], g->faces[f][1], g->faces[f][2]});
    return make_mesh(verts, faces);
}

int32_t cell_code(const tri_octree* t, int32_t level, const double* p)
{
    const int32_t cells = 1 << level;
    int32_t idx[3];
    for (int a = 0; a < 3; ++a)
    {
        const double s = (p[a] - t->box[2 * a]) / (t->box[2 * a + 1] - t->box[2 * a]) * cells;
        idx[a] = std::min(cells - 1, std::max(0, int32_t(std::floor(s))));
    }
    return idx[0] + (idx[1] << level) + (idx[2] << (2 * level));
}

bool bit(const uint8_t* bits, int32_t code)
{
    return (bits[code / 8] >> (code % 8)) & 1;
}

TEST(TriOctree, DepthFollowsTheFaceCount)
{
    for (int32_t k = 3; k <= 10; ++k)
    {
        const int32_t numf = 12 * (1 << (2 * k));
        EXPECT_EQ(tri_octree_depth(numf), k) << k;
        if (k < 10)
            EXPECT_EQ(tri_octree_depth(numf + 1), k + 1) << k;
    }
    EXPECT_EQ(tri_octree_depth(12 * (1 << 20) + 1), 10);
    EXPECT_EQ(tri_octree_depth(0), 3);
    EXPECT_EQ(tri_octree_depth(768), 3);
    EXPECT_EQ(tri_octree_depth(769), 4);
}

TEST(TriOctree, SmallMeshesGetNone)
{
    mesh_ptr small = grid_with_vertices(19, 999);
    EXPECT_EQ(tri_mesh_octree_create(small.get()), 0);
    EXPECT_EQ(small->octree, nullptr);
    mesh_ptr enough = grid_with_vertices(19, 1000); // 722 faces
    ASSERT_EQ(tri_mesh_octree_create(enough.get()), 0);
    ASSERT_NE(enough->octree, nullptr);
    EXPECT_EQ(enough->octree->depth, 3);
}

TEST(TriOctree, EveryFaceIsFoundInItsCellsAtEveryLevel)
{
    mesh_ptr m = grid_with_vertices(40, 1700); // 3200 faces: depth 5, flat mesh
    ASSERT_EQ(tri_mesh_octree_create(m.get()), 0);
    const tri_octree* t = m->octree;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->depth, 5);
    ASSERT_EQ(hvec_size(m->octree_levels), 4u);
    for (int32_t f = 0; f < m->numf; ++f)
    {
        const double* p = m->verts[m->faces[f][1]];
        const int32_t cell = tri_octree_find_cell(t, cell_code(t, t->depth, p));
        ASSERT_GE(cell, 0) << f;
        const int32_t* list = t->cell_faces[cell];
        EXPECT_TRUE(std::binary_search(list, list + shvec_size(list), f)) << f;
        EXPECT_TRUE(bit(t->occupied, cell_code(t, t->depth, p)));
        for (int32_t l = 1; l < t->depth; ++l)
            EXPECT_TRUE(bit(m->octree_levels[l - 1].occupied, cell_code(t, l, p))) << l;
    }
    for (uint64_t l = 0; l < hvec_size(m->octree_levels); ++l)
    {
        const int32_t* codes = m->octree_levels[l].codes;
        EXPECT_TRUE(std::is_sorted(codes, codes + shvec_size(codes)));
    }
    // Cells hold each face once, ascending.
    for (int32_t c = 0; c < t->cell_count; ++c)
    {
        const int32_t* list = t->cell_faces[c];
        EXPECT_TRUE(std::adjacent_find(list, list + shvec_size(list), std::greater_equal<int32_t>()) ==
                    list + shvec_size(list));
    }
}

TEST(TriOctree, RebuildReplacesTheTree)
{
    mesh_ptr m = grid_with_vertices(60, 3721); // 7200 faces
    const int32_t all = m->numf;
    m->numf = 700;
    ASSERT_EQ(tri_mesh_octree_create(m.get()), 0);
    EXPECT_EQ(m->octree->depth, 3);
    m->numf = all;
    ASSERT_EQ(tri_mesh_octree_create(m.get()), 0);
    EXPECT_EQ(m->octree->depth, 5);
    EXPECT_EQ(hvec_size(m->octree_levels), 4u);
}

TEST(TriOctree, FacesNeedingTooManyCellsLeaveNoTree)
{
    // More than 12 x 4^9 faces give depth 10; one face spans the whole box.
    const int32_t nf = 12 * (1 << 18) + 1;
    mesh_ptr m(tri_mesh_new(1000, nf));
    for (int32_t v = 0; v < 1000; ++v)
        for (int a = 0; a < 3; ++a)
            m->verts[v][a] = 0.5;
    const double corners[3][3] = {{0, 0, 0}, {1, 1, 0}, {0, 1, 1}};
    for (int32_t v = 0; v < 3; ++v)
        for (int a = 0; a < 3; ++a)
            m->verts[v][a] = corners[v][a];
    for (int32_t f = 0; f < nf; ++f)
        m->faces[f][0] = 0, m->faces[f][1] = 1, m->faces[f][2] = 2;
    testing::internal::CaptureStderr();
    EXPECT_EQ(tri_mesh_octree_create(m.get()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tri_mesh_octree_create(): triangle sizes vary too widely or depth is too high\n");
    EXPECT_EQ(m->octree, nullptr);
    EXPECT_EQ(m->octree_levels, nullptr);
}

TEST(TriOctree, VariadicMinimumPassesOverNaN)
{
    EXPECT_EQ(fmin_va(3, 2.0, NAN, -1.0), -1.0);
    EXPECT_EQ(fmin_va(2, NAN, 4.0), 4.0);
}
} // namespace
