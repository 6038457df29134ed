/*
 * Computes the fourteen partial derivatives of orders one to four of a parametric surface at one
 * (u, v), three doubles each. The surface code picks either direct evaluation of the derivatives
 * or differences of the first and second derivatives that sfcdata_point delivers. Direct results
 * in a local system are mapped in place through the body's frame afterwards. The output is zeroed
 * first, so unusable input leaves zeros.
 */
#include "surfaces/surface_derivs.h"

#include "numerics/bipoly.h"
#include "runtime/hvec.h"
#include "surfaces/coeff_patch.h"
#include "surfaces/curve_surfaces.h"
#include "surfaces/height_poly_surface.h"
#include "surfaces/sphere_surface.h"
#include "surfaces/surface_frame.h"
#include "surfaces/surface_point.h"
#include "surfaces/torus_surface.h"
#include "surfaces/ubspline_surface.h"
#include "numerics/binomial.h"

#include <algorithm>

namespace
{
constexpr int max_order = 4;
constexpr int slots = 14;

// Slot of the derivative with a u- and b v-derivatives.
int slot(int a, int b)
{
    // Lower orders come first and b counts within the order: (1, 0) is slot 0, (2, 1) is 6 and (0,
    // 4) is 13. The point itself, (0, 0), would give -1 and must not be asked for.
    const int o = a + b;
    return o * (o + 1) / 2 - 1 + b;
}

// Laid over the payload of three surface codes, so the field order must match all of them.
struct patch_body
{
    double** coeffs;
    double frame[12];
};

// Partials of the arrays of a patch up to order 4, indexed [array][a][b].
void array_partials(double out[4][max_order + 1][max_order + 1], const double* const* patch, int arrays,
                    double u, double v)
{
    for (int c = 0; c < arrays; ++c)
        for (int a = 0; a <= max_order; ++a)
            for (int b = 0; a + b <= max_order; ++b)
                out[c][a][b] = bipoly_partial(patch[c], a, b, u, v);
}

// Patch derivatives in the local system; a rational patch (four arrays)
// through the Leibniz rule of F = P W solved for P's derivatives in order.
void patch_derivs(double* out, const double* const* patch, double u, double v)
{
    const bool rational = hvec_size(patch) == 4;
    double f[4][max_order + 1][max_order + 1];
    array_partials(f, patch, rational ? 4 : 3, u, v);
    for (int c = 0; c < 3; ++c)
    {
        double p[max_order + 1][max_order + 1] = {};
        // Rising order matters: each quotient step uses p of lower orders, including the point
        // itself, which is kept in p but not written out.
        for (int o = 0; o <= max_order; ++o)
            for (int b = 0; b <= o; ++b)
            {
                const int a = o - b;
                double value = f[c][a][b];
                if (rational)
                {
                    // Every term of the product rule but p[a][b] W moves to the other side. For
                    // the u derivative with F_u = 6, P = 2, W_u = 1 and W = 2 this is (6 - 2 * 1)
                    // / 2 = 2.
                    for (int i = 0; i <= a; ++i)
                        for (int j = 0; j <= b; ++j)
                            if (i != a || j != b)
                                value -= binomial(a, i) * binomial(b, j) * p[i][j] * f[3][a - i][b - j];
                    value /= f[3][0][0];
                }
                p[a][b] = value;
                if (o > 0)
                    out[3 * slot(a, b) + c] = value;
            }
    }
}

bool patch_usable(const double* const* patch)
{
    // patch_derivs reads arrays 0 to 2 at least, so fewer are refused.
    if (!patch || hvec_size(patch) < 3)
        return false;
    for (uint64_t c = 0; c < std::min<uint64_t>(hvec_size(patch), 4); ++c)
        if (patch[c] && (bipoly_degree_u(patch[c]) > coeff_patch_max_degree ||
                         bipoly_degree_v(patch[c]) > coeff_patch_max_degree))
            return false;
    return true;
}

void ubspline_derivs(double* out, const ubspline_body* b, double u, double v)
{
    if (!b->net[0] || !b->net[1] || !b->net[2] || b->ncols < 1 || b->nrows < 1)
        return;
    for (int c = 0; c < 3; ++c)
    {
        double d[14];
        // The offsets 0, 2, 5 and 9 start the orders one to four, matching slot(), so d can be
        // copied slot by slot.
        ubspline_surface_coord_derivs(b->net[c], b->ncols, b->nrows, b->k + 1, b->periodic_u, b->periodic_v,
                                      u, v, d, d + 2, d + 5, d + 9);
        for (int s = 0; s < slots; ++s)
            out[3 * s + c] = d[s];
    }
}
} // namespace

