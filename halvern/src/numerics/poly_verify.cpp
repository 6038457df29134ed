#include "numerics/poly_verify.h"

#include <cmath>

#include "numerics/poly.h"
#include "numerics/poly_leading.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"

#include <algorithm>
#include <bit>
#include <complex>
#include <cstdint>
#include <cstring>

namespace
{
// Newton converges linearly at a multiple root (by half at a double one).
constexpr int kPolishSteps = 64;
constexpr long double unit = 2.220446049250313e-16L;           // 2^-52
constexpr long double extended_unit = 1.0842021724855044e-19L; // 2^-63

struct residual
{
    long double value;     // p(x)
    long double magnitude; // sum |c[i]| |x|^(n - i)
    long double slope;     // p'(x)
};

// A bound on the rounding error of evaluate's value: 8 (n + 1) units of
// extended precision times the magnitude of the terms.
long double noise(int n, const residual& r);

// p, its magnitude and slope at x.
residual evaluate(const double* c, int n, double x)
{
    const long double t = x;
    const long double at = std::fabs(t);
    residual r{c[0], std::fabs(static_cast<long double>(c[0])), 0.0L};
    for (int i = 1; i <= n; ++i)
    {
        r.slope = r.slope * t + r.value;
        r.value = r.value * t + c[i];
        r.magnitude = r.magnitude * at + std::fabs(static_cast<long double>(c[i]));
    }
    return r;
}
long double noise(int n, const residual& r)
{
    return 8 * (n + 1) * extended_unit * r.magnitude;
}

// poly_newton_polish, which also hands back the residual at the result.
double polish(const double* c, int n, double x, residual& r)
{
    r = evaluate(c, n, x);
    if (n <= 0 || !std::isfinite(x))
        return x;
    // A residual within the rounding of the evaluation cannot be improved on.
    for (int step = 0; step < kPolishSteps && std::fabs(r.value) > noise(n, r) && r.slope != 0; ++step)
    {
        const double next = static_cast<double>(x - r.value / r.slope);
        if (!std::isfinite(next) || next == x)
            break;
        const residual there = evaluate(c, n, next);
        if (!(std::fabs(there.value) < std::fabs(r.value)))
            break;
        x = next;
        r = there;
    }
    return x;
}

// 1 for a root of p as given, 2 for a multiple root of a polynomial
// within the last bits of p's coefficients, else 0 (see poly_root_verified),
// from the residual r at x.
int kind_at(const double* c, int n, double x, const residual& r)
{
    if (!std::isfinite(x))
        return 0;
    if (n <= 0)
        return c[0] == 0 ? 1 : 0;
    if (!std::isfinite(r.magnitude))
        return 0;
    // Within the rounding of the evaluation, or as close to 0 as the slope
    // allows at a double next to the root.
    // The gap to the next double up, from the bits: the next finite
    // magnitude is one unit of the representation further on.
    const double ax = std::fabs(x);
    const long double step = std::bit_cast<double>(std::bit_cast<uint64_t>(ax) + 1) - ax;
    if (std::fabs(r.value) <= noise(n, r) + 2 * std::fabs(r.slope) * step)
        return 1;
    // Rounding the coefficients moves a multiple root off the real line or
    // apart; its place is still the answer, where p is 0 within the last
    // bits of the coefficients.
    return std::fabs(r.value) <= 8 * (n + 1) * unit * r.magnitude ? 2 : 0;
}

int root_kind(const double* c, int n, double x)
{
    return kind_at(c, n, x, evaluate(c, n, x));
}
} // namespace

double poly_newton_polish(const double* c, int n, double x)
{
    residual r;
    return polish(c, n, x, r);
}

bool poly_root_verified(const double* c, int n, double x, bool multiple)
{
    const int kind = root_kind(c, n, x);
    return kind == 1 || (multiple && kind == 2);
}

bool poly_same_root(const double* c, int n, double a, double b)
{
    const double size = std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) <= 1e-6 * size ||
           (std::fabs(a - b) <= 1e-3 * size && poly_root_verified(c, n, a / 2 + b / 2) &&
            poly_root_verified(c, n, 0.75 * a + 0.25 * b) && poly_root_verified(c, n, 0.25 * a + 0.75 * b));
}

