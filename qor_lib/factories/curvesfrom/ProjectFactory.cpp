/*
 * Projects curves and points onto a plane, or onto target faces and B-reps along a direction or to
 * the closest place. A given plane takes precedence; otherwise the targets are sorted into groups
 * of faces and the mode text picks the method. Curves are projected segment by segment through the
 * kernel, filtered to the wanted faces and joined into chains, while points become new point
 * objects. setDefaultDirection is called from scripts and fills in the two direction points that a
 * later run reads.
 */
#include "factories/curvesfrom/ProjectFactory.h"

#include "database/ObjectList.h"
#include "database/Styles.h"
#include "factories/curvesfrom/Intersections.h"
#include "factories/drawing/DrawingFactory.h"
#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveClusters.h"
#include "objects/CurveInterpolation.h"
#include "objects/Face.h"
#include "objects/PointObject.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwFaceSplitting.h"
#include "runtime/LineAlgorithms.h"
#include "runtime/Units.h"
#include "script/MethodArgs.h"

#include <QString>

#include <map>
#include <set>

namespace
{
// The inputs are read by position throughout this file: 0 base, 1 targets, 2 mode, 3 and 4
// direction, 5 delete, 6 plane. The order must not change without the indices.
constexpr GeometryFactoryBase::InputData c_Inputs[] = {
    {FactoryInput_ObjectList, L"BaseObjects"},       {FactoryInput_ObjectList, L"TargetObjects"},
    {FactoryInput_String, L"Mode"},                  {FactoryInput_Point, L"Direction start pt"},
    {FactoryInput_Point, L"Direction end pt"},       {FactoryInput_Bool, L"Delete inputs"},
    {FactoryInput_CoordinateFrame, L"Projection plane"}};

const bool c_Registered = RegisterDrawingFactory<ProjectFactory>();

using ObjectVector = GeometryFactoryBase::ObjectVector;
using Sources = std::vector<GeomObjectBase*>;

// What a target is made of: a whole B-rep, or some faces of one.
struct Target
{
    // `brep` is the owner of `faces` even when only some of them are targets, and `sources` holds
    // what the user gave: the B-rep itself or the single faces.
    BRep* brep;
    std::vector<Face*> faces;
    Sources sources;
};

std::vector<Target> GatherTargets(const ObjectList& list)
{
    std::vector<Target> targets;
    std::vector<BRep*> breps;
    list.GetBReps(breps);
    for (BRep* brep : breps)
    {
        std::vector<Face*> faces;
        for (const CRefPtr<Face>& face : brep->GetFaces())
            faces.push_back(face);
        targets.push_back({brep, faces, {brep}});
    }
    std::vector<Face*> faces;
    list.GetFaces(faces, false);
    std::map<BRep*, std::vector<Face*>> groups;
    // Loose faces are grouped by their B-rep, so that a curve crossing several chosen faces of one
    // body is projected in one go and its pieces can be joined. Three faces, two of them from the
    // same body, make two targets.
    GatherBrepFaces(faces, groups);
    for (auto& [brep, group] : groups)
        targets.push_back({brep, group, Sources(group.begin(), group.end())});
    return targets;
}

// A curve's results take the target's style when the setting asks for it, the curve's otherwise.
Sources CurveSources(Curve* curve, const Target& target)
{
    // The order of the sources carries the choice: the object whose style is wanted stands first,
    // with the target's sources before the curve or after it.
    Sources sources = target.sources;
    if (GetProjectGetStyleFromTarget())
        sources.push_back(curve);
    else
        sources.insert(sources.begin(), curve);
    return sources;
}

std::vector<IwFace*> KernelFaces(const std::vector<Face*>& faces)
{
    std::vector<IwFace*> kernel;
    for (Face* face : faces)
        kernel.push_back(face->GetIwFace());
    return kernel;
}

// The projected pieces joined into chains of touching curves, one new curve per chain with the base
// curve's properties.
void ProcessProjectionResultCurves(const Curve& curve, const Sources& sources, std::vector<IwBSplineCurve*>& pieces,
                                   GeometryFactoryBase& factory, ObjectVector& created)
{
    // These curves exist only to be sorted into clusters; the references free them when the
    // function returns.
    std::vector<CRefPtr<Curve>> temporary;
    std::vector<Curve*> curves;
    for (IwBSplineCurve* piece : pieces)
        if (Curve* made = CreateCurve(piece))
        {
            temporary.emplace_back(made);
            curves.push_back(made);
        }
    pieces.clear();
    std::list<CurveCluster> clusters;
    CalculateCurveClusters(curves, clusters);
    for (const CurveCluster& cluster : clusters)
    {
        std::vector<IwBSplineCurve*> splines;
        // The cluster gives copies of its splines, so the joined curve does not depend on the
        // temporary ones.
        cluster.CopyAllSplines(splines);
        Curve* joined = CreateCurve(splines, &curve);
        // A chain that cannot be made into a curve is skipped and the others still go through.
        if (!joined)
            continue;
        created.emplace_back(joined);
        joined->SetFlagBits(ObjectFlags::UpdateWithHistory, true);
        factory.RelateObjects(sources, joined, Relation_MadeFrom);
    }
}

// Keeps the B-spline pieces that lie on one of the faces, without the knots removable within the tolerance.
std::vector<IwBSplineCurve*> KeepOnFaces(std::vector<IwCurve*>& made, const std::vector<IwFace*>& onFaces,
                                         const std::set<IwFace*>& faces, double tolerance)
{
    // `made` and `onFaces` run in parallel, entry i of one belonging to entry i of the other. A
    // curve with no face entry cannot be placed and is dropped like one on an unwanted face.
    for (size_t i = 0; i < made.size(); ++i)
        if (i >= onFaces.size() || !faces.count(onFaces[i]))
        {
            delete made[i];
            // The entry is set to null after the delete, because KeepBSplineCurves goes through
            // the whole list again and would otherwise free it twice.
            made[i] = nullptr;
        }
    std::vector<IwBSplineCurve*> kept = KeepBSplineCurves(made);
    for (IwBSplineCurve* curve : kept)
        curve->RemoveExtraKnots(tolerance);
    return kept;
}

// Every segment is projected onto all target faces at once. The pieces of all segments are
// gathered before the joining, so that chains can run across the joints between segments and
// across face edges.
void DoDirectionalProjection(const Curve& curve, const Sources& sources, const Target& target,
                             const BasePoint3D<double>& direction, GeometryFactoryBase& factory,
                             ObjectVector& created)
{
    const std::vector<IwFace*> faces = KernelFaces(target.faces);
    // The set is only for quick lookup when the pieces are filtered.
    const std::set<IwFace*> set(faces.begin(), faces.end());
    const double tolerance = 2 * GetTolerance();
    std::vector<IwBSplineCurve*> pieces;
    for (size_t i = 0; i < curve.GetSegmentCount(); ++i)
    {
        std::vector<IwCurve*> made;
        std::vector<IwFace*> onFaces;
        IwProjectCurveParallel(*GetIwContext(), *curve.GetSegment(i)->GetCurve(),
                               {direction.x, direction.y, direction.z}, faces, tolerance, made, onFaces);
        for (IwBSplineCurve* piece : KeepOnFaces(made, onFaces, set, tolerance))
            pieces.push_back(piece);
    }
    ProcessProjectionResultCurves(curve, sources, pieces, factory, created);
}

void DoClosestPointProjection(const Curve& curve, const Sources& sources, const Target& target,
                              GeometryFactoryBase& factory, ObjectVector& created)
{
    // The tolerance follows the size of the whole B-rep, even when only some of its faces are
    // targets.
    BoundingBox box;
    target.brep->GetBoundingBox(box);
    const double tolerance = 2 * GetRelativeTolerance(box);
    const std::set<Face*> allowed(target.faces.begin(), target.faces.end());
    std::vector<IwBSplineCurve*> pieces;
    for (size_t i = 0; i < curve.GetSegmentCount(); ++i)
    {
        const CurveSegment* segment = curve.GetSegment(i);
        // The faces the segment comes closest to somewhere along it.
        std::vector<Face*> faces;
        // With a single face there is nothing to choose, so the sampling is skipped.
        if (target.faces.size() == 1)
            faces = target.faces;
        else
        {
            const IwExtent1d interval = segment->GetCurve()->GetNaturalInterval();
            // The segment is sampled at 100 parameters with both ends included, and each new
            // nearest face is noted once. A face that is nearest only between two neighbouring
            // samples is not found. On the interval 0 to 2, k = 33 gives about 0.667.
            for (int k = 0; k < 100; ++k)
            {
                // The last sample takes the interval's end itself, so rounding cannot carry it
                // past the end.
                const double t = k == 99 ? interval.max : interval.min + (interval.max - interval.min) * k / 99;
                BasePoint3D<double> closest;
                IwPoint2d uv;
                Face* face = nullptr;
                // The search runs over the whole B-rep, so the nearest face may be one that was
                // not chosen; such a sample adds nothing.
                if (target.brep->GetClosestPoint(segment->EvaluatePoint(t), closest, uv, face) && face &&
                    allowed.count(face) && std::find(faces.begin(), faces.end(), face) == faces.end())
                    faces.push_back(face);
            }
        }
        for (Face* face : faces)
        {
            std::vector<IwCurve*> made;
            std::vector<IwFace*> onFaces;
            // Each face is projected onto alone, and the filter below accepts only that face.
            IwProjectCurveNormal(*GetIwContext(), *segment->GetCurve(), {face->GetIwFace()}, tolerance, made,
                                 onFaces);
            for (IwBSplineCurve* piece : KeepOnFaces(made, onFaces, {face->GetIwFace()}, tolerance))
                pieces.push_back(piece);
        }
    }
    ProcessProjectionResultCurves(curve, sources, pieces, factory, created);
}

// Shared by the closest-point results for surfaces and curves. The point is put into `created`
// first, which gives it an owner, then marked to rebuild with its history and related to its
// sources.
void AddPointResult(const BasePoint3D<double>& at, const Sources& sources, GeometryFactoryBase& factory,
                    ObjectVector& created)
{
    PointObject* point = CreatePointObject(at);
    created.emplace_back(point);
    point->SetFlagBits(ObjectFlags::UpdateWithHistory, true);
    factory.RelateObjects(sources, point, Relation_MadeFrom);
}

// Gives one point for each target on which a closest place is found, and one for each target
// curve, so a point with two bodies and a curve as targets yields up to three results.
void ProjectPointToClosest(PointObject& base, const std::vector<Target>& targets, const std::vector<Curve*>& curves,
                           const std::vector<BRep*>& wholeBReps, GeometryFactoryBase& factory, ObjectVector& created)
{
    const BasePoint3D<double> p = base.GetPoint();
    for (const Target& target : targets)
    {
        BasePoint3D<double> best;
        bool found = false;
        // A whole B-rep can do its own search. For a few chosen faces that search could land on a
        // neighbouring face, so they are compared one by one.
        if (std::find(wholeBReps.begin(), wholeBReps.end(), target.brep) != wholeBReps.end())
        {
            IwPoint2d uv;
            Face* face = nullptr;
            found = target.brep->GetClosestPoint(p, best, uv, face);
        }
        else
            for (Face* face : target.faces)
            {
                BasePoint3D<double> closest;
                if (face->GetClosestPoint(p, closest) &&
                    (!found || (closest - p).LengthSq() < (best - p).LengthSq()))
                {
                    best = closest;
                    found = true;
                }
            }
        if (!found)
            continue;
        // The base point stands first among the sources, before the target's own.
        Sources sources = {&base};
        sources.insert(sources.end(), target.sources.begin(), target.sources.end());
        AddPointResult(best, sources, factory, created);
    }
    for (Curve* curve : curves)
        AddPointResult(curve->EvaluatePoint(curve->GetClosestPoint(p)), {&base, curve}, factory, created);
}

// Every place where the line through the point along the direction meets the target, on both sides.
void DoDirectionalProjection(PointObject& point, GeomObjectBase* target, const BasePoint3D<double>& direction,
                             GeometryFactoryBase& factory, ObjectVector& created)
{
    // The box sets how far the line must reach, so a target without a valid one is skipped.
    BoundingBox box;
    if (!target->GetBoundingBox(box) || !box.valid)
        return;
    FitLineParameterization parameterization;
    const BasePoint3D<double> p = point.GetPoint();
    // Two points one direction apart define the line, which is then fitted around the target's
    // box. It therefore covers the target whichever side of it the point is on.
    IwBSplineCurve* line = FitLineAroundBox({p, p + direction}, false, box, parameterization, 0.5);
    if (!line)
        return;
    const CRefPtr<Curve> curve(CreateCurve(line));
    // The helper curve is not a document object, so the base point is passed as the source and the
    // results are related to it instead.
    if (curve)
        IntersectCurve(curve, target, &point, factory, created, true);
}
} // namespace

