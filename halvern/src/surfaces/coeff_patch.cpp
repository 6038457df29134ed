/*
 * Evaluates surfaces whose coordinates are polynomials in u and v, with partial derivatives on
 * request. An array holds one row for each power of v, rising, and each row holds the coefficients
 * in u from the highest power down. One evaluator multiplies shared power tables into three arrays
 * of equal degrees; the other evaluates each array separately, so degrees may differ, and can
 * divide by a fourth array as weight. In both, second derivatives are given only when first
 * derivatives are requested too.
 */
#include "surfaces/coeff_patch.h"

#include "numerics/bipoly.h"
#include "numerics/poly.h"
#include "runtime/hvec.h"

#include <cmath>
#include <limits>

namespace
{
constexpr int table_size = coeff_patch_max_degree + 1;

// x^0 .. x^n.
void powers_of(double* p, int n, double x)
{
    p[0] = 1.0;
    for (int e = 1; e <= n; ++e)
        p[e] = p[e - 1] * x;
}

// The order-th derivative of each power x^e, e = 0 .. n, laid out from x^n
// down to x^0 (descending) or from x^0 up (ascending).
void power_derivs(double* out, int n, const double* p, int order, bool descending)
{
    for (int e = 0; e <= n; ++e)
    {
        // Powers below the order differentiate to zero; the zero factor also keeps p[e - order]
        // from being read at a negative index. For e = 3 and order 2 the factor is 3 * 2 = 6,
        // times x.
        double factor = e >= order ? 1.0 : 0.0;
        for (int i = 0; i < order && factor != 0.0; ++i)
            factor *= e - i;
        out[descending ? n - e : e] = factor != 0.0 ? factor * p[e - order] : 0.0;
    }
}

// sum over rows i of B[i] times sum over k of c[i][k] A[k].
double contract(const double* c, int nu, int nv, const double* a, const double* b)
{
    if (nv < 0 || nu < 0)
        return 0.0;
    // With both degrees 1, the array {2, 3, 4, 5} means (2u + 3) + v(4u + 5); at u = 1, v = 2 the
    // rows give 5 and 9 and the sum is 5 + 2 * 9 = 23.
    double sum = 0.0;
    for (int i = 0; i <= nv; ++i)
    {
        double row = 0.0;
        for (int k = 0; k <= nu; ++k)
            row += c[i * (nu + 1) + k] * a[k];
        sum += b[i] * row;
    }
    return sum;
}

bool same_degrees(const double* a, const double* b)
{
    return bipoly_degree_u(a) == bipoly_degree_u(b) && bipoly_degree_v(a) == bipoly_degree_v(b);
}

void set_infinite(double point[3])
{
    point[0] = point[1] = point[2] = std::numeric_limits<double>::infinity();
}

// Sum over rows k of v^k times the given derivative of row k in u.
double row_sum(const double* f, double u, double v, double (*row_deriv)(const double*, int, double))
{
    const int nu = bipoly_degree_u(f), nv = bipoly_degree_v(f);
    if (nu < 0)
        return 0.0;
    double sum = 0.0, power = 1.0;
    for (int k = 0; k <= nv; ++k, power *= v)
        sum += power * row_deriv(f + k * (nu + 1), nu, u);
    return sum;
}

// Sum over rows k >= 1 of k v^(k-1) times the u-derivative of row k.
double row_sum_uv(const double* f, double u, double v)
{
    const int nu = bipoly_degree_u(f), nv = bipoly_degree_v(f);
    if (nu < 0)
        return 0.0;
    double sum = 0.0, power = 1.0;
    // Row 0 does not depend on v and is skipped. The power lags one behind k, so at v = 3 row 2 is
    // weighted by 2 * 3 = 6.
    for (int k = 1; k <= nv; ++k, power *= v)
        sum += k * power * poly_eval_deriv(f + k * (nu + 1), nu, u);
    return sum;
}

// Sum over rows i >= first of factor(i) v^(i - first) P_i(u).
double v_derivative(const double* f, double u, double v, int order)
{
    if (!f)
        return 0.0;
    const int nu = bipoly_degree_u(f), nv = bipoly_degree_v(f);
    if (nv < order || nu < 0)
        return 0.0;
    double sum = 0.0, power = 1.0;
    for (int i = order; i <= nv; ++i, power *= v)
    {
        // Only orders 1 and 2 are covered: i for the first, i(i - 1) for the second.
        const double factor = order == 1 ? i : double(i) * (i - 1);
        sum += factor * power * poly_eval(f + i * (nu + 1), nu, u);
    }
    return sum;
}

// Value, first and second partials of one array, as implicit_blend_point
// takes them: {F, F_u, F_v, F_uu, F_uv, F_vv}.
void array_partials(double out[6], const double* f, bool first, bool second, double u, double v)
{
    out[0] = bipoly_eval(f, u, v);
    if (!first || !f)
    {
        out[1] = out[2] = out[3] = out[4] = out[5] = 0.0;
        return;
    }
    out[1] = row_sum(f, u, v, poly_eval_deriv);
    out[2] = poly2d_array_eval(f, u, v);
    // Without second, out[3] to out[5] stay unwritten; implicit_blend_point reads them only under
    // the same condition.
    if (second)
    {
        out[3] = row_sum(f, u, v, poly_eval_deriv2);
        out[4] = row_sum_uv(f, u, v);
        out[5] = poly2d_array_eval_vv(f, u, v);
    }
}
} // namespace

