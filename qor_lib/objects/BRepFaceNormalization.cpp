#include "objects/BRepFaceNormalization.h"

#include "objects/FaceClosestPoint.h"
#include "objects/SurfaceSides.h"

#include "kernel/BrepCleanup.h"
#include "kernel/FaceOrientation.h"
#include "kernel/KernelAttributes.h"
#include "kernel/KernelConstruction.h"
#include "kernel/SurfaceUtilities.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwErrors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr double c_HugeSize = 5000;
constexpr double c_HugeStart = 1000;
// A gap between trim ends far below any tolerance a B-rep is given: rounding.
constexpr double c_Rounding = 1e-10;

// Every edge use of the face's loops that holds a trim curve (the same-side
// uses: the other side shares theirs).
std::vector<IwEdgeuse*> TrimmedEdgeuses(const IwFace* face)
{
    std::vector<IwEdgeuse*> uses;
    IwTArray<IwLoop*> loops;
    face->GetLoops(loops);
    for (const IwLoop* loop : loops)
    {
        const IwLoopuse* loopuse = loop->GetLoopuse(IW_OT_SAME);
        IwTArray<IwEdgeuse*> edgeuses;
        if (loopuse)
            loopuse->GetEdgeuses(edgeuses);
        for (IwEdgeuse* edgeuse : edgeuses)
            if (edgeuse->GetParameterSpaceCurve())
                uses.push_back(edgeuse);
    }
    return uses;
}

// The edge use's trim curve rebuilt as a free B-spline from its control points after the edit moved them
// (weights and knots kept); null for an unclamped curve, whose ends are not its end points.
std::unique_ptr<IwBSplineCurve> RebuiltTrim(const IwEdgeuse* edgeuse,
                                            const std::function<void(IwTArray<IwPoint3d>& points)>& edit)
{
    const IwCurve* trim = edgeuse->GetParameterSpaceCurve();
    if (!trim || !trim->IsKindOf(IW_TYPE_BSPLINE_CURVE))
        return nullptr;
    const auto* bspline = static_cast<const IwBSplineCurve*>(trim);
    IwTArray<IwPoint3d> points;
    IwTArray<double> weights, knots;
    bspline->GetControlPoints(points);
    bspline->GetWeights(weights);
    bspline->GetKnots(knots);
    const auto degree = static_cast<std::size_t>(bspline->GetDegree());
    if (points.GetSize() < 2 || knots.GetSize() != points.GetSize() + degree + 1 ||
        knots[0] != knots[degree] || knots[knots.GetSize() - 1] != knots[knots.GetSize() - 1 - degree])
        return nullptr;
    edit(points);
    IwBSplineCurve* rebuilt = nullptr;
    if (IwBSplineCurve::CreateFromData(*trim->GetContext(), 2, bspline->GetDegree(), knots, points,
                                       bspline->IsRational() ? weights : IwTArray<double>(),
                                       rebuilt) != IW_SUCCESS)
        return nullptr;
    return std::unique_ptr<IwBSplineCurve>(rebuilt);
}

bool EditTrim(IwEdgeuse* edgeuse, const std::function<void(IwTArray<IwPoint3d>& points)>& edit)
{
    std::unique_ptr<IwBSplineCurve> rebuilt = RebuiltTrim(edgeuse, edit);
    if (!rebuilt)
        return false;
    edgeuse->SetParameterSpaceCurve(rebuilt.release());
    return true;
}

bool UsedByOtherFaces(const IwFace* face)
{
    IwTArray<IwFace*> faces;
    face->GetBrep()->GetFaces(faces);
    for (const IwFace* other : faces)
        if (other != face && other->GetSurface() == face->GetSurface())
            return true;
    return false;
}

bool IsHuge(const IwExtent2d& d)
{
    return d.u.GetLength() > c_HugeSize || std::fabs(d.u.min) > c_HugeStart ||
           std::fabs(d.v.min) > c_HugeStart || d.v.GetLength() > c_HugeSize;
}

// An equal plane over the unit square, spanned from the old domain's corners.
bool ReplacePlane(IwFace* face, const IwPlane* plane, const IwExtent2d& d)
{
    IwPoint3d origin, uEnd, vEnd;
    if (plane->EvaluatePoint({d.u.min, d.v.min}, origin) != IW_SUCCESS ||
        plane->EvaluatePoint({d.u.max, d.v.min}, uEnd) != IW_SUCCESS ||
        plane->EvaluatePoint({d.u.min, d.v.max}, vEnd) != IW_SUCCESS)
        return false;
    IwAxis2Placement axes;
    plane->GetCanonical(axes);
    BaseParamPlane<double> frame = ConvertIwAxis2Placement(axes);
    frame.origin = ToBasePoint(origin);
    IwPlane* unit = NewPlane(plane->GetContext(), frame, (uEnd - origin).Length(), (vEnd - origin).Length(),
                             IwExtent2d{{0, 1}, {0, 1}});
    if (!unit)
        return false;
    if (!ReplaceSurface(face, unit))
    {
        delete unit;
        return false;
    }
    return true;
}

