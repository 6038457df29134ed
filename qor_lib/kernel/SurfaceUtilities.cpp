/*
 * Reads, edits and compares B-spline surfaces and curves, and places trim curves, vertices and
 * points in a surface's parameter domain. Edits share one path: EditRecord copies the surface into
 * a temporary record, a lambda changes the record, and the surface is rewritten only when the
 * lambda accepts. Reads of points and knots use the same kind of record, while planarity works on
 * the surface's own data and equivalence tries that first. The trim queries rest on the bounding
 * box or end points of parameter-space curves, where x is u and y is v.
 */
#include "kernel/SurfaceUtilities.h"

#include "kernel/NLibRecords.h"
#include "runtime/Planarity.h"
#include "runtime/Plane.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwTopology.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{

// Gives null for a null pointer, another kind of surface or an empty one, so callers need a single
// test. The kind is checked before the static_cast, which checks nothing itself.
const IwBSplineSurface* AsBSpline(const IwSurface* surface)
{
    return surface && surface->IsKindOf(IW_TYPE_BSPLINE_SURFACE) && !surface->IsEmpty()
               ? static_cast<const IwBSplineSurface*>(surface)
               : nullptr;
}

// Runs `edit` on the surface's record and writes it back when it answers true.
template <class Edit> bool EditRecord(IwBSplineSurface* surface, Edit edit)
{
    if (!AsBSpline(surface))
        return false;
    // The record is made in this scope's workspace, so it is used only inside this function and
    // reaches the surface by SetFromGwNurbs.
    NLibScope scope;
    NLibSurface* record = my_create_nlib_surface(surface, scope.Workspace());
    // The order of the tests matters: an edit that answers false stops the chain before the write,
    // which leaves the surface as it was even if the record has been partly changed.
    return record && edit(*record) && surface->SetFromGwNurbs(*record) == IW_SUCCESS;
}

template <class Point, class Write>
bool WritePoints(IwBSplineSurface* surface, const Point* points, std::size_t count, Write write)
{
    return EditRecord(surface,
                      [&](NLibSurface& record)
                      {
                          if (!points || count != static_cast<std::size_t>(record.countU * record.countV))
                              return false;
                          // Each point takes four values. With u running fastest in a net of 4 by
                          // 3, the point at u index 1 and v index 2 has i = 2 * 4 + 1 = 9 and
                          // starts at value 36.
                          for (std::size_t i = 0; i < count; ++i)
                              write(record, &record.points[4 * i], points[i]);
                          return true;
                      });
}

} // namespace

void GetControlPoints(const IwSurface* surface, std::vector<BasePoint4D<double>>& points, long* countU,
                      long* countV)
{
    long nu = 0, nv = 0;
    if (const IwBSplineSurface* bspline = AsBSpline(surface))
    {
        NLibScope scope;
        if (const NLibSurface* record = my_create_nlib_surface(bspline, scope.Workspace()))
        {
            nu = record->countU;
            nv = record->countV;
            points.resize(static_cast<std::size_t>(nu * nv));
            for (std::size_t i = 0; i < points.size(); ++i)
            {
                // The weight of a non-rational surface is given as 1 without relying on the fourth
                // stored value.
                const double* p = &record->points[4 * i];
                points[i] = {p[0], p[1], p[2], record->rational ? p[3] : 1.0};
            }
        }
    }
    if (countU)
        *countU = nu;
    if (countV)
        *countV = nv;
}

bool SetControlPoints(IwBSplineSurface* surface, const BasePoint3D<double>* points, std::size_t count)
{
    return WritePoints(surface, points, count,
                       [](const NLibSurface& record, double* to, const BasePoint3D<double>& p)
                       {
                           // The stored coordinates are multiplied by the weight: a point (2, 0,
                           // 0) under an existing weight of 0.5 is stored as (1, 0, 0, 0.5).
                           // Leaving out the factor would move the point to (4, 0, 0).
                           const double w = record.rational ? to[3] : 1.0;
                           to[0] = p.x * w;
                           to[1] = p.y * w;
                           to[2] = p.z * w;
                       });
}

