// links: qor_lib
// Lofts and Gordon surfaces side by side with OCCT on the same curves. OCCT's
// skinning (GeomFill_SectionGenerator + GeomFill_AppSurf, what its
// through-sections builder uses) lofts the same sections; for networks OCCT has
// no Gordon builder, so a 2 × 2 network is compared with its Coons patch
// (GeomFill_BSplineCurves) and a larger one with OCCT's loft of the profiles.
// Counters: the largest distance of the input curves from each surface
// (`ours_off`, `occt_off`), of our surface from OCCT's (`apart`) and, for the
// height-field network, of each surface from the field it was taken from.
#include "kernel/GordonSurface.h"
#include "kernel/KernelContext.h"
#include "kernel/LoftSurface.h"
#include "kernel/NLibFitting.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"

#include "../tests/objects/CurveOcct.h"

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomFill_AppSurf.hxx>
#include <GeomFill_BSplineCurves.hxx>
#include <GeomFill_Line.hxx>
#include <GeomFill_SectionGenerator.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Precision.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using Curve = std::unique_ptr<IwBSplineCurve>;
using P = BasePoint3D<double>;

std::vector<IwBSplineCurve*> Raw(const std::vector<Curve>& curves)
{
    std::vector<IwBSplineCurve*> raw;
    for (const Curve& c : curves)
        raw.push_back(c.get());
    return raw;
}

// OCCT's B-spline of our surface's data.
Handle(Geom_BSplineSurface) ToOcct(const IwBSplineSurface& s)
{
    long nu = 0, nv = 0;
    s.GetControlPointCounts(nu, nv);
    const long pu = s.GetDegreeU(), pv = s.GetDegreeV();
    std::vector<double> ku(nu + pu + 1), kv(nv + pv + 1), h(4 * nu * nv);
    s.CopyHomogeneousData(ku.data(), kv.data(), h.data());
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    TColStd_Array2OfReal weights(1, nu, 1, nv);
    for (long j = 0; j < nv; ++j)
        for (long i = 0; i < nu; ++i)
        {
            const double* q = &h[4 * (i + nu * j)];
            poles(i + 1, j + 1) = gp_Pnt(q[0] / q[3], q[1] / q[3], q[2] / q[3]);
            weights(i + 1, j + 1) = q[3];
        }
    auto split = [](const std::vector<double>& flat, TColStd_Array1OfReal& knots, TColStd_Array1OfInteger& mults)
    {
        std::vector<double> d;
        std::vector<int> m;
        for (double k : flat)
            if (!d.empty() && d.back() == k)
                ++m.back();
            else
                d.push_back(k), m.push_back(1);
        knots.Resize(1, static_cast<int>(d.size()), false);
        mults.Resize(1, static_cast<int>(d.size()), false);
        for (std::size_t i = 0; i < d.size(); ++i)
            knots(static_cast<int>(i) + 1) = d[i], mults(static_cast<int>(i) + 1) = m[i];
    };
    TColStd_Array1OfReal uk(1, 1), vk(1, 1);
    TColStd_Array1OfInteger um(1, 1), vm(1, 1);
    split(ku, uk, um);
    split(kv, vk, vm);
    return new Geom_BSplineSurface(poles, weights, uk, vk, um, vm, static_cast<int>(pu), static_cast<int>(pv));
}

// OCCT's skinning of the sections (sections along u, lofted across v).
Handle(Geom_BSplineSurface) OcctLoft(const std::vector<Curve>& sections)
{
    GeomFill_SectionGenerator generator;
    for (const Curve& c : sections)
        generator.AddCurve(ToOcct(c.get()));
    generator.Perform(Precision::PConfusion());
    Handle(GeomFill_Line) line = new GeomFill_Line(static_cast<int>(sections.size()));
    GeomFill_AppSurf approximation(2, 8, Precision::Confusion(), Precision::PConfusion(), 0);
    approximation.SetContinuity(GeomAbs_C2);
    approximation.SetParType(Approx_ChordLength);
    approximation.Perform(line, generator);
    return new Geom_BSplineSurface(approximation.SurfPoles(), approximation.SurfWeights(),
                                   approximation.SurfUKnots(), approximation.SurfVKnots(),
                                   approximation.SurfUMults(), approximation.SurfVMults(),
                                   approximation.UDegree(), approximation.VDegree());
}

