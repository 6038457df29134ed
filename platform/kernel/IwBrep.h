#pragma once

#include "platform/kernel/IwTopology.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <vector>

// One edge of a loop being built: the edge, the way the loop runs along it,
// and optionally its curve in the face's parameter plane (adopted; it runs
// with the edge).
struct IwLoopEdge
{
    IwEdge* edge = nullptr;
    IwOrientationType orientation = IW_OT_SAME;
    IwCurve* uvCurve = nullptr;
};

struct IwEdgeContinuities;
struct IwEdgeContinuity;
struct IwEdgesAsGiven;
struct IwOcctLender;
struct IwOcctShape;

// A boundary representation: owns its topology records and the surfaces and
// curves they use. A new B-rep holds only its infinite region.
class IwBrep : public IwAObject
{
public:
    IwBrep(IwContext& context, double tolerance);
    ~IwBrep() override;

    long GetType() const override { return IW_TYPE_BREP; }
    bool IsKindOf(long type) const override { return type == IW_TYPE_BREP || IwAObject::IsKindOf(type); }

    // The kernel's copy: the same structure with new records, geometry copied,
    // every attribute carried to its element's copy. Null while the topology is
    // incomplete (CheckLinks).
    IwBrep* Copy(IwContext& context) const;

    double GetTolerance() const { return m_tolerance; }
    void SetTolerance(double tolerance, long)
    {
        m_tolerance = tolerance;
        Changed();
    }

    IwRegion* GetInfiniteRegion() const { return m_regions[0]; }
    // Composite faces with at least two members.
    void GetCFaces(IwTArray<IwCFace*>& cfaces) const;
    // The infinite region first.
    void GetRegions(IwTArray<IwRegion*>& regions) const;
    void GetFaces(IwTArray<IwFace*>& faces) const;
    void GetEdges(IwTArray<IwEdge*>& edges) const;
    void GetVertices(IwTArray<IwVertex*>& vertices) const;
    // The surfaces of the faces and the curves of the edges, each once, in face and edge order.
    void GetSurfaces(IwTArray<IwSurface*>& surfaces) const;
    void GetCurves(IwTArray<IwCurve*>& curves) const;

    // The tight box of the faces (of the edges and vertices when there are no faces).
    IwStatus CalcBoundingBox(IwExtent3d& box) const;
    // A box that holds the faces within their tolerances, from the control points of the
    // faces' stretches of surface over their trims' parameter rectangles: quick (the B-rep is
    // converted only where its records cannot tell it), but up to a few percent larger than the
    // tight one.
    IwStatus CalcLooseBoundingBox(IwExtent3d& box) const;
    // A box sure to hold the tight one, from the B-rep's own records without converting it: where every
    // face lies on a plane, cylinder or cone (whose tight box is that of its edges), the box of the edges'
    // curves and the vertices, widened by the widest edge tolerance and the search's margin. An error
    // where a face lies on another kind of surface or has no loop.
    IwStatus CalcEdgeBoundingBox(IwExtent3d& box) const;

    // One volume of material bounded by manifold edges only.
    bool IsManifoldSolid() const;

    // Splits the listed faces along the lines where their surfaces are less
    // continuous than asked (1 position, 2 tangent, 3 curvature), in place:
    // every record is replaced (see ReplaceContents), split faces' pieces carry
    // their attributes. 1000 when faces were split, IW_EMPTY_RESULT when none
    // needed it, 1001 on failure (the B-rep unchanged).
    IwStatus SubdivideFacesAtDiscontinuities(const IwTArray<IwFace*>& faces, long continuity);

    // Building. Geometry handed to the B-rep is adopted by it.
    // A region of material, or a void (cavity) region.
    IwRegion* CreateRegion(bool isVoid = false);
    IwShell* CreateShell(IwRegion& region);
    IwVertex* CreateVertex(const IwPoint3d& point, double tolerance);
    IwEdge* CreateEdge(IwCurve* curve, const IwExtent1d& interval, IwVertex* start, IwVertex* end);
    // A face on a surface; several faces may share one surface. The same-side
    // face use goes into sameSide, the other into oppositeSide.
    IwFace* CreateFace(IwSurface* surface, IwShell& sameSide, IwShell& oppositeSide);
    // A face on the surface bounded by the sides of the domain (which lies in the
    // surface's natural domain), both uses in a new shell of the infinite region.
    // The surface is consumed: the face holds geometry of its own.
    IwStatus CreateFaceFromSurface(IwSurface* surface, const IwExtent2d& domain, IwFace*& face);
    // A planar face bounded by closed loops of 3D curves, both uses in a new shell of the infinite region.
    // The curves run loop after loop, each loop's pieces end to end and closing on its first piece's start
    // (within the tolerance); the loop around the others bounds the face, the others are its holes. The
    // plane is fitted through the curves, or is the one through `planePoint` with `normal` when a point is
    // given; a non-zero `normal` also chooses the side the face's normal points to. The curves stay the
    // caller's. 1001 when a loop is open, the curves do not lie in one plane within the tolerance, or the
    // face is not valid (loops crossing).
    IwStatus CreatePlanarFaceWith3DCurves(const IwTArray<IwCurve*>& curves, double tolerance,
                                          const IwVector3d& normal, const IwPoint3d* planePoint, IwFace*& face);
    // A loop of the face in the order given for its same-side use; call for the outer loop first.
    IwLoop* CreateLoop(IwFace& face, const std::vector<IwLoopEdge>& edges);
    // A composite face of two faces of this B-rep on one surface; null otherwise.
    IwCFace* CreateCFace(IwFace& first, IwFace& second);

