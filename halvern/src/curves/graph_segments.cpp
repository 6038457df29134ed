#include "curves/graph_segments.h"

#include "curves/cedge.h"
#include "curves/conic.h"
#include "curves/poly_newton.h"
#include "numerics/poly.h"
#include "numerics/poly_roots.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace
{
constexpr double eps = 1e-13;
constexpr double inf = std::numeric_limits<double>::infinity();

void set_point(double out[3], const double p[3])
{
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
}

void set_infinite(double out[3])
{
    out[0] = out[1] = out[2] = inf;
}

// The end point itself when x lies within eps of an end's abscissa.
bool end_point_at(double out[3], const cedge* seg, double x)
{
    if (std::fabs(x - seg->p0[0]) < eps)
        set_point(out, seg->p0);
    else if (std::fabs(x - seg->p1[0]) < eps)
        set_point(out, seg->p1);
    else
        return false;
    return true;
}

// The chord point at the fraction of the abscissa x.
void chord_point(double c[3], const cedge* seg, double x)
{
    const double s = (x - seg->p0[0]) / (seg->p1[0] - seg->p0[0]);
    for (int i = 0; i < 3; ++i)
        c[i] = seg->p0[i] + s * (seg->p1[i] - seg->p0[i]);
}

double distance2(double x, double y, double z, const double c[3])
{
    return (x - c[0]) * (x - c[0]) + (y - c[1]) * (y - c[1]) + (z - c[2]) * (z - c[2]);
}

} // namespace

sellips_end sellips_end_derivs(int p, double a, double b, double x, double y)
{
    const double u = (x + y) / a, w = (y - x + std::numbers::sqrt2 * b) / b;
    const double G = std::pow(u, p - 1) / a, H = std::pow(w, p - 1) / b;
    const double m = (H - G) / (H + G);
    const double k = (1 - p) *
                     (((m + 1) / a) * ((m + 1) / a) * std::pow(u, p - 2) +
                      ((m - 1) / b) * ((m - 1) / b) * std::pow(w, p - 2)) /
                     (G + H);
    return {m, k};
}

double sellips_y(int p, double a, double b, double x0, double y0, double x1, double y1, double x)
{
    if (std::isinf(x))
        return inf;
    if (std::fabs(x - x0) < eps)
        return y0;
    if (std::fabs(x - x1) < eps)
        return y1;
    if (p < 1)
        return inf;

    // b^p (y + x)^p + a^p (y - x + sqrt(2) b)^p - (sqrt(2) a b)^p
    double* first = poly_binomial_expand(p, 1, x);
    double* second = poly_binomial_expand(p, 1, std::numbers::sqrt2 * b - x);
    double y = inf;
    if (first && second)
    {
        const double bp = std::pow(b, p), ap = std::pow(a, p);
        for (int i = 0; i <= p; ++i)
            first[i] = bp * first[i] + ap * second[i];
        first[p] -= std::pow(std::numbers::sqrt2 * a * b, p);

        // Start from the quintic Hermite interpolant of the ends' values,
        // slopes and second derivatives.
        const sellips_end e0 = sellips_end_derivs(p, a, b, x0, y0);
        const sellips_end e1 = sellips_end_derivs(p, a, b, x1, y1);
        const double L = x1 - x0, s = (x - x0) / L;
        const double d0 = e0.m * L, dd0 = e0.k * L * L, d1 = e1.m * L, dd1 = e1.k * L * L;
        const double D0 = y1 - y0 - d0 - dd0 / 2, D1 = d1 - d0 - dd0, D2 = dd1 - dd0;
        const double coeffs[6] = {
            6 * D0 - 3 * D1 + D2 / 2, -15 * D0 + 7 * D1 - D2, 10 * D0 - 4 * D1 + D2 / 2, dd0 / 2, d0, y0};
        const double start = poly_eval(coeffs, 5, s);
        y = poly_newton_root(first, p, start, std::max(std::fabs(x0), std::fabs(x1)));
    }
    hvec_free(first);
    hvec_free(second);
    return y;
}

