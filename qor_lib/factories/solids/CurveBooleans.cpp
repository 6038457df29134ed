#include "factories/solids/CurveBooleans.h"

#include "database/ObjectList.h"
#include "kernel/BrepCleanup.h"
#include "kernel/BrepSewing.h"
#include "kernel/FaceCopy.h"
#include "kernel/KernelAttributes.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveIntersections.h"
#include "objects/CurvePlanarity.h"
#include "objects/CurveRegions.h"
#include "objects/CurveSplit.h"
#include "objects/Face.h"
#include "objects/PlanarFaces.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwPlanarBoolean.h"
#include "platform/kernel/IwTopology.h"
#include "runtime/BoundingBox.h"
#include "runtime/Plane.h"

#include <algorithm>
#include <list>
#include <memory>
#include <set>

namespace
{
using Point3 = BasePoint3D<double>;
using OwnedBrep = std::unique_ptr<IwBrep>;
constexpr double c_ModelTolerance = 0.001;

// All objects of the list standalone curves, appended; false when any is not.
bool StandaloneCurves(const ObjectList* list, std::vector<Curve*>& curves)
{
    std::vector<Curve*> found;
    list->GetStandaloneCurves(found);
    if (found.size() != list->GetItems().size())
        return false;
    curves.insert(curves.end(), found.begin(), found.end());
    return true;
}

// The plane of A's first curve, or the one it shares with a later curve of A, else with one of B.
bool FindPlane(const std::vector<Curve*>& a, const std::vector<Curve*>& b, Point3& point, Point3& normal)
{
    if (a.front()->IsPlanar(point, normal))
        return true;
    for (const std::vector<Curve*>* list : {&a, &b})
    {
        for (std::size_t i = list == &a ? 1 : 0; i < list->size(); ++i)
        {
            if (AreCurvesCoplanar(a.front(), (*list)[i], point, normal))
                return true;
        }
    }
    return false;
}

// The region face as the calculation keeps it: each edge curve its own ancestor, so that the pieces a
// boolean splits off it are known as one curve's, and no curve state marked as a document object's own.
void AppendRegionFace(IwBrep* brep, std::vector<Curve*> originals, ObjectList& out, RegionSources* sources)
{
    if (!brep)
        return;
    InitializeAncestorCurves(brep);
    IwTArray<IwEdge*> edges;
    brep->GetEdges(edges);
    for (IwEdge* edge : edges)
        SetObjectStateFromTopLevelObjectFlag(edge->GetCurve(), false);
    CRefPtr<BRep> object{CreateBRep(brep, nullptr)};
    if (!object)
        return;
    out.Add(object.Get());
    if (sources)
        (*sources)[object.Get()] = std::move(originals);
}

// The chain's slit face; its rectangle reaches past every curve of the boolean, so that the slits of all
// the boolean's open curves lie inside any one of them.
IwBrep* CreateSlitFace(const CurveCluster& chain, const Point3& point, const Point3& normal, const BoundingBox& box)
{
    std::vector<IwBSplineCurve*> splines;
    chain.CopyAllSplines(splines);
    IwTArray<IwCurve*> curves;
    for (IwBSplineCurve* spline : splines)
        curves.Add(spline);
    OwnedBrep brep(NewIwBrep(nullptr));
    IwFace* face = nullptr;
    const Point3 n = normal.Normalized();
    const IwExtent3d reach{{box.min.x, box.min.y, box.min.z}, {box.max.x, box.max.y, box.max.z}};
    const bool made = brep && !curves.IsEmpty() &&
                      IwCreateSlitFace(*brep, curves, c_ModelTolerance / 2, {point.x, point.y, point.z},
                                       {n.x, n.y, n.z}, box.valid ? &reach : nullptr, face) == IW_SUCCESS;
    for (IwCurve* curve : curves)
        delete curve;
    return made ? brep.release() : nullptr;
}

// The regions of the curves as faces; open chains as slit faces, or into openCurves when it is given.
void MakeRegionFaces(const std::vector<Curve*>& curves, const Point3& point, const Point3& normal,
                     const BoundingBox& box, ObjectList& out, std::vector<Curve*>* openCurves,
                     RegionSources* sources)
{
    std::list<CurveObjectRegion> regions;
    std::list<CurveCluster> chains;
    SortCurvesIntoRegions(curves, false, false, regions, chains);
    for (const CurveObjectRegion& region : regions)
    {
        std::vector<Curve*> originals;
        region.GetOriginalCurves(originals);
        AppendRegionFace(CreatePlanarFace(region, normal), std::move(originals), out, sources);
    }
    for (const CurveCluster& chain : chains)
    {
        std::vector<Curve*> originals;
        chain.GetOriginalCurves(originals);
        if (openCurves)
        {
            for (Curve* curve : originals)
                if (std::find(openCurves->begin(), openCurves->end(), curve) == openCurves->end())
                    openCurves->push_back(curve);
            continue;
        }
        AppendRegionFace(chain.closed ? CreatePlanarFace(chain, point, normal, &box)
                                      : CreateSlitFace(chain, point, normal, box),
                         std::move(originals), out, sources);
    }
}

std::vector<IwBrep*> SplitIntoFaces(IwBrep* brep)
{
    OwnedBrep owned(brep);
    std::vector<IwBrep*> pieces;
    if (!brep)
        return pieces;
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    for (IwFace* face : faces)
        if (IwBrep* piece = CopyFace(face))
            pieces.push_back(piece);
    return pieces;
}

// The planar boolean; a result without edges is none.
IwBrep* Boolean2D(IwBrep& a, IwBrep& b, long operation, IwStatus& status)
{
    IwBrep* result = nullptr;
    status = IwBoolean2D(a, b, operation, result);
    if (status != IW_SUCCESS)
        return nullptr;
    IwTArray<IwEdge*> edges;
    result->GetEdges(edges);
    if (edges.IsEmpty())
    {
        delete result;
        status = IW_EMPTY_RESULT;
        return nullptr;
    }
    return result;
}

// Whether the face's box reaches the border box on a side where that box has an extent.
bool ReachesBorder(const IwFace& face, const IwExtent3d& border)
{
    IwExtent3d box;
    if (face.CalcBoundingBox(box) != IW_SUCCESS)
        return true;
    const double from[] = {border.min.x, border.min.y, border.min.z}, to[] = {border.max.x, border.max.y, border.max.z};
    const double low[] = {box.min.x, box.min.y, box.min.z}, high[] = {box.max.x, box.max.y, box.max.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        if (to[axis] - from[axis] > c_ModelTolerance &&
            (low[axis] <= from[axis] + c_ModelTolerance || high[axis] >= to[axis] - c_ModelTolerance))
            return true;
    }
    return false;
}

void MarkCutterCurves(IwBrep* brep)
{
    IwContext* context = GetIwContext();
    IwTArray<IwEdge*> edges;
    brep->GetEdges(edges);
    for (IwEdge* edge : edges)
    {
        IwCurve* curve = edge->GetCurve();
        if (context && curve && !curve->FindAttribute(CutterMarkerAttributeID))
            curve->AddAttribute(new CutterMarkerAttribute(*context));
    }
}
} // namespace

