#include "conversion/rotational_weights.h"

#include "conversion/patch_energy.h"
#include "numerics/extended_pair.h"
#include "runtime/alloc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Independence decisions closer to the tolerance than this factor are not
// taken by a frequency's system: the whole system then decides them.
constexpr double decision_margin = 1e3;
// A pivot below this, relative to the largest entry of the row-scaled
// system, marks a frequency's system as singular.
constexpr long double singular_pivot = 1e-15L;

// Complex values in the extended type, without the library's checks for
// infinite parts: every entry here is finite.
struct cx
{
    long double re = 0.0L, im = 0.0L;
};
cx operator*(cx a, cx b)
{
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
cx operator-(cx a, cx b)
{
    return {a.re - b.re, a.im - b.im};
}
cx operator+(cx a, cx b)
{
    return {a.re + b.re, a.im + b.im};
}
cx conj(cx a)
{
    return {a.re, -a.im};
}
long double magnitude(cx a)
{
    return std::hypot(a.re, a.im);
}
cx inverse(cx a)
{
    const long double s = a.re * a.re + a.im * a.im;
    return {a.re / s, -a.im / s};
}

// The rows of C, each as its entries other than 0 in ascending column order.
struct sparse_rows
{
    lib_array<int64_t> start; // row r: entries start[r] .. start[r + 1] - 1
    lib_array<int32_t> column;
    lib_array<double> value;

    // False when memory runs out or an entry is not finite.
    bool take(const double* C, int32_t R, int64_t N)
    {
        lib_array<int64_t> count;
        if (!count.resize(size_t(R) + 1, 0))
            return false;
        for (int64_t j = 0; j < N; ++j)
            for (int32_t r = 0; r < R; ++r)
            {
                const double v = C[j * R + r];
                if (!std::isfinite(v))
                    return false;
                count[size_t(r) + 1] += v != 0.0;
            }
        for (int32_t r = 0; r < R; ++r)
            count[size_t(r) + 1] += count[size_t(r)];
        const auto total = size_t(count[size_t(R)]);
        if (!start.assign(count.data(), count.size()) || !column.resize(total) || !value.resize(total))
            return false;
        for (int64_t j = 0; j < N; ++j)
            for (int32_t r = 0; r < R; ++r)
                if (C[j * R + r] != 0.0)
                {
                    const auto at = size_t(count[size_t(r)]++);
                    column[at] = int32_t(j);
                    value[at] = C[j * R + r];
                }
        return true;
    }
};

// A row's entries, compared lexicographically by (column, value).
struct row_view
{
    const int32_t* column;
    const double* value;
    int64_t size;
};

int compare(const row_view& a, const row_view& b)
{
    for (int64_t i = 0; i < a.size && i < b.size; ++i)
    {
        if (a.column[i] != b.column[i])
            return a.column[i] < b.column[i] ? -1 : 1;
        if (a.value[i] != b.value[i])
            return a.value[i] < b.value[i] ? -1 : 1;
    }
    return a.size == b.size ? 0 : a.size < b.size ? -1 : 1;
}

// orbit[o n + t]: the row that row orbit[o n] becomes when its patches are
// turned t times.  False when some row's turn is no row, two rows are
// equal, an orbit is shorter than n, or memory runs out.
bool row_orbits(const sparse_rows& rows, int32_t R, int32_t n, int32_t m, lib_array<int32_t>& orbit)
{
    const auto view = [&](int32_t r)
    {
        const int64_t s = rows.start[size_t(r)];
        return row_view{rows.column.data() + s, rows.value.data() + s, rows.start[size_t(r) + 1] - s};
    };
    lib_array<int32_t> sorted, turn;
    if (!sorted.resize(size_t(R)) || !turn.resize(size_t(R)))
        return false;
    for (int32_t r = 0; r < R; ++r)
        sorted[size_t(r)] = r;
    std::sort(sorted.begin(), sorted.end(), [&](int32_t a, int32_t b) { return compare(view(a), view(b)) < 0; });
    for (int32_t i = 1; i < R; ++i)
        if (compare(view(sorted[size_t(i - 1)]), view(sorted[size_t(i)])) == 0)
            return false;

    const int64_t N = int64_t(n) * m;
    lib_array<int32_t> column;
    lib_array<double> value;
    for (int32_t r = 0; r < R; ++r)
    {
        // Advancing every patch by one keeps the columns' order but for
        // those of the last patch, which come first.
        const row_view v = view(r);
        column.clear();
        value.clear();
        if (!column.reserve(size_t(v.size)) || !value.reserve(size_t(v.size)))
            return false;
        const int64_t wrap = std::lower_bound(v.column, v.column + v.size, int32_t(N - m)) - v.column;
        for (int64_t k = wrap; k < v.size; ++k)
            column.push_back(int32_t(v.column[k] + m - N)), value.push_back(v.value[k]);
        for (int64_t k = 0; k < wrap; ++k)
            column.push_back(int32_t(v.column[k] + m)), value.push_back(v.value[k]);
        const row_view turned{column.data(), value.data(), v.size};
        const int32_t* at = std::lower_bound(sorted.begin(), sorted.end(), 0,
                                             [&](int32_t a, int) { return compare(view(a), turned) < 0; });
        if (at == sorted.end() || compare(view(*at), turned) != 0)
            return false;
        turn[size_t(r)] = *at;
    }

    lib_array<uint8_t> seen;
    if (!seen.resize(size_t(R), 0) || !orbit.resize(size_t(R)))
        return false;
    int64_t placed = 0;
    for (int32_t r = 0; r < R; ++r)
    {
        if (seen[size_t(r)])
            continue;
        int32_t row = r;
        for (int32_t t = 0; t < n; ++t)
        {
            if (seen[size_t(row)])
                return false;
            seen[size_t(row)] = 1;
            orbit[size_t(placed++)] = row;
            row = turn[size_t(row)];
        }
        if (row != r)
            return false;
    }
    return true;
}

// The decisions of the frequencies' eliminations, as in min_energy_trace.
struct decisions
{
    long double smallest_kept = INFINITY, largest_refused = 0.0L;
    long double smallest_entry = INFINITY, largest_zeroed = 0.0L;
    bool clear_of(double tau) const
    {
        return largest_refused * decision_margin < tau && smallest_kept > tau * decision_margin &&
               largest_zeroed * decision_margin < tau && smallest_entry > tau * decision_margin;
    }
};

// The places k in [first, end) where row[k] is not 0, into places; their
// count.  A row update x - f p leaves x as it is where p is 0, up to the
// sign of an x that is 0: such a sign only ever reaches other zeros, and
// every sum the weights take part in begins at +0, so no result shows it.
// The eliminations below skip those places: most of their rows' entries
// are 0, and each update stores its entry in the slow extended format.
int32_t nonzero_places(const cx* row, int32_t first, int32_t end, int32_t* places)
{
    int32_t count = 0;
    for (int32_t k = first; k < end; ++k)
        if (row[k].re != 0.0L || row[k].im != 0.0L)
            places[count++] = k;
    return count;
}

// One frequency: the least-energy solution of the patch coefficients X
// (m values) under c X = b (c: rb x m by row), as the m x rb matrix M with
// X = M b.  The independent rows are picked by Gauss-Jordan elimination
// with partial pivoting, as the whole system picks them, and the Lagrange
// system [H c'; c 0] is solved by Gaussian elimination with partial
// pivoting.  False when the system is singular or memory runs out.
bool frequency_solve(const cx* c, int32_t rb, int32_t m, const lib_array<double>& H, double tau, cx* M,
                     int32_t* rank, decisions& trace)
{
    // [c | I] by row.
    const int32_t width = m + rb;
    lib_array<cx> g;
    lib_array<int32_t> places;
    if (!g.resize(size_t(rb) * size_t(width)) || !places.resize_for_overwrite(size_t(width) + size_t(rb)))
        return false;
    for (int32_t r = 0; r < rb; ++r)
    {
        std::copy_n(c + int64_t(r) * m, m, &g[size_t(r) * size_t(width)]);
        g[size_t(r) * size_t(width) + size_t(m + r)] = {1.0L, 0.0L};
    }
    const auto at = [&](int32_t r, int32_t k) -> cx& { return g[size_t(r) * size_t(width) + size_t(k)]; };
    int32_t p = 0;
    for (int32_t j = 0; j < m && p < rb; ++j)
    {
        int32_t best = p;
        long double best_mag = 0.0L;
        for (int32_t r = p; r < rb; ++r)
            if (magnitude(at(r, j)) > best_mag)
                best = r, best_mag = magnitude(at(r, j));
        if (best_mag < tau)
        {
            trace.largest_refused = std::max(trace.largest_refused, best_mag);
            continue;
        }
        trace.smallest_kept = std::min(trace.smallest_kept, best_mag);
        if (best != p)
            std::swap_ranges(&at(p, 0), &at(p, 0) + width, &at(best, 0));
        const cx scale = inverse(at(p, j));
        for (int32_t k = 0; k < width; ++k)
            at(p, k) = at(p, k) * scale;
        const int32_t nplaces = nonzero_places(&at(p, 0), 0, width, places.data());
        for (int32_t r = 0; r < rb; ++r)
        {
            const cx f = at(r, j);
            if (r == p || (f.re == 0.0L && f.im == 0.0L))
                continue;
            for (int32_t i = 0; i < nplaces; ++i)
                at(r, places[size_t(i)]) = at(r, places[size_t(i)]) - f * at(p, places[size_t(i)]);
        }
        ++p;
    }
    const int32_t Kc = p;
    *rank = Kc;

    // The Lagrange system by row, with Kc right-hand sides per column of
    // b: row m + q of the right-hand sides is the reduced row q's.
    const int32_t K = m + Kc;
    lib_array<cx> A, y;
    if (!A.resize(size_t(K) * size_t(K)) || !y.resize(size_t(K) * size_t(rb)))
        return false;
    for (int32_t a = 0; a < m; ++a)
        for (int32_t b = 0; b < m; ++b)
            A[size_t(a) * size_t(K) + size_t(b)] = {H[size_t(a) * size_t(m) + size_t(b)], 0.0L};
    for (int32_t q = 0; q < Kc; ++q)
    {
        for (int32_t j = 0; j < m; ++j)
        {
            cx v = at(q, j);
            const long double mag = magnitude(v);
            if (mag < tau)
            {
                trace.largest_zeroed = std::max(trace.largest_zeroed, mag);
                v = {};
            }
            else
                trace.smallest_entry = std::min(trace.smallest_entry, mag);
            A[size_t(m + q) * size_t(K) + size_t(j)] = v;
            A[size_t(j) * size_t(K) + size_t(m + q)] = conj(v);
        }
        std::copy_n(&at(q, m), rb, &y[size_t(m + q) * size_t(rb)]);
    }

    // Each row scaled by a power of two, exactly.
    long double scale = 0.0L;
    for (int32_t r = 0; r < K; ++r)
    {
        cx* row = &A[size_t(r) * size_t(K)];
        long double largest = 0.0L;
        for (int32_t k = 0; k < K; ++k)
            largest = std::max({largest, std::fabs(row[k].re), std::fabs(row[k].im)});
        if (largest == 0.0L)
            continue;
        const int shift = -(std::ilogb(largest) + 1);
        for (int32_t k = 0; k < K; ++k)
            row[k] = {std::ldexp(row[k].re, shift), std::ldexp(row[k].im, shift)};
        for (int32_t k = 0; k < rb; ++k)
        {
            cx& v = y[size_t(r) * size_t(rb) + size_t(k)];
            v = {std::ldexp(v.re, shift), std::ldexp(v.im, shift)};
        }
        for (int32_t k = 0; k < K; ++k)
            scale = std::max(scale, magnitude(row[k]));
    }
    for (int32_t c0 = 0; c0 < K; ++c0)
    {
        int32_t best = c0;
        long double best_mag = 0.0L;
        for (int32_t r = c0; r < K; ++r)
            if (magnitude(A[size_t(r) * size_t(K) + size_t(c0)]) > best_mag)
                best = r, best_mag = magnitude(A[size_t(r) * size_t(K) + size_t(c0)]);
        if (!(best_mag >= singular_pivot * scale))
            return false;
        if (best != c0)
        {
            std::swap_ranges(&A[size_t(c0) * size_t(K)], &A[size_t(c0) * size_t(K)] + K, &A[size_t(best) * size_t(K)]);
            std::swap_ranges(&y[size_t(c0) * size_t(rb)], &y[size_t(c0) * size_t(rb)] + rb, &y[size_t(best) * size_t(rb)]);
        }
        cx* pivot = &A[size_t(c0) * size_t(K)];
        const cx inv = inverse(pivot[c0]);
        for (int32_t k = c0; k < K; ++k)
            pivot[k] = pivot[k] * inv;
        cx* const pivot_y = &y[size_t(c0) * size_t(rb)];
        for (int32_t k = 0; k < rb; ++k)
            pivot_y[k] = pivot_y[k] * inv;
        int32_t* const y_places = places.data() + K;
        const int32_t nplaces = nonzero_places(pivot, c0, K, places.data());
        const int32_t ny_places = nonzero_places(pivot_y, 0, rb, y_places);
        for (int32_t r = c0 + 1; r < K; ++r)
        {
            cx* row = &A[size_t(r) * size_t(K)];
            const cx f = row[c0];
            if (f.re == 0.0L && f.im == 0.0L)
                continue;
            for (int32_t i = 0; i < nplaces; ++i)
                row[places[size_t(i)]] = row[places[size_t(i)]] - f * pivot[places[size_t(i)]];
            cx* const row_y = &y[size_t(r) * size_t(rb)];
            for (int32_t i = 0; i < ny_places; ++i)
                row_y[y_places[i]] = row_y[y_places[i]] - f * pivot_y[y_places[i]];
        }
    }
    for (int32_t r = K - 1; r >= 0; --r)
        for (int32_t k = r + 1; k < K; ++k)
        {
            const cx f = A[size_t(r) * size_t(K) + size_t(k)];
            if (f.re == 0.0L && f.im == 0.0L)
                continue;
            for (int32_t j = 0; j < rb; ++j)
                y[size_t(r) * size_t(rb) + size_t(j)] =
                    y[size_t(r) * size_t(rb) + size_t(j)] - f * y[size_t(k) * size_t(rb) + size_t(j)];
        }
    std::copy_n(y.data(), size_t(m) * size_t(rb), M);
    return true;
}
} // namespace

