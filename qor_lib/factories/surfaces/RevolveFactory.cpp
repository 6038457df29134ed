#include "factories/surfaces/RevolveFactory.h"

#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelTolerance.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Curve.h"
#include "objects/CurveClusters.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveIntersections.h"
#include "objects/CurveOrientation.h"
#include "objects/CurvePlanarity.h"
#include "objects/CurveSegment.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwPrimitiveCreation.h"
#include "runtime/Matrix.h"
#include "runtime/Plane.h"
#include "runtime/Units.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <list>
#include <memory>
#include <vector>

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {{FactoryInput_ObjectList, L"Objects"},
                                                       {FactoryInput_Point, L"Axis start"},
                                                       {FactoryInput_Point, L"Axis end"},
                                                       {FactoryInput_Double, L"Angle"},
                                                       {FactoryInput_Bool, L"Cap ends"}};
constexpr double c_Zero = 1e-12;

const bool c_Registered = RegisterDrawingFactory<RevolveFactory>();

using Point3 = BasePoint3D<double>;

double DistanceToLine(const Point3& point, const Point3& origin, const Point3& unit)
{
    const Point3 d = point - origin;
    return (d - unit * d.Dot(unit)).Length();
}

// A straight segment across the axis ending on it: at a full turn it would only sweep a flat disc that
// the caps close anyway.
bool IsEndLineOnAxis(const CurveSegment& segment, const Point3& origin, const Point3& axis)
{
    if (!segment.IsLine() || std::abs(segment.GetStartTangent().Normalized().Dot(axis)) > c_Zero)
        return false;
    const double near = GetTolerance() / 100;
    return DistanceToLine(segment.GetStartPoint(), origin, axis) < near ||
           DistanceToLine(segment.GetEndPoint(), origin, axis) < near;
}

// The kernel curves a sweep is made from, deleted at the end.
struct OwnedCurves
{
    IwTArray<IwCurve*> curves;
    ~OwnedCurves()
    {
        for (std::size_t i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
    }
};
} // namespace

void TrimByAxis(const Point3& axisStart, const Point3& axisEnd, CRefPtr<Curve>& curve)
{
    if (!curve)
        return;
    if (Point3 o, n; curve->IsPlanar(o, n))
    {
        const Point3 middle = (axisStart + axisEnd) * 0.5;
        const double h = n.Dot(middle) - n.Dot(o);
        if (std::abs(h) > c_Zero && std::abs(h) < 2 * GetTolerance())
        {
            BaseMatrix<double> move;
            move.SetIdentity();
            move.m[3][0] = h * n.x;
            move.m[3][1] = h * n.y;
            move.m[3][2] = h * n.z;
            if (CRefPtr<Curve> moved(curve->Transform(move)); moved)
                curve = moved;
        }
    }
    const CRefPtr<Curve> axis(CreateLineCurve(axisStart, axisEnd));
    Point3 point, normal;
    if (!axis || !AreCurvesCoplanar(curve.Get(), axis.Get(), point, normal))
        return;
    if (normal.Dot(Point3{1, 1, 1} * (1 / std::sqrt(3.0))) < c_Zero)
        normal = normal * -1.0;
    const Point3 across = (axisEnd - axisStart).Normalized().Cross(normal).Normalized();
    const BasePlane<double> cut(across.x, across.y, across.z, -across.Dot(axisStart));
    std::vector<double> params;
    IntersectCurvePlane(curve.Get(), cut, params);
    std::sort(params.begin(), params.end());
    if (params.empty())
        return;

    CRefPtr<Curve> source = curve;
    IwExtent1d domain = source->GetDomain();
    if (source->IsClosed())
    {
        if (params.size() < 2)
            return;
        const double first = params.front();
        source = ChangeClosedCurveSeam(source.Get(), first, false);
        if (!source)
            return;
        // The crossings move with the seam: measured from the new start, a period later.
        const IwExtent1d moved = source->GetDomain();
        for (double& t : params)
            t = moved.min + (t - first) * (moved.max - moved.min) / (domain.max - domain.min);
        domain = moved;
    }
    else if (params.size() == 2 && std::abs(params[0] - domain.min) < c_Zero &&
             std::abs(params[1] - domain.max) < c_Zero)
        return;
    if (std::abs(params.front() - domain.min) > c_Zero)
        params.insert(params.begin(), domain.min);
    if (std::abs(params.back() - domain.max) > c_Zero)
        params.push_back(domain.max);
    if (params.size() < 2)
        return;

    std::vector<CRefPtr<Curve>> parts;
    std::vector<double> lengths;
    std::size_t winner = 0;
    double longest = std::numeric_limits<double>::lowest();
    for (std::size_t i = 0; i + 1 < params.size(); ++i)
    {
        CRefPtr<Curve> part(CreateTrimmedCurve(source.Get(), {std::min(params[i], params[i + 1]),
                                                               std::max(params[i], params[i + 1])}));
        if (!part)
            continue;
        lengths.push_back(part->GetControlPolygonLength());
        parts.push_back(part);
        if (lengths.back() > longest)
        {
            longest = lengths.back();
            winner = parts.size() - 1;
        }
    }
    if (parts.empty())
        return;
    if (parts.size() == 2)
    {
        const std::size_t other = 1 - winner;
        const IwExtent1d d = parts[other]->GetDomain();
        const Point3 q = parts[other]->EvaluatePoint((d.min + d.max) / 2);
        if (across.Dot(q) - across.Dot(axisStart) < 0 && lengths[other] >= 0.8 * lengths[winner])
            winner = other;
    }
    curve = parts[winner];
}

void RevolveFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void RevolveFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    CRefPtr<ObjectList> list;
    Point3 start, end;
    if (!GetObjectListInput(0, list) || !list || !GetFinitePointInput(*this, 1, start) ||
        !GetFinitePointInput(*this, 2, end) || (end - start).LengthSq() <= 1e-24)
        return;
    const Point3 axis = (end - start).Normalized();
    double angle = 360;
    GetFiniteDoubleInput(*this, 3, angle);
    if (std::abs(angle) < 0.01)
        return;
    bool cap = false;
    GetBoolInput(4, cap);

    std::vector<Curve*> curves;
    list->GetCurves(curves);
    std::list<CurveCluster> clusters;
    CalculateCurveClusters(curves, clusters);
    for (const CurveCluster& cluster : clusters)
    {
        std::vector<IwBSplineCurve*> splines;
        cluster.CopyAllSplines(splines);
        if (splines.empty())
            continue;
        CRefPtr<Curve> profile(CreateCurve(splines));
        TrimByAxis(start, end, profile);
        if (!profile)
            continue;

        const bool dropEnds = angle == 360 && cap && !profile->IsClosed() && profile->GetSegmentCount() >= 2;
        OwnedCurves segments;
        for (size_t i = 0; i < profile->GetSegmentCount(); ++i)
        {
            const CurveSegment& segment = *profile->GetSegment(i);
            const bool atEnd = i == 0 || i + 1 == profile->GetSegmentCount();
            if (dropEnds && atEnd && IsEndLineOnAxis(segment, start, axis))
                continue;
            if (IwBSplineCurve* copy = NewIwBSplineCurve(segment.GetCurve()))
                segments.curves.Add(copy);
        }
        if (segments.curves.GetSize() == 0)
            continue;
        std::unique_ptr<IwBrep> brep(NewIwBrep(nullptr));
        if (!brep)
            continue;
        brep->SetTolerance(GetRelativeTolerance(segments.curves, true), 0);
        IwPrimitiveCreation sweep(brep->GetInfiniteRegion());
        if (sweep.CreateRotationalSweep(segments.curves, {start.x, start.y, start.z}, {axis.x, axis.y, axis.z}, angle,
                                        1, 0) != IW_SUCCESS)
            continue;
        brep->SetTolerance(GetRelativeTolerance(brep.get(), false), 0);
        CRefPtr<BRep> made = CreateCappedBRep(brep.release(), cap);
        if (!made)
            continue;
        std::vector<Curve*> originals;
        cluster.GetOriginalCurves(originals);
        RelateObjects(std::vector<GeomObjectBase*>(originals.begin(), originals.end()), made.Get(), Relation_MadeFrom);
        made->SetFlagBits(ObjectFlags::UpdateWithHistory, true);
        created.emplace_back(made.Get());
    }
}
