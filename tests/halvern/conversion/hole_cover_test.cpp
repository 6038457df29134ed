#include "conversion/hole_cover.h"

#include "support/creased_mesh.h"
#include "support/rebuilt_tables.h"

#include "conversion/quad_set_grid.h"
#include "conversion/quad_topology.h"
#include "conversion/subdivide_step.h"
#include "mesh/mesh_edges.h"
#include "runtime/hvec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace
{

struct list_release
{
    void operator()(int32_t* p) const { shvec_free(p); }
};
using int_list = std::unique_ptr<int32_t, list_release>;

// The quads of an n x n grid without the listed ones (quad j n + i at
// column i, row j), and extra polygons.
std::vector<std::vector<int32_t>> grid_without(int n, const std::vector<int>& missing,
                                               const std::vector<std::vector<int32_t>>& extra = {})
{
    std::vector<std::vector<int32_t>> polys;
    const auto all = grid_quads(n);
    for (size_t q = 0; q < all.size(); ++q)
        if (std::find(missing.begin(), missing.end(), int(q)) == missing.end())
            polys.push_back(all[q]);
    polys.insert(polys.end(), extra.begin(), extra.end());
    return polys;
}

std::vector<std::array<int32_t, 2>> crease_ends(const tri_mesh* m)
{
    std::vector<std::array<int32_t, 2>> ends;
    for (uint64_t i = 0; i < shvec_size(m->creases); ++i)
        ends.push_back({m->edges[m->creases[i].edge][0], m->edges[m->creases[i].edge][1]});
    std::sort(ends.begin(), ends.end());
    return ends;
}

// The mesh's order and tables made again as the sort and the builds make
// them; false where a step fails or leaves them otherwise.
bool built_again(tri_mesh* m)
{
    std::vector<int32_t> order(size_t(m->numf) + 1);
    lib_free(m->face_quads);
    m->face_quads = nullptr;
    if (tri_mesh_sort_faces(m, order.data()) != 0 || tri_mesh_build_vertex_faces(m) != 0 ||
        tri_mesh_build_edges(m, 1) == TOPO_FAILED || tri_mesh_tri_to_quad(m) != 0)
        return false;
    tri_mesh_prune_neighbours(m);
    return tables_unlike_rebuild(m).empty();
}

int32_t quads_at(const tri_mesh* m, int32_t v)
{
    return vertex_quad_count(m, v, int32_t(hvec_size(m->quads)));
}

} // namespace

TEST(HoleCover, ClosedMeshIsLeftAsItWas)
{
    std::vector<std::array<double, 3>> verts;
    std::vector<std::array<int32_t, 3>> faces;
    add_cube(verts, faces, 0);
    auto m = make_creased_mesh(verts, {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}});
    ASSERT_TRUE(m);
    int32_t* map = nullptr;
    EXPECT_EQ(tri_mesh_hole_boundaries(m.get(), &map), 0);
    int_list owner(map);
    EXPECT_EQ(m->numf, 12);
    ASSERT_EQ(shvec_size(map), 12u);
    std::vector<int32_t> identity(12);
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(std::vector<int32_t>(map, map + 12), identity);
}

TEST(HoleCover, RingCountsAndPositions)
{
    struct
    {
        const char* name;
        int w, h;
        std::vector<int> missing; // quads of the w x h grid left out
        int32_t added_vertices, added_faces;
    } cases[] = {
        {"single quad", 1, 1, {}, 12, 16},            // four convex corners: 3 vertices, 2 quads each
        {"2 x 2 grid", 2, 2, {}, 16, 24},             // and four straight runs: 1 vertex, 1 quad each
        {"L of three quads", 2, 2, {3}, 20, 28},      // one concave corner of valence 3: 3 vertices, 2 quads
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<int32_t>> polys;
        for (int j = 0; j < c.h; ++j)
            for (int i = 0; i < c.w; ++i)
                if (std::find(c.missing.begin(), c.missing.end(), j * c.w + i) == c.missing.end())
                {
                    const int32_t a = j * (c.w + 1) + i;
                    polys.push_back({a, a + 1, a + c.w + 2, a + c.w + 1});
                }
        auto m = make_creased_mesh(grid_vertices(std::max(c.w, c.h), [](int, int) { return 0.0; }), polys);
        ASSERT_TRUE(m);
        const int32_t nv = m->numv, nf = m->numf;
        int32_t* map = nullptr;
        EXPECT_EQ(tri_mesh_hole_boundaries(m.get(), &map), c.added_faces);
        int_list owner(map);
        EXPECT_EQ(m->numv - nv, c.added_vertices);
        ASSERT_EQ(shvec_size(map), uint64_t(m->numf));
        EXPECT_EQ(std::count(map, map + m->numf, -1), c.added_faces);
        std::vector<int32_t> old(map, map + m->numf);
        old.erase(std::remove(old.begin(), old.end(), -1), old.end());
        std::sort(old.begin(), old.end());
        std::vector<int32_t> all(static_cast<size_t>(nf));
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(old, all);
        EXPECT_EQ(m->numf, 2 * int32_t(hvec_size(m->quads)));
    }
}

