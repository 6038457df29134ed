/*
 * Checks clamping and unclamping of curves and surfaces, periodic closing, changes of end weights
 * and the error for an empty curve. The operations change the object in place, so the tests build
 * a second identical one or save values beforehand to compare with. Deviation compares two curves
 * at equal parameters and so suits only operations that keep the parametrization; the rational
 * tests measure against the shape instead, by the circle's radius or the nearest point.
 */
#include "KernelTestCurves.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "kernel/NLibRecords.h"
#include "runtime/Log.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
std::unique_ptr<IwBSplineCurve> Spline()
{
    return TestSpline();
}

// The largest distance between the curves at 50 parameters of the first one's interval.
double Deviation(const IwCurve& a, const IwCurve& b)
{
    // The interval of the first curve serves both, so the second must be defined over it too.
    const IwExtent1d t = a.GetNaturalInterval();
    double worst = 0;
    for (int i = 0; i <= 50; ++i)
    {
        const double u = t.min + t.GetLength() * i / 50;
        IwPoint3d pa, pb;
        a.EvaluatePoint(u, pa);
        b.EvaluatePoint(u, pb);
        worst = std::max(worst, pa.DistanceBetween(pb));
    }
    return worst;
}

// A clamped curve of degree p starts with p + 1 equal knots, so the first and the one at index p
// agree. For degree 2 and knots 0, 0, 0, 0.5, ... these are knots[0] and knots[2], both 0. The
// comparison is exact, so clamping must produce identical values.
bool IsClampedAtStart(const IwBSplineCurve& curve)
{
    IwTArray<double> knots;
    curve.GetKnots(knots);
    return knots[0] == knots[static_cast<std::size_t>(curve.GetDegree())];
}
}

TEST(NLibRecords, UnclampAndClampKeepTheCurve)
{
    auto curve = Spline();
    auto original = Spline();
    // Without a clamped start, the check after UnclampCurve would prove nothing.
    ASSERT_TRUE(IsClampedAtStart(*curve));
    ASSERT_TRUE(UnclampCurve(curve.get()));
    EXPECT_FALSE(IsClampedAtStart(*curve));
    // Unclamping moves the outer knots only; the interval on which the curve is evaluated must
    // stay.
    EXPECT_EQ(curve->GetNaturalInterval(), original->GetNaturalInterval());
    EXPECT_LT(Deviation(*original, *curve), 1e-12);
    ASSERT_TRUE(ClampCurve(curve.get()));
    EXPECT_TRUE(IsClampedAtStart(*curve));
    EXPECT_LT(Deviation(*original, *curve), 1e-12);
}

TEST(NLibRecords, RationalCurvesKeepTheirShape)
{
    // An arc leaves its angle parametrization for the B-spline's own, but stays on its circle.
    std::unique_ptr<IwBSplineCurve> arc(NewArc(BaseParamPlane<double>(), 2, 10, 250, 3));
    // The ends are saved before the arc is changed in place. Together with the radius check they
    // show that the same part of the circle remains.
    IwPoint3d start, end;
    arc->EvaluatePoint(arc->GetNaturalInterval().min, start);
    arc->EvaluatePoint(arc->GetNaturalInterval().max, end);
    ASSERT_TRUE(UnclampCurve(arc.get()));
    const IwExtent1d t = arc->GetNaturalInterval();
    for (int i = 0; i <= 40; ++i)
    {
        IwPoint3d p;
        arc->EvaluatePoint(t.min + t.GetLength() * i / 40, p);
        // The circle is centred on the origin, so the length of the position is the radius,
        // whichever angle the parameter now stands for.
        EXPECT_NEAR(p.Length(), 2, 1e-12);
    }
    IwPoint3d p;
    arc->EvaluatePoint(t.min, p);
    EXPECT_LT(p.DistanceBetween(start), 1e-12);
    arc->EvaluatePoint(t.max, p);
    EXPECT_LT(p.DistanceBetween(end), 1e-12);
}

TEST(NLibRecords, SurfacesUnclampPerDirection)
{
    std::unique_ptr<IwPlane> plane(NewPlane(BaseParamPlane<double>(), 3, 2, IwExtent2d{{0, 1}, {0, 1}}));
    std::unique_ptr<IwBSplineSurface> surface(NewIwBSplineSurface(plane.get()));
    // The directions 0, 1 and 2 are accepted in the loop below; 3 is out of range and must be
    // refused.
    EXPECT_FALSE(UnclampSurface(surface.get(), 3));
    long countU = 0, countV = 0;
    IwTArray<IwPoint3d> before, after;
    surface->GetControlPoints(countU, countV, before);
    // Clamping at the end of each pass gives the next direction a clamped surface to start from.
    // The control points are compared only after all three round trips, so their errors add up and
    // must still stay below 1e-12.
    for (int direction : {0, 1, 2})
    {
        ASSERT_TRUE(UnclampSurface(surface.get(), direction));
        IwPoint3d p;
        surface->EvaluatePoint({0.25, 0.75}, p);
        // The plane measures 3 by 2 over the unit square, so (0.25, 0.75) maps to (0.25 * 3, 0.75
        // * 2) = (0.75, 1.5).
        EXPECT_LT(p.DistanceBetween({0.75, 1.5, 0}), 1e-12);
        ASSERT_TRUE(ClampSurface(surface.get()));
    }
    surface->GetControlPoints(countU, countV, after);
    ASSERT_EQ(after.GetSize(), before.GetSize());
    for (std::size_t i = 0; i < before.GetSize(); ++i)
        EXPECT_LT(after[i].DistanceBetween(before[i]), 1e-12);
}

