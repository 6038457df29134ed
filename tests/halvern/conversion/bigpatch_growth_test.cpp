#include "conversion/bigpatch_grid.h"
#include "conversion/bigpatch_growth.h"
#include "conversion/growth_lookups.h"
#include "conversion/quad_set_grid.h"
#include "mesh/mesh_edges.h"
#include "runtime/alloc.h"
#include "support/counting_allocator.h"
#include "support/quad_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace
{
struct grown
{
    std::vector<int32_t> grid;
    int32_t rows = -9, cols = -9;
    bool null = true;
};

grown grow(const quad_fixture& f, const std::vector<int32_t>& reg, int32_t seed, int32_t type,
           const int32_t* excluded = nullptr, const int32_t* barriers = nullptr)
{
    grown g;
    int32_t* cells =
        grow_bigpatch(f.mesh.get(), reg.data(), seed, excluded, type, &g.rows, &g.cols, barriers);
    g.null = !cells;
    if (cells && g.rows > 0 && g.cols > 0)
        g.grid.assign(cells, cells + g.rows * g.cols);
    lib_free(cells);
    return g;
}

std::set<std::pair<int, int>> cells_of(const quad_fixture& f, const grown& g)
{
    std::set<std::pair<int, int>> s;
    for (const int32_t q : g.grid)
        s.insert({f.cell_of[size_t(q)].x, f.cell_of[size_t(q)].y});
    return s;
}

std::set<std::pair<int, int>> rect(int x0, int y0, int x1, int y1)
{
    std::set<std::pair<int, int>> s;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            s.insert({x, y});
    return s;
}

struct shvec_guard
{
    int32_t* p;
    ~shvec_guard() { shvec_free(p); }
};

// Number of cells of the grid that have the edge as a side.
int uses_of_edge(const quad_fixture& f, const grown& g, int32_t edge)
{
    int uses = 0;
    for (const int32_t q : g.grid)
        for (int k = 0; k < 4; ++k)
            uses +=
                tri_mesh_find_edge(f.mesh.get(), f.mesh->quads[q][k], f.mesh->quads[q][(k + 1) % 4]) == edge;
    return uses;
}
} // namespace

TEST(BigpatchGrowth, LoneSeedGivesAFreshOneCellGrid)
{
    const quad_fixture single = make_quad_fixture(1, 1, 0);
    const grown one = grow(single, regular_values(single), 0, 0);
    EXPECT_EQ(one.rows, 1);
    EXPECT_EQ(one.cols, 1);
    EXPECT_EQ(one.grid, std::vector<int32_t>{0});

    // Every neighbour of the centre quad touches an excluded vertex.
    const quad_fixture f = make_quad_fixture(3, 3, 2);
    std::vector<int32_t> rim;
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 3; ++j)
            if (i == 0 || j == 0 || i == 3 || j == 3)
                rim.push_back(f.vertex(i, j));
    std::sort(rim.begin(), rim.end());
    shvec_guard excluded{face_list(rim)};
    const grown centre = grow(f, regular_values(f), f.quad(1, 1), 0, excluded.p);
    EXPECT_EQ(centre.rows, 1);
    EXPECT_EQ(centre.cols, 1);
    EXPECT_EQ(centre.grid, std::vector<int32_t>{f.quad(1, 1)});
}

TEST(BigpatchGrowth, RegularBlockFromEveryCorner)
{
    for (int r = 0; r < 4; ++r)
    {
        const quad_fixture f = make_quad_fixture(9, 4, r);
        const std::vector<int32_t> reg = regular_values(f);
        for (const lattice_cell seed :
             {lattice_cell{0, 0}, lattice_cell{8, 0}, lattice_cell{8, 3}, lattice_cell{0, 3}})
        {
            const grown g = grow(f, reg, f.quad(seed), 0);
            EXPECT_EQ(g.rows * g.cols, 36) << "r " << r << " seed " << seed.x << "," << seed.y;
            EXPECT_EQ(std::min(g.rows, g.cols), 4);
            EXPECT_TRUE(cover_of(f, g.grid.data(), g.rows, g.cols).consistent);
            EXPECT_EQ(cells_of(f, g), rect(0, 0, 8, 3));
        }
    }
}

