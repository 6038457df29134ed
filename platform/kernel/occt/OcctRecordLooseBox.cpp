#include "platform/kernel/occt/OcctRecordLooseBox.h"

#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/occt/OcctFaceBound.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <BndLib_AddSurface.hxx>
#include <Bnd_Box2d.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <set>

namespace
{
double Own(double tolerance, double brepTolerance)
{
    return tolerance > 0 ? tolerance : brepTolerance;
}

// The rectangle holding the face in its surface's parameter plane: the box of its trims (a bounded
// region lies within the box of its boundary, and a face wrapping round a closed surface has its seam's
// two trims), or the surface's domain for a face without loops. False where that cannot be told.
bool FaceRectangle(const IwFace& face, const IwSurfaceGeometry& surface, double brepTolerance, double& margin,
                   Bnd_Box2d& rectangle)
{
    IwTArray<IwLoop*> loops;
    face.GetLoops(loops);
    if (loops.IsEmpty())
    {
        rectangle.Update(surface.domain.u.min, surface.domain.v.min, surface.domain.u.max, surface.domain.v.max);
        return !Precision::IsInfinite(surface.domain.u.min) && !Precision::IsInfinite(surface.domain.u.max) &&
               !Precision::IsInfinite(surface.domain.v.min) && !Precision::IsInfinite(surface.domain.v.max);
    }
    for (const IwLoop* loop : loops)
    {
        const IwLoopuse* side = loop->GetLoopuse(IW_OT_SAME);
        if (!side)
            return false;
        IwTArray<IwEdgeuse*> uses;
        side->GetEdgeuses(uses);
        for (const IwEdgeuse* use : uses)
        {
            const IwCurve* uv = use->GetParameterSpaceCurve();
            if (!uv || uv->IsEmpty())
                return false;
            IwExtent3d trim;
            if (OcctGeometry(*uv).curve2d.IsNull() || uv->CalcBoundingBox(trim) != IW_SUCCESS || !trim.valid)
                return false;
            rectangle.Update(trim.min.x, trim.min.y, trim.max.x, trim.max.y);
            margin = std::max(margin, Own(use->GetEdge()->GetTolerance(), brepTolerance));
        }
    }
    return !rectangle.IsVoid();
}

// Adds the boxes of the face's edges not added yet (collapsed ones have no extent of their own).
bool AddEdgeBoxes(const IwFace& face, std::set<const IwEdge*>& boxed, Bnd_Box& box)
{
    IwTArray<IwLoop*> loops;
    face.GetLoops(loops);
    for (const IwLoop* loop : loops)
    {
        IwTArray<IwEdgeuse*> uses;
        loop->GetLoopuse(IW_OT_SAME)->GetEdgeuses(uses);
        for (const IwEdgeuse* use : uses)
        {
            const IwEdge* edge = use->GetEdge();
            if (edge->IsDegenerate() || !boxed.insert(edge).second)
                continue;
            const IwExtent1d interval = edge->GetInterval();
            IwExtent3d part;
            if (!edge->GetCurve() || edge->GetCurve()->CalcBoundingBox(part, &interval) != IW_SUCCESS || !part.valid)
                return false;
            box.Add(gp_Pnt(part.min.x, part.min.y, part.min.z));
            box.Add(gp_Pnt(part.max.x, part.max.y, part.max.z));
        }
    }
    return true;
}

bool AddRecordBox(const std::vector<IwFace*>& faces, const std::vector<IwEdge*>& edges,
                  const std::vector<IwVertex*>& vertices, double brepTolerance, Bnd_Box& box)
{
    for (const IwEdge* edge : edges)
    {
        IwTArray<IwEdgeuse*> uses;
        edge->GetEdgeuses(uses);
        if (uses.IsEmpty())
            return false;
    }
    double margin = brepTolerance;
    Bnd_Box found;
    std::set<const IwEdge*> boxed;
    for (const IwFace* face : faces)
    {
        const IwSurface* surface = face->GetSurface();
        if (!surface || surface->IsEmpty())
            return false;
        const IwSurfaceGeometry& geometry = OcctGeometry(*surface);
        if (geometry.surface.IsNull())
            return false;
        Bnd_Box2d rectangle;
        if (!FaceRectangle(*face, geometry, brepTolerance, margin, rectangle))
            return false;
        double u0, v0, u1, v1;
        rectangle.Get(u0, v0, u1, v1);
        // Trims may reach past an open side of the domain within their tolerance; the surface ends there.
        if (!geometry.surface->IsUPeriodic())
            u0 = std::max(u0, geometry.domain.u.min), u1 = std::min(u1, geometry.domain.u.max);
        if (!geometry.surface->IsVPeriodic())
            v0 = std::max(v0, geometry.domain.v.min), v1 = std::min(v1, geometry.domain.v.max);
        if (!(u0 < u1 && v0 < v1))
            return false;
        const GeomAdaptor_Surface stretch(geometry.surface, u0, u1, v0, v1);
        if (!OcctLooseBoxHolds(stretch.GetType()))
            return false;
        // A face on a plane, cylinder or cone lies between points of its edges, whose boxes are far
        // closer than the surface's over the rectangle (a tilted plane's corners).
        IwTArray<IwLoop*> loops;
        face->GetLoops(loops);
        if (!loops.IsEmpty() && OcctBoxedByItsEdges(stretch.GetType()))
        {
            if (!AddEdgeBoxes(*face, boxed, found))
                return false;
        }
        else
            BndLib_AddSurface::Add(stretch, 0., found);
        margin = std::max(margin, Own(face->GetTolerance(), brepTolerance));
    }
    for (const IwVertex* vertex : vertices)
    {
        const IwPoint3d& point = vertex->GetPoint();
        found.Add(gp_Pnt(point.x, point.y, point.z));
        margin = std::max(margin, Own(vertex->GetTolerance(), brepTolerance));
    }
    // The tight box's search finds the extremes within twice the confusion distance.
    found.Enlarge(margin + 2 * Precision::Confusion());
    box.Add(found);
    return true;
}
} // namespace

bool OcctRecordLooseBox(const std::vector<IwFace*>& faces, const std::vector<IwEdge*>& edges,
                        const std::vector<IwVertex*>& vertices, double brepTolerance, Bnd_Box& box)
{
    if (faces.empty())
        return false;
    try
    {
        return AddRecordBox(faces, edges, vertices, brepTolerance, box);
    }
    catch (const Standard_Failure&)
    {
        return false;
    }
}
