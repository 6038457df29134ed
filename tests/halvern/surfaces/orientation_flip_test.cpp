// Flipping the orientation of surface records: every evaluated code keeps
// its space points at the moved parameters with the normal reversed, curves
// on the surface keep theirs, and a second flip restores the record.  Also
// the flip of one side of an INTERSECTION curve.
#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_reverse.h"
#include "curves/typed_data.h"
#include "numerics/bipoly.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "support/curve_surface_fixtures.h"
#include "support/point_checks.h"
#include "support/surface_fixtures.h"
#include "surfaces/orientation_flip.h"
#include "surfaces/surface_normal.h"
#include "surfaces/surface_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace curve_surface_fixtures;
using surface_fixtures::bipoly_of;
using surface_fixtures::coeff_patch;
using surface_fixtures::cubic_arrays;
using surface_fixtures::ref;

namespace
{
// The flip receives this array without a count, unlike the curves, so it has to be an hvec, which
// carries its size. The caller frees it with hvec_free.
double (*uv_point_vector(const std::vector<std::array<double, 2>>& at))[2]
{
    auto uv = static_cast<double(*)[2]>(hvec_new(at.size(), 2 * sizeof(double)));
    for (size_t i = 0; i < at.size(); ++i)
        uv[i][0] = at[i][0], uv[i][1] = at[i][1];
    return uv;
}

// A straight curve between two (u, v) points lying on s: borrowing it, or
// (owned) on a copy of its own.
cedge* uv_plane_line(std::array<double, 2> a, std::array<double, 2> b, sfcdata* s, bool owned)
{
    // The points are (u, v, 0) on s, so the line is straight in the parameter plane and generally
    // bent in space.
    cedge* c = on_surface(line({a[0], a[1], 0}, {b[0], b[1], 0}), s);
    // The copy and the cleared flag go together: the flag tells whether the curve borrows its
    // record or has to release it.
    if (owned)
        c->sfcdata = sfcdata_copy(s), c->sfcdata_shared = 0;
    return c;
}

// A code-36 patch over the cubic arrays with parameter ranges of its own.
sfcdata* ranged_coeff_patch()
{
    sfcdata* s = sfcdata_new(SFC_COEFF_PATCH_B);
    sfcdata* plain = coeff_patch(cubic_arrays());
    // This copies the bytes only, so for a moment both records point to the same coefficient
    // arrays.
    std::memcpy(s->payload, plain->payload, typed_data_size(SFC_COEFF_PATCH));
    // Clearing the old payload leaves s as the sole owner; otherwise freeing plain would release
    // the arrays s now uses.
    std::memset(plain->payload, 0, typed_data_size(SFC_COEFF_PATCH));
    sfcdata_free(plain);
    const double box[4] = {0.1, 0.9, 0.2, 0.7};
    // The four range values take up the last 32 bytes of the payload, behind the part shared with
    // the plain patch.
    std::memcpy(static_cast<char*>(s->payload) + typed_data_size(SFC_COEFF_PATCH_B) - sizeof box, box, sizeof box);
    return s;
}

// make is a function, not a record, so that each case is built only when its turn comes and is
// freed before the next.
struct orientation_flip_case
{
    std::string name;
    std::function<sfcdata*()> make;
    std::vector<std::array<double, 2>> at; // at least two; a curve joins the first two
};
} // namespace

