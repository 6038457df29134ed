// Straight strips between two points: their ends, the normals and the
// curvature data of their surfaces there, and the refused normals.
#include "curves/cedge.h"
#include "curves/typed_data.h"
#include "numerics/geom.h"
#include "surfaces/boundary_point.h"
#include "surfaces/height_poly_surface.h"
#include "surfaces/strip_normal.h"
#include "surfaces/strip_two_points.h"
#include "surfaces/surface_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace strip_two_points_test
{
struct cedge_deleter
{
    // Lets a unique_ptr own a strip, so it is freed even when an ASSERT leaves the test early.
    void operator()(cedge* c) const { cedge_free(c); }
};

// Expected normals have to be of unit length, since the tests compare them component by component
// with the normal computed on the strip.
point3 unit(double x, double y, double z)
{
    return point3_normalize({x, y, z});
}

double dot3(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// II(a, b) of the surface at (u, v) for world tangent vectors a and b.
double second_form(const typed_data* s, double u, double v, const double* a, const double* b)
{
    double d1[6], d2[9];
    sfcdata_point(s, d1, d2, u, v);
    // The sign of the result follows Su x Sv; were that to point against the prescribed normal,
    // non-zero curvature data would come back negated.
    const point3 n = point3_normalize(point3_cross({d1[0], d1[1], d1[2]}, {d1[3], d1[4], d1[5]}));
    const double nn[3] = {n.x, n.y, n.z};
    // a = alpha Su + beta Sv.
    auto coords = [&](const double* w, double out[2])
    {
        // Solves the 2x2 Gram system by Cramer's rule, because Su and Sv need be neither
        // orthogonal nor of unit length. A part of w along the normal drops out; parallel Su and
        // Sv would make det zero.
        const double g11 = dot3(d1, d1), g12 = dot3(d1, d1 + 3), g22 = dot3(d1 + 3, d1 + 3);
        const double r1 = dot3(w, d1), r2 = dot3(w, d1 + 3), det = g11 * g22 - g12 * g12;
        out[0] = (g22 * r1 - g12 * r2) / det, out[1] = (g11 * r2 - g12 * r1) / det;
    };
    double x[2], y[2];
    coords(a, x);
    coords(b, y);
    // d2 holds Suu, Suv and Svv in that order, three numbers each; the mixed term takes both cross
    // products so that the form stays symmetric in a and b.
    return x[0] * y[0] * dot3(d2, nn) + (x[0] * y[1] + x[1] * y[0]) * dot3(d2 + 3, nn) +
           x[1] * y[1] * dot3(d2 + 6, nn);
}

TEST(StripTwoPoints, EndsNormalsAndCurvatureData)
{
    struct strip_case
    {
        point3 P0, P1, q0, q1;
        // Three numbers per end, II(E1, E1), II(E1, E2), II(E2, E2): in the fourth case 0.2, -0.1,
        // 0.4 belong to P0 and -0.3, 0.05, 0.1 to P1. Empty means no data are passed, whereas six
        // zeros demand zero curvature at both ends.
        std::vector<double> derivs;
    };
    const std::vector<strip_case> cases = {
        {{0, 0, 0}, {2, 0, 0}, unit(0, 0, 1), unit(0, 0, 1), {}},
        {{1, -1, 0.5}, {2, 1, 1.5}, unit(0.3, 0.1, 1), unit(-0.2, 0.4, 1), {}},
        {{1, -1, 0.5}, {2, 1, 1.5}, unit(0.3, 0.1, -1), unit(-0.2, 0.4, -1), {}},
        {{0, 0, 0}, {3, 1, 0}, unit(0.1, -0.2, 1), unit(0, 0.3, 1), {0.2, -0.1, 0.4, -0.3, 0.05, 0.1}},
        {{-1, 2, 0}, {1, 2.5, -1}, unit(0.2, 1, 0.3), unit(-0.1, 1, 0.2), {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "P1 " << c.P1.x << " q0.z " << c.q0.z << " data " << c.derivs.size());
        const double pts[6] = {c.P0.x, c.P0.y, c.P0.z, c.P1.x, c.P1.y, c.P1.z};
        const double nrm[6] = {c.q0.x, c.q0.y, c.q0.z, c.q1.x, c.q1.y, c.q1.z};
        std::unique_ptr<cedge, cedge_deleter> strip(surface_strip_interpolating_two_points_and_derivs(
            pts, nrm, c.derivs.empty() ? nullptr : c.derivs.data()));
        ASSERT_TRUE(strip);
        // e is both the parameter along the strip, 0 or 1, and the index of the end's triple in
        // pts, nrm and derivs.
        for (int e = 0; e < 2; ++e)
        {
            const cedge_point_rec pos = patch_boundary_point(strip.get(), 1, e);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(pos.p[k], pts[3 * e + k], 1e-12) << e;
            double n[3];
            surface_strip_normal(n, strip.get(), pos);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(n[k], nrm[3 * e + k], 1e-12) << e;
            if (c.derivs.empty())
                continue;
            // The curvature data hold in the frame built around the normal.
            mat3 f;
            frame_from_axis(&f, nrm[3 * e], nrm[3 * e + 1], nrm[3 * e + 2]);
            // E1 and E2 are the first two columns of the matrix, hence the stride of three.
            const double E1[3] = {f.m[0], f.m[3], f.m[6]}, E2[3] = {f.m[1], f.m[4], f.m[7]};
            auto s = static_cast<const typed_data*>(strip->sfcdata);
            // The strip's own end points are (u, v) pairs on its surface: the first end is at (0,
            // 0), the second at p1.
            const double u = e ? strip->p1[0] : 0, v = e ? strip->p1[1] : 0;
            EXPECT_NEAR(second_form(s, u, v, E1, E1), c.derivs[3 * e], 1e-10) << e;
            EXPECT_NEAR(second_form(s, u, v, E1, E2), c.derivs[3 * e + 1], 1e-10) << e;
            EXPECT_NEAR(second_form(s, u, v, E2, E2), c.derivs[3 * e + 2], 1e-10) << e;
        }
    }
}

TEST(StripTwoPoints, EqualNormalsAcrossTheChordGiveThePlane)
{
    // The chord (2, 1, 0) is perpendicular to both normals, so a flat surface already meets all
    // conditions and every height coefficient should vanish.
    const double pts[6] = {0, 0, 0, 2, 1, 0}, nrm[6] = {0, 0, 1, 0, 0, 1};
    std::unique_ptr<cedge, cedge_deleter> strip(
        surface_strip_interpolating_two_points_and_derivs(pts, nrm, nullptr));
    ASSERT_TRUE(strip);
    auto body = static_cast<const height_poly_body*>(static_cast<const typed_data*>(strip->sfcdata)->payload);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(body->coeffs[i], 0, 1e-15) << i;
}

TEST(StripTwoPoints, NormalsOnOppositeSidesAreRefused)
{
    // Each normal alone is perpendicular to the chord; only their opposite directions make the
    // input invalid. The result is null, so there is nothing to free.
    const double pts[6] = {0, 0, 0, 2, 0, 0}, nrm[6] = {0, 0, 1, 0, 0, -1};
    testing::internal::CaptureStderr();
    EXPECT_EQ(surface_strip_interpolating_two_points_and_derivs(pts, nrm, nullptr), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("invalid normals"), std::string::npos);
}
} // namespace strip_two_points_test
