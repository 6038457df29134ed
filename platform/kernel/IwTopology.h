#pragma once

#include "kernel/IwAttribute.h"

#include <memory>

// The B-rep's topology records. Every record belongs to one IwBrep, which makes
// and frees them; a record keeps its address while the B-rep holds it.
//
// A B-rep has one infinite region (the space around everything) and a region
// for each enclosed volume (void regions are cavities). A region has shells; a
// shell has face uses. Each face has two face uses, one for each side: the
// same-side use looks along the surface normal, the opposite-side use against
// it. A face has loops, the outer loop first; each loop has one loop use per
// face use. A loop use is a cycle of edge uses; an edge use runs along its edge
// (orientation same) or against it (opposite). The edge uses of the same-side
// loop use run with the outer boundary counter-clockwise about the normal.

class IwBrep;
class IwCurve;
class IwSurface;
class IwRegion;
class IwShell;
class IwFace;
class IwFaceuse;
class IwLoop;
class IwLoopuse;
class IwEdge;
class IwEdgeuse;
class IwVertex;
class IwVertexuse;

enum IwOrientationType : long
{
    IW_OT_SAME = 1,
    IW_OT_OPPOSITE = 2,
};

inline IwOrientationType Opposite(IwOrientationType orientation)
{
    return orientation == IW_OT_SAME ? IW_OT_OPPOSITE : IW_OT_SAME;
}

class IwTopology : public IwAObject
{
public:
    explicit IwTopology(IwBrep& owner);

    long GetType() const override { return IW_TYPE_TOPOLOGY; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_TOPOLOGY || IwAObject::IsKindOf(type); }

    IwBrep* GetBrep() const { return m_brep; }

    // Marks: an element is marked when its mark equals its context's current mark.
    static unsigned long NewMark2(IwContext& context);
    void SetMark();
    void ClearMark() { m_mark = 0; }
    bool IsMarked() const;

private:
    IwBrep* m_brep;
    unsigned long m_mark = 0;
};

class IwRegion : public IwTopology
{
public:
    IwRegion(IwBrep& owner, bool infinite, bool isVoid) : IwTopology(owner), m_infinite(infinite), m_void(isVoid) {}

    long GetType() const override { return IW_TYPE_REGION; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_REGION || IwTopology::IsKindOf(type); }

    bool IsInfiniteRegion() const { return m_infinite; }
    // A cavity: empty space enclosed by material.
    bool IsVoidRegion() const { return m_void; }
    void GetShells(IwTArray<IwShell*>& shells) const;

private:
    friend class IwBrep;
    bool m_infinite;
    bool m_void;
    IwTArray<IwShell*> m_shells;
};

class IwShell : public IwTopology
{
public:
    IwShell(IwBrep& owner, IwRegion& region) : IwTopology(owner), m_region(&region) {}

    long GetType() const override { return IW_TYPE_SHELL; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_SHELL || IwTopology::IsKindOf(type); }

    IwRegion* GetRegion() const { return m_region; }
    void GetFaceuses(IwTArray<IwFaceuse*>& faceuses) const;

private:
    friend class IwBrep;
    IwRegion* m_region;
    IwTArray<IwFaceuse*> m_faceuses;
};

class IwFace : public IwTopology
{
public:
    IwFace(IwBrep& owner, IwSurface* surface) : IwTopology(owner), m_surface(surface) {}

    long GetType() const override { return IW_TYPE_FACE; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_FACE || IwTopology::IsKindOf(type); }

    IwSurface* GetSurface() const { return m_surface; }
    // The outer loop first.
    void GetLoops(IwTArray<IwLoop*>& loops) const;
    IwFaceuse* GetFaceuse(IwOrientationType side) const { return m_uses[side == IW_OT_SAME ? 0 : 1]; }
    // Each edge once, in loop order.
    void GetEdges(IwTArray<IwEdge*>& edges) const;

private:
    friend class IwBrep;
    IwSurface* m_surface;
    IwFaceuse* m_uses[2] = {nullptr, nullptr};
    IwTArray<IwLoop*> m_loops;
};

class IwFaceuse : public IwTopology
{
public:
    IwFaceuse(IwBrep& owner, IwFace& face, IwOrientationType side) : IwTopology(owner), m_face(&face), m_side(side) {}

    long GetType() const override { return IW_TYPE_FACEUSE; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_FACEUSE || IwTopology::IsKindOf(type); }

    IwFace* GetFace() const { return m_face; }
    IwShell* GetShell() const { return m_shell; }
    IwOrientationType GetOrientation() const { return m_side; }
    IwFaceuse* GetMate() const { return m_face->GetFaceuse(Opposite(m_side)); }
    void GetLoopuses(IwTArray<IwLoopuse*>& loopuses) const;

private:
    friend class IwBrep;
    IwFace* m_face;
    IwOrientationType m_side;
    IwShell* m_shell = nullptr;
    IwTArray<IwLoopuse*> m_loopuses;
};

class IwLoop : public IwTopology
{
public:
    IwLoop(IwBrep& owner, IwFace& face) : IwTopology(owner), m_face(&face) {}

    long GetType() const override { return IW_TYPE_LOOP; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_LOOP || IwTopology::IsKindOf(type); }

    IwFace* GetFace() const { return m_face; }
    IwLoopuse* GetLoopuse(IwOrientationType side) const { return m_uses[side == IW_OT_SAME ? 0 : 1]; }

private:
    friend class IwBrep;
    IwFace* m_face;
    IwLoopuse* m_uses[2] = {nullptr, nullptr};
};

