#include "platform/kernel/IwCurveDerivatives.h"

#include "platform/kernel/IwCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <Standard_Failure.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec2d.hxx>

IwStatus IwEvaluateSecondDerivative(const IwCurve& curve, double t, IwPoint3d& point, IwVector3d& first,
                                    IwVector3d& second)
{
    const IwCurveGeometry& geometry = OcctGeometry(curve);
    try
    {
        if (!geometry.curve3d.IsNull())
        {
            gp_Pnt p;
            gp_Vec d1;
            gp_Vec d2;
            geometry.curve3d->D2(t, p, d1, d2);
            point = FromOcct(p.XYZ());
            first = FromOcct(d1.XYZ());
            second = FromOcct(d2.XYZ());
            return IW_SUCCESS;
        }
        if (!geometry.curve2d.IsNull())
        {
            gp_Pnt2d p;
            gp_Vec2d d1;
            gp_Vec2d d2;
            geometry.curve2d->D2(t, p, d1, d2);
            point = {p.X(), p.Y(), 0};
            first = {d1.X(), d1.Y(), 0};
            second = {d2.X(), d2.Y(), 0};
            return IW_SUCCESS;
        }
    }
    catch (const Standard_Failure&)
    {
    }
    return IW_ERR_GENERAL;
}
