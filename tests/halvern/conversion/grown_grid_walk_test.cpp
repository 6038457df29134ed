#include "conversion/grown_grid_walk.h"
#include "conversion/quad_set_grid.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "support/quad_fixtures.h"
#include "support/side_exact.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using owned_cells = std::unique_ptr<int32_t[], void (*)(void*)>;
using owned_adjacency = std::unique_ptr<int32_t[][4], void (*)(void*)>;

struct read_grid
{
    std::vector<int32_t> cells;
    int32_t rows = 0, cols = 0, closure = -1;
    bool operator==(const read_grid&) const = default;
};

read_grid walk_of(const tri_mesh* mesh, const int32_t (*adjacency)[4], const read_grid& g)
{
    std::vector<int32_t> set = g.cells;
    std::sort(set.begin(), set.end());
    read_grid w;
    bool failed = true;
    const owned_cells cells(quad_set_grid(mesh, adjacency, set.data(), int32_t(set.size()), &w.rows, &w.cols,
                                          &w.closure, &failed),
                            lib_free);
    EXPECT_FALSE(failed);
    if (!cells)
        return {};
    w.cells.assign(cells.get(), cells.get() + w.rows * w.cols);
    return w;
}

// The walk's grid read off the grid itself; empty where it is left to the walk.
read_grid handed_over(const tri_mesh* mesh, const int32_t (*adjacency)[4], const read_grid& g)
{
    std::vector<int32_t> ascending = g.cells;
    std::sort(ascending.begin(), ascending.end());
    bool failed = true;
    const int32_t turn =
        grown_grid_turn(mesh, adjacency, g.cells.data(), g.rows, g.cols, ascending.data(), &failed);
    EXPECT_FALSE(failed);
    // The same grid told by a table of owners, where every other quad
    // belongs to some other grid.
    std::vector<uint32_t> owner(hvec_size(mesh->quads), 3);
    for (const int32_t q : g.cells)
        owner[size_t(q)] = 2;
    EXPECT_EQ(grown_grid_turn(mesh, adjacency, g.cells.data(), g.rows, g.cols,
                              grid_owners{owner.data(), owner.size(), 2}, &failed),
              turn);
    EXPECT_FALSE(failed);
    if (turn < 0)
        return {};
    read_grid h;
    const owned_cells cells(grid_turned(g.cells.data(), g.rows, g.cols, turn, &h.rows, &h.cols), lib_free);
    h.cells.assign(cells.get(), cells.get() + g.cells.size());
    h.closure = 0;
    return h;
}

read_grid turned_by(const read_grid& g, int32_t turn)
{
    read_grid t;
    const owned_cells cells(grid_turned(g.cells.data(), g.rows, g.cols, turn, &t.rows, &t.cols), lib_free);
    t.cells.assign(cells.get(), cells.get() + g.cells.size());
    return t;
}

read_grid block(const quad_fixture& f, lattice_cell origin, int rows, int cols)
{
    return {f.grid(origin, rows, cols), rows, cols};
}
} // namespace

// Blocks of a 40 x 40 mesh in its four numberings, each handed over in the
// four orientations a growth may build it in: the grid read off the cells is
// the walk's, from the corner quad of least index (which a row or a column
// reaches from two sides), at the mesh's boundary or inside, hashed (64
// quads or fewer) or bisected by the walk.
TEST(GrownGridWalk, GridsTurnAsTheWalkOfTheirQuads)
{
    const struct
    {
        bool at_boundary;
        int rows, cols;
    } blocks[] = {{false, 1, 2}, {false, 2, 1}, {false, 1, 9}, {false, 7, 1}, {false, 2, 2},
                  {false, 3, 5}, {false, 9, 9}, {true, 4, 6},  {true, 1, 5},  {true, 6, 1}};
    for (int r = 0; r < 4; ++r)
    {
        const quad_fixture f = make_quad_fixture(40, 40, r);
        const owned_adjacency adjacency(quad_adjacency(f.mesh.get()), lib_free);
        ASSERT_TRUE(adjacency);
        for (const auto& b : blocks)
        {
            const read_grid grown =
                block(f, b.at_boundary ? f.corner_cell(false, false) : lattice_cell{20, 20}, b.rows, b.cols);
            for (int32_t turn = 0; turn < 4; ++turn)
            {
                const read_grid g = turned_by(grown, turn);
                const read_grid walked = walk_of(f.mesh.get(), adjacency.get(), g);
                ASSERT_FALSE(walked.cells.empty());
                EXPECT_EQ(handed_over(f.mesh.get(), adjacency.get(), g), walked)
                    << "numbering " << r << ", " << b.rows << " x " << b.cols << ", turn " << turn;
            }
        }
    }
}

