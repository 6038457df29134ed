// Second derivatives scaled to the normalised variable of a curved edge.
#include "curves/cedge.h"
#include "curves/cedge_eval_by_length.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_deriv2.h"
#include "support/segment_fixtures.h"

#include <gtest/gtest.h>

using namespace segment_fixtures;

TEST(CedgeEvalByLength, ScalesByTheNormalisedVariable)
{
    double parabola[3] = {1, 0, 0}; // y = t^2
    cedge ranged = segment(SEG_POLY, {0, 0, 0}, {1, 1, 0}, parabola, 3, 1);
    ranged.t_start = 2;
    ranged.t_end = 5;
    double d2[3], out[3];
    const cedge_point_rec at_param = at(ranged, 3, 1);
    cedge_seg_deriv2(d2, &ranged, at_param);
    cedge_eval_by_length(out, &ranged, at_param);
    EXPECT_DOUBLE_EQ(out[1], 9 * d2[1]);

    // Arc-length mode: the curvature vector (1/3 towards the centre) times
    // the squared length.
    double trig[2] = {2, 3};
    cedge arc = segment(SEG_TRIGCIRCLE, {3, 0, 0}, {-3, 0, 0}, trig);
    arc.t_start = 0;
    arc.t_end = 0.5;
    cedge_eval_by_length(out, &arc, at(arc, 0, 0));
    const double length = 3 * 2 * 0.5; // rho w (t1 - t0)
    EXPECT_NEAR(out[0], -length * length / 3, 1e-12);
    EXPECT_NEAR(out[1], 0, 1e-12);

    // A chain without ranges whose segments share their parameter length.
    cedge chain[3] = {segment(SEG_POLY, {0, 0, 0}, {1, 1, 0}, parabola, 3, 1),
                      segment(SEG_LIN, {1, 1, 0}, {2, 1, 0}), segment(SEG_LIN, {2, 1, 0}, {2, 3, 0})};
    for (int i = 0; i < 3; ++i)
    {
        chain[i].idx = i;
        chain[i].last = 2;
    }
    cedge_seg_deriv2(d2, chain, at(chain[0], 0.5, 1));
    cedge_eval_by_length(out, &chain[2], at(chain[0], 0.5, 1));
    EXPECT_DOUBLE_EQ(out[1], 9 * d2[1]);
}
