#include "objects/CurveOrientation.h"

#include "kernel/KernelAttributes.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelTolerance.h"
#include "objects/ArcLength.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveJoin.h"
#include "objects/CurveUtilities.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int c_SegmentSamples = 5;
constexpr int c_ReferencePoints = 30;
constexpr int c_CoarseSteps = 20;
constexpr int c_FineSteps = 50;
constexpr int c_RefineSamples = 10;
constexpr int c_RefinePasses = 5;

double Length(const IwExtent1d& interval)
{
    return interval.max - interval.min;
}

BasePoint3D<double> PointAt(const IwCurve* curve, double t)
{
    BasePoint3D<double> point;
    if (!EvaluateCurvePoint(curve, t, point))
        point = {std::numeric_limits<double>::quiet_NaN(), 0, 0};
    return point;
}

void DeleteCurves(std::vector<IwBSplineCurve*>& curves)
{
    for (IwBSplineCurve* curve : curves)
        delete curve;
    curves.clear();
}

void OpenCurveOrientations(const std::vector<const Curve*>& curves, std::vector<CurveOrientationData>& records)
{
    records[0].flipped = false;
    for (size_t k = 1; k < curves.size(); ++k)
    {
        BasePoint3D<double> a = curves[k - 1]->GetStartPoint(), b = curves[k - 1]->GetEndPoint();
        if (records[k - 1].flipped)
            std::swap(a, b);
        const BasePoint3D<double> s = curves[k]->GetStartPoint(), e = curves[k]->GetEndPoint();
        const double same = s.DistanceTo(a) + e.DistanceTo(b);
        const double cross = s.DistanceTo(b) + e.DistanceTo(a);
        records[k].flipped = same > cross;
    }
}

// Five points per segment, starting with segment `first` and continuing cyclically.
std::vector<BasePoint3D<double>> SegmentSamples(const Curve* curve, size_t first)
{
    const size_t m = curve->GetSegmentCount();
    std::vector<BasePoint3D<double>> points;
    points.reserve(m * c_SegmentSamples);
    for (size_t s = 0; s < m; ++s)
    {
        const IwBSplineCurve* segment = curve->GetSegment((first + s) % m)->GetCurve();
        const IwExtent1d domain = segment->GetNaturalInterval();
        for (int j = 0; j < c_SegmentSamples; ++j)
            points.push_back(PointAt(segment, domain.min + Length(domain) * j / c_SegmentSamples));
    }
    return points;
}

void MatchBySegments(const Curve* const* curves, CurveOrientationData* records, size_t count)
{
    const size_t m = curves[0]->GetSegmentCount();
    const size_t total = m * c_SegmentSamples;
    std::vector<size_t> offsets(count, 0);
    for (size_t index = 1; index < count; ++index)
    {
        std::vector<BasePoint3D<double>> a = SegmentSamples(curves[index - 1], offsets[index - 1]);
        if (records[index - 1].flipped)
            std::reverse(a.begin() + 1, a.end());
        std::vector<BasePoint3D<double>> b = SegmentSamples(curves[index], 0);
        double best = std::numeric_limits<double>::infinity();
        int bestDirection = 0;
        size_t bestShift = 0;
        for (int r = 0; r < 2; ++r)
        {
            if (r == 1)
                std::reverse(b.begin() + 1, b.end());
            for (size_t l = 0; l < m; ++l)
            {
                double d = 0;
                for (size_t t = 0; t < total; ++t)
                    d += b[(c_SegmentSamples * l + t) % total].DistanceTo(a[t]);
                if (d < best)
                {
                    best = d;
                    bestDirection = r;
                    bestShift = l;
                }
            }
        }
        const size_t g = (bestDirection == 1 && bestShift != 0) ? m - bestShift : bestShift;
        offsets[index] = g;
        const Curve* curve = curves[index];
        const double start = curve->GetSegment(0)->GetCurve()->GetNaturalInterval().min;
        const double end = curve->GetSegment(m - 1)->GetCurve()->GetNaturalInterval().max;
        records[index].flipped = bestDirection == 1;
        records[index].seam = (curve->GetSegment(g)->GetCurve()->GetNaturalInterval().min - start) / (end - start);
    }
}

