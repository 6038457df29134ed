#include "factories/solids/CurveOffsets.h"

#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "kernel/KernelTolerance.h"
#include "objects/Curve.h"
#include "objects/CurveClusters.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurvePlanarity.h"
#include "objects/CurveUtilities.h"
#include "objects/ObjectOwners.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwCompositeCurve.h"
#include "runtime/Plane.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace
{
using Point3 = BasePoint3D<double>;

constexpr double c_Zero = 1e-12;
constexpr double c_SinOneDegree = 0.01745240643728351;

// Moves the curve, in place, onto the plane along its normal. A projection along a direction is affine, so
// moving the control points (weights kept) projects a rational curve exactly.
void ProjectOntoPlane(IwBSplineCurve* curve, const Point3& origin, const Point3& normal)
{
    std::vector<Point3> points;
    GetControlPoints(curve, points);
    for (Point3& p : points)
        p = p - normal * (p - origin).Dot(normal);
    SetControlPoints(curve, points);
}

// The chain's pieces in chain order, copied (the caller owns them); with a normal, each projected onto the
// plane through the origin.
std::vector<IwBSplineCurve*> CopiedPieces(const CurveCluster& chain, const Point3* origin = nullptr,
                                          const Point3* normal = nullptr)
{
    std::vector<IwBSplineCurve*> pieces;
    chain.CopyAllSplines(pieces);
    if (origin && normal)
        for (IwBSplineCurve* piece : pieces)
            ProjectOntoPlane(piece, *origin, *normal);
    return pieces;
}

// The curve's result pieces joined into curves; with sharp corners runs of collinear lines merged and
// lines made two-point lines.
std::vector<CRefPtr<Curve>> JoinedResults(std::vector<IwBSplineCurve*>& pieces, bool sharp)
{
    std::vector<Curve*> joined;
    CreateJoinedCurves(pieces, joined);
    for (IwBSplineCurve* piece : pieces)
        delete piece;
    std::vector<CRefPtr<Curve>> out;
    for (Curve* curve : joined)
    {
        CRefPtr<Curve> result(curve);
        if (sharp && result->HasMergeableLines())
            if (Curve* merged = result->MergeLines())
                result = CRefPtr<Curve>(merged);
        if (sharp)
            if (Curve* simple = result->SimplifyLines())
                result = CRefPtr<Curve>(simple);
        out.push_back(result);
    }
    return out;
}

// The parameters of the curve's points nearest the point: one per place where the least distance is
// reached. Several when the point lies on a line of symmetry of the curve, or at the centre of an arc of
// it, where every point of the arc is nearest: the side and the distance are then ambiguous.
std::vector<double> NearestParameters(const IwCurve* curve, const Point3& point)
{
    const IwExtent1d interval = curve->GetNaturalInterval();
    std::vector<double> candidates = FindRisingZeros(
        curve, [&point](const Point3& p, const Point3& d) { return (p - point).Dot(d); });
    candidates.push_back(interval.min);
    candidates.push_back(interval.max);
    struct Solution
    {
        double t, distance;
        Point3 p;
    };
    std::vector<Solution> solutions;
    double least = std::numeric_limits<double>::infinity(), size = 0;
    for (double t : candidates)
    {
        Point3 p;
        if (!EvaluateCurvePoint(curve, t, p))
            continue;
        solutions.push_back({t, (p - point).Length(), p});
        least = std::min(least, solutions.back().distance);
        size = std::max(size, (p - point).Length());
    }
    if (solutions.empty())
        return {};
    // Distances that agree to rounding are one least distance; points that coincide (a corner reached from
    // both sides, the seam of a loop) are one place.
    const double tie = 1e-10 * std::max(1.0, least);
    const double same = 1e-9 * std::max(1.0, size);
    auto nearest = [&](const Point3& p) { return (p - point).Length() <= least + tie; };
    std::vector<Solution> places;
    for (const Solution& s : solutions)
        if (s.distance <= least + tie &&
            std::none_of(places.begin(), places.end(), [&](const Solution& o) { return (o.p - s.p).Length() <= same; }))
            places.push_back(s);
    // A stretch at the least distance (an arc about the point) shows as neighbouring samples both nearest.
    const std::vector<double> samples = CurveSampleParameters(curve);
    for (std::size_t i = 0; i + 1 < samples.size() && places.size() < 2; ++i)
    {
        Point3 a, b;
        if (EvaluateCurvePoint(curve, samples[i], a) && EvaluateCurvePoint(curve, samples[i + 1], b) && nearest(a) &&
            nearest(b) && (a - b).Length() > same)
            places.push_back({samples[i + 1], least, b});
    }
    std::vector<double> parameters;
    for (const Solution& s : places)
        parameters.push_back(s.t);
    return parameters;
}

struct End
{
    Point3 point, tangent;
};

std::vector<End> EndsOf(const Curve& curve)
{
    return {{curve.GetStartPoint(), curve.GetStartTangent().Normalized()},
            {curve.GetEndPoint(), curve.GetEndTangent().Normalized()}};
}

// For each end of each open result, the shortest line to an end of a candidate that stands square to both
// curves there (within a degree).
std::vector<CRefPtr<Curve>> EndLines(const std::vector<CRefPtr<Curve>>& open, const std::vector<Curve*>& candidates)
{
    std::vector<CRefPtr<Curve>> lines;
    for (const CRefPtr<Curve>& a : open)
        for (const End& p : EndsOf(*a))
        {
            double shortest = 0;
            Point3 target;
            bool found = false;
            for (const Curve* b : candidates)
                for (const End& q : EndsOf(*b))
                {
                    const Point3 d = q.point - p.point;
                    if (d.LengthSq() < 1e-24)
                        continue;
                    const Point3 u = d.Normalized();
                    if (std::abs(p.tangent.Dot(u)) >= c_SinOneDegree || std::abs(q.tangent.Dot(u)) >= c_SinOneDegree)
                        continue;
                    if (!found || d.Length() < shortest)
                        shortest = d.Length(), target = q.point, found = true;
                }
            if (found)
                if (Curve* line = CreateLineCurve(p.point, target))
                    lines.emplace_back(line);
        }
    return lines;
}
}

