#pragma once

// Ear clipping of trim regions: the ears of a simple polygon are cut off best
// first (well-shaped ears before slivers, then the smaller 3D perimeter).

#include "tessellation/TrimRecords.h"

// Whether the triangle (previous, p, next) holds no reflex vertex of the polygon
// (on its boundary counts as inside); true when firstReflex is null.
bool IsEar(const TrimPoint* p, const TrimPoint* firstReflex);
// Sets the ear triangle's 3D perimeter and the largest absolute cosine of its angles.
void CalculateTrianglePerimeter(TrimPoint* p);

// Whether the triangle (a, b, c), counter-clockwise in the parameter plane,
// faces in space against the normals at all of its vertices (zero normals
// left out; normals are indexed by the points' vertices).
bool FacesAgainstNormals(const TrimPoint* a, const TrimPoint* b, const TrimPoint* c,
                         const BasePoint3D<double>* normals);
// Whether cutting the ear at p faces against the normals: its own triangle,
// or the ear it leaves at either neighbour when that is convex.
bool EarFacesAway(const TrimPoint* p, const BasePoint3D<double>* normals);

// What orders an ear among the others, taken when it is queued.
struct EarKey
{
    bool facesAway;
    bool good;
    bool flatTip;
    double perimeter;
    uint64_t ringIndex;
};
EarKey KeyOfEar(const TrimPoint* p);
// The order of the ears: ears that do not face away first, then well-shaped
// ears (no angle within 10° of 0° or 180°), then those whose tip is not flat,
// then by perimeter, then by place in the ring. No two points of a ring tie.
bool EarComesFirst(const EarKey& a, const EarKey& b);

struct CompareTrianglePerimeter
{
    bool operator()(const TrimPoint* a, const TrimPoint* b) const { return EarComesFirst(KeyOfEar(a), KeyOfEar(b)); }
};

// An entry of the queue of ears: an ear whose key changes or that stops
// being one is queued again or left behind, its old entry known stale by the
// point's stamp.
struct QueuedEar
{
    EarKey key;
    TrimPoint* point;
    uint32_t stamp;
};
