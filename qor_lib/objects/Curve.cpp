/*
 * Builds a curve object from kernel B-splines, one segment object for each spline, and answers
 * geometric questions about the whole chain. Create prepares the splines, wraps them in segments
 * and then measures the curve, unless the caller does that later through Measure. Measuring runs
 * in a fixed order: the box first, then the closed flag that depends on it, then the snap points
 * that depend on both. Evaluation and closest-point queries go through GetJoinedSpline, which is
 * made on first use and cached, as are the control points. Questions about shape are mostly passed
 * on to a single segment or combined over all of them.
 */
#include "objects/Curve.h"

#include "kernel/KernelAttributes.h"
#include "kernel/KernelConstruction.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveJoin.h"
#include "objects/CurveMotion.h"
#include "objects/CurveNurbs.h"
#include "objects/CurveUtilities.h"
#include "objects/ObjectServices.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwCompositeCurve.h"
#include "runtime/LineAlgorithms.h"
#include "runtime/Planarity.h"
#include "runtime/PolylineAlgorithms.h"
#include "runtime/Units.h"

#include <algorithm>
#include <cmath>

namespace
{
// The interior knots of full multiplicity where the curve's direction really turns: a B-spline made of
// conic pieces (a circle) has such knots without a kink.
std::vector<double> KinkParameters(const IwBSplineCurve* curve)
{
    std::vector<double> kinks;
    CurveNurbs data;
    // Data that cannot be read yields no kinks, so the caller keeps such a curve whole.
    if (!ReadCurveNurbs(curve, data) || !data.IsConsistent())
        return kinks;
    const std::vector<double>& k = data.knots;
    const size_t last = data.Count();
    // With degree 2, Count() 5 and knots 0 0 0 0.5 0.5 1 1 1, the scan covers indices 3 and 4, the
    // two knots at 0.5. The loop header has no increment because the body jumps past each run of
    // equal knots.
    for (size_t i = data.degree + 1; i < last;)
    {
        size_t j = i;
        while (j + 1 < last && k[j + 1] == k[i])
            ++j;
        // Indices i to j hold one knot value. A run at least as long as the degree is what allows
        // the direction to jump there.
        if (static_cast<long>(j - i + 1) >= data.degree)
        {
            // The tangents just below and just above the knot are compared by the cosine of their
            // angle. The limit 1 - 1e-12 corresponds to about 1.4e-6 radians, so rounding alone
            // does not make a kink. A failed evaluation counts as no kink.
            BasePoint3D<double> p, below, above;
            if (EvaluateCurveNurbs(data, k[i], true, p, below) &&
                EvaluateCurveNurbs(data, k[i], false, p, above) &&
                below.Normalized().Dot(above.Normalized()) < 1 - 1e-12)
                kinks.push_back(k[i]);
        }
        i = j + 1;
    }
    return kinks;
}

// The parts of the curve between its kinks, as new curves; the curve itself when it has none.
void SplitAtKinks(IwBSplineCurve* curve, std::vector<IwBSplineCurve*>& parts)
{
    // The plain knot scan comes first, so that tangents are evaluated only for curves that could
    // have a kink.
    if (!HasInteriorFullyMultipleKnots(curve))
    {
        parts.push_back(curve);
        return;
    }
    const std::vector<double> kinks = KinkParameters(curve);
    if (kinks.empty())
    {
        parts.push_back(curve);
        return;
    }
    const IwExtent1d interval = curve->GetNaturalInterval();
    // An interval from 0 to 1 with a kink at 0.5 gives the cuts 0, 0.5 and 1, hence two pieces.
    std::vector<double> cuts = {interval.min};
    cuts.insert(cuts.end(), kinks.begin(), kinks.end());
    cuts.push_back(interval.max);
    std::vector<IwBSplineCurve*> pieces;
    for (size_t i = 0; i + 1 < cuts.size(); ++i)
    {
        // Each piece is a full copy trimmed to its range, which leaves the original whole until
        // every piece has succeeded.
        IwBSplineCurve* piece = NewIwBSplineCurve(curve);
        if (!piece || piece->Trim({cuts[i], cuts[i + 1]}) != IW_SUCCESS)
        {
            // A curve that cannot be split stays whole.
            delete piece;
            for (IwBSplineCurve* made : pieces)
                delete made;
            parts.push_back(curve);
            return;
        }
        pieces.push_back(piece);
    }
    // The pieces replace the original, so the caller must not use the pointer it passed in after
    // this.
    delete curve;
    parts.insert(parts.end(), pieces.begin(), pieces.end());
}
} // namespace

// Looks for a run of equal knots at least as long as the degree, leaving out the d + 1 knots at
// either end. For degree 1 a single interior knot is enough.
bool HasInteriorFullyMultipleKnots(const IwBSplineCurve* curve)
{
    std::vector<double> k;
    GetKnots(curve, k);
    if (k.empty())
        return false;
    const long d = curve->GetDegree();
    const long n = static_cast<long>(k.size());
    // With 2d + 2 knots or fewer there are none between the ends; a cubic with 8 knots is one
    // Bezier piece.
    if (n <= 2 * d + 2)
        return false;
    long run = 0;
    for (long i = d + 1; i <= n - d - 2; ++i)
    {
        // The first interior knot starts a new run even if it equals the end knot before it, since
        // the end knots do not count.
        run = (i > d + 1 && k[i] == k[i - 1]) ? run + 1 : 1;
        if (run >= d)
            return true;
    }
    return false;
}