TEST(HoleCover, SingleQuadCornersGetFullRings)
{
    auto m = make_creased_mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
    ASSERT_TRUE(m);
    ASSERT_EQ(tri_mesh_hole_boundaries(m.get(), nullptr), 16);
    for (int32_t v = 0; v < 4; ++v)
        EXPECT_EQ(quads_at(m.get(), v), 4) << v;
    // The ring corner off (0, 0) lies on the diagonal, one unit out.
    bool found = false;
    for (int32_t v = 4; v < m->numv; ++v)
        found = found || (m->verts[v][0] == -1 && m->verts[v][1] == -1 && m->verts[v][2] == 0);
    EXPECT_TRUE(found);
    // Ring vertices are reflections: every one lies in the 3 x 3 square round the quad.
    for (int32_t v = 4; v < m->numv; ++v)
        for (int j = 0; j < 2; ++j)
            EXPECT_TRUE(m->verts[v][j] >= -1 && m->verts[v][j] <= 2) << v;
}

// The ring's quads go between the old faces with the tables patched round
// them, or, for a mesh the patch does not cover, through the rebuild: either
// way every table is the rebuild's, bit for bit, and creases keep their ends.
// So too where the caller vouches for tables that are the builds' own and
// the neighbour lists are carried over.
TEST(HoleCover, TablesAfterTheRingAreThoseOfARebuild)
{
    const auto flat = [](int, int) { return 0.0; };
    struct
    {
        const char* name;
        int n;
        std::vector<std::vector<int32_t>> polys;
        std::vector<crease_input> creases;
        bool diagonals_kept; // the old edge table built keeping quad diagonals
    } cases[] = {
        {"single quad", 1, grid_quads(1), {}, false},
        {"L of three quads (concave corner)", 2, grid_without(2, {3}), {}, false},
        {"grid with a hole inside (two loops)", 4, grid_without(4, {5, 6, 9, 10}), {}, false},
        {"grid with a hard and a semi-sharp crease", 3, grid_quads(3), {{1, 5, INFINITY}, {5, 9, 1.0f}, {4, 5, 2.5f}},
         false},
        {"an n-gon inside (rebuilt)", 4, grid_without(4, {5, 6}, {{6, 7, 8, 13, 12, 11}}), {}, false},
        {"edge table with diagonals (rebuilt)", 3, grid_quads(3), {}, true},
    };
    for (const auto& c : cases)
        for (const bool vouched : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (vouched ? ", tables vouched for" : ""));
            auto m = make_creased_mesh(grid_vertices(c.n, flat), c.polys, c.creases);
            ASSERT_TRUE(m);
            if (c.diagonals_kept)
            {
                ASSERT_GE(tri_mesh_build_edges(m.get(), 0), 0);
            }
            if (vouched && (c.diagonals_kept || !built_again(m.get())))
                continue; // only the builds' own tables may be vouched for
            const auto ends = crease_ends(m.get());
            const int32_t nf = m->numf;
            int32_t* map = nullptr;
            ASSERT_GT(vouched ? tri_mesh_hole_boundaries_of_checked_mesh(m.get(), &map, true)
                              : tri_mesh_hole_boundaries(m.get(), &map),
                      0);
            int_list owner(map);
            EXPECT_EQ(tables_unlike_rebuild(m.get()), "");
            EXPECT_EQ(crease_ends(m.get()), ends);
            // Old faces keep their order among themselves.
            std::vector<int32_t> old(map, map + m->numf);
            old.erase(std::remove(old.begin(), old.end(), -1), old.end());
            EXPECT_TRUE(std::is_sorted(old.begin(), old.end()));
            EXPECT_EQ(int32_t(old.size()), nf);
        }
}

