/*
 * Refits a set of curves so that all results share one degree and knot vector. RefitCurveGrid does
 * the work and the other refit functions only prepare its grid: AlignCorners cuts each row into
 * the same number of spans, SampleSlice proposes arc-length fractions per span, and the union of
 * these is sampled on every row. The rows' centripetal parameters are averaged, each row is
 * interpolated piecewise between corners, and the pieces are joined. If a row misses its
 * tolerance, all rows get denser samples and the pass is repeated.
 */
#include "kernel/CurveRefit.h"

#include "kernel/CurveDistance.h"
#include "kernel/KernelContext.h"
#include "kernel/NLibFitting.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "runtime/Point.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
using P = BasePoint3D<double>;
// Unit tangents whose dot product falls below this value form a corner.
constexpr double kCosCornerAngle = 0.9975640502598242; // cos 4°
constexpr int kArcSamples = 256;
// Depths 0 to 8 may split, so one slice gets at most 1 + 2 + ... + 256 = 511 fractions, the finest
// 1/512 apart.
constexpr int kMaxRefineDepth = 8;
constexpr int kMaxSlicePasses = 50;
constexpr int kMaxCurvePasses = 20;
constexpr long kDistanceSamples = 100;

P At(const IwCurve& curve, double t)
{
    IwPoint3d p;
    curve.EvaluatePoint(t, p);
    return {p.x, p.y, p.z};
}

IwPoint3d ToIw(const P& p)
{
    return {p.x, p.y, p.z};
}

P UnitTangent(const IwCurve& curve, double t)
{
    IwPoint3d p;
    IwVector3d d;
    curve.Evaluate(t, p, d);
    return P{d.x, d.y, d.z}.Normalized();
}

// A curve counts as a point when its control points all lie within 1e-12 of the first. The
// distance is absolute and does not scale with the model.
bool IsCollapsed(const IwBSplineCurve& curve)
{
    IwTArray<IwPoint3d> points;
    curve.GetControlPoints(points);
    return std::all_of(points.begin(), points.end(),
                       [&](const IwPoint3d& p) { return p.DistanceBetween(points[0]) <= 1e-12; });
}

// Whether the curve turns by more than 4 degrees at t.
bool IsCorner(const IwCurve& curve, double t)
{
    const IwExtent1d interval = curve.GetNaturalInterval();
    // The probe distance is relative to the domain: on [0, 10] the tangents are taken 1e-6 before
    // and after t.
    const double step = 1e-7 * interval.GetLength();
    // Near either end one of the two tangents does not exist, so the ends of a curve are not
    // corners, not even on a closed curve.
    if (t - step < interval.min || t + step > interval.max)
        return false;
    return UnitTangent(curve, t - step).Dot(UnitTangent(curve, t + step)) < kCosCornerAngle;
}

// The corners of the curve strictly inside (a, b): interior knots where it turns.
std::vector<double> Corners(const IwBSplineCurve& curve, double a, double b)
{
    IwTArray<double> knots;
    curve.GetKnots(knots);
    std::vector<double> corners;
    for (std::size_t i = 1; i + 1 < knots.GetSize(); ++i)
    {
        const double k = knots[i];
        // A corner's knot is normally repeated, and equal knots are neighbours in the sorted
        // vector, so comparing with the last entry records 0.5, 0.5, 0.5 only once.
        if (k > a && k < b && (corners.empty() || corners.back() != k) && IsCorner(curve, k))
            corners.push_back(k);
    }
    return corners;
}