int keep_verified_roots(const char* caller, const double* c, int n, double* roots, int count, int* lost,
                        bool multiple)
{
    if (count <= 0)
        return 0;
    // The neighbour test reads the roots as they came.  A few roots, the
    // common case, need no scratch memory from the heap.
    double before_here[16];
    char kinds_here[16];
    const bool few = count <= 16;
    auto* before = few ? before_here : static_cast<double*>(lib_malloc(size_t(count) * sizeof(double)));
    auto* kinds = few ? kinds_here : static_cast<char*>(lib_malloc(size_t(count)));
    auto release = [&]
    {
        if (!few)
        {
            lib_free(before);
            lib_free(kinds);
        }
    };
    if (!before || !kinds)
    {
        release();
        return -1;
    }
    std::memcpy(before, roots, size_t(count) * sizeof(double));
    int kept = 0, dropped = 0, simple = 0;
    for (int i = 0; i < count; ++i)
    {
        residual r;
        double x = polish(c, n, before[i], r);
        for (int j = 0; j < count && x != before[i]; ++j)
            if (j != i && std::fabs(x - before[j]) < std::fabs(x - before[i]))
            {
                x = before[i];
                r = evaluate(c, n, x);
            }
        // Two values polished onto one root are that root once: equal, or
        // so close that p is 0 within rounding also between them, as
        // around a multiple root (roots at 0 stand for a multiplicity each
        // and all stay).
        bool repeated = false;
        for (int j = 0; j < kept && x != 0 && !repeated; ++j)
            repeated = poly_same_root(c, n, roots[j], x);
        if (repeated)
            continue;
        const int kind = kind_at(c, n, x, r);
        if (kind == 1 || (multiple && kind == 2))
        {
            simple += kind == 1;
            kinds[kept] = char(kind);
            roots[kept++] = x;
        }
        else
            ++dropped;
    }
    // Each multiple root counts at least twice: when the roots would then
    // number more than the degree, the multiple ones are the extrema of an
    // ill-conditioned p near its simple roots, not roots, and go.
    if (simple + 2 * (kept - simple) > n)
    {
        int left = 0;
        for (int i = 0; i < kept; ++i)
            if (kinds[i] == 1)
                roots[left++] = roots[i];
        kept = left;
    }
    release();
    poly_report_lost(caller, dropped, "failed verification and were dropped", lost);
    return kept;
}

void poly_report_lost(const char* caller, int n, const char* what, int* lost)
{
    if (n <= 0)
        return;
    if (lost)
        *lost += n;
    else
        print_warning("%s(): %d roots %s\n", caller, n, what);
}

int poly_root_multiplicity(const double* c, int n, double x)
{
    if (n < 1)
        return 1;
    // Taylor coefficients at x by repeated synthetic division, with the
    // magnitudes of their terms beside: b[n - k] becomes p^(k)(x) / k!.
    long double here[2 * 65];
    auto* block =
        n <= 64 ? here : static_cast<long double*>(lib_malloc(2 * size_t(n + 1) * sizeof(long double)));
    if (!block)
        return 0;
    long double *b = block, *size = block + n + 1;
    const long double t = x, at = std::fabs(t);
    for (int i = 0; i <= n; ++i)
        b[i] = c[i], size[i] = std::fabs(static_cast<long double>(c[i]));
    for (int k = 0; k < n; ++k)
        for (int i = 1; i <= n - k; ++i)
        {
            b[i] += b[i - 1] * t;
            size[i] += size[i - 1] * at;
        }
    // Each derivative in turn 0 at x as a simple root of it is: within the
    // rounding of its evaluation, or of its slope times the gap to the next
    // double.
    const double ax = std::fabs(x);
    const long double step = std::bit_cast<double>(std::bit_cast<uint64_t>(ax) + 1) - ax;
    int multiplicity = 1;
    for (int k = 1; k < n; ++k)
    {
        const long double slope = (k + 1) * b[n - k - 1];
        if (!(std::fabs(b[n - k]) <= 8 * (n + 1) * extended_unit * size[n - k] + 2 * std::fabs(slope) * step))
            break;
        ++multiplicity;
    }
    if (block != here)
        lib_free(block);
    return multiplicity;
}

namespace
{
// q <- q (u + v t) + k, coefficients of t highest first (q has deg + 1
// of them and grows by one), with the magnitudes of the terms beside.
void times_linear_plus(double* q, double* size, int deg, double u, double v, double k)
{
    q[deg + 1] = q[deg] * u;
    size[deg + 1] = size[deg] * std::fabs(u);
    for (int j = deg; j >= 1; --j)
    {
        q[j] = q[j] * v + q[j - 1] * u;
        size[j] = size[j] * std::fabs(v) + size[j - 1] * std::fabs(u);
    }
    q[0] *= v;
    size[0] *= std::fabs(v);
    q[deg + 1] += k;
    size[deg + 1] += std::fabs(k);
}
} // namespace

