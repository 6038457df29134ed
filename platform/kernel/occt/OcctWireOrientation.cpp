#include "platform/kernel/occt/OcctWireOrientation.h"

#include <BRep_Tool.hxx>
#include <Bnd_Box2d.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <math.hxx>
#include <math_Vector.hxx>

#include <algorithm>

namespace
{
// Gauss points per piece: exact for the area of polynomial trims up to degree 8, far within the margin for
// rational ones on a span.
constexpr int c_Points = 8;
// The area against the wire's box at least: a polygon of the checker's sampling strays from the trims by a small
// part of that.
constexpr double c_Margin = 0.1;

struct Gauss
{
    math_Vector points{1, c_Points}, weights{1, c_Points};
    Gauss()
    {
        math::GaussPoints(c_Points, points);
        math::GaussWeights(c_Points, weights);
    }
};

const Gauss& Rule()
{
    static const Gauss rule;
    return rule;
}

// Pieces of each interval of smoothness a trim is integrated in: a line's area is exact at one point, a
// polynomial span's at eight, and another curve's (a circle's whole turn among them) comes close on quarters.
int PiecesOf(const Geom2dAdaptor_Curve& trim)
{
    switch (trim.GetType())
    {
    case GeomAbs_Line:
    case GeomAbs_BSplineCurve:
    case GeomAbs_BezierCurve:
        return 1;
    default:
        return 4;
    }
}

// The integral of u dv along the trim over [first, last], with the box of the points it was taken at.
double AreaAlong(const Geom2dAdaptor_Curve& trim, double first, double last, Bnd_Box2d& box)
{
    const int count = trim.NbIntervals(GeomAbs_CN);
    TColStd_Array1OfReal intervals(1, count + 1);
    trim.Intervals(intervals, GeomAbs_CN);
    const int pieces = PiecesOf(trim);
    const Gauss& rule = Rule();
    double area = 0;
    box.Add(trim.Value(first));
    box.Add(trim.Value(last));
    for (int i = 1; i <= count; ++i)
    {
        const double a = std::max(first, intervals(i)), b = std::min(last, intervals(i + 1));
        for (int k = 0; k < pieces && a < b; ++k)
        {
            const double p0 = a + (b - a) * k / pieces, p1 = a + (b - a) * (k + 1) / pieces;
            const double half = 0.5 * (p1 - p0), middle = 0.5 * (p0 + p1);
            for (int g = 1; g <= c_Points; ++g)
            {
                gp_Pnt2d point;
                gp_Vec2d tangent;
                trim.D1(middle + half * rule.points(g), point, tangent);
                area += rule.weights(g) * half * point.X() * tangent.Y();
                box.Add(point);
            }
        }
    }
    return area;
}
} // namespace

bool ClearlyBoundsMaterial(const TopoDS_Face& face)
{
    const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
    if (forward.Infinite())
        return false;
    TopExp_Explorer wires(forward, TopAbs_WIRE);
    if (!wires.More())
        return false;
    const TopoDS_Shape wire = wires.Current();
    wires.Next();
    if (wires.More() || (wire.Orientation() != TopAbs_FORWARD && wire.Orientation() != TopAbs_REVERSED))
        return false;
    double area = 0;
    Bnd_Box2d box;
    for (TopExp_Explorer e(wire, TopAbs_EDGE); e.More(); e.Next())
    {
        const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
        if (edge.Orientation() != TopAbs_FORWARD && edge.Orientation() != TopAbs_REVERSED)
            return false;
        // A seam's trim for this use: the checker's sampling takes it by the edge's orientation too.
        double first = 0, last = 0;
        const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, forward, first, last);
        if (curve.IsNull() || !(first < last))
            return false;
        const double along = AreaAlong(Geom2dAdaptor_Curve(curve, first, last), first, last, box);
        area += edge.Orientation() == TopAbs_FORWARD ? along : -along;
    }
    if (box.IsVoid())
        return false;
    double u0, v0, u1, v1;
    box.Get(u0, v0, u1, v1);
    return area > c_Margin * (u1 - u0) * (v1 - v0) && u1 > u0 && v1 > v0;
}
