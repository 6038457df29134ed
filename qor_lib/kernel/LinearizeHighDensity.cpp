#include "kernel/LinearizeHighDensity.h"

#include "kernel/BezierDecomposition.h"
#include "kernel/KernelTolerance.h"
#include "kernel/LinearizeBezier.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "runtime/Units.h"

#include <QThreadStorage>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{
using Point3 = BasePoint3D<double>;
using Point4 = BasePoint4D<double>;

constexpr double c_NoLimit = 1e-12;
constexpr double c_RadiansPerDegree = 0.017453292519943295;

struct LinBezBuffers
{
    LinBezBuffers()
    {
        beziers.reserve(200);
        points.reserve(6000);
        params.reserve(6000);
    }

    std::vector<RationalBezier> beziers;
    Buffer<Point3> points;
    Buffer<double> params;
    // The parameters of one circular span.
    std::vector<double> arcParams;
};

QThreadStorage<LinBezBuffers*> s_Vars;

LinBezBuffers& ThreadBuffers()
{
    if (!s_Vars.hasLocalData())
    {
        s_Vars.setLocalData(new LinBezBuffers);
    }
    return *s_Vars.localData();
}

// The thread's buffers, their addresses stored where asked.
LinBezBuffers& PublishThreadBuffers(Buffer<Point3>** points, Buffer<double>** params)
{
    LinBezBuffers& buffers = ThreadBuffers();
    if (points)
    {
        *points = &buffers.points;
    }
    if (params)
    {
        *params = &buffers.params;
    }
    return buffers;
}

// The tests a part may still need; a test switched off, or passed by an enclosing
// part, is not repeated.
enum Test
{
    c_AngleTest,
    c_DeviationTest,
    c_LengthTest,
    c_TurningTest,
    c_TestCount
};

struct LinBezParams
{
    uint32_t degree = 0;
    double maxLengthSq = 0;
    double maxDeviationSq = 0;
    double cosMaxAngle = 1;
    double cosMaxAngleSigned = 1;
    // Bounds of the sum of the sines of the control polygon's turns below which
    // the turning test surely passes and above which it surely fails; see
    // DecideTurning.
    bool screenTurning = false;
    double turningSurelyBelow = 0;
    double turningSurelyAbove = 0;
    double relToleranceSq = 0;
    // The span's bound for MiddleSurelyEven (0: it decides nothing), and the
    // weights of the control points in a part's point at its middle.
    double evenMiddleLimitSq = 0;
    double middleWeights[c_MaxBezierOrder] = {};
    // Whether the span's splits may take a middle as (a + b) / 2; see
    // SumsHalveExactly.
    bool halveSums = false;
    Buffer<Point3>* points = nullptr;
    Buffer<double>* params = nullptr;
    uint32_t minDepth = 0;
    uint32_t minDepthFirst = 0;
    uint32_t minDepthLast = 0;
    uint32_t maxDepth = 14;
    double spanStart = 0;
    double spanEnd = 1;
};

// A part's control points come in one of three forms, chosen per span: plain
// points in the plane where every weight is 1 and every z is 0 (UV curves),
// plain points where every weight is 1, homogeneous points otherwise. Dividing
// by a weight of 1 and adding terms of 0 change no value, so the lighter forms
// make the same decisions as the homogeneous one, with no division and with
// fewer coordinates to subdivide.
using Point2 = BasePoint2D<double>;

// The middle of a and b, as the lerp at 0.5 of every other subdivision computes
// it (not (a + b) / 2, which rounds differently near the limits of the range).
inline Point2 Middle(const Point2& a, const Point2& b)
{
    return {0.5 * a.x + 0.5 * b.x, 0.5 * a.y + 0.5 * b.y};
}

inline Point3 Middle(const Point3& a, const Point3& b)
{
    return {0.5 * a.x + 0.5 * b.x, 0.5 * a.y + 0.5 * b.y, 0.5 * a.z + 0.5 * b.z};
}

inline Point4 Middle(const Point4& a, const Point4& b)
{
    return {0.5 * a.x + 0.5 * b.x, 0.5 * a.y + 0.5 * b.y, 0.5 * a.z + 0.5 * b.z, 0.5 * a.w + 0.5 * b.w};
}

inline const Point2& Position(const Point2& p)
{
    return p;
}

inline const Point3& Position(const Point3& p)
{
    return p;
}

inline Point3 Position(const Point4& p)
{
    return p.Dehomogenize();
}

inline Point3 ToPoint3(const Point2& p)
{
    return {p.x, p.y, 0};
}

inline const Point3& ToPoint3(const Point3& p)
{
    return p;
}