// Grids whose cells do not show every step of the walk are left to it: a
// block read mirrored, a band that closes round a cylinder (a side out of
// the grid leads back into it), two cells swapped, a side leading past its
// neighbour, a quad naming another corner than its neighbour where they
// meet, and one naming a corner twice, so that the walk's look-up of the
// side it crosses finds another side first.  Whatever is handed over must be
// the walk's grid.
TEST(GrownGridWalk, LeavesToTheWalkWhatTheGridDoesNotShow)
{
    const auto check =
        [](const tri_mesh* mesh, const int32_t(*adjacency)[4], const read_grid& g, const char* what)
    {
        const read_grid h = handed_over(mesh, adjacency, g);
        EXPECT_TRUE(h.cells.empty() || h == walk_of(mesh, adjacency, g)) << what;
    };
    for (int r = 0; r < 4; ++r)
    {
        const quad_fixture f = make_quad_fixture(12, 12, r);
        const owned_adjacency adjacency(quad_adjacency(f.mesh.get()), lib_free);
        ASSERT_TRUE(adjacency);
        const read_grid g = block(f, {6, 6}, 3, 4);
        read_grid mirrored{{}, 4, 3};
        for (int32_t c = 0; c < 4; ++c)
            for (int32_t row = 0; row < 3; ++row)
                mirrored.cells.push_back(g.cells[size_t(row * 4 + c)]);
        check(f.mesh.get(), adjacency.get(), mirrored, "mirrored");
        read_grid swapped = g;
        std::swap(swapped.cells[5], swapped.cells[6]);
        check(f.mesh.get(), adjacency.get(), swapped, "swapped");
    }
    {
        const quad_fixture f = make_quad_fixture(8, 5, 0, band::cylinder);
        const owned_adjacency adjacency(quad_adjacency(f.mesh.get()), lib_free);
        ASSERT_TRUE(adjacency);
        const read_grid round = block(f, {0, 1}, 2, 8);
        ASSERT_EQ(walk_of(f.mesh.get(), adjacency.get(), round).closure, 1);
        check(f.mesh.get(), adjacency.get(), round, "round the cylinder");
        const read_grid short_of_round = block(f, {0, 1}, 2, 7);
        EXPECT_EQ(handed_over(f.mesh.get(), adjacency.get(), short_of_round),
                  walk_of(f.mesh.get(), adjacency.get(), short_of_round));
    }
    for (const size_t cell : {0, 4})
    {
        // A side of a 3 x 3 block's corner or middle quad names a quad
        // outside the block instead of its neighbour below.
        const quad_fixture f = make_quad_fixture(6, 6, 0);
        const owned_adjacency adjacency(quad_adjacency(f.mesh.get()), lib_free);
        ASSERT_TRUE(adjacency);
        const read_grid g = block(f, {1, 1}, 3, 3);
        int32_t* sides = adjacency[g.cells[cell]];
        *std::find(sides, sides + 4, g.cells[cell + 3]) = f.quad(5, 5);
        check(f.mesh.get(), adjacency.get(), g, "a side past its neighbour");
    }
    for (const bool across : {false, true})
    {
        // The second quad of two side by side names another vertex than the
        // first at its bottom-left (of two one above the other, at its
        // top-right): the walk finds no side holding the corners of the
        // side it crosses.
        quad_fixture f = make_quad_fixture(6, 6, 0);
        const owned_adjacency adjacency(quad_adjacency(f.mesh.get()), lib_free);
        ASSERT_TRUE(adjacency);
        const read_grid g = block(f, {2, 2}, across ? 1 : 2, across ? 2 : 1);
        f.mesh->quads[g.cells[1]][across ? 3 : 1] = f.vertex(0, 0);
        check(f.mesh.get(), adjacency.get(), g, "a corner apart from its neighbour's");
    }
    {
        // The top-right quad of a 2 x 2 block names its bottom-left corner
        // also at its top-right: the walk, entering from the left, finds the
        // side it crosses at the quad's top.
        quad_fixture f = make_quad_fixture(6, 6, 0);
        const owned_adjacency adjacency(quad_adjacency(f.mesh.get()), lib_free);
        ASSERT_TRUE(adjacency);
        const read_grid g = block(f, {2, 2}, 2, 2);
        ASSERT_EQ(*std::min_element(g.cells.begin(), g.cells.end()), g.cells[0]);
        int32_t* corners = f.mesh->quads[g.cells[1]];
        corners[1] = corners[3];
        check(f.mesh.get(), adjacency.get(), g, "a corner named twice");
    }
}