// An exact surface whose parameters are lengths (a plane's, a cylinder's or cone's along its axis) and
// the face's trims, moved so that those parameters start at 0: the surface and its trims keep their exact
// forms, where the unit square would take a cylinder or cone to an approximation and a plane to a
// bilinear patch, which OCCT then intersects as free B-splines. Lengths are on the scale of the model's
// own coordinates, which the kernel's tolerances are made for, so a face wider than the limit keeps its
// width. False, nothing changed, for any other surface.
bool MoveOriginToDomain(IwFace* face, IwSurface* surface, const IwExtent2d& d)
{
    const double du = surface->IsKindOf(IW_TYPE_PLANE) ? d.u.min : 0;
    if (surface->MoveParameterOrigin(du, d.v.min) != IW_SUCCESS)
        return false;
    // A trim the two sides share is moved once.
    std::vector<IwCurve*> moved;
    for (IwEdgeuse* edgeuse : TrimmedEdgeuses(face))
    {
        IwCurve* trim = edgeuse->GetParameterSpaceCurve();
        if (std::find(moved.begin(), moved.end(), trim) != moved.end())
            continue;
        trim->Translate2d(-du, -d.v.min);
        moved.push_back(trim);
    }
    return true;
}

// The ends of a trim curve in the direction of its edge use.
bool UseEnds(const IwEdgeuse* edgeuse, IwPoint2d& start, IwPoint2d& end)
{
    const IwCurve* trim = edgeuse->GetParameterSpaceCurve();
    IwPoint3d a, b;
    const IwExtent1d t = trim->GetNaturalInterval();
    if (trim->EvaluatePoint(t.min, a) != IW_SUCCESS || trim->EvaluatePoint(t.max, b) != IW_SUCCESS)
        return false;
    const bool along = edgeuse->GetOrientation() == IW_OT_SAME;
    start = along ? IwPoint2d{a.x, a.y} : IwPoint2d{b.x, b.y};
    end = along ? IwPoint2d{b.x, b.y} : IwPoint2d{a.x, a.y};
    return true;
}

// The edge use's trim with its start (or end) at the target, whichever end of the curve that is; null for an
// unclamped curve.
std::unique_ptr<IwBSplineCurve> MovedUseEnd(const IwEdgeuse* edgeuse, bool useStart, const IwPoint2d& target)
{
    const IwCurve* trim = edgeuse->GetParameterSpaceCurve();
    if (!trim || !trim->IsKindOf(IW_TYPE_BSPLINE_CURVE))
        return nullptr;
    const bool curveStart = useStart == (edgeuse->GetOrientation() == IW_OT_SAME);
    IwBSplineCurve* moved = nullptr;
    if (static_cast<const IwBSplineCurve*>(trim)->CreateWithEndMoved(*trim->GetContext(), curveStart, target, moved) !=
        IW_SUCCESS)
        return nullptr;
    return std::unique_ptr<IwBSplineCurve>(moved);
}

// Whether the rebuilt trim runs through the points the original ran through at the same parameters,
// within `allowed`, away from its ends, at as many points as OCCT's checker compares: the B-spline form
// of a line, an arc or a piece of a longer curve runs along it at other parameters, and may meet it again
// at a few of them.
bool RunsAsBefore(const IwCurve& original, const IwCurve& rebuilt, double allowed)
{
    constexpr int c_Points = 23;
    const IwExtent1d interval = original.GetNaturalInterval();
    std::array<double, c_Points - 2> ts;
    for (int i = 1; i + 1 < c_Points; ++i)
        ts[i - 1] = interval.min + double(i) / (c_Points - 1) * interval.GetLength();
    std::array<IwPoint3d, c_Points - 2> a, b;
    if (original.EvaluatePoints(ts.data(), ts.size(), a.data()) != IW_SUCCESS ||
        rebuilt.EvaluatePoints(ts.data(), ts.size(), b.data()) != IW_SUCCESS)
        return false;
    for (std::size_t i = 0; i < ts.size(); ++i)
        if (!((a[i] - b[i]).Length() <= allowed))
            return false;
    return true;
}

// Whether both ends lie on the surface within the tolerance of the vertex the two uses share: the trims
// already meet there.
bool MeetAtVertex(const IwSurface& surface, const IwEdgeuse& use, const IwPoint2d& p, const IwPoint2d& q)
{
    const IwVertexuse* vertexuse = use.GetStartVertexuse();
    const IwVertex* vertex = vertexuse ? vertexuse->GetVertex() : nullptr;
    IwPoint3d a, b;
    if (!vertex || surface.EvaluatePoint(p, a) != IW_SUCCESS || surface.EvaluatePoint(q, b) != IW_SUCCESS)
        return false;
    const double tolerance = vertex->GetTolerance();
    return (a - vertex->GetPoint()).Length() <= tolerance && (b - vertex->GetPoint()).Length() <= tolerance;
}

