/*
 * Checks curve interpolation, least-squares curve fitting and plane fitting by measuring the
 * results instead of comparing stored control points. Where a test knows the parameters, because
 * it passed them in or got them from Parameterize, it evaluates the curve there; where the call
 * chose its own, DistanceTo searches for the nearest point. Curves that a test goes on to use are
 * put into Curve at once, so an assertion that leaves the test early still frees them. The tests
 * share the read-only c_Points and otherwise do not depend on each other.
 */
#include "platform/kernel/IwBSplineCurve.h"
#include "kernel/NLibFitting.h"

#include "EvaluatedPoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
using Curve = std::unique_ptr<IwBSplineCurve>;

IwVector3d DerivativeAt(const IwCurve& curve, double t)
{
    IwPoint3d p;
    IwVector3d d;
    curve.Evaluate(t, p, d);
    return d;
}

IwPoint3d ToIw(const BasePoint3D<double>& p)
{
    return {p.x, p.y, p.z};
}

// The smallest distance from the point to the curve: sampling, then refining around the best sample.
double DistanceTo(const IwCurve& curve, const BasePoint3D<double>& point)
{
    const IwExtent1d t = curve.GetNaturalInterval();
    const double step = t.GetLength() / 2000;
    // Clamping lets the bracket below reach one step past either end without evaluating the curve
    // outside its interval.
    auto distance = [&](double u) { return At(curve, std::clamp(u, t.min, t.max)).DistanceBetween(ToIw(point)); };
    double best = t.min;
    // Takes 2001 samples, both ends included; the strict comparison keeps the earlier parameter
    // when two samples are equally near.
    for (int i = 0; i <= 2000; ++i)
    {
        if (distance(t.min + step * i) < distance(best))
            best = t.min + step * i;
    }
    // The search takes it that the distance has a single minimum within one step of the best
    // sample. Each pass keeps two thirds of the bracket, and (2/3)^100 is about 2.5e-18, so the
    // bracket ends up as narrow as doubles allow.
    double lo = best - step, hi = best + step;
    for (int i = 0; i < 100; ++i)
    {
        // If a is nearer than b, the minimum cannot lie beyond b and hi drops to b; otherwise lo
        // rises to a. Both are copies, so changing lo or hi does not disturb them.
        const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
        (distance(a) < distance(b) ? hi : lo) = distance(a) < distance(b) ? b : a;
    }
    return distance((lo + hi) / 2);
}

const std::vector<BasePoint3D<double>> c_Points{{0, 0, 0}, {1, 2, 0}, {3, 3, 1}, {5, 1, 0}, {6, -1, 2}, {8, 0, 0}};
}

TEST(NLibFitting, OpenCurvesPassThroughThePointsAtTheirParameters)
{
    for (IwCurveParameterizationType type : {IW_CP_CHORDLENGTH, IW_CP_CENTRIPETAL, IW_CP_UNIFORM})
    {
        std::vector<double> t;
        // Uses the same points and type as the call below, which gets no parameters of its own, so
        // t must hold the values that the interpolation picks for itself.
        ASSERT_TRUE(Parameterize(c_Points.data(), c_Points.size(), type, t));
        Curve curve(NLibInterpolateCurve(c_Points.data(), nullptr, c_Points.size(), 3, false, type, nullptr, nullptr,
                                         nullptr));
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->GetDegree(), 3);
        for (std::size_t i = 0; i < c_Points.size(); ++i)
            EXPECT_LT(At(*curve, t[i]).DistanceBetween(ToIw(c_Points[i])), 1e-9) << type << ' ' << i;
    }
}

TEST(NLibFitting, DegreeFollowsThePointCountAndTangentsNeedDegreeTwoOrThree)
{
    // Two points determine only a line, so the requested degree 3 must come down to 1.
    Curve line(NLibInterpolateCurve(c_Points.data(), nullptr, 2, 3, false, IW_CP_CHORDLENGTH, nullptr, nullptr, nullptr));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetDegree(), 1);

    const std::vector<BasePoint3D<double>> tangents(c_Points.size(), BasePoint3D<double>{1, 0, 0});
    // With a tangent at each point, degree 4 is refused outright and not lowered to 3.
    EXPECT_EQ(NLibInterpolateCurve(c_Points.data(), tangents.data(), c_Points.size(), 4, false, IW_CP_CHORDLENGTH,
                                   nullptr, nullptr, nullptr),
              nullptr);
    // The length of a derivative depends on the parametrization. Fixing the parameters one apart
    // gives the tangent {1, 0, 0} a definite size, so the whole vector can be compared and not
    // only its direction.
    const double t[] = {0, 1, 2, 3, 4, 5};
    for (long degree : {2, 3})
    {
        Curve curve(NLibInterpolateCurve(c_Points.data(), tangents.data(), c_Points.size(), degree, false,
                                         IW_CP_CHORDLENGTH, t, nullptr, nullptr));
        ASSERT_NE(curve, nullptr) << degree;
        for (std::size_t i = 0; i < c_Points.size(); ++i)
        {
            EXPECT_LT(At(*curve, t[i]).DistanceBetween(ToIw(c_Points[i])), 1e-9);
            EXPECT_LT(DerivativeAt(*curve, t[i]).DistanceBetween({1, 0, 0}), 1e-9);
        }
    }
}

