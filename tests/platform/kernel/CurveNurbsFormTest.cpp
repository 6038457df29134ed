#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrepIO.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include "ChecksOnThreads.h"
#include "TestContext.h"

#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

// A curve with an end moved is the curve its B-spline data makes with that end's control point moved (as
// the trims of a face are joined), byte for byte: whether the curve is a B-spline over its own interval, a
// piece of a longer one, a line or a rational arc in a parameter plane, or a 3D curve; a periodic form has
// no ends to move.
TEST(CurveNurbsForm, ACurveWithAnEndMovedIsItsDataWithThatControlPointMoved)
{
    TColgp_Array1OfPnt2d poles(1, 4);
    poles(1) = gp_Pnt2d(0, 0), poles(2) = gp_Pnt2d(1, 2), poles(3) = gp_Pnt2d(2, -1), poles(4) = gp_Pnt2d(3, 0.5);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0.25, knots(2) = 1.75;
    TColStd_Array1OfInteger mults(1, 2);
    mults(1) = mults(2) = 4;
    const Handle(Geom2d_BSplineCurve) spline = new Geom2d_BSplineCurve(poles, knots, mults, 3);
    struct Case
    {
        const char* name;
        IwCurve* curve;
    };
    const Case cases[] = {
        {"B-spline over its interval", MakeIwCurve2d(Context(), spline, 0.25, 1.75)},
        {"piece of a B-spline", MakeIwCurve2d(Context(), spline, 0.5, 1.5)},
        {"line", MakeIwCurve2d(Context(), new Geom2d_Line(gp_Pnt2d(1, 1), gp_Dir2d(0.6, 0.8)), -1, 2)},
        {"arc one period up", MakeIwCurve2d(Context(), new Geom2d_Circle(gp_Ax2d(gp_Pnt2d(1, 2), gp_Dir2d(1, 0)), 2),
                                            2 * M_PI + 0.1, 3 * M_PI - 0.1)},
        {"3D arc", MakeIwCurve(Context(), new Geom_Circle(gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1)), 2), 0.1, 2)},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<IwCurve> owned(c.curve);
        ASSERT_NE(c.curve, nullptr) << c.name;
        const auto& curve = static_cast<const IwBSplineCurve&>(*c.curve);
        for (const bool first : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (first ? ", first" : ", last"));
            IwTArray<IwPoint3d> points;
            IwTArray<double> weights, flat;
            curve.GetControlPoints(points);
            curve.GetWeights(weights);
            curve.GetKnots(flat);
            (first ? points[0] : points.GetLast()) = {0.5, -0.25, 0};
            IwBSplineCurve* expected = nullptr;
            ASSERT_EQ(IwBSplineCurve::CreateFromData(Context(), 2, curve.GetDegree(), flat, points,
                                                     curve.IsRational() ? weights : IwTArray<double>(), expected),
                      IW_SUCCESS);
            std::unique_ptr<IwBSplineCurve> made(expected), moved;
            IwBSplineCurve* result = nullptr;
            ASSERT_EQ(curve.CreateWithEndMoved(Context(), first, {0.5, -0.25}, result), IW_SUCCESS);
            moved.reset(result);
            EXPECT_EQ(IwWriteCurve(*moved), IwWriteCurve(*made));
        }
    }
    Handle(Geom2d_BSplineCurve) periodic = Handle(Geom2d_BSplineCurve)::DownCast(spline->Copy());
    periodic->SetPeriodic();
    std::unique_ptr<IwCurve> closed(MakeIwCurve2d(Context(), periodic, periodic->FirstParameter(),
                                                  periodic->LastParameter()));
    IwBSplineCurve* none = nullptr;
    EXPECT_NE(static_cast<const IwBSplineCurve&>(*closed).CreateWithEndMoved(Context(), true, {0, 0}, none),
              IW_SUCCESS);
    EXPECT_EQ(none, nullptr);
}

