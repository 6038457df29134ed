#include "platform/kernel/IwCurveAbscissa.h"

#include "platform/kernel/IwCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>

IwStatus IwFindEndParameterByLength(const IwCurve& curve, double start, double length, double tolerance,
                                    double& end)
{
    const IwCurveGeometry& geometry = OcctGeometry(curve);
    if (geometry.curve3d.IsNull() || start < geometry.interval.min || start > geometry.interval.max)
        return IW_ERR_GENERAL;
    try
    {
        const GeomAdaptor_Curve adaptor(geometry.curve3d, geometry.interval.min, geometry.interval.max);
        if (GCPnts_AbscissaPoint::Length(adaptor, start, geometry.interval.max, tolerance) < length - tolerance)
            return IW_ERR_GENERAL;
        GCPnts_AbscissaPoint abscissa(tolerance, adaptor, length, start);
        if (!abscissa.IsDone())
            return IW_ERR_GENERAL;
        end = std::min(abscissa.Parameter(), geometry.interval.max);
        // What is left of the curve within the tolerance is the curve's end.
        if (GCPnts_AbscissaPoint::Length(adaptor, end, geometry.interval.max, tolerance) < tolerance)
            end = geometry.interval.max;
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
