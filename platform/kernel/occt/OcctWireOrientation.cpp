#include "platform/kernel/occt/OcctWireOrientation.h"

#include "platform/kernel/occt/OcctOuterWireClassifiers.h"
#include "platform/kernel/occt/OcctPlainNesting.h"

#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <Bnd_Box2d.hxx>
#include <ElCLib.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom_Curve.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ2d.hxx>
#include <math.hxx>
#include <math_Vector.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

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

// Pieces of each interval of smoothness a trim is integrated in: a polynomial span's area is exact at eight
// points, and another curve's comes close on quarters.
int PiecesOf(const Geom2dAdaptor_Curve& trim)
{
    return trim.GetType() == GeomAbs_BSplineCurve || trim.GetType() == GeomAbs_BezierCurve ? 1 : 4;
}

// Where the trim's coordinate c (0 for u, 1 for v) is furthest along a circle, p(t) = centre + r (cos t x + sin t y):
// the parameters t0 + k pi, t0 the angle of (x's c, y's c).
void AddCircleExtremes(const gp_Circ2d& circle, double first, double last, int c, Bnd_Box2d& box)
{
    // The circle hands out its axes by value: the directions are copied out of them, not referred to.
    const gp_Dir2d x = circle.XAxis().Direction();
    const gp_Dir2d y = circle.YAxis().Direction();
    const double t0 = std::atan2(c == 0 ? y.X() : y.Y(), c == 0 ? x.X() : x.Y());
    for (double k = std::ceil((first - t0) / M_PI), t = t0 + k * M_PI; t <= last; k += 1, t = t0 + k * M_PI)
        box.Add(ElCLib::Value(t, circle));
}

// The integral of u dv along a line or a circle over [first, last] in closed form, with the box of the trim
// there (its ends and, on a circle, its extremes between them); nothing for other curves.
std::optional<double> ClosedArea(const Geom2dAdaptor_Curve& trim, double first, double last, Bnd_Box2d& box)
{
    if (trim.GetType() != GeomAbs_Line && trim.GetType() != GeomAbs_Circle)
        return std::nullopt;
    const gp_Pnt2d start = trim.Value(first), end = trim.Value(last);
    switch (trim.GetType())
    {
    case GeomAbs_Line:
        box.Add(start);
        box.Add(end);
        return 0.5 * (start.X() + end.X()) * (end.Y() - start.Y());
    case GeomAbs_Circle:
    {
        const gp_Circ2d circle = trim.Circle();
        const gp_Dir2d x = circle.XAxis().Direction();
        const gp_Dir2d y = circle.YAxis().Direction();
        const double r = circle.Radius();
        // u v' = (cu + r (xu cos + yu sin)) r (yv cos - xv sin): the centre's part integrates to cu times the
        // rise in v, the rest to r^2 times integrals of cos^2, sin^2 and sin cos.
        auto cc = [](double t) { return 0.5 * t + 0.25 * std::sin(2 * t); };
        auto ss = [](double t) { return 0.5 * t - 0.25 * std::sin(2 * t); };
        auto sc = [](double t) { return 0.5 * std::sin(t) * std::sin(t); };
        const double own = x.X() * y.Y() * (cc(last) - cc(first)) - y.X() * x.Y() * (ss(last) - ss(first)) +
                           (y.X() * y.Y() - x.X() * x.Y()) * (sc(last) - sc(first));
        box.Add(start);
        box.Add(end);
        AddCircleExtremes(circle, first, last, 0, box);
        AddCircleExtremes(circle, first, last, 1, box);
        return circle.Location().X() * (end.Y() - start.Y()) + r * r * own;
    }
    default:
        return std::nullopt;
    }
}

// The highest degree a curve of OCCT's has.
constexpr int c_MostDegree = 25;

// The poles of a trim held over its whole curve where that curve is one polynomial piece: a Bezier curve or a
// B-spline of one span, neither rational, of degree one at least; null otherwise.
const TColgp_Array1OfPnt2d* PolynomialPoles(const Geom2dAdaptor_Curve& trim, double first, double last)
{
    if (first != trim.Curve()->FirstParameter() || last != trim.Curve()->LastParameter())
        return nullptr;
    const TColgp_Array1OfPnt2d* poles = nullptr;
    if (trim.GetType() == GeomAbs_BezierCurve)
    {
        const Handle(Geom2d_BezierCurve) bezier = trim.Bezier();
        poles = bezier->IsRational() ? nullptr : &bezier->Poles();
    }
    else if (trim.GetType() == GeomAbs_BSplineCurve)
    {
        const Handle(Geom2d_BSplineCurve) spline = trim.BSpline();
        // Two knots and a pole more than the degree: both knots clamped, the span one Bezier piece.
        poles = spline->IsRational() || spline->IsPeriodic() || spline->NbKnots() != 2 ||
                        spline->NbPoles() != spline->Degree() + 1
                    ? nullptr
                    : &spline->Poles();
    }
    return poles && poles->Length() >= 2 && poles->Length() <= c_MostDegree + 1 ? poles : nullptr;
}

