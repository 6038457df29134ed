#pragma once

// Curves through points and least-squares fits by the fitting library, handed
// back as kernel objects in the calling thread's context.

#include "kernel/IwBase.h"
#include "runtime/Plane.h"
#include "runtime/Point.h"

#include <cstddef>
#include <vector>

class IwBSplineCurve;

// Parameters of the points (method 1 for type 0, 2 for type 1, else 3); false on failure.
bool Parameterize(const BasePoint3D<double>* points, std::size_t count, IwCurveParameterizationType type,
                  std::vector<double>& parameters);

// A curve of the degree through the points, or null. Optional: one tangent per
// point (degree 2 or 3 only), one parameter per point, the end tangents. A
// closed curve comes back periodic over the given parameter range; its points
// must repeat the first as the last (a list that does not is closed here, unless
// parameters are given for it).
IwBSplineCurve* NLibInterpolateCurve(const BasePoint3D<double>* points, const BasePoint3D<double>* tangents,
                                     std::size_t count, long degree, bool closed, IwCurveParameterizationType type,
                                     const double* parameters, const BasePoint3D<double>* startTangent,
                                     const BasePoint3D<double>* endTangent);

// A least-squares curve with about controlPointCount control points; with
// `flag` clear its ends are held at the first and last point. Tangents are not
// taken yet: passing them gives null.
IwBSplineCurve* NLibLeastSquaresFitCurve(const BasePoint3D<double>* points, const BasePoint3D<double>* tangents,
                                         std::size_t count, long controlPointCount, long degree, bool flag,
                                         IwCurveParameterizationType type, const double* parameters);

// The least-squares plane of the points; false on failure.
bool NLibLeastSquaresFitPlane(const BasePoint3D<double>* points, std::size_t count, BasePlane<double>& plane);
