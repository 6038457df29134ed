#pragma once

// The records of trim loops inside a face's kd-tree: points, the loop segments
// that run through one cell, the closed contours and regions that are
// triangulated, and the flood-fill stack nodes. All come from the thread's pools
// and live as long as the face's tree.

#include "runtime/Point.h"
#include "tessellation/MemoryPool.h"

#include <cstdint>
#include <vector>

class IwEdgeuse;
class SurfaceNode;

inline constexpr uint64_t c_UnassignedVertex = ~uint64_t(0);
inline constexpr uint32_t c_NotQueued = ~uint32_t(0);

// Every trim sample makes one of these, so the record is kept small and the
// fields the loop walk writes come first; the ear-clipping fields, used only
// when a cell's contours are triangulated, come last. Unlike the other records
// it holds no pointer to its pool: nothing frees points one by one.
struct TrimPoint
{
    // Neighbours in the segment or contour; for a point merged away, its
    // neighbours in the chain of points merged into the same point.
    TrimPoint* prev;
    TrimPoint* next;
    // Normalised to the face's unit square.
    BasePoint2D<double> uv;
    BasePoint3D<double> point;
    // c_UnassignedVertex until assigned.
    uint64_t vertex;
    // Where on an edge the point lies (null when on none).
    IwEdgeuse* edgeuse;
    double edgeParam;
    // The entry of an edge's vertex list that receives this point's mesh vertex.
    std::vector<uint64_t>* edgeVertices;
    int64_t edgeVertexIndex;
    // The same border crossing seen from the neighbouring cell's segment.
    TrimPoint* partner;
    // The copy made when a one-point segment is closed.
    TrimPoint* twin;
    // Head of the chain of points merged into this one, and the point this one
    // was merged into.
    TrimPoint* replaced;
    TrimPoint* replacedBy;
    // False for cell corners added when regions are traced.
    bool onTrim;
    // Ear clipping: whether the tip lies nearly on the line through its
    // neighbours; whether cutting the ear makes a triangle that faces against
    // the surface (false until that is asked); whether the point's vertex has
    // a surface normal (not zero); 0 ear, 1 convex but not an ear, 2 reflex or
    // degenerate, 3 cut off; the place of the point's ear in the queue of ears
    // (c_NotQueued when it is not queued); the links of the vertex's
    // class list; the ear triangle's 3D perimeter and the largest absolute
    // cosine of its angles; the vertex's normal, copied next to the point
    // while the ring is clipped, as every facing test reads three of them.
    bool flatTip;
    bool facesAway;
    bool hasNormal;
    uint8_t earState;
    uint32_t earSlot;
    TrimPoint* classPrev;
    TrimPoint* classNext;
    double perimeter;
    double maxAbsCos;
    BasePoint3D<double> normal;
    // The point's place in the ring being clipped: ears that tie otherwise are cut in ring order, where
    // their addresses would order them as the memory pool's blocks happened to lie.
    uint64_t ringIndex;
};

struct TrimSegment
{
    MemoryPool<TrimSegment>* pool;
    TrimSegment* nextInCell;
    TrimSegment* prev;
    TrimSegment* next;
    // Cell sides through which the loop enters and leaves (0 when the loop lies
    // wholly inside the cell).
    uint32_t entrySide;
    uint32_t exitSide;
    int64_t entryIndex;
    int64_t exitIndex;
    TrimPoint* head;
    TrimPoint* tail;
    SurfaceNode* cell;
    // 0 for the outer loop, 1 for a hole.
    int32_t loopKind;
};

// A closed polygon, the last point joined to the first implicitly.
struct TrimContour
{
    MemoryPool<TrimContour>* pool;
    // The next hole of a region.
    TrimContour* next;
    TrimPoint* head;
    TrimPoint* tail;

    // Merges points within 1e-11 in UV of their predecessor (and a last point
    // onto the first) into that point's chain; a contour left with fewer than
    // three points is emptied.
    void RemoveDuplicatePoints();
    // Even-odd test; false for an empty contour.
    bool IsPointInside(const BasePoint2D<double>& uv) const;
};

struct TrimRegion
{
    MemoryPool<TrimRegion>* pool;
    // The cell's regions, newest first.
    TrimRegion* next;
    // Null for a region made only to carry holes.
    TrimContour* outer;
    // Newest first; filled only when planar holes are kept.
    TrimContour* holes;

    void RemoveDuplicatePoints();
};
