#include "platform/kernel/IwTrimmingTools.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <GeomProjLib.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Standard_Failure.hxx>

namespace
{
IwCurve* Project(const IwEdge& edge, const IwSurface& surface, double tolerance)
{
    const IwCurve* curve = edge.GetCurve();
    const IwExtent1d t = edge.GetInterval();
    const IwExtent2d d = surface.GetNaturalUVDomain();
    try
    {
        Handle(Geom_Surface) bounded = new Geom_RectangularTrimmedSurface(OcctGeometry(surface).surface,
                                                                          d.u.min, d.u.max, d.v.min, d.v.max);
        double reached = tolerance;
        Handle(Geom2d_Curve) trim =
            GeomProjLib::Curve2d(OcctGeometry(*curve).curve3d, t.min, t.max, bounded, reached);
        if (trim.IsNull() || reached > tolerance)
            return nullptr;
        return MakeIwCurve2d(*surface.GetContext(), trim, t.min, t.max);
    }
    catch (const Standard_Failure&)
    {
        return nullptr;
    }
}
} // namespace

IwStatus IwTrimmingTools::CreateUVTrimCurves(IwBrep* brep)
{
    if (!brep)
        return IW_ERR_GENERAL;
    IwStatus status = IW_SUCCESS;
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    for (const IwFace* face : faces)
    {
        const IwSurface* surface = face->GetSurface();
        IwTArray<IwLoop*> loops;
        face->GetLoops(loops);
        for (const IwLoop* loop : loops)
        {
            const IwLoopuse* loopuse = loop->GetLoopuse(IW_OT_SAME);
            IwTArray<IwEdgeuse*> edgeuses;
            if (loopuse)
                loopuse->GetEdgeuses(edgeuses);
            for (IwEdgeuse* edgeuse : edgeuses)
            {
                const IwEdge* edge = edgeuse->GetEdge();
                if (edgeuse->GetParameterSpaceCurve() || !edge || edge->IsDegenerate() || !surface)
                    continue;
                double tolerance =
                    edge->GetTolerance() > 0 ? edge->GetTolerance() : brep->GetTolerance() / 100;
                if (IwCurve* trim = Project(*edge, *surface, std::max(tolerance, brep->GetTolerance())))
                    edgeuse->SetParameterSpaceCurve(trim);
                else
                    status = IW_ERR_GENERAL;
            }
        }
    }
    return status;
}
