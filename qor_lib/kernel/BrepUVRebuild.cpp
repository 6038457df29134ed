#include "kernel/BrepUVRebuild.h"

#include "kernel/KernelContext.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwCurveOnSurface.h"
#include "platform/kernel/IwSurface.h"

namespace
{

const IwSurface* SurfaceOf(const IwEdgeuse& use)
{
    const IwLoopuse* loopuse = use.GetLoopuse();
    const IwFaceuse* faceuse = loopuse ? loopuse->GetFaceuse() : nullptr;
    return faceuse && faceuse->GetFace() ? faceuse->GetFace()->GetSurface() : nullptr;
}

// The first use of the edge with a parameter-plane curve on a surface.
const IwEdgeuse* PrimaryUse(const IwEdge& edge)
{
    IwTArray<IwEdgeuse*> uses;
    edge.GetEdgeuses(uses);
    for (IwEdgeuse* use : uses)
    {
        if (use->GetParameterSpaceCurve() && SurfaceOf(*use))
            return use;
    }
    return nullptr;
}

} // namespace

int UpdateVerticesFromUVCurves(IwBrep* brep)
{
    if (!brep)
        return 0;
    IwTArray<IwEdge*> edges;
    brep->GetEdges(edges);
    int moved = 0;
    for (IwEdge* edge : edges)
    {
        const IwEdgeuse* use = PrimaryUse(*edge);
        if (!use)
            continue;
        const IwCurve* uv = use->GetParameterSpaceCurve();
        const IwExtent1d interval = uv->GetNaturalInterval();
        // The curve runs with the edge: its ends are the edge's start and end.
        const std::pair<IwVertex*, double> ends[2] = {{edge->GetStartVertex(), interval.min},
                                                      {edge->GetEndVertex(), interval.max}};
        for (const auto& [vertex, t] : ends)
        {
            IwPoint3d at, point;
            if (!vertex || uv->EvaluatePoint(t, at) != IW_SUCCESS ||
                SurfaceOf(*use)->EvaluatePoint(IwPoint2d{at.x, at.y}, point) != IW_SUCCESS)
                continue;
            if (!(point == vertex->GetPoint()))
            {
                vertex->SetPoint(point);
                ++moved;
            }
        }
    }
    return moved;
}

int UpdateEdgesFromUVCurves(IwBrep* brep)
{
    if (!brep)
        return 0;
    IwTArray<IwEdge*> edges;
    brep->GetEdges(edges);
    int rebuilt = 0;
    for (IwEdge* edge : edges)
    {
        const IwEdgeuse* use = PrimaryUse(*edge);
        if (!use || edge->IsDegenerate())
            continue;
        const double tolerance = edge->GetTolerance() > 0 ? edge->GetTolerance() : brep->GetTolerance();
        double deviation = 0;
        IwCurve* lifted = IwLiftCurve(*GetIwContext(), *SurfaceOf(*use), *use->GetParameterSpaceCurve(),
                                      tolerance, deviation);
        if (!lifted)
            continue;
        edge->SetCurve(lifted);
        edge->SetInterval(lifted->GetNaturalInterval());
        ++rebuilt;
    }
    return rebuilt;
}

int UpdateFromUVCurves(IwBrep* brep)
{
    return UpdateVerticesFromUVCurves(brep) + UpdateEdgesFromUVCurves(brep);
}
