/*
 * Turns a B-spline edge curve into a rising list of parameters at which a polyline can stand for
 * it. LinearizeEdgeParams works in two stages: it first cuts the interval into parts of equal
 * length until the tangents within them agree, then halves the exact B-spline form of each part
 * while its control polygon still turns too much. The first stage reads lengths from
 * EdgeChordLengths, which builds its table once and only when asked, so one object can serve
 * several calls on the same curve. The last two functions work beside this path: one compares two
 * curves by their control data, the other joins two parameter lists into one.
 */
#include "tessellation/EdgeLinearization.h"

#include "objects/ArcLength.h"
#include "tessellation/EdgeLinearizationCache.h"
#include "runtime/Line.h"

#include "platform/kernel/IwBSplineCurve.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Bounds the number of equal parts tried, since attempt k uses k parts. If no attempt is accepted,
// the cuts of the last one stand and the halving stage refines them.
constexpr uint32_t c_MaxPartAttempts = 80;
// Depth starts at 0 and a fragment at depth 15 may still be split, so one part yields at most 2^16
// = 65536 pieces.
constexpr uint32_t c_MaxFragmentDepth = 15;

// The clamped B-spline form of a curve, or of a part of it, as homogeneous
// points (w·x, w·y, w·z, w) and the full knot vector.
struct Fragment
{
    long degree = 0;
    // Holds points.size() + degree + 1 values. A cubic with 4 points has 8 knots, and its interval
    // runs from knots[3] to knots[4].
    std::vector<double> knots;
    std::vector<BasePoint4D<double>> points;

    double First() const { return knots[size_t(degree)]; }
    double Last() const { return knots[points.size()]; }
};

// Copies the curve's data into a fragment that can be cut without touching the curve. Returns
// false for a degree below 1, too few control points or an empty interval; the caller then keeps
// its cuts unrefined.
bool ReadFragment(const IwBSplineCurve* curve, Fragment& fragment)
{
    const long count = curve->GetControlPointCount();
    const long degree = curve->GetDegree();
    if (degree < 1 || count < degree + 1)
    {
        return false;
    }
    fragment.degree = degree;
    fragment.knots.resize(size_t(count + degree + 1));
    std::vector<double> homogeneous(4 * size_t(count));
    curve->CopyHomogeneousData(fragment.knots.data(), homogeneous.data());
    fragment.points.resize(size_t(count));
    for (size_t i = 0; i < size_t(count); ++i)
    {
        const double* h = &homogeneous[4 * i];
        fragment.points[i] = {h[0], h[1], h[2], h[3]};
    }
    return fragment.First() < fragment.Last();
}

// Blends the weight along with the weighted coordinates. Knot insertion on a rational curve is
// exact only in this homogeneous form, so the points must not be divided by w beforehand.
BasePoint4D<double> Lerp(const BasePoint4D<double>& a, const BasePoint4D<double>& b, double alpha)
{
    const double beta = 1 - alpha;
    return {beta * a.x + alpha * b.x, beta * a.y + alpha * b.y, beta * a.z + alpha * b.z, beta * a.w + alpha * b.w};
}