// The twist search of one curve against the oriented one before it.
void MatchByArcLength(const Curve* previous, const CurveOrientationData& previousRecord, const Curve* curve,
                      CurveOrientationData& record)
{
    const IwBSplineCurve* joined = previous->GetJoinedSpline();
    const IwBSplineCurve* other = curve->GetJoinedSpline();
    if (!joined || !other)
        return;
    const IwExtent1d interval = joined->GetNaturalInterval();
    const double length = Length(interval);
    double s = interval.min + previousRecord.seam * length;
    s = SnapToKnots(joined, s, 1e-6 * length);
    IwBSplineCurve* reference = nullptr;
    if (std::abs(s - interval.min) <= 1e-7 * length || std::abs(s - interval.max) <= 1e-7 * length)
        reference = CopyIwBSplineCurve(joined);
    else
        reference = CreateBySplitAndJoinClosed(joined, s);
    if (!reference)
        return;
    if (previousRecord.flipped)
        ReverseCurve(reference);

    std::vector<BasePoint3D<double>> references;
    {
        ArcLengthTable table;
        PrepareArcLength(reference, table.info);
        std::vector<double> fractions, params;
        for (int i = 0; i < c_ReferencePoints; ++i)
            fractions.push_back(double(i) / c_ReferencePoints);
        const bool placed = GetArcLengthParams(table.info, fractions, params);
        if (placed)
            for (double p : params)
                references.push_back(PointAt(reference, p));
    }
    delete reference;
    if (references.size() != size_t(c_ReferencePoints))
        return;

    ArcLengthTable table;
    PrepareArcLength(other, table.info);
    std::vector<BasePoint3D<double>> workPoints;
    std::vector<double> fractions, workParams;
    auto distance = [&](double offset, bool reversed)
    {
        return CalculateTwistDistance(references, workPoints, fractions, workParams, table.info, other, offset,
                                      reversed);
    };

    const double inf = std::numeric_limits<double>::infinity();
    double forward = inf, backward = inf;
    for (int j = 0; j < c_CoarseSteps; ++j)
    {
        const double df = distance(double(j) / c_CoarseSteps, false);
        const double db = distance(double(j) / c_CoarseSteps, true);
        if (std::isfinite(df))
            forward = std::min(forward, df);
        if (std::isfinite(db))
            backward = std::min(backward, db);
    }
    if (!std::isfinite(forward) && !std::isfinite(backward))
        return;
    const bool flipped = backward < forward;

    double best = inf, c = 0;
    for (int j = 0; j < c_FineSteps; ++j)
    {
        const double d = distance(double(j) / c_FineSteps, flipped);
        if (d < best)
        {
            best = d;
            c = double(j) / c_FineSteps;
        }
    }

    double low = 0, high = 1, divisor = c_FineSteps;
    bool improved = true;
    for (int pass = 0; pass < c_RefinePasses && improved; ++pass)
    {
        improved = false;
        const double step = (high - low) / divisor;
        const double lo = c - step, hi = c + step;
        const double loClamped = std::max(0.0, lo), hiClamped = std::min(1.0, hi);
        auto sample = [&](double from, double to)
        {
            bool better = false;
            for (int j = 0; j < c_RefineSamples; ++j)
            {
                const double f = from + double(j) / c_RefineSamples * (to - from);
                const double d = distance(f, flipped);
                if (d < best)
                {
                    best = d;
                    c = f;
                    better = true;
                }
            }
            return better;
        };
        improved = sample(loClamped, hiClamped);
        double wrapLow = 0, wrapHigh = 0;
        bool wrapped = false;
        if (hi > 1)
        {
            wrapLow = 0;
            wrapHigh = step;
            wrapped = sample(wrapLow, wrapHigh);
        }
        else if (lo < 0)
        {
            wrapLow = 1 - step;
            wrapHigh = 1;
            wrapped = sample(wrapLow, wrapHigh);
        }
        improved = improved || wrapped;
        low = wrapped ? wrapLow : loClamped;
        high = wrapped ? wrapHigh : hiClamped;
        divisor = c_RefineSamples;
    }

    const IwExtent1d otherInterval = other->GetNaturalInterval();
    double p = otherInterval.min;
    if (!GetArcLengthParam(table.info, c, p))
        return;
    record.flipped = flipped;
    record.seam = (p - otherInterval.min) / Length(otherInterval);
    const double atStart = distance(0, flipped);
    if (atStart <= 1.03 * best && (c < 0.2 || c > 0.8) &&
        PointAt(other, p).DistanceTo(PointAt(other, otherInterval.min)) < 100 * GetRelativeTolerance(other))
        record.seam = 0;
}
} // namespace