Curve::Curve(const QUuid& id) : GeomObjectBase(GeomObject_Curve, id) {}

// Segments are reference counted and may outlive the curve, so their pointer back to it is cleared
// before anything is released.
Curve::~Curve()
{
    for (CRefPtr<CurveSegment>& segment : m_Segments)
        segment->SetParent(nullptr);
    m_JoinedSpline.reset();
    m_SharedBRep.reset();
    m_Segments.clear();
}

// Unless the curves are to stay as given, Create takes over the splines, splits them at kinks and
// chains their parameters. The result can then have more segments than there were splines. Without
// input the answer is an empty curve, not null.
Curve* Curve::Create(IwBSplineCurve** curves, size_t count, const CreateOptions& options)
{
    auto* result = new Curve(options.id);
    if (!curves || count == 0)
        return result;
    // Splitting deletes the spline and chaining changes its parameters, so neither may happen to
    // splines the caller still owns or wants kept.
    const bool asGiven = options.callerOwnsCurves || options.keepCurvesAsGiven;
    std::vector<IwBSplineCurve*> parts;
    for (size_t i = 0; i < count; ++i)
    {
        IwBSplineCurve* curve = curves[i];
        if (asGiven)
        {
            parts.push_back(curve);
            continue;
        }
        // The caller's entry is cleared because SplitAtKinks may delete the spline. Null entries
        // are passed over and make no segment here, whereas in the as-given case they do.
        curves[i] = nullptr;
        if (curve)
            SplitAtKinks(curve, parts);
    }
    // Ids belong to the input splines, so they apply only while the counts agree: two splines of
    // which one splits give three parts, and the ids are ignored.
    const bool useIds = options.segmentIds && parts.size() == count;
    const Curve* original = options.movedFrom;
    // Carrying measurements over from the original needs a one-to-one match of segments, so the
    // counts must agree and no spline may be null.
    const bool moved = original && options.motion && asGiven && parts.size() == original->m_Segments.size() &&
                       std::none_of(parts.begin(), parts.end(), [](IwBSplineCurve* part) { return !part; });
    if (options.parentBRep)
        result->SetParentBRep(options.parentBRep);
    double end = 0;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        IwBSplineCurve* part = parts[i];
        if (!asGiven && part && i > 0)
        {
            const IwExtent1d own = part->GetNaturalInterval();
            // The first part keeps its interval and each later one starts where the previous
            // ended, with its length kept: [0, 1] followed by [5, 7] becomes [0, 1] and [1, 3].
            const IwExtent1d chained{end, end + (own.max - own.min)};
            if (!(chained == own))
                part->EditParameterization(chained);
        }
        // Read back from the spline rather than taken from the wanted interval, so the next part
        // starts where this one really ends.
        if (part)
            end = part->GetNaturalInterval().max;
        const QUuid segmentId = useIds ? options.segmentIds[i] : QUuid();
        CurveSegment* segment = nullptr;
        if (moved)
            segment = CurveSegment::CreateMoved(result, part, segmentId, options.callerOwnsCurves,
                                                *original->m_Segments[i], *options.motion);
        else if (options.measuredByCaller)
            segment = CurveSegment::CreateOver(result, part, segmentId, options.callerOwnsCurves);
        else
            segment = CurveSegment::Create(result, part, segmentId, options.callerOwnsCurves,
                                           options.keepCurvesAsGiven);
        // The index must equal the position in the list: GetNextSubObject and UpdateMoved find
        // segments by it.
        segment->m_Index = static_cast<int32_t>(result->m_Segments.size());
        result->m_Segments.emplace_back(segment);
    }
    // Both calls read the finished segment list, so they come after the loop. A curve measured by
    // its caller has no box, closed flag or snap points until Measure runs.
    if (moved)
        result->UpdateMoved(*original, *options.motion);
    else if (!options.measuredByCaller)
        result->Update();
    // An explicit source of properties takes precedence over state stored on the splines.
    if (options.propertiesSource)
    {
        options.propertiesSource->CopyPropertiesTo(result);
    }
    else if (GetObjectServices().unserializeVersionedObjectState)
    {
        // The first spline that carries state decides. PrepareGeometryFactoryInput puts the same
        // state on every segment's spline, so one that survived a kernel operation is enough.
        for (const CRefPtr<CurveSegment>& segment : result->m_Segments)
        {
            const std::vector<std::uint8_t>* bytes = nullptr;
            if (segment->GetCurve() && GetObjectState(segment->GetCurve(), bytes, nullptr) && bytes)
            {
                GetObjectServices().unserializeVersionedObjectState(result, *bytes);
                break;
            }
        }
    }
    return result;
}

Curve* Curve::Create(IwBSplineCurve* curve, const CreateOptions& options)
{
    return Create(&curve, 1, options);
}

