// links: halvern_static qor_platform_kernel
// Plane intersection and closest points of curved edges against OCCT on the
// same curves: 1,000 planes through a 20-segment curve of mixed types (LIN,
// PPOLY, RAT with closed forms; TRIGCIRCLE and BSPLINE by the Newton or the
// sampling search), next to GeomAPI_IntCS on each segment's exact OCCT
// curve; and the closest points of 1,000 pairs of those segments, next to
// GeomAPI_ExtremaCurveCurve (alone, and with the segments' ends projected
// onto each other, which the library's search also covers).  The counters carry each side's hit count and
// distance sum so their agreement can be read off the run.
#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_intersect_plane.h"
#include "curves/cedge_pair_closest.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_point.h"
#include "curves/circle_arcs.h"
#include "curves/iges_bspline_curve.h"
#include "numerics/bspline_basis.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"

#include <GC_MakeArcOfCircle.hxx>
#include <GC_MakeSegment.hxx>
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
constexpr int segments = 20;

struct mixed_curve
{
    std::vector<cedge> segs = std::vector<cedge>(segments);
    std::vector<Handle(Geom_Curve)> occt;
    std::vector<cedge*> owned; // library-made curves whose first segment is used
    std::vector<double> ppoly = std::vector<double>(12 * segments);
    std::vector<double> knots = {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4};
    std::vector<double> ctrl;
    iges_bspline_curve rec{};
    cedge_bspline_data data{};
    std::vector<double> shifts = std::vector<double>(12 * segments);