    // Building step by step: an empty face, face use, loop, loop use, edge,
    // edge use, vertex or vertex use, held by the B-rep until it ends and
    // linked in with the records' Set.../Add... calls. Faces, edges and
    // vertices join the B-rep's lists through AddFace, AddEdge and AddVertex.
    template <class T>
    T* CreateEmpty();
    IwStatus AddFace(IwFace& face);
    IwStatus AddEdge(IwEdge& edge);
    IwStatus AddVertex(IwVertex& vertex);
    // IW_SUCCESS when every listed face has its (non-empty) surface and both face uses in
    // shells, every loop both loop uses, every edge use its edge, mate and start
    // vertex, and the edges and vertices used are listed. Copying, storing and
    // OCCT operations refuse a B-rep that fails.
    IwStatus CheckLinks() const;
    // CheckLinks, then the geometry: the B-rep converts to an OCCT shape that
    // OCCT's checker accepts (curves within their tolerances of the surfaces and
    // vertices, loops closed and not crossing, shells oriented).
    IwStatus CheckTopology() const;

    // Changing a B-rep in place by an operation's result: this B-rep's records
    // and geometry are destroyed and those of `other` move here (keeping their
    // addresses and attributes); `other` is left empty. The B-rep keeps its own
    // attributes and tolerance.
    void ReplaceContents(IwBrep& other);

    // Every face's surface that keeps an exact form (or is a plane) is replaced by its plain
    // B-spline form (IwBrepTransform.cpp).
    IwStatus TurnToNURBS();

    // The B-rep takes the geometry over (once, however often it is handed in).
    void Adopt(IwSurface* surface);
    void Adopt(IwCurve* curve);

private:
    friend class IwTopology;
    friend std::shared_ptr<const IwOcctShape> CachedOcctShape(const IwBrep& brep);
    friend std::shared_ptr<const IwOcctShape> OcctShapeForBox(const IwBrep& brep);
    friend std::shared_ptr<const IwOcctShape> OcctShapeToRead(const IwBrep& brep);
    friend std::shared_ptr<const IwOcctShape> OcctShapeToLend(const IwBrep& brep);
    friend void KeepOcctLender(const IwBrep& brep, std::shared_ptr<IwOcctLender> lender);
    friend void KeepOcctShape(const IwBrep& brep, std::shared_ptr<IwOcctShape> shape);
    friend std::vector<const IwEdge*> EdgesKnownAsGiven(const IwBrep& brep);
    friend void KeepEdgesKnownAsGiven(const IwBrep& brep, std::vector<const IwEdge*> edges);
    friend std::vector<IwEdgeContinuity> EdgeContinuitiesKnown(const IwBrep& brep);
    friend void KeepEdgeContinuities(const IwBrep& brep, std::vector<IwEdgeContinuity> entries);

    // A B-rep whose arena's first block holds arenaBytes of records (a copy's, sized by its original).
    IwBrep(IwContext& context, double tolerance, std::size_t arenaBytes);

    template <class T, class... A>
    T* Make(A&&... args);
    // Lists a face, edge or vertex of this B-rep once; an error for another B-rep's or a listed one.
    template <class T>
    IwStatus AddOnce(std::vector<T*>& list, T& item);
    // Every change of the records or the tolerance counts; the cached shape is
    // kept while the count (and the geometry's, IwGeometryRevision) stays.
    void Changed() { ++m_revision; }

    // Records live in the B-rep's arena: made in blocks rather than one
    // allocation each, and handed back all at once when the B-rep ends.
    struct RecordEnd
    {
        void operator()(IwTopology* record) const;
    };
    using Record = std::unique_ptr<IwTopology, RecordEnd>;

    double m_tolerance;
    std::uint64_t m_revision = 0;
    // The revision at which CheckLinks last found the links complete (0: not since).
    mutable std::atomic<std::uint64_t> m_linksChecked{0};
    // The B-rep converted to OCCT, made on first use by bounding boxes, checks
    // and operations; guarded because display workers may ask at the same time.
    mutable std::mutex m_shapeLock;
    mutable std::shared_ptr<const IwOcctShape> m_shape;
    // What a copy's original knew of the edges' curves, for the copy's first conversion (guarded as m_shape).
    mutable std::shared_ptr<const IwEdgesAsGiven> m_edgesAsGiven;
    // A copy's original's shape, for the copy's read-only operations while the copy stays as it was made
    // (guarded as m_shape).
    mutable std::shared_ptr<const IwOcctLender> m_lender;
    // How smoothly the faces meet at edges, as the shape the records were made from (or the original of a
    // copy) recorded it, for every conversion while the records stay as they were (guarded as m_shape).
    mutable std::shared_ptr<const IwEdgeContinuities> m_continuities;
    std::unique_ptr<std::pmr::monotonic_buffer_resource> m_arena;
    std::size_t m_arenaBytes = 0; // taken by the records made in the arena
    std::vector<Record> m_records; // creation order
    std::vector<std::unique_ptr<IwSurface>> m_surfaces;
    std::vector<std::unique_ptr<IwCurve>> m_curves;
    std::vector<IwRegion*> m_regions;
    std::vector<IwFace*> m_faces;
    std::vector<IwEdge*> m_edges;
    std::vector<IwVertex*> m_vertices;
    std::vector<IwCFace*> m_cfaces;
};
