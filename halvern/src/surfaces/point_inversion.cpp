/*
 * Inverts a space point to surface parameters by trying start samples from successively finer
 * grids. On each level a tree finds the nearest sample, a start on a collapsed edge is moved off
 * it, and a projection refines the result, which is accepted only within the tolerance. A finer
 * level is built only after the coarser one has failed. Building and copying levels take one
 * shared lock, while searches read published levels without it, so a level's points pointer must
 * be stored last.
 */
#include "surfaces/point_inversion.h"

#include "curves/bbox_tree_copy.h"
#include "curves/typed_data.h"
#include "runtime/alloc.h"
#include "runtime/bbox_tree.h"
#include "runtime/hvec.h"
#include "surfaces/surface_domain.h"
#include "surfaces/surface_point.h"
#include "surfaces/surface_project.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();

// Guards the building of levels in every record: a level is built once
// whatever the number of threads inverting on its record.
std::mutex build_lock;

// A level counts as built once its points are published; its tree, params
// and counts are written before.
double* level_points(const mesh_search* ms, int32_t level)
{
    // The acquire pairs with the release store at the end of mesh_search_build: a reader that sees
    // a non-null pointer also sees the level's tree, params and counts.
    return std::atomic_ref<double*>(ms->points[level]).load(std::memory_order_acquire);
}

double chord_sum(const typed_data* sfc, bool along_v, double fixed, double lo, double hi)
{
    // Ten samples give nine chords, so the sum approximates the length of the parameter line; the
    // first sample only sets prev.
    double sum = 0;
    point3 prev{};
    for (int j = 0; j < 10; ++j)
    {
        const double t = lo + j * (hi - lo) / 9;
        const point3 p = along_v ? sfcdata_point(sfc, nullptr, nullptr, fixed, t)
                                 : sfcdata_point(sfc, nullptr, nullptr, t, fixed);
        if (j > 0)
            sum += point3_distance(prev, p);
        prev = p;
    }
    return sum;
}

// The largest of the chord sums along one direction at the two ends and
// the middle of the other.
double extent(const typed_data* sfc, bool along_v, const double d[4])
{
    const double a = along_v ? d[0] : d[2], b = along_v ? d[1] : d[3];
    const double lo = along_v ? d[2] : d[0], hi = along_v ? d[3] : d[1];
    double best = chord_sum(sfc, along_v, a, lo, hi);
    for (double fixed : {b, (a + b) / 2})
    {
        const double s = chord_sum(sfc, along_v, fixed, lo, hi);
        // A NaN from the first line would fail each s > best test, so it is replaced explicitly
        // and a later finite sum can still win.
        if (s > best || std::isnan(best))
            best = s;
    }
    return best;
}

// A level-0 count: raised to 4, then limited to cap; and never below 2, so
// that small hints still give a grid with a spacing (the cap of hints 1 to
// 3 lies below 4).
int32_t level0_count(double x, int32_t cap)
{
    // An infinite or NaN estimate, as from a zero extent, falls back to 4. With hint 3 the cap is
    // 9 / 4 = 2, so the result is 2.
    int32_t c = std::isfinite(x) ? int32_t(std::lround(x)) : 4;
    c = std::min(std::max(c, 4), cap);
    return std::max(c, 2);
}

void level0_dims(const typed_data* sfc, mesh_search* ms, int32_t n, const double d[4], int32_t dims[2])
{
    ms->len_v = extent(sfc, true, d);
    ms->len_u = extent(sfc, false, d);
    const int32_t m = n > 0 ? n : 20;
    const int32_t cap = n > 0 ? (n * n) / 4 : 100;
    // The square root splits the measured aspect ratio over both counts, keeping cells roughly
    // square in space and the product near m * m. With the default m = 20 and extents 4 and 1, r =
    // 2 gives 40 by 10 samples.
    const double r = std::sqrt(ms->len_u / ms->len_v);
    dims[0] = level0_count(m * r, cap);
    dims[1] = level0_count(m / r, cap);
}