TEST(BigpatchGrowth, LargeBlocksGrowRoundTheirSeedOnEverySide)
{
    // Squares and line runs many times the seed's size, from seeds at a
    // corner, on a rim and inside, so the grid outgrows the room kept round
    // it on each side: every quad of the block, each where the mesh puts it.
    struct case_
    {
        int w, h;
        lattice_cell seed;
    };
    for (const case_ c : {case_{40, 12, {0, 0}}, case_{40, 12, {20, 0}}, case_{12, 40, {5, 20}},
                          case_{30, 30, {29, 29}}, case_{30, 30, {14, 17}}, case_{45, 3, {44, 1}}})
        for (int r = 0; r < 4; ++r)
        {
            const quad_fixture f = make_quad_fixture(c.w, c.h, r);
            const grown g = grow(f, regular_values(f), f.quad(c.seed), 0);
            const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h) + " seed " +
                                   std::to_string(c.seed.x) + "," + std::to_string(c.seed.y) + " r " +
                                   std::to_string(r);
            EXPECT_EQ(g.rows * g.cols, c.w * c.h) << at;
            EXPECT_EQ(std::min(g.rows, g.cols), std::min(c.w, c.h)) << at;
            EXPECT_TRUE(cover_of(f, g.grid.data(), g.rows, g.cols).consistent) << at;
            EXPECT_EQ(cells_of(f, g), rect(0, 0, c.w - 1, c.h - 1)) << at;
        }
}

TEST(BigpatchGrowth, FullCircumferenceLineIsRefusedWithoutStop)
{
    // The square stops at the rims (height 3); columns then run round the
    // band until the next one would be the first again.
    for (int r = 0; r < 4; ++r)
    {
        const quad_fixture f = make_quad_fixture(6, 3, r, band::cylinder);
        const grown g = grow(f, regular_values(f), f.quad(1, 0), 0);
        EXPECT_EQ(g.rows * g.cols, 18) << r;
        EXPECT_EQ(std::min(g.rows, g.cols), 3) << r;
        EXPECT_EQ(cells_of(f, g), rect(0, 0, 5, 2)) << r;
    }
}

TEST(BigpatchGrowth, SquareStopsWhereItWouldReachRoundOntoItself)
{
    // Round a band three or four quads about and taller than that, the
    // square reaches the whole circumference; its next column would be its
    // first again (cylinder) or two thirds of it one row lower (helix).
    // Type 0 grows no further round the band, and no quad comes twice.
    for (const band kind : {band::cylinder, band::helix})
        for (const int w : {3, 4})
            for (int r = 0; r < 4; ++r)
            {
                const quad_fixture f = make_quad_fixture(w, 9, r, kind);
                const grown g = grow(f, regular_values(f), f.quad(1, 4), 0);
                ASSERT_GT(g.rows, 0) << w << " " << r;
                std::vector<int32_t> sorted = g.grid;
                std::sort(sorted.begin(), sorted.end());
                EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << w << " " << r;
                EXPECT_LE(std::min(g.rows, g.cols), w) << w << " " << r;
            }
}

TEST(BigpatchGrowth, PartialOverlapStepsBackTwoLines)
{
    // On a helix the column after the sixth is the first one row lower: it
    // shares two of its three quads with the first column.  Growth stops
    // there and steps back two lines, leaving four of the six columns.
    for (int r = 0; r < 4; ++r)
    {
        const quad_fixture f = make_quad_fixture(6, 3, r, band::helix);
        const grown g = grow(f, regular_values(f), f.quad(1, 0), 0);
        EXPECT_EQ(g.rows * g.cols, 12) << r;
        EXPECT_EQ(std::min(g.rows, g.cols), 3) << r;
        // Four whole columns: six reached round the band, less two lines.
        const auto cells = cells_of(f, g);
        ASSERT_FALSE(cells.empty());
        const int x0 = cells.begin()->first;
        EXPECT_EQ(cells, rect(x0, 0, x0 + 3, 2)) << r;
        EXPECT_TRUE(cells.count({1, 0})) << r;
    }
}

TEST(BigpatchGrowth, TypeOneSquareIsCutToTheIrregularVertexBeyondIt)
{
    for (int r = 0; r < 4; ++r)
    {
        const quad_fixture f = make_quad_fixture(8, 8, r);
        const lattice_cell seed_cell = f.corner_cell(false, false);
        const int32_t seed = f.quad(seed_cell);
        const int32_t anchor = f.mesh->quads[seed][0]; // top-left vertex of the seed
        const lattice_cell a = f.vertex_pos(anchor);
        // Beyond the right side of the 4 x 4 square, at row 1 (and 2).
        const lattice_cell beyond{a.x + 5 * f.right().x + 2 * f.down().x,
                                  a.y + 5 * f.right().y + 2 * f.down().y};
        const std::vector<int32_t> reg = regular_values(f, {{anchor, 3}, {f.vertex(beyond.x, beyond.y), 5}});
        const grown g = grow(f, reg, seed, 1);
        EXPECT_EQ(g.rows, 2) << r;
        EXPECT_EQ(g.cols, 5) << r;
        const grid_cover cover = cover_of(f, g.grid.data(), g.rows, g.cols);
        EXPECT_TRUE(cover.consistent);
        EXPECT_EQ(cover.origin, seed_cell);
        // Both irregular vertices end up at corners of the bigpatch.
        EXPECT_EQ(f.mesh->quads[g.grid.back()][2], f.vertex(beyond.x, beyond.y));
    }
}

