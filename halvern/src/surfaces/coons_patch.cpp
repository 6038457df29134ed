/*
 * Blends four boundary curves into one patch: the interpolations between opposite sides are added,
 * and the bilinear patch of the corners, which that sum counts twice, is subtracted. The first
 * derivatives scale the side tangents by the stored lengths, so coons_sides_measure has to run
 * before coons_patch_point is asked for d1.
 */
#include "surfaces/coons_patch.h"

#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_eval_by_length.h"
#include "curves/cedge_tangent.h"
#include "surfaces/boundary_point.h"

#include <cmath>
#include <limits>

void coons_sides_measure(coons_sides* s)
{
    for (int i = 0; i < 4; ++i)
    {
        double l = 0;
        // A null side gets length 0; the bound is inclusive because last is the index of the final
        // segment.
        for (int32_t k = 0; s->side[i] && k <= s->side[i]->last; ++k)
            l += cedge_seg_arclength(s->side[i] + k);
        s->length[i] = l;
    }
}

void coons_patch_point(double out[3], const coons_sides* s, double* d1, double* d2, double u, double v)
{
    const double at[4] = {v, u, v, u};
    double P[4][3], D[4][3], DD[4][3];
    for (int i = 0; i < 4; ++i)
    {
        const cedge_point_rec r = patch_boundary_point(s->side[i], 0, at[i]);
        if (!std::isfinite(r.p[0]))
        {
            out[0] = out[1] = out[2] = std::numeric_limits<double>::infinity();
            return;
        }
        for (int k = 0; k < 3; ++k)
            P[i][k] = r.p[k];
        if (d1)
        {
            cedge_tangent(D[i], s->side[i], r);
            for (int k = 0; k < 3; ++k)
                D[i][k] *= s->length[i];
        }
        if (d1 && d2)
            cedge_eval_by_length(DD[i], s->side[i], r);
    }
    const point3 k00 = cedge_start_point(s->side[0]), k01 = cedge_end_point(s->side[0]);
    const point3 k10 = cedge_end_point(s->side[1]), k11 = cedge_end_point(s->side[2]);
    const double K00[3] = {k00.x, k00.y, k00.z}, K01[3] = {k01.x, k01.y, k01.z};
    const double K10[3] = {k10.x, k10.y, k10.z}, K11[3] = {k11.x, k11.y, k11.z};
    for (int k = 0; k < 3; ++k)
    {
        // At u = 0, v = 0.5, sides 1 and 3 contribute half of K00 and half of K01. The corner term
        // takes away the same amount, so the point is P[0], provided the sides meet at their
        // corners.
        out[k] = (1 - u) * P[0][k] + u * P[2][k] + (1 - v) * P[1][k] + v * P[3][k] -
                 ((1 - u) * (1 - v) * K00[k] + (1 - u) * v * K01[k] + u * (1 - v) * K10[k] + u * v * K11[k]);
        if (!d1)
            continue;
        d1[k] = P[2][k] - P[0][k] + (1 - v) * D[1][k] + v * D[3][k] -
                (-(1 - v) * K00[k] - v * K01[k] + (1 - v) * K10[k] + v * K11[k]);
        d1[3 + k] = (1 - u) * D[0][k] + u * D[2][k] - P[1][k] + P[3][k] -
                    (-(1 - u) * K00[k] + (1 - u) * K01[k] - u * K10[k] + u * K11[k]);
        if (!d2)
            continue;
        // The corner term is linear in u, so it drops out of S_uu.
        d2[k] = (1 - v) * DD[1][k] + v * DD[3][k];
        d2[3 + k] = D[2][k] - D[0][k] - D[1][k] + D[3][k] - (K00[k] - K01[k] - K10[k] + K11[k]);
        d2[6 + k] = (1 - u) * DD[0][k] + u * DD[2][k];
    }
}
