#include "conversion/crease_update.h"

#include "mesh/mesh_edges.h"
#include "runtime/alloc.h"
#include "runtime/bbox_tree.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"
#include "runtime/point_box.h"
#include "runtime/sort.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Squared distance within which a vertex counts as the stored end.
constexpr double same_point_bound = 1e-26;

// A vertex within the bound of an end: the end's slot (2 entry + which
// end), the squared distance as the tree search computes it, the vertex.
struct end_hit
{
    int32_t slot;
    double distance;
    int32_t vertex;
};

bool finite(const double* p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

bool hit_before(const end_hit& a, const end_hit& b)
{
    return a.slot != b.slot ? a.slot < b.slot : a.distance != b.distance ? a.distance < b.distance : a.vertex < b.vertex;
}

// The hits of every end through a tree over the vertices, the way for
// positions that are not finite.  False when memory runs out.
bool hits_by_tree(const tri_mesh* mesh, const double (*ends)[3], int32_t nends, lib_array<end_hit>& hits)
{
    auto points = static_cast<double(*)[3]>(mem_dup(mesh->verts, mesh->numv, sizeof(double[3])));
    bbox_tree* tree = points ? bbox_tree_create(points, mesh->numv) : nullptr; // takes the points over
    lib_array<keyed_record> buffer;
    bool ok = tree && buffer.resize(size_t(mesh->numv));
    for (int32_t slot = 0; ok && slot < nends; ++slot)
    {
        const double* p = ends[slot];
        bbox_tree_query q{buffer.data(),          0,
                          int64_t(buffer.size()), 0,
                          same_point_bound,       tree->data->points,
                          tree->data->index,      {p[0], p[1], p[2]}};
        bbox_tree_search(tree, &q);
        for (int64_t i = 0; ok && i < q.count; ++i)
            ok = hits.push_back({slot, buffer[size_t(i)].key, int32_t(buffer[size_t(i)].payload)});
    }
    bbox_tree_destroy(tree);
    return ok;
}

// Where a point falls along a direction no grid of the mesh follows, so
// that vertices sharing a coordinate plane still spread out.
double spread_key(const double* p)
{
    return p[0] + 0.7548776662466927 * p[1] + 0.5698402909980532 * p[2];
}

// Which stretches of the key line hold an end's key: most vertices lie
// near no end, and a look at one or two bits tells them so before the
// search among the sorted keys.  Every step from a key to its stretch
// keeps the order of keys, so a key within [lo, hi] lies in a stretch
// between those of lo and hi (each held to the keys' range).
class key_stretches
{
public:
    bool init(const lib_array<double>& key)
    {
        if (key.size() == 0)
            return true;
        low_ = *std::min_element(key.begin(), key.end());
        high_ = *std::max_element(key.begin(), key.end());
        const size_t count = 4 * key.size();
        scale_ = double(count) / (high_ - low_);
        // Keys all alike or out of range leave every vertex to the search.
        if (!std::isfinite(low_) || !std::isfinite(high_) || !std::isfinite(scale_) || !(scale_ > 0))
            return true;
        if (!occupied_.resize(count, 0))
            return false;
        for (const double k : key)
            occupied_[stretch(k)] = 1;
        return true;
    }
    // False only where no end's key can lie within [lo, hi].
    bool maybe(double lo, double hi) const
    {
        if (occupied_.size() == 0 || !std::isfinite(lo) || !std::isfinite(hi))
            return true;
        if (hi < low_ || lo > high_)
            return false;
        const size_t first = stretch(std::max(lo, low_)), last = stretch(std::min(hi, high_));
        if (last - first > 8)
            return true;
        for (size_t i = first; i <= last; ++i)
            if (occupied_[i])
                return true;
        return false;
    }

private:
    // k within [low_, high_]: its offset is not negative, so the cut to a
    // whole number rounds down.
    size_t stretch(double k) const { return std::min(size_t((k - low_) * scale_), occupied_.size() - 1); }
    double low_ = 0, high_ = 0, scale_ = 0;
    lib_array<uint8_t> occupied_;
};

// The same hits from one pass over the vertices, each compared with the
// ends whose key lies near its own (the ends sorted by key), distances
// computed as the tree search computes them.  False when memory runs out.
bool hits_by_scan(const tri_mesh* mesh, const double (*ends)[3], int32_t nends, lib_array<end_hit>& hits)
{
    lib_array<int32_t> order;
    lib_array<double> key;
    if (!order.resize(size_t(nends)) || !key.resize(size_t(nends)))
        return false;
    for (int32_t i = 0; i < nends; ++i)
    {
        order[size_t(i)] = i;
        key[size_t(i)] = spread_key(ends[i]);
    }
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return key[size_t(a)] < key[size_t(b)]; });
    key_stretches stretches;
    if (!stretches.init(key))
        return false;
    // The ends' box: a vertex more than 1e-12 outside it in one coordinate
    // differs from every end by more than that there (the rounded
    // difference cannot fall below a bound the exact one exceeds), so its
    // squared distance exceeds the bound.  Most vertices of a large mesh
    // are dismissed by it before their key is made.
    const point_box box(ends, nends);
    for (int32_t v = 0; v < mesh->numv; ++v)
    {
        const double* pt = mesh->verts[v];
        if (box.outside(pt, 1e-12))
            continue;
        const double k = spread_key(pt);
        // An end within the bound differs from the vertex by at most 1e-13
        // per coordinate, so by less than 2.4e-13 in the key; the rest
        // covers the rounding of both keys.
        const double reach = 1e-12 + (std::fabs(pt[0]) + std::fabs(pt[1]) + std::fabs(pt[2])) * 1e-14;
        if (!stretches.maybe(k - reach, k + reach))
            continue;
        const int32_t* it = std::lower_bound(order.begin(), order.end(), k - reach,
                                             [&](int32_t i, double x) { return key[size_t(i)] < x; });
        for (; it != order.end() && key[size_t(*it)] <= k + reach; ++it)
        {
            const double* p = ends[*it];
            const double dx = pt[0] - p[0];
            const double dy = pt[1] - p[1];
            const double dz = pt[2] - p[2];
            const double d = dx * dx + dy * dy + dz * dz;
            if (d <= same_point_bound && !hits.push_back({*it, d, v}))
                return false;
        }
    }
    return true;
}
} // namespace