Curve* Curve::Create(std::vector<IwBSplineCurve*>& curves, const CreateOptions& options)
{
    return Create(curves.data(), curves.size(), options);
}

// The order matters: the closed test reads the box, and the snap points read the closed flag.
void Curve::Update()
{
    CalculateBBox();
    CalculateIsClosed();
    CalculateOsnapEndPoints();
    CalculateOsnapMidPoints();
    CalculateOsnapCenPoints();
}

// Segments are measured first because the curve's box, closed flag and snap points are all derived
// from theirs.
void Curve::Measure()
{
    for (const CRefPtr<CurveSegment>& segment : m_Segments)
        segment->Measure();
    Update();
}

// Carries the closed flag and snap points over from the original instead of computing them again.
// Both curves must have the same segments in the same order. The box is rebuilt from the segments,
// since moving an axis-aligned box does not in general give the box of the moved shape.
void Curve::UpdateMoved(const Curve& original, const CurveMotion& motion)
{
    CalculateBBox();
    m_Closed = original.m_Closed;
    const auto move = [&](const std::vector<WeakCurveOsnapPoint>& from, std::vector<WeakCurveOsnapPoint>& to)
    {
        to.clear();
        to.reserve(from.size());
        for (const WeakCurveOsnapPoint& snap : from)
        {
            // A snap point that names a segment is handed to the segment with the same index here.
            // Any other, such as a polyline's centre, belongs to the curve itself. Parameters are
            // kept unchanged.
            const CurveSegment* segment = CastToCurveSegment(snap.object);
            GeomObjectBase* object = segment ? static_cast<GeomObjectBase*>(m_Segments[segment->GetIndex()].Get())
                                             : static_cast<GeomObjectBase*>(this);
            to.push_back({motion.MovePoint(snap.point), snap.parameter, object});
        }
    };
    move(original.m_EndSnaps, m_EndSnaps);
    move(original.m_MidSnaps, m_MidSnaps);
    move(original.m_CenterSnaps, m_CenterSnaps);
}

void Curve::CalculateBBox()
{
    m_Box.valid = false;
    for (const CRefPtr<CurveSegment>& segment : m_Segments)
    {
        // A segment that has no box adds nothing, so the curve's box stays invalid only when no
        // segment has one.
        BoundingBox box;
        if (segment->GetBoundingBox(box))
            m_Box.Union(box);
    }
    if (m_Box.valid)
        m_Box.UpdateBoxPoints();
}

void Curve::CalculateIsClosed()
{
    m_Closed = false;
    // A curve without a box (no numbers to measure) or of a single point is never closed.
    if (m_Segments.empty() || !m_Box.valid || m_Box.min == m_Box.max)
        return;
    const double gap = m_Segments.front()->GetStartPoint().DistanceTo(m_Segments.back()->GetEndPoint());
    // The limit is a thousandth of the curve's relative tolerance: where that is 0.01, the ends
    // must lie less than 0.00001 apart.
    m_Closed = gap < GetRelativeTolerance(m_Box) * 0.001;
}

void Curve::CalculateOsnapEndPoints()
{
    m_EndSnaps.clear();
    if (m_Segments.empty())
        return;
    // The ends of a single closed segment coincide, so one evaluated point is stored twice, once
    // with each end parameter. A periodic spline gets no end snaps at all.
    if (m_Segments.size() == 1 && m_Closed)
    {
        CurveSegment* segment = m_Segments.front().Get();
        const IwBSplineCurve* curve = segment->GetCurve();
        BasePoint3D<double> start;
        // The leading colons are needed because the member IsPeriodic hides the free function.
        if (!curve || ::IsPeriodic(curve) ||
            !EvaluateCurvePoint(curve, curve->GetNaturalInterval().min, start))
            return;
        const IwExtent1d t = curve->GetNaturalInterval();
        m_EndSnaps.push_back({start, t.min, segment});
        m_EndSnaps.push_back({start, t.max, segment});
        return;
    }
    for (const CRefPtr<CurveSegment>& segment : m_Segments)
    {
        const IwBSplineCurve* curve = segment->GetCurve();
        // A segment without a spline ends the loop; the snap points gathered so far remain.
        if (!curve)
            break;
        const IwExtent1d t = curve->GetNaturalInterval();
        BasePoint3D<double> start, end;
        if (EvaluateCurvePoint(curve, t.min, start) && EvaluateCurvePoint(curve, t.max, end))
        {
            // A joint between two segments gets two snap points, one for each segment with that
            // segment's own parameter.
            m_EndSnaps.push_back({start, t.min, segment.Get()});
            m_EndSnaps.push_back({end, t.max, segment.Get()});
        }
    }
}

