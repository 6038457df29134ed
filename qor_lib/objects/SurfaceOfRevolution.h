#pragma once

// Free-form stand-ins for surfaces of revolution, whose control points users can then drag.

class IwBSplineSurface;
class IwSurface;

// A non-rational surface, periodic about the axis, approximating a full revolution (angles 0 to 360
// degrees) within the model tolerance; null for a partial revolution or any other surface. The caller owns
// it.
IwBSplineSurface* ApproximateSurfOfRevolution(const IwSurface* revolution);
