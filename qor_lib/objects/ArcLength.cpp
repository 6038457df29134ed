#include "objects/ArcLength.h"

#include "kernel/KernelTolerance.h"
#include "kernel/LinearizeHighDensity.h"
#include "kernel/NLibFitting.h"
#include "objects/Curve.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveUtilities.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "runtime/EmergencyMemory.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace
{
struct ArcLengthBuffers
{
    ArcLengthBuffers() { lengths.reserve(128 + 6000); }
    Buffer<double> lengths;
};

ArcLengthBuffers& ThreadArcLengthBuffers()
{
    static std::once_flag registered;
    std::call_once(registered, [] { AddTlsBufferCompactor(&CompactArcLengthBuffers); });
    thread_local ArcLengthBuffers buffers;
    return buffers;
}

// Three-point Gauss-Legendre nodes and weights on [−1, 1]: exact for polynomials of degree 5, and the
// spans of a dense polyline turn by half a degree at most, over which the speed is that smooth.
constexpr double c_GaussNodes[3] = {0.0, -0.7745966692414834, 0.7745966692414834};
constexpr double c_GaussWeights[3] = {0.8888888888888888, 0.5555555555555556, 0.5555555555555556};

// The length of the curve from a to b (b may lie below a: the result is then negative).
double IntegrateLength(const IwCurve* curve, double a, double b)
{
    const double half = 0.5 * (b - a), middle = 0.5 * (a + b);
    double sum = 0;
    for (int i = 0; i < 3; ++i)
    {
        BasePoint3D<double> p, d;
        if (EvaluateCurve(curve, middle + half * c_GaussNodes[i], p, d))
            sum += c_GaussWeights[i] * d.Length();
    }
    return sum * half;
}

double SpanLength(const ArcLengthInfo& table, uint64_t k)
{
    const Buffer<BasePoint3D<double>>& points = *table.points;
    const Buffer<double>& params = *table.params;
    return table.curve ? IntegrateLength(table.curve, params[k], params[k + 1])
                       : points[k].DistanceTo(points[k + 1]);
}

// The parameter in span k at the length sigma from the curve's start.
double ParameterInSpan(const ArcLengthInfo& table, uint64_t k, double sigma)
{
    const Buffer<double>& t = *table.params;
    const Buffer<double>& L = *table.lengths;
    const double width = L[k + 1] - L[k];
    double param = width != 0 ? t[k] + (t[k + 1] - t[k]) * (sigma - L[k]) / width : t[k];
    if (!table.curve || sigma < L[k] || sigma > L[k + 1])
        return param;
    // Newton's method on the length along the curve, kept inside the span by bisection.
    const bool increasing = t[k + 1] >= t[k];
    double lo = std::min(t[k], t[k + 1]), hi = std::max(t[k], t[k + 1]);
    for (int iteration = 0; iteration < 8; ++iteration)
    {
        const double error = L[k] + IntegrateLength(table.curve, t[k], param) - sigma;
        BasePoint3D<double> p, d;
        if (error == 0 || !EvaluateCurve(table.curve, param, p, d) || d.Length() == 0)
            break;
        // Too long: the parameter lies before param in the direction of the span.
        if ((error > 0) == increasing)
            hi = param;
        else
            lo = param;
        double next = param - (increasing ? error : -error) / d.Length();
        if (!(next >= lo && next <= hi))
            next = 0.5 * (lo + hi);
        if (std::abs(next - param) <= 1e-15 * std::max(1.0, std::abs(param)))
            return next;
        param = next;
    }
    return param;
}

double LengthInSpan(const ArcLengthInfo& table, uint64_t k, double param)
{
    const Buffer<double>& t = *table.params;
    const Buffer<double>& L = *table.lengths;
    const bool inside = (param - t[k]) * (param - t[k + 1]) <= 0;
    if (table.curve && inside)
        return L[k] + IntegrateLength(table.curve, t[k], param);
    const double width = t[k + 1] - t[k];
    return width != 0 ? L[k] + (L[k + 1] - L[k]) * (param - t[k]) / width : L[k];
}

bool Usable(const ArcLengthInfo& table)
{
    return table.totalLength != 0 && table.points && table.params && table.lengths &&
           table.lengths->size() >= 2 && table.params->size() == table.lengths->size();
}
} // namespace

