#include "conversion/multilevel_subdivide.h"

#include "support/creased_mesh.h"

#include "conversion/quad_topology.h"
#include "mesh/mesh_edges.h"
#include "runtime/hvec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{

struct level_list_release
{
    void operator()(void* p) const { shvec_free(p); }
};
using byte_list = std::unique_ptr<uint8_t, level_list_release>;
using level_list = std::unique_ptr<int32_t, level_list_release>;

// The submeshes with their lists, released together.
struct submeshes
{
    tri_mesh** meshes = nullptr;
    int32_t** seams = nullptr;
    int32_t** data = nullptr;
    int32_t** holes = nullptr;
    ~submeshes()
    {
        tri_meshv_free(meshes);
        shvecv_free(seams);
        shvecv_free(data);
        shvecv_free(holes);
    }
    size_t size() const { return size_t(hvec_size(meshes)); }
};

// Boundary vertices with two neighbours: the corners a sector keeps.
level_list corner_list(const tri_mesh* m)
{
    std::vector<int32_t> c;
    for (int32_t v = 0; v < m->numv; ++v)
    {
        int n = 0;
        for (uint64_t i = 0; i < shvec_size(m->vert_verts[v]); ++i)
            n += tri_mesh_find_edge(m, v, m->vert_verts[v][i]) >= 0;
        if (n == 2)
            c.push_back(v);
    }
    level_list out(static_cast<int32_t*>(shvec_new(c.size(), sizeof(int32_t))));
    std::copy(c.begin(), c.end(), out.get());
    return out;
}

mesh_ptr grid_with_triangles(int n, std::initializer_list<int> split_quads)
{
    auto polys = grid_quads(n);
    for (int k : split_quads)
    {
        const auto q = polys[size_t(k)];
        polys[size_t(k)] = {q[0], q[1], q[2]};
        polys.push_back({q[2], q[3], q[0]});
    }
    return make_creased_mesh(grid_vertices(n, [](int i, int j) { return 0.1 * std::sin(i + 0.5 * j); }), polys);
}

} // namespace

TEST(MultilevelSubdivide, RegularSectorIsOneCopy)
{
    auto m = make_creased_mesh(grid_vertices(4, [](int, int) { return 0.0; }), grid_quads(4));
    ASSERT_TRUE(m);
    auto corners = corner_list(m.get());
    ASSERT_EQ(shvec_size(corners.get()), 4u);
    submeshes r;
    r.meshes = multilevel_subdivide(m.get(), corners.get(), 0, nullptr, &r.seams, nullptr, nullptr, &r.holes);
    ASSERT_TRUE(r.meshes);
    ASSERT_EQ(r.size(), 1u);
    // A copy of the sector with its hole closed by a ring of 20 quads; the
    // ring's vertices are its seam and its triangles the hole list.
    const tri_mesh* copy = r.meshes[0];
    EXPECT_EQ(copy->numv, m->numv + 24);
    EXPECT_EQ(hvec_size(copy->quads), 16u + 20u);
    for (int32_t v = 0; v < m->numv; ++v)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(copy->verts[v][j], m->verts[v][j]);
    ASSERT_EQ(shvec_size(r.seams[0]), 24u);
    EXPECT_EQ(r.seams[0][0], m->numv);
    ASSERT_TRUE(r.holes[0]);
    EXPECT_EQ(shvec_size(r.holes[0]), 40u);
}

