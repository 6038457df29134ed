#include "conversion/min_energy_solve.h"

#include "conversion/patch_energy.h"
#include "conversion/rotational_weights.h"
#include "numerics/extended_pair.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr double eliminate_zero = 1e-13;
constexpr double independence_tolerance = 1e-9;
// A pivot below this, relative to the largest entry of the row-scaled
// system, marks the system as singular.
constexpr long double singular_pivot = 1e-15L;
} // namespace

void gauss_eliminate_column(double* a, int32_t ld, int32_t ncols, int32_t p, int32_t j)
{
    gauss_swap_eliminate_column(a, ld, ncols, p, p, j);
}

void gauss_swap_eliminate_column(double* a, int32_t ld, int32_t ncols, int32_t from, int32_t p, int32_t j)
{
    if (ncols <= 0)
        return;
    // Row p of a system of some hundred columns lies a line apart in each
    // column: the swap, the scaling and the elimination meet it in one pass
    // over the columns.  Each entry takes the same steps in the same order
    // as in three passes, and every column but j reads only column j.
    const auto swap_rows = [&](double* col)
    {
        if (from != p)
            std::swap(col[from], col[p]);
    };
    double* const pivot_col = a + int64_t(j) * ld;
    if (j < ncols)
        swap_rows(pivot_col);
    const double scale = 1.0 / pivot_col[p];
    if (j < ncols)
        pivot_col[p] *= scale;
    // The rows that take a multiple of row p, found once: constraint
    // matrices are sparse, and so are their columns.
    lib_array<int32_t> rows;
    bool finite = true;
    const bool listed = rows.reserve(size_t(ld));
    for (int32_t r = 0; r < ld; ++r)
    {
        finite = finite && std::isfinite(pivot_col[r]);
        if (listed && r != p && std::fabs(pivot_col[r]) >= eliminate_zero)
            rows.push_back(r); // within the reserved room
    }
    const auto eliminate = [&](double* col)
    {
        const double pv = col[p];
        // A column without an entry in row p is left as it is, unless the
        // factors are not finite (0 times them is not 0).
        if (pv == 0.0 && finite)
            return;
        if (listed)
        {
            for (const int32_t r : rows)
                col[r] -= pivot_col[r] * pv;
            return;
        }
        for (int32_t r = 0; r < ld; ++r)
            if (r != p && std::fabs(pivot_col[r]) >= eliminate_zero)
                col[r] -= pivot_col[r] * pv;
    };
    for (int32_t c = 0; c < ncols; ++c)
        if (c != j)
        {
            double* col = a + int64_t(c) * ld;
            swap_rows(col);
            col[p] *= scale;
            eliminate(col);
        }
    // Column j last, so that every other column reads the factors unchanged.
    if (j < ncols)
        eliminate(pivot_col);
}

namespace
{
// The largest finite magnitude among n values, at least `floor`.
double largest_finite(const double* v, size_t n, double floor)
{
    for (size_t i = 0; i < n; ++i)
        if (std::isfinite(v[i]))
            floor = std::max(floor, std::fabs(v[i]));
    return floor;
}

// The entries other than 0 of a factor of the elimination, row by row in
// ascending column order.
struct factor_rows
{
    lib_array<int64_t> start; // row r: entries start[r] .. start[r + 1] - 1
    lib_array<int32_t> column;
    lib_array<long double> value;
    bool finite = true; // every entry

