#pragma once

// Axis-aligned world boxes: what is drawn (clip status and culling against a view),
// how large objects are, and the boxes of objects in other frames.

#include "runtime/DisplayMeshVertices.h"
#include "runtime/Matrix.h"
#include "runtime/ViewVolume.h"

#include <cstdint>

// How a box lies against a view's clip planes.
enum ClipStatus : int32_t
{
    c_ClipInside = 0,
    c_ClipOutside = 1,
    c_ClipPartial = 2,
};

class BoundingBox
{
public:
    BasePoint3D<double> min;
    BasePoint3D<double> max;
    // Corner i takes x from max when bit 2 of i is set, y when bit 1 is set, z when
    // bit 0 is set: corner 0 is min, corner 7 is max. The corners are a cache,
    // refreshed by UpdateBoxPoints, Initialize, Grow and Transform only: Union
    // leaves them stale to keep repeated unions cheap, and the clip, cull and screen
    // operations read them as they stand.
    mutable BasePoint3D<double> corners[8];
    // False for an empty box (min, max and corners are then meaningless). Only
    // Initialize, Union, Transform, IsCulled(view, matrix) and CalculateZBias look at
    // it; callers test it before the other operations.
    bool valid = false;

    void UpdateBoxPoints() const;

    // A count of 0 changes nothing.
    void Initialize(const BasePoint3D<double>* points, uint64_t count);
    // Each point divided by its own w first.
    void Initialize(const BasePoint4D<double>* points, uint64_t count);
    void Union(const BasePoint3D<double>* points, uint64_t count);
    void Union(const BasePoint4D<double>* points, uint64_t count);
    // The other box's valid flag is not read: callers pass only valid boxes.
    void Union(const BoundingBox& other);
    void Union(const DisplayMeshVertices& mesh);
    void Union(const DisplayMeshList& meshes);

    ClipStatus GetClipStatus(const ViewVolume& view) const;
    // True when the box lies wholly outside one active clip plane.
    bool IsCulled(const ViewVolume& view) const;
    // The box moved by the matrix, against all six planes whatever the projection;
    // an invalid box is never culled.
    bool IsCulled(const ViewVolume& view, const BaseMatrix<double>& matrix) const;
    // The size of the rectangle spanned by the corners in the view's pixel clip space.
    void GetProjectedExtents(const ViewProjection& view, float& width, float& height) const;

    // Boundaries included.
    bool Contains(const BoundingBox& other) const;
    bool Contains(const BasePoint3D<double>& point) const;
    bool IsDisjoint(const BoundingBox& other) const;
    // Grows by factor × diagonal length on every side.
    void Grow(double factor);
    bool IsDegenerate() const;
    // Depth bias for drawing edges over faces: 0.015 × the largest extent, or
    // 0.01 × the mean extent; 0 for an empty box.
    double CalculateZBias(bool largest) const;
    double DiagonalLength() const;
    // The box of the transformed corners (division by w), so it stays axis-aligned
    // and grows under rotation; an empty box is left alone.
    void Transform(const BaseMatrix<double>& matrix);

private:
    void Extend(const BasePoint3D<double>& point);
};