// The Euclidean point type of a control point type.
template <typename Control>
using PositionOf = std::remove_cvref_t<decltype(Position(std::declval<Control>()))>;

// The line through a part's ends, found once for the tests and the
// parametrization check of the part.
template <typename Point> struct Chord
{
    Chord(const Point& start, const Point& end)
        : start(start), end(end), vector(end - start), lengthSq(vector.LengthSq())
    {
    }

    // The foot of the perpendicular from point, for a chord whose squared
    // length is at least c_ZeroLengthSq; as BaseLine3D computes it.
    Point Foot(const Point& point) const
    {
        const double t = (point - start).Dot(vector) / lengthSq;
        if (t == 0)
        {
            return start;
        }
        if (t == 1)
        {
            return end;
        }
        return start + vector * t;
    }

    const Point& start;
    const Point& end;
    const Point vector;
    const double lengthSq;
};

// Room for the points of one Bezier of the largest order, not initialised.
template <typename Point> class UninitializedArray
{
public:
    Point* data() { return reinterpret_cast<Point*>(m_storage); }

private:
    alignas(Point) unsigned char m_storage[sizeof(Point) * c_MaxBezierOrder];
};

// The same middle as (a + b) / 2, one multiplication fewer, where
// SumsHalveExactly allows it.
inline Point2 SumMiddle(const Point2& a, const Point2& b)
{
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

inline Point3 SumMiddle(const Point3& a, const Point3& b)
{
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5, (a.z + b.z) * 0.5};
}

inline Point4 SumMiddle(const Point4& a, const Point4& b)
{
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5, (a.z + b.z) * 0.5, (a.w + b.w) * 0.5};
}

// Whether (a + b) / 2 gives every middle of the span's splits with the bits of
// a / 2 + b / 2. The two differ only where a + b overflows or where halving a
// or b rounds, that is where a or b is not a multiple of 2^-1073. Every value
// of a split is a multiple of the finest last bit among the span's
// coordinates, halved once per level of the splits that made it; a nonzero
// coordinate of at least 2^(levels - 1021) has a last bit of at least
// 2^(levels - 1073), which levels halvings keep a multiple of 2^-1073. No
// middle leaves the range of its two values, so coordinates below 2^1023
// cannot overflow a sum.
bool SumsHalveExactly(const Point4* points, uint32_t order, uint64_t levels)
{
    // 2^(levels - 1021), built from its bits (ldexp is a call).
    if (levels > 2000)
    {
        return false;
    }
    const double smallest = std::bit_cast<double>(uint64_t(levels + 2) << 52);
    constexpr double c_Largest = 0x1p1023;
    const auto fits = [smallest](double x)
    { return x == 0 || (std::abs(x) >= smallest && std::abs(x) < c_Largest); };
    for (uint32_t k = 0; k < order; ++k)
    {
        const Point4& p = points[k];
        if (!fits(p.x) || !fits(p.y) || !fits(p.z) || !fits(p.w))
        {
            return false;
        }
    }
    return true;
}

// Splits a part at its middle by de Casteljau's algorithm into left and right,
// which hold order points each. The levels are built in right: level k
// overwrites the entries 0 … order - 1 - k of level k - 1 and leaves the
// entry after them, which is level k - 1's last point and thus right's.
template <typename Control, Control (*Mid)(const Control&, const Control&)>
void SplitAtMiddleWith(const Control* points, uint32_t order, Control* left, Control* right)
{
    const uint32_t last = order - 1;
    left[0] = points[0];
    right[last] = points[last];
    for (uint32_t i = 0; i < last; ++i)
    {
        right[i] = Mid(points[i], points[i + 1]);
    }
    left[1] = right[0];
    for (uint32_t k = 2; k < order; ++k)
    {
        for (uint32_t i = 0; i < order - k; ++i)
        {
            right[i] = Mid(right[i], right[i + 1]);
        }
        left[k] = right[0];
    }
}

template <typename Control>
void SplitAtMiddle(const LinBezParams& params, const Control* points, Control* left, Control* right)
{
    const uint32_t order = params.degree + 1;
    if (params.halveSums)
    {
        SplitAtMiddleWith<Control, SumMiddle>(points, order, left, right);
    }
    else
    {
        SplitAtMiddleWith<Control, Middle>(points, order, left, right);
    }
}