    // Of the K x K matrix a by row, the entries left of the diagonal
    // (lower) or right of it.
    bool take(const lib_array<long double>& a, int64_t K, bool lower)
    {
        // Counted first: the factors of a large system take tens of
        // megabytes, which growing by doubling would copy again and again.
        size_t count = 0;
        for (int64_t r = 0; r < K; ++r)
        {
            const long double* row = &a[size_t(r * K)];
            for (int64_t k = lower ? 0 : r + 1, end = lower ? r : K; k < end; ++k)
                count += row[k] != 0.0L;
        }
        if (!start.resize(size_t(K) + 1) || !column.reserve(count) || !value.reserve(count))
            return false;
        for (int64_t r = 0; r < K; ++r)
        {
            start[size_t(r)] = int64_t(column.size());
            const long double* row = &a[size_t(r * K)];
            for (int64_t k = lower ? 0 : r + 1, end = lower ? r : K; k < end; ++k)
                if (row[k] != 0.0L)
                {
                    column.push_back(int32_t(k)); // within the reserved room
                    value.push_back(row[k]);
                    finite = finite && std::isfinite(row[k]);
                }
        }
        start[size_t(K)] = int64_t(column.size());
        return true;
    }
};

// Right-hand-side columns solved together, so that a band of a row stays in
// registers while the factors' entries stream past.
constexpr int band = 4;

// W right-hand-side columns (y: K x W by row, in the pivot order) through
// the factors: forward, each row taking the multiples of the rows above it
// in the order the elimination subtracted them and then its pivot's
// inverse; backward, each row taking the multiples of the rows below it in
// ascending order.
template <int W>
void substitute(const factor_rows& lower, const factor_rows& upper, const long double* inverse, int64_t K,
                long double* y)
{
    for (int64_t r = 0; r < K; ++r)
    {
        long double acc[W];
        for (int j = 0; j < W; ++j)
            acc[j] = y[r * W + j];
        for (int64_t e = lower.start[size_t(r)]; e < lower.start[size_t(r) + 1]; ++e)
        {
            const long double f = lower.value[size_t(e)];
            const long double* known = y + int64_t(lower.column[size_t(e)]) * W;
            // A finite multiple of 0 is not subtracted.
            if (lower.finite)
            {
                for (int j = 0; j < W; ++j)
                    if (known[j] != 0.0L)
                        acc[j] -= f * known[j];
                continue;
            }
            const bool finite = std::isfinite(f);
            for (int j = 0; j < W; ++j)
                if (known[j] != 0.0L || !finite)
                    acc[j] -= f * known[j];
        }
        for (int j = 0; j < W; ++j)
            y[r * W + j] = acc[j] * inverse[r];
    }
    for (int64_t c = K - 1; c >= 0; --c)
    {
        long double acc[W];
        for (int j = 0; j < W; ++j)
            acc[j] = y[c * W + j];
        for (int64_t e = upper.start[size_t(c)]; e < upper.start[size_t(c) + 1]; ++e)
        {
            const long double f = upper.value[size_t(e)];
            const long double* known = y + int64_t(upper.column[size_t(e)]) * W;
            for (int j = 0; j < W; ++j)
                acc[j] -= f * known[j];
        }
        for (int j = 0; j < W; ++j)
            y[c * W + j] = acc[j];
    }
}

// substitute<w> for 1 <= w <= W.
template <int W>
void substitute_columns(int w, const factor_rows& lower, const factor_rows& upper, const long double* inverse,
                        int64_t K, long double* y)
{
    if constexpr (W > 1)
        if (w < W)
            return substitute_columns<W - 1>(w, lower, upper, inverse, K, y);
    substitute<W>(lower, upper, inverse, K, y);
}

// Gaussian elimination with partial pivoting of the K x K matrix a (by
// row), U with a unit diagonal right of it and the multipliers left of it;
// row_of follows the row swaps and inverse receives each pivot's inverse.
// Step c divides its pivot row by the pivot and subtracts, from every row
// below with an entry f in column c other than 0, f times the pivot row
// (only its entries other than 0 while f is finite).  Two steps share one
// pass over the rows below them: each entry takes both updates in a
// register, in the order the steps make them, and is stored once.
class elimination
{
public:
    elimination(long double* a, int64_t K, long double scale, int32_t* row_of, long double* inverse)
        : a_(a), K_(K), scale_(scale), row_of_(row_of), inverse_(inverse)
    {
    }
    // False (with its message) when the system is singular, or when memory runs out.
    bool run()
    {
        if (!first_.reserve(size_t(K_)) || !second_.reserve(size_t(K_)) || !both_.reserve(2 * size_t(K_)))
            return false;
        for (int64_t c = 0; c < K_; c += 2)
        {
            if (!choose(c))
                return false;
            scale_pivot(c, first_);
            if (c + 1 == K_)
                break;
            // Step c on column c + 1 first: the next pivot is chosen there.
            const long double* p = row(c);
            for (int64_t r = c + 1; r < K_; ++r)
            {
                const long double f = row(r)[c];
                if (f != 0.0L && (p[c + 1] != 0.0L || !std::isfinite(f)))
                    row(r)[c + 1] -= f * p[c + 1];
            }
            if (!choose(c + 1))
                return false;
            update(row(c + 1), c, first_);
            scale_pivot(c + 1, second_);
            merge(c);
            for (int64_t r = c + 2; r < K_; ++r)
                update_twice(row(r), c);
        }
        return true;
    }

private:
    long double* row(int64_t r) const { return a_ + r * K_; }

