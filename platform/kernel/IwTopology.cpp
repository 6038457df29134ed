/*
 * Links the records of a B-rep to each other and answers questions by walking those links. Linking
 * methods check their conditions before they write anything, so a refused call leaves the records
 * as they were, and most then report the change to the B-rep. Faces need their loops and face uses
 * before loop uses can be attached, and edge uses follow into the loop uses. The methods that fill
 * a caller's list append to it without emptying it first.
 */
#include "platform/kernel/IwTopology.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwCurve.h"

namespace
{
bool SameBrep(const IwTopology& a, const IwTopology& b)
{
    return a.GetBrep() == b.GetBrep();
}

// Takes out the first match and keeps the order of the rest; an item that isn't listed is ignored.
template <class T> void RemoveFrom(IwTArray<T*>& items, T* item)
{
    std::size_t index = 0;
    if (items.FindElement(item, index))
        items.RemoveAt(index);
}
} // namespace

IwTopology::IwTopology(IwBrep& owner) : IwAObject(*owner.GetContext()), m_brep(&owner) {}

void IwTopology::Changed()
{
    m_brep->Changed();
}

unsigned long IwTopology::NewMark2(IwContext& context)
{
    return context.NewMark();
}

void IwTopology::SetMark()
{
    m_mark = GetContext()->GetCurrentMark();
}

bool IwTopology::IsMarked() const
{
    // Zero is kept for unmarked records, so they stay unmarked even if the context's current mark
    // is 0. A record marked under 7 stops being marked once the current mark becomes 8, with no
    // need to visit it.
    return m_mark != 0 && m_mark == GetContext()->GetCurrentMark();
}

void IwRegion::GetShells(IwTArray<IwShell*>& shells) const
{
    for (IwShell* shell : m_shells)
        shells.Add(shell);
}

void IwShell::GetFaceuses(IwTArray<IwFaceuse*>& faceuses) const
{
    for (IwFaceuse* faceuse : m_faceuses)
        faceuses.Add(faceuse);
}

IwStatus IwShell::SetFirstFaceuse(IwFaceuse& faceuse)
{
    if (faceuse.m_shell != this)
        return IW_ERR_GENERAL;
    // The face use is taken out before the list is rebuilt, or it would appear twice. Making c
    // first in a, b, c gives c, a, b.
    RemoveFrom(m_faceuses, &faceuse);
    IwTArray<IwFaceuse*> reordered{&faceuse};
    for (IwFaceuse* other : m_faceuses)
        reordered.Add(other);
    m_faceuses = reordered;
    Changed();
    return IW_SUCCESS;
}

IwStatus IwShell::AddFaceuse(IwFaceuse& faceuse)
{
    if (!SameBrep(*this, faceuse))
        return IW_ERR_GENERAL;
    // A face use already here keeps its place in the order, and no change is reported.
    if (faceuse.m_shell == this)
        return IW_SUCCESS;
    if (faceuse.m_shell)
        RemoveFrom(faceuse.m_shell->m_faceuses, &faceuse);
    faceuse.m_shell = this;
    m_faceuses.Add(&faceuse);
    Changed();
    return IW_SUCCESS;
}

IwStatus IwFace::SetSurface(IwSurface* surface)
{
    if (m_cface)
        return IW_ERR_GENERAL;
    // A null surface is allowed and simply clears the face's link.
    if (surface)
        GetBrep()->Adopt(surface);
    m_surface = surface;
    Changed();
    return IW_SUCCESS;
}

IwStatus IwFace::AddLoop(IwLoop& loop)
{
    if (!SameBrep(*this, loop) || loop.m_face)
        return IW_ERR_GENERAL;
    loop.m_face = this;
    // Loops stay in the order they are added, so the outer loop has to be added first.
    m_loops.Add(&loop);
    Changed();
    return IW_SUCCESS;
}

IwStatus IwFace::SetFaceuse(IwFaceuse& faceuse, IwOrientationType side)
{
    // A reference to the array element, so the assignment below fills the face's own entry for
    // that side.
    IwFaceuse*& slot = m_uses[side == IW_OT_SAME ? 0 : 1];
    if (!SameBrep(*this, faceuse) || faceuse.m_face || slot)
        return IW_ERR_GENERAL;
    faceuse.m_face = this;
    faceuse.m_side = side;
    slot = &faceuse;
    Changed();
    return IW_SUCCESS;
}

void IwFace::GetLoops(IwTArray<IwLoop*>& loops) const
{
    for (IwLoop* loop : m_loops)
        loops.Add(loop);
}

