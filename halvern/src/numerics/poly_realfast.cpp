#include "numerics/poly_realfast.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "numerics/poly.h"
#include "numerics/poly_extrema_roots.h"
#include "numerics/poly_leading.h"
#include "numerics/poly_roots.h"
#include "numerics/poly_verify.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"

namespace
{

constexpr double kLeadCut = 1e-15;
constexpr double kZeroRootCut = 1e-26;
constexpr double kSignCut = 1e-13;
constexpr double kAcceptResidual = 1e-10;
// A remainder of normalised polynomials below this counts as zero.  A
// larger cut would also swallow the true remainders of close simple roots
// and lose them.
constexpr double kVanishingRemainder = 1e-13;
constexpr double kPolishWindow = 9e-7;
constexpr int kIntervalNewtonSteps = 49;
constexpr int kPolishIterations = 50;
// Bounds on loops that could otherwise stall at the limits of floating-point
// resolution (a root within one ulp of hi, or lo == hi).
constexpr int kMaxLowerEndSteps = 1000;
constexpr int kMaxScanSteps = 4000;
constexpr int kMaxInnerSteps = 2000;

int degree_of(const double* p)
{
    return static_cast<int>(hvec_size(p)) - 1;
}

double* new_poly(int count)
{
    return static_cast<double*>(hvec_new(count, sizeof(double)));
}

double* copy_poly(const double* p)
{
    return static_cast<double*>(hvec_copy(p));
}

// Divides by the largest finite |coefficient| when that is not 0.
void normalize(double* p)
{
    const int n = static_cast<int>(hvec_size(p));
    double largest = 0.0;
    for (int i = 0; i < n; ++i)
        if (std::isfinite(p[i]))
            largest = std::fmax(largest, std::fabs(p[i]));
    if (largest == 0.0)
        return;
    const double inv = 1.0 / largest;
    for (int i = 0; i < n; ++i)
        p[i] *= inv;
}

// Removes leading coefficients below the sign cut; a polynomial whose
// coefficients are all below keeps its first one alone.
void strip_leading(double* p)
{
    const int n = static_cast<int>(hvec_size(p));
    int lead = 0;
    while (lead < n - 1 && std::fabs(p[lead]) < kSignCut)
        ++lead;
    if (lead == n - 1 && std::fabs(p[lead]) < kSignCut)
    {
        hvec_set_size(p, n > 0 ? 1 : 0);
        return;
    }
    if (lead == 0)
        return;
    std::memmove(p, p + lead, (n - lead) * sizeof(double));
    hvec_set_size(p, n - lead);
}

double* derivative(const double* p)
{
    const int n = degree_of(p);
    double* d = new_poly(n > 0 ? n : 0);
    if (!d)
        return nullptr;
    for (int j = 0; j < n; ++j)
        d[j] = (n - j) * p[j];
    return d;
}

bool vanishes(const double* remainder)
{
    const uint64_t n = hvec_size(remainder);
    for (uint64_t i = 0; i < n; ++i)
        if (!(std::fabs(remainder[i]) < kVanishingRemainder))
            return false;
    return true;
}

bool has_significant_coeff(const double* p)
{
    const uint64_t n = hvec_size(p);
    for (uint64_t i = 0; i < n; ++i)
        if (std::fabs(p[i]) >= kSignCut)
            return true;
    return false;
}

// Sturm chain of p: p, p', then the negated normalised remainders.
class SturmChain
{
public:
    explicit SturmChain(const double* p)
    {
        const int k = degree_of(p);
        polys_ = static_cast<double**>(lib_calloc(k + 1, sizeof(double*)));
        slots_ = polys_ ? k + 1 : 0;
        if (!polys_ || !(polys_[0] = copy_poly(p)) || !(polys_[1] = derivative(p)))
            return;
        normalize(polys_[0]);
        normalize(polys_[1]);
        count_ = 2;
        while (count_ <= k)
        {
            double* rem = copy_poly(polys_[count_ - 2]);
            if (!rem)
                return;
            hvec_free(hvec_poly_divide(&rem, polys_[count_ - 1]));
            if (!rem)
                break;
            if (vanishes(rem))
            {
                hvec_free(rem);
                break;
            }
            const int n = static_cast<int>(hvec_size(rem));
            for (int i = 0; i < n; ++i)
                rem[i] = -rem[i];
            normalize(rem);
            if (n == 0)
            {
                hvec_free(rem);
                break;
            }
            polys_[count_++] = rem;
            if (n == 1)
                break;
        }
        valid_ = true;
    }
    ~SturmChain()
    {
        // Every slot: a chain left half built holds polynomials past count_.
        for (int i = 0; i < slots_; ++i)
            hvec_free(polys_[i]);
        lib_free(polys_);
    }
    bool valid() const { return valid_; }