    // Brings the largest entry of column c at or below row c to row c.
    bool choose(int64_t c)
    {
        int64_t best = c;
        long double best_mag = std::fabs(row(c)[c]);
        for (int64_t r = c + 1; r < K_; ++r)
        {
            const long double mag = std::fabs(row(r)[c]);
            if (mag > best_mag)
                best = r, best_mag = mag;
        }
        if (!(best_mag >= singular_pivot * scale_))
        {
            print_warning("min_energy_patch_solve(): the constraints leave the patches undetermined\n");
            return false;
        }
        if (best != c)
        {
            std::swap_ranges(row(c), row(c) + K_, row(best));
            std::swap(row_of_[c], row_of_[best]);
        }
        return true;
    }

    // The pivot row divided by its pivot; nonzero receives its columns
    // whose entries are not 0.
    void scale_pivot(int64_t c, lib_array<int32_t>& nonzero)
    {
        long double* p = row(c);
        const long double inv = 1.0L / p[c];
        inverse_[c] = inv;
        nonzero.clear();
        for (int64_t k = c; k < K_; ++k)
        {
            p[k] *= inv;
            if (p[k] != 0.0L)
                nonzero.push_back(int32_t(k)); // within the reserved room
        }
    }

    // Step c on row x, but for column c (which keeps the multiplier) and
    // column c + 1 (already taken).
    void update(long double* x, int64_t c, const lib_array<int32_t>& nonzero) const
    {
        const long double f = x[c];
        const long double* p = row(c);
        if (f == 0.0L)
            return;
        // f times a zero entry changes nothing while f is finite.
        if (std::isfinite(f))
        {
            for (const int32_t k : nonzero)
                if (k > c + 1)
                    x[k] -= f * p[k];
            return;
        }
        for (int64_t k = c + 2; k < K_; ++k)
            x[k] -= f * p[k];
    }

    // Step c + 1 on row x, but for column c + 1.
    void update_second(long double* x, int64_t c) const
    {
        const long double f = x[c + 1];
        const long double* p = row(c + 1);
        if (f == 0.0L)
            return;
        if (std::isfinite(f))
        {
            for (const int32_t k : second_)
                if (k > c + 1)
                    x[k] -= f * p[k];
            return;
        }
        for (int64_t k = c + 2; k < K_; ++k)
            x[k] -= f * p[k];
    }

    // The columns right of c + 1 that either pivot row has, ascending, with
    // 1 for the first row, 2 for the second.
    void merge(int64_t c)
    {
        both_.clear();
        size_t i = 0, j = 0;
        const auto skip = [&](const lib_array<int32_t>& list, size_t& at)
        {
            while (at < list.size() && list[at] <= c + 1)
                ++at;
        };
        skip(first_, i);
        skip(second_, j);
        while (i < first_.size() || j < second_.size())
        {
            const int32_t a = i < first_.size() ? first_[i] : INT32_MAX;
            const int32_t b = j < second_.size() ? second_[j] : INT32_MAX;
            const int32_t k = std::min(a, b);
            both_.push_back({k, uint8_t((a == k ? 1 : 0) | (b == k ? 2 : 0))}); // within the reserved room
            i += a == k;
            j += b == k;
        }
    }

