/*
 * Builds coordinate frames along sweep rails and gives the frame at a parameter. A FrameInfo is
 * first filled in one of two ways: the freeform build samples each segment, carries the x axis
 * from sample to sample by the smallest turn and stores twists that close a closed rail, while the
 * directional build stores just a direction. GetFrame then reads that FrameInfo and evaluates the
 * curve itself, so a build has to come first. The z axis of a freeform frame points against the
 * tangent. The two-rail frame needs no FrameInfo.
 */
#include "kernel/SweepFrames.h"

#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwCurveDerivatives.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
using P = BasePoint3D<double>;
constexpr double kTinySquared = 1e-24;
// Consecutive samples may turn by this much at most.
constexpr double kCosSampleTurn = 0.9945218953682733; // cos 6°
// A closed rail can have equal tangents at its ends and would look straight if only they were
// compared, hence a fixed split first. On a circle run at even speed each span turns 45°, and
// three bisections bring that to 5.625°, under the limit.
constexpr int kInitialSpans = 8;
// Ends the halving at a sharp corner, where it does not shrink the turn; each initial span gives
// at most 2^10 = 1024 pieces.
constexpr int kMaxBisections = 10;

P FromIw(const IwVector3d& v)
{
    return {v.x, v.y, v.z};
}

// The point and unit tangent at t; false when the derivative vanishes.
bool PointAndTangent(const IwCurve& curve, double t, P& point, P& tangent)
{
    IwPoint3d p;
    IwVector3d d;
    if (curve.Evaluate(t, p, d) != IW_SUCCESS)
        return false;
    point = FromIw(p);
    tangent = FromIw(d);
    if (tangent.LengthSq() < kTinySquared)
        return false;
    tangent.Normalize();
    return true;
}

P UnitTangent(const IwCurve& curve, double t)
{
    P point;
    P tangent;
    PointAndTangent(curve, t, point, tangent);
    return tangent;
}

// Appends only the right end of each final piece, since the left end is already in the list. The
// left half goes first, which keeps the parameters ascending as the search in GetFrame needs.
void Bisect(const IwCurve& curve, double a, double b, const P& ta, const P& tb, int depth, std::vector<double>& out)
{
    if (depth < kMaxBisections && ta.Dot(tb) < kCosSampleTurn)
    {
        const double m = 0.5 * (a + b);
        const P tm = UnitTangent(curve, m);
        Bisect(curve, a, m, ta, tm, depth + 1, out);
        Bisect(curve, m, b, tm, tb, depth + 1, out);
        return;
    }
    out.push_back(b);
}

// Parameters dense enough that consecutive tangents turn by a few degrees at most.
std::vector<double> SampleParameters(const IwCurve& curve)
{
    const IwExtent1d interval = curve.GetNaturalInterval();
    std::vector<double> parameters{interval.min};
    for (int i = 0; i < kInitialSpans; ++i)
    {
        const double a = interval.min + interval.GetLength() * i / kInitialSpans;
        // The last end is taken exactly, not computed, so rounding cannot leave the final sample
        // short of the interval's end.
        const double b = i + 1 == kInitialSpans ? interval.max : interval.min + interval.GetLength() * (i + 1) / kInitialSpans;
        Bisect(curve, a, b, UnitTangent(curve, a), UnitTangent(curve, b), 0, parameters);
    }
    return parameters;
}

BaseParamPlane<double> MakeFrame(const P& origin, const P& x, const P& tangent)
{
    BaseParamPlane<double> frame;
    frame.origin = origin;
    // Only the part of x across the rail: any part along it would tilt z off the tangent when the frame
    // is normalised, and frames rotated on from a tilted one would jump where the next sample starts.
    const P across = x - tangent * x.Dot(tangent);
    frame.xaxis = across.LengthSq() < kTinySquared ? x : across.Normalized();
    frame.zaxis = -tangent;
    frame.yaxis = frame.zaxis.Cross(x).Normalized();
    frame.Normalize();
    return frame;
}

