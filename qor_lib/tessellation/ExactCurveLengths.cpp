#include "tessellation/ExactCurveLengths.h"

#include "kernel/BezierDecomposition.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
// Relative agreement asked of equal legs, equal spacing and arc weights: far
// below any mesh tolerance, far above the rounding of a curve built exactly.
constexpr double c_Agreement = 1e-9;
// Arcs turning by less are treated like lines (and must be traced like them).
constexpr double c_SmallestHalfAngle = 1e-6;

BasePoint3D<double> Euclidean(const BasePoint4D<double>& p)
{
    return p.Dehomogenize();
}

// A straight segment traced at constant speed: equal weights and the control
// points evenly spaced from the first to the last.
bool IsUniformSegment(const RationalBezier& piece, double& length)
{
    const uint32_t degree = piece.order - 1;
    const double w = piece.points[0].w;
    for (uint32_t i = 0; i <= degree; ++i)
    {
        if (!(piece.points[i].w > 0) || std::abs(piece.points[i].w - w) > c_Agreement * w)
        {
            return false;
        }
    }
    const BasePoint3D<double> first = Euclidean(piece.points[0]);
    const BasePoint3D<double> chord = Euclidean(piece.points[degree]) - first;
    length = chord.Length();
    for (uint32_t i = 1; i < degree; ++i)
    {
        const BasePoint3D<double> expected = first + chord * (double(i) / degree);
        if ((Euclidean(piece.points[i]) - expected).Length() > c_Agreement * length)
        {
            return false;
        }
    }
    return std::isfinite(length);
}

// A circular arc: equal legs, and a middle weight that is the cosine of half the
// turning angle relative to the end weights.
bool IsArc(const RationalBezier& piece, double& halfAngle, double& weightRatio, double& length)
{
    if (piece.order != 3)
    {
        return false;
    }
    const double w0 = piece.points[0].w, w1 = piece.points[1].w, w2 = piece.points[2].w;
    if (!(w0 > 0 && w1 > 0 && w2 > 0))
    {
        return false;
    }
    const BasePoint3D<double> p0 = Euclidean(piece.points[0]);
    const BasePoint3D<double> p1 = Euclidean(piece.points[1]);
    const BasePoint3D<double> p2 = Euclidean(piece.points[2]);
    const double leg0 = (p1 - p0).Length();
    const double leg1 = (p2 - p1).Length();
    const double leg = std::max(leg0, leg1);
    if (!(leg > 0) || std::abs(leg0 - leg1) > c_Agreement * leg)
    {
        return false;
    }
    const double halfChordOverLeg = 0.5 * (p2 - p0).Length() / (0.5 * (leg0 + leg1));
    if (!(halfChordOverLeg < 1))
    {
        return false;
    }
    halfAngle = std::acos(halfChordOverLeg);
    const double symmetricWeight = w1 / std::sqrt(w0 * w2);
    if (halfAngle < c_SmallestHalfAngle || std::abs(symmetricWeight - halfChordOverLeg) > c_Agreement)
    {
        return false;
    }
    weightRatio = std::sqrt(w2 / w0);
    // The legs are tangent to the circle: each is the radius times tan(halfAngle).
    const double radius = 0.5 * (leg0 + leg1) / std::tan(halfAngle);
    length = 2 * halfAngle * radius;
    return std::isfinite(length);
}
// The unit tangents at the ends of an arc piece and the unit normal of its plane.
struct ArcFrame
{
    BasePoint3D<double> startTangent;
    BasePoint3D<double> endTangent;
    BasePoint3D<double> normal;
};

ArcFrame FrameOf(const RationalBezier& arc)
{
    const BasePoint3D<double> p0 = Euclidean(arc.points[0]);
    const BasePoint3D<double> p1 = Euclidean(arc.points[1]);
    const BasePoint3D<double> p2 = Euclidean(arc.points[2]);
    ArcFrame frame{(p1 - p0).Normalized(), (p2 - p1).Normalized(), {}};
    frame.normal = frame.startTangent.Cross(frame.endTangent).Normalized();
    return frame;
}

bool Agree(const BasePoint3D<double>& a, const BasePoint3D<double>& b)
{
    return (a - b).Length() <= c_Agreement;
}

