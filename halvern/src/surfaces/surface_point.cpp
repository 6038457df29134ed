/*
 * Dispatches on the surface code to the evaluator of each kind and returns its point, with partial
 * derivatives written straight into the caller's arrays. Most evaluators receive the whole body
 * and their result is returned as it stands. The patch codes and the chunk are evaluated without
 * their frame, so their point and derivatives are placed here afterwards. Failure travels as an
 * infinite x coordinate, which callers test for.
 */
#include "surfaces/surface_point.h"

#include "numerics/bspline_sfc_eval.h"
#include "surfaces/chunk_surface.h"
#include "surfaces/coeff_patch.h"
#include "surfaces/curve_strip_surface.h"
#include "surfaces/curve_surfaces.h"
#include "surfaces/height_poly_surface.h"
#include "surfaces/implicit_poly_patch.h"
#include "surfaces/lofted_surface.h"
#include "surfaces/offset_surface.h"
#include "surfaces/patch_grid.h"
#include "surfaces/sphere_surface.h"
#include "surfaces/surface_frame.h"
#include "surfaces/torus_surface.h"
#include "surfaces/ubspline_surface.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The common start of the three patch bodies that are read through this type. The order of the
// fields is a memory layout, so it must agree with those bodies: the coefficient pointer first,
// then the frame.
struct patch_body
{
    const double* const* coeffs;
    double frame[12];
};

point3 no_point()
{
    const double inf = std::numeric_limits<double>::infinity();
    return {inf, inf, inf};
}

// A point and its derivatives in a body's local system placed by its frame.
point3 placed(const double* frame, const double p[3], double* d1, double* d2)
{
    // Mapping an infinite point would multiply infinity by the zeros of a frame and give NaN,
    // which later tests for infinity would miss. The derivatives are left unmapped in that case.
    if (p[0] == std::numeric_limits<double>::infinity())
        return no_point();
    if (d1)
    {
        // Derivatives are directions, so they go through the axes without the origin. The second
        // ones are mapped only when d1 is present as well.
        frame_map_vectors(frame, d1, 2);
        if (d2)
            frame_map_vectors(frame, d2, 3);
    }
    return frame_point(frame, {p[0], p[1], p[2]});
}

// A patch evaluated in its local system, then placed by its frame.
template <class Eval>
point3 framed_patch(Eval eval, const patch_body* body, double* d1, double* d2, double u, double v)
{
    double p[3];
    // Any evaluator with this argument list fits. It writes local values, which the next line
    // moves into place.
    eval(p, body->coeffs, d1, d2, u, v);
    return placed(body->frame, p, d1, d2);
}

// The C1 loft gives first derivatives only; its second derivatives are
// central differences of them (step 1e-4).  The differences in u evaluate
// other sections than the cached one, which the cache, keyed by u, never
// answers for.
void c1_loft_point(double p[3], const lofted_body* body, double* d1, double* d2, double u, double v)
{
    double first[6];
    // First derivatives go to a local array, and are requested even when the caller wants only the
    // second ones.
    C1_general_lofted_surface_point(p, body, d1 || d2 ? first : nullptr, 1, u, v);
    // For an infinite v the samples at v - h and v + h would coincide, so no differences are
    // formed. Both this and a failed point return without writing d1 or d2.
    if (p[0] == std::numeric_limits<double>::infinity() || std::isinf(v))
        return;
    if (d2)
    {
        // The factor half is 1 / (2h): with h = 1e-4 that is 5000.
        constexpr double h = 1e-4, half = 5000;
        double q[3], a[6], b[6], c[6], d[6];
        C1_general_lofted_surface_point(q, body, a, 1, u - h, v);
        C1_general_lofted_surface_point(q, body, b, 1, u + h, v);
        C1_general_lofted_surface_point(q, body, c, 1, u, v - h);
        C1_general_lofted_surface_point(q, body, d, 1, u, v + h);
        for (int k = 0; k < 3; ++k)
        {
            // S_uu and S_uv come from the change of S_u and S_v along u, S_vv from the change of
            // S_v along v. This costs four more evaluations of the loft.
            d2[k] = (b[k] - a[k]) * half;
            d2[3 + k] = (b[3 + k] - a[3 + k]) * half;
            d2[6 + k] = (d[3 + k] - c[3 + k]) * half;
        }
    }
    if (d1)
        std::copy(first, first + 6, d1);
}
} // namespace

