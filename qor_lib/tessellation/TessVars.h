#pragma once

// The per-thread scratch state of the tessellator: node pools, output arrays and
// scratch arrays that every face meshed on the thread reuses, so that meshing a
// face allocates nothing once the thread has met its largest face. A face's
// kd-tree empties the pools it used when it is destroyed, keeping their chunks;
// compaction gives the memory back when the thread goes idle or memory runs short.

#include "kernel/Bezier.h"
#include "kernel/BezierSurface.h"
#include "tessellation/EarClipping.h"
#include "runtime/Buffer.h"
#include "runtime/Point.h"
#include "tessellation/BezierNode.h"
#include "tessellation/KdTreeNodes.h"
#include "tessellation/MemoryPool.h"
#include "tessellation/MeshBuffer.h"
#include "tessellation/TrimRecords.h"

#include <cstdint>
#include <vector>

struct TessVars
{
    TessVars();

    MemoryPool<SplitNode> splitNodePool{2048};
    MemoryPool<NeighborListNode> neighborPool{8192};
    MemoryPool<TrimRegion> trimRegionPool{2048};
    MemoryPool<TrimContour> trimContourPool{2048};
    MemoryPool<TrimSegment> trimSegmentPool{2048};
    MemoryPool<TrimPoint> trimPointPool{4096};
    MemoryPool<BezierNode> bezierNodePool{2048};
    MemoryPool<BasePoint4D<double>> controlPointPool{8192};
    // Small surface records of cells (up to 2048 bytes each).
    MemoryPool<uint8_t> surfaceBlockPool{131072};
    MeshBuffer meshBuffer;
    // The queue of a ring's ears and the look-up of its reflex points.
    EarScratch earScratch;
    // The cells found by the fill of untrimmed cells and not yet spread from.
    std::vector<SurfaceNode*> floodFillCells;
    // Control points of a cell for the export subdivision test.
    std::vector<BasePoint3D<double>> alignedPoints;
    std::vector<BasePoint3D<double>> alignedPoints2;
    // Byte storage of surface records after knot insertion in u and in v.
    std::vector<uint8_t> knotInsertBlockU;
    std::vector<uint8_t> knotInsertBlockV;
    Buffer<BasePoint3D<double>> trimPoints3D;
    Buffer<BasePoint3D<double>> trimPoints3D2;
    Buffer<double> trimParams;
    Buffer<double> trimParams2;
    Buffer<double> edgeSampleParams;
    Buffer<BasePoint2D<double>> edgeSampleUVs;
    // Cut parameters of the surface, and knots to insert.
    std::vector<double> splitParamsU;
    std::vector<double> splitParamsV;
    std::vector<double> newKnots;
    // Control points of one sub-surface.
    Buffer<BasePoint4D<double>> subSurfacePoints;
    std::vector<RationalBezierSurface> bezierPatches;
    std::vector<RationalBezier> trimBeziers;
    // Polygon meshes of export faces: copies of a face mesh's vertex arrays, the
    // rebuilt polygon and index lists, per-vertex flags and the purge's
    // renumbering, the triangles of one call, and one polygon's points and
    // parameters with its triangles.
    std::vector<BasePoint3D<double>> meshPoints;
    std::vector<BasePoint3D<double>> meshNormals;
    std::vector<BasePoint2D<double>> meshUVs;
    std::vector<MeshFace> meshFaces;
    std::vector<uint32_t> meshIndices;
    std::vector<uint8_t> meshFlags;
    std::vector<uint32_t> meshRemap;
    std::vector<LTriFace> meshTriangles;
    std::vector<LTriFace> polygonTriangles;
    std::vector<BasePoint3D<double>> polygonPoints;
    std::vector<BasePoint2D<double>> polygonUVs;
};

// The calling thread's record, taken on first use from a thread that has ended or else made, and kept
// for another thread when this one ends.
TessVars& GetTessVars();

// Shrinks the calling thread's record (creating it first when needed): the pools
// keep their first chunk, the output arrays and buffers are freed, the vectors
// emptied. The record stays usable. The records that threads which ended left for
// others are freed.
void CompactTessellateBuffers();
