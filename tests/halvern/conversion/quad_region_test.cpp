/*
 * Builds small quad meshes from fixtures and checks what the region and corner functions read off
 * them: the grid of a region, its corner vertices, its boundary loop, the extraction of a few
 * quads into a mesh of their own, limit points and line flags. Most region tests follow one path:
 * quad_grid_of_region fills kind, rows and cols and returns a row-major grid, and those results
 * are handed on to get_corner_vi and bigpatch_boundary_vertices. The expected values come from the
 * mesh itself or from counts worked out by hand. Lists come back as raw shvec pointers, which
 * list_ptr owns so that a failed ASSERT, which returns early, still frees them.
 */
#include "conversion/bigpatch_corners.h"
#include "conversion/quad_region.h"

#include "support/creased_mesh.h"
#include "support/quad_fixtures.h"

#include "conversion/quad_topology.h"
#include "mesh/mesh_edges.h"
#include "runtime/hvec.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

// The lists carry their length with them, which shvec_size reads from the bare pointer, so they
// must go back through shvec_free and not through delete.
struct list_deleter
{
    void operator()(int32_t* v) const { shvec_free(v); }
};
using list_ptr = std::unique_ptr<int32_t, list_deleter>;

// Finds the corners of an open grid without using any grid: a corner has two sides, a rim vertex
// three and an inner vertex four. A neighbour counts only if the edge table holds the pair, so a
// quad's diagonal that was left out of the table does not raise the count.
std::set<int32_t> two_neighbour_vertices(const tri_mesh* m)
{
    std::set<int32_t> out;
    for (int32_t v = 0; v < m->numv; ++v)
    {
        int n = 0;
        for (uint64_t i = 0; i < shvec_size(m->vert_verts[v]); ++i)
            n += tri_mesh_find_edge(m, v, m->vert_verts[v][i]) >= 0;
        if (n == 2)
            out.insert(v);
    }
    return out;
}

// Every row runs across shared sides and every row lies against the next.
void expect_rows_and_columns_join(const tri_mesh* m, const int32_t* grid, int32_t rows, int32_t cols)
{
    // Cell (r, c) is at r * cols + c. The last column is not compared with the first, so a ring's
    // closing side is not checked here.
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c)
        {
            const int32_t q = grid[r * cols + c];
            if (c + 1 < cols)
                EXPECT_GE(quad_shared_side(m->quads[q], m->quads[grid[r * cols + c + 1]]), 0) << r << "," << c;
            if (r + 1 < rows)
                EXPECT_GE(quad_shared_side(m->quads[q], m->quads[grid[(r + 1) * cols + c]]), 0) << r << "," << c;
        }
}

} // namespace

TEST(QuadRegion, OpenRegionStartsAtItsLowestCorner)
{
    // The turn r changes the numbering of the same 4 x 3 block, so the result may come out as 3 x
    // 4 or 4 x 3 and only the product is fixed.
    for (int r = 0; r < 4; ++r)
    {
        SCOPED_TRACE(r);
        const quad_fixture f = make_quad_fixture(4, 3, r);
        int32_t kind = -1, rows = 0, cols = 0;
        list_ptr grid(quad_grid_of_region(f.mesh.get(), &kind, &rows, &cols));
        ASSERT_TRUE(grid);
        EXPECT_EQ(kind, REGION_OPEN);
        EXPECT_EQ(rows * cols, 12);
        EXPECT_TRUE((rows == 3 && cols == 4) || (rows == 4 && cols == 3));
        // With rows * cols already 12, a set of 12 shows that no quad is repeated.
        EXPECT_EQ(std::set<int32_t>(grid.get(), grid.get() + 12).size(), 12u);
        expect_rows_and_columns_join(f.mesh.get(), grid.get(), rows, cols);
        int32_t corners[4];
        ASSERT_EQ(get_corner_vi(f.mesh.get(), grid.get(), rows, cols, corners), 0);
        const auto expected = two_neighbour_vertices(f.mesh.get());
        EXPECT_EQ(std::set<int32_t>(corners, corners + 4), expected);
        // The set is ordered, so its first element is the corner vertex of least index, where the
        // grid must start whatever the turn.
        EXPECT_EQ(corners[0], *expected.begin());

        // The boundary loop: 2 (rows + cols) distinct vertices, each joined to the next by a boundary edge.
        list_ptr loop(bigpatch_boundary_vertices(f.mesh.get(), grid.get(), rows, cols, kind));
        ASSERT_TRUE(loop);
        ASSERT_EQ(shvec_size(loop.get()), 14u);
        EXPECT_EQ(loop.get()[0], corners[0]);
        EXPECT_EQ(std::set<int32_t>(loop.get(), loop.get() + 14).size(), 14u);
        for (int i = 0; i < 14; ++i)
        {
            // The modulo joins vertex 13 back to vertex 0, so the closing edge is checked as well.
            const int32_t e = tri_mesh_find_edge(f.mesh.get(), loop.get()[i], loop.get()[(i + 1) % 14]);
            ASSERT_GE(e, 0) << i;
            // A negative second face means that only one triangle lies on the edge, which makes it
            // a boundary edge.
            EXPECT_LT(f.mesh->edge_faces[e][1], 0) << i;
        }
    }
}