void coeff_patch_eval(double point[3], const double* const* patch, double* d1, double* d2, double u, double v)
{
    // Equal degrees are required because all three coordinates share one set of power tables.
    if (!patch || hvec_size(patch) < 3 || !patch[0] || !patch[1] || !patch[2] ||
        !same_degrees(patch[0], patch[1]) || !same_degrees(patch[0], patch[2]))
    {
        set_infinite(point);
        return;
    }
    const int nu = bipoly_degree_u(patch[0]), nv = bipoly_degree_v(patch[0]);
    if (nu > coeff_patch_max_degree || nv > coeff_patch_max_degree)
    {
        set_infinite(point);
        return;
    }
    // Negative degrees are raised to 0 for the tables only. contract still gets the real degrees
    // and returns 0, so such a patch evaluates to the origin.
    const int mu = nu < 0 ? 0 : nu, mv = nv < 0 ? 0 : nv;
    double pu[table_size], pv[table_size];
    powers_of(pu, mu, u);
    powers_of(pv, mv, v);
    // A[order], B[order]: derivatives of the u powers (descending) and of the
    // v powers (ascending).
    double a[3][table_size], b[3][table_size];
    // Builds only the derivative tables the caller's outputs need.
    const int orders = d1 ? (d2 ? 3 : 2) : 1;
    for (int o = 0; o < orders; ++o)
    {
        power_derivs(a[o], mu, pu, o, true);
        power_derivs(b[o], mv, pv, o, false);
    }
    // (u order, v order) of d1 and d2 entries.
    static constexpr int terms[5][2] = {{1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}};
    for (int c = 0; c < 3; ++c)
    {
        const double* f = patch[c];
        point[c] = contract(f, nu, nv, a[0], b[0]);
        // The first two terms fill d1 and the other three d2, each as consecutive 3-vectors, so
        // coordinate c of term t sits 3 * t + c into its output.
        const int nterms = d1 ? (d2 ? 5 : 2) : 0;
        for (int t = 0; t < nterms; ++t)
        {
            const double value = contract(f, nu, nv, a[terms[t][0]], b[terms[t][1]]);
            (t < 2 ? d1 + 3 * t : d2 + 3 * (t - 2))[c] = value;
        }
    }
}

void implicit_blend_point(double point[3], const double* const* patch, double* d1, double* d2, double u,
                          double v)
{
    if (!patch || hvec_size(patch) < 3)
    {
        set_infinite(point);
        return;
    }
    const bool first = d1 != nullptr, second = first && d2;
    double f[4][6];
    // Exactly four arrays make the patch rational; with any other accepted count the first three
    // are used and the weight is 1.
    const bool rational = hvec_size(patch) == 4;
    for (int c = 0; c < (rational ? 4 : 3); ++c)
        array_partials(f[c], patch[c], first, second, u, v);
    const double w = rational ? f[3][0] : 1.0;
    for (int c = 0; c < 3; ++c)
    {
        const double* fc = f[c];
        if (!rational)
        {
            point[c] = fc[0];
            if (first)
                d1[c] = fc[1], d1[3 + c] = fc[2];
            if (second)
                d2[c] = fc[3], d2[3 + c] = fc[4], d2[6 + c] = fc[5];
            continue;
        }
        const double* fw = f[3];
        const double p = fc[0] / w;
        point[c] = p;
        if (!first)
            continue;
        // Quotient rule from F = P W, reusing the point already divided: F = 6, W = 2, F_u = 5,
        // W_u = 1 give p = 3 and pu = (5 - 3) / 2 = 1.
        const double pu = (fc[1] - p * fw[1]) / w, pv = (fc[2] - p * fw[2]) / w;
        d1[c] = pu;
        d1[3 + c] = pv;
        if (second)
        {
            // Differentiating F = P W twice gives F_uu = P_uu W + 2 P_u W_u + P W_uu, solved here
            // for P_uu. The mixed term has one product from each direction instead of the doubled
            // one, so pu and pv must be ready first.
            d2[c] = (fc[3] - p * fw[3] - 2 * pu * fw[1]) / w;
            d2[3 + c] = (fc[4] - p * fw[4] - pu * fw[2] - pv * fw[1]) / w;
            d2[6 + c] = (fc[5] - p * fw[5] - 2 * pv * fw[2]) / w;
        }
    }
}

// Gives the first partial in v, not the value of the polynomial; a null array or one constant in v
// gives 0.
double poly2d_array_eval(const double* f, double u, double v)
{
    return v_derivative(f, u, v, 1);
}

double poly2d_array_eval_vv(const double* f, double u, double v)
{
    return v_derivative(f, u, v, 2);
}

double bipoly_partial(const double* f, int a, int b, double u, double v)
{
    if (!f)
        return 0.0;
    const int nu = bipoly_degree_u(f), nv = bipoly_degree_v(f);
    // A degree below the requested order leaves nothing after differentiation. The upper limits
    // keep the powers within the fixed-size tables.
    if (nu < a || nv < b || nu > coeff_patch_max_degree || nv > coeff_patch_max_degree)
        return 0.0;
    double pu[table_size], pv[table_size], da[table_size], db[table_size];
    powers_of(pu, nu, u);
    powers_of(pv, nv, v);
    // The u table runs downward and the v table upward to match the coefficient layout contract
    // walks.
    power_derivs(da, nu, pu, a, true);
    power_derivs(db, nv, pv, b, false);
    return contract(f, nu, nv, da, db);
}
