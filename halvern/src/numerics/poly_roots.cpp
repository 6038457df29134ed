#include "numerics/poly_roots.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "numerics/lapack.h"
#include "numerics/poly.h"
#include "numerics/poly_extrema_roots.h"
#include "numerics/poly_leading.h"
#include "numerics/poly_verify.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/sort.h"

namespace
{

constexpr int kMaxDegree = 50;
constexpr double kLeadCut = 1e-15;
constexpr double kQuadraticResidual = 4.440892098500626e-16; // 2^-51
constexpr double kNewtonTolerance = 2.220446049250313e-16;   // 2^-52
constexpr int kNewtonIterations = 10;
constexpr double kEndHalfWidth = 0.001;

double quadratic_residual(double x, double a, double b, double c)
{
    if (std::fabs(x) >= INFINITY)
        return a >= 0.0 ? 1.0 : -1.0;
    return (x * a + b) * x + c;
}

// Releases every block it was given when it goes out of scope, so that the
// many early returns of the solver cannot leak.
class ScratchBlocks
{
public:
    template <typename T> T* calloc(std::size_t n)
    {
        void* p = lib_calloc(n ? n : 1, sizeof(T));
        if (p)
            blocks_[used_++] = p;
        return static_cast<T*>(p);
    }
    ~ScratchBlocks()
    {
        for (int i = 0; i < used_; ++i)
            lib_free(blocks_[i]);
    }

private:
    void* blocks_[8] = {};
    int used_ = 0;
};

// Real parts of the eigenvalues of the companion matrix of the monic w
// whose residual is small; returns how many were written to roots, or -1
// when memory runs out.  *pairs gets the number of complex pairs that the
// eigenvalues prove c[0..n], the polynomial w stands for, to have.
int companion_candidates(const double* w, int n, double* roots, const double* c, int* pairs)
{
    *pairs = 0;
    ScratchBlocks scratch;
    double* h = scratch.calloc<double>(static_cast<std::size_t>(n) * n);
    double* wr = scratch.calloc<double>(n);
    double* wi = scratch.calloc<double>(n);
    double* work = scratch.calloc<double>(11 * static_cast<std::size_t>(n));
    if (!h || !wr || !wi || !work)
        return -1;
    // Column-major: first row -w[1..n], ones on the subdiagonal.
    for (int j = 0; j < n; ++j)
        h[j * n] = -w[j + 1];
    for (int k = 0; k + 1 < n; ++k)
        h[(k + 1) + k * n] = 1.0;
    int ilo = 1, ihi = n;
    const int lwork = 11 * n;
    int info = 0;
    dhseqr_("E", "N", &n, &ilo, &ihi, h, &n, wr, wi, nullptr, &n, work, &lwork, &info, 1, 1);
    if (info < 0)
        return 0;
    // On non-convergence the first info slots were never filled.
    *pairs = poly_certain_complex_pairs(c, n, wr + info, wi + info, n - info);
    int found = 0;
    for (int i = info; i < n; ++i)
    {
        const double x = wr[i];
        double largest_term = 0.0;
        double power = 1.0;
        for (int j = 0; j <= n; ++j)
        {
            largest_term = std::fmax(largest_term, std::fabs(w[n - j]) * power);
            power *= std::fabs(x);
        }
        if (std::fabs(poly_eval(w, n, x)) < 1e-10 * std::fmax(largest_term, 1.0))
            roots[found++] = x;
    }
    return found;
}

// Refines x0 + t on the bracket [lo, hi] of t, where q(t) = d(x0 + t): 1
// when the iteration converged and the result beats the old residual f_old
// of the original polynomial w (stored in *refined), 0 when it did not, -1
// when memory ran out.
int refine_in_shifted_frame(const double* w, int n, const double* d, int deg_d, double* q, double x0,
                            double lo, double hi, double f_old, double* refined)
{
    std::memcpy(q, d, (deg_d + 1) * sizeof(double));
    if (poly_compose_linear(q, deg_d, 1.0, x0) != 0)
        return -1;
    if (!(poly_eval(q, deg_d, lo) * poly_eval(q, deg_d, hi) < 0.0))
        return 0;
    int iterations = kNewtonIterations;
    const double t = poly_bracketed_newton(kNewtonTolerance, q, deg_d, &lo, &hi, &iterations);
    if (std::isinf(t))
        return -1;
    const double x = x0 + t;
    if (iterations >= kNewtonIterations || !(std::fabs(poly_eval(w, n, x)) < std::fabs(f_old)))
        return 0;
    *refined = x;
    return 1;
}

// Index of the value of v[0..n) nearest to x, the lowest on ties.
int nearest_index(const double* v, int n, double x)
{
    int best = 0;
    for (int j = 1; j < n; ++j)
        if (std::fabs(x - v[j]) < std::fabs(x - v[best]))
            best = j;
    return best;
}

// Pass 1 refines simple roots within the half-gaps to their neighbours;
// pass 2 finds a root of multiplicity m as a simple root of the (m-1)-th
// derivative.  False when memory runs out (the roots are then not all
// polished).
bool polish_roots(const double* w, int n, double* roots, int count)
{
    ScratchBlocks scratch;
    char* done = scratch.calloc<char>(count);
    double* q = scratch.calloc<double>(n + 1);
    double* d = scratch.calloc<double>(n + 1);
    if (!done || !q || !d)
        return false;

    int remaining = count;
    for (int i = 0; i < count; ++i)
    {
        const double x = roots[i];
        const double lo = i == 0 ? -kEndHalfWidth : -(x - roots[i - 1]) / 2;
        const double hi = i == count - 1 ? kEndHalfWidth : (roots[i + 1] - x) / 2;
        const int refined = refine_in_shifted_frame(w, n, w, n, q, x, lo, hi, poly_eval(w, n, x), &roots[i]);
        if (refined < 0)
            return false;
        if (refined > 0)
        {
            done[i] = 1;
            --remaining;
        }
    }

    std::memcpy(d, w, (n + 1) * sizeof(double));
    int deg_d = n;
    for (int k = 1; k <= n - 1 && remaining > 0; ++k)
    {
        // Differentiate, scaled to stay monic.
        for (int j = 0; j < deg_d; ++j)
            d[j] *= deg_d - j;
        const double scale = 1.0 / deg_d;
        for (int j = 0; j < deg_d; ++j)
            d[j] *= scale;
        --deg_d;

        int count_d = 0;
        double* r = solve_poly(d, deg_d, &count_d, 0);
        if (count_d < 0)
            return false;
        count_d = solve_poly_merge_roots(d, deg_d, r, count_d);
        if (count_d <= 0)
        {
            lib_free(r);
            break;
        }
        for (int i = 0; i < count; ++i)
        {
            if (done[i])
                continue;
            const int j = nearest_index(r, count_d, roots[i]);
            const double lo = j == 0 ? -kEndHalfWidth : -(r[j] - r[j - 1]) / 2;
            const double hi = j == count_d - 1 ? kEndHalfWidth : (r[j + 1] - r[j]) / 2;
            double x = 0.0;
            const int refined =
                refine_in_shifted_frame(w, n, d, deg_d, q, r[j], lo, hi, poly_eval(w, n, roots[i]), &x);
            if (refined < 0)
            {
                lib_free(r);
                return false;
            }
            if (refined > 0 && nearest_index(roots, count, x) == i)
            {
                roots[i] = x;
                done[i] = 1;
                --remaining;
            }
        }
        lib_free(r);
    }
    return true;
}

} // namespace

