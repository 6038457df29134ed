#pragma once

#include "platform/kernel/IwBase.h"
#include "platform/kernel/IwTArray.h"

#include <vector>

class IwBrep;
class IwFace;
class IwSurface;
class IwTopology;

// What a solve looks for: the points of the shape closest to the query, where
// a ray (from the query point along the guide vector) meets the shape, and the
// points of the shape closest to that ray.
enum IwSolveOperation : long
{
    IW_SO_MINIMIZE = 3,
    IW_SO_RAY_INTERSECT = 8,
    IW_SO_RAY_MINIMIZE = 13,
};

// Faces of one B-rep that a solve works on; no faces means the whole B-rep.
struct IwShape
{
    const IwBrep* brep = nullptr;
    IwTArray<IwFace*> faces;
};

// One answer of a solve: the element of the solved shape it lies on (a face,
// edge or vertex), the kernel class of the query element (0 for a query point),
// and parameters: the query element's first (two for a face, one for an edge,
// none for a vertex or point), then the solved element's in the same way.
struct IwSolution
{
    long queryType = 0;
    std::vector<double> params;
    IwTopology* element = nullptr;
    double distance = 0;
};

// The requested type is accepted as the kernel defines it; every solve here
// gives all answers at the smallest distance found (several when the point is
// as close to a vertex as to the edges and faces around it), ordered vertex,
// edge, face. Answers farther than maxDistance are dropped. The operations on
// shapes answer 1000 with at least one solution, IW_ERR_GENERAL otherwise.
class IwTopologySolver
{
public:
    static IwStatus BrepPointSolve(const IwBrep& brep, const IwPoint3d& point, long operation,
                                   long requestedType, const IwVector3d* guide,
                                   std::vector<IwSolution>& solutions, double tolerance, double maxDistance);
    static IwStatus ShapePointSolve(const IwShape& shape, const IwPoint3d& point, long operation,
                                    long requestedType, const IwVector3d* guide,
                                    std::vector<IwSolution>& solutions, double tolerance, double maxDistance);
    // The closest points between two shapes (operation 3 only); the solutions lie
    // on `shape`, and their query element is the nearest element of `query`.
    static IwStatus ShapeShapeSolve(const IwShape& query, const IwShape& shape, long operation,
                                    std::vector<IwSolution>& solutions, double tolerance, double maxDistance);
    // The closest point of the surface over the domain, trims of faces ignored.
    static IwStatus SurfacePointSolve(const IwSurface& surface, const IwExtent2d& domain,
                                      const IwPoint3d& point, long operation, double tolerance,
                                      IwPoint2d& uv);
};
