#pragma once

#include "platform/kernel/IwAttribute.h"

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
class IwCFace;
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
    // Whether the element is in its B-rep's list of faces, edges or vertices.
    bool IsListed() const { return m_listed; }

    // Marks: an element is marked when its mark equals its context's current mark.
    static unsigned long NewMark2(IwContext& context);
    void SetMark();
    void ClearMark() { m_mark = 0; }
    bool IsMarked() const;

protected:
    // Tells the B-rep that its shape changed (what it caches of it is stale).
    void Changed();

private:
    friend class IwBrep; // moves records between B-reps (ReplaceContents)
    IwBrep* m_brep;
    unsigned long m_mark = 0;
    bool m_listed = false;
};

class IwRegion : public IwTopology
{
public:
    IwRegion(IwBrep& owner, bool infinite, bool isVoid)
        : IwTopology(owner), m_infinite(infinite), m_void(isVoid)
    {
    }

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
    // Moves the face use into this shell, out of the shell that held it.
    IwStatus AddFaceuse(IwFaceuse& faceuse);
    // A face use of this shell becomes its first: an open sheet's orientation
    // follows the first face use of its shell.
    IwStatus SetFirstFaceuse(IwFaceuse& faceuse);

private:
    IwRegion* m_region;
    IwTArray<IwFaceuse*> m_faceuses;
};

class IwFace : public IwTopology
{
public:
    explicit IwFace(IwBrep& owner) : IwTopology(owner) {}

    long GetType() const override { return IW_TYPE_FACE; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_FACE || IwTopology::IsKindOf(type); }

    IwSurface* GetSurface() const { return m_surface; }
    // How far the face's boundary may lie off its surface; 0 until set.
    double GetTolerance() const { return m_tolerance; }
    void SetTolerance(double tolerance, long = 0)
    {
        m_tolerance = tolerance;
        Changed();
    }
    // The B-rep takes the surface over; several faces may share one surface.
    // Refused while the face is part of a composite face (its members share one surface).
    IwStatus SetSurface(IwSurface* surface);
    // The outer loop first.
    void GetLoops(IwTArray<IwLoop*>& loops) const;
    IwStatus AddLoop(IwLoop& loop);
    IwFaceuse* GetFaceuse(IwOrientationType side) const { return m_uses[side == IW_OT_SAME ? 0 : 1]; }
    // The face use becomes this face's use on the given side.
    IwStatus SetFaceuse(IwFaceuse& faceuse, IwOrientationType side);
    // Each edge once, in loop order.
    void GetEdges(IwTArray<IwEdge*>& edges) const;
    // The composite face this face is a member of, or null.
    IwCFace* GetCFace() const { return m_cface; }
    // The tight box of the face as trimmed.
    IwStatus CalcBoundingBox(IwExtent3d& box) const;

private:
    friend class IwBrep; // checks the links (CheckLinks)
    friend class IwCFace;
    IwSurface* m_surface = nullptr;
    double m_tolerance = 0.0;
    IwFaceuse* m_uses[2] = {nullptr, nullptr};
    IwTArray<IwLoop*> m_loops;
    IwCFace* m_cface = nullptr;
};

// Several faces of one B-rep on one surface that act as one face.
class IwCFace : public IwTopology
{
public:
    explicit IwCFace(IwBrep& owner) : IwTopology(owner) {}

    long GetType() const override { return IW_TYPE_CFACE; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_CFACE || IwTopology::IsKindOf(type); }

    // The members' surface; null without members.
    IwSurface* GetSurface() const;
    void GetFaces(IwTArray<IwFace*>& faces) const;
    // A face of the same B-rep, on the members' surface and in no composite face yet.
    IwStatus AddFace(IwFace& face);
    IwStatus RemoveFace(IwFace& face);

private:
    IwTArray<IwFace*> m_faces;
};

class IwFaceuse : public IwTopology
{
public:
    explicit IwFaceuse(IwBrep& owner) : IwTopology(owner) {}

    long GetType() const override { return IW_TYPE_FACEUSE; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_FACEUSE || IwTopology::IsKindOf(type); }

