// Closest points of two curved edges against OCCT's GeomAPI_ExtremaCurveCurve
// and the distances of the curves' free ends.
#include "curves/cedge.h"
#include "curves/cedge_closed.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_hermite.h"
#include "curves/cedge_pair_closest.h"
#include "curves/cedge_polyline.h"
#include "curves/circle_arcs.h"
#include "support/occt_curves.h"

#include <GC_MakeArcOfCircle.hxx>
#include <GC_MakeSegment.hxx>
#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_Circle.hxx>
#include <gp_Circ.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace occt_curves;

namespace
{
// OCCT's nearest distance of two bounded curves: their extrema, and the
// ends of each projected onto the other.
double occt_distance(const Handle(Geom_Curve) & g, const Handle(Geom_Curve) & h)
{
    // Starting at infinity lets every later fmin work unconditionally, also when the curves have
    // no common perpendicular at all.
    double d = INFINITY;
    GeomAPI_ExtremaCurveCurve ext(g, h);
    // LowerDistance throws when no extremum was found, so the count is tested first.
    if (ext.NbExtrema() > 0)
        d = ext.LowerDistance();
    // Both orders are needed: the nearest pair may join an end of g to the interior of h or the
    // reverse.
    for (const auto& [from, to] : {std::pair{g, h}, std::pair{h, g}})
        for (double t : {from->FirstParameter(), from->LastParameter()})
        {
            const gp_Pnt p = from->Value(t);
            GeomAPI_ProjectPointOnCurve proj(p, to);
            if (proj.NbPoints() > 0)
                d = std::fmin(d, proj.LowerDistance());
            // A projection yields only perpendicular feet, and there may be none within the bounds
            // of the target. Measuring end to end covers the pairs where both nearest points are
            // curve ends.
            d = std::fmin(d, std::fmin(p.Distance(to->Value(to->FirstParameter())),
                                       p.Distance(to->Value(to->LastParameter()))));
        }
    return d;
}

// Measures between the two reported positions evaluated on the curves, not from any distance the
// search itself may hold. A negative sega counts as no result and becomes infinity, which fails
// the EXPECT_LE against a finite OCCT distance.
double our_distance(cedge* a, cedge* b, cedge_pair_pos* pos)
{
    *pos = {0, -1, 0, -1};
    cedge_pair_closest_points(a, b, pos, 1e-14, 1e-10);
    if (pos->sega < 0)
        return INFINITY;
    // The segment numbers count from the head of each chain, and ta and tb are local to their
    // segment, so both parts are needed to find the point.
    return point3_distance(cedge_seg_point_final(a + pos->sega, pos->ta), cedge_seg_point_final(b + pos->segb, pos->tb));
}

// The two points must differ: GC_MakeSegment has no result for coincident points and Value() then
// throws. OCCT parametrises the segment by length, unlike the cedge, so callers compare distances
// and not parameters.
Handle(Geom_Curve) segment_of(const double (&p)[3], const double (&q)[3])
{
    const Handle(Geom_TrimmedCurve) g = GC_MakeSegment(gp_Pnt(p[0], p[1], p[2]), gp_Pnt(q[0], q[1], q[2])).Value();
    return Handle(Geom_Curve)(g);
}
} // namespace