bool SetControlPoints(IwBSplineSurface* surface, const std::vector<BasePoint3D<double>>& points)
{
    return SetControlPoints(surface, points.data(), points.size());
}

bool SetControlPoints(IwBSplineSurface* surface, const BasePoint4D<double>* points, std::size_t count)
{
    return WritePoints(surface, points, count,
                       [](const NLibSurface& record, double* to, const BasePoint4D<double>& p)
                       {
                           to[0] = p.x;
                           to[1] = p.y;
                           to[2] = p.z;
                           if (record.rational)
                               to[3] = p.w;
                       });
}

bool SetControlPoints(IwBSplineSurface* surface, const std::vector<BasePoint4D<double>>& points)
{
    return SetControlPoints(surface, points.data(), points.size());
}

// The list stays untouched when there is no usable surface or record. A direction other than 0
// means v, here and in SetKnots.
void GetKnots(const IwBSplineSurface* surface, int direction, std::vector<double>& knots)
{
    if (!AsBSpline(surface))
        return;
    NLibScope scope;
    if (const NLibSurface* record = my_create_nlib_surface(surface, scope.Workspace()))
        knots = direction == 0 ? record->knotsU : record->knotsV;
}

bool SetKnots(IwBSplineSurface* surface, int direction, const std::vector<double>& knots)
{
    return EditRecord(surface,
                      [&](NLibSurface& record)
                      {
                          std::vector<double>& table = direction == 0 ? record.knotsU : record.knotsV;
                          // The length is fixed by degree and control point count, which this edit
                          // does not change: a cubic direction with 6 control points has 6 + 3 + 1
                          // = 10 knots.
                          if (knots.size() != table.size())
                              return false;
                          table = knots;
                          return true;
                      });
}

// Works on the homogeneous values, so translation needs no special case: with w = 2, a shift of 1
// in x adds 2 to the stored x. The rational flag can be switched on here but not off, so a surface
// that was rational stays so.
bool Transform(IwBSplineSurface* surface, const BaseMatrix<double>& matrix)
{
    return EditRecord(surface,
                      [&](NLibSurface& record)
                      {
                          for (std::size_t i = 0; i < record.points.size(); i += 4)
                          {
                              double* p = &record.points[i];
                              const BasePoint4D<double> moved =
                                  matrix.Transform(BasePoint4D<double>{p[0], p[1], p[2], p[3]});
                              p[0] = moved.x;
                              p[1] = moved.y;
                              p[2] = moved.z;
                              p[3] = moved.w;
                          }
                          // A projective matrix gives the points weights other than 1.
                          for (std::size_t i = 3; i < record.points.size(); i += 4)
                              record.rational = record.rational || record.points[i] != 1.0;
                          return true;
                      });
}

// Takes the tangent plane at one point and tests the control net against it. With positive weights
// a B-spline surface lies within the convex hull of its control points, so a flat net means a flat
// surface. When the net test answers false, the outputs have already been filled.
bool IsPlanar(const IwSurface* surface, BasePoint3D<double>& point, BasePoint3D<double>& normal,
              std::vector<BasePoint3D<double>>* points)
{
    const IwBSplineSurface* bspline = AsBSpline(surface);
    if (!bspline)
        return false;
    const IwExtent2d domain = bspline->GetNaturalUVDomain();
    const IwPoint2d middle{(domain.u.min + domain.u.max) / 2, (domain.v.min + domain.v.max) / 2};
    IwPoint3d p;
    IwVector3d n;
    if (bspline->EvaluatePoint(middle, p) != IW_SUCCESS || bspline->EvaluateNormal(middle, n) != IW_SUCCESS)
        return false;
    point = {p.x, p.y, p.z};
    normal = {n.x, n.y, n.z};
    // The clamped net straight from the surface: every face meshed for export
    // asks, so no full copy of the surface is made for it.
    long countU = 0, countV = 0;
    bspline->GetControlPointCounts(countU, countV);
    // Negative counts are raised to 0 before the product is cast to an unsigned size, where a
    // negative value would become a huge one.
    const std::size_t count = std::size_t(std::max(countU, 0L) * std::max(countV, 0L));
    // The copy below fills knots as well as points, so both knot buffers need their full length of
    // count plus degree plus 1, though only the points are used here.
    std::vector<double> knotsU(count > 0 ? std::size_t(countU + bspline->GetDegreeU() + 1) : 0);
    std::vector<double> knotsV(count > 0 ? std::size_t(countV + bspline->GetDegreeV() + 1) : 0);
    std::vector<double> homogeneous(4 * count);
    if (count > 0)
        bspline->CopyHomogeneousData(knotsU.data(), knotsV.data(), homogeneous.data());
    std::vector<BasePoint3D<double>> own;
    std::vector<BasePoint3D<double>>& net = points ? *points : own;
    net.resize(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        const double* h = &homogeneous[4 * i];
        net[i] = BasePoint4D<double>{h[0], h[1], h[2], h[3]}.Dehomogenize();
    }
    return ArePointsOnPlane(BasePlane<double>(point, normal), net.data(), net.size(), 0);
}

