/*
 * Evaluates a rational surface point and its partial derivatives up to second order. Each
 * parameter is wrapped if its direction is closed, then turned into a short run of basis values
 * and derivatives. The products of both runs weight the control points into homogeneous sums, and
 * the quotient rule turns these into the final vectors. Working storage is shared by both
 * directions and comes from the stack unless a degree is high.
 */
#include "numerics/bspline_sfc_eval.h"

#include <algorithm>
#include <cmath>

#include "numerics/bspline_basis.h"
#include "numerics/poly.h"
#include "runtime/alloc.h"

namespace
{

// Basis values of the usual degrees live on the stack; higher degrees take
// one block from the allocator.
constexpr int kStackBasis = 32;

// Entry q of the arrays belongs to basis function first + q. The arrays are slices of the caller's
// buffer, so this struct owns nothing.
struct Basis
{
    int first = 0;
    int count = 0;
    double* n = nullptr;  // values
    double* n1 = nullptr; // first derivatives
    double* n2 = nullptr; // second derivatives
};

double wrap_closed(double x, int closed, const double* knots, int k, int m)
{
    if (!closed)
        return x;
    const double period = knots[k + 1] - knots[m];
    if (x < knots[m])
        return x + period;
    if (x > knots[k + 1])
        return x - period;
    return x;
}

// The non-zero basis functions of one direction at x and, as far as asked
// for, their derivatives.
void direction_basis(Basis* b, double** table, const double* knots, int k, int m, double x, int orders)
{
    const int span = knot_find_span(knots, k + m + 2, x);
    b->first = std::max(0, span - m);
    // The count never exceeds m + 1, the room the caller reserves per array; the clamps to 0 and k
    // can only shorten the run.
    b->count = std::min(span, k) - b->first + 1;
    for (int q = 0; q < b->count; ++q)
    {
        const int i = b->first + q;
        const double* row = table ? table[span + i * m] : nullptr;
        const double delta = x - knots[i];
        if (!row || m < 0)
        {
            b->n[q] = b->n1[q] = b->n2[q] = 0.0;
            continue;
        }
        b->n[q] = poly_eval(row, m, delta);
        // Derivatives that were not asked for are stored as zero, since the summation reads all
        // three arrays regardless of the order.
        b->n1[q] = orders >= 1 ? poly_eval_deriv(row, m, delta) : 0.0;
        b->n2[q] = orders >= 2 ? poly_eval_deriv2(row, m, delta) : 0.0;
    }
}

} // namespace

void iges_bspline_sfc_eval(double point[3], const bspline_sfc_eval* rec, double* d1, double* d2, double u,
                           double v)
{
    const iges_bspline_sfc* s = rec->sfc;
    // Second derivatives need d1 as well: with d2 alone the order stays 0 and d2 is not written.
    const int orders = d1 ? (d2 ? 2 : 1) : 0;
    u = wrap_closed(u, s->PROP1, s->S, s->K1, s->M1);
    v = wrap_closed(v, s->PROP2, s->T, s->K2, s->M2);

    const int su = std::max(s->M1 + 1, 1);
    const int sv = std::max(s->M2 + 1, 1);
    double stack[3 * 2 * kStackBasis];
    double* heap = nullptr;
    double* values = stack;
    // Up to 32 values per array, degree 31, the 3 * (su + sv) doubles fit the stack buffer of 192.
    if (su > kStackBasis || sv > kStackBasis)
    {
        heap = static_cast<double*>(lib_malloc(3 * (su + sv) * sizeof(double)));
        if (!heap)
        {
            // Without memory the point becomes NaN, which a caller can test for; d1 and d2 keep
            // their old contents.
            point[0] = point[1] = point[2] = NAN;
            return;
        }
        values = heap;
    }
    // With su = 4 and sv = 3 the u arrays start at 0, 4 and 8 and the v arrays at 12, 15 and 18,
    // 21 doubles in all.
    Basis bu{0, 0, values, values + su, values + 2 * su};
    Basis bv{0, 0, values + 3 * su, values + 3 * su + sv, values + 3 * su + 2 * sv};
    direction_basis(&bu, rec->basis_u, s->S, s->K1, s->M1, u, orders);
    direction_basis(&bv, rec->basis_v, s->T, s->K2, s->M2, v, orders);

    // Homogeneous sums: A = sum w Nu Nv P and its partial derivatives, and
    // the same sums W without P.  Index: 0 value, 1 u, 2 v, 3 uu, 4 uv, 5 vv.
    double A[6][3] = {};
    double W[6] = {};
    for (int q = 0; q < bv.count; ++q)
    {
        const int j = bv.first + q;
        for (int p = 0; p < bu.count; ++p)
        {
            const int i = bu.first + p;
            // The control points are stored with the first direction running fastest, K1 + 1 to a
            // row.
            const double* cp = s->ctrl[i + j * (s->K1 + 1)];
            const double w = cp[3];
            const double f[6] = {w * bu.n[p] * bv.n[q],  w * bu.n1[p] * bv.n[q],  w * bu.n[p] * bv.n1[q],
                                 w * bu.n2[p] * bv.n[q], w * bu.n1[p] * bv.n1[q], w * bu.n[p] * bv.n2[q]};
            for (int r = 0; r < 6; ++r)
            {
                W[r] += f[r];
                for (int c = 0; c < 3; ++c)
                    A[r][c] += f[r] * cp[c];
            }
        }
    }
    lib_free(heap);

    const double inv = 1.0 / W[0];
    double S[3], Su[3], Sv[3];
    for (int c = 0; c < 3; ++c)
    {
        S[c] = A[0][c] * inv;
        Su[c] = (A[1][c] - W[1] * S[c]) * inv;
        Sv[c] = (A[2][c] - W[2] * S[c]) * inv;
        point[c] = S[c];
        if (orders < 1)
            continue;
        d1[c] = Su[c];
        d1[3 + c] = Sv[c];
        if (orders < 2)
            continue;
        // The second derivatives reuse Su and Sv of the same component, so those must be set
        // first. The mixed one takes W_u S_v and W_v S_u once each, where the pure ones take a
        // doubled term.
        d2[c] = (A[3][c] - 2 * W[1] * Su[c] - W[3] * S[c]) * inv;
        d2[3 + c] = (A[4][c] - W[1] * Sv[c] - W[2] * Su[c] - W[4] * S[c]) * inv;
        d2[6 + c] = (A[5][c] - 2 * W[2] * Sv[c] - W[5] * S[c]) * inv;
    }
}
