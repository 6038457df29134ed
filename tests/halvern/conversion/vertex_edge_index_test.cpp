#include "conversion/vertex_edge_index.h"
#include "mesh/mesh_edges.h"
#include "support/creased_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// The index answers as the table itself does, whether it reads a sorted
// table by its rows or lists the edges of a table in another order: every
// pair of vertices (and vertices outside the mesh) of a grid with a loose
// triangle, on the table the edge build leaves and on reordered copies of it.
TEST(VertexEdgeIndex, FindsEveryEdgeOfSortedAndReorderedTables)
{
    const int n = 3;
    auto verts = grid_vertices(n, [](double, double) { return 0.0; });
    auto polys = grid_quads(n);
    verts.push_back({5, 5, 0});
    verts.push_back({6, 5, 0});
    verts.push_back({5, 6, 0});
    const int32_t loose = int32_t(verts.size()) - 3;
    polys.push_back({loose, loose + 1, loose + 2});
    const auto m = make_creased_mesh(verts, polys);
    ASSERT_TRUE(m);
    ASSERT_GT(m->nume, 0);
    std::vector<std::array<int32_t, 2>> sorted;
    for (int32_t e = 0; e < m->nume; ++e)
        sorted.push_back({m->edges[e][0], m->edges[e][1]});
    ASSERT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    // Each edge's index in a table, -1 for a pair that is no edge.
    const auto index_in = [](const std::vector<std::array<int32_t, 2>>& table, int32_t a, int32_t b)
    {
        for (size_t e = 0; e < table.size(); ++e)
            if ((table[e][0] == a && table[e][1] == b) || (table[e][0] == b && table[e][1] == a))
                return int32_t(e);
        return -1;
    };
    std::vector<std::array<int32_t, 2>> reversed(sorted.rbegin(), sorted.rend()), swapped = sorted;
    for (auto& k : swapped)
        std::swap(k[0], k[1]);
    std::vector<std::array<int32_t, 2>> last_row_first = sorted;
    std::rotate(last_row_first.begin(), last_row_first.end() - 1, last_row_first.end());
    const struct
    {
        const char* name;
        const std::vector<std::array<int32_t, 2>>& table;
    } cases[] = {{"sorted", sorted}, {"reversed", reversed}, {"ends swapped", swapped}, {"last row first", last_row_first}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int32_t e = 0; e < m->nume; ++e)
            m->edges[e][0] = c.table[size_t(e)][0], m->edges[e][1] = c.table[size_t(e)][1];
        vertex_edge_index index;
        ASSERT_TRUE(index.build(m.get()));
        for (int32_t a = -1; a <= m->numv; ++a)
            for (int32_t b = -1; b <= m->numv; ++b)
                ASSERT_EQ(index.find(a, b), index_in(c.table, a, b)) << a << " " << b;
    }
}
