/*
 * Each function rests on one closest-point search between two joined splines, so distances and
 * parameters agree with each other.
 */
#include "factories/surfaces/NetworkCurves.h"

#include "objects/Curve.h"
#include "objects/CurveClosestPoints.h"
#include "objects/CurveEvaluation.h"
#include "platform/kernel/IwBSplineCurve.h"

std::pair<double, double> ClosestParameters(const Curve& a, const Curve& b)
{
    std::pair<double, double> t;
    GetClosestPoint(a.GetJoinedSpline(), b.GetJoinedSpline(), t.first, t.second);
    return t;
}

double CurveDistance(const Curve& a, const Curve& b)
{
    const auto [ta, tb] = ClosestParameters(a, b);
    return (PointAt(*a.GetJoinedSpline(), ta) - PointAt(*b.GetJoinedSpline(), tb)).Length();
}

double ParameterNearest(const Curve& curve, const Curve& other)
{
    // Swapping the arguments gives the parameter on the other curve, so the order matters.
    return ClosestParameters(curve, other).first;
}
