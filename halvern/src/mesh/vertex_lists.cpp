#include "mesh/vertex_lists.h"

#include "runtime/alloc.h"
#include "runtime/hvec.h"

#include <algorithm>
#include <cstring>

namespace
{
// The block: its size in bytes, the number of lists that live in blocks of
// their own, the older block whose lists the set kept (or 0; that block
// may keep an older one in turn), the shvec count n, n pointers, then each
// list as an 8-byte count and its entries, padded to 8 bytes.
constexpr uint64_t head_words = 4;
constexpr uint64_t max_block_bytes = uint64_t(1) << 46;

uint64_t list_bytes(uint64_t k)
{
    return 8 + (4 * k + 7) / 8 * 8;
}

uint64_t* block_of(int32_t* const* lists)
{
    return reinterpret_cast<uint64_t*>(const_cast<int32_t**>(lists)) - head_words;
}

bool inside(const uint64_t* block, const int32_t* list)
{
    // The list's count word is inside the block (an empty last list ends
    // exactly at the block's end).
    const auto start = reinterpret_cast<uintptr_t>(block);
    const auto count_at = reinterpret_cast<uintptr_t>(list) - 8;
    return count_at >= start && count_at - start < block[0];
}

uint64_t* older_block(const uint64_t* block)
{
    return reinterpret_cast<uint64_t*>(block[2]);
}

// In the set's block or in an older one it keeps lists of.
bool pooled(int32_t* const* lists, const int32_t* list)
{
    for (const uint64_t* block = block_of(lists); block; block = older_block(block))
        if (inside(block, list))
            return true;
    return false;
}

// How many blocks an extension reaches back before it copies instead: a
// few patches in a row each write only their own lists, while a longer
// run would keep ever more lists nothing names alive.
constexpr int max_chain = 3;

bool copies_when_extended(int32_t* const* lists)
{
    int blocks = 1;
    for (const uint64_t* block = older_block(block_of(lists)); block; block = older_block(block))
        ++blocks;
    return blocks >= max_chain;
}

// A block of `bytes` bytes (as sized for n lists) with its head written,
// its lists still to be laid out; null when memory runs out.
int32_t** open_block(int64_t n, uint64_t bytes)
{
    auto block = static_cast<uint64_t*>(lib_malloc(size_t(bytes)));
    if (!block)
        return nullptr;
    block[0] = bytes;
    block[1] = 0;
    block[2] = 0;
    block[3] = uint64_t(n);
    return reinterpret_cast<int32_t**>(block + head_words);
}

// Lays out list i of `count` entries (negative: null) at next; the place
// after it.
char* lay_out(int32_t** lists, int64_t i, int64_t count, char* next)
{
    if (count < 0)
    {
        lists[i] = nullptr;
        return next;
    }
    auto at = reinterpret_cast<uint64_t*>(next);
    *at = uint64_t(count);
    lists[i] = reinterpret_cast<int32_t*>(at + 1);
    return next + list_bytes(uint64_t(count));
}

// Lays out a block of `bytes` bytes (as sized for these lists) holding n
// lists whose sizes count(i) gives (negative: null), each filled by
// fill(i, list); null when memory runs out.
template <class count_fn, class fill_fn> int32_t** place(int64_t n, uint64_t bytes, count_fn count, fill_fn fill)
{
    int32_t** const lists = open_block(n, bytes);
    if (!lists)
        return nullptr;
    auto next = reinterpret_cast<char*>(lists + n);
    for (int64_t i = 0; i < n; ++i)
    {
        next = lay_out(lists, i, count(i), next);
        if (lists[i])
            fill(i, lists[i]);
    }
    return lists;
}

// A set of n lists whose sizes count(i) gives (negative: null), each filled
// by fill(i, list); null when memory runs out or the sizes are too large.
template <class count_fn, class fill_fn> int32_t** build(int64_t n, count_fn count, fill_fn fill)
{
    if (n < 0 || uint64_t(n) >= max_array_elements)
        return nullptr;
    uint64_t bytes = 8 * (head_words + uint64_t(n));
    for (int64_t i = 0; i < n; ++i)
    {
        const int64_t k = count(i);
        if (k >= 0)
            bytes += list_bytes(uint64_t(k));
        if (bytes > max_block_bytes)
            return nullptr;
    }
    return place(n, bytes, count, fill);
}

int64_t size_or_null(const int32_t* list)
{
    return list ? int64_t(shvec_size(list)) : -1;
}

void copy_list(int32_t* dst, const int32_t* src)
{
    if (src)
        std::memcpy(dst, src, shvec_size(src) * sizeof(int32_t));
}
} // namespace