int poly_descartes_bound(const double* c, int n, double lo, double hi)
{
    if (!std::isfinite(lo) || !std::isfinite(hi))
    {
        const double bound = 1.0625 * poly_root_bound(c, n);
        lo = std::fmax(lo, -bound);
        hi = std::fmin(hi, bound);
    }
    if (!(lo < hi) || n < 1)
        return 0;
    // Up to degree 50, the companion solver's limit, on the stack.
    double here[4 * 52];
    auto* block = n <= 50 ? here : static_cast<double*>(lib_malloc(4 * size_t(n + 2) * sizeof(double)));
    if (!block)
        return -1;
    double *r = block, *r_size = r + n + 2, *q = r_size + n + 2, *q_size = q + n + 2;
    // r(s) = p(lo + (hi - lo) s), by Horner's rule on polynomials in s.
    const double width = hi - lo;
    r[0] = c[0];
    r_size[0] = std::fabs(c[0]);
    for (int i = 1; i <= n; ++i)
        times_linear_plus(r, r_size, i - 1, lo, width, c[i]);
    // q(t) = R(1 + t) with R(s) = s^n r(1 / s): the roots s in (0, 1) of r
    // become t = 1 / s - 1 in (0, inf).
    q[0] = r[n];
    q_size[0] = r_size[n];
    for (int i = 1; i <= n; ++i)
    {
        times_linear_plus(q, q_size, i - 1, 1, 1, r[n - i]);
        q_size[i] += r_size[n - i] - std::fabs(r[n - i]);
    }
    // Changes of sign, a coefficient within rounding (of the width, of the
    // two passes, about 2 n units each) taking whichever sign gives more:
    // a run of k such between two signs adds k + 1 changes, or k when the
    // parity of the ends forbids k + 1.
    const double rounding = 8 * (n + 1) * double(unit);
    int changes = 0, last = 0, open = 0;
    for (int j = 0; j <= n; ++j)
    {
        if (!(std::fabs(q[j]) > rounding * q_size[j]))
        {
            ++open;
            continue;
        }
        const int sign = q[j] > 0 ? 1 : -1;
        if (last == 0)
            changes += open; // the first sign comes after them
        else
            changes += (open + 1) - (((open + 1) % 2 == 1) != (sign != last));
        last = sign;
        open = 0;
    }
    changes += last == 0 ? std::max(open - 1, 0) : open;
    if (block != here)
        lib_free(block);
    return changes;
}

int poly_certain_complex_pairs(const double* c, int n, const double* re, const double* im, int count)
{
    if (n < 2)
        return 0;
    struct disc
    {
        std::complex<long double> centre;
        long double radius;
    };
    // At most n / 2 discs; the companion solver's limit keeps them on the stack.
    disc here[32];
    auto* discs = n <= 64 ? here : static_cast<disc*>(lib_malloc(size_t(n / 2 + 1) * sizeof(disc)));
    if (!discs)
        return 0;
    int pairs = 0;
    for (int i = 0; i < count && pairs < n / 2; ++i)
    {
        if (!(im[i] > 0) || !std::isfinite(re[i]) || !std::isfinite(im[i]))
            continue;
        const std::complex<long double> z(re[i], im[i]);
        const long double az = std::abs(z);
        std::complex<long double> value = c[0], slope = 0;
        long double value_size = std::fabs(static_cast<long double>(c[0])), slope_size = 0;
        for (int j = 1; j <= n; ++j)
        {
            slope = slope * z + value;
            slope_size = slope_size * az + value_size;
            value = value * z + static_cast<long double>(c[j]);
            value_size = value_size * az + std::fabs(static_cast<long double>(c[j]));
        }
        // A complex product rounds by a few units more than a real one.
        const long double rounding = 16 * (n + 1) * extended_unit;
        const long double low_slope = std::abs(slope) - rounding * slope_size;
        if (!(low_slope > 0) || !std::isfinite(value_size))
            continue;
        const long double radius = n * (std::abs(value) + rounding * value_size) / low_slope;
        if (!(radius < static_cast<long double>(im[i])))
            continue;
        bool apart = true;
        for (int k = 0; k < pairs && apart; ++k)
            apart = std::abs(discs[k].centre - z) > discs[k].radius + radius;
        if (apart)
            discs[pairs++] = {z, radius};
    }
    if (discs != here)
        lib_free(discs);
    return pairs;
}
