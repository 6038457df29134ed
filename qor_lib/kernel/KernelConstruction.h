#pragma once

#include "platform/kernel/IwTArray.h"
#include "runtime/ParamPlane.h"
#include "runtime/Point.h"

#include <array>
#include <vector>

class IwAxis2Placement;
class IwBrep;
class IwBrepData;
class IwBSplineCurve;
class IwBSplineSurface;
class IwCompositeCurve;
class IwContext;
class IwCurve;
class IwPlane;
class IwSurface;
class IwSurfaceCache;
struct IwExtent2d;
struct IwGwSurfaceHeader;
struct NLibCurve;

// Every kernel object the system creates is made through these functions, in
// the given context or, without one, in the calling thread's context. A failed
// construction gives null.

// A copy of the source, or an empty curve of dimension 3 for null.
IwBSplineCurve* NewIwBSplineCurve(IwContext* context, const IwBSplineCurve* source);
IwBSplineCurve* NewIwBSplineCurve(const IwBSplineCurve* source);
// A curve from a fitting-library record (the kernel's raw curve form); null
// when the record is not a valid curve.
IwBSplineCurve* NewIwBSplineCurve(IwContext* context, long dimension, const NLibCurve& record);
IwBSplineCurve* NewIwBSplineCurve(long dimension, const NLibCurve& record);
// A composite curve over the curves, which it takes over; the optional lists
// (per-curve integers, parameters) may be null.
IwCompositeCurve* NewIwCompositeCurve(IwContext* context, long dimension, const IwTArray<IwCurve*>& curves,
                                      bool closed, const std::vector<long>* flags,
                                      const std::vector<double>* parameters);
IwCompositeCurve* NewIwCompositeCurve(long dimension, const IwTArray<IwCurve*>& curves, bool closed,
                                      const std::vector<long>* flags, const std::vector<double>* parameters);
// The kernel's own copy of the curve.
IwBSplineCurve* CopyIwBSplineCurve(IwContext* context, const IwBSplineCurve* curve);
IwBSplineCurve* CopyIwBSplineCurve(const IwBSplineCurve* curve);

IwBSplineCurve* NewLine(IwContext* context, const BasePoint3D<double>& start, const BasePoint3D<double>& end,
                        long dimension);
IwBSplineCurve* NewLine(const BasePoint3D<double>& start, const BasePoint3D<double>& end, long dimension);
// The full circle on the frame's x and y axes; null for a radius of 1e-12 or less.
IwBSplineCurve* NewCircle(IwContext* context, const BaseParamPlane<double>& frame, double radius,
                          long dimension);
IwBSplineCurve* NewCircle(const BaseParamPlane<double>& frame, double radius, long dimension);
// The arc from startDegrees to endDegrees counter-clockwise about the frame's z
// axis; an arc across the x axis starts on a frame turned to the start angle.
IwBSplineCurve* NewArc(IwContext* context, const BaseParamPlane<double>& frame, double radius,
                       double startDegrees, double endDegrees, long dimension);
IwBSplineCurve* NewArc(const BaseParamPlane<double>& frame, double radius, double startDegrees,
                       double endDegrees, long dimension);
IwBSplineCurve* NewEllipse(IwContext* context, const BaseParamPlane<double>& frame, double xRadius,
                           double yRadius, long dimension);
IwBSplineCurve* NewEllipse(const BaseParamPlane<double>& frame, double xRadius, double yRadius,
                           long dimension);

// A copy of the source surface, or an empty surface for null (to be given its
// shape with SetFromGwNurbs).
IwBSplineSurface* NewIwBSplineSurface(IwContext* context, const IwBSplineSurface* source);
IwBSplineSurface* NewIwBSplineSurface(const IwBSplineSurface* source);
// A surface from a raw record (see GwSurfaceRecords.h); null when the record
// is not a valid surface. The stand-in always copies the record, so the form
// with a flag (records the caller laid out itself) builds the same surface.
IwBSplineSurface* NewIwBSplineSurface(IwContext* context, const IwGwSurfaceHeader* record);
IwBSplineSurface* NewIwBSplineSurface(const IwGwSurfaceHeader* record);
IwBSplineSurface* NewIwBSplineSurface(IwContext* context, IwGwSurfaceHeader* record, long flag);
IwBSplineSurface* NewIwBSplineSurface(IwGwSurfaceHeader* record, long flag);
// The plane origin + u·width·x + v·height·y over the domain; null when the
// frame's axes are zero or parallel, a size is zero or the domain is empty.
IwPlane* NewPlane(IwContext* context, const BaseParamPlane<double>& frame, double width, double height,
                  const IwExtent2d& domain);
IwPlane* NewPlane(const BaseParamPlane<double>& frame, double width, double height, const IwExtent2d& domain);
// A copy of a plane, made in the source plane's own context.
IwPlane* NewPlane(const IwPlane* plane);

// A copy of the source, or for null an empty B-rep with the model tolerance.
IwBrep* NewIwBrep(IwContext* context, const IwBrep* source);
IwBrep* NewIwBrep(const IwBrep* source);

// An empty B-rep storage record.
IwBrepData* NewIwBrepData(IwContext* context);
IwBrepData* NewIwBrepData();

// An evaluation cache of the surface over the extent, which must be a
// rectangle of positive size inside the surface's natural domain; the six
// values are kept as given. Null otherwise.
IwSurfaceCache* NewIwSurfaceCache(IwContext* context, const IwSurface* surface, const IwExtent2d& extent,
                                  const std::array<double, 6>& values);
IwSurfaceCache* NewIwSurfaceCache(const IwSurface* surface, const IwExtent2d& extent,
                                  const std::array<double, 6>& values);

IwAxis2Placement ConvertParamPlane(const BaseParamPlane<double>& frame);
BaseParamPlane<double> ConvertIwAxis2Placement(const IwAxis2Placement& placement);
