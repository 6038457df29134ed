#include "platform/kernel/occt/OcctTrimSpans.h"

#include <Geom2dConvert_BSplineCurveToBezierCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace
{
constexpr double c_AbsoluteMargin = 1e-6;
constexpr double c_RelativeMargin = 1e-6;

// The checker's self-intersection: its tolerance for a point, and how far apart in parameter a point's two
// parameters must be for it to be taken (ten times its parameter tolerance; closer is the trivial root).
constexpr double c_PointTolerance = 1e-10;
constexpr double c_RootSeparation = 1e-9;
// The rounding of a point of a trim evaluated, relative to the size of its coordinates: some tens of units in
// the last place, more than evaluating a span of any degree the checker meets gathers.
constexpr double c_Rounding = 1e-14;

// Calls `span(m)` for each span of a non-periodic B-spline that [first, last] touches, in order: m is the flat
// knot at the span's start (counted from the sequence's start) and the span's poles are m - degree to m.
template <class Span>
void ForEachSpanTouched(const Geom2d_BSplineCurve& spline, double first, double last, Span span)
{
    const TColStd_Array1OfReal& knots = spline.KnotSequence();
    for (int m = spline.Degree(); m < spline.NbPoles(); ++m)
    {
        const double from = knots(knots.Lower() + m), to = knots(knots.Lower() + m + 1);
        if (from < to && to > first && from < last)
            span(m);
    }
}

// The directions of the derivative's poles of a stretch of spans, as an arc of angles: while it is shorter than
// a half turn, the poles lie in the open half-plane about its middle.
struct Turning
{
    double from = 0, to = 0, slowest = 0;
    bool empty = true;

    void Add(double angle, double length)
    {
        if (empty)
        {
            from = to = angle;
            slowest = length;
            empty = false;
            return;
        }
        // The arc so far is shorter than a half turn: a pole on the same side of it lies within a half turn of
        // its middle.
        const double middle = 0.5 * (from + to);
        while (angle > middle + M_PI)
            angle -= 2 * M_PI;
        while (angle <= middle - M_PI)
            angle += 2 * M_PI;
        from = std::min(from, angle);
        to = std::max(to, angle);
        slowest = std::min(slowest, length);
    }
    // The least speed along the arc's middle direction (a lower bound), or 0 where the arc is a half turn or more.
    double Speed() const
    {
        const double half = 0.5 * (to - from);
        return half < 0.5 * M_PI ? slowest * std::cos(half) : 0;
    }
};

double Binomial(int n, int k)
{
    double value = 1;
    for (int i = 1; i <= k; ++i)
        value = value * (n - k + i) / i;
    return value;
}

struct Direction
{
    double angle, length;
};

Direction DirectionOf(double x, double y)
{
    return {std::atan2(y, x), std::hypot(x, y)};
}

// For each span of a polynomial B-spline that [first, last] touches, in order, its derivative's poles: the
// derivative's pole k (counted as the poles) is degree (pole k + 1 - pole k) / (flat knot k + degree + 1 - flat
// knot k + 1), and the span starting at flat knot m has those of k = m - degree to m - 1 whose knots differ.
std::vector<std::vector<Direction>> PolynomialSpeeds(const Geom2d_BSplineCurve& spline, double first, double last)
{
    const TColStd_Array1OfReal& knots = spline.KnotSequence();
    const TColgp_Array1OfPnt2d& poles = spline.Poles();
    const int degree = spline.Degree();
    std::vector<std::vector<Direction>> speeds;
    ForEachSpanTouched(spline, first, last, [&](int m) {
        std::vector<Direction>& span = speeds.emplace_back();
        for (int k = m - degree; k < m; ++k)
        {
            const double width = knots(knots.Lower() + k + degree + 1) - knots(knots.Lower() + k + 1);
            if (!(width > 0))
                continue;
            const gp_Pnt2d& a = poles(poles.Lower() + k);
            const gp_Pnt2d& b = poles(poles.Lower() + k + 1);
            span.push_back(DirectionOf(degree * (b.X() - a.X()) / width, degree * (b.Y() - a.Y()) / width));
        }
    });
    return speeds;
}

// The same for a rational B-spline (its weights positive), from each span as a Bezier arc of poles P_i and
// weights w_i over [0, 1]: the derivative along a direction is N / w^2 with N = g' w - g w', g = sum of w_i
// (P_i . direction) B_i; N is a polynomial of twice the degree less one whose Bernstein coefficients are those
// of the vectors V_k below taken along the direction, and w is at most the largest weight. So along any
// direction the span moves at least as fast as the slowest of V_k / (largest weight^2 span's width) along it.
std::vector<std::vector<Direction>> RationalSpeeds(const Geom2d_BSplineCurve& spline, double first, double last)
{
    std::vector<std::vector<Direction>> speeds;
    const Handle(Geom2d_BSplineCurve) copy = Handle(Geom2d_BSplineCurve)::DownCast(spline.Copy());
    Geom2dConvert_BSplineCurveToBezierCurve converter(copy);
    if (converter.NbArcs() != spline.NbKnots() - 1)
        return speeds;
    for (int arc = 1; arc < spline.NbKnots(); ++arc)
    {
        const double from = spline.Knot(arc), to = spline.Knot(arc + 1);
        if (!(to > first && from < last))
            continue;
        const Handle(Geom2d_BezierCurve) bezier = converter.Arc(arc);
        const int p = bezier->Degree();
        std::vector<double> w(static_cast<std::size_t>(p) + 1), x(w.size()), y(w.size());
        double heaviest = 0;
        const gp_Pnt2d origin = bezier->Pole(1);
        for (int i = 0; i <= p; ++i)
        {
            const std::size_t at = static_cast<std::size_t>(i);
            w[at] = bezier->Weight(i + 1);
            // Poles about the first: the curve moves alike, with less cancellation.
            x[at] = w[at] * (bezier->Pole(i + 1).X() - origin.X());
            y[at] = w[at] * (bezier->Pole(i + 1).Y() - origin.Y());
            heaviest = std::max(heaviest, w[at]);
        }
        const double scale = 1 / (heaviest * heaviest * (to - from));
        std::vector<Direction>& span = speeds.emplace_back();
        for (int k = 0; k <= 2 * p - 1; ++k)
        {
            double vx = 0, vy = 0;
            for (int i = std::max(0, k - p); i <= std::min(p - 1, k); ++i)
            {
                const std::size_t a = static_cast<std::size_t>(i), j = static_cast<std::size_t>(k - i);
                const double share = Binomial(p - 1, i) * Binomial(p, k - i);
                vx += share * ((x[a + 1] - x[a]) * w[j] - x[j] * (w[a + 1] - w[a]));
                vy += share * ((y[a + 1] - y[a]) * w[j] - y[j] * (w[a + 1] - w[a]));
            }
            const double factor = p / Binomial(2 * p - 1, k) * scale;
            span.push_back(DirectionOf(factor * vx, factor * vy));
        }
    }
    return speeds;
}
// The box of each span's Bezier poles, for the spans [first, last] touches, in order, widened by `margin`:
// tighter than the box of the B-spline poles it is made of, which it shares with its neighbours up to the
// degree. Empty where the spans do not convert one for one.
std::vector<TrimSpans::Extent> BezierBoxes(const Geom2d_BSplineCurve& spline, double first, double last,
                                           double margin)
{
    std::vector<TrimSpans::Extent> boxes;
    const Handle(Geom2d_BSplineCurve) copy = Handle(Geom2d_BSplineCurve)::DownCast(spline.Copy());
    Geom2dConvert_BSplineCurveToBezierCurve converter(copy);
    if (converter.NbArcs() != spline.NbKnots() - 1)
        return boxes;
    for (int arc = 1; arc < spline.NbKnots(); ++arc)
    {
        if (!(spline.Knot(arc + 1) > first && spline.Knot(arc) < last))
            continue;
        const Handle(Geom2d_BezierCurve) bezier = converter.Arc(arc);
        const gp_Pnt2d& start = bezier->Pole(1);
        TrimSpans::Extent box{start.X(), start.Y(), start.X(), start.Y()};
        for (int i = 2; i <= bezier->NbPoles(); ++i)
        {
            const gp_Pnt2d& pole = bezier->Pole(i);
            box = {std::min(box.x0, pole.X()), std::min(box.y0, pole.Y()), std::max(box.x1, pole.X()),
                   std::max(box.y1, pole.Y())};
        }
        boxes.push_back({box.x0 - margin, box.y0 - margin, box.x1 + margin, box.y1 + margin});
    }
    return boxes;
}
} // namespace

