/*
 * Measures the gaps for the four pairings of ends on the inputs, then reverses copies as the
 * smallest gap requires and concatenates them.
 */
#include "curves/cedge_join.h"

#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_reverse.h"
#include "curves/cedge_segments.h"

#include <cmath>
#include <limits>

namespace
{
double gap(point3 a, point3 b)
{
    const double d = point3_distance(a, b);
    // A NaN in the first entry would never be replaced, since every comparison with it is false;
    // infinity yields to any finite gap.
    return std::isfinite(d) ? d : std::numeric_limits<double>::infinity();
}
} // namespace

cedge* cedge_join(const cedge* c1, const cedge* c2)
{
    if (!c1 || !c2)
        return nullptr;
    c1 -= c1->idx;
    c2 -= c2->idx;
    const point3 S1 = cedge_start_point(c1), E1 = cedge_end_point(c1);
    const point3 S2 = cedge_start_point(c2), E2 = cedge_end_point(c2);
    const double d[4] = {gap(E1, S2), gap(E1, E2), gap(S1, S2), gap(S1, E2)};
    int best = 0;
    for (int k = 1; k < 4; ++k)
        if (d[k] < d[best])
            best = k;
    cedge* a = cedge_copy(c1);
    cedge* b = cedge_copy(c2);
    cedge* joined = nullptr;
    if (a && b)
    {
        // Pairings 1 and 3 meet c2 at its end, so its copy must run backwards; 2 and 3 do the same
        // for c1's start.
        if (best == 1 || best == 3)
            cedge_reverse(b);
        if (best == 2 || best == 3)
            cedge_reverse(a);
        cedge* const parts[2] = {a, b};
        joined = cedge_concat(parts, 2);
    }
    if (a)
        cedge_free(a);
    if (b)
        cedge_free(b);
    return joined;
}
