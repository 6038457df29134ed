/*
 * Sweeps curves and faces into new B-reps and, where a face belongs to a larger B-rep, can work
 * the result back into that parent. ProcessObjects sorts the input into regions, chains and faces,
 * settles a base point and direction, and chooses one of four sweeps: along a path, to an apex,
 * with a draft angle, or straight. Curve profiles are handed on as temporary kernel copies, while
 * faces are copied and swept here. GetExtrusionPlane must run before the profiles are swept,
 * because it resets the remembered directions that the later alignment of each profile relies on.
 */
#include "factories/surfaces/ExtrudeFactory.h"

#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "factories/surfaces/Extrusion.h"
#include "factories/surfaces/MergeTolerances.h"
#include "kernel/BrepSewing.h"
#include "kernel/FaceCopy.h"
#include "kernel/KernelAttributeClasses.h"
#include "kernel/KernelAttributes.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelTolerance.h"
#include "kernel/SurfaceUtilities.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/BRepTransform.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveRegions.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "objects/ObjectOwners.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwPrimitiveCreation.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"
#include "runtime/Matrix.h"
#include "runtime/Planarity.h"
#include "script/CoordinateFrameOM.h"
#include "script/Variant.h"
#include "views/ConstructionPlanes.h"

#include <cmath>
#include <list>
#include <map>
#include <memory>
#include <unordered_map>

