#pragma once

// Whole-scene queries over the document's objects and sub-objects: the box of what is shown, the points that
// bound it for fitting a view, the largest depth bias of edges over faces, dropping and rebuilding the
// display meshes of B-reps, and removing temporary construction lines.  Main thread only.

#include "objects/ObjectTypes.h"

#include <cstdint>

class BoundingBox;
class ViewProjection;

struct SceneServices
{
    // Unites the boxes of the shown background images. Default: no images.
    void (*uniteBackgroundImageBounds)(BoundingBox& box) = nullptr;
    // Hands the corners of the background images shown in the view to the callback; false when it stopped.
    // Default: no images.
    bool (*addBackgroundImageCorners)(const ViewProjection& view, IBoundingPointCallback* callback) = nullptr;
    // Tells the user that memory ran out. Default: a log line.
    void (*showMemoryWarning)() = nullptr;
    // The active construction line of the point picker. Defaults: none, and nothing to clear.
    QUuid (*getActiveConstructionLineId)() = nullptr;
    void (*setActiveConstructionLineId)(const QUuid& id) = nullptr;
    // Keeps the viewports' hit-test maps computed at the revision. Default: no maps.
    void (*preserveHitTestMap)(uint64_t revision) = nullptr;
};

SceneServices& GetSceneServices();

// The box of every shown object and sub-object (point objects only with includePoints; with selectedOnly
// only the selected ones), the shown background images, the transform proxies and the screen-scaled line
// sets; false when empty.
bool GetVisibleBounds(BoundingBox& box, bool includePoints, bool selectedOnly);
// Hands the points bounding the shown objects to the callback until it answers false.
void GetBoundingPoints(const ViewProjection& view, bool selectedOnly, IBoundingPointCallback* callback);
// The largest depth bias of the B-reps and mesh objects, computed once per database revision.
double GetMaxEdgeCurveZBias();
// Drops and rebuilds the display meshes of every B-rep.  When memory runs out the user is told, and the
// B-reps left without meshes are meshed again later.
void Remesh();
void ClearDisplayMeshes();
// Drops the display meshes of every B-rep now and meshes them again once the event loop runs (after an
// allocation failure, so that the memory is free when the failed allocation is retried).
void ReleaseDisplayMeshes();
// Removes the temporary construction lines added after the revision (all for 0), then the transform
// proxies.
void ClearTemporaryObjects(uint64_t revision);
void PreserveCachedGeometryCalculations(uint64_t revision);
