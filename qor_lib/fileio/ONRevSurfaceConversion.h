#pragma once

// 3DM surfaces of revolution as kernel ones and back, on which the faces' trims keep their place.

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

// The 3DM surface of revolution of a kernel one with the kernel's parameters (the angle in radians over both
// m_angle and m_t, and the kernel profile's), on which the kernel face's trims keep their place; null for
// other surfaces and where the profile has no 3DM form running at its own pace.
ON_RevSurface* CreateONRevSurface(const IwSurface& surface);
