#include "curves/cedge_tangent.h"

#include "curves/cedge.h"
#include "curves/cedge_point_rec.h"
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
