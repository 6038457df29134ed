#include "numerics/poly3d.h"

#include <cmath>
#include <cstring>

#include "numerics/poly.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"

namespace
{

// The evaluators keep the historical degree limit of their callers.
constexpr int kMaxEvalDegree = 500;

double sign_flag(double lead)
{
    return lead >= 0.0 ? 1.0 : -1.0;
}

double& coeff(double*** p, int n, int a, int b, int c)
{
    return p[c][b][n - c - b - a];
}

// Calls f(a, b, c, value) for every coefficient of p, in storage order.
template <typename F> void for_each_coeff(double*** p, F f)
{
    const int n = poly3d_degree(p);
    for (int c = 0; c <= n; ++c)
        for (int b = 0; b <= n - c; ++b)
            for (int e = 0; e <= n - c - b; ++e)
                f(n - c - b - e, b, c, p[c][b][e]);
}

void poly3d_free(double*** p)
{
    shvec_free_3d(p);
}

} // namespace

double poly2d_eval(double* const* rows, int n, double x, double y)
{
    if (!rows || n < 0)
        return 0.0;
    if (n > kMaxEvalDegree)
        return INFINITY;
    // Row values from the top, each consumed by Horner's rule in y at once.
    auto row_value = [&](int j)
    {
        const double* row = rows[j];
        if (!row)
            return 0.0;
        return std::fabs(x) >= INFINITY ? sign_flag(row[0]) : poly_eval(row, n - j, x);
    };
    double r = row_value(n);
    if (std::fabs(y) >= INFINITY)
        return sign_flag(r);
    for (int j = n - 1; j >= 0; --j)
        r = r * y + row_value(j);
    return r;
}

double*** poly3d_new(int n)
{
    if (n < 0)
        return nullptr;
    const std::size_t coeffs = static_cast<std::size_t>(n + 1) * (n + 2) * (n + 3) / 6;
    const std::size_t rows = static_cast<std::size_t>(n + 1) * (n + 2) / 2;
    auto* data = static_cast<double*>(lib_calloc(coeffs, sizeof(double)));
    auto** row_ptrs = static_cast<double**>(lib_malloc(rows * sizeof(double*)));
    auto*** slices = static_cast<double***>(shvec_new(n + 1, sizeof(double**)));
    if (!data || !row_ptrs || !slices)
    {
        lib_free(data);
        lib_free(row_ptrs);
        shvec_free(slices);
        return nullptr;
    }
    double* next_coeff = data;
    double** next_row = row_ptrs;
    for (int k = 0; k <= n; ++k)
    {
        slices[k] = next_row;
        for (int b = 0; b <= n - k; ++b)
        {
            *next_row++ = next_coeff;
            next_coeff += n - k - b + 1;
        }
    }
    return slices;
}

int poly3d_degree(double*** p)
{
    return p ? static_cast<int>(shvec_size(p)) - 1 : -1;
}

double poly3d_eval(double*** p, double x, double y, double z)
{
    const int n = poly3d_degree(p);
    if (n < 0)
        return 0.0;
    if (n > kMaxEvalDegree)
        return INFINITY;
    double r = poly2d_eval(p[n], 0, x, y);
    if (std::fabs(z) >= INFINITY)
        return sign_flag(r);
    for (int k = n - 1; k >= 0; --k)
        r = r * z + poly2d_eval(p[k], n - k, x, y);
    return r;
}

void poly3d_mul(double*** a, double*** b, double*** c)
{
    const int na = poly3d_degree(a), nb = poly3d_degree(b), nc = poly3d_degree(c);
    if (nc != na + nb)
    {
        print_warning("poly3d_mul(): deg(a)+deg(b) != deg(c)\n");
        return;
    }
    if (c == a || c == b)
    {
        print_warning("poly3d_mul(): output buffer cannot be the same as either input\n");
        return;
    }
    for_each_coeff(c, [&](int ea, int eb, int ec, double&) { coeff(c, nc, ea, eb, ec) = 0.0; });
    for_each_coeff(a,
                   [&](int xa, int ya, int za, double va)
                   {
                       for_each_coeff(b, [&](int xb, int yb, int zb, double vb)
                                      { coeff(c, nc, xa + xb, ya + yb, za + zb) += va * vb; });
                   });
}

void poly3d_add(double*** p, double*** q)
{
    const int np = poly3d_degree(p);
    if (poly3d_degree(q) > np)
    {
        print_warning("poly3d_add(): degree of q is greater than degree of p\n");
        return;
    }
    for_each_coeff(q, [&](int a, int b, int c, double v) { coeff(p, np, a, b, c) += v; });
}