bool IsPlanar(const IwSurface* surface, std::vector<BasePoint3D<double>>* points)
{
    BasePoint3D<double> point, normal;
    return IsPlanar(surface, point, normal, points);
}

bool IsPlanar(const IwFace* face, std::vector<BasePoint3D<double>>* points)
{
    return face && IsPlanar(face->GetSurface(), points);
}

namespace
{

bool RecordsEquivalent(const NLibSurface& a, const NLibSurface& b, bool structureOnly)
{
    if (a.degreeU != b.degreeU || a.degreeV != b.degreeV || a.countU != b.countU || a.countV != b.countV ||
        a.knotsU.size() != b.knotsU.size() || a.knotsV.size() != b.knotsV.size())
        return false;
    return structureOnly || (a.points == b.points && a.knotsU == b.knotsU && a.knotsV == b.knotsV);
}

} // namespace

bool AreSurfacesEquivalent(const IwSurface* a, const IwSurface* b, bool structureOnly)
{
    const IwBSplineSurface* first = AsBSpline(a);
    const IwBSplineSurface* second = AsBSpline(b);
    if (!first || !second)
        return false;
    // Most surfaces are compared straight from their stored data, which a record would copy the whole surface
    // to give. A form that is not clamped has other data than its record, which is its clamped equivalent.
    long degreeUA = 0, degreeVA = 0, degreeUB = 0, degreeVB = 0;
    std::vector<double> knotsUA, knotsVA, pointsA, knotsUB, knotsVB, pointsB;
    // Both surfaces must hand out stored data, or both go through records below. Setting one's
    // stored data against the other's record could find a difference in form alone.
    if (first->GetStoredData(degreeUA, degreeVA, knotsUA, knotsVA, pointsA) &&
        second->GetStoredData(degreeUB, degreeVB, knotsUB, knotsVB, pointsB))
    {
        // Equal degrees and equal knot counts settle the control point counts too, since a
        // direction has knots minus degree minus 1 control points, so these are not compared
        // apart.
        if (degreeUA != degreeUB || degreeVA != degreeVB || knotsUA.size() != knotsUB.size() ||
            knotsVA.size() != knotsVB.size())
            return false;
        return structureOnly || (pointsA == pointsB && knotsUA == knotsUB && knotsVA == knotsVB);
    }
    NLibScope scope;
    const NLibSurface* ra = my_create_nlib_surface(first, scope.Workspace());
    const NLibSurface* rb = my_create_nlib_surface(second, scope.Workspace());
    return ra && rb && RecordsEquivalent(*ra, *rb, structureOnly);
}

