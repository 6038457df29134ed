/*
 * Edits a B-spline surface's knots and degrees in place and lists its knots. Both edits check
 * their arguments, then pass a lambda to EditNurbs, which runs it on a copy and puts that copy in
 * place only on success. A refused or failed edit therefore leaves the surface's geometry as it
 * was.
 */
#include "platform/kernel/IwBSplineSurface.h"

#include "platform/kernel/occt/OcctGeometry.h"

#include <Geom_BSplineSurface.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <cmath>

namespace
{
// Edits a copy of the B-spline form and puts it in place of the surface's geometry when the edit worked.
template <class F> IwStatus EditNurbs(IwBSplineSurface& surface, F&& edit)
{
    IwSurfaceGeometry& geometry = OcctGeometry(surface);
    if (geometry.Nurbs().IsNull() || (surface.IsAnalytic() && !surface.IsKindOf(IW_TYPE_PLANE)))
        return IW_ERR_GENERAL;
    // The knot and degree calls change the object they are given, so a failure halfway spoils only
    // this copy.
    Handle(Geom_BSplineSurface) copy = Handle(Geom_BSplineSurface)::DownCast(geometry.Nurbs()->Copy());
    try
    {
        if (!edit(copy))
            return IW_ERR_GENERAL;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
    // One object serves as geometry and as B-spline form, so both agree before the change is
    // announced.
    geometry.surface = copy;
    geometry.nurbs.Keep(copy);
    IwGeometryChanged(geometry);
    return IW_SUCCESS;
}
} // namespace

IwStatus IwBSplineSurface::InsertOneKnot(double value, long multiplicity, int direction)
{
    if (multiplicity < 1 || !std::isfinite(value) || (direction != 0 && direction != 1))
        return IW_ERR_GENERAL;
    return EditNurbs(*this,
                     [&](Handle(Geom_BSplineSurface)& nurbs)
                     {
                         double u0, u1, v0, v1;
                         nurbs->Bounds(u0, u1, v0, v1);
                         const double low = direction == 0 ? u0 : v0, high = direction == 0 ? u1 : v1;
                         // On a domain from 0 to 1, 0.5 passes while 0 and 1 are refused.
                         if (value <= low || value >= high)
                             return false;
                         // The final true adds to an existing knot's multiplicity: on a cubic, 1
                         // plus 2 gives 3.
                         if (direction == 0)
                             nurbs->InsertUKnot(value, static_cast<int>(multiplicity), 0.0, true);
                         else
                             nurbs->InsertVKnot(value, static_cast<int>(multiplicity), 0.0, true);
                         return true;
                     });
}

IwStatus IwBSplineSurface::RaiseDegree(int direction, long degree)
{
    if ((direction != 0 && direction != 1) || degree < 1 || degree > Geom_BSplineSurface::MaxDegree())
        return IW_ERR_GENERAL;
    return EditNurbs(*this,
                     [&](Handle(Geom_BSplineSurface)& nurbs)
                     {
                         const int target = static_cast<int>(degree);
                         // The max keeps a higher current degree: asking for 2 where u has 3
                         // leaves 3 and still succeeds.
                         if (direction == 0)
                             nurbs->IncreaseDegree(std::max(target, nurbs->UDegree()), nurbs->VDegree());
                         else
                             nurbs->IncreaseDegree(nurbs->UDegree(), std::max(target, nurbs->VDegree()));
                         return true;
                     });
}

void IwBSplineSurface::GetKnots(int direction, IwTArray<double>& knots) const
{
    // Cleared first, so a surface without a B-spline form gives an empty list.
    knots.RemoveAll();
    const Handle(Geom_BSplineSurface)& nurbs = OcctGeometry(*this).Nurbs();
    if (nurbs.IsNull())
        return;
    const int count = direction == 0 ? nurbs->NbUKnots() : nurbs->NbVKnots();
    for (int i = 1; i <= count; ++i)
        knots.Add(direction == 0 ? nurbs->UKnot(i) : nurbs->VKnot(i));
}