// A curve tells a line or a circle by the exact form it keeps, however often trimmed, in space and in a
// parameter plane; an ellipse is no circle, and a free B-spline is neither, even where it is straight.
TEST(CurveNurbsForm, LinesAndCirclesAreToldByTheirExactForm)
{
    const gp_Ax2 frame(gp_Pnt(1, 2, 0), gp_Dir(0, 0, 1));
    const gp_Ax2d frame2d(gp_Pnt2d(1, 2), gp_Dir2d(1, 0));
    TColgp_Array1OfPnt2d poles(1, 2);
    poles(1) = gp_Pnt2d(0, 0);
    poles(2) = gp_Pnt2d(1, 1);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    TColStd_Array1OfInteger mults(1, 2);
    mults.Init(2);
    struct Case
    {
        const char* name;
        IwCurve* curve;
        bool line, circle;
        double radius;
    };
    const Case cases[] = {
        {"line", MakeIwCurve(Context(), new Geom_Line(gp_Pnt(0, 0, 0), gp::DX()), 0, 3), true, false, 0},
        {"line in a parameter plane", MakeIwCurve2d(Context(), new Geom2d_Line(gp_Pnt2d(0, 1), gp::DX2d()), -1, 1),
         true, false, 0},
        {"arc of a circle", MakeIwCurve(Context(), new Geom_Circle(frame, 2), 0.5, 2), false, true, 2},
        {"arc of an arc", MakeIwCurve(Context(), new Geom_TrimmedCurve(new Geom_Circle(frame, 3), 0, 3), 1, 2),
         false, true, 3},
        {"circle in a parameter plane", MakeIwCurve2d(Context(), new Geom2d_Circle(frame2d, 0.5), 0, 2 * M_PI),
         false, true, 0.5},
        {"ellipse", MakeIwCurve(Context(), new Geom_Ellipse(frame, 2, 1), 0, 1), false, false, 0},
        {"straight B-spline",
         MakeIwCurve2d(Context(), new Geom2d_BSplineCurve(poles, knots, mults, 1), 0, 1), false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IwCurve> curve(c.curve);
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->IsLine(), c.line);
        double radius = -1;
        EXPECT_EQ(curve->IsCircle(&radius), c.circle);
        if (c.circle)
        {
            EXPECT_EQ(radius, c.radius);
        }
    }
}

// Display workers ask for the same trims' B-spline forms at once: every thread gets the one form the curve
// keeps, and a curve changed in place afterwards derives its form anew from its changed shape.
TEST(CurveNurbsForm, ThreadsAskingForOneCurvesFormAtOnceAllGetTheFormItKeeps)
{
    constexpr int c_Threads = 8;
    constexpr int c_Curves = 300;
    std::vector<std::unique_ptr<IwCurve>> curves;
    for (int i = 0; i < c_Curves; ++i)
        curves.emplace_back(MakeIwCurve2d(
            Context(), new Geom2d_Circle(gp_Ax2d(gp_Pnt2d(5.0 * i, 1), gp_Dir2d(1, 0)), 1.5), 0, 2 * M_PI));
    std::vector<std::vector<const Geom_BSplineCurve*>> seen(c_Threads,
                                                           std::vector<const Geom_BSplineCurve*>(c_Curves));
    // Each thread waits for all the others before each curve, so that they meet on its first use.
    std::vector<std::unique_ptr<std::latch>> starts;
    for (int i = 0; i < c_Curves; ++i)
        starts.push_back(std::make_unique<std::latch>(c_Threads));
    const std::vector<int> failures = FailuresOnThreads(c_Threads, c_Curves, [&](int thread, int i) {
        starts[size_t(i)]->arrive_and_wait();
        const Handle(Geom_BSplineCurve)& form = OcctGeometry(*curves[size_t(i)]).Nurbs();
        seen[size_t(thread)][size_t(i)] = form.get();
        return !form.IsNull();
    });
    EXPECT_EQ(failures, std::vector<int>(c_Threads, 0));
    for (int i = 0; i < c_Curves; ++i)
        for (int thread = 0; thread < c_Threads; ++thread)
            ASSERT_EQ(seen[size_t(thread)][size_t(i)], OcctGeometry(*curves[size_t(i)]).Nurbs().get())
                << "curve " << i << ", thread " << thread;

    IwCurve& moved = *curves.front();
    IwPoint3d before, after;
    ASSERT_EQ(moved.EvaluatePoint(0, before), IW_SUCCESS);
    ASSERT_EQ(moved.Translate2d(2, 3), IW_SUCCESS);
    const Handle(Geom_BSplineCurve)& form = OcctGeometry(moved).Nurbs();
    ASSERT_FALSE(form.IsNull());
    ASSERT_EQ(moved.EvaluatePoint(0, after), IW_SUCCESS);
    EXPECT_LT(after.DistanceBetween(before + IwVector3d(2, 3, 0)), 1e-12);
    EXPECT_LT(FromOcct(form->Pole(1).XYZ()).DistanceBetween(after), 1e-12);
}