IwAttribute* CutterMarkerAttribute::MakeCopy(IwContext& context) const
{
    return new CutterMarkerAttribute(context);
}

bool PrepareCurveBoolean(ObjectList* first, ObjectList* second, CRefPtr<ObjectList>& firstRegions,
                         CRefPtr<ObjectList>& secondRegions, std::vector<Curve*>* openCurves,
                         RegionSources* sources)
{
    std::vector<Curve*> a, b;
    if (!first || first->GetItems().empty() || !StandaloneCurves(first, a) || (second && !StandaloneCurves(second, b)))
        return false;
    Point3 point, normal;
    if (a.empty() || !FindPlane(a, b, point, normal) || normal.LengthSq() == 0)
        return false;
    normal = normal.Normalized();
    const BasePlane<double> plane(point, normal);
    BoundingBox box;
    for (const std::vector<Curve*>* list : {&a, &b})
    {
        for (Curve* curve : *list)
        {
            if (!curve->IsOnPlane(plane))
                return false;
            BoundingBox curveBox;
            if (curve->GetBoundingBox(curveBox))
                box.Union(curveBox);
        }
    }
    box.UpdateBoxPoints();
    if (!firstRegions)
        firstRegions = CRefPtr<ObjectList>(CreateObjectList());
    MakeRegionFaces(a, point, normal, box, *firstRegions, openCurves, sources);
    if (!b.empty())
    {
        if (!secondRegions)
            secondRegions = CRefPtr<ObjectList>(CreateObjectList());
        MakeRegionFaces(b, point, normal, box, *secondRegions, nullptr, sources);
    }
    return true;
}

