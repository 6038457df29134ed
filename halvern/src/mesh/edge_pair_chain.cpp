/*
 * Orders vertex pairs by walking from vertex to vertex. Two sorted copies of the pairs, one keyed
 * by the smaller vertex and one by the larger, let the walk find the pairs at a vertex by binary
 * search. It runs forward from the pair with the smallest vertex; if that neither closes a loop
 * nor places all n pairs, a second walk from the other end is put in front.
 */
#include "mesh/edge_pair_chain.h"

#include "runtime/alloc.h"
#include "runtime/hvec.h"

#include <algorithm>
#include <memory>

namespace
{
struct keyed_edge
{
    int32_t key, other, edge;
};

struct block_deleter
{
    void operator()(void* p) const { lib_free(p); }
};

// Records of the n pairs keyed by their smaller (by_low) or larger vertex,
// sorted by key, then other vertex.
keyed_edge* keyed_edges(const int32_t (*pairs)[2], int32_t n, bool by_low)
{
    auto rec = static_cast<keyed_edge*>(lib_malloc(size_t(n) * sizeof(keyed_edge)));
    if (!rec)
        return nullptr;
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t lo = std::min(pairs[i][0], pairs[i][1]), hi = std::max(pairs[i][0], pairs[i][1]);
        rec[i] = by_low ? keyed_edge{lo, hi, i} : keyed_edge{hi, lo, i};
    }
    std::sort(rec, rec + n,
              [](const keyed_edge& a, const keyed_edge& b)
              { return a.key != b.key ? a.key < b.key : a.other < b.other; });
    return rec;
}

// The next record at vertex v when coming from w: the first two records
// keyed v in one array, then in the other; null when the walk ends.
const keyed_edge* next_at(const keyed_edge* low, const keyed_edge* high, int32_t n, int32_t v, int32_t w)
{
    for (const keyed_edge* rec : {low, high})
    {
        const keyed_edge* first =
            std::lower_bound(rec, rec + n, v, [](const keyed_edge& e, int32_t key) { return e.key < key; });
        // Skipping by vertex rather than by pair number also passes over a duplicate of the pair
        // just walked.
        for (const keyed_edge* e = first; e < rec + n && e < first + 2; ++e)
            if (e->key == v && e->other != w)
                return e;
    }
    return nullptr;
}
} // namespace

int32_t* chain_edge_pairs(const int32_t (*pairs)[2], int32_t n)
{
    if (!pairs || n < 1)
        return nullptr;
    auto out = static_cast<int32_t*>(shvec_new(uint64_t(n), sizeof(int32_t)));
    if (!out)
        return nullptr;
    out[0] = 0;
    if (n == 1)
        return out;
    std::unique_ptr<keyed_edge, block_deleter> low(keyed_edges(pairs, n, true));
    std::unique_ptr<keyed_edge, block_deleter> high(low ? keyed_edges(pairs, n, false) : nullptr);
    auto back = static_cast<int32_t*>(lib_malloc(size_t(n) * sizeof(int32_t)));
    std::unique_ptr<int32_t, block_deleter> back_owner(back);
    if (!high || !back)
    {
        shvec_free(out);
        return nullptr;
    }
    const keyed_edge start = low.get()[0];
    out[0] = start.edge;
    // Leaves through the smallest vertex only if a second pair has it as its smaller end. Pairs
    // (1,2), (1,5), (2,5) start at (1,2) with cur 1 and prev 2, so (1,5) comes next.
    const bool from_low = low.get()[1].key == start.key;
    int32_t cur = from_low ? start.key : start.other, prev = from_low ? start.other : start.key;
    int32_t placed = 1;
    while (placed < n)
    {
        const keyed_edge* e = next_at(low.get(), high.get(), n, cur, prev);
        if (!e)
            break;
        // Back at the start pair with fewer than n placed: the loop is closed and the remaining
        // pairs are left out.
        if (e->edge == start.edge)
        {
            shvec_set_size(out, uint64_t(placed));
            return out;
        }
        out[placed++] = e->edge;
        prev = cur;
        cur = e->other;
    }
    if (placed == n)
        return out;
    // The chain is open: walk from the start pair's other end as well.
    int32_t nback = 0;
    cur = from_low ? start.other : start.key;
    prev = from_low ? start.key : start.other;
    while (placed + nback < n)
    {
        const keyed_edge* e = next_at(low.get(), high.get(), n, cur, prev);
        if (!e)
            break;
        back[nback++] = e->edge;
        prev = cur;
        cur = e->other;
    }
    // The ranges overlap, so the forward part is shifted from its end; the backward walk then goes
    // in reversed, which keeps list neighbours joined at a vertex.
    std::copy_backward(out, out + placed, out + placed + nback);
    for (int32_t i = 0; i < nback; ++i)
        out[i] = back[nback - 1 - i];
    shvec_set_size(out, uint64_t(placed + nback));
    return out;
}
