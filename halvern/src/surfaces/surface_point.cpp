#include "surfaces/surface_point.h"

#include "numerics/bspline_sfc_eval.h"
#include "surfaces/coeff_patch.h"
#include "surfaces/offset_surface.h"
#include "surfaces/patch_grid.h"
#include "surfaces/sphere_surface.h"
#include "surfaces/surface_frame.h"
#include "surfaces/ubspline_surface.h"

#include <limits>

namespace
{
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

// A patch evaluated in its local system, then placed by its frame.
template <class Eval>
point3 framed_patch(Eval eval, const patch_body* body, double* d1, double* d2, double u, double v)
{
    double p[3];
    eval(p, body->coeffs, d1, d2, u, v);
    if (p[0] == std::numeric_limits<double>::infinity())
        return no_point();
    if (d1)
    {
        frame_map_vectors(body->frame, d1, 2);
        if (d2)
            frame_map_vectors(body->frame, d2, 3);
    }
    return frame_point(body->frame, {p[0], p[1], p[2]});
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
    case SFC_BSPLINE:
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
    case SFC_SPHERE:
        sphere_sfc_point(p, static_cast<const sphere_body*>(body), d1, d2, u, v);
        break;
    default:
        return no_point();
    }
    return {p[0], p[1], p[2]};
}
