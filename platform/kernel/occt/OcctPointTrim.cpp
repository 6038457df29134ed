/*
 * Makes a degree 1 B-spline that rests at one point of the surface's parameter plane, the foot of
 * the edge's start vertex, while its parameter crosses the edge's interval.
 */
#include "platform/kernel/occt/OcctPointTrim.h"

#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctSurfaceFoot.h"

#include <Geom2d_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

IwCurve* OcctPointTrim(IwContext& context, const Handle(Geom_Surface)& surface, const IwEdge& edge,
                       const std::optional<gp_Pnt2d>& near)
{
    const IwPoint3d& p = edge.GetStartVertex()->GetPoint();
    const std::optional<gp_Pnt2d> foot = OcctSurfaceFoot(surface, gp_Pnt(p.x, p.y, p.z), near);
    if (!foot)
        return nullptr;
    const IwExtent1d interval = edge.GetInterval();
    TColgp_Array1OfPnt2d poles(1, 2);
    // Both poles are the foot, so every parameter evaluates to it.
    poles.Init(*foot);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = interval.min;
    knots(2) = interval.max;
    TColStd_Array1OfInteger multiplicities(1, 2);
    // Multiplicity degree + 1 clamps both ends, and the 4 knots so counted match 2 poles + degree
    // 1 + 1.
    multiplicities.Init(2);
    return MakeIwCurve2d(context, new Geom2d_BSplineCurve(poles, knots, multiplicities, 1), interval.min,
                         interval.max);
}

