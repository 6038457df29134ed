#pragma once

// Items outside the geometry database that zoom extents and the scene bounds must include (the grips of the
// object being edited).  Providers register while they show and unregister before they go.  Main thread only.

#include "runtime/Buffer.h"
#include "runtime/Point.h"

class BoundingBox;
class IBoundingPointCallback;

class IBoundingBoxProvider
{
public:
    virtual ~IBoundingBoxProvider() = default;
    // True and a valid box when the provider has something.
    virtual bool GetBoundingBox(BoundingBox& box) = 0;
    // Feeds its points; false stops the walk.
    virtual bool GetTightBoundingPoints(IBoundingPointCallback* callback, Buffer<BasePoint3D<double>>& scratch) = 0;
};

// Appends the provider (no duplicate check) and advances the geometry-database revision, so that cached
// scene bounds are rebuilt.
void RegisterBoundingBoxProvider(IBoundingBoxProvider* provider);
// Removes every entry of the provider; the revision stays.
void UnregisterBoundingBoxProvider(IBoundingBoxProvider* provider);
// Unites every provider's valid box into the box.
void UnionBoundingBoxProvider3DBounds(BoundingBox& box);
// Feeds every provider's points in registration order until one says stop; false then.
bool FeedBoundingBoxProviderPoints(IBoundingPointCallback* callback);