TEST(NLibFitting, EndTangentsAreMet)
{
    // The tangents have lengths 5 and 3, and whole vectors are compared below, so a curve that
    // kept only the directions would fail.
    const BasePoint3D<double> start{0, 5, 0}, end{3, 0, 0};
    Curve curve(NLibInterpolateCurve(c_Points.data(), nullptr, c_Points.size(), 3, false, IW_CP_CHORDLENGTH, nullptr,
                                     &start, &end));
    ASSERT_NE(curve, nullptr);
    const IwExtent1d t = curve->GetNaturalInterval();
    EXPECT_LT(DerivativeAt(*curve, t.min).DistanceBetween(ToIw(start)), 1e-9);
    EXPECT_LT(DerivativeAt(*curve, t.max).DistanceBetween(ToIw(end)), 1e-9);
    // The parameters were chosen inside the call, so the points are looked for along the curve and
    // not at known values.
    for (const BasePoint3D<double>& p : c_Points)
        EXPECT_LT(DistanceTo(*curve, p), 1e-9);
}

TEST(NLibFitting, ClosedCurvesComeBackPeriodicOverTheGivenRange)
{
    // The last point repeats the first, so this list is already closed. It still gets a parameter
    // of its own: 14 - 0 is the period of the curve.
    const std::vector<BasePoint3D<double>> square{{0, 0, 0}, {4, 0, 0}, {4, 3, 1}, {0, 0, 0}};
    const double t[] = {0, 4, 9, 14};
    Curve curve(NLibInterpolateCurve(square.data(), nullptr, square.size(), 3, true, IW_CP_CHORDLENGTH, t, nullptr,
                                     nullptr));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetNaturalInterval(), (IwExtent1d{0, 14}));
    // Closing the extended interpolation moves it by far less than the model tolerance.
    for (std::size_t i = 0; i < square.size(); ++i)
        EXPECT_LT(At(*curve, t[i]).DistanceBetween(ToIw(square[i])), 1e-3) << i;
    // Smooth across the seam: first and second derivatives agree at both ends.
    EXPECT_LT(DerivativeAt(*curve, 0).DistanceBetween(DerivativeAt(*curve, 14)), 1e-7);
    // Second derivatives are estimated by one-sided differences, forward from 0 and backward from
    // 14, so nothing is evaluated outside the interval. Their error grows with h, hence the much
    // wider tolerance of 1e-2.
    const double h = 1e-4;
    const IwVector3d secondStart = (DerivativeAt(*curve, h) - DerivativeAt(*curve, 0)) * (1 / h);
    const IwVector3d secondEnd = (DerivativeAt(*curve, 14) - DerivativeAt(*curve, 14 - h)) * (1 / h);
    EXPECT_LT(secondStart.DistanceBetween(secondEnd), 1e-2);

    // A closed list that does not repeat its first point is closed first.
    const std::vector<BasePoint3D<double>> open(square.begin(), square.end() - 1);
    // The call gets three distinct points and no parameters, so it is free to add the closing
    // point and its parameter.
    Curve closed(NLibInterpolateCurve(open.data(), nullptr, open.size(), 3, true, IW_CP_CHORDLENGTH, nullptr, nullptr,
                                      nullptr));
    ASSERT_NE(closed, nullptr);
    EXPECT_TRUE(closed->IsClosed());
    for (const BasePoint3D<double>& p : open)
        EXPECT_LT(DistanceTo(*closed, p), 1e-3);
    // The same unclosed list is refused once parameters are supplied; the closing point is added
    // only when the call picks them itself.
    EXPECT_EQ(NLibInterpolateCurve(open.data(), nullptr, open.size(), 3, true, IW_CP_CHORDLENGTH, t, nullptr, nullptr),
              nullptr);

    // A degree above the number of distinct points still closes smoothly near them.
    Curve high(NLibInterpolateCurve(square.data(), nullptr, square.size(), 5, true, IW_CP_CHORDLENGTH, t,
                                    nullptr, nullptr));
    ASSERT_NE(high, nullptr);
    // Only three of the four points are distinct, yet degree 5 is kept and not lowered as it is
    // for an open curve through two points.
    EXPECT_EQ(high->GetDegree(), 5);
    EXPECT_LT(At(*high, 0).DistanceBetween(At(*high, 14)), 1e-9);
    EXPECT_LT(DerivativeAt(*high, 0).DistanceBetween(DerivativeAt(*high, 14)), 1e-7);
    for (const BasePoint3D<double>& p : square)
        EXPECT_LT(DistanceTo(*high, p), 1e-2);
}