    // Steps c and c + 1 on a row below both.
    void update_twice(long double* x, int64_t c) const
    {
        const long double f = x[c], g = x[c + 1];
        if (!std::isfinite(f) || !std::isfinite(g))
        {
            update(x, c, first_);
            update_second(x, c);
            return;
        }
        if (f == 0.0L && g == 0.0L)
            return;
        const long double *p = row(c), *q = row(c + 1);
        for (const column_of_both& e : both_)
        {
            long double v = x[e.k];
            if ((e.in & 1) && f != 0.0L)
                v -= f * p[e.k];
            if ((e.in & 2) && g != 0.0L)
                v -= g * q[e.k];
            x[e.k] = v;
        }
    }

    struct column_of_both
    {
        int32_t k;
        uint8_t in;
    };

    long double* a_;
    int64_t K_;
    long double scale_;
    int32_t* row_of_;
    long double* inverse_;
    lib_array<int32_t> first_, second_;
    lib_array<column_of_both> both_;
};

// Gauss-Jordan elimination of G (R rows by column: N constraint columns,
// then extra right-hand-side columns) with the independence tolerance tau:
// the rows kept lead it, and their count is returned.  The pivots kept and
// refused are noted in the trace.  The right-hand sides take no part in the
// decisions.
int32_t eliminate_constraints(double* G, int32_t R, int64_t N, int64_t extra, double tau, min_energy_trace& trace)
{
    int32_t p = 0;
    for (int64_t j = 0; j < N && p < R; ++j)
    {
        const double* col = G + j * R;
        int32_t best = p;
        double best_mag = 0.0;
        for (int32_t r = p; r < R; ++r)
        {
            const double mag = std::fabs(col[r]);
            if (std::isfinite(mag) && mag > best_mag)
                best = r, best_mag = mag;
        }
        if (best_mag < tau)
        {
            trace.largest_refused = std::max(trace.largest_refused, best_mag);
            continue;
        }
        trace.smallest_kept = std::min(trace.smallest_kept, best_mag);
        gauss_swap_eliminate_column(G, R, int32_t(N + extra), best, p, int32_t(j));
        ++p;
    }
    return p;
}

// A reduced constraint entry as the solve takes it: 0 below the tolerance;
// either decision is noted in the trace.
double reduced_entry(double v, double tau, min_energy_trace& trace)
{
    if (std::fabs(v) < tau)
    {
        trace.largest_zeroed = std::max(trace.largest_zeroed, std::fabs(v));
        return 0.0;
    }
    trace.smallest_entry = std::min(trace.smallest_entry, std::fabs(v));
    return v;
}

// The decisions the tolerance tau takes in a solve of C, which depend on C
// alone, and the number of rows it keeps; false when memory runs out.
bool constraint_trace(const double* C, int32_t R, int64_t N, double tau, min_energy_trace& trace, int32_t* kept)
{
    lib_array<double> G;
    if (!G.assign(C, size_t(R) * size_t(N)))
        return false;
    const int32_t Kc = *kept = eliminate_constraints(G.data(), R, N, 0, tau, trace);
    for (int32_t q = 0; q < Kc; ++q)
        for (int64_t j = 0; j < N; ++j)
            reduced_entry(G[size_t(j * R + q)], tau, trace);
    return true;
}

// The solve for ncols right-hand sides at once (rhs: R x ncols, stored by
// column) with the independence tolerance tau: out receives the N x ncols
// solution, row by variable (entry j ncols + i is variable j of column i).
// The decisions tau takes part in are noted in the trace: the smallest
// pivot kept and the largest refused, the smallest reduced entry kept and
// the largest one set to 0.  False when memory runs out or the system is
// singular (with its message).
bool solve_columns(const double* C, const double* rhs, int32_t ncols, int32_t R, int32_t n, int32_t d, double tau,
                   lib_array<long double>& out, min_energy_trace& trace)
{
    const int32_t m = (d + 1) * (d + 1);
    const int64_t N = int64_t(n) * m;
    // Augmented matrix by column: N variable columns, then the right-hand sides.
    lib_array<double> G;
    if (!G.resize(size_t(R) * size_t(N + ncols)))
        return false;
    std::memcpy(G.data(), C, sizeof(double) * size_t(R) * size_t(N));
    std::memcpy(G.data() + N * R, rhs, sizeof(double) * size_t(R) * size_t(ncols));
    const int32_t Kc = eliminate_constraints(G.data(), R, N, ncols, tau, trace);

    lib_array<double> H;
    if (!patch_energy_matrix(H, d))
        return false;

    // KKT matrix, row by row, in the extended type; its right-hand sides in
    // doubles.  Each row is scaled by a power of two in doubles, as its
    // entries came: exactly.
    const int64_t K = N + Kc;
    lib_array<long double> A;
    lib_array<double> kb;
    if (!A.resize(size_t(K) * size_t(K), 0.0L) || !kb.resize(size_t(K) * size_t(ncols), 0.0))
        return false;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t a = 0; a < m; ++a)
            std::copy_n(&H[size_t(a) * size_t(m)], m, &A[size_t((int64_t(i) * m + a) * K + int64_t(i) * m)]);
    for (int32_t q = 0; q < Kc; ++q)
    {
        for (int64_t j = 0; j < N; ++j)
        {
            const double v = reduced_entry(G[size_t(j * R + q)], tau, trace);
            A[size_t(j * K + N + q)] = v;
            A[size_t((N + q) * K + j)] = v;
        }
        for (int c = 0; c < ncols; ++c)
            kb[size_t((N + q) * ncols + c)] = G[size_t((N + c) * R + q)];
    }
    G = lib_array<double>();

