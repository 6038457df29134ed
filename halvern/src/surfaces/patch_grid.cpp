/*
 * Evaluates a surface whose height z solves F(x, y, z) = 0. The parameters are mapped to (x, y),
 * the nearest patch supplies a start value, Newton steps refine it, and the partials follow by
 * implicit differentiation of F. The root has to come first, because each derivative of F is taken
 * at it. The only state kept here between calls is an atomic counter.
 */
#include "surfaces/patch_grid.h"

#include "curves/poly_newton.h"
#include "numerics/poly3d.h"
#include "runtime/hvec.h"
#include "surfaces/surface_frame.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace
{
constexpr int max_degree = 31;

std::atomic<long> call_count{0};

// d^order/dt^order of t^e.
double power_deriv(int e, int order, double t)
{
    // Too low a power differentiates to zero, and leaving here keeps a negative exponent from
    // pow_int. Otherwise e = 5 with order = 2 gives 5 * 4 * t^3.
    if (e < order)
        return 0.0;
    double factor = 1.0;
    for (int i = 0; i < order; ++i)
        factor *= e - i;
    return factor * pow_int(t, e - order);
}

void set_infinite(double point[3])
{
    point[0] = point[1] = point[2] = std::numeric_limits<double>::infinity();
}
} // namespace

double poly_patch_grid_eval(double*** f, int i, int j, int k, double x, double y, double z)
{
    const int n = poly3d_degree(f);
    double sum = 0.0;
    for (int c = k; c <= n; ++c)
    {
        if (!f[c])
            continue;
        const double zc = power_deriv(c, k, z);
        for (int b = j; b <= n - c; ++b)
        {
            const double* row = f[c][b];
            if (!row)
                continue;
            const double ybz = power_deriv(b, j, y) * zc;
            // A row runs from the highest power of x down: with n = 3, c = 1, b = 0 the
            // coefficient of x^2 is row[0]. Powers below i are skipped because their derivative is
            // zero.
            for (int a = i; a <= n - c - b; ++a)
                sum += row[n - c - b - a] * power_deriv(a, i, x) * ybz;
        }
    }
    return sum;
}

double implicit_poly_height(const patch_grid_body* body, double x, double y, double z0)
{
    const int n = poly3d_degree(body->poly);
    if (n < 1 || n > max_degree)
        return std::numeric_limits<double>::infinity();
    double c[max_degree + 1];
    // At fixed (x, y) F is a polynomial in z alone. The coefficient of z^n goes to c[0] and the
    // constant term to c[n].
    for (int j = 0; j <= n; ++j)
        c[n - j] = poly2d_eval(body->poly[j], n - j, x, y);
    return poly_newton_root(c, n, z0, body->tol);
}

void eval_prm_implicit_poly(double point[3], const patch_grid_body* body, double* d1, double* d2,
                            int apply_frame, double u, double v)
{
    call_count.fetch_add(1, std::memory_order_relaxed);
    const double x = body->swap ? body->ox + body->sx * v : body->ox + body->sx * u;
    const double y = body->swap ? body->oy + body->sy * u : body->oy + body->sy * v;
    int32_t* nearest = body->tree ? bbox_tree_k_nearest(1, body->tree, x, y, 0.0) : nullptr;
    const int32_t patch = nearest && shvec_size(nearest) > 0 ? nearest[0] : -1;
    shvec_free(nearest);
    if (patch < 0 || !body->seeds || uint64_t(patch) >= shvec_size(body->seeds))
    {
        set_infinite(point);
        return;
    }
    const double z = implicit_poly_height(body, x, y, body->seeds[patch]);
    double*** f = body->poly;
    // Without d1 the 1.0 keeps the vertical-tangent test below from firing, as a bare point needs
    // no division by F_z.
    const double fz = d1 ? poly_patch_grid_eval(f, 0, 0, 1, x, y, z) : 1.0;
    if (!std::isfinite(z) || fz == 0.0)
    {
        set_infinite(point);
        return;
    }
    point3 p{x, y, z};
    point3 d[5];
    int count = 0;
    if (d1)
    {
        // From F_x + F_z z_x = 0. On x^2 + y^2 + z^2 - 1 at (0.6, 0, 0.8), F_x = 1.2 and F_z = 1.6
        // give z_x = -0.75.
        const double zx = -poly_patch_grid_eval(f, 1, 0, 0, x, y, z) / fz;
        const double zy = -poly_patch_grid_eval(f, 0, 1, 0, x, y, z) / fz;
        const point3 along_x{body->sx, 0, body->sx * zx}, along_y{0, body->sy, body->sy * zy};
        d[0] = body->swap ? along_y : along_x;
        d[1] = body->swap ? along_x : along_y;
        count = 2;
        if (d2)
        {
            const double fxx = poly_patch_grid_eval(f, 2, 0, 0, x, y, z);
            const double fyy = poly_patch_grid_eval(f, 0, 2, 0, x, y, z);
            const double fzz = poly_patch_grid_eval(f, 0, 0, 2, x, y, z);
            const double fxy = poly_patch_grid_eval(f, 1, 1, 0, x, y, z);
            const double fxz = poly_patch_grid_eval(f, 1, 0, 1, x, y, z);
            const double fyz = poly_patch_grid_eval(f, 0, 1, 1, x, y, z);
            // Differentiating F = 0 twice; the same sphere point gives -(2 + 0.5625 * 2) / 1.6 =
            // -1.953125. These need zx and zy from above.
            const double zxx = -(fxx + 2 * zx * fxz + zx * zx * fzz) / fz;
            const double zxy = -(fxy + zy * fxz + zx * fyz + zx * zy * fzz) / fz;
            const double zyy = -(fyy + 2 * zy * fyz + zy * zy * fzz) / fz;
            const double sxx = body->sx * body->sx * zxx, syy = body->sy * body->sy * zyy;
            d[2] = {0, 0, body->swap ? syy : sxx};
            d[3] = {0, 0, body->sx * body->sy * zxy};
            d[4] = {0, 0, body->swap ? sxx : syy};
            count = 5;
        }
    }
    if (apply_frame == 1)
    {
        p = frame_point(body->frame, p);
        for (int i = 0; i < count; ++i)
            d[i] = frame_vector(body->frame, d[i]);
    }
    point[0] = p.x, point[1] = p.y, point[2] = p.z;
    for (int i = 0; i < count; ++i)
    {
        // d1 takes two vectors (u, v) and d2 three (uu, uv, vv), so i = 4 writes at d2 + 6.
        double* out = i < 2 ? d1 + 3 * i : d2 + 3 * (i - 2);
        out[0] = d[i].x, out[1] = d[i].y, out[2] = d[i].z;
    }
}

long eval_prm_implicit_poly_calls()
{
    return call_count.load(std::memory_order_relaxed);
}
