/*
 * Puts small grids on fixture meshes and checks which quads lie just beyond each side and whether
 * that line may join the grid. The side tests go through one helper that sizes and prefills the
 * outputs, while guards keep the lists of excluded vertices and barrier edges alive for the calls
 * that read them. Many cases run in four orientations r of the fixture, so expected cells follow
 * its down and right directions instead of fixed x and y. An answer of 1 accepts a line, 0 refuses
 * it and -1 reports a failure, and the tests keep these three apart.
 */
#include "conversion/bigpatch_lines.h"
#include "mesh/mesh_edges.h"
#include "support/counting_allocator.h"
#include "support/quad_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

namespace
{
// What one side test gave back. Overlap and repeat start at -7, which no test expects, so an
// output that was never written cannot pass for an answer.
struct line_result
{
    int32_t result;
    std::vector<int32_t> line;
    int32_t overlap = -7;
    int32_t repeat = -7;
};

line_result test_side(const quad_fixture& f, grid_side side, const std::vector<int32_t>& grid, int rows,
                      int cols, const std::vector<int32_t>& regularity, int32_t line_type,
                      const int32_t* excluded = nullptr, const int32_t* barriers = nullptr,
                      const int32_t* counts = nullptr)
{
    line_result r;
    // The line needs one cell for each quad along the side, so its length depends on the side as
    // well as on the shape. The filler -9 differs from the -1 that marks a missing neighbour.
    r.line.assign(size_t(side_length(side, rows, cols)), -9);
    r.result = bigpatch_next_line(side, f.mesh.get(), grid.data(), rows, cols, regularity.data(), excluded,
                                  line_type, r.line.data(), &r.overlap, &r.repeat, barriers, counts);
    return r;
}

// The top-left cell (in the fixture's orientation) of a rows x cols grid
// around the centre of the block.
lattice_cell centred(const quad_fixture& f, int rows, int cols)
{
    // In a 7 x 7 block a 2 x 3 grid starts one step up and one step left of (3, 3). Grids of up to
    // three rows and columns then keep at least one quad of the block beyond every side.
    lattice_cell c{f.w / 2, f.h / 2};
    c = f.step(c, f.down(), -(rows / 2));
    return f.step(c, f.right(), -(cols / 2));
}

// Frees its list when the scope ends, also when a failed ASSERT leaves the test early. Each list
// needs exactly one guard, as a copy would free it a second time.
struct line_list_guard
{
    int32_t* p;
    ~line_list_guard() { shvec_free(p); }
};

// Finds the mesh edge between two quads, or -1 if they share no side. Neighbours wound the same
// way run through their common side in opposite directions, so a's corners k, k + 1 are compared
// with b's corners j + 1, j.
int32_t shared_edge(const quad_fixture& f, int32_t a, int32_t b)
{
    const int32_t* qa = f.mesh->quads[a];
    const int32_t* qb = f.mesh->quads[b];
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j)
            if (qa[k] == qb[(j + 1) % 4] && qa[(k + 1) % 4] == qb[j])
                return tri_mesh_find_edge(f.mesh.get(), qa[k], qa[(k + 1) % 4]);
    return -1;
}
} // namespace