bool TrimSpans::Meet(const TrimSpans& other) const
{
    if (spans.empty() || other.spans.empty() || !hull.Meets(other.hull))
        return false;
    for (const Extent& span : spans)
        if (span.Meets(other.hull))
            for (const Extent& each : other.spans)
                if (span.Meets(each))
                    return true;
    return false;
}

TrimSpans SpansOfTrim(const Geom2dAdaptor_Curve& curve, double first, double last, const Bnd_Box2d& box)
{
    TrimSpans trim;
    if (box.IsVoid())
        return trim;
    double bx0, by0, bx1, by1;
    box.Get(bx0, by0, bx1, by1);
    const double margin = c_AbsoluteMargin + c_RelativeMargin * std::max(bx1 - bx0, by1 - by0);
    trim.margin = margin;
    std::vector<TrimSpans::Extent>& spans = trim.spans;
    if (curve.GetType() == GeomAbs_BSplineCurve)
    {
        const Handle(Geom2d_BSplineCurve) spline = curve.BSpline();
        if (!spline->IsPeriodic())
        {
            const TColgp_Array1OfPnt2d& poles = spline->Poles();
            const int degree = spline->Degree();
            ForEachSpanTouched(*spline, first, last, [&](int m) {
                const gp_Pnt2d& end = poles(poles.Lower() + m);
                TrimSpans::Extent extent{end.X(), end.Y(), end.X(), end.Y()};
                for (int i = m - degree; i < m; ++i)
                {
                    const gp_Pnt2d& pole = poles(poles.Lower() + i);
                    extent = {std::min(extent.x0, pole.X()), std::min(extent.y0, pole.Y()),
                              std::max(extent.x1, pole.X()), std::max(extent.y1, pole.Y())};
                }
                spans.push_back(extent);
            });
        }
    }
    if (spans.empty())
        spans.push_back({bx0, by0, bx1, by1});
    for (TrimSpans::Extent& extent : spans)
        extent = {extent.x0 - margin, extent.y0 - margin, extent.x1 + margin, extent.y1 + margin};
    trim.hull = spans.front();
    for (const TrimSpans::Extent& extent : spans)
        trim.hull = {std::min(trim.hull.x0, extent.x0), std::min(trim.hull.y0, extent.y0),
                     std::max(trim.hull.x1, extent.x1), std::max(trim.hull.y1, extent.y1)};
    return trim;
}