TEST(OrientationFlip, EveryEvaluatedCodeKeepsItsPointsWithTheNormalReversed)
{
    // Declared before the cases, because several of their lambdas hold it by reference.
    fillet_gap gap;
    const double spline[3][4] = {{0.1, 0.2, 1, 0}, {0, -0.3, 0.5, 2}, {0.4, 0, 0, 1}};
    const std::vector<orientation_flip_case> cases = {
        {"extrusion by arc length", [] { return extrusion(planar_spline(), 0, 0, skew_frame); },
         {{0.7, 2}, {3.2, -1}, {1.5, 0.5}}},
        {"extrusion by parameter, swapped", [] { return extrusion(planar_spline(), 1, 1, mirror_frame); },
         {{2, 0.7}, {-1, 3.2}}},
        {"cubic patch", [] { return coeff_patch(cubic_arrays(), skew_frame); }, {{0.3, 0.6}, {0.8, 0.1}, {0.5, 0.5}}},
        {"rational patch",
         []
         {
             // The fourth array is the denominator 1 + 0.5 u + 0.2 v + 0.3 u v. It stays positive
             // for non-negative parameters; at (0.6, 0.4) it is 1.452.
             auto a = cubic_arrays();
             a.push_back(bipoly_of(1, 1, {0.5, 1, 0.3, 0.2}));
             return coeff_patch(a);
         },
         {{0.6, 0.4}, {0.2, 0.9}}},
        {"patch with ranges", ranged_coeff_patch, {{0.3, 0.3}, {0.8, 0.6}}},
        {"ruled by parameter", [&] { return ruled(planar_spline(), cubic(spline, 0.2, 1.4), 1, skew_frame); },
         {{0.3, 0.2}, {0.8, 0.9}, {0.55, 0.4}}},
        {"patch grid", [] { return surface_fixtures::paraboloid_grid(2, 0.1, 0.5, -0.2, 0); }, {{0.3, 0.2}, {0.1, -0.3}}},
        {"patch grid, swapped", [] { return surface_fixtures::paraboloid_grid(1, 0, 1, 0, 1); }, {{0.4, -0.3}, {0.2, 0.1}}},
        {"C2 loft", [&] { return loft(SFC_C2_LOFTED, gap.strip0(true), gap.strip1(), fillet_gap::path(), 5, true); },
         {{0.3, 0.4}, {0.7, 0.6}, {0.5, 0.2}}},
        {"C1 loft", [&] { return loft(SFC_C1_LOFTED, gap.strip0(), gap.strip1(), fillet_gap::path(), 0, false); },
         {{0.2, 0.3}, {0.6, 0.8}}},
        {"C2 loft, both strips on one surface",
         [&]
         {
             // Both strips lie on the same dish. Since two flips undo each other, a flip that
             // turned the surface once per strip would leave it as it was.
             return loft(SFC_C2_LOFTED, on_surface(line({1, -1, 0}, {1, 4, 0}), gap.dish),
                         on_surface(line({0.2, -1, 0}, {0.2, 4, 0}), gap.dish), fillet_gap::path(), 0, false);
         },
         {{0.3, 0.4}, {0.6, 0.7}}},
        {"uniform B-spline", [] { return surface_fixtures::ubspline(2, 8, 6, false, false); }, {{3.5, 3.2}, {4.6, 5.1}}},
        {"uniform B-spline, periodic in u",
         [] { return surface_fixtures::ubspline(1, 7, 6, true, false); },
         {{0.4, 2.5}, {6.1, 4.2}}},
    };
    for (const orientation_flip_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sfcdata* s = c.make();
        const size_t n = c.at.size();
        // Points and normals are taken now because the flip changes the record, the parameters and
        // the curves in place.
        std::vector<point3> points, normals;
        for (const auto& a : c.at)
        {
            double N[3];
            points.push_back(sfcdata_eval(ref(s), N, nullptr, a[0], a[1]));
            normals.push_back({N[0], N[1], N[2]});
            // A failed evaluation yields an infinite point, which would make the later comparisons
            // meaningless.
            ASSERT_TRUE(std::isfinite(points.back().x));
        }
        // Curves on the surface: one borrowing the record, one on a copy.
        cedge* curves[2] = {uv_plane_line(c.at[0], c.at[1], s, false), uv_plane_line(c.at[0], c.at[1], s, true)};
        // Kept only to be compared as an address; it must not be dereferenced after the flip.
        const void* old_copy = curves[1]->sfcdata;
        const point3 on_curve = cedge_seg_point_final(curves[0], 0.3);
        sfcdata* before = sfcdata_copy(s);
        auto uv = uv_point_vector(c.at);

        ASSERT_EQ(sfcdata_flip_orientation(s->code, s->payload, uv, curves, 2), 0);
        for (size_t i = 0; i < n; ++i)
        {
            double N[3];
            // uv now holds the moved parameters, so this asks the flipped record for the same
            // point in space as before.
            const point3 P = sfcdata_eval(ref(s), N, nullptr, uv[i][0], uv[i][1]);
            expect_points_near(P, points[i], 1e-9, "point " + std::to_string(i));
            expect_points_near({N[0], N[1], N[2]}, point3_scale(-1, normals[i]), 1e-7, "normal " + std::to_string(i));
        }
        EXPECT_NE(curves[1]->sfcdata, old_copy) << "the copy is replaced by the flipped record";
        // The curve's own record must have been flipped as well, or its moved points would be read
        // on a surface with the old parameters.
        EXPECT_EQ(typed_data_equal(static_cast<typed_data*>(curves[1]->sfcdata), ref(s)), 1);
        // The same curve parameter 0.3 must give the same point, so the flip may not reverse the
        // curve.
        for (cedge* curve : curves)
            expect_points_near(cedge_seg_point_final(curve, 0.3), on_curve, 1e-9, "curve point");

        // The arguments are the ones the first flip already moved, so parameters and curves are
        // taken back together with the record.
        ASSERT_EQ(sfcdata_flip_orientation(s->code, s->payload, uv, curves, 2), 0);
        EXPECT_EQ(typed_data_equal(ref(before), ref(s)), 1) << "a second flip restores the record";
        for (size_t i = 0; i < n; ++i)
        {
            // A tolerance is needed because moving a parameter there and back can round.
            EXPECT_NEAR(uv[i][0], c.at[i][0], 1e-12);
            EXPECT_NEAR(uv[i][1], c.at[i][1], 1e-12);
        }
        hvec_free(uv);
        // The curves go before s, since the first one borrows it.
        for (cedge* curve : curves)
            cedge_free(curve);
        sfcdata_free(before);
        sfcdata_free(s);
    }
}

