#include "objects/CurvePlanarity.h"

#include "kernel/KernelContext.h"
#include "objects/ArcLength.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveSegment.h"
#include "objects/CurveUtilities.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "runtime/Planarity.h"
#include "runtime/PolylineAlgorithms.h"
#include "runtime/Units.h"

#include <algorithm>
#include <cmath>

namespace
{
using P3 = BasePoint3D<double>;

bool OwnPlane(const GeomObjectBase* object, P3& point, P3& normal)
{
    if (!object)
        return false;
    if (object->GetType() == GeomObject_CurveSegment)
        return static_cast<const CurveSegment*>(object)->IsPlanar(point, normal);
    if (object->GetType() == GeomObject_Curve)
        return IsPolygonPlanar(static_cast<const Curve*>(object)->GetControlPoints(), point, normal);
    return false;
}

std::vector<P3> ObjectControlPoints(const GeomObjectBase* object)
{
    std::vector<P3> points;
    if (!object)
        return points;
    switch (object->GetType())
    {
    case GeomObject_CurveSegment:
        GetControlPoints(static_cast<const CurveSegment*>(object)->GetCurve(), points);
        break;
    case GeomObject_Curve:
        points = static_cast<const Curve*>(object)->GetControlPoints();
        break;
    case GeomObject_ConstructionLine: {
        const BaseLine3D<double>& line = static_cast<const ConstructionLine*>(object)->GetLine();
        points = {line.start, line.end};
        break;
    }
    default:
        break;
    }
    return points;
}

int AxisAlignedComponents(const P3& n)
{
    int count = 0;
    for (double v : {n.x, n.y, n.z})
        count += v == 0 || std::abs(v) == 1;
    return count;
}

// The local decision near the curve: which side of the tangent (the bisector at a corner or the seam) the
// point lies on.
bool IsInsideByLocalNormal(const IwBSplineCurve* curve, WindingDirection_Type winding, const P3& q, double t)
{
    const IwExtent1d range = curve->GetNaturalInterval();
    const bool atSeam = t - range.min <= 1e-12 || range.max - t <= 1e-12;
    P3 p;
    if (!EvaluateCurvePoint(curve, atSeam ? range.max : t, p))
        return false;
    const P3 d1 = EvaluateTangent(curve, atSeam ? range.max : t, true);
    const P3 d2 = EvaluateTangent(curve, atSeam ? range.min : t, false);
    if (d1.LengthSq() < c_ZeroLengthSq || d2.LengthSq() < c_ZeroLengthSq)
        return false;
    P3 n;
    const P3 s = d1 + d2;
    if ((d2 - d1).LengthSq() >= c_ZeroLengthSq && s.LengthSq() < c_ZeroLengthSq)
        n = d1; // a cusp
    else
    {
        const P3 tangent = (d2 - d1).LengthSq() < c_ZeroLengthSq ? d1 : s / s.Length();
        n = winding == WindingDirection_CounterClockwise ? P3{-tangent.y, tangent.x, 0} : P3{tangent.y, -tangent.x, 0};
    }
    return (q - p).Dot(n) > 1e-12;
}

// The winding number of a closed polygon about the point.
int WindingNumber(const Buffer<P3>& polygon, const P3& q)
{
    int winding = 0;
    for (size_t i = 0; i + 1 < polygon.size(); ++i)
    {
        const P3 &a = polygon[i], &b = polygon[i + 1];
        const double side = (b.x - a.x) * (q.y - a.y) - (q.x - a.x) * (b.y - a.y);
        if (a.y <= q.y && b.y > q.y && side > 0)
            ++winding;
        else if (a.y > q.y && b.y <= q.y && side < 0)
            --winding;
    }
    return winding;
}
} // namespace

bool AreCurvesCoplanar(const GeomObjectBase* a, const GeomObjectBase* b, BasePoint3D<double>& point,
                       BasePoint3D<double>& normal)
{
    P3 refPoint, refNormal, otherPoint, otherNormal;
    bool hasPlane = OwnPlane(a, refPoint, refNormal);
    if (OwnPlane(b, otherPoint, otherNormal) &&
        (!hasPlane || AxisAlignedComponents(otherNormal) > AxisAlignedComponents(refNormal)))
    {
        refPoint = otherPoint;
        refNormal = otherNormal;
        hasPlane = true;
    }
    std::vector<P3> polygon = ObjectControlPoints(a);
    const std::vector<P3> second = ObjectControlPoints(b);
    if (polygon.size() < 2 || second.size() < 2)
        return false;
    if ((polygon.front() - second.front()).LengthSq() < c_ZeroLengthSq)
        std::reverse(polygon.begin(), polygon.end());
    polygon.insert(polygon.end(), second.begin(), second.end());
    if (!hasPlane)
        return IsPolygonPlanar(polygon, point, normal);
    if (!ArePointsOnPlane(BasePlane<double>(refPoint, refNormal), polygon, GetTolerance() / 2))
        return false;
    point = refPoint;
    normal = refNormal;
    return true;
}