namespace
{
// The position of an entry is its input index, so this table and the Input enum below must keep
// the same order; a new input goes at the same place in both.
constexpr GeometryFactoryBase::InputData c_Inputs[] = {
    {FactoryInput_ObjectList, L"Objects"},  {FactoryInput_Point, L"Distance pt"}, {FactoryInput_Double, L"Distance"},
    {FactoryInput_Point, L"Dir A"},         {FactoryInput_Point, L"Dir B"},       {FactoryInput_Bool, L"Cap ends"},
    {FactoryInput_Bool, L"Both sides"},     {FactoryInput_Object, L"Path"},       {FactoryInput_Bool, L"Path reversed"},
    {FactoryInput_Bool, L"To point"},       {FactoryInput_Double, L"Draft angle"}, {FactoryInput_Bool, L"Draft flip"},
    {FactoryInput_Bool, L"Keep separate"}};
enum Input : size_t
{
    Objects,
    DistancePt,
    Distance,
    DirA,
    DirB,
    CapEnds,
    BothSides,
    Path,
    PathReversed,
    ToPoint,
    DraftAngle,
    DraftFlip,
    KeepSeparate
};

// Distances up to this length count as zero; the squared-length tests against 1e-24 further down
// are the same limit squared.
constexpr double c_Zero = 1e-12;
constexpr double c_Pi = 3.14159265358979323846;

// Registration happens as a side effect of initialising this constant, so it must stay even though
// nothing reads it.
const bool c_Registered = RegisterDrawingFactory<ExtrudeFactory>();

using Point3 = BasePoint3D<double>;

// The objects of one calculation, sorted.
struct ExtrusionObjects
{
    // The list as it was given, including objects that end up in none of the groups below;
    // positions in it decide which profile was given last.
    std::vector<GeomObjectBase*> order;
    std::list<CurveObjectRegion> regions;
    std::list<CurveCluster> chains;
    std::vector<Face*> faces;
};

// Holds plain pointers into the list, so the caller must keep the list alive for as long as it
// uses the result.
ExtrusionObjects GetExtrusionObjects(const ObjectList* list)
{
    ExtrusionObjects sorted;
    if (!list)
        return sorted;
    list->GetObjects(sorted.order);
    std::vector<Curve*> curves;
    for (GeomObjectBase* object : sorted.order)
    {
        // A B-rep with a single face is treated as that face. Objects that are neither faces,
        // curves nor such B-reps stay in the order but are not extruded.
        if (auto* face = dynamic_cast<Face*>(object))
            sorted.faces.push_back(face);
        else if (auto* curve = dynamic_cast<Curve*>(object))
            curves.push_back(curve);
        else if (IsSingleFaceBRep(object))
            if (auto* face = dynamic_cast<Face*>(GetBRepFace(object)))
                sorted.faces.push_back(face);
    }
    // Curves are grouped together rather than one by one, since a loop may consist of several
    // curves and a hole is only known in relation to its outer loop.
    if (!curves.empty())
        SortCurvesIntoRegions(curves, false, true, sorted.regions, sorted.chains);
    return sorted;
}

// True only if there is at least one face and each is planar, alone in its B-rep and on the plane
// of the first. Only then are face normals aligned with one another; otherwise each face keeps its
// own side.
bool AreAllCoplanarSingleFaces(const std::vector<Face*>& faces)
{
    if (faces.empty())
        return false;
    Point3 p0, n0;
    for (Face* face : faces)
    {
        Point3 p, n;
        const BRep* parent = face->GetParentBRep();
        if (!parent || parent->GetFaces().size() != 1 || !face->IsPlanar(p, n))
            return false;
        if (face == faces.front())
            p0 = p, n0 = n;
        else if (!AreCoplanar(p0, n0, p, n))
            return false;
    }
    return true;
}

// The middle of the parameter domain, not of the trimmed area, so on a face with a hole or a notch
// it can lie outside the visible part. A domain of 0 to 10 by 0 to 4 gives (5, 2).
IwPoint2d FaceMiddle(const Face& face)
{
    IwExtent2d domain;
    if (!face.GetIwFace() || !GetFaceDomain(face.GetIwFace(), domain))
        return {};
    return {(domain.u.min + domain.u.max) / 2, (domain.v.min + domain.v.max) / 2};
}

// Takes the plane from IsPlanar but prefers the normal evaluated on the face itself, falling back
// on the plane's normal when the evaluated one is practically zero. The result need not be of unit
// length, so callers normalise it.
bool GetPlanarFaceExtrusionNormal(const Face& face, Point3& point, Point3& normal)
{
    if (!face.IsPlanar(point, normal))
        return false;
    const Point3 middle = face.EvaluateNormal(FaceMiddle(face));
    if (middle.LengthSq() >= 1e-24)
        normal = middle;
    return true;
}

// Sums the chain's points into the base point: a closed chain's repeated end counts once, a lone circle,
// arc or ellipse by its centre. With a plane, a chain off it is left out.
void ProcessClusterPoints(const CurveCluster& chain, Point3& total, double& count, const Point3* planePoint,
                          const Point3& planeNormal)
{
    std::vector<Point3> points;
    chain.GetControlPoints(points);
    if (points.empty())
        return;
    // A circle, arc or ellipse alone counts by its centre.
    const auto* curve = chain.members.size() == 1 ? dynamic_cast<const Curve*>(chain.members.front().object) : nullptr;
    const CurveSegment* segment = curve && curve->GetSegmentCount() == 1 ? curve->GetSegment(0) : nullptr;
    BaseParamPlane<double> conic;
    double r1 = 0, r2 = 0, sweep = 0;
    const bool centred =
        segment && ((segment->GetAnalyticType() == CurveAnalytic_Arc &&
                     (segment->IsCircle(&conic, &r1) || segment->IsArc(&conic, &r1, &sweep))) ||
                    (segment->GetAnalyticType() == CurveAnalytic_Ellipse && segment->IsEllipse(&conic, &r1, &r2)));
    // The plane test comes before the centre is used, so a circle off the plane is left out as
    // well. A null planePoint switches the test off.
    if (planePoint)
    {
        const Point3 n = planeNormal.Normalized();
        // The plane equation is n·x - n·p = 0: with normal (0, 0, 1) through (0, 0, 5) the last
        // coefficient is -5, and points at height 5 satisfy it.
        const BasePlane<double> plane(n.x, n.y, n.z, -n.Dot(*planePoint));
        if (!ArePointsOnPlane(plane, points, 0))
            return;
    }
    if (centred)
    {
        total += conic.origin;
        count += 1;
        return;
    }
    // Adds all points but the last, which is judged separately below. For a closed square given as
    // A, B, C, D, A this sums four points, and the repeated A is then skipped, so the mean is the
    // true centre. Writing i + 1 < size avoids subtracting from an unsigned size.
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        total += points[i];
    count += static_cast<double>(points.size() - 1);
    // A single point is its own first and last point, so without the size test it would be taken
    // for a closing duplicate and never be counted.
    if (points.back().DistanceTo(points.front()) > c_Zero || points.size() == 1)
    {
        total += points.back();
        count += 1;
    }
}

// Walks the nested regions at any depth, so the points of holes weigh as much in the mean as those
// of the outer loop.
void AddRegionPoints(const CurveObjectRegion& region, Point3& total, double& count, const Point3* planePoint,
                     const Point3& planeNormal)
{
    ProcessClusterPoints(region.outer, total, count, planePoint, planeNormal);
    for (const CurveObjectRegion& inner : region.inner)
        AddRegionPoints(inner, total, count, planePoint, planeNormal);
}

// Every loop of the regions a region of its own, outer loops before their holes.
std::list<CurveObjectRegion> AllOuterLoops(std::list<CurveObjectRegion>& regions)
{
    std::list<CurveObjectRegion> loops;
    const auto flatten = [&](auto& self, CurveObjectRegion& region) -> void
    {
        // The holes are taken out before the region is moved into the result; otherwise they would
        // travel with it and be swept a second time as part of the outer loop. The argument is
        // emptied in the process, so the caller must replace it with the returned list.
        std::list<CurveObjectRegion> inner = std::move(region.inner);
        region.inner.clear();
        loops.push_back(std::move(region));
        for (CurveObjectRegion& hole : inner)
            self(self, hole);
    };
    for (CurveObjectRegion& region : regions)
        flatten(flatten, region);
    return loops;
}

// Leads from a sorted profile back to the input objects it was built from, which is needed both to
// find its place in the input order and to relate the result to its sources.
std::vector<GeomObjectBase*> OriginalCurves(const CurveObjectRegion& region)
{
    std::vector<Curve*> curves;
    region.GetOriginalCurves(curves);
    return {curves.begin(), curves.end()};
}

std::vector<GeomObjectBase*> OriginalCurves(const CurveCluster& chain)
{
    std::vector<Curve*> curves;
    chain.GetOriginalCurves(curves);
    return {curves.begin(), curves.end()};
}

// The kernel curves of one profile, deleted when it is made.
struct OwnedCurves
{
    // Owned by this struct, so the struct must not be copied: two copies would delete the same
    // curves twice.
    IwTArray<IwCurve*> curves;
    ~OwnedCurves()
    {
        for (std::size_t i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
    }
};

// The control points of the first chain, or without chains those of the first face's edges.
std::vector<Point3> FirstProfilePoints(const ExtrusionObjects& sorted)
{
    // Stays empty when there are neither chains nor faces; regions are not looked at, because
    // callers come here only when no region has supplied a plane.
    std::vector<Point3> points;
    if (!sorted.chains.empty())
        sorted.chains.front().GetControlPoints(points);
    else if (!sorted.faces.empty())
        for (const CRefPtr<Curve>& edge : sorted.faces.front()->GetEdgeCurves())
            points.insert(points.end(), edge->GetControlPoints().begin(), edge->GetControlPoints().end());
    return points;
}

// Whether the path runs towards the profile, so that its end nearer the profile must become its start:
// measured across the first region's plane, else the first planar chain's or planar face's, else from the
// centre of the first chain's (or face's) control points.
bool ShouldReversePath(const ExtrusionObjects& sorted, const Point3& start, const Point3& end)
{
    // Compares the distances of both path ends from the plane. With the plane at height 0, a path
    // starting at height 10 and ending at height 2 gives 10 > 2 and is reversed; equal distances
    // leave it as it is.
    const auto across = [&](const Point3& p, const Point3& n)
    { return std::abs(n.Dot(start) - n.Dot(p)) > std::abs(n.Dot(end) - n.Dot(p)); };
    if (!sorted.regions.empty())
        return across(sorted.regions.front().outer.planePoint, sorted.regions.front().outer.planeNormal);
    for (const CurveCluster& chain : sorted.chains)
        if (chain.planar)
            return across(chain.planePoint, chain.planeNormal);
    for (Face* face : sorted.faces)
        if (Point3 p, n; face->IsPlanar(p, n))
            return across(p, n);
    const std::vector<Point3> points = FirstProfilePoints(sorted);
    if (points.empty())
        return false;
    // No profile is planar here, so the plain mean of the control points stands in for the
    // profile's position.
    Point3 centre;
    for (const Point3& p : points)
        centre += p;
    centre = centre * (1.0 / static_cast<double>(points.size()));
    return start.DistanceTo(centre) > end.DistanceTo(centre);
}

// One extrusion of a face to be merged back into its B-rep.
struct FaceExtrusion
{
    CRefPtr<BRep> extrusion;
    long operation = 0; // 0 union, 2 difference, 3 merge
};

// The face in a B-rep of its own at the face's size-relative tolerance, ready to be swept; null on failure.
std::unique_ptr<IwBrep> CopyForSweep(Face& face, IwTArray<IwFace*>& faces)
{
    // The faces returned in the array belong to the copy and are valid only while it lives.
    // Working on a copy leaves the face's own B-rep untouched by the sweep.
    std::unique_ptr<IwBrep> copy(CopyFace(face.GetIwFace()));
    if (!copy)
        return nullptr;
    copy->GetFaces(faces);
    copy->SetTolerance(GetRelativeTolerance(copy.get(), true), 0);
    return copy;
}

// The face copied into a B-rep of its own and swept there by `sweep`, sewn, its planar open ends capped on
// request; null when it fails.
template <class Sweep> CRefPtr<BRep> SweepFace(Face& face, Sweep&& sweep, bool capOpenEnds = false)
{
    IwTArray<IwFace*> faces;
    std::unique_ptr<IwBrep> copy = CopyForSweep(face, faces);
    if (!copy)
        return nullptr;
    // The sweep builds inside the copy itself, starting from its infinite region, so the copied
    // face becomes part of the result.
    IwPrimitiveCreation creation(copy->GetInfiniteRegion());
    // On failure the half-built copy is deleted by its owner; nothing has reached the document
    // yet.
    if (sweep(creation, faces) != IW_SUCCESS)
        return nullptr;
    // Sewing comes before capping, so that edges which merely coincide are joined and only the
    // truly open ones are left to cap.
    SewBrep(copy.get(), true);
    return CreateCappedBRep(copy.release(), capOpenEnds);
}

// The face's linear sweep as a new B-rep, its side walls taking the styles of the faces beside the edges
// they rise from; null when the sweep fails.
// The side walls that rise from the face's edges take the style of the faces beside those edges in the
// parent B-rep: each wall without a style of its own looks at its edges' ancestors (the parent's edge
// curves, which InitializeAncestorCurves marked before the face was copied) and copies the object state
// of the other face of an edge that the extruded face bounds.
void CarryNeighbourStyles(const IwBrep& parent, const IwFace* extruded, IwBrep& result)
{
    IwTArray<IwEdge*> parentEdges;
    parent.GetEdges(parentEdges);
    IwTArray<IwFace*> walls;
    result.GetFaces(walls);
    for (IwFace* wall : walls)
    {
        const std::vector<std::uint8_t>* state = nullptr;
        // A wall that already carries a state of its own, or has no surface to hold one, is left
        // alone.
        if (!wall->GetSurface() || GetObjectState(wall->GetSurface(), state, nullptr))
            continue;
        IwTArray<IwEdge*> edges;
        wall->GetEdges(edges);
        for (const IwEdge* edge : edges)
        {
            // Walls are matched to parent edges by the identity of the marked curve and not by
            // position, so no tolerance is involved.
            const IwAObject* ancestor = GetAncestorAttribute(GetTrimmedCurveOfEdge(edge));
            for (const IwEdge* source : parentEdges)
            {
                if (!ancestor || GetTrimmedCurveOfEdge(source) != ancestor)
                    continue;
                IwTArray<IwFace*> sides;
                source->GetFaces(sides);
                // Only an edge between exactly two faces has one clear neighbour. An open edge, or
                // one shared by three or more faces, passes on no style.
                if (sides.GetSize() == 2 && (sides[0] == extruded || sides[1] == extruded))
                    CopyObjectState((sides[0] == extruded ? sides[1] : sides[0])->GetSurface(), wall->GetSurface());
            }
        }
    }
}

// The straight sweep of a face. With merge set, the parent's curves are marked for the duration of
// the call so that the walls can be traced back to the parent's edges; the marks have to be gone
// again when it returns. The caller does not combine merge with bothSides, because a two-sided
// extrusion is kept separate.
BRep* SweepFace(Face& face, const Point3& direction, double distance, bool capEnds, bool bothSides, bool merge)
{
    IwBrep* parent = face.GetParentBRep() ? face.GetParentBRep()->GetIwBrep() : nullptr;
    // Has to happen before CopyForSweep, since the copy is what carries the marks on to the swept
    // walls.
    if (merge && parent)
        InitializeAncestorCurves(parent);
    IwTArray<IwFace*> faces;
    std::unique_ptr<IwBrep> copy = CopyForSweep(face, faces);
    if (!copy)
    {
        if (merge && parent)
            RemoveAttributeFromCurves(parent, AncestorAttributeID);
        return nullptr;
    }
    IwPrimitiveCreation sweep(copy->GetInfiniteRegion());
    if (bothSides)
    {
        // Moves the copy back by the full distance and then sweeps twice as far. With distance 5
        // along z the translation is -5 and the sweep 10, so the result reaches from -5 to +5
        // around the original face.
        BaseMatrix<double> back;
        back.SetIdentity();
        back.m[3][0] = -distance * direction.x;
        back.m[3][1] = -distance * direction.y;
        back.m[3][2] = -distance * direction.z;
        if (!Transform(copy.get(), back))
            return nullptr;
        // Fetched again so that the sweep gets the faces of the copy as they stand after the move.
        copy->GetFaces(faces);
    }
    const bool swept = sweep.CreateLinearSweep(faces, {direction.x, direction.y, direction.z},
                                               bothSides ? 2 * distance : distance, 1, capEnds) == IW_SUCCESS;
    if (merge && parent)
    {
        // The styles are carried over before the marks are removed, and only after a successful
        // sweep, when there are walls to receive them.
        if (swept)
            CarryNeighbourStyles(*parent, face.GetIwFace(), *copy);
        RemoveAttributeFromCurves(parent, AncestorAttributeID);
    }
    if (!swept)
        return nullptr;
    // The tolerance is derived anew because the body now includes the walls and can be much larger
    // than the face it was first measured from.
    copy->SetTolerance(GetRelativeTolerance(copy.get(), false), 0);
    BRep* made = CreateBRep(copy.release(), nullptr);
    if (made)
        made->RemoveName();
    return made;
}

// A merge of an open surface with an extrusion keeps every piece; the face closing the first enclosed
// region off is dropped, leaving the surface with the extrusion's walls. The B-rep without that face, or
// the B-rep itself when no face encloses anything.
std::unique_ptr<IwBrep> WithoutFirstEnclosingFace(std::unique_ptr<IwBrep> brep)
{
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    const IwRegion* outside = brep->GetInfiniteRegion();
    for (std::size_t i = 0; i < faces.GetSize(); ++i)
    {
        // Tells whether the given side of the face looks into a region other than the infinite
        // one, that is, whether the face helps to bound an enclosed space.
        const auto encloses = [&](IwOrientationType side)
        {
            const IwFaceuse* use = faces[i]->GetFaceuse(side);
            return use && use->GetShell() && use->GetShell()->GetRegion() != outside;
        };
        // A face with the outside on both sides is an open sheet and closes nothing off, so the
        // search moves on.
        if (!encloses(IW_OT_SAME) && !encloses(IW_OT_OPPOSITE))
            continue;
        IwTArray<IwFace*> kept;
        for (std::size_t j = 0; j < faces.GetSize(); ++j)
            if (j != i)
                kept.Add(faces[j]);
        std::unique_ptr<IwBrep> rest(CopyFaces(brep.get(), kept));
        // The copy is made while the source is still owned here; if copying fails, the source is
        // handed back unchanged.
        return rest ? std::move(rest) : std::move(brep);
    }
    return brep;
}

// The parent with each recorded extrusion fused in, cut out or merged, split into its pieces; empty when a
// merge fails.
std::vector<IwBrep*> MergeBack(const BRep& parent, const std::vector<FaceExtrusion>& extrusions)
{
    // The merges run on a copy, so a failure at any step leaves the parent as it was.
    std::unique_ptr<IwBrep> working(NewIwBrep(parent.GetIwBrep()));
    if (!working)
        return {};
    ResetTolerances(working.get(), 0, true);
    // Each extrusion is applied to the result of the one before, so several faces pushed on one
    // B-rep add up in the order they were given. One failed step discards them all.
    for (const FaceExtrusion& e : extrusions)
    {
        std::unique_ptr<IwBrep> piece(NewIwBrep(e.extrusion->GetIwBrep()));
        if (!piece)
            return {};
        ResetTolerances(piece.get(), 0, true);
        std::unique_ptr<IwBrep> merged(MergeAtLevel(working.get(), piece.get(), 0, e.operation));
        if (!merged)
            return {};
        working = e.operation == 3 ? WithoutFirstEnclosingFace(std::move(merged)) : std::move(merged);
    }
    std::vector<IwBrep*> pieces;
    // Ownership passes to NormalizeBrep here, and the pieces it returns become the caller's to
    // turn into objects.
    NormalizeBrep(working.release(), pieces);
    return pieces;
}
} // namespace

QOR_SCRIPTABLE_MEMBERS(ExtrudeFactory, GeometryFactoryBase)
{
    table.Method(L"getExtrusionPlane", &ExtrudeFactory::getExtrusionPlane);
}

QorVariant ExtrudeFactory::getExtrusionPlane(MethodArgs&)
{
    Point3 point, direction;
    bool given = false;
    GetExtrusionPlane(point, direction, given);
    return static_cast<QorScriptable*>(CreateCoordinateFrame(BaseParamPlane<double>(point, direction)));
}

void ExtrudeFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void ExtrudeFactory::AlignDefaultExtrusionDir(Point3& direction)
{
    // The first remembered direction within one degree decides, and nothing new is stored. A
    // direction is thus recorded once, and later near-parallel ones follow it.
    for (const Point3& used : m_usedDirections)
    {
        const double d = used.Dot(direction);
        if (d > c_CosOneDegree)
            return;
        if (d < -c_CosOneDegree)
        {
            direction = direction * -1.0;
            return;
        }
    }
    const double components[3] = {direction.x, direction.y, direction.z};
    int axis = 0;
    // The strict comparison lets the earlier axis win a tie. For (0, -0.6, -0.8) the z component
    // is the largest and negative, so the direction becomes (0, 0.6, 0.8).
    for (int i = 1; i < 3; ++i)
        if (std::abs(components[i]) > std::abs(components[axis]))
            axis = i;
    if (components[axis] < 0)
        direction = direction * -1.0;
    m_usedDirections.push_back(direction);
}

namespace
{
// The plane of one calculation's profiles when no direction is given: the item holding the object given
// last decides (a region or a planar chain by its plane, a planar face by its normal); the base point is
// the mean of the profiles' points on that plane; without such an item the construction-plane axis
// nearest the first chain's or face's fitted plane, else the construction plane's z axis.
void GetDefaultExtrusionPlane(ExtrudeFactory& factory, const ExtrusionObjects& sorted, Point3& point,
                              Point3& normal)
{
    std::unordered_map<const GeomObjectBase*, std::size_t> index;
    // An object listed twice keeps its first position, because emplace does not overwrite an
    // existing entry.
    for (std::size_t i = 0; i < sorted.order.size(); ++i)
        index.emplace(sorted.order[i], i);
    const auto lastIndex = [&](const std::vector<GeomObjectBase*>& objects)
    {
        long found = -1;
        for (const GeomObjectBase* object : objects)
            if (const auto it = index.find(object); it != index.end())
                found = std::max(found, static_cast<long>(it->second));
        return found;
    };
    long best = -1;
    bool chosen = false;
    Point3 planePoint;
    const auto consider = [&](long at, const Point3& p, Point3 n, bool align)
    {
        // An item without a known position is ignored, and of two with the same position the one
        // considered later wins. Alignment happens only past this test, so a rejected candidate
        // leaves no remembered direction behind.
        if (at < 0 || at < best)
            return;
        if (align)
            factory.AlignDefaultExtrusionDir(n);
        best = at;
        chosen = true;
        planePoint = p;
        normal = n;
    };
    for (const CurveObjectRegion& region : sorted.regions)
        consider(lastIndex(OriginalCurves(region)), region.outer.planePoint, region.outer.planeNormal.Normalized(),
                 true);
    for (const CurveCluster& chain : sorted.chains)
        if (chain.planar)
            consider(lastIndex(OriginalCurves(chain)), chain.planePoint, chain.planeNormal.Normalized(), true);
    // Decided once for all faces: faces on one plane should agree on a side, while the faces of a
    // body need their own normals to tell outside from inside.
    const bool alignFaces = AreAllCoplanarSingleFaces(sorted.faces);
    for (Face* face : sorted.faces)
        if (Point3 p, n; GetPlanarFaceExtrusionNormal(*face, p, n))
            consider(lastIndex({face}), p, n.Normalized(), alignFaces);

    // Second pass: the plane must be settled first, because it filters which points enter the
    // mean. If no item was chosen, no filter applies and all profiles count.
    Point3 total;
    double count = 0;
    for (const CurveObjectRegion& region : sorted.regions)
        AddRegionPoints(region, total, count, chosen ? &planePoint : nullptr, normal);
    for (const CurveCluster& chain : sorted.chains)
        ProcessClusterPoints(chain, total, count, chosen ? &planePoint : nullptr, normal);
    for (Face* face : sorted.faces)
    {
        Point3 p, n;
        // Compares whole planes and not only normals, so a parallel face at another height does
        // not pull the base point off the plane.
        if (chosen && !(face->IsPlanar(p, n) && AreCoplanar(planePoint, normal, p, n)))
            continue;
        for (const CRefPtr<Curve>& edge : face->GetEdgeCurves())
            for (const Point3& c : edge->GetControlPoints())
            {
                total += c;
                count += 1;
            }
    }
    // The count is tested because there may be no points at all, in which case the division would
    // have no meaning.
    point = count > 0 ? total * (1 / count) : Point3{};
    if (chosen)
        return;

    const std::vector<Point3> points = FirstProfilePoints(sorted);
    const BaseParamPlane<double>& cplane = GetGlobalCPlane();
    Point3 centre, fitted;
    if (points.empty() || !NewellPlaneFit(points.data(), points.size(), centre, fitted))
    {
        normal = cplane.zaxis;
        return;
    }
    const Point3 axes[3] = {cplane.xaxis, cplane.yaxis, cplane.zaxis};
    normal = axes[0];
    // Compares absolute values, so the chosen axis keeps the construction plane's sense whichever
    // way the fit points. With world axes, a fitted normal of (0.1, 0.2, -0.97) yields +z, not -z.
    for (const Point3& axis : axes)
        if (std::abs(axis.Dot(fitted)) > std::abs(normal.Dot(fitted)))
            normal = axis;
}
} // namespace

void ExtrudeFactory::GetExtrusionPlane(Point3& point, Point3& direction, bool& given)
{
    Point3 a, b;
    // Both points must be given and lie at least 1e-12 apart; a shorter pair has no usable
    // direction and is treated as if none had been entered.
    given = GetFinitePointInput(*this, DirA, a) && GetFinitePointInput(*this, DirB, b) &&
            (b - a).LengthSq() >= 1e-24;
    if (given)
    {
        point = a;
        direction = (b - a).Normalized();
        return;
    }
    // Starts each calculation afresh. The directions found below stay remembered after the return,
    // which is how ProcessObjects brings each profile into line with the direction the distance is
    // measured along.
    m_usedDirections.clear();
    CRefPtr<ObjectList> list;
    GetObjectListInput(Objects, list);
    GetDefaultExtrusionPlane(*this, GetExtrusionObjects(list.Get()), point, direction);
}

void ExtrudeFactory::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    CRefPtr<ObjectList> list;
    if (!GetObjectListInput(Objects, list) || !list)
        return;
    ExtrusionObjects sorted = GetExtrusionObjects(list.Get());