void Curve::CalculateOsnapMidPoints()
{
    m_MidSnaps.clear();
    const bool anyLineOrArc = std::any_of(
        m_Segments.begin(), m_Segments.end(),
        [](auto& s) { return s->IsLine() || (s->GetAnalyticType() == CurveAnalytic_Arc && !s->IsClosed()); });
    // Leaves early unless there is at least one line or open arc, so a lone full circle gets no
    // middle.
    if (!anyLineOrArc)
        return;
    for (const CRefPtr<CurveSegment>& segment : m_Segments)
    {
        BaseParamPlane<double> frame;
        double radius = 0, sweep = 0;
        if (segment->IsLine())
        {
            const IwExtent1d t = segment->GetDomain();
            // The middle comes from the two end points, not from the middle parameter, because a
            // line need not be evenly parameterized.
            const BasePoint3D<double> middle =
                (segment->EvaluatePoint(t.min) + segment->EvaluatePoint(t.max)) * 0.5;
            const double tm = (t.min + t.max) / 2;
            // The middle parameter is stored only if the line really passes through the middle
            // there; otherwise the snap point says it has none.
            const bool onCurve = (segment->EvaluatePoint(tm) - middle).LengthSq() < c_ZeroLengthSq;
            m_MidSnaps.push_back({middle, onCurve ? tm : WeakCurveOsnapPoint::c_NoParameter, segment.Get()});
        }
        else if (segment->IsArc(&frame, &radius, &sweep))
        {
            // Angles start at the frame's x axis. For radius 2 and a sweep of 90 degrees, the
            // point lies at 45 degrees, about (1.414, 1.414) in the frame.
            const double half = sweep / 2;
            m_MidSnaps.push_back({frame.Evaluate(radius * std::cos(half), radius * std::sin(half), 0),
                                  WeakCurveOsnapPoint::c_NoParameter, segment.Get()});
        }
    }
}

void Curve::CalculateOsnapCenPoints()
{
    m_CenterSnaps.clear();
    if (m_Segments.empty())
        return;
    bool havePolylineCentre = false;
    BasePoint3D<double> centre;
    // Only a closed chain of lines has a centre of its own. Taking just the start points lists
    // each corner once, since the last end repeats the first start.
    if (m_Closed && IsPolyline())
    {
        std::vector<BasePoint3D<double>> starts;
        for (const CRefPtr<CurveSegment>& segment : m_Segments)
            starts.push_back(segment->GetStartPoint());
        havePolylineCentre = GetPolylineCenterOsnap(starts.data(), starts.size(), centre);
    }
    // The snap point names the curve, not a segment, because the centre belongs to the whole
    // outline. UpdateMoved relies on this difference.
    if (havePolylineCentre)
        m_CenterSnaps.push_back({centre, WeakCurveOsnapPoint::c_NoParameter, this});
    for (const CRefPtr<CurveSegment>& segment : m_Segments)
    {
        const CurveAnalytic_Type type = segment->GetAnalyticType();
        if (type == CurveAnalytic_Arc || type == CurveAnalytic_Ellipse)
            m_CenterSnaps.push_back(
                {segment->GetConicFrame().origin, WeakCurveOsnapPoint::c_NoParameter, segment.Get()});
    }
}

// Fits a plane first and gives a centre only if every point lies on it. The result is the average
// of the corners, not the centre of area.
bool GetPolylineCenterOsnap(const BasePoint3D<double>* points, size_t count, BasePoint3D<double>& centre)
{
    BasePoint3D<double> mean, normal;
    if (!points || count == 0 || !NewellPlaneFit(points, count, mean, normal))
        return false;
    // The limit is absolute. Writing the test as a negated <= also rejects distances that are not
    // numbers.
    for (size_t i = 0; i < count; ++i)
        if (!(std::abs((points[i] - mean).Dot(normal)) <= 1e-12))
            return false;
    BasePoint3D<double> sum;
    for (size_t i = 0; i < count; ++i)
        sum += points[i];
    // The corners (0, 0), (4, 0), (4, 2) and (0, 2) give (2, 1).
    centre = sum / static_cast<double>(count);
    return true;
}

// An empty curve answers with a default-constructed point, as the other end queries below do, so
// callers cannot tell it from a real point by value.
BasePoint3D<double> Curve::GetStartPoint() const
{
    return m_Segments.empty() ? BasePoint3D<double>() : m_Segments.front()->GetStartPoint();
}

BasePoint3D<double> Curve::GetEndPoint() const
{
    return m_Segments.empty() ? BasePoint3D<double>() : m_Segments.back()->GetEndPoint();
}

BasePoint3D<double> Curve::GetStartTangent() const
{
    return m_Segments.empty() ? BasePoint3D<double>() : m_Segments.front()->GetStartTangent();
}

BasePoint3D<double> Curve::GetEndTangent() const
{
    return m_Segments.empty() ? BasePoint3D<double>() : m_Segments.back()->GetEndTangent();
}

IwExtent1d Curve::GetDomain() const
{
    if (m_Segments.empty())
        return {};
    IwExtent1d domain{m_Segments.front()->GetDomain().min, m_Segments.back()->GetDomain().max};
    // Segments kept as given need not be chained, so the first minimum can exceed the last
    // maximum, as with [3, 4] followed by [0, 1]. The swap keeps min at or below max.
    if (domain.min > domain.max)
        std::swap(domain.min, domain.max);
    return domain;
}

