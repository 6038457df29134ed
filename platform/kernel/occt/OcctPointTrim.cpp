#include "platform/kernel/occt/OcctPointTrim.h"

#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <Geom2d_BSplineCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

IwCurve* OcctPointTrim(IwContext& context, const Handle(Geom_Surface)& surface, const IwEdge& edge)
{
    const IwPoint3d& p = edge.GetStartVertex()->GetPoint();
    GeomAPI_ProjectPointOnSurf projection(gp_Pnt(p.x, p.y, p.z), surface);
    if (!projection.IsDone() || projection.NbPoints() == 0)
        return nullptr;
    double u = 0, v = 0;
    projection.LowerDistanceParameters(u, v);
    const IwExtent1d interval = edge.GetInterval();
    TColgp_Array1OfPnt2d poles(1, 2);
    poles.Init(gp_Pnt2d(u, v));
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = interval.min;
    knots(2) = interval.max;
    TColStd_Array1OfInteger multiplicities(1, 2);
    multiplicities.Init(2);
    return MakeIwCurve2d(context, new Geom2d_BSplineCurve(poles, knots, multiplicities, 1), interval.min,
                         interval.max);
}