void PrepareArcLength(const IwExtent1d& interval, Buffer<BasePoint3D<double>>& points, Buffer<double>& params,
                      ArcLengthInfo& table)
{
    if (!table.points)
        table.points = &points;
    else if (table.points != &points)
    {
        table.points->clear();
        table.points->reserve(points.size());
        for (const BasePoint3D<double>& p : points)
            table.points->push_back(p);
    }
    if (!table.params)
        table.params = &params;
    else if (table.params != &params)
    {
        table.params->clear();
        table.params->reserve(params.size());
        for (double t : params)
            table.params->push_back(t);
    }
    if (!table.lengths)
        table.lengths = &ThreadArcLengthBuffers().lengths;
    Buffer<double>& lengths = *table.lengths;
    lengths.clear();
    const uint64_t count = std::min(table.points->size(), table.params->size());
    lengths.reserve(count);
    double total = 0;
    for (uint64_t i = 0; i < count; ++i)
    {
        if (i > 0)
            total += SpanLength(table, i - 1);
        lengths.push_back(total);
    }
    table.totalLength = std::isfinite(total) ? total : 0;
    table.interval = interval;
}

void PrepareArcLength(const RationalBezier& bezier, uint32_t minDepth, uint32_t minDepthFirst,
                      uint32_t minDepthLast, double maxLength, ArcLengthInfo& table)
{
    Buffer<BasePoint3D<double>>* points = nullptr;
    Buffer<double>* params = nullptr;
    LinearizeBezierHighDensity(bezier, minDepth, minDepthFirst, minDepthLast, maxLength, &points, &params);
    table.curve = nullptr;
    PrepareArcLength({0, 1}, *points, *params, table);
}

namespace
{
// An exact curve (a circle, an ellipse) is subdivided through its B-spline
// form, whose parameter does not run like the curve's own: chords between the
// subdivision's points would pair lengths with parameters that the curve puts
// elsewhere, so its points are taken from the curve at the parameters.
void OnExactCurve(const IwBSplineCurve* curve, Buffer<BasePoint3D<double>>& points, const Buffer<double>& params)
{
    if (!curve->IsAnalytic() || params.size() != points.size())
        return;
    std::vector<IwPoint3d> exact(params.size());
    if (curve->EvaluatePoints(params.data(), params.size(), exact.data()) != IW_SUCCESS)
        return;
    for (size_t k = 0; k < exact.size(); ++k)
        points[k] = {exact[k].x, exact[k].y, exact[k].z};
}

// The curve's dense polyline; lengths along the curve when alongCurve, else the polyline's chords.
void PrepareCurveTable(const IwBSplineCurve* curve, bool alongCurve, ArcLengthInfo& table)
{
    if (!curve || curve->IsEmpty())
    {
        table.totalLength = 0;
        return;
    }
    const double polygon = GetControlPolygonLength(curve);
    auto* source = const_cast<IwBSplineCurve*>(curve);
    table.curve = alongCurve ? curve : nullptr;
    Buffer<BasePoint3D<double>>* points = table.points;
    Buffer<double>* params = table.params;
    if (points && params)
        LinearizeCurveHighDensity(source, 0, polygon / 100, 0.5, *points, *params);
    else
        LinearizeCurveHighDensity(source, 0, polygon / 100, 0.5, &points, &params);
    if (!alongCurve)
        OnExactCurve(curve, *points, *params);
    PrepareArcLength(curve->GetNaturalInterval(), *points, *params, table);
}
} // namespace

void PrepareArcLength(const IwBSplineCurve* curve, ArcLengthInfo& table)
{
    PrepareCurveTable(curve, true, table);
}

void PrepareChordArcLength(const IwBSplineCurve* curve, ArcLengthInfo& table)
{
    PrepareCurveTable(curve, false, table);
}

