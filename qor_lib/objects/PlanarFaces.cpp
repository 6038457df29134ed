#include "objects/PlanarFaces.h"

#include "kernel/BrepSewing.h"
#include "kernel/KernelAttributes.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelTolerance.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Curve.h"
#include "objects/CurveRegions.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "objects/ObjectServices.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "runtime/BoundingBox.h"

#include <algorithm>
#include <list>
#include <memory>

namespace
{
constexpr double c_ModelTolerance = 0.001;

// The curve copies a face is made from, deleted when it is made (the face holds its own).
struct OwnedCurves
{
    IwTArray<IwCurve*> curves;
    ~OwnedCurves()
    {
        for (std::size_t i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
    }
};

IwVector3d ToIw(const BasePoint3D<double>& v)
{
    return {v.x, v.y, v.z};
}

// The capping is what the document objects ask of this subsystem when they cap B-reps.
const bool c_Installed = [] {
    GetObjectServices().createPlanarEndCappedBRep = &CreatePlanarEndCappedBRep;
    return true;
}();
// The region's face in a new B-rep of the model tolerance, made within half of it; or, relative to the
// curves, made within the curves' tolerance and then toleranced by its own size.
IwBrep* MakeRegionFace(const CurveObjectRegion& region, const BasePoint3D<double>& normal, bool relative)
{
    OwnedCurves loops;
    region.CopyOuterInnerLoopSplines(loops.curves);
    std::unique_ptr<IwBrep> brep(NewIwBrep(nullptr));
    if (!brep)
        return nullptr;
    if (relative)
        brep->SetTolerance(GetRelativeTolerance(loops.curves, true), 0);
    const double tolerance = relative ? brep->GetTolerance() : brep->GetTolerance() / 2;
    IwFace* face = nullptr;
    if (brep->CreatePlanarFaceWith3DCurves(loops.curves, tolerance, ToIw(normal), nullptr, face) != IW_SUCCESS)
        return nullptr;
    if (relative)
        brep->SetTolerance(GetRelativeTolerance(brep.get(), false), 0);
    return brep.release();
}
} // namespace

IwBrep* CreatePlanarFace(const CurveObjectRegion& region, const BasePoint3D<double>& normal)
{
    return MakeRegionFace(region, normal, false);
}

IwBrep* CreatePlanarFaceAtCurvesTolerance(const CurveObjectRegion& region, const BasePoint3D<double>& normal)
{
    return MakeRegionFace(region, normal, true);
}

IwBrep* CreatePlanarFace(const CurveCluster& cluster, const BasePoint3D<double>& point,
                         const BasePoint3D<double>& normal, const BoundingBox* box)
{
    std::vector<IwBSplineCurve*> splines;
    cluster.CopyAllSplines(splines);
    OwnedCurves chain;
    for (IwBSplineCurve* spline : splines)
        chain.curves.Add(spline);
    if (splines.empty() || normal.LengthSq() == 0)
        return nullptr;

    // A chain that spans next to nothing across the plane bounds no face.
    const BaseParamPlane<double> frame(point, normal.Normalized());
    BoundingBox span;
    for (IwBSplineCurve* spline : splines)
    {
        IwExtent3d extent;
        if (spline->CalcBoundingBox(extent) != IW_SUCCESS)
            return nullptr;
        const BasePoint3D<double> corners[2] = {{extent.min.x, extent.min.y, extent.min.z},
                                                {extent.max.x, extent.max.y, extent.max.z}};
        span.Union(corners, 2);
    }
    if (box && box->valid)
        span.Union(*box);
    span.UpdateBoxPoints();
    BoundingBox across;
    for (const BasePoint3D<double>& corner : span.corners)
    {
        const BasePoint3D<double> local = frame.ConvertCoordinateBasis(corner);
        across.Union(&local, 1);
    }
    if (across.max.x - across.min.x < c_ModelTolerance && across.max.y - across.min.y < c_ModelTolerance)
        return nullptr;

    std::unique_ptr<IwBrep> brep(NewIwBrep(nullptr));
    const IwPoint3d origin{point.x, point.y, point.z};
    IwFace* face = nullptr;
    if (!brep || brep->CreatePlanarFaceWith3DCurves(chain.curves, c_ModelTolerance / 2, ToIw(frame.zaxis), &origin,
                                                    face) != IW_SUCCESS)
        return nullptr;
    return brep.release();
}

BRep* CreatePlanarEndCappedBRep(BRep* brep)
{
    if (!brep || !brep->GetIwBrep())
        return nullptr;
    const std::vector<CRefPtr<Face>>& faces = brep->GetFaces();
    if (faces.size() == 1 && faces.front()->IsPlanar())
        return nullptr;

    std::vector<Curve*> naked;
    IwTArray<IwEdge*> edges;
    brep->GetIwBrep()->GetEdges(edges);
    for (std::size_t i = 0; i < edges.GetSize(); ++i)
    {
        if (!edges[i]->IsLamina())
            continue;
        const CurveSegment* segment = GetQorCurveSegment(GetTrimmedCurveOfEdge(edges[i]));
        if (Curve* curve = segment ? segment->GetParentCurve() : nullptr)
            naked.push_back(curve);
    }
    std::list<CurveObjectRegion> regions;
    std::list<CurveCluster> rest;
    SortCurvesIntoRegions(naked, false, true, regions, rest);
    if (regions.empty())
        return nullptr;

    std::unique_ptr<IwBrep> capped(NewIwBrep(brep->GetIwBrep()));
    if (!capped)
        return nullptr;
    std::size_t caps = 0;
    for (const CurveObjectRegion& region : regions)
    {
        OwnedCurves loops;
        region.CopyOuterInnerLoopSplines(loops.curves);
        capped->SetTolerance(GetRelativeTolerance(loops.curves, true), 0);
        IwFace* face = nullptr;
        // A cap that cannot be made leaves its end open; the others still close theirs.
        if (capped->CreatePlanarFaceWith3DCurves(loops.curves, capped->GetTolerance(), {}, nullptr, face) ==
            IW_SUCCESS)
            ++caps;
    }
    if (caps == 0)
        return nullptr;
    capped->SetTolerance(brep->GetIwBrep()->GetTolerance(), 0);
    SewBrep(capped.get(), false);
    return CreateBRep(capped.release(), nullptr);
}
