#include "platform/kernel/occt/OcctSurfaceFoot.h"

#include <Extrema_GenLocateExtPS.hxx>
#include <Extrema_POnSurf.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Precision.hxx>

std::optional<gp_Pnt2d> OcctSurfaceFoot(const Handle(Geom_Surface)& surface, const gp_Pnt& point,
                                        const std::optional<gp_Pnt2d>& near)
{
    if (near)
    {
        const GeomAdaptor_Surface adaptor(surface);
        Extrema_GenLocateExtPS local(adaptor);
        local.Perform(point, near->X(), near->Y());
        // Rounding may leave a foot found at the start a hair farther than the start itself. The search stops
        // at any point square to the surface: where that is the farthest point around, it is no foot.
        const double start = adaptor.Value(near->X(), near->Y()).SquareDistance(point);
        if (local.IsDone() && local.SquareDistance() <= start + Precision::SquareConfusion())
        {
            double u = 0, v = 0;
            local.Point().Parameter(u, v);
            if (Extrema_GenLocateExtPS::IsMinDist(point, adaptor, u, v))
                return gp_Pnt2d(u, v);
        }
    }
    GeomAPI_ProjectPointOnSurf whole(point, surface);
    if (!whole.IsDone() || whole.NbPoints() == 0)
        return std::nullopt;
    double u = 0, v = 0;
    whole.LowerDistanceParameters(u, v);
    return gp_Pnt2d(u, v);
}