// The binomials C(m, 0) to C(m, m), each exact: every product on the way stays below 2^53 for m < 2 c_MostDegree.
using Binomials = std::array<double, 2 * c_MostDegree>;
void BinomialsOf(int m, Binomials& row)
{
    row[0] = 1;
    for (int k = 1; k <= m; ++k)
        row[static_cast<std::size_t>(k)] = row[static_cast<std::size_t>(k - 1)] * (m - k + 1) / k;
}

// The integral of u dv along a polynomial piece of degree n from its poles P0..Pn: with u and v' in the
// Bernstein bases of degrees n and n - 1, the integral of B(n, i) B(n - 1, j) is C(n, i) C(n - 1, j) over
// 2n C(2n - 1, i + j), so the sum of ui (vj+1 - vj) C(n, i) C(n - 1, j) / (2 C(2n - 1, i + j)): exact but for
// rounding, as the Gauss rule is on pieces of degree up to 8. The poles' box holds the piece.
double PolynomialArea(const TColgp_Array1OfPnt2d& poles, Bnd_Box2d& box)
{
    const int n = poles.Length() - 1;
    Binomials ofN{}, below{}, across{};
    BinomialsOf(n, ofN);
    BinomialsOf(n - 1, below);
    BinomialsOf(2 * n - 1, across);
    double area = 0;
    for (int i = 0; i <= n; ++i)
    {
        const gp_Pnt2d& p = poles(poles.Lower() + i);
        box.Add(p);
        const double ui = p.X() * ofN[static_cast<std::size_t>(i)];
        for (int j = 0; j < n; ++j)
        {
            const double rise = poles(poles.Lower() + j + 1).Y() - poles(poles.Lower() + j).Y();
            area += ui * rise * below[static_cast<std::size_t>(j)] / (2 * across[static_cast<std::size_t>(i + j)]);
        }
    }
    return area;
}

// The integral of u dv along the trim over [first, last], with the box of the points it was taken at (on a
// line or a circle, the trim's own box there; on one polynomial piece, its poles' box).
double AreaAlong(const Geom2dAdaptor_Curve& trim, double first, double last, Bnd_Box2d& box)
{
    if (const std::optional<double> closed = ClosedArea(trim, first, last, box))
        return *closed;
    if (const TColgp_Array1OfPnt2d* poles = PolynomialPoles(trim, first, last))
        return PolynomialArea(*poles, box);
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
// The area the wire goes about anticlockwise (negative clockwise) where it is at least a tenth of the wire's
// box; nothing where it is not, or where an edge runs inside or outside the face or has no trim there.
std::optional<double> ClearTurn(const TopoDS_Wire& wire, const TopoDS_Face& forward)
{
    if (wire.Orientation() != TopAbs_FORWARD && wire.Orientation() != TopAbs_REVERSED)
        return std::nullopt;
    double area = 0;
    Bnd_Box2d box;
    // The edges are the wire's children, met in the order an explorer meets them; an iterator spares the
    // explorer's stack. A wire holding anything else is left to the checker.
    for (TopoDS_Iterator e(wire); e.More(); e.Next())
    {
        if (e.Value().ShapeType() != TopAbs_EDGE)
            return std::nullopt;
        const TopoDS_Edge& edge = TopoDS::Edge(e.Value());
        if (edge.Orientation() != TopAbs_FORWARD && edge.Orientation() != TopAbs_REVERSED)
            return std::nullopt;
        // A seam's trim for this use: the checker's sampling takes it by the edge's orientation too.
        double first = 0, last = 0;
        const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, forward, first, last);
        if (curve.IsNull() || !(first < last))
            return std::nullopt;
        const double along = AreaAlong(Geom2dAdaptor_Curve(curve, first, last), first, last, box);
        area += edge.Orientation() == TopAbs_FORWARD ? along : -along;
    }
    if (box.IsVoid())
        return std::nullopt;
    double u0, v0, u1, v1;
    box.Get(u0, v0, u1, v1);
    if (!(u1 > u0 && v1 > v0 && std::abs(area) > c_Margin * (u1 - u0) * (v1 - v0)))
        return std::nullopt;
    return area;
}

// The point of the wire the checker classifies when it asks whether the wire lies in another: the middle of
// the trim of its first edge that is neither too short a range nor a point in space (whose start the checker
// takes on the edge's curve at the trim's first parameter); nothing where no edge is such, or a trim is
// unbounded. The wire's children are edges only (its turn was told).
std::optional<gp_Pnt2d> NestingPoint(const TopoDS_Wire& wire, const TopoDS_Face& forward)
{
    for (TopoDS_Iterator e(wire); e.More(); e.Next())
    {
        const TopoDS_Edge& edge = TopoDS::Edge(e.Value());
        double first = 0, last = 0;
        const Handle(Geom2d_Curve) trim = BRep_Tool::CurveOnSurface(edge, forward, first, last);
        if (trim.IsNull() || Precision::IsInfinite(first) || Precision::IsInfinite(last))
            return std::nullopt;
        const double middle = 0.5 * (first + last);
        if (std::abs(middle - first) < Precision::PConfusion())
            continue;
        double start = 0, end = 0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, start, end);
        if (curve.IsNull() || curve->Value(first).Distance(curve->Value(0.5 * (start + end))) < Precision::Confusion())
            continue;
        return trim->Value(middle);
    }
    return std::nullopt;
}

