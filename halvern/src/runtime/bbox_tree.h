// kd-tree over 3-D points for k-nearest and radius searches.  Every node
// keeps the box of its points; inner nodes split at the mean coordinate of
// the box's widest axis, leaves hold at most 13 points.
#pragma once

#include "halvern.h"
#include "runtime/sort.h"

#include <cstdint>

// The points of a tree, owned by its root.
struct bbox_tree_points
{
    double (*points)[3]; // the tree's points in tree order
    int32_t count;       // number of points
    int32_t* index;      // per tree position, the point's index in the array given to bbox_tree_create
};

struct bbox_tree
{
    int32_t axis;           // split axis: 0 x, 1 y, 2 z; 0 in leaves
    double split;           // midpoint between left_max and right_min
    double left_max;        // largest coordinate of the left child on the split axis
    double right_min;       // smallest coordinate of the right child on the split axis
    int32_t first;          // first tree position of the node's points
    int32_t last;           // last tree position, inclusive
    double box[6];          // x min, x max, y min, y max, z min, z max
    bbox_tree* left;        // null in a leaf
    bbox_tree* right;       // null in a leaf
    bbox_tree_points* data; // in the root only: the tree's points
};

// The state of one search.  k 0 selects the radius mode, which appends every
// point within sqrt(bound) while the buffer has room; otherwise the buffer
// is a max-heap of the k nearest points.
struct bbox_tree_query
{
    keyed_record* results;     // {squared distance, input index} records
    int64_t count;             // records filled so far
    int64_t capacity;          // room of the buffer
    int32_t k;                 // wanted count, 0 for the radius mode
    double bound;              // squared distance bound: +inf for k-nearest, squared radius otherwise
    const double (*points)[3]; // the tree's points (from its root)
    const int32_t* index;      // the tree's index array (from its root)
    double p[3];               // query point
};

// A tree over n points that takes the array over (it is freed, also on
// failure).  Null for a null array, n below 1 or no memory.
bbox_tree* bbox_tree_create(double (*points)[3], int32_t n);
// Builds the node over tree positions first to last below parent, reordering
// that part of index; *node is null for an empty range or when the parent's
// points coincide.  0, or -1 when memory runs out.
int bbox_tree_build_node(int32_t first, int32_t last, const bbox_tree* parent, const double (*points)[3],
                         int32_t* index, bbox_tree** node);
// The input indices of the k points nearest to (x, y, z), nearest first, as
// an shvec of ints; k is clamped to the tree's point count.  Null for k below
// 1, a null tree or no memory.
int32_t* bbox_tree_k_nearest(int32_t k, const bbox_tree* root, double x, double y, double z);
// Fills the query's results from the node's subtree.
void bbox_tree_search(const bbox_tree* node, bbox_tree_query* query);
// Frees the node and its subtrees, not the root's points.
void bbox_tree_free(bbox_tree* node);
// Frees the root's points and all nodes; null is ignored.
void bbox_tree_destroy(bbox_tree* root);

// Frees a surface's search record with every level's samples and tree;
// null is ignored.
void mesh_search_free(mesh_search* search);