TEST(BigpatchLines, CandidatesOfEverySideInEveryOrientation)
{
    // The single cell has the same quad behind all four sides; the oblong shapes give rows and
    // columns different lengths, so mixing the two up changes the line.
    const int shapes[][2] = {{1, 1}, {1, 3}, {3, 1}, {2, 3}, {3, 2}};
    for (int r = 0; r < 4; ++r)
    {
        const quad_fixture f = make_quad_fixture(7, 7, r);
        const std::vector<int32_t> reg = regular_values(f);
        for (const auto& shape : shapes)
        {
            const int rows = shape[0], cols = shape[1];
            const lattice_cell origin = centred(f, rows, cols);
            const std::vector<int32_t> grid = f.grid(origin, rows, cols);
            // The fixture names only down and right; the other two directions are their negatives.
            const lattice_cell up{-f.down().x, -f.down().y}, left{-f.right().x, -f.right().y};
            for (int s = 0; s < 4; ++s)
            {
                const auto side = grid_side(s);
                const line_result got = test_side(f, side, grid, rows, cols, reg, LINE_REGULAR);
                EXPECT_EQ(got.result, 1) << r << " side " << s;
                EXPECT_EQ(got.overlap, OVERLAP_NONE);
                for (size_t i = 0; i < got.line.size(); ++i)
                {
                    const int n = int(i);
                    lattice_cell expected{};
                    switch (side)
                    {
                    case SIDE_BELOW:
                        // Cells of a row line are numbered from left to right and those of a
                        // column line from top to bottom, whichever side they lie on. For a 2 x 3
                        // grid, cell n below is one step down to the last row, n to the right,
                        // then one more down.
                        expected = f.step(f.step(f.step(origin, f.down(), rows - 1), f.right(), n), f.down());
                        break;
                    case SIDE_ABOVE:
                        expected = f.step(f.step(origin, f.right(), n), up);
                        break;
                    case SIDE_LEFT:
                        expected = f.step(f.step(origin, f.down(), n), left);
                        break;
                    case SIDE_RIGHT:
                        expected =
                            f.step(f.step(f.step(origin, f.down(), n), f.right(), cols - 1), f.right());
                        break;
                    }
                    EXPECT_EQ(got.line[i], f.quad(expected))
                        << "r " << r << " shape " << rows << "x" << cols << " side " << s << " cell " << i;
                }
            }
        }
    }
}

TEST(BigpatchLines, NamedTestsAreTheFourSides)
{
    const quad_fixture f = make_quad_fixture(5, 5, 1);
    const std::vector<int32_t> reg = regular_values(f);
    const std::vector<int32_t> grid = f.grid(centred(f, 1, 1), 1, 1);
    using test_fn =
        int32_t (*)(const tri_mesh*, const int32_t*, int32_t, int32_t, const int32_t*, const int32_t*,
                    int32_t, int32_t*, int32_t*, int32_t*, const int32_t*, const int32_t*);
    // The order must follow the numeric values of grid_side, because s both indexes this array and
    // is cast to the side it is compared with.
    const test_fn named[4] = {bigpatch_next_row_below, bigpatch_next_column_left, bigpatch_next_row_above,
                              bigpatch_next_column_right};
    for (int s = 0; s < 4; ++s)
    {
        // A 1 x 1 grid has one candidate on each side, so a single integer holds the whole line.
        // The null pointers after it show that a caller may leave out the overlap and repeat
        // outputs and the barriers.
        int32_t line = -1;
        EXPECT_EQ(named[s](f.mesh.get(), grid.data(), 1, 1, reg.data(), nullptr, 0, &line, nullptr, nullptr,
                           nullptr, nullptr),
                  1);
        EXPECT_EQ(line, test_side(f, grid_side(s), grid, 1, 1, reg, 0).line[0]);
    }
}

TEST(BigpatchLines, SideOnTheMeshBoundary)
{
    for (int r = 0; r < 4; ++r)
    {
        const quad_fixture f = make_quad_fixture(3, 3, r);
        // The grid covers the whole mesh, so nothing lies below it. Such a side is refused with 0,
        // not reported as a failure, and its missing quads come back as -1, which do not count as
        // an overlap.
        const std::vector<int32_t> grid = f.grid(f.corner_cell(false, false), 3, 3);
        const line_result got = test_side(f, SIDE_BELOW, grid, 3, 3, regular_values(f), LINE_REGULAR);
        EXPECT_EQ(got.result, 0);
        EXPECT_EQ(got.overlap, OVERLAP_NONE);
        EXPECT_EQ(got.line, std::vector<int32_t>(3, -1));
    }
}

