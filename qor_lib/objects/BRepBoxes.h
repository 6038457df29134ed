#pragma once

// Boxes of kernel faces and B-reps: the kernel's axis-aligned box of a face,
// and the accurate box of a face or B-rep measured in the coordinates of a frame.

#include "runtime/BoundingBox.h"
#include "runtime/ParamPlane.h"

class IwBrep;
class IwFace;

// The kernel's box of the face; false (and the box left alone) when it has none.
bool GetFaceBoundingBox(const IwFace* face, BoundingBox& box);

// The box of the face (when given) or else of the whole B-rep, in frame
// coordinates, found by probing the shape from far outside in each of the
// frame's six directions and by the closest points to planes on the sides of a
// grown box. False when the kernel has no box or a probe finds nothing.
bool CalculateAccurateTightBoundingBox(const IwBrep* brep, const IwFace* face, BoundingBox& box,
                                       const BaseParamPlane<double>& frame);
