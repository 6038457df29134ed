#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include "ChecksOnThreads.h"
#include "TestContext.h"
#include "TestSplines.h"

#include <BSplCLib_Cache.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
struct Shape
{
    int degree;
    bool rational;
    bool periodic = false;
    // Inner knot multiplicity; the degree itself makes the curve only C0 there.
    int knotMult = 1;
};

std::string Name(const Shape& s, int dim)
{
    return std::to_string(dim) + "D degree " + std::to_string(s.degree) + (s.rational ? " rational" : "") +
           (s.periodic ? " periodic" : "") + " mult " + std::to_string(s.knotMult);
}

// Uneven knots; poles far from the origin so that values carry large offsets.
template <class Spline, class Poles> Handle(Spline) MakeShapeSpline(const Shape& s)
{
    return MakeTestSpline<Spline, Poles>(
        {s.degree, 11, s.rational, s.knotMult, s.periodic},
        [](int i) { return -2.0 + 1.3 * (i - 1) + 0.3 * std::sin(double(i)); },
        [](int i)
        {
            const double a = 0.9 * i;
            return gp_XYZ(40 + 3 * std::cos(a), -25 + 2 * std::sin(1.3 * a), 7 + std::sin(2.1 * a));
        });
}

// The knots, each with its neighbours one rounding step away, both ends, points inside
// spans, points just outside the ends, and (periodic) points a period away; visited out
// of order so that the evaluation has to jump between spans.
template <class Spline> std::vector<double> Parameters(const Spline& curve)
{
    std::vector<double> ts;
    for (int i = 1; i <= curve.NbKnots(); ++i)
    {
        const double k = curve.Knot(i);
        ts.insert(ts.end(), {k, std::nextafter(k, -1e9), std::nextafter(k, 1e9)});
        if (i < curve.NbKnots())
            for (double f : {0.013, 0.37, 0.5, 0.81, 0.9999})
                ts.push_back(k + f * (curve.Knot(i + 1) - k));
    }
    const double first = curve.FirstParameter(), last = curve.LastParameter();
    ts.insert(ts.end(), {first - 0.05, last + 0.05});
    if (curve.IsPeriodic())
        ts.insert(ts.end(), {first + 0.4 + 2 * (last - first), first + 0.7 - (last - first)});
    std::vector<double> shuffled;
    for (size_t i = 0; i < ts.size(); ++i)
        shuffled.push_back(ts[(i * 7) % ts.size()]);
    if (ts.size() % 7 == 0)
        shuffled = ts;
    return shuffled;
}

double Norm(const gp_Pnt& p)
{
    return p.XYZ().Modulus();
}
double Norm(const gp_Pnt2d& p)
{
    return p.XY().Modulus();
}
double Norm(const gp_Vec& v)
{
    return v.Magnitude();
}
double Norm(const gp_Vec2d& v)
{
    return v.Magnitude();
}

// The kernel's evaluation against OCCT's own, relative to the size of the values.
template <class Spline, class Poles, class Pnt, class Vec> void ExpectMatchesOcct(const Shape& s)
{
    const Handle(Spline) spline = MakeShapeSpline<Spline, Poles>(s);
    std::unique_ptr<IwCurve> curve;
    if constexpr (std::is_same_v<Spline, Geom2d_BSplineCurve>)
        curve.reset(MakeIwCurve2d(Context(), spline, spline->FirstParameter(), spline->LastParameter()));
    else
        curve.reset(MakeIwCurve(Context(), spline, spline->FirstParameter(), spline->LastParameter()));
    const int dim = std::is_same_v<Pnt, gp_Pnt2d> ? 2 : 3;
    SCOPED_TRACE(Name(s, dim));

    double scale = 0;
    for (int i = 1; i <= spline->NbPoles(); ++i)
        scale = std::max(scale, Norm(spline->Pole(i)));
    for (double t : Parameters(*spline))
    {
        Pnt p;
        Vec d;
        spline->D1(t, p, d);
        IwPoint3d point, alone;
        IwVector3d derivative;
        ASSERT_EQ(curve->Evaluate(t, point, derivative), IW_SUCCESS);
        ASSERT_EQ(curve->EvaluatePoint(t, alone), IW_SUCCESS);
        const double tolerance = 1e-12 * scale;
        // Derivatives of high-degree rational spans lose a little more to rounding.
        const double dTolerance = 1e-11 * std::max(scale, Norm(d));
        EXPECT_NEAR(point.x, p.X(), tolerance) << "t " << t;
        EXPECT_NEAR(point.y, p.Y(), tolerance) << "t " << t;
        EXPECT_NEAR(alone.x, p.X(), tolerance) << "t " << t;
        EXPECT_NEAR(derivative.x, d.X(), dTolerance) << "t " << t;
        EXPECT_NEAR(derivative.y, d.Y(), dTolerance) << "t " << t;
        if constexpr (std::is_same_v<Pnt, gp_Pnt>)
        {
            EXPECT_NEAR(point.z, p.Z(), tolerance) << "t " << t;
            EXPECT_NEAR(derivative.z, d.Z(), dTolerance) << "t " << t;
        }
        else
        {
            EXPECT_EQ(point.z, 0);
            EXPECT_EQ(derivative.z, 0);
        }
    }
}

