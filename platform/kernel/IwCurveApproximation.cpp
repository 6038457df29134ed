#include "platform/kernel/IwBSplineCurve.h"

#include "platform/kernel/occt/OcctGeometry.h"

#include <GeomConvert_ApproxCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>

namespace
{
// Cubic pieces, as plain B-splines are exchanged (cubics carry tangent continuity between spans);
// enough spans for tight tolerances.
constexpr int kMaxDegree = 3;
constexpr int kMaxSegments = 1000;
}

IwStatus IwBSplineCurve::ApproximateRationalCurve(IwContext& context, double tolerance,
                                                  IwBSplineCurve*& result) const
{
    result = nullptr;
    const IwCurveGeometry& geometry = Geometry();
    if (geometry.curve3d.IsNull() || tolerance <= 0)
        return IW_ERR_GENERAL;
    try
    {
        Handle(Geom_Curve) source = geometry.curve3d;
        if (geometry.interval.min != source->FirstParameter() || geometry.interval.max != source->LastParameter())
            source = new Geom_TrimmedCurve(source, geometry.interval.min, geometry.interval.max);
        GeomConvert_ApproxCurve approximation(source, tolerance, GeomAbs_C1, kMaxSegments, kMaxDegree);
        if (!approximation.IsDone() || !approximation.HasResult() || approximation.MaxError() > tolerance)
            return IW_ERR_GENERAL;
        Handle(Geom_BSplineCurve) curve = approximation.Curve();
        if (curve->IsRational())
            return IW_ERR_GENERAL;
        IwCurveGeometry made;
        made.curve3d = curve;
        made.interval = {curve->FirstParameter(), curve->LastParameter()};
        result = new IwBSplineCurve(context, std::move(made));
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