bool GetArcLengthParams(const ArcLengthInfo& table, uint32_t n, std::vector<double>& params)
{
    if (!Usable(table) || n == 0)
        return false;
    const double a = std::min(table.interval.min, table.interval.max);
    const double b = std::max(table.interval.min, table.interval.max);
    const Buffer<double>& L = *table.lengths;
    const uint64_t spans = L.size() - 1;
    const bool bisect = n < L.size() / 3;
    params.push_back(a);
    uint64_t k = 0;
    for (uint32_t i = 1; i < n; ++i)
    {
        const double sigma = i * (1.0 / n) * table.totalLength;
        if (bisect)
        {
            const double* first = L.data() + k + 1;
            const double* found = std::lower_bound(first, L.data() + L.size(), sigma);
            k = found == L.data() + L.size() ? spans - 1 : static_cast<uint64_t>(found - L.data()) - 1;
        }
        else
        {
            while (k + 1 < spans && L[k + 1] < sigma)
                ++k;
        }
        params.push_back(ParameterInSpan(table, k, sigma));
    }
    params.push_back(b);
    return true;
}

bool GetArcLengthParams(const ArcLengthInfo& table, const std::vector<double>& fractions,
                        std::vector<double>& params)
{
    if (!Usable(table))
        return false;
    const Buffer<double>& L = *table.lengths;
    const uint64_t spans = L.size() - 1;
    uint64_t k = 0;
    for (double fraction : fractions)
    {
        const double sigma = fraction * table.totalLength;
        while (k + 1 < spans && sigma > L[k + 1])
            ++k;
        params.push_back(ParameterInSpan(table, k, sigma));
    }
    return true;
}

bool GetArcLengthParam(const ArcLengthInfo& table, double fraction, double& param)
{
    if (!Usable(table))
        return false;
    // The span the ascending walk above stops at (the first whose end reaches the length), found by
    // bisection: deformations ask for one fraction per evaluated point.
    const Buffer<double>& L = *table.lengths;
    const uint64_t spans = L.size() - 1;
    const double sigma = fraction * table.totalLength;
    const uint64_t k = uint64_t(std::lower_bound(L.begin() + 1, L.begin() + spans, sigma) - (L.begin() + 1));
    param = ParameterInSpan(table, k, sigma);
    return true;
}

bool GetArcLengthFromParams(const ArcLengthInfo& table, const std::vector<double>& params,
                            std::vector<double>& fractions)
{
    if (!Usable(table))
        return false;
    const Buffer<double>& t = *table.params;
    const uint64_t spans = t.size() - 1;
    uint64_t k = 0;
    for (double param : params)
    {
        while (k + 1 < spans && (param - t[k]) * (param - t[k + 1]) > 0)
            ++k;
        fractions.push_back(LengthInSpan(table, k, param) / table.totalLength);
    }
    return true;
}

bool GetArcLengthFromParam(const ArcLengthInfo& table, double param, double& fraction)
{
    std::vector<double> fractions;
    if (!GetArcLengthFromParams(table, std::vector<double>{param}, fractions) || fractions.size() != 1)
        return false;
    fraction = fractions.front();
    return true;
}

double GetArcLength(const IwBSplineCurve* curve)
{
    if (!curve)
        return 0;
    ArcLengthTable table;
    PrepareArcLength(curve, table.info);
    return table.info.totalLength;
}

double GetArcLength(const Curve* curve)
{
    return curve ? GetArcLength(curve->GetJoinedSpline()) : 0;
}

bool EquallySpacedPoints(const IwBSplineCurve* curve, uint32_t n, IwTArray<double>& params)
{
    params.RemoveAll();
    if (!curve)
        return false;
    ArcLengthTable table;
    PrepareArcLength(curve, table.info);
    std::vector<double> division;
    if (!GetArcLengthParams(table.info, n, division))
        return false;
    for (double t : division)
        params.Add(t);
    return true;
}

