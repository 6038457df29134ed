#include "platform/kernel/occt/OcctTrimSpans.h"

#include <Geom2dConvert_BSplineCurveToBezierCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec2d.hxx>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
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

// Whether the one span of a polynomial B-spline that [first, last] touches moves along its chord (its first
// pole to its last) at least as fast as `needed`: its derivative, within the hull of the derivative's poles
// (PolynomialSpeeds), is no slower along the chord than the slowest of them. The stretches below show the
// same along the middle of those poles' directions, with an angle and a length for each; a trim's span mostly
// moves fast enough along its chord, told without them. False for more spans or none.
bool OneSpanMovesAlongItsChord(const Geom2d_BSplineCurve& spline, double first, double last, double needed)
{
    int span = 0, touched = 0;
    ForEachSpanTouched(spline, first, last, [&](int m) {
        span = m;
        ++touched;
    });
    if (touched != 1)
        return false;
    const TColStd_Array1OfReal& knots = spline.KnotSequence();
    const TColgp_Array1OfPnt2d& poles = spline.Poles();
    const int degree = spline.Degree();
    const gp_XY chord = poles(poles.Lower() + span).XY() - poles(poles.Lower() + span - degree).XY();
    const double length = chord.Modulus();
    if (!(length > 0))
        return false;
    for (int k = span - degree; k < span; ++k)
    {
        const double width = knots(knots.Lower() + k + degree + 1) - knots(knots.Lower() + k + 1);
        if (!(width > 0))
            continue;
        const gp_XY derivative =
            (degree / width) * (poles(poles.Lower() + k + 1).XY() - poles(poles.Lower() + k).XY());
        if (!(derivative.Dot(chord) / length >= needed))
            return false;
    }
    return true;
}

// A span of a B-spline trim, or a part of one, as a Bezier arc over [from, to]: its poles, their weights (none
// where the trim is polynomial) and the span it is part of, counted as the spans the range touches.
struct Piece
{
    std::vector<gp_Pnt2d> poles;
    std::vector<double> weights;
    double from = 0, to = 0;
    std::size_t span = 0;
};

// The spans [first, last] touches as Bezier arcs, in order; empty where they do not convert one for one.
std::vector<Piece> BezierSpans(const Geom2d_BSplineCurve& spline, double first, double last)
{
    std::vector<Piece> pieces;
    const Handle(Geom2d_BSplineCurve) copy = Handle(Geom2d_BSplineCurve)::DownCast(spline.Copy());
    Geom2dConvert_BSplineCurveToBezierCurve converter(copy);
    if (converter.NbArcs() != spline.NbKnots() - 1)
        return pieces;
    for (int arc = 1; arc < spline.NbKnots(); ++arc)
    {
        const double from = spline.Knot(arc), to = spline.Knot(arc + 1);
        if (!(to > first && from < last))
            continue;
        const Handle(Geom2d_BezierCurve) bezier = converter.Arc(arc);
        Piece& piece = pieces.emplace_back();
        piece.poles.assign(bezier->Poles().begin(), bezier->Poles().end());
        if (spline.IsRational())
            for (int i = 1; i <= bezier->NbPoles(); ++i)
                piece.weights.push_back(bezier->Weight(i));
        piece.from = from;
        piece.to = to;
        piece.span = pieces.size() - 1;
    }
    return pieces;
}

// The two halves of a piece in parameter, by de Casteljau's construction on the weighted poles: each half lies
// within the hull of its own poles, closer about it than the whole piece's.
std::pair<Piece, Piece> Halves(const Piece& piece)
{
    const std::size_t n = piece.poles.size();
    const bool rational = !piece.weights.empty();
    std::vector<double> x(n), y(n), w(n, 1.);
    for (std::size_t i = 0; i < n; ++i)
    {
        if (rational)
            w[i] = piece.weights[i];
        x[i] = w[i] * piece.poles[i].X();
        y[i] = w[i] * piece.poles[i].Y();
    }
    const double middle = 0.5 * (piece.from + piece.to);
    std::pair<Piece, Piece> halves{{std::vector<gp_Pnt2d>(n), {}, piece.from, middle, piece.span},
                                   {std::vector<gp_Pnt2d>(n), {}, middle, piece.to, piece.span}};
    if (rational)
    {
        halves.first.weights.resize(n);
        halves.second.weights.resize(n);
    }
    const auto put = [&](Piece& half, std::size_t at, std::size_t from) {
        half.poles[at] = gp_Pnt2d(x[from] / w[from], y[from] / w[from]);
        if (rational)
            half.weights[at] = w[from];
    };
    for (std::size_t level = 0; level < n; ++level)
    {
        put(halves.first, level, 0);
        put(halves.second, n - 1 - level, n - 1 - level);
        for (std::size_t i = 0; i + 1 < n - level; ++i)
        {
            x[i] = 0.5 * (x[i] + x[i + 1]);
            y[i] = 0.5 * (y[i] + y[i + 1]);
            w[i] = 0.5 * (w[i] + w[i + 1]);
        }
    }
    return halves;
}

