// Where planes cut curved edges, against OCCT's GeomAPI_IntCS on the exact
// equivalents, and the rules of the whole-curve walk.
#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_hermite.h"
#include "curves/cedge_intersect_plane.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_polyline.h"
#include "curves/cedge_seg_point.h"
#include "curves/cedge_tangent.h"
#include "curves/circle_arcs.h"
#include "runtime/hvec.h"
#include "support/occt_curves.h"
#include "support/segment_fixtures.h"

#include <GC_MakeArcOfCircle.hxx>
#include <GC_MakeSegment.hxx>
#include <GeomAPI_IntCS.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Plane.hxx>
#include <gp_Circ.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace occt_curves;

namespace
{
struct plane
{
    double a, b, c, d;
};

// Planes through points of the curve (interior points, joints, ends) with
// normals in several directions.
std::vector<plane> planes_through(const cedge* head)
{
    const double normals[4][3] = {{1, 0, 0}, {0.3, 1, 0.2}, {0, 0.4, 1}, {-0.7, 0.2, 0.5}};
    std::vector<plane> out;
    for (int i = 0; i <= head->last; ++i)
    {
        const bool range = head[i].t_start != head[i].t_end;
        const double lo = range ? head[i].t_start : 0, hi = range ? head[i].t_end : 1;
        for (double u : {0.0, 0.37, 0.81, 1.0})
        {
            const point3 p = cedge_seg_point_final(head + i, lo + u * (hi - lo));
            for (const auto& n : normals)
                out.push_back({n[0], n[1], n[2], -(n[0] * p.x + n[1] * p.y + n[2] * p.z)});
        }
    }
    return out;
}

// The component of the curve's unit tangent at the hit along the plane's
// unit normal.
double normal_component(const cedge* head, const cedge_point_rec& hit, const plane& q)
{
    cedge_point_rec pos = hit;
    cedge_seg_point(pos.p, head + hit.seg, hit.t);
    pos.deriv_flag = 0;
    double T[3];
    cedge_tangent(T, head, pos);
    return (q.a * T[0] + q.b * T[1] + q.c * T[2]) / std::sqrt(q.a * q.a + q.b * q.b + q.c * q.c);
}

// Every crossing OCCT finds is among ours within 1e-9 of the size, and every
// one of ours lies on the plane within 1e-12 max(1, |coordinates|).
void expect_occt_hits(cedge* head, const Handle(Geom_Curve) & g, double size, int search_mode)
{
    for (const plane& q : planes_through(head))
    {
        SCOPED_TRACE(testing::Message() << q.a << " " << q.b << " " << q.c << " " << q.d);
        cedge_point_rec* hits = cedge_intersect_plane(head, 0, search_mode, 0, q.a, q.b, q.c, q.d);
        const size_t n = hits ? hvec_size(hits) : 0;
        const double norm = std::sqrt(q.a * q.a + q.b * q.b + q.c * q.c);
        for (size_t i = 0; i < n; ++i)
        {
            const double* p = hits[i].p;
            const double scale = std::fmax(1, std::fmax(std::fabs(p[0]), std::fmax(std::fabs(p[1]), std::fabs(p[2]))));
            EXPECT_LT(std::fabs(q.a * p[0] + q.b * p[1] + q.c * p[2] + q.d) / norm, 1e-12 * scale);
            const point3 on = cedge_seg_point_final(head + hits[i].seg, hits[i].t);
            EXPECT_LT(point3_distance(on, {p[0], p[1], p[2]}), 1e-12 * scale);
        }
        GeomAPI_IntCS occt(g, new Geom_Plane(q.a, q.b, q.c, q.d));
        ASSERT_TRUE(occt.IsDone());
        for (int k = 1; k <= occt.NbPoints(); ++k)
        {
            const gp_Pnt o = occt.Point(k);
            double best = INFINITY;
            size_t nearest = 0;
            for (size_t i = 0; i < n; ++i)
            {
                const double dist = o.Distance(gp_Pnt(hits[i].p[0], hits[i].p[1], hits[i].p[2]));
                if (dist < best)
                    best = dist, nearest = i;
            }
            // Along a tangential contact a point is fixed only to the square
            // root of the distance tolerance (OCCT reports two points there).
            const bool tangential = n > 0 && std::fabs(normal_component(head, hits[nearest], q)) < 1e-6;
            EXPECT_LT(best, (tangential ? 1e-6 : 1e-9) * size)
                << "OCCT's hit " << o.X() << " " << o.Y() << " " << o.Z();
        }
        hvec_free(hits);
    }
}
} // namespace

