#include "curves/gsellips.h"

#include "curves/cedge.h"
#include "curves/cedge_point_rec.h"
#include "curves/poly_newton.h"
#include "numerics/poly_roots.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double eps = 1e-13;
constexpr double inf = std::numeric_limits<double>::infinity();

struct gsellips_data
{
    double size[3]; // a, b, c (c may be +infinity)
    int p;          // exponent
    double g[3];    // sweep direction
    double w[3];    // line direction
};

constexpr double max_exponent = 64;

gsellips_data read_data(const cedge* seg)
{
    const auto* d = static_cast<const double*>(seg->data);
    gsellips_data r{};
    r.size[0] = d[0];
    r.size[1] = d[1];
    r.size[2] = d[2];
    // The exponent comes from files too: one outside 1 to max_exponent
    // (or not a number) gives no curve point instead of an undefined cast
    // or a polynomial of absurd degree.
    r.p = d[3] >= 1 && d[3] <= max_exponent ? static_cast<int>(d[3]) : 0;
    for (int i = 0; i < 3; ++i)
    {
        r.g[i] = d[4 + i];
        r.w[i] = d[7 + i];
    }
    return r;
}

double dot(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Squared distance from h to the chord line through p0 and p1.
double chord_distance2(const cedge* seg, const double h[3])
{
    double d[3], e[3];
    for (int i = 0; i < 3; ++i)
    {
        d[i] = seg->p1[i] - seg->p0[i];
        e[i] = h[i] - seg->p0[i];
    }
    const double len2 = dot(d, d);
    const double tau = len2 > 0 ? dot(e, d) / len2 : 0;
    double r = 0;
    for (int i = 0; i < 3; ++i)
        r += (e[i] - tau * d[i]) * (e[i] - tau * d[i]);
    return r;
}

bool within(double v, double bound)
{
    return std::fabs(v) <= bound || std::fabs(std::fabs(v) - bound) < eps;
}

// For an odd exponent, the signs of the octant where the wanted intersection
// lies: that of the box crossing nearer to the chord.  False (after the
// messages) when the line does not cross the box twice.
bool odd_signs(const cedge* seg, const gsellips_data& g, const double Q[3], const double w[3], double sign[3])
{
    const int planes = std::isinf(g.size[2]) ? 2 : 3;
    double hits[2][3];
    int found = 0;
    for (int axis = 0; axis < planes && found < 2; ++axis)
        for (double side : {1.0, -1.0})
        {
            if (found == 2 || std::fabs(w[axis]) < eps)
                continue;
            const double lambda = (side * g.size[axis] - Q[axis]) / w[axis];
            double h[3];
            for (int i = 0; i < 3; ++i)
                h[i] = Q[i] + lambda * w[i];
            bool inside = true;
            for (int i = 0; i < planes; ++i)
                if (i != axis && !within(h[i], g.size[i]))
                    inside = false;
            if (!inside)
                continue;
            if (axis > 0 && found == 1 && std::fabs(h[0] - hits[0][0]) < eps &&
                std::fabs(h[1] - hits[0][1]) < eps && std::fabs(h[2] - hits[0][2]) < eps)
                continue;
            for (int i = 0; i < 3; ++i)
                hits[found][i] = h[i];
            ++found;
        }
    if (found < 2)
    {
        print_warning("line_intersect_sellips(): line does not intersect surface bounding box, retval=%d\n",
                      found);
        print_warning("\tP=(%g,%g,%g), v=(%g,%g,%g), a=%g, b=%g, c=%g\n", Q[0], Q[1], Q[2], w[0], w[1], w[2],
                      g.size[0], g.size[1], g.size[2]);
        return false;
    }
    const double* h = chord_distance2(seg, hits[0]) < chord_distance2(seg, hits[1]) ? hits[0] : hits[1];
    for (int i = 0; i < 3; ++i)
        sign[i] = h[i] >= 0 ? 1 : -1;
    return true;
}
} // namespace