double*** poly3d_compose_affine(double*** p, const double m[9], const double t[3])
{
    const int n = poly3d_degree(p);
    if (n < 0)
        return nullptr;
    // L_axis^e for e = 1..n, where L_axis is column axis of m applied to
    // (x, y, z), plus t[axis].
    auto* powers = static_cast<double****>(lib_calloc(3 * (n + 1), sizeof(double***)));
    auto power = [&](int axis, int e) -> double***& { return powers[axis * (n + 1) + e]; };
    double*** result = poly3d_new(n);
    bool ok = result && powers;
    for (int axis = 0; axis < 3 && ok && n >= 1; ++axis)
    {
        double*** l = poly3d_new(1);
        power(axis, 1) = l;
        if (!l)
        {
            ok = false;
            break;
        }
        coeff(l, 1, 1, 0, 0) = m[axis];
        coeff(l, 1, 0, 1, 0) = m[3 + axis];
        coeff(l, 1, 0, 0, 1) = m[6 + axis];
        coeff(l, 1, 0, 0, 0) = t[axis];
        for (int e = 2; e <= n && ok; ++e)
        {
            power(axis, e) = poly3d_new(e);
            ok = power(axis, e) != nullptr;
            if (ok)
                poly3d_mul(power(axis, e - 1), l, power(axis, e));
        }
    }
    if (ok)
    {
        for_each_coeff(p,
                       [&](int a, int b, int c, double v)
                       {
                           if (!ok || v == 0.0)
                               return;
                           if (a + b + c == 0)
                           {
                               coeff(result, n, 0, 0, 0) += v;
                               return;
                           }
                           // T = L1^a L2^b L3^c, built factor by factor.
                           double*** term = nullptr;
                           const int exps[3] = {a, b, c};
                           for (int axis = 0; axis < 3 && ok; ++axis)
                           {
                               if (exps[axis] == 0)
                                   continue;
                               double*** factor = power(axis, exps[axis]);
                               double*** next = term ? poly3d_new(poly3d_degree(term) + exps[axis])
                                                     : poly3d_new(exps[axis]);
                               ok = next != nullptr;
                               if (ok)
                               {
                                   if (term)
                                       poly3d_mul(term, factor, next);
                                   else
                                       poly3d_add(next, factor);
                               }
                               poly3d_free(term);
                               term = next;
                           }
                           if (ok)
                           {
                               for_each_coeff(term, [&](int, int, int, double& x) { x *= v; });
                               poly3d_add(result, term);
                           }
                           poly3d_free(term);
                       });
    }
    for (int axis = 0; axis < 3 && powers; ++axis)
        for (int e = 1; e <= n; ++e)
            poly3d_free(power(axis, e));
    lib_free(powers);
    if (!ok)
    {
        poly3d_free(result);
        return nullptr;
    }
    return result;
}

double* poly3d_restrict_to_line(double*** p, const double o[3], const double d[3])
{
    const int n = poly3d_degree(p);
    if (n < 0)
        return nullptr;
    const int w = n + 1;
    auto* g = static_cast<double*>(shvec_new(w, sizeof(double)));
    // Three tables of powers (d s + o)^e, e = 0..n, lowest power first, and
    // two product buffers.
    auto* work = static_cast<double*>(lib_calloc(static_cast<std::size_t>(3 * w + 2) * w, sizeof(double)));
    if (!g || !work)
    {
        shvec_free(g);
        lib_free(work);
        return nullptr;
    }
    std::memset(g, 0, w * sizeof(double));
    auto table = [&](int axis, int e) { return work + (static_cast<std::size_t>(axis) * w + e) * w; };
    double* yz = work + static_cast<std::size_t>(3 * w) * w;
    double* term = yz + w;
    for (int axis = 0; axis < 3; ++axis)
    {
        const double linear[2] = {o[axis], d[axis]};
        table(axis, 0)[0] = 1.0;
        for (int e = 1; e <= n; ++e)
            poly_mul(table(axis, e - 1), e - 1, linear, 1, table(axis, e));
    }
    for_each_coeff(p,
                   [&](int a, int b, int c, double v)
                   {
                       poly_mul(table(2, c), c, table(1, b), b, yz);
                       poly_mul(yz, b + c, table(0, a), a, term);
                       // Lowest power first in term; highest first in g.
                       for (int k = 0; k <= a + b + c; ++k)
                           g[n - k] += v * term[k];
                   });
    lib_free(work);
    return g;
}