int solve_quadratic(double roots[2], double a, double b, double c)
{
    double s = 0.0;
    if (std::isfinite(a) && a != 0.0)
        s = std::fabs(a);
    if (std::isfinite(b))
        s = std::fmax(s, std::fabs(b));
    if (std::isfinite(c))
        s = std::fmax(s, std::fabs(c));
    if (s == 0.0)
        return 0;
    const double inv = 1.0 / s;
    a *= inv;
    b *= inv;
    c *= inv;

    if (std::fabs(a) < 1e-13)
    {
        if (std::fabs(b) < 1e-13)
            return 0;
        roots[0] = -c / b;
        return 1;
    }
    const double disc = (-4.0 * a) * c + b * b;
    if (disc < 0.0)
    {
        roots[0] = roots[1] = b / (-2.0 * a);
        return 0;
    }
    const double r = std::sqrt(disc);
    const double h = 2.0 * a;
    if (std::fabs(r) < 1e-15)
    {
        roots[0] = roots[1] = -b / h;
        return 1;
    }
    roots[0] = (r - b) / h;
    roots[1] = (-b - r) / h;

    for (int k = 0; k < 2; ++k)
    {
        const double f0 = quadratic_residual(roots[k], a, b, c);
        if (std::fabs(f0) < kQuadraticResidual)
            continue;
        double x = roots[k] - f0 / (roots[k] * h + b);
        double f = quadratic_residual(x, a, b, c);
        if (!(std::fabs(f) < kQuadraticResidual))
        {
            x -= f / (x * h + b);
            f = quadratic_residual(x, a, b, c);
        }
        if (std::fabs(f) < std::fabs(f0))
            roots[k] = x;
    }
    return 2;
}

