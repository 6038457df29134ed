#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctOperation.h"
#include "platform/kernel/occt/OcctOwnCopy.h"

#include <BRep_Builder.hxx>
#include <Geom_ElementarySurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeUpgrade_ShapeDivideContinuity.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>

#include <memory>

namespace
{
GeomAbs_Shape Criterion(long continuity)
{
    return continuity <= 1 ? GeomAbs_C0 : continuity == 2 ? GeomAbs_C1 : GeomAbs_C2;
}

// Planes, cylinders, cones, spheres and tori are smooth everywhere: nothing to split.
bool MaySplit(const IwFace& face)
{
    const IwSurface* surface = face.GetSurface();
    if (!surface || surface->IsEmpty())
        return false;
    Handle(Geom_Surface) exact = OcctGeometry(*surface).surface;
    while (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(exact))
        exact = trimmed->BasisSurface();
    return !exact->IsKind(STANDARD_TYPE(Geom_ElementarySurface));
}

std::size_t CountFaces(const IwBrep& brep)
{
    IwTArray<IwFace*> faces;
    brep.GetFaces(faces);
    return faces.GetSize();
}
} // namespace

IwStatus IwBrep::SubdivideFacesAtDiscontinuities(const IwTArray<IwFace*>& faces, long continuity)
{
    bool any = false;
    for (const IwFace* face : faces)
    {
        if (face->GetBrep() != this)
            return IW_ERR_GENERAL;
        any |= MaySplit(*face);
    }
    if (!any)
        return IW_EMPTY_RESULT;
    IwBrep* result = nullptr;
    bool nothingToSplit = false;
    const IwStatus status = RunOcctOperation(
        *GetContext(), {this}, GetTolerance(),
        [&](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap& map, const Message_ProgressRange&)
        {
            OcctOwnCopy own = CopyForTool(shapes.front());
            // Only the listed faces are divided; the context carries their split
            // edges into the neighbouring faces when it is applied to the whole shape.
            BRep_Builder builder;
            TopoDS_Compound chosen;
            builder.MakeCompound(chosen);
            for (const IwFace* face : faces)
                if (MaySplit(*face))
                    for (const TopoDS_Shape& copied : own.history->Modified(map.FindShape(face)))
                        builder.Add(chosen, copied);
            Handle(ShapeBuild_ReShape) context = new ShapeBuild_ReShape;
            ShapeUpgrade_ShapeDivideContinuity divide(chosen);
            divide.SetContext(context);
            divide.SetBoundaryCriterion(Criterion(continuity));
            divide.SetPCurveCriterion(Criterion(continuity));
            divide.SetSurfaceCriterion(Criterion(continuity));
            IwOcctRun run;
            if (!divide.Perform(false))
            {
                nothingToSplit = !divide.Status(ShapeExtend_FAIL);
                return run;
            }
            run.result = context->Apply(own.shape);
            own.history->Merge(context->History());
            run.history = own.history;
            return run;
        },
        result);
    if (nothingToSplit)
        return IW_EMPTY_RESULT;
    if (status != IW_SUCCESS)
        return status == IW_EMPTY_RESULT ? IW_ERR_GENERAL : status;
    std::unique_ptr<IwBrep> owned(result);
    if (CountFaces(*result) == CountFaces(*this))
        return IW_EMPTY_RESULT;
    ReplaceContents(*result);
    return IW_SUCCESS;
}