point3 sfcdata_point(const typed_data* surface, double* d1, double* d2, double u, double v)
{
    if (!surface || !surface->payload)
        return no_point();
    const void* body = surface->payload;
    double p[3];
    switch (surface_code(surface))
    {
    case SFC_TORUS:
        torus_surface_point(p, static_cast<const torus_body*>(body), d1, d2, u, v);
        break;
    case SFC_EXTRUSION:
        extrusion_surface_point(p, static_cast<const extrusion_body*>(body), d1, d2, 1, u, v);
        break;
    case SFC_HEIGHT_POLY:
        height_poly_surface_point(p, static_cast<const height_poly_body*>(body), d1, d2, u, v);
        break;
    case SFC_REVOLUTION:
        revolution_surface_point(p, static_cast<const revolution_body*>(body), d1, d2, 1, u, v);
        break;
    case SFC_RULED:
        ruled_surface_point(p, static_cast<const ruled_body*>(body), d1, d2, 1, u, v);
        break;
    case SFC_C2_LOFTED:
        C2_general_lofted_surface_point(p, static_cast<const lofted_body*>(body), d1, d2, 1, u, v);
        break;
    case SFC_C1_LOFTED:
        c1_loft_point(p, static_cast<const lofted_body*>(body), d1, d2, u, v);
        break;
    case SFC_CURVE_STRIP:
        curve_strip_surface_point(p, static_cast<const curve_strip_body*>(body), d1, d2, u, v);
        break;
    case SFC_BSPLINE:
        // The body can exist while its spline pointer is still null, which the payload test above
        // does not catch.
        if (!static_cast<const bspline_sfc_eval*>(body)->sfc)
            return no_point();
        iges_bspline_sfc_eval(p, static_cast<const bspline_sfc_eval*>(body), d1, d2, u, v);
        break;
    case SFC_COEFF_PATCH:
    case SFC_COEFF_PATCH_B:
        return framed_patch(coeff_patch_eval, static_cast<const patch_body*>(body), d1, d2, u, v);
    case SFC_RATIONAL_PATCH:
        return framed_patch(implicit_blend_point, static_cast<const patch_body*>(body), d1, d2, u, v);
    case SFC_OFFSET:
        offset_surface_point(p, static_cast<const offset_body*>(body), d1, d2, u, v);
        break;
    case SFC_PATCH_GRID:
        eval_prm_implicit_poly(p, static_cast<const patch_grid_body*>(body), d1, d2, 1, u, v);
        break;
    case SFC_UBSPLINE:
        ubspline_surface_point(p, static_cast<const ubspline_body*>(body), d1, d2, u, v);
        break;
    case SFC_CHUNK: {
        auto chunk = static_cast<const chunk_body*>(body);
        // The evaluator is given the mesh and the flag but not the frame, so the placing has to
        // follow here.
        chunk_surface_point(p, chunk->mesh, d1, d2, chunk->flag, u, v);
        return placed(chunk->frame, p, d1, d2);
    }
    case SFC_IMPLICIT_POLY_PATCH:
        implicit_poly_patch_point(p, static_cast<const implicit_poly_patch_body*>(body), d1, d2, 1, u, v);
        break;
    case SFC_SPHERE:
        sphere_sfc_point(p, static_cast<const sphere_body*>(body), d1, d2, u, v);
        break;
    default:
        return no_point();
    }
    // An infinite point written by an evaluator passes through unchanged.
    return {p[0], p[1], p[2]};
}
