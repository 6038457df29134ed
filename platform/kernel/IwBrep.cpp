#include "kernel/IwBrep.h"

#include "kernel/IwContext.h"
#include "kernel/IwCurve.h"
#include "kernel/IwSurface.h"

#include <algorithm>
#include <unordered_map>

IwBrep::IwBrep(IwContext& context, double tolerance) : IwAObject(context), m_tolerance(tolerance)
{
    m_regions.push_back(Make<IwRegion>(true, false));
}

IwBrep::~IwBrep()
{
    // Topology first, newest first, so that uses go before what they use; then geometry.
    while (!m_records.empty())
        m_records.pop_back();
}

template <class T, class... A>
T* IwBrep::Make(A&&... args)
{
    auto record = std::make_unique<T>(*this, std::forward<A>(args)...);
    T* raw = record.get();
    m_records.push_back(std::move(record));
    return raw;
}

void IwBrep::Adopt(IwSurface* surface)
{
    if (std::none_of(m_surfaces.begin(), m_surfaces.end(), [&](const auto& s) { return s.get() == surface; }))
        m_surfaces.emplace_back(surface);
}

void IwBrep::Adopt(IwCurve* curve)
{
    if (std::none_of(m_curves.begin(), m_curves.end(), [&](const auto& c) { return c.get() == curve; }))
        m_curves.emplace_back(curve);
}

void IwBrep::GetRegions(IwTArray<IwRegion*>& regions) const
{
    for (IwRegion* region : m_regions)
        regions.Add(region);
}

void IwBrep::GetFaces(IwTArray<IwFace*>& faces) const
{
    for (IwFace* face : m_faces)
        faces.Add(face);
}

void IwBrep::GetEdges(IwTArray<IwEdge*>& edges) const
{
    for (IwEdge* edge : m_edges)
        edges.Add(edge);
}

void IwBrep::GetVertices(IwTArray<IwVertex*>& vertices) const
{
    for (IwVertex* vertex : m_vertices)
        vertices.Add(vertex);
}

void IwBrep::GetSurfaces(IwTArray<IwSurface*>& surfaces) const
{
    for (IwFace* face : m_faces)
    {
        if (!surfaces.Contains(face->GetSurface()))
            surfaces.Add(face->GetSurface());
    }
}

void IwBrep::GetCurves(IwTArray<IwCurve*>& curves) const
{
    for (IwEdge* edge : m_edges)
    {
        if (edge->GetCurve() && !curves.Contains(edge->GetCurve()))
            curves.Add(edge->GetCurve());
    }
}

bool IwBrep::IsManifoldSolid() const
{
    const auto material = std::count_if(m_regions.begin(), m_regions.end(), [](const IwRegion* region) {
        return !region->IsInfiniteRegion() && !region->IsVoidRegion();
    });
    return material == 1 && !m_edges.empty() &&
           std::all_of(m_edges.begin(), m_edges.end(), [](const IwEdge* edge) { return edge->IsManifold(); });
}

IwRegion* IwBrep::CreateRegion(bool isVoid)
{
    IwRegion* region = Make<IwRegion>(false, isVoid);
    m_regions.push_back(region);
    return region;
}

IwShell* IwBrep::CreateShell(IwRegion& region)
{
    IwShell* shell = Make<IwShell>(region);
    region.m_shells.Add(shell);
    return shell;
}

IwVertex* IwBrep::CreateVertex(const IwPoint3d& point, double tolerance)
{
    IwVertex* vertex = Make<IwVertex>(point, tolerance);
    m_vertices.push_back(vertex);
    return vertex;
}

IwEdge* IwBrep::CreateEdge(IwCurve* curve, const IwExtent1d& interval, IwVertex* start, IwVertex* end)
{
    IwEdge* edge = Make<IwEdge>(curve, interval, start, end);
    if (curve)
    {
        Adopt(curve);
        if (!curve->GetOwner())
            curve->SetOwner(edge);
    }
    for (IwVertex* vertex : {start, end})
    {
        if (vertex && !vertex->m_edges.Contains(edge))
            vertex->m_edges.Add(edge);
    }
    m_edges.push_back(edge);
    return edge;
}

IwFace* IwBrep::CreateFace(IwSurface* surface, IwShell& sameSide, IwShell& oppositeSide)
{
    Adopt(surface);
    IwFace* face = Make<IwFace>(surface);
    for (IwOrientationType side : {IW_OT_SAME, IW_OT_OPPOSITE})
    {
        IwShell& shell = side == IW_OT_SAME ? sameSide : oppositeSide;
        IwFaceuse* faceuse = Make<IwFaceuse>(*face, side);
        faceuse->m_shell = &shell;
        shell.m_faceuses.Add(faceuse);
        face->m_uses[side == IW_OT_SAME ? 0 : 1] = faceuse;
    }
    m_faces.push_back(face);
    return face;
}