std::vector<Shape> Shapes()
{
    std::vector<Shape> shapes;
    for (int degree = 1; degree <= 9; ++degree)
        for (bool rational : {false, true})
        {
            shapes.push_back({degree, rational});
            shapes.push_back({degree, rational, true});
            if (degree > 1)
                shapes.push_back({degree, rational, false, degree});
        }
    return shapes;
}
} // namespace

TEST(CurveEvaluation, BSplinesMatchOcctEverywhere)
{
    for (const Shape& s : Shapes())
    {
        ExpectMatchesOcct<Geom_BSplineCurve, TColgp_Array1OfPnt, gp_Pnt, gp_Vec>(s);
        ExpectMatchesOcct<Geom2d_BSplineCurve, TColgp_Array1OfPnt2d, gp_Pnt2d, gp_Vec2d>(s);
    }
}

TEST(CurveEvaluation, InterleavedCurvesAndThreadsGetTheirOwnValues)
{
    // More curves than a thread keeps forms for, evaluated in turn from several threads.
    std::vector<Handle(Geom_BSplineCurve)> splines;
    std::vector<std::unique_ptr<IwCurve>> curves;
    for (int degree = 2; degree <= 8; ++degree)
    {
        splines.push_back(MakeShapeSpline<Geom_BSplineCurve, TColgp_Array1OfPnt>({degree, degree % 2 == 0}));
        curves.emplace_back(MakeIwCurve(Context(), splines.back(), splines.back()->FirstParameter(),
                                        splines.back()->LastParameter()));
    }
    const auto check = [&](int k, int step)
    {
        const size_t c = size_t(step * (k + 3)) % curves.size();
        const double t =
            splines[c]->FirstParameter() + std::fmod(0.173 * step * (k + 1), 1.0) *
                                               (splines[c]->LastParameter() - splines[c]->FirstParameter());
        gp_Pnt p;
        splines[c]->D0(t, p);
        IwPoint3d point;
        return curves[c]->EvaluatePoint(t, point) == IW_SUCCESS &&
               point.DistanceBetween(FromOcct(p.XYZ())) <= 1e-10;
    };
    EXPECT_EQ(FailuresOnThreads(4, 3000, check), std::vector<int>(4, 0));
}

TEST(CurveEvaluation, FollowsACurveChangedInPlace)
{
    const Handle(Geom_BSplineCurve) spline = MakeShapeSpline<Geom_BSplineCurve, TColgp_Array1OfPnt>({5, true});
    std::unique_ptr<IwCurve> curve(
        MakeIwCurve(Context(), spline, spline->FirstParameter(), spline->LastParameter()));
    const double t = 0.3;
    IwPoint3d before, after;
    ASSERT_EQ(curve->EvaluatePoint(t, before), IW_SUCCESS);
    spline->Translate(gp_Vec(1, 2, 3));
    IwGeometryChanged(OcctGeometry(*curve));
    ASSERT_EQ(curve->EvaluatePoint(t, after), IW_SUCCESS);
    EXPECT_NEAR(after.x - before.x, 1, 1e-12);
    EXPECT_NEAR(after.y - before.y, 2, 1e-12);
    EXPECT_NEAR(after.z - before.z, 3, 1e-12);
}

