/*
 * Finds parameter pairs at which two curves are nearest, mutually perpendicular or in contact,
 * including contacts of a curve with itself. The searches sample the curves into polylines, take
 * the closest points of segment pairs as start values and polish them with a Newton iteration on
 * half the squared distance. Polished pairs are tested against the aim of the search and compared
 * with those already kept. A search that runs to its end returns its solutions sorted along the
 * first curve; a cancel request, polled in the long loops, can leave a partial result.
 */
#include "objects/CurvePairSolver.h"

#include "objects/CurveEvaluation.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwSolverCancel.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace
{
using P3 = BasePoint3D<double>;

struct Polyline
{
    // Parallel lists: params[i] is the curve parameter of points[i]. Segment i joins points i and
    // i + 1, so n points give n - 1 segments.
    std::vector<double> params;
    std::vector<P3> points;
};

Polyline SampleCurve(const IwCurve* curve)
{
    Polyline line;
    const std::vector<double> samples = CurveSampleParameters(curve);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        // Polled once per 1024 samples, first at i = 1023. Stopping here still leaves both lists
        // equally long, just covering less of the curve.
        if (i % 1024 == 1023 && IwSolverCancelRequested())
            break;
        const double t = samples[i];
        P3 p;
        // A sample that cannot be evaluated is left out of both lists, so the indices stay matched
        // and the neighbouring samples are joined by one longer segment.
        if (EvaluateCurvePoint(curve, t, p))
        {
            line.params.push_back(t);
            line.points.push_back(p);
        }
    }
    return line;
}

