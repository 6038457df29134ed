#pragma once

// Rounding or bevelling between two separate surfaces: both are split where they cross, the pieces on the
// sides of the hint points are kept and joined into one sheet along the crossing, and that shared edge is
// filleted with the fillet driver (IwSurfaceFilleting.cpp).

#include "platform/kernel/IwBase.h"

#include <vector>

class IwBrep;
class IwContext;
class IwFace;

class IwInterface
{
public:
    // face1 and face2 are faces of one-face B-reps, point1 and point2 points on the parts to keep.
    // `second` holds the sizes: a radius, or for a chamfer (d = 2) the distance on face 1 then the one on
    // face 2. b = 1 makes the radius a constant distance between the round's contact lines; d of 3 to 5
    // (blend sections) cannot be honoured. `first`, a, c and `mode` are taken as given. IW_SUCCESS with the
    // new sheet of the two kept pieces and the round in `result`; IW_ERR_GENERAL, no B-rep, when the
    // surfaces do not cross, a hint lies on no piece or the fillet fails.
    IwStatus SurfaceFilleting(IwContext& context, const IwFace& face1, const IwFace& face2, const IwPoint3d& point1,
                              const IwPoint3d& point2, const std::vector<double>& first,
                              const std::vector<double>& second, unsigned long a, unsigned long b, double tolerance,
                              double c, unsigned long mode, unsigned long d, IwBrep*& result);
};
