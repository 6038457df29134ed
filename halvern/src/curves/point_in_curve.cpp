#include "curves/point_in_curve.h"

#include "curves/cedge.h"
#include "curves/cedge_param.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_alone.h"
#include "curves/cedge_seg_point.h"
#include "curves/cedge_tangent.h"
#include "runtime/diag.h"

#include <cmath>
#include <limits>

int32_t point_in_closed_planar_curve(const cedge* c, double x, double y)
{
    if (!c || !std::isfinite(x) || !std::isfinite(y))
        return 0;
    const cedge* head = c - c->idx;
    // cos 90 degrees as the double it rounds to, kept so that the turned
    // tangent matches the one other callers of the library form.
    const double cos90 = 6.123233995736766e-17;
    int32_t inside = 1;
    double d_min = std::numeric_limits<double>::infinity();
    const double P[3] = {x, y, 0};
    for (int i = 0; i <= head->last; ++i)
    {
        if (!head[i].planar)
        {
            print_warning("point_in_closed_planar_curve(): curve is not planar\n");
            return 0;
        }
        const cedge one = cedge_seg_alone(head + i);
        cedge_point_rec r{};
        cedge_distance_query_range(&r, &one, 1e-12, 1e-9, P);
        if (!std::isfinite(r.p[0]))
            continue;
        cedge_point_rec at = r;
        cedge_seg_point(at.p, &one, r.t);
        double T[3];
        cedge_tangent(T, &one, at);
        const double d = std::hypot(x - r.p[0], y - r.p[1]);
        if (std::fabs(d) < 1e-12)
            return 1;
        const bool tie = std::fabs(d - d_min) < 1e-12;
        if (d < d_min || tie)
        {
            const double N[2] = {T[0] * cos90 - T[1], T[0] + T[1] * cos90};
            const double s = N[0] * (x - r.p[0]) + N[1] * (y - r.p[1]);
            if (s < 0)
                inside = 0;
            else if (!tie)
                inside = 1;
            d_min = std::fmin(d, d_min);
        }
    }
    return inside;
}