QOR_SCRIPTABLE_MEMBERS(ProjectFactory, GeometryFactoryBase)
{
    // Makes the method callable from scripts under this name.
    table.Method(L"setDefaultDirection", &ProjectFactory::setDefaultDirection);
}

void ProjectFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void ProjectFactory::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    CRefPtr<ObjectList> base;
    if (!GetObjectListInput(0, base))
        return;
    std::vector<Curve*> curves;
    base->GetCurves(curves);
    std::vector<GeomObjectBase*> points;
    base->GetPoints(points);

    bool deleteInputs = false;
    // An unset input leaves the flag false, so the originals are kept by default.
    GetBoolInput(5, deleteInputs);
    if (deleteInputs)
        for (const CRefPtr<GeomObjectBase>& object : base->GetItems())
        {
            // Faces, curve segments and curves that belong to a B-rep are parts of a larger object
            // and cannot be removed by themselves, so they stay even when the inputs are to be
            // deleted.
            const bool subObject = object->GetType() == GeomObject_Face ||
                                   object->GetType() == GeomObject_CurveSegment ||
                                   (object->GetType() == GeomObject_Curve &&
                                    static_cast<const Curve&>(*object).GetParentBRep());
            if (!subObject)
                removed.push_back(object);
        }

    BaseParamPlane<double> plane;
    // With a plane given, the targets, the mode and the direction are not read at all.
    if (GetCoordinateFrameInput(6, plane))
    {
        ProjectOntoPlane(plane, curves, points, deleteInputs, created);
        return;
    }

    CRefPtr<ObjectList> targetList;
    std::wstring modeText;
    if (!GetObjectListInput(1, targetList) || !GetStringInput(2, modeText))
        return;
    const std::vector<Target> targets = GatherTargets(*targetList);
    std::vector<Curve*> targetCurves;
    targetList->GetCurves(targetCurves);
    std::vector<BRep*> wholeBReps;
    targetList->GetBReps(wholeBReps);

    // Case does not matter here. Any other text falls through to the projection along a direction,
    // which needs both direction points.
    if (QString::fromStdWString(modeText).compare(QLatin1String("closestpt"), Qt::CaseInsensitive) == 0)
    {
        for (Curve* curve : curves)
            for (const Target& target : targets)
                DoClosestPointProjection(*curve, CurveSources(curve, target), target, *this, created);
        // Target curves are passed on for points only; curves are projected onto faces and B-reps,
        // not onto other curves.
        for (GeomObjectBase* point : points)
            ProjectPointToClosest(static_cast<PointObject&>(*point), targets, targetCurves, wholeBReps, *this,
                                  created);
        return;
    }

    BasePoint3D<double> start, end;
    // The limit is on the squared length, so start and end must be at least 1e-12 apart. Points
    // 1e-13 apart square to 1e-26 and are refused, since they give no dependable direction.
    if (!GetPointInput(3, start) || !GetPointInput(4, end) || (end - start).LengthSq() < 1e-24)
        return;
    const BasePoint3D<double> direction = (end - start).Normalized();
    for (Curve* curve : curves)
        for (const Target& target : targets)
            DoDirectionalProjection(*curve, CurveSources(curve, target), target, direction, *this, created);
    // Points are intersected with one object at a time, so the targets are listed singly here
    // instead of in the face groups used for curves: whole B-reps, then faces, then curves.
    std::vector<GeomObjectBase*> pointTargets(wholeBReps.begin(), wholeBReps.end());
    std::vector<Face*> targetFaces;
    targetList->GetFaces(targetFaces, false);
    pointTargets.insert(pointTargets.end(), targetFaces.begin(), targetFaces.end());
    pointTargets.insert(pointTargets.end(), targetCurves.begin(), targetCurves.end());
    for (GeomObjectBase* point : points)
        for (GeomObjectBase* target : pointTargets)
            DoDirectionalProjection(static_cast<PointObject&>(*point), target, direction, *this, created);
    // Shows the direction as a line from start to end while interface geometry is enabled.
    if (!IsUIGeometryDisabled())
        AddUILine({start, end});
}