void GetCurveOrientation(const std::vector<const Curve*>& curves, std::vector<CurveOrientationData>& records)
{
    if (curves.empty())
        return;
    records.resize(curves.size());
    if (std::any_of(curves.begin(), curves.end(), [](const Curve* c) { return !c->IsClosed(); }))
        OpenCurveOrientations(curves, records);
    else
        CalculateClosedCurveOrientations(curves.data(), records.data(), curves.size());
}

void CalculateClosedCurveOrientations(const Curve* const* curves, CurveOrientationData* records, size_t count)
{
    if (count < 2)
        return;
    records[0] = {};
    const size_t m = curves[0]->GetSegmentCount();
    const bool sameCounts =
        std::all_of(curves, curves + count, [m](const Curve* c) { return c->GetSegmentCount() == m; });
    if (m >= 2 && sameCounts)
    {
        MatchBySegments(curves, records, count);
        return;
    }
    for (size_t index = 1; index < count; ++index)
        MatchByArcLength(curves[index - 1], records[index - 1], curves[index], records[index]);
}

double CalculateTwistDistance(const std::vector<BasePoint3D<double>>& references,
                              std::vector<BasePoint3D<double>>& workPoints, std::vector<double>& fractions,
                              std::vector<double>& workParams, const ArcLengthInfo& table,
                              const IwBSplineCurve* curve, double offset, bool reversed)
{
    workPoints.clear();
    fractions.clear();
    const size_t n = references.size();
    for (size_t i = 0; i < n; ++i)
    {
        double f = reversed ? offset - double(i) / n : offset + double(i) / n;
        if (f > 1)
            f -= 1;
        if (f < 0)
            f += 1;
        f = std::clamp(f, 0.0, 1.0);
        if (!fractions.empty() && (reversed ? f > fractions.back() : f < fractions.back()))
            FlushSamples(workPoints, fractions, workParams, table, curve, reversed);
        fractions.push_back(f);
    }
    FlushSamples(workPoints, fractions, workParams, table, curve, reversed);
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += workPoints[i].DistanceTo(references[i]);
    return sum;
}

void FlushSamples(std::vector<BasePoint3D<double>>& workPoints, std::vector<double>& fractions,
                  std::vector<double>& workParams, const ArcLengthInfo& table, const IwBSplineCurve* curve,
                  bool reversed)
{
    if (reversed)
        std::reverse(fractions.begin(), fractions.end());
    workParams.clear();
    if (!GetArcLengthParams(table, fractions, workParams) || workParams.size() != fractions.size())
        workParams.assign(fractions.size(), std::numeric_limits<double>::quiet_NaN());
    if (reversed)
        std::reverse(workParams.begin(), workParams.end());
    for (double t : workParams)
        workPoints.push_back(PointAt(curve, t));
    fractions.clear();
}

