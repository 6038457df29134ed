#include "platform/kernel/IwCurveOnSurface.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <Adaptor3d_CurveOnSurface.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomAPI.hxx>
#include <GeomLib.hxx>
#include <gp.hxx>
#include <gp_Pln.hxx>
#include <Standard_Failure.hxx>

IwCurve* IwLiftCurve(IwContext& context, const IwSurface& surface, const IwCurve& uvCurve, double tolerance,
                     double& deviation)
{
    deviation = 0;
    const IwCurveGeometry& uv = OcctGeometry(uvCurve);
    const IwSurfaceGeometry& on = OcctGeometry(surface);
    if (uv.curve2d.IsNull() || on.surface.IsNull())
        return nullptr;
    try
    {
        Adaptor3d_CurveOnSurface traced(new Geom2dAdaptor_Curve(uv.curve2d),
                                        new GeomAdaptor_Surface(on.surface));
        Handle(Geom_Curve) lifted;
        double average = 0;
        GeomLib::BuildCurve3d(tolerance, traced, uv.interval.min, uv.interval.max, lifted, deviation,
                              average);
        if (lifted.IsNull() || deviation > tolerance)
            return nullptr;
        return MakeIwCurve(context, lifted, uv.interval.min, uv.interval.max);
    }
    catch (const Standard_Failure&)
    {
        return nullptr;
    }
}

IwBSplineCurve* IwConvertTo3D(IwContext& context, const IwCurve& uvCurve)
{
    const IwCurveGeometry& uv = OcctGeometry(uvCurve);
    if (uv.curve2d.IsNull())
        return nullptr;
    try
    {
        const Handle(Geom_Curve) lifted = GeomAPI::To3d(uv.curve2d, gp_Pln(gp::XOY()));
        // Curves made from OCCT geometry are B-spline curves (or lines, which are too).
        return lifted.IsNull() ? nullptr
                               : static_cast<IwBSplineCurve*>(MakeIwCurve(context, lifted, uv.interval.min,
                                                                          uv.interval.max));
    }
    catch (const Standard_Failure&)
    {
        return nullptr;
    }
}
