#pragma once

// Boxes that hold a trim in a face's parameter plane span by span, for telling cheaply that two trims cannot
// come within an intersection's tolerance of each other. A box of a whole trim holds much of the plane; the
// boxes of its B-spline spans' poles (each span lies within its poles' hull) hold only the curve's own strip.
// With its derivative's poles, the same spans tell that a trim cannot come back to itself. Only kernel sources
// include this.

#include <Bnd_Box2d.hxx>
#include <Geom2dAdaptor_Curve.hxx>

#include <vector>

struct TrimSpans
{
    struct Extent
    {
        double x0, y0, x1, y1;
        bool Meets(const Extent& other) const
        {
            return x0 <= other.x1 && other.x0 <= x1 && y0 <= other.y1 && other.y0 <= y1;
        }
    };
    std::vector<Extent> spans;
    Extent hull{};
    // How far every box is widened beyond what it holds.
    double margin = 0;

    // Whether some span box of one trim meets one of the other's: only then can the trims come within an
    // intersection's tolerance of each other.
    bool Meet(const TrimSpans& other) const;
};

// The boxes of the poles of each span of a B-spline trim that [first, last] touches; other curves, and a range
// that touches no span, keep `box`, the whole trim's. Each is widened by 1e-6 plus 1e-6 of the box's size: ten
// thousand times the checker's intersection tolerance (1e-10) and more, so that no rounding of the boxes or of an
// intersection brings a pair told apart within its reach. Empty for a void `box`.
TrimSpans SpansOfTrim(const Geom2dAdaptor_Curve& curve, double first, double last, const Bnd_Box2d& box);

// Whether the checker's intersection of a trim with itself (over [first, last], at its tolerance of 1e-10) can
// find no point, shown without it. That intersection takes a point only where two parameters more than 1e-9
// apart (ten times its parameter tolerance) give points within 1e-10. Two points of the trim can be that close
// only if the stretch between them turns its back on itself or two of its spans' boxes meet: a stretch whose
// derivative's poles lie in an open half-plane moves along the half-plane's direction at least as fast as the
// slowest pole's share of it (a span's derivative lies within its poles' hull), and where that speed keeps two
// points 1e-9 apart in parameter further apart than 1e-10 and the points' rounding, no point is taken.
// So it holds where the range touches one span of a polynomial trim whose derivative's poles all move along
// its chord that fast, and where every two spans of `spans` (SpansOfTrim over the same range) lie on such a
// stretch or have boxes apart: the boxes of the poles each span is made of or, where those meet (spans up to the degree
// apart share poles, so a stretch turning within a few spans always meets them), the boxes of their Bezier
// poles, each span lying within the hull of its own, widened alike. A rational trim's spans move at least as fast as Bernstein coefficients of their derivative's
// numerator over their largest weight squared. Where spans too slow alone or pairs of spans are left unproved (a
// span's derivative poles spread about more than its speed, two neighbours turning too sharply together, boxes
// meeting across a narrow gap), the same is shown over halves of those spans (each part a Bezier arc of its own,
// lying within its poles' hull and its derivative within theirs), halved again up to four times while the parts
// stay within a budget. False for other curves than B-splines whose spans or parts that holds for,
// and for periodic ones. Pairs of one of the first `ends` spans and one of the last `ends` are taken as shown
// apart by the caller (a closed trim's spans about its closure).
bool CannotMeetItself(const Geom2dAdaptor_Curve& curve, double first, double last, const TrimSpans& spans,
                      std::size_t ends = 0);