TEST(QuadRegion, RingAndSingleLines)
{
    // Eight quads round and two high: the columns run round the ring, and its two open rims have 8
    // vertices each, which gives the 16 distinct vertices expected below.
    const quad_fixture ring = make_quad_fixture(8, 2, 0, band::cylinder);
    int32_t kind = -1, rows = 0, cols = 0;
    list_ptr grid(quad_grid_of_region(ring.mesh.get(), &kind, &rows, &cols));
    ASSERT_TRUE(grid);
    EXPECT_EQ(kind, REGION_RING);
    EXPECT_EQ(cols, 8);
    EXPECT_EQ(rows, 2);
    expect_rows_and_columns_join(ring.mesh.get(), grid.get(), rows, cols);
    list_ptr rings(bigpatch_boundary_vertices(ring.mesh.get(), grid.get(), rows, cols, kind));
    ASSERT_TRUE(rings);
    EXPECT_EQ(std::set<int32_t>(rings.get(), rings.get() + shvec_size(rings.get())).size(), 16u);
    // The kind passed in decides the outcome: the same grid that gave two rims as a ring gives
    // null as REGION_CLOSED.
    EXPECT_FALSE(bigpatch_boundary_vertices(ring.mesh.get(), grid.get(), rows, cols, REGION_CLOSED));

    // A strip of three quads is tried lying both ways. Its loop has 2 * (3 + 1) = 8 vertices, so
    // every vertex of the strip is on the boundary.
    for (auto [w, h] : {std::pair{1, 3}, std::pair{3, 1}})
    {
        const quad_fixture line = make_quad_fixture(w, h, 0);
        list_ptr g(quad_grid_of_region(line.mesh.get(), &kind, &rows, &cols));
        ASSERT_TRUE(g);
        EXPECT_EQ(rows * cols, 3);
        expect_rows_and_columns_join(line.mesh.get(), g.get(), rows, cols);
        int32_t corners[4];
        ASSERT_EQ(get_corner_vi(line.mesh.get(), g.get(), rows, cols, corners), 0);
        EXPECT_EQ(std::set<int32_t>(corners, corners + 4), two_neighbour_vertices(line.mesh.get()));
        list_ptr loop(bigpatch_boundary_vertices(line.mesh.get(), g.get(), rows, cols, kind));
        ASSERT_TRUE(loop);
        EXPECT_EQ(std::set<int32_t>(loop.get(), loop.get() + shvec_size(loop.get())).size(), 8u);
    }
}

// The cover asks the loop of its own grids, whose rows it knows join, from
// their sides alone: the same loop as the checked walk over every quad.
TEST(QuadRegion, SoundGridLoopIsTheCheckedLoop)
{
    const struct
    {
        int w, h, r;
    } cases[] = {{4, 3, 0}, {4, 3, 1}, {4, 3, 2}, {4, 3, 3}, {6, 5, 1}, {2, 7, 2}, {1, 3, 0}, {3, 1, 0}, {1, 1, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " turned " << c.r);
        const quad_fixture f = make_quad_fixture(c.w, c.h, c.r);
        int32_t kind = -1, rows = 0, cols = 0;
        list_ptr grid(quad_grid_of_region(f.mesh.get(), &kind, &rows, &cols));
        ASSERT_TRUE(grid);
        list_ptr checked(bigpatch_boundary_vertices(f.mesh.get(), grid.get(), rows, cols, REGION_OPEN));
        list_ptr sides(bigpatch_boundary_of_sound_grid(f.mesh.get(), grid.get(), rows, cols));
        ASSERT_TRUE(checked);
        ASSERT_TRUE(sides);
        // Compared as sequences and not as sets, so both loops must start at the same vertex and
        // run the same way round.
        EXPECT_EQ(std::vector<int32_t>(sides.get(), sides.get() + shvec_size(sides.get())),
                  std::vector<int32_t>(checked.get(), checked.get() + shvec_size(checked.get())));
    }
}

