#include "numerics/poly_extrema_roots.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "numerics/poly_leading.h"
#include "numerics/poly_verify.h"
#include "runtime/alloc.h"

namespace
{
constexpr long double unit = 2.220446049250313e-16L;           // 2^-52
constexpr long double extended_unit = 1.0842021724855044e-19L; // 2^-63
constexpr int kBracketSteps = 300;

struct reading
{
    long double value, slope, magnitude; // magnitude: sum |c[i]| |x|^(n - i)
    int sign;                            // 0 when |value| is within the rounding of its evaluation
    bool flat;                           // |value| within the rounding of extended precision
};

// a + b = sum + error exactly, and a b = product + error (Dekker's split
// into halves of the significand), in extended precision.
void two_sum(long double a, long double b, long double& sum, long double& error)
{
    sum = a + b;
    const long double z = sum - a;
    error = (a - (sum - z)) + (b - z);
}
void two_product(long double a, long double b, long double& product, long double& error)
{
    constexpr long double factor = (uint64_t(1) << (std::numeric_limits<long double>::digits + 1) / 2) + 1;
    const long double ca = factor * a, cb = factor * b;
    const long double ah = ca - (ca - a), al = a - ah, bh = cb - (cb - b), bl = b - bh;
    product = a * b;
    error = ((ah * bh - product) + ah * bl + al * bh) + al * bl;
}

// p at x by Horner's rule with the rounding errors of every step carried
// along (compensated Horner), as accurate as twice extended precision: near
// a root, or between two roots whose gap extended precision cannot resolve,
// the sign is read there.  Its error is at most one unit of the value plus
// (2 n units)^2 of the magnitude of the terms.
long double compensated_value(const double* c, int n, double x, int* sign, long double magnitude)
{
    const long double t = x;
    long double value = c[0], carried = 0;
    for (int i = 1; i <= n; ++i)
    {
        long double product, product_error, sum_error;
        two_product(value, t, product, product_error);
        two_sum(product, c[i], value, sum_error);
        carried = carried * t + (product_error + sum_error);
    }
    const long double result = value + carried;
    const long double rounding = 2 * n * extended_unit;
    const bool zero = !(std::fabs(result) > 4 * rounding * rounding * magnitude);
    *sign = zero ? 0 : result > 0 ? 1 : -1;
    return result;
}

// With sharp set, a value within extended rounding is read again by the
// compensated rule; the derivatives, which only place the extrema, go
// without.
reading read(const double* c, int n, double x, bool sharp = false)
{
    const long double t = x, at = std::fabs(t);
    reading r{c[0], 0, std::fabs(static_cast<long double>(c[0])), 0, false};
    for (int i = 1; i <= n; ++i)
    {
        r.slope = r.slope * t + r.value;
        r.value = r.value * t + c[i];
        r.magnitude = r.magnitude * at + std::fabs(static_cast<long double>(c[i]));
    }
    r.flat = !(std::fabs(r.value) > 8 * (n + 1) * extended_unit * r.magnitude);
    if (sharp && r.flat && std::isfinite(r.magnitude))
        r.value = compensated_value(c, n, x, &r.sign, r.magnitude);
    else
        r.sign = r.flat ? 0 : r.value > 0 ? 1 : -1;
    return r;
}

// True when p is 0 at x within twice the rounding of its coefficients:
// coefficients a last bit away could make x a multiple root.
bool zero_within_coefficients(const double* c, int n, double x)
{
    const reading r = read(c, n, x);
    return !(std::fabs(r.value) > 2 * unit * r.magnitude);
}

// Joins neighbouring roots out[k], out[k + 1] on either side of one
// extremum into that extremum when they lie within 1e-3 of their size and
// p there is 0 within the rounding of its coefficients: a multiple root
// that rounding split into close real ones.  Returns the new count.
int join_split_roots(const double* c, int n, double* out, double (*spans)[2], int found)
{
    int kept = 0;
    for (int k = 0; k < found; ++k)
    {
        if (kept > 0 && spans[kept - 1][1] == spans[k][0])
        {
            const double a = out[kept - 1], b = out[k], extremum = spans[k][0];
            if (b - a <= 1e-3 * std::fmax(std::fabs(a), std::fabs(b)) && a < extremum && extremum < b &&
                zero_within_coefficients(c, n, extremum))
            {
                out[kept - 1] = extremum;
                spans[kept - 1][1] = spans[k][1];
                continue;
            }
        }
        out[kept] = out[k];
        spans[kept][0] = spans[k][0];
        spans[kept][1] = spans[k][1];
        ++kept;
    }
    return kept;
}

// A lower bound on the moduli of the non-zero roots: Fujiwara's bound on
// the reciprocals, taken from the last non-zero coefficient.
double smallest_root_bound(const double* c, int n)
{
    int m = n;
    while (m > 0 && c[m] == 0)
        --m;
    double bound = 0;
    for (int k = 1; k <= m; ++k)
        if (c[m - k] != 0)
            bound = std::fmax(bound, std::pow(std::fabs(c[m - k] / c[m]), 1.0 / k));
    return bound > 0 && std::isfinite(bound) ? 0.5 / bound : 0x1p-1000;
}

// Where to split [a, b], which does not contain 0 inside: geometrically
// when the ends differ by more than a factor 4 (a root may sit at any
// order of magnitude), else in the middle.  An end at 0 counts as the
// bound below which no non-zero root lies.
double split(double a, double b, double tiny)
{
    const double ea = a != 0 ? a : std::copysign(tiny, b);
    const double eb = b != 0 ? b : std::copysign(tiny, a);
    double x = a / 2 + b / 2;
    const double small = std::fmin(std::fabs(ea), std::fabs(eb)),
                 large = std::fmax(std::fabs(ea), std::fabs(eb));
    if (ea * eb > 0 && large > 4 * small)
        x = std::copysign(std::sqrt(small) * std::sqrt(large), ea);
    return a < x && x < b ? x : a / 2 + b / 2;
}

// The root of p in (a, b), monotone there with sign sa at a and the
// opposite at b: Newton steps while they stay inside and halve the step
// before last, else a split.
double bracketed(const double* c, int n, double a, double b, int sa, double tiny, bool sharp)
{
    double x = split(a, b, tiny), step = b - a, older = step;
    for (int i = 0; i < kBracketSteps; ++i)
    {
        const reading r = read(c, n, x, sharp);
        if (r.sign == 0)
            return x;
        (r.sign == sa ? a : b) = x;
        if (!(std::nextafter(a, b) < b))
            return x;
        const double newton = static_cast<double>(x - r.value / r.slope);
        older = step;
        if (a < newton && newton < b && std::fabs(newton - x) <= older / 2)
        {
            step = std::fabs(newton - x);
            if (newton == x)
                return x;
            x = newton;
        }
        else
        {
            const double next = split(a, b, tiny);
            step = std::fabs(next - x);
            x = next;
        }
    }
    return x;
}

// Distinct roots of c[0..n] in [lo, hi], given the distinct roots
// crit[0..nc) of its derivative there (ascending), into out; returns how
// many, with the span in which each is alone in spans when given.  points
// has room for nc + 3 values.
int roots_between(const double* c, int n, double lo, double hi, const double* crit, int nc, double* points,
                  double* out, double (*spans)[2], bool sharp)
{
    int np = 0;
    points[np++] = lo;
    bool zero_added = !(lo < 0 && 0 < hi);
    for (int i = 0; i < nc; ++i)
    {
        if (!zero_added && crit[i] >= 0)
        {
            points[np++] = 0;
            zero_added = true;
        }
        if (lo < crit[i] && crit[i] < hi && crit[i] != points[np - 1])
            points[np++] = crit[i];
    }
    if (!zero_added)
        points[np++] = 0;
    if (hi != points[np - 1])
        points[np++] = hi;
    const double tiny = smallest_root_bound(c, n);
    int found = 0;
    reading last = read(c, n, points[0], sharp);
    long double best = INFINITY; // |p| at the root kept from a run of points where p is 0
    auto span = [&](int k, double a, double b)
    {
        if (spans)
            spans[k][0] = a, spans[k][1] = b;
    };
    if (last.sign == 0)
    {
        span(found, lo, lo);
        out[found++] = points[0];
        best = std::fabs(last.value);
    }
    int touching = -1; // the point of the last root where p only touches 0
    reading r = np > 1 ? read(c, n, points[1], sharp) : last;
    for (int i = 1; i < np; ++i)
    {
        const reading next = i + 1 < np ? read(c, n, points[i + 1], sharp) : reading{};
        if (last.sign * r.sign < 0)
        {
            span(found, points[i - 1], points[i]);
            out[found++] = bracketed(c, n, points[i - 1], points[i], last.sign, tiny, sharp);
            best = INFINITY;
        }
        if (r.sign == 0)
        {
            // A run of such points is one multiple root: the flattest.
            if (last.sign != 0 || found == 0)
            {
                span(found, points[i - 1], points[i]);
                out[found++] = points[i], best = std::fabs(r.value);
            }
            else if (std::fabs(r.value) < best)
                out[found - 1] = points[i], best = std::fabs(r.value);
        }
        else if (last.sign == 0 && found > 0 && spans && spans[found - 1][1] == points[i - 1])
            spans[found - 1][1] = points[i]; // the stretch after the point holds no other root
        else if (r.flat && i + 1 < np && last.sign == r.sign && next.sign == r.sign)
        {
            // p comes within extended rounding of 0 and turns back: a
            // multiple root that rounding the coefficients moved off the
            // real line, the flattest point of a run standing for it.
            if (touching == i - 1 && found > 0)
            {
                if (std::fabs(r.value) < best)
                    out[found - 1] = points[i], best = std::fabs(r.value);
                span(found - 1, spans ? spans[found - 1][0] : 0, points[i + 1]);
            }
            else
            {
                span(found, points[i - 1], points[i + 1]);
                out[found++] = points[i], best = std::fabs(r.value);
            }
            touching = i;
        }
        if (r.sign == 0 && spans)
            spans[found - 1][1] = points[i];
        last = r;
        r = next;
    }
    return found;
}
} // namespace

