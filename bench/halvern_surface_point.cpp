// links: halvern_static
// The surface point dispatch per code with first and second derivatives: a
// bicubic coefficient patch, a sphere, a cubic uniform B-spline, a patch
// grid (Newton root per point) and the offset of a sphere (third
// derivatives of the base per point), and the normal with curvature.
#include "numerics/bipoly.h"
#include "numerics/poly3d.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "surfaces/offset_surface.h"
#include "surfaces/patch_grid.h"
#include "surfaces/sphere_surface.h"
#include "surfaces/surface_frame.h"
#include "surfaces/surface_normal.h"
#include "surfaces/surface_point.h"
#include "surfaces/ubspline_surface.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

sfcdata* bicubic_patch()
{
    sfcdata* s = sfcdata_new(SFC_COEFF_PATCH);
    auto patch = static_cast<double**>(hvec_new(3, sizeof(double*)));
    for (int c = 0; c < 3; ++c)
    {
        patch[c] = bipoly_new(3, 3);
        for (int i = 0; i < 16; ++i)
            patch[c][i] = std::sin(i + 3.0 * c);
    }
    auto body = static_cast<double*>(s->payload);
    *reinterpret_cast<double***>(body) = patch;
    std::copy(identity, identity + 12, body + 1);
    return s;
}

sfcdata* sphere_record()
{
    sfcdata* s = sfcdata_new(SFC_SPHERE);
    auto body = static_cast<sphere_body*>(s->payload);
    body->radius = 2;
    std::copy(identity, identity + 12, body->frame);
    return s;
}

sfcdata* cubic_ubspline()
{
    sfcdata* s = sfcdata_new(SFC_UBSPLINE);
    auto body = static_cast<ubspline_body*>(s->payload);
    for (int c = 0; c < 3; ++c)
    {
        body->net[c] = reinterpret_cast<double**>(alloc_2d(10, 10, sizeof(double)));
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 10; ++i)
                body->net[c][j][i] = std::cos(i + 2.0 * j + c);
    }
    body->ncols = body->nrows = 10;
    body->k = 2;
    return s;
}

sfcdata* paraboloid_grid()
{
    sfcdata* s = sfcdata_new(SFC_PATCH_GRID);
    auto body = static_cast<patch_grid_body*>(s->payload);
    body->sx = body->sy = 1;
    std::copy(identity, identity + 12, body->frame);
    body->poly = poly3d_new(2);
    body->poly[1][0][1] = 1;
    body->poly[0][0][0] = body->poly[0][2][0] = -1;
    auto centre = static_cast<double(*)[3]>(lib_calloc(1, 3 * sizeof(double)));
    body->tree = bbox_tree_create(centre, 1);
    body->seeds = static_cast<double*>(shvec_new(1, sizeof(double)));
    body->seeds[0] = 0.3;
    body->tol = 1;
    return s;
}

sfcdata* sphere_offset()
{
    sfcdata* base = sphere_record();
    sfcdata* s = sfcdata_new(SFC_OFFSET);
    auto body = static_cast<offset_body*>(s->payload);
    body->base = {base->code, base->payload};
    body->distance = 0.5;
    base->payload = nullptr;
    sfcdata_free(base);
    return s;
}

template <sfcdata* (*Make)()> void BM_SurfacePoint(benchmark::State& state)
{
    sfcdata* s = Make();
    const auto* ref = reinterpret_cast<const typed_data*>(s);
    double d1[6], d2[9];
    double u = 0.1;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(sfcdata_point(ref, d1, d2, 3.3 + u, 4.4 - u));
        u = u < 0.5 ? u + 1e-3 : 0.1;
    }
    sfcdata_free(s);
}

void BM_SphereNormalCurvature(benchmark::State& state)
{
    sfcdata* s = sphere_record();
    double n[3], curv[3];
    for (auto _ : state)
        benchmark::DoNotOptimize(sfcdata_eval(reinterpret_cast<const typed_data*>(s), n, curv, 0.4, 0.3));
    sfcdata_free(s);
}
} // namespace

BENCHMARK(BM_SurfacePoint<bicubic_patch>);
BENCHMARK(BM_SurfacePoint<sphere_record>);
BENCHMARK(BM_SurfacePoint<cubic_ubspline>);
BENCHMARK(BM_SurfacePoint<paraboloid_grid>);
BENCHMARK(BM_SurfacePoint<sphere_offset>);
BENCHMARK(BM_SphereNormalCurvature);
