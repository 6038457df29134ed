#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include "TestContext.h"

#include <Geom2d_Circle.hxx>
#include <Geom_Circle.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// The B-spline form of an arc of a circle runs over the arc's own interval,
// wherever in the circle's periods that interval lies, and keeps the arc's shape.
TEST(CurveNurbsForm, AnArcsKnotsSpanItsIntervalInAnyPeriod)
{
    struct Case
    {
        const char* name;
        long dimension;
        double first, last;
    };
    const Case cases[] = {
        {"first period", 3, 0.1, M_PI - 0.1},
        {"one period up", 3, 2 * M_PI + 0.1, 3 * M_PI - 0.1},
        {"one period down", 3, -2 * M_PI + 0.1, -M_PI},
        {"parameter plane, one period up", 2, 2 * M_PI + 0.1, 3 * M_PI - 0.1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const gp_Ax2 frame(gp_Pnt(1, 2, 0), gp_Dir(0, 0, 1));
        std::unique_ptr<IwCurve> curve(
            c.dimension == 3 ? MakeIwCurve(Context(), new Geom_Circle(frame, 2), c.first, c.last)
                             : MakeIwCurve2d(Context(), new Geom2d_Circle(gp_Ax2d(gp_Pnt2d(1, 2), gp_Dir2d(1, 0)), 2),
                                             c.first, c.last));
        ASSERT_NE(curve, nullptr);
        ASSERT_TRUE(curve->IsKindOf(IW_TYPE_BSPLINE_CURVE));
        const auto& spline = static_cast<const IwBSplineCurve&>(*curve);
        IwTArray<double> knots;
        spline.GetKnots(knots);
        ASSERT_GT(knots.GetSize(), 1u);
        EXPECT_NEAR(knots[0], c.first, 1e-9);
        EXPECT_NEAR(knots[knots.GetSize() - 1], c.last, 1e-9);
        IwTArray<IwPoint3d> poles;
        spline.GetControlPoints(poles);
        ASSERT_GT(poles.GetSize(), 1u);
        IwPoint3d start, end;
        curve->EvaluatePoint(c.first, start);
        curve->EvaluatePoint(c.last, end);
        EXPECT_LT(poles[0].DistanceBetween(start), 1e-9);
        EXPECT_LT(poles[poles.GetSize() - 1].DistanceBetween(end), 1e-9);
    }
}
