#include "curves/cedge_eval_by_length.h"

#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_deriv2.h"

double cedge_normalised_scale(cedge* seg, const cedge_point_rec& pos)
{
    cedge* head = seg - seg->idx;
    if (pos.deriv_flag == 0)
        return cedge_arclength(head);
    if (head->t_start != head->t_end)
        return head[head->last].t_end - head->t_start;
    double prev = 1, total = 0, own = 1;
    for (int i = 0; i <= head->last; ++i)
    {
        prev = cedge_seg_param_length(head + i, prev);
        total += prev;
        if (i == pos.seg)
            own = prev;
    }
    return total / own;
}

void cedge_eval_by_length(double out[3], cedge* seg, const cedge_point_rec& pos)
{
    const double L = cedge_normalised_scale(seg, pos);
    cedge_seg_deriv2(out, seg, pos);
    for (int c = 0; c < 3; ++c)
        out[c] *= L * L;
}