bool CannotMeetItself(const Geom2dAdaptor_Curve& curve, double first, double last, const TrimSpans& spans,
                      std::size_t ends)
{
    if (curve.GetType() != GeomAbs_BSplineCurve)
        return false;
    const Handle(Geom2d_BSplineCurve) spline = curve.BSpline();
    if (spline->IsPeriodic())
        return false;
    const std::vector<std::vector<Direction>> speeds =
        spline->IsRational() ? RationalSpeeds(*spline, first, last) : PolynomialSpeeds(*spline, first, last);
    const std::size_t count = speeds.size();
    if (count == 0 || count != spans.spans.size())
        return false;
    const TrimSpans::Extent& hull = spans.hull;
    const double size = std::max({std::abs(hull.x0), std::abs(hull.x1), std::abs(hull.y0), std::abs(hull.y1)});
    // Two points 1e-9 apart in parameter must lie further apart than the tolerance and both points' rounding; a
    // hundredth more covers the rounding of the parameters' distance and of the speed.
    const double speedNeeded = 1.01 * (c_PointTolerance + 2 * c_Rounding * (1 + size)) / c_RootSeparation;
    // The Bezier boxes, made when two spans' pole boxes first meet.
    std::optional<std::vector<TrimSpans::Extent>> bezier;
    const auto meet = [&](std::size_t a, std::size_t b) {
        if (!spans.spans[a].Meets(spans.spans[b]))
            return false;
        if (!bezier)
            bezier = BezierBoxes(*spline, first, last, spans.margin);
        return bezier->size() != count || (*bezier)[a].Meets((*bezier)[b]);
    };
    const auto add = [&](Turning& turning, std::size_t span) {
        for (const Direction& direction : speeds[span])
            turning.Add(direction.angle, direction.length);
    };
    // Spans i to j lie on a stretch moving fast enough along one direction; spans beyond j must have boxes
    // apart from span i's. Where a stretch reaches the last span, so does every later one.
    for (std::size_t i = 0; i < count; ++i)
    {
        Turning turning;
        add(turning, i);
        if (turning.empty || turning.Speed() < speedNeeded)
            return false;
        std::size_t j = i;
        while (j + 1 < count)
        {
            Turning wider = turning;
            add(wider, j + 1);
            if (wider.Speed() < speedNeeded)
                break;
            turning = wider;
            ++j;
        }
        if (j + 1 == count)
            return true;
        for (std::size_t k = j + 1; k < count; ++k)
            if (!(i < ends && k + ends >= count) && meet(i, k))
                return false;
    }
    return true;
}