// Arc length of a slice [a, b] of a curve, tabulated for conversions between
// parameters and fractions of the slice's length.
class ArcTable
{
public:
    // Sums the chords between 257 points evenly spaced in the parameter. The two arrays run in
    // parallel: m_lengths[i] is the length from a to m_params[i].
    ArcTable(const IwCurve& curve, double a, double b) : m_params(kArcSamples + 1), m_lengths(kArcSamples + 1)
    {
        P previous = At(curve, a);
        for (int i = 0; i <= kArcSamples; ++i)
        {
            m_params[i] = a + (b - a) * i / kArcSamples;
            const P p = At(curve, m_params[i]);
            m_lengths[i] = i == 0 ? 0 : m_lengths[i - 1] + previous.DistanceTo(p);
            previous = p;
        }
    }
    double Length() const { return m_lengths.back(); }
    // On a slice of length 8, fraction 0.25 gives the parameter at which length 2 has been
    // covered. A slice of zero length gives its end parameter for any fraction.
    double Param(double fraction) const { return Interpolate(m_lengths, m_params, fraction * Length()); }
    // Inverse of Param. The length test avoids a division by zero on a slice that does not move.
    double Fraction(double t) const { return Length() > 0 ? Interpolate(m_params, m_lengths, t) / Length() : 0; }

private:
    static double Interpolate(const std::vector<double>& from, const std::vector<double>& to, double x)
    {
        // Finds the first entry greater than x and interpolates between it and its predecessor;
        // values outside the table are clamped to its ends. With lengths 0, 2, 6 and parameters 0,
        // 0.5, 1, x = 3 gives 0.5 + 0.5 * (3 - 2) / 4 = 0.625.
        const auto it = std::upper_bound(from.begin(), from.end(), x);
        if (it == from.begin())
            return to.front();
        if (it == from.end())
            return to.back();
        const std::size_t i = it - from.begin();
        const double span = from[i] - from[i - 1];
        return span > 0 ? to[i - 1] + (to[i] - to[i - 1]) * (x - from[i - 1]) / span : to[i];
    }

    std::vector<double> m_params;
    std::vector<double> m_lengths;
};

// The largest distance of five inner points of the chord's stretch from the chord.
double ChordError(const IwCurve& curve, const ArcTable& table, double f0, double f1)
{
    // A slice without length has nothing to refine; returning 0 ends the recursion at once.
    if (table.Length() <= 0)
        return 0;
    const double d = f1 - f0;
    const P a = At(curve, table.Param(f0));
    const P b = At(curve, table.Param(f1));
    const P axis = b - a;
    const double length = axis.Length();
    double error = 0;
    for (const double s : {0.2, 0.3, 0.5, 0.7, 0.8})
    {
        // The cross product divided by the chord length is the distance from the line through the
        // chord: v = (1, 1, 0) against an axis (4, 0, 0) gives 4 / 4 = 1. When the ends coincide
        // there is no line, and the distance from the start point is used.
        const P v = At(curve, table.Param(f0 + s * d)) - a;
        error = std::max(error, length < 1e-12 ? v.Length() : v.Cross(axis).Length() / length);
    }
    return error;
}

void RecursiveRefine(const IwCurve& curve, const ArcTable& table, double f0, double f1, int depth, double tolerance,
                     std::vector<double>& out)
{
    // Emits the midpoints of the stretches that bulge too far. The bounds f0 and f1 themselves are
    // never put out, so callers add the slice ends.
    if (depth > kMaxRefineDepth || ChordError(curve, table, f0, f1) < tolerance)
        return;
    const double middle = 0.5 * (f0 + f1);
    RecursiveRefine(curve, table, f0, middle, depth + 1, tolerance, out);
    // Pushing the midpoint between the two halves leaves the output in ascending order.
    out.push_back(middle);
    RecursiveRefine(curve, table, middle, f1, depth + 1, tolerance, out);
}

void SortUnique(std::vector<double>& values)
{
    std::sort(values.begin(), values.end());
    // Fractions reached by different sums can differ in the last bits. Without the 1e-12 margin
    // two nearly equal samples would remain and the interpolation would get almost coincident
    // points.
    values.erase(std::unique(values.begin(), values.end(), [](double a, double b) { return std::abs(a - b) <= 1e-12; }),
                 values.end());
}

