// links: halvern_static qor_platform_kernel
// Arc length and nearest point of one clamped cubic B-spline curve with 1 to
// 100 spans: the library's curved edge (one BSPLINE segment per span over a
// shared record) against OCCT's Geom_BSplineCurve, adaptive integration
// (GCPnts_AbscissaPoint::Length) and projection (GeomAPI_ProjectPointOnCurve)
// on the same control points, knots and query points, and 1,000 points
// spaced evenly by arc length (cedge_pts, with the length caches cold and
// warm, against GCPnts_UniformAbscissa), also on the same curve with every
// other span a PPOLY segment (the span's power form), as curves built from
// mixed sources come.  The counter "length" carries each side's result so
// their agreement can be read off the run.
#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_distance_query.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_pts.h"
#include "curves/iges_bspline_curve.h"
#include "numerics/bspline_basis.h"
#include "runtime/alloc.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GCPnts_UniformAbscissa.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int degree = 3;

struct curve_pair
{
    std::vector<double> knots;
    std::vector<double> ctrl; // x, y, z, w per point
    iges_bspline_curve rec{};
    cedge_bspline_data data{};
    std::vector<cedge> segs;
    opencascade::handle<Geom_BSplineCurve> occt;

    explicit curve_pair(int spans)
    {
        const int count = spans + degree;
        for (int i = 0; i <= degree; ++i)
            knots.push_back(0);
        for (int i = 1; i < spans; ++i)
            knots.push_back(i);
        for (int i = 0; i <= degree; ++i)
            knots.push_back(spans);
        TColgp_Array1OfPnt poles(1, count);
        for (int i = 0; i < count; ++i)
        {
            const double p[3] = {i * 1.0, std::sin(i * 0.7) * 2, std::cos(i * 0.3)};
            ctrl.insert(ctrl.end(), {p[0], p[1], p[2], 1});
            poles(i + 1) = gp_Pnt(p[0], p[1], p[2]);
        }
        rec.K = count - 1;
        rec.M = degree;
        rec.PROP3 = 1;
        rec.knots = knots.data();
        rec.ctrl = reinterpret_cast<double(*)[4]>(ctrl.data());
        data = {&rec, nubs_basis_all(degree, knots.data(), int(knots.size()), nubs_basis_shifted)};
        TColStd_Array1OfReal distinct(1, spans + 1);
        TColStd_Array1OfInteger mults(1, spans + 1);
        for (int i = 0; i <= spans; ++i)
        {
            distinct(i + 1) = i;
            mults(i + 1) = (i == 0 || i == spans) ? degree + 1 : 1;
        }
        occt = new Geom_BSplineCurve(poles, distinct, mults, degree);
        // The segments' stored ends are the curve's points at the knots.
        segs.resize(size_t(spans));
        for (int s = 0; s < spans; ++s)
        {
            cedge& c = segs[size_t(s)];
            c = cedge{};
            c.type = SEG_BSPLINE;
            c.data = &data;
            c.knot_span = 1;
            c.t_start = s;
            c.t_end = s + 1;
            c.idx = s;
            c.last = spans - 1;
            const gp_Pnt p0 = occt->Value(s), p1 = occt->Value(s + 1);
            c.p0[0] = p0.X(), c.p0[1] = p0.Y(), c.p0[2] = p0.Z();
            c.p1[0] = p1.X(), c.p1[1] = p1.Y(), c.p1[2] = p1.Z();
        }
    }
    ~curve_pair() { free_2d(reinterpret_cast<void**>(data.span_table)); }

    void clear_caches()
    {
        for (cedge& c : segs)
            c.arclen = 0, c.arclen_panels = 0;
    }
};

void HalvernArcLength(benchmark::State& state)
{
    curve_pair c(int(state.range(0)));
    double L = 0;
    for (auto _ : state)
    {
        c.clear_caches();
        L = cedge_arclength(c.segs.data());
        benchmark::DoNotOptimize(L);
    }
    state.counters["length"] = L;
    double panels = 0;
    for (const cedge& s : c.segs)
        panels += s.arclen_panels;
    state.counters["panels_per_span"] = panels / double(c.segs.size());
}

void OcctArcLength(benchmark::State& state)
{
    curve_pair c(int(state.range(0)));
    GeomAdaptor_Curve adaptor(c.occt);
    double L = 0;
    for (auto _ : state)
    {
        L = GCPnts_AbscissaPoint::Length(adaptor, 1e-12);
        benchmark::DoNotOptimize(L);
    }
    state.counters["length"] = L;
}

// Query points scattered around the curve.
std::vector<gp_Pnt> query_points(int spans)
{
    std::vector<gp_Pnt> pts;
    for (int i = 0; i < 16; ++i)
    {
        const double x = (i + 0.37) * (spans + degree - 1) / 16.0;
        pts.emplace_back(x, std::cos(x) * 1.5, 0.5 * std::sin(2.1 * x));
    }
    return pts;
}

