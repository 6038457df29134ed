#pragma once

// Closest points and ray hits on kernel faces and surfaces, through the
// kernel's topology solver.

#include "runtime/Point.h"

#include "platform/kernel/IwBase.h"

class IwBrep;
class IwFace;
class IwSurface;
class IwTopology;
struct IwSolution;

inline BasePoint3D<double> ToBasePoint(const IwPoint3d& p)
{
    return {p.x, p.y, p.z};
}
inline IwPoint3d ToIwPoint(const BasePoint3D<double>& p)
{
    return {p.x, p.y, p.z};
}

// The point a solver answer stands for, with the (u, v) and the on-face flag
// when it lies on a face; false for an answer without element or parameters.
bool GetIwTopologySolverPoint(const IwSolution& solution, BasePoint3D<double>& point, IwPoint2d* uv,
                              bool* onFace, IwTopology** element);

// The closest point of the face. The element prefers a vertex to an edge to the
// face. A (u, v) asked for when the point lies on the face's boundary comes
// from the untrimmed surface.
bool GetClosestPoint(const IwFace* face, const BasePoint3D<double>& point, BasePoint3D<double>& closest,
                     IwPoint2d* uv, IwTopology** element);
// The closest point of the untrimmed surface over its natural domain.
bool GetClosestPoint(const IwSurface* surface, const BasePoint3D<double>& point, IwPoint2d* uv,
                     BasePoint3D<double>* closest);
// The closest point of the whole B-rep (the first answer of the solver).
bool GetClosestPoint(const IwBrep* brep, const BasePoint3D<double>& point, BasePoint3D<double>& closest,
                     IwPoint2d* uv, bool* onFace, IwTopology** element);

// Where the ray from the origin along the direction meets the face (the hit
// nearest the origin); with the fallback, a ray that misses gives the face's
// point closest to it.
bool SolveRay(const IwFace* face, const BasePoint3D<double>& origin, const BasePoint3D<double>& direction,
              bool fallback, BasePoint3D<double>& point, IwPoint2d* uv);