// Whether the control polygon, leg by leg, turns by no more than the angle, both
// at each corner and in total.
template <typename Point> bool TurnsLittle(const LinBezParams& params, const Point* polygon)
{
    Point previous;
    bool havePrevious = false;
    double total = 1;
    for (uint32_t k = 0; k < params.degree; ++k)
    {
        Point leg = polygon[k + 1] - polygon[k];
        const double lengthSq = leg.LengthSq();
        if (lengthSq < c_ZeroLengthSq)
        {
            continue;
        }
        // Normalized as BasePoint3D::Normalize does it.
        const double length = lengthSq > 0 ? std::sqrt(lengthSq) : 0;
        if (length > 0)
        {
            leg.x /= length;
            leg.y /= length;
            if constexpr (std::is_same_v<Point, Point3>)
            {
                leg.z /= length;
            }
        }
        if (havePrevious)
        {
            const double c = previous.Dot(leg);
            if (c < params.cosMaxAngle)
            {
                return false;
            }
            total =
                total * c - std::sqrt(std::max(0.0, 1 - total * total)) * std::sqrt(std::max(0.0, 1 - c * c));
            if (total < params.cosMaxAngle)
            {
                return false;
            }
        }
        previous = leg;
        havePrevious = true;
    }
    return true;
}

// The squared sine of the angle between a and b, times their squared lengths.
inline double CrossSq(const Point2& a, const Point2& b)
{
    const double cross = a.Cross(b);
    return cross * cross;
}

inline double CrossSq(const Point3& a, const Point3& b)
{
    return a.Cross(b).LengthSq();
}

constexpr double c_LargeLengthSq = 1e100;

// The sine of the angle between a and b times their lengths.
inline double CrossLength(const Point2& a, const Point2& b)
{
    return std::abs(a.Cross(b));
}

inline double CrossLength(const Point3& a, const Point3& b)
{
    return std::sqrt(a.Cross(b).LengthSq());
}

// Whether the turning test surely passes, told without dividing: each turn's
// sine, |cross| / (|a| |b|), is at most |cross| over the shortest leg's
// squared length, so a sum of those below the screen's bound (less a rounding
// allowance) leaves DecideTurning's own sum below it. The crosses are the ones
// DecideTurning finds; only its divisions and roots round otherwise. False
// where unsure, for DecideTurning to judge.
template <typename Point> bool SurelyTurnsLittle(const LinBezParams& params, const Point* polygon)
{
    double crosses = 0;
    double shortestSq = HUGE_VAL;
    Point previous;
    bool havePrevious = false;
    for (uint32_t k = 0; k < params.degree; ++k)
    {
        const Point leg = polygon[k + 1] - polygon[k];
        const double lengthSq = leg.LengthSq();
        if (lengthSq < c_ZeroLengthSq)
        {
            continue;
        }
        if (!(lengthSq < c_LargeLengthSq))
        {
            return false;
        }
        if (havePrevious)
        {
            if (previous.Dot(leg) <= 0)
            {
                return false;
            }
            crosses += CrossLength(previous, leg);
        }
        shortestSq = std::min(shortestSq, lengthSq);
        previous = leg;
        havePrevious = true;
    }
    return crosses < params.turningSurelyBelow * (1 - 1e-9) * shortestSq;
}

// The turning test, told cheaply where it is clear: a turn of 90 degrees or
// more fails it, and the sum of the sines of the turns bounds the total turn
// from below, and times limit / sin(limit) from above. TurnsLittle's roots
// can shift its total by up to about 1e-7 per corner, so a sum within a margin
// of the limit is left to it, as are lengths that could overflow.
template <typename Point> bool DecideTurning(const LinBezParams& params, const Point* polygon)
{
    if (SurelyTurnsLittle(params, polygon))
    {
        return true;
    }
    double sines = 0;
    Point previous;
    double previousSq = 0;
    for (uint32_t k = 0; k < params.degree; ++k)
    {
        const Point leg = polygon[k + 1] - polygon[k];
        const double lengthSq = leg.LengthSq();
        if (lengthSq < c_ZeroLengthSq)
        {
            continue;
        }
        if (!(lengthSq < c_LargeLengthSq))
        {
            return TurnsLittle(params, polygon);
        }
        if (previousSq > 0)
        {
            if (previous.Dot(leg) <= 0)
            {
                return false;
            }
            sines += std::sqrt(CrossSq(previous, leg) / (previousSq * lengthSq));
        }
        previous = leg;
        previousSq = lengthSq;
    }
    if (sines < params.turningSurelyBelow)
    {
        return true;
    }
    if (sines > params.turningSurelyAbove)
    {
        return false;
    }
    return TurnsLittle(params, polygon);
}

