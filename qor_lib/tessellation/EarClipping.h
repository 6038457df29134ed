#pragma once

// Ear clipping of trim regions: the ears of a simple polygon are cut off best
// first (well-shaped ears before slivers, then the smaller 3D perimeter).

#include "tessellation/TrimRecords.h"

#include <vector>

// Whether the triangle (previous, p, next) holds no reflex vertex of the polygon
// (on its boundary counts as inside); true when firstReflex is null.
bool IsEar(const TrimPoint* p, const TrimPoint* firstReflex);

// Whether the ear at a comes before the ear at b (their measures taken).
struct CompareTrianglePerimeter
{
    bool operator()(const TrimPoint* a, const TrimPoint* b) const;
};

// What orders an ear among the others, taken when it is queued: its rank (4 when it faces away, 2 when it
// is not well-shaped, 1 when its tip is flat; lower first), then its perimeter, then its place in the ring.
struct EarKey
{
    uint8_t rank;
    double perimeter;
    uint64_t ringIndex;
};
// An entry of the queue of ears. An ear whose facing is not yet asked is queued
// as if it did not face away, the least its key can be.
struct QueuedEar
{
    EarKey key;
    TrimPoint* point;
    bool facingAsked;
};
// A reflex point of a ring, by its u: a ring with many of them looks up only those in an ear's u range.
struct ReflexByU
{
    double u;
    const TrimPoint* point;
};
// What the clipping of one ring works in, kept by each thread from ring to ring.
struct EarScratch
{
    std::vector<QueuedEar> ears;
    std::vector<ReflexByU> reflex;
};
