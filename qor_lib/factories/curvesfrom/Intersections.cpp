/*
 * Turns the kernel's intersection results into document objects. Curve crossings are gathered as
 * parameters on the curve, reduced to distinct places and made into points; surface crossings
 * arrive as kernel curves, which are cleaned of spare knots, joined into chains and made into
 * curve objects. Kernel curves are passed as raw pointers in vectors, and the function that takes
 * a vector over empties it, so that no curve is freed twice.
 */
#include "factories/curvesfrom/Intersections.h"

#include "factories/surfaces/MergeTolerances.h"
#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveClusters.h"
#include "objects/CurveIntersections.h"
#include "objects/Face.h"
#include "objects/PointObject.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepIntersection.h"
#include "platform/kernel/IwFaceSplitting.h"
#include "runtime/ActiveCPlane.h"
#include "runtime/Units.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// The angle the kernel's surface intersections may treat as tangent, 20 degrees.
constexpr double c_IntersectAngleTolerance = 0.3490658503988659;

// Where the curve crosses the faces (of one B-rep), as parameters of the curve.
void IntersectCurveFaces(const Curve& curve, const BRep& brep, const std::vector<const IwFace*>& faces,
                         std::vector<double>& params)
{
    // The segments are intersected one by one and add to the same list, so the parameters come out
    // unsorted and may repeat at joints; DistinctPoints puts that right.
    for (size_t i = 0; i < curve.GetSegmentCount(); ++i)
        if (const IwBSplineCurve* segment = curve.GetSegment(i)->GetCurve())
            IwIntersectCurveFaces(*segment, *brep.GetIwBrep(), faces, GetTolerance(), params);
}

// The points at the parameters in order along the curve, each place once: a curve through an edge crosses
// both of its faces there, and a crossing at a joint of segments is found on both.
std::vector<BasePoint3D<double>> DistinctPoints(const Curve& curve, std::vector<double> params)
{
    // `params` is taken by value so that sorting leaves the caller's list alone.
    std::sort(params.begin(), params.end());
    std::vector<BasePoint3D<double>> points;
    for (double t : params)
    {
        const BasePoint3D<double> point = curve.EvaluatePoint(t);
        // Places are compared in space, not by parameter, so the start and end of a closed curve
        // also count as one. Parameters 0.2, 0.5 and 0.5 give two points. Each candidate is
        // checked against all points kept so far.
        if (std::none_of(points.begin(), points.end(),
                         [&](const BasePoint3D<double>& seen) { return (seen - point).Length() < GetTolerance(); }))
            points.push_back(point);
    }
    return points;
}

void RelateToSources(GeometryFactoryBase& factory, const std::vector<GeomObjectBase*>& sources,
                     GeomObjectBase* result)
{
    factory.RelateObjects(sources, result, Relation_MadeFrom);
}
} // namespace

void IntersectCurve(const Curve* curve, GeomObjectBase* other, GeomObjectBase* source, GeometryFactoryBase& factory,
                    GeometryFactoryBase::ObjectVector& created, bool historyFlag)
{
    if (!curve || !other || curve == other)
        return;
    std::vector<double> params;
    // The empty face list stands for the whole B-rep; the face branch below names its single face
    // instead.
    if (other->GetType() == GeomObject_BRep)
        IntersectCurveFaces(*curve, static_cast<const BRep&>(*other), {}, params);
    else if (other->GetType() == GeomObject_Face)
    {
        const Face& face = static_cast<const Face&>(*other);
        // The kernel call needs the B-rep as well as the face, so a face without a parent gives no
        // points.
        if (const BRep* parent = face.GetParentBRep())
            IntersectCurveFaces(*curve, *parent, {face.GetIwFace()}, params);
    }
    else
        IntersectCurveObject(curve, other, false, GetActiveCPlane(), params);
    for (const BasePoint3D<double>& at : DistinctPoints(*curve, params))
    {
        PointObject* point = CreatePointObject(at);
        // The new point goes into `created` at once, so it has an owner before the calls that
        // follow.
        created.emplace_back(point);
        point->SetFlagBits(ObjectFlags::UpdateWithHistory, historyFlag);
        RelateToSources(factory, {source, other}, point);
    }
}