    mixed_curve()
    {
        TColgp_Array1OfPnt poles(1, 7);
        for (int i = 0; i < 7; ++i)
        {
            const double p[3] = {0.3 * i, std::sin(0.9 * i), 0.4 * std::cos(0.7 * i)};
            ctrl.insert(ctrl.end(), {p[0], p[1], p[2], 1});
            poles(i + 1) = gp_Pnt(p[0], p[1], p[2]);
        }
        rec.K = 6;
        rec.M = 3;
        rec.PROP3 = 1;
        rec.knots = knots.data();
        rec.ctrl = reinterpret_cast<double(*)[4]>(ctrl.data());
        data = {&rec, nubs_basis_all(3, knots.data(), int(knots.size()), nubs_basis_shifted)};
        TColStd_Array1OfReal distinct(1, 5);
        TColStd_Array1OfInteger mults(1, 5);
        for (int i = 0; i < 5; ++i)
            distinct(i + 1) = i, mults(i + 1) = i == 0 || i == 4 ? 4 : 1;
        const Handle(Geom_BSplineCurve) spline = new Geom_BSplineCurve(poles, distinct, mults, 3);

        for (int k = 0; k < segments; ++k)
        {
            const double x = 2.0 * k;
            cedge& s = segs[size_t(k)];
            switch (k % 5)
            {
            case 0: // LIN
            {
                s = cedge{};
                s.type = SEG_LIN;
                const double p0[3] = {x, -0.5, 0.2}, p1[3] = {x + 1.5, 0.7, -0.3};
                std::copy(p0, p0 + 3, s.p0);
                std::copy(p1, p1 + 3, s.p1);
                occt.push_back(GC_MakeSegment(gp_Pnt(p0[0], p0[1], p0[2]), gp_Pnt(p1[0], p1[1], p1[2])).Value());
                break;
            }
            case 1: // PPOLY, a cubic in space
            {
                double* c = &ppoly[12 * size_t(k)];
                const double coeffs[12] = {0.5, -1, 2, x, -2, 2, 0.5, -0.3, 1, -1.5, 0.4, 0.1};
                std::copy(coeffs, coeffs + 12, c);
                s = cedge{};
                s.type = SEG_PPOLY;
                s.n = 4;
                s.data = c;
                TColgp_Array1OfPnt bez(1, 4);
                for (int j = 0; j < 4; ++j)
                {
                    double p[3];
                    for (int i = 0; i < 3; ++i)
                    {
                        const double c3 = c[4 * i], c2 = c[4 * i + 1], c1 = c[4 * i + 2], c0 = c[4 * i + 3];
                        const double b[4] = {c0, c0 + c1 / 3, c0 + 2 * c1 / 3 + c2 / 3, c0 + c1 + c2 + c3};
                        p[i] = b[j];
                    }
                    bez(j + 1) = gp_Pnt(p[0], p[1], p[2]);
                }
                for (int i = 0; i < 3; ++i)
                    s.p0[i] = bez(1).Coord(i + 1), s.p1[i] = bez(4).Coord(i + 1);
                occt.push_back(new Geom_BezierCurve(bez));
                break;
            }
            case 2: // RAT, a quarter circle
            {
                cedge* q = rational_quarter_arcs(1, x, 0, 1.2);
                owned.push_back(q);
                s = *q;
                occt.push_back(new Geom_TrimmedCurve(
                    new Geom_Circle(gp_Ax2(gp_Pnt(x, 0, 0), gp::DZ(), gp::DX()), 1.2), 0, std::numbers::pi / 2));
                break;
            }
            case 3: // TRIGCIRCLE, an arc in space
            {
                const double C[3] = {x, 0.2, 0.1}, P1[3] = {x + 1, 0.5, 0.1}, P2[3] = {x - 0.3, -0.2, 0.9};
                cedge* t = circle_arc_about_centre(1, C, P1, P2);
                owned.push_back(t);
                s = *t;
                const gp_Vec a(P1[0] - C[0], P1[1] - C[1], P1[2] - C[2]), b(P2[0] - C[0], P2[1] - C[1], P2[2] - C[2]);
                const gp_Circ circ(gp_Ax2(gp_Pnt(C[0], C[1], C[2]), gp_Dir(a.Crossed(b)), gp_Dir(a)), a.Magnitude());
                occt.push_back(GC_MakeArcOfCircle(circ, gp_Pnt(P1[0], P1[1], P1[2]), gp_Pnt(P2[0], P2[1], P2[2]), true)
                                   .Value());
                break;
            }
            default: // BSPLINE, one span of the shared curve, moved along x
            {
                const int span = (k / 5) % 4;
                s = cedge{};
                s.type = SEG_BSPLINE;
                s.data = &data;
                s.t_start = span, s.t_end = span + 1;
                double* m = &shifts[12 * size_t(k)];
                const double moved[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, x, 0, 0};
                std::copy(moved, moved + 12, m);
                s.xform = m;
                const gp_Pnt p0 = spline->Value(span), p1 = spline->Value(span + 1);
                s.p0[0] = p0.X(), s.p0[1] = p0.Y(), s.p0[2] = p0.Z();
                s.p1[0] = p1.X(), s.p1[1] = p1.Y(), s.p1[2] = p1.Z();
                Handle(Geom_TrimmedCurve) piece = new Geom_TrimmedCurve(spline, span, span + 1);
                gp_Trsf shift;
                shift.SetTranslation(gp_Vec(x, 0, 0));
                piece->Transform(shift);
                occt.push_back(piece);
                break;
            }
            }
            s.idx = k;
            s.last = segments - 1;
        }
    }
    ~mixed_curve()
    {
        for (cedge* c : owned)
            cedge_free(c);
        free_2d(reinterpret_cast<void**>(data.span_table));
    }
};

// 1,000 planes through points of the curve, normals turning.
struct plane
{
    double a, b, c, d;
};

std::vector<plane> planes_for(const mixed_curve& m)
{
    std::vector<plane> out;
    for (int i = 0; i < 1000; ++i)
    {
        const cedge& s = m.segs[size_t(i % segments)];
        const bool range = s.t_start != s.t_end;
        const double lo = range ? s.t_start : 0, hi = range ? s.t_end : 1;
        const point3 p = cedge_seg_point_final(&s, lo + (0.13 + 0.7 * ((i * 37) % 100) / 100.0) * (hi - lo));
        const double n[3] = {std::cos(0.37 * i), std::sin(0.37 * i) * 0.8, 0.3 * std::sin(0.11 * i)};
        out.push_back({n[0], n[1], n[2], -(n[0] * p.x + n[1] * p.y + n[2] * p.z)});
    }
    return out;
}

