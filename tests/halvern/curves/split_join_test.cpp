// Splitting, cutting out and joining curved edges.
#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_cut_out.h"
#include "curves/cedge_distance_query.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_join.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_point.h"
#include "curves/cedge_polyline.h"
#include "curves/cedge_segments.h"
#include "curves/cedge_split.h"
#include "curves/circle_arcs.h"
#include "curves/typed_data.h"
#include "runtime/hvec.h"
#include "support/counting_allocator.h"
#include "support/segment_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace segment_fixtures;

namespace
{
double gap(point3 a, point3 b)
{
    return point3_distance(a, b);
}

// Distance of the final point of c at its segment i, local t, from the curve f.
double off_curve(const cedge* f, const cedge* c, int i, double t)
{
    const point3 p = cedge_seg_point_final(c + i, t);
    cedge_point_rec r{};
    cedge_distance_query(&r, f, 0, p.x, p.y, p.z, 1e-14, 1e-12, -1, 0);
    return std::isfinite(r.p[0]) ? gap(p, {r.p[0], r.p[1], r.p[2]}) : INFINITY;
}

cedge_point_rec on(const cedge* head, int seg, double t)
{
    cedge_point_rec r = at(head[seg], t, 0);
    r.seg = seg;
    return r;
}

double param_of(const cedge& s, double u)
{
    const bool range = s.t_start != s.t_end;
    return range ? s.t_start + u * (s.t_end - s.t_start) : u;
}
} // namespace

TEST(cedge_split, every_segment_type_splits_into_pieces_of_the_curve)
{
    fixtures f;
    std::vector<fixtures::item> items = regular_items(f);
    // A curved segment on the surface too, whose pieces take the cut's (u, v).
    for (const auto& item : f.items)
        if (item.name == "ppoly")
        {
            cedge on_surface = item.seg;
            on_surface.comp = 1;
            on_surface.sfcdata = f.patch;
            items.push_back({"ppoly on a surface", on_surface, 0.45});
        }
    for (const auto& item : items)
    {
        SCOPED_TRACE(item.name);
        // Stored ends exactly where the parametric forms start and end
        // (the others are defined by their ends).
        cedge seg = item.seg;
        if (seg.type == SEG_PPOLY || seg.type == SEG_RAT || seg.type == SEG_FUNCTION)
        {
            cedge_seg_point(seg.p0, &seg, 0);
            cedge_seg_point(seg.p1, &seg, 1);
        }
        const cedge* s = &seg;
        const cedge_point_rec r = on(s, 0, item.t);
        cedge *A = nullptr, *B = nullptr;
        cedge_split(s, r, &A, &B, 1e-13);
        ASSERT_NE(A, nullptr);
        ASSERT_NE(B, nullptr);
        const point3 Q = cedge_seg_point_final(s, item.t);
        const double size = std::fmax(1, gap(cedge_seg_start_point(s), cedge_seg_end_point(s)));
        EXPECT_LT(gap(cedge_start_point(A), cedge_seg_point_final(s, param_of(*s, 0))), 1e-12 * size);
        EXPECT_LT(gap(cedge_end_point(A), Q), 1e-12 * size);
        EXPECT_LT(gap(cedge_start_point(B), Q), 1e-12 * size);
        EXPECT_LT(gap(cedge_end_point(B), cedge_seg_point_final(s, param_of(*s, 1))), 1e-12 * size);
        for (double u : {0.2, 0.5, 0.8})
        {
            EXPECT_LT(off_curve(s, A, 0, param_of(*A, u)), 1e-12 * size) << u;
            EXPECT_LT(off_curve(s, B, 0, param_of(*B, u)), 1e-12 * size) << u;
        }
        if (seg.comp)
            for (const cedge* piece : {A, B})
            {
                // Each piece carries the (u, v) of its own ends.
                const auto* rec = static_cast<const sfcdata*>(piece->sfcdata);
                ASSERT_NE(rec, f.patch);
                ASSERT_EQ(rec->version, 5);
                ASSERT_EQ(hvec_size(rec->vertex_uv), 2u);
                EXPECT_EQ(rec->vertex_uv[0][0], piece->p0[0]);
                EXPECT_EQ(rec->vertex_uv[0][1], piece->p0[1]);
                EXPECT_EQ(rec->vertex_uv[1][0], piece->p1[0]);
                EXPECT_EQ(rec->vertex_uv[1][1], piece->p1[1]);
            }
        cedge probe = seg;
        probe.arclen = 0;
        const double L = cedge_seg_arclength(&probe);
        EXPECT_NEAR(cedge_arclength(A) + cedge_arclength(B), L, 1e-12 * L);
        cedge* joined = cedge_join(A, B);
        ASSERT_NE(joined, nullptr);
        EXPECT_EQ(joined->last, 1);
        EXPECT_NEAR(cedge_arclength(joined), L, 1e-12 * L);
        cedge_free(joined);
        cedge_free(A);
        cedge_free(B);
    }
}