    IwFace* GetFace() const { return m_face; }
    IwShell* GetShell() const { return m_shell; }
    IwOrientationType GetOrientation() const { return m_side; }
    IwFaceuse* GetMate() const { return m_face ? m_face->GetFaceuse(Opposite(m_side)) : nullptr; }
    void GetLoopuses(IwTArray<IwLoopuse*>& loopuses) const;

private:
    friend class IwFace;
    friend class IwShell;
    friend class IwLoop;
    IwFace* m_face = nullptr;
    IwOrientationType m_side = IW_OT_SAME;
    IwShell* m_shell = nullptr;
    IwTArray<IwLoopuse*> m_loopuses;
};

class IwLoop : public IwTopology
{
public:
    explicit IwLoop(IwBrep& owner) : IwTopology(owner) {}

    long GetType() const override { return IW_TYPE_LOOP; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_LOOP || IwTopology::IsKindOf(type); }

    IwFace* GetFace() const { return m_face; }
    IwLoopuse* GetLoopuse(IwOrientationType side) const { return m_uses[side == IW_OT_SAME ? 0 : 1]; }
    // The loop use becomes this loop's use on the face use's side, last among
    // the face use's loop uses. The loop must belong to the face use's face.
    IwStatus SetLoopuse(IwLoopuse& loopuse, IwFaceuse& faceuse);

private:
    friend class IwFace;
    IwFace* m_face = nullptr;
    IwLoopuse* m_uses[2] = {nullptr, nullptr};
};

class IwLoopuse : public IwTopology
{
public:
    explicit IwLoopuse(IwBrep& owner) : IwTopology(owner) {}

    long GetType() const override { return IW_TYPE_LOOPUSE; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_LOOPUSE || IwTopology::IsKindOf(type); }

    IwLoop* GetLoop() const { return m_loop; }
    IwFaceuse* GetFaceuse() const { return m_faceuse; }
    IwLoopuse* GetMate() const
    {
        return m_loop && m_faceuse ? m_loop->GetLoopuse(Opposite(m_faceuse->GetOrientation())) : nullptr;
    }
    void GetEdgeuses(IwTArray<IwEdgeuse*>& edgeuses) const;
    // The edges of the edge uses, in order (an edge used twice appears twice).
    void GetEdges(IwTArray<IwEdge*>& edges) const;
    // Appends the edge use, running along the edge (IW_OT_SAME) or against it.
    IwStatus AddEdgeuse(IwEdgeuse& edgeuse, IwEdge& edge, IwOrientationType orientation);

private:
    friend class IwBrep; // checks the links (CheckLinks)
    friend class IwFace;
    friend class IwLoop;
    friend class IwEdgeuse;
    // The edge use after (or before) the given one, around the loop.
    IwEdgeuse* Neighbour(const IwEdgeuse& edgeuse, bool next) const;
    IwLoop* m_loop = nullptr;
    IwFaceuse* m_faceuse = nullptr;
    IwTArray<IwEdgeuse*> m_edgeuses; // each knows its place (IwEdgeuse::m_index)
};

class IwEdgeuse : public IwTopology
{
public:
    explicit IwEdgeuse(IwBrep& owner);
    ~IwEdgeuse() override;

    long GetType() const override { return IW_TYPE_EDGEUSE; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_EDGEUSE || IwTopology::IsKindOf(type); }

    IwEdge* GetEdge() const { return m_edge; }
    IwLoopuse* GetLoopuse() const { return m_loopuse; }
    // IW_OT_SAME: runs along its edge; IW_OT_OPPOSITE: against it.
    IwOrientationType GetOrientation() const { return m_orientation; }
    // The use of the same edge and loop on the face's other side.
    IwEdgeuse* GetMate() const { return m_mate; }
    // Pairs the two uses; both must be free of a mate.
    IwStatus SetMate(IwEdgeuse& mate);
    IwEdgeuse* GetNextInLoop() const;
    IwEdgeuse* GetPreviousInLoop() const;
    IwVertexuse* GetStartVertexuse() const { return m_startVertexuse; }
    // The vertex use becomes this use's start, at the given vertex.
    IwStatus SetStartVertexuse(IwVertexuse& vertexuse, IwVertex& vertex);
    // The edge's curve in the face's parameter plane, running with the edge; null when not known.
    IwCurve* GetParameterSpaceCurve() const;
    // Takes the curve over (null drops the one held).
    void SetParameterSpaceCurve(IwCurve* curve);

private:
    friend class IwLoopuse;
    IwEdge* m_edge = nullptr;
    IwLoopuse* m_loopuse = nullptr;
    std::size_t m_index = 0; // in the loop use
    IwOrientationType m_orientation = IW_OT_SAME;
    IwEdgeuse* m_mate = nullptr;
    IwVertexuse* m_startVertexuse = nullptr;
    std::unique_ptr<IwCurve> m_uvCurve; // held by the same-side use
};