TEST(MultilevelSubdivide, TrianglesInsideAGridAreCutOutAndSubdivided)
{
    auto m = grid_with_triangles(6, {14});
    ASSERT_TRUE(m);
    auto corners = corner_list(m.get());
    std::vector<int32_t> data(size_t(m->numf));
    for (int32_t t = 0; t < m->numf; ++t)
        data[size_t(t)] = 100 + t;
    level_list d(static_cast<int32_t*>(shvec_new(data.size(), sizeof(int32_t))));
    std::copy(data.begin(), data.end(), d.get());
    submeshes r;
    r.meshes = multilevel_subdivide(m.get(), corners.get(), 0, nullptr, &r.seams, d.get(), &r.data, &r.holes);
    ASSERT_TRUE(r.meshes);
    ASSERT_GE(r.size(), 2u);
    ASSERT_LE(r.size(), size_t(multilevel_max_depth) + 1);
    // The outer part comes first: quads only, with the ring of the cut as its seam.
    const tri_mesh* outer = r.meshes[0];
    EXPECT_EQ(outer->numf, 2 * int32_t(hvec_size(outer->quads)));
    EXPECT_GT(shvec_size(r.seams[0]), 0u);
    for (size_t i = 0; i < r.size(); ++i)
    {
        SCOPED_TRACE(i);
        const tri_mesh* s = r.meshes[i];
        EXPECT_GT(s->numf, 0);
        ASSERT_EQ(shvec_size(r.data[i]), uint64_t(s->numf));
        // Face data follows the triangles; the triangles that close holes have none.
        const int32_t* holes = r.holes[i];
        for (int32_t t = 0; t < s->numf; ++t)
        {
            const bool closes_hole = holes && std::binary_search(holes, holes + shvec_size(holes), t);
            if (closes_hole)
                EXPECT_EQ(r.data[i][t], -1) << t;
            else
                EXPECT_TRUE(r.data[i][t] >= 100 && r.data[i][t] < 100 + m->numf) << t;
        }
        // Seam vertices are never counted as irregular.
        byte_list flags(irregular_vertex_flags(s, r.seams[i]));
        for (uint64_t k = 0; k < shvec_size(r.seams[i]); ++k)
        {
            ASSERT_LT(r.seams[i][k], s->numv);
            EXPECT_EQ(flags.get()[r.seams[i][k]], 0);
        }
    }
    // Everything after the outer part was subdivided into quads.
    for (size_t i = 1; i < r.size(); ++i)
        EXPECT_EQ(r.meshes[i]->numf, 2 * int32_t(hvec_size(r.meshes[i]->quads)));
}

TEST(MultilevelSubdivide, IrregularVerticesAndRegion)
{
    // A fan of five quads round vertex 0: irregular unless on the seam.
    std::vector<std::array<double, 3>> verts = {{0, 0, 0}};
    std::vector<std::vector<int32_t>> quads;
    for (int k = 0; k < 10; ++k)
        verts.push_back({std::cos(0.2 * M_PI * k) * (k % 2 ? 1.0 : 0.7), std::sin(0.2 * M_PI * k) * (k % 2 ? 1.0 : 0.7), 0});
    for (int k = 0; k < 5; ++k)
        quads.push_back({0, 1 + 2 * k, 2 + 2 * k, 1 + (2 * k + 2) % 10});
    auto m = make_creased_mesh(verts, quads);
    ASSERT_TRUE(m);
    tri_mesh_build_edges(m.get(), 1);
    byte_list flags(irregular_vertex_flags(m.get(), nullptr));
    EXPECT_EQ(flags.get()[0], 1);
    level_list seam(static_cast<int32_t*>(shvec_new(1, sizeof(int32_t))));
    seam.get()[0] = 0;
    byte_list on_seam(irregular_vertex_flags(m.get(), seam.get()));
    EXPECT_EQ(on_seam.get()[0], 0);

    // Two irregular vertices sharing a quad bring in that quad and everything round both.
    std::vector<uint8_t> vf(size_t(m->numv), 0);
    const int32_t a = m->quads[0][0], b = m->quads[0][2];
    vf[size_t(a)] = vf[size_t(b)] = 1;
    byte_list region(irregular_region_faces(m.get(), vf.data()));
    for (int32_t t = 0; t < m->numf; ++t)
    {
        const bool at_a_or_b = std::count(m->faces[t], m->faces[t] + 3, a) + std::count(m->faces[t], m->faces[t] + 3, b);
        EXPECT_EQ(region.get()[t], at_a_or_b ? 1 : 0) << t;
    }
    // A quad naming a missing corner (-1) counts and marks only the corners it has; the flags are read from a
    // buffer whose byte before the first is set, so reading a flag at -1 would count it.
    {
        std::vector<uint8_t> padded(size_t(m->numv) + 1, 0);
        padded[0] = 1;
        std::copy(vf.begin(), vf.end(), padded.begin() + 1);
        const int32_t kept = std::exchange(m->quads[0][3], -1);
        byte_list missing(irregular_region_faces(m.get(), padded.data() + 1));
        m->quads[0][3] = kept;
        EXPECT_TRUE(std::equal(region.get(), region.get() + m->numf, missing.get()));
    }
    // Only one irregular vertex per quad: nothing.
    vf[size_t(b)] = 0;
    byte_list none(irregular_region_faces(m.get(), vf.data()));
    EXPECT_TRUE(std::all_of(none.get(), none.get() + m->numf, [](uint8_t x) { return x == 0; }));
}

