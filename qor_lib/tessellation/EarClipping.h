#pragma once

// Ear clipping of trim regions: the ears of a simple polygon are cut off best
// first (well-shaped ears before slivers, then the smaller 3D perimeter).

#include "tessellation/TrimRecords.h"

// Whether the triangle (previous, p, next) holds no reflex vertex of the polygon
// (on its boundary counts as inside); true when firstReflex is null.
bool IsEar(const TrimPoint* p, const TrimPoint* firstReflex);
// Sets the ear triangle's 3D perimeter and the largest absolute cosine of its angles.
void CalculateTrianglePerimeter(TrimPoint* p);

// The order of the ear set: well-shaped ears first (no angle within 10° of 0° or
// 180°), then by perimeter, then by identity.
struct CompareTrianglePerimeter
{
    bool operator()(const TrimPoint* a, const TrimPoint* b) const;
};
