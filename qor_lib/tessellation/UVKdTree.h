#pragma once

// The kd-tree over a face's normalised parameter square on which the face is
// meshed. Leaves are cells (Bezier patches for display, small B-spline surfaces
// for export); inner nodes record the cuts. The tree allocates everything from
// its thread's scratch record and resets those pools when it is destroyed, so
// only one tree may be alive on a thread at a time.

#include "tessellation/BezierNode.h"
#include "tessellation/ChunkedList.h"
#include "tessellation/KdTreeNodes.h"
#include "tessellation/MeshSettings.h"
#include "tessellation/NURBSNode.h"
#include "tessellation/TessVars.h"

#include <cstdint>
#include <limits>
#include <map>
#include <vector>

class IwBSplineSurface;
class IwEdge;
class IwFace;
class IwLoopuse;
class IwSurface;
struct IwGwSurfaceHeader;
struct LinearizeScreenInfo;
struct TessEdgeData;
class Mesh;

// The shared per-edge records of a B-rep being meshed.
using TessEdgeMap = std::map<IwEdge*, TessEdgeData>;

class UVKdTree
{
public:
    // edgeMap: the B-rep's shared edge records, or null when the tree meshes no
    // face of a B-rep (a polygon).
    UVKdTree(TessEdgeMap* edgeMap, const MeshSettings& settings, bool reversed,
             LinearizeScreenInfo* screenInfo);
    ~UVKdTree();
    UVKdTree(const UVKdTree&) = delete;
    UVKdTree& operator=(const UVKdTree&) = delete;

    // Sets the surface's natural domain and the normalisation to the unit square.
    void SetDomain(double uMinimum, double uMaximum, double vMinimum, double vMaximum);

    // Display: one Bezier cell per pair of knot spans. No tree for a surface with
    // fewer than two knots in a direction or whose patches cannot be made.
    void InitializeFromBeziers(IwBSplineSurface* surface);
    // Links a grid of (numU − 1) × (numV − 1) cells, row by row with u fastest,
    // bordered by the parameter lists, and builds a balanced tree above it; false
    // when the counts do not match.
    bool InitializeFromSurfaces(uint64_t numU, uint64_t numV, const double* uParams, const double* vParams,
                                std::vector<SurfaceNode*>& cells);

    struct InitialSurfaceInfo
    {
        const double* uParams;
        const double* vParams;
        std::vector<SurfaceNode*>* cells;
        uint64_t cellsPerRow;
    };
    void RecursiveBuildInitialSurfaceTree(UVKdTreeNode** slot, UVKdTreeNode* parent, uint64_t uFirst,
                                          uint64_t vFirst, uint64_t uLast, uint64_t vLast,
                                          InitialSurfaceInfo& info);

    // Cuts a cell at local parameter t, which lies at the normalised parameter
    // split, keeping every side list and corner list consistent; null (and the
    // tree unchanged) for t outside (0, 1) or a cell that cannot be cut.
    SplitNode* SubdivideSrfNode(SurfaceNode* cell, SplitDir_Type dir, double t, double split);
    // The meshing of one face: over the part of its surface the face uses, then
    // subdivision, trims, regions and the mesh buffer.
    void Tessellate(IwFace* face);
    void Tessellate(IwFace* face, IwSurface* surface);
    void DoTessellation(IwFace* face, IwBSplineSurface* surface);
    // Hand the result over from the mesh buffer: triangles (display; false, and the
    // mesh untouched, when the face gave none) or polygons (export).
    bool ExtractMeshTriangles(Mesh& mesh);
    void ExtractInitialNGonMesh(Mesh& mesh);

    // Cuts every loop of the face into the leaf cells (the first loop is the
    // outer one) and registers the points placed on edges in the edge map.
    void InsertTrims(IwFace* face, IwSurface* surface);

    // Display: splits the cell under each hole's centre (loop uses after the
    // first) so that the centre becomes a cell corner.
    void BreakHolesEarly(const std::vector<IwLoopuse*>& loopuses);
    // Export: splits every cell holding a whole hole across the hole's centre,
    // along the longer chord; true when a cell was split.
    bool BreakHolesMinimal();

    // Surface parameters in the unit square: the domain's ends map exactly to 0
    // and 1, other values are clamped.
    void TransformSrfUVTo01(double u, double v, BasePoint2D<double>& out) const;

