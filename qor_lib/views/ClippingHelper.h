#pragma once

// A point sink that clips what it is fed (points, polylines, display meshes) against up to eight planes
// before handing the surviving points, and the points where clipped pieces cross the planes, to the concrete
// sink.  The points it passes on bound exactly what of the geometry lies inside every plane; repeated points
// may occur.  Main thread only (the mesh clip flags are one shared array).

#include "objects/ObjectTypes.h"
#include "runtime/Plane.h"

#include <cstdint>
#include <vector>

class DisplayMesh;

// Bit i set when the point lies outside plane i (a·x + b·y + c·z + d < −1e-12); planes after the eighth are
// not tested.
uint8_t GetClipFlags(const BasePoint3D<double>& point, const std::vector<BasePlane<double>>* planes);

class ClippingHelper : public IBoundingPointCallback
{
public:
    // Null planes: nothing is clipped.
    explicit ClippingHelper(const std::vector<BasePlane<double>>* planes) : m_Planes(planes) {}

    bool AddPoints(const BasePoint3D<double>* points, uint64_t count) override;
    bool AddPolyline(const BasePoint3D<double>* points, uint64_t count) override;
    // The vertices inside, and the clipped pieces of the triangles that cross a plane.
    bool AddMesh(const DisplayMesh& mesh);
    // The concrete sink; false asks the feeder to stop.
    virtual bool AddPointsNoClipping(const BasePoint3D<double>* points, uint64_t count) = 0;

    bool ClipPolyline(const BasePoint3D<double>* points, uint64_t count);
    bool ClipMesh(const DisplayMesh& mesh);

private:
    const std::vector<BasePlane<double>>* m_Planes;
    static std::vector<uint8_t> s_MeshClipFlags;
};