bool AreCurvesEquivalent(const IwCurve* a, const IwCurve* b, bool structureOnly)
{
    // The same gate as AsBSpline, for curves. Two null or two empty curves therefore do not count
    // as equivalent.
    const auto bspline = [](const IwCurve* c)
    {
        return c && c->IsKindOf(IW_TYPE_BSPLINE_CURVE) && !c->IsEmpty()
                   ? static_cast<const IwBSplineCurve*>(c)
                   : nullptr;
    };
    const IwBSplineCurve* first = bspline(a);
    const IwBSplineCurve* second = bspline(b);
    if (!first || !second)
        return false;
    // Most curves are compared straight from their stored data, which a record would copy the whole curve
    // to give. A periodic form has no stored data of that shape: its record is its clamped equivalent.
    long degreeA = 0, degreeB = 0;
    bool rationalA = false, rationalB = false;
    std::vector<double> knotsA, knotsB, pointsA, pointsB;
    // Points come as four values each, so a cubic has to give at least 4 * (3 + 1) = 16 of them.
    // If one curve has no stored data, both fall through to records.
    if (first->GetStoredData(degreeA, rationalA, knotsA, pointsA) &&
        second->GetStoredData(degreeB, rationalB, knotsB, pointsB))
    {
        // A record needs a control point more than the degree.
        if (pointsA.size() < 4 * std::size_t(degreeA + 1) || pointsB.size() < 4 * std::size_t(degreeB + 1) ||
            degreeA != degreeB || pointsA.size() != pointsB.size() || knotsA.size() != knotsB.size())
            return false;
        return structureOnly || (pointsA == pointsB && knotsA == knotsB);
    }
    NLibScope scope;
    const NLibCurve* ra = my_create_nlib_curve(first, scope.Workspace());
    const NLibCurve* rb = my_create_nlib_curve(second, scope.Workspace());
    if (!ra || !rb || ra->degree != rb->degree || ra->controlCount != rb->controlCount ||
        ra->knots.size() != rb->knots.size())
        return false;
    return structureOnly || (ra->points == rb->points && ra->knots == rb->knots);
}

namespace
{

// Compares the squared distance, so 1e-12 means 1e-6 in parameter units, whatever the size of the
// domain: a gap of 5e-7 passes and one of 2e-6 does not.
bool Near(double u1, double v1, double u2, double v2)
{
    return (u1 - u2) * (u1 - u2) + (v1 - v2) * (v1 - v2) < 1e-12;
}

bool UVBox(const IwCurve* curve, IwExtent3d& box)
{
    return curve && curve->CalcBoundingBox(box) == IW_SUCCESS;
}

} // namespace

bool IsSurfaceEdge(const IwBSplineSurface* surface, const IwBSplineCurve* curve, SurfaceEdge_Type& side)
{
    IwExtent3d box;
    if (!surface || !UVBox(curve, box))
        return false;
    const IwExtent2d d = surface->GetNaturalUVDomain();
    // A side has no width in one direction, so a box that matches both its ends holds the curve to
    // that side. On a domain of 0 to 1 each way, the u-max side needs the box (1, 0) to (1, 1),
    // while a diagonal gives (0, 0) to (1, 1) and matches none. A box has no direction, so the
    // curve may run either way.
    const auto spans = [&](double u0, double v0, double u1, double v1)
    { return Near(box.min.x, box.min.y, u0, v0) && Near(box.max.x, box.max.y, u1, v1); };
    if (spans(d.u.min, d.v.min, d.u.min, d.v.max))
        side = SurfaceEdge_UMin;
    else if (spans(d.u.min, d.v.max, d.u.max, d.v.max))
        side = SurfaceEdge_VMax;
    else if (spans(d.u.max, d.v.min, d.u.max, d.v.max))
        side = SurfaceEdge_UMax;
    else if (spans(d.u.min, d.v.min, d.u.max, d.v.min))
        side = SurfaceEdge_VMin;
    else
        return false;
    return true;
}

