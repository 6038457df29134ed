/*
 * Solves 2x2 and 3x3 systems by elimination with row pivoting. The 3x3 solver removes its first
 * unknown and hands the remaining two equations to the 2x2 solver, which scales them again before
 * testing the determinant.
 */
#include "small_solvers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

int exponent_field(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return static_cast<int>((bits >> 52) & 0x7ff);
}

// Multiplies x by 2^shift unless x is zero or subnormal.
double scale_entry(double x, int shift)
{
    return exponent_field(x) != 0 ? std::ldexp(x, shift) : x;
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
        // Brings the row's largest entry into [0.5, 1): for the row {6, 1} the largest field is
        // 1025, the shift -3 and the result {0.75, 0.125}. Scaling by a power of two leaves the
        // mantissas alone.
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
        const double r1 = a[0] * a[0] + a[1] * a[1];
        const double r2 = a[2] * a[2] + a[3] * a[3];
        const int k = r2 > r1 ? 1 : 0;
        // A multiple f of row k meets equation k because f times the row's squared length equals
        // b[k].
        const double f = b[k] / (k ? r2 : r1);
        x[0] = f * a[2 * k];
        x[1] = f * a[2 * k + 1];
        return 1;
    }
    // Dividing by the larger first-column entry keeps the multiplier m within -1 to 1.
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

int solve3x3(const double a_in[9], const double b_in[3], double x[3])
{
    double a[9];
    double b[3];
    std::memcpy(a, a_in, sizeof a);
    std::memcpy(b, b_in, sizeof b);
    scale_rows_pow2(a, b, 3);

    int pivot = 0;
    // fmax drops a NaN, so a NaN in a[0] counts as 0 and a later nonzero entry can become the
    // pivot.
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
    // x1 = g + h2 x2 + h3 x3, substituted into the other two rows.
    const double inv = 1.0 / a[0];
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
    // Writes the second and third unknowns into x[1] and x[2], which the next line needs to
    // recover the first.
    const int result = solve2x2(reduced, rhs, x + 1, 1e-15);
    x[0] = x[1] * h2 + x[2] * h3 + g;
    return result;
}
