/*
 * Evaluates a rational curve and up to four derivatives by summing weighted basis polynomials in
 * homogeneous form and then dividing out the weight. The evaluator wraps the parameter, finds its
 * knot span and collects numerator and weight sums per derivative order, while the local helpers
 * choose the polynomial routine for an order. The quotient step runs from low to high order
 * because a derivative needs the ones below it. A separate routine duplicates a curve record
 * together with its two arrays.
 */
#include "numerics/bspline_curve.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "numerics/bspline_basis.h"
#include "numerics/geom.h"
#include "numerics/poly.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"

namespace
{

// The r-th derivative of the polynomial c of degree n, its coefficients
// (n - i)(n - i - 1)...(n - i - r + 1) c[i] formed inside Horner's rule; at
// an infinite argument +1 or -1 by the sign of the first of them.
double poly_eval_nth_deriv(const double* c, int n, double x, int r)
{
    if (!c || n < r)
        return 0.0;
    // For n = 5, r = 3 and i = 0 the factor is 5 * 4 * 3 = 60, the third derivative of x^5 being
    // 60 x^2.
    auto coeff = [&](int i)
    {
        double f = 1.0;
        for (int q = 0; q < r; ++q)
            f *= n - i - q;
        return f * c[i];
    };
    if (std::fabs(x) >= INFINITY)
        return coeff(0) >= 0.0 ? 1.0 : -1.0;
    double v = coeff(0);
    // The last r coefficients vanish under r differentiations, so Horner's run ends at index n -
    // r.
    for (int i = 1; i <= n - r; ++i)
        v = v * x + coeff(i);
    return v;
}

double basis_derivative(const double* row, int m, double delta, int r)
{
    switch (r)
    {
    case 0:
        return poly_eval(row, m, delta);
    case 1:
        return poly_eval_deriv(row, m, delta);
    case 2:
        return poly_eval_deriv2(row, m, delta);
    default:
        return poly_eval_nth_deriv(row, m, delta, r);
    }
}

} // namespace

void eval_bspline_curve_derivs(const bspline_curve_eval* rec, int order, double* out, double x)
{
    // The cast turns a negative order into a huge unsigned value, so one comparison rejects both
    // ends; out is left unwritten.
    if (static_cast<unsigned>(order) > 4)
    {
        print_warning("eval_bspline_curve_derivs(): invalid derivative order\n");
        return;
    }
    const iges_bspline_curve* c = rec->curve;
    const int K = c->K;
    const int M = c->M;
    const double* t = c->knots;
    // A single shift is made, so x must lie within one period of the range. The end t[K + 1]
    // itself maps to t[M].
    if (c->PROP2 && c->PROP4)
    {
        const double period = t[K + 1] - t[M];
        if (x < t[M])
            x += period;
        else if (x >= t[K + 1])
            x -= period;
    }
    const int s = knot_find_span(t, K + M + 2, x);
    if (s < 0 || s > K + M)
        print_warning("eval_bspline_curve_derivs(): invalid kint=%d\n", s);

    point3 A[5] = {};
    double W[5] = {};
    // On span s only functions s - M to s can be non-zero; the clamp keeps l a valid control point
    // index.
    for (int l = std::max(0, s - M); l <= std::min(s, K); ++l)
    {
        // With M = 3, s = 5 and l = 2 this is row 11 = 2 * 4 + 3, the fourth span of function 2.
        const double* row = rec->basis ? rec->basis[s + l * M] : nullptr;
        if (!row || M < 0)
            continue;
        // The shifted table measures its variable from the function's first knot, so delta differs
        // for each l.
        const double delta = x - t[l];
        const double w = c->ctrl[l][3];
        const point3 p = {c->ctrl[l][0], c->ctrl[l][1], c->ctrl[l][2]};
        for (int r = 0; r <= order; ++r)
        {
            const double nw = basis_derivative(row, M, delta, r) * w;
            A[r] = point3_add(A[r], point3_scale(nw, p));
            W[r] += nw;
        }
    }

    // Derivatives of C = A / W by Leibniz's rule on A = W C.
    point3 C[5];
    const double inv = 1.0 / W[0];
    C[0] = point3_scale(inv, A[0]);
    if (order >= 1)
        C[1] = point3_scale(inv, point3_sub(A[1], point3_scale(W[1], C[0])));
    // The factors are binomial coefficients: A'' = W C'' + 2 W' C' + W'' C is solved for C''.
    if (order >= 2)
    {
        point3 sum;
        point3_sum_va(&sum, 3, A[2], point3_scale(-2 * W[1], C[1]), point3_scale(-W[2], C[0]));
        C[2] = point3_scale(inv, sum);
    }
    if (order >= 3)
    {
        point3 sum;
        point3_sum_va(&sum, 4, A[3], point3_scale(-3 * W[1], C[2]), point3_scale(-3 * W[2], C[1]),
                      point3_scale(-W[3], C[0]));
        C[3] = point3_scale(inv, sum);
    }
    if (order >= 4)
    {
        point3 sum;
        point3_sum_va(&sum, 5, A[4], point3_scale(-4 * W[1], C[3]), point3_scale(-6 * W[2], C[2]),
                      point3_scale(-4 * W[3], C[1]), point3_scale(-W[4], C[0]));
        C[4] = point3_scale(inv, sum);
    }
    // For order 2, C' goes to out[0..2] and C'' to out[3..5].
    const int first = order == 0 ? 0 : 1;
    for (int r = first; r <= order; ++r)
    {
        double* o = out + 3 * (r - first);
        o[0] = C[r].x;
        o[1] = C[r].y;
        o[2] = C[r].z;
    }
}

iges_bspline_curve* iges_bspline_curve_copy(const iges_bspline_curve* c)
{
    if (!c)
        return nullptr;
    auto* copy = static_cast<iges_bspline_curve*>(lib_malloc(sizeof(iges_bspline_curve)));
    if (!copy)
        return nullptr;
    *copy = *c;
    // The struct assignment copied the source's pointers; clearing them keeps the failure path
    // below from freeing arrays the source owns.
    copy->knots = nullptr;
    copy->ctrl = nullptr;
    const int nknots = c->K + c->M + 2;
    const int npoints = c->K + 1;
    if (nknots > 0 && npoints > 0)
    {
        copy->knots = static_cast<double*>(lib_malloc(nknots * sizeof(double)));
        copy->ctrl = static_cast<double(*)[4]>(lib_malloc(npoints * sizeof(double[4])));
    }
    if (!copy->knots || !copy->ctrl)
    {
        lib_free(copy->knots);
        lib_free(copy->ctrl);
        lib_free(copy);
        return nullptr;
    }
    std::memcpy(copy->knots, c->knots, nknots * sizeof(double));
    std::memcpy(copy->ctrl, c->ctrl, npoints * sizeof(double[4]));
    return copy;
}