bool HasSlits(const IwBrep* brep)
{
    if (!brep)
        return false;
    IwTArray<IwEdge*> edges;
    brep->GetEdges(edges);
    return std::any_of(edges.begin(), edges.end(), [](const IwEdge* edge) { return IsSlitEdge(edge); });
}

bool AnySlits(const std::vector<BRep*>& breps)
{
    return std::any_of(breps.begin(), breps.end(), [](const BRep* brep) { return HasSlits(brep->GetIwBrep()); });
}

IwBrep* CurveBoolean(IwBrep* a, IwBrep* b, Iw2DBooleanOperationType operation)
{
    if (operation == Iw2DBoolean_Difference && (HasSlits(a) || HasSlits(b)))
        return SlitCurveDifferenceIntersection(a, b, operation);
    OwnedBrep first(a), second(b);
    if (!a || !b)
        return nullptr;
    IwStatus status;
    return Boolean2D(*a, *b, operation, status);
}

IwBrep* SlitCurveDifferenceIntersection(IwBrep* a, IwBrep* b, Iw2DBooleanOperationType operation)
{
    const std::vector<IwBrep*> piecesA = SplitIntoFaces(a);
    std::vector<OwnedBrep> piecesB;
    for (IwBrep* piece : SplitIntoFaces(b))
        piecesB.emplace_back(piece);
    std::vector<IwBrep*> kept;
    for (IwBrep* piece : piecesA)
    {
        OwnedBrep cur(piece);
        for (std::size_t i = 0; cur && i < piecesB.size(); ++i)
        {
            OwnedBrep cutter(NewIwBrep(piecesB[i].get()));
            if (!cutter)
            {
                cur.reset();
                break;
            }
            const bool slitCutter = HasSlits(cutter.get());
            if (slitCutter)
                MarkCutterCurves(cutter.get());
            const long code = slitCutter ? long(Iw2DBoolean_Merge) : long(operation);
            IwStatus status;
            OwnedBrep result(Boolean2D(*cur, *cutter, code, status));
            if (result)
            {
                cur = std::move(result);
                continue;
            }
            // A region difference that failed leaves the piece as it was; one that left nothing, an
            // intersection and a slit cut that gave nothing drop it.
            if (!(operation == Iw2DBoolean_Difference && !slitCutter && status != IW_EMPTY_RESULT))
                cur.reset();
        }
        if (cur)
            kept.push_back(cur.release());
    }
    return kept.empty() ? nullptr : NonIntersectingMerge(kept);
}

