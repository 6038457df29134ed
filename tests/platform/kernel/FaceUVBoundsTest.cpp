// A face's bounds in its parameter plane are OCCT's own to the bit, whichever of its trims the kernel finds it
// need not sample: the crease division cuts its first and last patches at them.

#include "platform/kernel/occt/OcctFaceUVBounds.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Builder.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_Plane.hxx>
#include <ShapeAnalysis.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Circ2d.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Loop = std::vector<Handle(Geom2d_Curve)>;

// A B-spline of `degree` through the poles, clamped, with evenly spaced simple inner knots (weighted where
// `weights` is given).
Handle(Geom2d_BSplineCurve) Spline(const std::vector<gp_Pnt2d>& points, int degree,
                                   const std::vector<double>& weights = {})
{
    const int poles = static_cast<int>(points.size());
    const int knotCount = poles - degree + 1;
    TColgp_Array1OfPnt2d p(1, poles);
    for (int i = 0; i < poles; ++i)
        p(i + 1) = points[static_cast<std::size_t>(i)];
    TColStd_Array1OfReal knots(1, knotCount);
    TColStd_Array1OfInteger mults(1, knotCount);
    for (int i = 1; i <= knotCount; ++i)
    {
        knots(i) = 0.37 * (i - 1);
        mults(i) = i == 1 || i == knotCount ? degree + 1 : 1;
    }
    if (weights.empty())
        return new Geom2d_BSplineCurve(p, knots, mults, degree);
    TColStd_Array1OfReal w(1, poles);
    for (int i = 0; i < poles; ++i)
        w(i + 1) = weights[static_cast<std::size_t>(i)];
    return new Geom2d_BSplineCurve(p, w, knots, mults, degree);
}

// `count` points round (cx, cy), at radius r pushed out by `bulge` at every other one, the first again last.
std::vector<gp_Pnt2d> Flower(int count, double cx, double cy, double r, double bulge)
{
    std::vector<gp_Pnt2d> points;
    for (int i = 0; i < count; ++i)
    {
        const double angle = 2 * M_PI * i / count + 0.1;
        const double radius = r + (i % 2 ? bulge : 0);
        points.emplace_back(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
    }
    points.push_back(points.front());
    return points;
}

Handle(Geom2d_Curve) Segment(const gp_Pnt2d& a, const gp_Pnt2d& b)
{
    return new Geom2d_TrimmedCurve(new Geom2d_Line(a, gp_Dir2d(b.XY() - a.XY())), 0, a.Distance(b));
}

// A square's sides from (x0, y0) to (x1, y1).
Loop Square(double x0, double y0, double x1, double y1)
{
    const gp_Pnt2d a(x0, y0), b(x1, y0), c(x1, y1), d(x0, y1);
    return {Segment(a, b), Segment(b, c), Segment(c, d), Segment(d, a)};
}

// A face on the plane z = 0 whose wires are the loops, each curve an edge with its curve in the plane.
TopoDS_Face Face(const std::vector<Loop>& loops, bool reversed = false)
{
    const Handle(Geom_Plane) plane = new Geom_Plane(gp::XOY());
    BRep_Builder builder;
    TopoDS_Face face;
    builder.MakeFace(face, plane, 1e-7);
    for (const Loop& loop : loops)
    {
        BRepBuilderAPI_MakeWire wire;
        for (const Handle(Geom2d_Curve)& curve : loop)
            wire.Add(BRepBuilderAPI_MakeEdge(curve, plane).Edge());
        builder.Add(face, wire.Wire());
    }
    return reversed ? TopoDS::Face(face.Reversed()) : face;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
} // namespace

TEST(FaceUVBounds, AreOcctsToTheBit)
{
    const std::vector<gp_Pnt2d> staircase = {{0, 0}, {1, 0}, {1, 0.5}, {2, 0.5}, {2, 1}, {3, 1}, {3, 3}, {0, 3}, {0, 0}};
    const struct
    {
        std::string name;
        std::function<TopoDS_Face()> face;
    } cases[] = {
        // The extremes lie between the samples of the bulging spans; the holes' spans lie well inside.
        {"bulging outline around holes",
         [] {
             return Face({{Spline(Flower(24, 0, 0, 2, 0.4), 2)},
                          {Spline(Flower(10, 0.3, -0.2, 0.5, 0.1), 1)},
                          {Spline(Flower(8, -0.6, 0.4, 0.3, 0.1), 3, {1, 2, 0.5, 1, 3, 1, 0.7, 2, 1})}});
         }},
        {"the same face reversed",
         [] { return Face({{Spline(Flower(24, 0, 0, 2, 0.4), 2)}, {Spline(Flower(10, 0.3, -0.2, 0.5, 0.1), 1)}}, true); }},
        // Every span of the polyline lies on a side of the box or reaches it.
        {"staircase polyline", [&] { return Face({{Spline(staircase, 1)}}); }},
        {"square of lines around a Bezier hole",
         [] {
             TColgp_Array1OfPnt2d poles(1, 4);
             poles(1) = {0.2, 0.2};
             poles(2) = {0.9, 0.1};
             poles(3) = {0.8, 0.9};
             poles(4) = {0.2, 0.2};
             return Face({Square(-1, -1, 2, 2), {new Geom2d_BezierCurve(poles)}});
         }},
        // A hole of a kind without poles is always sampled, and so is an outline near the box's corner.
        {"square around a circle",
         [] {
             return Face({Square(0, 0, 4, 3),
                          {new Geom2d_TrimmedCurve(new Geom2d_Circle(gp_Circ2d(gp_Ax2d({2, 1.5}, gp::DX2d()), 1)), 0,
                                                   2 * M_PI)}});
         }},
        // A hole's hump reaches past the outline between two samples that lie inside it: only the poles over the
        // hump's span tell that its search widens the bounds.
        {"hump between samples",
         [] {
             return Face({Square(0, 0, 3, 1),
                          {Spline({{1.0, 0.2}, {1.2, 0.6}, {1.35, 0.4}, {1.5, 1.4}, {1.65, 0.4}, {1.8, 0.6}, {2.0, 0.2},
                                   {1.5, 0.0}, {1.0, 0.2}},
                                  2)}});
         }},
        // Far from the origin, where a point's rounding is larger.
        {"bulging outline far out", [] { return Face({{Spline(Flower(30, 5e4, -3e4, 20, 3), 2)}}); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TopoDS_Face face = c.face();
        double u0 = 0, u1 = 0, v0 = 0, v1 = 0, ou0 = 0, ou1 = 0, ov0 = 0, ov1 = 0;
        ShapeAnalysis::GetFaceUVBounds(face, ou0, ou1, ov0, ov1);
        OcctFaceUVBounds(face, u0, u1, v0, v1);
        EXPECT_TRUE(SameBits(u0, ou0) && SameBits(u1, ou1) && SameBits(v0, ov0) && SameBits(v1, ov1))
            << u0 - ou0 << " " << u1 - ou1 << " " << v0 - ov0 << " " << v1 - ov1;
    }
}