TEST(NLibRecords, AnEmptyCurveGivesNoRecordAndAnError)
{
    std::unique_ptr<IwBSplineCurve> empty(NewIwBSplineCurve(nullptr));
    NLibScope scope;
    EXPECT_EQ(my_create_nlib_curve(empty.get(), scope.Workspace()), nullptr);
    // A null record is not enough: the failure must also reach the log, with this code and place
    // in its text.
    EXPECT_NE(ReadLog().find("1001 at NLib:258"), std::string::npos);
    EXPECT_FALSE(ClampCurve(empty.get()));
}

TEST(NLibRecords, EndWeightsChangeAndTheShapeStays)
{
    IwBSplineCurve* raw = nullptr;
    // Four control points of degree 2 need 4 + 2 + 1 = 7 knots. The end weights 1 and 3 differ, so
    // setting them to 2 and 5 changes both, and by different factors.
    ASSERT_EQ(IwBSplineCurve::CreateFromData(*GetIwContext(), 3, 2, {0, 0, 0, 0.5, 1, 1, 1},
                                             {{0, 0, 0}, {1, 2, 0}, {2, 0, 1}, {3, 1, 0}}, {1, 0.5, 2, 3}, raw),
              IW_SUCCESS);
    std::unique_ptr<IwBSplineCurve> curve(raw);
    std::unique_ptr<IwBSplineCurve> original(CopyIwBSplineCurve(curve.get()));
    IwTArray<IwPoint3d> before, after;
    curve->GetControlPoints(before);

    ASSERT_TRUE(NLibSetEndWeights(curve.get(), 2, 5));
    IwTArray<double> weights;
    curve->GetWeights(weights);
    EXPECT_NEAR(weights[0], 2, 1e-12);
    EXPECT_NEAR(weights[3], 5, 1e-12);
    // Only weights and knots may change. Moving the control points as well would alter the shape.
    curve->GetControlPoints(after);
    for (std::size_t i = 0; i < before.GetSize(); ++i)
        EXPECT_LT(after[i].DistanceBetween(before[i]), 1e-12);
    // Every point of the reweighted curve lies on the original.
    const IwExtent1d t = curve->GetNaturalInterval();
    // New end weights shift points along the curve, so equal parameters no longer mean equal
    // points. Each point is compared with 20001 samples of the original; the nearest can be half a
    // sample spacing off, which the limit of 2e-4 allows for.
    for (int i = 0; i <= 10; ++i)
    {
        IwPoint3d p;
        curve->EvaluatePoint(t.min + t.GetLength() * i / 10, p);
        double nearest = 1e9;
        for (int j = 0; j <= 20000; ++j)
        {
            IwPoint3d q;
            original->EvaluatePoint(t.min + t.GetLength() * j / 20000, q);
            nearest = std::min(nearest, p.DistanceBetween(q));
        }
        EXPECT_LT(nearest, 2e-4);
    }

    ASSERT_TRUE(NLibSetEndWeightsEqual(curve.get(), 1));
    // The array still holds the weights read before, so it is emptied before being filled again.
    weights.RemoveAll();
    curve->GetWeights(weights);
    EXPECT_NEAR(weights[0], 1, 1e-12);
    EXPECT_NEAR(weights[3], 1, 1e-12);
    // A weight of zero and a null curve are both refused with false.
    EXPECT_FALSE(NLibSetEndWeightsEqual(curve.get(), 0));
    EXPECT_FALSE(NLibSetEndWeightsEqual(nullptr, 1));
}

TEST(NLibRecords, MakePeriodicClosesSmoothlyFromEitherEnd)
{
    // Two spans of a cubic: fewer spans than the degree, so the copied points overlap.
    for (bool lastWins : {false, true})
    {
        auto curve = Spline();
        // The order matters: copied control points join the ends smoothly only on unclamped knots.
        // Clamping afterwards brings the curve back to the usual form before its ends are
        // evaluated.
        ASSERT_TRUE(UnclampCurve(curve.get()));
        ASSERT_TRUE(MakePeriodic(curve.get(), lastWins));
        ASSERT_TRUE(ClampCurve(curve.get()));
        const IwExtent1d t = curve->GetNaturalInterval();
        IwPoint3d start, end;
        IwVector3d startDerivative, endDerivative;
        curve->Evaluate(t.min, start, startDerivative);
        curve->Evaluate(t.max, end, endDerivative);
        EXPECT_LT(start.DistanceBetween(end), 1e-12) << lastWins;
        EXPECT_LT(startDerivative.DistanceBetween(endDerivative), 1e-9) << lastWins;
        // The step scales with the interval, and both differences are taken inwards from the ends.
        const double h = 1e-5 * t.GetLength();
        IwPoint3d p;
        IwVector3d afterStart, beforeEnd;
        curve->Evaluate(t.min + h, p, afterStart);
        curve->Evaluate(t.max - h, p, beforeEnd);
        const IwVector3d secondStart = (afterStart - startDerivative) * (1 / h);
        const IwVector3d secondEnd = (endDerivative - beforeEnd) * (1 / h);
        // The limit is relative with a floor: second derivatives of length 9 may differ by 1e-2,
        // and ones near zero by about 1e-3.
        EXPECT_LT(secondStart.DistanceBetween(secondEnd), 1e-3 * (1 + secondStart.Length())) << lastWins;
    }
}