    long double scale = 0.0L;
    for (int64_t r = 0; r < K; ++r)
    {
        long double* row = &A[size_t(r * K)];
        int exponent = INT32_MIN;
        for (int64_t c = 0; c < K; ++c)
            if (row[c] != 0.0L && std::isfinite(row[c]))
                exponent = std::max(exponent, std::ilogb(double(row[c])));
        if (exponent != INT32_MIN)
        {
            // Largest entry into [0.5, 1): an exact division by a power of two.
            const int shift = -(exponent + 1);
            for (int64_t c = 0; c < K; ++c)
                row[c] = std::ldexp(double(row[c]), shift);
            for (int c = 0; c < ncols; ++c)
                kb[size_t(r * ncols + c)] = std::ldexp(kb[size_t(r * ncols + c)], shift);
        }
        for (int64_t c = 0; c < K; ++c)
            scale = std::max(scale, std::fabs(row[c]));
    }

    // The matrix is eliminated on its own: the right-hand sides take no
    // part in its decisions, and each of their columns is carried through
    // the factors afterwards with the very operations, in the very order,
    // that eliminating it alongside gives it.
    lib_array<int32_t> row_of;
    lib_array<long double> inverse;
    if (!row_of.resize(size_t(K)) || !inverse.resize(size_t(K)))
        return false;
    for (int64_t r = 0; r < K; ++r)
        row_of[size_t(r)] = int32_t(r);
    elimination steps(A.data(), K, scale, row_of.data(), inverse.data());
    if (!steps.run())
        return false;
    factor_rows lower, upper;
    if (!lower.take(A, K, true) || !upper.take(A, K, false))
        return false;
    A = lib_array<long double>();
    lib_array<long double> y;
    if (!out.resize(size_t(N) * size_t(ncols)) || !y.resize(size_t(K) * band))
        return false;
    for (int i0 = 0; i0 < ncols; i0 += band)
    {
        const int w = std::min(band, ncols - i0);
        for (int64_t r = 0; r < K; ++r)
            for (int j = 0; j < w; ++j)
                y[size_t(r * w + j)] = kb[size_t(int64_t(row_of[size_t(r)]) * ncols + i0 + j)];
        substitute_columns<band>(w, lower, upper, inverse.data(), K, y.data());
        for (int64_t r = 0; r < N; ++r)
            for (int j = 0; j < w; ++j)
                out[size_t(r * ncols + i0 + j)] = y[size_t(r * w + j)];
    }
    return true;
}