double Off(const Handle(Geom_Surface)& surface, const gp_Pnt& p)
{
    GeomAPI_ProjectPointOnSurf projection(p, surface);
    return projection.NbPoints() > 0 ? projection.LowerDistance() : 1e300;
}

// The largest distance of the curves' points from the surface.
double CurvesOff(const Handle(Geom_Surface)& surface, const std::vector<Curve>& curves)
{
    double worst = 0;
    for (const Curve& c : curves)
    {
        const IwExtent1d interval = c->GetNaturalInterval();
        for (int k = 0; k <= 20; ++k)
        {
            IwPoint3d p;
            c->EvaluatePoint(interval.min + interval.GetLength() * k / 20, p);
            worst = std::max(worst, Off(surface, gp_Pnt(p.x, p.y, p.z)));
        }
    }
    return worst;
}

// The largest distance of a's points (on a 15 × 15 grid) from b.
double Apart(const Handle(Geom_BSplineSurface)& a, const Handle(Geom_Surface)& b)
{
    double u0, u1, v0, v1, worst = 0;
    a->Bounds(u0, u1, v0, v1);
    for (int i = 0; i <= 15; ++i)
        for (int j = 0; j <= 15; ++j)
            worst = std::max(worst, Off(b, a->Value(u0 + (u1 - u0) * i / 15, v0 + (v1 - v0) * j / 15)));
    return worst;
}

// Sections: cubics in planes z = k, wavier with k, all of one structure.
std::vector<Curve> Sections(int count)
{
    std::vector<Curve> sections;
    for (int k = 0; k < count; ++k)
    {
        IwBSplineCurve* c = nullptr;
        IwTArray<IwPoint3d> points;
        for (int i = 0; i < 8; ++i)
            points.Add({double(i), std::sin(i * 0.9 + k * 0.5) * (1 + 0.2 * k), double(k) + 0.1 * std::cos(i + k)});
        IwBSplineCurve::CreateFromData(*GetIwContext(), 3, 3, {0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5}, points, {}, c);
        sections.emplace_back(c);
    }
    return sections;
}

double Height(double x, double y)
{
    return 0.4 * std::sin(1.5 * x) * std::cos(1.3 * y) + 0.2 * x * y;
}

Curve FieldCurve(bool alongY, double fixed, double length)
{
    std::vector<P> points;
    std::vector<double> parameters;
    for (int k = 0; k <= static_cast<int>(std::lround(length * 10)); ++k)
    {
        const double s = k * 0.1;
        points.push_back(alongY ? P{fixed, s, Height(fixed, s)} : P{s, fixed, Height(s, fixed)});
        parameters.push_back(s);
    }
    return Curve(NLibInterpolateCurve(points.data(), nullptr, points.size(), 3, false, IW_CP_CHORDLENGTH,
                                      parameters.data(), nullptr, nullptr));
}

struct Network
{
    std::vector<double> xs, ys;
    std::vector<Curve> profiles, guides;
    std::vector<double> profileParameters, guideParameters;

    Network(std::vector<double> x, std::vector<double> y) : xs(std::move(x)), ys(std::move(y))
    {
        for (double v : xs)
            profiles.push_back(FieldCurve(true, v, ys.back()));
        for (double v : ys)
            guides.push_back(FieldCurve(false, v, xs.back()));
        for (double b : ys)
            for (double a : xs)
                profileParameters.push_back(b), guideParameters.push_back(a);
    }

    IwBSplineSurface* Gordon() const
    {
        return NLibCreateGordonSurface(Raw(profiles), Raw(guides), profileParameters, guideParameters, false, false,
                                       RefitToTolerance, 1e-4, 1e-4, 0);
    }
};

double FieldOff(const Handle(Geom_BSplineSurface)& s)
{
    double u0, u1, v0, v1, worst = 0;
    s->Bounds(u0, u1, v0, v1);
    for (int i = 0; i <= 30; ++i)
        for (int j = 0; j <= 30; ++j)
        {
            const gp_Pnt p = s->Value(u0 + (u1 - u0) * i / 30, v0 + (v1 - v0) * j / 30);
            worst = std::max(worst, std::abs(p.Z() - Height(p.X(), p.Y())));
        }
    return worst;
}

