// links: halvern_static qor_platform_kernel
// Point and second derivatives of a rational bicubic B-spline surface with
// interior knots: the library's table-driven evaluation against OCCT's
// Geom_BSplineSurface::D2 on the same surface and parameters (OCCT comes in
// through the geometry-kernel stand-in, which links it).
#include "numerics/bspline_basis.h"
#include "numerics/bspline_sfc_eval.h"
#include "runtime/alloc.h"

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Degree 3 both ways, 8 x 8 control points, knots 0, 0.2, ..., 1 inside.
struct surfaces
{
    // Clamped knots: 12 values = 8 control points + degree 3 + 1. Both directions read this one
    // vector.
    std::vector<double> knots = {0, 0, 0, 0, 0.2, 0.4, 0.6, 0.8, 1, 1, 1, 1};
    std::vector<double> ctrl;
    iges_bspline_sfc rec{};
    bspline_sfc_eval eval{};
    opencascade::handle<Geom_BSplineSurface> occt;

    // rec keeps raw pointers into knots and ctrl, and eval points at rec, so the vectors must be
    // complete before their data() is taken and the object must stay where it was built.
    surfaces()
    {
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i)
            {
                // i runs fastest, so point (i, j) starts at 4 * (i + 8 * j). The weight cycles
                // through 1, 1.1 and 1.2; for i = 2, j = 1 it is 1.2, which makes the surface
                // truly rational.
                ctrl.insert(ctrl.end(), {double(i), double(j), std::sin(i + 2.0 * j), 1 + 0.1 * ((i * j) % 3)});
            }
        // Highest control point index, not the count: 7 for 8 points.
        rec.K1 = rec.K2 = 7;
        rec.M1 = rec.M2 = 3;
        rec.S = rec.T = knots.data();
        rec.ctrl = reinterpret_cast<double(*)[4]>(ctrl.data());
        eval.sfc = &rec;
        // Each direction gets its own table although the knots are equal, because the destructor
        // frees both; one shared table would be freed twice.
        eval.basis_u = nubs_basis_all(3, knots.data(), int(knots.size()), nubs_basis_shifted);
        eval.basis_v = nubs_basis_all(3, knots.data(), int(knots.size()), nubs_basis_shifted);
        TColgp_Array2OfPnt poles(1, 8, 1, 8);
        TColStd_Array2OfReal weights(1, 8, 1, 8);
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i)
            {
                const double* c = &ctrl[size_t(4 * (i + 8 * j))];
                poles(i + 1, j + 1) = gp_Pnt(c[0], c[1], c[2]);
                weights(i + 1, j + 1) = c[3];
            }
        // OCCT takes distinct knots with multiplicities instead of the repeated list: 4 + 1 + 1 +
        // 1 + 1 + 4 = 12, the length of knots.
        TColStd_Array1OfReal k(1, 6);
        TColStd_Array1OfInteger m(1, 6);
        for (int i = 0; i < 6; ++i)
        {
            k(i + 1) = 0.2 * i;
            m(i + 1) = i == 0 || i == 5 ? 4 : 1;
        }
        occt = new Geom_BSplineSurface(poles, weights, k, k, m, m, 3, 3);
    }
    ~surfaces()
    {
        free_2d(reinterpret_cast<void**>(eval.basis_u));
        free_2d(reinterpret_cast<void**>(eval.basis_v));
    }
};

void BM_HalvernSurfaceD2(benchmark::State& state)
{
    surfaces s;
    double p[3], d1[6], d2[9];
    int k = 0;
    for (auto _ : state)
    {
        // u steps through 97 values and v through 89, both ends included (k = 96 gives u = 1, k =
        // 97 returns to 0). As 97 and 89 share no factor, a pair repeats only after 8,633
        // evaluations.
        const double u = (k % 97) / 96.0, v = (k % 89) / 88.0;
        iges_bspline_sfc_eval(p, &s.eval, d1, d2, u, v);
        benchmark::DoNotOptimize(d2[0]);
        ++k;
    }
}
BENCHMARK(BM_HalvernSurfaceD2);

void BM_OcctSurfaceD2(benchmark::State& state)
{
    surfaces s;
    gp_Pnt p;
    gp_Vec du, dv, duu, dvv, duv;
    int k = 0;
    for (auto _ : state)
    {
        // Same sequence as in BM_HalvernSurfaceD2, so both sides evaluate the same points.
        const double u = (k % 97) / 96.0, v = (k % 89) / 88.0;
        s.occt->D2(u, v, p, du, dv, duu, dvv, duv);
        benchmark::DoNotOptimize(duv);
        ++k;
    }
}
BENCHMARK(BM_OcctSurfaceD2);
} // namespace

BENCHMARK_MAIN();