TEST(OrientationFlip, RecordRulesAtTheirEdges)
{
    // A code without a rule changes nothing, points and curves included.
    {
        sfcdata* s = height_poly(bipoly_of(1, 1, {0.1, 0, 0.3, 0}));
        sfcdata* before = sfcdata_copy(s);
        auto uv = uv_point_vector({{0.25, 0.5}});
        cedge* curve = uv_plane_line({0.1, 0.2}, {0.6, 0.3}, s, true);
        const void* holder = curve->sfcdata;
        // The result is 0 here too, so a zero return does not prove that anything was flipped.
        EXPECT_EQ(sfcdata_flip_orientation(s->code, s->payload, uv, &curve, 1), 0);
        EXPECT_EQ(typed_data_equal(ref(before), ref(s)), 1);
        EXPECT_EQ(uv[0][0], 0.25);
        EXPECT_EQ(uv[0][1], 0.5);
        // The holder must be the same object, not an equal copy put in its place.
        EXPECT_EQ(curve->sfcdata, holder);
        EXPECT_EQ(curve->p0[0], 0.1);
        hvec_free(uv);
        cedge_free(curve);
        sfcdata_free(before);
        sfcdata_free(s);
    }
    // A one-value grid keeps its value and dimensions; the points exchange.
    {
        // Degree 0 in both directions gives grids of a single coefficient, the smallest that an
        // exchange of rows and columns can meet.
        sfcdata* s = coeff_patch({bipoly_of(0, 0, {1.5}), bipoly_of(0, 0, {2}), bipoly_of(0, 0, {-1})});
        auto uv = uv_point_vector({{0.25, 0.5}});
        EXPECT_EQ(sfcdata_flip_orientation(s->code, s->payload, uv, nullptr, 0), 0);
        // The payload starts with the pointer to the coefficient grids, and grid 0 is x.
        const double* g = (*static_cast<double***>(s->payload))[0];
        EXPECT_EQ(bipoly_degree_u(g), 0);
        EXPECT_EQ(bipoly_degree_v(g), 0);
        EXPECT_EQ(g[0], 1.5);
        EXPECT_EQ(uv[0][0], 0.5);
        EXPECT_EQ(uv[0][1], 0.25);
        hvec_free(uv);
        sfcdata_free(s);
    }
    // A curve on two holders keeps them, its points moved all the same.
    {
        sfcdata* s = coeff_patch(cubic_arrays());
        // Segments of a curve lie in one block, each knowing its own index and the last one. This
        // curve runs from (0, 0.3) through (0.1, 0.3) to (0.2, 0.3).
        cedge* two = static_cast<cedge*>(lib_calloc(2, sizeof(cedge)));
        for (int i = 0; i < 2; ++i)
        {
            two[i].type = SEG_LIN, two[i].last = 1, two[i].idx = i, two[i].comp = 1;
            two[i].p0[0] = 0.1 * i, two[i].p0[1] = 0.3;
            two[i].p1[0] = 0.1 * i + 0.1, two[i].p1[1] = 0.3;
            // Every segment gets a separate copy, so the curve has no single record that the flip
            // could replace.
            two[i].sfcdata = sfcdata_copy(s);
        }
        const void* holders[2] = {two[0].sfcdata, two[1].sfcdata};
        EXPECT_EQ(sfcdata_flip_orientation(s->code, s->payload, nullptr, &two, 1), 0);
        EXPECT_EQ(two[0].sfcdata, holders[0]);
        EXPECT_EQ(two[1].sfcdata, holders[1]);
        // The start of segment 1 was (0.1, 0.3) and has its coordinates exchanged. Passing no uv
        // array is allowed.
        EXPECT_EQ(two[1].p0[0], 0.3);
        EXPECT_EQ(two[1].p0[1], 0.1);
        cedge_free(two);
        sfcdata_free(s);
    }
    // A swept record: the path runs back and the shape moves to its new start.
    {
        sfcdata* s = typed_data_new(SFC_SWEPT);
        // shape and path are references to the pointers inside the payload, so after each flip
        // they name whatever curves the record then holds.
        cedge*& shape = *static_cast<cedge**>(s->payload);
        cedge*& path = static_cast<cedge**>(s->payload)[1];
        shape = line({0, 0, 0}, {0, 1, 0});
        path = line({0, 0, 0}, {2, 0, 1});
        EXPECT_EQ(sfcdata_flip_orientation(s->code, s->payload, nullptr, nullptr, 0), 0);
        // The path went from the origin to (2, 0, 1). Run backwards it starts at (2, 0, 1), and
        // the shape has to shift by the same amount to stay attached to its start.
        expect_points_near(cedge_start_point(path), {2, 0, 1}, 1e-15, "path start");
        expect_points_near(cedge_start_point(shape), {2, 0, 1}, 1e-15, "shape start");
        EXPECT_EQ(sfcdata_flip_orientation(s->code, s->payload, nullptr, nullptr, 0), 0);
        expect_points_near(cedge_start_point(shape), {0, 0, 0}, 1e-15, "shape start again");
        sfcdata_free(s);
    }
}

