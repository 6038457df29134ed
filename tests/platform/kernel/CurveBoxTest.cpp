/*
 * Checks the bounding boxes of curves over a parameter range, on a table of lines, conics and
 * B-splines in the plane and in space. Each table entry goes through TightCurveBox directly and
 * through IwCurve::CalcBoundingBox, and the second box is then held against two independent
 * references: OCCT's optimal box and the extremes of a dense sampling. Both references limit the
 * box from inside and outside, so a box that is too small fails as surely as one that is too
 * loose. A second test covers a range the bounding refuses and a range of a single parameter.
 */
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/occt/OcctCurveBox.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include "TestContext.h"
#include "TestSplines.h"

#include <BndLib_Add2dCurve.hxx>
#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box.hxx>
#include <Bnd_Box2d.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <gp_Ax22d.hxx>
#include <gp_Ax2d.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Knots about evenly spaced; poles wander round a wavy path so that extremes
// fall inside spans.
template <class Spline, class Poles> Handle(Spline) MakeSpline(const SplineShape& shape)
{
    // Knot gaps stay between about 1.31 and 1.69, because the sine term changes a gap of 1.5 by
    // less than 0.2. The knots therefore always increase, and the cuts in Cases() can count on the
    // span lengths.
    return MakeTestSpline<Spline, Poles>(
        shape, [](int i) { return 0.5 + 1.5 * (i - 1) + 0.2 * std::sin(double(i)); },
        [](int i)
        {
            const double t = 0.7 * i;
            return gp_XYZ(3 * std::cos(t) + 0.4 * i, 2 * std::sin(1.3 * t) - 0.1 * i * i,
                          std::sin(2.1 * t) + 1);
        });
}

// Lets the table take both a fresh `new` pointer and an existing handle. Wrapping the raw pointer
// in a handle again is sound because OCCT keeps the reference count inside the object, so all
// handles share it.
template <class T> T* Raw(T* curve)
{
    return curve;
}
template <class T> T* Raw(const opencascade::handle<T>& curve)
{
    return curve.get();
}

// Exactly one of the two handles is set; the test tells plane from space curves by whether curve3d
// is null.
struct Case
{
    std::string name;
    Handle(Geom2d_Curve) curve2d;
    Handle(Geom_Curve) curve3d;
    double first, last;
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    const auto add2d = [&](std::string name, const auto& c, double first, double last) {
        cases.push_back({std::move(name), Handle(Geom2d_Curve)(Raw(c)), {}, first, last});
    };
    const auto add3d = [&](std::string name, const auto& c, double first, double last) {
        cases.push_back({std::move(name), {}, Handle(Geom_Curve)(Raw(c)), first, last});
    };