TEST(MultilevelSubdivide, HolesAreClosedWithTheirFacesListed)
{
    auto m = make_creased_mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
    ASSERT_TRUE(m);
    level_list data(static_cast<int32_t*>(shvec_new(uint64_t(m->numf), sizeof(int32_t))));
    std::fill(data.get(), data.get() + m->numf, 7);
    int32_t *d = data.release(), *v = nullptr, *holes = nullptr;
    ASSERT_EQ(split_and_cover_holes(m.get(), true, &d, &v, &holes), 0);
    level_list d_owner(d), v_owner(v), h_owner(holes);
    ASSERT_TRUE(holes);
    ASSERT_EQ(shvec_size(holes), 16u);
    ASSERT_EQ(shvec_size(d), 18u);
    EXPECT_EQ(std::count(d, d + 18, 7), 2);
    for (uint64_t i = 0; i < 16; ++i)
        EXPECT_EQ(d[holes[i]], -1);
    ASSERT_EQ(shvec_size(v), 12u);
    for (int32_t k = 0; k < 12; ++k)
        EXPECT_EQ(v[k], 4 + k);
}

TEST(MultilevelSubdivide, DepthIsBounded)
{
    // From level 0 the subdivided part needs a second level; started at the
    // last level allowed, it is handed on as it is, still irregular.
    for (int32_t level : {0, multilevel_max_depth - 1})
    {
        auto m = grid_with_triangles(6, {14});
        ASSERT_TRUE(m);
        submeshes r;
        r.meshes = multilevel_subdivide(m.get(), nullptr, level, nullptr, &r.seams, nullptr, nullptr, &r.holes);
        ASSERT_TRUE(r.meshes);
        if (level == 0)
        {
            EXPECT_EQ(r.size(), 3u);
            continue;
        }
        ASSERT_EQ(r.size(), 2u);
        byte_list flags(irregular_vertex_flags(r.meshes[1], r.seams[1]));
        byte_list region(irregular_region_faces(r.meshes[1], flags.get()));
        EXPECT_TRUE(std::any_of(region.get(), region.get() + r.meshes[1]->numf, [](uint8_t x) { return x != 0; }));
    }
}

TEST(MultilevelSubdivide, APartWhoseRegionSpreadsIsHandedOn)
{
    // Two triangles that name a corner twice: every step leaves a larger
    // irregular region (64,128 triangles in all once the last level allowed
    // is reached), so the part goes on as soon as a step of its quads fails
    // to shrink it.
    auto m = make_creased_mesh({{1.5, 2.5, 0}, {1, 3.5, 3.5}, {1, 3.5, 3.5}}, {{0, 0, 1}, {0, 0, 2}});
    ASSERT_TRUE(m);
    submeshes r;
    r.meshes = multilevel_subdivide(m.get(), nullptr, 0, nullptr, &r.seams, nullptr, nullptr, &r.holes);
    ASSERT_TRUE(r.meshes);
    int64_t faces = 0;
    for (size_t i = 0; i < r.size(); ++i)
        faces += r.meshes[i]->numf;
    EXPECT_LE(faces, 4 * 4 * 12);
}
