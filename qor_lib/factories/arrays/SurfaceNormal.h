#pragma once

// The surface normal that the curve and gem arrays stand their copies on.

#include "runtime/Point.h"

class GeomObjectBase;

// For a face, or the nearest face of a B-rep, the unit normal (turned with a reversed face) at the place
// closest to the point; false for other objects or when no closest place is found.
bool GetSurfaceNormal(GeomObjectBase* object, const BasePoint3D<double>& point, BasePoint3D<double>& normal);