// Where the table is side-exact the check reads fewer sides of the cells
// inside a grid; its answer must stay the full check's, both where a grid is
// handed over and where it is refused: blocks in four numberings and four
// turns, a block read mirrored, two cells swapped, a band round a cylinder
// and a block round a quad whose corners run the other way (its sides are
// still shared, so the table stays side-exact, and only the corners tell).
TEST(GrownGridWalk, ASideExactTableGivesTheFullChecksTurns)
{
    // The full check's turn, after comparing the shorter one with it.
    const auto same_turn = [](const tri_mesh* mesh, const read_grid& g, const char* what)
    {
        bool exact = false;
        const owned_adjacency adjacency(quad_adjacency(mesh, &exact), lib_free);
        EXPECT_TRUE(adjacency && exact && side_exact_by_search(mesh, adjacency.get())) << what;
        if (!adjacency)
            return -2;
        std::vector<int32_t> ascending = g.cells;
        std::sort(ascending.begin(), ascending.end());
        bool failed = true;
        const int32_t full =
            grown_grid_turn(mesh, adjacency.get(), g.cells.data(), g.rows, g.cols, ascending.data(), &failed);
        EXPECT_EQ(grown_grid_turn(mesh, adjacency.get(), g.cells.data(), g.rows, g.cols, ascending.data(),
                                  &failed, true),
                  full)
            << what;
        EXPECT_FALSE(failed);
        return full;
    };
    for (int r = 0; r < 4; ++r)
    {
        const quad_fixture f = make_quad_fixture(12, 12, r);
        const read_grid g = block(f, {4, 4}, 4, 5);
        for (int32_t turn = 0; turn < 4; ++turn)
            EXPECT_GE(same_turn(f.mesh.get(), turned_by(g, turn), "a block"), 0);
        read_grid mirrored{{}, 5, 4};
        for (int32_t c = 0; c < 5; ++c)
            for (int32_t row = 0; row < 4; ++row)
                mirrored.cells.push_back(g.cells[size_t(row * 5 + c)]);
        EXPECT_EQ(same_turn(f.mesh.get(), mirrored, "mirrored"), -1);
        read_grid swapped = g;
        std::swap(swapped.cells[6], swapped.cells[7]);
        EXPECT_EQ(same_turn(f.mesh.get(), swapped, "swapped"), -1);
    }
    {
        const quad_fixture f = make_quad_fixture(8, 5, 0, band::cylinder);
        EXPECT_EQ(same_turn(f.mesh.get(), block(f, {0, 1}, 3, 8), "round the cylinder"), -1);
    }
    {
        quad_fixture f = make_quad_fixture(8, 8, 0);
        // In the middle of the block, where only cells inside it meet it.
        const read_grid g = block(f, {1, 1}, 5, 6);
        int32_t* corners = f.mesh->quads[g.cells[2 * 6 + 2]];
        std::reverse(corners, corners + 4);
        EXPECT_EQ(same_turn(f.mesh.get(), g, "a quad turned over"), -1);
    }
}

// A grid turned is copied in tiles: one larger than a tile each way, its
// sides no multiple of one, comes out cell by cell as each turn names it,
// its first cell the grid's top-left, top-right, bottom-right or
// bottom-left.
TEST(GrownGridWalk, AGridOfSeveralTilesTurnsCellByCell)
{
    const int32_t rows = 17, cols = 35;
    std::vector<int32_t> grid(size_t(rows * cols));
    for (size_t i = 0; i < grid.size(); ++i)
        grid[i] = int32_t(i);
    for (int32_t turn = 0; turn < 4; ++turn)
    {
        SCOPED_TRACE(turn);
        int32_t nr = 0, nc = 0;
        const owned_cells cells(grid_turned(grid.data(), rows, cols, turn, &nr, &nc), lib_free);
        ASSERT_TRUE(cells);
        ASSERT_EQ(nr, turn & 1 ? cols : rows);
        ASSERT_EQ(nc, turn & 1 ? rows : cols);
        for (int32_t i = 0; i < nr; ++i)
            for (int32_t j = 0; j < nc; ++j)
            {
                const int32_t r = turn == 0 ? i : turn == 1 ? j : turn == 2 ? rows - 1 - i : rows - 1 - j;
                const int32_t c = turn == 0 ? j : turn == 1 ? cols - 1 - i : turn == 2 ? cols - 1 - j : i;
                ASSERT_EQ(cells[size_t(i * nc + j)], grid[size_t(r * cols + c)]) << i << " " << j;
            }
    }
}
