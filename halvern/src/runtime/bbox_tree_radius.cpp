#include "runtime/bbox_tree_radius.h"

#include "runtime/hvec.h"
#include "runtime/lib_array.h"
#include "runtime/sort.h"

#include <algorithm>

int32_t* bbox_tree_query_radius(const bbox_tree* tree, double x, double y, double z, double r2)
{
    if (!tree || !tree->data)
        return nullptr;
    // Most searches find a few points: a small buffer first, and the room
    // for every point only when the small one filled up.
    lib_array<keyed_record> hits;
    size_t room = std::min<size_t>(64, size_t(tree->data->count));
    bbox_tree_query q{};
    for (;;)
    {
        if (!hits.resize(room))
            return nullptr;
        q = {hits.data(), 0, int64_t(room), 0, r2, tree->data->points, tree->data->index, {x, y, z}};
        bbox_tree_search(tree, &q);
        if (q.count < q.capacity || room == size_t(tree->data->count))
            break;
        room = size_t(tree->data->count);
    }
    if (q.count >= 2)
        sort_by_key(hits.data(), uint32_t(q.count));
    auto out = static_cast<int32_t*>(shvec_new(uint64_t(q.count), sizeof(int32_t)));
    for (int64_t i = 0; out && i < q.count; ++i)
        out[i] = int32_t(hits[size_t(i)].payload);
    return out;
}
