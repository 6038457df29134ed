/*
 * Builds kernel B-spline curves from 3DM curves, either exactly from a line's or arc's own
 * geometry or from the NURBS form of any curve. The exact way is tried first and then fitted to
 * the 3DM domain; the NURBS way is also its fallback. Functions that make a curve return a raw
 * pointer the caller owns, or null.
 */
#include "fileio/ONCurveConversion.h"

#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/opennurbs/ON_Geometry.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
constexpr double c_DegreesPerRadian = 57.29577951308232;

// A 3DM knot vector lacks the two outermost knots of the full one.
IwTArray<double> FullKnots(const std::vector<double>& knots)
{
    // Needs at least one knot. A cubic with 4 control points has the 6 knots 0 0 0 1 1 1 in 3DM
    // and gets 0 0 0 0 1 1 1 1 here, which is points + degree + 1.
    IwTArray<double> full;
    full.Add(knots.front());
    for (double k : knots)
        full.Add(k);
    full.Add(knots.back());
    return full;
}

BasePoint3D<double> Point(const ON_3dPoint& p)
{
    return {p.x, p.y, p.z};
}

BasePoint3D<double> Vector(const ON_3dVector& v)
{
    return {v.x, v.y, v.z};
}

// The kernel curve over the 3DM curve's domain, or null (then deleted).
IwBSplineCurve* OverDomain(IwBSplineCurve* curve, const ON_Interval& domain)
{
    // Takes over the curve: the caller gets it back or it is deleted, so nothing is left to free
    // on null.
    if (!curve)
        return nullptr;
    const IwExtent1d interval = curve->GetNaturalInterval();
    if ((interval.GetMin() != domain[0] || interval.GetMax() != domain[1]) &&
        curve->EditParameterization({domain[0], domain[1]}) != IW_SUCCESS)
    {
        delete curve;
        return nullptr;
    }
    return curve;
}

IwBSplineCurve* KernelArc(const ON_ArcCurve& arc)
{
    const ON_Plane& plane = arc.m_plane;
    BasePoint3D<double> x = Vector(plane.xaxis), y = Vector(plane.yaxis);
    const BasePoint3D<double> z = x.Cross(y);
    if (arc.IsCircle())
    {
        // NewCircle is given no angles, so a start other than zero must go into the plane's axes.
        // With the usual x and y axes and a start at 90 degrees, x becomes (0,1,0) and y, as z
        // cross x, (-1,0,0). The length tests avoid dividing by zero when the radius is zero.
        if (arc.m_angle[0] != 0)
        {
            // The circle starts where the arc starts.
            const ON_3dPoint start = arc.PointAtStart();
            x = Point(start) - Point(plane.origin);
            if (x.Length() > 0)
                x = x / x.Length();
            y = z.Cross(x);
            if (y.Length() > 0)
                y = y / y.Length();
        }
        return NewCircle(BaseParamPlane<double>(Point(plane.origin), x, y, z), arc.m_radius, arc.Dimension());
    }
    return NewArc(BaseParamPlane<double>(Point(plane.origin), x, y, z), arc.m_radius,
                  arc.m_angle[0] * c_DegreesPerRadian, arc.m_angle[1] * c_DegreesPerRadian, arc.Dimension());
}
} // namespace

bool AreKnotsDistinguishable(const std::vector<double>& knots)
{
    constexpr double c_RelativeGap = 1e-12;
    for (size_t i = 1; i < knots.size(); ++i)
    {
        // Repeated knots are fine; only a tiny nonzero gap is refused. The limit grows with the
        // knot above 1: at 1000 a gap must be at least 1e-9, at 0.5 at least 1e-12.
        const double gap = knots[i] - knots[i - 1];
        if (gap != 0 && std::abs(gap) < c_RelativeGap * std::max(1.0, std::abs(knots[i])))
            return false;
    }
    return true;
}

IwBSplineCurve* CreateIwBSplineFromNurbsForm(IwContext& context, const ON_Curve& curve, bool reversed,
                                             const ONParameterMap& map, const ON_Interval* domain)
{
    // This is a copy, so the changes below leave the 3DM curve alone. Reversing negates the
    // domain, [0, 2] becoming [-2, 0], so a requested domain has to be set afterwards.
    std::unique_ptr<ON_NurbsCurve> n(curve.NurbsCurve());
    if (!n || n->Degree() < 1 || n->Degree() > c_MaxKernelDegree || (reversed && !n->Reverse()))
        return nullptr;
    if (domain && !n->SetDomain((*domain)[0], (*domain)[1]))
        return nullptr;
    n->ClampEnd(2);
    // Tested only now, because setting the domain and clamping both change the knots.
    if (!AreKnotsDistinguishable(n->m_knot))
        return nullptr;
    IwTArray<double> weights;
    IwTArray<IwPoint3d> points;
    for (int i = 0; i < n->CVCount(); ++i)
    {
        ON_3dPoint p;
        if (!n->GetCV(i, p))
            return nullptr;
        // An affine map of the control points maps the whole curve, rational or not.
        points.Add(IwPoint3d(map.U(p.x, p.y), map.V(p.x, p.y), n->Dimension() == 2 ? 0.0 : p.z));
        // GetCV has already divided the point by its weight, so the weight is passed separately.
        // For a non-rational curve the list stays empty.
        if (n->IsRational())
            weights.Add(n->Weight(i));
    }
    IwBSplineCurve* c = nullptr;
    return IwBSplineCurve::CreateFromData(context, n->Dimension() == 2 ? 2 : 3, n->Degree(), FullKnots(n->m_knot),
                                          points, weights, c) == IW_SUCCESS
               ? c
               : nullptr;
}

IwBSplineCurve* CreateExactIwCurve(const ON_Curve* curve)
{
    if (const ON_LineCurve* line = ON_LineCurve::Cast(curve))
        return NewLine(Point(line->m_from), Point(line->m_to), line->Dimension());
    if (const ON_ArcCurve* arc = ON_ArcCurve::Cast(curve))
        return KernelArc(*arc);
    return nullptr;
}

IwBSplineCurve* CreateIwBSplineCurveFromOpenNURBS(const ON_Curve* curve)
{
    if (!curve)
        return nullptr;
    // When the exact form fails or cannot take the domain, control falls through to the NURBS
    // form.
    if (ON_LineCurve::Cast(curve) || ON_ArcCurve::Cast(curve))
        if (IwBSplineCurve* exact = OverDomain(CreateExactIwCurve(curve), curve->Domain()))
            return exact;
    return CreateIwBSplineFromNurbsForm(*GetIwContext(), *curve);
}