class IwLoopuse : public IwTopology
{
public:
    IwLoopuse(IwBrep& owner, IwLoop& loop, IwFaceuse& faceuse) : IwTopology(owner), m_loop(&loop), m_faceuse(&faceuse)
    {
    }

    long GetType() const override { return IW_TYPE_LOOPUSE; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_LOOPUSE || IwTopology::IsKindOf(type); }

    IwLoop* GetLoop() const { return m_loop; }
    IwFaceuse* GetFaceuse() const { return m_faceuse; }
    IwLoopuse* GetMate() const { return m_loop->GetLoopuse(Opposite(m_faceuse->GetOrientation())); }
    void GetEdgeuses(IwTArray<IwEdgeuse*>& edgeuses) const;
    // The edges of the edge uses, in order (an edge used twice appears twice).
    void GetEdges(IwTArray<IwEdge*>& edges) const;

private:
    friend class IwBrep;
    IwLoop* m_loop;
    IwFaceuse* m_faceuse;
    IwTArray<IwEdgeuse*> m_edgeuses;
};

class IwEdgeuse : public IwTopology
{
public:
    IwEdgeuse(IwBrep& owner, IwEdge& edge, IwLoopuse& loopuse, IwOrientationType orientation);
    ~IwEdgeuse() override;

    long GetType() const override { return IW_TYPE_EDGEUSE; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_EDGEUSE || IwTopology::IsKindOf(type); }

    IwEdge* GetEdge() const { return m_edge; }
    IwLoopuse* GetLoopuse() const { return m_loopuse; }
    // IW_OT_SAME: runs along its edge; IW_OT_OPPOSITE: against it.
    IwOrientationType GetOrientation() const { return m_orientation; }
    // The use of the same edge and loop on the face's other side.
    IwEdgeuse* GetMate() const { return m_mate; }
    IwEdgeuse* GetNextInLoop() const;
    IwEdgeuse* GetPreviousInLoop() const;
    IwVertexuse* GetStartVertexuse() const { return m_startVertexuse; }
    // The edge's curve in the face's parameter plane, running with the edge; null when not known.
    IwCurve* GetParameterSpaceCurve() const;

private:
    friend class IwBrep;
    IwEdge* m_edge;
    IwLoopuse* m_loopuse;
    IwOrientationType m_orientation;
    IwEdgeuse* m_mate = nullptr;
    IwVertexuse* m_startVertexuse = nullptr;
    std::unique_ptr<IwCurve> m_uvCurve; // held by the same-side use
};

class IwEdge : public IwTopology
{
public:
    IwEdge(IwBrep& owner, IwCurve* curve, const IwExtent1d& interval, IwVertex* start, IwVertex* end)
        : IwTopology(owner), m_curve(curve), m_interval(interval), m_start(start), m_end(end)
    {
    }
    ~IwEdge() override;

    long GetType() const override { return IW_TYPE_EDGE; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_EDGE || IwTopology::IsKindOf(type); }

    IwCurve* GetCurve() const { return m_curve; }
    IwExtent1d GetInterval() const { return m_interval; }
    IwVertex* GetStartVertex() const { return m_start; }
    IwVertex* GetEndVertex() const { return m_end; }
    IwVertex* GetOtherVertex(const IwVertex* vertex) const { return vertex == m_start ? m_end : m_start; }
    // Every use of the edge, on both sides of every face.
    void GetEdgeuses(IwTArray<IwEdgeuse*>& edgeuses) const;
    // The faces that use the edge, each once.
    void GetFaces(IwTArray<IwFace*>& faces) const;
    // Used by one face only, along one side of it (a naked edge).
    bool IsLamina() const;
    // Used by exactly two face sides, as in the boundary of a closed solid.
    bool IsManifold() const;

private:
    friend class IwBrep;
    IwCurve* m_curve;
    IwExtent1d m_interval;
    IwVertex* m_start;
    IwVertex* m_end;
    IwTArray<IwEdgeuse*> m_uses;
};

class IwVertex : public IwTopology
{
public:
    IwVertex(IwBrep& owner, const IwPoint3d& point, double tolerance)
        : IwTopology(owner), m_point(point), m_tolerance(tolerance)
    {
    }

    long GetType() const override { return IW_TYPE_VERTEX; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_VERTEX || IwTopology::IsKindOf(type); }

    const IwPoint3d& GetPoint() const { return m_point; }
    double GetTolerance() const { return m_tolerance; }
    void GetEdges(IwTArray<IwEdge*>& edges) const;

private:
    friend class IwBrep;
    IwPoint3d m_point;
    double m_tolerance;
    IwTArray<IwEdge*> m_edges;
};

class IwVertexuse : public IwTopology
{
public:
    IwVertexuse(IwBrep& owner, IwVertex* vertex, IwEdgeuse* edgeuse)
        : IwTopology(owner), m_vertex(vertex), m_edgeuse(edgeuse)
    {
    }

    long GetType() const override { return IW_TYPE_VERTEXUSE; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_VERTEXUSE || IwTopology::IsKindOf(type); }

    IwVertex* GetVertex() const { return m_vertex; }
    IwEdgeuse* GetEdgeuse() const { return m_edgeuse; }

private:
    IwVertex* m_vertex;
    IwEdgeuse* m_edgeuse;
};