// The result stays owned by the curve or its segment, so callers must not delete it. It is null if
// joining failed, and a failed join is not tried again.
IwBSplineCurve* Curve::GetJoinedSpline() const
{
    if (m_Segments.size() == 1)
        return m_Segments.front()->GetCurve();
    // Threads that ask at the same time wait for one build. The tolerance comes from the box, so
    // the curve should have been measured before the first call.
    std::call_once(m_JoinedSplineMade,
                   [this]
                   {
                       std::vector<const IwBSplineCurve*> curves;
                       for (const CRefPtr<CurveSegment>& segment : m_Segments)
                           curves.push_back(segment->GetCurve());
                       m_JoinedSpline.reset(JoinCurves(curves, GetRelativeTolerance(m_Box)));
                   });
    return m_JoinedSpline.get();
}

BasePoint3D<double> Curve::EvaluatePoint(double t) const
{
    // If the evaluation fails, the point is returned as it was constructed, with no sign of the
    // failure.
    BasePoint3D<double> point;
    EvaluateCurvePoint(GetJoinedSpline(), t, point);
    return point;
}

BasePoint3D<double> Curve::EvaluateTangent(double t, bool fromBelow) const
{
    return ::EvaluateTangent(GetJoinedSpline(), t, fromBelow);
}

bool Curve::EvaluatePointAndTangent(double t, BasePoint3D<double>& point, BasePoint3D<double>& tangent,
                                    bool fromBelow) const
{
    return ::EvaluatePointAndTangent(GetJoinedSpline(), t, point, tangent, fromBelow);
}

double Curve::GetClosestPoint(const BasePoint3D<double>& point) const
{
    return ::GetClosestPoint(GetJoinedSpline(), point);
}

bool Curve::IsPointOnCurve(const BasePoint3D<double>& point, double* t) const
{
    return ::IsPointOnCurve(GetJoinedSpline(), point, t, 0);
}

// Collects the points once and returns the cached list from then on, so the reference lives as
// long as the curve and later changes to a segment do not show in it.
const std::vector<BasePoint3D<double>>& Curve::GetControlPoints() const
{
    std::call_once(m_ControlPointsMade,
                   [this]
                   {
                       if (m_Segments.size() == 1)
                       {
                           m_Segments.front()->GetControlPoints(m_ControlPoints);
                           return;
                       }
                       if (m_Segments.empty())
                           return;
                       // The chain starts with one point, and every segment then adds its own
                       // without the first, so joints are not repeated. Two cubic segments of 4
                       // points each give 1 + 3 + 3 = 7.
                       m_ControlPoints.push_back(m_Segments.front()->GetStartPoint());
                       for (const CRefPtr<CurveSegment>& segment : m_Segments)
                       {
                           std::vector<BasePoint3D<double>> points;
                           segment->GetControlPoints(points);
                           if (!points.empty())
                               m_ControlPoints.insert(m_ControlPoints.end(), points.begin() + 1,
                                                      points.end());
                       }
                   });
    return m_ControlPoints;
}

BasePoint3D<double> Curve::GetControlPointsCentroid() const
{
    const std::vector<BasePoint3D<double>>& points = GetControlPoints();
    size_t count = points.size();
    // The last control point of a closed curve repeats the first and would otherwise weigh double
    // in the average.
    if (m_Closed && count > 1)
        --count;
    BasePoint3D<double> sum;
    for (size_t i = 0; i < count; ++i)
        sum += points[i];
    // The check avoids dividing by zero when there are no points.
    return count ? sum / static_cast<double>(count) : sum;
}

double Curve::GetControlPolygonLength() const
{
    return GetPolylineLength(GetControlPoints());
}

BoundingBox Curve::GetTightBoundingBox(const BaseParamPlane<double>& frame) const
{
    BoundingBox box;
    // An empty curve gets a box marked valid with its default extents, whereas
    // GetAccurateTightBoundingBox answers false for one.
    if (m_Segments.empty())
    {
        box.valid = true;
        box.UpdateBoxPoints();
        return box;
    }
    for (const CRefPtr<CurveSegment>& segment : m_Segments)
    {
        const BoundingBox part = segment->GetTightBoundingBox(frame);
        if (part.valid)
            box.Union(part);
    }
    if (box.valid)
        box.UpdateBoxPoints();
    return box;
}

// Only a lone segment can be periodic; a closed chain of several is closed but not periodic.
bool Curve::IsPeriodic() const
{
    return m_Segments.size() == 1 && m_Segments.front()->IsPeriodic();
}

bool Curve::IsDegenerate() const
{
    const IwBSplineCurve* joined = GetJoinedSpline();
    // Judged by the control polygon, which is never shorter than the curve for positive weights.
    // Without a joined spline the answer is false.
    return joined && ::GetControlPolygonLength(joined) <= 1e-12;
}

bool Curve::IsPlanar() const
{
    // Testing the control points is enough to prove a curve flat: each point of a spline is a
    // weighted average of them, so it lies in any plane that holds them all.
    return IsPolygonPlanar(GetControlPoints());
}