int line_intersect_sellips(const cedge* seg, double out[3], const double Q[3], const double w[3])
{
    if (seg->type != SEG_GSELLIPS || !seg->data)
    {
        print_warning("line_intersect_sellips(): edge type must be CEDGE_GSELLIPS\n");
        return 0;
    }
    const gsellips_data g = read_data(seg);
    if (g.p < 1)
        return 0;
    double sign[3] = {1, 1, 1};
    if (g.p % 2 == 1 && !odd_signs(seg, g, Q, w, sign))
        return 1;

    // sum over the axes of s_i size_i^-p (Q_i + lambda w_i)^p, minus 1.
    const int terms = std::isinf(g.size[2]) ? 2 : 3;
    double* poly = static_cast<double*>(hvec_new(uint64_t(g.p) + 1, sizeof(double)));
    if (!poly)
        return 0;
    for (int j = 0; j <= g.p; ++j)
        poly[j] = 0;
    for (int i = 0; i < terms; ++i)
    {
        double* term = poly_binomial_expand(g.p, w[i], Q[i]);
        if (!term)
        {
            hvec_free(poly);
            return 0;
        }
        const double k = sign[i] / std::pow(g.size[i], g.p);
        for (int j = 0; j <= g.p; ++j)
            poly[j] += k * term[j];
        hvec_free(term);
    }
    poly[g.p] -= 1;
    int count = 0;
    double* roots = solve_poly(poly, g.p, &count, 1);
    hvec_free(poly);
    if (!roots || count <= 0)
    {
        lib_free(roots);
        return 0;
    }
    double best[3] = {0, 0, 0}, best_d = inf;
    for (int r = 0; r < count; ++r)
    {
        double x[3];
        for (int i = 0; i < 3; ++i)
            x[i] = Q[i] + roots[r] * w[i];
        const double d = chord_distance2(seg, x);
        if (r == 0 || d < best_d)
        {
            best_d = d;
            for (int i = 0; i < 3; ++i)
                best[i] = x[i];
        }
    }
    lib_free(roots);
    for (int i = 0; i < 3; ++i)
        out[i] = best[i];
    return count;
}

int gsellips_seg_derivs(const cedge* edge, int k, double* out, const cedge_point_rec& pt)
{
    const int slots = k > 2 ? 4 : 2;
    const cedge* head = edge - edge->idx;
    if (pt.seg < 0 || pt.seg > head->last || head[pt.seg].type != SEG_GSELLIPS || !head[pt.seg].data)
    {
        for (int i = 0; i < 3 * slots; ++i)
            out[i] = inf;
        return -1;
    }
    const cedge* seg = head + pt.seg;
    const gsellips_data g = read_data(seg);
    const int p = g.p;

    // The curve point decomposed against the sweep and the line.
    double e[3], X[3], chord[3];
    for (int i = 0; i < 3; ++i)
    {
        e[i] = pt.p[i] - seg->p0[i];
        chord[i] = seg->p1[i] - seg->p0[i];
    }
    const double lambda = dot(e, g.w), sigma = dot(e, g.g);
    for (int i = 0; i < 3; ++i)
        X[i] = seg->p0[i] + sigma * g.g[i] + lambda * g.w[i];

    // e_i and f_i: the second and third derivative factors of the terms.
    double ei[3], fi[3], gi[3];
    for (int i = 0; i < 3; ++i)
    {
        const double s = p % 2 == 1 && X[i] < 0 ? -1 : 1;
        const double ki = std::isinf(g.size[i]) ? 0 : std::pow(g.size[i], -p);
        ei[i] = ki == 0 ? 0 : s * ki * std::pow(X[i], p - 2);
        fi[i] = ki == 0 || p == 2 ? 0 : s * ki * std::pow(X[i], p - 3);
        gi[i] = ki == 0 || p <= 3 ? 0 : s * ki * std::pow(X[i], p - 4);
    }
    double M = 0, Ng = 0;
    for (int i = 0; i < 3; ++i)
    {
        M += ei[i] * X[i] * g.w[i];
        Ng += ei[i] * X[i] * g.g[i];
    }
    const double l1 = -Ng / M;
    double d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = g.g[i] + l1 * g.w[i];
    double sum2 = 0;
    for (int i = 0; i < 3; ++i)
        sum2 += ei[i] * d[i] * d[i];
    const double l2 = -(p - 1) * sum2 / M;
    double sum3 = 0;
    for (int i = 0; i < 3; ++i)
        sum3 +=
            3.0 * (p - 1) * ei[i] * d[i] * g.w[i] * l2 + double(p - 1) * (p - 2) * fi[i] * d[i] * d[i] * d[i];
    const double l3 = -sum3 / M;
    double sum4 = 0;
    for (int i = 0; i < 3; ++i)
        sum4 += double(p - 1) * (p - 2) * (p - 3) * gi[i] * d[i] * d[i] * d[i] * d[i] +
                6.0 * (p - 1) * (p - 2) * fi[i] * d[i] * d[i] * g.w[i] * l2 +
                3.0 * (p - 1) * ei[i] * g.w[i] * g.w[i] * l2 * l2 +
                4.0 * (p - 1) * ei[i] * d[i] * g.w[i] * l3;
    const double l4 = -sum4 / M;

    const double A = dot(chord, g.g);
    for (int i = 0; i < 3; ++i)
    {
        out[i] = A * d[i];
        out[3 + i] = A * A * l2 * g.w[i];
    }
    if (k > 2)
        for (int i = 0; i < 3; ++i)
        {
            out[6 + i] = A * A * A * l3 * g.w[i];
            out[9 + i] = A * A * A * A * l4 * g.w[i];
        }
    return 0;
}