    add2d("line", new Geom2d_Line(gp_Pnt2d(1, -2), gp_Dir2d(0.6, 0.8)), -3, 7);
    // The false sense makes angles run clockwise from an axis turned by 0.4, so extremes fall at
    // 0.4 plus multiples of a quarter turn and not at the quarter turns themselves.
    const gp_Ax22d tilted(gp_Pnt2d(0.5, -1), gp_Dir2d(std::cos(0.4), std::sin(0.4)), false);
    add2d("full circle", new Geom2d_Circle(tilted, 2), 0, 2 * M_PI);
    // The range holds pi/2, so the top is y = 1 + 3 = 4, above both ends (about 1.89 and 3.73).
    add2d("arc across a quadrant point", new Geom2d_Circle(gp_Ax2d(gp_Pnt2d(1, 1), gp_Dir2d(1, 0)), 3), 0.3,
          2.0);
    // No quadrant point lies in 0.2 to 1.2, so the two end points alone give the box.
    add2d("arc between quadrant points", new Geom2d_Circle(gp_Ax2d(gp_Pnt2d(1, 1), gp_Dir2d(1, 0)), 3), 0.2,
          1.2);
    // 2 pi lies between 5.5 and 7.6, so the arc passes the seam; the added period means extreme
    // angles must be shifted by whole turns before they are compared with the range.
    add2d("arc across the seam, a period up", new Geom2d_Circle(tilted, 1.5), 5.5 + 2 * M_PI, 7.6 + 2 * M_PI);
    add2d("arc a period down", new Geom2d_Circle(tilted, 1.5), -4, -0.5);
    add2d("ellipse arc", new Geom2d_Ellipse(tilted, 3, 1), 1.0, 4.5);
    add2d("trimmed ellipse", new Geom2d_TrimmedCurve(new Geom2d_Ellipse(tilted, 3, 1), 2.0, 6.0), 2.0, 6.0);
    add3d("circle in a tilted plane",
          new Geom_Circle(gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 1), gp_Dir(1, -1, 0)), 2), 0.5, 5.0);
    add3d("ellipse in a tilted plane",
          new Geom_Ellipse(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 2), gp_Dir(1, 0, 0)), 4, 1), -1, 2.5);

    // A parabola-like arc whose top lies strictly inside its only span.
    TColgp_Array1OfPnt2d arch(1, 3);
    // Here y = 4t(1 - t), so the top is 1 at t = 0.5 while the middle pole sits at 2: a box round
    // the poles would be twice too high. The part from 0.13 to 0.71 still holds that top, but its
    // lowest y is about 0.45, at its start.
    arch(1) = gp_Pnt2d(0, 0);
    arch(2) = gp_Pnt2d(1, 2);
    arch(3) = gp_Pnt2d(2.5, 0);
    TColStd_Array1OfReal archKnots(1, 2);
    archKnots(1) = 0;
    archKnots(2) = 1;
    TColStd_Array1OfInteger archMults(1, 2);
    // Multiplicity degree + 1 at both ends makes this a single Bezier span: 3 + 3 knots for 3
    // poles of degree 2.
    archMults.Init(3);
    add2d("extreme inside a span", new Geom2d_BSplineCurve(arch, archKnots, archMults, 2), 0, 1);
    add2d("extreme inside a span, part", new Geom2d_BSplineCurve(arch, archKnots, archMults, 2), 0.13, 0.71);

    for (int degree = 1; degree <= 5; ++degree)
    {
        for (const bool rational : {false, true})
        {
            const SplineShape shape{degree, 5, rational};
            const std::string name =
                std::string(rational ? "rational" : "plain") + " degree " + std::to_string(degree);
            const auto flat = MakeSpline<Geom2d_BSplineCurve, TColgp_Array1OfPnt2d>(shape);
            add2d(name, flat, flat->FirstParameter(), flat->LastParameter());
            // With the gaps above, 0.9 ends inside the first span and 2.2 back from the end inside
            // the last but one, so both cut spans are bounded only in part.
            add2d(name + ", cut inside spans", flat, flat->FirstParameter() + 0.9,
                  flat->LastParameter() - 2.2);
            const auto space = MakeSpline<Geom_BSplineCurve, TColgp_Array1OfPnt>(shape);
            add3d(name + " in space", space, space->FirstParameter(), space->LastParameter());
        }
    }
    // Double knots leave a cubic with a continuous first derivative only, so its second derivative
    // may jump at them.
    const auto doubled = MakeSpline<Geom2d_BSplineCurve, TColgp_Array1OfPnt2d>({3, 4, true, 2});
    add2d("double inner knots", doubled, doubled->FirstParameter(), doubled->LastParameter());
    const auto periodic = MakeSpline<Geom2d_BSplineCurve, TColgp_Array1OfPnt2d>({3, 6, false, 1, true});
    const double period = periodic->Period();
    add2d("periodic", periodic, periodic->FirstParameter(), periodic->LastParameter());
    add2d("periodic across its seam", periodic, periodic->LastParameter() - 2,
          periodic->LastParameter() + 1.5);
    add2d("periodic, a period up", periodic, periodic->FirstParameter() + period + 1,
          periodic->FirstParameter() + period + 4);
    // One whole period, begun 1 before the first parameter, so the seam falls inside the range.
    const auto periodicRational = MakeSpline<Geom_BSplineCurve, TColgp_Array1OfPnt>({4, 7, true, 1, true});
    add3d("periodic rational in space", periodicRational, periodicRational->FirstParameter() - 1,
          periodicRational->LastParameter() - 1);
    return cases;
}
} // namespace

