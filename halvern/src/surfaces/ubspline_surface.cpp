#include "surfaces/ubspline_surface.h"

#include "numerics/ubspline.h"

#include <cmath>
#include <limits>

namespace
{
// At most p + 2 indices for degrees up to 5.
constexpr int max_window = 8;

using basis_fn = double (*)(int, double);
constexpr basis_fn basis_derivs[5] = {ubspline_basis, ubspline_basis_d1, ubspline_basis_d2, ubspline_basis_d3,
                                      ubspline_basis_d4};

// The indices contributing at t and their basis values of orders 0 to
// orders - 1; returns the window length (0 when empty).
struct window
{
    int first = 0, count = 0;
    double n[5][max_window] = {};
};

window index_window(int p, int count, bool periodic, double t, int orders)
{
    window w;
    if (p < 2 || p > 5 || count < 1 || !std::isfinite(t))
        return w;
    if (periodic)
        t -= count * std::floor(t / count);
    long first = long(std::ceil(t - (p + 1))), last = long(std::floor(t));
    if (!periodic)
    {
        first = first < 0 ? 0 : first;
        last = last > count - 1 ? count - 1 : last;
    }
    if (last < first)
        return w;
    w.first = int(first);
    w.count = int(last - first + 1);
    for (int i = 0; i < w.count; ++i)
        for (int o = 0; o < orders; ++o)
            w.n[o][i] = basis_derivs[o](p - 1, t - (first + i));
    return w;
}

// Index of a periodic (or clamped, where it is the identity) window entry in
// the net; a net shorter than the window wraps more than once.
int wrap(int i, int count)
{
    return ((i % count) + count) % count;
}
} // namespace

double ubspline_surface_coord_derivs(double* const* net, int ncols, int nrows, int p, int periodic_u,
                                     int periodic_v, double u, double v, double d1[2], double d2[3],
                                     double* d3, double* d4)
{
    const int orders = d3 ? (d4 ? 5 : 4) : 3;
    const window wu = index_window(p, ncols, periodic_u != 0, u, orders);
    const window wv = index_window(p, nrows, periodic_v != 0, v, orders);
    double value = 0.0;
    double acc[14] = {};
    for (int j = 0; j < wv.count; ++j)
    {
        const double* row = net[wrap(wv.first + j, nrows)];
        for (int i = 0; i < wu.count; ++i)
        {
            const double c = row[wrap(wu.first + i, ncols)];
            value += wu.n[0][i] * wv.n[0][j] * c;
            // Slot s of order o holds o - m u-derivatives and m v-derivatives.
            int s = 0;
            for (int o = 1; o < orders; ++o)
                for (int m = 0; m <= o; ++m)
                    acc[s++] += wu.n[o - m][i] * wv.n[m][j] * c;
        }
    }
    d1[0] = acc[0], d1[1] = acc[1];
    d2[0] = acc[2], d2[1] = acc[3], d2[2] = acc[4];
    if (d3)
        for (int s = 0; s < 4; ++s)
            d3[s] = acc[5 + s];
    if (d3 && d4)
        for (int s = 0; s < 5; ++s)
            d4[s] = acc[9 + s];
    return value;
}

void ubspline_surface_point(double point[3], const ubspline_body* body, double* d1, double* d2, double u,
                            double v)
{
    if (!body->net[0] || !body->net[1] || !body->net[2] || body->ncols < 1 || body->nrows < 1)
    {
        point[0] = point[1] = point[2] = std::numeric_limits<double>::infinity();
        return;
    }
    const int p = body->k + 1;
    for (int c = 0; c < 3; ++c)
    {
        double first[2], second[3];
        if (!d1)
        {
            // The point alone: the same windows, values only.
            const window wu = index_window(p, body->ncols, body->periodic_u != 0, u, 1);
            const window wv = index_window(p, body->nrows, body->periodic_v != 0, v, 1);
            double sum = 0.0;
            for (int j = 0; j < wv.count; ++j)
                for (int i = 0; i < wu.count; ++i)
                    sum += wu.n[0][i] * wv.n[0][j] *
                           body->net[c][wrap(wv.first + j, body->nrows)][wrap(wu.first + i, body->ncols)];
            point[c] = sum;
            continue;
        }
        point[c] = ubspline_surface_coord_derivs(body->net[c], body->ncols, body->nrows, p, body->periodic_u,
                                                 body->periodic_v, u, v, first, second, nullptr, nullptr);
        d1[c] = first[0];
        d1[3 + c] = first[1];
        if (d2)
        {
            d2[c] = second[0];
            d2[3 + c] = second[1];
            d2[6 + c] = second[2];
        }
    }
}