TEST(CurveEvaluation, ARunOfPointsEqualsItsPointsOneByOne)
{
    // Runs longer than the evaluation's buffers, jumping between spans and over knots.
    for (const Shape& s : {Shape{2, true}, Shape{7, false, true}, Shape{4, true, false, 4}})
    {
        SCOPED_TRACE(Name(s, 2));
        const Handle(Geom2d_BSplineCurve) spline = MakeShapeSpline<Geom2d_BSplineCurve, TColgp_Array1OfPnt2d>(s);
        std::unique_ptr<IwCurve> curve(
            MakeIwCurve2d(Context(), spline, spline->FirstParameter(), spline->LastParameter()));
        std::vector<double> ts = Parameters(*spline);
        ts.insert(ts.end(), ts.begin(), ts.end());
        ASSERT_GT(ts.size(), 64u);
        std::vector<IwPoint3d> run(ts.size());
        ASSERT_EQ(curve->EvaluatePoints(ts.data(), ts.size(), run.data()), IW_SUCCESS);
        for (size_t i = 0; i < ts.size(); ++i)
        {
            IwPoint3d alone;
            ASSERT_EQ(curve->EvaluatePoint(ts[i], alone), IW_SUCCESS);
            EXPECT_EQ(run[i].x, alone.x) << "t " << ts[i];
            EXPECT_EQ(run[i].y, alone.y) << "t " << ts[i];
        }
    }
}

// Points at a knot of the span a run is in come from OCCT's own evaluation, where the two spans
// meeting there would give values rounded differently; points a little further off come from their
// span's form. Checked to the bit from either side of each inner knot, with the run moving on
// between the knots so that a different span is kept each time.
TEST(CurveEvaluation, AtAKnotOfTheKeptSpanOcctAnswersAndBesideItTheSpanForm)
{
    for (const Shape& s : {Shape{3, true}, Shape{5, false, false, 2}})
    {
        SCOPED_TRACE(Name(s, 2));
        const Handle(Geom2d_BSplineCurve) spline = MakeShapeSpline<Geom2d_BSplineCurve, TColgp_Array1OfPnt2d>(s);
        std::unique_ptr<IwCurve> curve(
            MakeIwCurve2d(Context(), spline, spline->FirstParameter(), spline->LastParameter()));
        const TColStd_Array1OfReal& flat = spline->KnotSequence();
        BSplCLib_Cache fresh(spline->Degree(), false, flat, spline->Poles(), spline->Weights());
        for (int i = 2; i < spline->NbKnots(); ++i)
        {
            const double before = spline->Knot(i - 1), k = spline->Knot(i), after = spline->Knot(i + 1);
            const double step = std::numeric_limits<double>::epsilon() * std::max(1.0, std::abs(k));
            // Each knot's neighbours at once, then the knot from inside the span left.
            const std::vector<std::pair<double, bool>> run = {
                {0.5 * (before + k), false}, {k, true},           {k - 2 * step, true}, {k + 2 * step, true},
                {k + 64 * step, false},      {0.5 * (k + after), false}, {k, true},    {k - 64 * step, false},
                {k, true}};
            for (const auto& [t, atKnot] : run)
            {
                IwPoint3d point;
                ASSERT_EQ(curve->EvaluatePoints(&t, 1, &point), IW_SUCCESS);
                gp_Pnt2d expected;
                if (atKnot)
                    spline->D0(t, expected);
                else
                {
                    fresh.BuildCache(t, flat, spline->Poles(), spline->Weights());
                    fresh.D0(t, expected);
                }
                EXPECT_EQ(point.x, expected.X()) << "t " << t << (atKnot ? " at" : " beside") << " knot " << k;
                EXPECT_EQ(point.y, expected.Y()) << "t " << t << (atKnot ? " at" : " beside") << " knot " << k;
            }
        }
    }
}

// The thread's kept forms held the last curves it evaluated, so a curve and its arrays stayed alive after
// everyone else let it go (seen as leaks of B-spline arrays read from object streams).
TEST(CurveEvaluation, ReleasingTheThreadsMemoryLetsGoOfItsCurves)
{
    const Handle(Geom_BSplineCurve) spline = MakeShapeSpline<Geom_BSplineCurve, TColgp_Array1OfPnt>({3, false});
    {
        std::unique_ptr<IwCurve> curve(
            MakeIwCurve(Context(), spline, spline->FirstParameter(), spline->LastParameter()));
        IwPoint3d point;
        ASSERT_EQ(curve->EvaluatePoint(0.37, point), IW_SUCCESS);
    }
    EXPECT_GT(spline->GetRefCount(), 1) << "the kept form holds the curve";
    IwReleaseThreadMemory();
    EXPECT_EQ(spline->GetRefCount(), 1);
}