void IwFace::GetEdges(IwTArray<IwEdge*>& edges) const
{
    for (IwLoop* loop : m_loops)
    {
        // One side is enough, since the other side's loop use runs over the same edges. A seam
        // that occurs twice in the loop is still listed once.
        const IwLoopuse* loopuse = loop->GetLoopuse(IW_OT_SAME);
        if (!loopuse)
            continue;
        for (const IwEdgeuse* use : loopuse->m_edgeuses)
        {
            if (!edges.Contains(use->GetEdge()))
                edges.Add(use->GetEdge());
        }
    }
}

IwSurface* IwCFace::GetSurface() const
{
    // The first member can speak for all: AddFace refuses a face on another surface, and
    // IwFace::SetSurface refuses to change a member's.
    return m_faces.GetSize() ? m_faces[0]->GetSurface() : nullptr;
}

void IwCFace::GetFaces(IwTArray<IwFace*>& faces) const
{
    for (IwFace* face : m_faces)
        faces.Add(face);
}

IwStatus IwCFace::AddFace(IwFace& face)
{
    // The first member fixes the surface. Refusing faces without one means that a null GetSurface
    // can only stand for an empty composite.
    if (!SameBrep(*this, face) || face.m_cface || !face.GetSurface() ||
        (m_faces.GetSize() && face.GetSurface() != GetSurface()))
        return IW_ERR_GENERAL;
    face.m_cface = this;
    m_faces.Add(&face);
    return IW_SUCCESS;
}

IwStatus IwCFace::RemoveFace(IwFace& face)
{
    if (face.m_cface != this)
        return IW_ERR_GENERAL;
    face.m_cface = nullptr;
    RemoveFrom(m_faces, &face);
    return IW_SUCCESS;
}

void IwFaceuse::GetLoopuses(IwTArray<IwLoopuse*>& loopuses) const
{
    for (IwLoopuse* loopuse : m_loopuses)
        loopuses.Add(loopuse);
}

IwStatus IwLoop::SetLoopuse(IwLoopuse& loopuse, IwFaceuse& faceuse)
{
    // The side comes from the face use, so its orientation must already have been set by
    // IwFace::SetFaceuse.
    IwLoopuse*& slot = m_uses[faceuse.GetOrientation() == IW_OT_SAME ? 0 : 1];
    if (!SameBrep(*this, loopuse) || !m_face || faceuse.GetFace() != m_face || loopuse.m_loop || slot)
        return IW_ERR_GENERAL;
    loopuse.m_loop = this;
    loopuse.m_faceuse = &faceuse;
    slot = &loopuse;
    faceuse.m_loopuses.Add(&loopuse);
    Changed();
    return IW_SUCCESS;
}

void IwLoopuse::GetEdgeuses(IwTArray<IwEdgeuse*>& edgeuses) const
{
    for (IwEdgeuse* edgeuse : m_edgeuses)
        edgeuses.Add(edgeuse);
}

void IwLoopuse::GetEdges(IwTArray<IwEdge*>& edges) const
{
    for (IwEdgeuse* edgeuse : m_edgeuses)
        edges.Add(edgeuse->GetEdge());
}

IwEdgeuse* IwLoopuse::Neighbour(const IwEdgeuse& edgeuse, bool next) const
{
    const std::size_t index = edgeuse.m_index;
    const std::size_t count = m_edgeuses.GetSize();
    // Wraps around the cycle: with 4 uses, the one after index 3 is 4 % 4 = 0 and the one before
    // index 0 is (0 + 4 - 1) % 4 = 3. Adding count first keeps the unsigned value from going below
    // zero. A loop of one use is its own neighbour.
    return m_edgeuses[next ? (index + 1) % count : (index + count - 1) % count];
}

IwStatus IwLoopuse::AddEdgeuse(IwEdgeuse& edgeuse, IwEdge& edge, IwOrientationType orientation)
{
    if (!SameBrep(*this, edgeuse) || !SameBrep(*this, edge) || edgeuse.m_loopuse)
        return IW_ERR_GENERAL;
    edgeuse.m_loopuse = this;
    edgeuse.m_edge = &edge;
    edgeuse.m_orientation = orientation;
    // Must be read before the use is added, while the size is still the new use's position.
    // Neighbour relies on it, so code that removes or reorders edge uses has to renumber them.
    edgeuse.m_index = m_edgeuses.GetSize();
    // Room for the common case from the start: an edge of a closed solid has four
    // uses (both sides of two faces), and most loops have a few edges.
    if (m_edgeuses.IsEmpty())
        m_edgeuses.Reserve(4);
    if (edge.m_uses.IsEmpty())
        edge.m_uses.Reserve(4);
    m_edgeuses.Add(&edgeuse);
    edge.m_uses.Add(&edgeuse);
    Changed();
    return IW_SUCCESS;
}