// The directions of a piece's derivative's poles: for a polynomial piece of poles P_i over a width h, degree
// (P_i+1 - P_i) / h. For a rational one (weights w_i positive), the derivative along a direction is N / w^2 with
// N = g' w - g w', g = sum of w_i (P_i . direction) B_i; N is a polynomial of twice the degree less one whose
// Bernstein coefficients are those of the vectors V_k below taken along the direction, and w is at most the
// largest weight. So along any direction the piece moves at least as fast as the slowest of V_k / (largest
// weight^2 h) along it.
std::vector<Direction> SpeedsOf(const Piece& piece)
{
    std::vector<Direction> speeds;
    const int p = static_cast<int>(piece.poles.size()) - 1;
    const double width = piece.to - piece.from;
    if (piece.weights.empty())
    {
        for (std::size_t i = 0; i + 1 < piece.poles.size(); ++i)
        {
            const gp_Pnt2d &a = piece.poles[i], &b = piece.poles[i + 1];
            speeds.push_back(DirectionOf(p * (b.X() - a.X()) / width, p * (b.Y() - a.Y()) / width));
        }
        return speeds;
    }
    std::vector<double> x(piece.poles.size()), y(x.size());
    const std::vector<double>& w = piece.weights;
    double heaviest = 0;
    const gp_Pnt2d origin = piece.poles.front();
    for (std::size_t at = 0; at < x.size(); ++at)
    {
        // Poles about the first: the curve moves alike, with less cancellation.
        x[at] = w[at] * (piece.poles[at].X() - origin.X());
        y[at] = w[at] * (piece.poles[at].Y() - origin.Y());
        heaviest = std::max(heaviest, w[at]);
    }
    const double scale = 1 / (heaviest * heaviest * width);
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
        speeds.push_back(DirectionOf(factor * vx, factor * vy));
    }
    return speeds;
}

// The box of a piece's poles, widened by `margin`.
TrimSpans::Extent BoxOf(const Piece& piece, double margin)
{
    const gp_Pnt2d& start = piece.poles.front();
    TrimSpans::Extent box{start.X(), start.Y(), start.X(), start.Y()};
    for (const gp_Pnt2d& pole : piece.poles)
        box = {std::min(box.x0, pole.X()), std::min(box.y0, pole.Y()), std::max(box.x1, pole.X()),
               std::max(box.y1, pole.Y())};
    return {box.x0 - margin, box.y0 - margin, box.x1 + margin, box.y1 + margin};
}

// Whether a piece's derivative at one of its ends (exactly its first or last derivative pole, times the ratio of
// the end weights for a rational piece) is slower than `needed`: then no part of it moves fast enough, however
// finely it is halved.
bool Stalls(const Piece& piece, double needed)
{
    const std::size_t n = piece.poles.size();
    if (n < 2)
        return true;
    const double rate = static_cast<double>(n - 1) / (piece.to - piece.from);
    const bool rational = !piece.weights.empty();
    const double first = rate * piece.poles[0].Distance(piece.poles[1]) *
                         (rational ? piece.weights[1] / piece.weights[0] : 1.);
    const double last = rate * piece.poles[n - 2].Distance(piece.poles[n - 1]) *
                        (rational ? piece.weights[n - 2] / piece.weights[n - 1] : 1.);
    return first < needed || last < needed;
}

// Goes over every two parts of a trim, in order, as the proof needs them: each part with the stretch of parts
// after it that moves fast enough along one direction with it (`speeds` of each part, at least `needed`), then
// each part beyond that stretch whose box may meet it (`meet`). `unproved(i, k)` is told of a part too slow on
// its own (k == i) and of each such later part, and returns whether to go on. Where a stretch reaches the last
// part, so does every later one's.
template <class Meet, class Unproved>
void GoOverParts(const std::vector<std::vector<Direction>>& speeds, double needed, Meet meet, Unproved unproved)
{
    const std::size_t count = speeds.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        Turning turning;
        for (const Direction& direction : speeds[i])
            turning.Add(direction.angle, direction.length);
        if (turning.empty || turning.Speed() < needed)
        {
            if (!unproved(i, i))
                return;
            continue;
        }
        std::size_t j = i;
        while (j + 1 < count)
        {
            Turning wider = turning;
            for (const Direction& direction : speeds[j + 1])
                wider.Add(direction.angle, direction.length);
            if (wider.Speed() < needed)
                break;
            turning = wider;
            ++j;
        }
        if (j + 1 == count)
            return;
        for (std::size_t k = j + 1; k < count; ++k)
            if (meet(i, k) && !unproved(i, k))
                return;
    }
}

