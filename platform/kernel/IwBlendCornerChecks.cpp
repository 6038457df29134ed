/*
 * Compares a new surface's normal with the old one's at a shared point and reverses the new one if
 * they oppose. Both public variants end in the same helper and differ only in how the point on the
 * new surface is found. A null handle tells the caller that no comparison was possible, so it must
 * be tested before use.
 */
#include "platform/kernel/IwBlendCornerChecks.h"

#include "platform/kernel/IwCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctSurfaceFoot.h"

namespace IwBlendCorners
{
namespace
{
// The new surface turned where it must be, its normal taken at `onMade` and the old one's at the point's foot.
Handle(Geom_Surface) Facing(const Handle(Geom_Surface)& made, const gp_Pnt2d& onMade, const Handle(Geom_Surface)& before,
                            const std::optional<gp_Pnt2d>& nearBefore, const gp_Pnt& point)
{
    const std::optional<gp_Pnt2d> onBefore = OcctSurfaceFoot(before, point, nearBefore);
    if (!onBefore)
        return {};
    // Only the sign matters, so the normals need not be unit length; a product of zero, as from a
    // vanishing normal, leaves the surface unturned.
    if (NormalAt(made, onMade.X(), onMade.Y()).Dot(NormalAt(before, onBefore->X(), onBefore->Y())) >= 0)
        return made;
    // Reversing u flips du and with it the cross product. It is done on a copy, so the caller's
    // surface stays as it was and the returned handle is the one to use.
    const Handle(Geom_Surface) turned = Handle(Geom_Surface)::DownCast(made->Copy());
    turned->UReverse();
    return turned;
}
} // namespace

std::optional<gp_Pnt2d> TrimPoint(const IwEdge& edge, const IwFace& face, const IwVertex* from,
                                  double fraction)
{
    IwTArray<IwEdgeuse*> uses;
    edge.GetEdgeuses(uses);
    // The first use on this face that has a curve decides, even if the face uses the edge twice.
    for (const IwEdgeuse* use : uses)
        if (FaceOf(use) == &face && use->GetParameterSpaceCurve())
        {
            const Handle(Geom2d_Curve) trim = OcctGeometry(*use->GetParameterSpaceCurve()).curve2d;
            const IwExtent1d interval = edge.GetInterval();
            // The trim is read at the edge's own parameter. On an interval from 2 to 6, a fraction
            // of 0.25 gives 3 from the start vertex and 5 from any other; a closed edge counts
            // from its start.
            const double t = edge.GetStartVertex() == from ? interval.min + fraction * interval.GetLength()
                                                           : interval.max - fraction * interval.GetLength();
            if (!trim.IsNull())
                return trim->Value(t);
        }
    return std::nullopt;
}

gp_Vec NormalAt(const Handle(Geom_Surface)& surface, double u, double v)
{
    gp_Pnt point;
    gp_Vec du, dv;
    surface->D1(u, v, point, du, dv);
    return du.Crossed(dv);
}

Handle(Geom_Surface) FacingAsBefore(const Handle(Geom_Surface)& made, const Handle(Geom_Surface)& before,
                                    const gp_Pnt& point, const std::optional<gp_Pnt2d>& nearMade,
                                    const std::optional<gp_Pnt2d>& nearBefore)
{
    if (made.IsNull() || before.IsNull())
        return {};
    const std::optional<gp_Pnt2d> onMade = OcctSurfaceFoot(made, point, nearMade);
    if (!onMade)
        return {};
    return Facing(made, *onMade, before, nearBefore, point);
}

Handle(Geom_Surface) FacingAsBeforeAt(const Handle(Geom_Surface)& made, const gp_Pnt2d& onMade,
                                      const Handle(Geom_Surface)& before, const std::optional<gp_Pnt2d>& nearBefore)
{
    if (made.IsNull() || before.IsNull())
        return {};
    // The point is evaluated on the new surface itself, so only the old surface needs a
    // projection.
    return Facing(made, onMade, before, nearBefore, made->Value(onMade.X(), onMade.Y()));
}
} // namespace IwBlendCorners