// Nearest start sample of a level as (u, v); false when the level has none.
bool nearest_sample(const mesh_search* ms, int32_t level, double x, double y, double z, double* us, double* vs)
{
    // An unbuilt level is a normal case here: the caller just moves on to the next level.
    if (!level_points(ms, level) || !ms->trees[level])
        return false;
    int32_t* near = bbox_tree_k_nearest(1, ms->trees[level], x, y, z);
    if (!near)
        return false;
    const bool found = shvec_size(near) > 0;
    if (found)
    {
        *us = ms->params[level][2 * near[0]];
        *vs = ms->params[level][2 * near[0] + 1];
    }
    shvec_free(near);
    return found;
}

// Replaces a start on a collapsed edge by the closest point of the one-cell
// strip next to that edge, since Newton cannot leave a pole.
void repair_pole_start(const typed_data* sfc, const double d[4], const int* edges, int count, int32_t nu,
                       int32_t nv, const double p[3], double* us, double* vs)
{
    const double du = d[1] - d[0], dv = d[3] - d[2];
    const double s = fmax3(1, du, dv);
    // Corner e lies on edge e: edges 0 and 2 are the low and high v sides, 1 and 3 the high and
    // low u sides. The distance test and the strip selection below both rely on this order.
    const double corners[4][2] = {{d[0], d[2]}, {d[1], d[2]}, {d[1], d[3]}, {d[0], d[3]}};
    for (int i = 0; i < count; ++i)
    {
        const int e = edges[i];
        // Edges are axis-parallel: the distance to the line is one coordinate.
        const double dist = (e == 0 || e == 2) ? std::fabs(*vs - corners[e][1]) : std::fabs(*us - corners[e][0]);
        // The tolerance grows with the domain size but not below 1e-12. The negated form also
        // skips a NaN distance.
        if (!(dist < s * 1e-12))
            continue;
        // The strip starts as the whole domain and is cut to one cell on the side of the edge.
        // With dv = 1 and nv = 11, edge 0 leaves v from 0 to 0.1, which the loop samples every
        // 0.01.
        double u0 = d[0], u1 = d[1], v0 = d[2], v1 = d[3];
        if (e == 0)
            v1 = d[2] + dv / (nv - 1);
        else if (e == 1)
            u0 = d[1] - du / (nu - 1);
        else if (e == 2)
            v0 = d[3] - dv / (nv - 1);
        else
            u1 = d[0] + du / (nu - 1);
        double best = inf;
        for (int32_t i_u = 0; i_u < nu; ++i_u)
            for (int32_t j = 0; j < nv; ++j)
            {
                const double u = u0 + i_u * (u1 - u0) / (nu - 1), v = v0 + j * (v1 - v0) / (nv - 1);
                const point3 q = sfcdata_point(sfc, nullptr, nullptr, u, v);
                const double dd = point3_distance(q, {p[0], p[1], p[2]});
                // A NaN distance never passes, so if no sample has a finite distance the original
                // start is kept.
                if (dd < best)
                {
                    best = dd;
                    *us = u;
                    *vs = v;
                }
            }
        // Only the first matching edge in the list is handled, even for a start in a corner shared
        // by two collapsed edges.
        return;
    }
}
} // namespace

