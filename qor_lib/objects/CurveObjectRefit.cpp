#include "objects/CurveObjectRefit.h"

#include "kernel/CurveRefit.h"
#include "objects/Curve.h"
#include "objects/CurveSegment.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <memory>
#include <vector>

namespace
{
// The length of the polygon through the curve's points at its knots (0 with fewer than two knots).
double KnotPolygonLength(const IwBSplineCurve& curve)
{
    IwTArray<double> knots;
    curve.GetKnots(knots);
    double length = 0;
    for (std::size_t k = 1; k < knots.GetSize(); ++k)
    {
        IwPoint3d a, b;
        curve.EvaluatePoint(knots[k - 1], a);
        curve.EvaluatePoint(knots[k], b);
        length += a.DistanceBetween(b);
    }
    return length;
}
}

Curve* RefitCurve(Curve* curve, double tolerance)
{
    if (!curve || curve->GetSegmentCount() == 0)
        return nullptr;
    std::vector<std::unique_ptr<IwBSplineCurve>> refits;
    for (std::size_t k = 0; k < curve->GetSegmentCount(); ++k)
    {
        std::unique_ptr<IwBSplineCurve> refit(RefitCurve(curve->GetSegment(k)->GetCurve(), tolerance, false));
        if (!refit)
            return nullptr;
        const double length = KnotPolygonLength(*refit);
        if (length > 0 && refit->EditParameterization({0, length}) != IW_SUCCESS)
            return nullptr;
        refits.push_back(std::move(refit));
    }
    std::vector<IwBSplineCurve*> segments;
    for (std::unique_ptr<IwBSplineCurve>& refit : refits)
        segments.push_back(refit.release());
    Curve::CreateOptions options;
    options.keepCurvesAsGiven = true;
    options.propertiesSource = curve;
    return Curve::Create(segments, options);
}