double implicit_poly_y(const cedge* seg, double x)
{
    if (x == seg->p0[0])
        return seg->p0[1];
    if (x == seg->p1[0])
        return seg->p1[1];
    const auto* rec = static_cast<const implicit_poly_data*>(seg->data);
    if (!rec || !rec->p || !rec->samples || rec->m < 1)
        return inf;

    // The stored sample nearest in x starts the iteration.
    const double(*samples)[2] = rec->samples;
    const int m = rec->m;
    int hi = static_cast<int>(
        std::lower_bound(samples, samples + m, x, [](const double* s, double v) { return s[0] < v; }) -
        samples);
    int nearest;
    if (hi == 0)
        nearest = 0;
    else if (hi == m)
        nearest = m - 1;
    else
        nearest = x - samples[hi - 1][0] < samples[hi][0] - x ? hi - 1 : hi;
    const double start = samples[nearest][1];

    // Row j of the coefficient array, evaluated at x, multiplies y^j.
    const hvec_header* h = hvec_header_of(rec->p);
    const int nx = static_cast<int32_t>(uint32_t(h->extra1)), ny = static_cast<int32_t>(uint32_t(h->extra2));
    if (nx < 0 || ny < 0 || h->elem_size != sizeof(double) ||
        h->count < (uint64_t(nx) + 1) * (uint64_t(ny) + 1))
        return inf;
    lib_array<double> c;
    if (!c.resize(size_t(ny) + 1))
        return inf;
    for (int j = 0; j <= ny; ++j)
        c[size_t(ny - j)] = poly_eval(rec->p + size_t(j) * (size_t(nx) + 1), nx, x);

    // Leading coefficients negligible against the largest are dropped; the
    // rest is made monic.
    double largest = 0;
    for (int i = 0; i <= ny; ++i)
        if (std::isfinite(c[size_t(i)]))
            largest = std::max(largest, std::fabs(c[size_t(i)]));
    const double scale = largest > 0 ? largest : 1;
    int lead = 0;
    while (lead < ny && !(std::fabs(c[size_t(lead)]) / scale >= 1e-15))
        ++lead;
    const double* q = c.data() + lead;
    const int degree = ny - lead;
    const double leading = q[0];
    for (int i = 1; i <= degree; ++i)
        c[size_t(lead + i)] /= leading;
    c[size_t(lead)] = 1;
    return poly_newton_root(q, degree, start, std::max(seg->p1[0], 1.0));
}

void biquad_point(double out[3], const cedge* seg, double x)
{
    if (end_point_at(out, seg, x))
        return;
    const auto* q = static_cast<const double*>(seg->data);
    double(*pairs)[2] = nullptr;
    if (q)
    {
        // Each quadric in the plane at x is a conic in (y, z).
        double conics[2][6];
        for (int k = 0; k < 2; ++k)
        {
            const double* r = q + 10 * k;
            const double c[6] = {
                r[3], r[4], r[5], r[1] * x + r[7], r[2] * x + r[8], r[0] * x * x + r[6] * x + r[9] + 1};
            std::copy(c, c + 6, conics[k]);
        }
        pairs = conic_pair_intersect(conics[0], conics[1]);
    }
    if (!pairs || hvec_size(pairs) == 0)
    {
        hvec_free(pairs);
        print_warning("biquad_point(): no solution\n");
        set_infinite(out);
        return;
    }
    double c[3];
    chord_point(c, seg, x);
    const uint64_t n = hvec_size(pairs);
    uint64_t best = 0;
    double best_d = distance2(x, pairs[0][0], pairs[0][1], c);
    for (uint64_t i = 1; i < n; ++i)
    {
        const double d = distance2(x, pairs[i][0], pairs[i][1], c);
        if (d < best_d)
        {
            best_d = d;
            best = i;
        }
    }
    out[0] = x;
    out[1] = pairs[best][0];
    out[2] = pairs[best][1];
    hvec_free(pairs);
}

void pquad_point(double out[3], const cedge* seg, double x)
{
    if (end_point_at(out, seg, x))
        return;
    const auto* q = static_cast<const double*>(seg->data);
    double roots[2];
    int count = 0;
    double y = 0;
    if (q && seg->n >= 0)
    {
        const double s = (x - seg->p0[0]) / (seg->p1[0] - seg->p0[0]);
        y = poly_eval(q + 10, seg->n - 1, s);
        count = solve_quadratic(roots, q[5], q[4] * y + q[2] * x + q[8],
                                q[0] * x * x + q[1] * x * y + q[3] * y * y + q[6] * x + q[7] * y + q[9]);
    }
    if (count == 0)
    {
        print_warning("pquad_point(): no solution\n");
        set_infinite(out);
        return;
    }
    double c[3];
    chord_point(c, seg, x);
    double z = roots[0];
    if (count > 1 && distance2(x, y, roots[1], c) < distance2(x, y, roots[0], c))
        z = roots[1];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}