bool rotational_weights(const double* C, int32_t R, int32_t n, int32_t d, double tau, frequency_weights* weights,
                        int32_t* rank)
{
    const int32_t m = (d + 1) * (d + 1);
    const int64_t N = int64_t(n) * m;
    if (!C || n < 2 || R < n || R % n != 0 || N > INT32_MAX)
        return false;
    const int32_t rb = R / n;
    sparse_rows rows;
    lib_array<int32_t> orbit;
    lib_array<double> H;
    if (!rows.take(C, R, N) || !row_orbits(rows, R, n, m, orbit) || !patch_energy_matrix(H, d))
        return false;

    // w^q = exp(2 pi i q / n).
    lib_array<cx> root;
    if (!root.resize(size_t(n)))
        return false;
    for (int32_t q = 0; q < n; ++q)
    {
        const long double angle = 2.0L * std::numbers::pi_v<long double> * q / n;
        root[size_t(q)] = {std::cos(angle), std::sin(angle)};
    }

    // Frequency k's rows: the leading row of orbit o with patch s's
    // coefficients taken w^(s k) times.  Frequencies past n / 2 are the
    // conjugates of those below.
    const int32_t half = n / 2;
    lib_array<cx> c, M;
    if (!c.resize(size_t(rb) * size_t(m)) || !M.resize(size_t(half + 1) * size_t(m) * size_t(rb)))
        return false;
    decisions trace;
    int32_t total_rank = 0;
    for (int32_t k = 0; k <= half; ++k)
    {
        std::fill(c.begin(), c.end(), cx{});
        for (int32_t o = 0; o < rb; ++o)
        {
            const int32_t r = orbit[size_t(o) * size_t(n)];
            for (int64_t e = rows.start[size_t(r)]; e < rows.start[size_t(r) + 1]; ++e)
            {
                const int32_t col = rows.column[size_t(e)], s = col / m, a = col % m;
                const cx w = root[size_t((int64_t(s) * k) % n)];
                cx& entry = c[size_t(o) * size_t(m) + size_t(a)];
                entry = entry + cx{rows.value[size_t(e)] * w.re, rows.value[size_t(e)] * w.im};
            }
        }
        int32_t k_rank = 0;
        if (!frequency_solve(c.data(), rb, m, H, tau, &M[size_t(k) * size_t(m) * size_t(rb)], &k_rank, trace))
            return false;
        total_rank += k == 0 || 2 * k == n ? k_rank : 2 * k_rank;
    }
    if (!trace.clear_of(tau))
        return false;

    weights->n = n;
    weights->m = m;
    weights->rb = rb;
    weights->orbit = static_cast<int32_t*>(lib_malloc(sizeof(int32_t) * size_t(R)));
    weights->roots = static_cast<long double*>(lib_malloc(sizeof(long double[2]) * size_t(n)));
    weights->blocks = static_cast<double*>(lib_malloc(sizeof(double[4]) * M.size()));
    bool split = weights->orbit && weights->roots && weights->blocks;
    for (size_t e = 0; split && e < M.size(); ++e)
        split = extended_to_pair(M[e].re, &weights->blocks[4 * e]) &&
                extended_to_pair(M[e].im, &weights->blocks[4 * e + 2]);
    if (!split)
    {
        frequency_weights_free(weights);
        return false;
    }
    std::copy(orbit.begin(), orbit.end(), weights->orbit);
    for (int32_t q = 0; q < n; ++q)
    {
        weights->roots[2 * q] = root[size_t(q)].re;
        weights->roots[2 * q + 1] = root[size_t(q)].im;
    }
    *rank = total_rank;
    return true;
}