// The total turning of arc pieces that continue one circle, else 0.
double TurningOfOneCircle(const std::vector<RationalBezier>& pieces, const std::vector<ExactCurveLengths::Span>& spans)
{
    double turning = 0;
    ArcFrame previous{};
    const double radius = spans.front().arc ? spans.front().length / (2 * spans.front().halfAngle) : 0;
    for (size_t i = 0; i < spans.size(); ++i)
    {
        if (!spans[i].arc || std::abs(spans[i].length / (2 * spans[i].halfAngle) - radius) > c_Agreement * radius)
        {
            return 0;
        }
        const ArcFrame frame = FrameOf(pieces[i]);
        if (i > 0 && (!Agree(frame.startTangent, previous.endTangent) || !Agree(frame.normal, previous.normal)))
        {
            return 0;
        }
        previous = frame;
        turning += 2 * spans[i].halfAngle;
    }
    return std::isfinite(turning) ? turning : 0;
}
} // namespace

bool ExactCurveLengths::MakeSpan(const RationalBezier& piece, double t0, double t1, Span& span)
{
    span = {};
    span.t0 = t0;
    span.t1 = t1;
    if (piece.order < 2)
    {
        return false;
    }
    if (IsUniformSegment(piece, span.length))
    {
        return true;
    }
    span.arc = IsArc(piece, span.halfAngle, span.weightRatio, span.length);
    return span.arc;
}

double ExactCurveLengths::ParameterAt(const Span& span, double length)
{
    if (!(span.length > 0))
    {
        return span.t0;
    }
    double s = std::clamp(length / span.length, 0.0, 1.0);
    if (span.arc)
    {
        // In the symmetric form (end weights equal) the arc's parameter σ is the
        // stereographic one: tan(φ/2 − α/2) = (2σ − 1)·tan(α/2) at turning φ of
        // 2α; the span's own parameter s relates to it by
        // σ = ρs / (1 − s + ρs) with ρ = sqrt(w2 / w0).
        const double alpha = span.halfAngle;
        const double phi = 2 * alpha * s;
        const double sigma = 0.5 * (1 + std::tan(0.5 * (phi - alpha)) / std::tan(0.5 * alpha));
        s = std::clamp(sigma / (span.weightRatio * (1 - sigma) + sigma), 0.0, 1.0);
    }
    return span.t0 + s * (span.t1 - span.t0);
}

bool ExactCurveLengths::Build(IwBSplineCurve* curve)
{
    spans.clear();
    totalLength = 0;
    circleTurning = 0;
    if (curve == nullptr)
    {
        return false;
    }
    interval = curve->GetNaturalInterval();
    std::vector<RationalBezier> pieces;
    std::vector<double>* boundaries = nullptr;
    CreateBeziers(curve, pieces, false, &boundaries);
    if (pieces.empty() || boundaries == nullptr || boundaries->size() != pieces.size() + 1)
    {
        return false;
    }
    spans.reserve(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        Span span;
        if (!MakeSpan(pieces[i], (*boundaries)[i], (*boundaries)[i + 1], span))
        {
            spans.clear();
            return false;
        }
        span.start = totalLength;
        totalLength += span.length;
        spans.push_back(span);
    }
    if (!std::isfinite(totalLength))
    {
        spans.clear();
        totalLength = 0;
        return false;
    }
    circleTurning = TurningOfOneCircle(pieces, spans);
    return true;
}

bool ExactCurveLengths::Divide(uint32_t n, std::vector<double>& params) const
{
    params.clear();
    if (n == 0 || !(totalLength > 0) || spans.empty())
    {
        return false;
    }
    params.push_back(std::min(interval.min, interval.max));
    size_t k = 0;
    for (uint32_t i = 1; i < n; ++i)
    {
        const double sigma = i * (1.0 / n) * totalLength;
        while (k + 1 < spans.size() && spans[k].start + spans[k].length < sigma)
        {
            ++k;
        }
        params.push_back(ParameterAt(spans[k], sigma - spans[k].start));
    }
    params.push_back(std::max(interval.min, interval.max));
    return true;
}
