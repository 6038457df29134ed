#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctSurfaceEvaluation.h"

#include "ChecksOnThreads.h"
#include "TestContext.h"

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct Direction
{
    int degree;
    bool periodic = false;
    // Inner knot multiplicity; the degree itself makes the surface only C0 there.
    int knotMult = 1;
};

struct SurfaceShape
{
    Direction u, v;
    bool rational;
};

std::string SurfaceName(const SurfaceShape& s)
{
    auto side = [](const Direction& d)
    { return std::to_string(d.degree) + (d.periodic ? "p" : "") + "m" + std::to_string(d.knotMult); };
    return "u " + side(s.u) + ", v " + side(s.v) + (s.rational ? " rational" : "");
}

// Uneven knots of one direction, clamped unless periodic; the pole count it needs.
int Knots(const Direction& d, int spans, double phase, TColStd_Array1OfReal& knots,
          TColStd_Array1OfInteger& mults)
{
    knots.Resize(1, spans + 1, false);
    mults.Resize(1, spans + 1, false);
    for (int i = 1; i <= spans + 1; ++i)
    {
        knots(i) = -1.5 + 0.9 * (i - 1) + 0.2 * std::sin(phase * i);
        mults(i) = d.periodic ? d.knotMult : (i == 1 || i == spans + 1 ? d.degree + 1 : d.knotMult);
    }
    return d.periodic ? spans * d.knotMult : d.degree + 1 + (spans - 1) * d.knotMult;
}

// Poles far from the origin so that values carry large offsets; weights between 0.4 and 2.5.
Handle(Geom_BSplineSurface) MakeSurface(const SurfaceShape& s, int spansU = 5, int spansV = 4)
{
    TColStd_Array1OfReal uKnots(1, 1), vKnots(1, 1);
    TColStd_Array1OfInteger uMults(1, 1), vMults(1, 1);
    const int nu = Knots(s.u, spansU, 1.0, uKnots, uMults);
    const int nv = Knots(s.v, spansV, 1.7, vKnots, vMults);
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    TColStd_Array2OfReal weights(1, nu, 1, nv);
    for (int i = 1; i <= nu; ++i)
        for (int j = 1; j <= nv; ++j)
        {
            poles(i, j) = gp_Pnt(40 + 1.1 * i + 0.3 * std::sin(2.3 * j),
                                 -25 + 0.9 * j + 0.2 * std::cos(1.1 * i), 7 + std::sin(0.7 * i * j));
            weights(i, j) = s.rational ? 1.45 + 1.05 * std::sin(1.7 * i + 0.6 * j) : 1.0;
        }
    return new Geom_BSplineSurface(poles, weights, uKnots, vKnots, uMults, vMults, s.u.degree, s.v.degree,
                                   s.u.periodic, s.v.periodic);
}

// Knots with their neighbours one rounding step away, points inside spans and just
// outside the ends, and (periodic) a period away.
std::vector<double> SurfaceParameters(const TColStd_Array1OfReal& knots, bool periodic)
{
    std::vector<double> ts;
    for (int i = knots.Lower(); i <= knots.Upper(); ++i)
    {
        const double k = knots(i);
        ts.insert(ts.end(), {k, std::nextafter(k, -1e9), std::nextafter(k, 1e9)});
        if (i < knots.Upper())
            for (double f : {0.013, 0.5, 0.9999})
                ts.push_back(k + f * (knots(i + 1) - k));
    }
    const double first = knots(knots.Lower()), last = knots(knots.Upper());
    ts.insert(ts.end(), {first - 0.05, last + 0.05});
    if (periodic)
        ts.push_back(first + 0.4 + 2 * (last - first));
    return ts;
}

// On a knot between two patches (every knot of a periodic net; not a clamped net's ends).
bool OnInnerKnot(const TColStd_Array1OfReal& knots, bool periodic, double t)
{
    const int first = periodic ? knots.Lower() : knots.Lower() + 1;
    const int last = periodic ? knots.Upper() : knots.Upper() - 1;
    for (int i = first; i <= last; ++i)
        if (knots(i) == t)
            return true;
    return false;
}

std::vector<SurfaceShape> SurfaceShapes()
{
    std::vector<SurfaceShape> shapes;
    for (int degree = 1; degree <= 7; degree += 2)
        for (bool rational : {false, true})
        {
            shapes.push_back({{degree}, {degree == 1 ? 2 : degree - 1}, rational});
            shapes.push_back({{degree, true}, {2}, rational});
            shapes.push_back({{2}, {degree, true}, rational});
            if (degree > 1)
                shapes.push_back({{degree, false, degree}, {3, false, 2}, rational});
        }
    return shapes;
}
} // namespace

