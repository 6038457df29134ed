#include "platform/kernel/occt/OcctCreaseFaceDivide.h"

#include "platform/kernel/occt/OcctFaceUVBounds.h"
#include "platform/kernel/occt/OcctLinearTransfer.h"

#include <BRep_Tool.hxx>
#include <Precision.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeExtend.hxx>
#include <ShapeExtend_CompositeSurface.hxx>
#include <ShapeFix_ComposeShell.hxx>
#include <ShapeUpgrade_SplitSurface.hxx>
#include <ShapeUpgrade_WireDivide.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>

Standard_Boolean OcctCreaseFaceDivide::SplitSurface()
{
    const Handle(ShapeUpgrade_SplitSurface) split = GetSplitSurfaceTool();
    if (split.IsNull())
        return Standard_False;
    if (myResult.IsNull() || myResult.ShapeType() != TopAbs_FACE)
    {
        myStatus |= ShapeExtend::EncodeStatus(ShapeExtend_FAIL3);
        return Standard_False;
    }
    const TopoDS_Face face = TopoDS::Face(myResult);
    TopLoc_Location location;
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face, location);
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    OcctFaceUVBounds(face, u0, u1, v0, v1);
    if (Precision::IsInfinite(u0) || Precision::IsInfinite(u1) || Precision::IsInfinite(v0) ||
        Precision::IsInfinite(v1))
        return Standard_False;
    // A little past the trims, so that every curve on the face lies on the patches.
    double su0 = 0, su1 = 0, sv0 = 0, sv1 = 0;
    surface->Bounds(su0, su1, sv0, sv1);
    const auto widen = [](double& lo, double& hi, double surfaceLo, double surfaceHi) {
        const double by = (hi - lo) * 0.01;
        if (lo > surfaceLo)
            lo -= std::min(by, lo - surfaceLo);
        if (hi < surfaceHi)
            hi += std::min(by, surfaceHi - hi);
    };
    if (!surface->IsUPeriodic())
        widen(u0, u1, su0, su1);
    if (!surface->IsVPeriodic())
        widen(v0, v1, sv0, sv1);
    split->Init(surface, u0, u1, v0, v1);
    split->Perform(mySegmentMode);
    if (!split->Status(ShapeExtend_DONE))
        return Standard_False;
    // A changed surface would raise the tolerances of the original vertices when the pieces are made to agree
    // with it: the face gets copies.
    if (split->Status(ShapeExtend_DONE3))
        for (TopExp_Explorer e(face, TopAbs_VERTEX); e.More(); e.Next())
            if (!Context()->IsRecorded(e.Current()))
                Context()->Replace(e.Current(), TopoDS::Vertex(e.Current().EmptyCopied()));
    ShapeFix_ComposeShell compose;
    compose.Init(split->ResSurfaces(), location, face, Precision());
    compose.SetContext(Context());
    compose.SetMaxTolerance(MaxTolerance());
    // The composition and the division of the face's edges that follows share the edges' transfer tool, as OCCT
    // has them share its own.
    if (const Handle(ShapeUpgrade_WireDivide) wires = GetWireDivideTool(); !wires.IsNull())
    {
        const Handle(ShapeAnalysis_TransferParameters) tool = wires->GetTransferParamTool();
        if (!tool.IsNull() && tool->DynamicType() == STANDARD_TYPE(ShapeAnalysis_TransferParametersProj))
            wires->SetTransferParamTool(new OcctLinearTransfer);
        compose.SetTransferParamTool(wires->GetTransferParamTool());
    }
    compose.Perform();
    if (compose.Status(ShapeExtend_FAIL) || !compose.Status(ShapeExtend_DONE))
        myStatus |= ShapeExtend::EncodeStatus(ShapeExtend_FAIL2);
    myResult = compose.Result();
    myStatus |= ShapeExtend::EncodeStatus(ShapeExtend_DONE2);
    return Standard_True;
}
