#include "conversion/min_energy_solve.h"

#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr double eliminate_zero = 1e-13;
constexpr double independence_tolerance = 1e-9;
// A pivot below this, relative to the largest entry of the row-scaled
// system, marks the system as singular.
constexpr long double singular_pivot = 1e-15L;

// x (x - 1) ... (x - s + 1).
double falling(int x, int s)
{
    double f = 1.0;
    for (int i = 0; i < s; ++i)
        f *= x - i;
    return f;
}

double binomial3(int k)
{
    static const double c[4] = {1, 3, 3, 1};
    return c[k];
}

// Energy matrix of one patch: the integral over the unit square of
// p_uuu^2 + 3 p_uuv^2 + 3 p_uvv^2 + p_vvv^2, divided by its largest entry.
bool energy_matrix(lib_array<double>& H, int d)
{
    const int m = (d + 1) * (d + 1);
    if (!H.resize(size_t(m) * size_t(m), 0.0))
        return false;
    double largest = 0.0;
    for (int alpha = 0; alpha < m; ++alpha)
        for (int beta = 0; beta < m; ++beta)
        {
            const int a = d - alpha % (d + 1), b = alpha / (d + 1);
            const int c = d - beta % (d + 1), e = beta / (d + 1);
            double sum = 0.0;
            for (int k = 0; k <= 3; ++k)
            {
                const int su = 3 - k, sv = k;
                if (a < su || c < su || b < sv || e < sv)
                    continue;
                sum += binomial3(k) * falling(a, su) * falling(b, sv) * falling(c, su) * falling(e, sv) /
                       (double(a + c - 2 * su + 1) * double(b + e - 2 * sv + 1));
            }
            H[size_t(alpha) * size_t(m) + size_t(beta)] = sum;
            if (std::isfinite(sum))
                largest = std::max(largest, std::fabs(sum));
        }
    if (largest > 0.0)
        for (double& h : H)
            h /= largest;
    return true;
}
} // namespace

void gauss_eliminate_column(double* a, int32_t ld, int32_t ncols, int32_t p, int32_t j)
{
    if (ncols <= 0)
        return;
    const double scale = 1.0 / a[int64_t(j) * ld + p];
    for (int32_t c = 0; c < ncols; ++c)
        a[int64_t(c) * ld + p] *= scale;
    // Column j last, so that every other column reads the factors unchanged.
    const auto eliminate = [&](int32_t c)
    {
        double* col = a + int64_t(c) * ld;
        const double* pivot_col = a + int64_t(j) * ld;
        const double pv = col[p];
        for (int32_t r = 0; r < ld; ++r)
            if (r != p && std::fabs(pivot_col[r]) >= eliminate_zero)
                col[r] -= pivot_col[r] * pv;
    };
    for (int32_t c = 0; c < ncols; ++c)
        if (c != j)
            eliminate(c);
    if (j < ncols)
        eliminate(j);
}