TEST(BigpatchLines, RingClosesOntoItsFirstColumn)
{
    for (int r = 0; r < 4; ++r)
    {
        const quad_fixture f = make_quad_fixture(6, 1, r, band::cylinder);
        // The ring along the fixture's +x, and the side that looks further along it.
        const bool along_cols = f.right().x != 0;
        // The grid takes in all six quads of the ring, as one row or one column depending on the
        // orientation. Where right or down points towards -x the origin has to be x = 5, so that
        // stepping on from it runs through 5, 4, ... 0.
        const int rows = along_cols ? 1 : 6, cols = along_cols ? 6 : 1;
        const lattice_cell origin =
            f.right().x < 0 || f.down().x < 0 ? lattice_cell{5, 0} : lattice_cell{0, 0};
        const std::vector<int32_t> grid = f.grid(origin, rows, cols);
        const grid_side ahead = f.right().x > 0   ? SIDE_RIGHT
                                : f.right().x < 0 ? SIDE_LEFT
                                : f.down().x > 0  ? SIDE_BELOW
                                                  : SIDE_ABOVE;
        const line_result got = test_side(f, ahead, grid, rows, cols, regular_values(f), LINE_REGULAR);
        EXPECT_EQ(got.result, 0) << r;
        EXPECT_EQ(got.overlap, OVERLAP_FULL) << r;
        // The only candidate is the cell at the grid's other end.
        const int32_t other_end = ahead == SIDE_RIGHT || ahead == SIDE_BELOW ? grid.front() : grid.back();
        EXPECT_EQ(got.line, std::vector<int32_t>{other_end}) << r;
    }
}

TEST(BigpatchLines, RegularityDemandsOfTheLineTypes)
{
    for (int r = 0; r < 4; ++r)
    {
        const quad_fixture f = make_quad_fixture(6, 6, r);
        const lattice_cell origin = centred(f, 2, 2);
        const std::vector<int32_t> grid = f.grid(origin, 2, 2);
        // The vertex between the two candidates below, on their far side.
        const lattice_cell below_left = f.step(f.step(origin, f.down(), 2), f.right(), 0);
        // The left candidate; its corner 2 is also corner 3 of the right candidate, so one
        // irregular vertex there touches both.
        const int32_t q = f.quad(below_left);
        const int32_t shared_far = f.mesh->quads[q][2]; // bottom-right corner in the grid's orientation
        const std::vector<int32_t> one = regular_values(f, {{shared_far, 3}});

        const line_result strict = test_side(f, SIDE_BELOW, grid, 2, 2, one, LINE_REGULAR);
        EXPECT_EQ(strict.result, 0);
        EXPECT_EQ(strict.line,
                  test_side(f, SIDE_BELOW, grid, 2, 2, regular_values(f), 0).line); // output still full

        // Type 1: both candidates are line ends, but they meet at the same irregular vertex.
        const line_result repeated = test_side(f, SIDE_BELOW, grid, 2, 2, one, LINE_REGULAR_INNER);
        EXPECT_EQ(repeated.result, 0);
        EXPECT_EQ(repeated.repeat, 1);
        // Now each candidate has an irregular vertex of its own, at the outer far corners: corner
        // 3 of the left one and corner 2 of the right one. As the two differ, the line is accepted
        // and repeat is 0.
        const std::vector<int32_t> two = regular_values(
            f, {{f.mesh->quads[q][3], 3}, {f.mesh->quads[f.quad(f.step(below_left, f.right()))][2], 5}});
        const line_result apart = test_side(f, SIDE_BELOW, grid, 2, 2, two, LINE_REGULAR_INNER);
        EXPECT_EQ(apart.result, 1);
        EXPECT_EQ(apart.repeat, 0);

        // Type 2 takes irregular quads, but never an excluded corner.
        EXPECT_EQ(test_side(f, SIDE_BELOW, grid, 2, 2, one, LINE_ANY).result, 1);
        line_list_guard excluded{face_list({shared_far})};
        EXPECT_EQ(test_side(f, SIDE_BELOW, grid, 2, 2, one, LINE_ANY, excluded.p).result, 0);
    }
}