    // With an exact surface: its point and unit normal (left as given where it
    // has none) at a normalised parameter; false without one.
    bool PlaceOnExactSurface(const BasePoint2D<double>& uv, BasePoint3D<double>& point,
                             BasePoint3D<double>& normal) const;
    // With an exact surface that has a normal at the normalised parameter: that
    // unit normal; false otherwise, leaving normal as given.
    bool ExactSurfaceNormal(const BasePoint2D<double>& uv, BasePoint3D<double>& normal) const;

    // The cell containing a normalised point; a point on a cut belongs to the lower cell.
    SurfaceNode* RecursiveFindNode(SplitNode* from, const BasePoint2D<double>& uv);

    // Export: the surface cut into a grid of nearly flat B-spline cells along
    // divisions of two iso-curves through its middle; false when an iso-curve
    // cannot be made.
    bool InitializeFromNURBSIsoTess(IwBSplineSurface* surface);
    // Cells cut at the normalised parameters (each list includes 0 and 1).
    void InitializeFromNURBSSplitSurface(IwBSplineSurface* surface, std::vector<double>& uParams,
                                         std::vector<double>& vParams);
    // One cell over the whole square.
    void InitializeFromNURBSSingleSurface(IwBSplineSurface* surface);
    // Cuts a record over the unit square at the normalised parameters: with
    // cells, one new cell per sub-surface row by row with u fastest; without,
    // the first two sub-surfaces go to pieces[0] and pieces[1]. Parameters
    // within 1e-6 of a knot are moved onto it.
    void SplitSurfaceFast(IwGwSurfaceHeader* unitSurface, std::vector<double>& uParams,
                          std::vector<double>& vParams, std::vector<SurfaceNode*>* cells,
                          NurbsRecord* pieces);
    // A new NURBS cell without a surface, owned by the tree.
    NURBSNode& AddNURBSNode(UVKdTreeNode* parentNode);

    // Refines every cell by the subdivision criteria. Display cells are refined on the thread's
    // kernel parallelism when it has more than one thread: the caller cuts the cells of the initial
    // grid in the order one thread cuts them, so that the tree is the same on any number of threads,
    // while workers that come free work out the cuts (and the halves' points) of cells from the far
    // end, which the caller then makes from their plans. With no worker free it costs what one
    // thread's refinement does.
    void Subdivide();
    void SubdivideInParallel();
    // Whether a display cell with these points, corner normals, legs known at a corner and cuts in its
    // history is to be cut; dir comes in as the direction no test chose and leaves as the cut's.
    bool BezierCellNeedsSplit(const BezierPatch& patch, const BasePoint3D<double>& normal0,
                              const BasePoint3D<double>& normal3, const CornerLegs& legs,
                              uint64_t uSplitCount, uint64_t vSplitCount, SplitDir_Type& dir) const;
    // Across the parent's cut, or across the longer side of a lone cell.
    static SplitDir_Type DefaultSplitDirection(const SurfaceNode* cell);
    // How deep display cells are cut below a cell of the initial grid.
    uint64_t BezierDepthLimit() const;
    void RecursiveSubdivideSplitNode(SplitNode* node);
    void RecursiveSubdivideSrfNode(SurfaceNode* cell);
    void RecursiveSubdivideSrfNode(BezierNode* cell);
    void RecursiveSubdivideSrfNode(NURBSNode* cell);
    // cos(limit) for the angle limits of the cell tests, remembered for the
    // last two limits asked for.
    double LimitCosine(double limit);

    // How many leaf cells the tree has.
    uint64_t CellCount() const { return useNURBSNodes ? nurbsNodes.size() : vars.bezierNodePool.Count(); }

    // The leaf cells in creation order (cells made during the visit included).
    template <typename F> void ForEachCell(F&& visit)
    {
        if (useNURBSNodes)
        {
            for (size_t i = 0; i < nurbsNodes.size(); ++i)
                visit(static_cast<SurfaceNode*>(&nurbsNodes[i]));
        }
        else
        {
            vars.bezierNodePool.ForEach([&](BezierNode& cell) { visit(static_cast<SurfaceNode*>(&cell)); });
        }
    }

