#pragma once

// The faces a list of object snaps touches, each once with a point on it: the face of an "On srf" snap or
// of a face snap, the faces of the B-rep edge a snap lies on, the face a hole's centre lies on.  The snap
// frames and the on-surface snap planes are made from them.  Main thread only.

#include "runtime/Point.h"
#include "script/OsnapPoint.h"

#include <vector>

class Face;
class PointPicker;

struct FacePoint
{
    Face* face = nullptr;
    BasePoint3D<double> point;
    BasePoint2D<double> uv;
    bool hasUV = false;

    // True when the surface parameters are known afterwards (computed as the face's closest point).
    bool CalcUVPt(const PointPicker& picker);
};

// One record per face, in face order; a later snap on a face only adds the parameters the first lacked.
void GatherFaceOsnapPoints(const PointPicker& picker, const std::vector<OsnapPoint>& snaps, std::vector<FacePoint>& out);
