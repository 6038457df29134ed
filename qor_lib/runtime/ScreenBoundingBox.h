#pragma once

// A box in a view's screen pixels (origin at the top left, y downwards), the
// projection of world geometry for window selection.

#include "runtime/BoundingBox.h"

enum ScreenBoxState : int32_t
{
    // Every point so far lay behind the eye.
    c_ScreenBoxNothingVisible = 0,
    // Some points lay behind the eye, so the projection of the whole is unbounded;
    // the extents hold only the visible points.
    c_ScreenBoxUnbounded = 1,
    // Every point projected; the extents are the box.
    c_ScreenBoxBounded = 2,
};

class ScreenBoundingBox
{
public:
    // False for a new box; no other field is set then.
    bool initialized = false;
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    ScreenBoxState state = c_ScreenBoxNothingVisible;

    void AddPoints(const ViewProjection& view, const BasePoint3D<double>* points, uint64_t count);
    // The box's corners as they stand.
    void AddBBox(const ViewProjection& view, const BoundingBox& box);
    void AddMesh(const ViewProjection& view, const DisplayMeshVertices& mesh);
    // A null list adds nothing.
    void AddMeshList(const ViewProjection& view, const DisplayMeshList* meshes);
    // Replaces the box by the extent of points already in pixel clip space; bounded
    // afterwards even for no points (min then lies above max, disjoint from every
    // window).
    void InitializeToPixelClipSpacePoints(const ViewProjection& view, const BasePoint3D<double>* points,
                                          uint64_t count);

    bool IsContainedByWindow(const BasePoint2D<double>& lo, const BasePoint2D<double>& hi) const;
    bool IsDisjointFromWindow(const BasePoint2D<double>& lo, const BasePoint2D<double>& hi) const;

private:
    void AddPoint(const ViewProjection& view, const ViewVolume& volume, const BasePoint3D<double>& point);
    void Extend(const BasePoint2D<double>& p);
};