bool AreCurvesCoplanar(IwBSplineCurve* a, IwBSplineCurve* b, BasePoint3D<double>& point,
                       BasePoint3D<double>& normal)
{
    Curve::CreateOptions options;
    options.callerOwnsCurves = true;
    CRefPtr<Curve> curveA(Curve::Create(a, options)), curveB(Curve::Create(b, options));
    return AreCurvesCoplanar(curveA.Get(), curveB.Get(), point, normal);
}

bool IsPlanar(const IwBSplineCurve* curve, BasePoint3D<double>& point, BasePoint3D<double>& normal)
{
    std::vector<P3> points;
    GetControlPoints(curve, points);
    return IsPolygonPlanar(points, point, normal);
}

bool IsPlanar(const IwBSplineCurve* curve)
{
    P3 point, normal;
    return IsPlanar(curve, point, normal);
}

bool IsOnPlane(const IwBSplineCurve* curve, const BasePlane<double>& plane)
{
    std::vector<P3> points;
    GetControlPoints(curve, points);
    return ArePointsOnPlane(plane, points, GetTolerance() / 2);
}

void ConvertCoordinateBasis(IwBSplineCurve* curve, const BaseParamPlane<double>& frame)
{
    std::vector<P3> points;
    GetControlPoints(curve, points);
    for (P3& p : points)
    {
        const P3 d = p - frame.origin;
        p = {d.Dot(frame.xaxis), d.Dot(frame.yaxis), d.Dot(frame.zaxis)};
    }
    SetControlPoints(curve, points);
}

IwBSplineCurve* ProjectCurveTo2D(const IwBSplineCurve* curve, const BaseParamPlane<double>& frame)
{
    if (!curve)
        return nullptr;
    std::vector<P3> points;
    GetControlPoints(curve, points);
    IwTArray<IwPoint3d> projected;
    for (const P3& p : points)
    {
        const P3 d = p - frame.origin;
        projected.Add({d.Dot(frame.xaxis), d.Dot(frame.yaxis), 0});
    }
    IwTArray<double> knots, weights;
    curve->GetKnots(knots);
    if (curve->IsRational())
        curve->GetWeights(weights);
    IwBSplineCurve* result = nullptr;
    if (IwBSplineCurve::CreateFromData(*GetIwContext(), 2, curve->GetDegree(), knots, projected, weights, result) !=
        IW_SUCCESS)
        return nullptr;
    return result;
}

WindingDirection_Type GetClosed2DCurveWindingDirection(const IwBSplineCurve* curve)
{
    std::vector<BasePoint2D<double>> points;
    GetControlPoints(curve, points);
    return GetPolygonWindingDirection(points.data(), points.size()) ? WindingDirection_CounterClockwise
                                                                    : WindingDirection_Clockwise;
}

bool IsPointInsideClosedCurve(const IwBSplineCurve* curve, WindingDirection_Type winding,
                              const BasePoint2D<double>& point)
{
    if (!curve)
        return false;
    const P3 q{point.x, point.y, 0};
    const BoundingBox box = GetBoundingBox(curve);
    if (box.valid && (box.min.x > q.x + 1e-12 || q.y - 1e-12 > box.max.y || q.x - 1e-12 > box.max.x ||
                      box.min.y > q.y + 1e-12))
        return false;
    // Far from the curve the winding number of a dense polygon decides; it needs no unique closest point,
    // so a circle's centre is inside.  Nearer than the polygon's chords stray, the side of the curve does.
    ArcLengthTable table;
    PrepareArcLength(curve, table.info);
    const Buffer<P3>& polygon = *table.info.points;
    const Buffer<double>& params = *table.info.params;
    if (polygon.size() < 3)
        return false;
    double stray = 0;
    for (size_t i = 0; i + 1 < polygon.size(); ++i)
    {
        P3 mid;
        if (EvaluateCurvePoint(curve, (params[i] + params[i + 1]) / 2, mid))
            stray = std::max(stray, (mid - (polygon[i] + polygon[i + 1]) / 2.0).Length());
    }
    const double t = GetClosestPoint(curve, q);
    P3 nearest;
    if (!EvaluateCurvePoint(curve, t, nearest))
        return false;
    if ((nearest - q).Length() <= 4 * stray + 1e-9)
        return IsInsideByLocalNormal(curve, winding, q, t);
    return WindingNumber(polygon, q) != 0;
}
