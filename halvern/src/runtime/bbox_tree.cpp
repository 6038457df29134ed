/*
 * Builds a kd-tree over 3-D points and searches it for the points nearest to a query or within a
 * radius. Building permutes only an index array: a node covers a range of positions, partition
 * splits that range, and build recurses on both parts and joins their boxes on the way up.
 * bbox_tree_create then copies the points into that order, so a search reads them by position and
 * needs the index array only to name the input point. A search carries its state in a
 * bbox_tree_query, whose bound lets whole subtrees be skipped.
 */
#include "runtime/bbox_tree.h"

#include "runtime/alloc.h"
#include "runtime/hvec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Leaves hold at most this many points.
constexpr int32_t leaf_points = 13;
// Below this relative extent a node's points count as one point.
constexpr double coincident_extent = 1e-13;
// Beneath this depth nodes split at the median instead of the mean, so that
// skewed point sets cannot make the tree (and the recursion) deep.
constexpr int mean_split_depth = 64;

double extent(const double* box, int axis)
{
    return box[2 * axis + 1] - box[2 * axis];
}

// True when the box is a point relative to the size of its coordinates.
bool box_is_degenerate(const double* box)
{
    double largest = 0;
    for (int axis = 0; axis < 3; ++axis)
    {
        // The floor of 1 makes the test absolute near the origin. At coordinates around 1000 an
        // extent of 1e-11 gives 1e-14 and counts as a point.
        const double scale = std::max({1.0, std::fabs(box[2 * axis]), std::fabs(box[2 * axis + 1])});
        largest = std::max(largest, extent(box, axis) / scale);
    }
    return largest < coincident_extent;
}

// Measures one axis and leaves the other four numbers of the box alone. The range must hold at
// least one point, since the first one seeds both bounds.
void axis_bounds(const double (*points)[3], const int32_t* index, int32_t first, int32_t last, int axis,
                 double* box)
{
    double lo = points[index[first]][axis];
    double hi = lo;
    for (int32_t i = first + 1; i <= last; ++i)
    {
        lo = std::min(lo, points[index[i]][axis]);
        hi = std::max(hi, points[index[i]][axis]);
    }
    box[2 * axis] = lo;
    box[2 * axis + 1] = hi;
}

void points_box(const double (*points)[3], const int32_t* index, int32_t first, int32_t last, double* box)
{
    for (int axis = 0; axis < 3; ++axis)
        axis_bounds(points, index, first, last, axis, box);
}

int widest_axis(const double* box)
{
    const double ex = extent(box, 0);
    const double ey = extent(box, 1);
    const double ez = extent(box, 2);
    // Ties go to the lower axis.
    if (ez > ey && ez > ex)
        return 2;
    return ey > ex ? 1 : 0;
}

// Splits positions first..last around the mean coordinate on the axis and
// returns the first position of the right part.  When the mean leaves a
// part empty (rounding) or the node lies deep, splits at the median.
int32_t partition(const double (*points)[3], int32_t* index, int32_t first, int32_t last, int axis, int depth)
{
    int32_t mid = first;
    if (depth < mean_split_depth)
    {
        double sum = 0;
        for (int32_t i = first; i <= last; ++i)
            sum += points[index[i]][axis];
        const double mean = sum / double(last - first + 1);
        int32_t back = last;
        while (mid <= back)
        {
            // A point swapped in from the back has not been tested yet, so mid stays put and the
            // next round looks at it.
            if (points[index[mid]][axis] <= mean)
                ++mid;
            else
                std::swap(index[mid], index[back--]);
        }
        if (mid > first && mid <= last)
            return mid;
    }
    // Both parts are non-empty for two or more points: positions 0 to 13 give mid 7, so 7 points
    // on each side. Points equal to the median may land on either side.
    mid = first + (last - first + 1) / 2;
    std::nth_element(index + first, index + mid, index + last + 1,
                     [&](int32_t a, int32_t b) { return points[a][axis] < points[b][axis]; });
    return mid;
}

