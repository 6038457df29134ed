#include "numerics/poly.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "runtime/hvec.h"

namespace
{

double infinite_arg_sign(double lead)
{
    return lead >= 0.0 ? 1.0 : -1.0;
}

// Each output coefficient is formed completely, highest index first, from
// inputs at lower or equal indices only; so an output that aliases an input
// never overwrites a coefficient that is still to be read, and no temporary
// is needed.  The terms are summed in ascending index of p, as a plain
// accumulation over p would.
template <typename T> void poly_mul_impl(const T* p, int n, const T* q, int m, T* out)
{
    if (n + m < 0)
        return;
    if (n < 0 || m < 0)
    {
        for (int k = 0; k <= n + m; ++k)
            out[k] = 0;
        return;
    }
    for (int k = n + m; k >= 0; --k)
    {
        T sum = 0;
        const int first = k > m ? k - m : 0;
        const int last = k < n ? k : n;
        for (int i = first; i <= last; ++i)
            sum += p[i] * q[k - i];
        out[k] = sum;
    }
}

} // namespace

double poly_eval(const double* c, int n, double x)
{
    if (!c || n < 0)
        return 0.0;
    if (std::fabs(x) >= INFINITY)
        return infinite_arg_sign(c[0]);
    double r = c[0];
    for (int i = 1; i <= n; ++i)
        r = r * x + c[i];
    return r;
}

// The derived coefficients (n - i) c[i] are formed on the fly inside
// Horner's rule, so any degree is served without a scratch buffer.
double poly_eval_deriv(const double* c, int n, double x)
{
    if (!c || n <= 0)
        return 0.0;
    const double lead = n * c[0];
    if (std::fabs(x) >= INFINITY)
        return infinite_arg_sign(lead);
    double r = lead;
    for (int i = 1; i < n; ++i)
        r = r * x + (n - i) * c[i];
    return r;
}

double poly_eval_deriv2(const double* c, int n, double x)
{
    if (!c || n < 2)
        return 0.0;
    const double lead = static_cast<double>(n * (n - 1)) * c[0];
    if (std::fabs(x) >= INFINITY)
        return infinite_arg_sign(lead);
    double r = lead;
    for (int i = 1; i < n - 1; ++i)
        r = r * x + static_cast<double>((n - i) * (n - i - 1)) * c[i];
    return r;
}

double poly_eval_deriv_k(const double* c, int n, int k, double x)
{
    if (!c || k < 0 || n < k)
        return 0.0;
    // Coefficient i of the k-th derivative is c[i] (n - i)(n - i - 1)...(n - i - k + 1).
    auto derived = [&](int i)
    {
        double f = c[i];
        for (int m = 0; m < k; ++m)
            f *= n - i - m;
        return f;
    };
    if (std::fabs(x) >= INFINITY)
        return infinite_arg_sign(derived(0));
    double r = derived(0);
    for (int i = 1; i <= n - k; ++i)
        r = r * x + derived(i);
    return r;
}

void poly_mul(const double* p, int n, const double* q, int m, double* out)
{
    poly_mul_impl(p, n, q, m, out);
}

void poly_mul_ext(const long double* p, int n, const long double* q, int m, long double* out)
{
    poly_mul_impl(p, n, q, m, out);
}

double* hvec_poly_mul(const double* a, const double* b)
{
    const uint64_t na = hvec_size(a);
    const uint64_t nb = hvec_size(b);
    if (na == 0 || nb == 0)
    {
        double* zero = static_cast<double*>(hvec_new(1, sizeof(double)));
        if (zero)
            zero[0] = 0.0;
        return zero;
    }
    double* out = static_cast<double*>(hvec_new(na + nb - 1, sizeof(double)));
    if (!out)
        return nullptr;
    std::memset(out, 0, (na + nb - 1) * sizeof(double));
    for (uint64_t i = 0; i < na; ++i)
        for (uint64_t j = 0; j < nb; ++j)
            out[i + j] += a[i] * b[j];
    return out;
}