TEST(plane_intersection, every_crossing_occt_finds)
{
    // LIN: a polyline in space.
    const double P[4][3] = {{0, 0, 0}, {2, 1, -1}, {2.5, 4, 0}, {-1, 3, 2}};
    cedge* lines = cedge_polyline_3d(P, 4, 0);
    std::vector<Handle(Geom_BoundedCurve)> pieces;
    for (int i = 0; i < 3; ++i)
        pieces.push_back(
            GC_MakeSegment(gp_Pnt(P[i][0], P[i][1], P[i][2]), gp_Pnt(P[i + 1][0], P[i + 1][1], P[i + 1][2])).Value());
    {
        SCOPED_TRACE("lin");
        expect_occt_hits(lines, joined(pieces), 5, 0);
    }
    cedge_free(lines);

    // POLY: planar cubic Hermite spans placed by their maps.
    const double HP[4][2] = {{0, 0}, {3, 1}, {4, 4}, {1, 6}}, HT[4][2] = {{1, 0.5}, {2, 1.5}, {-0.5, 2}, {-2, 0}};
    cedge* h = cedge_from_points_tangents_2d(HP, HT, nullptr, 4, 0, nullptr);
    ASSERT_NE(h, nullptr);
    {
        SCOPED_TRACE("poly");
        expect_occt_hits(h, as_bspline(h), 7, 0);
    }
    cedge_free(h);

    {
        SCOPED_TRACE("ppoly");
        ppoly_pair pp;
        expect_occt_hits(pp.segs, pp.occt, 5, 0);
    }

    // RAT: a whole circle of four rational quarters.
    cedge* q = rational_quarter_arcs(4, 1, 2, 3);
    {
        SCOPED_TRACE("rat");
        expect_occt_hits(q, new Geom_Circle(gp_Ax2(gp_Pnt(1, 2, 0), gp::DZ(), gp::DX()), 3), 6, 0);
    }
    cedge_free(q);

    // TRIGCIRCLE: an arc in space, by the sampling search (the Newton
    // search gives at most one crossing per segment).
    const double C[3] = {1, -2, 0.5}, P1[3] = {4, 0, 0.5}, P2[3] = {-1, -2, 3};
    cedge* arc = circle_arc_about_centre(1, C, P1, P2);
    ASSERT_NE(arc, nullptr);
    const double r = std::hypot(3, 2, 0);
    const gp_Vec axis = gp_Vec(3, 2, 0).Crossed(gp_Vec(-2, 0, 2.5));
    const gp_Circ circ(gp_Ax2(gp_Pnt(1, -2, 0.5), gp_Dir(axis), gp_Dir(3, 2, 0)), r);
    const Handle(Geom_TrimmedCurve) occ = GC_MakeArcOfCircle(circ, gp_Pnt(4, 0, 0.5), gp_Pnt(-1, -2, 3), true);
    {
        SCOPED_TRACE("trigcircle");
        expect_occt_hits(arc, occ, 2 * r, 1);
    }
    cedge_free(arc);

    {
        SCOPED_TRACE("conic");
        conic_pair c;
        expect_occt_hits(c.segs, c.occt, 5, 1);
    }
    {
        SCOPED_TRACE("bspline");
        rational_bspline b;
        std::vector<cedge> segs = b.segments({0.5, 1.7, 3.2});
        expect_occt_hits(segs.data(), new Geom_TrimmedCurve(b.occt, 0.5, 3.2), 8, 1);
    }
}

namespace
{
size_t count_of(const cedge_point_rec* hits)
{
    return hits ? hvec_size(hits) : 0;
}

// A parabolic bulge from (1, 0, 0) to (2, 0, 0) reaching y = 1 at its middle.
struct bulge
{
    double data[9] = {0, 1, 1, -4, 4, 0, 0, 0, 0};
    cedge seg{};
    bulge()
    {
        seg.type = SEG_PPOLY;
        seg.n = 3;
        seg.data = data;
        seg.p0[0] = 1, seg.p1[0] = 2;
    }
};
} // namespace

