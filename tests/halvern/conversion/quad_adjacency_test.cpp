#include "conversion/quad_set_grid.h"
#include "mesh/mesh_edges.h"
#include "runtime/alloc.h"
#include "support/creased_mesh.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// The quad across each side by its definition: of the first two faces of
// the side's edge, the quad of the one that is not this quad (the later
// one where both are other quads), or -1.
std::vector<int32_t> across_by_lookup(const tri_mesh* m)
{
    const int32_t nquad = int32_t(hvec_size(m->quads));
    std::vector<int32_t> quad_of(size_t(m->numf), -1), out;
    for (int32_t q = 0; q < nquad; ++q)
        for (int k = 0; k < 2; ++k)
            quad_of[size_t(m->quad_tris[q][k])] = q;
    for (int32_t q = 0; q < nquad; ++q)
        for (int s = 0; s < 4; ++s)
        {
            const int32_t e = tri_mesh_find_edge(m, m->quads[q][s], m->quads[q][(s + 1) & 3]);
            int32_t other = -1;
            for (int k = 0; e >= 0 && k < 2; ++k)
            {
                const int32_t f = m->edge_faces[e][k];
                if (f >= 0 && quad_of[size_t(f)] >= 0 && quad_of[size_t(f)] != q)
                    other = quad_of[size_t(f)];
            }
            out.push_back(other);
        }
    return out;
}
} // namespace

// The table is read off the edges' face pairs; sides no pair reaches so
// (a third quad on an edge, a loose triangle's neighbour, a quad folded
// onto itself) must still get the quad their edge names.
TEST(QuadAdjacency, EachSideTakesTheQuadItsEdgeNames)
{
    std::vector<std::array<double, 3>> verts;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            verts.push_back({double(i), double(j), 0});
    verts.push_back({1, 0, 1}); // 16, 17: a fin standing on the edge 1-2
    verts.push_back({2, 0, 1});
    const struct
    {
        const char* name;
        std::vector<std::vector<int32_t>> polys;
    } cases[] = {
        {"3 x 3 grid", {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {4, 5, 9, 8}, {5, 6, 10, 9},
                        {6, 7, 11, 10}, {8, 9, 13, 12}, {9, 10, 14, 13}, {10, 11, 15, 14}}},
        {"fin: three quads on one edge", {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 1, 16, 17}, {2, 3, 7, 6}}},
        {"quads beside a loose triangle", {{0, 1, 5, 4}, {1, 2, 5}, {2, 3, 7, 6}, {4, 5, 9, 8}}},
        {"a quad with a corner twice", {{0, 1, 5, 1}, {1, 2, 6, 5}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto m = make_creased_mesh(verts, c.polys);
        ASSERT_TRUE(m);
        const std::unique_ptr<int32_t[][4], void (*)(void*)> table(quad_adjacency(m.get()), lib_free);
        ASSERT_TRUE(table);
        const int32_t nquad = int32_t(hvec_size(m->quads));
        EXPECT_EQ(std::vector<int32_t>(&table[0][0], &table[0][0] + 4 * nquad), across_by_lookup(m.get()));
    }
}