// Coefficients of x, y and z from the solution rows (variable j of
// coordinate i at j stride + i), as one block of 3 N doubles; null when one
// is not finite (with its message) or memory runs out.
double* coordinate_block(const long double* solution, int64_t N, int32_t stride)
{
    auto out = static_cast<double*>(lib_malloc(sizeof(double) * size_t(3 * N)));
    if (!out)
        return nullptr;
    for (int i = 0; i < 3; ++i)
        for (int64_t j = 0; j < N; ++j)
        {
            out[i * N + j] = double(solution[j * stride + i]);
            if (!std::isfinite(out[i * N + j]))
            {
                lib_free(out);
                print_warning("min_energy_patch_solve(): the solution is not finite\n");
                return nullptr;
            }
        }
    return out;
}

bool arguments_fit(const double* C, int32_t R, int32_t n, int32_t d, int64_t ncols)
{
    if (!C || R < 0 || n < 1 || d < 0 || d > 12)
        return false;
    const int64_t N = int64_t(n) * (d + 1) * (d + 1);
    return N <= 100000 && int64_t(R) * (N + ncols) < int64_t(max_array_elements);
}
} // namespace

double* min_energy_patch_solve(const double* C, const double* const rhs[3], int32_t R, int32_t n, int32_t d)
{
    if (!rhs || !rhs[0] || !rhs[1] || !rhs[2] || !arguments_fit(C, R, n, d, 3))
        return nullptr;
    const int64_t N = int64_t(n) * (d + 1) * (d + 1);
    lib_array<double> sides;
    if (!sides.resize(size_t(R) * 3))
        return nullptr;
    for (int c = 0; c < 3; ++c)
        std::memcpy(sides.data() + size_t(c) * size_t(R), rhs[c], sizeof(double) * size_t(R));
    const double largest = largest_finite(sides.data(), sides.size(),
                                          largest_finite(C, size_t(R) * size_t(N), 1.0));
    lib_array<long double> solution;
    min_energy_trace trace;
    if (!solve_columns(C, sides.data(), 3, R, n, d, independence_tolerance * largest, solution, trace))
        return nullptr;
    return coordinate_block(solution.data(), N, 3);
}

namespace
{
// The weights as exact (high, low) pairs in op->split; false (nothing
// kept) when one is not such a pair or memory runs out.
bool split_exactly(const lib_array<long double>& weights, min_energy_operator* op)
{
    auto pairs = static_cast<double*>(lib_malloc(sizeof(double[2]) * std::max<size_t>(weights.size(), 1)));
    if (!pairs)
        return false;
    // 0 of either sign multiplies into terms the sums ignore.
    for (size_t i = 0; i < weights.size(); ++i)
        if (!extended_to_pair(weights[i], pairs + 2 * i))
        {
            lib_free(pairs);
            return false;
        }
    op->split = pairs;
    return true;
}

// Per variable, the weights' sums with the three right-hand sides; weight
// (j, r) from weight(j R + r).
template <class Weight>
void apply_weights(int64_t N, size_t R, const double* const rhs[3], long double* solution, Weight weight)
{
    for (int64_t j = 0; j < N; ++j)
    {
        long double x = 0.0L, y = 0.0L, z = 0.0L;
        for (size_t r = 0; r < R; ++r)
        {
            const long double w = weight(size_t(j) * R + r);
            x += w * rhs[0][r];
            y += w * rhs[1][r];
            z += w * rhs[2][r];
        }
        solution[size_t(j) * 3] = x;
        solution[size_t(j) * 3 + 1] = y;
        solution[size_t(j) * 3 + 2] = z;
    }
}
} // namespace

void min_energy_operator_free(min_energy_operator* op)
{
    if (!op)
        return;
    lib_free(op->weights);
    lib_free(op->split);
    frequency_weights_free(&op->frequencies);
    lib_free(op->constraints);
    *op = min_energy_operator{};
}