TEST(BigpatchLines, BarrierEdges)
{
    for (int r = 0; r < 4; ++r)
    {
        const quad_fixture f = make_quad_fixture(6, 6, r);
        const std::vector<int32_t> reg = regular_values(f);
        const lattice_cell origin = centred(f, 2, 2);
        const std::vector<int32_t> grid = f.grid(origin, 2, 2);
        const line_result free_line = test_side(f, SIDE_BELOW, grid, 2, 2, reg, LINE_REGULAR);
        ASSERT_EQ(free_line.result, 1);

        // The side between the grid's bottom-left cell and the candidate below it.
        const int32_t inside = shared_edge(f, grid[2], free_line.line[0]);
        // The side between the two candidates.
        const int32_t between = shared_edge(f, free_line.line[0], free_line.line[1]);
        // A lookup without result gives -1, which must not get into the barrier list as if it were
        // an edge.
        ASSERT_GE(inside, 0);
        ASSERT_GE(between, 0);
        // The list is built in ascending order, and the counts run parallel to it, so ii is the
        // place of the inside edge in both. Which edge has the smaller number changes with the
        // orientation.
        line_list_guard barriers{face_list({std::min(inside, between), std::max(inside, between)})};
        const int ii = inside < between ? 0 : 1;
        std::vector<int32_t> counts(2, 0);
        counts[size_t(ii)] = 1; // the grid's cell already has the edge as a side
        EXPECT_EQ(test_side(f, SIDE_BELOW, grid, 2, 2, reg, 0, nullptr, barriers.p, counts.data()).result, 0);
        EXPECT_EQ(counts[size_t(ii)], 1); // only read

        // Both candidates have the edge between them: refused even with zero counts.
        line_list_guard only_between{face_list({between})};
        int32_t zero = 0;
        EXPECT_EQ(test_side(f, SIDE_BELOW, grid, 2, 2, reg, 0, nullptr, only_between.p, &zero).result, 0);
        const int32_t pair[2] = {free_line.line[0], free_line.line[1]};
        // Each quad adds one use of the edge: from 0 the pair would bring it to 2, a conflict, and
        // the count stays as it was although the last argument asks for storing. One quad alone
        // brings it to 1, which is allowed and is stored.
        EXPECT_EQ(barrier_edge_conflict(f.mesh.get(), pair, 2, only_between.p, &zero, 1), 1);
        EXPECT_EQ(zero, 0);
        EXPECT_EQ(barrier_edge_conflict(f.mesh.get(), pair, 1, only_between.p, &zero, 1), 0);
        EXPECT_EQ(zero, 1); // stored

        // Counting adds every barrier side; without a list nothing changes.
        std::vector<int32_t> tally(2, 0);
        // The edge between the candidates is a side of both and is counted twice; the inside edge
        // belongs to the first candidate only and is counted once.
        bigpatch_count_barrier_edges(f.mesh.get(), pair, 2, barriers.p, tally.data());
        EXPECT_EQ(tally[size_t(1 - ii)], 2);
        EXPECT_EQ(tally[size_t(ii)], 1);
        bigpatch_count_barrier_edges(f.mesh.get(), pair, 2, nullptr, tally.data());
        EXPECT_EQ(tally[size_t(1 - ii)], 2);
    }
}

TEST(BigpatchLines, FailuresAreNotAnswers)
{
    const quad_fixture f = make_quad_fixture(4, 4, 0);
    const std::vector<int32_t> reg = regular_values(f);
    const std::vector<int32_t> grid = f.grid({1, 1}, 2, 2);
    const line_result ok = test_side(f, SIDE_BELOW, grid, 2, 2, reg, 0);
    ASSERT_EQ(ok.result, 1);
    const int32_t between = shared_edge(f, ok.line[0], ok.line[1]);
    line_list_guard barriers{face_list({between})};
    int32_t count = 0;

    // No memory: never "no conflict" or "no overlap".
    {
        CountingAllocator alloc;
        alloc.fail_after(0);
        EXPECT_EQ(barrier_edge_conflict(f.mesh.get(), ok.line.data(), 2, barriers.p, &count, 1), -1);
        // A short line is compared without memory; a long one is sorted.
        EXPECT_EQ(grid_line_overlap(grid.data(), ok.line.data(), 2, 1, 0, 2, 2), OVERLAP_NONE);
        // This row is compared with itself, so with memory the answer would be a full overlap;
        // without it the call must give -1.
        const std::vector<int32_t> long_row(600, 1);
        EXPECT_EQ(grid_line_overlap(long_row.data(), long_row.data(), 600, 1, 0, 1, 600), -1);
        EXPECT_EQ(first_irregular_vertices_distinct(f.mesh.get(), ok.line.data(), 2, reg.data(), nullptr),
                  -1);
        EXPECT_EQ(test_side(f, SIDE_BELOW, grid, 2, 2, reg, 0, nullptr, barriers.p, &count).result, -1);
    }
    // The first call above asked for its counts to be stored, but a failed call leaves them
    // untouched.
    EXPECT_EQ(count, 0);

    // Arguments that do not fit.
    std::vector<int32_t> bad = grid;
    // The number of quads is the first index past the last quad, so this grid names a quad that
    // the mesh does not have.
    bad[3] = f.nquad();
    testing::internal::CaptureStderr();
    EXPECT_EQ(test_side(f, SIDE_BELOW, bad, 2, 2, reg, 0).result, -1);
    // Line types end at 2, so 3 is refused as an argument; the next call fails because a barrier
    // list needs its counts.
    EXPECT_EQ(test_side(f, SIDE_BELOW, grid, 2, 2, reg, 3).result, -1);
    EXPECT_EQ(test_side(f, SIDE_BELOW, grid, 2, 2, reg, 0, nullptr, barriers.p, nullptr).result, -1);
    testing::internal::GetCapturedStderr();
    // Row 2 does not exist in a grid of two rows, whose rows are 0 and 1.
    EXPECT_EQ(grid_line_overlap(grid.data(), ok.line.data(), 2, 1, 2, 2, 2), -1);
    EXPECT_EQ(barrier_edge_conflict(f.mesh.get(), bad.data(), 4, barriers.p, &count, 0), -1);
}