int poly_compose_linear(double* c, int n, double a, double b)
{
    if (!c || n <= 0)
        return 0;
    auto* block =
        static_cast<long double*>(lib_calloc(2 * (static_cast<std::size_t>(n) + 1), sizeof(long double)));
    if (!block)
        return -1;
    long double* power = block; // (a t + b)^k, highest first
    long double* result = block + n + 1;
    power[0] = a;
    power[1] = b;
    result[n] = c[n];
    for (int k = 1; k <= n; ++k)
    {
        const long double coeff = c[n - k];
        for (int j = 0; j <= k; ++j)
            result[n - k + j] += coeff * power[j];
        if (k == n)
            break;
        // power <- power * (a t + b), in place from the top down.
        power[k + 1] = power[k] * b;
        for (int j = k; j >= 1; --j)
            power[j] = power[j - 1] * b + power[j] * a;
        power[0] = power[0] * a;
    }
    for (int i = 0; i <= n; ++i)
        c[i] = static_cast<double>(result[i]);
    lib_free(block);
    return 0;
}

double poly_bracketed_newton(double tol, const double* c, int n, double* lo, double* hi, int* iterations)
{
    const double f_lo = poly_eval(c, n, *lo);
    const double eps = std::fmax((std::fabs(*lo) + std::fabs(*hi)) / 2, 1.0) * tol;
    double x = (*lo + *hi) / 2;
    double f = poly_eval(c, n, x);
    int used = 1;
    if (*iterations < 2)
    {
        *iterations = 1;
        return x;
    }
    for (;;)
    {
        const double xn = x - f / poly_eval_deriv(c, n, x);
        if (*lo < xn && xn < *hi)
        {
            if (std::fabs(xn - x) < eps)
            {
                *iterations = used;
                return xn;
            }
            x = xn;
        }
        else
        {
            const double width = *hi - *lo;
            if (xn < *lo && xn > *lo - width / 2)
                x = *lo;
            else if (xn > *hi && xn < *hi + width / 2)
                x = *hi;
            else
                x = (*lo + *hi) / 2;
        }
        f = poly_eval(c, n, x);
        // The end whose sign matches f(lo) moves; a NaN value moves lo.
        const bool moves_lo = f_lo > 0.0 ? !(f <= 0.0) : !(f > 0.0);
        (moves_lo ? *lo : *hi) = x;
        if (*hi - *lo < eps)
            break;
        if (++used >= *iterations)
            break;
    }
    *iterations = used;
    return x;
}

int solve_poly_merge_roots(const double* w, int n, double* roots, int count)
{
    if (!roots || count <= 0)
        return 0;
    if (count == 1)
        return 1;
    sort_doubles(roots, count);

    int kept = 1;
    for (int i = 1; i < count; ++i)
    {
        const double a = roots[i];
        const double b = roots[kept - 1];
        const double scale = std::fmax(1.0, std::fmax(std::fabs(a), std::fabs(b)));
        // Two values this close are one root seen twice, unless p is plainly
        // not 0 between them: then they are two close simple roots.
        if (a == b || (std::fabs(a - b) / scale < 1e-6 && poly_root_verified(w, n, a / 2 + b / 2)))
            continue;
        roots[kept++] = a;
    }
    if (kept < 2)
        return kept;

    // Neighbours between which p changes sign approximate one root.  An
    // even number of changes is two roots between them, each neighbour
    // approximating one: those stay apart.
    auto linked = [&](int k)
    {
        const double h = (roots[k + 1] - roots[k]) / 11;
        bool last = poly_eval(w, n, roots[k] + h) >= 0.0;
        int changes = 0;
        for (int l = 1; l < 10; ++l)
        {
            const bool sign = poly_eval(w, n, roots[k] + (l + 1) * h) >= 0.0;
            changes += sign != last;
            last = sign;
        }
        return changes % 2 == 1;
    };
    int runs = 0;
    for (int start = 0; start < kept;)
    {
        int end = start;
        while (end + 1 < kept && linked(end))
            ++end;
        double sum = 0.0;
        for (int i = start; i <= end; ++i)
            sum += roots[i];
        roots[runs++] = sum / (end - start + 1);
        start = end + 1;
    }
    return runs;
}