void frequency_weights_free(frequency_weights* weights)
{
    lib_free(weights->orbit);
    lib_free(weights->roots);
    lib_free(weights->blocks);
    *weights = frequency_weights{};
}

bool frequency_weights_apply(const frequency_weights& weights, const double* const rhs[3], long double* solution)
{
    const int32_t n = weights.n, m = weights.m, rb = weights.rb, half = n / 2;
    const long double* const roots = weights.roots;
    // Each sum in a loop of its own, one coordinate at a time, so that it
    // stays in registers instead of going through memory in the slow
    // extended format; each still adds its terms in ascending order.
    // B(o, k) and X(a, k), frequency k's transform of the sides and its
    // solution, are stored per coordinate by frequency and by variable, the
    // order in which the next sums read them; a row of the weights is read
    // for the three coordinates while it is in cache.
    const size_t nk = size_t(half) + 1, nb = size_t(rb) * nk, nx = size_t(m) * nk;
    lib_array<cx> B, X;
    lib_array<double> sides;
    if (!B.resize_for_overwrite(3 * nb) || !X.resize_for_overwrite(3 * nx) ||
        !sides.resize_for_overwrite(size_t(n)))
        return false;
    // B(o, k) = sum over t of exp(-2 pi i t k / n) times the side of row
    // orbit[o n + t].
    for (int c = 0; c < 3; ++c)
        for (int32_t o = 0; o < rb; ++o)
        {
            const int32_t* rows = weights.orbit + int64_t(o) * n;
            for (int32_t t = 0; t < n; ++t)
                sides[size_t(t)] = rhs[c][rows[t]];
            for (int32_t k = 0; k <= half; ++k)
            {
                cx sum;
                for (int32_t t = 0, q = 0; t < n; ++t, q = q + k < n ? q + k : q + k - n)
                {
                    const long double side = sides[size_t(t)];
                    sum = sum + cx{roots[2 * q] * side, -roots[2 * q + 1] * side};
                }
                B[size_t(c) * nb + size_t(k) * size_t(rb) + size_t(o)] = sum;
            }
        }
    // X(a, k) = sum over o of M_k(a, o) B(o, k).
    for (int32_t k = 0; k <= half; ++k)
        for (int32_t a = 0; a < m; ++a)
        {
            const double* row = weights.blocks + 4 * (int64_t(k) * m + a) * rb;
            for (int c = 0; c < 3; ++c)
            {
                const cx* b = &B[size_t(c) * nb + size_t(k) * size_t(rb)];
                cx sum;
                for (int32_t o = 0; o < rb; ++o)
                    sum = sum + cx{extended_of_pair(row + 4 * o), extended_of_pair(row + 4 * o + 2)} * b[o];
                X[size_t(c) * nx + size_t(a) * nk + size_t(k)] = sum;
            }
        }
    // Back from the frequencies: the real part of the sum over k of
    // exp(2 pi i s k / n) X(a, k), the conjugate frequencies past n / 2
    // taken with their partners.
    for (int32_t i = 0; i < n; ++i)
        for (int32_t a = 0; a < m; ++a)
            for (int c = 0; c < 3; ++c)
            {
                const cx* x = &X[size_t(c) * nx + size_t(a) * nk];
                long double sum = x[0].re;
                for (int32_t k = 1, q = i; k <= half; ++k, q = q + i < n ? q + i : q + i - n)
                {
                    const long double term = (cx{roots[2 * q], roots[2 * q + 1]} * x[k]).re;
                    sum += 2 * k == n ? term : 2.0L * term;
                }
                solution[(int64_t(i) * m + a) * 3 + c] = sum / n;
            }
    return true;
}

