// Derivatives of curves lying in the parameter plane of a surface.
#include "curves/cedge.h"
#include "curves/cedge_point_rec.h"
#include "support/segment_fixtures.h"
#include "support/surface_fixtures.h"
#include "surfaces/curve_on_surface_derivs.h"
#include "surfaces/surface_derivs.h"

#include <gtest/gtest.h>

using namespace segment_fixtures;

TEST(CurveOnSurfaceDerivs, ParameterLineGivesThePartials)
{
    sfcdata* wavy = surface_fixtures::ubspline(3, 7, 6, false, false);
    // (u, v) = (1.5 + t, 2): orders 1 and 2 are S_u and S_uu, order 4 S_uuuu.
    cedge line = segment(SEG_LIN, {1.5, 2, 0}, {2.5, 2, 0});
    line.comp = 1;
    line.sfcdata = wavy;
    double partials[42];
    sfcdata_derivs_uv(surface_fixtures::ref(wavy), partials, 1.8, 2);
    double d[12];
    sfcdata_derivs(&line, 4, d, at(line, 0.3, 1));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(d[i], partials[i], 1e-12);
        EXPECT_NEAR(d[3 + i], partials[6 + i], 1e-12);
        EXPECT_NEAR(d[9 + i], partials[27 + i], 1e-12);
    }

    // Only the first order takes the segment's map; the caller maps the others.
    double swap[12] = {0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0};
    line.xform = swap;
    sfcdata_derivs(&line, 1, d, at(line, 0.3, 1));
    EXPECT_NEAR(d[0], partials[1], 1e-12);
    EXPECT_NEAR(d[1], partials[0], 1e-12);
    sfcdata_derivs(&line, 2, d, at(line, 0.3, 1));
    EXPECT_NEAR(d[3], partials[6], 1e-12);
    sfcdata_free(wavy);
}

TEST(CurveOnSurfaceDerivs, NothingWrittenWithoutACarrier)
{
    cedge lost = segment(SEG_LIN, {0, 0, 0}, {1, 0, 0});
    lost.comp = 1;
    double d[3] = {7, 7, 7};
    sfcdata_derivs(&lost, 1, d, at(lost, 0.5, 1));
    EXPECT_EQ(d[0], 7);

    // A head with a surface over a segment without one.
    sfcdata* patch = surface_fixtures::bilinear_patch();
    bare_second_segment bare(patch);
    sfcdata_derivs(bare.two, 1, d, bare.pos);
    EXPECT_EQ(d[0], 7);

    // An intersection whose surface list is neither two nor three long.
    cedge cut = segment(SEG_INTERSECTION, {0, 0, 0}, {1, 0, 0});
    cut.comp = 1;
    auto list = static_cast<typed_data**>(shvec_new(4, sizeof(typed_data*)));
    for (int i = 0; i < 4; ++i)
        list[i] = const_cast<typed_data*>(surface_fixtures::ref(patch));
    cut.sfcdata = list;
    sfcdata_derivs(&cut, 1, d, at(cut, 0.5, 1));
    EXPECT_EQ(d[0], 7);
    shvec_free(list);
    sfcdata_free(patch);
}