int32_t update_creased_edge_array_ei(tri_mesh* mesh, const double (*ends)[2][3], int64_t count)
{
    if (!mesh)
        return -1;
    const uint64_t n = shvec_size(mesh->creases);
    if (count < 0 || uint64_t(count) != n || (n > 0 && !ends))
    {
        print_warning("update_creased_edge_array_ei(): %lld end pairs for %llu creased edges\n",
                      static_cast<long long>(count), static_cast<unsigned long long>(n));
        return -1;
    }
    if (n == 0)
        return 0;
    if (mesh->numv <= 0 || !mesh->verts || (!mesh->edges && !mesh->edge_hash))
        return -1;
    // Per end, the vertices within the bound of it, nearest first (equal
    // distances by index).
    const auto points = reinterpret_cast<const double(*)[3]>(ends);
    const auto nends = int32_t(2 * n);
    bool all_finite = true;
    for (int32_t i = 0; all_finite && i < nends; ++i)
        all_finite = finite(points[i]);
    for (int32_t v = 0; all_finite && v < mesh->numv; ++v)
        all_finite = finite(mesh->verts[v]);
    lib_array<end_hit> hits;
    lib_array<tri_mesh_crease> kept;
    if (!kept.reserve(size_t(n)) || !(all_finite ? hits_by_scan(mesh, points, nends, hits)
                                                 : hits_by_tree(mesh, points, nends, hits)))
        return -1;
    // Through a lambda, so that the comparison is inlined.
    std::sort(hits.begin(), hits.end(), [](const end_hit& a, const end_hit& b) { return hit_before(a, b); });
    int32_t result = 0;
    // The hits come by slot: each entry's two runs follow the last one's.
    const end_hit* at = hits.data();
    const end_hit* const end = hits.data() + hits.size();
    for (uint64_t i = 0; i < n; ++i)
    {
        const auto slot = int32_t(2 * i);
        const end_hit* near0 = at;
        const end_hit* near1 = near0;
        while (near1 != end && near1->slot == slot)
            ++near1;
        const end_hit* last = near1;
        while (last != end && last->slot == slot + 1)
            ++last;
        at = last;
        int32_t edge = -1;
        for (const end_hit* r = near0; r != near1 && edge < 0; ++r)
            for (const end_hit* s = near1; s != last && edge < 0; ++s)
                edge = tri_mesh_find_edge(mesh, r->vertex, s->vertex);
        if (edge < 0)
        {
            print_warning("update_creased_edge_array_ei(): couldn't find creased edge %d\n", int32_t(i));
            result = 1;
            continue;
        }
        kept.push_back({edge, mesh->creases[i].sharpness});
    }
    std::sort(kept.begin(), kept.end(),
              [](const tri_mesh_crease& a, const tri_mesh_crease& b)
              { return a.edge < b.edge || (a.edge == b.edge && a.sharpness < b.sharpness); });
    std::copy(kept.begin(), kept.end(), mesh->creases);
    shvec_set_size(mesh->creases, kept.size());
    return result;
}