void HalvernNearestPoint(benchmark::State& state)
{
    curve_pair c(int(state.range(0)));
    const std::vector<gp_Pnt> pts = query_points(int(state.range(0)));
    double sum = 0;
    for (auto _ : state)
    {
        sum = 0;
        for (const gp_Pnt& p : pts)
        {
            cedge_point_rec r;
            cedge_distance_query(&r, c.segs.data(), 0, p.X(), p.Y(), p.Z(), 1e-12, 1e-10, -1, 0);
            sum += std::hypot(r.p[0] - p.X(), r.p[1] - p.Y(), r.p[2] - p.Z());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["distance_sum"] = sum;
}

void OcctNearestPoint(benchmark::State& state)
{
    curve_pair c(int(state.range(0)));
    const std::vector<gp_Pnt> pts = query_points(int(state.range(0)));
    double sum = 0;
    for (auto _ : state)
    {
        sum = 0;
        for (const gp_Pnt& p : pts)
        {
            GeomAPI_ProjectPointOnCurve proj(p, c.occt);
            sum += proj.NbPoints() > 0 ? proj.LowerDistance() : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["distance_sum"] = sum;
}

// The curve of curve_pair with its odd spans as PPOLY segments: each
// span's power form in its own parameter u in [0, 1], from OCCT's
// derivatives at the span's middle, re-expanded about u = 0.
struct mixed_pair
{
    curve_pair base;
    std::vector<double> coeffs; // 12 per PPOLY span: x, y, z, each u^3 .. u^0

    explicit mixed_pair(int spans) : base(spans), coeffs(size_t(spans) * 12)
    {
        for (int s = 1; s < spans; s += 2)
        {
            gp_Pnt p;
            gp_Vec d1, d2, d3;
            base.occt->D3(s + 0.5, p, d1, d2, d3);
            double* c = &coeffs[size_t(s) * 12];
            for (int i = 0; i < 3; ++i)
            {
                // a + b v + c v^2 + d v^3 with v = u - 1/2.
                const double a = p.Coord(i + 1), b = d1.Coord(i + 1), q = d2.Coord(i + 1) / 2,
                             d = d3.Coord(i + 1) / 6;
                c[4 * i + 0] = d;
                c[4 * i + 1] = q - 1.5 * d;
                c[4 * i + 2] = b - q + 0.75 * d;
                c[4 * i + 3] = a - b / 2 + q / 4 - d / 8;
            }
            cedge& seg = base.segs[size_t(s)];
            seg.type = SEG_PPOLY;
            seg.data = c;
            seg.n = 4;
            seg.knot_span = 0;
            seg.t_start = seg.t_end = 0;
        }
    }

    void clear_caches() { base.clear_caches(); }
};

constexpr int samples = 1000;

// 1,000 points by arc length on c's segments; range(1): 1 keeps the length
// caches between runs, 0 clears them.
template <class Curve> void sample_by_length(benchmark::State& state, Curve& c, std::vector<cedge>& segs)
{
    const bool warm = state.range(1) != 0;
    double last_x = 0;
    for (auto _ : state)
    {
        if (!warm)
            c.clear_caches();
        cedge_point_rec* pts = cedge_pts(segs.data(), nullptr, samples, 0);
        benchmark::DoNotOptimize(pts);
        last_x = pts ? pts[samples / 2].p[0] : 0;
        lib_free(pts);
    }
    state.counters["mid_x"] = last_x;
    state.counters["length"] = cedge_arclength(segs.data());
}

void HalvernSampleByLength(benchmark::State& state)
{
    curve_pair c(int(state.range(0)));
    sample_by_length(state, c, c.segs);
}

// The mixed PPOLY/BSPLINE curve; OCCT's equivalent is curve_pair's B-spline
// (OcctSampleByLength).
void HalvernSampleMixedByLength(benchmark::State& state)
{
    mixed_pair c(int(state.range(0)));
    sample_by_length(state, c, c.base.segs);
}

void OcctSampleByLength(benchmark::State& state)
{
    curve_pair c(int(state.range(0)));
    GeomAdaptor_Curve adaptor(c.occt);
    double last_x = 0;
    for (auto _ : state)
    {
        GCPnts_UniformAbscissa u(adaptor, samples, 1e-12);
        last_x = u.IsDone() ? c.occt->Value(u.Parameter(samples / 2 + 1)).X() : 0;
        benchmark::DoNotOptimize(last_x);
    }
    state.counters["mid_x"] = last_x;
}
} // namespace

BENCHMARK(HalvernSampleByLength)->Args({50, 0})->Args({50, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(HalvernSampleMixedByLength)->Args({50, 0})->Args({50, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(OcctSampleByLength)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(HalvernArcLength)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(OcctArcLength)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(HalvernNearestPoint)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(OcctNearestPoint)->Arg(1)->Arg(10)->Arg(100);