TEST(SurfaceEvaluation, BSplinesMatchOcctEverywhere)
{
    for (const SurfaceShape& s : SurfaceShapes())
    {
        SCOPED_TRACE(SurfaceName(s));
        const Handle(Geom_BSplineSurface) spline = MakeSurface(s);
        double u0, u1, v0, v1;
        spline->Bounds(u0, u1, v0, v1);
        std::unique_ptr<IwSurface> surface(MakeIwSurface(Context(), spline, {{u0, u1}, {v0, v1}}));
        const std::vector<double> us = SurfaceParameters(spline->UKnots(), s.u.periodic);
        const std::vector<double> vs = SurfaceParameters(spline->VKnots(), s.v.periodic);
        // Visited out of order, so that the evaluation has to jump between patches.
        for (size_t k = 0; k < us.size() * vs.size(); ++k)
        {
            const size_t n = (k * 7) % (us.size() * vs.size());
            const double u = us[n % us.size()], v = vs[n / us.size()];
            const gp_Pnt p = spline->Value(u, v);
            IwPoint3d point;
            ASSERT_EQ(surface->EvaluatePoint({u, v}, point), IW_SUCCESS);
            EXPECT_LE(point.DistanceBetween(FromOcct(p.XYZ())), 1e-12 * 60) << "u " << u << " v " << v;
            // On a knot line between patches the point is OCCT's own, whatever patch was
            // evaluated before. On the boundary only one patch holds it, and that patch answers.
            if (OnInnerKnot(spline->UKnots(), s.u.periodic, u) ||
                OnInnerKnot(spline->VKnots(), s.v.periodic, v))
            {
                EXPECT_EQ(point.x, p.X()) << "u " << u << " v " << v;
                EXPECT_EQ(point.y, p.Y()) << "u " << u << " v " << v;
                EXPECT_EQ(point.z, p.Z()) << "u " << u << " v " << v;
            }
        }
    }
}

TEST(SurfaceEvaluation, APatchComeBackToAnswersAsWhenItsFormIsNew)
{
    // Nets of fewer patches than a thread keeps forms for, and of more, so that kept forms are
    // both taken up again and given up; every point lies inside a patch, where the form answers.
    for (const auto& [spansU, spansV] : {std::pair{5, 4}, std::pair{9, 7}})
    {
        SCOPED_TRACE(std::to_string(spansU) + " x " + std::to_string(spansV) + " patches");
        const Handle(Geom_BSplineSurface) spline = MakeSurface({{3}, {2}, true}, spansU, spansV);
        double u0, u1, v0, v1;
        spline->Bounds(u0, u1, v0, v1);
        std::unique_ptr<IwSurface> surface(MakeIwSurface(Context(), spline, {{u0, u1}, {v0, v1}}));
        const TColStd_Array1OfReal& uKnots = spline->UKnots();
        const TColStd_Array1OfReal& vKnots = spline->VKnots();
        std::vector<IwPoint2d> uvs;
        for (int i = uKnots.Lower(); i < uKnots.Upper(); ++i)
            for (int j = vKnots.Lower(); j < vKnots.Upper(); ++j)
                for (double f : {0.31, 0.77})
                    uvs.push_back({uKnots(i) + f * (uKnots(i + 1) - uKnots(i)),
                                   vKnots(j) + (1 - f) * (vKnots(j + 1) - vKnots(j))});
        // Each point from a form built for it alone.
        std::vector<IwPoint3d> alone(uvs.size());
        for (size_t k = 0; k < uvs.size(); ++k)
        {
            ReleaseThreadSurfaceForms();
            ASSERT_EQ(surface->EvaluatePoint(uvs[k], alone[k]), IW_SUCCESS);
        }
        // Then walks that leave each patch and come back to it after a few others, and after all.
        ReleaseThreadSurfaceForms();
        for (size_t stride : {size_t(3), size_t(17), uvs.size() - 1})
            for (size_t step = 0; step < 2 * uvs.size(); ++step)
            {
                const size_t k = (step * stride + step / uvs.size()) % uvs.size();
                IwPoint3d point;
                ASSERT_EQ(surface->EvaluatePoint(uvs[k], point), IW_SUCCESS);
                EXPECT_EQ(point.x, alone[k].x) << "u " << uvs[k].x << " v " << uvs[k].y;
                EXPECT_EQ(point.y, alone[k].y) << "u " << uvs[k].x << " v " << uvs[k].y;
                EXPECT_EQ(point.z, alone[k].z) << "u " << uvs[k].x << " v " << uvs[k].y;
            }
    }
}