// Runs hits_of(curve, plane) over the 1,000 planes and counts the hits.
template <class Hits> void plane_hits(benchmark::State& state, Hits hits_of)
{
    mixed_curve m;
    const std::vector<plane> planes = planes_for(m);
    size_t hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (const plane& q : planes)
            hits += hits_of(m, q);
    }
    state.counters["hits"] = double(hits);
}

// range(0): the search of the types without a closed form (0 Newton, 1 sampling).
void HalvernPlaneHits(benchmark::State& state)
{
    const int mode = int(state.range(0));
    plane_hits(state,
               [mode](mixed_curve& m, const plane& q)
               {
                   cedge_point_rec* r = cedge_intersect_plane(m.segs.data(), 0, mode, 0, q.a, q.b, q.c, q.d);
                   benchmark::DoNotOptimize(r);
                   const size_t n = r ? hvec_size(r) : 0;
                   hvec_free(r);
                   return n;
               });
}

void OcctPlaneHits(benchmark::State& state)
{
    plane_hits(state,
               [](mixed_curve& m, const plane& q)
               {
                   const Handle(Geom_Plane) p = new Geom_Plane(q.a, q.b, q.c, q.d);
                   size_t n = 0;
                   for (const Handle(Geom_Curve) & g : m.occt)
                   {
                       GeomAPI_IntCS x(g, p);
                       n += x.IsDone() ? size_t(x.NbPoints()) : 0;
                   }
                   return n;
               });
}

// 1,000 pairs of different segments of the curve.
std::vector<std::pair<int, int>> pairs_of()
{
    std::vector<std::pair<int, int>> out;
    for (int k = 0; k < 1000; ++k)
    {
        const int i = k % segments;
        int j = (k * 7 + 3) % segments;
        if (j == i)
            j = (j + 1) % segments;
        out.emplace_back(i, j);
    }
    return out;
}

void HalvernClosestPoints(benchmark::State& state)
{
    mixed_curve m;
    std::vector<cedge> alone = m.segs;
    for (cedge& s : alone)
        s.idx = s.last = 0;
    const auto pairs = pairs_of();
    double sum = 0;
    for (auto _ : state)
    {
        sum = 0;
        for (const auto& [i, j] : pairs)
        {
            cedge_pair_pos pos{0, -1, 0, -1};
            cedge_pair_closest_points(&alone[size_t(i)], &alone[size_t(j)], &pos, 1e-14, 1e-10);
            if (pos.sega >= 0)
                sum += point3_distance(cedge_seg_point_final(&alone[size_t(i)], pos.ta),
                                       cedge_seg_point_final(&alone[size_t(j)], pos.tb));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["distance_sum"] = sum;
}

// range(0) 0: the extrema alone (0 where OCCT finds none); 1: also the four
// ends projected onto the other curve, as the library's search does.
void OcctClosestPoints(benchmark::State& state)
{
    mixed_curve m;
    const auto pairs = pairs_of();
    const bool ends = state.range(0) != 0;
    double sum = 0;
    for (auto _ : state)
    {
        sum = 0;
        for (const auto& [i, j] : pairs)
        {
            const Handle(Geom_Curve)&g = m.occt[size_t(i)], &h = m.occt[size_t(j)];
            GeomAPI_ExtremaCurveCurve ext(g, h);
            double d = ext.NbExtrema() > 0 ? ext.LowerDistance() : ends ? INFINITY : 0;
            for (int k = 0; ends && k < 4; ++k)
            {
                const Handle(Geom_Curve)& from = k < 2 ? g : h;
                const Handle(Geom_Curve)& to = k < 2 ? h : g;
                GeomAPI_ProjectPointOnCurve proj(from->Value(k % 2 ? from->LastParameter() : from->FirstParameter()), to);
                if (proj.NbPoints() > 0)
                    d = std::fmin(d, proj.LowerDistance());
            }
            sum += d;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["distance_sum"] = sum;
}
} // namespace

BENCHMARK(HalvernPlaneHits)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctPlaneHits)->Unit(benchmark::kMillisecond);
BENCHMARK(HalvernClosestPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctClosestPoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
