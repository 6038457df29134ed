// Where each vertex's run of keys begins in a sorted edge table: the edges
// (v, w) of vertex v are edges[start[v], start[v + 1]).  A side is then
// looked up among the few edges of its lower vertex instead of the whole
// table, which keeps the lookups of a build within the cache.
#pragma once

#include "halvern.h"
#include "mesh/edge_key_word.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

class edge_rows
{
public:
    // Over the mesh's own table, whose keys its build made from its faces;
    // false when memory runs out.
    bool build(const tri_mesh* mesh) { return index_keys<false, false>(mesh->edges, mesh->nume, mesh->numv); }
    // Over n keys (lo, hi) ascending from elsewhere; false when memory runs
    // out or a lo lies outside [0, numv).
    bool build(const int32_t (*edges)[2], int32_t n, int32_t numv)
    {
        return index_keys<true, false>(edges, n, numv);
    }
    // The same for keys made from the sides of faces already checked, whose
    // every lo lies in [0, numv): false only when memory runs out.
    bool build_in_range(const int32_t (*edges)[2], int32_t n, int32_t numv)
    {
        return index_keys<false, false>(edges, n, numv);
    }
    // Over the mesh's own table, counting besides per vertex the keys whose
    // second end it is (into second, numv entries): one pass over the keys
    // serves both.  With ascending the same pass also tells whether the keys
    // ascend strictly.  False when memory runs out.
    bool build_counting_second(const tri_mesh* mesh, lib_array<int32_t>& second, bool* ascending = nullptr)
    {
        second.clear();
        if (!second.resize(size_t(mesh->numv), 0))
            return false;
        return ascending
                   ? index_keys<false, true>(mesh->edges, mesh->nume, mesh->numv, second.data(), ascending)
                   : index_keys<false, false>(mesh->edges, mesh->nume, mesh->numv, second.data());
    }
    int32_t begin(int32_t v) const { return start_[size_t(v)]; }
    int32_t end(int32_t v) const { return start_[size_t(v) + 1]; }
    // The index of the key (lo, hi), or -1.
    int32_t find(int32_t lo, int32_t hi) const
    {
        const auto less = [](const int32_t* k, std::pair<int32_t, int32_t> v)
        { return k[0] < v.first || (k[0] == v.first && k[1] < v.second); };
        const auto last = edges_ + end(lo);
        const auto it = std::lower_bound(edges_ + begin(lo), last, std::pair{lo, hi}, less);
        return it != last && (*it)[0] == lo && (*it)[1] == hi ? int32_t(it - edges_) : -1;
    }
    int32_t find_side(int32_t a, int32_t b) const { return find(std::min(a, b), std::max(a, b)); }

private:
    // Checked: each lo is tested to lie in [0, numv).  Ordered: whether
    // the keys ascend strictly goes to *ascending.
    template <bool Checked, bool Ordered>
    bool index_keys(const int32_t (*edges)[2], int32_t n, int32_t numv, int32_t* second = nullptr,
                    bool* ascending = nullptr)
    {
        edges_ = edges;
        start_.clear();
        if (!start_.resize(size_t(numv) + 1, 0))
            return false;
        int32_t* const start = start_.data();
        uint64_t previous = 0;
        bool rising = true;
        for (int32_t e = 0; e < n; ++e)
        {
            uint64_t key;
            std::memcpy(&key, edges[e], sizeof key);
            const int32_t lo = int32_t(uint32_t(key)), hi = int32_t(key >> 32);
            if (Checked && uint32_t(lo) >= uint32_t(numv))
                return false;
            ++start[size_t(lo) + 1];
            if (second)
                ++second[size_t(hi)];
            if (Ordered)
            {
                const uint64_t w = edge_key_word(edges[e]);
                rising &= e == 0 || previous < w;
                previous = w;
            }
        }
        if (Ordered)
            *ascending = rising;
        lay_out_runs();
        return true;
    }
    void lay_out_runs()
    {
        for (size_t v = 1; v < start_.size(); ++v)
            start_[v] += start_[v - 1];
    }

    const int32_t (*edges_)[2] = nullptr;
    lib_array<int32_t> start_;
};
