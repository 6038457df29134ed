// The script members of faces: their edges and loops, evaluation of the untrimmed surface, the closest
// point, planarity tests and the surface's domain.

#include "objects/Face.h"

#include "objects/EdgeCurveLists.h"
#include "objects/ObjectServices.h"
#include "objects/SurfaceSides.h"
#include "runtime/Planarity.h"

#include "kernel/KernelAttributes.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurface.h"
#include "script/CoordinateFrameOM.h"
#include "script/List.h"
#include "script/MethodArgs.h"
#include "script/PointOM.h"

#include <optional>

QOR_SCRIPTABLE_MEMBERS(Face, GeomObjectBase)
{
    table.Method(L"getEdges", &Face::getEdges);
    table.Method(L"getJoinedEdges", &Face::getJoinedEdges);
    table.Method(L"getNakedEdges", &Face::getNakedEdges);
    table.Method(L"getSeamEdges", &Face::getSeamEdges);
    table.Method(L"getLoops", &Face::getLoops);
    table.Method(L"evaluatePoint", &Face::evaluatePoint);
    table.Method(L"evaluateNormal", &Face::evaluateNormal);
    table.Method(L"evaluate1stDerivatives", &Face::evaluate1stDerivatives);
    table.Method(L"evaluate2ndDerivatives", &Face::evaluate2ndDerivatives);
    table.Method(L"dropPoint", &Face::dropPoint);
    table.Method(L"isOnPlane", &Face::isOnPlane);
    table.Method(L"isOnParallelPlane", &Face::isOnParallelPlane);
    table.Getter(L"domainMin", &Face::get_domainMin);
    table.Getter(L"domainMax", &Face::get_domainMax);
    table.Getter(L"isPlanar", &Face::get_isPlanar);
    table.Getter(L"planarFrame", &Face::get_planarFrame);
    table.Getter(L"isNew", &Face::get_isNew);
}

namespace
{
QorVariant NullObject()
{
    return QorVariant(static_cast<QorScriptable*>(nullptr));
}

QorVariant Point(const IwVector3d& point)
{
    return QorVariant(static_cast<QorScriptable*>(CreatePoint({point.x, point.y, point.z})));
}

QorVariant Point2D(double x, double y)
{
    return QorVariant(static_cast<QorScriptable*>(CreatePoint2D({x, y})));
}

// A (u, v) from any script object with numeric "x" and "y" properties, read through its own lookup.
std::optional<IwPoint2d> ReadUV(QorScriptable* object)
{
    QorVariant x, y;
    if (!object || !object->GetProperty(L"x", x) || !object->GetProperty(L"y", y) || x.IsUndefined() ||
        y.IsUndefined() || x.IsException() || y.IsException())
        return std::nullopt;
    return IwPoint2d{x.ToDouble(), y.ToDouble()};
}

// The point and derivatives at the (u, v) of argument 0 as a script list: the point, then d/du, d/dv and the
// unit normal, or d/du, d/dv, d2/dudv, d2/du2 and d2/dv2.
QorVariant EvaluateDerivatives(const IwFace* face, MethodArgs& args, bool second)
{
    QorScriptable* uvObject = nullptr;
    if (!args.GetArg(0, uvObject))
        return ThrowRequiredArgMissing(0, uvObject);
    // Arguments 1 and 2 choose the side of one-sided derivatives at knots; the kernel evaluates the exact
    // form of the surface, which has one value there, so they are accepted and change nothing.
    const std::optional<IwPoint2d> uv = ReadUV(uvObject);
    const IwSurface* surface = face ? face->GetSurface() : nullptr;
    IwPoint3d point;
    IwVector3d d[5];
    if (!uv || !surface || surface->EvaluateDerivatives(*uv, point, d) != IW_SUCCESS)
        return NullObject();
    const IwVector3d& du = d[0];
    const IwVector3d& dv = d[1];
    QorList* list = CreateList();
    QorVariant result(static_cast<QorScriptable*>(list));
    list->Items().push_back(Point(point));
    list->Items().push_back(Point(du));
    list->Items().push_back(Point(dv));
    if (second)
    {
        list->Items().push_back(Point(d[3]));
        list->Items().push_back(Point(d[2]));
        list->Items().push_back(Point(d[4]));
    }
    else
    {
        list->Items().push_back(Point(du.Cross(dv).Unitized()));
    }
    return result;
}

// The frame's xy plane with a unit normal.
BasePlane<double> XYPlane(const BaseParamPlane<double>& frame)
{
    BasePoint3D<double> normal = frame.zaxis;
    return BasePlane<double>(frame.origin, normal.Normalize());
}

std::vector<BasePoint3D<double>> SurfaceControlPoints(const IwFace* face)
{
    std::vector<BasePoint3D<double>> points;
    long countU = 0, countV = 0;
    GetControlPoints(face ? face->GetSurface() : nullptr, points, false, &countU, &countV);
    if (countU * countV == 0)
        points.clear();
    return points;
}
} // namespace

QorVariant Face::getEdges(MethodArgs&)
{
    return QorVariant(EdgeCurveList(m_edgeCurves, EdgeCurveKind::Any));
}

QorVariant Face::getJoinedEdges(MethodArgs&)
{
    return QorVariant(EdgeCurveList(m_edgeCurves, EdgeCurveKind::Joined));
}