bool Curve::IsPlanar(BasePoint3D<double>& point, BasePoint3D<double>& normal) const
{
    return IsPolygonPlanar(GetControlPoints(), point, normal);
}

bool Curve::IsOnPlane(const BasePlane<double>& plane) const
{
    return ArePointsOnPlane(plane, GetControlPoints());
}

bool Curve::IsOnParallelPlane(const BasePlane<double>& plane) const
{
    return ArePointsOnParallelPlane(plane, GetControlPoints());
}

// Two collinear segments in a row are not a line here, though they do form a polyline. The circle,
// arc and ellipse tests below look at a single segment in the same way.
bool Curve::IsLine() const
{
    return m_Segments.size() == 1 && m_Segments.front()->IsLine();
}

bool Curve::IsLine(BaseLine3D<double>& line) const
{
    return m_Segments.size() == 1 && m_Segments.front()->IsLine(line);
}

bool Curve::IsSimpleLine() const
{
    return m_Segments.size() == 1 && m_Segments.front()->IsSimpleLine();
}

bool Curve::IsPolyline() const
{
    // all_of is true for an empty list, so a curve without segments counts as a polyline.
    return std::all_of(m_Segments.begin(), m_Segments.end(), [](auto& s) { return s->IsLine(); });
}

bool Curve::IsCircle(BaseParamPlane<double>* frame, double* radius) const
{
    return m_Segments.size() == 1 && m_Segments.front()->IsCircle(frame, radius);
}

bool Curve::IsArc(BaseParamPlane<double>* frame, double* radius, double* sweep) const
{
    return m_Segments.size() == 1 && m_Segments.front()->IsArc(frame, radius, sweep);
}

bool Curve::IsEllipse(BaseParamPlane<double>* frame, double* radiusX, double* radiusY) const
{
    return m_Segments.size() == 1 && m_Segments.front()->IsEllipse(frame, radiusX, radiusY);
}

bool Curve::AnyRationalSegments(bool alsoAboveCubic) const
{
    return std::any_of(m_Segments.begin(), m_Segments.end(),
                       [alsoAboveCubic](auto& s)
                       {
                           const IwBSplineCurve* curve = s->GetCurve();
                           // With alsoAboveCubic set, a non-rational spline of degree 4 counts
                           // too, while one of degree 3 does not.
                           return curve &&
                                  (curve->IsRational() || (alsoAboveCubic && curve->GetDegree() > 3));
                       });
}

bool Curve::HasMergeableLines() const
{
    const size_t count = m_Segments.size();
    if (count < 2)
        return false;
    // A closed curve starts at 0, which compares the last segment with the first across the seam.
    // An open one starts at 1, because its ends do not meet.
    for (size_t i = m_Closed ? 0 : 1; i < count; ++i)
    {
        const CurveSegment* previous = m_Segments[i == 0 ? count - 1 : i - 1].Get();
        const CurveSegment* current = m_Segments[i].Get();
        if (previous->IsLine() && current->IsLine() &&
            AreLineSegmentsMergeable({previous->GetStartPoint(), previous->GetEndPoint()},
                                     {current->GetStartPoint(), current->GetEndPoint()}))
            return true;
    }
    return false;
}

// The array receives the segments' own splines, which must not be deleted through it.
void Curve::GetSegments(IwTArray<IwCurve*>& curves) const
{
    for (const CRefPtr<CurveSegment>& segment : m_Segments)
        curves.Add(segment->GetCurve());
}

void Curve::GetSegments(IwTArray<IwBSplineCurve*>& curves) const
{
    for (const CRefPtr<CurveSegment>& segment : m_Segments)
        curves.Add(segment->GetCurve());
}

// Unlike GetSegments, this hands out new copies, which belong to the caller.
void Curve::CopySegments(IwTArray<IwCurve*>& curves) const
{
    for (const CRefPtr<CurveSegment>& segment : m_Segments)
        curves.Add(NewIwBSplineCurve(segment->GetCurve()));
}

void Curve::CopySegments(IwTArray<IwBSplineCurve*>& curves) const
{
    for (const CRefPtr<CurveSegment>& segment : m_Segments)
        curves.Add(NewIwBSplineCurve(segment->GetCurve()));
}

int Curve::FindSegmentIndex(double t) const
{
    for (size_t i = 0; i < m_Segments.size(); ++i)
    {
        const IwExtent1d domain = m_Segments[i]->GetDomain();
        // Both ends are included, so a joint belongs to the earlier segment: with [0, 1] and [1,
        // 2], the parameter 1 gives index 0. A parameter in a gap or outside all segments gives
        // -1.
        if (domain.min <= t && t <= domain.max)
            return static_cast<int>(i);
    }
    return -1;
}

CurveSegment* Curve::FindSegment(double t) const
{
    const int index = FindSegmentIndex(t);
    return index < 0 ? nullptr : m_Segments[index].Get();
}