    // Number of sign variations at x, values below the sign cut dropped.
    int variations(double x) const
    {
        int changes = 0;
        int last = 0;
        for (int i = 0; i < count_; ++i)
        {
            const double v = poly_eval(polys_[i], degree_of(polys_[i]), x);
            if (std::fabs(v) < kSignCut)
                continue;
            const int sign = v > 0.0 ? 1 : -1;
            if (last != 0 && sign != last)
                ++changes;
            last = sign;
        }
        return changes;
    }

private:
    double** polys_ = nullptr;
    int slots_ = 0;
    int count_ = 0;
    bool valid_ = false;
};

struct Interval
{
    double a, b;
};

// Isolating intervals of the roots of p in (lo, hi]; at most capacity of
// them are kept.  Returns how many were recorded.
int isolate_roots(const SturmChain& chain, double lo, double hi, double delta, Interval* out, int capacity)
{
    const int n = chain.variations(lo) - chain.variations(hi);
    if (n <= 0)
        return 0;
    if (n == 1)
    {
        out[0] = {lo, hi};
        return 1;
    }
    int recorded = 0;
    double covered = lo; // right end of the last interval recorded
    auto record = [&](double a, double b)
    {
        if (recorded < capacity && recorded < n)
        {
            out[recorded++] = {a, b};
            covered = b;
        }
    };
    const int v_hi = chain.variations(hi);
    double a = lo;
    for (int step = 0; step < kMaxScanSteps; ++step)
    {
        double b = (a + hi) / 2;
        double r = hi;
        if (b - a > delta && hi - b > delta)
        {
            for (int inner = 0; inner < kMaxInnerSteps; ++inner)
            {
                const int va = chain.variations(a);
                const int vb = chain.variations(b);
                if (va == vb + 1)
                {
                    record(a, b);
                    break;
                }
                if (va == vb)
                {
                    a = b;
                    b = (b + r) / 2;
                }
                else
                {
                    r = b;
                    b = (a + b) / 2;
                }
                if (b - a <= delta || hi - b <= delta)
                    break;
            }
        }
        // Roots closer than delta that the scan cannot separate.
        if (chain.variations(a) - chain.variations(b) >= 2)
            record(a, b);
        if (b == a || chain.variations(b) == v_hi)
            break;
        a = b;
    }
    // Roots within delta of hi, which the halving never separates from it,
    // share one last interval, wide enough for its ends to bracket them.
    const double from = std::fmax(covered, std::fmin(a, hi - delta));
    if (chain.variations(from) - v_hi >= 1)
        record(from, hi);
    return recorded;
}

// Bisection-safeguarded Newton iteration on c in [a, b], which brackets a
// sign change.
double interval_newton(const double* c, int d, double a, double b)
{
    const bool positive_at_a = poly_eval(c, d, a) > 0.0;
    double x = (a + b) / 2;
    double f = poly_eval(c, d, x);
    for (int step = 0; step < kIntervalNewtonSteps; ++step)
    {
        double xn = x - f / poly_eval_deriv(c, d, x);
        if (!(xn > a && xn < b))
            xn = (a + b) / 2;
        f = poly_eval(c, d, xn);
        x = xn;
        if (std::fabs(f) < 1e-15)
            break;
        if (positive_at_a)
            (f > 0.0 ? a : b) = xn;
        else
            (f <= 0.0 ? a : b) = xn;
    }
    return x;
}

// The greatest common divisor of c and its derivative d by Euclid's
// algorithm, or null.
double* gcd_with_derivative(const double* c, const double* d)
{
    double* a = copy_poly(c);
    double* b = copy_poly(d);
    if (!a || !b)
    {
        hvec_free(a);
        hvec_free(b);
        return nullptr;
    }
    for (int step = 0; step <= degree_of(c) + 1; ++step)
    {
        hvec_free(hvec_poly_divide(&a, b));
        if (!a || vanishes(a))
        {
            hvec_free(a);
            return b;
        }
        normalize(a);
        double* next = a;
        a = b;
        b = next;
    }
    hvec_free(a);
    return b;
}

// Divides the roots roots[0..n) out of *c, smallest magnitude first.
void divide_out_roots(double** c, const double* roots, int n)
{
    auto* records = static_cast<solve_poly_root*>(lib_malloc((n > 0 ? n : 1) * sizeof(solve_poly_root)));
    double* divisor = new_poly(2);
    if (records && divisor)
    {
        for (int i = 0; i < n; ++i)
            records[i] = {std::fabs(roots[i]), i};
        std::qsort(records, n, sizeof(solve_poly_root), solve_poly_root_compare);
        for (int i = 0; i < n; ++i)
        {
            divisor[0] = 1.0;
            divisor[1] = -roots[records[i].index];
            double* quotient = hvec_poly_divide(c, divisor);
            if (!quotient)
                break;
            hvec_free(*c);
            *c = quotient;
        }
    }
    lib_free(records);
    hvec_free(divisor);
}

double* cut_result(double* roots, int count)
{
    double* cut = static_cast<double*>(shvec_resize(roots, count, sizeof(double)));
    if (!cut)
        shvec_free(roots);
    return cut;
}

// Steps of refinement: every unflagged interval whose ends c brackets gives
// a root, accepted when the prepared input p0 is small there; the accepted
// roots are appended to roots from *count on.
void refine_intervals(const double* c, const double* p0, const Interval* intervals, char* flags,
                      int n_intervals, double* scratch, double* roots, int* count)
{
    const int d = degree_of(c);
    const int k = degree_of(p0);
    for (int i = 0; i < n_intervals; ++i)
    {
        if (flags[i])
            continue;
        double a = intervals[i].a;
        double b = intervals[i].b;
        if (poly_eval(c, d, a) * poly_eval(c, d, b) >= 0.0)
        {
            // A root on an end: widen to take it in, or, when the end is
            // shared with a neighbouring interval whose root it is, narrow
            // to leave it out.
            const double w = (b - a) * 1e-6;
            a = intervals[i].a - w;
            b = intervals[i].b + w;
            if (poly_eval(c, d, a) * poly_eval(c, d, b) >= 0.0)
            {
                a = intervals[i].a + w;
                b = intervals[i].b - w;
                if (poly_eval(c, d, a) * poly_eval(c, d, b) >= 0.0)
                    continue;
            }
        }
        double x = interval_newton(c, d, a, b);
        if (!(std::fabs(poly_eval(p0, k, x)) < kAcceptResidual))
            continue;
        double lo = std::fmax(intervals[i].a - x, -kPolishWindow);
        double hi = std::fmin(intervals[i].b - x, kPolishWindow);
        // Without memory for the shifted frame the root stays unpolished.
        std::memcpy(scratch, c, (d + 1) * sizeof(double));
        if (poly_compose_linear(scratch, d, 1.0, x) == 0)
        {
            int iterations = kPolishIterations;
            const double t = poly_bracketed_newton(1e-13, scratch, d, &lo, &hi, &iterations);
            if (iterations < kPolishIterations)
                x += t;
        }
        roots[(*count)++] = x;
        flags[i] = 1;
    }
}

// Roots of p (degree k >= 3, no zero roots) in [lo, hi], appended to roots
// from *count on.  Returns how many distinct roots the Sturm chain counts
// in the interval, 0 when memory runs out.
int solve_sturm(const double* p, double lo, double hi, double* roots, int* count)
{
    const int k = degree_of(p);
    SturmChain chain(p);
    auto* intervals = static_cast<Interval*>(lib_malloc(k * sizeof(Interval)));
    auto* flags = static_cast<char*>(lib_calloc(k, 1));
    auto* scratch = static_cast<double*>(lib_malloc((k + 1) * sizeof(double)));
    double* c = copy_poly(p);
    if (!chain.valid() || !intervals || !flags || !scratch || !c)
    {
        lib_free(intervals);
        lib_free(flags);
        lib_free(scratch);
        hvec_free(c);
        return 0;
    }

    const double delta = (hi - lo) * 1e-6;
    for (int step = 0; step < kMaxLowerEndSteps && delta > 0.0 && std::fabs(poly_eval(p, k, lo)) < kSignCut;
         ++step)
        lo -= delta;
    const int n_intervals = isolate_roots(chain, lo, hi, delta, intervals, k);
    const int distinct = std::max(chain.variations(lo) - chain.variations(hi), 0);

    int divided = *count;
    for (;;)
    {
        refine_intervals(c, p, intervals, flags, n_intervals, scratch, roots, count);
        bool all_flagged = true;
        for (int i = 0; i < n_intervals; ++i)
            all_flagged = all_flagged && flags[i];
        if (all_flagged)
            break;

        // A repeated root gives no sign change; it is a root of lower
        // multiplicity of gcd(c, c') once the roots found are divided out.
        // Only the roots of the pass just done are in c: those of earlier
        // passes were divided out of the polynomial c now derives from.
        divide_out_roots(&c, roots + divided, *count - divided);
        divided = *count;
        strip_leading(c);
        if (hvec_size(c) < 3 || !has_significant_coeff(c))
            break;
        normalize(c);
        double* d = derivative(c);
        double* g = d ? gcd_with_derivative(c, d) : nullptr;
        hvec_free(d);
        if (!g || hvec_size(g) == 0)
        {
            print_warning("solve_poly_realfast(): no repeated root found\n");
            hvec_free(g);
            break;
        }
        hvec_free(c);
        c = g;
    }
    lib_free(intervals);
    lib_free(flags);
    lib_free(scratch);
    hvec_free(c);
    return distinct;
}

} // namespace

