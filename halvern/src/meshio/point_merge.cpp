/*
 * Merges nearby points with a union-find forest. Radius queries on a tree built over a copy supply
 * the pairs to join, then each cluster's coordinates are summed at its root and the means written
 * back. The caller's array is first written in the last loop, after all the failure exits.
 */
#include "meshio/point_merge.h"

#include "runtime/alloc.h"
#include "runtime/bbox_tree.h"
#include "runtime/bbox_tree_radius.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <cstring>

namespace
{
// A root is its own parent. Each step points a node at its grandparent, which shortens later
// walks.
int32_t root_of(lib_array<int32_t>& parent, int32_t i)
{
    while (parent[size_t(i)] != i)
        i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
    return i;
}
} // namespace

int32_t points_merge_close(double (*points)[3], int32_t n, double tol)
{
    if (!points || n < 1)
        return 0;
    auto copy = static_cast<double(*)[3]>(mem_dup(points, n, sizeof(double[3])));
    bbox_tree* tree = copy ? bbox_tree_create(copy, n) : nullptr;
    lib_array<int32_t> parent;
    lib_array<double> sums;
    lib_array<int32_t> counts;
    if (!tree || !parent.resize(size_t(n)) || !sums.resize(3 * size_t(n), 0.0) ||
        !counts.resize(size_t(n), 0))
    {
        bbox_tree_destroy(tree);
        return -1;
    }
    for (int32_t i = 0; i < n; ++i)
        parent[size_t(i)] = i;
    // Single linkage: every pair within tol joins its two clusters, the
    // lower-numbered root surviving.
    for (int32_t i = 0; i < n; ++i)
    {
        // The radius is passed squared.
        int32_t* near = bbox_tree_query_radius(tree, points[i][0], points[i][1], points[i][2], tol * tol);
        if (!near)
        {
            bbox_tree_destroy(tree);
            return -1;
        }
        for (uint64_t k = 0; k < shvec_size(near); ++k)
        {
            const int32_t a = root_of(parent, i);
            const int32_t b = root_of(parent, near[k]);
            // Hanging the higher root under the lower makes every root its cluster's lowest
            // member.
            if (a != b)
                parent[size_t(a < b ? b : a)] = a < b ? a : b;
        }
        shvec_free(near);
    }
    bbox_tree_destroy(tree);
    for (int32_t i = 0; i < n; ++i)
    {
        const size_t r = size_t(root_of(parent, i));
        for (int c = 0; c < 3; ++c)
            sums[3 * r + size_t(c)] += points[i][c];
        ++counts[r];
    }
    int32_t kept = 0;
    // Roots come in rising order and kept is at most i. The sums are already complete, so
    // overwriting earlier points loses nothing.
    for (int32_t i = 0; i < n; ++i)
        if (parent[size_t(i)] == i)
        {
            for (int c = 0; c < 3; ++c)
                points[kept][c] = sums[3 * size_t(i) + size_t(c)] / counts[size_t(i)];
            ++kept;
        }
    return kept;
}