namespace
{
// The bytes of a block of n lists of these counts, or 0 when it would be
// too large.
uint64_t block_bytes(int32_t n, const int32_t* counts)
{
    // Every stage sizes its lists here, so the sizing is one branchless sum
    // of 8-byte words: at most 2^31 lists of at most 2^30 + 1 words each
    // cannot overflow it, and as the sum only grows, the block is too large
    // exactly when the whole sum is.
    uint64_t words = head_words + uint64_t(n);
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t k = counts[i];
        const uint32_t live = ~uint32_t(k >> 31); // all bits for a list, none for null
        words += ((uint32_t(k) + 1) / 2 + 1) & live;
    }
    return words > max_block_bytes / 8 ? 0 : 8 * words;
}

// Lists laid out per run: about the part of a block the first level of
// the cache holds beside the lists a fill reads.
constexpr int32_t fill_run = 256;
} // namespace

int32_t** vertex_lists_new(int32_t n, const int32_t* counts)
{
    return vertex_lists_new(n, counts, [](const void*, int32_t**, int32_t, int32_t) {}, nullptr);
}

int32_t** vertex_lists_new(int32_t n, const int32_t* counts, vertex_lists_fill_fn fill, const void* context)
{
    const uint64_t bytes = n < 0 ? 0 : block_bytes(n, counts);
    int32_t** const lists = bytes == 0 ? nullptr : open_block(n, bytes);
    if (!lists)
        return nullptr;
    auto next = reinterpret_cast<char*>(lists + n);
    for (int32_t first = 0; first < n;)
    {
        const int32_t end = n - first > fill_run ? first + fill_run : n;
        for (int32_t i = first; i < end; ++i)
            next = lay_out(lists, i, counts[i], next);
        fill(context, lists, first, end);
        first = end;
    }
    return lists;
}

void vertex_lists_free(int32_t** lists)
{
    if (!lists)
        return;
    const uint64_t n = shvec_size(lists);
    // The walk ends at the last list that left the block.
    for (uint64_t i = 0, outside = block_of(lists)[1]; outside > 0 && i < n; ++i)
        if (lists[i] && !pooled(lists, lists[i]))
        {
            shvec_free(lists[i]);
            --outside;
        }
    for (uint64_t* block = block_of(lists); block;)
    {
        uint64_t* const older = older_block(block);
        lib_free(block);
        block = older;
    }
}

int32_t** vertex_lists_extension(int32_t* const* old, int32_t n, const int32_t* counts)
{
    const uint64_t nold = shvec_size(old);
    if (n < 0 || uint64_t(n) < nold)
        return nullptr;
    for (int32_t v = int32_t(nold); v < n; ++v)
        if (counts[v] == vertex_list_kept)
            return nullptr;
    const bool flat = copies_when_extended(old);
    const auto count = [&](int64_t v)
    {
        return counts[v] != vertex_list_kept ? int64_t(counts[v]) : flat ? size_or_null(old[v]) : -1;
    };
    // A kept list takes no room unless it is copied; the marker, being
    // negative, then sizes as a null list does.
    uint64_t bytes = 0;
    if (flat)
    {
        bytes = 8 * (head_words + uint64_t(n));
        for (int32_t v = 0; v < n && bytes <= max_block_bytes; ++v)
        {
            const int64_t k = count(v);
            bytes += k >= 0 ? list_bytes(uint64_t(k)) : 0;
        }
    }
    else
        bytes = block_bytes(n, counts);
    int32_t** const lists = bytes == 0 || bytes > max_block_bytes ? nullptr : open_block(n, bytes);
    if (!lists)
        return nullptr;
    auto next = reinterpret_cast<char*>(lists + n);
    if (!flat)
    {
        for (int32_t v = 0; v < n; ++v)
        {
            const int32_t k = counts[v];
            if (k == vertex_list_kept)
                lists[v] = old[v];
            else
                next = lay_out(lists, v, k, next);
        }
        return lists;
    }
    for (int32_t v = 0; v < n; ++v)
    {
        next = lay_out(lists, v, count(v), next);
        if (counts[v] == vertex_list_kept && lists[v])
            copy_list(lists[v], old[v]);
    }
    return lists;
}