TEST(BigpatchGrowth, BarrierEdgesNeverLieInside)
{
    for (int r = 0; r < 4; ++r)
    {
        const quad_fixture f = make_quad_fixture(6, 6, r);
        std::vector<int32_t> wall;
        for (int j = 0; j < 6; ++j)
            wall.push_back(tri_mesh_find_edge(f.mesh.get(), f.vertex(3, j), f.vertex(3, j + 1)));
        std::sort(wall.begin(), wall.end());
        shvec_guard barriers{face_list(wall)};
        const std::vector<int32_t> reg = regular_values(f);
        for (int32_t seed = 0; seed < f.nquad(); ++seed)
        {
            const grown g = grow(f, reg, seed, 0, nullptr, barriers.p);
            ASSERT_GT(g.rows, 0);
            for (const int32_t e : wall)
                EXPECT_LE(uses_of_edge(f, g, e), 1) << "r " << r << " seed " << seed;
            // The wall splits the block into two 3 x 6 halves.
            EXPECT_EQ(g.rows * g.cols, 18) << "r " << r << " seed " << seed;
        }
    }
}

// Random blocks, bands and helices with irregular, excluded and barrier
// vertices and edges: every bigpatch from every seed keeps the rules, and
// is the same when the growth reads its look-ups from the adjacency table
// (side-exact or not) and the marks of the excluded (and irregular)
// vertices.
TEST(BigpatchGrowth, EveryBigpatchKeepsTheRules)
{
    uint32_t state = 12345;
    const auto next = [&](uint32_t n)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    for (int trial = 0; trial < 60; ++trial)
    {
        const auto kind = band(trial % 3);
        const int w = 3 + int(next(5)), h = 2 + int(next(5)), r = int(next(4));
        const quad_fixture f = make_quad_fixture(w, h, r, kind);
        std::vector<int32_t> reg = regular_values(f);
        std::vector<int32_t> excluded_list, wall;
        for (int32_t v = 0; v < f.mesh->numv; ++v)
        {
            const uint32_t pick = next(20);
            if (pick == 0)
                reg[size_t(v)] = 3;
            else if (pick == 1)
                reg[size_t(v)] = 5;
            else if (pick == 2)
                excluded_list.push_back(v);
        }
        for (int32_t e = 0; e < f.mesh->nume; ++e)
            if (next(12) == 0)
                wall.push_back(e);
        shvec_guard excluded{face_list(excluded_list)};
        shvec_guard barriers{face_list(wall)};
        const std::vector<int32_t> plain = regular_values(f);
        bool exact = false;
        const std::unique_ptr<int32_t[][4], void (*)(void*)> adjacency(quad_adjacency(f.mesh.get(), &exact),
                                                                      lib_free);
        ASSERT_TRUE(adjacency);
        ASSERT_TRUE(exact);
        for (int32_t type = 0; type < 2; ++type)
            for (int32_t seed = 0; seed < f.nquad(); ++seed)
            {
                const grown g = grow(f, reg, seed, type, excluded.p, barriers.p);
                // Looked up through a scope, its marks made without a
                // regularity, from this one or from another (which the
                // growth must not read), its table side-exact or not, the
                // corners vouched for or not.
                for (const int32_t* marked : {static_cast<const int32_t*>(nullptr),
                                              static_cast<const int32_t*>(reg.data()), plain.data()})
                    for (const bool sides_exact : {false, true})
                        for (const bool corners_checked : {false, true})
                        {
                            const growth_lookup_scope lookups(f.mesh.get(), adjacency.get(), excluded.p,
                                                              marked, sides_exact, corners_checked);
                            const grown looked_up = grow(f, reg, seed, type, excluded.p, barriers.p);
                            EXPECT_EQ(looked_up.grid, g.grid) << "trial " << trial << " seed " << seed;
                            EXPECT_EQ(looked_up.rows, g.rows);
                        }
                ASSERT_GE(g.rows, 0);
                ASSERT_EQ(g.null, g.rows == 0) << "a grid exactly when the counts are not zero";
                ASSERT_EQ(g.rows == 0, g.cols == 0);
                if (g.rows == 0)
                    continue;
                std::vector<int32_t> sorted = g.grid;
                std::sort(sorted.begin(), sorted.end());
                EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a quad twice";
                if (kind == band::block)
                {
                    EXPECT_TRUE(cover_of(f, g.grid.data(), g.rows, g.cols).consistent);
                }
                for (const int32_t e : wall)
                    EXPECT_LE(uses_of_edge(f, g, e), 1);
                if (type != 0)
                    continue;
                for (const int32_t q : g.grid)
                {
                    if (q != seed)
                    {
                        EXPECT_TRUE(quad_fully_regular(f.mesh.get(), q, reg.data()) &&
                                    quad_usable(f.mesh.get(), q, excluded.p));
                    }
                }
            }
    }
}

