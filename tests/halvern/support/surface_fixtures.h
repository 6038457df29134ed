// Surface records for the surface tests: each builder returns a new sfcdata
// (freed with sfcdata_free) whose body owns what it names.
#pragma once

#include "numerics/bipoly.h"
#include "numerics/poly3d.h"
#include "runtime/alloc.h"
#include "runtime/bbox_tree.h"
#include "runtime/hvec.h"
#include "surfaces/offset_surface.h"
#include "surfaces/patch_grid.h"
#include "surfaces/sphere_surface.h"
#include "surfaces/surface_frame.h"
#include "surfaces/ubspline_surface.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace surface_fixtures
{
inline const double identity_frame[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// A bipoly of degrees (nu, nv) from its rows (v^0 first, u powers descending).
inline double* bipoly_of(int nu, int nv, std::initializer_list<double> coeffs)
{
    double* c = bipoly_new(nu, nv);
    std::copy(coeffs.begin(), coeffs.end(), c);
    return c;
}

// Code 18 (or 19 with a fourth, weight, array) over the given arrays.
inline sfcdata* coeff_patch(std::vector<double*> arrays, const double* frame = identity_frame)
{
    sfcdata* s = sfcdata_new(arrays.size() == 4 ? SFC_RATIONAL_PATCH : SFC_COEFF_PATCH);
    auto patch = static_cast<double**>(hvec_new(arrays.size(), sizeof(double*)));
    std::copy(arrays.begin(), arrays.end(), patch);
    auto body = static_cast<double*>(s->payload);
    *reinterpret_cast<double***>(body) = patch;
    std::copy(frame, frame + 12, body + 1);
    return s;
}

// x = u, y = v, z = u v.
inline sfcdata* bilinear_patch(const double* frame = identity_frame)
{
    return coeff_patch(
        {bipoly_of(1, 1, {1, 0, 0, 0}), bipoly_of(1, 1, {0, 0, 0, 1}), bipoly_of(1, 1, {0, 0, 1, 0})}, frame);
}

// A curved cubic patch: x = u + v^2, y = v - u^2 v, z = u^3 - u v + v^3.
inline std::vector<double*> cubic_arrays()
{
    return {bipoly_of(3, 3, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}),
            bipoly_of(3, 3, {0, 0, 0, 0, 0, -1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}),
            bipoly_of(3, 3, {1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 1})};
}

inline sfcdata* sphere(double r, const double* frame = identity_frame)
{
    sfcdata* s = sfcdata_new(SFC_SPHERE);
    auto body = static_cast<sphere_body*>(s->payload);
    body->radius = r;
    std::copy(frame, frame + 12, body->frame);
    return s;
}

// A net of ncols x nrows control points on a wavy sheet.
inline sfcdata* ubspline(int k, int ncols, int nrows, bool periodic_u, bool periodic_v)
{
    sfcdata* s = sfcdata_new(SFC_UBSPLINE);
    auto body = static_cast<ubspline_body*>(s->payload);
    for (int c = 0; c < 3; ++c)
    {
        body->net[c] = reinterpret_cast<double**>(alloc_2d(uint64_t(nrows), uint64_t(ncols), sizeof(double)));
        for (int j = 0; j < nrows; ++j)
            for (int i = 0; i < ncols; ++i)
                body->net[c][j][i] = c == 0   ? i + 0.1 * j * j
                                     : c == 1 ? j + 0.2 * std::sin(i)
                                              : std::cos(i + 2.0 * j);
    }
    body->ncols = ncols;
    body->nrows = nrows;
    body->k = k;
    body->periodic_u = periodic_u;
    body->periodic_v = periodic_v;
    return s;
}

// F = z - (x^2 + y^2) over one patch with the seed z0.
inline sfcdata* paraboloid_grid(double sx, double ox, double sy, double oy, int swap, double z0 = 0.3)
{
    sfcdata* s = sfcdata_new(SFC_PATCH_GRID);
    auto body = static_cast<patch_grid_body*>(s->payload);
    body->sx = sx, body->ox = ox, body->sy = sy, body->oy = oy;
    std::copy(identity_frame, identity_frame + 12, body->frame);
    double*** f = poly3d_new(2);
    f[1][0][1] = 1;  // z
    f[0][0][0] = -1; // x^2
    f[0][2][0] = -1; // y^2
    body->poly = f;
    auto centre = static_cast<double(*)[3]>(lib_calloc(1, 3 * sizeof(double)));
    body->tree = bbox_tree_create(centre, 1);
    body->seeds = static_cast<double*>(shvec_new(1, sizeof(double)));
    body->seeds[0] = z0;
    body->tol = 1;
    body->swap = swap;
    return s;
}

// The offset of base by d; the base record's body moves into the offset.
inline sfcdata* offset_of(sfcdata* base, double d)
{
    sfcdata* s = sfcdata_new(SFC_OFFSET);
    auto body = static_cast<offset_body*>(s->payload);
    body->base = {base->code, base->payload};
    body->distance = d;
    base->payload = nullptr;
    sfcdata_free(base);
    return s;
}

inline const typed_data* ref(const sfcdata* s)
{
    return reinterpret_cast<const typed_data*>(s);
}
} // namespace surface_fixtures
