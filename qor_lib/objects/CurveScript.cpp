// The script members of curves: the curve members on the curve's joined spline and its own
// classification, the click that selected it, and the queries of edge curves about their B-rep.

#include "kernel/EdgeTangency.h"
#include "kernel/KernelContext.h"
#include "kernel/SurfaceUtilities.h"
#include "objects/BRepEdgeFaceQueries.h"
#include "objects/Curve.h"
#include "objects/CurveOrientation.h"
#include "objects/CurveScriptValues.h"
#include "objects/Face.h"
#include "objects/ObjectOwners.h"
#include "objects/ObjectServices.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwCurveOnSurface.h"
#include "platform/kernel/IwTopology.h"
#include "script/MethodArgs.h"

namespace V = CurveScriptValues;

namespace
{
constexpr double c_DefaultTangentAngle = 2;

// The face in argument 0: false with the error in error when there is no object, or it is not a face.
bool FaceArg(MethodArgs& args, Face*& face, QorVariant& error)
{
    QorScriptable* object = nullptr;
    if (!args.GetArg(0, object))
    {
        error = ThrowRequiredArgMissingMsg(0, L"geomobject");
        return false;
    }
    GeomObjectBase* geometry = CastToGeomObjectBase(object);
    if (!geometry || geometry->GetType() != GeomObject_Face)
    {
        error = ThrowInvalidArgument(0);
        return false;
    }
    face = static_cast<Face*>(geometry);
    return true;
}

// The uses of the edge on the kernel face, each with its own trim curve.
std::vector<IwEdgeuse*> UsesOnFace(const IwEdge* edge, const IwFace* face)
{
    std::vector<IwEdgeuse*> result;
    if (!edge || !face)
        return result;
    IwTArray<IwEdgeuse*> uses;
    edge->GetEdgeuses(uses);
    for (IwEdgeuse* use : uses)
    {
        const IwLoopuse* loopuse = use->GetLoopuse();
        if (loopuse && loopuse->GetFaceuse() && loopuse->GetFaceuse()->GetFace() == face)
            result.push_back(use);
    }
    return result;
}

QorVariant ObjectList(const std::vector<GeomObjectBase*>& objects)
{
    return QorVariant(ObjectService::CreateObjectList(objects));
}
} // namespace

QOR_SCRIPTABLE_MEMBERS(Curve, GeomObjectBase)
{
    using C = Curve;
    table.Method(L"getStartPt", &C::getStartPt);
    table.Method(L"getEndPt", &C::getEndPt);
    table.Method(L"getLength", &C::getLength);
    table.Getter(L"domainMin", &C::get_domainMin);
    table.Getter(L"domainMax", &C::get_domainMax);
    table.Method(L"evaluatePoint", &C::evaluatePoint);
    table.Method(L"evaluateTangent", &C::evaluateTangent);
    table.Method(L"evaluateCurvature", &C::evaluateCurvature);
    table.Method(L"evaluateDerivatives", &C::evaluateDerivatives);
    table.Method(L"dropPoint", &C::dropPoint);
    table.Getter(L"isPlanar", &C::get_isPlanar);
    table.Getter(L"planarFrame", &C::get_planarFrame);
    table.Method(L"isOnPlane", &C::isOnPlane);
    table.Method(L"getIsOnPlane", &C::isOnPlane);
    table.Method(L"isOnParallelPlane", &C::isOnParallelPlane);
    table.Method(L"getIsOnParallelPlane", &C::isOnParallelPlane);
    table.Getter(L"isClosed", &C::get_isClosed);
    table.Getter(L"isPeriodic", &C::get_isPeriodic);
    table.Getter(L"isDegenerate", &C::get_isDegenerate);
    table.Getter(L"isLine", &C::get_isLine);
    table.Getter(L"isSimpleLine", &C::get_isSimpleLine);
    table.Getter(L"isCircle", &C::get_isCircle);
    table.Getter(L"isArc", &C::get_isArc);
    table.Getter(L"isEllipse", &C::get_isEllipse);
    table.Getter(L"conicFrame", &C::get_conicFrame);
    table.Getter(L"conicRadius", &C::get_conicRadius);
    table.Getter(L"conicRadiusY", &C::get_conicRadiusY);
    table.Getter(L"conicEndAngleRadians", &C::get_conicEndAngleRadians);
    table.Method(L"getFacesOfEdge", &C::getFacesOfEdge);
    table.Method(L"getUVCurvesOfEdge", &C::getUVCurvesOfEdge);
    table.Getter(L"isClickSelected", &C::get_isClickSelected);
    table.Getter(L"clickSelectionPoint", &C::get_clickSelectionPoint);
    table.Getter(L"clickSelectionParam", &C::get_clickSelectionParam);
    table.Getter(L"isClickSelectedNearEnd", &C::get_isClickSelectedNearEnd);
    table.Method(L"getEdgeIsoType", &C::getEdgeIsoType);
    table.Method(L"getIsTangentEdge", &C::getIsTangentEdge);
    table.Getter(L"isNewEdge", &C::get_isNewEdge);
    table.Method(L"changeClosedCurveSeam", &C::changeClosedCurveSeam);
}

QorVariant Curve::getStartPt(MethodArgs&)
{
    return V::Point(GetStartPoint());
}

QorVariant Curve::getEndPt(MethodArgs&)
{
    return V::Point(GetEndPoint());
}

QorVariant Curve::getLength(MethodArgs&)
{
    return V::Length(GetJoinedSpline());
}

QorVariant Curve::get_domainMin()
{
    return V::DomainMin(*this);
}

QorVariant Curve::get_domainMax()
{
    return V::DomainMax(*this);
}