int poly_roots_between_extrema(const double* c, int n, double lo, double hi, double* roots,
                               double (*pieces)[2])
{
    if (n < 1)
        return 0;
    const double bound = std::fmin(1.0625 * poly_root_bound(c, n), 1.79e308);
    lo = std::fmax(lo, -bound);
    hi = std::fmin(hi, bound);
    if (!(lo <= hi))
        return 0;
    // The derivatives of every order, each scaled by a power of two so
    // that n! stays in range: level k holds n - k + 1 coefficients.
    const size_t levels = size_t(n + 1) * (n + 2) / 2;
    auto* block = static_cast<double*>(lib_malloc((levels + 5 * size_t(n + 3)) * sizeof(double)));
    if (!block)
        return -1;
    double* level = block;
    std::memcpy(level, c, size_t(n + 1) * sizeof(double));
    for (int k = 0; k + 1 < n; ++k)
    {
        const double* p = level;
        double* d = level + (n - k + 1);
        double largest = 0;
        for (int j = 0; j < n - k; ++j)
            largest = std::fmax(largest, std::fabs(d[j] = (n - k - j) * p[j]));
        const int shift = largest > 0 ? -std::ilogb(largest) : 0;
        for (int j = 0; j < n - k; ++j)
            d[j] = std::ldexp(d[j], shift);
        level = d;
    }
    double* points = block + levels;
    double* crit = points + (n + 3);
    double* next = crit + (n + 3);
    auto* spans = reinterpret_cast<double(*)[2]>(next + (n + 3));
    // From the linear derivative up to p itself.
    int nc = 0;
    for (int k = n - 1; k >= 0; --k)
    {
        int found =
            roots_between(level, n - k, lo, hi, crit, nc, points, next, k == 0 ? spans : nullptr, k == 0);
        if (k == 0)
            found = join_split_roots(c, n, next, spans, found);
        std::swap(crit, next);
        nc = found;
        if (k > 0)
            level -= n - k + 2;
    }
    std::memcpy(roots, crit, size_t(nc) * sizeof(double));
    if (pieces)
        std::memcpy(pieces, spans, size_t(nc) * sizeof(double[2]));
    lib_free(block);
    return nc;
}