// Raises the multiplicity of the inner parameter t to the degree (Boehm's
// insertion, which keeps the shape) and returns the index of its first copy in
// the knots. A knot within 1e-9 of t stands for t, as the kernel's own trim
// takes it.
size_t RaiseKnotToDegree(Fragment& f, double& t)
{
    const size_t p = size_t(f.degree);
    // The caller's t is overwritten with the knot found, so that the copies inserted below equal
    // it exactly and the two bounds searches count its true multiplicity.
    for (double knot : f.knots)
    {
        if (std::abs(knot - t) <= 1e-9)
        {
            t = knot;
            break;
        }
    }
    size_t first = size_t(std::lower_bound(f.knots.begin(), f.knots.end(), t) - f.knots.begin());
    // k is the last knot not above t, so u[k + 1] > t. That keeps each denominator u[i + p] - u[i]
    // below positive, because i <= k < i + p.
    size_t k = size_t(std::upper_bound(f.knots.begin(), f.knots.end(), t) - f.knots.begin()) - 1;
    for (size_t multiplicity = k + 1 - first; multiplicity < p; ++multiplicity, ++k)
    {
        // Points k - p + 1 .. k become blends of their neighbours; the rest move up by one.
        const std::vector<double>& u = f.knots;
        std::vector<BasePoint4D<double>>& q = f.points;
        // Duplicating q[k] shifts the tail up by one and leaves the old q[k] at k + 1, where the
        // next line needs it.
        q.insert(q.begin() + std::ptrdiff_t(k), q[k]);
        q[k] = Lerp(q[k - 1], q[k + 1], (t - u[k]) / (u[k + p] - u[k]));
        // Runs downwards because each blend needs the old q[i - 1]. For degree 2 on knots
        // 0,0,0,1,1,1 and t = 0.5, k is 2: q[2] and then q[1] are blended, and the loop stops at i
        // = 0. A second round with k = 3 brings 0.5 to multiplicity 2 and the points to 5.
        for (size_t i = k - 1; i + p > k; --i)
        {
            q[i] = Lerp(q[i - 1], q[i], (t - u[i]) / (u[i + p] - u[i]));
        }
        f.knots.insert(f.knots.begin() + std::ptrdiff_t(k + 1), t);
    }
    return first;
}

// Cuts the fragment at t, strictly inside it, into the parts before and after
// t; false when t comes to lie on an end.
bool SplitFragment(Fragment& f, double t, Fragment* before, Fragment* after)
{
    if (!(t > f.First() && t < f.Last()))
    {
        return false;
    }
    const size_t first = RaiseKnotToDegree(f, t);
    // Tested again because t may have moved onto a knot. A cut 5e-10 after the start becomes the
    // start itself and would leave an empty part.
    if (!(t > f.First() && t < f.Last()))
    {
        return false;
    }
    const size_t p = size_t(f.degree);
    if (before != nullptr)
    {
        before->degree = f.degree;
        // With t at full multiplicity the curve passes through points[first - 1], which both parts
        // share. For degree 2, knots 0,0,0,.5,.5,1,1,1 and first = 3, the part before takes points
        // 0 to 2 and the part after takes points 2 to 4. One extra copy of t on each side restores
        // the degree + 1 equal end knots.
        before->knots.assign(f.knots.begin(), f.knots.begin() + std::ptrdiff_t(first + p));
        before->knots.push_back(t);
        before->points.assign(f.points.begin(), f.points.begin() + std::ptrdiff_t(first));
    }
    if (after != nullptr)
    {
        after->degree = f.degree;
        after->knots.assign(1, t);
        after->knots.insert(after->knots.end(), f.knots.begin() + std::ptrdiff_t(first), f.knots.end());
        after->points.assign(f.points.begin() + std::ptrdiff_t(first - 1), f.points.end());
    }
    return true;
}

// The curve over [a, b] within its interval; false when that is not a part of it.
bool TrimmedFragment(const Fragment& curve, double a, double b, Fragment& part)
{
    if (!(b > a) || a < curve.First() || b > curve.Last())
    {
        return false;
    }
    // Works on a copy, since splitting inserts knots and the whole curve is needed again for the
    // next part. An end that lies within 1e-9 of a knot is moved to it, so the part's interval can
    // differ that slightly from [a, b].
    part = curve;
    Fragment rest;
    if (a > part.First())
    {
        if (!SplitFragment(part, a, nullptr, &rest))
        {
            return false;
        }
        std::swap(part, rest);
    }
    if (b < part.Last())
    {
        if (!SplitFragment(part, b, &rest, nullptr))
        {
            return false;
        }
        std::swap(part, rest);
    }
    return true;
}