    Point3 base, direction;
    bool given = false;
    GetExtrusionPlane(base, direction, given);
    bool capEnds = true, bothSides = false, toPoint = false, keepSeparate = false, flip = false;
    GetBoolInput(CapEnds, capEnds);
    GetBoolInput(BothSides, bothSides);
    GetBoolInput(ToPoint, toPoint);
    GetBoolInput(KeepSeparate, keepSeparate);
    Point3 apex;
    // Extruding to a point rules out distance, draft and path: each of those inputs is read only
    // when toPoint is false.
    const bool apexGiven = toPoint && GetFinitePointInput(*this, DistancePt, apex);
    double draft = 0;
    const bool drafted = !toPoint && GetFiniteDoubleInput(*this, DraftAngle, draft);
    if (drafted && GetBoolInput(DraftFlip, flip) && flip)
        draft = -draft;
    double distance = 0;
    Point3 distancePoint;
    // A typed distance of zero does not count as given, so a picked point or a path can still take
    // over.
    const bool typed = !toPoint && GetFiniteDoubleInput(*this, Distance, distance) && std::abs(distance) > c_Zero;
    const bool picked = !toPoint && !typed && GetFinitePointInput(*this, DistancePt, distancePoint);
    // Only the part of the picked point along the direction matters: from base (0, 0, 0) along z,
    // the point (3, 4, 5) gives 5. A point behind the base gives a negative distance and extrudes
    // the other way.
    if (picked)
        distance = direction.Dot(distancePoint - base);
    CRefPtr<Curve> pathCurve;
    // A path is used only when no effective distance is set, so a typed distance takes precedence
    // over it.
    const bool byPath = !toPoint && std::abs(distance) <= c_Zero && GetCurveInput(Path, pathCurve) && pathCurve;
    // The base point shows while the distance is still to be picked; once one is given, an extrusion that
    // makes nothing leaves nothing, so that the failed calculation is told.
    if (!typed && !picked && !byPath && !apexGiven)
        AddUIPoint(base);
    if (!(apexGiven || byPath || std::abs(distance) > c_Zero))
        return;