IwCompositeCurve* Curve::CreateCompositeCurve() const
{
    if (m_Segments.empty())
        return nullptr;
    IwTArray<IwCurve*> copies;
    // The composite is built on copies, so the segments keep their own splines.
    for (const CRefPtr<CurveSegment>& segment : m_Segments)
        copies.Add(CopyIwBSplineCurve(segment->GetCurve()));
    const IwBSplineCurve* first = m_Segments.front()->GetCurve();
    // If the first segment has no spline to give the dimension, 3 is used.
    return NewIwCompositeCurve(first ? first->GetDim() : 3, copies, m_Closed, nullptr, nullptr);
}

// Gathers all parameters where the distance to the ray can be smallest, evaluates each and keeps
// the nearest. The direction must have unit length, because the projection below does not divide
// by its length.
bool FindClosestPointToScreenRay(const IwCurve* curve, const BasePoint3D<double>& rayPoint,
                                 const BasePoint3D<double>& rayDirection, double& t,
                                 BasePoint3D<double>& point)
{
    if (!curve)
        return false;
    auto offset = [&](const BasePoint3D<double>& p)
    {
        const BasePoint3D<double> q = p - rayPoint;
        // Removes the part along the ray and leaves the vector from the ray to the point. For the
        // direction (0, 0, 1), an offset of (3, 4, 5) becomes (3, 4, 0), a squared distance of 25.
        return q - rayDirection * q.Dot(rayDirection);
    };
    // The product of the perpendicular offset and the derivative is half the rate of change of the
    // squared distance. Where it rises through zero, the distance has a local minimum.
    std::vector<double> candidates = FindRisingZeros(
        curve, [&](const BasePoint3D<double>& p, const BasePoint3D<double>& d) { return offset(p).Dot(d); });
    // At a knot the derivative may jump, and the nearest point can be a corner where the product
    // skips zero. Knots are therefore candidates in their own right.
    std::vector<double> knots;
    if (curve->IsKindOf(IW_TYPE_BSPLINE_CURVE))
        GetKnots(static_cast<const IwBSplineCurve*>(curve), knots);
    const IwExtent1d interval = curve->GetNaturalInterval();
    for (double k : knots)
        if (k >= interval.min && k <= interval.max)
            candidates.push_back(k);
    // The nearest point may also be an end of the curve, where the derivative need not vanish.
    candidates.push_back(interval.min);
    candidates.push_back(interval.max);
    // Sorting together with the strict comparison below makes the smallest parameter win a tie, so
    // at the seam of a closed curve the start is preferred.
    std::sort(candidates.begin(), candidates.end());
    double best = std::numeric_limits<double>::max();
    bool found = false;
    for (double candidate : candidates)
    {
        BasePoint3D<double> p;
        if (!EvaluateCurvePoint(curve, candidate, p))
            continue;
        const double distance = offset(p).LengthSq();
        if (distance < best)
        {
            best = distance;
            t = candidate;
            found = true;
        }
    }
    // The point is evaluated again at the winning parameter, since the loop keeps only t. With no
    // usable candidate, t and point are left alone.
    return found && EvaluateCurvePoint(curve, t, point);
}

// Answers only for a curve that was selected by a click, as the pick ray has no meaning otherwise.
// Either output may be null, and neither is written on failure.
bool Curve::GetClickSelectionPoint(BasePoint3D<double>* point, double* t) const
{
    if (!IsClickSelected())
        return false;
    double parameter = 0;
    BasePoint3D<double> found;
    if (!FindClosestPointToScreenRay(GetJoinedSpline(), GetPickRayOrigin(), GetPickRayDirection(), parameter,
                                     found))
        return false;
    if (point)
        *point = found;
    if (t)
        *t = parameter;
    return true;
}

bool Curve::GetClickSelectionSide(ClickSelectionSide_Type& side, BasePoint3D<double>* point, double* t) const
{
    double parameter = 0;
    if (!GetClickSelectionPoint(point, &parameter))
        return false;
    const IwExtent1d domain = GetDomain();
    // The middle itself counts as side 1: on [0, 4], a click at 1.9 gives 0 and one at 2 gives 1.
    // The halves are measured in parameter, not in length.
    side = parameter < domain.min + (domain.max - domain.min) * 0.5 ? 0 : 1;
    if (t)
        *t = parameter;
    return true;
}

bool Curve::IsClickSelectedNearEnd() const
{
    ClickSelectionSide_Type side = 0;
    // A closed curve has no end to be near, so the answer is false without looking at the click.
    return !m_Closed && GetClickSelectionSide(side, nullptr, nullptr) && side == 1;
}

void Curve::SetSharedBRep(const std::shared_ptr<IwBrep>& brep)
{
    m_SharedBRep = brep;
    // The segments are given the same shared pointer, so replacing the body has to go through here
    // to keep curve and segments in step.
    for (CRefPtr<CurveSegment>& segment : m_Segments)
        segment->SetSharedBRep(brep);
}

void Curve::SetFaces(GeomObjectBase* first, GeomObjectBase* second)
{
    m_Faces[0] = first;
    m_Faces[1] = second;
}

// The state is passed down because segments are objects of their own and would otherwise keep the
// old one. SetSelectionLock does the same.
void Curve::SetObjectDatabaseState(ObjectDatabaseState_Type state)
{
    GeomObjectBase::SetObjectDatabaseState(state);
    for (CRefPtr<CurveSegment>& segment : m_Segments)
        segment->SetObjectDatabaseState(state);
}