void ProjectFactory::ProjectOntoPlane(const BaseParamPlane<double>& input, const std::vector<Curve*>& curves,
                                      const std::vector<GeomObjectBase*>& points, bool deleteInputs,
                                      ObjectVector& created)
{
    BaseMatrix<double> flatten;
    // Scaling by 1, 1 and 0 in the plane's own frame keeps the position in the plane and drops the
    // height. For the plane z = 0, the point (3, 4, 7) goes to (3, 4, 0). Only the origin and
    // normal of the input count; a turn of its x axis changes nothing.
    flatten.Scaling(BaseParamPlane<double>(input.origin, input.zaxis), 1, 1, 0);
    // When the originals go, the result is recorded as their replacement, otherwise as made from
    // them.
    const Relation_Type relation = deleteInputs ? Relation_Replaces : Relation_MadeFrom;
    auto add = [&](GeomObjectBase* source, const CRefPtr<GeomObjectBase>& result)
    {
        // A transform that gives no object is passed over, so one failure does not stop the rest.
        if (!result)
            return;
        created.push_back(result);
        result->SetFlagBits(ObjectFlags::UpdateWithHistory, true);
        RelateObjects(source, result, relation);
    };
    for (Curve* curve : curves)
    {
        CRefPtr<GeomObjectBase> result;
        // The curve itself is left alone, and the flattened object comes back in `result`.
        curve->Transform(flatten, flatten, 0, result);
        add(curve, result);
    }
    for (GeomObjectBase* point : points)
    {
        CRefPtr<GeomObjectBase> result;
        point->Transform(flatten, flatten, 0, result);
        add(point, result);
    }
}

