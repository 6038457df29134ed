#include "curves/poly_newton.h"

#include "numerics/poly.h"
#include "runtime/hvec.h"

#include <cmath>
#include <limits>

double* poly_binomial_expand(int p, double a, double b)
{
    if (p < 0)
        return nullptr;
    auto* w = static_cast<double*>(hvec_new(uint64_t(p) + 1, sizeof(double)));
    if (!w)
        return nullptr;
    // C(p, i) a^(p - i) b^i, the binomial coefficient by the running product.
    double binom = 1;
    for (int i = 0; i <= p; ++i)
    {
        w[i] = binom * std::pow(a, p - i) * std::pow(b, i);
        binom = binom * (p - i) / (i + 1);
    }
    return w;
}

double poly_newton_root(const double* c, int d, double y, double scale)
{
    const double tol = scale * 1e-12;
    for (int step = 0; step < 10; ++step)
    {
        const double delta = poly_eval(c, d, y) / poly_eval_deriv(c, d, y);
        y -= delta;
        if (std::fabs(delta) < tol)
            return y;
    }
    return std::numeric_limits<double>::infinity();
}