namespace
{
// Equally spaced points of a curve and its end derivatives over [0, 1], for interpolating a cubic through.
struct RebuildSamples
{
    std::vector<BasePoint3D<double>> points;
    BasePoint3D<double> start, end;
    bool closed = false;
};

bool SampleForRebuild(const IwBSplineCurve* curve, uint32_t count, bool closed, RebuildSamples& samples)
{
    if (!curve)
        return false;
    const uint32_t m = std::max<uint32_t>(count, 2);
    const uint32_t divisions = m < 4 && curve->IsClosed() ? 3 : m - 1;
    IwTArray<double> params;
    if (!EquallySpacedPoints(curve, divisions, params))
        return false;
    samples.points.clear();
    for (double t : params)
    {
        BasePoint3D<double> p;
        if (!EvaluateCurvePoint(curve, t, p))
            return false;
        samples.points.push_back(p);
    }
    std::vector<BasePoint3D<double>>& points = samples.points;
    // A closed list repeats its first point exactly as its last.
    if (closed && points.size() > 1 && points.front().DistanceTo(points.back()) <= GetRelativeTolerance(curve))
        points.back() = points.front();
    // End derivatives of the chord-length parameterization over [0, 1].
    double chords = 0;
    for (size_t i = 1; i < points.size(); ++i)
        chords += points[i].DistanceTo(points[i - 1]);
    samples.start = GetStartTangent(curve) * chords;
    samples.end = GetEndTangent(curve) * chords;
    samples.closed = closed;
    return true;
}

// At the given parameters (one per point) or, when none, at the points' chord lengths.
IwBSplineCurve* InterpolateSamples(const RebuildSamples& samples, const double* parameters)
{
    // A closed curve is smooth across its seam: its ends take no tangents of their own.
    const bool closed = samples.closed;
    return NLibInterpolateCurve(samples.points.data(), nullptr, samples.points.size(), 3, closed, IW_CP_CHORDLENGTH,
                                parameters, closed ? nullptr : &samples.start, closed ? nullptr : &samples.end);
}

// The mean of the samples' chord-length parameters, or empty when their point counts differ.
std::vector<double> MeanChordParameters(const std::vector<RebuildSamples>& samples)
{
    std::vector<double> mean;
    const size_t count = samples.front().points.size();
    for (const RebuildSamples& s : samples)
    {
        std::vector<double> t;
        if (s.points.size() != count || !Parameterize(s.points.data(), count, IW_CP_CHORDLENGTH, t))
            return {};
        mean.resize(count);
        for (size_t i = 0; i < count; ++i)
            mean[i] += t[i] / double(samples.size());
    }
    // The sums of the ends carry rounding; the interpolation is to span the same interval as each alone.
    mean.front() = 0;
    mean.back() = 1;
    return mean;
}
} // namespace

IwBSplineCurve* RebuildByInterpolation(const IwBSplineCurve* curve, uint32_t count, bool closed)
{
    RebuildSamples samples;
    return SampleForRebuild(curve, count, closed, samples) ? InterpolateSamples(samples, nullptr) : nullptr;
}

std::vector<IwBSplineCurve*> RebuildTogetherByInterpolation(const std::vector<const IwBSplineCurve*>& curves,
                                                            uint32_t count, const std::vector<bool>& closed)
{
    std::vector<RebuildSamples> samples(curves.size());
    for (size_t i = 0; i < curves.size(); ++i)
        if (!SampleForRebuild(curves[i], count, i < closed.size() && closed[i], samples[i]))
            return std::vector<IwBSplineCurve*>(curves.size(), nullptr);
    const std::vector<double> common = samples.empty() ? std::vector<double>() : MeanChordParameters(samples);
    std::vector<IwBSplineCurve*> rebuilt;
    for (const RebuildSamples& s : samples)
        rebuilt.push_back(InterpolateSamples(s, common.empty() ? nullptr : common.data()));
    return rebuilt;
}

void CompactArcLengthBuffers()
{
    ThreadArcLengthBuffers().lengths = Buffer<double>();
}
