#include "factories/surfaces/SweepRailPreparation.h"

#include "kernel/KernelConstruction.h"
#include "objects/ArcLength.h"
#include "objects/CurveClosestPoints.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveIntersections.h"
#include "objects/CurveJoin.h"
#include "objects/CurveOrientation.h"
#include "objects/CurveSplit.h"
#include "objects/CurveUtilities.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "runtime/Plane.h"
#include "runtime/Units.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace
{
using P3 = BasePoint3D<double>;
} // namespace

double SnapRailParam(const Curve* rail, double t)
{
    const IwBSplineCurve* joined = rail->GetJoinedSpline();
    const double snapped = joined ? SnapToKnots(joined, t, 1e-8) : t;
    const P3 point = rail->EvaluatePoint(snapped);
    double nearest = std::numeric_limits<double>::max(), end = snapped;
    for (size_t i = 0; i < rail->GetSegmentCount(); ++i)
    {
        const CurveSegment* segment = rail->GetSegment(i);
        const IwExtent1d domain = segment->GetDomain();
        for (const auto& [p, parameter] : {std::pair{segment->GetStartPoint(), domain.min}, {segment->GetEndPoint(), domain.max}})
        {
            const double d = p.DistanceTo(point);
            if (d < nearest)
            {
                nearest = d;
                end = parameter;
            }
        }
    }
    return nearest < GetTolerance() ? end : snapped;
}

double GetProfileRailParam(const Curve* rail, const Curve* profile, unsigned closestFallback)
{
    double t = 0;
    if (rail->IsPointOnCurve(profile->GetStartPoint(), &t) || rail->IsPointOnCurve(profile->GetEndPoint(), &t))
        return SnapRailParam(rail, t);
    std::vector<double> crossings;
    IntersectCurveCurve(rail, profile, false, BaseParamPlane<double>(), crossings);
    if (!crossings.empty())
        return SnapRailParam(rail, crossings.front());
    if (closestFallback)
    {
        double onProfile = 0;
        GetClosestPoint(rail->GetJoinedSpline(), profile->GetJoinedSpline(), t, onProfile);
        return SnapRailParam(rail, t);
    }
    std::vector<P3> points = profile->GetControlPoints();
    if (profile->IsClosed() && points.size() > 1)
        points.pop_back();
    P3 origin, normal;
    if (!points.empty() && profile->IsPlanar(origin, normal))
    {
        std::vector<double> crossing;
        IntersectCurvePlane(rail, BasePlane<double>(origin, normal), crossing);
        const BaseParamPlane<double> frame(origin, normal);
        BasePoint2D<double> low = frame.ConvertCoordinateBasis2D(points.front()), high = low;
        for (const P3& p : points)
        {
            const BasePoint2D<double> q = frame.ConvertCoordinateBasis2D(p);
            low = {std::min(low.x, q.x), std::min(low.y, q.y)};
            high = {std::max(high.x, q.x), std::max(high.y, q.y)};
        }
        std::vector<double> inside;
        for (double c : crossing)
        {
            const BasePoint2D<double> q = frame.ConvertCoordinateBasis2D(rail->EvaluatePoint(c));
            if (q.x >= low.x && q.x <= high.x && q.y >= low.y && q.y <= high.y)
                inside.push_back(c);
        }
        if (inside.size() == 1)
            return SnapRailParam(rail, inside.front());
    }
    P3 average;
    for (const P3& p : points)
        average += p;
    if (!points.empty())
        average = average / static_cast<double>(points.size());
    return SnapRailParam(rail, rail->GetClosestPoint(average));
}

void FuseRailG1Segments(CRefPtr<Curve>& rail, std::vector<double>* fusedJoints)
{
    if (!rail || rail->GetSegmentCount() < 2)
        return;
    std::vector<std::unique_ptr<IwBSplineCurve>> fused;
    fused.emplace_back(NewIwBSplineCurve(rail->GetSegment(0)->GetCurve()));
    bool joined = false;
    for (size_t i = 1; i < rail->GetSegmentCount(); ++i)
    {
        const IwBSplineCurve* segment = rail->GetSegment(i)->GetCurve();
        const IwExtent1d own = segment->GetNaturalInterval();
        const P3 before = EvaluateTangent(fused.back().get(), fused.back()->GetNaturalInterval().max, true);
        const P3 after = EvaluateTangent(segment, own.min, false);
        if (before.Dot(after) > c_SweepTangentAlignment)
        {
            IwBSplineCurve* both = JoinCurves({fused.back().get(), segment}, GetTolerance());
            if (both)
            {
                fused.back().reset(both);
                joined = true;
                if (fusedJoints)
                    fusedJoints->push_back(own.min);
                continue;
            }
        }
        fused.emplace_back(NewIwBSplineCurve(segment));
    }
    if (!joined)
        return;
    std::vector<IwBSplineCurve*> curves;
    for (auto& curve : fused)
        curves.push_back(curve.release());
    Curve::CreateOptions options;
    options.propertiesSource = rail.Get();
    // The joints of a fused curve are tangent but of full multiplicity: kept as they are.
    options.keepCurvesAsGiven = true;
    rail = Curve::Create(curves, options);
}