    std::unique_ptr<IwBSplineCurve> path;
    if (byPath)
    {
        if (pathCurve->IsClosed())
            return;
        bool reverse = false;
        // The orientation is worked out only when the input has no value yet, and is then stored
        // as that input, so that later calculations keep it even if the profile or the path moves.
        if (!GetBoolInput(PathReversed, reverse))
        {
            reverse = ShouldReversePath(sorted, pathCurve->GetStartPoint(), pathCurve->GetEndPoint());
            SetInput(PathReversed, QorVariant(reverse));
        }
        if (reverse)
            pathCurve = CreateReversedCurve(pathCurve.Get());
        // The sweep needs one joined spline; a copy is taken so that it stays valid for all
        // profiles of this calculation.
        if (pathCurve && pathCurve->GetJoinedSpline())
            path.reset(NewIwBSplineCurve(pathCurve->GetJoinedSpline()));
        if (!path)
            return;
    }

    // One profile's result: along the path, to the apex, with the draft, or straight.
    const auto extrude = [&](IwTArray<IwCurve*>& curves, Point3 along, bool straightCaps) -> CRefPtr<BRep>
    {
        if (path)
            return CreatePathExtrusion(curves, *path, straightCaps);
        if (apexGiven)
            return CreateExtrusionToPoint(curves, apex, capEnds);
        if (drafted)
            return CreateDraftExtrusion(curves, along, distance, draft, capEnds);
        return CRefPtr<BRep>(CreateExtrusion(curves, along, distance, straightCaps, bothSides, false));
    };
    // A failed sweep is passed over without stopping the others, so a single bad profile does not
    // cost the remaining results.
    const auto append = [&](CRefPtr<BRep> made, const std::vector<GeomObjectBase*>& inputs)
    {
        if (!made)
            return;
        RelateObjects(inputs, made.Get(), Relation_MadeFrom);
        made->SetFlagBits(ObjectFlags::UpdateWithHistory, true);
        created.emplace_back(made.Get());
    };

