/*
 * Releases a mesh_search from the inside out: what each level holds, then the tables of pointers
 * to it, then the structure itself.
 */
#include "runtime/alloc.h"
#include "runtime/bbox_tree.h"

void mesh_search_free(mesh_search* search)
{
    if (!search)
        return;
    for (int32_t level = 0; level < search->levels; ++level)
    {
        // Any of the three tables may still be null here.
        if (search->params)
            lib_free(search->params[level]);
        if (search->points)
            lib_free(search->points[level]);
        if (search->trees)
            bbox_tree_destroy(search->trees[level]);
    }
    lib_free(search->dims);
    lib_free(search->params);
    lib_free(search->points);
    lib_free(search->trees);
    lib_free(search);
}
