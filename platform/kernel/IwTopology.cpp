#include "kernel/IwTopology.h"

#include "kernel/IwBrep.h"
#include "kernel/IwContext.h"
#include "kernel/IwCurve.h"

IwTopology::IwTopology(IwBrep& owner) : IwAObject(*owner.GetContext()), m_brep(&owner)
{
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

void IwFace::GetLoops(IwTArray<IwLoop*>& loops) const
{
    for (IwLoop* loop : m_loops)
        loops.Add(loop);
}

void IwFace::GetEdges(IwTArray<IwEdge*>& edges) const
{
    for (IwLoop* loop : m_loops)
    {
        IwTArray<IwEdge*> loopEdges;
        loop->GetLoopuse(IW_OT_SAME)->GetEdges(loopEdges);
        for (IwEdge* edge : loopEdges)
        {
            if (!edges.Contains(edge))
                edges.Add(edge);
        }
    }
}

void IwFaceuse::GetLoopuses(IwTArray<IwLoopuse*>& loopuses) const
{
    for (IwLoopuse* loopuse : m_loopuses)
        loopuses.Add(loopuse);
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

IwEdgeuse::IwEdgeuse(IwBrep& owner, IwEdge& edge, IwLoopuse& loopuse, IwOrientationType orientation)
    : IwTopology(owner), m_edge(&edge), m_loopuse(&loopuse), m_orientation(orientation)
{
}

IwEdgeuse::~IwEdgeuse() = default;

IwEdgeuse* IwEdgeuse::GetNextInLoop() const
{
    IwTArray<IwEdgeuse*> uses;
    m_loopuse->GetEdgeuses(uses);
    std::size_t index = 0;
    uses.FindElement(const_cast<IwEdgeuse*>(this), index);
    return uses[(index + 1) % uses.GetSize()];
}

IwEdgeuse* IwEdgeuse::GetPreviousInLoop() const
{
    IwTArray<IwEdgeuse*> uses;
    m_loopuse->GetEdgeuses(uses);
    std::size_t index = 0;
    uses.FindElement(const_cast<IwEdgeuse*>(this), index);
    return uses[(index + uses.GetSize() - 1) % uses.GetSize()];
}

IwCurve* IwEdgeuse::GetParameterSpaceCurve() const
{
    if (m_uvCurve || !m_mate)
        return m_uvCurve.get();
    return m_mate->m_uvCurve.get();
}

IwEdge::~IwEdge()
{
    // Attributes are told of the end while the object is still an edge.
    ReleaseAttributes();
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
        IwFace* face = edgeuse->GetLoopuse()->GetLoop()->GetFace();
        if (!faces.Contains(face))
            faces.Add(face);
    }
}

bool IwEdge::IsLamina() const
{
    return m_uses.GetSize() == 2;
}

bool IwEdge::IsManifold() const
{
    return m_uses.GetSize() == 4;
}

void IwVertex::GetEdges(IwTArray<IwEdge*>& edges) const
{
    for (IwEdge* edge : m_edges)
        edges.Add(edge);
}
