#pragma once

// Meshing one trimmed B-rep face: for display into triangles with the display
// settings, for export into polygons (region contours and cell polygons) with
// the export settings, to be aligned with shared edge points and triangulated
// later. Faces of one B-rep share their edge vertices through the edge map.

#include "objects/Mesh.h"
#include "runtime/Point.h"
#include "tessellation/MeshSettings.h"
#include "tessellation/TessEdgeData.h"

#include <cstdint>
#include <optional>
#include <vector>

class IwBrep;
class IwFace;
struct LinearizeScreenInfo;
template <class T> class IwTArray;

// The export settings of one mesh export.
struct ExportTessParams
{
    double trimAngleDegrees = 10;
    double srfAngleDegrees = 10;
    // Largest edge length (0 off), applied to curved faces (0), planes (1) or all (2).
    double divideLargerThan = 0;
    int32_t divideLargerThanApplyTo = 0;
    // Smallest edge length (0 off) and the angle allowed below it, in degrees.
    double avoidSmallerThan = 0;
    double avoidSmallerThanRoughAngle = 0;
    // 0 off.
    double aspectRatioLimit = 0;
    // 0 triangles, 1 quads, 2 n-gons, 3 one mesh per face with planar faces kept whole.
    int32_t outputType = 0;
    bool centroidTriangulation = false;
};

// The points of each loop of a face that produced any, one polyline after another.
struct EdgePolylines_t
{
    std::vector<BasePoint3D<double>> points;
    std::vector<uint64_t> counts;
};

// Display meshing into a triangle mesh; polylines (optional) receive the
// face's loops as meshed. The mesh is left untouched when the face gives no mesh.
void DisplayTessellateFace(IwFace* face, bool reversed, const MeshSettings& settings, LinearizeScreenInfo* screenInfo,
                           TessEdgeMap& edgeMap, Mesh& mesh, EdgePolylines_t* polylines);

// A rough measure of the work of meshing a face for display, to share faces out between threads: its
// spline surface's control points (an exact surface counts as one).
uint64_t DisplayMeshingWork(IwFace* face);

// Export meshing into a polygon mesh. meshDomain (optional) receives the
// parameter box the face was meshed over (as GetFaceMeshDomain gives it) when
// the face gives a mesh, so that its edges need not find it again. False when
// a point of the face's trims found no cell: the mesh then misses part of a loop.
bool ExportTessellateFace(IwFace* face, bool reversed, bool keepPlanarHoles, const ExportTessParams& params,
                          TessEdgeMap& edgeMap, Mesh& mesh, std::optional<IwExtent2d>* meshDomain = nullptr);

// Per face, whether its normals are flipped and (output type 3 only) whether it is planar.
void CalculateTessFaceFlags(IwBrep* brep, IwTArray<IwFace*>& faces, const ExportTessParams& params,
                            std::vector<bool>& reversed, std::vector<bool>& planar);