void ChangeClosedCurveSeam(const Curve* curve, double parameter, bool turnCircle,
                           std::vector<IwBSplineCurve*>& output)
{
    const size_t n = curve ? curve->GetSegmentCount() : 0;
    if (n == 0)
        return;
    const BasePoint3D<double> point = curve->EvaluatePoint(parameter);
    for (size_t i = 0; i < n; ++i)
    {
        const IwBSplineCurve* segment = curve->GetSegment(i)->GetCurve();
        const IwBSplineCurve* before = curve->GetSegment((i + n - 1) % n)->GetCurve();
        const IwExtent1d own = segment->GetNaturalInterval(), previous = before->GetNaturalInterval();
        const double tolerance = std::min(GetRelativeTolerance(before), GetRelativeTolerance(segment)) / 5;
        if (point.DistanceTo(GetStartPoint(segment)) < tolerance ||
            std::abs(parameter - own.min) < 1e-10 * Length(own) ||
            std::abs(parameter - previous.max) < 1e-10 * Length(previous))
        {
            for (size_t k = 0; k < n; ++k)
                output.push_back(CopyIwBSplineCurve(curve->GetSegment((i + k) % n)->GetCurve()));
            ReparameterizeSegments(output);
            return;
        }
    }

    BaseParamPlane<double> frame;
    double radius = 0;
    if (turnCircle && curve->IsCircle(&frame, &radius))
    {
        const BasePoint3D<double> x = (point - frame.origin).Normalized();
        const BasePoint3D<double> y = frame.zaxis.Cross(x).Normalized();
        const BaseParamPlane<double> turned(frame.origin, x, y, frame.zaxis);
        const IwBSplineCurve* old = curve->GetSegment(0)->GetCurve();
        IwBSplineCurve* circle = NewCircle(turned, radius, 3);
        if (!circle)
            return;
        if (circle->EditParameterization({parameter, parameter + Length(old->GetNaturalInterval())}) !=
            IW_SUCCESS)
        {
            delete circle;
            return;
        }
        CopyObjectState(old, circle);
        output.push_back(circle);
        return;
    }

    const int c = curve->FindSegmentIndex(parameter);
    if (c < 0)
        return;
    const IwBSplineCurve* segment = curve->GetSegment(size_t(c))->GetCurve();
    const double t = SnapToKnots(segment, parameter, 1e-10 * Length(segment->GetNaturalInterval()));
    if (n == 1)
    {
        IwBSplineCurve* moved = nullptr;
        if (IsPeriodic(segment))
        {
            moved = CopyIwBSplineCurve(segment);
            if (moved)
                ChangePeriodicSeam(moved, t);
        }
        else
        {
            moved = CreateBySplitAndJoinClosed(segment, t);
        }
        if (moved)
            output.push_back(moved);
        return;
    }
    IwBSplineCurve *first = nullptr, *second = nullptr;
    if (!CreateByBreakingCurve(segment, t, first, second))
        return;
    output.push_back(second);
    for (size_t k = 1; k < n; ++k)
        output.push_back(CopyIwBSplineCurve(curve->GetSegment((size_t(c) + k) % n)->GetCurve()));
    output.push_back(first);
    ReparameterizeSegments(output);
}

Curve* ChangeClosedCurveSeam(const Curve* curve, double parameter, bool turnCircle)
{
    std::vector<IwBSplineCurve*> output;
    ChangeClosedCurveSeam(curve, parameter, turnCircle, output);
    if (output.empty() || std::find(output.begin(), output.end(), nullptr) != output.end())
    {
        DeleteCurves(output);
        return nullptr;
    }
    return CreateCurve(output, curve);
}