double* min_energy_patch_solve(const double* C, const double* const rhs[3], int32_t R, int32_t n, int32_t d)
{
    if (!C || !rhs || !rhs[0] || !rhs[1] || !rhs[2] || R < 0 || n < 1 || d < 0 || d > 12)
        return nullptr;
    const int32_t m = (d + 1) * (d + 1);
    const int64_t N = int64_t(n) * m;
    if (N > 100000 || int64_t(R) * (N + 3) >= int64_t(max_array_elements))
        return nullptr;

    // Augmented matrix by column: N variable columns, then x, y, z.
    lib_array<double> G;
    if (!G.resize(size_t(R) * size_t(N + 3)))
        return nullptr;
    std::memcpy(G.data(), C, sizeof(double) * size_t(R) * size_t(N));
    for (int c = 0; c < 3; ++c)
        std::memcpy(G.data() + (N + c) * R, rhs[c], sizeof(double) * size_t(R));
    double largest = 1.0;
    for (double g : G)
        if (std::isfinite(g))
            largest = std::max(largest, std::fabs(g));
    const double tau = independence_tolerance * largest;

    int32_t p = 0;
    for (int64_t j = 0; j < N && p < R; ++j)
    {
        const double* col = G.data() + j * R;
        int32_t best = p;
        double best_mag = 0.0;
        for (int32_t r = p; r < R; ++r)
        {
            const double mag = std::fabs(col[r]);
            if (std::isfinite(mag) && mag > best_mag)
                best = r, best_mag = mag;
        }
        if (best_mag < tau)
            continue;
        if (best != p)
            for (int64_t c = 0; c < N + 3; ++c)
                std::swap(G[size_t(c * R + best)], G[size_t(c * R + p)]);
        gauss_eliminate_column(G.data(), R, int32_t(N + 3), p, int32_t(j));
        ++p;
    }
    const int32_t Kc = p;

    lib_array<double> H;
    if (!energy_matrix(H, d))
        return nullptr;

    // KKT matrix, row by row, with its three right-hand sides; in doubles
    // for the exact power-of-two row scaling, then in the extended type.
    const int64_t K = N + Kc;
    lib_array<double> kkt, kb;
    if (!kkt.resize(size_t(K) * size_t(K), 0.0) || !kb.resize(size_t(K) * 3, 0.0))
        return nullptr;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t a = 0; a < m; ++a)
            std::memcpy(&kkt[size_t((int64_t(i) * m + a) * K + int64_t(i) * m)], &H[size_t(a) * size_t(m)],
                        sizeof(double) * size_t(m));
    for (int32_t q = 0; q < Kc; ++q)
    {
        for (int64_t j = 0; j < N; ++j)
        {
            double v = G[size_t(j * R + q)];
            if (std::fabs(v) < tau)
                v = 0.0;
            kkt[size_t(j * K + N + q)] = v;
            kkt[size_t((N + q) * K + j)] = v;
        }
        for (int c = 0; c < 3; ++c)
            kb[size_t((N + q) * 3 + c)] = G[size_t((N + c) * R + q)];
    }
    G = lib_array<double>();

    for (int64_t r = 0; r < K; ++r)
    {
        double* row = &kkt[size_t(r * K)];
        int exponent = INT32_MIN;
        for (int64_t c = 0; c < K; ++c)
            if (row[c] != 0.0 && std::isfinite(row[c]))
                exponent = std::max(exponent, std::ilogb(row[c]));
        if (exponent == INT32_MIN)
            continue;
        // Largest entry into [0.5, 1): an exact division by a power of two.
        const int shift = -(exponent + 1);
        for (int64_t c = 0; c < K; ++c)
            row[c] = std::ldexp(row[c], shift);
        for (int c = 0; c < 3; ++c)
            kb[size_t(r * 3 + c)] = std::ldexp(kb[size_t(r * 3 + c)], shift);
    }

    lib_array<long double> A, b;
    if (!A.resize(size_t(K) * size_t(K)) || !b.resize(size_t(K) * 3))
        return nullptr;
    long double scale = 0.0L;
    for (size_t i = 0; i < kkt.size(); ++i)
    {
        A[i] = kkt[i];
        scale = std::max(scale, std::fabs(A[i]));
    }
    for (size_t i = 0; i < kb.size(); ++i)
        b[i] = kb[i];
    kkt = lib_array<double>();

    for (int64_t c = 0; c < K; ++c)
    {
        int64_t best = c;
        long double best_mag = std::fabs(A[size_t(c * K + c)]);
        for (int64_t r = c + 1; r < K; ++r)
        {
            const long double mag = std::fabs(A[size_t(r * K + c)]);
            if (mag > best_mag)
                best = r, best_mag = mag;
        }
        if (!(best_mag >= singular_pivot * scale))
        {
            print_warning("min_energy_patch_solve(): the constraints leave the patches undetermined\n");
            return nullptr;
        }
        if (best != c)
        {
            std::swap_ranges(&A[size_t(c * K)], &A[size_t(c * K + K)], &A[size_t(best * K)]);
            std::swap_ranges(&b[size_t(c * 3)], &b[size_t(c * 3 + 3)], &b[size_t(best * 3)]);
        }
        long double* pivot_row = &A[size_t(c * K)];
        const long double inv = 1.0L / pivot_row[c];
        for (int64_t k = c; k < K; ++k)
            pivot_row[k] *= inv;
        for (int i = 0; i < 3; ++i)
            b[size_t(c * 3 + i)] *= inv;
        for (int64_t r = c + 1; r < K; ++r)
        {
            long double* row = &A[size_t(r * K)];
            const long double f = row[c];
            if (f == 0.0L)
                continue;
            for (int64_t k = c; k < K; ++k)
                row[k] -= f * pivot_row[k];
            for (int i = 0; i < 3; ++i)
                b[size_t(r * 3 + i)] -= f * b[size_t(c * 3 + i)];
        }
    }
    for (int64_t c = K - 2; c >= 0; --c)
    {
        const long double* row = &A[size_t(c * K)];
        for (int i = 0; i < 3; ++i)
        {
            long double sum = 0.0L;
            for (int64_t k = c + 1; k < K; ++k)
                sum += row[k] * b[size_t(k * 3 + i)];
            b[size_t(c * 3 + i)] -= sum;
        }
    }

    auto out = static_cast<double*>(lib_malloc(sizeof(double) * size_t(3 * N)));
    if (!out)
        return nullptr;
    for (int i = 0; i < 3; ++i)
        for (int64_t j = 0; j < N; ++j)
        {
            out[i * N + j] = double(b[size_t(j * 3 + i)]);
            if (!std::isfinite(out[i * N + j]))
            {
                lib_free(out);
                print_warning("min_energy_patch_solve(): the solution is not finite\n");
                return nullptr;
            }
        }
    return out;
}