// How often the parts left unproved are halved before the checker is left to tell.
constexpr int c_MostHalvings = 4;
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
    // The spans as Bezier arcs, made when first needed.
    std::optional<std::vector<Piece>> arcs;
    const auto bezier = [&]() -> std::vector<Piece>& {
        if (!arcs)
            arcs = BezierSpans(*spline, first, last);
        return *arcs;
    };
    const TrimSpans::Extent& hull = spans.hull;
    const double size = std::max({std::abs(hull.x0), std::abs(hull.x1), std::abs(hull.y0), std::abs(hull.y1)});
    // Two points 1e-9 apart in parameter must lie further apart than the tolerance and both points' rounding; a
    // hundredth more covers the rounding of the parameters' distance and of the speed.
    const double speedNeeded = 1.01 * (c_PointTolerance + 2 * c_Rounding * (1 + size)) / c_RootSeparation;
    if (spans.spans.size() == 1 && !spline->IsRational() &&
        OneSpanMovesAlongItsChord(*spline, first, last, speedNeeded))
        return true;
    std::vector<std::vector<Direction>> speeds;
    if (spline->IsRational())
        for (const Piece& arc : bezier())
            speeds.push_back(SpeedsOf(arc));
    else
        speeds = PolynomialSpeeds(*spline, first, last);
    const std::size_t count = speeds.size();
    if (count == 0 || count != spans.spans.size())
        return false;
    const auto exempt = [&](std::size_t a, std::size_t b) { return a < ends && b + ends >= count; };
    // The Bezier boxes, made when two spans' pole boxes first meet.
    std::optional<std::vector<TrimSpans::Extent>> bezierBoxes;
    // The parts of each pair left unproved.
    std::vector<bool> unproved(count, false);
    const auto mark = [&](std::size_t a, std::size_t b) {
        unproved[a] = unproved[b] = true;
        return true;
    };
    // A span slower than that at one of its ends (the derivative there from either side) has parts too slow
    // however finely it is halved: the checker is left to tell.
    std::vector<std::pair<double, double>> ranges;
    const TColStd_Array1OfReal& knots = spline->KnotSequence();
    ForEachSpanTouched(*spline, first, last, [&](int m) {
        ranges.emplace_back(std::max(first, knots(knots.Lower() + m)), std::min(last, knots(knots.Lower() + m + 1)));
    });
    const auto slowAt = [&](double at) {
        gp_Pnt2d point;
        gp_Vec2d derivative;
        spline->D1(at, point, derivative);
        return !(derivative.Magnitude() >= speedNeeded);
    };
    bool stalls = false;
    GoOverParts(
        speeds, speedNeeded,
        [&](std::size_t a, std::size_t b) {
            if (exempt(a, b) || !spans.spans[a].Meets(spans.spans[b]))
                return false;
            if (!bezierBoxes)
            {
                bezierBoxes.emplace();
                for (const Piece& arc : bezier())
                    bezierBoxes->push_back(BoxOf(arc, spans.margin));
            }
            return bezierBoxes->size() != count || (*bezierBoxes)[a].Meets((*bezierBoxes)[b]);
        },
        [&](std::size_t a, std::size_t b) {
            stalls = a == b && ranges.size() == count && (slowAt(ranges[a].first) || slowAt(ranges[a].second));
            return !stalls && mark(a, b);
        });
    if (stalls)
        return false;
    if (std::find(unproved.begin(), unproved.end(), true) == unproved.end())
        return true;
    // Where the spans cannot show it, smaller parts may: a slow span's halves may each move fast enough along a
    // direction of their own, a sharp turn's near halves may run on together, and boxes that meet may part. Each
    // round halves the parts left unproved and goes over all the parts again, until the parts grow past a budget
    // (a trim that does come back to itself would halve them without end).
    std::vector<Piece> pieces = std::move(bezier());
    if (pieces.size() != count)
        return false;
    const std::size_t budget = 2 * count + 32;
    for (int round = 0; round < c_MostHalvings; ++round)
    {
        std::vector<Piece> halved;
        for (std::size_t i = 0; i < pieces.size(); ++i)
        {
            if (!unproved[i])
            {
                halved.push_back(std::move(pieces[i]));
                continue;
            }
            auto [low, high] = Halves(pieces[i]);
            halved.push_back(std::move(low));
            halved.push_back(std::move(high));
        }
        if (halved.size() > budget)
            return false;
        pieces = std::move(halved);
        std::vector<std::vector<Direction>> pieceSpeeds;
        std::vector<TrimSpans::Extent> boxes;
        for (const Piece& piece : pieces)
        {
            pieceSpeeds.push_back(SpeedsOf(piece));
            boxes.push_back(BoxOf(piece, spans.margin));
        }
        unproved.assign(pieces.size(), false);
        GoOverParts(
            pieceSpeeds, speedNeeded,
            [&](std::size_t a, std::size_t b) {
                return !exempt(pieces[a].span, pieces[b].span) && boxes[a].Meets(boxes[b]);
            },
            [&](std::size_t a, std::size_t b) {
                stalls = a == b && Stalls(pieces[a], speedNeeded);
                return !stalls && mark(a, b);
            });
        if (stalls)
            return false;
        if (std::find(unproved.begin(), unproved.end(), true) == unproved.end())
            return true;
    }
    return false;
}
