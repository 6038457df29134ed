/*
 * Flips the surface orientation on one side of an intersection curve, then reverses the curve's
 * direction. The curve is checked segment by segment before anything changes. Surface holders are
 * then flipped one at a time, each taking along the stored (u, v) pairs of the segments that refer
 * to it. The segments are turned round only once no flip has failed.
 */
#include "curves/cedge.h"
#include "curves/typed_data.h"
#include "runtime/hvec.h"
#include "surfaces/orientation_flip.h"

#include <algorithm>
#include <utility>

namespace
{
// The data of an INTERSECTION segment: (u, v) at the start on sides 0 and
// 1, then at the end on sides 0 and 1.
double* uv_pairs(const cedge& s)
{
    return static_cast<double*>(s.data);
}

// Eight doubles cover one pair for each of two sides at each of two ends. The later helpers index
// the data and the surface list unchecked, so they rely on this test.
bool flippable(const cedge* head)
{
    for (int32_t i = 0; i <= head->last; ++i)
    {
        const cedge& s = head[i];
        typed_data** list = cedge_surface_list(&s);
        if (s.type != SEG_INTERSECTION || !s.data || cedge_seg_data_count(&s) < 8 || !list ||
            shvec_size(list) < 2)
            return false;
    }
    return true;
}

typed_data* side_holder(const cedge& s, int side)
{
    return cedge_surface_list(&s)[side];
}

// Flips one holder with the side's pairs of every segment on it; the pairs
// travel through points (room for two per segment).
int flip_holder(cedge* head, int side, const typed_data* holder, double (*points)[2])
{
    uint64_t n = 0;
    for (int32_t i = 0; i <= head->last; ++i)
        if (side_holder(head[i], side) == holder)
        {
            const double* d = uv_pairs(head[i]);
            // Side 1, for example, takes d[2], d[3] at the start and d[6], d[7] at the end.
            points[n][0] = d[2 * side], points[n][1] = d[2 * side + 1];
            points[n + 1][0] = d[4 + 2 * side], points[n + 1][1] = d[5 + 2 * side];
            n += 2;
        }
    hvec_set_size(points, n);
    if (sfcdata_flip_orientation(holder->code_word, holder->payload, points, nullptr, 0) != 0)
        return -1;
    // This walk must match the gathering one, since n alone ties a flipped pair to its segment.
    n = 0;
    for (int32_t i = 0; i <= head->last; ++i)
        if (side_holder(head[i], side) == holder)
        {
            double* d = uv_pairs(head[i]);
            d[2 * side] = points[n][0], d[2 * side + 1] = points[n][1];
            d[4 + 2 * side] = points[n + 1][0], d[5 + 2 * side] = points[n + 1][1];
            n += 2;
        }
    return 0;
}

// Segments may share a holder. Flipping it once per segment would undo the flip on every second
// one.
bool first_on_holder(const cedge* head, int32_t i, int side)
{
    for (int32_t j = 0; j < i; ++j)
        if (side_holder(head[j], side) == side_holder(head[i], side))
            return false;
    return true;
}

void turn_round(cedge* head)
{
    // Read before the reversal, after which head[0] is the former end segment.
    const int32_t last = head->last;
    for (int32_t i = 0; i <= last; ++i)
    {
        cedge& s = head[i];
        std::swap_ranges(s.p0, s.p0 + 3, s.p1);
        for (int k = 0; k < 3; ++k)
        {
            // Tangents change ends and sign: t0 = (1, 0, 0), t1 = (0, 1, 0) become t0 = (0, -1,
            // 0), t1 = (-1, 0, 0).
            const double t0 = s.t0[k];
            s.t0[k] = -s.t1[k];
            s.t1[k] = -t0;
        }
        double* d = uv_pairs(s);
        std::swap_ranges(d, d + 4, d + 4);
    }
    std::reverse(head, head + last + 1);
    for (int32_t i = 0; i <= last; ++i)
        head[i].idx = i;
}
} // namespace

int cedge_reverse_intersection_side(cedge* head, int side)
{
    if (!head || (side != 0 && side != 1) || !flippable(head))
        return -1;
    auto points = static_cast<double(*)[2]>(hvec_new(2 * uint64_t(head->last + 1), 2 * sizeof(double)));
    if (!points)
        return -1;
    for (int32_t i = 0; i <= head->last; ++i)
    {
        if (!first_on_holder(head, i, side) || !side_holder(head[i], side))
            continue;
        if (flip_holder(head, side, side_holder(head[i], side), points) != 0)
        {
            // The holders flipped so far are flipped back: a second flip restores.
            while (--i >= 0)
                if (first_on_holder(head, i, side) && side_holder(head[i], side))
                    flip_holder(head, side, side_holder(head[i], side), points);
            hvec_free(points);
            return -1;
        }
    }
    hvec_free(points);
    turn_round(head);
    return 0;
}