// The Euclidean control polygon of a part, with its ends as the enclosing
// part found them. Homogeneous control points are divided out only as the
// tests read them: the legs at the ends for the angle test, every point for
// the deviation and turning tests, which the many parts split for their length
// alone never reach.
template <typename Control> class PartPolygon
{
public:
    using Point = PositionOf<Control>;

    PartPolygon(const Control* controls, uint32_t degree, const Point& start, const Point& end)
        : m_controls(controls), m_degree(degree), m_start(start), m_end(end)
    {
    }

    // The polygon, valid at its ends and the points next to them.
    const Point* WithEndLegs()
    {
        if constexpr (std::is_same_v<Control, Point>)
        {
            return m_controls;
        }
        else
        {
            if (m_filled == Filled::Ends)
            {
                Point* points = m_storage.data();
                points[0] = m_start;
                points[m_degree] = m_end;
                points[1] = Position(m_controls[1]);
                points[m_degree - 1] = Position(m_controls[m_degree - 1]);
                m_filled = Filled::EndLegs;
            }
            return m_storage.data();
        }
    }

    // The whole polygon.
    const Point* Whole()
    {
        if constexpr (std::is_same_v<Control, Point>)
        {
            return m_controls;
        }
        else
        {
            WithEndLegs();
            Point* points = m_storage.data();
            if (m_filled == Filled::EndLegs)
            {
                for (uint32_t k = 2; k + 1 < m_degree; ++k)
                {
                    points[k] = Position(m_controls[k]);
                }
                m_filled = Filled::Whole;
            }
            return points;
        }
    }

private:
    enum class Filled
    {
        Ends,
        EndLegs,
        Whole
    };

    const Control* m_controls;
    uint32_t m_degree;
    const Point& m_start;
    const Point& m_end;
    Filled m_filled = Filled::Ends;
    // Left uninitialised (zeroing it cost more than the tests): entries are
    // written before they are read.
    UninitializedArray<Point> m_storage;
};

// Runs the tests still open, in order; the first failure decides and each pass is
// remembered for the sub-parts. True when a test asks for a split.
template <typename Control>
bool FailsATest(const LinBezParams& params, PartPolygon<Control>& polygon,
                const Chord<PositionOf<Control>>& chord, bool (&passed)[c_TestCount])
{
    const uint32_t n = params.degree;
    const auto& start = chord.start;
    const auto& end = chord.end;
    const double chordSq = chord.lengthSq;
    for (int test = 0; test < c_TestCount; ++test)
    {
        if (passed[test])
        {
            continue;
        }
        bool pass = true;
        switch (test)
        {
        case c_AngleTest:
        {
            const auto* points = polygon.WithEndLegs();
            pass = IsWithinAngle(points[1] - start, end - points[n - 1], params.cosMaxAngleSigned);
            break;
        }
        case c_DeviationTest:
            if (chordSq >= c_ZeroLengthSq && n >= 2)
            {
                const auto* points = polygon.Whole();
                for (uint32_t k = 1; k < n && pass; ++k)
                {
                    pass = (points[k] - chord.Foot(points[k])).LengthSq() <= params.maxDeviationSq;
                }
            }
            break;
        case c_LengthTest:
            pass = chordSq <= params.maxLengthSq;
            break;
        case c_TurningTest:
            pass = params.screenTurning ? DecideTurning(params, polygon.Whole())
                                        : TurnsLittle(params, polygon.Whole());
            break;
        }
        if (!pass)
        {
            return true;
        }
        passed[test] = true;
    }
    return false;
}

inline double DotXYZ(const Point4& h, const Point3& v)
{
    return h.x * v.x + h.y * v.y + h.z * v.z;
}

inline double DotXYZ(const Point3& p, const Point3& v)
{
    return p.Dot(v);
}

inline double DotXYZ(const Point2& p, const Point2& v)
{
    return p.Dot(v);
}

inline double Weight(const Point4& h)
{
    return h.w;
}

template <typename Point> double Weight(const Point&)
{
    return 1;
}

// Whether the parametrization check surely passes for a part whose chord is
// not degenerate, told from the Bernstein sum of its middle instead of the de
// Casteljau split that a part kept whole does not need. The check measures
// how far the middle's foot on the chord lies from the chord's middle, which
// is the middle's offset along the chord, (m - c)·v / |v|; the bound leaves
// room for the rounding of both ways of finding it.
template <typename Control>
bool MiddleSurelyEven(const LinBezParams& params, const Control* controls,
                      const Chord<PositionOf<Control>>& chord)
{
    const auto centre = (chord.start + chord.end) * 0.5;
    const auto& v = chord.vector;
    const double centreAlong = DotXYZ(centre, v);
    double along = 0;
    double weight = 0;
    for (uint32_t k = 0; k <= params.degree; ++k)
    {
        const double w = Weight(controls[k]);
        along += params.middleWeights[k] * (DotXYZ(controls[k], v) - w * centreAlong);
        weight += params.middleWeights[k] * w;
    }
    return along * along < params.evenMiddleLimitSq * chord.lengthSq * weight * weight;
}