IwEdgeuse::IwEdgeuse(IwBrep& owner) : IwTopology(owner) {}

// Defined here, where IwCurve is a complete type, because the unique_ptr member has to be able to
// delete it.
IwEdgeuse::~IwEdgeuse() = default;

IwEdgeuse* IwEdgeuse::GetNextInLoop() const
{
    return m_loopuse ? m_loopuse->Neighbour(*this, true) : nullptr;
}

IwEdgeuse* IwEdgeuse::GetPreviousInLoop() const
{
    return m_loopuse ? m_loopuse->Neighbour(*this, false) : nullptr;
}

IwStatus IwEdgeuse::SetMate(IwEdgeuse& mate)
{
    if (!SameBrep(*this, mate) || &mate == this || m_mate || mate.m_mate)
        return IW_ERR_GENERAL;
    // Both ends are set together, so the mate of a use's mate is the use itself.
    m_mate = &mate;
    mate.m_mate = this;
    Changed();
    return IW_SUCCESS;
}

IwStatus IwEdgeuse::SetStartVertexuse(IwVertexuse& vertexuse, IwVertex& vertex)
{
    if (!SameBrep(*this, vertexuse) || !SameBrep(*this, vertex) || vertexuse.m_edgeuse || m_startVertexuse)
        return IW_ERR_GENERAL;
    vertexuse.m_edgeuse = this;
    vertexuse.m_vertex = &vertex;
    m_startVertexuse = &vertexuse;
    Changed();
    return IW_SUCCESS;
}

void IwEdgeuse::SetParameterSpaceCurve(IwCurve* curve)
{
    m_uvCurve.reset(curve);
    Changed();
}

IwCurve* IwEdgeuse::GetParameterSpaceCurve() const
{
    // The use's own curve wins; otherwise the mate's is returned, so one stored curve serves both
    // sides of the face.
    if (m_uvCurve || !m_mate)
        return m_uvCurve.get();
    return m_mate->m_uvCurve.get();
}

IwEdge::~IwEdge()
{
    // Attributes are told of the end while the object is still an edge.
    ReleaseAttributes();
}

void IwEdge::SetCurve(IwCurve* curve)
{
    if (curve)
    {
        GetBrep()->Adopt(curve);
        // A curve that already has an owner keeps it, even when another edge takes it up.
        if (!curve->GetOwner())
            curve->SetOwner(this);
    }
    m_curve = curve;
    Changed();
}

IwStatus IwEdge::SetVertices(IwVertex* start, IwVertex* end)
{
    if ((start && !SameBrep(*this, *start)) || (end && !SameBrep(*this, *end)))
        return IW_ERR_GENERAL;
    // The old vertices must forget the edge before the new ones are stored. On a closed edge both
    // are the same vertex, and the second removal finds nothing.
    for (IwVertex* old : {m_start, m_end})
    {
        if (old)
            RemoveFrom(old->m_edges, this);
    }
    m_start = start;
    m_end = end;
    for (IwVertex* vertex : {start, end})
    {
        // Keeps a closed edge, whose start and end coincide, from being listed twice at its
        // vertex.
        if (!vertex || vertex->m_edges.Contains(this))
            continue;
        // Room from the start for the edges that meet at a corner of a solid.
        if (vertex->m_edges.IsEmpty())
            vertex->m_edges.Reserve(4);
        vertex->m_edges.Add(this);
    }
    Changed();
    return IW_SUCCESS;
}

void IwEdge::GetEdgeuses(IwTArray<IwEdgeuse*>& edgeuses) const
{
    for (IwEdgeuse* edgeuse : m_uses)
        edgeuses.Add(edgeuse);
}

void IwEdge::GetFaces(IwTArray<IwFace*>& faces) const
{
    for (IwEdgeuse* edgeuse : m_uses)
    {
        IwLoop* loop = edgeuse->GetLoopuse()->GetLoop();
        IwFace* face = loop ? loop->GetFace() : nullptr;
        // Both sides of a face lead to the same face, hence the check for duplicates.
        if (face && !faces.Contains(face))
            faces.Add(face);
    }
}

bool IwEdge::IsLamina() const
{
    // One pass of a face's boundary along the edge gives two uses, one for each side of the face.
    // A sphere's pole has two as well, so degenerate edges are excluded.
    return m_uses.GetSize() == 2 && !IsDegenerate();
}

bool IwEdge::IsManifold() const
{
    // Two passes times two sides make 4. They may come from two faces or from one face that meets
    // itself along a seam.
    return m_uses.GetSize() == 4;
}

void IwVertex::GetEdges(IwTArray<IwEdge*>& edges) const
{
    for (IwEdge* edge : m_edges)
        edges.Add(edge);
}