// Every kind of curve the trims of faces use is bounded without OCCT's global
// search; the box agrees with OCCT's optimal box to far below any modelling
// tolerance, and holds every point of a dense sampling of the curve.
TEST(CurveBox, TightAndHoldsTheCurveForEveryKindOfCurve)
{
    for (const Case& c : Cases())
    {
        SCOPED_TRACE(c.name);
        IwCurveGeometry geometry;
        geometry.curve2d = c.curve2d;
        geometry.curve3d = c.curve3d;
        geometry.interval = {c.first, c.last};
        IwCurve curve(Context(), std::move(geometry));
        IwExtent3d direct;
        // Asserted on its own because the result of CalcBoundingBox wouldn't show which way it was
        // found.
        ASSERT_TRUE(c.curve3d.IsNull() ? TightCurveBox(c.curve2d, c.first, c.last, direct)
                                       : TightCurveBox(c.curve3d, c.first, c.last, direct));
        IwExtent3d box;
        ASSERT_EQ(curve.CalcBoundingBox(box), IW_SUCCESS);

        // Both arrays hold the three minima, then the three maxima; plane curves get z = 0.
        double occt[6];
        if (c.curve3d.IsNull())
        {
            Bnd_Box2d reference;
            BndLib_Add2dCurve::AddOptimal(c.curve2d, c.first, c.last, 0, reference);
            reference.Get(occt[0], occt[1], occt[3], occt[4]);
            occt[2] = occt[5] = 0;
        }
        else
        {
            Bnd_Box reference;
            BndLib_Add3dCurve::AddOptimal(GeomAdaptor_Curve(c.curve3d, c.first, c.last), 0, reference);
            reference.Get(occt[0], occt[1], occt[2], occt[3], occt[4], occt[5]);
            // OCCT widens some 3D boxes by a gap of its own.
            for (int k = 0; k < 6; ++k)
                occt[k] += k < 3 ? reference.GetGap() : -reference.GetGap();
        }
        const double ours[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
        const double size = box.GetDiagonalLength();
        // OCCT's bounds are points it found on the curve: ours hold them, and
        // lie no further out than OCCT's search falls short near a corner.
        for (int k = 0; k < 6; ++k)
        {
            // Positive when our bound lies further out, on either side: a minimum of 0.9 against
            // 1.0 and a maximum of 5.1 against 5.0 both give 0.1.
            const double outward = k < 3 ? occt[k] - ours[k] : ours[k] - occt[k];
            EXPECT_GE(outward, -1e-12 * size) << "bound " << k;
            EXPECT_LE(outward, 1e-8 * size) << "bound " << k;
        }

        // Dense samples inside the box, and their extremes near it (as near as
        // samples get to a corner of the curve).
        double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        constexpr int samples = 20000;
        for (int i = 0; i <= samples; ++i)
        {
            IwPoint3d p;
            ASSERT_EQ(curve.EvaluatePoint(c.first + (c.last - c.first) * i / samples, p), IW_SUCCESS);
            const double v[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k)
            {
                lo[k] = std::min(lo[k], v[k]);
                hi[k] = std::max(hi[k], v[k]);
            }
        }
        for (int k = 0; k < 3; ++k)
        {
            // The added 1 keeps the allowance above zero for coordinates at 0, as z is for every
            // plane curve.
            const double rounding = 1e-14 * (1 + std::abs(lo[k]) + std::abs(hi[k]));
            EXPECT_LE(ours[k], lo[k] + rounding) << "min " << k;
            EXPECT_GE(ours[k + 3], hi[k] - rounding) << "max " << k;
            // The full circle of radius 2 has a diagonal near 5.66, which allows 0.0057, while its
            // samples miss a smooth extreme by less than 1e-7. The room is for corners, where the
            // miss grows with the step itself and not with its square.
            EXPECT_GE(ours[k], lo[k] - 1e-3 * size) << "min " << k;
            EXPECT_LE(ours[k + 3], hi[k] + 1e-3 * size) << "max " << k;
        }
    }
}

// A range reaching past the ends of a non-periodic B-spline is left to the
// caller; a range of one parameter gives that point.
TEST(CurveBox, LeavesRangesOutsideTheCurveToTheCaller)
{
    const auto spline = MakeSpline<Geom2d_BSplineCurve, TColgp_Array1OfPnt2d>({2, 3, false});
    IwExtent3d box;
    EXPECT_FALSE(TightCurveBox(Handle(Geom2d_Curve)(spline), spline->FirstParameter() - 1,
                               spline->LastParameter(), box));
    // A refusal must leave the box invalid, so that a caller can't take it for a result.
    EXPECT_FALSE(box.valid);
    const double t = spline->FirstParameter() + 0.7;
    ASSERT_TRUE(TightCurveBox(Handle(Geom2d_Curve)(spline), t, t, box));
    const gp_Pnt2d p = spline->Value(t);
    // Compared exactly: a single parameter must give the point itself, with no widening.
    EXPECT_EQ(box.min.x, p.X());
    EXPECT_EQ(box.max.y, p.Y());
}