bool min_energy_operator_build(const double* C, int32_t R, int32_t n, int32_t d, min_energy_operator* op)
{
    *op = min_energy_operator{};
    if (!arguments_fit(C, R, n, d, R))
        return false;
    const int64_t N = int64_t(n) * (d + 1) * (d + 1);
    op->largest = largest_finite(C, size_t(R) * size_t(N), 1.0);
    op->constraints = static_cast<double*>(lib_malloc(sizeof(double) * size_t(R) * size_t(N)));
    if (!op->constraints)
        return false;
    std::memcpy(op->constraints, C, sizeof(double) * size_t(R) * size_t(N));
    op->R = R;
    op->n = n;
    op->d = d;
    const double tau = independence_tolerance * op->largest;
    // A system that turning its patches maps onto itself is solved one
    // frequency at a time, where those solves keep as many rows as the
    // whole one does.
    int32_t kept = -1, rotational_rank = -2;
    if (!constraint_trace(C, R, N, tau, op->trace, &kept))
        return false;
    frequency_weights& by_frequency = op->frequencies;
    if (rotational_weights(C, R, n, d, tau, &by_frequency, &rotational_rank))
    {
        if (rotational_rank == kept)
            return true;
        frequency_weights_free(&by_frequency);
    }
    // One unit right-hand side per constraint row: the solution's columns
    // are then the weights of the rows.  Their entries of 1 are within the
    // tolerance's floor.
    lib_array<long double> solution;
    lib_array<double> unit;
    if (!unit.resize(size_t(R) * size_t(R), 0.0))
        return false;
    for (int32_t r = 0; r < R; ++r)
        unit[size_t(r) * size_t(R) + size_t(r)] = 1.0;
    min_energy_trace trace;
    if (!solve_columns(C, unit.data(), R, R, n, d, tau, solution, trace))
        return false;
    if (split_exactly(solution, op))
        return true;
    op->weights = static_cast<long double*>(lib_malloc(sizeof(long double) * solution.size()));
    if (!op->weights)
        return false;
    std::memcpy(op->weights, solution.data(), sizeof(long double) * solution.size());
    return true;
}

bool min_energy_operator_fits(const min_energy_operator& op, const double* C, int32_t R, int32_t n, int32_t d)
{
    return op.constraints && op.R == R && op.n == n && op.d == d &&
           (op.constraints == C ||
            std::memcmp(op.constraints, C, sizeof(double) * size_t(R) * size_t(n) * size_t((d + 1) * (d + 1))) == 0);
}

double* min_energy_operator_apply(const min_energy_operator& op, const double* const rhs[3], bool* applies)
{
    *applies = false;
    if ((!op.weights && !op.split && !op.frequencies.blocks) || !rhs || !rhs[0] || !rhs[1] || !rhs[2])
        return nullptr;
    const size_t R = size_t(op.R);
    double largest = op.largest;
    for (int c = 0; c < 3; ++c)
        largest = largest_finite(rhs[c], R, largest);
    // The direct solve's tolerance grows with the right-hand sides; the
    // weights stand for it only where it takes every decision the same way.
    const double tau = independence_tolerance * largest;
    const min_energy_trace& t = op.trace;
    if (!(tau > t.largest_refused && tau > t.largest_zeroed && tau <= t.smallest_kept && tau <= t.smallest_entry))
        return nullptr;
    *applies = true;
    const int64_t N = int64_t(op.n) * (op.d + 1) * (op.d + 1);
    lib_array<long double> solution;
    if (!solution.resize(size_t(N) * 3, 0.0L))
        return nullptr;
    if (op.frequencies.blocks)
    {
        if (!frequency_weights_apply(op.frequencies, rhs, solution.data()))
            return nullptr;
    }
    else if (op.split)
        apply_weights(N, R, rhs, solution.data(),
                      [p = op.split](size_t i) { return extended_of_pair(p + 2 * i); });
    else
        apply_weights(N, R, rhs, solution.data(), [w = op.weights](size_t i) { return w[i]; });
    return coordinate_block(solution.data(), N, 3);
}