void Curve::SetSelectionLock(bool lock)
{
    GeomObjectBase::SetSelectionLock(lock);
    for (CRefPtr<CurveSegment>& segment : m_Segments)
        segment->SetSelectionLock(lock);
}

GeomObjectBase* Curve::GetFirstSubObject() const
{
    return m_Segments.empty() ? nullptr : m_Segments.front().Get();
}

GeomObjectBase* Curve::GetNextSubObject(GeomObjectBase* previous) const
{
    const CurveSegment* segment = CastToCurveSegment(previous);
    // An object that is not a segment of this curve ends the walk, so the stored index is never
    // applied to a foreign list.
    if (!segment || segment->GetParentCurve() != this)
        return nullptr;
    const size_t next = static_cast<size_t>(segment->GetIndex()) + 1;
    return next < m_Segments.size() ? m_Segments[next].Get() : nullptr;
}

bool Curve::GetBoundingBox(BoundingBox& box) const
{
    // The box is copied even when it is invalid, so callers must look at the answer before using
    // it.
    box = m_Box;
    return box.valid;
}

bool Curve::GetTightBoundingPoints(IBoundingPointCallback* callback,
                                   Buffer<BasePoint3D<double>>& scratch) const
{
    // Stops at the first segment that reports false; points passed to the callback before then are
    // not taken back.
    for (const CRefPtr<CurveSegment>& segment : m_Segments)
        if (!segment->GetTightBoundingPoints(callback, scratch))
            return false;
    return true;
}

bool Curve::GetAccurateTightBoundingBox(BoundingBox& box, const BaseParamPlane<double>& frame) const
{
    box = BoundingBox();
    if (m_Segments.empty())
        return false;
    for (const CRefPtr<CurveSegment>& segment : m_Segments)
    {
        BoundingBox part;
        // One failing segment fails the whole call, whereas GetTightBoundingBox skips it. The box
        // then holds only the segments before it.
        if (!segment->GetAccurateTightBoundingBox(part, frame))
            return false;
        box.Union(part);
    }
    box.UpdateBoxPoints();
    return true;
}

bool Curve::HasEditPoints() const
{
    // An edge of a body has no edit points of its own; only a free-standing curve does.
    return GetParentBRep() == nullptr;
}

// Writes the curve's serialized state onto its kernel splines, where Create looks for it when a
// new curve is made from them. The method is const, yet it changes what is attached to the
// splines.
void Curve::PrepareGeometryFactoryInput() const
{
    const auto serialize = GetObjectServices().serializeVersionedObjectState;
    if (m_Segments.empty() || !serialize)
        return;
    std::vector<unsigned char> blob;
    // If serializing fails, the splines keep whatever state they had.
    if (!serialize(this, blob))
        return;
    std::vector<std::uint8_t> bytes(blob.begin(), blob.end());
    IwBSplineCurve* first = m_Segments.front()->GetCurve();
    SetObjectState(first, bytes, GetParentBRep() == nullptr);
    // Each further spline gets a copy from the first, so the state can be found whichever of them
    // is looked at.
    for (size_t i = 1; i < m_Segments.size(); ++i)
        CopyObjectState(first, m_Segments[i]->GetCurve());
}

Curve* CreateCurve(IwBSplineCurve* curve, const Curve* propertiesSource)
{
    Curve::CreateOptions options;
    // The cast only fits the option's type; Create uses the source just to copy its properties to
    // the new curve.
    options.propertiesSource = const_cast<Curve*>(propertiesSource);
    return Curve::Create(curve, options);
}

Curve* CreateCurve(IwBSplineCurve** curves, size_t count, const Curve* propertiesSource)
{
    Curve::CreateOptions options;
    options.propertiesSource = const_cast<Curve*>(propertiesSource);
    return Curve::Create(curves, count, options);
}

Curve* CreateCurve(std::vector<IwBSplineCurve*>& curves, const Curve* propertiesSource)
{
    return CreateCurve(curves.data(), curves.size(), propertiesSource);
}

// Null and objects of another type both give null, so one test of the result covers both.
Curve* CastToCurve(GeomObjectBase* object)
{
    return object && object->GetType() == GeomObject_Curve ? static_cast<Curve*>(object) : nullptr;
}

const Curve* CastToCurve(const GeomObjectBase* object)
{
    return CastToCurve(const_cast<GeomObjectBase*>(object));
}

Curve* GetQorEdgeCurve(const IwCurve* curve)
{
    const CurveSegment* segment = GetQorCurveSegment(curve);
    Curve* parent = segment ? segment->GetParentCurve() : nullptr;
    // A curve that belongs to no body is not an edge and gives null, even if its spline is known
    // to a segment.
    return parent && parent->GetParentBRep() ? parent : nullptr;
}

double GetRelativeTolerance(const Curve* curve)
{
    // Without a curve, the tolerance is that of a default-constructed box.
    BoundingBox box;
    if (curve)
        curve->GetBoundingBox(box);
    return GetRelativeTolerance(box);
}
