#include "conversion/coefficient_nets.h"

#include "numerics/bipoly.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
constexpr double net_zero = 1e-13;

int du_of(const double* p)
{
    return bipoly_degree_u(p);
}

int dv_of(const double* p)
{
    return bipoly_degree_v(p);
}

double& at(double* p, int r, int j)
{
    return p[r * (du_of(p) + 1) + j];
}

double at(const double* p, int r, int j)
{
    return p[r * (du_of(p) + 1) + j];
}

// x^0 .. x^n with 0^0 = 1.
void powers(double x, int n, double* out)
{
    out[0] = 1.0;
    for (int i = 1; i <= n; ++i)
        out[i] = out[i - 1] * x;
}

// Adds s P into R at equal powers of u and v, dropping powers above R's degrees.
void add_scaled(double* r, const double* p, double s)
{
    const int du = du_of(p), dv = dv_of(p), ru = du_of(r), rv = dv_of(r);
    for (int row = 0; row <= std::min(dv, rv); ++row)
        for (int j = 0; j <= du; ++j)
        {
            const int power = du - j;
            if (power <= ru)
                at(r, row, ru - power) += s * at(p, row, j);
        }
}

// c(1 - t) in place of c(t) = sum c[k] t^k, k = 0 .. n, for up to eight
// polynomials at once (lane i of c[k] is coefficient k of polynomial i): a
// Taylor shift by 1 (additions only), then t -> -t, every lane taking the
// steps of its own polynomial.
void reflect_lines(double (*c)[8], int n)
{
    using pair = double __attribute__((vector_size(16)));
    const auto step = [&](int j, bool negate)
    {
        for (int g = 0; g < 8; g += 2)
        {
            pair a, b;
            std::memcpy(&a, &c[j][g], sizeof a);
            if (negate)
                a = -a;
            else
            {
                std::memcpy(&b, &c[j + 1][g], sizeof b);
                a += b;
            }
            std::memcpy(&c[j][g], &a, sizeof a);
        }
    };
    for (int i = 0; i < n; ++i)
        for (int j = n - 1; j >= i; --j)
            step(j, false);
    for (int k = 1; k <= n; k += 2)
        step(k, true);
}

// Reflects the lines of out (as laid out by the strides) that run along
// one variable, eight of them side by side at a time: line m holds the
// coefficients at start + m across + k along, k = 0 .. n, for m = 0 ..
// lines - 1.
void reflect_net_lines(double* out, ptrdiff_t start, int n, ptrdiff_t along, int lines, ptrdiff_t across)
{
    double side_by_side[32][8];
    for (int m0 = 0; m0 < lines; m0 += 8)
    {
        const int count = std::min(8, lines - m0);
        for (int k = 0; k <= n; ++k)
            for (int m = 0; m < 8; ++m)
                side_by_side[k][m] = m < count ? out[start + (m0 + m) * across + k * along] : 0.0;
        reflect_lines(side_by_side, n);
        for (int k = 0; k <= n; ++k)
            for (int m = 0; m < count; ++m)
                out[start + (m0 + m) * across + k * along] = side_by_side[k][m];
    }
}

// Whether u = a0 + a1 x + a2 y follows one variable as t or 1 - t: the
// map's row of a symmetry of the unit square.
bool square_row(double a0, double a1, double a2)
{
    const double a = a1 != 0.0 ? a1 : a2;
    return (a1 == 0.0) != (a2 == 0.0) && ((a == 1.0 && a0 == 0.0) || (a == -1.0 && a0 == 1.0));
}

