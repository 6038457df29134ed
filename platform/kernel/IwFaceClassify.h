#pragma once

// Where a parameter point lies against a trimmed face: inside it, on its boundary or outside.

#include "platform/kernel/IwBase.h"

class IwFace;

enum IwPointClassification
{
    IW_PC_OUTSIDE = 0,
    IW_PC_INSIDE = 1,
    IW_PC_ON_BOUNDARY = 2,
};

// The class of the point (u, v) of the face's surface, the boundary taken as wide as the tolerance.
IwStatus IwClassifyFacePoint(const IwFace& face, const IwPoint2d& uv, double tolerance,
                             IwPointClassification& result);
