// Deep copies of point trees.
#pragma once

#include "runtime/bbox_tree.h"

// A copy of the whole tree with its points; null for a null tree or when
// memory runs out.
bbox_tree* bbox_tree_copy(const bbox_tree* tree);
// Stores into *slot a copy of the subtree under node (null for a null node);
// 0, or -1 when memory runs out (what was copied stays linked under *slot).
int bbox_tree_node_copy(bbox_tree** slot, const bbox_tree* node);
