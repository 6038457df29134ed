// Radius search of the point tree, nearest first.
#pragma once

#include "runtime/bbox_tree.h"

#include <cstdint>

// A new shvec of the input indices of the tree's points whose squared
// distance from (x, y, z) is at most r2, nearest first; null for a null tree
// or when memory runs out.
int32_t* bbox_tree_query_radius(const bbox_tree* tree, double x, double y, double z, double r2);
