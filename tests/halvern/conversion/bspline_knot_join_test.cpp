#include <gtest/gtest.h>

#include "conversion/bigpatch_surfaces.h"
#include "conversion/bspline_knot_join.h"

#include <array>
#include <vector>

namespace
{
// A bilinear surface of 4 x 4 control points with a knot of multiplicity 2
// at 1 in both directions: point (i, j) is (x[i], y[j], x[i] y[j]), so a
// direction joins where its two middle values are equal.
iges_bspline_sfc* two_by_two_pieces(const std::array<double, 4>& x, const std::array<double, 4>& y)
{
    iges_bspline_sfc* s = bspline_sfc_new(3, 3, 1, 1);
    const double knots[6] = {0, 0, 1, 1, 2, 2};
    for (int k = 0; k < 6; ++k)
        s->S[k] = s->T[k] = knots[k];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
        {
            double* p = s->ctrl[i + 4 * j];
            p[0] = x[size_t(i)], p[1] = y[size_t(j)], p[2] = x[size_t(i)] * y[size_t(j)], p[3] = 1;
        }
    return s;
}
} // namespace

// Joined directions lose their repeated knot and control line, the points
// kept stay in order (row by row), and a direction whose middle lines
// differ is left alone.
TEST(BsplineKnotJoin, RepeatedLinesGoInEitherDirection)
{
    struct row
    {
        std::array<double, 4> x, y;
        std::vector<double> kept_x, kept_y;
    };
    const row table[] = {
        {{0, 1, 1, 2}, {0, 3, 3, 5}, {0, 1, 2}, {0, 3, 5}},
        {{0, 1, 1.5, 2}, {0, 3, 3, 5}, {0, 1, 1.5, 2}, {0, 3, 5}},
        {{0, 1, 1, 2}, {0, 3, 4, 5}, {0, 1, 2}, {0, 3, 4, 5}},
    };
    for (const row& t : table)
    {
        iges_bspline_sfc* s = two_by_two_pieces(t.x, t.y);
        ASSERT_EQ(bspline_sfc_join_c0_knots(s, 1e-12), 0);
        const int nu = int(t.kept_x.size()), nv = int(t.kept_y.size());
        ASSERT_EQ(s->K1 + 1, nu);
        ASSERT_EQ(s->K2 + 1, nv);
        EXPECT_EQ(std::vector<double>(s->S, s->S + nu + 2),
                  nu == 3 ? std::vector<double>({0, 0, 1, 2, 2}) : std::vector<double>({0, 0, 1, 1, 2, 2}));
        EXPECT_EQ(std::vector<double>(s->T, s->T + nv + 2),
                  nv == 3 ? std::vector<double>({0, 0, 1, 2, 2}) : std::vector<double>({0, 0, 1, 1, 2, 2}));
        for (int j = 0; j < nv; ++j)
            for (int i = 0; i < nu; ++i)
            {
                const double x = t.kept_x[size_t(i)], y = t.kept_y[size_t(j)];
                EXPECT_EQ(std::vector<double>(s->ctrl[i + nu * j], s->ctrl[i + nu * j] + 4),
                          std::vector<double>({x, y, x * y, 1}))
                    << i << " " << j;
            }
        iges_bspline_sfc_free(s);
    }
}