TEST(cedge_split, parameter_and_abscissa_maps)
{
    fixtures f;
    struct row
    {
        const char* name;
        double t, scale_a;
    } rows[] = {{"ppoly", 0.25, 0.25}, {"poly space", 0.25, 0.25}, {"rat", 0.25, 0.25}};
    for (const row& w : rows)
    {
        SCOPED_TRACE(w.name);
        cedge s{};
        for (const auto& item : f.items)
            if (item.name == w.name)
                s = item.seg;
        if (s.type == SEG_POLY)
            s.p1[0] = 4; // x from 0 to 4, the point at x = 1
        cedge *A = nullptr, *B = nullptr;
        cedge_split(&s, on(&s, 0, w.t), &A, &B, 1e-13);
        ASSERT_NE(A, nullptr);
        ASSERT_NE(B, nullptr);
        for (double u : {0.0, 0.3, 1.0})
        {
            EXPECT_LT(gap(cedge_seg_point_final(A, u), cedge_seg_point_final(&s, w.scale_a * u)), 1e-14);
            EXPECT_LT(gap(cedge_seg_point_final(B, u), cedge_seg_point_final(&s, 0.25 + 0.75 * u)), 1e-14);
        }
        cedge_free(A);
        cedge_free(B);
    }
    // A B-spline span over [2, 5] cut at 3: [2, 3] and [3, 5], neither
    // closed nor periodic.
    for (const auto& item : f.items)
        if (item.name == "bspline")
        {
            cedge s = item.seg;
            f.curve.PROP2 = f.curve.PROP4 = 1;
            for (int i = 0; i < 6; ++i)
                f.knots[i] = 2 + 3 * f.knots[i];
            s.t_start = 2, s.t_end = 5;
            cedge_point_rec r = at(s, 3, 0);
            cedge *A = nullptr, *B = nullptr;
            cedge_split(&s, r, &A, &B, 1e-13);
            ASSERT_NE(A, nullptr);
            ASSERT_NE(B, nullptr);
            EXPECT_EQ(A->t_start, 2);
            EXPECT_EQ(A->t_end, 3);
            EXPECT_EQ(B->t_start, 3);
            EXPECT_EQ(B->t_end, 5);
            for (const cedge* c : {A, B})
            {
                const auto* curve = static_cast<const cedge_bspline_data*>(c->data)->curve;
                EXPECT_EQ(curve->PROP2, 0);
                EXPECT_EQ(curve->PROP4, 0);
            }
            EXPECT_LT(gap(cedge_seg_point_final(A, 2.5), cedge_seg_point_final(&s, 2.5)), 1e-14);
            cedge_free(A);
            cedge_free(B);
        }
}

TEST(cedge_split, joints_ends_and_wanted_parts)
{
    const double pts[6][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}};
    cedge* c = cedge_polyline_3d(pts, 6, 0);
    // Within the tolerance of the joint between segments 2 and 3.
    cedge_point_rec r = on(c, 2, 1 - 1e-15);
    cedge *A = nullptr, *B = nullptr;
    cedge_split(c, r, &A, &B, 1e-13);
    ASSERT_NE(A, nullptr);
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(A->last, 2);
    EXPECT_EQ(B->last, 1);
    EXPECT_EQ(A[2].p1[0], 3);
    EXPECT_EQ(B->p0[0], 3);
    cedge_free(A);
    cedge_free(B);
    // Exactly equal required with tol 0: segment 2 is cut.
    cedge_split(c, r, &A, &B, 0);
    EXPECT_EQ(A->last, 2);
    EXPECT_EQ(B->last, 2);
    cedge_free(A);
    cedge_free(B);
    // The very start is no joint: a zero-length piece.
    cedge_split(c, on(c, 0, 0), &A, &B, 1e-13);
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(A->last, 0);
    EXPECT_EQ(cedge_arclength(A), 0);
    EXPECT_EQ(B->last, 4);
    cedge_free(A);
    cedge_free(B);
    // Only the part after is wanted.
    B = nullptr;
    cedge_split(c, on(c, 1, 0.5), nullptr, &B, 1e-13);
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(B->last, 3);
    EXPECT_DOUBLE_EQ(B->p0[0], 1.5);
    cedge_free(B);
    cedge_free(c);
}

