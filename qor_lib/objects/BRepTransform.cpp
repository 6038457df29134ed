#include "objects/BRepTransform.h"

#include "kernel/BrepSewing.h"
#include "kernel/KernelConstruction.h"
#include "kernel/NLibRecords.h"
#include "kernel/SurfaceUtilities.h"
#include "objects/CurveEvaluation.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "runtime/ParamPlane.h"

#include <map>

namespace
{
// Each face's two sides change places, so that a mirrored solid has its material inside again.
void TurnFacesRound(IwBrep& brep)
{
    IwTArray<IwFace*> faces;
    brep.GetFaces(faces);
    for (IwFace* face : faces)
    {
        IwFaceuse* same = face->GetFaceuse(IW_OT_SAME);
        IwFaceuse* opposite = face->GetFaceuse(IW_OT_OPPOSITE);
        if (!same || !opposite)
            continue;
        IwShell* sameShell = same->GetShell();
        IwShell* oppositeShell = opposite->GetShell();
        if (!sameShell || !oppositeShell || sameShell == oppositeShell)
            continue;
        oppositeShell->AddFaceuse(*same);
        sameShell->AddFaceuse(*opposite);
    }
}

bool TransformSurfaceGenerally(IwFace* face, IwSurface* surface, const BaseMatrix<double>& matrix,
                               std::map<IwSurface*, IwSurface*>& done)
{
    auto found = done.find(surface);
    if (found != done.end())
        return found->second == surface || face->SetSurface(found->second) == IW_SUCCESS;
    auto* bspline = dynamic_cast<IwBSplineSurface*>(surface);
    if (!bspline || !Transform(bspline, matrix))
        return false;
    done[surface] = surface;
    return true;
}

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
} // namespace

bool Transform(IwBrep* brep, const BaseMatrix<double>& matrix)
{
    if (!brep)
        return false;
    BaseParamPlane<double> frame;
    bool scaled = false;
    double scale = 1;
    // A kernel placement is right-handed, so a mirroring matrix takes the general road.
    const bool mirrors = matrix.Determinant() < 0;
    const bool rigid = !mirrors && CalcIsRigidBodyTransform(matrix, frame, &scaled, &scale);
    const IwAxis2Placement placement = rigid ? ConvertParamPlane(frame) : IwAxis2Placement();
    const IwVector3d scaleVector(scale, scale, scale);
    const IwVector3d* scaling = rigid && scaled ? &scaleVector : nullptr;
    if (!rigid && brep->TurnToNURBS() != IW_SUCCESS)
        return false;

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
        if (rigid)
        {
            if (curve->Transform(placement, scaling) == IW_SUCCESS)
                continue;
        }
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
        const bool moved = rigid ? TransformSurfaceRigidly(face, surface, placement, scaling, matrix, done)
                                 : TransformSurfaceGenerally(face, surface, matrix, done);
        if (!moved)
            return false;
    }

    if (mirrors)
        TurnFacesRound(*brep);
    if (!rigid || scaled)
        ResetTolerances(brep, 0, false);
    return true;
}