TEST(NLibFitting, LeastSquaresHoldsTheEndsAndFollowsThePoints)
{
    // Two points again give a line, although five control points and degree 3 are asked for.
    Curve line(NLibLeastSquaresFitCurve(c_Points.data(), nullptr, 2, 5, 3, false, IW_CP_CHORDLENGTH, nullptr));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetDegree(), 1);
    EXPECT_LT(At(*line, line->GetNaturalInterval().max).DistanceBetween(ToIw(c_Points[1])), 1e-12);
    // Asking for a single control point gives the line from the first point to the last.
    Curve chord(NLibLeastSquaresFitCurve(c_Points.data(), nullptr, c_Points.size(), 1, 3, true,
                                         IW_CP_CHORDLENGTH, nullptr));
    ASSERT_NE(chord, nullptr);
    EXPECT_EQ(chord->GetDegree(), 1);
    EXPECT_LT(At(*chord, chord->GetNaturalInterval().min).DistanceBetween(ToIw(c_Points.front())), 1e-12);
    EXPECT_LT(At(*chord, chord->GetNaturalInterval().max).DistanceBetween(ToIw(c_Points.back())), 1e-12);

    // 41 points on y = sin x for x from 0 to 10, about one and a half waves.
    std::vector<BasePoint3D<double>> wave;
    for (int i = 0; i <= 40; ++i)
        wave.push_back({i * 0.25, std::sin(i * 0.25), 0});
    // With 24 control points for 41 points the curve cannot be expected to meet them all. The ends
    // are therefore checked tightly and the points between only to 2e-3.
    Curve fit(NLibLeastSquaresFitCurve(wave.data(), nullptr, wave.size(), 24, 3, false, IW_CP_CHORDLENGTH, nullptr));
    ASSERT_NE(fit, nullptr);
    IwTArray<IwPoint3d> controls;
    fit->GetControlPoints(controls);
    EXPECT_EQ(controls.GetSize(), 24u);
    const IwExtent1d t = fit->GetNaturalInterval();
    // The start must match bit for bit, while the end may differ by rounding.
    EXPECT_EQ(At(*fit, t.min), ToIw(wave.front()));
    EXPECT_LT(At(*fit, t.max).DistanceBetween(ToIw(wave.back())), 1e-12);
    for (const BasePoint3D<double>& p : wave)
        EXPECT_LT(DistanceTo(*fit, p), 2e-3);
}

TEST(NLibFitting, LeastSquaresWithTangentsFollowsThemAndHoldsTheEndOnes)
{
    // y = sin x sampled at its own parameter x, with its derivatives.
    std::vector<BasePoint3D<double>> wave, slopes;
    std::vector<double> t;
    for (int i = 0; i <= 40; ++i)
    {
        // Because x is itself the parameter, the derivative of (x, sin x, 0) is exactly (1, cos x,
        // 0), and the slopes need no rescaling.
        t.push_back(i * 0.25);
        wave.push_back({t.back(), std::sin(t.back()), 0});
        slopes.push_back({1, std::cos(t.back()), 0});
    }
    // Both settings must follow points and slopes within the loose limits of the loop; only with
    // false must the end slopes also be met to 1e-9.
    for (bool flag : {false, true})
    {
        // 16 control points face 41 points and 41 slopes, so both can only be approximated.
        Curve fit(NLibLeastSquaresFitCurve(wave.data(), slopes.data(), wave.size(), 16, 3, flag,
                                           IW_CP_CHORDLENGTH, t.data()));
        ASSERT_NE(fit, nullptr) << flag;
        for (std::size_t i = 0; i < wave.size(); ++i)
        {
            EXPECT_LT(At(*fit, t[i]).DistanceBetween(ToIw(wave[i])), 5e-3) << flag << ' ' << i;
            EXPECT_LT(DerivativeAt(*fit, t[i]).DistanceBetween(ToIw(slopes[i])), 5e-2) << flag << ' ' << i;
        }
        if (!flag)
        {
            EXPECT_LT(DerivativeAt(*fit, t.front()).DistanceBetween(ToIw(slopes.front())), 1e-9);
            EXPECT_LT(DerivativeAt(*fit, t.back()).DistanceBetween(ToIw(slopes.back())), 1e-9);
        }
    }
}

TEST(NLibFitting, PlaneFit)
{
    // Twenty points exactly on the plane z = 0.5x + 1, so a correct fit leaves nothing but
    // rounding.
    std::vector<BasePoint3D<double>> points;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            points.push_back({double(i), double(j), 0.5 * i + 1});
    BasePlane<double> plane;
    ASSERT_TRUE(NLibLeastSquaresFitPlane(points.data(), points.size(), plane));
    // Putting the points into the plane equation avoids a choice of sign: a normal pointing either
    // way passes.
    for (const BasePoint3D<double>& p : points)
        EXPECT_NEAR(plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d, 0, 1e-12);
    // Two points lie on infinitely many planes, so the fit must report failure.
    EXPECT_FALSE(NLibLeastSquaresFitPlane(points.data(), 2, plane));
}