double* hvec_poly_divide(double** numerator, const double* divisor)
{
    if (!has_significant_coeff(*numerator))
    {
        double* zero = new_poly(1);
        if (zero)
            zero[0] = 0.0;
        return zero;
    }
    double* a = copy_poly(*numerator);
    double* b = copy_poly(divisor);
    if (!a || !b)
    {
        hvec_free(a);
        hvec_free(b);
        return nullptr;
    }
    strip_leading(a);
    strip_leading(b);
    int m = degree_of(a);
    const int k = degree_of(b);
    double* q = m >= k ? new_poly(m - k + 1) : nullptr;
    if (!q)
    {
        hvec_free(a);
        hvec_free(b);
        return nullptr;
    }
    std::memset(q, 0, (m - k + 1) * sizeof(double));

    if (k == 0)
    {
        for (int i = 0; i <= m; ++i)
            q[i] = a[i] / b[0];
        a[0] = 0.0;
        hvec_set_size(a, 1);
    }
    else
    {
        const int m0 = m;
        while (k <= m)
        {
            const double factor = a[0] / b[0];
            q[m0 - m] = factor;
            // The remainder reuses the storage of a, shifted down by one.
            for (int j = 0; j < m; ++j)
                a[j] = a[j + 1] - (j + 1 <= k ? factor * b[j + 1] : 0.0);
            hvec_set_size(a, m);
            strip_leading(a);
            m = degree_of(a);
        }
    }
    hvec_free(*numerator);
    *numerator = a;
    hvec_free(b);
    return q;
}