class IwEdge : public IwTopology
{
public:
    explicit IwEdge(IwBrep& owner) : IwTopology(owner) {}
    ~IwEdge() override;

    long GetType() const override { return IW_TYPE_EDGE; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_EDGE || IwTopology::IsKindOf(type); }

    IwCurve* GetCurve() const { return m_curve; }
    // The B-rep takes the curve over; a curve without owner becomes this edge's.
    void SetCurve(IwCurve* curve);
    IwExtent1d GetInterval() const { return m_interval; }
    void SetInterval(const IwExtent1d& interval)
    {
        m_interval = interval;
        Changed();
    }
    // How far the edge's curve, its curves in the faces' parameter planes and
    // its vertices may lie apart; 0 until set (the B-rep's own tolerance then applies).
    double GetTolerance() const { return m_tolerance; }
    void SetTolerance(double tolerance, long = 0)
    {
        m_tolerance = tolerance;
        Changed();
    }
    IwVertex* GetStartVertex() const { return m_start; }
    IwVertex* GetEndVertex() const { return m_end; }
    IwVertex* GetOtherVertex(const IwVertex* vertex) const { return vertex == m_start ? m_end : m_start; }
    // Vertices of the same B-rep, or null.
    IwStatus SetVertices(IwVertex* start, IwVertex* end);
    // Every use of the edge, on both sides of every face.
    void GetEdgeuses(IwTArray<IwEdgeuse*>& edgeuses) const;
    // The faces that use the edge, each once.
    void GetFaces(IwTArray<IwFace*>& faces) const;
    // Collapsed to a point (a sphere's pole, a cone's apex): no curve in space,
    // only its curve in the face's parameter plane.
    bool IsDegenerate() const { return m_curve == nullptr; }
    // Used by one face only, along one side of it (a naked edge); never degenerate.
    bool IsLamina() const;
    // Used by exactly two face sides, as in the boundary of a closed solid.
    bool IsManifold() const;

private:
    friend class IwLoopuse;
    IwCurve* m_curve = nullptr;
    IwExtent1d m_interval;
    double m_tolerance = 0.0;
    IwVertex* m_start = nullptr;
    IwVertex* m_end = nullptr;
    IwTArray<IwEdgeuse*> m_uses;
};

class IwVertex : public IwTopology
{
public:
    explicit IwVertex(IwBrep& owner) : IwTopology(owner) {}

    long GetType() const override { return IW_TYPE_VERTEX; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_VERTEX || IwTopology::IsKindOf(type); }

    const IwPoint3d& GetPoint() const { return m_point; }
    void SetPoint(const IwPoint3d& point)
    {
        m_point = point;
        Changed();
    }
    double GetTolerance() const { return m_tolerance; }
    void SetTolerance(double tolerance, long = 0)
    {
        m_tolerance = tolerance;
        Changed();
    }
    void GetEdges(IwTArray<IwEdge*>& edges) const;

private:
    friend class IwEdge;
    IwPoint3d m_point;
    double m_tolerance = 0.0;
    IwTArray<IwEdge*> m_edges;
};

class IwVertexuse : public IwTopology
{
public:
    explicit IwVertexuse(IwBrep& owner) : IwTopology(owner) {}

    long GetType() const override { return IW_TYPE_VERTEXUSE; }
    bool IsKindOf(long type) const override
    {
        return type == IW_TYPE_VERTEXUSE || IwTopology::IsKindOf(type);
    }

    IwVertex* GetVertex() const { return m_vertex; }
    IwEdgeuse* GetEdgeuse() const { return m_edgeuse; }

private:
    friend class IwEdgeuse;
    IwVertex* m_vertex = nullptr;
    IwEdgeuse* m_edgeuse = nullptr;
};