    // Without caps a hole is just another wall, so an outer loop with two holes becomes three
    // separate open extrusions. Drafted regions stay whole, so the outer loop and its holes reach
    // the sweep together.
    if (!capEnds && !drafted)
        sorted.regions = AllOuterLoops(sorted.regions);
    for (const CurveObjectRegion& region : sorted.regions)
    {
        Point3 along = direction;
        if (!given)
        {
            // Each region follows its own plane unless a direction was entered. The alignment
            // makes two coplanar loops drawn in opposite senses rise to the same side.
            along = region.outer.planeNormal.Normalized();
            AlignDefaultExtrusionDir(along);
        }
        OwnedCurves loops;
        region.CopyOuterInnerLoopSplines(loops.curves);
        append(extrude(loops.curves, along, capEnds), OriginalCurves(region));
    }
    for (const CurveCluster& chain : sorted.chains)
    {
        Point3 along = direction;
        // A chain that is not planar has no normal of its own and follows the common direction.
        if (!given && chain.planar)
        {
            along = chain.planeNormal.Normalized();
            AlignDefaultExtrusionDir(along);
        }
        std::vector<IwBSplineCurve*> splines;
        chain.CopyAllSplines(splines);
        // The copied splines are handed to this owner at once, so they are deleted whether or not
        // the extrusion succeeds.
        OwnedCurves pieces;
        for (IwBSplineCurve* spline : splines)
            pieces.curves.Add(spline);
        append(extrude(pieces.curves, along, false), OriginalCurves(chain));
    }