void vertex_lists_extension_commit(int32_t** lists, int32_t** old)
{
    if (copies_when_extended(old))
    {
        vertex_lists_free(old);
        return;
    }
    // The old lists not kept that live in blocks of their own go now; the
    // kept ones are the new set's to release, and so are the old blocks.
    // Only the lists not kept are placed: a patch keeps nearly all.
    const uint64_t nold = shvec_size(old);
    const uint64_t had = block_of(old)[1];
    uint64_t outside = had;
    for (uint64_t v = 0; had > 0 && v < nold; ++v)
        if (lists[v] != old[v] && old[v] && !pooled(old, old[v]))
        {
            shvec_free(old[v]);
            --outside;
        }
    block_of(lists)[1] = outside;
    block_of(lists)[2] = reinterpret_cast<uint64_t>(block_of(old));
}

int32_t** vertex_lists_extend(int32_t** old, int32_t n, const int32_t* counts, vertex_lists_fill_fn fill,
                              const void* context)
{
    int32_t** const lists = vertex_lists_extension(old, n, counts);
    if (!lists)
        return nullptr;
    fill(context, lists, 0, n);
    vertex_lists_extension_commit(lists, old);
    return lists;
}

int32_t** vertex_lists_copy(int32_t* const* lists)
{
    if (!lists)
        return nullptr;
    return build(
        int64_t(shvec_size(lists)), [&](int64_t i) { return size_or_null(lists[i]); },
        [&](int64_t i, int32_t* list) { copy_list(list, lists[i]); });
}

int32_t** vertex_lists_gather(int32_t* const* lists, const int32_t* source, int32_t n)
{
    return build(
        n, [&](int64_t g) { return size_or_null(lists[source[g]]); },
        [&](int64_t g, int32_t* list) { copy_list(list, lists[source[g]]); });
}

int32_t** vertex_lists_join(int32_t* const* a, int32_t* const* b, int32_t shift)
{
    const auto na = int64_t(shvec_size(a));
    const auto of = [&](int64_t i) { return i < na ? a[i] : b[i - na]; };
    return build(
        na + int64_t(shvec_size(b)), [&](int64_t i) { return size_or_null(of(i)); },
        [&](int64_t i, int32_t* list)
        {
            copy_list(list, of(i));
            if (i >= na)
                for (uint64_t k = 0; k < shvec_size(list); ++k)
                    list[k] += shift;
        });
}

void vertex_list_set(int32_t** lists, int64_t v, int32_t* list)
{
    uint64_t& outside = block_of(lists)[1];
    if (lists[v] && !pooled(lists, lists[v]))
    {
        shvec_free(lists[v]);
        --outside;
    }
    lists[v] = list;
    outside += list != nullptr;
}

int32_t* vertex_list_reserve(int32_t** lists, int64_t v, uint64_t room)
{
    int32_t* list = lists[v];
    const uint64_t n = shvec_size(list);
    if (list && !pooled(lists, list))
    {
        auto grown = static_cast<int32_t*>(shvec_resize(list, std::max(room, n), sizeof(int32_t)));
        if (grown)
        {
            shvec_set_size(grown, n);
            lists[v] = grown;
        }
        return grown;
    }
    if (list && room <= n)
        return list;
    auto own = static_cast<int32_t*>(shvec_new(std::max(room, n), sizeof(int32_t)));
    if (!own)
        return nullptr;
    copy_list(own, list);
    shvec_set_size(own, n);
    lists[v] = own;
    ++block_of(lists)[1];
    return own;
}
