// The script members of curve segments: the curve members on the segment's own kernel curve, and the
// segment's place in its curve.

#include "objects/Curve.h"
#include "objects/CurveScriptValues.h"
#include "objects/CurveSegment.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "script/MethodArgs.h"

namespace V = CurveScriptValues;

// Binds each script name to a member function. Getters take no arguments, while methods receive
// the call's MethodArgs even when they ignore them. The names are what scripts look up, so
// renaming a string here breaks scripts even though the C++ still compiles.
QOR_SCRIPTABLE_MEMBERS(CurveSegment, GeomObjectBase)
{
    using S = CurveSegment;
    table.Getter(L"databaseState", &S::get_databaseState);
    table.Method(L"getStartPt", &S::getStartPt);
    table.Method(L"getEndPt", &S::getEndPt);
    table.Method(L"getLength", &S::getLength);
    table.Getter(L"domainMin", &S::get_domainMin);
    table.Getter(L"domainMax", &S::get_domainMax);
    table.Method(L"evaluatePoint", &S::evaluatePoint);
    table.Method(L"evaluateTangent", &S::evaluateTangent);
    table.Method(L"evaluateCurvature", &S::evaluateCurvature);
    table.Method(L"evaluateDerivatives", &S::evaluateDerivatives);
    table.Method(L"dropPoint", &S::dropPoint);
    table.Getter(L"isPlanar", &S::get_isPlanar);
    table.Getter(L"planarFrame", &S::get_planarFrame);
    // isOnPlane and getIsOnPlane are two script names for one member, and the parallel-plane pair
    // below works the same way. A change to the member therefore shows under both names.
    table.Method(L"isOnPlane", &S::isOnPlane);
    table.Method(L"getIsOnPlane", &S::isOnPlane);
    table.Method(L"isOnParallelPlane", &S::isOnParallelPlane);
    table.Method(L"getIsOnParallelPlane", &S::isOnParallelPlane);
    table.Getter(L"isClosed", &S::get_isClosed);
    table.Getter(L"isPeriodic", &S::get_isPeriodic);
    table.Getter(L"isDegenerate", &S::get_isDegenerate);
    table.Getter(L"isLine", &S::get_isLine);
    table.Getter(L"isSimpleLine", &S::get_isSimpleLine);
    table.Getter(L"isCircle", &S::get_isCircle);
    table.Getter(L"isArc", &S::get_isArc);
    table.Getter(L"isEllipse", &S::get_isEllipse);
    table.Getter(L"conicFrame", &S::get_conicFrame);
    table.Getter(L"conicRadius", &S::get_conicRadius);
    table.Getter(L"conicRadiusY", &S::get_conicRadiusY);
    table.Getter(L"conicEndAngleRadians", &S::get_conicEndAngleRadians);
    table.Method(L"getIsG1ToAdjacentSegment", &S::getIsG1ToAdjacentSegment);
}

// A segment lives as long as its curve is in the document; once the curve is gone it counts as removed.
QorVariant CurveSegment::get_databaseState()
{
    return m_Parent ? m_Parent->GetDatabaseState() : QorVariant(int32_t(ObjectDatabaseState_Removed));
}

// This is the first control point divided by its weight, not an evaluation at domainMin. The two
// agree on a clamped curve, but an unclamped curve need not pass through its first control point.
QorVariant CurveSegment::getStartPt(MethodArgs&)
{
    return V::Point(GetStartPoint());
}

QorVariant CurveSegment::getEndPt(MethodArgs&)
{
    return V::Point(GetEndPoint());
}

QorVariant CurveSegment::getLength(MethodArgs&)
{
    return V::Length(m_Curve);
}

QorVariant CurveSegment::get_domainMin()
{
    return V::DomainMin(*this);
}

QorVariant CurveSegment::get_domainMax()
{
    return V::DomainMax(*this);
}

QorVariant CurveSegment::evaluatePoint(MethodArgs& args)
{
    return V::EvaluatePoint(*this, args);
}

QorVariant CurveSegment::evaluateTangent(MethodArgs& args)
{
    return V::EvaluateTangent(*this, args);
}

// Hands over the kernel curve instead of the segment, as getLength and evaluateDerivatives do,
// because the segment class has no function of its own for these values.
QorVariant CurveSegment::evaluateCurvature(MethodArgs& args)
{
    return V::Curvature(m_Curve, args);
}

QorVariant CurveSegment::evaluateDerivatives(MethodArgs& args)
{
    return V::Derivatives(m_Curve, args);
}

QorVariant CurveSegment::dropPoint(MethodArgs& args)
{
    return V::DropPoint(*this, args);
}

QorVariant CurveSegment::get_isPlanar()
{
    return QorVariant(IsPlanar());
}

QorVariant CurveSegment::get_planarFrame()
{
    return V::PlanarFrame(*this);
}

QorVariant CurveSegment::isOnPlane(MethodArgs& args)
{
    return V::IsOnPlane(*this, args);
}

QorVariant CurveSegment::isOnParallelPlane(MethodArgs& args)
{
    return V::IsOnParallelPlane(*this, args);
}

// True only when this segment is the whole of a closed curve. A circle made of one segment answers
// true, while each side of a closed square made of four lines answers false.
QorVariant CurveSegment::get_isClosed()
{
    return QorVariant(IsClosed());
}

QorVariant CurveSegment::get_isPeriodic()
{
    return QorVariant(IsPeriodic());
}

QorVariant CurveSegment::get_isDegenerate()
{
    return QorVariant(IsDegenerate());
}

// Compares the stored analytic type, so it repeats the classification made when the segment was
// created and evaluates nothing.
QorVariant CurveSegment::get_isLine()
{
    return QorVariant(IsLine());
}

QorVariant CurveSegment::get_isSimpleLine()
{
    return QorVariant(IsSimpleLine());
}

// The null pointers ask only for the yes or no answer. The frame and radii are read through the
// conic getters below.
QorVariant CurveSegment::get_isCircle()
{
    return QorVariant(IsCircle(nullptr, nullptr));
}

QorVariant CurveSegment::get_isArc()
{
    return QorVariant(IsArc(nullptr, nullptr, nullptr));
}

QorVariant CurveSegment::get_isEllipse()
{
    return QorVariant(IsEllipse(nullptr, nullptr, nullptr));
}

QorVariant CurveSegment::get_conicFrame()
{
    return V::ConicFrame(*this);
}

QorVariant CurveSegment::get_conicRadius()
{
    return V::ConicRadius(*this);
}

QorVariant CurveSegment::get_conicRadiusY()
{
    return V::ConicRadiusY(*this);
}

QorVariant CurveSegment::get_conicEndAngleRadians()
{
    return V::ConicEndAngleRadians(*this);
}

QorVariant CurveSegment::getIsG1ToAdjacentSegment(MethodArgs& args)
{
    // Without this early return, next would keep its initial 0 and a call without an argument
    // would silently answer for the previous segment.
    if (!V::HasNumberArg(args, 0))
        return ThrowRequiredArgMissing(0, 0);
    int next = 0;
    args.GetArg(0, next);
    // Folds the number to the two values the test distinguishes: 0 asks about the previous
    // segment, and 1, 5 or -1 all ask about the next one.
    return QorVariant(IsG1ToAdjacentSegment(next != 0 ? 1u : 0u));
}