// Fails when evaluation fails or the derivative is close to zero, as there is then no direction to
// compare. The point may already be written in the latter case.
bool UnitTangent(const IwBSplineCurve* curve, double t, BasePoint3D<double>& point, BasePoint3D<double>& tangent)
{
    IwPoint3d p;
    IwVector3d d;
    if (curve->Evaluate(t, p, d) != IW_SUCCESS)
    {
        return false;
    }
    point = {p.x, p.y, p.z};
    tangent = {d.x, d.y, d.z};
    const double lengthSq = tangent.LengthSq();
    if (lengthSq < c_ZeroLengthSq)
    {
        return false;
    }
    tangent = tangent / std::sqrt(lengthSq);
    return true;
}

// Sum of the angles between successive legs of the control polygon, and its length.
void ControlPolygonTurning(const Fragment& fragment, double& turning, double& length)
{
    turning = 0;
    length = 0;
    bool havePrevious = false;
    BasePoint3D<double> previous;
    BasePoint3D<double> from = fragment.points[0].Dehomogenize();
    for (size_t i = 1; i < fragment.points.size(); ++i)
    {
        const BasePoint3D<double> to = fragment.points[i].Dehomogenize();
        const BasePoint3D<double> leg = to - from;
        from = to;
        const double lengthSq = leg.LengthSq();
        length += std::sqrt(lengthSq);
        if (lengthSq < c_ZeroLengthSq)
        {
            // No direction: the angle across it is not counted.
            havePrevious = false;
            continue;
        }
        const BasePoint3D<double> direction = leg / std::sqrt(lengthSq);
        if (havePrevious)
        {
            // Rounding can push the dot product of two unit vectors just past 1, where acos would
            // give NaN.
            turning += std::acos(std::clamp(previous.Dot(direction), -1.0, 1.0));
        }
        previous = direction;
        havePrevious = true;
    }
}

// Appends the end parameters of the fragment's parts, halving it (at most 16
// levels deep) while its control polygon turns by the limit or more.
void RecursiveLinearizeEdgeFragment(Fragment& fragment, Buffer<double>& params, uint32_t depth, double angle,
                                    double avoidSmallerThan, double roughAngle)
{
    // Read before any split. Only the end of a piece is appended, so the caller must have pushed
    // the very first parameter, and taking the halves in order keeps the list rising.
    const double first = fragment.First();
    const double last = fragment.Last();
    double turning = 0;
    double length = 0;
    ControlPolygonTurning(fragment, turning, length);
    // A control point without a finite position makes the turning NaN; the piece is then closed as
    // it is instead of being halved to full depth.
    if (depth <= c_MaxFragmentDepth && std::isfinite(turning))
    {
        // A short piece is allowed the rougher angle. With angle 0.1, roughAngle 0.3 and
        // avoidSmallerThan 2, a piece whose control polygon measures 1.5 is halved only from a
        // turning of 0.3 upwards.
        const double limit =
            angle < roughAngle && avoidSmallerThan > 0 && length < avoidSmallerThan ? roughAngle : angle;
        Fragment halves[2];
        // When the middle falls on an end, as in an interval narrower than the knot tolerance, the
        // split fails and control falls through to append the end.
        if (turning >= limit && SplitFragment(fragment, (first + last) / 2, &halves[0], &halves[1]))
        {
            for (Fragment& half : halves)
            {
                RecursiveLinearizeEdgeFragment(half, params, depth + 1, angle, avoidSmallerThan, roughAngle);
            }
            return;
        }
    }
    params.push_back(last);
}
} // namespace

// Keeps plain pointers, so the curve and the dense polyline must live until the table has been
// built by the first Get.
EdgeChordLengths::EdgeChordLengths(const IwBSplineCurve* curve, const EdgePolyline* dense)
    : m_Curve(curve), m_Dense(dense)
{
}

EdgeChordLengths::~EdgeChordLengths() = default;