QorVariant Curve::evaluatePoint(MethodArgs& args)
{
    return V::EvaluatePoint(*this, args);
}

QorVariant Curve::evaluateTangent(MethodArgs& args)
{
    return V::EvaluateTangent(*this, args);
}

QorVariant Curve::evaluateCurvature(MethodArgs& args)
{
    return V::Curvature(GetJoinedSpline(), args);
}

QorVariant Curve::evaluateDerivatives(MethodArgs& args)
{
    return V::Derivatives(GetJoinedSpline(), args);
}

QorVariant Curve::dropPoint(MethodArgs& args)
{
    return V::DropPoint(*this, args);
}

QorVariant Curve::get_isPlanar()
{
    return QorVariant(IsPlanar());
}

QorVariant Curve::get_planarFrame()
{
    return V::PlanarFrame(*this);
}

QorVariant Curve::isOnPlane(MethodArgs& args)
{
    return V::IsOnPlane(*this, args);
}

QorVariant Curve::isOnParallelPlane(MethodArgs& args)
{
    return V::IsOnParallelPlane(*this, args);
}

QorVariant Curve::get_isClosed()
{
    return QorVariant(IsClosed());
}

QorVariant Curve::get_isPeriodic()
{
    return QorVariant(IsPeriodic());
}

QorVariant Curve::get_isDegenerate()
{
    return QorVariant(IsDegenerate());
}

QorVariant Curve::get_isLine()
{
    return QorVariant(IsLine());
}

QorVariant Curve::get_isSimpleLine()
{
    return QorVariant(IsSimpleLine());
}

QorVariant Curve::get_isCircle()
{
    return QorVariant(IsCircle(nullptr, nullptr));
}

QorVariant Curve::get_isArc()
{
    return QorVariant(IsArc(nullptr, nullptr, nullptr));
}

QorVariant Curve::get_isEllipse()
{
    return QorVariant(IsEllipse(nullptr, nullptr, nullptr));
}

QorVariant Curve::get_conicFrame()
{
    return V::ConicFrame(*this);
}

QorVariant Curve::get_conicRadius()
{
    return V::ConicRadius(*this);
}

QorVariant Curve::get_conicRadiusY()
{
    return V::ConicRadiusY(*this);
}

QorVariant Curve::get_conicEndAngleRadians()
{
    return V::ConicEndAngleRadians(*this);
}

QorVariant Curve::getFacesOfEdge(MethodArgs&)
{
    std::vector<Face*> faces;
    GetFacesOfEdge(this, faces);
    return ObjectList(std::vector<GeomObjectBase*>(faces.begin(), faces.end()));
}

QorVariant Curve::getUVCurvesOfEdge(MethodArgs& args)
{
    Face* face = nullptr;
    QorVariant error;
    if (!FaceArg(args, face, error))
        return error;
    if (!face->GetIwFace())
        return ThrowInvalidArgument(0);
    std::vector<CRefPtr<Curve>> made;
    std::vector<const IwCurve*> taken;
    for (const IwEdgeuse* use : UsesOnFace(m_KernelEdge, face->GetIwFace()))
    {
        // A use on the face's other side reports its mate's trim curve: each trim once.
        const IwCurve* trim = use->GetParameterSpaceCurve();
        if (!trim || std::find(taken.begin(), taken.end(), trim) != taken.end())
            continue;
        taken.push_back(trim);
        if (IwBSplineCurve* lifted = IwConvertTo3D(*GetIwContext(), *trim))
            made.emplace_back(Curve::Create(lifted, CreateOptions()));
    }
    return ObjectList(std::vector<GeomObjectBase*>(made.begin(), made.end()));
}

QorVariant Curve::get_isClickSelected()
{
    return QorVariant(IsClickSelected());
}

QorVariant Curve::get_clickSelectionPoint()
{
    BasePoint3D<double> point;
    if (!IsClickSelected() || !GetClickSelectionPoint(&point, nullptr))
        point = {};
    return V::Point(point);
}

QorVariant Curve::get_clickSelectionParam()
{
    double t = 0;
    if (!IsClickSelected() || !GetClickSelectionPoint(nullptr, &t))
        t = 0;
    return QorVariant(t);
}

QorVariant Curve::get_isClickSelectedNearEnd()
{
    return QorVariant(IsClickSelectedNearEnd());
}

QorVariant Curve::getEdgeIsoType(MethodArgs& args)
{
    Face* face = nullptr;
    QorVariant error;
    if (!FaceArg(args, face, error))
        return error;
    int32_t type = -1;
    const std::vector<IwEdgeuse*> uses = UsesOnFace(m_KernelEdge, face->GetIwFace());
    Isoparm_Type isoparm = Isoparm_ConstantU;
    if (!uses.empty() && IsIsoparm(uses.front(), &isoparm, nullptr))
        type = isoparm == Isoparm_ConstantU ? 0 : 1;
    return QorVariant(type);
}

QorVariant Curve::getIsTangentEdge(MethodArgs& args)
{
    double angle = c_DefaultTangentAngle;
    if (V::HasNumberArg(args, 0))
        args.GetArg(0, angle);
    return QorVariant(m_KernelEdge && IsTangentEdge(m_KernelEdge, angle));
}

QorVariant Curve::get_isNewEdge()
{
    return QorVariant(IsNewEdge());
}

QorVariant Curve::changeClosedCurveSeam(MethodArgs& args)
{
    double t = 0;
    QorVariant error;
    if (!V::ParameterArg(args, t, error))
        return error;
    bool turnCircle = true;
    args.GetArg(1, turnCircle);
    return QorVariant(static_cast<QorScriptable*>(ChangeClosedCurveSeam(this, t, turnCircle)));
}