// P(a0 + a1 x + a2 y, b0 + b1 x + b2 y) into a zeroed net out whose entry
// of x^px y^py sits at py row + top - px, where the map takes the unit
// square onto itself (a turn or a flip) and the degrees are below 32: u
// and v each follow one of x and y, possibly reflected, so the
// coefficients are placed (swapped where u follows y) and each variable is
// reflected on its own, for about half the work of the full expansion.
void substitute_square_symmetry(double* out, ptrdiff_t row, int top, const double* p, double a0, double a1,
                                double b0)
{
    const int du = du_of(p), dv = dv_of(p), p_row = du + 1;
    // x runs backwards along a row.
    const bool u_on_x = a1 != 0.0;
    const ptrdiff_t u_stride = u_on_x ? -1 : row, v_stride = u_on_x ? row : -1;
    for (int r = 0; r <= dv; ++r)
        for (int j = 0; j <= du; ++j)
            out[top + (du - j) * u_stride + r * v_stride] = p[r * p_row + j];
    if (a0 == 1.0)
        reflect_net_lines(out, top, du, u_stride, dv + 1, v_stride);
    if (b0 == 1.0)
        reflect_net_lines(out, top, dv, v_stride, du + 1, u_stride);
}

bool square_symmetry(double a0, double a1, double a2, double b0, double b1, double b2)
{
    return square_row(a0, a1, a2) && square_row(b0, b1, b2) && (a1 == 0.0) != (b1 == 0.0);
}

// Coefficients beyond 1e100 or NaN take the full expansion, which keeps
// every term.
bool large_coefficients(const double* p)
{
    const uint64_t n = uint64_t(du_of(p) + 1) * uint64_t(dv_of(p) + 1);
    bool large = false;
    for (uint64_t i = 0; i < n; ++i)
        large = large || !(std::fabs(p[i]) <= 1e100);
    return large;
}
} // namespace

double** patch_new(int du, int dv)
{
    auto patch = static_cast<double**>(hvec_new(3, sizeof(double*)));
    if (!patch)
        return nullptr;
    for (int c = 0; c < 3; ++c)
        patch[c] = nullptr;
    for (int c = 0; c < 3; ++c)
        if (!(patch[c] = bipoly_new(du, dv)))
        {
            patch_free(patch);
            return nullptr;
        }
    return patch;
}

void patch_free(double** patch)
{
    if (!patch)
        return;
    for (uint64_t c = 0; c < hvec_size(patch); ++c)
        hvec_free(patch[c]);
    hvec_free(patch);
}

void patch_set_free(double*** set)
{
    if (!set)
        return;
    for (uint64_t i = 0; i < hvec_size(set); ++i)
        patch_free(set[i]);
    hvec_free(set);
}

double* bipoly_trim(double* p, int mu, int mv)
{
    const int du = du_of(p), dv = dv_of(p);
    int z = du;
    for (int j = 0; j <= du && z == du; ++j)
        for (int r = 0; r <= dv; ++r)
            if (std::fabs(at(p, r, j)) >= net_zero)
            {
                z = j;
                break;
            }
    int k = z;
    if (du - z < mu)
        k = std::min(z, std::max(du - mu, 0));
    int t = 0;
    for (int r = dv; r > 0 && t == 0; --r)
        for (int j = 0; j <= du; ++j)
            if (std::fabs(at(p, r, j)) >= net_zero)
            {
                t = r;
                break;
            }
    const int new_du = du - k;
    const int new_dv = t >= mv ? t : std::min(mv, dv);
    double* out = bipoly_new(new_du, new_dv);
    if (!out)
        return nullptr;
    for (int r = 0; r <= new_dv; ++r)
        std::memcpy(out + r * (new_du + 1), p + r * (du + 1) + k, sizeof(double) * size_t(new_du + 1));
    hvec_free(p);
    return out;
}

double* bipoly_affine_substitute(const double* p, double a0, double a1, double a2, double b0, double b1,
                                 double b2)
{
    return bipoly_substitution(a0, a1, a2, b0, b1, b2).apply(p);
}