int solve_poly_root_compare(const void* x, const void* y)
{
    const auto* p = static_cast<const solve_poly_root*>(x);
    const auto* q = static_cast<const solve_poly_root*>(y);
    if (p->key > q->key)
        return 1;
    if (p->key < q->key)
        return -1;
    return p->index - q->index;
}

double* solve_poly_realfast(const double* c, int deg, double lo, double hi, int* lost)
{
    if (lost)
        *lost = 0;
    if (deg < 0 || !c)
        return nullptr;
    if (!poly_coefficients_finite(c, deg))
    {
        print_warning("solve_poly_realfast(): a coefficient is not finite\n");
        return nullptr;
    }
    double* p = new_poly(deg + 1);
    if (!p)
        return nullptr;
    std::memcpy(p, c, (deg + 1) * sizeof(double));
    normalize(p);
    const int lead = poly_leading_index(p, deg, kLeadCut);
    if (lead < 0 || lead >= deg)
    {
        hvec_free(p);
        return nullptr;
    }
    const int m = deg - lead;
    std::memmove(p, p + lead, (m + 1) * sizeof(double));

    auto* roots = static_cast<double*>(shvec_new(m, sizeof(double)));
    if (!roots)
    {
        hvec_free(p);
        return nullptr;
    }
    std::memset(roots, 0, m * sizeof(double));

    int k = m;
    while (k > 0 && !(std::fabs(p[k]) >= kZeroRootCut))
        --k;
    int count = m - k; // roots at zero
    hvec_set_size(p, k + 1);

    if (k == 2)
    {
        double q[2];
        const int n = solve_quadratic(q, p[0], p[1], p[2]);
        for (int i = 0; i < n; ++i)
            if (lo <= q[i] && q[i] <= hi)
                roots[count++] = q[i];
    }
    if (k == 1)
    {
        const double r = -p[1] / p[0];
        if (lo <= r && r <= hi)
            roots[count++] = r;
    }
    int counted = 0;
    if (k >= 3)
        counted = solve_sturm(p, lo, hi, roots, &count);
    hvec_free(p);
    // Every root is checked on the coefficients as given (a zero root made
    // by the trailing cut included).  Where that drops one, where the Sturm
    // count shows a root that no pass found, or where Descartes' bound
    // leaves room for more (the chain's remainders lost in its absolute
    // cut, as when the roots spread over many orders of magnitude, or two
    // roots closer than the scan separates), the roots are sought again
    // between the polynomial's extrema; a root lost then is reported.
    int dropped = 0;
    int kept = keep_verified_roots("solve_poly_realfast", c + lead, m, roots, count, &dropped);
    int nonzero = 0;
    for (int i = 0; i < kept; ++i)
        nonzero += roots[i] != 0;
    int room = kept < 0 ? -1 : poly_fewer_than_descartes(c + lead, m, lo, hi, roots, kept);
    if (room > 0 || (room == 0 && (counted > nonzero || dropped > 0)))
    {
        dropped = 0;
        kept = poly_add_roots_between_extrema("solve_poly_realfast", c + lead, m, lo, hi, roots, kept, m,
                                              &dropped);
        room = kept < 0 ? -1 : poly_fewer_than_descartes(c + lead, m, lo, hi, roots, kept);
        // Roots still missing are those both counts see: Descartes' bound
        // also counts complex pairs near the interval, the Sturm count
        // none of them.
        nonzero = 0;
        for (int i = 0; i < kept; ++i)
            nonzero += roots[i] != 0;
        room = std::min(room, std::max(counted - nonzero, 0));
    }
    if (kept < 0 || room < 0)
    {
        shvec_free(roots);
        return nullptr;
    }
    // A root dropped is one of the shortfall when it was real: the larger
    // tells how many may be missing.
    poly_report_lost("solve_poly_realfast", std::max(dropped, room), "failed verification or were not found",
                     lost);
    return cut_result(roots, kept);
}

point3 poly_curve3_eval(const double* c, int n, double t)
{
    if (n < 0)
        return {0.0, 0.0, 0.0};
    return {poly_eval(c, n, t), poly_eval(c + (n + 1), n, t), poly_eval(c + 2 * (n + 1), n, t)};
}
