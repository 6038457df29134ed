#pragma once

// Kernel B-reps of the primitive solids, each placed on a frame (origin and
// axes). Null when a size is too small or the kernel refuses the shape.

#include "runtime/ParamPlane.h"

class BRep;
class IwBrep;

// The box from the frame's origin along its axes; a negative size extends the
// box the other way from the origin.
IwBrep* CreateIwBox(const BaseParamPlane<double>& frame, double x, double y, double z);
// The sphere about the frame's origin, its poles on the frame's z axis.
IwBrep* CreateIwSphere(const BaseParamPlane<double>& frame, double radius);
// The cylinder on the frame's xy plane, its axis the frame's z axis.
IwBrep* CreateIwCylinder(const BaseParamPlane<double>& frame, double radius, double height);
// The cone with its base on the frame's xy plane and its apex on the z axis.
IwBrep* CreateIwCone(const BaseParamPlane<double>& frame, double radius, double height);

// The same primitives as document objects, made with default options; null
// where the kernel form is null. CreatePlane is the plane of CreateIwPlane.
BRep* CreatePlane(const BaseParamPlane<double>& frame, double width, double height);
BRep* CreateBox(const BaseParamPlane<double>& frame, double x, double y, double z);
BRep* CreateSphere(const BaseParamPlane<double>& frame, double radius);
BRep* CreateCylinder(const BaseParamPlane<double>& frame, double radius, double height);
BRep* CreateCone(const BaseParamPlane<double>& frame, double radius, double height);