TEST(closest_points, against_occt)
{
    // One case in both representations: a and b are the chains under test, g and h the same curves
    // in OCCT. The size is a rough extent that scales the tolerance, so 3 allows 3e-9 and 2000
    // allows 2e-6.
    struct pair
    {
        std::string name;
        cedge *a, *b;
        Handle(Geom_Curve) g, h;
        double size;
    };
    std::vector<pair> pairs;
    // Crossing lines.
    const double L1[2][3] = {{0, 0, 0}, {2, 2, 0}}, L2[2][3] = {{0, 2, 0}, {2, 0, 0}};
    pairs.push_back({"crossing lines", cedge_polyline_3d(L1, 2, 0), cedge_polyline_3d(L2, 2, 0),
                     segment_of(L1[0], L1[1]), segment_of(L2[0], L2[1]), 3});
    // Skew arcs: a TRIGCIRCLE arc in space and a rational half circle.
    const double C[3] = {1, -2, 0.5}, P1[3] = {4, 0, 0.5}, P2[3] = {-1, -2, 3};
    // The radius is the distance of P1 from C, sqrt(13) or about 3.606. P2 is only about 3.202
    // away, so it fixes the direction in which the arc ends and is not itself on the circle.
    const double r = std::hypot(3, 2, 0);
    // The cross product of the two radius vectors, (5, -7.5, 4), orients the circle so that the
    // arc from P1 to P2 in the positive sense is the short one, about 121 degrees.
    const gp_Vec axis = gp_Vec(3, 2, 0).Crossed(gp_Vec(-2, 0, 2.5));
    const gp_Circ circ(gp_Ax2(gp_Pnt(1, -2, 0.5), gp_Dir(axis), gp_Dir(3, 2, 0)), r);
    pairs.push_back({"skew arcs", circle_arc_about_centre(1, C, P1, P2), rational_quarter_arcs(2, 0, 1, 2),
                     Handle(Geom_Curve)(GC_MakeArcOfCircle(circ, gp_Pnt(4, 0, 0.5), gp_Pnt(-1, -2, 3), true).Value()),
                     new Geom_TrimmedCurve(new Geom_Circle(gp_Ax2(gp_Pnt(0, 1, 0), gp::DZ(), gp::DX()), 2), 0,
                                           std::numbers::pi),
                     6});
    // Splines: planar Hermite spans against power polynomials in space, and
    // a rational B-spline against the skew arc.
    const double HP[4][2] = {{0, 0}, {3, 1}, {4, 4}, {1, 6}}, HT[4][2] = {{1, 0.5}, {2, 1.5}, {-0.5, 2}, {-2, 0}};
    cedge* h = cedge_from_points_tangents_2d(HP, HT, nullptr, 4, 0, nullptr);
    ppoly_pair pp;
    pairs.push_back({"splines", h, pp.segs, as_bspline(h), pp.occt, 8});
    rational_bspline spline;
    // The chain in the pair below points into this vector, so it must stay alive and unresized
    // until the loop has run.
    std::vector<cedge> bsegs = spline.segments({0, 1, 2.5, 4});
    // The arc is built anew instead of reusing the chain of the skew arcs, because the loop frees
    // a after each pair.
    pairs.push_back({"B-spline and arc", circle_arc_about_centre(1, C, P1, P2), bsegs.data(),
                     Handle(Geom_Curve)(GC_MakeArcOfCircle(circ, gp_Pnt(4, 0, 0.5), gp_Pnt(-1, -2, 3), true).Value()),
                     spline.occt, 8});
    // The nearest point at a free end: a line pointing away from an arc.
    const double E[2][3] = {{3, 0.5, 0}, {6, 0.5, 1}};
    // The line's start (3, 0.5, 0) is sqrt(9.25) - 2, about 1.041, from the arc, and every further
    // point of the line is farther away.
    pairs.push_back({"free end", cedge_polyline_3d(E, 2, 0), rational_quarter_arcs(1, 0, 0, 2), segment_of(E[0], E[1]),
                     new Geom_TrimmedCurve(new Geom_Circle(gp_Ax2(gp::Origin(), gp::DZ(), gp::DX()), 2), 0,
                                           std::numbers::pi / 2),
                     6});
    // A closed chain (no end checks) and a line passing outside it.
    const double O[2][3] = {{-3, 2.5, 1}, {3, 2.5, -1}};
    // The line passes through (0, 2.5, 0) at its middle, which is 0.5 from the circle's point (0,
    // 2, 0).
    pairs.push_back({"closed chain", rational_quarter_arcs(4, 0, 0, 2), cedge_polyline_3d(O, 2, 0),
                     new Geom_Circle(gp_Ax2(gp::Origin(), gp::DZ(), gp::DX()), 2), segment_of(O[0], O[1]), 6});
    // Lengths 10,000 apart, and a chain with a zero-length segment.
    const double S[2][3] = {{1, 1e-4, 0.3}, {1, 2e-4, 0.3}}, Z[4][3] = {{0, -1, 0}, {1, -1, 0}, {1, -1, 0}, {2, 1, 0}};
    const double Llong[2][3] = {{-1000, 0, 0}, {1000, 0, 0.5}};
    pairs.push_back({"length ratio", cedge_polyline_3d(S, 2, 0), cedge_polyline_3d(Llong, 2, 0), segment_of(S[0], S[1]),
                     segment_of(Llong[0], Llong[1]), 2000});
    // Points 1 and 2 coincide, so the middle segment has no length. The OCCT curve is joined from
    // the other two alone, as GC_MakeSegment cannot make that one. L2 crosses the last segment at
    // (5/3, 1/3, 0).
    cedge* zero = cedge_polyline_3d(Z, 4, 0);
    pairs.push_back({"zero-length segment", zero, cedge_polyline_3d(L2, 2, 0),
                     joined({Handle(Geom_BoundedCurve)(GC_MakeSegment(gp_Pnt(0, -1, 0), gp_Pnt(1, -1, 0)).Value()),
                             Handle(Geom_BoundedCurve)(GC_MakeSegment(gp_Pnt(1, -1, 0), gp_Pnt(2, 1, 0)).Value())}),
                     segment_of(L2[0], L2[1]), 3});

    for (pair& w : pairs)
    {
        SCOPED_TRACE(w.name);
        ASSERT_NE(w.a, nullptr);
        cedge* b = w.b;
        cedge_pair_pos pos{};
        const double ours = our_distance(w.a, b, &pos);
        const double theirs = occt_distance(w.g, w.h);
        // An upper bound is enough: ours is measured between points of the two curves, so a
        // smaller value would mean that OCCT had missed a nearer pair.
        EXPECT_LE(ours, theirs + 1e-9 * w.size) << ours << " " << theirs;
        // The same pair the other way round.
        EXPECT_LE(our_distance(b, w.a, &pos), theirs + 1e-9 * w.size);
        cedge_free(w.a);
        if (w.b != pp.segs && w.b != bsegs.data())
            cedge_free(w.b); // the fixtures' own segments stay with them
    }
}

