#include "platform/kernel/IwCurveLength.h"

#include "platform/kernel/IwCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Standard_Failure.hxx>

IwStatus IwCurveLength(const IwCurve& curve, const IwExtent1d& interval, double tolerance, double& length)
{
    length = 0;
    const IwCurveGeometry& geometry = OcctGeometry(curve);
    try
    {
        if (!geometry.curve3d.IsNull())
        {
            GeomAdaptor_Curve adaptor(geometry.curve3d);
            length = GCPnts_AbscissaPoint::Length(adaptor, interval.min, interval.max, tolerance);
            return IW_SUCCESS;
        }
        if (!geometry.curve2d.IsNull())
        {
            Geom2dAdaptor_Curve adaptor(geometry.curve2d);
            length = GCPnts_AbscissaPoint::Length(adaptor, interval.min, interval.max, tolerance);
            return IW_SUCCESS;
        }
    }
    catch (const Standard_Failure&)
    {
    }
    return IW_ERR_GENERAL;
}