void SplitRailForMitering(CRefPtr<Curve>& rail)
{
    if (!rail || !rail->IsClosed() || rail->GetSegmentCount() < 1 || rail->GetSegmentCount() > 2)
        return;
    bool smooth = true;
    for (size_t i = 0; i < rail->GetSegmentCount(); ++i)
        smooth = smooth && rail->GetSegment(i)->IsG1ToAdjacentSegment(0) && rail->GetSegment(i)->IsG1ToAdjacentSegment(1);
    if (smooth)
        return;
    const auto splitAt = [&rail](double t)
    {
        CRefPtr<Curve> split(SplitCurveSegment(rail.Get(), t));
        if (split && split.Get() != rail.Get())
            rail = split;
    };
    ArcLengthTable table;
    double t = 0;
    if (rail->GetSegmentCount() == 2)
    {
        const IwBSplineCurve* first = rail->GetSegment(0)->GetCurve();
        const IwBSplineCurve* last = rail->GetSegment(1)->GetCurve();
        const IwBSplineCurve* longer =
            GetControlPolygonLength(first) > GetControlPolygonLength(last) ? first : last;
        PrepareArcLength(longer, table.info);
        if (GetArcLengthParam(table.info, 0.5, t))
            splitAt(t);
        return;
    }
    const IwBSplineCurve* joined = rail->GetJoinedSpline();
    if (!joined)
        return;
    PrepareArcLength(joined, table.info);
    double third = 0, twoThirds = 0;
    if (GetArcLengthParam(table.info, 1.0 / 3, third) && GetArcLengthParam(table.info, 2.0 / 3, twoThirds))
    {
        splitAt(third);
        splitAt(twoThirds);
    }
}

void GetAutoPositionSourceFrames(std::vector<Curve*>& profiles, std::vector<BaseParamPlane<double>>& frames,
                                 const BaseParamPlane<double>& plane)
{
    struct AutoPositionSortEntry
    {
        Curve* profile;
        P3 centre;
        double key;
    };
    std::vector<AutoPositionSortEntry> entries;
    for (Curve* profile : profiles)
    {
        BaseParamPlane<double> frame;
        P3 centre;
        if (profile->IsCircle(&frame, nullptr) || profile->IsArc(&frame, nullptr, nullptr) ||
            profile->IsEllipse(&frame, nullptr, nullptr))
            centre = frame.origin;
        else
            centre = profile->GetControlPointsCentroid();
        entries.push_back({profile, centre, 0});
    }
    frames.clear();
    if (entries.empty())
        return;
    double lowX = std::numeric_limits<double>::max(), highX = -lowX, lowY = lowX, highY = -lowX;
    for (const AutoPositionSortEntry& entry : entries)
    {
        const BasePoint2D<double> q = plane.ConvertCoordinateBasis2D(entry.centre);
        lowX = std::min(lowX, q.x);
        highX = std::max(highX, q.x);
        lowY = std::min(lowY, q.y);
        highY = std::max(highY, q.y);
    }
    const bool alongX = entries.size() == 1 || highX - lowX > highY - lowY;
    const P3 d = alongX ? plane.xaxis : plane.yaxis;
    const P3 s = alongX ? plane.yaxis : -plane.xaxis;
    for (AutoPositionSortEntry& entry : entries)
        entry.key = (entry.centre - plane.origin).Dot(d);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const AutoPositionSortEntry& a, const AutoPositionSortEntry& b) { return a.key < b.key; });
    for (size_t i = 0; i < entries.size(); ++i)
    {
        profiles[i] = entries[i].profile;
        frames.push_back({entries[i].centre, d, s, plane.zaxis});
    }
}