TEST(closest_points, crossing_free_ends_and_closed_chains)
{
    const double L1[2][3] = {{0, 0, 0}, {2, 2, 0}}, L2[2][3] = {{0, 2, 0}, {2, 0, 0}};
    cedge *a = cedge_polyline_3d(L1, 2, 0), *b = cedge_polyline_3d(L2, 2, 0);
    cedge_pair_pos pos{};
    // The lines cross at (1, 1, 0), the middle of both, hence 0.5 for each parameter.
    cedge_pair_closest_points(a, b, &pos, 1e-14, 1e-10);
    EXPECT_NEAR(pos.ta, 0.5, 1e-12);
    EXPECT_NEAR(pos.tb, 0.5, 1e-12);
    cedge_free(a);
    cedge_free(b);

    // A line pointing away from a quarter arc: its start, segment 0 t 0.
    const double E[3][3] = {{3, 0.5, 0}, {6, 0.5, 1}, {7, 0.5, 1}};
    cedge* line = cedge_polyline_3d(E, 3, 0);
    cedge* arc = rational_quarter_arcs(1, 0, 0, 2);
    // Presetting -1 keeps the zeros expected below from passing on a record that the call left
    // untouched.
    pos = {-1, -1, -1, -1};
    // The line goes in second here, so its position comes back in segb and tb.
    cedge_pair_closest_points(arc, line, &pos, 1e-14, 1e-10);
    EXPECT_EQ(pos.segb, 0);
    // Compared exactly: the free end has to be reported as the end itself, not as a parameter that
    // converged close to it.
    EXPECT_EQ(pos.tb, 0);
    cedge_free(line);
    cedge_free(arc);

    EXPECT_EQ(cedge_is_closed(nullptr), 0);
    cedge* circle = rational_quarter_arcs(4, 0, 0, 1);
    EXPECT_EQ(cedge_is_closed(circle), 1);
    cedge_free(circle);
}