IwLoop* IwBrep::CreateLoop(IwFace& face, const std::vector<IwLoopEdge>& edges)
{
    IwLoop* loop = Make<IwLoop>(face);
    face.m_loops.Add(loop);
    IwLoopuse* same = Make<IwLoopuse>(*loop, *face.GetFaceuse(IW_OT_SAME));
    IwLoopuse* opposite = Make<IwLoopuse>(*loop, *face.GetFaceuse(IW_OT_OPPOSITE));
    loop->m_uses[0] = same;
    loop->m_uses[1] = opposite;
    face.GetFaceuse(IW_OT_SAME)->m_loopuses.Add(same);
    face.GetFaceuse(IW_OT_OPPOSITE)->m_loopuses.Add(opposite);

    auto makeUse = [&](IwLoopuse& loopuse, const IwLoopEdge& entry, IwOrientationType orientation) {
        IwEdgeuse* use = Make<IwEdgeuse>(*entry.edge, loopuse, orientation);
        IwVertex* start = orientation == IW_OT_SAME ? entry.edge->GetStartVertex() : entry.edge->GetEndVertex();
        use->m_startVertexuse = Make<IwVertexuse>(start, use);
        loopuse.m_edgeuses.Add(use);
        entry.edge->m_uses.Add(use);
        return use;
    };
    std::vector<IwEdgeuse*> sameUses;
    for (const IwLoopEdge& entry : edges)
    {
        IwEdgeuse* use = makeUse(*same, entry, entry.orientation);
        use->m_uvCurve.reset(entry.uvCurve);
        sameUses.push_back(use);
    }
    // The other side runs the loop backwards.
    for (std::size_t i = edges.size(); i-- > 0;)
    {
        IwEdgeuse* use = makeUse(*opposite, edges[i], Opposite(edges[i].orientation));
        use->m_mate = sameUses[i];
        sameUses[i]->m_mate = use;
    }
    return loop;
}

IwBrep* IwBrep::Copy(IwContext& context) const
{
    auto* copy = new IwBrep(context, m_tolerance);
    const_cast<IwBrep*>(this)->CarryAttributesTo(*copy);
    auto carry = [](const IwAObject* from, IwAObject* to) { const_cast<IwAObject*>(from)->CarryAttributesTo(*to); };

    std::unordered_map<const IwObject*, IwObject*> map;
    auto mapped = [&map](const auto* source) { return static_cast<std::remove_const_t<std::remove_pointer_t<decltype(source)>>*>(map.at(source)); };

    for (std::size_t i = 0; i < m_regions.size(); ++i)
    {
        IwRegion* region = i == 0 ? copy->GetInfiniteRegion() : copy->CreateRegion(m_regions[i]->IsVoidRegion());
        carry(m_regions[i], region);
        map[m_regions[i]] = region;
        for (IwShell* shell : m_regions[i]->m_shells)
        {
            IwShell* newShell = copy->CreateShell(*region);
            carry(shell, newShell);
            map[shell] = newShell;
        }
    }
    for (IwVertex* vertex : m_vertices)
    {
        IwVertex* newVertex = copy->CreateVertex(vertex->GetPoint(), vertex->GetTolerance());
        carry(vertex, newVertex);
        map[vertex] = newVertex;
    }
    for (const auto& curve : m_curves)
        map[curve.get()] = curve->Copy(context);
    for (const auto& surface : m_surfaces)
        map[surface.get()] = surface->Copy(context);
    for (IwEdge* edge : m_edges)
    {
        IwCurve* curve = edge->GetCurve() ? mapped(edge->GetCurve()) : nullptr;
        IwEdge* newEdge = copy->CreateEdge(curve, edge->GetInterval(),
                                           edge->GetStartVertex() ? mapped(edge->GetStartVertex()) : nullptr,
                                           edge->GetEndVertex() ? mapped(edge->GetEndVertex()) : nullptr);
        if (curve && edge->GetCurve()->GetOwner() != edge && curve->GetOwner() == newEdge)
            curve->SetOwner(nullptr);
        carry(edge, newEdge);
        map[edge] = newEdge;
    }
    for (IwFace* face : m_faces)
    {
        IwFace* newFace = copy->CreateFace(mapped(face->GetSurface()), *mapped(face->GetFaceuse(IW_OT_SAME)->GetShell()),
                                           *mapped(face->GetFaceuse(IW_OT_OPPOSITE)->GetShell()));
        carry(face, newFace);
        for (IwLoop* loop : face->m_loops)
        {
            std::vector<IwLoopEdge> entries;
            for (IwEdgeuse* use : loop->GetLoopuse(IW_OT_SAME)->m_edgeuses)
            {
                IwCurve* uv = use->GetParameterSpaceCurve();
                entries.push_back({mapped(use->GetEdge()), use->GetOrientation(), uv ? uv->Copy(context) : nullptr});
            }
            carry(loop, copy->CreateLoop(*newFace, entries));
        }
    }
    // Geometry that no element uses still belongs to the copy.
    for (const auto& curve : m_curves)
        copy->Adopt(mapped(curve.get()));
    for (const auto& surface : m_surfaces)
        copy->Adopt(mapped(surface.get()));
    return copy;
}
