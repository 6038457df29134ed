/*
 * Adds normals and curvature to the points and partials that sfcdata_point delivers. Ordinary
 * surfaces get the normalised cross product, turned for mirrored frames, and the second
 * derivatives of the height over the tangent plane. Offsets are worked out from their base: the
 * point moves along the base normal and the principal curvatures are rescaled by the distance. The
 * two paths use opposite signs for curvature, so a caller must know which kind of surface it
 * passed.
 */
#include "surfaces/surface_normal.h"

#include "numerics/poly_roots.h"
#include "runtime/diag.h"
#include "surfaces/offset_surface.h"
#include "surfaces/surface_frame.h"
#include "surfaces/surface_point.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const double inf = std::numeric_limits<double>::infinity();

point3 vec(const double* p)
{
    return {p[0], p[1], p[2]};
}

point3 unit_normal(const double d1[6])
{
    return point3_normalize(point3_cross(vec(d1), vec(d1 + 3)));
}

// Columns e1, e2 and the normal of the tangent frame.
point3 column(const mat3& f, int j)
{
    return {f.m[j], f.m[3 + j], f.m[6 + j]};
}

// (h_xx, h_xy, h_yy) of the surface as a height over its tangent plane in
// the frame f.
void height_curvature(double out[3], const mat3& f, const double d1[6], const double d2[9])
{
    // Both arrays hold components in the frame f: jac has S_u then S_v, second has one row for
    // each second partial, and index 2 of a row is the part along the normal.
    double jac[6], second[9];
    for (int j = 0; j < 3; ++j)
    {
        const point3 e = column(f, j);
        jac[j] = point3_dot(vec(d1), e);
        jac[3 + j] = point3_dot(vec(d1 + 3), e);
        for (int k = 0; k < 3; ++k)
            second[3 * k + j] = point3_dot(vec(d2 + 3 * k), e);
    }
    // A height over the tangent plane has zero slope at the point of contact, hence the zero first
    // derivatives.
    const double first_order[2] = {0.0, 0.0};
    second_derivs_reparam(out, first_order, jac, second);
}

void store(double* out, point3 p)
{
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

// Principal curvatures of an offset's base, signed positive where the base
// bends away from n: the sign is read from a probe step along each
// principal direction.
void signed_base_curvatures(double k[2], const typed_data* base, const double d1[6], const double d2[9],
                            point3 P, point3 n, double u, double v)
{
    double dirs[6];
    const point2 lambda = surface_principal_curvatures(d1, d2, dirs);
    k[0] = lambda.x;
    k[1] = lambda.y;
    // Only the first-order direction is wanted, so the second derivatives are passed as zeros.
    const point3 frame[2] = {vec(d1), vec(d1 + 3)};
    const point3 no_second[3] = {};
    for (int i = 0; i < 2; ++i)
    {
        double duv[2];
        // Without a parameter direction the sign stays as the height form gives it.
        if (!surface_curve_param_dir(frame, no_second, duv, nullptr, vec(dirs + 3 * i), {}))
            continue;
        const point3 q = sfcdata_point(base, nullptr, nullptr, u + 1e-4 * duv[0], v + 1e-4 * duv[1]);
        // Height of the probe over the tangent plane at P. On a sphere of radius 2 with n outward
        // it is negative, which makes the curvature +0.5. A height of exactly zero leaves the sign
        // unchanged.
        const double s = point3_dot(q, n) - point3_dot(P, n);
        if (s < 0)
            k[i] = std::fabs(k[i]);
        else if (s > 0)
            k[i] = -std::fabs(k[i]);
    }
}

point3 offset_eval(const offset_body* body, double* normal, double* curv, double u, double v)
{
    const double d = body->distance;
    double d1[6] = {}, d2[9] = {};
    const point3 P = sfcdata_point(&body->base, d1, d2, u, v);
    const point3 n = unit_normal(d1);
    if (normal)
    {
        store(normal, n);
        if (curv)
        {
            double k[2];
            signed_base_curvatures(k, &body->base, d1, d2, P, n, u, v);
            const double kmin = std::fmin(k[0], k[1]), kmax = std::fmax(k[0], k[1]);
            // Offsetting divides a curvature by 1 + d k. A sphere of radius 2 has k = 0.5 along
            // its outward normal; d = 1 gives the factor 1.5 and the curvature 1/3, that of radius
            // 3, while d = -2 gives zero.
            const double emin = 1 + d * kmin, emax = 1 + d * kmax;
            // At the focal distance the factor is zero up to rounding.
            if (std::fabs(emin) < 1e-12 || std::fabs(emax) < 1e-12)
            {
                print_warning("sfcdata_eval(): offset at a focal distance has no finite curvature\n");
                curv[0] = curv[2] = inf;
            }
            else
            {
                // Each entry takes the sign of the other factor, which equals k / (1 + d k) times
                // the sign of emin * emax. Both entries therefore flip when exactly one factor is
                // negative.
                curv[0] = kmin * std::copysign(1.0, emax) / std::fabs(emin);
                curv[2] = kmax * std::copysign(1.0, emin) / std::fabs(emax);
            }
            curv[1] = 0.0;
        }
    }
    return point3_add(P, point3_scale(d, n));
}
} // namespace