// How far apart the surface's points at the two parameters lie (infinite where either cannot be evaluated).
double ApartOnSurface(const IwSurface& surface, const IwPoint2d& p, const IwPoint2d& q)
{
    IwPoint3d a, b;
    if (surface.EvaluatePoint(p, a) != IW_SUCCESS || surface.EvaluatePoint(q, b) != IW_SUCCESS)
        return HUGE_VAL;
    return (a - b).Length();
}

// Whether the end of the use's trim at `from` moves, on the surface, no farther than the tolerance of its
// edge when it moves to `to`: OCCT leaves the ends of some edges apart within their vertex's tolerance
// while each edge runs with its trims tightly, and a join there would take the trims off their edges.
bool MovesWithinEdge(const IwSurface& surface, const IwEdgeuse& use, const IwPoint2d& from, const IwPoint2d& to)
{
    IwPoint3d a, b;
    return surface.EvaluatePoint(from, a) == IW_SUCCESS && surface.EvaluatePoint(to, b) == IW_SUCCESS &&
           (a - b).Length() <= use.GetEdge()->GetTolerance();
}

int SidesOn(const IwPoint2d& point, const IwExtent2d& domain)
{
    bool sides[4] = {false, false, false, false};
    IsOnEdge(point, domain, sides);
    return sides[0] + sides[1] + sides[2] + sides[3];
}
} // namespace

int SplitFacesAtDiscontinuities(IwBrep* brep)
{
    constexpr int c_MaxPasses = 10;
    constexpr long c_MaxControlPoints = 500;
    constexpr long c_TangentContinuity = 2;
    if (!brep)
        return 0;
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    const std::size_t start = faces.GetSize();
    for (int pass = 0; pass < c_MaxPasses; ++pass)
    {
        const std::size_t before = faces.GetSize();
        IwTArray<IwFace*> splittable;
        for (IwFace* face : faces)
        {
            long nu = 0, nv = 0;
            if (const IwSurface* surface = face->GetSurface();
                surface && surface->IsKindOf(IW_TYPE_BSPLINE_SURFACE))
                static_cast<const IwBSplineSurface*>(surface)->GetControlPointCounts(nu, nv);
            if (nu <= c_MaxControlPoints && nv <= c_MaxControlPoints)
                splittable.Add(face);
        }
        const IwStatus status = brep->SubdivideFacesAtDiscontinuities(splittable, c_TangentContinuity);
        if (status != IW_SUCCESS && status != IW_EMPTY_RESULT)
        {
            iwos_ErrorMessage(status, __FILE__, __LINE__, "faces could not be split at their creases");
            break;
        }
        faces.RemoveAll();
        brep->GetFaces(faces);
        if (faces.GetSize() == before)
            break;
    }
    return static_cast<int>(faces.GetSize() - start);
}

bool ReparameterizeHugeDomain(IwFace* face)
{
    IwSurface* surface = face ? face->GetSurface() : nullptr;
    if (!surface || face->GetCFace() || !surface->IsKindOf(IW_TYPE_BSPLINE_SURFACE))
        return false;
    const IwExtent2d d = surface->GetNaturalUVDomain();
    // The walk over the other faces comes last: few domains are huge.
    if (!(d.u.GetLength() >= 1e-12 && d.v.GetLength() >= 1e-12) || !IsHuge(d) || UsedByOtherFaces(face))
        return false;
    if (surface->IsAnalytic() && MoveOriginToDomain(face, surface, d))
        return true;
    const bool done =
        surface->IsKindOf(IW_TYPE_PLANE)
            ? ReplacePlane(face, static_cast<const IwPlane*>(surface), d)
            : static_cast<IwBSplineSurface*>(surface)->Reparameterize({{0, 1}, {0, 1}}) == IW_SUCCESS;
    if (!done)
        return false;
    const double su = 1 / d.u.GetLength(), sv = 1 / d.v.GetLength();
    for (IwEdgeuse* edgeuse : TrimmedEdgeuses(face))
        EditTrim(edgeuse,
                 [&](IwTArray<IwPoint3d>& points)
                 {
                     for (IwPoint3d& p : points)
                         p = {(p.x - d.u.min) * su, (p.y - d.v.min) * sv, 0};
                 });
    return true;
}