double* solve_poly(const double* c, int deg, int* count, int polish, int* lost)
{
    *count = 0;
    if (lost)
        *lost = 0;
    if (deg > kMaxDegree)
    {
        print_warning("solve_poly(): deg %d is greater than %d\n", deg, kMaxDegree);
        return nullptr;
    }
    if (deg < 0 || !c)
        return nullptr;
    // A NaN or infinite coefficient has no meaningful roots: ignoring it
    // would answer for another polynomial.
    if (!poly_coefficients_finite(c, deg))
    {
        print_warning("solve_poly(): a coefficient is not finite\n");
        *count = -1;
        return nullptr;
    }
    const int lead = poly_leading_index(c, deg, kLeadCut);
    const int n = lead < 0 ? 0 : deg - lead;
    if (n == 0)
        return nullptr;

    double w[kMaxDegree + 1];
    w[0] = 1.0;
    for (int i = 1; i <= n; ++i)
        w[i] = c[lead + i] / c[lead];
    auto* roots = static_cast<double*>(lib_malloc(3 * size_t(n) * sizeof(double)));
    if (!roots)
    {
        *count = -1;
        return nullptr;
    }

    int found = 0, pairs = 0;
    if (n == 1)
    {
        roots[0] = -w[1];
        found = 1;
    }
    else if (n == 2)
        found = solve_quadratic(roots, 1.0, w[1], w[2]);
    else
    {
        const int candidates = companion_candidates(w, n, roots, c + lead, &pairs);
        if (candidates < 0)
        {
            lib_free(roots);
            *count = -1;
            return nullptr;
        }
        found = solve_poly_merge_roots(w, n, roots, candidates);
        if (polish && !polish_roots(w, n, roots, found))
        {
            lib_free(roots);
            *count = -1;
            return nullptr;
        }
    }
    if (!polish)
    {
        *count = found;
        return roots;
    }
    // Every root is checked on the coefficients as given.  Where one
    // fails, or Descartes' bound leaves room for real roots that no
    // eigenvalue gave (roots far smaller than the largest, a close pair the
    // eigen-solve took for a complex one), the roots are sought between the
    // polynomial's extrema; a root lost then is reported.  Complex pairs
    // proven by the eigenvalues leave no room when with the roots found they
    // make up the degree; Descartes' bound counts pairs near the real line
    // as possible roots and is read only otherwise.
    int dropped = 0;
    *count = keep_verified_roots("solve_poly", c + lead, n, roots, found, &dropped);
    const int room = *count < 0 ? 0
                                : poly_fewer_than_descartes(c + lead, n, -INFINITY, INFINITY, roots, *count,
                                                            n - 2 * pairs);
    if (room < 0)
        *count = -1;
    if (*count >= 0 && (dropped > 0 || room > 0))
    {
        dropped = 0;
        *count = poly_add_roots_between_extrema("solve_poly", c + lead, n, -INFINITY, INFINITY, roots, *count,
                                                3 * n, &dropped);
        std::sort(roots, roots + std::max(*count, 0));
    }
    // More roots than the degree: extrema of an ill-conditioned p, within
    // the rounding of its coefficients, taken for multiple roots; verified
    // together, those go.
    if (*count > n)
        *count = keep_verified_roots("solve_poly", c + lead, n, roots, *count, &dropped);
    if (*count < 0)
    {
        lib_free(roots);
        *count = -1;
        return nullptr;
    }
    // What Descartes' bound still leaves after the search is not told: with
    // no second count beside it (the interval solver has its Sturm count),
    // it is mostly complex pairs near a cluster whose eigenvalues are too
    // rough to prove them.
    poly_report_lost("solve_poly", dropped, "failed verification or were not found", lost);
    return roots;
}