int mesh_search_build(const typed_data* sfc, int32_t level, mesh_search* ms, int32_t n)
{
    if (!ms || level < 0 || level >= ms->levels)
        return -1;
    // Held for the whole build, sampling included. The test that follows must be made under the
    // lock, since another thread may have built the level while this one waited.
    std::lock_guard<std::mutex> hold(build_lock);
    if (level_points(ms, level))
        return 1;
    double d[4];
    sfcdata_domain(sfc ? sfc->code_word : 0, sfc ? sfc->payload : nullptr, d);
    int32_t dims[2];
    if (level == 0)
        level0_dims(sfc, ms, n, d, dims);
    else
    {
        // The counts come from the level before, so levels can only be built in order: 40 by 10 is
        // followed by 80 by 20, then 160 by 40.
        if (!level_points(ms, level - 1))
            return -1;
        dims[0] = 2 * ms->dims[level - 1][0];
        dims[1] = 2 * ms->dims[level - 1][1];
    }
    const int32_t nu = dims[0], nv = dims[1];
    const int64_t count = int64_t(nu) * nv;
    // Keeps three coordinates per sample within int32_t, which also makes the narrowing of count
    // for the tree lossless.
    if (count > std::numeric_limits<int32_t>::max() / 3)
        return -1;
    auto params = static_cast<double*>(lib_malloc(sizeof(double) * 2 * size_t(count)));
    auto points = static_cast<double*>(lib_malloc(sizeof(double) * 3 * size_t(count)));
    auto copy = static_cast<double(*)[3]>(lib_malloc(sizeof(double) * 3 * size_t(count)));
    if (!params || !points || !copy)
    {
        lib_free(params);
        lib_free(points);
        lib_free(copy);
        return -1;
    }
    for (int32_t j = 0; j < nv; ++j)
        for (int32_t i = 0; i < nu; ++i)
        {
            // u varies fastest, and params and points share the index k, so a hit in the tree
            // leads straight to its (u, v). Both counts are at least 2, so the divisions below are
            // defined and the grid reaches the domain borders.
            const int64_t k = int64_t(j) * nu + i;
            const double u = d[0] + i * (d[1] - d[0]) / (nu - 1), v = d[2] + j * (d[3] - d[2]) / (nv - 1);
            const point3 p = sfcdata_point(sfc, nullptr, nullptr, u, v);
            params[2 * k] = u;
            params[2 * k + 1] = v;
            points[3 * k] = p.x;
            points[3 * k + 1] = p.y;
            points[3 * k + 2] = p.z;
        }
    std::memcpy(copy, points, sizeof(double) * 3 * size_t(count));
    // The tree gets its own array: copy is not freed here once handed over, whatever the outcome,
    // while points stays with the record.
    ms->trees[level] = bbox_tree_create(copy, int32_t(count));
    if (!ms->trees[level])
    {
        lib_free(params);
        lib_free(points);
        return -1;
    }
    ms->params[level] = params;
    ms->dims[level][0] = nu;
    ms->dims[level][1] = nv;
    // Must stay the last write: it is what makes the level visible to readers without the lock. A
    // failure before it leaves the slot unbuilt, so a later call can try again.
    std::atomic_ref<double*>(ms->points[level]).store(points, std::memory_order_release);
    return 0;
}

mesh_search* mesh_search_new(int32_t levels, const typed_data* sfc, int32_t n)
{
    if (levels < 1)
        return nullptr;
    auto ms = static_cast<mesh_search*>(lib_calloc(1, sizeof(mesh_search)));
    if (!ms)
        return nullptr;
    ms->levels = levels;
    ms->trees = static_cast<bbox_tree**>(lib_calloc(size_t(levels), sizeof(bbox_tree*)));
    ms->points = static_cast<double**>(lib_calloc(size_t(levels), sizeof(double*)));
    ms->params = static_cast<double**>(lib_calloc(size_t(levels), sizeof(double*)));
    ms->dims = static_cast<int32_t(*)[2]>(lib_calloc(size_t(levels), sizeof(int32_t[2])));
    // The order matters: level 0 is built only once all four arrays exist. Since they are zeroed,
    // the slots not yet filled are null when a failed record is freed.
    if (!ms->trees || !ms->points || !ms->params || !ms->dims || mesh_search_build(sfc, 0, ms, n) < 0)
    {
        mesh_search_free(ms);
        return nullptr;
    }
    return ms;
}