// Looks first for a planar base curve and takes its normal, then for a line. The first match
// writes inputs 3 and 4 and ends the search. If there is none, both inputs stay as they were.
QorVariant ProjectFactory::setDefaultDirection(MethodArgs&)
{
    CRefPtr<ObjectList> base;
    if (!GetObjectListInput(0, base))
        return {};
    std::vector<Curve*> curves;
    base->GetCurves(curves);
    for (Curve* curve : curves)
    {
        BasePoint3D<double> origin, normal;
        if (curve->IsPlanar(origin, normal))
        {
            SetPointInput(3, origin);
            // Only the direction between the two points matters to the projection, so one normal's
            // length from the plane's origin is enough.
            SetPointInput(4, origin + normal);
            return {};
        }
    }
    BoundingBox box;
    bool hasBox = false;
    CRefPtr<ObjectList> targets;
    // The targets are optional here: without a valid box, GetLineExtrudeDir gets null and has to
    // choose from the line alone.
    if (GetObjectListInput(1, targets))
    {
        targets->GetBoundingBox(box);
        hasBox = box.valid;
    }
    for (Curve* curve : curves)
    {
        BaseLine3D<double> line;
        BasePoint3D<double> direction;
        if (curve->IsLine(line) && GetLineExtrudeDir(line, direction, hasBox ? &box : nullptr))
        {
            // Starting from the middle of the line puts the direction's start point on the curve
            // being projected.
            const BasePoint3D<double> middle = (line.start + line.end) * 0.5;
            SetPointInput(3, middle);
            SetPointInput(4, middle + direction);
            return {};
        }
    }
    return {};
}
