/*
 * Supplies the B-spline basics that fitting and editing build on: local basis values with two
 * derivatives, knots averaged from parameters, and a strict ordering test. Callers place the basis
 * values in matrix columns counted from the returned first index.
 */
#include "platform/kernel/NLibSupport.h"

#include <utility>

long BasisDerivatives(const std::vector<double>& U, long p, long controlCount, double u,
                      std::array<std::vector<double>, 3>& ders)
{
    const long n = controlCount - 1;
    // Stopping at n keeps the end parameter in the last span. With degree 2, four points and knots
    // 0 0 0 1 2 2 2, u = 1 and u = 2 both give span 3, so first is 1.
    long span = p;
    while (span < n && u >= U[span + 1])
        ++span;
    // The upper triangle with its diagonal holds basis values by degree, the lower one the knot
    // differences that the derivatives divide by.
    std::vector<std::vector<double>> ndu(p + 1, std::vector<double>(p + 1));
    std::vector<double> left(p + 1), right(p + 1);
    ndu[0][0] = 1;
    for (long j = 1; j <= p; ++j)
    {
        left[j] = u - U[span + 1 - j];
        right[j] = U[span + j] - u;
        double saved = 0;
        for (long r = 0; r < j; ++r)
        {
            ndu[j][r] = right[r + 1] + left[j - r];
            const double temp = ndu[r][j - 1] / ndu[j][r];
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (auto& row : ders)
        row.assign(p + 1, 0);
    for (long j = 0; j <= p; ++j)
        ders[0][j] = ndu[j][p];
    // Two rows of coefficients take turns, since order k needs only those of order k - 1. Orders
    // above the degree stay zero.
    std::vector<std::vector<double>> a(2, std::vector<double>(p + 1));
    for (long r = 0; r <= p; ++r)
    {
        long s1 = 0, s2 = 1;
        a[0][0] = 1;
        for (long k = 1; k <= 2 && k <= p; ++k)
        {
            double d = 0;
            const long rk = r - k, pk = p - k;
            if (r >= k)
            {
                a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
                d = a[s2][0] * ndu[rk][pk];
            }
            const long j1 = rk >= -1 ? 1 : -rk;
            const long j2 = (r - 1 <= pk) ? k - 1 : p - r;
            for (long j = j1; j <= j2; ++j)
            {
                a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
                d += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk)
            {
                a[s2][k] = -a[s1][k - 1] / ndu[pk + 1][r];
                d += a[s2][k] * ndu[r][pk];
            }
            ders[k][r] = d;
            std::swap(s1, s2);
        }
    }
    // The factor is p, then p·(p - 1): 3 and 6 for a cubic.
    for (long k = 1, factor = p; k <= 2; ++k, factor *= (p - k + 1))
        for (long j = 0; j <= p; ++j)
            ders[k][j] *= static_cast<double>(factor);
    return span - p;
}

std::vector<double> AveragedKnots(const std::vector<double>& parameters, long degree, bool startDerivative,
                                  bool endDerivative)
{
    std::vector<double> averaged;
    if (startDerivative)
        averaged.push_back(parameters.front());
    averaged.insert(averaged.end(), parameters.begin(), parameters.end());
    if (endDerivative)
        averaged.push_back(parameters.back());
    const long controlCount = static_cast<long>(averaged.size());
    std::vector<double> knots(controlCount + degree + 1);
    for (long i = 0; i <= degree; ++i)
    {
        knots[i] = parameters.front();
        knots[controlCount + i] = parameters.back();
    }
    // Each inner knot is the mean of degree consecutive parameters. Parameters 0 1 2 3 4 with
    // degree 3 give one, (1 + 2 + 3) / 3 = 2, between four 0s and four 4s.
    for (long j = 1; j < controlCount - degree; ++j)
    {
        double sum = 0;
        for (long i = j; i < j + degree; ++i)
            sum += averaged[i];
        knots[j + degree] = sum / degree;
    }
    return knots;
}

bool Increasing(const std::vector<double>& values)
{
    // The negated test also rejects NaN. Empty and single-value lists pass.
    for (std::size_t i = 1; i < values.size(); ++i)
    {
        if (!(values[i] > values[i - 1]))
            return false;
    }
    return true;
}
