#include "curves/cedge_tangent.h"

#include "curves/cedge.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_deriv2.h"
#include "curves/cedge_seg_derivs.h"
#include "curves/seg_local_derivs.h"

#include <cmath>
#include <limits>

namespace
{
bool is_graph_with_chord(uint8_t type)
{
    return type == SEG_CONIC || type == SEG_BIQUAD || type == SEG_PQUAD || type == SEG_POLY ||
           type == SEG_SELLIPS;
}

// Whether the local tangent of a graph-form segment runs against its chord.
bool against_chord(const cedge* edge, const cedge* seg, const cedge_point_rec& pos)
{
    double L[3];
    if (!seg_local_derivs(edge, pos, 1, L))
        return false;
    const double d = L[0] * (seg->p1[0] - seg->p0[0]) + L[1] * (seg->p1[1] - seg->p0[1]) +
                     L[2] * (seg->p1[2] - seg->p0[2]);
    return !(d >= 0);
}
} // namespace

double* cedge_tangent(double out[3], const cedge* edge, const cedge_point_rec& pos)
{
    const double inf = std::numeric_limits<double>::infinity();
    out[0] = out[1] = out[2] = inf;
    const cedge* head = edge - edge->idx;
    if (std::isinf(pos.p[0]) || pos.seg < 0 || pos.seg > head->last)
        return out;
    const cedge* seg = head + pos.seg;
    if (cedge_seg_derivs_n(edge, pos, 1, out) != 0 || std::isinf(out[0]))
        return out;
    if (!seg->comp && is_graph_with_chord(seg->type) && against_chord(edge, seg, pos))
        for (int c = 0; c < 3; ++c)
            out[c] = -out[c];
    if (pos.deriv_flag == 1)
        return out;
    const double len = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    if (len != 0)
        for (int c = 0; c < 3; ++c)
            out[c] /= len;
    return out;
}

void cedge_tangent_deriv2(double d1[3], double d2[3], const cedge* edge, const cedge_point_rec& pos)
{
    const cedge* head = edge - edge->idx;
    const bool plain = !std::isinf(pos.p[0]) && pos.seg >= 0 && pos.seg <= head->last;
    const cedge* seg = head + pos.seg;
    double d[6];
    // Straight, offset and intersection segments have second derivatives
    // of their own making; the others share one table of both orders.
    if (!plain || (seg->type == SEG_LIN && !seg->comp) || seg->type == SEG_OFFSET ||
        seg->type == SEG_INTERSECTION || cedge_seg_derivs_n(edge, settle_end_param(seg, pos), 2, d) != 0 ||
        std::isinf(d[0]))
    {
        cedge_tangent(d1, edge, pos);
        cedge_seg_deriv2(d2, edge, pos);
        return;
    }
    const bool flip = !seg->comp && is_graph_with_chord(seg->type) && against_chord(edge, seg, pos);
    if (pos.deriv_flag == 1)
        for (int c = 0; c < 3; ++c)
        {
            d1[c] = flip ? -d[c] : d[c];
            d2[c] = d[3 + c];
        }
    else
    {
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int c = 0; c < 3; ++c)
            d1[c] = len != 0 ? (flip ? -d[c] : d[c]) / len : d[c];
        arclength_deriv(d, 2, d2);
    }
}
