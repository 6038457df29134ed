/*
 * Checks a point tree against plain scans over the same points. tree_over hands the tree its own
 * copy of the points, nearest turns the returned array of indices into a vector, and each test
 * destroys the trees it built. Distances are squared and compared for exact equality, so distance2
 * has to round just as the tree's own sum does. Further tests let allocations fail, free a mesh
 * search with an unbuilt level, and look up mesh vertices without a tree.
 */
#include "runtime/alloc.h"
#include "runtime/bbox_tree.h"
#include "support/counting_allocator.h"
#include "runtime/hvec.h"
#include "mesh/nearest_vertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
using point = std::array<double, 3>;

// A tree over the points, built from a hook-allocated copy that it takes over.
bbox_tree* tree_over(const std::vector<point>& points)
{
    // The tree takes ownership of this block, so it must come from the hooked allocator and is not
    // freed here, even when the build fails.
    auto copy = static_cast<double(*)[3]>(lib_malloc(points.size() * sizeof(double[3])));
    for (size_t i = 0; i < points.size(); ++i)
        std::copy(points[i].begin(), points[i].end(), copy[i]);
    return bbox_tree_create(copy, int32_t(points.size()));
}

double distance2(const point& a, const point& b)
{
    const double dx = a[0] - b[0];
    const double dy = a[1] - b[1];
    const double dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

std::vector<int32_t> nearest(const bbox_tree* tree, int32_t k, const point& q)
{
    int32_t* found = bbox_tree_k_nearest(k, tree, q[0], q[1], q[2]);
    // The indices are copied out before the array is released; a null result has size 0 and gives
    // an empty vector.
    std::vector<int32_t> out(found, found + shvec_size(found));
    shvec_free(found);
    return out;
}

int depth(const bbox_tree* node)
{
    return node ? 1 + std::max(depth(node->left), depth(node->right)) : 0;
}

// Checks k-nearest answers against a full scan: the same squared distances,
// nearest first.
void expect_matches_brute_force(const std::vector<point>& points, const bbox_tree* tree, std::mt19937& rng)
{
    // The range is wider than that of the cloud, so queries can also fall outside the points.
    std::uniform_real_distribution<double> coord(-1.5, 1.5);
    for (int query = 0; query < 20; ++query)
    {
        const point q = {coord(rng), coord(rng), coord(rng)};
        std::vector<double> all;
        for (const auto& p : points)
            all.push_back(distance2(p, q));
        std::vector<double> sorted = all;
        std::sort(sorted.begin(), sorted.end());
        // The last k exceeds the number of points, where all points and no more must come back.
        for (int32_t k : {1, 5, 20, int32_t(points.size()) + 5})
        {
            const std::vector<int32_t> found = nearest(tree, k, q);
            const size_t expected = std::min(size_t(k), points.size());
            ASSERT_EQ(found.size(), expected) << "k=" << k;
            // Compares distances, not indices, because points at equal distance may come in either
            // order.
            for (size_t i = 0; i < expected; ++i)
                EXPECT_EQ(all[size_t(found[i])], sorted[i]) << "k=" << k << " rank " << i;
        }
    }
}

std::vector<point> random_cloud(size_t n, std::mt19937& rng)
{
    std::uniform_real_distribution<double> coord(-1, 1);
    std::vector<point> points(n);
    for (auto& p : points)
        p = {coord(rng), coord(rng), coord(rng) * 0.1};
    return points;
}

TEST(PointTree, KNearestAgreesWithAFullScan)
{
    std::mt19937 rng(1);
    for (size_t n : {1u, 13u, 14u, 100u, 3000u})
    {
        const std::vector<point> points = random_cloud(n, rng);
        bbox_tree* tree = tree_over(points);
        ASSERT_NE(tree, nullptr);
        expect_matches_brute_force(points, tree, rng);
        bbox_tree_destroy(tree);
    }
}

TEST(PointTree, CollinearPointsAreFoundNearestFirst)
{
    std::vector<point> points;
    for (int i = 0; i < 100; ++i)
        points.push_back({double(i), 0, 0});
    bbox_tree* tree = tree_over(points);
    // Along x the gaps are 0.2, 0.8 and 1.2, which fixes the order 10, 11, 9; the y offset of 5
    // adds the same 25 to each squared distance.
    EXPECT_EQ(nearest(tree, 3, {10.2, 5, 0}), (std::vector<int32_t>{10, 11, 9}));
    bbox_tree_destroy(tree);

    bbox_tree* single = tree_over({{4, 5, 6}});
    EXPECT_EQ(nearest(single, 1, {-100, 7, 1e9}), (std::vector<int32_t>{0}));
    bbox_tree_destroy(single);
}

TEST(PointTree, CoincidentPointsFormOneLeaf)
{
    const std::vector<point> points(20, point{1, 2, 3});
    bbox_tree* tree = tree_over(points);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->left, nullptr);
    EXPECT_EQ(tree->right, nullptr);
    std::vector<int32_t> found = nearest(tree, 3, {0, 0, 0});
    ASSERT_EQ(found.size(), 3u);
    // Which 3 of the 20 equal points come back is open; sorting lets adjacent_find show that none
    // is repeated.
    std::sort(found.begin(), found.end());
    EXPECT_TRUE(std::adjacent_find(found.begin(), found.end()) == found.end());
    EXPECT_TRUE(std::all_of(found.begin(), found.end(), [](int32_t i) { return i >= 0 && i < 20; }));
    bbox_tree_destroy(tree);
}