mesh_search* mesh_search_copy(const mesh_search* ms)
{
    if (!ms || ms->levels < 1)
        return nullptr;
    auto copy = static_cast<mesh_search*>(lib_calloc(1, sizeof(mesh_search)));
    if (!copy)
        return nullptr;
    const int32_t levels = ms->levels;
    copy->levels = levels;
    copy->len_u = ms->len_u;
    copy->len_v = ms->len_v;
    copy->trees = static_cast<bbox_tree**>(lib_calloc(size_t(levels), sizeof(bbox_tree*)));
    copy->points = static_cast<double**>(lib_calloc(size_t(levels), sizeof(double*)));
    copy->params = static_cast<double**>(lib_calloc(size_t(levels), sizeof(double*)));
    copy->dims = static_cast<int32_t(*)[2]>(lib_calloc(size_t(levels), sizeof(int32_t[2])));
    bool ok = copy->trees && copy->points && copy->params && copy->dims;
    // The source's levels may grow while it is copied: take each one whole
    // or not at all.
    std::lock_guard<std::mutex> hold(build_lock);
    for (int32_t l = 0; ok && l < levels; ++l)
    {
        // A plain read is enough because writers hold the same lock. An unbuilt level stays null
        // in the copy, which can build it later by itself.
        if (!ms->points[l])
            continue;
        const size_t count = size_t(ms->dims[l][0]) * size_t(ms->dims[l][1]);
        copy->dims[l][0] = ms->dims[l][0];
        copy->dims[l][1] = ms->dims[l][1];
        copy->params[l] = static_cast<double*>(lib_malloc(sizeof(double) * 2 * count));
        copy->points[l] = static_cast<double*>(lib_malloc(sizeof(double) * 3 * count));
        copy->trees[l] = bbox_tree_copy(ms->trees[l]);
        // A null tree counts as a failure only if the source level has one.
        ok = copy->params[l] && copy->points[l] && (copy->trees[l] || !ms->trees[l]);
        if (ok)
        {
            std::memcpy(copy->params[l], ms->params[l], sizeof(double) * 2 * count);
            std::memcpy(copy->points[l], ms->points[l], sizeof(double) * 3 * count);
        }
    }
    if (!ok)
    {
        mesh_search_free(copy);
        return nullptr;
    }
    return copy;
}

point2 sfcdata_invert_point(const typed_data* sfc, mesh_search* ms, double margin, double tol, double x,
                            double y, double z)
{
    if (!sfc || !ms)
        return {inf, inf};
    double d[4];
    const int defaulted = sfcdata_domain(sfc->code_word, sfc->payload, d);
    const int closed_u = sfcdata_is_closed(sfc->code_word, sfc->payload, 0);
    const int closed_v = sfcdata_is_closed(sfc->code_word, sfc->payload, 1);
    const double corners[4][2] = {{d[0], d[2]}, {d[1], d[2]}, {d[1], d[3]}, {d[0], d[3]}};
    int edges[4];
    const int collapsed = sfc_degenerate_edges(sfc, corners, edges);
    bool on_edge[4] = {false, false, false, false};
    for (int i = 0; i < collapsed; ++i)
        on_edge[edges[i]] = true;
    const double du = d[1] - d[0], dv = d[3] - d[2];
    double window[4] = {d[0], d[1], d[2], d[3]};
    // A closed direction keeps its exact range, and so does a side that has collapsed to a point.
    // With margin 0.1, an open u range of 0 to 2 becomes -0.2 to 2.2. A defaulted domain is
    // widened on all four sides regardless.
    if (defaulted || !closed_u)
    {
        if (defaulted || !on_edge[3])
            window[0] -= margin * du;
        if (defaulted || !on_edge[1])
            window[1] += margin * du;
    }
    if (defaulted || !closed_v)
    {
        if (defaulted || !on_edge[0])
            window[2] -= margin * dv;
        if (defaulted || !on_edge[2])
            window[3] += margin * dv;
    }
    const double p[3] = {x, y, z};
    for (int32_t l = 0; l < ms->levels; ++l)
    {
        double us, vs;
        if (nearest_sample(ms, l, x, y, z, &us, &vs))
        {
            repair_pole_start(sfc, d, edges, collapsed, ms->dims[l][0], ms->dims[l][1], p, &us, &vs);
            const point2 uv = sfcdata_project_point(sfc, x, y, z, us, vs, window);
            if (std::isfinite(uv.x))
            {
                const point3 s = sfcdata_point(sfc, nullptr, nullptr, uv.x, uv.y);
                // The projection may settle on a point that is not close enough, so the distance
                // is measured again on the surface. The comparison is strict: a tol of 0 accepts
                // nothing.
                if (point3_distance(s, {x, y, z}) < tol)
                    return uv;
            }
        }
        // The result can be ignored: a level that could not be built yields no sample in the next
        // round, and the levels after it then fail for want of a predecessor, so the search ends
        // with (inf, inf). The hint 0 has no effect above level 0.
        if (l + 1 < ms->levels && !level_points(ms, l + 1))
            mesh_search_build(sfc, l + 1, ms, 0);
    }
    return {inf, inf};
}

namespace
{
// The comma expression calls the setter for its effect and then yields true, so the copy function
// is installed during static initialisation.
const bool copy_installed = (set_mesh_search_copy_fn(mesh_search_copy), true);
}