IwBSplineCurve* InterpolateThrough(const std::vector<P>& points, const double* params)
{
    if (points.size() < 2)
        return nullptr;
    // Few points lower the degree: two give a line, three a parabola, four or more a cubic.
    // JoinAtCorners depends on this, since it accepts only pieces of one degree.
    const long degree = std::min<long>(3, static_cast<long>(points.size()) - 1);
    return NLibInterpolateCurve(points.data(), nullptr, points.size(), degree, false, IW_CP_CENTRIPETAL, params,
                                nullptr, nullptr);
}

// Largest distance between the source over [a, b] and the result over its interval; false when it cannot be measured.
bool MaxDistance(const IwCurve& source, double a, double b, const IwCurve& result, double& distance)
{
    // Measured one way, from 101 points of the source to the result.
    return CurveMaxDistanceBetween(source, {a, b}, result, result.GetNaturalInterval(), kDistanceSamples, distance);
}

// Fractions of one slice that bring its interpolant within tolerance.
std::vector<double> SampleSlice(const IwBSplineCurve& curve, double a, double b, double tolerance, bool skipRefinement)
{
    const ArcTable table(curve, a, b);
    std::vector<double> fractions;
    // Starts coarsely: with a tolerance of 0.001 chords may be off by 0.1 here. A spline needs far
    // fewer points than a polyline, and the passes below add what is still missing.
    RecursiveRefine(curve, table, 0, 1, 0, 100 * tolerance, fractions);
    // On a closed slice both ends are the same point, so few inner samples say little about its
    // shape; the quarter points are added to spread them around the loop.
    if (fractions.size() <= 4 && At(curve, a).DistanceTo(At(curve, b)) == 0)
    {
        fractions.insert(fractions.end(), {0.25, 0.5, 0.75});
        SortUnique(fractions);
    }
    for (int pass = 0; pass < kMaxSlicePasses && table.Length() > 0; ++pass)
    {
        // The ends are evaluated at a and b directly, not through the table, so neighbouring
        // slices meet in exactly the same point.
        std::vector<P> points{At(curve, a)};
        for (double f : fractions)
            points.push_back(At(curve, table.Param(f)));
        points.push_back(At(curve, b));
        std::unique_ptr<IwBSplineCurve> fit(InterpolateThrough(points, nullptr));
        if (!fit)
            break;
        double distance = 0;
        // A distance that cannot be measured counts as too large, so refinement goes on.
        if (MaxDistance(curve, a, b, *fit, distance) && distance <= tolerance)
            break;
        std::vector<double> bounds{0};
        bounds.insert(bounds.end(), fractions.begin(), fractions.end());
        bounds.push_back(1);
        std::vector<double> added;
        // First choice: halve the stretches whose chord is still off by the tolerance or more.
        // With bounds 0, 0.5, 1 and only the second one bulging, 0.75 is added.
        for (std::size_t i = 0; i + 1 < bounds.size(); ++i)
            if (ChordError(curve, table, bounds[i], bounds[i + 1]) >= tolerance)
                added.push_back(0.5 * (bounds[i] + bounds[i + 1]));
        // Second choice, when every chord is close enough and yet the spline strays: test the fit
        // itself at the middle of each stretch and add the middles it misses.
        if (added.empty() && !skipRefinement)
            for (std::size_t i = 0; i + 1 < bounds.size(); ++i)
            {
                const double middle = 0.5 * (bounds[i] + bounds[i + 1]);
                double t = 0;
                double d = 0;
                if (ClosestPointOnCurve(*fit, ToIw(At(curve, table.Param(middle))), fit->GetNaturalInterval(), t, d) &&
                    d > tolerance)
                    added.push_back(middle);
            }
        // With no candidate left another pass would build the same fit, so the fractions found so
        // far are returned.
        if (added.empty())
            break;
        fractions.insert(fractions.end(), added.begin(), added.end());
        SortUnique(fractions);
    }
    return fractions;
}