// Parameters (on the segments, in [0, 1]) of the closest points of two segments, and their squared distance.
double SegmentSegment(const P3& p0, const P3& p1, const P3& q0, const P3& q1, double& s, double& u)
{
    // Minimises |r + s*d1 - u*d2|^2 over the unit square. Segments shorter than the zero length
    // are treated as points first, because the divisions by a and e below need real lengths.
    const P3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const double a = d1.LengthSq(), e = d2.LengthSq(), f = d2.Dot(r);
    if (a < c_ZeroLengthSq && e < c_ZeroLengthSq)
        s = u = 0;
    else if (a < c_ZeroLengthSq)
    {
        s = 0;
        u = std::clamp(f / e, 0.0, 1.0);
    }
    else
    {
        const double c = d1.Dot(r);
        if (e < c_ZeroLengthSq)
        {
            u = 0;
            s = std::clamp(-c / a, 0.0, 1.0);
        }
        else
        {
            const double b = d1.Dot(d2), denom = a * e - b * b;
            // For nearly parallel segments the denominator vanishes and many pairs are equally
            // near, so s = 0 is taken and u follows from it. The test is relative to a * e, which
            // makes it independent of the segment lengths.
            s = denom > 1e-14 * a * e ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
            u = (b * s + f) / e;
            // Once u is clamped, the old s no longer fits it and is solved again for that end of
            // the second segment. Example in the plane: (0,0)-(2,0) and (3,1)-(3,3) give s = 1.5,
            // clamped to 1, and u = -0.5, clamped to 0; s is then 6/4, again clamped to 1, and the
            // squared distance is 2.
            if (u < 0)
            {
                u = 0;
                s = std::clamp(-c / a, 0.0, 1.0);
            }
            else if (u > 1)
            {
                u = 1;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    return ((p0 + d1 * s) - (q0 + d2 * u)).LengthSq();
}

// Position, first and second derivative; the second by central differences of the first.
struct Jet
{
    P3 p, d1, d2;
};

bool EvaluateJet(const IwCurve* curve, double t, Jet& jet)
{
    if (!EvaluateCurve(curve, t, jet.p, jet.d1))
        return false;
    const IwExtent1d range = curve->GetNaturalInterval();
    const double h = 1e-5 * range.GetLength();
    // At an end of the interval the difference becomes one-sided, so the division below uses the
    // width actually spanned rather than 2h. An interval without length gives hi <= lo and fails.
    const double lo = std::max(range.min, t - h), hi = std::min(range.max, t + h);
    P3 p0, p1, q0, q1;
    if (hi <= lo || !EvaluateCurve(curve, lo, p0, q0) || !EvaluateCurve(curve, hi, p1, q1))
        return false;
    jet.d2 = (q1 - q0) / (hi - lo);
    return true;
}

double Clamp(double v, const IwExtent1d& range) { return std::clamp(v, range.min, range.max); }

bool NearEnd(double t, const IwExtent1d& range, double fraction)
{
    const double eps = range.GetLength() * fraction;
    return t - range.min <= eps || range.max - t <= eps;
}
} // namespace

// Improves s and t in place from a start pair; they may have moved even when the result is false.
// The minimum search stays inside both intervals and does not accept a step that increases the
// distance. The perpendicular search is a plain Newton iteration that may settle on any stationary
// pair, and fails when it leaves an interval or meets a singular system. True does not prove
// convergence, so callers test the pair themselves.
bool RefineCurvePair(const IwCurve* a, const IwCurve* b, CurvePairOperation operation, double& s, double& t)
{
    if (!a || !b)
        return false;
    const IwExtent1d ra = a->GetNaturalInterval(), rb = b->GetNaturalInterval();
    const bool minimize = operation == CurvePairOperation::MinimumDistance;
    const double epsS = 1e-15 * std::max(1.0, ra.GetLength()), epsT = 1e-15 * std::max(1.0, rb.GetLength());
    Jet ja, jb;
    for (int iteration = 0; iteration < 100; ++iteration)
    {
        if (!EvaluateJet(a, s, ja) || !EvaluateJet(b, t, jb))
            return false;
        const P3 d = ja.p - jb.p;
        // Distance before this iteration's step, the value that a minimising step must not exceed.
        const double f = d.LengthSq();
        // Gradient and Hessian of half the squared distance.
        const double gs = ja.d1.Dot(d), gt = -jb.d1.Dot(d);
        double hss = ja.d1.LengthSq() + ja.d2.Dot(d), htt = jb.d1.LengthSq() - jb.d2.Dot(d);
        const double hst = -ja.d1.Dot(jb.d1);
        if (minimize)
        {
            // Drop curvature terms that would make the step climb.
            hss = std::max(hss, ja.d1.LengthSq() * 1e-3);
            htt = std::max(htt, jb.d1.LengthSq() * 1e-3);
        }
        // Variables held at an end of their interval while the gradient pushes them out.
        const bool holdS = minimize && ((s <= ra.min && gs > 0) || (s >= ra.max && gs < 0));
        const bool holdT = minimize && ((t <= rb.min && gt > 0) || (t >= rb.max && gt < 0));
        double ds = 0, dt = 0;
        // Near zero when the system is singular, for instance between parallel lines, where
        // sliding both parameters together changes nothing. The minimum search then moves one
        // parameter at a time, t on even and s on odd iterations.
        const double det = hss * htt - hst * hst;
        // Both parameters are pressed against interval ends, so this corner is the constrained
        // minimum and no step is left.
        if (holdS && holdT)
            return true;
        if (holdS || (minimize && std::abs(det) <= 1e-12 * std::abs(hss * htt) && iteration % 2 == 0))
            dt = htt > 0 ? -gt / htt : 0;
        else if (holdT || (minimize && std::abs(det) <= 1e-12 * std::abs(hss * htt)))
            ds = hss > 0 ? -gs / hss : 0;
        else
        {
            if (det == 0 || !std::isfinite(det))
                return false;
            // Cramer's rule for the Newton step. With a(s) = (s, 0), b(t) = (2, t), s = 0 and t =
            // 1, the gradient is (-2, 1) and the Hessian the identity, so ds = 2 and dt = -1 reach
            // the crossing at s = 2, t = 0 in one step.
            ds = (-gs * htt + gt * hst) / det;
            dt = (-gt * hss + gs * hst) / det;
        }
        double ns = s + ds, nt = t + dt;
        if (minimize)
        {
            // An equal distance passes too, so a zero step at the minimum is accepted and the
            // iteration can settle. A point that cannot be evaluated counts as not lowering.
            const auto lowers = [&](double u, double v) {
                P3 pa, pb;
                return EvaluateCurvePoint(a, u, pa) && EvaluateCurvePoint(b, v, pb) && (pa - pb).LengthSq() <= f;
            };
            ns = Clamp(ns, ra);
            nt = Clamp(nt, rb);
            if (!lowers(ns, nt))
            {
                // The curvature terms misled the step: take the Gauss-Newton step, which always descends, and
                // halve it until the distance does not grow.
                const double a11 = ja.d1.LengthSq(), a22 = jb.d1.LengthSq(), gnDet = a11 * a22 - hst * hst;
                // With dependent tangents or a held parameter the Gauss-Newton system is not used;
                // the step found above is kept and merely shortened by the halving.
                if (gnDet > 1e-12 * a11 * a22 && !holdS && !holdT)
                {
                    ds = (-gs * a22 + gt * hst) / gnDet;
                    dt = (-gt * a11 + gs * hst) / gnDet;
                }
                ns = Clamp(s + ds, ra);
                nt = Clamp(t + dt, rb);
                for (int halving = 0; halving < 40 && !lowers(ns, nt); ++halving)
                {
                    ns = (s + ns) / 2;
                    nt = (t + nt) / 2;
                }
                // No step lowers the distance any more: the pair is as near as rounding allows.
                if (!lowers(ns, nt))
                    return true;
            }
        }
        else if (ns < ra.min || ns > ra.max || nt < rb.min || nt > rb.max)
            return false;
        // Measured after clamping, so a step that an interval end cuts to nothing also counts as
        // settled. The limits scale with interval length but do not fall below 1e-15.
        const bool settled = std::abs(ns - s) <= epsS && std::abs(nt - t) <= epsT;
        s = ns;
        t = nt;
        if (settled || f == 0)
            return true;
    }
    // Out of iterations: a minimum search has at least not moved farther apart than its start, so
    // its pair is still usable, while an unsettled perpendicular is worthless.
    return minimize;
}

namespace
{
struct SeedPair
{
    // Segment i of the first polyline and j of the second, with s and u as fractions along them,
    // not curve parameters; SeedParam converts them.
    double distanceSq;
    size_t i, j;
    double s, u;
};

// Every segment pair of the polylines (skipping pairs the filter rejects), with the closest points.
template <typename Filter>
std::vector<SeedPair> SegmentPairs(const Polyline& pa, const Polyline& pb, Filter keep)
{
    std::vector<SeedPair> pairs;
    // Visits n * m pairs. Writing i + 1 < size() instead of i < size() - 1 keeps an empty polyline
    // from wrapping around. A cancel returns the pairs kept so far.
    for (size_t i = 0; i + 1 < pa.points.size() && !IwSolverCancelRequested(); ++i)
        for (size_t j = 0; j + 1 < pb.points.size(); ++j)
        {
            SeedPair pair{0, i, j, 0, 0};
            pair.distanceSq = SegmentSegment(pa.points[i], pa.points[i + 1], pb.points[j], pb.points[j + 1],
                                             pair.s, pair.u);
            if (keep(pair))
                pairs.push_back(pair);
        }
    return pairs;
}

double SeedParam(const Polyline& line, size_t i, double s)
{
    // Linear between the samples: parameters 2.0 and 2.5 with s = 0.4 give 2.2. This is a start
    // value for the refinement, not a point of exact distance.
    return line.params[i] + s * (line.params[i + 1] - line.params[i]);
}

double PairDistanceSq(const IwCurve* a, const IwCurve* b, double s, double t)
{
    P3 pa, pb;
    // The largest double makes a pair that cannot be evaluated fail a tolerance test without a
    // separate error path.
    if (!EvaluateCurvePoint(a, s, pa) || !EvaluateCurvePoint(b, t, pb))
        return std::numeric_limits<double>::max();
    return (pa - pb).LengthSq();
}

bool SamePair(const CurvePairSolution& x, double s, double t, const IwExtent1d& ra, const IwExtent1d& rb,
              double fraction)
{
    // Both parameters must agree. With fraction 1e-4 and an interval of length 10, values up to
    // 0.001 apart match. The two ends of a closed curve's interval count as different although
    // they are one point.
    return std::abs(x.a0 - s) <= fraction * ra.GetLength() && std::abs(x.b0 - t) <= fraction * rb.GetLength();
}

void SortByFirst(std::vector<CurvePairSolution>& solutions)
{
    std::sort(solutions.begin(), solutions.end(),
              [](const CurvePairSolution& x, const CurvePairSolution& y) { return x.a0 < y.a0; });
}

// Refines each seed to a pair within the tolerance and keeps the distinct ones.
void CollectContacts(const IwCurve* a, const IwCurve* b, const Polyline& pa, const Polyline& pb,
                     const std::vector<SeedPair>& seeds, double tolerance, bool self,
                     std::vector<CurvePairSolution>& solutions)
{
    const IwExtent1d ra = a->GetNaturalInterval(), rb = b->GetNaturalInterval();
    for (const SeedPair& seed : seeds)
    {
        if (IwSolverCancelRequested())
            return;
        double s = SeedParam(pa, seed.i, seed.s), t = SeedParam(pb, seed.j, seed.u);
        if (!RefineCurvePair(a, b, CurvePairOperation::MinimumDistance, s, t))
            continue;
        // Refinement finds a local minimum of the distance, which need not be a contact; this test
        // separates the two.
        if (PairDistanceSq(a, b, s, t) > tolerance * tolerance)
            continue;
        // On a single curve the two parameters can run together, where the distance is trivially
        // zero. Such a pair is no self-intersection.
        if (self && std::abs(s - t) <= 1e-6 * ra.GetLength())
            continue;
        // Ordering the parameters lets (3, 1) and (1, 3) be recognised as one contact by the check
        // below.
        if (self && s > t)
            std::swap(s, t);
        const bool known = std::any_of(solutions.begin(), solutions.end(), [&](const CurvePairSolution& x) {
            return SamePair(x, s, t, ra, rb, 1e-4);
        });
        if (!known)
            solutions.push_back({2, s, t});
    }
}

// Whether the curve stays within the tolerance of the other curve between two parameters.
bool StaysWithin(const IwCurve* a, double s0, double s1, const IwCurve* b, double tolerance)
{
    // Tests the seven interior points at eighths of the stretch; the caller has already found both
    // ends to lie on the other curve.
    for (int k = 1; k < 8; ++k)
    {
        P3 p, q;
        if (!EvaluateCurvePoint(a, s0 + (s1 - s0) * k / 8, p))
            return false;
        if (!EvaluateCurvePoint(b, GetClosestPoint(b, p), q) || (p - q).LengthSq() > tolerance * tolerance)
            return false;
    }
    return true;
}

// Overlapping stretches, each bounded by ends of the two curves that lie on the other curve.
std::vector<CurvePairSolution> FindOverlaps(const IwCurve* a, const IwCurve* b, double tolerance)
{
    const IwExtent1d ra = a->GetNaturalInterval(), rb = b->GetNaturalInterval();
    std::vector<CurvePairSolution> ends;
    const auto onOther = [&](const IwCurve* from, double param, const IwCurve* to, double& other) {
        P3 p, q;
        if (!EvaluateCurvePoint(from, param, p))
            return false;
        other = GetClosestPoint(to, p);
        return EvaluateCurvePoint(to, other, q) && (p - q).LengthSq() <= tolerance * tolerance;
    };
    // Example with parameters equal to x: a covers 0 to 10 and b covers 4 to 15 on one line. The
    // ends at 0 and 15 are off the other curve, leaving (4, 4) and (10, 10), which bound one
    // overlap.
    double other = 0;
    for (double s : {ra.min, ra.max})
        if (onOther(a, s, b, other))
            ends.push_back({2, s, other});
    for (double t : {rb.min, rb.max})
        if (onOther(b, t, a, other))
            ends.push_back({2, other, t});
    SortByFirst(ends);
    std::vector<CurvePairSolution> overlaps;
    for (size_t k = 0; k + 1 < ends.size(); ++k)
    {
        const CurvePairSolution &x = ends[k], &y = ends[k + 1];
        // Coinciding ends of both curves produce two entries with nearly equal a0; the length test
        // drops the empty stretch between them. When the curves run in opposite directions, b0 is
        // greater than b1.
        if (y.a0 - x.a0 > 1e-7 * ra.GetLength() && StaysWithin(a, x.a0, y.a0, b, tolerance))
            overlaps.push_back({3, x.a0, x.b0, y.a0, y.b0});
    }
    return overlaps;
}
} // namespace

std::vector<CurvePairSolution> SolveCurveMinimumDistance(const IwCurve* a, const IwCurve* b)
{
    std::vector<CurvePairSolution> solutions;
    if (!a || !b)
        return solutions;
    const Polyline pa = SampleCurve(a), pb = SampleCurve(b);
    // The nearest pair for each segment of either polyline holds every local minimum of the distance.
    const SeedPair none{std::numeric_limits<double>::max(), 0, 0, 0, 0};
    std::vector<SeedPair> bestA(pa.points.size(), none), bestB(pb.points.size(), none);
    // The filter does the bookkeeping itself and returns false, so the quadratic number of pairs
    // is not stored. Entries without a segment, such as the last, keep the maximum distance and
    // are sorted out below.
    SegmentPairs(pa, pb, [&](const SeedPair& pair) {
        if (pair.distanceSq < bestA[pair.i].distanceSq)
            bestA[pair.i] = pair;
        if (pair.distanceSq < bestB[pair.j].distanceSq)
            bestB[pair.j] = pair;
        return false;
    });
    std::vector<SeedPair> pairs;
    for (const std::vector<SeedPair>* best : {&bestA, &bestB})
        std::copy_if(best->begin(), best->end(), std::back_inserter(pairs),
                     [&](const SeedPair& pair) { return pair.distanceSq < none.distanceSq; });
    std::sort(pairs.begin(), pairs.end(),
              [](const SeedPair& x, const SeedPair& y) { return x.distanceSq < y.distanceSq; });
    // The nearest segment pairs that are not neighbours of a nearer one seed the refinement.
    std::vector<SeedPair> seeds;
    // Works because the pairs come nearest first. A seed at segments (5, 9) rejects (6, 8) but not
    // (7, 9). A pair listed in both best lists is rejected the second time as its own neighbour.
    // At most eight seeds are refined.
    for (const SeedPair& pair : pairs)
    {
        if (seeds.size() == 8)
            break;
        const bool neighbour = std::any_of(seeds.begin(), seeds.end(), [&](const SeedPair& x) {
            return (x.i + 1 >= pair.i && pair.i + 1 >= x.i) && (x.j + 1 >= pair.j && pair.j + 1 >= x.j);
        });
        if (!neighbour)
            seeds.push_back(pair);
    }
    const IwExtent1d ra = a->GetNaturalInterval(), rb = b->GetNaturalInterval();
    std::vector<std::pair<double, CurvePairSolution>> refined;
    for (const SeedPair& seed : seeds)
    {
        double s = SeedParam(pa, seed.i, seed.s), t = SeedParam(pb, seed.j, seed.u);
        if (RefineCurvePair(a, b, CurvePairOperation::MinimumDistance, s, t))
            refined.push_back({std::sqrt(PairDistanceSq(a, b, s, t)), {2, s, t}});
    }
    if (refined.empty())
        return solutions;
    double best = std::numeric_limits<double>::max();
    for (const auto& r : refined)
        best = std::min(best, r.first);
    // Several places can share the minimum distance, and all those found are returned. The slack
    // absorbs their rounding differences: a best distance of 5 admits candidates about 5e-9
    // farther away.
    const double slack = 1e-9 * std::max(1.0, best) + 1e-12;
    for (const auto& candidate : refined)
    {
        const CurvePairSolution& solution = candidate.second;
        const bool known = std::any_of(solutions.begin(), solutions.end(), [&](const CurvePairSolution& x) {
            return SamePair(x, solution.a0, solution.b0, ra, rb, 1e-7);
        });
        if (candidate.first <= best + slack && !known)
            solutions.push_back(solution);
    }
    SortByFirst(solutions);
    return solutions;
}

std::vector<CurvePairSolution> SolveCurveCommonPerpendiculars(const IwCurve* a, const IwCurve* b)
{
    std::vector<CurvePairSolution> solutions;
    if (!a || !b)
        return solutions;
    const IwExtent1d ra = a->GetNaturalInterval(), rb = b->GetNaturalInterval();
    const auto add = [&](double s, double t) {
        const bool known = std::any_of(solutions.begin(), solutions.end(), [&](const CurvePairSolution& x) {
            return SamePair(x, s, t, ra, rb, 1e-7);
        });
        if (!known)
            solutions.push_back({2, s, t});
    };
    // Interior stationary points, seeded from every segment pair of the polylines.
    const Polyline pa = SampleCurve(a), pb = SampleCurve(b);
    for (const SeedPair& seed : SegmentPairs(pa, pb, [](const SeedPair&) { return true; }))
    {
        // A cancel here returns the perpendiculars found so far, in the order of discovery rather
        // than sorted.
        if (IwSolverCancelRequested())
            return solutions;
        double s = SeedParam(pa, seed.i, seed.s), t = SeedParam(pb, seed.j, seed.u);
        if (RefineCurvePair(a, b, CurvePairOperation::CommonPerpendicular, s, t))
        {
            Jet ja, jb;
            if (EvaluateJet(a, s, ja) && EvaluateJet(b, t, jb))
            {
                const P3 d = ja.p - jb.p;
                const double scale = std::sqrt(d.LengthSq()) + 1e-300;
                // Checks the settled pair afresh: the cosine between the connecting line and each
                // tangent may be about 1e-9. The absolute 1e-12 lets crossings through, where the
                // connection has no length and no direction.
                if (std::abs(ja.d1.Dot(d)) <= 1e-9 * scale * std::sqrt(ja.d1.LengthSq()) + 1e-12 &&
                    std::abs(jb.d1.Dot(d)) <= 1e-9 * scale * std::sqrt(jb.d1.LengthSq()) + 1e-12)
                    add(s, t);
            }
        }
    }
    // Ends of one curve meeting the other perpendicularly.
    const auto feet = [](const IwCurve* curve, const P3& p) {
        // The expression is half the derivative of the squared distance from p, so a zero where it
        // rises is a local minimum of that distance, not a maximum.
        return FindRisingZeros(curve, [&p](const P3& q, const P3& d) { return d.Dot(q - p); });
    };
    for (double s : {ra.min, ra.max})
    {
        P3 p;
        if (EvaluateCurvePoint(a, s, p))
            for (double t : feet(b, p))
                add(s, t);
    }
    // The roles are swapped here, but add still takes the parameter on a first.
    for (double t : {rb.min, rb.max})
    {
        P3 p;
        if (EvaluateCurvePoint(b, t, p))
            for (double s : feet(a, p))
                add(s, t);
    }
    SortByFirst(solutions);
    return solutions;
}

std::vector<CurvePairSolution> SolveCurveIntersections(const IwCurve* a, const IwCurve* b, double tolerance)
{
    std::vector<CurvePairSolution> solutions;
    if (!a || !b)
        return solutions;
    const Polyline pa = SampleCurve(a), pb = SampleCurve(b);
    const auto seeds = SegmentPairs(pa, pb, [&](const SeedPair& pair) {
        // Chords can lie apart where the curves themselves meet, so the limit grows by a quarter
        // of both chord lengths. Chords of 2 and 4 with tolerance 0.01 allow 1.51; the exact
        // tolerance is applied after refinement.
        const double slack = tolerance + 0.25 * (std::sqrt((pa.points[pair.i + 1] - pa.points[pair.i]).LengthSq()) +
                                                 std::sqrt((pb.points[pair.j + 1] - pb.points[pair.j]).LengthSq()));
        return pair.distanceSq <= slack * slack;
    });
    std::vector<CurvePairSolution> points;
    CollectContacts(a, b, pa, pb, seeds, tolerance, false, points);
    if (IwSolverCancelRequested())
        return points;
    solutions = FindOverlaps(a, b, tolerance);
    const double eps = 1e-7 * a->GetNaturalInterval().GetLength();
    for (const CurvePairSolution& point : points)
    {
        // Refinement inside an overlap yields arbitrary contacts of the shared stretch, which
        // would repeat it as points. The kind is tested because the list also receives points
        // during this loop, and those bound no stretch.
        const bool inside = std::any_of(solutions.begin(), solutions.end(), [&](const CurvePairSolution& x) {
            return x.kind == 3 && point.a0 >= x.a0 - eps && point.a0 <= x.a1 + eps;
        });
        if (!inside)
            solutions.push_back(point);
    }
    SortByFirst(solutions);
    return solutions;
}

std::vector<CurvePairSolution> SolveCurveSelfIntersections(const IwCurve* curve, double tolerance)
{
    std::vector<CurvePairSolution> solutions;
    if (!curve)
        return solutions;
    const Polyline line = SampleCurve(curve);
    // Index of the last segment. With fewer than two points there are no segments, the filter is
    // not called and the 0 goes unused.
    const size_t last = line.points.size() >= 2 ? line.points.size() - 2 : 0;
    const auto seeds = SegmentPairs(line, line, [&](const SeedPair& pair) {
        // Neighbouring segments always touch; the first and last touch at the seam of a closed curve.
        if (pair.j < pair.i + 2 || (pair.i == 0 && pair.j == last && curve->IsClosed()))
            return false;
        const double slack =
            tolerance + 0.25 * (std::sqrt((line.points[pair.i + 1] - line.points[pair.i]).LengthSq()) +
                                std::sqrt((line.points[pair.j + 1] - line.points[pair.j]).LengthSq()));
        return pair.distanceSq <= slack * slack;
    });
    CollectContacts(curve, curve, line, line, seeds, tolerance, true, solutions);
    const IwExtent1d range = curve->GetNaturalInterval();
    // Seeds beside the excluded first and last pair can still slide to the seam during refinement.
    // A pair with both parameters at interval ends is that seam, not a crossing.
    if (curve->IsClosed())
        std::erase_if(solutions, [&](const CurvePairSolution& x) {
            return NearEnd(x.a0, range, 1e-9) && NearEnd(x.b0, range, 1e-9);
        });
    SortByFirst(solutions);
    return solutions;
}
