#pragma once

// Boxes measured in the coordinates of a frame ("tight" boxes), their faces, and the
// two-entry cache an object keeps of them: one box in the world frame and one in
// the last other frame asked for. Frames that differ from a cached one only by
// quarter turns are answered from the cache by converting the box.

#include "runtime/BoundingBox.h"
#include "runtime/ParamPlane.h"

// One face of a box given in frame's coordinates: face 0 and 1 are min x and max x,
// 2 and 3 min y and max y, 4 and 5 (and any other value) min z and max z. The face
// frame's normal is the same for both faces of a pair (it does not point outward on
// the min faces).
void GetBoundingBoxFace(const BaseParamPlane<double>& frame, const BoundingBox& box, int face,
                        BaseParamPlane<double>& faceFrame, double& width, double& height);

// out = the box given in boxFrame's coordinates, measured in frame's coordinates
// (the corners are refreshed first). Exact only for frames that differ by quarter
// turns (AreFramesOrthogonal). An empty box gives an empty box.
void ConvertOrthogonalBox(BoundingBox& out, const BaseParamPlane<double>& frame, const BoundingBox& box,
                          const BaseParamPlane<double>& boxFrame);

void CacheTightBoundingBox(const BaseParamPlane<double>& frame, const BoundingBox& box,
                           BoundingBox& worldCache, BoundingBox& otherCache,
                           BaseParamPlane<double>& otherFrame);

// False when neither cache entry can answer for the frame.
bool GetCachedTightBoundingBox(BoundingBox& out, const BaseParamPlane<double>& frame,
                               const BoundingBox& worldCache, const BoundingBox& otherCache,
                               const BaseParamPlane<double>& otherFrame);