int SnapTrimEnds(IwFace* face)
{
    const IwSurface* surface = face ? face->GetSurface() : nullptr;
    if (!surface || !surface->IsKindOf(IW_TYPE_BSPLINE_SURFACE))
        return 0;
    std::vector<BasePoint3D<double>> points;
    long nu = 0, nv = 0;
    GetControlPoints(surface, points, false, &nu, &nv);
    if (nu == 0 || nv == 0)
        return 0;
    double tolerance =
        face->GetTolerance() > 0 ? face->GetTolerance() : face->GetBrep()->GetTolerance() / 100;
    tolerance /= 100;
    bool singular[4];
    bool anySingular = false;
    for (int side = 0; side < 4; ++side)
        anySingular |= singular[side] = IsSingular(points, nu, nv, side, tolerance);
    const IwExtent2d domain = surface->GetNaturalUVDomain();

    int joins = 0;
    for (IwEdgeuse* e : TrimmedEdgeuses(face))
    {
        if (IwCurve* edgeCurve = GetTrimmedCurveOfEdge(e->GetEdge()))
            if (!(edgeCurve->GetNaturalInterval() == e->GetEdge()->GetInterval()))
                edgeCurve->EditParameterization(e->GetEdge()->GetInterval());
        IwEdgeuse* n = e->GetPreviousInLoop();
        IwPoint2d p, q, unused;
        if (!n || n == e || !n->GetParameterSpaceCurve() || !UseEnds(e, p, unused) || !UseEnds(n, unused, q))
            continue;
        if (anySingular)
        {
            if (IsOnSingularEdge(p, domain, singular) || IsOnSingularEdge(q, domain, singular))
                continue;
            IwPoint3d a, b;
            if (surface->EvaluatePoint(p, a) != IW_SUCCESS || surface->EvaluatePoint(q, b) != IW_SUCCESS)
                continue;
            const auto near = [&](const BasePoint3D<double>& corner) {
                return ToBasePoint(a).DistanceTo(corner) <= tolerance ||
                       ToBasePoint(b).DistanceTo(corner) <= tolerance;
            };
            if (((singular[0] || singular[2]) && near(points.front())) ||
                ((singular[1] || singular[3]) && near(points[nu * nv - 1])))
                continue;
        }
        if (std::fabs(p.x - q.x) > 0.01 * domain.u.GetLength() || p == q ||
            std::fabs(p.y - q.y) > 0.01 * domain.v.GetLength())
            continue;
        const int onP = SidesOn(p, domain), onQ = SidesOn(q, domain);
        const IwPoint2d target = onP > 1               ? p
                                 : onQ > 1             ? q
                                 : onP > 0 && onQ == 0 ? p
                                 : onQ > 0 && onP == 0 ? q
                                                       : IwPoint2d{(p.x + q.x) / 2, (p.y + q.y) / 2};
        // Trims that already meet are joined only where that keeps them running with their edges and at
        // their parameters: otherwise every conversion to OCCT would have to fit them to their edges again,
        // and could not where the move is more than the document's tolerance. The ends' moves are told
        // before the trims are rebuilt for the runs.
        const bool meet = MeetAtVertex(*surface, *e, p, q);
        if (meet && !(MovesWithinEdge(*surface, *e, p, target) && MovesWithinEdge(*surface, *n, q, target)))
            continue;
        // A circle's or an ellipse's B-spline form runs along it at other parameters, so where the ends
        // already meet, a join with such a trim is refused without rebuilding it (more than half the
        // trims rebuilt in a union of cylinders were arcs thrown away).
        if (meet && (e->GetParameterSpaceCurve()->IsCircleOrEllipse() ||
                     n->GetParameterSpaceCurve()->IsCircleOrEllipse()))
            continue;
        // Nor is an exact trim (a line, a hyperbola) rebuilt as a B-spline to close a gap of rounding: OCCT
        // takes the trims of the faces it intersects as they come, and a B-spline costs it far more there.
        if (meet && (e->GetParameterSpaceCurve()->IsAnalytic() || n->GetParameterSpaceCurve()->IsAnalytic()) &&
            ApartOnSurface(*surface, p, q) <= c_Rounding)
            continue;
        const double moved = std::hypot(p.x - q.x, p.y - q.y) +
                             1e-12 * std::max({1.0, domain.u.GetLength(), domain.v.GetLength()});
        // The second trim is rebuilt only once the first runs as before: most joins refused are refused there.
        std::unique_ptr<IwBSplineCurve> start = MovedUseEnd(e, true, target);
        if (!start || (meet && !RunsAsBefore(*e->GetParameterSpaceCurve(), *start, moved)))
            continue;
        std::unique_ptr<IwBSplineCurve> end = MovedUseEnd(n, false, target);
        if (!end || (meet && !RunsAsBefore(*n->GetParameterSpaceCurve(), *end, moved)))
            continue;
        e->SetParameterSpaceCurve(start.release());
        n->SetParameterSpaceCurve(end.release());
        ++joins;
    }
    return joins;
}
