#include "curves/cedge_deriv_nth.h"

#include "curves/cedge.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_deriv2.h"
#include "curves/cedge_seg_derivs.h"
#include "curves/cedge_tangent.h"
#include "runtime/diag.h"

#include <cmath>
#include <limits>

void cedge_deriv_nth(double out[3], const cedge* edge, int n, const cedge_point_rec& pos)
{
    const double inf = std::numeric_limits<double>::infinity();
    if (n == 1)
    {
        cedge_tangent(out, edge, pos);
        return;
    }
    if (n == 2)
    {
        cedge_seg_deriv2(out, edge, pos);
        return;
    }
    out[0] = out[1] = out[2] = inf;
    const cedge* head = edge - edge->idx;
    if (pos.seg < 0 || pos.seg > head->last)
        return;
    const cedge* seg = head + pos.seg;
    if (seg->type == SEG_LIN && !seg->comp)
    {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    const cedge_point_rec at = settle_end_param(seg, pos);
    if (n != 3 && n != 4)
    {
        print_warning("cedge_deriv_nth(): invalid order\n");
        return;
    }
    double table[12];
    if (cedge_seg_derivs_n(edge, at, n, table) != 0)
        return;
    if (pos.deriv_flag == 1)
    {
        for (int c = 0; c < 3; ++c)
            out[c] = table[3 * (n - 1) + c];
        return;
    }
    arclength_deriv(table, n, out);
}