IwBSplineCurve* ChangeClosedCurveSeam(const IwBSplineCurve* curve, double parameter, bool turnCircle)
{
    if (!curve)
        return nullptr;
    Curve::CreateOptions options;
    options.callerOwnsCurves = true;
    options.keepCurvesAsGiven = true;
    IwBSplineCurve* given = const_cast<IwBSplineCurve*>(curve);
    CRefPtr<Curve> wrapper(Curve::Create(&given, 1, options));
    std::vector<IwBSplineCurve*> output;
    ChangeClosedCurveSeam(wrapper.Get(), parameter, turnCircle, output);
    if (output.size() == 1)
        return output.front();
    IwBSplineCurve* joined = nullptr;
    if (!output.empty() && std::find(output.begin(), output.end(), nullptr) == output.end())
        joined = JoinCurves(std::vector<const IwBSplineCurve*>(output.begin(), output.end()),
                            GetRelativeTolerance(curve));
    DeleteCurves(output);
    return joined;
}

void ReparameterizeSegments(const std::vector<IwBSplineCurve*>& curves)
{
    for (size_t i = 1; i < curves.size(); ++i)
    {
        const double start = curves[i - 1]->GetNaturalInterval().max;
        curves[i]->EditParameterization({start, start + Length(curves[i]->GetNaturalInterval())});
    }
}

void ReverseSegments(std::vector<IwBSplineCurve*>& curves)
{
    std::reverse(curves.begin(), curves.end());
    for (IwBSplineCurve* curve : curves)
        ReverseCurve(curve);
}

void CreateOrientedSegments(const Curve* curve, const CurveOrientationData& record,
                            std::vector<IwBSplineCurve*>& output)
{
    const size_t n = curve ? curve->GetSegmentCount() : 0;
    if (n == 0)
        return;
    if (curve->IsClosed())
    {
        const double a = curve->GetSegment(0)->GetCurve()->GetNaturalInterval().min;
        const double b = curve->GetSegment(n - 1)->GetCurve()->GetNaturalInterval().max;
        ChangeClosedCurveSeam(curve, a + record.seam * (b - a), true, output);
    }
    else
    {
        for (size_t i = 0; i < n; ++i)
            output.push_back(CopyIwBSplineCurve(curve->GetSegment(i)->GetCurve()));
    }
    if (record.flipped)
        ReverseSegments(output);
}

double SnapToKnots(const IwBSplineCurve* curve, double parameter, double tolerance)
{
    std::vector<double> knots;
    GetKnots(curve, knots);
    double best = parameter, distance = tolerance;
    for (double knot : knots)
        if (std::abs(knot - parameter) <= distance)
        {
            distance = std::abs(knot - parameter);
            best = knot;
        }
    return best;
}

bool CreateByBreakingCurve(const IwBSplineCurve* curve, double t, IwBSplineCurve*& first,
                           IwBSplineCurve*& second)
{
    first = second = nullptr;
    if (!curve)
        return false;
    const IwExtent1d interval = curve->GetNaturalInterval();
    if (!(t > interval.min && t < interval.max))
        return false;
    first = CopyIwBSplineCurve(curve);
    second = CopyIwBSplineCurve(curve);
    if (!first || !second || first->Trim({interval.min, t}) != IW_SUCCESS ||
        second->Trim({t, interval.max}) != IW_SUCCESS)
    {
        delete first;
        delete second;
        first = second = nullptr;
        return false;
    }
    return true;
}

IwBSplineCurve* CreateBySplitAndJoinClosed(const IwBSplineCurve* curve, double parameter)
{
    if (!curve)
        return nullptr;
    const IwExtent1d interval = curve->GetNaturalInterval();
    if (!(parameter > interval.min && parameter < interval.max))
    {
        IwBSplineCurve* copy = CopyIwBSplineCurve(curve);
        if (copy && parameter != interval.min)
            copy->EditParameterization({parameter, parameter + Length(interval)});
        return copy;
    }
    IwBSplineCurve *head = nullptr, *tail = nullptr;
    if (!CreateByBreakingCurve(curve, parameter, head, tail))
        return nullptr;
    IwBSplineCurve* joined = JoinCurves({tail, head}, std::max(GetRelativeTolerance(curve), 1e-9));
    delete head;
    delete tail;
    if (joined)
        joined->EditParameterization({parameter, parameter + Length(interval)});
    return joined;
}
