// The distance below which two vertices of a point set count as one point.
#include "mesh/mesh_merge.h"
#include "runtime/alloc.h"
#include "runtime/bbox_tree.h"
#include "runtime/bbox_tree_radius.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
double distance(const double* p, const double* q)
{
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                     (p[2] - q[2]) * (p[2] - q[2]));
}

bool finite_point(const double* p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}
} // namespace

double tri_mesh_zerotol(const double (*points)[3], int32_t n)
{
    if (!points || n < 2)
        return 0;
    double largest = 0;
    lib_array<int32_t> good;
    if (!good.reserve(size_t(n)))
        return 0;
    for (int32_t v = 0; v < n; ++v)
    {
        for (int k = 0; k < 3; ++k)
            if (std::isfinite(points[v][k]))
                largest = std::max(largest, std::fabs(points[v][k]));
            else
                print_warning("tri_mesh_zerotol(): vertex %d is bad\n", v);
        if (finite_point(points[v]))
            good.push_back(v); // within the reserved room
    }
    const double bound = std::max(largest * 1e-9, 1e-9);
    if (good.size() < 2)
        return 0;
    // The tree holds the finite points only; its indices map through good.
    auto copy = static_cast<double(*)[3]>(lib_malloc(good.size() * sizeof(double[3])));
    if (!copy)
        return 0;
    for (size_t i = 0; i < good.size(); ++i)
        std::memcpy(copy[i], points[good[i]], sizeof(double[3]));
    bbox_tree* tree = bbox_tree_create(copy, int32_t(good.size())); // takes the copy over
    if (!tree)
        return 0;
    double dups = 0;
    bool ok = true;
    for (size_t i = 0; ok && i < good.size(); ++i)
    {
        const double* p = points[good[i]];
        int32_t* near = bbox_tree_query_radius(tree, p[0], p[1], p[2], bound * bound);
        ok = near != nullptr;
        for (uint64_t k = 0; ok && k < shvec_size(near); ++k)
        {
            const double d = distance(p, points[good[size_t(near[k])]]);
            if (d < bound)
                dups = std::max(dups, d);
        }
        shvec_free(near);
    }
    double legitimate = std::numeric_limits<double>::infinity();
    if (ok && bound / dups >= 2)
        for (size_t i = 0; ok && i < good.size(); ++i)
        {
            const double* p = points[good[i]];
            int32_t* near =
                bbox_tree_k_nearest(std::min<int32_t>(int32_t(good.size()), 20), tree, p[0], p[1], p[2]);
            ok = near != nullptr;
            for (uint64_t k = 0; ok && k < shvec_size(near); ++k)
            {
                const double d = distance(p, points[good[size_t(near[k])]]);
                if (d > dups)
                    legitimate = std::min(legitimate, d);
            }
            shvec_free(near);
        }
    bbox_tree_destroy(tree);
    if (!ok)
        return 0;
    if (bound / dups < 2)
    {
        print_warning(
            "tri_mesh_zerotol(): minimum distance between vertices (%g) is too close to crude upper "
            "bound (%g)\n",
            dups, bound);
        print_warning("\tclean might not be necessary\n");
        return 0;
    }
    if (log_level != 0)
        print_info("tri_mesh_zerotol(): min legitimate distance between verts=%g, max dist between dups=%g\n",
                   legitimate, dups);
    if (legitimate / dups < 10)
    {
        print_warning("tri_mesh_zerotol(): cannot determine zero tolerance, clean might not be necessary\n");
        return 0;
    }
    return dups;
}
