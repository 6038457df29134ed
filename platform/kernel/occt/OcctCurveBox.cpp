/*
 * Finds the axis-aligned box of a line, circle, ellipse or B-spline between two parameters, in the
 * plane or in space, close to the curve itself rather than to its control polygon. The public
 * functions differ only in dimension: both run one template path, which strips trims, picks a
 * method by the curve's exact type and gathers the result in a plain array of lows and highs.
 * Conics are solved in closed form, while splines are cut into Bézier segments whose polygons are
 * halved until they agree with points on the curve. The spline path works in per-thread lists that
 * each call overwrites, so two spline computations of one dimension must follow one another on a
 * thread, not nest. A false return means that no box was found and the caller needs another way.
 */
#include "platform/kernel/occt/OcctCurveBox.h"

#include "platform/kernel/occt/OcctKnotTolerance.h"

#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
// Share of the curve's size by which a bound may exceed the points found on the curve.
constexpr double c_RelativeGap = 1e-12;
// Share of the coordinates' magnitude below which rounding hides any difference.
constexpr double c_RoundingGap = 1e-14;
// Splits allowed per coordinate and span; past them the polygon's own bound is kept.
constexpr int c_MaxSplits = 4000;

// The OCCT classes of one dimension.
template <int Dim> struct Kinds;

// Names the planar classes, so that the templates below are written once for both dimensions. A
// kind of curve added to one specialization is needed in the other as well.
template <> struct Kinds<2>
{
    using Curve = Geom2d_Curve;
    using Trimmed = Geom2d_TrimmedCurve;
    using Line = Geom2d_Line;
    using Conic = Geom2d_Conic;
    using Circle = Geom2d_Circle;
    using Ellipse = Geom2d_Ellipse;
    using BSpline = Geom2d_BSplineCurve;

    static std::array<double, 2> Coords(const gp_Pnt2d& p) { return {p.X(), p.Y()}; }
    static void Frame(const Conic& conic, std::array<double, 2>& centre, std::array<double, 2>& x,
                      std::array<double, 2>& y)
    {
        // A planar frame may be left-handed, so its Y direction is read from it and not derived by
        // turning X a quarter. Derived, it would mirror the extremes of such a conic.
        const gp_Ax22d& frame = conic.Position();
        centre = Coords(frame.Location());
        x = {frame.XDirection().X(), frame.XDirection().Y()};
        y = {frame.YDirection().X(), frame.YDirection().Y()};
    }
};

template <> struct Kinds<3>
{
    using Curve = Geom_Curve;
    using Trimmed = Geom_TrimmedCurve;
    using Line = Geom_Line;
    using Conic = Geom_Conic;
    using Circle = Geom_Circle;
    using Ellipse = Geom_Ellipse;
    using BSpline = Geom_BSplineCurve;

    static std::array<double, 3> Coords(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }
    static void Frame(const Conic& conic, std::array<double, 3>& centre, std::array<double, 3>& x,
                      std::array<double, 3>& y)
    {
        const gp_Ax2& frame = conic.Position();
        centre = Coords(frame.Location());
        x = {frame.XDirection().X(), frame.XDirection().Y(), frame.XDirection().Z()};
        y = {frame.YDirection().X(), frame.YDirection().Y(), frame.YDirection().Z()};
    }
};