double* bipoly_substitution::apply(const double* p)
{
    const auto [a0, a1, a2, b0, b1, b2] = map_;
    const int du = du_of(p), dv = dv_of(p), D = du + dv;
    double* out = bipoly_new(D, D);
    if (!out)
        return nullptr;
    double pa0[32], pa1[32], pa2[32], pb0[32], pb1[32], pb2[32];
    if (D >= 32)
    {
        hvec_free(out);
        return nullptr;
    }
    const bool large = large_coefficients(p);
    if (!large && square_symmetry(a0, a1, a2, b0, b1, b2))
    {
        substitute_square_symmetry(out, D + 1, D, p, a0, a1, b0);
        return out;
    }
    powers(a0, D, pa0);
    powers(a1, D, pa1);
    powers(a2, D, pa2);
    powers(b0, D, pb0);
    powers(b1, D, pb1);
    powers(b2, D, pb2);
    // The output row length once: the loops below run some ten thousand
    // times for a degree-6 patch.
    const int row = D + 1;
    // A term with a zero power is 0 of some sign, which leaves every sum as
    // it is (a sum begun at +0 is never -0), as long as no partial product
    // of its other factors overflows: with powers up to 1e20 and a
    // coefficient up to 1e100 none can (the binomials stay below 1e9), and
    // such terms are not made.  A map along the axes (a shift, a
    // scaling) has coefficients 0, so many terms are such.
    bool small_powers = true;
    for (int k = 0; k <= D; ++k)
        for (const double* pw : {pa0, pa1, pa2, pb0, pb1, pb2})
            small_powers = small_powers && std::fabs(pw[k]) <= 1e20;
    const bool every_term = !small_powers || large;
    // Which terms are 0 does not depend on the coefficient: the terms that
    // are not, with their factors, are listed once per power.  Where some
    // term may overflow every term is kept, the zero terms of the other
    // coefficients then adding exact zeros.
    listed& lists = lists_[every_term ? 1 : 0];
    if (lists.du != du || lists.dv != dv)
    {
        lists.du = lists.dv = -1;
        if (!lists.a.build(du, pa0, pa1, pa2, every_term, row) || !lists.b.build(dv, pb0, pb1, pb2, every_term, row))
        {
            hvec_free(out);
            return nullptr;
        }
        lists.du = du;
        lists.dv = dv;
    }
    const expansion_terms &terms_a = lists.a, &terms_b = lists.b;
    for (int j = 0; j <= dv; ++j)
        for (int col = 0; col <= du; ++col)
        {
            const double c = at(p, j, col);
            if (c == 0.0)
                continue;
            const int i = du - col;
            const expansion_terms::term* b_first = terms_b.terms.begin() + terms_b.start[size_t(j)];
            const expansion_terms::term* b_last = terms_b.terms.begin() + terms_b.start[size_t(j) + 1];
            for (int32_t x = terms_a.start[size_t(i)]; x < terms_a.start[size_t(i) + 1]; ++x)
            {
                const expansion_terms::term& ta = terms_a.terms[size_t(x)];
                const double fa = c * ta.factor[0] * ta.factor[1] * ta.factor[2] * ta.factor[3] * ta.factor[4] * ta.sign;
                // The entry of the powers u^(px) v^(py) sits at py row + D - px.
                double* at_a = out + D + ta.offset;
                for (const expansion_terms::term* tb = b_first; tb != b_last; ++tb)
                    at_a[tb->offset] +=
                        fa * tb->factor[0] * tb->factor[1] * tb->factor[2] * tb->factor[3] * tb->factor[4] * tb->sign;
            }
        }
    return out;
}