const ArcLengthInfo& EdgeChordLengths::Get()
{
    if (!m_Table)
    {
        m_Table = std::make_unique<ArcLengthTable>();
        ArcLengthInfo& info = m_Table->info;
        // A dense polyline is used only if it has at least two entries and one point for each
        // parameter; otherwise the lengths are worked out from the curve.
        if (m_Dense != nullptr && m_Dense->params.size() >= 2 && m_Dense->points.size() == m_Dense->params.size())
        {
            info.points->reserve(m_Dense->points.size());
            info.params->reserve(m_Dense->params.size());
            for (size_t k = 0; k < m_Dense->params.size(); ++k)
            {
                info.points->push_back(m_Dense->points[k]);
                info.params->push_back(m_Dense->params[k]);
            }
            info.curve = nullptr;
            PrepareArcLength(m_Curve->GetNaturalInterval(), *info.points, *info.params, info);
        }
        else
        {
            PrepareChordArcLength(m_Curve, info);
        }
    }
    return m_Table->info;
}

void LinearizeEdgeParams(IwBSplineCurve* curve, EdgeChordLengths& lengths, double a, double b,
                         Buffer<double>& params, double angle, double avoidSmallerThan, double roughAngle)
{
    params.clear();
    const double limitAngle = 0.95 * angle;
    const double cosA = std::cos(limitAngle);
    // The larger angle is taken so that cosRough is never above cosA: the rough limit can only
    // loosen the test.
    const double cosRough = std::cos(std::max(limitAngle, 0.95 * roughAngle));

    std::vector<double> cuts{a, b}, attempt, fractions;
    // The piece's place on the table, found when first needed: a single part
    // runs from a to b whatever the lengths, which matter to it only through
    // the short-part limit.
    double from = 0, span = 0, length = 0;
    bool measured = false;
    const auto measure = [&]
    {
        if (!measured)
        {
            // Set before the lookup so that a failure is remembered too: span stays 0 and later
            // calls report false without trying again.
            measured = true;
            fractions.clear();
            if (GetArcLengthFromParams(lengths.Get(), {a, b}, fractions) && fractions[1] > fractions[0])
            {
                from = fractions[0];
                span = fractions[1] - fractions[0];
                length = span * lengths.Get().totalLength;
            }
        }
        return span > 0;
    };
    for (uint32_t k = 1; k <= c_MaxPartAttempts; ++k)
    {
        if ((k > 1 || avoidSmallerThan > 0) && !measure())
        {
            break;
        }
        if (k > 1)
        {
            fractions.clear();
            for (uint32_t i = 1; i < k; ++i)
            {
                // Inner cuts at equal steps of length. With from = 0.2, span = 0.4 and k = 4 the
                // fractions are 0.3, 0.4 and 0.5.
                fractions.push_back(from + span * i / k);
            }
            attempt.assign(1, a);
            if (!GetArcLengthParams(lengths.Get(), fractions, attempt))
            {
                break;
            }
            attempt.push_back(b);
            // Swapped in only once the attempt is complete, so a failed lookup leaves the cuts of
            // the previous attempt in force.
            std::swap(cuts, attempt);
        }
        // Compares the length of one part with the limit. For a length of 10 and avoidSmallerThan
        // 3, three parts of 3.33 are held to the strict angle and four parts of 2.5 to the rough
        // one.
        const double limit = avoidSmallerThan > 0 && avoidSmallerThan > length / k ? cosRough : cosA;
        uint32_t flat = 0;
        // Each cut ends one part and starts the next: its tangent is found once.
        BasePoint3D<double> p0, d0;
        bool degenerate = !UnitTangent(curve, cuts[0], p0, d0);
        for (uint32_t part = 0; part < k && !degenerate; ++part)
        {
            const double t0 = cuts[part];
            const double t1 = cuts[part + 1];
            BasePoint3D<double> pm, p1, dm, d1;
            // Both halves must have collapsed to count as degenerate, so a closed part whose ends
            // meet but whose middle lies elsewhere is still measured.
            if (!UnitTangent(curve, (t0 + t1) / 2, pm, dm) || !UnitTangent(curve, t1, p1, d1) ||
                ((pm - p0).LengthSq() < c_ZeroLengthSq && (p1 - pm).LengthSq() < c_ZeroLengthSq))
            {
                degenerate = true;
                break;
            }
            // All three pairs are needed: the middle tangent reveals an S-bend whose end tangents
            // agree, and the end pair catches two halves that each turn a little less than the
            // limit.
            if (d0.Dot(dm) > limit && dm.Dot(d1) > limit && d0.Dot(d1) > limit)
            {
                ++flat;
            }
            p0 = p1;
            d0 = d1;
        }
        // A clear majority is enough once six parts are flat, since the halving stage deals with
        // the rest: 6 of 11 is accepted, 6 of 12 is not. This keeps one sharp bend from forcing
        // many cuts on the whole edge.
        if (degenerate || flat == k || (flat >= 6 && 2 * flat > k))
        {
            break;
        }
    }
    params.push_back(cuts[0]);
    Fragment whole, part;
    const bool haveWhole = ReadFragment(curve, whole);
    for (size_t k = 0; k + 1 < cuts.size(); ++k)
    {
        if (haveWhole && TrimmedFragment(whole, cuts[k], cuts[k + 1], part))
        {
            RecursiveLinearizeEdgeFragment(part, params, 0, limitAngle, avoidSmallerThan, roughAngle);
        }
        else
        {
            // Without a B-spline form of the part its end is still appended, so the list has no
            // gap.
            params.push_back(cuts[k + 1]);
        }
    }
}

