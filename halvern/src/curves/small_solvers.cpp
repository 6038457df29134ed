/*
 * Solves small dense linear systems by elimination. The 2x2 and 3x3 solvers share one path: rows
 * are scaled by powers of two, a determinant is compared with a tolerance, and the 3x3 solvers
 * substitute x1 away so that solve2x2 finishes the remaining pair. Scaling has to come before the
 * determinant test, because the tolerances presume rows of comparable size. The n x n solver
 * stands apart: it works in long double on a heap copy, with neither scaling nor a tolerance.
 */
#include "curves/small_solvers.h"

#include "runtime/alloc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

int exponent_field(double x)
{
    // The biased exponent of an IEEE double: 0 for zero and subnormals, 1022 for values in [0.5,
    // 1), 2047 for infinities and NaN.
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return static_cast<int>((bits >> 52) & 0x7ff);
}

// Multiplies x by 2^shift unless x is zero or subnormal.
double scale_entry(double x, int shift)
{
    return exponent_field(x) != 0 ? std::ldexp(x, shift) : x;
}

// With a zero first column x1 is free: it is set to 0 and (x2, x3) solve
// the remaining 3 x 2 system in the least-squares sense.
int solve_without_first_column(const double a[9], const double b[3], double x[3])
{
    // Normal equations of columns 2 and 3: n is the symmetric 2x2 product of the columns with each
    // other, r their products with b.
    double n[4] = {0, 0, 0, 0};
    double r[2] = {0, 0};
    for (int i = 0; i < 3; ++i)
    {
        const double u = a[3 * i + 1];
        const double v = a[3 * i + 2];
        n[0] += u * u;
        n[1] += u * v;
        n[3] += v * v;
        r[0] += u * b[i];
        r[1] += v * b[i];
    }
    n[2] = n[1];
    x[0] = 0.0;
    // The inner result is dropped: x1 is arbitrary here, so the system counts as singular whatever
    // the remaining pair gives.
    solve2x2(n, r, x + 1, 1e-15);
    return 1;
}

double determinant3(const double a[9])
{
    return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
           a[2] * (a[3] * a[7] - a[4] * a[6]);
}

// Moves the row with the largest first entry to the top; a later row wins
// only when strictly larger.
void pivot_first_column(double a[9], double b[3])
{
    int pivot = 0;
    double largest = std::fmax(std::fabs(a[0]), 0.0);
    for (int i = 1; i < 3; ++i)
        if (std::fabs(a[3 * i]) > largest)
        {
            largest = std::fabs(a[3 * i]);
            pivot = i;
        }
    if (pivot != 0)
    {
        for (int j = 0; j < 3; ++j)
            std::swap(a[j], a[3 * pivot + j]);
        std::swap(b[0], b[pivot]);
    }
}

// Eliminates x1 from a scaled, pivoted system and solves the rest.
int solve3x3_pivoted(double a[9], double b[3], double x[3])
{
    if (a[0] == 0.0)
        return solve_without_first_column(a, b, x);
    // x1 = g + h2 x2 + h3 x3, substituted into the other two rows.
    const double inv = 1.0 / a[0];
    // For a top row 0.5 x1 + 0.25 x2 = 0.5, inv is 2, h2 is -0.5 and g is 1, which reads x1 = 1 -
    // 0.5 x2.
    const double h2 = -inv * a[1];
    const double h3 = -inv * a[2];
    const double g = inv * b[0];
    double reduced[4];
    double rhs[2];
    for (int i = 1; i < 3; ++i)
    {
        reduced[2 * (i - 1)] = a[3 * i + 1] + a[3 * i] * h2;
        reduced[2 * (i - 1) + 1] = a[3 * i + 2] + a[3 * i] * h3;
        rhs[i - 1] = b[i] - a[3 * i] * g;
    }
    // solve2x2 scales the reduced rows afresh, so a row left tiny by cancellation is magnified
    // before its determinant is tested.
    const int result = solve2x2(reduced, rhs, x + 1, 1e-15);
    x[0] = x[1] * h2 + x[2] * h3 + g;
    return result;
}
} // namespace

void scale_rows_pow2(double* a, double* b, int n)
{
    for (int i = 0; i < n; ++i)
    {
        double* row = a + i * n;
        int largest = 0;
        for (int j = 0; j < n; ++j)
            largest = std::max(largest, exponent_field(row[j]));
        // For the row (3, 4) the largest field is 1025, the shift -3 and the scaled row (0.375,
        // 0.5). Scaling b by the same power keeps the solution unchanged.
        const int shift = 1022 - largest;
        for (int j = 0; j < n; ++j)
            row[j] = scale_entry(row[j], shift);
        b[i] = scale_entry(b[i], shift);
    }
}

