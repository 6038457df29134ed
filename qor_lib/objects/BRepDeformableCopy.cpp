// The deformable copy of a B-rep: its untrimmed surfaces of revolution turned into free-form surfaces over
// the same domains, so that their control points can be offered as edit points.

#include "objects/BRepEditPoints.h"

#include "objects/BRep.h"
#include "objects/Face.h"
#include "objects/SurfaceOfRevolution.h"

#include "kernel/BrepCleanup.h"
#include "kernel/BrepUVRebuild.h"
#include "kernel/KernelConstruction.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurfOfRevolution.h"

#include <memory>

namespace
{
bool SameCorner(double u1, double v1, double u2, double v2)
{
    return (u1 - u2) * (u1 - u2) + (v1 - v2) * (v1 - v2) <= 1e-24;
}

// Whether the document face covers its surface's whole natural domain.
bool CoversWholeSurface(const Face& face, const IwSurface& surface)
{
    IwExtent2d extent;
    if (!face.IsNaturallyTrimmed(&extent))
        return false;
    const IwExtent2d domain = surface.GetNaturalUVDomain();
    return SameCorner(extent.u.min, extent.v.min, domain.u.min, domain.v.min) &&
           SameCorner(extent.u.max, extent.v.max, domain.u.max, domain.v.max);
}

// A free-form surface over the old surface's domain, so that the face's trims stay valid; null when none.
IwBSplineSurface* FreeFormOver(const IwSurface& surface)
{
    std::unique_ptr<IwBSplineSurface> freeForm(ApproximateSurfOfRevolution(&surface));
    if (!freeForm || freeForm->Reparameterize(surface.GetNaturalUVDomain()) != IW_SUCCESS)
        return nullptr;
    return freeForm.release();
}
} // namespace

BRep* CreateDeformableBRep(const BRep* brep)
{
    const IwBrep* kernel = brep ? brep->GetIwBrep() : nullptr;
    if (!kernel || HasCompositeEdges(kernel) || HasCompositeFaces(kernel))
        return nullptr;
    std::unique_ptr<IwBrep> copy(NewIwBrep(kernel));
    if (!copy)
        return nullptr;
    IwTArray<IwFace*> faces;
    copy->GetFaces(faces);
    const std::vector<CRefPtr<Face>>& documentFaces = brep->GetFaces();
    bool replaced = false;
    for (size_t k = 0; k < faces.GetSize() && k < documentFaces.size(); ++k)
    {
        const IwSurface* surface = faces[k]->GetSurface();
        if (!surface || !IwSurfOfRevolution::IsSurfOfRevolution(*surface) ||
            !CoversWholeSurface(*documentFaces[k], *surface))
            continue;
        IwBSplineSurface* freeForm = FreeFormOver(*surface);
        if (!freeForm)
            continue;
        if (!ReplaceSurface(faces[k], freeForm))
        {
            delete freeForm;
            continue;
        }
        replaced = true;
    }
    if (!replaced)
        return nullptr;
    UpdateVerticesFromUVCurves(copy.get());
    UpdateEdgesFromUVCurves(copy.get());
    BRep::CreateOptions options;
    options.propertiesSource = brep;
    options.noMeshes = true;
    return BRep::Create(copy.release(), options);
}