IwBrep* SlitCurveMerge(const std::vector<IwBrep*>& breps, Iw2DBooleanOperationType operation)
{
    std::vector<IwBrep*> slitted, plain;
    for (IwBrep* brep : breps)
        if (brep)
            (HasSlits(brep) ? slitted : plain).push_back(brep);
    if (slitted.size() + plain.size() < 2)
        return slitted.size() + plain.size() == 1 ? NewIwBrep((slitted.empty() ? plain : slitted).front()) : nullptr;
    OwnedBrep result;
    if (!slitted.empty())
    {
        // The first slit face's plane divided by all slits at once (a slit that ends inside the face on its
        // own may close a region with the others): the pieces that do not reach its border are what the
        // curves enclose.
        std::vector<IwBrep*> copies;
        for (IwBrep* slit : slitted)
            if (IwBrep* copy = NewIwBrep(slit))
                copies.push_back(copy);
        OwnedBrep slits(NonIntersectingMerge(copies));
        OwnedBrep plane(NewIwBrep(slitted.front()));
        if (plane)
            RemoveSlitEdges(plane.get());
        IwStatus status;
        OwnedBrep divided(plane && slits ? Boolean2D(*plane, *slits, Iw2DBoolean_Merge, status) : nullptr);
        if (divided)
        {
            IwTArray<IwFace*> faces;
            divided->GetFaces(faces);
            IwExtent3d border;
            std::vector<IwFace*> enclosed;
            for (IwFace* face : faces)
                if (plane->CalcBoundingBox(border) == IW_SUCCESS && !ReachesBorder(*face, border))
                    enclosed.push_back(face);
            if (!enclosed.empty())
                result.reset(CopyFaces(divided.get(), enclosed));
        }
    }
    for (IwBrep* brep : plain)
    {
        IwBrep* copy = NewIwBrep(brep);
        result.reset(result ? CurveBoolean(result.release(), copy, operation) : copy);
    }
    return result.release();
}

bool OpenCurveDifferenceIntersection(const std::vector<Curve*>& openCurves, const std::vector<BRep*>& cutters,
                                     Iw2DBooleanOperationType operation,
                                     GeometryFactoryBase::ObjectVector& created)
{
    if (openCurves.empty() || cutters.empty())
        return false;
    std::vector<BRep*> regionCutters;
    for (BRep* cutter : cutters)
        if (!HasSlits(cutter->GetIwBrep()))
            regionCutters.push_back(cutter);
    bool processed = false;
    for (Curve* curve : openCurves)
    {
        const IwBSplineCurve* spline = curve->GetJoinedSpline();
        if (!spline)
            continue;
        // Where the curve crosses the cutters' boundaries: a slit face's own rectangle is no boundary.
        std::vector<double> params;
        for (BRep* cutter : cutters)
        {
            const bool slitFace = HasSlits(cutter->GetIwBrep());
            IwTArray<IwEdge*> edges;
            cutter->GetIwBrep()->GetEdges(edges);
            for (IwEdge* edge : edges)
                if (edge->GetCurve() && (!slitFace || IsSlitEdge(edge)))
                    IntersectCurveCurve(spline, edge->GetCurve(), params, nullptr, 0);
        }
        std::sort(params.begin(), params.end());
        if (regionCutters.empty())
        {
            std::vector<CRefPtr<Curve>> pieces;
            SplitCurve(curve, params, pieces);
            for (const CRefPtr<Curve>& piece : pieces)
                created.emplace_back(piece.Get());
            processed = processed || !pieces.empty();
            continue;
        }
        const IwExtent1d domain = curve->GetDomain();
        params.insert(params.begin(), domain.GetMin());
        params.push_back(domain.GetMax());
        for (std::size_t i = 0; i + 1 < params.size(); ++i)
        {
            const double t0 = params[i], t1 = params[i + 1];
            if (t1 - t0 < 1e-8)
                continue;
            processed = true;
            const Point3 middle = curve->EvaluatePoint((t0 + t1) / 2);
            const bool inside = std::any_of(regionCutters.begin(), regionCutters.end(), [&](const BRep* cutter) {
                return !cutter->GetFaces().empty() && cutter->GetFaces().front()->IsPointOnFace(middle, 2 * c_ModelTolerance);
            });
            if (inside != (operation == Iw2DBoolean_Intersection))
                continue;
            if (CRefPtr<Curve> piece{CreateTrimmedCurve(curve, IwExtent1d{t0, t1})})
                created.emplace_back(piece.Get());
        }
    }
    return processed;
}
