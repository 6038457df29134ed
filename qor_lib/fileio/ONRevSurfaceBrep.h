#pragma once

// A 3DM surface of revolution stored on its own, as the one-face B-rep over its whole domain that a modeller
// would store with it.

#include <memory>

class ON_Brep;
class ON_RevSurface;

// The face's sides along the angle are arcs (a singular trim where the profile ends on the axis), its sides
// along the profile the profile's NURBS form turned to the angles at its ends; a full turn has one seam edge.
// The B-rep takes the surface; null (the surface deleted) for a surface without an axis or profile, or with
// angles not increasing.
std::unique_ptr<ON_Brep> CreateONRevSurfaceBrep(std::unique_ptr<ON_RevSurface> surface);
