// links: halvern_static qor_platform_kernel
// Surfaces made from curves with first and second derivatives through the
// point dispatch, at 1,000,000 points each, next to OCCT's D2 of the
// matching surfaces (extrusion, revolution, ruled surface, torus), and the
// C2 loft on a 100 x 100 grid with and without priming its section cache
// per u.  OCCT comes in through the geometry-kernel stand-in, which links it.
#include "curves/cedge.h"
#include "curves/cedge_hermite.h"
#include "curves/circle_arcs.h"
#include "numerics/bipoly.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "surfaces/curve_surfaces.h"
#include "surfaces/lofted_surface.h"
#include "surfaces/surface_frame.h"
#include "surfaces/surface_point.h"
#include "surfaces/torus_surface.h"

#include "../tests/halvern/support/occt_curves.h"

#include <GeomFill.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax3.hxx>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace
{
constexpr int side = 1000; // 1,000,000 points per pass
// A 3 x 3 identity followed by three zeros, copied into every frame below so that the surfaces
// stay in the coordinates of their curves.
const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// A planar cubic (one PPOLY segment) and OCCT's Bezier curve of it.
const double cubic_rows[3][4] = {{0.5, -1, 3.5, 0}, {-0.3, 0.6, 0.7, 1}, {0, 0, 0, 0}};
const double second_rows[3][4] = {{0.1, 0.2, 1, 0}, {0, -0.3, 0.5, 2}, {0.4, 0, 0, 1}};

// Builds a one-segment curve from rows of coefficients, highest power first. The rows are copied
// to the heap, so the segment does not depend on the caller's array; calloc leaves the fields not
// set here at zero.
cedge* cubic(const double (&c)[3][4])
{
    auto* seg = static_cast<cedge*>(lib_calloc(1, sizeof(cedge)));
    auto* data = static_cast<double*>(lib_malloc(sizeof c));
    std::memcpy(data, c, sizeof c);
    seg->type = SEG_PPOLY;
    seg->n = 4;
    seg->data = data;
    for (int i = 0; i < 3; ++i)
    {
        // The stored ends must agree with the polynomial: at t = 0 only the constant remains, at t
        // = 1 the coefficients add up. For cubic_rows, x goes from 0 to 0.5 - 1 + 3.5 = 3 and y
        // from 1 to 2.
        seg->p0[i] = c[i][3];
        seg->p1[i] = c[i][0] + c[i][1] + c[i][2] + c[i][3];
    }
    return seg;
}

Handle(Geom_BezierCurve) occt_cubic(const double (&c)[3][4])
{
    return occt_curves::bezier_of_power(c);
}

sfcdata* extrusion()
{
    sfcdata* s = sfcdata_new(SFC_EXTRUSION);
    auto* b = static_cast<extrusion_body*>(s->payload);
    b->curve = cubic(cubic_rows);
    b->mode = 1;
    std::memcpy(b->frame, identity, sizeof identity);
    return s;
}

sfcdata* revolution()
{
    sfcdata* s = sfcdata_new(SFC_REVOLUTION);
    auto* b = static_cast<revolution_body*>(s->payload);
    b->profile = cubic(cubic_rows);
    // These periods match the box in make: u covers one full turn, 0 to 2 pi, and v the whole
    // profile, 0 to 1.
    b->v_period = 1;
    b->u_period = 2 * std::numbers::pi;
    std::memcpy(b->frame, identity, sizeof identity);
    return s;
}

sfcdata* ruled()
{
    sfcdata* s = sfcdata_new(SFC_RULED);
    auto* b = static_cast<ruled_body*>(s->payload);
    b->curve1 = cubic(cubic_rows);
    b->curve2 = cubic(second_rows);
    b->mode = 1;
    std::memcpy(b->frame, identity, sizeof identity);
    return s;
}

sfcdata* torus()
{
    sfcdata* s = sfcdata_new(SFC_TORUS);
    auto* t = static_cast<torus_body*>(s->payload);
    // Radii 3 and 0.7 must stay equal to those given to Geom_ToroidalSurface in make.
    t->major_x = t->major_y = 3;
    t->minor_r = t->minor_z = 0.7;
    std::memcpy(t->frame, identity, sizeof identity);
    return s;
}

// Evaluates a side x side grid. The upper ends are left out: with u from 0 to 1 the last sample is
// 0.999. Adding a coordinate and a second derivative to the returned sum keeps the evaluations
// from being optimized away.
double ours_pass(const sfcdata* s, double u0, double u1, double v0, double v1)
{
    double sum = 0, d1[6], d2[9];
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
        {
            const point3 p = sfcdata_point(reinterpret_cast<const typed_data*>(s), d1, d2,
                                           u0 + (u1 - u0) * i / side, v0 + (v1 - v0) * j / side);
            sum += p.x + d2[0];
        }
    return sum;
}

// Same grid and same kind of sum as ours_pass. The two sums need not agree, since a second
// derivative depends on the scale of the parameters and the boxes can differ.
double occt_pass(const Handle(Geom_Surface) & s, double u0, double u1, double v0, double v1)
{
    double sum = 0;
    gp_Pnt p;
    gp_Vec du, dv, duu, dvv, duv;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
        {
            s->D2(u0 + (u1 - u0) * i / side, v0 + (v1 - v0) * j / side, p, du, dv, duu, dvv, duv);
            sum += p.X() + duu.X();
        }
    return sum;
}

// ours is a plain pointer without a destructor here, so whoever calls make must pass it to
// sfcdata_free; the handle releases theirs by itself.
struct matched
{
    sfcdata* ours;
    Handle(Geom_Surface) theirs;
    double u0, u1, v0, v1;  // our parameter box
    double U0, U1, V0, V1;  // OCCT's of the same piece
};

matched make(int which)
{
    switch (which)
    {
    case 0:
        // Our u runs from 0 to 4 over the piece that OCCT covers with 0 to 1; v is the same on
        // both sides.
        return {extrusion(), new Geom_SurfaceOfLinearExtrusion(occt_cubic(cubic_rows), gp_Dir(0, 0, 1)), 0, 4, -1, 1,
                0, 1, -1, 1};
    case 1:
        return {revolution(), new Geom_SurfaceOfRevolution(occt_cubic(cubic_rows), gp_Ax1(gp::Origin(), gp::DX())), 0,
                2 * std::numbers::pi, 0, 1, 0, 2 * std::numbers::pi, 0, 1};
    case 2:
        return {ruled(), GeomFill::Surface(occt_cubic(cubic_rows), occt_cubic(second_rows)), 0, 1, 0, 1, 0, 1, 0, 1};
    default:
        // Our box is -1 to 1 both ways, while OCCT takes angles from -pi/2 to pi/2. Both describe
        // a quarter of the torus: half a turn each way.
        return {torus(), new Geom_ToroidalSurface(gp_Ax3(gp::Origin(), gp::DZ(), gp::DX()), 3, 0.7), -1, 1, -1, 1,
                -std::numbers::pi / 2, std::numbers::pi / 2, -std::numbers::pi / 2, std::numbers::pi / 2};
    }
}

// Indexed by the same benchmark argument as the switch in make, so the order of the two must
// match.
const char* names[4] = {"extrusion", "revolution", "ruled", "torus"};

void BM_HalvernCurveSurfaceD2(benchmark::State& state)
{
    // Built before the loop, so the time covers evaluation only.
    matched m = make(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ours_pass(m.ours, m.u0, m.u1, m.v0, m.v1));
    state.SetLabel(names[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * side * side);
    sfcdata_free(m.ours);
}
BENCHMARK(BM_HalvernCurveSurfaceD2)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_OcctCurveSurfaceD2(benchmark::State& state)
{
    matched m = make(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(occt_pass(m.theirs, m.U0, m.U1, m.V0, m.V1));
    state.SetLabel(names[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * side * side);
    // make builds our surface for this run too, although only theirs is timed.
    sfcdata_free(m.ours);
}
BENCHMARK(BM_OcctCurveSurfaceD2)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The fillet gap of a curved floor and a wall (x = 0), strips along y, and
// a path whose plane turns as it goes.
struct fillet_loft
{
    // Each row holds the 9 coefficients of one coordinate, the 3 x 3 terms of a polynomial of
    // degree 2 in both parameters.
    sfcdata* floor = patch({{0, 1, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1, 0, 0, 0}, {0.1, 0, 0, 0, -0.1, 0, 0, 0, 0.05}});
    sfcdata* wall = patch({{0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1, 0, 0, 0}});
    sfcdata* loft = sfcdata_new(SFC_C2_LOFTED);

    static sfcdata* patch(const double (&rows)[3][9])
    {
        sfcdata* s = sfcdata_new(SFC_COEFF_PATCH);
        auto arrays = static_cast<double**>(hvec_new(3, sizeof(double*)));
        for (int c = 0; c < 3; ++c)
        {
            arrays[c] = bipoly_new(2, 2);
            std::memcpy(arrays[c], rows[c], sizeof rows[c]);
        }
        // The payload begins with the pointer to the three coefficient arrays; the twelve frame
        // numbers follow from the second double on, which relies on a pointer being as wide as a
        // double.
        auto* body = static_cast<double*>(s->payload);
        *reinterpret_cast<double***>(body) = arrays;
        std::memcpy(body + 1, identity, sizeof identity);
        return s;
    }
    static cedge* strip(point3 a, point3 b, sfcdata* on)
    {
        const double p0[3] = {a.x, a.y, a.z}, p1[3] = {b.x, b.y, b.z};
        cedge* c = cedge_line(p0, p1);
        c->comp = 1;
        c->sfcdata = on;
        // The strip only borrows its surface. The destructor frees floor and wall itself, so they
        // must not be freed along with the loft as well.
        c->sfcdata_shared = 1;
        return c;
    }
    explicit fillet_loft(bool cache)
    {
        auto* b = static_cast<lofted_body*>(loft->payload);
        b->ss[0] = strip({1, -1, 0}, {1, 4, 0}, floor);
        b->ss[1] = strip({-1, 1, 0}, {4, 1, 0}, wall);
        // Power form again: x = 0.1 t^2 + 0.45, y = 3 t, z = 0.15 t + 0.5, so the path leads from
        // (0.45, 0, 0.5) to (0.55, 3, 0.65).
        const double path[3][4] = {{0, 0.1, 0, 0.45}, {0, 0, 3, 0}, {0, 0, 0.15, 0.5}};
        b->path = cubic(path);
        std::memcpy(b->frame, identity, sizeof identity);
        // Without this buffer the loft runs uncached, which is the case the benchmark compares
        // against.
        if (cache)
            b->cache = static_cast<double*>(lib_calloc(100, sizeof(double)));
    }
    ~fillet_loft()
    {
        // The loft goes first because its strips still point at floor and wall.
        sfcdata_free(loft);
        sfcdata_free(floor);
        sfcdata_free(wall);
    }
};

void BM_HalvernC2LoftGrid(benchmark::State& state)
{
    const bool prime = state.range(0) != 0;
    fillet_loft f(prime);
    const auto* s = reinterpret_cast<const typed_data*>(f.loft);
    for (auto _ : state)
    {
        double sum = 0, d1[6], d2[9];
        // u is the outer loop so that one priming call serves 100 values of v; with the loops
        // swapped, every point would need its own.
        for (int i = 0; i < 100; ++i)
        {
            // u is taken at cell middles, 0.005 to 0.995, whereas v below reaches both 0 and 1.
            const double u = (i + 0.5) / 100;
            // An infinite v asks for the section at this u to be put in the cache rather than for
            // a point. It has to come before the points of that u and be repeated when u changes;
            // what it returns is ignored, and d1 and d2 are scratch.
            if (prime)
                sfcdata_point(s, d1, d2, u, std::numeric_limits<double>::infinity());
            for (int j = 0; j < 100; ++j)
                sum += sfcdata_point(s, d1, d2, u, j / 99.0).x + d2[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(prime ? "cache primed per u" : "no cache");
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_HalvernC2LoftGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
