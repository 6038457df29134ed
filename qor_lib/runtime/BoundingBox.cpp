#include "runtime/BoundingBox.h"

#include "runtime/DisplayMesh.h"

#include <algorithm>
#include <cmath>

void BoundingBox::UpdateBoxPoints() const
{
    for (int i = 0; i < 8; ++i)
    {
        corners[i] = {(i & 4) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 1) ? max.z : min.z};
    }
}

void BoundingBox::Extend(const BasePoint3D<double>& p)
{
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

void BoundingBox::Initialize(const BasePoint3D<double>* points, uint64_t count)
{
    if (count == 0)
    {
        return;
    }
    min = max = points[0];
    for (uint64_t i = 1; i < count; ++i)
    {
        Extend(points[i]);
    }
    valid = true;
    UpdateBoxPoints();
}

void BoundingBox::Initialize(const BasePoint4D<double>* points, uint64_t count)
{
    if (count == 0)
    {
        return;
    }
    min = max = points[0].Dehomogenize();
    for (uint64_t i = 1; i < count; ++i)
    {
        Extend(points[i].Dehomogenize());
    }
    valid = true;
    UpdateBoxPoints();
}

void BoundingBox::Union(const BasePoint3D<double>* points, uint64_t count)
{
    if (!valid)
    {
        Initialize(points, count);
        return;
    }
    for (uint64_t i = 0; i < count; ++i)
    {
        Extend(points[i]);
    }
}

void BoundingBox::Union(const BasePoint4D<double>* points, uint64_t count)
{
    if (!valid)
    {
        Initialize(points, count);
        return;
    }
    for (uint64_t i = 0; i < count; ++i)
    {
        Extend(points[i].Dehomogenize());
    }
}

void BoundingBox::Union(const BoundingBox& other)
{
    if (!valid)
    {
        min = other.min;
        max = other.max;
        valid = true;
        return;
    }
    Extend(other.min);
    Extend(other.max);
}

void BoundingBox::Union(const DisplayMeshVertices& mesh)
{
    for (uint32_t i = 0; i < mesh.count; ++i)
    {
        const DisplayMeshVertex& v = mesh.vertices[i];
        const BasePoint3D<double> p{v.x, v.y, v.z};
        if (!valid)
        {
            min = max = p;
            valid = true;
        }
        Extend(p);
    }
}

void BoundingBox::Union(const DisplayMeshList& meshes)
{
    // Every mesh keeps the box of its vertices; walking them again would cost a pass per query.
    for (const DisplayMesh& mesh : meshes)
        if (mesh.bounds.valid)
            Union(mesh.bounds);
}

ClipStatus BoundingBox::GetClipStatus(const ViewVolume& view) const
{
    const int planeCount = view.ActivePlaneCount();
    bool inside = true;
    for (int i = 0; i < planeCount && inside; ++i)
    {
        inside = view.planes[i].Value(corners[view.minCorner[i]]) > 0;
    }
    if (inside)
    {
        return c_ClipInside;
    }
    return IsCulled(view) ? c_ClipOutside : c_ClipPartial;
}

bool BoundingBox::IsCulled(const ViewVolume& view) const
{
    const int planeCount = view.ActivePlaneCount();
    for (int i = 0; i < planeCount; ++i)
    {
        if (view.planes[i].Value(corners[view.maxCorner[i]]) < 0)
        {
            return true;
        }
    }
    return false;
}

bool BoundingBox::IsCulled(const ViewVolume& view, const BaseMatrix<double>& matrix) const
{
    if (!valid)
    {
        return false;
    }
    BasePoint3D<double> moved[8];
    matrix.Transform(8, corners, moved);
    unsigned outsideAll = (1u << ViewVolume::c_PlaneCount) - 1;
    for (const BasePoint3D<double>& corner : moved)
    {
        unsigned outside = 0;
        for (int i = 0; i < ViewVolume::c_PlaneCount; ++i)
        {
            if (view.planes[i].Value(corner) < 0)
            {
                outside |= 1u << i;
            }
        }
        outsideAll &= outside;
    }
    return outsideAll != 0;
}

void BoundingBox::GetProjectedExtents(const ViewProjection& view, float& width, float& height) const
{
    BasePoint3D<double> projected[8];
    view.ProjectPointsToPixelClipSpace(corners, 8, projected);
    BoundingBox extent;
    extent.Initialize(projected, 8);
    width = float(extent.max.x - extent.min.x);
    height = float(extent.max.y - extent.min.y);
}

bool BoundingBox::Contains(const BoundingBox& other) const
{
    return Contains(other.min) && Contains(other.max);
}

bool BoundingBox::Contains(const BasePoint3D<double>& p) const
{
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z && p.z <= max.z;
}

bool BoundingBox::IsDisjoint(const BoundingBox& o) const
{
    return min.x > o.max.x || o.min.x > max.x || min.y > o.max.y || o.min.y > max.y || min.z > o.max.z ||
           o.min.z > max.z;
}

void BoundingBox::Grow(double factor)
{
    const double g = factor * DiagonalLength();
    const BasePoint3D<double> grow{g, g, g};
    min -= grow;
    max += grow;
    UpdateBoxPoints();
}

bool BoundingBox::IsDegenerate() const
{
    return (max - min).LengthSq() < c_ZeroLengthSq;
}

double BoundingBox::CalculateZBias(bool largest) const
{
    if (!valid)
    {
        return 0;
    }
    const BasePoint3D<double> size = max - min;
    if (largest)
    {
        return 0.015 * std::max({size.x, size.y, size.z});
    }
    return 0.01 * (size.x + size.y + size.z) / 3;
}

double BoundingBox::DiagonalLength() const
{
    return (max - min).Length();
}

void BoundingBox::Transform(const BaseMatrix<double>& matrix)
{
    if (!valid)
    {
        return;
    }
    UpdateBoxPoints();
    BasePoint3D<double> moved[8];
    matrix.Transform(8, corners, moved);
    Initialize(moved, 8);
}
