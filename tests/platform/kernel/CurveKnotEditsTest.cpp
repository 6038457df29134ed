// Knot insertion and removal on a kernel B-spline in place: the shape stays (within the removal
// tolerance), the object keeps its interval.

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include "TestContext.h"
#include "TestSplines.h"

#include <TColgp_Array1OfPnt.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
size_t KnotCount(const IwBSplineCurve& curve)
{
    IwTArray<double> knots;
    curve.GetKnots(knots);
    return knots.GetSize();
}

double LargestDistance(const IwCurve& a, const Handle(Geom_Curve) & b)
{
    const IwExtent1d interval = a.GetNaturalInterval();
    double largest = 0;
    for (int i = 0; i <= 200; ++i)
    {
        const double t = interval.GetMin() + interval.GetLength() * i / 200;
        largest = std::max(largest, OcctGeometry(a).curve3d->Value(t).Distance(b->Value(t)));
    }
    return largest;
}
} // namespace

TEST(CurveKnotEdits, InsertedKnotsKeepTheShapeAndRemovalTakesThemOutAgain)
{
    const Handle(Geom_BSplineCurve) original = MakeTestSpline<Geom_BSplineCurve, TColgp_Array1OfPnt>(
        {3, 4, true}, [](int i) { return double(i - 1); },
        [](int i) { return gp_XYZ(i, std::sin(i), 0.3 * i * i); });
    std::unique_ptr<IwCurve> curve(MakeIwCurve(Context(), original, 0, 4));
    auto* spline = static_cast<IwBSplineCurve*>(curve.get());
    const size_t before = KnotCount(*spline);

    for (double value : {0.5, 1.25, 2.5, 3.75})
        ASSERT_EQ(IW_SUCCESS, spline->InsertOneKnot(value, 1));
    EXPECT_EQ(before + 4, KnotCount(*spline));
    EXPECT_LT(LargestDistance(*spline, original), 1e-12);
    // Outside the interval or with no multiplicity nothing is inserted.
    EXPECT_NE(IW_SUCCESS, spline->InsertOneKnot(4, 1));
    EXPECT_NE(IW_SUCCESS, spline->InsertOneKnot(2, 0));

    // The inserted knots are exactly removable; the curve's own ones are not, within a tight tolerance.
    ASSERT_EQ(IW_SUCCESS, spline->RemoveExtraKnots(1e-9));
    EXPECT_EQ(before, KnotCount(*spline));
    EXPECT_LT(LargestDistance(*spline, original), 1e-9);
    EXPECT_EQ((IwExtent1d{0, 4}), spline->GetNaturalInterval());

    // A loose tolerance removes the curve's own knots as far as it allows.
    ASSERT_EQ(IW_SUCCESS, spline->RemoveExtraKnots(10));
    EXPECT_LT(KnotCount(*spline), before);
    EXPECT_NE(IW_SUCCESS, spline->RemoveExtraKnots(std::nan("")));
}
