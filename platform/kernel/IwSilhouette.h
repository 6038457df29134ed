#pragma once

#include "platform/kernel/IwBase.h"

#include <vector>

class IwBSplineCurve;
class IwContext;
class IwEdge;
class IwFace;

// The silhouette curves of a face: where its surface turns from facing the viewer to facing away, as seen
// along a direction (parallel view) or from an eye point (perspective), kept where they lie inside the
// trimmed face. Curves that the surface's shape gives exactly (a sphere's outline circle, a cylinder's
// outline lines) keep their exact form; others are fitted within the tolerance. The curves are made in the
// context and owned by the caller; the face's own boundary is not among them. IW_EMPTY_RESULT when the face
// has no silhouette.
IwStatus IwCreateFaceSilhouettes(IwContext& context, const IwFace& face, const IwVector3d& viewPoint, bool perspective,
                                 double tolerance, std::vector<IwBSplineCurve*>& curves);

// Where an edge runs at each of the parameters (of its interval): its point and the normal there of each face
// that uses it, as the faces are oriented in the B-rep (out of the material for a face of a solid), in the
// order the B-rep lists the faces. A face whose normal is undefined there gives none.
struct IwEdgeFaceNormals
{
    IwPoint3d point;
    std::vector<IwVector3d> normals;
};
IwStatus IwEvaluateEdgeFaceNormals(const IwEdge& edge, const std::vector<double>& params,
                                   std::vector<IwEdgeFaceNormals>& samples);
