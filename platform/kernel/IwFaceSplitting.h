#pragma once

#include "platform/kernel/IwBase.h"

#include <vector>

class IwBrep;
class IwContext;
class IwCurve;
class IwFace;
class IwSurface;

// Cutting B-reps along curves, and the curves to cut them along.

// Splits the B-rep's faces, in place, along 3D curves that lie on them
// (within the tolerance) and where the cutting faces (of other B-reps) cross
// them: a face crossed from boundary to boundary becomes two. Cutting by the
// faces themselves keeps the cuts exact where their intersection curves would
// be approximations. Split faces and edges carry the attributes of what they
// came from; the edges made by the cuts carry none, which is how callers tell
// them. 1000 when a face was split, IW_EMPTY_RESULT when none was.
IwStatus IwSplitFacesAlongCurves(IwBrep& brep, const std::vector<const IwCurve*>& curves, double tolerance,
                                 const std::vector<const IwFace*>& cuttingFaces = {});

// The 3D curves where two faces (of any B-reps) meet, appended to `curves`
// (made in the context, owned by the caller).
IwStatus IwIntersectFaces(IwContext& context, const IwFace& face, const IwFace& other, double tolerance,
                          std::vector<IwCurve*>& curves);

// The parameters of the curve where it crosses the faces (all faces of the
// B-rep when none are listed), appended in no particular order.
IwStatus IwIntersectCurveFaces(const IwCurve& curve, const IwBrep& brep, const std::vector<const IwFace*>& faces,
                               double tolerance, std::vector<double>& parameters);

// The curve projected onto each face along a direction (parallel) or along the
// faces' normals (normal); each projected curve is appended with the face it
// lies on.
IwStatus IwProjectCurveParallel(IwContext& context, const IwCurve& curve, const IwVector3d& direction,
                                const std::vector<IwFace*>& faces, double tolerance, std::vector<IwCurve*>& curves,
                                std::vector<IwFace*>& onFaces);
IwStatus IwProjectCurveNormal(IwContext& context, const IwCurve& curve, const std::vector<IwFace*>& faces,
                              double tolerance, std::vector<IwCurve*>& curves, std::vector<IwFace*>& onFaces);

// The isoparametric curve of the surface over its natural domain: with
// direction 0 the curve along u at v = value, with 1 the curve along v at
// u = value. Null when the value lies outside the domain.
IwCurve* IwCreateIsoParametricCurve(IwContext& context, const IwSurface& surface, int direction, double value);

// Splits the B-rep's edges, in place, at the points (within the tolerance of
// an edge; a point at a vertex splits nothing). The pieces of a split edge
// carry its attributes. 1000 when an edge was split, IW_EMPTY_RESULT when none was.
IwStatus IwSplitEdgesAtPoints(IwBrep& brep, const std::vector<IwPoint3d>& points, double tolerance);
