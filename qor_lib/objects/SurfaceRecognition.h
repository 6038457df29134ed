#pragma once

// Planes, cylinders, cones and spheres recognised in kernel surfaces, with the
// frames the document works with.

#include "runtime/ParamPlane.h"

class IwSurface;

// The plane's frame, z along the surface's normal.
bool IsAnalyticPlane(const IwSurface* surface, BaseParamPlane<double>& frame);
// The frame at the start of the cylinder's extent along its axis.
bool IsCylinder(const IwSurface* surface, BaseParamPlane<double>* frame, double* radius, double* height);
// A cone with a true apex: the frame sits at the wide end with z towards the
// apex, the radius is the wide end's. A cut-off cone is no cone.
bool IsCone(const IwSurface* surface, BaseParamPlane<double>* frame, double* radius, double* height);
bool IsSphere(const IwSurface* surface, BaseParamPlane<double>* frame, double* radius);