namespace
{
// Coefficient patch bodies of degrees (2, 1): the plane z = 0 and the
// parabolic sheet z = v - u^2, which meet along y = x^2.
typed_data* parabola_side_holder(bool parabolic)
{
    // The six coefficients are those of u^2, u and 1, then the same three times v. This gives x =
    // u and y = v on both bodies, and z = v - u^2 on the sheet, so a point's parameters are its x
    // and y.
    sfcdata* s = coeff_patch({bipoly_of(2, 1, {0, 1, 0, 0, 0, 0}), bipoly_of(2, 1, {0, 0, 0, 0, 0, 1}),
                              bipoly_of(2, 1, {parabolic ? -1.0 : 0.0, 0, 0, 0, 0, 1.0 * parabolic})});
    auto t = static_cast<typed_data*>(lib_calloc(1, sizeof(typed_data)));
    *t = {s->code, s->payload};
    // The holder has taken the payload over; clearing it here keeps sfcdata_free from releasing
    // it.
    s->payload = nullptr;
    sfcdata_free(s);
    return t;
}

// The parabola y = x^2 from x = 0 to 1 as INTERSECTION segments split at
// the given x, each with surfaces of its own.
cedge* intersection_parabola(std::vector<double> cuts)
{
    // cuts is a copy, so the ends can be added to it. {0.4, 0.7} becomes 0, 0.4, 0.7, 1 and yields
    // three segments; an empty list yields one.
    cuts.insert(cuts.begin(), 0);
    cuts.push_back(1);
    const int32_t count = int32_t(cuts.size()) - 1;
    auto c = static_cast<cedge*>(lib_calloc(size_t(count), sizeof(cedge)));
    for (int32_t i = 0; i < count; ++i)
    {
        cedge& s = c[i];
        const double a = cuts[size_t(i)], b = cuts[size_t(i) + 1];
        s.type = SEG_INTERSECTION, s.last = count - 1, s.idx = i;
        s.p0[0] = a, s.p0[1] = a * a, s.p1[0] = b, s.p1[1] = b * b;
        // Tangents are (1, 2x), the derivative of (x, x^2), and are not normalised.
        s.t0[0] = 1, s.t0[1] = 2 * a, s.t1[0] = 1, s.t1[1] = 2 * b;
        auto d = static_cast<double*>(lib_malloc(8 * sizeof(double)));
        // The order is side 0 then side 1 at the start, followed by the same at the end. Both
        // sides have the same parameters here, for example (0.4, 0.16) at x = 0.4.
        const double uv[8] = {a, a * a, a, a * a, b, b * b, b, b * b};
        std::copy(uv, uv + 8, d);
        s.data = d;
        auto list = static_cast<typed_data**>(shvec_new(2, sizeof(void*)));
        list[0] = parabola_side_holder(false);
        list[1] = parabola_side_holder(true);
        s.sfcdata = list;
    }
    return c;
}
} // namespace