int build(int32_t first, int32_t last, const bbox_tree* parent, const double (*points)[3], int32_t* index,
          int depth, bbox_tree** out)
{
    *out = nullptr;
    // The parent's box is tested, not this node's, so a parent whose points coincide gets neither
    // child and becomes a leaf however many points it holds.
    if (last < first || (parent && box_is_degenerate(parent->box)))
        return 0;
    // Zeroed memory matters: the null child pointers mark a leaf and let bbox_tree_free release a
    // half-built node.
    auto node = static_cast<bbox_tree*>(lib_calloc(1, sizeof(bbox_tree)));
    if (!node)
        return -1;
    node->first = first;
    node->last = last;
    if (last - first < leaf_points)
    {
        points_box(points, index, first, last, node->box);
        *out = node;
        return 0;
    }
    if (parent)
    {
        // The split changed the range along the parent's axis only, so just that axis is measured
        // again. On the other axes the box may be too large for now; it serves to choose the split
        // and is replaced by an exact one before the node is finished.
        std::memcpy(node->box, parent->box, sizeof node->box);
        axis_bounds(points, index, first, last, parent->axis, node->box);
    }
    else
        points_box(points, index, first, last, node->box);
    const int axis = widest_axis(node->box);
    if (!(extent(node->box, axis) > 0))
    {
        points_box(points, index, first, last, node->box);
        *out = node;
        return 0;
    }
    const int32_t mid = partition(points, index, first, last, axis, depth);
    node->axis = axis;
    if (build(first, mid - 1, node, points, index, depth + 1, &node->left) != 0 ||
        build(mid, last, node, points, index, depth + 1, &node->right) != 0)
    {
        bbox_tree_free(node);
        return -1;
    }
    if (node->left && node->right)
    {
        // The children's boxes are final here, so these limits are exact. With left_max 2 and
        // right_min 6 the split lies at 4, in the middle of the empty gap.
        node->left_max = node->left->box[2 * axis + 1];
        node->right_min = node->right->box[2 * axis];
        node->split = (node->left_max + node->right_min) / 2;
        for (int a = 0; a < 3; ++a)
        {
            node->box[2 * a] = std::min(node->left->box[2 * a], node->right->box[2 * a]);
            node->box[2 * a + 1] = std::max(node->left->box[2 * a + 1], node->right->box[2 * a + 1]);
        }
    }
    else if (node->left || node->right)
    {
        const bbox_tree* child = node->left ? node->left : node->right;
        std::memcpy(node->box, child->box, sizeof node->box);
        node->split = node->left_max = node->right_min = child->box[2 * axis + 1];
    }
    else
    {
        // The points coincide: the node stays a leaf.
        node->axis = 0;
        points_box(points, index, first, last, node->box);
    }
    *out = node;
    return 0;
}

// Squared distance from the query to the box, or any value above the bound
// once the sum exceeds it.
double box_distance2(const double* box, const double* p, double bound)
{
    double sum = 0;
    // An axis on which the query lies within the box adds nothing, so a query inside the box has
    // distance 0.
    for (int axis = 0; axis < 3 && sum <= bound; ++axis)
    {
        double d = 0;
        if (p[axis] < box[2 * axis])
            d = box[2 * axis] - p[axis];
        else if (p[axis] > box[2 * axis + 1])
            d = p[axis] - box[2 * axis + 1];
        sum += d * d;
    }
    return sum;
}

void search_leaf(const bbox_tree* leaf, bbox_tree_query* q)
{
    for (int32_t pos = leaf->first; pos <= leaf->last; ++pos)
    {
        const double* pt = q->points[pos];
        const double dx = pt[0] - q->p[0];
        const double dy = pt[1] - q->p[1];
        const double dz = pt[2] - q->p[2];
        const double d = dx * dx + dy * dy + dz * dz;
        if (d > q->bound)
            continue;
        const keyed_record hit{d, q->index[pos]};
        if (q->k == 0)
        {
            if (q->count < q->capacity)
                q->results[q->count++] = hit;
            continue;
        }
        // Max-heap of the k nearest: a full heap drops its farthest record.
        if (q->count == q->k)
        {
            // pop_heap moves the farthest record to the last slot, where the new one overwrites
            // it. With k 2 and squared distances 9 and 4 held, a new 1 replaces the 9 and the
            // bound falls to 4.
            std::pop_heap(q->results, q->results + q->count, keyed_record_less);
            q->results[q->count - 1] = hit;
        }
        else
            q->results[q->count++] = hit;
        std::push_heap(q->results, q->results + q->count, keyed_record_less);
        // Until k records are held the bound must stay as it was, or points still needed to fill
        // the heap would be rejected.
        if (q->count == q->k)
            q->bound = q->results[0].key;
    }
}
} // namespace

