#include "curves/cedge_segments.h"

#include "runtime/alloc.h"

#include <cstring>

namespace
{
// The records of count segments taken from the given ones, numbered as one
// cedge; they borrow every block of their sources.
cedge* borrowed_chain(const cedge* const* segs, int32_t count)
{
    auto* view = static_cast<cedge*>(lib_malloc(sizeof(cedge) * size_t(count)));
    if (!view)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        std::memcpy(static_cast<void*>(view + i), segs[i], sizeof(cedge));
        view[i].last = count - 1;
        view[i].idx = i;
    }
    return view;
}

// A deep copy of the chain of borrowed records; the borrowed block is freed.
cedge* own(cedge* view)
{
    if (!view)
        return nullptr;
    cedge* c = cedge_copy(view);
    lib_free(view);
    return c;
}
} // namespace

cedge* cedge_resegment(const cedge* seg, int32_t count)
{
    if (!seg || count < 1 || seg->last - seg->idx + 1 < count)
        return nullptr;
    auto* view = static_cast<cedge*>(lib_malloc(sizeof(cedge) * size_t(count)));
    if (!view)
        return nullptr;
    std::memcpy(static_cast<void*>(view), seg, sizeof(cedge) * size_t(count));
    for (int32_t i = 0; i < count; ++i)
        view[i].last = count - 1, view[i].idx = i;
    return own(view);
}

cedge* cedge_seg_clone(const cedge* seg)
{
    cedge* c = cedge_resegment(seg, 1);
    // Borrowed surface data stays borrowed when the copy fails, and the
    // release skips it.
    if (c && c->type != SEG_INTERSECTION && cedge_own_data(c) != 0)
    {
        cedge_free(c);
        return nullptr;
    }
    return c;
}

cedge* cedge_concat(cedge* const* cedges, int32_t count)
{
    int32_t total = 0;
    for (int32_t i = 0; i < count; ++i)
        if (cedges[i])
            total += cedges[i]->last + 1;
    if (total < 1)
        return nullptr;
    auto* segs = static_cast<const cedge**>(lib_malloc(sizeof(cedge*) * size_t(total)));
    if (!segs)
        return nullptr;
    int32_t k = 0;
    for (int32_t i = 0; i < count; ++i)
        if (cedges[i])
            for (int32_t j = 0; j <= cedges[i]->last; ++j)
                segs[k++] = cedges[i] + j;
    cedge* c = own(borrowed_chain(segs, total));
    lib_free(segs);
    return c;
}