TEST(PointTree, SkewedPointsKeepTheTreeShallow)
{
    // Exponentially spaced points: splitting at the mean peels off only the
    // few largest points per level.
    std::vector<point> points;
    // The sum is about 100 times the largest value, so the mean of 40000 points is about 1/400 of
    // it. With ln 400 near 6 and steps of 0.01, only some 600 points lie above the mean.
    for (int i = 0; i < 40000; ++i)
        points.push_back({std::exp(i * 0.01), 0, 0});
    bbox_tree* tree = tree_over(points);
    ASSERT_NE(tree, nullptr);
    EXPECT_LE(depth(tree), 100);
    EXPECT_EQ(nearest(tree, 2, {std::exp(20000 * 0.01), 0, 0}), (std::vector<int32_t>{20000, 19999}));
    bbox_tree_destroy(tree);
}

TEST(PointTree, RadiusSearchAppendsWithinTheBufferOnly)
{
    std::mt19937 rng(9);
    const std::vector<point> points = random_cloud(500, rng);
    bbox_tree* tree = tree_over(points);
    const point q = {0.1, -0.2, 0};
    const double r2 = 0.3 * 0.3;
    size_t inside = 0;
    for (const auto& p : points)
        inside += distance2(p, q) <= r2;
    // The second search offers five places, so more than five hits are needed for its limit to
    // matter.
    ASSERT_GT(inside, 10u);

    std::vector<keyed_record> buffer(points.size());
    bbox_tree_query query{
        buffer.data(),     0, int64_t(buffer.size()), 0, r2, tree->data->points, tree->data->index,
        {q[0], q[1], q[2]}};
    bbox_tree_search(tree, &query);
    EXPECT_EQ(size_t(query.count), inside);
    // The payload is the point's index in the original order and the key its squared distance. The
    // hits need no particular order.
    for (int64_t i = 0; i < query.count; ++i)
        EXPECT_EQ(buffer[size_t(i)].key, distance2(points[size_t(buffer[size_t(i)].payload)], q));

    // A buffer with room for five records gets five and no more.
    std::vector<keyed_record> small(6, keyed_record{-1, -1});
    bbox_tree_query limited{small.data(),      0, 5, 0, r2, tree->data->points, tree->data->index,
                            {q[0], q[1], q[2]}};
    bbox_tree_search(tree, &limited);
    EXPECT_EQ(limited.count, 5);
    EXPECT_EQ(small[5].payload, -1);
    bbox_tree_destroy(tree);
}

TEST(PointTree, FailedBuildsReleaseEverything)
{
    std::mt19937 rng(4);
    const std::vector<point> points = random_cloud(400, rng);
    for (int allowed = 1; allowed < 12; ++allowed)
    {
        CountingAllocator hooks;
        auto copy = static_cast<double(*)[3]>(lib_malloc(points.size() * sizeof(double[3])));
        std::copy(&points[0][0], &points[0][0] + 3 * points.size(), &copy[0][0]);
        // Set after the copy is allocated, so the allowance covers only the build's own
        // allocations. Each round moves the failure one allocation later.
        hooks.fail_after(allowed);
        bbox_tree* tree = bbox_tree_create(copy, int32_t(points.size()));
        hooks.fail_after(-1);
        // A null tree is accepted here. The live count must reach 0 with or without a tree, so a
        // failed build has to release the points copy too.
        bbox_tree_destroy(tree);
        EXPECT_EQ(CountingAllocator::counts().live, 0) << allowed;
    }
    EXPECT_EQ(bbox_tree_create(nullptr, 5), nullptr);
    EXPECT_EQ(bbox_tree_k_nearest(0, nullptr, 0, 0, 0), nullptr);
    bbox_tree_destroy(nullptr);
}

TEST(PointTree, MeshSearchIsFreedWithEveryLevel)
{
    mesh_search_free(nullptr);
    std::mt19937 rng(2);
    CountingAllocator hooks;
    // Zeroed blocks leave the pointers of level 1 null, and freeing has to cope with them while
    // still releasing level 0.
    auto search = static_cast<mesh_search*>(lib_calloc(1, sizeof(mesh_search)));
    search->levels = 2;
    search->trees = static_cast<bbox_tree**>(lib_calloc(2, sizeof(bbox_tree*)));
    search->points = static_cast<double**>(lib_calloc(2, sizeof(double*)));
    search->params = static_cast<double**>(lib_calloc(2, sizeof(double*)));
    search->dims = static_cast<int32_t(*)[2]>(lib_calloc(2, sizeof(int32_t[2])));
    search->points[0] = static_cast<double*>(lib_malloc(9 * sizeof(double)));
    search->params[0] = static_cast<double*>(lib_malloc(6 * sizeof(double)));
    search->trees[0] = tree_over(random_cloud(50, rng)); // level 1 stays unbuilt
    mesh_search_free(search);
    EXPECT_EQ(CountingAllocator::counts().live, 0);
}

TEST(PointTree, NearestVertexScansInOrder)
{
    double verts[][3] = {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, -1, 0}};
    tri_mesh mesh{};
    mesh.numv = 4;
    // Borrowed from the stack, so this mesh is never freed.
    mesh.verts = verts;
    EXPECT_EQ(tri_mesh_nearest_vertex(&mesh, 1.9, 0.1, 0), 1);
    EXPECT_EQ(tri_mesh_nearest_vertex(&mesh, 1, 0, 0), 0); // four at equal distance: the first wins
    mesh.numv = 0;
    EXPECT_EQ(tri_mesh_nearest_vertex(&mesh, 1, 0, 0), -1);
    EXPECT_EQ(tri_mesh_nearest_vertex(nullptr, 1, 0, 0), -1);
}
} // namespace