    // Faces: a face alone in its B-rep becomes the extrusion in its place; one of a larger B-rep is pushed
    // or pulled into it unless kept separate.
    const bool allCoplanar = AreAllCoplanarSingleFaces(sorted.faces);
    // Only a capped, one-sided extrusion is worked back into its parent; uncapped or two-sided
    // ones become objects of their own.
    keepSeparate = keepSeparate || !capEnds || bothSides;
    // Collected per parent, so that several faces of one B-rep lead to one combined result instead
    // of competing replacements.
    std::map<BRep*, std::vector<FaceExtrusion>> merges;
    for (Face* face : sorted.faces)
    {
        BRep* parent = face->GetParentBRep();
        if (!parent)
            continue;
        Point3 along = direction;
        if (!given)
            if (Point3 p, n; GetPlanarFaceExtrusionNormal(*face, p, n))
            {
                along = n.Normalized();
                if (allCoplanar)
                    AlignDefaultExtrusionDir(along);
            }
        CRefPtr<BRep> made;
        if (path)
        {
            IwVector3d tangent;
            IwPoint3d start;
            // The path decides where the sweep goes, so its tangent at the start stands in for the
            // direction in the outward test below.
            if (path->Evaluate(path->GetNaturalInterval().min, start, tangent) == IW_SUCCESS)
                along = Point3{tangent.x, tangent.y, tangent.z}.Normalized();
            made = SweepFace(*face, [&](IwPrimitiveCreation& c, const IwTArray<IwFace*>& faces)
                             { return c.CreateCurveSweepFromFaces(faces, *path, capEnds); });
        }
        else if (apexGiven)
        {
            IwPoint3d centre;
            // Likewise, the direction from the middle of the face to the apex is needed only to
            // tell pushing from pulling.
            if (face->GetIwFace()->GetSurface()->EvaluatePoint(FaceMiddle(*face), centre) == IW_SUCCESS)
                along = (apex - Point3{centre.x, centre.y, centre.z}).Normalized();
            made = SweepFace(*face, [&](IwPrimitiveCreation& c, const IwTArray<IwFace*>& faces)
                             { return c.CreateSweepToPoint(faces, {apex.x, apex.y, apex.z}, 0); });
        }
        else if (drafted)
            made = SweepFace(
                *face,
                [&](IwPrimitiveCreation& c, const IwTArray<IwFace*>& faces) {
                    // The angle is entered in degrees and swept in radians, so 90 becomes half of
                    // pi.
                    return c.CreateDraftSweep(faces, {along.x, along.y, along.z}, distance, draft * c_Pi / 180, 1);
                },
                capEnds);
        else
            made = SweepFace(*face, along, distance, capEnds, bothSides,
                             !keepSeparate && parent->GetFaces().size() > 1);
        if (!made)
            continue;
        // A negative distance runs against the direction. On a top face with normal +z, distance
        // -2 turns along into -z, which the outward test then reads as cutting into the body.
        if (distance < 0)
            along = along * -1.0;
        if (parent->GetFaces().size() == 1)
        {
            RelateObjects(parent, made.Get(), Relation_MadeFromReplacing);
            removed.emplace_back(parent);
        }
        else if (keepSeparate)
            RelateObjects(face, made.Get(), Relation_MadeFrom);
        else
        {
            const bool outward = face->EvaluateNormal(FaceMiddle(*face)).Dot(along) > 0;
            // Moving out of a solid adds material and moving into it removes some. A parent that
            // is not solid has no inside, so there the pieces are merged whichever way the face
            // moves.
            merges[parent].push_back({made, parent->IsSolid() ? (outward ? 0L : 2L) : 3L});
            continue;
        }
        made->SetFlagBits(ObjectFlags::UpdateWithHistory, true);
        created.emplace_back(made.Get());
    }
    // Runs after the face loop, when each parent's list of extrusions is complete.
    for (const auto& [parent, extrusions] : merges)
    {
        const std::vector<IwBrep*> pieces = MergeBack(*parent, extrusions);
        // When the merge fails, the parent is neither removed nor replaced.
        if (pieces.empty())
            continue;
        std::vector<GeomObjectBase*> results;
        for (IwBrep* piece : pieces)
            if (BRep* made = CreateBRep(piece, parent))
            {
                created.emplace_back(made);
                results.push_back(made);
            }
        // The results are collected first because the relation depends on their number: a single
        // result takes the parent's place outright, while several pieces are each recorded as made
        // from it.
        for (GeomObjectBase* result : results)
            RelateObjects(parent, result, results.size() == 1 ? Relation_Replaces : Relation_MadeFromReplacing);
        removed.emplace_back(parent);
    }
}
