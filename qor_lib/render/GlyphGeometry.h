#pragma once

// A glyph as geometry, for text shown filled on its plane instead of from the atlas: the glyph's outline
// curves, sorted into planar regions, each made a planar face and meshed for display, the meshes joined
// into display meshes in the font's pixel units (the contours' coordinates, y down), and the face edges
// as meshed kept as the outline polylines.  Built once per glyph and font; every occurrence of the glyph
// in a frame's text places the same geometry through a transform slot of its own.  Main thread only.

#include "objects/Curve.h"
#include "objects/CurveRegions.h"
#include "runtime/BoundingBox.h"
#include "runtime/DisplayMesh.h"
#include "runtime/Matrix.h"
#include "runtime/Point.h"
#include "script/RefCounted.h"

#include <cstdint>
#include <list>
#include <vector>

class QRawFont;

struct GlyphMeshGeometryCacheEntry
{
    // The filled shape; empty for a glyph without an outline.
    DisplayMeshList meshes;
    // The mesh vertices' box; not valid when there are none.
    BoundingBox bounds;
    std::vector<CRefPtr<Curve>> contours;
    std::list<CurveObjectRegion> regions;
    // The edge polylines of the meshed faces, one after another, and the point count of each.
    std::vector<BasePoint3D<double>> outlinePoints;
    std::vector<uint64_t> outlineCounts;
    // This frame's occurrences of the glyph, the next free transform slot, and one placement a slot.  The
    // slots are sized once a frame before outlines are queued, and queued lines point into them.
    uint64_t occurrences = 0;
    uint64_t nextTransform = 0;
    std::vector<BaseMatrix<double>> transforms;
};

// Fills the (empty) entry with the glyph's geometry from the raw font.
void BuildGlyphGeometry(uint32_t glyph, const QRawFont& font, GlyphMeshGeometryCacheEntry& entry);
