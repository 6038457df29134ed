#include "numerics/bspline_basis.h"

#include <cmath>
#include <cstring>

#include "numerics/poly.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"

namespace
{

// p(a u + b) in place, in extended precision; scratch holds n + 1 values.
void compose_linear_ext(long double* c, int n, long double a, long double b, long double* scratch)
{
    long double* result = scratch;
    for (int i = 0; i <= n; ++i)
        result[i] = 0;
    // Horner on polynomials: result = (...(c0 (a u + b) + c1)(a u + b) + ...).
    result[n] = c[0];
    for (int k = 1; k <= n; ++k)
    {
        // result (degree k - 1, ending at index n) times (a u + b), plus c[k].
        for (int j = n - k; j < n; ++j)
            result[j] = result[j] * b + result[j + 1] * a;
        result[n] = result[n] * b + c[k];
    }
    for (int i = 0; i <= n; ++i)
        c[i] = result[i];
}

} // namespace

int knot_find_span(const double* t, int n, double x)
{
    if (n < 2)
        return 0;
    int s = 0;
    if (x < t[0])
        s = 0;
    else if (x > t[n - 1])
        s = n - 2;
    else if (x == t[0])
        s = 0;
    else if (x == t[n - 1])
        s = n - 1;
    else
    {
        int lo = 0;
        int hi = n - 1;
        s = -1;
        while (hi - lo > 1)
        {
            const int mid = (lo + hi) / 2;
            if (t[mid] == x)
            {
                s = mid;
                break;
            }
            (t[mid] < x ? lo : hi) = mid;
        }
        if (s < 0)
            s = lo;
    }
    if (x >= t[n - 1])
    {
        while (s > 0 && t[s] == t[n - 1])
            --s;
    }
    else
    {
        while (s < n - 2 && t[s] == t[s + 1])
            ++s;
    }
    return s;
}

double** nubs_basis_all(int d, const double* t, int nk, int mode)
{
    if (nk - d <= 1)
    {
        print_warning("nubs_basis_all(): need at least d+2 knots\n");
        return nullptr;
    }
    const int functions = nk - d - 1;
    const int w = d + 1; // spans per function, coefficients per polynomial
    auto** table =
        reinterpret_cast<double**>(alloc_2d(static_cast<uint64_t>(functions) * w, w, sizeof(double)));
    // Two generations of the recursion, N[l][span][coefficient], plus a
    // product buffer and a window of knots.
    const std::size_t generation = static_cast<std::size_t>(w) * w * w;
    auto* work = static_cast<long double*>(lib_malloc((2 * generation + 3 * w + 1) * sizeof(long double)));
    if (!table || !work)
    {
        free_2d(reinterpret_cast<void**>(table));
        lib_free(work);
        return nullptr;
    }
    long double* prev = work;
    long double* cur = work + generation;
    long double* product = cur + generation;
    long double* window = product + w;
    long double* scratch = window + w + 1;
    auto at = [w](long double* gen, int l, int span)
    { return gen + (static_cast<std::size_t>(l) * w + span) * w; };

    for (int i = 0; i < functions; ++i)
    {
        for (int k = 0; k <= d + 1; ++k)
            window[k] = t[i + k];
        if (mode > 0)
        {
            const long double first = window[0];
            for (int k = 0; k <= d + 1; ++k)
                window[k] -= first;
        }
        for (int l = 0; l <= d; ++l)
            at(prev, l, 0)[0] = 1;
        // Cox-de Boor as polynomial products; a zero-length knot interval
        // makes 1/delta infinite and its span polynomials non-finite.
        for (int j = 1; j <= d; ++j)
        {
            for (int l = 0; l <= d - j; ++l)
            {
                const long double delta = window[l + j] - window[l];
                const long double delta2 = window[l + j + 1] - window[l + 1];
                const long double a[2] = {1 / delta, -window[l] / delta};
                const long double b[2] = {-1 / delta2, window[l + j + 1] / delta2};
                for (int m = 0; m <= j; ++m)
                {
                    long double* out = at(cur, l, m);
                    for (int c = 0; c <= j; ++c)
                        out[c] = 0;
                    if (m < j)
                    {
                        poly_mul_ext(at(prev, l, m), j - 1, a, 1, product);
                        for (int c = 0; c <= j; ++c)
                            out[c] += product[c];
                    }
                    if (m > 0)
                    {
                        poly_mul_ext(at(prev, l + 1, m - 1), j - 1, b, 1, product);
                        for (int c = 0; c <= j; ++c)
                            out[c] += product[c];
                    }
                }
            }
            std::swap(prev, cur);
        }
        for (int k = 0; k <= d; ++k)
        {
            long double* poly = at(prev, 0, k);
            if (mode == nubs_basis_local)
                compose_linear_ext(poly, d, window[k + 1] - window[k], window[k], scratch);
            double* row = table[i * w + k];
            for (int c = 0; c <= d; ++c)
            {
                const double v = static_cast<double>(poly[c]);
                row[c] = std::isnan(v) ? 0.0 : v;
            }
        }
    }
    lib_free(work);
    return table;
}

int32_t* knot_nonempty_spans(const double* t, int n, int d)
{
    int nonempty = 0;
    for (int k = 0; k + 1 < n; ++k)
        nonempty += t[k] != t[k + 1];
    if (n - 2 * d - 2 < 0)
        return nullptr;
    auto* spans = static_cast<int32_t*>(shvec_new(nonempty, sizeof(int32_t)));
    if (!spans)
        return nullptr;
    int count = 0;
    for (int a = d; a <= n - d - 2; ++a)
        if (t[a + 1] - t[a] > 0)
            spans[count++] = a;
    if (count == 0)
    {
        shvec_free(spans);
        return nullptr;
    }
    shvec_set_size(spans, count);
    return spans;
}