TEST(QuadRegion, SingleQuadAndRaggedRegions)
{
    const quad_fixture one = make_quad_fixture(1, 1, 0);
    const int32_t grid[1] = {0};
    list_ptr loop(bigpatch_boundary_vertices(one.mesh.get(), grid, 1, 1, REGION_OPEN));
    ASSERT_TRUE(loop);
    ASSERT_EQ(shvec_size(loop.get()), 4u);
    // For a single quad the loop is the quad's own corner list, in the same order and from the
    // same first corner.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(loop.get()[k], one.mesh->quads[0][k]);

    // An L-shaped region has rows of different lengths: refused.
    const quad_fixture ell = make_quad_fixture(3, 3, 0, band::block, {{2, 2}, {1, 2}});
    // Taking cells (2, 2) and (1, 2) out of the 3 x 3 block leaves lines of 3, 3 and 1 quads. A
    // refusal returns null and also overwrites rows with -1.
    int32_t kind = -1, rows = 0, cols = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(quad_grid_of_region(ell.mesh.get(), &kind, &rows, &cols));
    // The text is dropped, but the capture has to end here because gtest allows only one stderr
    // capture at a time.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(rows, -1);

    testing::internal::CaptureStderr();
    int32_t corners[4];
    EXPECT_EQ(get_corner_vi(one.mesh.get(), grid, 0, 1, corners), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("nrow=0, ncol=1"), std::string::npos);
}

TEST(QuadRegion, ExtractedRegionMapsBackToTheFullMesh)
{
    const quad_fixture f = make_quad_fixture(5, 4, 1);
    // Six quads in a 2 x 3 block have 3 * 4 = 12 vertices, the count expected of the extracted
    // mesh.
    const std::vector<int32_t> quads = f.grid(f.corner_cell(false, false), 2, 3);
    int32_t* used = nullptr;
    mesh_ptr region(convert_quads_to_tmesh(f.mesh.get(), quads.data(), int32_t(quads.size()), &used));
    // Takes ownership before the first ASSERT can return; the raw pointer stays in use below for
    // reading only.
    list_ptr used_owner(used);
    ASSERT_TRUE(region);
    ASSERT_EQ(shvec_size(used), uint64_t(region->numv));
    EXPECT_EQ(region->numv, 12);
    EXPECT_TRUE(std::is_sorted(used, used + region->numv));
    ASSERT_EQ(hvec_size(region->quads), 6u);
    // The extracted mesh gets its edges, then its quad links, then its vertex faces before its
    // grid is asked for.
    ASSERT_GE(tri_mesh_build_edges(region.get(), 1), 0);
    ASSERT_EQ(tri_mesh_tri_to_quad(region.get()), 0);
    ASSERT_EQ(tri_mesh_build_vertex_faces(region.get()), 0);
    int32_t kind = -1, rows = 0, cols = 0;
    list_ptr grid(quad_grid_of_region(region.get(), &kind, &rows, &cols));
    ASSERT_TRUE(grid);
    // Rewrites the grid in place from the region's quad numbers to the full mesh's. Entry i of
    // used is the full mesh's vertex for region vertex i. Only the set of quads is compared
    // afterwards, as the grid may start at another corner than the list did.
    remap_quad_grid(grid.get(), rows * cols, region.get(), f.mesh.get(), used);
    EXPECT_EQ(std::set<int32_t>(grid.get(), grid.get() + 6), std::set<int32_t>(quads.begin(), quads.end()));

    const std::vector<int32_t> twice = {quads[0], quads[1], quads[0]};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(convert_quads_to_tmesh(f.mesh.get(), twice.data(), 3, nullptr));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("error in quad array 1"), std::string::npos);
}

TEST(QuadRegion, QuadOfDirectedEdge)
{
    const quad_fixture f = make_quad_fixture(3, 3, 0);
    const int32_t a = f.vertex(1, 1), b = f.vertex(2, 1);
    // The two quads on an inner edge run it in opposite directions, so each order of the ends
    // finds a quad that has the side in just that order.
    for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}})
    {
        int32_t k = -1;
        const int32_t* q = find_quad_of_directed_edge(f.mesh.get(), from, to, &k);
        ASSERT_TRUE(q);
        EXPECT_EQ(q[k], from);
        EXPECT_EQ(q[(k + 1) % 4], to);
    }
    int32_t k = -1;
    // An edge on the mesh's boundary gets null, even in the direction its one quad runs it.
    EXPECT_FALSE(find_quad_of_directed_edge(f.mesh.get(), f.vertex(0, 0), f.vertex(1, 0), &k));
}

