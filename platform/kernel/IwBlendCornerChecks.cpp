#include "platform/kernel/IwBlendCornerChecks.h"

#include <GeomAPI_ProjectPointOnSurf.hxx>

namespace IwBlendCorners
{
gp_Vec NormalAt(const Handle(Geom_Surface)& surface, double u, double v)
{
    gp_Pnt point;
    gp_Vec du, dv;
    surface->D1(u, v, point, du, dv);
    return du.Crossed(dv);
}

Handle(Geom_Surface) FacingAsBefore(const Handle(Geom_Surface)& fill, const Handle(Geom_Surface)& before,
                                    const gp_Pnt& boundary)
{
    if (fill.IsNull() || before.IsNull())
        return {};
    GeomAPI_ProjectPointOnSurf onFill(boundary, fill), onBefore(boundary, before);
    if (!onFill.IsDone() || onFill.NbPoints() == 0 || !onBefore.IsDone() || onBefore.NbPoints() == 0)
        return {};
    double u = 0, v = 0, bu = 0, bv = 0;
    onFill.LowerDistanceParameters(u, v);
    onBefore.LowerDistanceParameters(bu, bv);
    if (NormalAt(fill, u, v).Dot(NormalAt(before, bu, bv)) >= 0)
        return fill;
    const Handle(Geom_Surface) turned = Handle(Geom_Surface)::DownCast(fill->Copy());
    turned->UReverse();
    return turned;
}
} // namespace IwBlendCorners