TEST(cedge_join, order_reversal_and_gaps)
{
    const double a[2][3] = {{0, 0, 0}, {1, 0, 0}}, b[2][3] = {{1, 0, 0}, {1, 1, 0}}, e[2][3] = {{1, 1, 0}, {1, 0, 0}};
    const double far[2][3] = {{11, 0, 0}, {12, 0, 0}};
    cedge *A = cedge_polyline_3d(a, 2, 0), *Bc = cedge_polyline_3d(b, 2, 0), *E = cedge_polyline_3d(e, 2, 0);
    cedge* F = cedge_polyline_3d(far, 2, 0);
    cedge* j = cedge_join(A, Bc);
    EXPECT_EQ(j[1].p0[1], 0);
    EXPECT_EQ(j[1].idx, 1);
    cedge_free(j);
    j = cedge_join(A, E); // meet end to end: the second reversed
    EXPECT_EQ(j[1].p0[0], 1);
    EXPECT_EQ(j[1].p0[1], 0);
    EXPECT_EQ(cedge_end_point(j).y, 1);
    EXPECT_EQ(E->p0[1], 1); // input unchanged
    cedge_free(j);
    j = cedge_join(A, F);
    EXPECT_EQ(j->last, 1);
    EXPECT_EQ(j[1].p0[0], 11);
    cedge_free(j);
    for (cedge* c : {A, Bc, E, F})
        cedge_free(c);
}

TEST(cedge_cut_out, open_and_closed_curves)
{
    const double pts[4][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    cedge* line = cedge_polyline_3d(pts, 4, 0);
    cedge* part = cedge_cut_out_default(line, on(line, 2, 0.5), on(line, 0, 0.5));
    ASSERT_NE(part, nullptr);
    EXPECT_DOUBLE_EQ(cedge_start_point(part).x, 0.5);
    EXPECT_DOUBLE_EQ(cedge_end_point(part).x, 2.5);
    cedge_free(part);
    part = cedge_cut_out_default(line, on(line, 0, 0), on(line, 1, 0.5));
    ASSERT_NE(part, nullptr);
    EXPECT_DOUBLE_EQ(cedge_arclength(part), 1.5);
    cedge_free(part);
    EXPECT_EQ(cedge_cut_out_default(line, on(line, 0, 1), on(line, 1, 0)), nullptr);
    cedge_free(line);

    cedge* circle = rational_quarter_arcs(4, 0, 0, 1);
    const double pi = std::numbers::pi;
    struct row
    {
        int s1;
        double t1;
        int s2;
        double t2, length;
    } rows[] = {{0, 0.5, 1, 0.5, pi / 2}, {0, 0.5, 3, 0.5, pi / 2}, {0, 0.5, 2, 0.5, pi}, {3, 1, 1, 0.3, 0}};
    for (const row& w : rows)
    {
        const cedge_point_rec p1 = on(circle, w.s1, w.t1), p2 = on(circle, w.s2, w.t2);
        cedge* arc = cedge_cut_out_default(circle, p1, p2);
        ASSERT_NE(arc, nullptr);
        if (w.length > 0)
            EXPECT_NEAR(cedge_arclength(arc), w.length, 1e-12);
        EXPECT_LT(gap(cedge_start_point(arc), cedge_seg_point_final(circle + w.s1, w.t1)), 1e-12);
        EXPECT_LT(gap(cedge_end_point(arc), cedge_seg_point_final(circle + w.s2, w.t2)), 1e-12);
        // The shorter arc, never passing the far side.
        EXPECT_LE(cedge_arclength(arc), pi + 1e-12);
        cedge_free(arc);
    }
    cedge_free(circle);
}

TEST(cedge_split, failing_allocations_leave_nothing_behind)
{
    cedge* circle = rational_quarter_arcs(4, 0, 0, 1);
    cedge* other = rational_quarter_arcs(2, 5, 0, 1);
    const cedge_point_rec r = on(circle, 1, 0.4), q = on(circle, 3, 0.2);
    // A segment on a surface, whose pieces get their own surface records.
    fixtures f;
    cedge on_surface = f.items[0].seg;
    on_surface.comp = 1;
    on_surface.sfcdata = f.patch;
    on_surface.p1[0] = 0.5, on_surface.p1[1] = 0.7, on_surface.p1[2] = 0;
    const cedge_point_rec c = on(&on_surface, 0, 0.3);
    const uint16_t version = f.patch->version;
    for (int op = 0; op < 4; ++op)
    {
        bool succeeded = false;
        for (int n = 0; n < 400 && !succeeded; ++n)
        {
            CountingAllocator alloc;
            alloc.fail_after(n);
            cedge *A = nullptr, *B = nullptr;
            if (op == 0)
                cedge_split(circle, r, &A, &B, 1e-13);
            else if (op == 3)
                cedge_split(&on_surface, c, &A, &B, 1e-13);
            else if (op == 1)
                A = cedge_join(circle, other);
            else
                A = cedge_cut_out_default(circle, r, q);
            succeeded = A != nullptr;
            if (op == 0 || op == 3)
                EXPECT_EQ(A == nullptr, B == nullptr) << n;
            if (A)
                cedge_free(A);
            if (B)
                cedge_free(B);
            EXPECT_EQ(CountingAllocator::counts().live, 0) << op << " " << n;
        }
        EXPECT_TRUE(succeeded) << op;
    }
    EXPECT_NEAR(cedge_arclength(circle), 2 * std::numbers::pi, 1e-12);
    EXPECT_EQ(f.patch->version, version); // the input's own record untouched
    cedge_free(circle);
    cedge_free(other);
}