// The first x axis of a rail without a given direction: the curvature
// direction, or a horizontal direction across a straight start.
P InitialXAxis(const IwCurve& curve, double t, const P& point, const P& tangent)
{
    IwPoint3d p;
    IwVector3d d1;
    IwVector3d d2;
    P x = IwEvaluateSecondDerivative(curve, t, p, d1, d2) == IW_SUCCESS ? FromIw(d2) : P{0, 0, 0};
    if (x.LengthSq() < kTinySquared)
    {
        // Horizontal for a tangent that is not vertical. A vertical one gives zero here, and the y
        // direction is crossed with it instead: (0, 1, 0) × (0, 0, 1) = (1, 0, 0).
        x = tangent.Cross({0, 0, 1});
        if (x.LengthSq() < kTinySquared)
            x = P{0, 1, 0}.Cross(tangent);
    }
    if (MakeFrame(point, x.Normalized(), tangent).yaxis.z < 0)
        x = -x;
    return x;
}

// Spreads the turn that takes the last frame onto the first along a closed rail.
void CloseTwist(FrameInfo& info)
{
    const BaseParamPlane<double>& first = info.frames.front().front();
    BaseParamPlane<double> last = info.frames.back().back();
    // The z axes differ when the rail has a corner at its seam. The last frame is then turned onto
    // the first z, so what is left to measure is a turn about z alone.
    if (std::abs(last.zaxis.Dot(first.zaxis)) < c_CosOneDegree)
    {
        last.xaxis = CalculateNextSweepNormal(-last.zaxis, -first.zaxis, last.xaxis);
        last.zaxis = first.zaxis;
        last.yaxis = last.zaxis.Cross(last.xaxis);
        last.Normalize();
    }
    const BasePoint2D<double> v = first.ConvertCoordinateBasis2D(last.origin + last.xaxis);
    const double lengthSq = v.x * v.x + v.y * v.y;
    if (lengthSq < kTinySquared)
        return;
    // acos gives 0 to π only, so the sign of y selects the half, and the wrap below picks the
    // shorter way round: 270° becomes -90°.
    double angle = std::acos(std::clamp(v.x / std::sqrt(lengthSq), -1.0, 1.0));
    if (v.y < 0)
        angle = 2 * std::numbers::pi - angle;
    if (angle > std::numbers::pi)
        angle -= 2 * std::numbers::pi;
    if (std::abs(angle) <= 1e-12)
        return;
    double total = 0;
    const P* previous = nullptr;
    for (const auto& segment : info.frames)
        for (const BaseParamPlane<double>& frame : segment)
        {
            if (previous)
                total += previous->DistanceTo(frame.origin);
            previous = &frame.origin;
        }
    if (total <= 0)
        return;
    double running = 0;
    previous = nullptr;
    for (std::size_t s = 0; s < info.frames.size(); ++s)
        for (std::size_t i = 0; i < info.frames[s].size(); ++i)
        {
            const P& origin = info.frames[s][i].origin;
            if (previous)
                running += previous->DistanceTo(origin);
            previous = &origin;
            // The share grows with the chord length covered: of a 90° mismatch, a frame a quarter
            // of the way round takes -22.5° and the last one -90°. The first keeps its 0.
            if (running != 0)
                info.twists[s][i] = running / total * -angle;
        }
}
}

BasePoint3D<double> CalculateNextSweepNormal(const BasePoint3D<double>& a, const BasePoint3D<double>& b,
                                             const BasePoint3D<double>& vector)
{
    const P n = a.Cross(b);
    // Parallel vectors have no cross product to turn about: equal directions keep `vector`,
    // opposite ones negate it.
    if (n.LengthSq() < kTinySquared)
        return a.Dot(b) < -c_CosOneDegree ? -vector : vector;
    // Rounding can push the dot product of unit vectors just past 1, where acos gives NaN, hence
    // the clamp.
    return RotateVectorAroundVector(vector, n.Normalized(), std::acos(std::clamp(a.Dot(b), -1.0, 1.0))).Normalized();
}

void InitializeTwistsList(const std::vector<std::vector<BaseParamPlane<double>>>& frames,
                          std::vector<std::vector<double>>& twists)
{
    twists.clear();
    for (const auto& list : frames)
        twists.emplace_back(list.size(), 0.0);
}