// Joins pieces of one degree that meet at corners into one spline, knots running on.
IwBSplineCurve* JoinAtCorners(std::vector<std::unique_ptr<IwBSplineCurve>>& pieces)
{
    // A single piece is handed over as it is; in every other case the pieces stay with their
    // owners and a new curve is built.
    if (pieces.size() == 1)
        return pieces.front().release();
    const long degree = pieces.front()->GetDegree();
    IwTArray<double> knots;
    IwTArray<IwPoint3d> points;
    for (std::size_t p = 0; p < pieces.size(); ++p)
    {
        // One knot vector can serve only one degree, and weights are not carried over, so mixed
        // degrees and rational pieces are refused.
        if (pieces[p]->GetDegree() != degree || pieces[p]->IsRational())
            return nullptr;
        IwTArray<double> k;
        IwTArray<IwPoint3d> c;
        pieces[p]->GetKnots(k);
        pieces[p]->GetControlPoints(c);
        const std::size_t lastPiece = pieces.size() - 1;
        // Each joint keeps its knot degree times, so the curve has a corner there.
        const std::size_t firstKnot = p == 0 ? 0 : static_cast<std::size_t>(degree) + 1;
        // Cubic pieces with knots 0 0 0 0 1 1 1 1 and 1 1 1 1 2 2 2 2 join as 0 0 0 0 1 1 1 2 2 2
        // 2: the first loses its last knot, the second its first four. That makes 11 knots for 4 +
        // 3 control points, as degree 3 requires.
        const std::size_t endKnot = p == lastPiece ? k.GetSize() : k.GetSize() - 1;
        for (std::size_t i = firstKnot; i < endKnot; ++i)
            knots.Add(k[i]);
        // A later piece starts on the control point where the previous one ended, so its first
        // point is left out.
        for (std::size_t i = p == 0 ? 0 : 1; i < c.GetSize(); ++i)
            points.Add(c[i]);
    }
    IwBSplineCurve* joined = nullptr;
    return IwBSplineCurve::CreateFromData(*GetIwContext(), 3, degree, knots, points, {}, joined) == IW_SUCCESS
               ? joined
               : nullptr;
}
}

namespace
{
// One row of the grid while it is refitted.
struct Row
{
    // Borrowed from the caller; the refit only reads it.
    IwBSplineCurve* curve = nullptr;
    // Collapsed to a point: such a row has no tangents or arc length and is left out of measuring,
    // averaging and fitting.
    bool degenerate = false;
    std::vector<double> refined; // parameters at the refined span boundaries
    // Sample points of the current pass, equally many in every row.
    std::vector<P> points;
};

// Corner-aligned span boundaries: every row gets the same number of parameters.
void AlignCorners(std::vector<Row>& rows, const double* grid, uint64_t n, std::vector<std::size_t>& columnIndex)
{
    const Row* model = nullptr;
    for (const Row& row : rows)
        if (!row.degenerate && !model)
            model = &row;
    // Needs at least one row that is not degenerate, which RefitCurveGrid checks before the call.
    const std::size_t modelRow = model - rows.data();
    // columnIndex[j] is the position of grid column j within refined. Inserted corners move later
    // columns: one corner in the first span puts column 1 at position 2.
    columnIndex.assign(1, 0);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].refined.assign(1, grid[i * n]);
    for (uint64_t j = 0; j + 1 < n; ++j)
    {
        std::vector<std::vector<double>> corners(rows.size());
        bool any = false;
        bool sameCount = true;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (!rows[i].degenerate)
            {
                corners[i] = Corners(*rows[i].curve, grid[i * n + j], grid[i * n + j + 1]);
                any |= !corners[i].empty();
                sameCount &= corners[i].size() == corners[modelRow].size();
            }
        // Degenerate rows have no arc length, so positions are carried over in proportion to the
        // parameter: fraction 0.25 of the span [2, 6] is 3.
        const auto mapped = [&](std::size_t i, double fraction) {
            return grid[i * n + j] + fraction * (grid[i * n + j + 1] - grid[i * n + j]);
        };
        if (any && sameCount)
        {
            // With equal counts the corners are paired by their order, and each row keeps its own
            // exact corner parameters. Degenerate rows copy the relative positions of the model
            // row.
            const double a = grid[modelRow * n + j];
            const double b = grid[modelRow * n + j + 1];
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (rows[i].degenerate)
                    for (double c : corners[modelRow])
                        rows[i].refined.push_back(mapped(i, (c - a) / (b - a)));
                else
                    rows[i].refined.insert(rows[i].refined.end(), corners[i].begin(), corners[i].end());
        }
        else if (any)
        {
            // Different corner counts: every curve takes a boundary at every corner's arc-length position.
            std::vector<double> pooled;
            // Corners are compared as arc-length fractions because parameters of different curves
            // are not comparable. Corners at 0.3 on one row and at 0.3 and 0.7 on another give
            // both rows boundaries at 0.3 and 0.7.
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (!corners[i].empty())
                {
                    const ArcTable table(*rows[i].curve, grid[i * n + j], grid[i * n + j + 1]);
                    for (double c : corners[i])
                        pooled.push_back(table.Fraction(c));
                }
            std::sort(pooled.begin(), pooled.end());
            std::vector<double> kept;
            // Positions within 1e-5 of the last one kept are taken as the same corner; otherwise
            // rounding would create tiny spans.
            for (double f : pooled)
                if (kept.empty() || f - kept.back() > 1e-5)
                    kept.push_back(f);
            for (std::size_t i = 0; i < rows.size(); ++i)
            {
                if (rows[i].degenerate)
                {
                    for (double f : kept)
                        rows[i].refined.push_back(mapped(i, f));
                    continue;
                }
                const ArcTable table(*rows[i].curve, grid[i * n + j], grid[i * n + j + 1]);
                for (double f : kept)
                    rows[i].refined.push_back(table.Param(f));
            }
        }
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i].refined.push_back(grid[i * n + j + 1]);
        // The first row can stand for all, since every branch above adds the same number of
        // boundaries to each row.
        columnIndex.push_back(rows.front().refined.size() - 1);
    }
}