    // Joins each trimmed cell's trim segments with pieces of its border into the
    // closed contours of the regions inside the face.
    void TraceTrimRegions();
    // Marks the untrimmed cells reachable through corners of regions as inside.
    void MarkActiveUntrimmedCells();
    // Numbers the vertices of regions, and of active cells with their
    // T-junctions and centres, and estimates the triangle count.
    void TabulateTrimmedCells();
    void TabulateUntrimmedCells();
    // Writes vertices (and, for display, triangles) into the mesh buffer.
    void GenerateUntrimmedCellMesh();
    void GenerateUntrimmedCellTriangles(SurfaceNode* cell);
    void GenerateTrimmedCellMesh();

    // Ear-clips the region's outer contour into the mesh buffer's triangles at
    // numTrianglesWritten; incomplete (when given) reports a clockwise,
    // degenerate or tiny polygon, one that ran out of ears, or a full buffer.
    // A ring left with points on the line of their neighbours only (corners
    // doubled a hair apart) is still clipped to the end, with slivers.
    // Given the surface normals at the points' vertices, ears that would face
    // against the surface, or leave a neighbour's ear that would, come last.
    void GenerateRegionTriangles(TrimRegion* region, bool* incomplete,
                                 const BasePoint3D<double>* normals = nullptr);
    // Where ear clipping puts its triangles: at triangles[*written], up to capacity of them.
    struct TriangleOutput
    {
        LTriFace* triangles;
        uint64_t capacity;
        uint64_t* written;
    };
    // The same into the given output with the given scratch. Outside export mode it touches nothing
    // but the region's own points, so that regions are clipped side by side.
    void ClipRegion(TrimRegion* region, bool* incomplete, const BasePoint3D<double>* normals,
                    EarScratch& scratch, const TriangleOutput& output);

    TessEdgeMap* edgeMap;
    UVKdTreeNode* root = nullptr;
    uint64_t depth = 0;
    uint64_t numVertices = 0;
    uint64_t numTriangles = 0;
    uint64_t numTrianglesWritten = 0;
    double uMin = 0, uMax = 1, vMin = 0, vMax = 1;
    double uOffset = 0, uScale = 1, vOffset = 0, vScale = 1;

    TessVars& vars;
    MeshBuffer* meshBuffer;

    // Radians; the cosine and its signed square (cos·|cos|).
    double srfAngle;
    double srfAngleCos;
    double srfAngleCosSq;
    bool doDetailedInflections;
    bool degradeLargeSurfaces;
    double trimAngle;
    double trimAngleCos;
    // The model tolerance; export uses the face's.
    double tolerance;
    // Export limits: 0 switches a length or ratio limit off; the largest-edge
    // rule applies to curved faces (0), planar faces (1) or all faces (2).
    double maxEdgeLength = 0;
    int32_t maxEdgeLengthApplyTo = 0;
    double minEdgeLength = 0;
    double roughAngle;
    double maxAspectRatio = 0;
    bool isPlanar = false;
    bool keepPlanarHoles = false;
    bool exportMode = false;
    // A trim point found no cell to go on into when the trims last went in:
    // the face's mesh misses part of a loop.
    bool trimsFailed = false;
    // The face's own surface when the cells are cut from a spline form of it
    // whose parameters run differently (the rational arcs of a sphere, cylinder
    // or torus do not follow the angle the trims are given in); null otherwise.
    // Cell vertices are placed on it, so that every vertex is the surface point
    // of its parameters, as the trim points are.
    const IwSurface* exactSurface = nullptr;
    // Flip the output triangles and normals.
    bool reversed;
    // Screen-space tolerance for display, or null.
    LinearizeScreenInfo* screenInfo;
    // Display cells are cut without their points: every cell that is cut no further gets its points
    // and corner normals from the cuts worked out beforehand.
    bool cellPointsPlanned = false;
    // The cells are NURBSNodes, which the list owns; cells keep their addresses.
    bool useNURBSNodes = false;
    ChunkedList<NURBSNode, 32> nurbsNodes;

private:
    struct AngleCosine
    {
        double angle = std::numeric_limits<double>::quiet_NaN();
        double cosine = 1;
    };
    AngleCosine limitCosines[2];
    size_t nextLimitCosine = 0;
};

// Whether the largest-edge limit applies to a face (0 curved faces, 1 planar faces, 2 all).
bool MaxEdgeLengthApplies(int32_t applyTo, bool planar);