void sfcdata_derivs_uv_numeric(const typed_data* surface, double out[42], double u, double v)
{
    // half is 1 / (2h) and square is 1 / h^2, so both must change with h. The samples reach h
    // beyond (u, v) on each side.
    constexpr double h = 0.001, half = 500.0, square = 1e6;
    // Samples C, E, N, W, S with first and second, NE, NW, SW, SE with first only.
    static constexpr int steps[9][2] = {{0, 0}, {1, 0},  {0, 1},   {-1, 0}, {0, -1},
                                        {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    // first holds S_u then S_v, and second holds S_uu, S_uv, S_vv, which is why S_vv is read at 6
    // + k below.
    double first[9][6] = {}, second[5][9] = {};
    for (int s = 0; s < 9; ++s)
        sfcdata_point(surface, first[s], s < 5 ? second[s] : nullptr, u + steps[s][0] * h,
                      v + steps[s][1] * h);
    enum
    {
        C,
        E,
        N,
        W,
        S,
        NE,
        NW,
        SW,
        SE
    };
    std::copy(first[C], first[C] + 6, out);
    std::copy(second[C], second[C] + 9, out + 6);
    for (int k = 0; k < 3; ++k)
    {
        auto uu = [&](int s) { return second[s][k]; };
        auto vv = [&](int s) { return second[s][6 + k]; };
        auto su = [&](int s) { return first[s][k]; };
        auto sv = [&](int s) { return first[s][3 + k]; };
        // Third derivatives are central differences of second ones: slot 6, two u and one v, is
        // the change of S_uu from sample S to sample N over 2h.
        out[3 * 5 + k] = (uu(E) - uu(W)) * half;
        out[3 * 6 + k] = (uu(N) - uu(S)) * half;
        out[3 * 7 + k] = (vv(E) - vv(W)) * half;
        out[3 * 8 + k] = (vv(N) - vv(S)) * half;
        out[3 * 9 + k] = (uu(E) - 2 * uu(C) + uu(W)) * square;
        // Takes the second difference of S_u along u at N and at S, then differences the two along
        // v. The combined factor 5e8 magnifies rounding in the samples, so a smaller h quickly
        // costs accuracy.
        out[3 * 10 + k] =
            ((su(NE) - 2 * su(N) + su(NW)) * square - (su(SE) - 2 * su(S) + su(SW)) * square) * half;
        out[3 * 11 + k] = (vv(E) - 2 * vv(C) + vv(W)) * square;
        out[3 * 12 + k] =
            ((sv(NE) - 2 * sv(E) + sv(SE)) * square - (sv(NW) - 2 * sv(W) + sv(SW)) * square) * half;
        out[3 * 13 + k] = (vv(N) - 2 * vv(C) + vv(S)) * square;
    }
}

void sfcdata_derivs_uv(const typed_data* surface, double out[42], double u, double v)
{
    std::fill(out, out + 42, 0.0);
    if (!surface || !surface->payload)
        return;
    const uint32_t code = surface_code(surface);
    const void* body = surface->payload;
    switch (code)
    {
    case SFC_COEFF_PATCH:
    case SFC_COEFF_PATCH_B:
    case SFC_RATIONAL_PATCH:
    {
        auto patch = static_cast<const patch_body*>(body);
        if (!patch_usable(patch->coeffs))
            return;
        patch_derivs(out, patch->coeffs, u, v);
        frame_map_vectors(patch->frame, out, slots);
        return;
    }
    case SFC_TORUS:
    {
        // Through the coefficient patch of the same torus, in the torus frame.
        auto torus = static_cast<const torus_body*>(body);
        if (!patch_usable(torus->ratpatch))
        {
            sfcdata_derivs_uv_numeric(surface, out, u, v);
            return;
        }
        patch_derivs(out, torus->ratpatch, u, v);
        frame_map_vectors(torus->frame, out, slots);
        return;
    }
    case SFC_HEIGHT_POLY:
    {
        auto height = static_cast<const height_poly_body*>(body);
        if (!height->coeffs)
            return;
        for (int o = 1; o <= max_order; ++o)
            for (int b = 0; b <= o; ++b)
            {
                const int a = o - b;
                double* d = out + 3 * slot(a, b);
                // The local surface is (u, v, h(u, v)), so x and y each have a single non-zero
                // derivative, equal to 1.
                d[0] = a == 1 && b == 0 ? 1 : 0;
                d[1] = a == 0 && b == 1 ? 1 : 0;
                d[2] = bipoly_partial(height->coeffs, a, b, u, v);
            }
        frame_map_vectors(height->frame, out, slots);
        return;
    }
    case SFC_EXTRUSION:
    {
        auto ext = static_cast<const extrusion_body*>(body);
        if (extrusion_partials(ext, max_order, out, u, v))
            frame_map_vectors(ext->frame, out, slots);
        return;
    }
    case SFC_RULED:
    {
        auto ruled = static_cast<const ruled_body*>(body);
        if (ruled_partials(ruled, max_order, out, u, v))
            frame_map_vectors(ruled->frame, out, slots);
        return;
    }
    case SFC_UBSPLINE:
        ubspline_derivs(out, static_cast<const ubspline_body*>(body), u, v);
        return;
    case SFC_SPHERE:
        // sphere_sfc_partial applies the sphere's frame itself, so mapping again here would turn
        // the vectors twice.
        for (int o = 1; o <= max_order; ++o)
            for (int b = 0; b <= o; ++b)
                sphere_sfc_partial(out + 3 * slot(o - b, b), static_cast<const sphere_body*>(body), o - b, b,
                                   u, v);
        return;
    case SFC_BSPLINE:
    case SFC_REVOLUTION:
    case SFC_OFFSET:
    case SFC_PATCH_GRID:
    case SFC_C2_LOFTED:
    case SFC_C1_LOFTED:
    case SFC_SWEPT:
    case SFC_CURVE_STRIP:
    case SFC_IMPLICIT_POLY_PATCH:
        sfcdata_derivs_uv_numeric(surface, out, u, v);
        return;
    // Other codes keep the zeros written at the start.
    default:
        return;
    }
}