namespace
{

const IwSurface* SurfaceOf(const IwEdgeuse* edgeuse)
{
    const IwLoopuse* loopuse = edgeuse ? edgeuse->GetLoopuse() : nullptr;
    const IwFaceuse* faceuse = loopuse ? loopuse->GetFaceuse() : nullptr;
    const IwFace* face = faceuse ? faceuse->GetFace() : nullptr;
    return face ? face->GetSurface() : nullptr;
}

// The edge use's trim curve and its start and end as the use runs.
bool TrimEnds(const IwEdgeuse* edgeuse, const IwCurve*& curve, IwPoint3d& start, IwPoint3d& end)
{
    curve = edgeuse ? edgeuse->GetParameterSpaceCurve() : nullptr;
    if (!curve)
        return false;
    const IwExtent1d interval = curve->GetNaturalInterval();
    if (curve->EvaluatePoint(interval.min, start) != IW_SUCCESS ||
        curve->EvaluatePoint(interval.max, end) != IW_SUCCESS)
        return false;
    // The curve keeps its own direction, so for an opposite use the ends trade places and `start`
    // is where the use begins. IsSurfaceCorner and IsIsoparm depend on this.
    if (edgeuse->GetOrientation() == IW_OT_OPPOSITE)
        std::swap(start, end);
    return true;
}

} // namespace

bool IsSurfaceCorner(const IwVertexuse* vertexuse, SurfaceCorner_Type& corner)
{
    const IwEdgeuse* edgeuse = vertexuse ? vertexuse->GetEdgeuse() : nullptr;
    const IwSurface* surface = SurfaceOf(edgeuse);
    const IwCurve* curve = nullptr;
    IwPoint3d start, end;
    if (!surface || !TrimEnds(edgeuse, curve, start, end))
        return false;
    const IwExtent2d d = surface->GetNaturalUVDomain();
    // The order must follow SurfaceCorner_Type, because the index found below is cast straight to
    // it.
    const double corners[4][2] = {
        {d.u.min, d.v.min}, {d.u.min, d.v.max}, {d.u.max, d.v.max}, {d.u.max, d.v.min}};
    for (int i = 0; i < 4; ++i)
    {
        if (Near(start.x, start.y, corners[i][0], corners[i][1]))
        {
            corner = static_cast<SurfaceCorner_Type>(i);
            return true;
        }
    }
    return false;
}

bool IsIsoparm(const IwEdgeuse* edgeuse, Isoparm_Type* isoparm, Isodir_Type* isodir)
{
    const IwSurface* surface = SurfaceOf(edgeuse);
    const IwCurve* curve = nullptr;
    IwPoint3d start, end;
    IwExtent3d box;
    if (!surface || !TrimEnds(edgeuse, curve, start, end) || !UVBox(curve, box))
        return false;
    const IwExtent2d d = surface->GetNaturalUVDomain();
    // The limit grows with the domain: a u range of 1000 allows a width of 0.001. This test comes
    // first, so a trim that is tiny both ways is reported as constant u.
    if (box.max.x - box.min.x < d.u.GetLength() * 1e-6)
    {
        if (isoparm)
            *isoparm = Isoparm_ConstantU;
        // With u constant the direction is read from v. Equal ends, as on a closed trim, count as
        // not increasing.
        if (isodir)
            *isodir = end.y <= start.y ? Isodir_NotIncreasing : Isodir_Increasing;
        return true;
    }
    if (box.max.y - box.min.y < d.v.GetLength() * 1e-6)
    {
        if (isoparm)
            *isoparm = Isoparm_ConstantV;
        if (isodir)
            *isodir = end.x <= start.x ? Isodir_NotIncreasing : Isodir_Increasing;
        return true;
    }
    return false;
}

// Needs a face that is not null. `extent` is written only when a trim curve has a box.
bool GetFaceTrimExtent(const IwFace* face, IwExtent2d& extent)
{
    bool found = false;
    IwTArray<IwLoop*> loops;
    face->GetLoops(loops);
    for (IwLoop* loop : loops)
    {
        const IwLoopuse* loopuse = loop->GetLoopuse(IW_OT_SAME);
        IwTArray<IwEdgeuse*> edgeuses;
        if (loopuse)
            loopuse->GetEdgeuses(edgeuses);
        for (IwEdgeuse* edgeuse : edgeuses)
        {
            IwExtent3d box;
            if (!UVBox(edgeuse->GetParameterSpaceCurve(), box))
                continue;
            // The first box replaces whatever the caller left in `extent`, which would otherwise
            // be merged into the union. Boxes of u 0 to 1 and 0.5 to 2 then give 0 to 2.
            if (!found)
                extent = {{box.min.x, box.max.x}, {box.min.y, box.max.y}};
            extent.u = {std::min(extent.u.min, box.min.x), std::max(extent.u.max, box.max.x)};
            extent.v = {std::min(extent.v.min, box.min.y), std::max(extent.v.max, box.max.y)};
            found = true;
        }
    }
    return found;
}

