#pragma once

// 3DM surfaces of revolution as kernel ones, on which the 3DM face's trims keep their place.

#include "fileio/ONParameterMap.h"

#include <string>

class IwContext;
class IwSurface;
class ON_RevSurface;

// The kernel surface turning the 3DM surface's profile about its axis through its angles, and how the 3DM
// surface's parameters map onto the kernel's (the angle in radians and the kernel profile's parameter); the
// map turns the parameter plane over exactly when turnOver asks the kernel surface to show the 3DM
// surface's other side. Null with the reason for a surface without an axis or profile, with angles not
// increasing or beyond a turn, or with a profile whose NURBS form runs at another pace.
IwSurface* CreateKernelRevSurface(IwContext& context, const ON_RevSurface& surface, bool turnOver,
                                  ONParameterMap& map, std::string& why);
