#include "factories/solids/TrimTolerances.h"

#include "kernel/BrepSewing.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwSurface.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
// The conversion to OCCT widens an edge to the distance it finds up to this many times its tolerance.
constexpr double c_ConversionWidening = 10;
// Points compared along the edge, as many as OCCT's checker takes.
constexpr int c_Points = 23;
// The distance found at those points is widened by this much for the stretches between them.
constexpr double c_Margin = 1.05;

// How far the edge's trims, on their faces' surfaces, lie from its curve at equal parameters (each
// trim's interval mapped onto the edge's), and how far its vertices lie from the ends of both; negative
// when something is missing.
struct TrimDistances
{
    double alongEdge = -1, atStart = 0, atEnd = 0;
};

TrimDistances MeasureTrims(const IwEdge& edge)
{
    const IwCurve* curve = edge.GetCurve();
    const IwVertex* start = edge.GetStartVertex();
    const IwVertex* end = edge.GetEndVertex();
    if (!curve || !start || !end)
        return {};
    const IwExtent1d interval = edge.GetInterval();
    IwTArray<IwEdgeuse*> uses;
    edge.GetEdgeuses(uses);
    std::vector<const IwCurve*> done;
    TrimDistances distances;
    for (const IwEdgeuse* use : uses)
    {
        const IwCurve* trim = use->GetParameterSpaceCurve();
        const IwLoopuse* loopuse = use->GetLoopuse();
        const IwFace* face = loopuse && loopuse->GetLoop() ? loopuse->GetLoop()->GetFace() : nullptr;
        const IwSurface* surface = face ? face->GetSurface() : nullptr;
        if (!trim || !surface)
            return {};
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
                return {};
            distances.alongEdge = std::max(distances.alongEdge, (onCurve - onSurface).Length());
            if (i == 0 || i == c_Points - 1)
            {
                const IwPoint3d& vertex = (i == 0 ? start : end)->GetPoint();
                double& at = i == 0 ? distances.atStart : distances.atEnd;
                at = std::max({at, (onCurve - vertex).Length(), (onSurface - vertex).Length()});
            }
        }
    }
    return distances;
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
    IwTArray<IwVertex*> vertices;
    brep->GetVertices(vertices);
    std::unordered_map<const IwVertex*, double> vertexBefore;
    for (const IwVertex* vertex : vertices)
        vertexBefore.emplace(vertex, vertex->GetTolerance());
    ResetTolerances(brep, tolerance, false);
    for (std::size_t i = 0; i < edges.GetSize(); ++i)
    {
        IwEdge* edge = edges[i];
        if (!(before[i] > c_ConversionWidening * edge->GetTolerance()))
            continue;
        const TrimDistances distances = MeasureTrims(*edge);
        const double needed = distances.alongEdge * c_Margin;
        if (needed <= edge->GetTolerance() || needed > before[i])
            continue;
        edge->SetTolerance(needed, 0);
        // A vertex takes the edge's tolerance, and what the ends of the edge's curves need, within the
        // tolerance it had.
        for (const auto& [vertex, at] : {std::pair{edge->GetStartVertex(), distances.atStart},
                                         std::pair{edge->GetEndVertex(), distances.atEnd}})
        {
            const double own = std::max(needed, std::min(at * c_Margin, vertexBefore[vertex]));
            if (vertex->GetTolerance() < own)
                vertex->SetTolerance(own, 0);
        }
    }
}