// Lows and highs start inverted, at plus and minus infinity, so the first point added sets both.
// They stay infinite until something is added, and adding only ever widens them.
template <int Dim> struct Bounds
{
    std::array<double, Dim> lo, hi;

    Bounds()
    {
        lo.fill(HUGE_VAL);
        hi.fill(-HUGE_VAL);
    }
    void Add(const std::array<double, Dim>& p)
    {
        for (int k = 0; k < Dim; ++k)
        {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
};

// A circle's or ellipse's extremes of each coordinate, a + b cos t + c sin t =
// a ± hypot(b, c), where they fall in the range (its ends are the caller's).
template <int Dim>
void ConicBounds(const typename Kinds<Dim>::Conic& conic, double r1, double r2, double first, double last,
                 Bounds<Dim>& bounds)
{
    std::array<double, Dim> centre, x, y;
    Kinds<Dim>::Frame(conic, centre, x, y);
    for (int k = 0; k < Dim; ++k)
    {
        // The conic's radii times the frame's components along axis k. With centre 5, radius 2 and
        // the frame along the axes, the first coordinate has b = 2 and c = 0, hence amplitude 2,
        // its high 7 at t = 0 and its low 3 at t = pi.
        const double b = r1 * x[k], c = r2 * y[k];
        const double amplitude = std::hypot(b, c);
        // The coordinate is constant here, as z is for a circle in a horizontal plane. The curve's
        // ends, added by the caller, already give its value.
        if (amplitude == 0)
            continue;
        const double peak = std::atan2(c, b);
        for (const double side : {0.0, 1.0})
        {
            double t = peak + side * M_PI;
            // Moves t by whole turns to its first occurrence at or after the start of the range,
            // so one comparison with the end settles whether the extreme is reached. For first = 7
            // and t = 0 the quotient 1.11 rounds up to 2 and t becomes 12.57: a range ending at 10
            // misses it, one ending at 13 has it.
            t += 2 * M_PI * std::ceil((first - t) / (2 * M_PI));
            if (t > last)
                continue;
            const double value = centre[k] + (side == 0 ? amplitude : -amplitude);
            bounds.lo[k] = std::min(bounds.lo[k], value);
            bounds.hi[k] = std::max(bounds.hi[k], value);
        }
    }
}

// Working lists of one thread's boxes of one dimension, kept between boxes: a
// face's trims ask for many small boxes, which would otherwise spend much of
// their time allocating. Reached out of line, once a box, and handed on: from
// the shared library each reach of a thread's own variable is a call, and the
// compiler reaches it again rather than keep its address.
template <int Dim> struct Scratch
{
    // Filled by SplineBounds and Decompose. They are separate from the lists that Refine uses,
    // since SplineBounds still reads its parts while Refine works on copies of them.
    std::vector<double> knots, poles, segments, parts, alphas, next, piece, left, right;
    std::vector<std::array<double, 2>> ranges;
    // Used by BezierBounds only.
    std::vector<double> work, stack, refinePiece, refineLeft, refineRight;

    [[gnu::noinline]] static Scratch& OfThread()
    {
        static thread_local Scratch scratch;
        return scratch;
    }
};

// A Bézier segment in homogeneous points (w·P, w), Dim + 1 values a point.
template <int Dim> class BezierBounds
{
public:
    static constexpr int H = Dim + 1;

    // Holds references into the scratch and owns no storage, so the scratch must outlive it, and
    // two of these on one scratch would overwrite each other's work.
    BezierBounds(int degree, Scratch<Dim>& scratch)
        : m_degree(degree), m_size((degree + 1) * H), m_work(scratch.work), m_stack(scratch.stack),
          m_piece(scratch.refinePiece), m_left(scratch.refineLeft), m_right(scratch.refineRight)
    {
    }

    int Size() const { return m_size; }

    // The parts before and after tau (0..1), as segments of their own.
    void Split(const double* poles, double tau, double* left, double* right) const
    {
        // The input is read only in this copy. The outputs must each hold a whole segment and must
        // not lie in the work list.
        std::vector<double>& work = m_work;
        work.assign(poles, poles + m_size);
        for (int c = 0; c < H; ++c)
        {
            left[c] = work[c];
            right[m_degree * H + c] = work[m_degree * H + c];
        }
        // De Casteljau's scheme: each round blends neighbouring points, its first result going to
        // the left part and its last to the right. At tau = 0.5 the values 0, 2, 0 become 1, 1 and
        // then 1, giving 0, 1, 1 on the left and 1, 1, 0 on the right. Blending in place works
        // because j rises, so point j + 1 still holds the previous round's value.
        for (int r = 1; r <= m_degree; ++r)
        {
            for (int j = 0; j <= m_degree - r; ++j)
            {
                for (int c = 0; c < H; ++c)
                    work[j * H + c] = (1 - tau) * work[j * H + c] + tau * work[(j + 1) * H + c];
            }
            for (int c = 0; c < H; ++c)
            {
                left[r * H + c] = work[c];
                right[(m_degree - r) * H + c] = work[(m_degree - r) * H + c];
            }
        }
    }

    // Needs a weight other than zero. SplineBounds refuses weights that are not positive, and
    // blends with tau within 0..1 keep them positive.
    double Coord(const double* poles, int j, int k) const { return poles[j * H + k] / poles[j * H + Dim]; }

    // Raises `best` (the largest sign·coordinate k found on the curve so far) to
    // a bound of the segment's sign·coordinate k that lies within `gap` of it.
    void Refine(const double* poles, int k, double sign, double gap, double& best) const
    {
        // With positive weights the curve stays within the hull of its points, so no point of it
        // passes the largest pole coordinate. If that does not exceed what is already found, the
        // segment is done without being copied.
        double reach = -HUGE_VAL;
        for (int j = 0; j <= m_degree; ++j)
            reach = std::max(reach, sign * Coord(poles, j, k));
        if (reach <= best)
            return;
        std::vector<double>& stack = m_stack;
        // The stack is flat: m_size values per segment, the last segment on top.
        stack.assign(poles, poles + m_size);
        std::vector<double>& piece = m_piece;
        std::vector<double>& left = m_left;
        std::vector<double>& right = m_right;
        piece.resize(m_size);
        left.resize(m_size);
        right.resize(m_size);
        double unresolved = -HUGE_VAL;
        int splits = 0;
        while (!stack.empty())
        {
            std::copy(stack.end() - m_size, stack.end(), piece.begin());
            stack.resize(stack.size() - m_size);
            double hull = -HUGE_VAL;
            for (int j = 0; j <= m_degree; ++j)
                hull = std::max(hull, sign * Coord(piece.data(), j, k));
            // Best may have risen since this piece was pushed, so pieces that mattered then are
            // often dropped here unsplit.
            if (hull <= best)
                continue;
            // A Bézier segment passes through its first and last points, so these two are values
            // on the curve and may raise best.
            best =
                std::max({best, sign * Coord(piece.data(), 0, k), sign * Coord(piece.data(), m_degree, k)});
            // The piece is settled by its hull, which still bounds it, whether it is close enough
            // or the splits have run out. Running out therefore loosens the box but does not cut
            // the curve off.
            if (hull - best <= gap || splits >= c_MaxSplits)
            {
                // Kept out of best until the loop ends: measured from an earlier piece's hull
                // instead of a point on the curve, the gaps would add up from piece to piece.
                unresolved = std::max(unresolved, hull);
                continue;
            }
            // For the values 0, 2, 0 and best 0 the hull is 2, so the piece is halved. The right
            // half 1, 1, 0 raises best to 1, its own hull, and the left half 0, 1, 1 is then
            // dropped: the result is 1, the curve's true maximum.
            Split(piece.data(), 0.5, left.data(), right.data());
            ++splits;
            stack.insert(stack.end(), left.begin(), left.end());
            stack.insert(stack.end(), right.begin(), right.end());
        }
        best = std::max(best, unresolved);
    }

private:
    int m_degree;
    int m_size;
    std::vector<double>& m_work;
    std::vector<double>& m_stack;
    std::vector<double>& m_piece;
    std::vector<double>& m_left;
    std::vector<double>& m_right;
};

// The Bézier segments of a clamped B-spline (knot insertion to full
// multiplicity at every inner knot), each with its parameter range, into the
// scratch's segments and ranges.
template <int Dim>
void Decompose(int degree, const std::vector<double>& knots, const std::vector<double>& poles,
               Scratch<Dim>& scratch)
{
    // Expects flat knots, each repeated by its multiplicity, and homogeneous poles. Insertion is
    // linear in these, so rational curves need no case of their own.
    constexpr int H = Dim + 1;
    const int p = degree;
    const int m = int(knots.size()) - 1;
    const int size = (p + 1) * H;
    std::vector<double>& alphas = scratch.alphas;
    std::vector<double>& next = scratch.next;
    std::vector<double>& segments = scratch.segments;
    std::vector<std::array<double, 2>>& ranges = scratch.ranges;
    alphas.resize(size_t(p) + 1);
    segments.assign(poles.begin(), poles.begin() + size);
    ranges.clear();
    // Here a is the last index of the knot that opens the current span and b runs to the last
    // index of the one that closes it. Repeated knots are stepped over together, so no segment of
    // zero length arises.
    int a = p, b = p + 1;
    while (b < m)
    {
        const int i = b;
        while (b < m && knots[b + 1] == knots[b])
            ++b;
        const int mult = b - i + 1;
        // Points into the segments' own storage, so it is valid only until the insert further
        // down, which may reallocate. It is taken anew for each span.
        double* current = segments.data() + segments.size() - size;
        next.assign(size_t(size), 0.0);
        // The last knot, repeated p + 1 times, needs no insertion, nor does an inner one already
        // repeated p times.
        if (mult < p)
        {
            const double numer = knots[b] - knots[a];
            // For a cubic with knots 0 0 0 0 1 2 2 2 2 the first span ends at a single knot 1, so
            // two insertions are due, and both ratios are (1 - 0) / (2 - 0) = 0.5.
            for (int j = p; j > mult; --j)
                alphas[j - mult - 1] = numer / (knots[a + j] - knots[a]);
            const int r = p - mult;
            for (int j = 1; j <= r; ++j)
            {
                const int save = r - j, s = mult + j;
                // Runs downwards because point k needs point k - 1 as the previous round left it.
                for (int k = p; k >= s; --k)
                {
                    const double alpha = alphas[k - s];
                    for (int c = 0; c < H; ++c)
                        current[k * H + c] =
                            alpha * current[k * H + c] + (1 - alpha) * current[(k - 1) * H + c];
                }
                // Each round yields one leading point of the next segment, from the back forwards.
                // The remaining ones are poles that the insertion leaves alone, copied below.
                for (int c = 0; c < H; ++c)
                    next[save * H + c] = current[p * H + c];
            }
        }
        ranges.push_back({knots[a], knots[b]});
        if (b < m)
        {
            for (int j = p - mult; j <= p; ++j)
                for (int c = 0; c < H; ++c)
                    next[j * H + c] = poles[(b - p + j) * H + c];
            segments.insert(segments.end(), next.begin(), next.end());
            a = b;
            b = b + 1;
        }
    }
}

// A non-periodic B-spline over [first, last] inside its range.
template <int Dim>
bool SplineBounds(const typename Kinds<Dim>::BSpline& spline, double first, double last, Bounds<Dim>& bounds)
{
    constexpr int H = Dim + 1;
    const int p = spline.Degree();
    const int count = spline.NbPoles();
    Scratch<Dim>& scratch = Scratch<Dim>::OfThread();
    const TColStd_Array1OfReal& flat = spline.KnotSequence();
    std::vector<double>& knots = scratch.knots;
    knots.assign(flat.begin(), flat.end());
    // Decompose indexes knots and poles on the strength of this count and of the end knots checked
    // next, so any other form is refused before it is called.
    if (int(knots.size()) != count + p + 1 || p < 1)
        return false;
    for (int j = 1; j <= p; ++j)
    {
        if (knots[j] != knots[0] || knots[count + j] != knots[count])
            return false;
    }
    const TColStd_Array1OfReal* weights = spline.Weights();
    std::vector<double>& poles = scratch.poles;
    poles.resize(size_t(count) * H);
    for (int i = 0; i < count; ++i)
    {
        const double w = weights ? (*weights)(weights->Lower() + i) : 1.0;
        // Written as a negation so that a NaN weight is refused as well. The hull bound in Refine
        // holds only for positive weights.
        if (!(w > 0))
            return false;
        const auto point = Kinds<Dim>::Coords(spline.Pole(i + 1));
        for (int c = 0; c < Dim; ++c)
            poles[i * H + c] = w * point[c];
        poles[i * H + Dim] = w;
    }
    Decompose<Dim>(p, knots, poles, scratch);
    const std::vector<double>& segments = scratch.segments;
    const std::vector<std::array<double, 2>>& ranges = scratch.ranges;

    BezierBounds<Dim> bezier(p, scratch);
    const int size = bezier.Size();
    // The segments' parts inside the range, cut where the range ends inside a segment.
    std::vector<double>& parts = scratch.parts;
    std::vector<double>& left = scratch.left;
    std::vector<double>& right = scratch.right;
    std::vector<double>& piece = scratch.piece;
    parts.clear();
    left.resize(size);
    right.resize(size);
    for (size_t s = 0; s < ranges.size(); ++s)
    {
        const auto [s0, s1] = ranges[s];
        // Segments that only touch the range are skipped. A range of no length lying on a knot
        // thus leaves no parts at all, and the ends that CurveBounds adds make its box.
        if (s1 <= first || s0 >= last || !(s1 > s0))
            continue;
        piece.assign(segments.begin() + s * size, segments.begin() + (s + 1) * size);
        double start = s0;
        if (first > s0)
        {
            // Split takes a share of the piece, not a curve parameter. For a segment over 0..4 and
            // the range 1..3 the first cut is at 1/4 and leaves 1..4; start moves to 1, so the
            // second cut falls at (3 - 1) / (4 - 1) = 2/3.
            bezier.Split(piece.data(), (first - s0) / (s1 - s0), left.data(), right.data());
            piece = right;
            start = first;
        }
        if (last < s1)
        {
            bezier.Split(piece.data(), (last - start) / (s1 - start), left.data(), right.data());
            piece = left;
        }
        parts.insert(parts.end(), piece.begin(), piece.end());
    }
    const size_t partCount = parts.size() / size;
    // The parts' ends lie on the curve: the first bounds to refine.
    double magnitude = 0;
    std::array<double, Dim> polygonLo, polygonHi;
    polygonLo.fill(HUGE_VAL);
    polygonHi.fill(-HUGE_VAL);
    for (size_t s = 0; s < partCount; ++s)
    {
        const double* part = parts.data() + s * size;
        for (int j = 0; j <= p; ++j)
        {
            for (int k = 0; k < Dim; ++k)
            {
                const double value = bezier.Coord(part, j, k);
                polygonLo[k] = std::min(polygonLo[k], value);
                polygonHi[k] = std::max(polygonHi[k], value);
                magnitude = std::max(magnitude, std::abs(value));
                if (j == 0 || j == p)
                {
                    bounds.lo[k] = std::min(bounds.lo[k], value);
                    bounds.hi[k] = std::max(bounds.hi[k], value);
                }
            }
        }
    }
    double size2 = 0;
    for (int k = 0; k < Dim; ++k)
        size2 += (polygonHi[k] - polygonLo[k]) * (polygonHi[k] - polygonLo[k]);
    // A polygon with a diagonal of 100 and coordinates up to 1000 gives 1e-10 + 1e-11 = 1.1e-10.
    // The second term keeps Refine from halving after differences that rounding has swallowed when
    // a small curve lies far from the origin.
    const double gap = c_RelativeGap * std::sqrt(size2) + c_RoundingGap * magnitude;
    // A pass of its own, after every part's ends are in the bounds: starting from the widest known
    // values lets Refine dismiss many parts at their first hull.
    for (size_t s = 0; s < partCount; ++s)
    {
        const double* part = parts.data() + s * size;
        for (int k = 0; k < Dim; ++k)
        {
            // The low is handled negated, since the minimum of a coordinate is minus the maximum
            // of its negative. Refine then needs only one direction.
            double high = bounds.hi[k], low = -bounds.lo[k];
            bezier.Refine(part, k, 1, gap, high);
            bezier.Refine(part, k, -1, gap, low);
            bounds.hi[k] = high;
            bounds.lo[k] = -low;
        }
    }
    return true;
}

// Whether the end knots have full multiplicity (the form the segments are found from).
template <int Dim> bool IsClamped(const typename Kinds<Dim>::BSpline& spline)
{
    const TColStd_Array1OfInteger& mults = spline.Multiplicities();
    return mults.First() == spline.Degree() + 1 && mults.Last() == spline.Degree() + 1;
}

// A B-spline over [first, last]: a periodic one or one with unclamped ends
// through a clamped copy (one or two pieces of a period as the range covers).
template <int Dim>
bool AnySplineBounds(const Handle(typename Kinds<Dim>::BSpline) & spline, double first, double last,
                     Bounds<Dim>& bounds)
{
    using BSpline = typename Kinds<Dim>::BSpline;
    const double start = spline->FirstParameter(), end = spline->LastParameter();
    // Grows with the parameter range. A range that passes the spline's ends by no more than this
    // is accepted and cut back to them below, while a longer overshoot is refused.
    const double slack = Precision::PConfusion() * (1 + std::abs(end - start));
    const bool periodic = spline->IsPeriodic();
    if (!periodic && (first < start - slack || last > end + slack))
        return false;
    Handle(BSpline) clamped = spline;
    if (periodic || !IsClamped<Dim>(*spline))
    {
        // The curve is shared through its handle, so the changes are made to a copy. Segmenting
        // over the whole range is what gives the end knots their full multiplicity, and the form
        // is checked again afterwards.
        clamped = Handle(BSpline)::DownCast(spline->Copy());
        clamped->SetNotPeriodic();
        clamped->Segment(start, end, KnotTolerance(clamped->Knots()));
        if (!IsClamped<Dim>(*clamped))
            return false;
    }
    if (!periodic)
        return SplineBounds<Dim>(*clamped, std::max(first, start), std::min(last, end), bounds);
    const double period = end - start;
    if (last - first >= period)
        return SplineBounds<Dim>(*clamped, start, end, bounds);
    // Brings the start of the range into the base period. With a period of 10 from 0, the range
    // 23..28 becomes 3..8, and -3..2 becomes 7..12, rounding down being what makes negative values
    // land right.
    const double shift = period * std::floor((first - start) / period);
    first -= shift;
    last -= shift;
    if (last <= end)
        return SplineBounds<Dim>(*clamped, first, last, bounds);
    // A range across the seam is taken in two pieces: 7..12 as 7..10 and 0..2. Both widen the same
    // bounds, and the second starts only when the first has finished with the thread's scratch.
    return SplineBounds<Dim>(*clamped, first, end, bounds) &&
           SplineBounds<Dim>(*clamped, start, last - period, bounds);
}

template <int Dim>
bool CurveBounds(Handle(typename Kinds<Dim>::Curve) curve, double first, double last, Bounds<Dim>& bounds)
{
    using K = Kinds<Dim>;
    // The negated comparison also refuses NaN parameters. A range of no length is allowed and
    // gives the box of one point.
    if (!(first <= last) || Precision::IsInfinite(first) || Precision::IsInfinite(last))
        return false;
    // A trimmed curve has its basis curve's parameters, so first and last carry over as they are.
    // The loop handles trims of trims.
    while (auto trimmed = Handle(typename K::Trimmed)::DownCast(curve))
        curve = trimmed->BasisCurve();
    // The exact class is compared, so any other curve, an offset or a plain Bézier among them,
    // gets false.
    const Handle(Standard_Type)& type = curve->DynamicType();
    const bool line = type == K::Line::get_type_descriptor();
    const bool circle = type == K::Circle::get_type_descriptor();
    const bool ellipse = type == K::Ellipse::get_type_descriptor();
    const bool spline = type == K::BSpline::get_type_descriptor();
    if (!line && !circle && !ellipse && !spline)
        return false;
    if (spline && !AnySplineBounds<Dim>(Handle(typename K::BSpline)::DownCast(curve), first, last, bounds))
        return false;
    // The ends as the curve evaluates them, whatever the bounds above found.
    bounds.Add(K::Coords(curve->Value(first)));
    // For a line the two ends are the whole answer, and for conics they complete the inner
    // extremes found next. For a spline they cover rounding differences between the curve's own
    // evaluation and the cut segments.
    bounds.Add(K::Coords(curve->Value(last)));
    if (circle)
    {
        const double r = Handle(typename K::Circle)::DownCast(curve)->Radius();
        ConicBounds<Dim>(*Handle(typename K::Conic)::DownCast(curve), r, r, first, last, bounds);
    }
    else if (ellipse)
    {
        const auto e = Handle(typename K::Ellipse)::DownCast(curve);
        ConicBounds<Dim>(*e, e->MajorRadius(), e->MinorRadius(), first, last, bounds);
    }
    return true;
}

template <int Dim>
bool TightBox(const Handle(typename Kinds<Dim>::Curve) & curve, double first, double last, IwExtent3d& box)
{
    // Cleared before anything can fail, so the caller's earlier contents are gone even when the
    // answer is false.
    box = IwExtent3d();
    if (curve.IsNull())
        return false;
    Bounds<Dim> bounds;
    try
    {
        if (!CurveBounds<Dim>(curve, first, last, bounds))
            return false;
    }
    catch (const Standard_Failure&)
    {
        // OCCT reports failures in its geometry by throwing. Whatever the bounds had gathered by
        // then is dropped, and the box is filled only on success.
        return false;
    }
    // A planar curve gets a box flat at z = 0. The index Dim - 1 stays inside the array in both
    // dimensions, which a literal 2 would not.
    box.Add({bounds.lo[0], bounds.lo[1], Dim == 3 ? bounds.lo[Dim - 1] : 0});
    box.Add({bounds.hi[0], bounds.hi[1], Dim == 3 ? bounds.hi[Dim - 1] : 0});
    return true;
}
} // namespace

bool TightCurveBox(const Handle(Geom2d_Curve) & curve, double first, double last, IwExtent3d& box)
{
    return TightBox<2>(curve, first, last, box);
}

bool TightCurveBox(const Handle(Geom_Curve) & curve, double first, double last, IwExtent3d& box)
{
    return TightBox<3>(curve, first, last, box);
}
