#include "numerics/accurate_integral.h"

#include "runtime/diag.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double nodes[8] = {0.09501250983763744, 0.2816035507792589, 0.45801677765722737,
                             0.6178762444026438,  0.755404408355003,  0.8656312023878318,
                             0.9445750230732326,  0.9894009349916499};
constexpr double weights[8] = {0.1894506104550685,   0.18260341504492358, 0.16915651939500254,
                               0.14959598881657674,  0.12462897125553388, 0.09515851168249279,
                               0.062253523938647894, 0.027152459411754096};
constexpr int max_panels = 256;

double gauss16(integrand_fn f, const void* context, double a, double b)
{
    const double m = (a + b) / 2, h = (b - a) / 2;
    double s = 0;
    for (int i = 0; i < 8; ++i)
    {
        s += weights[i] * f(context, m - h * nodes[i]);
        s += weights[i] * f(context, m + h * nodes[i]);
    }
    return h * s;
}

double composite(integrand_fn f, const void* context, double a, double b, int k)
{
    double s = 0;
    for (int j = 0; j < k; ++j)
        s += gauss16(f, context, a + j * (b - a) / k, a + (j + 1) * (b - a) / k);
    return s;
}

void put(double* err, int* nsub, double e, int k)
{
    if (err)
        *err = e;
    if (nsub)
        *nsub = k;
}
} // namespace

double gauss16_panels(integrand_fn f, const void* context, double a, double b, int k)
{
    return composite(f, context, a, b, k);
}

double accurate_integral(integrand_fn f, double* err, const void* context, int* nsub, double a, double b,
                         double rtol, double atol)
{
    double S = gauss16(f, context, a, b);
    double best = std::numeric_limits<double>::infinity(), diff = 0, rerr = 0;
    for (int k = 2; k <= max_panels; k *= 2)
    {
        const double prev = S;
        S = composite(f, context, a, b, k);
        diff = std::fabs(S - prev);
        if (atol > diff)
        {
            put(err, nsub, diff, k);
            return S;
        }
        rerr = diff / std::fabs(S);
        if (rtol > rerr)
        {
            put(err, nsub, rerr, k);
            return S;
        }
        best = std::min(rerr, std::min(diff, best));
        if (diff > best && rerr > best)
        {
            put(err, nsub, best, k);
            return prev;
        }
    }
    if (f != integrand_adaptor && f != integrand_adaptor2)
    {
        if (std::min(diff, rerr) >= 1e-13)
            print_warning("accurate_integral(): couldn't converge, err=%g, rerr=%g\n", diff, rerr);
        else if (log_level != 0)
            print_info("accurate_integral(): couldn't converge, err=%g, rerr=%g\n", diff, rerr);
    }
    put(err, nsub, std::min(diff, rerr), max_panels);
    return S;
}

double integrand_adaptor(const void* record, double t)
{
    const auto* r = static_cast<const integrand_adaptor_rec*>(record);
    return r->function(r->data, t, r->fixed);
}

double integrand_adaptor2(const void* record, double t)
{
    const auto* r = static_cast<const integrand_adaptor_rec*>(record);
    return r->function(r->data, t, r->fixed);
}
