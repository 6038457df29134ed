/*
 * Checks how bigpatch_grow_square_step enlarges an n x n grid of quad indices to n + 1 on a side.
 * Fixtures supply a quad mesh and a value per vertex, and grow_square makes the call and copies
 * the outcome into a step_result, which the tests compare with the fixture's own lattice. The grid
 * and the flag have to be read together: an empty grid comes with 0 when no direction was usable,
 * 1 when the step stopped, and -1 on failure. Most cases repeat over four grid orientations r, so
 * directions are judged by right() and down() rather than by x and y.
 */
#include "conversion/bigpatch_square.h"
#include "mesh/mesh_edges.h"
#include "runtime/alloc.h"
#include "support/counting_allocator.h"
#include "support/quad_fixtures.h"

#include <gtest/gtest.h>

namespace
{
struct step_result
{
    std::vector<int32_t> grid; // empty when the square did not grow
    // Starts at a value no test expects, so a step that returns without writing the flag fails the
    // check.
    int32_t flag = -7;
    int32_t direction = -1;
};

// Makes one growth step and takes over the returned array, so the tests never free a grid. The
// square holds n * n quads row by row. Type 0 takes the first direction that fits, while type 1
// lets the irregular vertices in reg choose it.
step_result grow_square(const quad_fixture& f, const std::vector<int32_t>& square, int n,
                 const std::vector<int32_t>& reg, int32_t type, const int32_t* barriers = nullptr,
                 int32_t* counts = nullptr)
{
    step_result s;
    int32_t* g = bigpatch_grow_square_step(f.mesh.get(), square.data(), n, reg.data(), nullptr, type, &s.flag,
                                           barriers, counts, &s.direction);
    // A null result leaves the grid empty, which is how the tests recognise a step that did not
    // grow.
    if (g)
        s.grid.assign(g, g + (n + 1) * (n + 1));
    lib_free(g);
    return s;
}

// Where the old square sits in the grown one, by direction.
constexpr int square_offset[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

// Gives the first cell of an n x n square near the middle by walking n / 2 steps back from the
// centre cell along both grid axes. For n = 3 that is one step each way, so on a 6 x 6 block at
// least one free cell remains on every side.
lattice_cell centred(const quad_fixture& f, int n)
{
    return f.step(f.step({f.w / 2, f.h / 2}, f.down(), -(n / 2)), f.right(), -(n / 2));
}
} // namespace

TEST(BigpatchSquare, FirstDirectionThatFits)
{
    for (int r = 0; r < 4; ++r)
    {
        const quad_fixture f = make_quad_fixture(5, 5, r);
        const std::vector<int32_t> reg = regular_values(f);
        // Every direction's seed: the block corner (in the grid's orientation)
        // that leaves only that direction, and the centre, where 0 comes first.
        struct seed_case
        {
            lattice_cell seed;
            int32_t direction;
        };
        const seed_case cases[] = {
            {f.corner_cell(false, false), 0},
            {f.corner_cell(false, true), 1},
            {f.corner_cell(true, true), 2},
            {f.corner_cell(true, false), 3},
            {{2, 2}, 0},
        };
        for (const auto& c : cases)
        {
            const std::vector<int32_t> seed = {f.quad(c.seed)};
            const step_result s = grow_square(f, seed, 1, reg, 0);
            ASSERT_EQ(s.grid.size(), 4u) << r;
            EXPECT_EQ(s.flag, 0);
            EXPECT_EQ(s.direction, c.direction) << "r " << r << " seed " << c.seed.x << "," << c.seed.y;
            // Offsets are row, then column: direction 2 has {1, 1}, so the seed must be at index 1
            // * 2 + 1 = 3 of the 2 x 2 result.
            EXPECT_EQ(s.grid[size_t(square_offset[c.direction][0] * 2 + square_offset[c.direction][1])],
                      seed[0]);
            const grid_cover cover = cover_of(f, s.grid.data(), 2, 2);
            EXPECT_TRUE(cover.consistent) << r;
        }
    }
}

TEST(BigpatchSquare, GrowsTheSquareOnTwoSidesKeepingItsCells)
{
    for (int r = 0; r < 4; ++r)
    {
        const quad_fixture f = make_quad_fixture(6, 6, r);
        const std::vector<int32_t> reg = regular_values(f);
        const lattice_cell origin = centred(f, 3);
        const std::vector<int32_t> square = f.grid(origin, 3, 3);
        const step_result s = grow_square(f, square, 3, reg, 0);
        ASSERT_EQ(s.grid.size(), 16u);
        EXPECT_EQ(s.direction, 0);
        // Direction 0 has offset {0, 0}, so the old cells stay at the top left and the expected 4
        // x 4 grid starts from the same origin.
        EXPECT_EQ(s.grid, f.grid(origin, 4, 4));
    }
}

TEST(BigpatchSquare, TypeOneKeepsTheIrregularCornerFixed)
{
    for (int r = 0; r < 4; ++r)
    {
        const quad_fixture f = make_quad_fixture(5, 5, r);
        const int32_t seed = f.quad(2, 2);
        for (int corner = 0; corner < 4; ++corner)
        {
            const std::vector<int32_t> reg = regular_values(f, {{f.mesh->quads[seed][corner], 3}});
            const step_result s = grow_square(f, {seed}, 1, reg, 1);
            ASSERT_EQ(s.grid.size(), 4u);
            EXPECT_EQ(s.direction, corner) << r;
            // The irregular vertex is the same corner of the grown square.
            const int32_t corner_cell[4] = {0, 1, 3, 2};
            // Corners run round the quad but cells run row by row, so the last two swap: corner 2
            // is cell 3 and corner 3 is cell 2.
            EXPECT_EQ(s.grid[size_t(corner_cell[corner])], seed);
            EXPECT_TRUE(cover_of(f, s.grid.data(), 2, 2).consistent);
        }
        // A fully regular seed gives no direction to try.
        const step_result none = grow_square(f, {seed}, 1, regular_values(f), 1);
        EXPECT_TRUE(none.grid.empty());
        EXPECT_EQ(none.flag, 0);
    }
}

TEST(BigpatchSquare, TypeOneCornersAtOneIrregularVertex)
{
    for (int r = 0; r < 4; ++r)
    {
        const quad_fixture f = make_quad_fixture(6, 6, r);
        const std::vector<int32_t> square = f.grid(centred(f, 2), 2, 2);
        const tri_mesh* m = f.mesh.get();
        // The vertex between the two top cells (corner 1 of the top-left cell).
        const std::vector<int32_t> shared = regular_values(f, {{m->quads[square[0]][1], 3}});
        // The marked vertex belongs to both top cells, so two corner cells of the square are
        // irregular at one and the same vertex. That gives flag 1, where two distinct vertices
        // below give 0.
        const step_result same = grow_square(f, square, 2, shared, 1);
        EXPECT_TRUE(same.grid.empty());
        EXPECT_EQ(same.flag, 1) << r;
        EXPECT_EQ(bigpatch_corners_share_irregular_vertex(m, square.data(), 2, 2, shared.data()), 1);
        // Outer corners of the top-left and bottom-right cells: two vertices.
        const std::vector<int32_t> apart =
            regular_values(f, {{m->quads[square[0]][0], 3}, {m->quads[square[3]][2], 5}});
        const step_result different = grow_square(f, square, 2, apart, 1);
        EXPECT_TRUE(different.grid.empty());
        EXPECT_EQ(different.flag, 0) << r;
    }
}

TEST(BigpatchSquare, SquareAroundACylinder)
{
    for (int r = 0; r < 4; ++r)
    {
        const quad_fixture f = make_quad_fixture(3, 7, r, band::cylinder);
        // The 3 x 3 square spans the circumference, away from the rims.
        lattice_cell origin{0, 2};
        // The square extends from its origin along right() and down(). If either points towards
        // smaller y, it must start at y = 4 and cover rows 4, 3, 2; otherwise it starts at 2 and
        // covers 2, 3, 4. Both leave two rows free at each rim.
        if (f.right().y < 0 || f.down().y < 0)
            origin = {2, 4};
        if (f.right().x < 0 || f.down().x < 0)
            origin.x = 2;
        else
            origin.x = 0;
        const std::vector<int32_t> square = f.grid(origin, 3, 3);
        ASSERT_TRUE(cover_of(f, square.data(), 3, 3).consistent);
        // Each direction adds a line on the circumference side, and there the neighbours are the
        // square's own cells, so nothing can be added. With type 0 this full overlap reports 0,
        // not 1.
        const step_result plain = grow_square(f, square, 3, regular_values(f), 0);
        EXPECT_TRUE(plain.grid.empty()) << r;
        EXPECT_EQ(plain.flag, 0) << r;
        // Type 1 with the top-left cell irregular tries direction 0 only and stops.
        const std::vector<int32_t> reg = regular_values(f, {{f.mesh->quads[square[0]][0], 3}});
        const step_result typed = grow_square(f, square, 3, reg, 1);
        EXPECT_TRUE(typed.grid.empty()) << r;
        EXPECT_EQ(typed.flag, 1) << r;
    }
}

TEST(BigpatchSquare, PartialOverlapStopsTheStep)
{
    // On a helix the column beyond the square is its own first column moved
    // down by one row.
    const quad_fixture f = make_quad_fixture(3, 8, 0, band::helix);
    // Because of the one-row shift, two of the three cells beside the square are already in it and
    // one is not. This partial overlap gives flag 1 even for type 0, unlike the full overlap on
    // the cylinder.
    const std::vector<int32_t> square = f.grid({0, 2}, 3, 3);
    const step_result s = grow_square(f, square, 3, regular_values(f), 0);
    EXPECT_TRUE(s.grid.empty());
    EXPECT_EQ(s.flag, 1);
}

TEST(BigpatchSquare, BarrierTurnsTheStepToAnotherDirection)
{
    for (int r = 0; r < 4; ++r)
    {
        const quad_fixture f = make_quad_fixture(6, 6, r);
        const lattice_cell origin = centred(f, 2);
        const std::vector<int32_t> square = f.grid(origin, 2, 2);
        // The side between the two quads below the square.
        const lattice_cell below = f.step(origin, f.down(), 2);
        const int32_t q0 = f.quad(below), q1 = f.quad(f.step(below, f.right()));
        int32_t edge = -1;
        for (int k = 0; k < 4 && edge < 0; ++k)
        {
            const int32_t* c = f.mesh->quads[q0];
            const int32_t* d = f.mesh->quads[q1];
            // Two consecutive corners of q0 that both occur in q1 are the ends of their common
            // side, which is looked up as a mesh edge.
            if (std::find(d, d + 4, c[k]) != d + 4 && std::find(d, d + 4, c[(k + 1) % 4]) != d + 4)
                edge = tri_mesh_find_edge(f.mesh.get(), c[k], c[(k + 1) % 4]);
        }
        ASSERT_GE(edge, 0);
        int32_t* barriers = face_list({edge});
        int32_t count = 0;
        const step_result s = grow_square(f, square, 2, regular_values(f), 0, barriers, &count);
        ASSERT_EQ(s.grid.size(), 9u);
        EXPECT_EQ(s.direction, 2) << r; // 0 and 1 both need the row below
        // The counter stays at 0 although the barrier ruled out two directions.
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(cover_of(f, s.grid.data(), 3, 3).consistent);
        shvec_free(barriers);
    }
}

TEST(BigpatchSquare, FailuresAreReported)
{
    const quad_fixture f = make_quad_fixture(4, 4, 0);
    const std::vector<int32_t> reg = regular_values(f);
    const std::vector<int32_t> seed = {f.quad(1, 1)};
    {
        // The block limits the failing allocator to this one call; the mesh, values and seed are
        // built before it, and the later calls must fail for their own reasons.
        CountingAllocator alloc;
        alloc.fail_after(0);
        const step_result s = grow_square(f, seed, 1, reg, 0);
        EXPECT_TRUE(s.grid.empty());
        EXPECT_EQ(s.flag, -1);
    }
    testing::internal::CaptureStderr();
    // Type 2 is neither of the two types used above, and nquad() is one past the last quad index.
    // Stderr is captured around both calls, but its text is not checked.
    EXPECT_EQ(grow_square(f, seed, 1, reg, 2).flag, -1);
    EXPECT_EQ(grow_square(f, {f.nquad()}, 1, reg, 0).flag, -1);
    testing::internal::GetCapturedStderr();
}
