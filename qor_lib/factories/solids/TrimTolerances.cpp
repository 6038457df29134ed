#include "factories/solids/TrimTolerances.h"

#include "kernel/BrepSewing.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwSurface.h"

#include <algorithm>
#include <vector>

namespace
{
// The conversion to OCCT widens an edge to the distance it finds up to this many times its tolerance.
constexpr double c_ConversionWidening = 10;
// Points compared along the edge, as many as OCCT's checker takes.
constexpr int c_Points = 23;
// The distance found at those points is widened by this much for the stretches between them.
constexpr double c_Margin = 1.05;

// The largest distance between the edge's curve and its trims on their faces' surfaces at equal
// parameters (each trim's interval mapped onto the edge's); negative when something is missing.
double TrimDistance(const IwEdge& edge)
{
    const IwCurve* curve = edge.GetCurve();
    if (!curve)
        return -1;
    const IwExtent1d interval = edge.GetInterval();
    IwTArray<IwEdgeuse*> uses;
    edge.GetEdgeuses(uses);
    std::vector<const IwCurve*> done;
    double largest = -1;
    for (const IwEdgeuse* use : uses)
    {
        const IwCurve* trim = use->GetParameterSpaceCurve();
        const IwLoopuse* loopuse = use->GetLoopuse();
        const IwFace* face = loopuse && loopuse->GetLoop() ? loopuse->GetLoop()->GetFace() : nullptr;
        const IwSurface* surface = face ? face->GetSurface() : nullptr;
        if (!trim || !surface)
            return -1;
        if (std::find(done.begin(), done.end(), trim) != done.end())
            continue;
        done.push_back(trim);
        const IwExtent1d along = trim->GetNaturalInterval();
        for (int i = 0; i < c_Points; ++i)
        {
            const double f = double(i) / (c_Points - 1);
            IwPoint3d onCurve, uv, onSurface;
            if (curve->EvaluatePoint(interval.min + f * interval.GetLength(), onCurve) != IW_SUCCESS ||
                trim->EvaluatePoint(along.min + f * along.GetLength(), uv) != IW_SUCCESS ||
                surface->EvaluatePoint({uv.x, uv.y}, onSurface) != IW_SUCCESS)
                return -1;
            largest = std::max(largest, (onCurve - onSurface).Length());
        }
    }
    return largest;
}
} // namespace

void ResetTolerancesKeepingTrims(IwBrep* brep, double tolerance)
{
    if (!brep)
        return;
    IwTArray<IwEdge*> edges;
    brep->GetEdges(edges);
    std::vector<double> before;
    before.reserve(edges.GetSize());
    for (const IwEdge* edge : edges)
        before.push_back(edge->GetTolerance());
    ResetTolerances(brep, tolerance, false);
    for (std::size_t i = 0; i < edges.GetSize(); ++i)
    {
        IwEdge* edge = edges[i];
        if (!(before[i] > c_ConversionWidening * edge->GetTolerance()))
            continue;
        const double needed = TrimDistance(*edge) * c_Margin;
        if (needed <= edge->GetTolerance() || needed > before[i])
            continue;
        edge->SetTolerance(needed, 0);
        for (IwVertex* vertex : {edge->GetStartVertex(), edge->GetEndVertex()})
            if (vertex && vertex->GetTolerance() < needed)
                vertex->SetTolerance(needed, 0);
    }
}