// A refinement step that vouches for its result's tables hands them to the
// ring as they are: the tables after the ring must still be a rebuild's.
TEST(HoleCover, RingOnTheTablesARefinementVouchesFor)
{
    const auto flat = [](int, int) { return 0.0; };
    const struct
    {
        const char* name;
        int n;
        std::vector<std::vector<int32_t>> polys;
        std::vector<crease_input> creases;
    } cases[] = {
        {"single quad", 1, grid_quads(1), {}},
        {"L of three quads and a triangle", 2, grid_without(2, {3}, {{4, 5, 8}}), {}},
        {"grid with a hole inside (two loops)", 4, grid_without(4, {5, 6, 9, 10}), {}},
        {"grid with a hard and semi-sharp creases", 3, grid_quads(3), {{1, 5, INFINITY}, {5, 9, 1.5f}, {4, 5, 2.5f}}},
        {"an n-gon inside", 4, grid_without(4, {5, 6}, {{6, 7, 8, 13, 12, 11}}), {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto m = make_creased_mesh(grid_vertices(c.n, flat), c.polys, c.creases);
        ASSERT_TRUE(m);
        bool built = false;
        mesh_ptr r(subdivide_mesh_once_of_checked_mesh(m.get(), nullptr, nullptr, nullptr, nullptr, false, nullptr,
                                                       nullptr, &built));
        ASSERT_TRUE(r);
        ASSERT_TRUE(built);
        const auto ends = crease_ends(r.get());
        int32_t* map = nullptr;
        ASSERT_GT(tri_mesh_hole_boundaries_of_checked_mesh(r.get(), &map, true), 0);
        int_list owner(map);
        EXPECT_EQ(tables_unlike_rebuild(r.get()), "");
        EXPECT_EQ(crease_ends(r.get()), ends);
    }
}

// The adjacency and valences a patched ring hands out are the ones
// quad_adjacency and quad_valences find on the result, the adjacency
// side-exact: the final conversion takes both unchecked.
TEST(HoleCover, PatchedRingHandsOutTheResultsAdjacencyAndValences)
{
    const auto flat = [](int, int) { return 0.0; };
    const struct
    {
        const char* name;
        int n;
        std::vector<std::vector<int32_t>> polys;
    } cases[] = {
        {"single quad", 1, grid_quads(1)},
        {"L of three quads (concave corner)", 2, grid_without(2, {3})},
        {"grid with a hole inside (two loops)", 4, grid_without(4, {5, 6, 9, 10})},
    };
    for (const auto& c : cases)
        for (const bool vouched : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (vouched ? ", tables vouched for" : ""));
            auto m = make_creased_mesh(grid_vertices(c.n, flat), c.polys, {});
            ASSERT_TRUE(m);
            if (vouched)
            {
                ASSERT_TRUE(built_again(m.get()));
            }
            int32_t(*adjacency)[4] = nullptr;
            int32_t* valences = nullptr;
            ASSERT_GT(tri_mesh_hole_boundaries_of_checked_mesh(m.get(), nullptr, vouched, &adjacency, &valences), 0);
            std::unique_ptr<int32_t[4], decltype(&lib_free)> handed(adjacency, &lib_free);
            std::unique_ptr<int32_t, decltype(&lib_free)> handed_valences(valences, &lib_free);
            ASSERT_TRUE(adjacency);
            ASSERT_TRUE(valences);
            std::unique_ptr<int32_t, decltype(&lib_free)> counted(quad_valences(m.get()), &lib_free);
            ASSERT_TRUE(counted);
            for (int32_t v = 0; v < m->numv; ++v)
                EXPECT_EQ(valences[v], counted.get()[v]) << "vertex " << v;
            bool exact = false;
            std::unique_ptr<int32_t[4], decltype(&lib_free)> found(quad_adjacency(m.get(), &exact), &lib_free);
            ASSERT_TRUE(found);
            EXPECT_TRUE(exact);
            const auto nq = int32_t(hvec_size(m->quads));
            for (int32_t q = 0; q < nq; ++q)
                for (int s = 0; s < 4; ++s)
                    EXPECT_EQ(adjacency[q][s], found.get()[q][s]) << "quad " << q << " side " << s;
        }
}