QorVariant Face::getNakedEdges(MethodArgs&)
{
    return QorVariant(EdgeCurveList(m_edgeCurves, EdgeCurveKind::Naked));
}

QorVariant Face::getSeamEdges(MethodArgs&)
{
    return QorVariant(EdgeCurveList(m_edgeCurves, EdgeCurveKind::Seam));
}

QorVariant Face::getLoops(MethodArgs&)
{
    if (!m_face)
        return ThrowOperationFailed();
    QorList* list = CreateList();
    QorVariant result(static_cast<QorScriptable*>(list));
    IwTArray<IwLoop*> loops;
    m_face->GetLoops(loops);
    for (const IwLoop* loop : loops)
    {
        std::vector<GeomObjectBase*> curves;
        if (const IwLoopuse* use = loop->GetLoopuse(IW_OT_SAME))
        {
            IwTArray<IwEdge*> edges;
            use->GetEdges(edges);
            curves.reserve(edges.GetSize());
            for (const IwEdge* edge : edges)
                if (Curve* curve = GetQorEdgeCurve(GetTrimmedCurveOfEdge(edge)))
                    curves.push_back(curve);
        }
        list->Items().push_back(QorVariant(ObjectService::CreateObjectList(curves)));
    }
    return result;
}

QorVariant Face::evaluatePoint(MethodArgs& args)
{
    QorScriptable* uvObject = nullptr;
    if (!args.GetArg(0, uvObject))
        return ThrowRequiredArgMissing(0, uvObject);
    const std::optional<IwPoint2d> uv = ReadUV(uvObject);
    const IwSurface* surface = m_face ? m_face->GetSurface() : nullptr;
    IwPoint3d point;
    if (!uv || !surface || surface->EvaluatePoint(*uv, point) != IW_SUCCESS)
        return NullObject();
    return Point(point);
}

QorVariant Face::evaluateNormal(MethodArgs& args)
{
    QorScriptable* uvObject = nullptr;
    if (!args.GetArg(0, uvObject))
        return ThrowRequiredArgMissing(0, uvObject);
    const std::optional<IwPoint2d> uv = ReadUV(uvObject);
    if (!uv)
        return NullObject();
    const BasePoint3D<double> normal = EvaluateNormal(*uv);
    return QorVariant(static_cast<QorScriptable*>(CreatePoint(normal)));
}

QorVariant Face::evaluate1stDerivatives(MethodArgs& args)
{
    return EvaluateDerivatives(m_face, args, false);
}

QorVariant Face::evaluate2ndDerivatives(MethodArgs& args)
{
    return EvaluateDerivatives(m_face, args, true);
}

QorVariant Face::dropPoint(MethodArgs& args)
{
    BasePoint3D<double> point;
    if (!args.GetArg(0, point))
        return ThrowRequiredArgMissing(0, point);
    BasePoint3D<double> closest;
    IwPoint2d uv;
    if (!m_face || !GetClosestPoint(point, closest, uv))
        return ThrowOperationFailed();
    return Point2D(uv.x, uv.y);
}

QorVariant Face::isOnPlane(MethodArgs& args)
{
    BaseParamPlane<double> frame;
    if (!args.GetArg(0, frame))
        return ThrowRequiredArgMissing(0, frame);
    const std::vector<BasePoint3D<double>> points = SurfaceControlPoints(m_face);
    return QorVariant(!points.empty() && ArePointsOnPlane(XYPlane(frame), points));
}

QorVariant Face::isOnParallelPlane(MethodArgs& args)
{
    BaseParamPlane<double> frame;
    if (!args.GetArg(0, frame))
        return ThrowRequiredArgMissing(0, frame);
    const std::vector<BasePoint3D<double>> points = SurfaceControlPoints(m_face);
    return QorVariant(!points.empty() && ArePointsOnParallelPlane(XYPlane(frame), points));
}

QorVariant Face::get_domainMin()
{
    const IwSurface* surface = m_face ? m_face->GetSurface() : nullptr;
    const IwExtent2d domain = surface ? surface->GetNaturalUVDomain() : IwExtent2d{};
    return Point2D(domain.u.min, domain.v.min);
}

QorVariant Face::get_domainMax()
{
    const IwSurface* surface = m_face ? m_face->GetSurface() : nullptr;
    const IwExtent2d domain = surface ? surface->GetNaturalUVDomain() : IwExtent2d{};
    return Point2D(domain.u.max, domain.v.max);
}

QorVariant Face::get_isPlanar()
{
    return QorVariant(IsPlanar());
}

QorVariant Face::get_planarFrame()
{
    BaseParamPlane<double> frame;
    if (IsAnalyticPlane(frame))
    {
        // Drawing planes read best with their y axis upwards: half a turn about the normal.
        if (frame.yaxis.z < 0)
        {
            frame.xaxis = -frame.xaxis;
            frame.yaxis = -frame.yaxis;
        }
    }
    else
    {
        BasePoint3D<double> point, normal;
        frame = IsPlanar(point, normal) ? BaseParamPlane<double>(point, normal) : BaseParamPlane<double>();
    }
    return QorVariant(static_cast<QorScriptable*>(CreateCoordinateFrame(frame)));
}

QorVariant Face::get_isNew()
{
    return QorVariant(m_isNew);
}