bool GetFaceDomain(const IwFace* face, IwExtent2d& extent)
{
    if (!face || !face->GetSurface())
        return false;
    IwExtent2d trims;
    // A face without trims passes null, which makes the overload below take the surface's whole
    // domain.
    return GetFaceDomain(face, GetFaceTrimExtent(face, trims) ? &trims : nullptr, extent);
}

bool GetFaceDomain(const IwFace* face, const IwExtent2d* trimExtent, IwExtent2d& extent)
{
    if (!face || !face->GetSurface())
        return false;
    const IwExtent2d domain = face->GetSurface()->GetNaturalUVDomain();
    extent = trimExtent ? *trimExtent : domain;
    // Within the surface's domain when the two overlap.
    const double slack = 1e-12;
    // Trims are cut only on overlap, as cutting would turn a range outside the domain inside out:
    // u 5 to 6 on a domain of 0 to 1 would give 5 to 1. Such trims are returned as found, while
    // -0.1 to 0.5 becomes 0 to 0.5.
    if (extent.u.min <= domain.u.max + slack && extent.u.max >= domain.u.min - slack &&
        extent.v.min <= domain.v.max + slack && extent.v.max >= domain.v.min - slack)
    {
        extent.u = {std::max(extent.u.min, domain.u.min), std::min(extent.u.max, domain.u.max)};
        extent.v = {std::max(extent.v.min, domain.v.min), std::min(extent.v.max, domain.v.max)};
    }
    return true;
}

// The flags stand for u-min, u-max, v-min and v-max, in the order of SurfaceEdge_Type. u and v are
// tested apart, so a corner sets two flags.
bool IsOnEdge(const IwPoint2d& point, const IwExtent2d& domain, bool sides[4])
{
    const double du = domain.u.GetLength() * 1e-6;
    const double dv = domain.v.GetLength() * 1e-6;
    sides[0] = std::fabs(point.x - domain.u.min) < du;
    // The minimum side wins, so at most one flag of each pair is set.
    sides[1] = !sides[0] && std::fabs(point.x - domain.u.max) < du;
    sides[2] = std::fabs(point.y - domain.v.min) < dv;
    sides[3] = !sides[2] && std::fabs(point.y - domain.v.max) < dv;
    return sides[0] || sides[1] || sides[2] || sides[3];
}

// Adds to the set without clearing it, which lets the face version gather several loops into one
// set. Uses with no edge are skipped.
void GetEdges(const IwLoopuse* loopuse, std::set<IwEdge*>& edges)
{
    if (!loopuse)
        return;
    IwTArray<IwEdgeuse*> edgeuses;
    loopuse->GetEdgeuses(edgeuses);
    for (IwEdgeuse* edgeuse : edgeuses)
    {
        if (edgeuse->GetEdge())
            edges.insert(edgeuse->GetEdge());
    }
}

void GetEdges(const IwFace* face, IwTArray<IwEdge*>& edges)
{
    // Cleared before the null test, so a null face gives an empty list rather than an old one.
    edges.RemoveAll();
    if (!face)
        return;
    std::set<IwEdge*> distinct;
    IwTArray<IwLoop*> loops;
    face->GetLoops(loops);
    for (IwLoop* loop : loops)
    {
        // An edge met in both uses, or twice in one loop as on a seam, enters the set once. A loop
        // without one of the uses passes null, which the callee ignores.
        GetEdges(loop->GetLoopuse(IW_OT_SAME), distinct);
        GetEdges(loop->GetLoopuse(IW_OT_OPPOSITE), distinct);
    }
    // The order follows addresses, so it can differ from run to run.
    for (IwEdge* edge : distinct)
        edges.Add(edge);
}