// The sample points of a row: its start, then per span the points at the
// span's fractions and at the span's end.
void SamplePoints(Row& row, const std::vector<std::vector<double>>& fractions)
{
    row.points.assign(1, At(*row.curve, row.refined.front()));
    for (std::size_t k = 0; k + 1 < row.refined.size(); ++k)
    {
        // The start point is repeated once per sample, so point indices such as spanEnd mean the
        // same in every row.
        if (row.degenerate)
        {
            row.points.insert(row.points.end(), fractions[k].size() + 1, row.points.front());
            continue;
        }
        // Fractions refer to a single refined span, hence a new table for each one.
        const ArcTable table(*row.curve, row.refined[k], row.refined[k + 1]);
        for (double f : fractions[k])
            row.points.push_back(At(*row.curve, table.Param(f)));
        row.points.push_back(At(*row.curve, row.refined[k + 1]));
    }
}

// A copy of the model's structure with every control point on the point.
IwBSplineCurve* CollapsedCopy(const IwBSplineCurve& model, const P& point)
{
    IwTArray<double> knots;
    IwTArray<IwPoint3d> points;
    IwTArray<double> weights;
    model.GetKnots(knots);
    model.GetControlPoints(points);
    // Without weights the array stays empty and the copy is non-rational like the model.
    if (model.IsRational())
        model.GetWeights(weights);
    for (IwPoint3d& p : points)
        p = ToIw(point);
    IwBSplineCurve* copy = nullptr;
    return IwBSplineCurve::CreateFromData(*GetIwContext(), 3, model.GetDegree(), knots, points, weights, copy) ==
                   IW_SUCCESS
               ? copy
               : nullptr;
}

// The list owns its curves. Null entries, which stand for degenerate rows, are harmless to delete.
void DeleteAll(std::vector<IwBSplineCurve*>& curves)
{
    for (IwBSplineCurve* c : curves)
        delete c;
    curves.clear();
}
}