// A quad with a missing corner (-1, which a checked mesh allows) is judged
// by the full test under a scope that vouches for the corners: refused
// unless exempt from regularity, and then as the excluded list says.
TEST(BigpatchGrowth, AMissingCornerIsJudgedInFull)
{
    const quad_fixture f = make_quad_fixture(4, 4, 0);
    const std::vector<int32_t> reg = regular_values(f);
    const std::unique_ptr<int32_t[][4], void (*)(void*)> adjacency(quad_adjacency(f.mesh.get()), lib_free);
    ASSERT_TRUE(adjacency);
    const int32_t q = f.quad(1, 1), other = f.quad(2, 2);
    const std::vector<int32_t> excluded_list = {f.mesh->quads[other][0]};
    shvec_guard excluded{face_list(excluded_list)};
    f.mesh->quads[q][2] = -1;
    f.mesh->quads[other][1] = -1;
    const auto first_unfit = [&](int32_t quad, bool exempt)
    {
        return quad_fit_test(f.mesh.get(), excluded.p, reg.data())
            .first_unfit(&quad, 1, [&](int32_t) { return exempt; });
    };
    for (const bool exempt : {false, true})
    {
        const int32_t want_q = first_unfit(q, exempt), want_other = first_unfit(other, exempt);
        EXPECT_EQ(want_q, exempt ? 1 : 0);
        EXPECT_EQ(want_other, 0);
        const growth_lookup_scope lookups(f.mesh.get(), adjacency.get(), excluded.p, reg.data(), true, true);
        EXPECT_EQ(first_unfit(q, exempt), want_q) << exempt;
        EXPECT_EQ(first_unfit(other, exempt), want_other) << exempt;
    }
}

TEST(BigpatchGrowth, FailuresAreNotEmptyBigpatches)
{
    const quad_fixture f = make_quad_fixture(5, 5, 0);
    const std::vector<int32_t> reg = regular_values(f);
    for (int n = 0; n < 40; ++n)
    {
        CountingAllocator alloc;
        alloc.fail_after(n);
        const grown g = grow(f, reg, f.quad(0, 0), 0);
        if (!g.null)
        {
            EXPECT_EQ(g.rows * g.cols, 25);
            break;
        }
        EXPECT_EQ(g.rows, -1) << n;
        EXPECT_EQ(g.cols, -1);
        EXPECT_EQ(CountingAllocator::counts().live, 0) << n;
    }
    testing::internal::CaptureStderr();
    int32_t rows = 0, cols = 0;
    EXPECT_EQ(grow_bigpatch(f.mesh.get(), reg.data(), f.nquad(), nullptr, 0, &rows, &cols, nullptr), nullptr);
    EXPECT_EQ(rows, -1);
    EXPECT_EQ(grow_bigpatch(f.mesh.get(), reg.data(), 0, nullptr, 2, &rows, &cols, nullptr), nullptr);
    testing::internal::GetCapturedStderr();
}

TEST(BigpatchGrowth, LinesMayRegrowTheQuadsOfASquareSteppedBack)
{
    // Round a helix four quads about, the square reaches round onto itself
    // and steps back two lines to 2 x 2.  In the numberings that turn the
    // band along the grid's columns the line phase then runs the band's
    // whole height, over quads the larger square held: they are not in the
    // rectangle, so they do not stop it.
    for (const int r : {1, 3})
    {
        const quad_fixture f = make_quad_fixture(4, 12, r, band::helix);
        const grown g = grow(f, regular_values(f), f.quad(1, 5), 0);
        const auto cells = cells_of(f, g);
        ASSERT_FALSE(cells.empty()) << r;
        const int x0 = cells.begin()->first;
        EXPECT_EQ(cells, rect(x0, 0, x0 + 1, 11)) << r;
        EXPECT_TRUE(cells.count({1, 5})) << r;
    }
}