// The box of the trim over [first, last]: on a periodic curve, a range that runs past the curve's first period
// is taken as the same points within it (OCCT's box of a periodic spline clips the range to that period), in
// two pieces where it runs over the period's end; on another curve, the range within the curve's own.
void AddTrimBox(const Geom2dAdaptor_Curve& trim, double first, double last, Bnd_Box2d& box)
{
    const double start = trim.FirstParameter(), end = trim.LastParameter();
    if (!trim.IsPeriodic())
        return BndLib_Add2dCurve::Add(trim, std::max(first, start), std::min(last, end), Precision::PConfusion(), box);
    const double period = trim.Period();
    if (last - first >= period)
        return BndLib_Add2dCurve::Add(trim, start, start + period, Precision::PConfusion(), box);
    const double from = ElCLib::InPeriod(first, start, start + period), to = from + (last - first);
    BndLib_Add2dCurve::Add(trim, from, std::min(to, start + period), Precision::PConfusion(), box);
    if (to > start + period)
        BndLib_Add2dCurve::Add(trim, start, to - period, Precision::PConfusion(), box);
}

// The box of the wire's trims in the parameter plane, each over its edge's range; its children are edges only.
Bnd_Box2d TrimBox(const TopoDS_Wire& wire, const TopoDS_Face& forward)
{
    Bnd_Box2d box;
    for (TopoDS_Iterator e(wire); e.More(); e.Next())
    {
        double first = 0, last = 0;
        const Handle(Geom2d_Curve) trim = BRep_Tool::CurveOnSurface(TopoDS::Edge(e.Value()), forward, first, last);
        AddTrimBox(Geom2dAdaptor_Curve(trim), first, last, box);
    }
    return box;
}
} // namespace

bool ClearlyBoundsMaterial(const TopoDS_Face& face, bool wiresApart, OcctOuterWireClassifiers* shared)
{
    const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
    if (forward.Infinite())
        return false;
    std::vector<TopoDS_Wire> wires;
    for (TopExp_Explorer w(forward, TopAbs_WIRE); w.More(); w.Next())
        wires.push_back(TopoDS::Wire(w.Current()));
    if (wires.empty() || (wires.size() > 1 && !wiresApart))
        return false;
    // The one wire going anticlockwise about a clear area, the others clearly clockwise.
    std::size_t outer = wires.size();
    for (std::size_t i = 0; i < wires.size(); ++i)
    {
        const std::optional<double> turn = ClearTurn(wires[i], forward);
        if (!turn || (*turn > 0 && outer < wires.size()))
            return false;
        if (*turn > 0)
            outer = i;
    }
    if (outer == wires.size())
        return false;
    if (wires.size() == 1)
        return true;
    // The checker nests the wires by a point of each classified against every other: each hole's inside the
    // outer wire as the checker's own classifier of it tells, and no point of a wire within another hole's
    // box, which holds that hole's polygon.
    std::vector<Bnd_Box2d> boxes;
    std::vector<gp_Pnt2d> points;
    for (const TopoDS_Wire& wire : wires)
    {
        const std::optional<gp_Pnt2d> point = NestingPoint(wire, forward);
        if (!point)
            return false;
        points.push_back(*point);
    }
    // The outer wire's box is not asked.
    for (std::size_t i = 0; i < wires.size(); ++i)
        boxes.push_back(i == outer ? Bnd_Box2d() : TrimBox(wires[i], forward));
    for (std::size_t i = 0; i < wires.size(); ++i)
        for (std::size_t j = 0; j < wires.size(); ++j)
            if (j != outer && j != i && !boxes[j].IsOut(points[i]))
                return false;
    // Holes inside an outer wire of lines and arcs are told so in closed form, without the classifier.
    std::vector<gp_Pnt2d> holes;
    for (std::size_t i = 0; i < wires.size(); ++i)
        if (i != outer)
            holes.push_back(points[i]);
    if (IsSurelyInsideOuterWire(forward, wires[outer], holes))
        return true;
    std::optional<OcctOuterWireClassifiers> own;
    const BRepTopAdaptor_FClass2d& classifier = (shared ? *shared : own.emplace()).Of(forward, wires[outer]);
    for (std::size_t i = 0; i < wires.size(); ++i)
        if (i != outer && classifier.Perform(points[i], Standard_False) != TopAbs_IN)
            return false;
    return true;
}