TEST(BigpatchLines, GridLineOverlap)
{
    const int32_t grid[] = {1, 2, 3, 4, 5, 6}; // 2 x 3
    const int32_t all[] = {3, 1, 2}, some[] = {9, 2}, none[] = {7, 8};
    // The order within the line does not matter: 3, 1, 2 covers row 0 completely, while 9, 2
    // shares only the 2 with it.
    EXPECT_EQ(grid_line_overlap(grid, all, 3, 1, 0, 2, 3), OVERLAP_FULL);
    EXPECT_EQ(grid_line_overlap(grid, some, 2, 1, 0, 2, 3), OVERLAP_PARTIAL);
    EXPECT_EQ(grid_line_overlap(grid, none, 2, 1, 0, 2, 3), OVERLAP_NONE);
    const int32_t column[] = {5, 2};
    // A 0 as fourth argument compares with a column, and the fifth is its index: column 1 holds 2
    // and 5, column 0 holds 1 and 4.
    EXPECT_EQ(grid_line_overlap(grid, column, 2, 0, 1, 2, 3), OVERLAP_FULL);
    EXPECT_EQ(grid_line_overlap(grid, column, 2, 0, 0, 2, 3), OVERLAP_NONE);
}

// Short grid lines are counted in a table, long ones sorted: both count
// the common quads with their repeats (a line quad twice over a grid quad
// held once is a partial overlap).
TEST(BigpatchLines, GridLineOverlapCountsRepeatsAtEveryLength)
{
    std::mt19937 rng(11);
    for (const int32_t m : {3, 100, 512, 513, 900})
        for (int trial = 0; trial < 20; ++trial)
        {
            std::vector<int32_t> row(static_cast<size_t>(m)), line(static_cast<size_t>(m));
            // Drawing m quads from only 2m numbers makes repeats likely, which is the case under
            // test.
            for (auto& q : row)
                q = int32_t(rng() % uint32_t(2 * m));
            // Every fourth trial reverses the row, so a full overlap occurs at every length. The
            // others draw from -1 to 3m - 2 and so can include the -1 of a missing neighbour as
            // well as quads outside the row's range.
            for (size_t i = 0; i < line.size(); ++i)
                line[i] = trial % 4 == 0 ? row[line.size() - 1 - i] : int32_t(rng() % uint32_t(3 * m)) - 1;
            std::vector<int32_t> a = line, b = row, common;
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            // On sorted input the intersection keeps a repeated value as often as the side with
            // fewer copies has it: 2, 2, 7 against 2, 5, 7 gives 2, 7. That is two out of three, a
            // partial overlap.
            std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(common));
            const int32_t expected = common.empty()                 ? OVERLAP_NONE
                                     : int32_t(common.size()) == m ? OVERLAP_FULL
                                                                   : OVERLAP_PARTIAL;
            EXPECT_EQ(grid_line_overlap(row.data(), line.data(), m, 1, 0, 1, m), expected) << m << " " << trial;
        }
}