double* bipoly_square_substitute(const double* p, double a0, double a1, double a2, double b0, double b1,
                                 double b2)
{
    const int du = du_of(p), dv = dv_of(p);
    if (!square_symmetry(a0, a1, a2, b0, b1, b2) || du >= 32 || dv >= 32)
        return nullptr;
    const bool u_on_x = a1 != 0.0;
    const int nu = u_on_x ? du : dv, nv = u_on_x ? dv : du;
    double* out = bipoly_new(nu, nv);
    if (!out || !large_coefficients(p))
    {
        if (out)
            substitute_square_symmetry(out, nu + 1, nu, p, a0, a1, b0);
        return out;
    }
    // The expansion's terms above these degrees hold zeros of the zero
    // powers of the map.
    double* full = bipoly_affine_substitute(p, a0, a1, a2, b0, b1, b2);
    if (!full)
    {
        hvec_free(out);
        return nullptr;
    }
    const int D = du + dv;
    for (int b = 0; b <= nv; ++b)
        for (int a = 0; a <= nu; ++a)
            out[b * (nu + 1) + nu - a] = full[b * (D + 1) + D - a];
    hvec_free(full);
    return out;
}

double* bipoly_mul(const double* p, const double* q)
{
    const int pu = du_of(p), pv = dv_of(p), qu = du_of(q), qv = dv_of(q);
    double* out = bipoly_new(pu + qu, pv + qv);
    if (!out)
        return nullptr;
    for (int pr = 0; pr <= pv; ++pr)
        for (int pj = 0; pj <= pu; ++pj)
            for (int qr = 0; qr <= qv; ++qr)
                for (int qj = 0; qj <= qu; ++qj)
                    at(out, pr + qr, pj + qj) += at(p, pr, pj) * at(q, qr, qj);
    double* trimmed = bipoly_trim(out, 0, 0);
    if (!trimmed)
        hvec_free(out);
    return trimmed;
}

double* bipoly_power(const double* p, int k)
{
    if (k < 0)
        return nullptr;
    if (k == 0)
    {
        double* one = bipoly_new(0, 0);
        if (one)
            one[0] = 1.0;
        return one;
    }
    double* result = static_cast<double*>(hvec_copy(p));
    for (int i = 1; result && i < k; ++i)
    {
        double* next = bipoly_mul(result, p);
        hvec_free(result);
        result = next;
    }
    return result;
}

int bipoly_compose_patches(double*** records, int32_t count, const double* U, const double* W, int d)
{
    if (count < 0 || (count > 0 && !records) || !U || !W || d < 0)
        return -1;
    for (int32_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            if (!records[i] || !records[i][c] || du_of(records[i][c]) > 3 || dv_of(records[i][c]) > 3 ||
                du_of(records[i][c]) < 0 || dv_of(records[i][c]) < 0)
                return -1;

    // products[4 a + b] = U^a W^b.
    double* products[16] = {};
    lib_array<double*> composed;
    const auto release = [&]
    {
        for (double* p : products)
            hvec_free(p);
        for (double* r : composed)
            hvec_free(r);
    };
    {
        double* pu[4] = {};
        double* pw[4] = {};
        bool ok = true;
        for (int a = 0; a < 4 && ok; ++a)
            ok = (pu[a] = bipoly_power(U, a)) && (pw[a] = bipoly_power(W, a));
        for (int k = 0; k < 16 && ok; ++k)
            ok = (products[k] = bipoly_mul(pu[k / 4], pw[k % 4])) != nullptr;
        for (int a = 0; a < 4; ++a)
        {
            hvec_free(pu[a]);
            hvec_free(pw[a]);
        }
        if (!ok || !composed.reserve(size_t(count) * 3))
        {
            release();
            return -1;
        }
    }
    for (int32_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
        {
            const double* p = records[i][c];
            double* r = bipoly_new(d, d);
            if (!r)
            {
                release();
                return -1;
            }
            composed.push_back(r);
            const int du = du_of(p), dv = dv_of(p);
            for (int beta = 0; beta <= dv; ++beta)
                for (int j = 0; j <= du; ++j)
                {
                    const double coef = at(p, beta, j);
                    if (coef != 0.0)
                        add_scaled(r, products[4 * (du - j) + beta], coef);
                }
        }
    // Every net is built: swap them in.
    for (int32_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
        {
            hvec_free(records[i][c]);
            records[i][c] = composed[size_t(i) * 3 + size_t(c)];
        }
    composed.clear();
    release();
    return 0;
}