bool surface_frame_mirrored(uint32_t code, const void* body)
{
    // The code is compared whole, so it must come without version bits. Codes outside the list,
    // offsets among them, report false whatever frame they carry.
    switch (code)
    {
    case 7:
    case 8:
    case 9:
    case 17:
    case 18:
    case 19:
    case 20:
    case 22:
    case 28:
    case 29:
    case 30:
    case 32:
    case 33:
    case 36:
    case 37:
    case 39:
    {
        const double* frame = surface_frame(code, body);
        return frame && frame_determinant(frame) < 0.0;
    }
    default:
        return false;
    }
}

point3 sfcdata_eval(const typed_data* surface, double* normal, double* curv, double u, double v)
{
    if (surface && surface->payload && surface_code(surface) == SFC_OFFSET)
        return offset_eval(static_cast<const offset_body*>(surface->payload), normal, curv, u, v);
    double d1[6] = {}, d2[9] = {};
    const point3 P = sfcdata_point(surface, d1, d2, u, v);
    // A null surface or missing body yields the infinite point and leaves here, which is why the
    // lines below may dereference surface.
    if (std::fabs(P.x) == inf || !normal)
        return P;
    point3 n = unit_normal(d1);
    // The reversal has to come before the tangent frame is built, so that the signs of the heights
    // follow the normal that is returned.
    if (surface_frame_mirrored(surface_code(surface), surface->payload))
        n = point3_scale(-1.0, n);
    store(normal, n);
    if (curv)
    {
        mat3 f;
        frame_from_axis(&f, n.x, n.y, n.z);
        height_curvature(curv, f, d1, d2);
    }
    return P;
}

point2 surface_principal_curvatures(const double d1[6], const double d2[9], double dirs[6])
{
    const point3 n = unit_normal(d1);
    mat3 f;
    frame_from_axis(&f, n.x, n.y, n.z);
    double h[3];
    height_curvature(h, f, d1, d2);
    const bool finite = std::all_of(d2, d2 + 9, [](double x) { return std::isfinite(x); });
    if (!finite || std::isinf(h[0]) || std::isinf(h[1]) || std::isinf(h[2]))
    {
        std::fill(dirs, dirs + 6, 0.0);
        return {inf, 0.0};
    }
    // With a negligible mixed term the frame axes already are the principal directions, and the
    // two values stay in axis order, not sorted.
    point2 lambda{h[0], h[2]};
    double a[2][2] = {{1, 0}, {0, 1}};
    if (std::fabs(h[1]) >= 1e-13)
    {
        double roots[2];
        // Roots of the characteristic polynomial of the symmetric 2 x 2 matrix. For (2, 1, 2) it
        // is x^2 - 4x + 3, with roots 3 and 1 and directions (1, 1) and (1, -1) over sqrt 2.
        solve_quadratic(roots, 1.0, -(h[0] + h[2]), h[0] * h[2] - h[1] * h[1]);
        lambda = {roots[0], roots[1]};
        for (int i = 0; i < 2; ++i)
        {
            // The length cannot be zero, since this branch requires |h[1]| >= 1e-13.
            const double len = std::hypot(h[1], h[0] - roots[i]);
            a[i][0] = h[1] / len;
            a[i][1] = (roots[i] - h[0]) / len;
        }
    }
    const point3 e1 = column(f, 0), e2 = column(f, 1);
    for (int i = 0; i < 2; ++i)
        store(dirs + 3 * i, point3_add(point3_scale(a[i][0], e1), point3_scale(a[i][1], e2)));
    return lambda;
}
