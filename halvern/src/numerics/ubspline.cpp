#include "numerics/ubspline.h"
#include "numerics/binomial.h"

#include <array>
#include <cmath>

namespace
{

constexpr int kMaxDegree = 5;
constexpr int kCoeffs = kMaxDegree + 1;

// Coefficients, highest power first, of piece j (on [j, j + 1]) of the
// cardinal B-spline of degree p and of its derivatives, in the local
// variable u = t - j:  N(u + j) = sum over i <= j of
// (-1)^i C(p + 1, i) (u + j - i)^p / p!.
struct CardinalTable
{
    // [degree - 2][derivative order][piece][coefficient]
    double c[4][kCoeffs][kCoeffs][kCoeffs] = {};
};

constexpr double int_pow(double x, int n)
{
    double r = 1;
    for (int i = 0; i < n; ++i)
        r *= x;
    return r;
}

constexpr double factorial_of(int n)
{
    double f = 1;
    for (int i = 2; i <= n; ++i)
        f *= i;
    return f;
}

constexpr CardinalTable build_table()
{
    CardinalTable table;
    for (int p = 2; p <= kMaxDegree; ++p)
    {
        const double factorial = factorial_of(p);
        for (int j = 0; j <= p; ++j)
        {
            // Lowest power first while building.
            double low[kCoeffs] = {};
            for (int i = 0; i <= j; ++i)
            {
                const double sign = i % 2 ? -1.0 : 1.0;
                for (int m = 0; m <= p; ++m)
                    low[m] += sign * binomial(p + 1, i) * binomial(p, m) * int_pow(j - i, p - m) / factorial;
            }
            for (int r = 0; r <= p; ++r)
            {
                for (int m = 0; m + r <= p; ++m)
                    table.c[p - 2][r][j][p - r - m] = low[m];
                for (int m = 0; m + 1 <= p - r; ++m)
                    low[m] = low[m + 1] * (m + 1);
                low[p - r] = 0;
            }
        }
    }
    return table;
}

constexpr CardinalTable kTable = build_table();

double cardinal(int k, double t, int r)
{
    if (k < 1 || k > 4 || !(t >= 0.0) || t > k + 2)
        return 0.0;
    const int p = k + 1;
    if (r > p)
        return 0.0;
    // Pieces [0, 1], then (j, j + 1], closed on the right.
    const int j = t <= 1.0 ? 0 : static_cast<int>(std::ceil(t)) - 1;
    const double u = t - j;
    const double* c = kTable.c[p - 2][r][j];
    double v = c[0];
    for (int m = 1; m <= p - r; ++m)
        v = v * u + c[m];
    return v;
}

} // namespace

double ubspline_basis(int k, double t)
{
    return cardinal(k, t, 0);
}

double ubspline_basis_d1(int k, double t)
{
    return cardinal(k, t, 1);
}

double ubspline_basis_d2(int k, double t)
{
    return cardinal(k, t, 2);
}

double ubspline_basis_d3(int k, double t)
{
    return cardinal(k, t, 3);
}

double ubspline_basis_d4(int k, double t)
{
    return cardinal(k, t, 4);
}
