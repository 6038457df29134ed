#include "curves/bbox_tree_copy.h"

#include "runtime/alloc.h"

int bbox_tree_node_copy(bbox_tree** slot, const bbox_tree* node)
{
    // The right spine is followed by iteration, the left by recursion.
    *slot = nullptr;
    while (node)
    {
        auto copy = static_cast<bbox_tree*>(lib_malloc(sizeof(bbox_tree)));
        if (!copy)
            return -1;
        *copy = *node;
        copy->left = copy->right = nullptr;
        copy->data = nullptr;
        *slot = copy;
        if (bbox_tree_node_copy(&copy->left, node->left) != 0)
            return -1;
        slot = &copy->right;
        node = node->right;
    }
    return 0;
}

bbox_tree* bbox_tree_copy(const bbox_tree* tree)
{
    if (!tree)
        return nullptr;
    bbox_tree* copy = nullptr;
    if (bbox_tree_node_copy(&copy, tree) != 0)
    {
        bbox_tree_free(copy);
        return nullptr;
    }
    const bbox_tree_points* src = tree->data;
    if (!src)
        return copy;
    auto data = static_cast<bbox_tree_points*>(lib_calloc(1, sizeof(bbox_tree_points)));
    copy->data = data;
    if (!data)
    {
        bbox_tree_free(copy);
        return nullptr;
    }
    data->count = src->count;
    if (src->count >= 1)
    {
        data->points = static_cast<double(*)[3]>(mem_dup(src->points, src->count, 3 * sizeof(double)));
        data->index = static_cast<int32_t*>(mem_dup(src->index, src->count, sizeof(int32_t)));
        if ((src->points && !data->points) || (src->index && !data->index))
        {
            bbox_tree_destroy(copy);
            return nullptr;
        }
    }
    return copy;
}