// Each curve ends up either in the result, which the caller must free, or deleted. Null entries
// are dropped, since deleting null does nothing, so callers may blank out entries beforehand.
std::vector<IwBSplineCurve*> KeepBSplineCurves(std::vector<IwCurve*>& curves)
{
    std::vector<IwBSplineCurve*> kept;
    for (IwCurve* curve : curves)
    {
        if (curve && curve->IsKindOf(IW_TYPE_BSPLINE_CURVE))
            kept.push_back(static_cast<IwBSplineCurve*>(curve));
        else
            delete curve;
    }
    // The old pointers are now either handed on or dangling, so the list is emptied.
    curves.clear();
    return kept;
}

void ProcessIntersectResultCurves(std::vector<IwBSplineCurve*>& curves, double tolerance,
                                  const std::vector<GeomObjectBase*>& sources, GeometryFactoryBase& factory,
                                  GeometryFactoryBase::ObjectVector& created)
{
    // `owned` frees the kernel curves when the function returns, after CreateJoinedCurves has read
    // them; `kept` is the same set as plain pointers for that call.
    std::vector<std::unique_ptr<IwBSplineCurve>> owned;
    std::vector<IwBSplineCurve*> kept;
    for (IwBSplineCurve* curve : curves)
    {
        if (!curve)
            continue;
        owned.emplace_back(curve);
        // Knots are removed before the joining, while each piece is still a single kernel curve.
        curve->RemoveExtraKnots(tolerance);
        kept.push_back(curve);
    }
    curves.clear();
    std::vector<Curve*> joined;
    CreateJoinedCurves(kept, joined);
    for (Curve* curve : joined)
    {
        created.emplace_back(curve);
        RelateToSources(factory, sources, curve);
    }
}

void IntersectBRepBRep(BRep* a, BRep* b, GeometryFactoryBase& factory, GeometryFactoryBase::ObjectVector& created,
                       const std::vector<GeomObjectBase*>* sources)
{
    if (!a || !b || a == b)
        return;
    double tolerance = 0, angleTolerance = 0;
    // The tolerance comes from both B-reps and is used twice: for the intersection itself and for
    // the knot removal afterwards.
    GetBooleanTolerances(a->GetIwBrep(), b->GetIwBrep(), 0, tolerance, angleTolerance);
    std::vector<IwBSplineCurve*> curves;
    if (IwIntersectBreps(*GetIwContext(), *a->GetIwBrep(), *b->GetIwBrep(), tolerance, curves) != IW_SUCCESS)
    {
        // A failed call may already have added curves; they belong to this function, so they are
        // freed and no partial result is shown.
        for (IwBSplineCurve* curve : curves)
            delete curve;
        return;
    }
    const std::vector<GeomObjectBase*> pair = {a, b};
    ProcessIntersectResultCurves(curves, tolerance, sources ? *sources : pair, factory, created);
}

void IntersectFaceFace(Face* a, Face* b, GeometryFactoryBase& factory, GeometryFactoryBase::ObjectVector& created)
{
    // This test also covers a face given twice, since it has the same parent as itself.
    if (!a || !b || a->GetParentBRep() == b->GetParentBRep())
        return;
    std::vector<IwCurve*> made;
    // The faces are intersected at the general tolerance, unlike whole B-reps, whose tolerance
    // follows their size.
    IwIntersectFaces(*GetIwContext(), *a->GetIwFace(), *b->GetIwFace(), GetTolerance(), made);
    std::vector<IwBSplineCurve*> curves = KeepBSplineCurves(made);
    ProcessIntersectResultCurves(curves, GetTolerance(), {a, b}, factory, created);
}

void IntersectBRepFace(BRep* brep, Face* face, GeometryFactoryBase& factory, GeometryFactoryBase::ObjectVector& created)
{
    if (!brep || !face || face->GetParentBRep() == brep)
        return;
    // Each face pair is joined separately, so a curve running over several faces of the B-rep
    // comes out as one curve object per face, not as one chain.
    for (const CRefPtr<Face>& each : brep->GetFaces())
        IntersectFaceFace(face, each, factory, created);
}
