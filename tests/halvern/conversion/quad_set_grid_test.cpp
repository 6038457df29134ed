#include "conversion/quad_set_grid.h"
#include "mesh/mesh_edges.h"
#include "runtime/alloc.h"
#include "support/creased_mesh.h"
#include "support/quad_fixtures.h"
#include "support/side_exact.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

// Sets of a 40 x 40 block in each orientation: up to 64 quads their
// positions are hashed, past that bisected.  A block comes back as its grid
// from the corner quad of least index, touching the mesh's boundary or not;
// an L and a set naming a quad twice are no grid.
TEST(QuadSetGrid, BlocksOfALargeMeshWalkAsTheirGrids)
{
    const struct
    {
        int x0, y0, w, h;
    } blocks[] = {{5, 7, 3, 4}, {0, 0, 8, 8}, {31, 12, 9, 2}, {10, 39, 6, 1}, {20, 20, 8, 9}, {2, 30, 1, 1}};
    for (int r = 0; r < 4; ++r)
    {
        const quad_fixture f = make_quad_fixture(40, 40, r);
        const std::unique_ptr<int32_t[][4], void (*)(void*)> adjacency(quad_adjacency(f.mesh.get()), lib_free);
        ASSERT_TRUE(adjacency);
        const auto walk = [&](std::vector<int32_t> set, int32_t* rows, int32_t* cols, bool* failed)
        {
            std::sort(set.begin(), set.end());
            int32_t closure = -1;
            int32_t* grid = quad_set_grid(f.mesh.get(), adjacency.get(), set.data(), int32_t(set.size()), rows,
                                          cols, &closure, failed);
            std::vector<int32_t> out;
            if (grid)
                out.assign(grid, grid + *rows * *cols);
            lib_free(grid);
            EXPECT_TRUE(!grid || closure == 0);
            return out;
        };
        for (const auto& b : blocks)
        {
            std::vector<int32_t> set;
            for (int y = b.y0; y < b.y0 + b.h; ++y)
                for (int x = b.x0; x < b.x0 + b.w; ++x)
                    set.push_back(f.quad(x, y));
            const int32_t corner = std::min({f.quad(b.x0, b.y0), f.quad(b.x0 + b.w - 1, b.y0),
                                             f.quad(b.x0, b.y0 + b.h - 1), f.quad(b.x0 + b.w - 1, b.y0 + b.h - 1)});
            int32_t rows = 0, cols = 0;
            bool failed = true;
            const std::vector<int32_t> grid = walk(set, &rows, &cols, &failed);
            EXPECT_FALSE(failed);
            ASSERT_EQ(grid.size(), set.size()) << "r " << r << " block at " << b.x0 << ", " << b.y0;
            EXPECT_EQ(grid[0], corner);
            EXPECT_TRUE(std::is_permutation(grid.begin(), grid.end(), set.begin()));
            const auto next_to = [&](int32_t p, int32_t q)
            {
                const lattice_cell a = f.cell_of[size_t(p)], c = f.cell_of[size_t(q)];
                return std::abs(a.x - c.x) + std::abs(a.y - c.y) == 1;
            };
            for (int32_t i = 0; i < rows; ++i)
                for (int32_t j = 0; j < cols; ++j)
                {
                    const int32_t q = grid[size_t(i * cols + j)];
                    EXPECT_TRUE(j + 1 == cols || next_to(q, grid[size_t(i * cols + j + 1)]));
                    EXPECT_TRUE(i + 1 == rows || next_to(q, grid[size_t((i + 1) * cols + j)]));
                }
        }
        const std::vector<int32_t> l_shape = {f.quad(3, 3), f.quad(4, 3), f.quad(3, 4)};
        const std::vector<int32_t> twice = {f.quad(3, 3), f.quad(4, 3), f.quad(4, 3), f.quad(5, 3)};
        for (const std::vector<int32_t>& set : {l_shape, twice})
        {
            int32_t rows = -1, cols = -1;
            bool failed = true;
            EXPECT_TRUE(walk(set, &rows, &cols, &failed).empty());
            EXPECT_FALSE(failed);
        }
    }
}

// The table says it is side-exact only where it is: blocks, bands and a
// helix are; an edge on three quads (its third quad's side unlinked) and a
// side that is another quad's diagonal are not.
TEST(QuadAdjacency, IsSideExactOnlyWhereEverySharedSideIsLinked)
{
    const auto verdict = [](const tri_mesh* m, bool* holds)
    {
        bool exact = true;
        const std::unique_ptr<int32_t[][4], void (*)(void*)> table(quad_adjacency(m, &exact), lib_free);
        EXPECT_TRUE(table);
        *holds = table && side_exact_by_search(m, table.get());
        return exact;
    };
    for (const band kind : {band::block, band::cylinder, band::helix})
        for (int r = 0; r < 4; ++r)
        {
            const quad_fixture f = make_quad_fixture(7, 5, r, kind);
            bool holds = false;
            EXPECT_TRUE(verdict(f.mesh.get(), &holds)) << "band " << int(kind) << " r " << r;
            EXPECT_TRUE(holds);
        }
    const std::vector<std::array<double, 3>> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, -1, 0},
                                                       {0, -1, 0}, {1, 0, 1}, {0, 0, 1}};
    // The diagonal's edge also kept in the table (option 0), joining the
    // side to the other quad.
    const struct
    {
        const char* name;
        std::vector<std::vector<int32_t>> quads;
        int32_t edge_option;
    } refused[] = {
        {"an edge on three quads", {{0, 1, 2, 3}, {1, 0, 5, 4}, {0, 1, 6, 7}}, 1},
        {"a side on a diagonal", {{0, 1, 2, 3}, {0, 5, 1, 6}}, 1},
        {"a side on a diagonal in the table", {{0, 1, 2, 3}, {0, 5, 1, 6}}, 0},
    };
    for (const auto& c : refused)
    {
        mesh_ptr m = make_creased_mesh(points, c.quads);
        ASSERT_TRUE(m) << c.name;
        ASSERT_NE(tri_mesh_build_edges(m.get(), c.edge_option), TOPO_FAILED) << c.name;
        ASSERT_EQ(tri_mesh_tri_to_quad(m.get()), 0) << c.name;
        bool holds = true;
        const bool exact = verdict(m.get(), &holds);
        EXPECT_FALSE(exact) << c.name;
        EXPECT_TRUE(!exact || holds) << c.name;
    }
}