bool RefitCurveGrid(const std::vector<IwBSplineCurve*>& curves, const double* gridParams, uint64_t n, uint64_t m,
                    RefitCurveGridMode_t mode, const double* tolerances, uint64_t uniformCount, bool skipRefinement,
                    std::vector<double>& outParams, std::vector<IwBSplineCurve*>& outCurves)
{
    // Tolerances may be null only in uniform mode. More curves than m are allowed; the surplus is
    // ignored.
    if (m == 0 || n < 2 || curves.size() < m || !gridParams || (mode != RefitUniform && !tolerances))
        return false;
    std::vector<Row> rows(m);
    bool anyCurve = false;
    for (uint64_t i = 0; i < m; ++i)
    {
        if (!curves[i] || curves[i]->IsEmpty())
            return false;
        rows[i].curve = curves[i];
        rows[i].degenerate = IsCollapsed(*curves[i]);
        anyCurve |= !rows[i].degenerate;
    }
    // Collapsed rows copy the structure of a fitted one, so at least one real curve is needed.
    if (!anyCurve)
        return false;

    std::vector<std::size_t> columnIndex;
    AlignCorners(rows, gridParams, n, columnIndex);
    const std::size_t spans = rows.front().refined.size() - 1;

    std::vector<std::vector<double>> fractions(spans);
    for (std::size_t k = 0; k < spans; ++k)
    {
        if (mode == RefitUniform)
        {
            // A count of 3 gives 0.25, 0.5 and 0.75; a count of 0 leaves only the span ends.
            for (uint64_t i = 1; i <= uniformCount; ++i)
                fractions[k].push_back(static_cast<double>(i) / static_cast<double>(uniformCount + 1));
            continue;
        }
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            const Row& row = rows[i];
            // A span of zero width on this row has no shape to follow, so the other rows decide
            // its fractions.
            if (row.degenerate || row.refined[k] == row.refined[k + 1])
                continue;
            const std::vector<double> own =
                SampleSlice(*row.curve, row.refined[k], row.refined[k + 1], tolerances[i], skipRefinement);
            // The union over the rows serves all of them: 0.5 from one and 0.25, 0.5 from another
            // become 0.25, 0.5.
            fractions[k].insert(fractions[k].end(), own.begin(), own.end());
        }
        SortUnique(fractions[k]);
    }

    // Pieces between corners are interpolated apart and joined, which needs one
    // degree for all: once any span has inner samples, every span gets at least two.
    bool hasCorners = false;
    for (std::size_t k = 0; k + 1 < spans; ++k)
        for (const Row& row : rows)
            hasCorners |= !row.degenerate && IsCorner(*row.curve, row.refined[k + 1]);
    const bool anySamples = std::any_of(fractions.begin(), fractions.end(), [](auto& f) { return !f.empty(); });
    if (hasCorners && anySamples)
        for (std::vector<double>& list : fractions)
            if (list.size() < 2)
            {
                // Two inner points and two ends make four points, enough for a cubic. A lone 0.5
                // becomes 1/3, 0.5, 2/3.
                list.insert(list.end(), {1.0 / 3, 2.0 / 3});
                SortUnique(list);
            }

    // Without checking, the first pass is final.
    const bool checkResults = mode != RefitUniform && !skipRefinement;
    std::vector<IwBSplineCurve*> results;
    std::vector<double> common;
    std::vector<std::size_t> spanEnd;
    for (int pass = 0;; ++pass)
    {
        // Frees the curves of the previous pass, which were fitted through fewer points.
        DeleteAll(results);
        // One common parametrization: the rows' centripetal increments averaged.
        std::size_t goodRows = 0;
        for (Row& row : rows)
        {
            SamplePoints(row, fractions);
            if (row.degenerate)
                continue;
            std::vector<double> own;
            if (!Parameterize(row.points.data(), row.points.size(), IW_CP_CENTRIPETAL, own))
                return false;
            // The first usable row of each pass clears the sums, as the number of points grows
            // from pass to pass.
            if (common.size() != own.size() || goodRows == 0)
                common.assign(own.size(), 0.0);
            // common holds summed increments here, not parameters yet.
            for (std::size_t q = 1; q < own.size(); ++q)
                common[q] += own[q] - own[q - 1];
            ++goodRows;
        }
        for (std::size_t q = 1; q < common.size(); ++q)
        {
            if (common[q] < 0)
                return false;
            // Turns the sums into running parameters, front to back, because each step needs its
            // finished predecessor. Rows with 0, 0.4, 1 and 0, 0.6, 1 sum to increments 1 and 1,
            // which two rows average to 0, 0.5, 1.
            common[q] = common[q - 1] + common[q] / static_cast<double>(goodRows);
        }
        spanEnd.clear();
        std::size_t index = 0;
        for (std::size_t k = 0; k < spans; ++k)
        {
            // A span contributes its inner samples and its end point: spans with 3 and 2 fractions
            // end at points 4 and 7.
            index += fractions[k].size() + 1;
            spanEnd.push_back(index);
        }
        // Corners at inner span ends where any curve turns.
        std::vector<std::size_t> cornerPoints{0};
        // A corner on one row splits all rows there. Splitting only the row that turns would give
        // it a different knot vector.
        for (std::size_t k = 0; k + 1 < spans; ++k)
            for (const Row& row : rows)
                if (!row.degenerate && IsCorner(*row.curve, row.refined[k + 1]))
                {
                    cornerPoints.push_back(spanEnd[k]);
                    break;
                }
        cornerPoints.push_back(common.size() - 1);

        bool withinTolerance = true;
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            const Row& row = rows[i];
            if (row.degenerate)
            {
                // The placeholder keeps results parallel to rows; it is filled after the loop from
                // a fitted curve.
                results.push_back(nullptr);
                continue;
            }
            std::vector<std::unique_ptr<IwBSplineCurve>> pieces;
            for (std::size_t c = 0; c + 1 < cornerPoints.size(); ++c)
            {
                // Neighbouring pieces share the corner point: corner indices 0, 4, 7 give points 0
                // to 4 and 4 to 7.
                const std::vector<P> piece(row.points.begin() + cornerPoints[c],
                                           row.points.begin() + cornerPoints[c + 1] + 1);
                // Each piece gets its stretch of the common parameters, so its knots begin where
                // those of the previous piece end, as JoinAtCorners expects.
                pieces.emplace_back(InterpolateThrough(piece, common.data() + cornerPoints[c]));
                if (!pieces.back())
                {
                    DeleteAll(results);
                    return false;
                }
            }
            IwBSplineCurve* result = JoinAtCorners(pieces);
            if (!result)
            {
                DeleteAll(results);
                return false;
            }
            results.push_back(result);
            double distance = 0;
            // One row out of tolerance, or one that cannot be measured, sends all rows into
            // another pass.
            if (checkResults &&
                !(MaxDistance(*row.curve, row.refined.front(), row.refined.back(), *result, distance) &&
                  distance <= tolerances[i]))
                withinTolerance = false;
        }
        // At the pass limit the latest curves are kept as they are, so success alone does not
        // state the distance reached.
        if (withinTolerance || pass + 1 >= kMaxCurvePasses)
            break;
        // Every curve takes the extra samples, so that all keep one structure.
        for (std::vector<double>& list : fractions)
        {
            std::vector<double> bounds{0};
            bounds.insert(bounds.end(), list.begin(), list.end());
            bounds.push_back(1);
            // Halves every stretch, taking n samples to 2n + 1: a lone 0.5 becomes 0.25, 0.5,
            // 0.75, and an empty list gets 0.5.
            for (std::size_t q = 0; q + 1 < bounds.size(); ++q)
                list.push_back(0.5 * (bounds[q] + bounds[q + 1]));
            SortUnique(list);
        }
    }

    // Exists because at least one row is not degenerate and each such row has a result by now.
    const IwBSplineCurve* model = *std::find_if(results.begin(), results.end(), [](auto* c) { return c != nullptr; });
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!results[i] && !(results[i] = CollapsedCopy(*model, At(*rows[i].curve, rows[i].refined.front()))))
        {
            DeleteAll(results);
            return false;
        }
    outParams.clear();
    // Position c of a column is the end of refined span c - 1. With columnIndex 0, 2, 3 and
    // spanEnd 4, 8, 11 the columns are common[0], common[8] and common[11], so inserted corners do
    // not appear in the output.
    for (std::size_t column : columnIndex)
        outParams.push_back(column == 0 ? common.front() : common[spanEnd[column - 1]]);
    // Handing over comes last, after every step that can fail, so outCurves receives either all
    // curves or none.
    outCurves.insert(outCurves.end(), results.begin(), results.end());
    return true;
}

