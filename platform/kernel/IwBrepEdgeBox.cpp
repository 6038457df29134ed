#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/occt/OcctFaceBound.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <GeomAdaptor_Surface.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>

namespace
{
// Whether a face's tight box is the box of its edges, as the tight box finds it.
bool BoundedByEdges(const IwSurface* surface)
{
    return surface && !surface->IsEmpty() &&
           OcctBoxedByItsEdges(GeomAdaptor_Surface(OcctGeometry(*surface).surface).GetType());
}
} // namespace

IwStatus IwBrep::CalcEdgeBoundingBox(IwExtent3d& box) const
{
    box = IwExtent3d();
    if (CheckLinks() != IW_SUCCESS)
        return IW_ERR_GENERAL;
    double margin = 0;
    try
    {
        for (const IwFace* face : m_faces)
        {
            IwTArray<IwLoop*> loops;
            face->GetLoops(loops);
            if (loops.IsEmpty() || !BoundedByEdges(face->GetSurface()))
                return IW_ERR_GENERAL;
        }
        for (const IwEdge* edge : m_edges)
        {
            margin = std::max(margin, edge->GetTolerance());
            if (edge->IsDegenerate())
                continue;
            const IwExtent1d interval = edge->GetInterval();
            IwExtent3d part;
            if (edge->GetCurve()->CalcBoundingBox(part, &interval) != IW_SUCCESS || !part.valid)
                return IW_ERR_GENERAL;
            box.Add(part.min);
            box.Add(part.max);
        }
        for (const IwVertex* vertex : m_vertices)
            box.Add(vertex->GetPoint());
    }
    catch (const Standard_Failure&)
    {
        box = IwExtent3d();
        return IW_ERR_GENERAL;
    }
    if (!box.valid)
        return IW_ERR_GENERAL;
    // The search finds the edges' extremes within twice the confusion distance.
    margin += 2 * Precision::Confusion();
    const IwVector3d widen(margin, margin, margin);
    box.min = box.min - widen;
    box.max = box.max + widen;
    return IW_SUCCESS;
}
