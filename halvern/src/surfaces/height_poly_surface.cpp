/*
 * Evaluates a height field as the graph of one polynomial over the (u, v) plane, with the
 * derivatives built in local coordinates and then placed together with the point by frame_place.
 */
#include "surfaces/height_poly_surface.h"

#include "numerics/bipoly.h"
#include "surfaces/coeff_patch.h"
#include "surfaces/surface_frame.h"

#include <limits>

void height_poly_surface_point(double out[3], const height_poly_body* body, double* d1, double* d2, double u,
                               double v)
{
    const double* f = body->coeffs;
    if (!f)
    {
        out[0] = out[1] = out[2] = std::numeric_limits<double>::infinity();
        return;
    }
    const double h = bipoly_eval(f, u, v);
    if (d1)
    {
        const double hu = bipoly_partial(f, 1, 0, u, v), hv = bipoly_partial(f, 0, 1, u, v);
        const double first[6] = {1, 0, hu, 0, 1, hv};
        for (int k = 0; k < 6; ++k)
            d1[k] = first[k];
        if (d2)
        {
            // The local x and y are u and v themselves, so their second partials vanish and just
            // the height has curvature.
            const double second[9] = {0, 0, bipoly_partial(f, 2, 0, u, v), 0, 0, bipoly_partial(f, 1, 1, u, v),
                                      0, 0, bipoly_partial(f, 0, 2, u, v)};
            for (int k = 0; k < 9; ++k)
                d2[k] = second[k];
        }
    }
    frame_place(body->frame, 1, {u, v, h}, out, d1, d2);
}