bool RefitCurves(const std::vector<IwBSplineCurve*>& curves, const std::vector<double>& tolerances,
                 std::vector<IwBSplineCurve*>& outCurves)
{
    if (curves.empty() || tolerances.size() < curves.size())
        return false;
    std::vector<double> grid;
    for (const IwBSplineCurve* curve : curves)
    {
        if (!curve)
            return false;
        const IwExtent1d interval = curve->GetNaturalInterval();
        // Two columns per row, the start and end of the curve's own interval.
        grid.insert(grid.end(), {interval.min, interval.max});
    }
    std::vector<double> columns;
    return RefitCurveGrid(curves, grid.data(), 2, curves.size(), RefitToTolerance, tolerances.data(), 0, false,
                          columns, outCurves);
}

bool RefitCurves(const std::vector<IwBSplineCurve*>& curves, double endTolerance, double innerTolerance,
                 std::vector<IwBSplineCurve*>& outCurves)
{
    if (curves.empty())
        return false;
    std::vector<double> tolerances(curves.size(), innerTolerance);
    // A single curve is both first and last and gets endTolerance.
    tolerances.front() = tolerances.back() = endTolerance;
    return RefitCurves(curves, tolerances, outCurves);
}

IwBSplineCurve* RefitCurve(const IwBSplineCurve* curve, double tolerance, bool keepDomain)
{
    std::vector<IwBSplineCurve*> out;
    // The cast only satisfies the list's element type; the refit does not modify its sources.
    if (!curve || !RefitCurves({const_cast<IwBSplineCurve*>(curve)}, tolerance, tolerance, out) || out.size() != 1)
        return nullptr;
    // The new curve runs over the averaged centripetal parameters; this maps it back to the
    // source's interval.
    if (keepDomain && out.front()->EditParameterization(curve->GetNaturalInterval()) != IW_SUCCESS)
    {
        DeleteAll(out);
        return nullptr;
    }
    return out.front();
}