int solve2x2(double a[4], double b[2], double x[2], double tol)
{
    scale_rows_pow2(a, b, 2);
    const double det = a[0] * a[3] - a[1] * a[2];
    const bool singular = tol != 0.0 ? std::fabs(det) < tol : det == 0.0;
    if (singular)
    {
        // The point of the line a_k . x = b_k nearest the origin is a_k * b_k / |a_k|^2. For the
        // row (0.5, 0.5) with b = 0.5, r is 0.5, f is 1 and x is (0.5, 0.5).
        const double r1 = a[0] * a[0] + a[1] * a[1];
        const double r2 = a[2] * a[2] + a[3] * a[3];
        const int k = r2 > r1 ? 1 : 0;
        const double r = k ? r2 : r1;
        const double f = r != 0.0 ? b[k] / r : 0.0;
        x[0] = f * a[2 * k];
        x[1] = f * a[2 * k + 1];
        return 1;
    }
    // Pivots on the larger first-column entry without moving rows. A tie takes the other branch,
    // where a[2] cannot be zero: both entries would then be zero, and so would the determinant.
    if (std::fabs(a[0]) > std::fabs(a[2]))
    {
        const double m = a[2] * (1.0 / a[0]);
        x[1] = (b[1] - b[0] * m) / (a[3] - m * a[1]);
        x[0] = (b[0] - x[1] * a[1]) * (1.0 / a[0]);
    }
    else
    {
        const double m = a[0] * (1.0 / a[2]);
        x[1] = (b[0] - b[1] * m) / (a[1] - m * a[3]);
        x[0] = (b[1] - x[1] * a[3]) * (1.0 / a[2]);
    }
    return 0;
}

int solve2x2_copy(const double a_in[4], const double b_in[2], double x[2])
{
    double a[4] = {a_in[0], a_in[1], a_in[2], a_in[3]};
    double b[2] = {b_in[0], b_in[1]};
    return solve2x2(a, b, x, 1e-15);
}

int solve3x3(const double a_in[9], const double b_in[3], double x[3])
{
    // A NaN or infinite entry has no solution to offer.
    for (int i = 0; i < 9; ++i)
        if (!std::isfinite(a_in[i]) || (i < 3 && !std::isfinite(b_in[i])))
        {
            x[0] = x[1] = x[2] = 0.0;
            return 1;
        }
    double a[9];
    double b[3];
    std::memcpy(a, a_in, sizeof a);
    std::memcpy(b, b_in, sizeof b);
    scale_rows_pow2(a, b, 3);
    // Singular also when the elimination hides it from the inner 2x2 test.
    const bool singular = !(std::fabs(determinant3(a)) >= 1e-15);
    // Swapping rows changes only the sign of the determinant, so the test made above still holds
    // for the pivoted system.
    pivot_first_column(a, b);
    const int result = solve3x3_pivoted(a, b, x);
    return singular ? 1 : result;
}

int solve3x3_from_vectors(double a[9], double b[3], double x[3])
{
    scale_rows_pow2(a, b, 3);
    // Written as a negated >= so that a NaN determinant also counts as singular.
    if (!(std::fabs(determinant3(a)) >= 1e-15))
        return 1;
    pivot_first_column(a, b);
    // The inner result is ignored: the determinant test alone decides what is returned.
    solve3x3_pivoted(a, b, x);
    return 0;
}

int solve_nxn_ext(const long double* a_in, long double* b_in, int n)
{
    if (n <= 0)
        return 0;
    const size_t nn = size_t(n) * size_t(n);
    // One block holds the matrix copy followed by the right-hand side, so a single free releases
    // both.
    auto a = static_cast<long double*>(lib_malloc((nn + size_t(n)) * sizeof(long double)));
    if (!a)
        return -1;
    long double* b = a + nn;
    std::memcpy(a, a_in, nn * sizeof(long double));
    std::memcpy(b, b_in, size_t(n) * sizeof(long double));
    int result = 0;
    for (int i = 0; i < n && result == 0; ++i)
    {
        int p = i;
        long double largest = std::fabs(a[size_t(i) * n + i]);
        for (int j = i + 1; j < n; ++j)
            if (std::fabs(a[size_t(j) * n + i]) > largest)
            {
                largest = std::fabs(a[size_t(j) * n + i]);
                p = j;
            }
        // The negated form also stops on a NaN diagonal entry, which no comparison in the search
        // above can replace.
        if (!(largest > 0))
        {
            result = 1;
            break;
        }
        if (p != i)
        {
            std::swap_ranges(a + size_t(i) * n, a + size_t(i) * n + n, a + size_t(p) * n);
            std::swap(b[i], b[p]);
        }
        long double* row = a + size_t(i) * n;
        const long double m = 1.0L / row[i];
        // Entries left of column i were already eliminated, so both this scaling and the
        // elimination below start at i. With the pivot scaled to 1, the factor for another row is
        // just its negated entry in column i.
        for (int k = i; k < n; ++k)
            row[k] *= m;
        b[i] *= m;
        for (int j = i + 1; j < n; ++j)
        {
            long double* other = a + size_t(j) * n;
            const long double f = -other[i];
            for (int k = i; k < n; ++k)
                other[k] += f * row[k];
            b[j] += f * b[i];
        }
    }
    if (result == 0)
    {
        // Back substitution by columns: once x_k is known, its share is subtracted from the
        // right-hand side of the rows above it.
        for (int k = n - 1; k >= 0; --k)
        {
            const long double xk = b[k] / a[size_t(k) * n + k];
            b[k] = xk;
            for (int i = 0; i < k; ++i)
                b[i] -= xk * a[size_t(i) * n + k];
        }
        // The caller's b is written only here, after success, so a zero pivot leaves it as it was.
        std::memcpy(b_in, b, size_t(n) * sizeof(long double));
    }
    lib_free(a);
    return result;
}