// Sets the span's bound for MiddleSurelyEven. Every part of the span has its
// homogeneous control points and weights within the span's (convex
// combinations of them, for positive weights), so its points and chord stay
// within r, the largest homogeneous coordinate over the smallest weight. Both
// ways of finding the middle's offset along the chord then lie within about
// degree · 1e-16 · r · (largest over smallest weight) of the exact one; the
// bound leaves a million times that.
void PrepareEvenMiddle(LinBezParams& params, const Point4* points)
{
    params.evenMiddleLimitSq = 0;
    const uint32_t order = params.degree + 1;
    double largest = 0;
    double smallestWeight = HUGE_VAL;
    double largestWeight = 0;
    for (uint32_t k = 0; k < order; ++k)
    {
        const Point4& p = points[k];
        largest = std::max({largest, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
        smallestWeight = std::min(smallestWeight, p.w);
        largestWeight = std::max(largestWeight, p.w);
    }
    const double rounding = 1e-10 * largest / smallestWeight * (largestWeight / smallestWeight);
    const double limit = std::sqrt(params.relToleranceSq) * (1 - 1e-9) - rounding;
    if (!(smallestWeight > 0) || !std::isfinite(rounding) || !(limit > 0) || !std::isfinite(limit))
    {
        return;
    }
    params.evenMiddleLimitSq = limit * limit;
    double binomial = 1;
    const double half = std::ldexp(1.0, -int(params.degree));
    for (uint32_t k = 0; k < order; ++k)
    {
        params.middleWeights[k] = binomial * half;
        binomial = binomial * double(params.degree - k) / double(k + 1);
    }
}

// Subdivides the part with the control points, whose ends lie at start and end.
template <typename Control>
void RecursiveSubdivideBezier(const LinBezParams& params, const Control* controlPoints,
                              const PositionOf<Control>& start, const PositionOf<Control>& end, double t0,
                              double t1, uint32_t depth, const bool (&enclosingPassed)[c_TestCount])
{
    using Point = PositionOf<Control>;
    uint32_t minDepth = params.minDepth;
    if (t0 == 0 && t1 != 1)
    {
        minDepth = std::max(minDepth, params.minDepthFirst);
    }
    else if (t1 == 1 && t0 != 0)
    {
        minDepth = std::max(minDepth, params.minDepthLast);
    }
    bool passed[c_TestCount];
    std::copy(enclosingPassed, enclosingPassed + c_TestCount, passed);

    const Chord<Point> chord(start, end);
    bool split = depth < minDepth;
    if (!split)
    {
        PartPolygon<Control> polygon(controlPoints, params.degree, start, end);
        split = FailsATest(params, polygon, chord, passed);
    }

    // A part the tests keep whole is split only when the parametrization
    // check might ask for it.
    if (depth < params.maxDepth &&
        (split || (chord.lengthSq >= c_ZeroLengthSq &&
                   !(params.evenMiddleLimitSq > 0 && MiddleSurelyEven(params, controlPoints, chord)))))
    {
        UninitializedArray<Control> leftStorage, rightStorage;
        Control* left = leftStorage.data();
        Control* right = rightStorage.data();
        SplitAtMiddle(params, controlPoints, left, right);
        const Point middle = Position(right[0]);
        if (!split && chord.lengthSq >= c_ZeroLengthSq)
        {
            // A part whose midpoint lies far from the chord's midpoint is not
            // parametrized evenly along the chord: interpolating between its ends
            // would misplace parameters.
            split = (chord.Foot(middle) - (start + end) * 0.5).LengthSq() > params.relToleranceSq;
        }
        if (split)
        {
            const double tm = (t0 + t1) / 2;
            RecursiveSubdivideBezier(params, left, start, middle, t0, tm, depth + 1, passed);
            RecursiveSubdivideBezier(params, right, middle, end, tm, t1, depth + 1, passed);
            return;
        }
    }
    if (params.points != nullptr)
    {
        params.points->push_back(ToPoint3(end));
    }
    params.params->push_back(t1 == 1 ? params.spanEnd
                                     : params.spanStart + (params.spanEnd - params.spanStart) * t1);
}

// Linearizes one span, its control points in the lightest form that holds them.
void SubdivideSpan(LinBezParams& params, const Point4* points, const bool (&switchedOff)[c_TestCount])
{
    const uint32_t order = params.degree + 1;
    PrepareEvenMiddle(params, points);
    // A degree-1 split takes one middle: not worth the look.
    params.halveSums =
        params.degree >= 2 && SumsHalveExactly(points, order, uint64_t(params.maxDepth) * params.degree);
    bool unitWeights = true;
    bool flat = true;
    for (uint32_t k = 0; k < order; ++k)
    {
        unitWeights = unitWeights && points[k].w == 1;
        flat = flat && points[k].z == 0 && !std::signbit(points[k].z);
    }
    if (!unitWeights)
    {
        RecursiveSubdivideBezier(params, points, Position(points[0]), Position(points[order - 1]), 0, 1, 0,
                                 switchedOff);
    }
    else if (flat)
    {
        UninitializedArray<Point2> planeStorage;
        Point2* plane = planeStorage.data();
        for (uint32_t k = 0; k < order; ++k)
        {
            plane[k] = {points[k].x, points[k].y};
        }
        RecursiveSubdivideBezier(params, plane, plane[0], plane[order - 1], 0, 1, 0, switchedOff);
    }
    else
    {
        UninitializedArray<Point3> spaceStorage;
        Point3* space = spaceStorage.data();
        for (uint32_t k = 0; k < order; ++k)
        {
            space[k] = {points[k].x, points[k].y, points[k].z};
        }
        RecursiveSubdivideBezier(params, space, space[0], space[order - 1], 0, 1, 0, switchedOff);
    }
}

// A degree-2 span in the symmetric form of a circular arc: equal end weights,
// legs of equal length, the middle weight the cosine of half its angle. Its
// point at span parameter t lies at 2 atan(c u) from its middle, seen from
// its centre, with u = 2t - 1 and c = tan(angle / 4); so the part between u0
// and u1 turns by twice atan(c (u1 - u0) / (1 + c^2 u0 u1)).
struct CircularArc
{
    double radius = 0;
    double c = 0;
};

bool AsCircularArc(const Point4* points, uint32_t order, CircularArc& arc)
{
    if (order != 3 || !(points[0].w > 0) || !(points[1].w > 0) ||
        std::abs(points[2].w - points[0].w) > 1e-12 * points[0].w)
    {
        return false;
    }
    const Point3 p0 = points[0].Dehomogenize();
    const Point3 p1 = points[1].Dehomogenize();
    const Point3 p2 = points[2].Dehomogenize();
    const double leg0 = (p1 - p0).Length();
    const double leg1 = (p2 - p1).Length();
    const double cosHalf = points[1].w / std::sqrt(points[0].w * points[2].w);
    // Up to about 170 degrees; wider spans are left to the subdivision.
    if (!(leg0 > 0) || std::abs(leg1 - leg0) > 1e-12 * leg0 || !(cosHalf > 0.1 && cosHalf < 1) ||
        std::abs((p2 - p0).Length() / (leg0 + leg1) - cosHalf) > 1e-12)
    {
        return false;
    }
    const double half = std::acos(cosHalf);
    arc.radius = leg0 / std::tan(half);
    arc.c = std::tan(half / 2);
    return true;
}

// Appends to out the parameters the subdivision gives the part [t0, t1] of
// the arc. A part turns by exactly the angle between its end tangents, so the
// angle, turning and length tests split it exactly when the tangent of half
// that angle exceeds tanLimit, and no subdivision is needed to decide. False
// when a decision lies closer than a relative 1e-6 to its limit, far above the
// rounding of the subdivision: the span is then left to the subdivision.
bool AppendArcParams(const CircularArc& arc, const LinBezParams& params, double tanLimit, double t0,
                     double t1, uint32_t depth, std::vector<double>& out)
{
    constexpr double c_Margin = 1e-6;
    if (depth < params.maxDepth)
    {
        const double u0 = 2 * t0 - 1;
        const double u1 = 2 * t1 - 1;
        const double tanHalfTurn = arc.c * (u1 - u0) / (1 + arc.c * arc.c * u0 * u1);
        if (tanHalfTurn > tanLimit * (1 + c_Margin))
        {
            const double tm = (t0 + t1) / 2;
            return AppendArcParams(arc, params, tanLimit, t0, tm, depth + 1, out) &&
                   AppendArcParams(arc, params, tanLimit, tm, t1, depth + 1, out);
        }
        // The part's middle parameter lies off its middle angle by at most
        // 2 c^3 (t1 - t0)^2, which moves it along the chord by at most the
        // radius times that: the parametrization check.
        const double step = t1 - t0;
        const double drift = arc.radius * (2 * arc.c * arc.c * arc.c * step * step + 1e-12);
        if (tanHalfTurn >= tanLimit * (1 - c_Margin) ||
            drift * drift >= params.relToleranceSq * (1 - c_Margin))
        {
            return false;
        }
    }
    out.push_back(t1 == 1 ? params.spanEnd : params.spanStart + (params.spanEnd - params.spanStart) * t1);
    return true;
}

// The parameters the subdivision gives the circular span into out, when it
// can tell them without subdividing.
bool ArcParams(const Point4* points, uint32_t order, const LinBezParams& params, double maxAngle,
               double maxLength, std::vector<double>& out)
{
    CircularArc arc;
    if (!AsCircularArc(points, order, arc))
    {
        return false;
    }
    // A part's chord is 2 r sin(turn / 2).
    double limit = maxAngle > 0 ? maxAngle : HUGE_VAL;
    if (maxLength > 0 && maxLength < 2 * arc.radius)
    {
        limit = std::min(limit, 2 * std::asin(maxLength / (2 * arc.radius)));
    }
    out.clear();
    return limit < std::numbers::pi && AppendArcParams(arc, params, std::tan(limit / 2), 0, 1, 0, out);
}

double Limit(double value)
{
    return value < c_NoLimit ? 0 : value;
}

// The curve's relative tolerance. It is the model tolerance for every curve whose
// box has a diagonal from 1 to 50, which the spans' ends (on the curve) and their
// control points (around it, for positive weights) often settle without the
// curve's exact box, a costly search.
double RelativeTolerance(IwBSplineCurve* curve, const std::vector<RationalBezier>& beziers)
{
    BasePoint3D<double> innerMin{HUGE_VAL, HUGE_VAL, HUGE_VAL}, innerMax = -innerMin;
    BasePoint3D<double> outerMin = innerMin, outerMax = innerMax;
    auto grow = [](BasePoint3D<double>& low, BasePoint3D<double>& high, const BasePoint3D<double>& p)
    {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    };
    for (const RationalBezier& bezier : beziers)
    {
        for (uint32_t k = 0; k < bezier.order; ++k)
        {
            if (!(bezier.points[k].w > 0))
            {
                return GetRelativeTolerance(curve);
            }
            const BasePoint3D<double> p = bezier.points[k].Dehomogenize();
            grow(outerMin, outerMax, p);
            if (k == 0 || k + 1 == bezier.order)
            {
                grow(innerMin, innerMax, p);
            }
        }
    }
    // Margins keep a box found by search a little off the true one on the same side.
    if ((innerMax - innerMin).Length() >= 1.01 && (outerMax - outerMin).Length() <= 49.5)
    {
        return GetTolerance();
    }
    return GetRelativeTolerance(curve);
}

// The linearization of the curve; without points, only its parameters, with
// circular spans cut where the subdivision would cut them, told from their
// angles.
void LinearizeCurve(IwBSplineCurve* curve, double maxLength, double maxDeviation, double maxAngleDegrees,
                    Buffer<BasePoint3D<double>>* points, Buffer<double>& params)
{
    if (points != nullptr)
    {
        points->clear();
    }
    params.clear();
    if (!curve)
    {
        return;
    }
    std::vector<RationalBezier>& beziers = ThreadBuffers().beziers;
    beziers.clear();
    std::vector<double>* boundaries = nullptr;
    CreateBeziers(curve, beziers, false, &boundaries);
    if (beziers.empty() || boundaries->size() < beziers.size() + 1)
    {
        const IwExtent1d interval = curve->GetNaturalInterval();
        IwPoint3d start, end;
        curve->EvaluatePoint(interval.GetMin(), start);
        curve->EvaluatePoint(interval.GetMax(), end);
        if (points != nullptr)
        {
            points->push_back({start.x, start.y, start.z});
            points->push_back({end.x, end.y, end.z});
        }
        params.push_back(interval.GetMin());
        params.push_back(interval.GetMax());
        return;
    }

    LinBezParams state;
    maxLength = Limit(maxLength);
    maxDeviation = Limit(maxDeviation);
    const double maxAngle = Limit(maxAngleDegrees) * c_RadiansPerDegree;
    state.degree = beziers[0].order - 1;
    state.maxLengthSq = maxLength * maxLength;
    state.maxDeviationSq = maxDeviation * maxDeviation;
    state.cosMaxAngle = std::cos(maxAngle);
    state.cosMaxAngleSigned = state.cosMaxAngle * std::abs(state.cosMaxAngle);
    // Below 60 degrees a turn of 90 or more fails the turning test for sure.
    state.screenTurning = maxAngle > 0 && maxAngle < std::numbers::pi / 3;
    if (state.screenTurning)
    {
        const double margin = 4e-7 * state.degree + 1e-6 * maxAngle;
        state.turningSurelyBelow = (maxAngle - margin) * std::sin(maxAngle) / maxAngle;
        state.turningSurelyAbove = maxAngle + margin;
    }
    const double relTolerance = RelativeTolerance(curve, beziers);
    state.relToleranceSq = relTolerance * relTolerance;
    state.points = points;
    state.params = &params;
    bool switchedOff[c_TestCount] = {};
    switchedOff[c_AngleTest] = switchedOff[c_TurningTest] = maxAngle == 0 || state.degree == 1;
    switchedOff[c_DeviationTest] = maxDeviation == 0 || state.degree == 1;
    switchedOff[c_LengthTest] = maxLength == 0;
    const bool arcsAtOnce = points == nullptr && state.degree == 2 && maxDeviation == 0;
    std::vector<double>& arcParams = ThreadBuffers().arcParams;

    if (points != nullptr)
    {
        points->push_back(beziers[0].points[0].Dehomogenize());
    }
    params.push_back((*boundaries)[0]);
    for (size_t i = 0; i < beziers.size(); ++i)
    {
        state.spanStart = (*boundaries)[i];
        state.spanEnd = (*boundaries)[i + 1];
        if (arcsAtOnce &&
            ArcParams(beziers[i].points, beziers[i].order, state, maxAngle, maxLength, arcParams))
        {
            for (double t : arcParams)
            {
                params.push_back(t);
            }
            continue;
        }
        SubdivideSpan(state, beziers[i].points, switchedOff);
    }
}
} // namespace

void LinearizeCurveHighDensity(IwBSplineCurve* curve, double maxLength, double maxDeviation,
                               double maxAngleDegrees, Buffer<BasePoint3D<double>>& points,
                               Buffer<double>& params)
{
    LinearizeCurve(curve, maxLength, maxDeviation, maxAngleDegrees, &points, params);
}

void LinearizeCurveHighDensityParams(IwBSplineCurve* curve, double maxLength, double maxDeviation,
                                     double maxAngleDegrees, Buffer<double>& params)
{
    LinearizeCurve(curve, maxLength, maxDeviation, maxAngleDegrees, nullptr, params);
}

void LinearizeCurveHighDensity(IwBSplineCurve* curve, double maxLength, double maxDeviation,
                               double maxAngleDegrees, Buffer<BasePoint3D<double>>** points,
                               Buffer<double>** params)
{
    LinBezBuffers& buffers = PublishThreadBuffers(points, params);
    LinearizeCurveHighDensity(curve, maxLength, maxDeviation, maxAngleDegrees, buffers.points,
                              buffers.params);
}

void LinearizeBezierHighDensity(const RationalBezier& bezier, uint32_t minDepth, uint32_t minDepthFirst,
                                uint32_t minDepthLast, double maxLength, Buffer<BasePoint3D<double>>& points,
                                Buffer<double>& params)
{
    assert(bezier.IsCurrent());
    points.clear();
    params.clear();
    LinBezParams state;
    state.degree = bezier.order - 1;
    state.maxLengthSq = maxLength * maxLength;
    const double relTolerance = GetRelativeTolerance(bezier.points, bezier.order);
    state.relToleranceSq = relTolerance * relTolerance;
    state.points = &points;
    state.params = &params;
    state.minDepth = minDepth;
    state.minDepthFirst = minDepthFirst;
    state.minDepthLast = minDepthLast;
    state.maxDepth = std::max(16u, minDepth);
    bool switchedOff[c_TestCount] = {true, true, maxLength == 0, true};

    points.push_back(bezier.points[0].Dehomogenize());
    params.push_back(0);
    SubdivideSpan(state, bezier.points, switchedOff);
}

void LinearizeBezierHighDensity(const RationalBezier& bezier, uint32_t minDepth, uint32_t minDepthFirst,
                                uint32_t minDepthLast, double maxLength, Buffer<BasePoint3D<double>>** points,
                                Buffer<double>** params)
{
    LinBezBuffers& buffers = PublishThreadBuffers(points, params);
    LinearizeBezierHighDensity(bezier, minDepth, minDepthFirst, minDepthLast, maxLength, buffers.points,
                               buffers.params);
}

void CompactLinearizeCurveHighDensityBuffers()
{
    if (!s_Vars.hasLocalData())
    {
        return;
    }
    LinBezBuffers& buffers = *s_Vars.localData();
    buffers.beziers.clear();
    buffers.arcParams = std::vector<double>();
    buffers.points = Buffer<Point3>();
    buffers.params = Buffer<double>();
}
