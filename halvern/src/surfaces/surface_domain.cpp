/*
 * Looks up the parameter rectangle of a surface from its code and body, reading knots, curve
 * lengths, periods, counts or stored bounds as the kind of surface requires. An offset has no
 * rectangle of its own and asks again for its base. Cases that cannot answer leave the switch and
 * end at the unit square with result 1, so out is filled on every path.
 */
#include "surfaces/surface_domain.h"

#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/typed_data.h"
#include "numerics/bspline_sfc_eval.h"
#include "surfaces/curve_strip_surface.h"
#include "surfaces/curve_surfaces.h"
#include "surfaces/offset_surface.h"
#include "surfaces/surface_frame.h"
#include "surfaces/ubspline_surface.h"

#include <cstring>

namespace
{
int put(double out[4], double umin, double umax, double vmin, double vmax)
{
    out[0] = umin;
    out[1] = umax;
    out[2] = vmin;
    out[3] = vmax;
    return 0;
}

// The parameter range of a whole curve in parameter mode: from its head's
// start to its last segment's end, or [0, 1] when those are equal.
void curve_range(const cedge* curve, double* lo, double* hi)
{
    *lo = 0;
    *hi = 1;
    // The segments form an array with the head first, and last is the index of the final one, so a
    // negative last means an empty curve.
    if (!curve || curve->last < 0)
        return;
    const double a = curve->t_start, b = curve[curve->last].t_end;
    if (a != b)
    {
        *lo = a;
        *hi = b;
    }
}

double curve_length(cedge* curve)
{
    double length = 0;
    if (curve)
        for (int32_t i = 0; i <= curve->last; ++i)
            length += cedge_seg_arclength(curve + i);
    return length;
}
} // namespace

int sfcdata_domain(uint32_t code, const void* body, double out[4])
{
    // Offsets recurse with the raw code word of their base, so the version bits are dropped on
    // each entry.
    code &= 0xffff;
    if (body)
        switch (code)
        {
        case SFC_BSPLINE: {
            const iges_bspline_sfc* s = static_cast<const bspline_sfc_eval*>(body)->sfc;
            if (!s || !s->S || !s->T)
                break;
            // The knots before S[M1] and after S[K1 + 1] only support the end spans. With M1 = 3,
            // K1 = 3 and knots 0,0,0,0,1,1,1,1 this reads S[3] = 0 and S[4] = 1.
            return put(out, s->S[s->M1], s->S[s->K1 + 1], s->T[s->M2], s->T[s->K2 + 1]);
        }
        case SFC_EXTRUSION: {
            // The height is the double its creator keeps in the body's
            // second word, which the evaluator does not read.
            auto e = static_cast<const extrusion_body*>(body);
            double height;
            std::memcpy(&height, &e->reserved, sizeof height);
            return put(out, 0, curve_length(e->curve), 0, height);
        }
        case SFC_REVOLUTION: {
            auto r = static_cast<const revolution_body*>(body);
            return put(out, 0, r->u_period, 0, r->v_period);
        }
        case SFC_OFFSET: {
            auto o = static_cast<const offset_body*>(body);
            // The result of the base is passed on too, so an offset of a surface without its own
            // domain also returns 1.
            return sfcdata_domain(o->base.code_word, o->base.payload, out);
        }
        case SFC_RULED: {
            auto r = static_cast<const ruled_body*>(body);
            double lo = 0, hi = 1;
            if (r->mode)
                curve_range(r->curve1, &lo, &hi);
            return put(out, lo, hi, 0, 1);
        }
        case SFC_UBSPLINE: {
            auto b = static_cast<const ubspline_body*>(body);
            // A direction that is not periodic starts at k + 1: k = 3 with 10 columns gives [4,
            // 10], or [0, 10] when periodic.
            return put(out, b->periodic_u ? 0 : b->k + 1, b->ncols, b->periodic_v ? 0 : b->k + 1, b->nrows);
        }
        case SFC_SPHERE:
            return put(out, 0, 6.283185307179586, -1.5707963267948966, 1.5707963267948966);
        case SFC_COEFF_PATCH_B: {
            double box[4];
            // The bounds are the last four doubles of the body, so they are found by counting back
            // from its size.
            std::memcpy(box, static_cast<const char*>(body) + typed_data_size(SFC_COEFF_PATCH_B) - sizeof box,
                        sizeof box);
            return put(out, box[0], box[1], box[2], box[3]);
        }
        case SFC_CURVE_STRIP: {
            auto c = static_cast<const curve_strip_body*>(body);
            double lo = 0, hi = 1;
            if (c->mode)
                curve_range(c->curve, &lo, &hi);
            return put(out, lo, hi, -c->half_width, c->half_width);
        }
        default:
            break;
        }
    put(out, 0, 1, 0, 1);
    return 1;
}