bool OffsetCurve(GeometryFactoryBase& factory, const CurveCluster& chain, const BaseParamPlane<double>& frame,
                 bool distanceGiven, double& distance, const CurveOffsetOptions& options,
                 GeometryFactoryBase::ObjectVector& created, GeometryFactoryBase::ObjectVector& removed)
{
    IwContext* context = GetIwContext();
    std::unique_ptr<IwBSplineCurve> spline(chain.CreateJoinedSpline());
    if (!spline || !context)
        return false;
    const Point3 origin = frame.origin, z = frame.zaxis.Normalized();
    // A chain standing square to the offset plane is moved instead; any other is offset in the plane, as
    // its projection there when it lies off the plane.
    const bool upright = chain.planar && std::abs(chain.planeNormal.Normalized().Dot(z)) < c_Zero;
    const bool projected = !upright && !IsOnPlane(spline.get(), BasePlane<double>(origin, z));
    if (projected)
        ProjectOntoPlane(spline.get(), origin, z);
    Curve::CreateOptions wrap;
    wrap.callerOwnsCurves = true;
    CRefPtr<Curve> joined(Curve::Create(spline.get(), wrap));
    if (!joined)
        return false;

    // The nearest point, the tangent there (at a corner the one whose normal line passes nearer the
    // picked point), the distance through the point and the side it lies on.
    const std::vector<double> nearest = NearestParameters(joined->GetJoinedSpline(), origin);
    if (nearest.size() != 1)
        return false;
    const double t = nearest.front();
    const IwExtent1d domain = joined->GetDomain();
    const double span = domain.max - domain.min;
    const Point3 p = joined->EvaluatePoint(t);
    Point3 t1, t2;
    if (joined->IsClosed() && std::abs(t - domain.min) < span * c_Zero)
        t1 = joined->EvaluateTangent(t, false), t2 = joined->EvaluateTangent(domain.max, true);
    else if (joined->IsClosed() && std::abs(t - domain.max) < span * c_Zero)
        t1 = joined->EvaluateTangent(t, true), t2 = joined->EvaluateTangent(domain.min, false);
    else
        t1 = joined->EvaluateTangent(t, false), t2 = joined->EvaluateTangent(t, true);
    Point3 tangent = t1;
    if ((t1 - t2).LengthSq() >= 1e-24)
    {
        auto offLine = [&](const Point3& along) {
            const Point3 n = along.Cross(z).Normalized();
            const Point3 d = origin - p;
            return (d - n * d.Dot(n)).LengthSq();
        };
        tangent = offLine(t2) > offLine(t1) ? t1 : t2;
    }
    tangent = tangent.Normalized();
    if (!distanceGiven)
    {
        const Point3 toPoint = origin - p;
        distance = toPoint.Length() < c_Zero ? 0 : toPoint.Length();
        if (toPoint.LengthSq() >= 1e-24 && std::abs(toPoint.Normalized().Dot(tangent)) > c_Zero)
            distance = (toPoint - tangent * toPoint.Dot(tangent)).Length();
    }
    // A point on the chain measures a distance of 0: it counts, but there is nothing to offset.
    if (distance <= c_Zero)
        return true;
    Point3 normal = tangent.Cross(z);
    long side = 0;
    if (normal.LengthSq() >= 1e-24 && normal.Normalized().Dot(origin - p) <= -c_Zero)
        side = 1;

    std::vector<Curve*> originals;
    chain.GetOriginalCurves(originals);
    std::vector<GeomObjectBase*> sources(originals.begin(), originals.end());
    std::vector<CRefPtr<Curve>> closedResults, openResults[2];
    const int passes = options.bothSides ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass)
    {
        std::vector<IwBSplineCurve*> pieces;
        if (upright)
        {
            // A chain standing square to the plane moves along its own plane's normal, towards the point.
            const Point3 n = chain.planeNormal.Normalized();
            double s = n.Dot(origin - chain.planePoint) >= 0 ? 1 : -1;
            if (pass == 1)
                s = -s;
            pieces = CopiedPieces(chain);
            const Point3 shift = n * (s * distance);
            const IwAxis2Placement move({shift.x, shift.y, shift.z}, {1, 0, 0}, {0, 1, 0});
            for (IwBSplineCurve* piece : pieces)
                piece->Transform(move, nullptr);
        }
        else
        {
            std::vector<IwBSplineCurve*> copies =
                projected ? CopiedPieces(chain, &origin, &z) : CopiedPieces(chain);
            IwTArray<IwCurve*> members;
            double tolerance = 0;
            for (IwBSplineCurve* copy : copies)
            {
                members.Add(copy);
                tolerance = std::max(tolerance, GetRelativeTolerance(copy));
            }
            tolerance = std::min(tolerance, distance / 50);
            IwCompositeCurve composite(*context, 3, members, chain.closed);
            IwTArray<IwBSplineCurve*> result;
            if (composite.CreateTrimmedOffsets(*context, tolerance, {z.x, z.y, z.z}, options.round ? 1 : 0,
                                               pass == 0 ? side : 1 - side, options.trim, distance,
                                               result) != IW_SUCCESS)
                continue;
            pieces.assign(result.begin(), result.end());

        }
        std::vector<CRefPtr<Curve>> results = JoinedResults(pieces, !options.round);
        // A loop's offsets are loops: anything else is a broken offset, not a result.
        if (chain.closed && std::any_of(results.begin(), results.end(), [](const CRefPtr<Curve>& c) { return !c->IsClosed(); }))
            continue;
        for (CRefPtr<Curve>& curve : results)
            (curve->IsClosed() || !options.capEnds ? closedResults : openResults[pass]).push_back(curve);
    }
    for (const CRefPtr<Curve>& curve : closedResults)
    {
        factory.RelateObjects(sources, curve.Get(), Relation_MadeFrom);
        created.emplace_back(curve.Get());
    }
    if (openResults[0].empty())
        return true;

    // The open offsets closed into one outline with the end lines (and the originals on one side).
    std::vector<Curve*> candidates;
    if (options.bothSides)
        for (const CRefPtr<Curve>& curve : openResults[1])
            candidates.push_back(curve.Get());
    else
        candidates = originals;
    const std::vector<CRefPtr<Curve>> lines = EndLines(openResults[0], candidates);
    std::vector<Curve*> parts;
    for (const auto& list : {openResults[0], openResults[1], lines})
        for (const CRefPtr<Curve>& curve : list)
            parts.push_back(curve.Get());
    if (!options.bothSides)
        parts.insert(parts.end(), originals.begin(), originals.end());
    std::vector<Curve*> outlines;
    CreateJoinedCurves(parts, outlines);
    const bool standalone = std::all_of(originals.begin(), originals.end(),
                                        [](const Curve* c) { return !c->GetParentBRep(); });
    for (Curve* outline : outlines)
    {
        CRefPtr<Curve> kept(outline);
        factory.RelateObjects(sources, kept.Get(),
                              !options.bothSides && standalone ? Relation_Replaces : Relation_MadeFrom);
        created.emplace_back(kept.Get());
    }
    if (!options.bothSides && !outlines.empty())
        for (Curve* original : originals)
            if (!original->GetParentBRep())
                removed.emplace_back(original);
    return true;
}
