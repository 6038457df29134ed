#pragma once

// Maps space from a base surface onto a target surface: a point is described by the (u, v) of its closest
// base point and its height along the base normal, and goes to the same (u, v) of the target, after an
// optional swap and reversal of the parameters, at the same height along the target normal.  Both
// surfaces are first reparameterized onto the unit square, so (u, v) are fractions of each face's extent;
// points beyond an edge of the base go beyond the matching edge of the target, which is then extended.
// In projective mode the target is a surface fitted through the base's normals' hits on a B-rep.  One
// thread only.

#include "factories/deform/SpaceDeformer.h"
#include "kernel/SurfaceUtilities.h"
#include "objects/BRep.h"
#include "objects/Face.h"

#include <memory>

class IwBSplineSurface;
class IwSurfaceProjector;

class FlowSurfaceSpaceDeformer : public IwSpaceDeformerDer
{
public:
    FlowSurfaceSpaceDeformer();
    ~FlowSurfaceSpaceDeformer() override;

    // False when a face is missing or either has no B-spline surface.
    bool Initialize(Face* base, Face* target);
    // The target as the fit of where the base's normals meet the B-rep; false when none meets it.
    bool InitializeProjective(Face* base, BRep* target);
    // Swap and flips from where the two faces were clicked; all clear when either has no click point.
    void CalculateUVAlign();
    void DeformPointDer(const IwVector3d& p, IwVector3d& q, IwVector3d& dx, IwVector3d& dy,
                        IwVector3d& dz) override;

    // A B-spline copy of the face's surface cut to its trims' parameter box, over the unit square (owned by
    // the caller); null when the face has no B-spline surface.
    static IwBSplineSurface* InitializeSurface(Face* face);
    // The corner of the unit square nearest the face's click point, and whether the click lies nearer the
    // corner's outgoing side than its incoming one.
    static bool GetClickCorner(Face* face, IwBSplineSurface* surface, SurfaceCorner_Type& corner,
                               bool& nearOutgoing);
    static double DistanceToEdge(IwBSplineSurface* surface, SurfaceEdge_Type side,
                                 const BasePoint3D<double>& p);
    // Grows the extended copy of the target past the sides that (u, v) lies beyond.
    void ExtendTargetSurface(const BasePoint2D<double>& uv);

    bool swapUV = false;
    bool flipU = false;
    bool flipV = false;
    bool flipNormal = false;
    bool straight = false;

    const IwBSplineSurface* GetTargetSurface() const { return targetSurface.get(); }
    bool IsProjective() const { return projective; }
    // Grid passes and nodes of the last projective initialization.
    int GetProjectivePasses() const { return projectivePasses; }
    size_t GetProjectiveNodes() const { return projectiveNodes; }

private:
    // The target's frame at (u', v'): its point at height h, normal and (offset) derivatives.
    void TargetFrame(const IwBSplineSurface* surface, const BasePoint2D<double>& uv,
                     const BasePoint3D<double>& baseNormal, double h, BasePoint3D<double>& point,
                     BasePoint3D<double>& normal, BasePoint3D<double>& du, BasePoint3D<double>& dv) const;
    BasePoint2D<double> MapParameters(const BasePoint2D<double>& uv) const;
    // Takes the base surface (and sets up its closest points).
    void SetBaseSurface(IwBSplineSurface* surface);

    CRefPtr<Face> baseFace;
    CRefPtr<Face> targetFace;
    std::unique_ptr<IwBSplineSurface> baseSurface;
    // Closest points on the base surface, set up once for the pass.
    std::unique_ptr<IwSurfaceProjector> baseProjector;
    std::unique_ptr<IwBSplineSurface> targetSurface;
    std::unique_ptr<IwBSplineSurface> extendedTarget;
    bool projective = false;
    bool singularSide[4] = {false, false, false, false};
    int projectivePasses = 0;
    size_t projectiveNodes = 0;
};

// The first derivatives of the offset surface S + h n / |n| at uv; zero where the normal degenerates.
void EvaluateOffsetSurfaceDerivatives(const IwBSplineSurface* surface, const BasePoint2D<double>& uv,
                                      double h, BasePoint3D<double>& du, BasePoint3D<double>& dv);