void LinearizeEdgeIncremental(IwBSplineCurve* curve, Buffer<BasePoint3D<double>>& points, Buffer<double>& params,
                              double angle, double avoidSmallerThan, double roughAngle)
{
    EdgeChordLengths lengths(curve);
    const IwExtent1d interval = curve->GetNaturalInterval();
    LinearizeEdgeParams(curve, lengths, interval.min, interval.max, params, angle, avoidSmallerThan,
                        roughAngle);
    // Points are evaluated from the finished parameters, so points[i] belongs to params[i].
    points.clear();
    points.reserve(params.size());
    for (uint64_t i = 0; i < params.size(); ++i)
    {
        IwPoint3d p;
        curve->EvaluatePoint(params[i], p);
        points.push_back({p.x, p.y, p.z});
    }
}

// Compares knots, weights and control points, with the image's knots expected to lie shift above
// the curve's. Scaling, moving, turning and mirroring all leave the scaled distances alike, so
// such images pass. Curves whose control points all coincide are refused, as they give no scale.
bool IsSimilarImage(const IwBSplineCurve* curve, const IwBSplineCurve* image, double shift)
{
    const long count = curve->GetControlPointCount();
    const long degree = curve->GetDegree();
    if (count < 2 || image->GetDegree() != degree || image->GetControlPointCount() != count)
    {
        return false;
    }
    const size_t knotCount = size_t(count + degree + 1);
    std::vector<double> knots[2], homogeneous[2];
    const IwBSplineCurve* curves[2] = {curve, image};
    for (int c = 0; c < 2; ++c)
    {
        knots[c].resize(knotCount);
        homogeneous[c].resize(4 * size_t(count));
        curves[c]->CopyHomogeneousData(knots[c].data(), homogeneous[c].data());
    }
    const double knotTolerance = 1e-12 * std::max({1.0, std::abs(knots[0].front()), std::abs(knots[0].back())});
    for (size_t k = 0; k < knotCount; ++k)
    {
        if (std::abs(knots[1][k] - shift - knots[0][k]) > knotTolerance)
        {
            return false;
        }
    }
    // Rational curves keep their shape when all weights scale alike.
    const double factor = homogeneous[1][3] / homogeneous[0][3];
    std::vector<BasePoint3D<double>> points[2];
    for (int c = 0; c < 2; ++c)
    {
        points[c].reserve(size_t(count));
        for (long i = 0; i < count; ++i)
        {
            const double* h = &homogeneous[c][4 * size_t(i)];
            const double w = homogeneous[0][4 * size_t(i) + 3] * factor;
            if (!(h[3] > 0) || std::abs(homogeneous[1][4 * size_t(i) + 3] - w) > 1e-12 * w)
            {
                return false;
            }
            points[c].push_back({h[0] / h[3], h[1] / h[3], h[2] / h[3]});
        }
    }
    // A point set's distances to three of its points not on one line (to two
    // for a set on one line) fix it up to a congruence, so comparing those
    // distances, scaled, finds a similarity without building it.
    const std::vector<BasePoint3D<double>>& p = points[0];
    const std::vector<BasePoint3D<double>>& q = points[1];
    size_t far = 0;
    for (size_t i = 1; i < p.size(); ++i)
    {
        far = (p[i] - p[0]).LengthSq() > (p[far] - p[0]).LengthSq() ? i : far;
    }
    const double diameterSq = (p[far] - p[0]).LengthSq();
    if (diameterSq < c_ZeroLengthSq)
    {
        return false;
    }
    // The squared scale, taken from one pair of points and then required of the others: an image
    // twice as large gives 4.
    const double scaleSq = (q[far] - q[0]).LengthSq() / diameterSq;
    const BaseLine3D<double> axis{p[0], p[far]};
    size_t off = 0;
    double offSq = 0;
    for (size_t i = 1; i < p.size(); ++i)
    {
        const double d = axis.DistanceSq(p[i]);
        if (d > offSq)
        {
            offSq = d;
            off = i;
        }
    }
    const size_t references[3] = {0, far, off};
    // The third reference counts only if it lies farther from the axis than 1e-9 of the distance
    // to the far point. Otherwise the set is treated as lying on one line, where off may still be
    // 0.
    const int referenceCount = offSq > 1e-18 * diameterSq ? 3 : 2;
    const double tolerance = 1e-10 * scaleSq * diameterSq;
    for (size_t i = 0; i < p.size(); ++i)
    {
        for (int r = 0; r < referenceCount; ++r)
        {
            const size_t j = references[r];
            if (std::abs((q[i] - q[j]).LengthSq() - scaleSq * (p[i] - p[j]).LengthSq()) > tolerance)
            {
                return false;
            }
        }
    }
    return true;
}

// Both inputs are copied to scratch before out is cleared, so neither may point into scratch. With
// two empty lists the result is just first.
void MergeEdgeParams(const double* a, uint64_t countA, const double* b, uint64_t countB, double first,
                     std::vector<double>& scratch, Buffer<double>& out)
{
    scratch.resize(countA + countB);
    // The lists come from linearisations and are sorted already: merging them
    // in linear time gives what sorting their concatenation would.
    if (std::is_sorted(a, a + countA) && std::is_sorted(b, b + countB))
    {
        std::merge(a, a + countA, b, b + countB, scratch.begin());
    }
    else
    {
        std::copy_n(b, countB, std::copy_n(a, countA, scratch.begin()));
        std::sort(scratch.begin(), scratch.end());
    }
    out.clear();
    out.push_back(first);
    // Starts at 1 because first stands in for the smallest value. Each value is compared with the
    // last one kept, so of a close group the smallest stays: {0, 0.5, 1} and {0, 0.5 + 1e-13, 1}
    // with first = 0 give 0, 0.5, 1.
    for (size_t i = 1; i < scratch.size(); ++i)
    {
        if (scratch[i] > out[out.size() - 1] + 1e-12)
        {
            out.push_back(scratch[i]);
        }
    }
}
