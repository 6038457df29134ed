#include "platform/kernel/IwBrep.h"

#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctLentShape.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <unordered_set>

IwBrep::IwBrep(IwContext& context, double tolerance) : IwBrep(context, tolerance, 0)
{
}

// One block for all the records saves the arena its growing blocks, each a large request that makes the
// allocator gather up every small piece freed since the last one.
IwBrep::IwBrep(IwContext& context, double tolerance, std::size_t arenaBytes)
    : IwAObject(context), m_tolerance(tolerance),
      m_arena(arenaBytes ? std::make_unique<std::pmr::monotonic_buffer_resource>(arenaBytes)
                         : std::make_unique<std::pmr::monotonic_buffer_resource>())
{
    m_regions.push_back(Make<IwRegion>(true, false));
}

IwBrep::~IwBrep()
{
    // Topology first, newest first, so that uses go before what they use; then geometry.
    while (!m_records.empty())
        m_records.pop_back();
}

void IwBrep::RecordEnd::operator()(IwTopology* record) const
{
    // The memory goes back with the arena.
    record->~IwTopology();
}

template <class T, class... A>
T* IwBrep::Make(A&&... args)
{
    T* raw = new (m_arena->allocate(sizeof(T), alignof(T))) T(*this, std::forward<A>(args)...);
    m_arenaBytes += (sizeof(T) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    Record record(raw);
    m_records.push_back(std::move(record));
    Changed();
    return raw;
}

// Other sources of the B-rep (the replacing of one B-rep's records by
// another's) make regions too; an optimiser that inlines every use here would
// otherwise leave them nothing to link to.
template IwRegion* IwBrep::Make<IwRegion, bool, bool>(bool&&, bool&&);

void IwBrep::Adopt(IwSurface* surface)
{
    if (surface->m_adoptedBy == this)
        return;
    surface->m_adoptedBy = this;
    m_surfaces.emplace_back(surface);
}

void IwBrep::Adopt(IwCurve* curve)
{
    if (curve->m_adoptedBy == this)
        return;
    curve->m_adoptedBy = this;
    m_curves.emplace_back(curve);
}

void IwBrep::GetRegions(IwTArray<IwRegion*>& regions) const
{
    for (IwRegion* region : m_regions)
        regions.Add(region);
}

void IwBrep::GetCFaces(IwTArray<IwCFace*>& cfaces) const
{
    for (IwCFace* cface : m_cfaces)
    {
        IwTArray<IwFace*> members;
        cface->GetFaces(members);
        if (members.GetSize() >= 2)
            cfaces.Add(cface);
    }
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

namespace
{
// Appends each geometry of the elements once, in the elements' order, after what `list` holds (which it
// also skips).  Elements seldom share geometry, so a sorted copy that finds no repeat saves the hash set.
template <class G, class E, class Get>
void AddGeometryOnce(IwTArray<G*>& list, const std::vector<E*>& elements, Get get)
{
    std::vector<G*> found(list.begin(), list.end());
    const std::size_t before = found.size();
    for (const E* element : elements)
    {
        if (G* geometry = get(element))
            found.push_back(geometry);
    }
    std::vector<G*> sorted = found;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
    {
        for (std::size_t i = before; i < found.size(); ++i)
            list.Add(found[i]);
        return;
    }
    std::unordered_set<const G*> seen(list.begin(), list.end());
    for (std::size_t i = before; i < found.size(); ++i)
    {
        if (seen.insert(found[i]).second)
            list.Add(found[i]);
    }
}
} // namespace

void IwBrep::GetSurfaces(IwTArray<IwSurface*>& surfaces) const
{
    AddGeometryOnce(surfaces, m_faces, [](const IwFace* face) { return face->GetSurface(); });
}

void IwBrep::GetCurves(IwTArray<IwCurve*>& curves) const
{
    AddGeometryOnce(curves, m_edges, [](const IwEdge* edge) { return edge->GetCurve(); });
}

bool IwBrep::IsManifoldSolid() const
{
    const auto material = std::count_if(m_regions.begin(), m_regions.end(), [](const IwRegion* region) {
        return !region->IsInfiniteRegion() && !region->IsVoidRegion();
    });
    return material == 1 && !m_edges.empty() &&
           std::all_of(m_edges.begin(), m_edges.end(),
                       [](const IwEdge* edge) { return edge->IsDegenerate() || edge->IsManifold(); });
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
    IwVertex* vertex = CreateEmpty<IwVertex>();
    vertex->SetPoint(point);
    vertex->SetTolerance(tolerance);
    AddVertex(*vertex);
    return vertex;
}

IwEdge* IwBrep::CreateEdge(IwCurve* curve, const IwExtent1d& interval, IwVertex* start, IwVertex* end)
{
    IwEdge* edge = CreateEmpty<IwEdge>();
    edge->SetCurve(curve);
    edge->SetInterval(interval);
    edge->SetVertices(start, end);
    AddEdge(*edge);
    return edge;
}

IwFace* IwBrep::CreateFace(IwSurface* surface, IwShell& sameSide, IwShell& oppositeSide)
{
    IwFace* face = CreateEmpty<IwFace>();
    face->SetSurface(surface);
    for (IwOrientationType side : {IW_OT_SAME, IW_OT_OPPOSITE})
    {
        IwFaceuse* faceuse = CreateEmpty<IwFaceuse>();
        face->SetFaceuse(*faceuse, side);
        (side == IW_OT_SAME ? sameSide : oppositeSide).AddFaceuse(*faceuse);
    }
    AddFace(*face);
    return face;
}

IwLoop* IwBrep::CreateLoop(IwFace& face, const std::vector<IwLoopEdge>& edges)
{
    IwLoop* loop = CreateEmpty<IwLoop>();
    face.AddLoop(*loop);
    IwLoopuse* same = CreateEmpty<IwLoopuse>();
    IwLoopuse* opposite = CreateEmpty<IwLoopuse>();
    loop->SetLoopuse(*same, *face.GetFaceuse(IW_OT_SAME));
    loop->SetLoopuse(*opposite, *face.GetFaceuse(IW_OT_OPPOSITE));

    auto makeUse = [&](IwLoopuse& loopuse, IwEdge& edge, IwOrientationType orientation) {
        IwEdgeuse* use = CreateEmpty<IwEdgeuse>();
        loopuse.AddEdgeuse(*use, edge, orientation);
        IwVertex* start = orientation == IW_OT_SAME ? edge.GetStartVertex() : edge.GetEndVertex();
        if (start)
            use->SetStartVertexuse(*CreateEmpty<IwVertexuse>(), *start);
        return use;
    };
    std::vector<IwEdgeuse*> sameUses;
    sameUses.reserve(edges.size());
    for (const IwLoopEdge& entry : edges)
    {
        IwEdgeuse* use = makeUse(*same, *entry.edge, entry.orientation);
        use->SetParameterSpaceCurve(entry.uvCurve);
        sameUses.push_back(use);
    }
    // The other side runs the loop backwards.
    for (std::size_t i = edges.size(); i-- > 0;)
        makeUse(*opposite, *edges[i].edge, Opposite(edges[i].orientation))->SetMate(*sameUses[i]);
    return loop;
}

IwCFace* IwBrep::CreateCFace(IwFace& first, IwFace& second)
{
    if (&first == &second || first.GetBrep() != this || second.GetBrep() != this || first.GetCFace() ||
        second.GetCFace() || !first.GetSurface() || first.GetSurface() != second.GetSurface())
        return nullptr;
    IwCFace* cface = CreateEmpty<IwCFace>();
    cface->AddFace(first);
    cface->AddFace(second);
    m_cfaces.push_back(cface);
    return cface;
}

template <class T>
T* IwBrep::CreateEmpty()
{
    return Make<T>();
}

template IwFace* IwBrep::CreateEmpty<IwFace>();
template IwCFace* IwBrep::CreateEmpty<IwCFace>();
template IwFaceuse* IwBrep::CreateEmpty<IwFaceuse>();
template IwLoop* IwBrep::CreateEmpty<IwLoop>();
template IwLoopuse* IwBrep::CreateEmpty<IwLoopuse>();
template IwEdge* IwBrep::CreateEmpty<IwEdge>();
template IwEdgeuse* IwBrep::CreateEmpty<IwEdgeuse>();
template IwVertex* IwBrep::CreateEmpty<IwVertex>();
template IwVertexuse* IwBrep::CreateEmpty<IwVertexuse>();

template <class T>
IwStatus IwBrep::AddOnce(std::vector<T*>& list, T& item)
{
    if (item.GetBrep() != this || item.m_listed)
        return IW_ERR_GENERAL;
    item.m_listed = true;
    list.push_back(&item);
    return IW_SUCCESS;
}

IwStatus IwBrep::AddFace(IwFace& face)
{
    Changed();
    return AddOnce(m_faces, face);
}

IwStatus IwBrep::AddEdge(IwEdge& edge)
{
    Changed();
    return AddOnce(m_edges, edge);
}

IwStatus IwBrep::AddVertex(IwVertex& vertex)
{
    Changed();
    return AddOnce(m_vertices, vertex);
}

IwStatus IwBrep::CheckLinks() const
{
    // A surface can lose its shape without the records changing, so that part is never taken as known.
    for (const IwFace* face : m_faces)
    {
        if (!face->GetSurface() || face->GetSurface()->IsEmpty())
            return IW_ERR_GENERAL;
    }
    // Every edit of the records moves the revision on; links found complete stay so until then.
    const std::uint64_t revision = m_revision;
    if (m_linksChecked.load(std::memory_order_relaxed) == revision)
        return IW_SUCCESS;
    // Elements are never taken out of the lists, so a listed element of this B-rep is in them.
    auto listed = [this](const IwTopology* element) { return element->GetBrep() == this && element->IsListed(); };
    auto listedVertex = [&](const IwVertex* vertex) { return !vertex || listed(vertex); };
    for (const IwEdge* edge : m_edges)
    {
        if (!listedVertex(edge->GetStartVertex()) || !listedVertex(edge->GetEndVertex()))
            return IW_ERR_GENERAL;
    }
    // An edge use starts at its edge's start (running along it) or end, or has
    // no vertex use where the edge has no vertex.
    auto completeUse = [&](const IwEdgeuse* use) {
        const IwEdge* edge = use->GetEdge();
        if (!listed(edge) || !use->GetMate())
            return false;
        const IwVertex* expected =
            use->GetOrientation() == IW_OT_SAME ? edge->GetStartVertex() : edge->GetEndVertex();
        const IwVertexuse* start = use->GetStartVertexuse();
        return start ? start->GetVertex() == expected : !expected;
    };
    for (const IwFace* face : m_faces)
    {
        for (IwOrientationType side : {IW_OT_SAME, IW_OT_OPPOSITE})
        {
            if (!face->GetFaceuse(side) || !face->GetFaceuse(side)->GetShell())
                return IW_ERR_GENERAL;
        }
        for (const IwLoop* loop : face->m_loops)
        {
            for (IwOrientationType side : {IW_OT_SAME, IW_OT_OPPOSITE})
            {
                const IwLoopuse* loopuse = loop->GetLoopuse(side);
                if (!loopuse)
                    return IW_ERR_GENERAL;
                const IwTArray<IwEdgeuse*>& uses = loopuse->m_edgeuses;
                if (!std::all_of(uses.begin(), uses.end(), completeUse))
                    return IW_ERR_GENERAL;
            }
        }
    }
    m_linksChecked.store(revision, std::memory_order_relaxed);
    return IW_SUCCESS;
}

namespace
{
// Each record's and geometry's copy under its original: pairs added as the copy goes and sorted (Seal) before they
// are looked up, which costs far less than a hash node a record.  A lookup sees the pairs added before the last
// Seal; one of an original it does not see throws std::out_of_range.
class CopyMap
{
public:
    explicit CopyMap(std::size_t capacity) { m_entries.reserve(capacity); }

    void Add(const IwObject* original, IwObject* copy) { m_entries.emplace_back(original, copy); }
    void Seal()
    {
        std::sort(m_entries.begin(), m_entries.end());
        m_sealed = m_entries.size();
    }
    // The pairs, sorted by the original once sealed.
    std::vector<std::pair<const IwObject*, IwObject*>> Take() { return std::move(m_entries); }
    IwObject* at(const IwObject* original) const
    {
        const auto end = m_entries.begin() + static_cast<std::ptrdiff_t>(m_sealed);
        const auto found = std::lower_bound(m_entries.begin(), end, original,
                                            [](const Entry& entry, const IwObject* key) { return entry.first < key; });
        if (found == end || found->first != original)
            throw std::out_of_range("record outside the B-rep");
        return found->second;
    }

private:
    using Entry = std::pair<const IwObject*, IwObject*>;
    std::vector<Entry> m_entries;
    std::size_t m_sealed = 0;
};
} // namespace

IwBrep* IwBrep::Copy(IwContext& context) const
{
    if (CheckLinks() != IW_SUCCESS)
        return nullptr;
    // What this B-rep's conversion found of its edges' curves holds for their copies, which have the same.
    const std::vector<const IwEdge*> asGiven = EdgesKnownAsGiven(*this);
    // And what its records were made with of how smoothly its faces meet.
    const std::vector<IwEdgeContinuity> continuities = EdgeContinuitiesKnown(*this);
    // And its shape stands for the copy, converted from the same records on the same geometry.
    std::shared_ptr<const IwOcctShape> lent = OcctShapeToLend(*this);
    auto* copy = new IwBrep(context, m_tolerance, m_arenaBytes);
    const_cast<IwBrep*>(this)->CarryAttributesTo(*copy);
    auto carry = [](const IwAObject* from, IwAObject* to) { const_cast<IwAObject*>(from)->CarryAttributesTo(*to); };
    copy->m_records.reserve(m_records.size());
    copy->m_curves.reserve(m_curves.size());
    copy->m_surfaces.reserve(m_surfaces.size());
    copy->m_faces.reserve(m_faces.size());
    copy->m_edges.reserve(m_edges.size());
    copy->m_vertices.reserve(m_vertices.size());

    CopyMap map(m_regions.size() + m_vertices.size() + m_edges.size() + m_faces.size() + m_curves.size() +
                m_surfaces.size() + 2 * m_faces.size());
    auto mapped = [&map](const auto* source) { return static_cast<std::remove_const_t<std::remove_pointer_t<decltype(source)>>*>(map.at(source)); };

    for (std::size_t i = 0; i < m_regions.size(); ++i)
    {
        IwRegion* region = i == 0 ? copy->GetInfiniteRegion() : copy->CreateRegion(m_regions[i]->IsVoidRegion());
        carry(m_regions[i], region);
        map.Add(m_regions[i], region);
        for (IwShell* shell : m_regions[i]->m_shells)
        {
            IwShell* newShell = copy->CreateShell(*region);
            carry(shell, newShell);
            map.Add(shell, newShell);
        }
    }
    for (IwVertex* vertex : m_vertices)
    {
        IwVertex* newVertex = copy->CreateVertex(vertex->GetPoint(), vertex->GetTolerance());
        carry(vertex, newVertex);
        map.Add(vertex, newVertex);
    }
    for (const auto& curve : m_curves)
        map.Add(curve.get(), curve->Copy(context));
    for (const auto& surface : m_surfaces)
        map.Add(surface.get(), surface->Copy(context));
    map.Seal();
    for (IwEdge* edge : m_edges)
    {
        IwCurve* curve = edge->GetCurve() ? mapped(edge->GetCurve()) : nullptr;
        IwEdge* newEdge = copy->CreateEdge(curve, edge->GetInterval(),
                                           edge->GetStartVertex() ? mapped(edge->GetStartVertex()) : nullptr,
                                           edge->GetEndVertex() ? mapped(edge->GetEndVertex()) : nullptr);
        if (curve && edge->GetCurve()->GetOwner() != edge && curve->GetOwner() == newEdge)
            curve->SetOwner(nullptr);
        newEdge->SetTolerance(edge->GetTolerance());
        carry(edge, newEdge);
        map.Add(edge, newEdge);
    }
    map.Seal();
    std::vector<IwLoopEdge> entries;
    IwTArray<IwEdgeuse*> uses;
    IwTArray<IwLoop*> loops;
    for (IwFace* face : m_faces)
    {
        IwFace* newFace = copy->CreateFace(mapped(face->GetSurface()), *mapped(face->GetFaceuse(IW_OT_SAME)->GetShell()),
                                           *mapped(face->GetFaceuse(IW_OT_OPPOSITE)->GetShell()));
        newFace->SetTolerance(face->GetTolerance());
        carry(face, newFace);
        map.Add(face, newFace);
        loops.RemoveAll();
        face->GetLoops(loops);
        for (IwLoop* loop : loops)
        {
            entries.clear();
            uses.RemoveAll();
            loop->GetLoopuse(IW_OT_SAME)->GetEdgeuses(uses);
            for (IwEdgeuse* use : uses)
            {
                IwCurve* uv = use->GetParameterSpaceCurve();
                entries.push_back({mapped(use->GetEdge()), use->GetOrientation(), uv ? uv->Copy(context) : nullptr});
            }
            carry(loop, copy->CreateLoop(*newFace, entries));
        }
    }
    map.Seal();
    for (IwCFace* cface : m_cfaces)
    {
        IwTArray<IwFace*> members;
        cface->GetFaces(members);
        if (members.GetSize() < 2)
            continue;
        IwCFace* newCFace = copy->CreateCFace(*mapped(members[0]), *mapped(members[1]));
        for (std::size_t i = 2; i < members.GetSize(); ++i)
            newCFace->AddFace(*mapped(members[i]));
        carry(cface, newCFace);
    }
    // Geometry that no element uses still belongs to the copy.
    for (const auto& curve : m_curves)
        copy->Adopt(mapped(curve.get()));
    for (const auto& surface : m_surfaces)
        copy->Adopt(mapped(surface.get()));
    // Built record for record after this B-rep's links, which were complete.
    copy->m_linksChecked.store(copy->m_revision, std::memory_order_relaxed);
    std::vector<const IwEdge*> copiedAsGiven;
    copiedAsGiven.reserve(asGiven.size());
    for (const IwEdge* edge : asGiven)
        copiedAsGiven.push_back(mapped(edge));
    KeepEdgesKnownAsGiven(*copy, std::move(copiedAsGiven));
    std::vector<IwEdgeContinuity> copiedContinuities;
    copiedContinuities.reserve(continuities.size());
    for (IwEdgeContinuity entry : continuities)
    {
        entry.edge = mapped(entry.edge);
        entry.first = mapped(entry.first);
        entry.second = mapped(entry.second);
        copiedContinuities.push_back(entry);
    }
    KeepEdgeContinuities(*copy, std::move(copiedContinuities));
    if (lent)
        KeepOcctLender(*copy, std::make_shared<IwOcctLender>(IwOcctLender{std::move(lent), map.Take()}));
    return copy;
}