TEST(QuadRegion, LimitPointWeights)
{
    // Valence 4 on a flat grid: the vertex itself.
    const quad_fixture f = make_quad_fixture(2, 2, 0);
    const int32_t c = f.vertex(1, 1);
    list_ptr fan(quads_at_vertex(f.mesh.get(), c));
    double p[3];
    ASSERT_EQ(vertex_limit_point(p, f.mesh.get(), c, 4, fan.get()), 0);
    for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(p[j], f.mesh->verts[c][j], 1e-15);
    // The fan holds four quads, so a stated valence of 3 does not fit it and is refused.
    EXPECT_EQ(vertex_limit_point(p, f.mesh.get(), c, 3, fan.get()), -1);

    // Valence 3 at a cube corner: 11/32 v, 5/96 per diagonal, 1/6 per edge neighbour.
    std::vector<std::array<double, 3>> verts;
    std::vector<std::array<int32_t, 3>> faces;
    add_cube(verts, faces, 0);
    // Moving the corner by a different amount in each coordinate breaks the cube's symmetry, so
    // the three coordinates test the weights separately.
    verts[0] = {-0.2, 0.1, -0.3};
    const std::vector<std::vector<int32_t>> quads = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                     {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    mesh_ptr cube = make_creased_mesh(verts, quads);
    ASSERT_TRUE(cube);
    list_ptr corner_fan(quads_at_vertex(cube.get(), 0));
    ASSERT_EQ(shvec_size(corner_fan.get()), 3u);
    ASSERT_EQ(vertex_limit_point(p, cube.get(), 0, 3, corner_fan.get()), 0);
    const auto at = [&](int v, int j) { return cube->verts[v][j]; };
    for (int j = 0; j < 3; ++j)
    {
        // Quads {0, 2, 3, 1}, {0, 1, 5, 4} and {0, 4, 6, 2} meet at vertex 0, so 3, 5 and 6 lie
        // diagonally across and 1, 2 and 4 along edges. The weights add up to 1: 11/32 + 3 * 5/96
        // + 3 * 1/6 = 11/32 + 5/32 + 16/32.
        const double expected = 11.0 / 32 * at(0, j) + 5.0 / 96 * (at(3, j) + at(5, j) + at(6, j)) +
                                1.0 / 6 * (at(1, j) + at(2, j) + at(4, j));
        EXPECT_NEAR(p[j], expected, 1e-15);
    }
}

TEST(BigpatchCorners, IrregularCornersAndTheirFlag)
{
    const quad_fixture f = make_quad_fixture(1, 1, 0);
    const int32_t grid[1] = {0};
    const int32_t* q = f.mesh->quads[0];
    struct
    {
        std::vector<int> positions;
        int32_t flag;
    } cases[] = {{{0, 2}, 1}, {{0, 1}, 0}, {{1, 3}, 1}, {{0, 1, 3}, 1}, {{}, 0}};
    for (const auto& c : cases)
    {
        // Every vertex starts regular at 4, and the chosen corners are set to 3. The function
        // reports positions round the grid, 0 to 3, and not vertex indices.
        std::vector<int32_t> regularity(size_t(f.mesh->numv), 4);
        for (int k : c.positions)
            regularity[size_t(q[k])] = 3;
        int32_t flag = -1, corners[4] = {-1, -1, -1, -1};
        EXPECT_EQ(bigpatch_irregular_corners(f.mesh.get(), grid, 1, 1, regularity.data(), &flag, corners),
                  int32_t(c.positions.size()));
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(std::vector<int32_t>(corners, corners + c.positions.size()),
                  std::vector<int32_t>(c.positions.begin(), c.positions.end()));
    }
    int32_t flag = -1;
    std::vector<int32_t> regularity(size_t(f.mesh->numv), 3);
    // An empty grid has no corners to report although every vertex is irregular here, and the flag
    // is still written, from -1 to 0.
    EXPECT_EQ(bigpatch_irregular_corners(f.mesh.get(), nullptr, 0, 0, regularity.data(), &flag, nullptr), 0);
    EXPECT_EQ(flag, 0);
}

TEST(BigpatchCorners, FaceListVertices)
{
    const quad_fixture f = make_quad_fixture(2, 1, 0);
    // The two triangles share the quad's diagonal, so their six corners reduce to four vertices,
    // which come back in ascending order.
    list_ptr faces(face_list({f.mesh->quad_tris[0][0], f.mesh->quad_tris[0][1]}));
    list_ptr verts(face_list_vertices(f.mesh.get(), faces.get()));
    ASSERT_TRUE(verts);
    std::vector<int32_t> expected(f.mesh->quads[0], f.mesh->quads[0] + 4);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(std::vector<int32_t>(verts.get(), verts.get() + shvec_size(verts.get())), expected);
    // A null face list gives an empty list and not null.
    list_ptr none(face_list_vertices(f.mesh.get(), nullptr));
    ASSERT_TRUE(none);
    EXPECT_EQ(shvec_size(none.get()), 0u);
}

TEST(BigpatchCorners, IsolatedCellsOfAMask)
{
    const std::vector<uint8_t> block = {1, 1, 0, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(grid_mask_has_isolated_cell(block.data(), 3, 3), 0);
    // Cell (2, 2) meets the block only at the corner of cell (1, 1), which does not count as
    // touching.
    const std::vector<uint8_t> corner_touch = {1, 1, 0, 1, 1, 0, 0, 0, 1};
    EXPECT_EQ(grid_mask_has_isolated_cell(corner_touch.data(), 3, 3), 1);
    // The three set cells touch end to end and still the answer is 1, so a neighbour along the row
    // alone is not enough. In the block above, every set cell has one along its row and one along
    // its column.
    const std::vector<uint8_t> line = {0, 1, 1, 1};
    EXPECT_EQ(grid_mask_has_isolated_cell(line.data(), 1, 4), 1);
    EXPECT_EQ(grid_mask_has_isolated_cell(nullptr, 0, 0), 0);
    // Neighbours count only when exactly 1.
    const std::vector<uint8_t> twos = {1, 2, 2, 2};
    EXPECT_EQ(grid_mask_has_isolated_cell(twos.data(), 2, 2), 1);
}

TEST(BigpatchCorners, PeelAndFlagSharedLines)
{
    std::vector<int32_t> grid(12);
    for (int i = 0; i < 12; ++i)
        grid[size_t(i)] = i; // 3 x 4, quad r * 4 + c
    {
        uint8_t rows[3] = {}, cols[4] = {};
        const int32_t first_row[] = {0, 1, 2, 3};
        // Returns 0 when a line was peeled and 1 when none was. Row 0 gets the flag 1 and is then
        // out of play, so the same set finds nothing on the second call.
        EXPECT_EQ(peel_full_lines(grid.data(), 3, 4, rows, cols, first_row, 4), 0);
        EXPECT_EQ(std::vector<uint8_t>(rows, rows + 3), (std::vector<uint8_t>{1, 0, 0}));
        EXPECT_EQ(peel_full_lines(grid.data(), 3, 4, rows, cols, first_row, 4), 1);
    }
    {
        // Row 0 is half in the set: the columns are tried, and column 0 is whole.
        uint8_t rows[3] = {}, cols[4] = {};
        const int32_t first_col[] = {0, 4, 8};
        EXPECT_EQ(peel_full_lines(grid.data(), 3, 4, rows, cols, first_col, 3), 0);
        EXPECT_EQ(std::vector<uint8_t>(cols, cols + 4), (std::vector<uint8_t>{1, 0, 0, 0}));
        EXPECT_EQ(std::vector<uint8_t>(rows, rows + 3), (std::vector<uint8_t>{0, 0, 0}));
        // Quads 0 and 1 are two of row 0's four and one of three in columns 0 and 1, so no line is
        // whole.
        const int32_t half[] = {0, 1};
        uint8_t rows2[3] = {}, cols2[4] = {};
        EXPECT_EQ(peel_full_lines(grid.data(), 3, 4, rows2, cols2, half, 2), 1);
        EXPECT_EQ(peel_full_lines(grid.data(), 3, 4, rows2, cols2, nullptr, 0), 1);
    }
    {
        // 4 x 2: more rows than columns in play, so the touched row is flagged.
        uint8_t rows[4] = {}, cols[2] = {};
        // Read as 4 x 2, quad 5 is at row 2, column 1, since 2 * 2 + 1 = 5. A touched line is
        // marked 2, which keeps it apart from a peeled line's 1.
        const int32_t one[] = {5};
        flag_touched_lines(grid.data(), 4, 2, rows, cols, one, 1);
        EXPECT_EQ(std::vector<uint8_t>(rows, rows + 4), (std::vector<uint8_t>{0, 0, 2, 0}));
        EXPECT_EQ(std::vector<uint8_t>(cols, cols + 2), (std::vector<uint8_t>{0, 0}));
    }
}