int poly_fewer_than_descartes(const double* c, int m, double lo, double hi, const double* roots, int count,
                              int most)
{
    int inside = 0;
    for (int i = 0; i < count; ++i)
        inside += lo < roots[i] && roots[i] < hi;
    if (inside >= most)
        return 0;
    int bound = poly_descartes_bound(c, m, lo, hi);
    if (bound < 0)
        return -1;
    bound = std::min(bound, most);
    // Multiplicities are read only where the distinct roots fall short.
    for (int i = 0; i < count && inside < bound; ++i)
        if (lo < roots[i] && roots[i] < hi)
        {
            const int multiplicity = poly_root_multiplicity(c, m, roots[i]);
            if (multiplicity == 0)
                return -1;
            inside += multiplicity - 1;
        }
    return std::max(bound - inside, 0);
}

int poly_add_roots_between_extrema(const char* caller, const double* c, int m, double lo, double hi,
                                   double* roots, int count, int capacity, int* dropped)
{
    auto* found = static_cast<double*>(lib_malloc(size_t(m + 3) * 3 * sizeof(double)));
    auto* spans = reinterpret_cast<double(*)[2]>(found + m + 3);
    const int n = found ? poly_roots_between_extrema(c, m, lo, hi, found, spans) : -1;
    const int before = count;
    for (int i = 0; i < n; ++i)
    {
        // Rounding the coefficients may split a multiple root into close
        // real ones: within 1e-6 of their size they are that root once.
        int known = -1;
        for (int j = 0; j < count && known < 0; ++j)
            if ((j < before && spans[i][0] <= roots[j] && roots[j] <= spans[i][1]) ||
                std::fabs(roots[j] - found[i]) <= 1e-6 * std::fmax(std::fabs(roots[j]), std::fabs(found[i])))
                known = j;
        // The signs, read as sharply as needed, bracket the one root of p
        // as given in the span: a value there that the residual test could
        // not tell from it (a point where an ill-conditioned p stays within
        // rounding) gives way to it, as does a value nearby that is only a
        // multiple root of nearby coefficients.
        const bool in_span =
            known >= 0 && known < before && spans[i][0] <= roots[known] && roots[known] <= spans[i][1];
        const bool better = known >= 0 && (in_span || !poly_root_verified(c, m, roots[known], false)) &&
                            poly_root_verified(c, m, found[i], false);
        if (better)
            roots[known] = found[i];
        // Each alone in its span, the new roots are verified one by one.
        const int verified = known >= 0 ? 0 : keep_verified_roots(caller, c, m, found + i, 1, dropped);
        if (verified < 0)
        {
            lib_free(found);
            return -1;
        }
        // Values that the residual test could not tell from roots may have
        // filled the list; a root with no room left is lost, and told.
        if (verified == 1 && count < capacity)
            roots[count++] = found[i];
        else if (verified == 1)
            poly_report_lost(caller, 1, "were found with no room left", dropped);
    }
    lib_free(found);
    return n < 0 ? -1 : count;
}
