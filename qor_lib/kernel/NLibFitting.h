#pragma once

// Curves through points and least-squares fits by the fitting library, handed
// back as kernel objects in the calling thread's context.

#include "platform/kernel/IwBase.h"
#include "runtime/Plane.h"
#include "runtime/Point.h"

#include <cstddef>
#include <vector>

class IwBSplineCurve;
class IwBSplineSurface;

// Parameters of the points (method 1 for type 0, 2 for type 1, else 3); false on failure.
bool Parameterize(const BasePoint3D<double>* points, std::size_t count, IwCurveParameterizationType type,
                  std::vector<double>& parameters);

// Parameters of a grid of nu × nv points (rows of nu, u fastest): nu u values
// and nv v values; false on failure.
bool ParameterizeGrid(const BasePoint3D<double>* points, std::size_t nu, std::size_t nv,
                      IwCurveParameterizationType type, std::vector<double>& uParameters,
                      std::vector<double>& vParameters);

// Boundary tangents of a grid: one per row (nv) for the u start and end, one per
// column (nu) for the v start and end. A list is used only when it has exactly
// that many entries; a vector of squared length below 1e-24 counts as absent
// (estimated from the points). A nonzero mode takes the vectors as directions
// only, otherwise as derivatives by the parameter.
struct InterpolatePointsTangentInfo
{
    std::vector<BasePoint3D<double>> uStart, uEnd, vStart, vEnd;
    unsigned mode = 0;
};

// A surface of the degrees through the grid, or null. A closed direction (of
// more than 2 points) comes back periodic over its given parameter range; its
// points must repeat the first column (row) as the last. Optional: the
// parameters of each direction and the boundary tangents.
IwBSplineSurface* NLibInterpolatePoints(const BasePoint3D<double>* grid, std::size_t nu, std::size_t nv,
                                        long degreeU, long degreeV, bool closedU, bool closedV,
                                        const std::vector<double>* uParameters,
                                        const std::vector<double>* vParameters,
                                        const InterpolatePointsTangentInfo* tangentInfo);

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
// `flag` clear its ends are held at the first and last point. Optional: one
// tangent per point (a derivative by the parameter), fitted along with the
// points and held at held ends; the parameters of the points.
IwBSplineCurve* NLibLeastSquaresFitCurve(const BasePoint3D<double>* points, const BasePoint3D<double>* tangents,
                                         std::size_t count, long controlPointCount, long degree, bool flag,
                                         IwCurveParameterizationType type, const double* parameters);

// The least-squares plane of the points; false on failure.
bool NLibLeastSquaresFitPlane(const BasePoint3D<double>* points, std::size_t count, BasePlane<double>& plane);
