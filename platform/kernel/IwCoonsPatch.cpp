#include "platform/kernel/IwCoonsPatch.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <GeomFill_BSplineCurves.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Standard_Failure.hxx>
#include <gp_Pnt.hxx>

namespace
{
// Whether every end of every side meets an end of another side: the filler itself does not check.
bool ClosesALoop(const std::vector<Handle(Geom_BSplineCurve)>& sides, double tolerance)
{
    for (size_t i = 0; i < sides.size(); ++i)
        for (const gp_Pnt& end : {sides[i]->StartPoint(), sides[i]->EndPoint()})
        {
            bool met = false;
            for (size_t j = 0; j < sides.size() && !met; ++j)
                met = j != i && (end.Distance(sides[j]->StartPoint()) <= tolerance ||
                                 end.Distance(sides[j]->EndPoint()) <= tolerance);
            if (!met)
                return false;
        }
    return true;
}
} // namespace

IwStatus IwCreateCoonsPatch(IwContext& context, double tolerance, const std::vector<const IwBSplineCurve*>& boundary,
                            IwBSplineSurface*& surface)
{
    surface = nullptr;
    if (boundary.size() < 3 || boundary.size() > 4)
        return IW_ERR_GENERAL;
    std::vector<Handle(Geom_BSplineCurve)> curves;
    for (const IwBSplineCurve* curve : boundary)
    {
        if (!curve || curve->GetDim() != 3 || OcctGeometry(*curve).Nurbs().IsNull())
            return IW_ERR_GENERAL;
        // The Coons filler needs four poles along every side: lower degrees are raised to cubic.
        Handle(Geom_BSplineCurve) side = Handle(Geom_BSplineCurve)::DownCast(OcctGeometry(*curve).Nurbs()->Copy());
        if (side->NbPoles() < 4 && side->Degree() < 3)
            side->IncreaseDegree(3);
        curves.push_back(side);
    }
    if (!ClosesALoop(curves, tolerance))
        return IW_ERR_GENERAL;
    try
    {
        // The filler orders and orients the curves into a loop itself and raises an error when their
        // ends do not meet.
        GeomFill_BSplineCurves filler;
        if (curves.size() == 3)
            filler.Init(curves[0], curves[1], curves[2], GeomFill_CoonsStyle);
        else
            filler.Init(curves[0], curves[1], curves[2], curves[3], GeomFill_CoonsStyle);
        const Handle(Geom_BSplineSurface)& patch = filler.Surface();
        if (patch.IsNull())
            return IW_ERR_GENERAL;
        IwSurfaceGeometry geometry;
        geometry.surface = patch;
        patch->Bounds(geometry.domain.u.min, geometry.domain.u.max, geometry.domain.v.min, geometry.domain.v.max);
        surface = new IwBSplineSurface(context, std::move(geometry));
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