TEST(OrientationFlip, IntersectionSideRunsBackOnItsFlippedSurface)
{
    // One segment and three, because with several the order of the segments has to be reversed
    // too, not just each segment.
    for (const auto& cuts : {std::vector<double>{}, std::vector<double>{0.4, 0.7}})
        for (int side : {0, 1})
        {
            SCOPED_TRACE(testing::Message() << cuts.size() + 1 << " segments, side " << side);
            cedge* c = intersection_parabola(cuts);
            const int32_t last = c->last;
            std::vector<point3> inner;
            // Recorded before the call, which rewrites the curve in place.
            for (int32_t i = 0; i <= last; ++i)
                inner.push_back(cedge_seg_point_final(c + i, 0.3));
            ASSERT_EQ(cedge_reverse_intersection_side(c, side), 0);
            EXPECT_EQ(c->last, last);
            for (int32_t i = 0; i <= last; ++i)
            {
                const cedge& s = c[i];
                // Parameter 0.3 becomes 0.7 when a segment runs the other way. With three segments
                // the new segment 0 is the old segment 2, now going from x = 1 to 0.7.
                EXPECT_EQ(s.idx, i);
                // The segment that was last - i, run the other way.
                expect_points_near(cedge_seg_point_final(&s, 0.7), inner[size_t(last - i)], 1e-9, "inner point");
                // The reversed curve runs towards smaller x, so the x part of each tangent is
                // negative.
                EXPECT_LT(s.t0[0], 0);
                EXPECT_LT(s.t1[0], 0);
                for (int end = 0; end < 2; ++end)
                {
                    const point3 P = {end ? s.p1[0] : s.p0[0], end ? s.p1[1] : s.p0[1], 0};
                    for (int k = 0; k < 2; ++k)
                    {
                        // Four numbers per end and two per side, the layout the curve was built
                        // with.
                        const double* uv = static_cast<const double*>(s.data) + 4 * end + 2 * k;
                        // Evaluating each side at its stored parameters must give the segment's
                        // end. On the flipped side this works only if surface and parameters were
                        // changed together.
                        const point3 Q = sfcdata_point(cedge_surface_list(&s)[k], nullptr, nullptr, uv[0], uv[1]);
                        expect_points_near(Q, P, 1e-12, "end on side " + std::to_string(k));
                    }
                }
            }
            // At the new end (the old first cut) the flipped side has its
            // parameters exchanged, the other side keeps them.
            if (!cuts.empty())
            {
                // Segment 0 now ends at the last cut, 0.7, where the pair was (0.7, 0.49). The
                // flipped side must begin with 0.49 and the other with 0.7. A single segment ends
                // at (0, 0), where an exchange could not be seen.
                const double* d = static_cast<const double*>(c->data);
                const double x = cuts.back();
                EXPECT_EQ(d[4 + 2 * side], x * x);
                EXPECT_EQ(d[4 + 2 * (1 - side)], x);
            }
            cedge_free(c);
        }

    // A curve with a segment of another type is refused untouched.
    cedge* c = intersection_parabola({0.5});
    // The odd segment is the last one, so the refusal has to come before segment 0 is touched. A
    // curve already reversed would start at x = 1 instead of 0.
    c[1].type = SEG_LIN;
    EXPECT_EQ(cedge_reverse_intersection_side(c, 0), -1);
    EXPECT_EQ(c[0].p0[0], 0);
    EXPECT_EQ(static_cast<double*>(c[0].data)[0], 0);
    // With the type put back, the side number is the only reason left for the next refusal; valid
    // sides are 0 and 1.
    c[1].type = SEG_INTERSECTION;
    EXPECT_EQ(cedge_reverse_intersection_side(c, 2), -1);
    cedge_free(c);
}
