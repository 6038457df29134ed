#include "objects/BRepTransform.h"

#include "kernel/BrepSewing.h"
#include "kernel/KernelConstruction.h"
#include "kernel/NLibRecords.h"
#include "kernel/SurfaceUtilities.h"
#include "objects/CurveEvaluation.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepGeneralTransform.h"
#include "runtime/ParamPlane.h"

#include <map>
#include <memory>
#include <set>

namespace
{
// The surface's B-spline form as a surface of its own (a plane's copy would stay a plane).
IwBSplineSurface* PlainBSplineCopy(const IwSurface* surface)
{
    const auto* bspline = dynamic_cast<const IwBSplineSurface*>(surface);
    if (!bspline || bspline->IsEmpty())
        return nullptr;
    NLibScope scope;
    const NLibSurface* record = my_create_nlib_surface(bspline, scope.Workspace());
    return record ? IwBSplineSurface::CreateFromRecord(*surface->GetContext(), *record) : nullptr;
}

// Whether every curved surface of the B-rep takes the uniformly scaled placement in its exact form.  A
// surface whose parameters would follow the scale (a cylinder's or cone's height) is refused by the kernel,
// and its B-spline form is parametrised unlike the trims on it, so such a B-rep must take the general road,
// where the trims follow the surfaces into their B-spline forms.  Planes fall back to B-spline forms with
// their own parameters and need no check.
bool CurvedSurfacesTakeScaledPlacement(const IwBrep& brep, const IwAxis2Placement& placement,
                                       const IwVector3d& scale)
{
    std::set<const IwSurface*> seen;
    IwTArray<IwFace*> faces;
    brep.GetFaces(faces);
    for (IwFace* face : faces)
    {
        const IwSurface* surface = face->GetSurface();
        if (!surface || dynamic_cast<const IwPlane*>(surface) || !seen.insert(surface).second)
            continue;
        std::unique_ptr<IwSurface> trial(surface->Copy(*surface->GetContext()));
        if (!trial || trial->Transform(placement, &scale) != IW_SUCCESS)
            return false;
    }
    return true;
}

// A rigid move that the kernel refuses for a surface falls back to moving a B-spline copy.
bool TransformSurfaceRigidly(IwFace* face, IwSurface* surface, const IwAxis2Placement& placement,
                             const IwVector3d* scale, const BaseMatrix<double>& matrix,
                             std::map<IwSurface*, IwSurface*>& done)
{
    auto found = done.find(surface);
    if (found != done.end())
        return found->second == surface || face->SetSurface(found->second) == IW_SUCCESS;
    if (surface->Transform(placement, scale) == IW_SUCCESS)
    {
        done[surface] = surface;
        return true;
    }
    IwBSplineSurface* copy = PlainBSplineCopy(surface);
    if (!copy)
        return false;
    if (!Transform(copy, matrix) || face->SetSurface(copy) != IW_SUCCESS)
    {
        delete copy;
        return false;
    }
    done[surface] = copy;
    return true;
}

// The matrix as the general transform takes it: the images of the axes, then the translation.
IwStatus TransformGenerally(IwBrep& brep, const BaseMatrix<double>& matrix)
{
    double rows[4][3];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            rows[i][j] = matrix.m[i][j];
    return IwTransformBrepGenerally(brep, rows);
}

// The placement and scale of an in-place move; false when the matrix takes the general road.
bool InPlaceMove(const IwBrep& brep, const BaseMatrix<double>& matrix, IwAxis2Placement& placement, bool& scaled,
                 double& scale)
{
    BaseParamPlane<double> frame;
    scaled = false;
    scale = 1;
    // A kernel placement is right-handed, so a mirroring matrix takes the general road.
    if (!(matrix.Determinant() > 0 && CalcIsRigidBodyTransform(matrix, frame, &scaled, &scale)))
        return false;
    placement = ConvertParamPlane(frame);
    return !scaled || CurvedSurfacesTakeScaledPlacement(brep, placement, IwVector3d(scale, scale, scale));
}
} // namespace

bool MovesInPlace(const IwBrep& brep, const BaseMatrix<double>& matrix)
{
    IwAxis2Placement placement;
    bool scaled = false;
    double scale = 1;
    return InPlaceMove(brep, matrix, placement, scaled, scale);
}

bool Transform(IwBrep* brep, const BaseMatrix<double>& matrix, bool* movedInPlace)
{
    if (movedInPlace)
        *movedInPlace = false;
    if (!brep)
        return false;
    IwAxis2Placement placement;
    bool scaled = false;
    double scale = 1;
    // Edges, trims and surfaces move together there, so that they keep agreeing.
    if (!InPlaceMove(*brep, matrix, placement, scaled, scale))
        return TransformGenerally(*brep, matrix) == IW_SUCCESS;
    if (movedInPlace)
        *movedInPlace = true;
    const IwVector3d scaleVector(scale, scale, scale);
    const IwVector3d* scaling = scaled ? &scaleVector : nullptr;

    IwTArray<IwVertex*> vertices;
    brep->GetVertices(vertices);
    for (IwVertex* vertex : vertices)
    {
        const IwPoint3d& p = vertex->GetPoint();
        const BasePoint3D<double> moved = matrix.Transform(BasePoint3D<double>{p.x, p.y, p.z}).Dehomogenize();
        vertex->SetPoint({moved.x, moved.y, moved.z});
    }

    IwTArray<IwCurve*> curves;
    brep->GetCurves(curves);
    for (IwCurve* curve : curves)
    {
        if (curve->Transform(placement, scaling) == IW_SUCCESS)
            continue;
        auto* bspline = dynamic_cast<IwBSplineCurve*>(curve);
        if (!bspline)
            return false;
        TransformCurve(bspline, matrix);
    }

    std::map<IwSurface*, IwSurface*> done;
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    for (IwFace* face : faces)
    {
        IwSurface* surface = face->GetSurface();
        if (!surface)
            continue;
        if (!TransformSurfaceRigidly(face, surface, placement, scaling, matrix, done))
            return false;
    }

    if (scaled)
        ResetTolerances(brep, 0, false);
    return true;
}