TEST(plane_intersection, straight_segments_joints_and_end_segments)
{
    const double P[3][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    cedge* line = cedge_polyline_3d(P, 3, 0);
    // Lying in the plane: no hit at all.
    EXPECT_EQ(cedge_intersect_plane(line, 0, 0, 0, 0, 0, 1, 0), nullptr);
    // Through the joint: once as the end of segment 0, once as the start of 1.
    cedge_point_rec* hits = cedge_intersect_plane(line, 0, 0, 0, 1, 0, 0, -1);
    ASSERT_EQ(count_of(hits), 2u);
    EXPECT_EQ(hits[0].seg, 0);
    EXPECT_EQ(hits[0].t, 1);
    EXPECT_EQ(hits[1].seg, 1);
    EXPECT_EQ(hits[1].t, 0);
    EXPECT_EQ(hits[0].deriv_flag, 1);
    hvec_free(hits);
    cedge_free(line);

    // An end on the plane counts a little outside the segment, and a mapped
    // segment's hit is a world point like every other type's.
    cedge* one = cedge_polyline_3d(P, 2, 0);
    double shift[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0};
    one->xform = shift;
    hits = cedge_intersect_plane(one, 0, 0, 0, 1, 0, 0, -(11 + 1e-13));
    ASSERT_EQ(count_of(hits), 1u);
    EXPECT_EQ(hits[0].deriv_flag, 1);
    EXPECT_NEAR(hits[0].t, 1 + 1e-13, 1e-15);
    EXPECT_NEAR(hits[0].p[0], 11 + 1e-13, 1e-14);
    hvec_free(hits);
    hits = cedge_intersect_plane(one, 0, 0, 0, 2, 0, 0, -21);
    ASSERT_EQ(count_of(hits), 1u);
    EXPECT_DOUBLE_EQ(hits[0].p[0], 10.5);
    EXPECT_EQ(hits[0].deriv_flag, 0);
    hvec_free(hits);
    one->xform = nullptr;
    cedge_free(one);

    // An end segment reaches past the curve by ext times the longest length;
    // past an interior joint its hits belong to the next segment.
    bulge b;
    EXPECT_EQ(cedge_intersect_plane(&b.seg, 0, 0, 0, 1, 0, 0, -2.3), nullptr);
    hits = cedge_intersect_plane(&b.seg, 0, 0, 0.5, 1, 0, 0, -2.3);
    ASSERT_EQ(count_of(hits), 1u);
    EXPECT_NEAR(hits[0].t, 1.3, 1e-14);
    hvec_free(hits);
    cedge two[2] = {b.seg, {}};
    two[0].last = two[1].last = 1;
    two[1].idx = 1;
    two[1].type = SEG_LIN;
    two[1].p0[0] = 2, two[1].p1[0] = 3;
    hits = cedge_intersect_plane(two, 0, 0, 0.5, 1, 0, 0, -2.3);
    ASSERT_EQ(count_of(hits), 1u);
    EXPECT_EQ(hits[0].seg, 1);
    hvec_free(hits);
}

TEST(plane_intersection, chord_skipping_and_the_two_searches)
{
    // A bulge between two straight segments crosses y = 0.5 twice while its
    // chord stays on the x axis: skipped by chord, found otherwise.
    bulge b;
    cedge three[3] = {{}, b.seg, {}};
    for (int i = 0; i < 3; ++i)
        three[i].last = 2, three[i].idx = i;
    three[0].type = three[2].type = SEG_LIN;
    three[0].p1[0] = 1;
    three[2].p0[0] = 2, three[2].p1[0] = 3;
    EXPECT_EQ(cedge_intersect_plane(three, 1, 0, 0, 0, 1, 0, -0.5), nullptr);
    cedge_point_rec* hits = cedge_intersect_plane(three, 0, 0, 0, 0, 1, 0, -0.5);
    ASSERT_EQ(count_of(hits), 2u);
    EXPECT_EQ(hits[0].seg, 1);
    hvec_free(hits);

    // A half circle from (1, 0) to (-1, 0): its chord is parallel to y = c.
    double half[2] = {std::numbers::pi, 1};
    cedge arc{};
    arc.type = SEG_TRIGCIRCLE;
    arc.data = half;
    arc.p0[0] = 1, arc.p1[0] = -1;
    struct row
    {
        double y;
        int mode;
        size_t count;
    } rows[] = {{0.5, 0, 0}, {0.5, 1, 2}, {1, 0, 0}, {1, 1, 1}};
    for (const row& w : rows)
    {
        SCOPED_TRACE(testing::Message() << w.y << " " << w.mode);
        hits = cedge_intersect_plane(&arc, 0, w.mode, 0, 0, 1, 0, -w.y);
        ASSERT_EQ(count_of(hits), w.count);
        for (size_t i = 0; i < w.count; ++i)
            EXPECT_NEAR(hits[i].p[1], w.y, 1e-12);
        hvec_free(hits);
    }
    // A plane through the start: the end candidate alone, the search adds
    // no second record within 1e-12 of the end.
    const int before = cip_statistics().calls.load();
    hits = cedge_intersect_plane(&arc, 0, 1, 0, 1, 0, 0.3, -1);
    ASSERT_EQ(count_of(hits), 1u);
    EXPECT_EQ(hits[0].t, 0);
    hvec_free(hits);
    EXPECT_EQ(cip_statistics().calls.load(), before + 1);
}

TEST(plane_intersection, every_segment_type_against_dense_sampling)
{
    segment_fixtures::fixtures f;
    for (const auto& item : segment_fixtures::regular_items(f))
    {
        SCOPED_TRACE(item.name);
        const cedge& seg = item.seg;
        const bool range = seg.t_start != seg.t_end;
        const double lo = range ? seg.t_start : 0, hi = range ? seg.t_end : 1;
        const point3 a = cedge_seg_point_final(&seg, lo), b = cedge_seg_point_final(&seg, hi);
        const double size = std::fmax(1, point3_distance(a, b));
        const double normals[3][3] = {{1, 0.2, 0}, {0.1, 1, 0.3}, {0.3, -0.2, 1}};
        for (double u : {0.3, 0.55})
            for (const auto& n : normals)
            {
                const point3 p = cedge_seg_point_final(&seg, lo + u * (hi - lo));
                const double d = -(n[0] * p.x + n[1] * p.y + n[2] * p.z);
                auto fn = [&](double t)
                {
                    const point3 q = cedge_seg_point_final(&seg, t);
                    return n[0] * q.x + n[1] * q.y + n[2] * q.z + d;
                };
                // The reference: sign changes of 2,000 samples, bisected.
                std::vector<double> reference;
                const int m = 2000;
                for (int i = 0; i < m; ++i)
                {
                    double t0 = lo + (hi - lo) * i / m, t1 = lo + (hi - lo) * (i + 1) / m;
                    double f0 = fn(t0);
                    if (!(f0 * fn(t1) < 0))
                        continue;
                    for (int k = 0; k < 60; ++k)
                    {
                        const double mid = (t0 + t1) / 2, fm = fn(mid);
                        (fm * f0 < 0 ? t1 : t0) = mid;
                        if (fm * f0 >= 0)
                            f0 = fm;
                    }
                    reference.push_back((t0 + t1) / 2);
                }
                cedge one = seg;
                cedge_point_rec* hits = cedge_intersect_plane(&one, 0, 1, 0, n[0], n[1], n[2], d);
                const size_t count = hits ? hvec_size(hits) : 0;
                const double norm = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                for (size_t i = 0; i < count; ++i)
                {
                    const double* h = hits[i].p;
                    const double scale = std::fmax(1, std::fmax(std::fabs(h[0]), std::fmax(std::fabs(h[1]), std::fabs(h[2]))));
                    EXPECT_LT(std::fabs(n[0] * h[0] + n[1] * h[1] + n[2] * h[2] + d) / norm, 1e-12 * scale);
                }
                for (double t : reference)
                {
                    const point3 r = cedge_seg_point_final(&seg, t);
                    double best = INFINITY;
                    for (size_t i = 0; i < count; ++i)
                        best = std::fmin(best, point3_distance(r, {hits[i].p[0], hits[i].p[1], hits[i].p[2]}));
                    EXPECT_LT(best, 1e-9 * size) << "u " << u << " normal " << n[0] << " " << n[1] << " " << n[2]
                                                 << " reference t " << t;
                }
                hvec_free(hits);
            }
    }
}

TEST(plane_intersection, all_candidates_rejected_give_an_empty_array)
{
    // A long bulge from the origin to (1000, 0, 0) and a plane 5e-10 before
    // its start: the chord puts the start within 1e-12 of the plane as a
    // fraction of its length, but the start lies farther from the plane than
    // 1e-12 of its coordinates, so the one candidate is rejected.
    double data[9] = {0, 1000, 0, -1, 1, 0, 0, 0, 0};
    cedge seg{};
    seg.type = SEG_PPOLY;
    seg.n = 3;
    seg.data = data;
    seg.p1[0] = 1000;
    cedge_point_rec* single = cedge_intersect_plane_single_ext(&seg, 0, 0, 1, 0, 0, 5e-10);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(hvec_size(single), 0u);
    hvec_free(single);
    cedge_point_rec* whole = cedge_intersect_plane(&seg, 0, 0, 0, 1, 0, 0, 5e-10);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(hvec_size(whole), 0u);
    hvec_free(whole);
}