TEST(SurfaceEvaluation, InterleavedSurfacesAndThreadsGetTheirOwnValues)
{
    // More surfaces than a thread keeps forms for, evaluated in turn from several threads.
    std::vector<Handle(Geom_BSplineSurface)> splines;
    std::vector<std::unique_ptr<IwSurface>> surfaces;
    for (int degree = 1; degree <= 7; ++degree)
    {
        splines.push_back(MakeSurface({{degree}, {3}, degree % 2 == 0}));
        double u0, u1, v0, v1;
        splines.back()->Bounds(u0, u1, v0, v1);
        surfaces.emplace_back(MakeIwSurface(Context(), splines.back(), {{u0, u1}, {v0, v1}}));
    }
    const auto check = [&](int k, int step)
    {
        const size_t c = size_t(step * (k + 3)) % surfaces.size();
        double u0, u1, v0, v1;
        splines[c]->Bounds(u0, u1, v0, v1);
        const double u = u0 + std::fmod(0.173 * step * (k + 1), 1.0) * (u1 - u0);
        const double v = v0 + std::fmod(0.291 * step * (k + 2), 1.0) * (v1 - v0);
        IwPoint3d point;
        return surfaces[c]->EvaluatePoint({u, v}, point) == IW_SUCCESS &&
               point.DistanceBetween(FromOcct(splines[c]->Value(u, v).XYZ())) <= 1e-10;
    };
    EXPECT_EQ(FailuresOnThreads(4, 3000, check), std::vector<int>(4, 0));
}

TEST(SurfaceEvaluation, FollowsASurfaceChangedInPlace)
{
    const Handle(Geom_BSplineSurface) spline = MakeSurface({{3}, {2}, true});
    double u0, u1, v0, v1;
    spline->Bounds(u0, u1, v0, v1);
    std::unique_ptr<IwSurface> surface(MakeIwSurface(Context(), spline, {{u0, u1}, {v0, v1}}));
    const IwPoint2d uv{0.3, 0.2};
    IwPoint3d before, after;
    ASSERT_EQ(surface->EvaluatePoint(uv, before), IW_SUCCESS);
    spline->Translate(gp_Vec(1, 2, 3));
    IwGeometryChanged(OcctGeometry(*surface));
    ASSERT_EQ(surface->EvaluatePoint(uv, after), IW_SUCCESS);
    EXPECT_NEAR(after.x - before.x, 1, 1e-12);
    EXPECT_NEAR(after.y - before.y, 2, 1e-12);
    EXPECT_NEAR(after.z - before.z, 3, 1e-12);
}

TEST(SurfaceEvaluation, ARunOfPointsEqualsItsPointsOneByOne)
{
    // A run longer than the evaluation's buffers, across patches and along knot lines.
    const Handle(Geom_BSplineSurface) spline = MakeSurface({{3, false, 3}, {2}, true});
    double u0, u1, v0, v1;
    spline->Bounds(u0, u1, v0, v1);
    std::unique_ptr<IwSurface> surface(MakeIwSurface(Context(), spline, {{u0, u1}, {v0, v1}}));
    std::vector<IwPoint2d> uvs;
    for (double u : SurfaceParameters(spline->UKnots(), false))
        for (double v : SurfaceParameters(spline->VKnots(), false))
            uvs.push_back({u, v});
    ASSERT_GT(uvs.size(), 64u);
    std::vector<IwPoint3d> run(uvs.size());
    ASSERT_EQ(surface->EvaluatePoints(uvs.data(), uvs.size(), run.data()), IW_SUCCESS);
    for (size_t i = 0; i < uvs.size(); ++i)
    {
        IwPoint3d alone;
        ASSERT_EQ(surface->EvaluatePoint(uvs[i], alone), IW_SUCCESS);
        EXPECT_EQ(run[i].x, alone.x) << "u " << uvs[i].x << " v " << uvs[i].y;
        EXPECT_EQ(run[i].y, alone.y) << "u " << uvs[i].x << " v " << uvs[i].y;
        EXPECT_EQ(run[i].z, alone.z) << "u " << uvs[i].x << " v " << uvs[i].y;
    }
}
