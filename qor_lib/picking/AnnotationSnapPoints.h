#pragma once

// What the snap search asks of an annotation (dimensions, leaders and texts): its end snap points.  The
// annotations implement this beside their drawing; an object that does not offers no end points.

#include "runtime/Point.h"

#include <vector>

class GeomObjectBase;

class AnnotationSnapPoints
{
public:
    virtual ~AnnotationSnapPoints() = default;
    // Appends the annotation's end snap points (world points), always in the same order.
    virtual void GetEndOsnapPoints(std::vector<BasePoint3D<double>>& points) const = 0;
};

// The object's end snap points, or null when it offers none.
const AnnotationSnapPoints* GetAnnotationSnapPoints(const GeomObjectBase* object);
