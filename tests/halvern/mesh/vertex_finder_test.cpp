// The nearest vertex found by position or by the tree.
#include "mesh/vertex_finder.h"
#include "runtime/alloc.h"
#include "runtime/bbox_tree.h"
#include "runtime/hvec.h"
#include "support/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
int32_t tree_nearest(const tri_mesh* m, const double* p)
{
    auto points = static_cast<double(*)[3]>(mem_dup(m->verts, m->numv, sizeof(double[3])));
    bbox_tree* tree = bbox_tree_create(points, m->numv);
    int32_t* hit = bbox_tree_k_nearest(1, tree, p[0], p[1], p[2]);
    const int32_t v = shvec_size(hit) == 1 ? hit[0] : -1;
    shvec_free(hit);
    bbox_tree_destroy(tree);
    return v;
}

// On vertices, on positions two vertices share and off every vertex the
// finder answers as the tree does; at() leaves out points on no vertex.
TEST(VertexFinder, AnswersAsTheTree)
{
    const std::vector<std::array<double, 3>> verts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}};
    mesh_ptr m = make_mesh(verts, {{0, 1, 2}, {0, 2, 3}, {4, 2, 1}});
    nearest_vertex_finder find(m.get());
    const double queries[][3] = {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0.9, 0.1, 0}, {0, 1, 1e-9}};
    for (const auto& q : queries)
        EXPECT_EQ(find(q), tree_nearest(m.get(), q)) << q[0] << " " << q[1] << " " << q[2];
    EXPECT_EQ(find.at(queries[3]), -1);
    EXPECT_EQ(find.at(queries[1]), 2);
    const int32_t shared = find.at(queries[2]);
    EXPECT_TRUE(shared == 1 || shared == 4);
    EXPECT_FALSE(find.out_of_memory());
}
} // namespace