void BM_LoftOurs(benchmark::State& state)
{
    const std::vector<Curve> sections = Sections(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        std::unique_ptr<IwBSplineSurface> loft(NLibLoftSurface(Raw(sections), 3, false, IW_SP_V, nullptr));
        benchmark::DoNotOptimize(loft.get());
    }
    std::unique_ptr<IwBSplineSurface> loft(NLibLoftSurface(Raw(sections), 3, false, IW_SP_V, nullptr));
    const Handle(Geom_BSplineSurface) ours = ToOcct(*loft);
    state.counters["ours_off"] = CurvesOff(ours, sections);
    state.counters["occt_off"] = CurvesOff(OcctLoft(sections), sections);
    state.counters["apart"] = Apart(ours, OcctLoft(sections));
}

void BM_LoftOcct(benchmark::State& state)
{
    const std::vector<Curve> sections = Sections(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(OcctLoft(sections).get());
}

void BM_CoonsOurs(benchmark::State& state)
{
    const Network network({0, 2}, {0, 3});
    for (auto _ : state)
    {
        std::unique_ptr<IwBSplineSurface> gordon(network.Gordon());
        benchmark::DoNotOptimize(gordon.get());
    }
    std::unique_ptr<IwBSplineSurface> gordon(network.Gordon());
    const Handle(Geom_BSplineSurface) ours = ToOcct(*gordon);
    GeomFill_BSplineCurves coons(ToOcct(network.guides[0].get()), ToOcct(network.profiles[1].get()),
                                 ToOcct(network.guides[1].get()), ToOcct(network.profiles[0].get()),
                                 GeomFill_CoonsStyle);
    std::vector<Curve> all;
    for (const Curve& c : network.profiles)
        all.emplace_back(static_cast<IwBSplineCurve*>(c->Copy(*GetIwContext())));
    for (const Curve& c : network.guides)
        all.emplace_back(static_cast<IwBSplineCurve*>(c->Copy(*GetIwContext())));
    state.counters["ours_off"] = CurvesOff(ours, all);
    state.counters["occt_off"] = CurvesOff(coons.Surface(), all);
    state.counters["apart"] = Apart(ours, coons.Surface());
    state.counters["ours_field"] = FieldOff(ours);
    state.counters["occt_field"] = FieldOff(Handle(Geom_BSplineSurface)::DownCast(coons.Surface()));
}

void BM_CoonsOcct(benchmark::State& state)
{
    const Network network({0, 2}, {0, 3});
    std::vector<Handle(Geom_BSplineCurve)> c{ToOcct(network.guides[0].get()), ToOcct(network.profiles[1].get()),
                                             ToOcct(network.guides[1].get()), ToOcct(network.profiles[0].get())};
    for (auto _ : state)
    {
        GeomFill_BSplineCurves coons(c[0], c[1], c[2], c[3], GeomFill_CoonsStyle);
        benchmark::DoNotOptimize(coons.Surface().get());
    }
}

const std::vector<double> c_Xs{0, 0.4, 0.8, 1.2, 1.6, 2.0}, c_Ys{0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0};

void BM_GordonOurs(benchmark::State& state)
{
    const Network network(c_Xs, c_Ys);
    for (auto _ : state)
    {
        std::unique_ptr<IwBSplineSurface> gordon(network.Gordon());
        benchmark::DoNotOptimize(gordon.get());
    }
    std::unique_ptr<IwBSplineSurface> gordon(network.Gordon());
    const Handle(Geom_BSplineSurface) ours = ToOcct(*gordon);
    state.counters["ours_off"] = std::max(CurvesOff(ours, network.profiles), CurvesOff(ours, network.guides));
    state.counters["ours_field"] = FieldOff(ours);
}

// OCCT's loft of the profiles alone: it passes through them but not through the guides.
void BM_GordonOcctProfileLoft(benchmark::State& state)
{
    const Network network(c_Xs, c_Ys);
    for (auto _ : state)
        benchmark::DoNotOptimize(OcctLoft(network.profiles).get());
    const Handle(Geom_BSplineSurface) occt = OcctLoft(network.profiles);
    state.counters["occt_off"] = std::max(CurvesOff(occt, network.profiles), CurvesOff(occt, network.guides));
    state.counters["occt_field"] = FieldOff(occt);
}
}

BENCHMARK(BM_LoftOurs)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoftOcct)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CoonsOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CoonsOcct)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GordonOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GordonOcctProfileLoft)->Unit(benchmark::kMicrosecond);