bool BuildFreeformFrames(const SweepRail& rail, FrameInfo& info, const BasePoint3D<double>* startDirection)
{
    info.directional = 0;
    info.frames.clear();
    info.parameters.clear();
    info.twists.clear();
    for (std::size_t s = 0; s < rail.segments.size(); ++s)
    {
        const IwCurve& curve = *rail.segments[s];
        const std::vector<double> parameters = SampleParameters(curve);
        std::vector<P> points(parameters.size());
        std::vector<P> tangents(parameters.size());
        for (std::size_t i = 0; i < parameters.size(); ++i)
            if (!PointAndTangent(curve, parameters[i], points[i], tangents[i]))
                return false;

        P x;
        if (s > 0)
        {
            const IwCurve& previous = *rail.segments[s - 1];
            x = CalculateNextSweepNormal(UnitTangent(previous, previous.GetNaturalInterval().max),
                                         UnitTangent(curve, curve.GetNaturalInterval().min),
                                         info.frames.back().back().xaxis);
        }
        else if (startDirection)
            x = *startDirection;
        else
            x = InitialXAxis(curve, parameters.front(), points.front(), tangents.front());
        x.Normalize();

        std::vector<BaseParamPlane<double>> frames;
        for (std::size_t i = 0; i < parameters.size(); ++i)
        {
            // Starts from the last frame's x axis, from which MakeFrame has removed the part along
            // the tangent, rather than from the raw x.
            if (i > 0)
                x = CalculateNextSweepNormal(tangents[i - 1], tangents[i], frames.back().xaxis);
            frames.push_back(MakeFrame(points[i], x, tangents[i]));
        }
        info.frames.push_back(std::move(frames));
        info.parameters.push_back(parameters);
    }
    // Has to come before CloseTwist, which writes into the lists by index.
    InitializeTwistsList(info.frames, info.twists);
    if (rail.closed && !info.frames.empty() && !info.frames.front().empty())
        CloseTwist(info);
    return true;
}

void BuildDirectionalFrames(const BasePoint3D<double>& direction, FrameInfo& info)
{
    info.directional = 1;
    info.direction = direction;
}

BaseParamPlane<double> GetFrame(const IwCurve& curve, double t, std::size_t segmentIndex, const FrameInfo& info)
{
    if (info.directional)
    {
        const P& direction = info.direction;
        P point;
        P tangent;
        PointAndTangent(curve, t, point, tangent);
        // For a rail along (1, 0, 0) and direction (0, 0, 1), x is (0, -1, 0), z is (-1, 0, 0) and
        // y comes out along the direction.
        P x = tangent.Cross(direction);
        if (x.LengthSq() < kTinySquared)
        {
            // The rail runs along the direction here, so a nearby tangent that does not is
            // borrowed. When the search finds none, a fixed axis across the direction is used.
            P good;
            const auto acrossDirection = [&](double, const P& candidate) {
                return candidate.Cross(direction).LengthSq() >= kTinySquared;
            };
            if (FindNextGoodTangent(curve, t, acrossDirection, good))
                x = good.Cross(direction);
            else
            {
                x = direction.Cross({0, 0, 1});
                if (x.LengthSq() < kTinySquared)
                    x = P{0, 1, 0}.Cross(direction);
            }
        }
        BaseParamPlane<double> frame;
        frame.origin = point;
        frame.xaxis = x.Normalized();
        frame.zaxis = (-direction.Cross(frame.xaxis)).Normalized();
        frame.yaxis = frame.zaxis.Cross(frame.xaxis).Normalized();
        frame.Normalize();
        return frame;
    }

    const std::vector<double>& parameters = info.parameters.at(segmentIndex);
    const std::vector<BaseParamPlane<double>>& frames = info.frames.at(segmentIndex);
    const std::vector<double>& twists = info.twists.at(segmentIndex);
    if (frames.size() < 2)
        return frames.empty() ? BaseParamPlane<double>() : frames.front();
    const IwExtent1d interval = curve.GetNaturalInterval();
    t = std::clamp(t, interval.min, interval.max);
    std::size_t j = std::upper_bound(parameters.begin(), parameters.end(), t) - parameters.begin();
    // With parameters 0, 0.5 and 1, t = 0.5 gives j = 2 and the span from sample 1 to 2. t = 1
    // finds no greater parameter, and the clamp puts it in the same last span.
    j = std::clamp<std::size_t>(j, 1, parameters.size() - 1);
    const std::size_t i = j - 1;
    P point;
    P tangent;
    if (!PointAndTangent(curve, t, point, tangent))
        return frames[i];
    BaseParamPlane<double> frame =
        MakeFrame(point, CalculateNextSweepNormal(-frames[i].zaxis, tangent, frames[i].xaxis), tangent);
    const double k = frames[i].origin.DistanceTo(frames[j].origin);
    // The twist follows the distance from sample i: twists 0.1 and 0.3 at a quarter of the chord
    // give 0.15. The cap covers a curve that bulges farther out than the next sample, and the test
    // on k avoids a division by zero.
    const double angle = k < 1e-12 ? twists[i]
                                   : twists[i] + (twists[j] - twists[i]) *
                                                     std::min(1.0, point.DistanceTo(frames[i].origin) / k);
    if (std::abs(angle) >= 1e-12)
    {
        // x turns towards y about z, so z stays on the tangent line; y is rebuilt afterwards from
        // the new x.
        frame.xaxis = (frame.xaxis * std::cos(angle) + frame.yaxis * std::sin(angle)).Normalized();
        frame.yaxis = frame.zaxis.Cross(frame.xaxis).Normalized();
    }
    return frame;
}