bool SynchronizeRails(IwBSplineCurve* rail1, IwBSplineCurve* rail2, const std::vector<double>& params1,
                      const std::vector<double>& params2, double tolerance, IwBSplineCurve*& out1,
                      IwBSplineCurve*& out2, std::vector<double>& outParams)
{
    if (!rail1 || !rail2 || params1.empty() || params1.size() != params2.size())
        return false;
    // Row by row as RefitCurveGrid reads it: all parameters of the first rail, then all of the
    // second. A single pair is refused there, as a grid needs two columns.
    std::vector<double> grid(params1);
    grid.insert(grid.end(), params2.begin(), params2.end());
    const double tolerances[2] = {tolerance, tolerance};
    std::vector<IwBSplineCurve*> out;
    std::vector<double> columns;
    if (!RefitCurveGrid({rail1, rail2}, grid.data(), params1.size(), 2, RefitToTolerance, tolerances, 0, false,
                        columns, out) ||
        out.size() != 2)
    {
        DeleteAll(out);
        return false;
    }
    // The outputs are assigned only after success, and the caller then owns both curves.
    out1 = out[0];
    out2 = out[1];
    outParams = std::move(columns);
    return true;
}

bool IsInTolerance(const IwCurve& curve1, const IwExtent1d& interval1, const IwCurve& curve2,
                   const IwExtent1d& interval2, double tolerance)
{
    double distance = 0;
    // The test has a direction: a short curve lying on a long one passes, while the long one
    // against the short one fails.
    return CurveMaxDistanceBetween(curve1, interval1, curve2, interval2, kDistanceSamples, distance) &&
           distance <= tolerance;
}