int bbox_tree_build_node(int32_t first, int32_t last, const bbox_tree* parent, const double (*points)[3],
                         int32_t* index, bbox_tree** node)
{
    // The depth restarts at 0 whatever the parent's depth. Points stay in their input order here
    // and the node gets no data, whereas a search reads the points of its query by tree position.
    return build(first, last, parent, points, index, 0, node);
}

bbox_tree* bbox_tree_create(double (*points)[3], int32_t n)
{
    if (!points || n < 1)
    {
        lib_free(points);
        return nullptr;
    }
    auto data = static_cast<bbox_tree_points*>(lib_malloc(sizeof(bbox_tree_points)));
    auto index = static_cast<int32_t*>(lib_malloc(size_t(n) * sizeof(int32_t)));
    auto ordered = static_cast<double(*)[3]>(lib_malloc(size_t(n) * sizeof(double[3])));
    bbox_tree* root = nullptr;
    if (data && index && ordered)
    {
        for (int32_t i = 0; i < n; ++i)
            index[i] = i;
        if (build(0, n - 1, nullptr, points, index, 0, &root) != 0)
            root = nullptr;
    }
    if (!root)
    {
        lib_free(data);
        lib_free(index);
        lib_free(ordered);
        lib_free(points);
        return nullptr;
    }
    // Must follow the build, which reads the points through index in their input order.
    for (int32_t pos = 0; pos < n; ++pos)
        std::memcpy(ordered[pos], points[index[pos]], sizeof(double[3]));
    lib_free(points);
    *data = {ordered, n, index};
    root->data = data;
    return root;
}

void bbox_tree_search(const bbox_tree* node, bbox_tree_query* q)
{
    // Near children recurse; the far child continues in this call, so the
    // recursion depth follows the near descents only.
    while (node)
    {
        if (!node->left && !node->right)
        {
            search_leaf(node, q);
            return;
        }
        const double c = q->p[node->axis];
        const bool left_is_near = c < node->split;
        const bbox_tree* near = left_is_near ? node->left : node->right;
        const bbox_tree* far = left_is_near ? node->right : node->left;
        // Distance along the split axis to the far child's nearest point. With left_max 2,
        // right_min 6 and a query at 3, the left child is near and the gap is 3, so the right
        // child is skipped once the bound is 9 or less.
        const double gap = left_is_near ? node->right_min - c : c - node->left_max;
        bbox_tree_search(near, q);
        // The bound is read after the near descent, which may have lowered it. The gap test is the
        // cheap one and spares most of the work of the box test.
        if (!far || !(q->bound > gap * gap) || box_distance2(far->box, q->p, q->bound) > q->bound)
            return;
        node = far;
    }
}

int32_t* bbox_tree_k_nearest(int32_t k, const bbox_tree* root, double x, double y, double z)
{
    if (k < 1 || !root || !root->data)
        return nullptr;
    // More points than the tree holds cannot be found.
    k = std::min(k, root->data->count);
    auto results = static_cast<keyed_record*>(lib_malloc(size_t(k) * sizeof(keyed_record)));
    if (!results)
        return nullptr;
    bbox_tree_query q{
        results,           0,        k, k, std::numeric_limits<double>::infinity(), root->data->points,
        root->data->index, {x, y, z}};
    bbox_tree_search(root, &q);
    // The search leaves the records in heap order, farthest first, so they are sorted to put the
    // nearest first.
    if (q.count >= 2)
        sort_by_key(results, uint32_t(q.count));
    auto nearest = static_cast<int32_t*>(shvec_new(uint64_t(q.count), sizeof(int32_t)));
    for (int64_t i = 0; nearest && i < q.count; ++i)
        nearest[i] = int32_t(results[i].payload);
    lib_free(results);
    return nearest;
}

void bbox_tree_free(bbox_tree* node)
{
    if (!node)
        return;
    bbox_tree_free(node->left);
    bbox_tree_free(node->right);
    lib_free(node);
}

void bbox_tree_destroy(bbox_tree* root)
{
    if (!root)
        return;
    if (root->data)
    {
        // The point arrays go first, because they are reached through the root, which
        // bbox_tree_free releases.
        lib_free(root->data->points);
        lib_free(root->data->index);
        lib_free(root->data);
    }
    bbox_tree_free(root);
}