void GetTwoRailFrame(const IwCurve& rail1, const IwCurve& rail2, double t, bool useDirection,
                     const BasePoint3D<double>& direction, BaseParamPlane<double>& frame, double& distance)
{
    P p1;
    P t1;
    P p2;
    P t2;
    PointAndTangent(rail1, t, p1, t1);
    PointAndTangent(rail2, t, p2, t2);
    distance = p1.DistanceTo(p2);
    const P h = (p2 - p1).Normalized();
    frame.origin = (p1 + p2) * 0.5;
    frame.xaxis = h;
    if (useDirection)
    {
        frame.yaxis = direction;
        frame.zaxis = h.Cross(direction);
    }
    else
    {
        // x runs from rail to rail, and the sum of the tangents stands for the direction of both,
        // so z = x × y points against it.
        P y = h.Cross(t1 + t2);
        if (y.LengthSq() < kTinySquared)
        {
            // Sets y as a side effect of each accepted probe. The search ends with the accepted
            // probe nearest t, so y fits that parameter; the tangent handed back is that of rail1
            // alone and is not used.
            const auto acrossRails = [&](double probe, const P& tangent) {
                const P candidate = h.Cross(tangent + UnitTangent(rail2, probe));
                if (candidate.LengthSq() < kTinySquared)
                    return false;
                y = candidate;
                return true;
            };
            P unused;
            FindNextGoodTangent(rail1, t, acrossRails, unused);
        }
        frame.yaxis = y.Normalized();
        frame.zaxis = frame.xaxis.Cross(frame.yaxis);
    }
    frame.Normalize();
}

bool FindNextGoodTangent(const IwCurve& curve, double t, const GoodTangentTest& accept,
                         BasePoint3D<double>& tangentOut)
{
    const IwExtent1d interval = curve.GetNaturalInterval();
    bool found = false;
    double r = 0;
    for (const double sign : {1.0, -1.0})
    {
        // The offset from t triples, from 1/10000 of the interval to 6561/10000 at the ninth
        // probe, so it is fine near t and still reaches far.
        double step = sign * interval.GetLength() / 10000;
        for (int probe = 0; probe < 10; ++probe)
        {
            const double at = t + step;
            if (at < interval.min || at > interval.max)
                break;
            r = at;
            const P tangent = UnitTangent(curve, at);
            if (accept(at, tangent))
            {
                found = true;
                tangentOut = tangent;
                break;
            }
            step *= 3;
        }
        if (found)
            break;
    }
    if (!found)
        return false;
    // Twenty halvings close in on the change from rejected to accepted. b is an accepted parameter
    // at each stage, and tangentOut belongs to it.
    double a = t;
    double b = r;
    for (int i = 0; i < 20; ++i)
    {
        const double middle = 0.5 * (a + b);
        const P tangent = UnitTangent(curve, middle);
        if (accept(middle, tangent))
        {
            b = middle;
            tangentOut = tangent;
        }
        else
            a = middle;
    }
    return true;
}
