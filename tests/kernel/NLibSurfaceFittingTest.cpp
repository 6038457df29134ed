/*
 * Checks B-spline surfaces interpolated through point grids: open, closed in one or both
 * directions, with boundary tangents, and with a row shrunk to a pole. A grid is a flat list with
 * u running fastest, so point (i, j) of nu columns sits at i + nu * j, and the generators and
 * ExpectThroughGrid rely on that order. Several tests get parameters from ParameterizeGrid,
 * interpolate, and then evaluate the surface at those parameters to find the points again.
 */
#include "platform/kernel/IwBSplineSurface.h"
#include "kernel/NLibFitting.h"

#include "EvaluatedPoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace
{
using Surface = std::unique_ptr<IwBSplineSurface>;
using Grid = std::vector<BasePoint3D<double>>;

IwPoint3d ToIwPoint(const BasePoint3D<double>& p)
{
    return {p.x, p.y, p.z};
}

// A wavy open grid of nu × nv points.
Grid WavyGrid(std::size_t nu, std::size_t nv)
{
    Grid grid;
    // The loop over j must stay outside, since it is what makes u run fastest.
    for (std::size_t j = 0; j < nv; ++j)
        for (std::size_t i = 0; i < nu; ++i)
            grid.push_back({double(i) * 1.5, double(j) + 0.2 * double(i % 2), std::sin(double(i + 2 * j))});
    return grid;
}

// Rings around z, closed in u (the last column repeats the first).
Grid TubeGrid(std::size_t ring, std::size_t nv)
{
    Grid grid;
    for (std::size_t j = 0; j < nv; ++j)
        for (std::size_t i = 0; i <= ring; ++i)
        {
            // Taking i modulo ring makes the last column use angle 0 again and not 2 pi, so it
            // repeats the first bit for bit. With ring = 6, both i = 0 and i = 6 give a = 0.
            const double a = 2 * std::numbers::pi * double(i % ring) / double(ring);
            // The radius alternates between 2 and 2.3 from ring to ring, so the tube is not a
            // plain cylinder.
            const double r = 2 + 0.3 * double(j % 2);
            grid.push_back({r * std::cos(a), r * std::sin(a), double(j)});
        }
    return grid;
}

// The size of u is also the row length of the grid, so u needs one value for each column,
// including a repeated closing one.
void ExpectThroughGrid(const IwSurface& surface, const Grid& grid, const std::vector<double>& u,
                       const std::vector<double>& v, double tolerance = 1e-8)
{
    for (std::size_t j = 0; j < v.size(); ++j)
        for (std::size_t i = 0; i < u.size(); ++i)
            EXPECT_LT(At(surface, u[i], v[j]).DistanceBetween(ToIwPoint(grid[i + u.size() * j])), tolerance)
                << i << ' ' << j;
}
} // namespace

TEST(NLibSurfaceFitting, OpenGridsPassThroughTheirPoints)
{
    const Grid grid = WavyGrid(6, 4);
    std::vector<double> u, v;
    ASSERT_TRUE(ParameterizeGrid(grid.data(), 6, 4, IW_CP_UNIFORM, u, v));
    ASSERT_EQ(u.size(), 6u);
    ASSERT_EQ(v.size(), 4u);
    // No parameters are passed, yet the surface is checked at the uniform ones, which pins uniform
    // as the choice for missing parameters.
    Surface surface(NLibInterpolatePoints(grid.data(), 6, 4, 3, 3, false, false, nullptr, nullptr, nullptr));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetDegreeU(), 3);
    EXPECT_EQ(surface->GetDegreeV(), 3);
    ExpectThroughGrid(*surface, grid, u, v);

    // Given chord-length parameters are the ones interpolated at.
    std::vector<double> cu, cv;
    ASSERT_TRUE(ParameterizeGrid(grid.data(), 6, 4, IW_CP_CHORDLENGTH, cu, cv));
    Surface chord(NLibInterpolatePoints(grid.data(), 6, 4, 3, 3, false, false, &cu, &cv, nullptr));
    ASSERT_NE(chord, nullptr);
    ExpectThroughGrid(*chord, grid, cu, cv);
}

TEST(NLibSurfaceFitting, ClosedDirectionsComeBackPeriodicOverTheGivenRange)
{
    const Grid grid = TubeGrid(6, 4); // 7 × 4, the seventh column repeats the first
    std::vector<double> u, v;
    ASSERT_TRUE(ParameterizeGrid(grid.data(), 7, 4, IW_CP_CHORDLENGTH, u, v));
    Surface surface(NLibInterpolatePoints(grid.data(), 7, 4, 3, 3, true, false, &u, &v, nullptr));
    ASSERT_NE(surface, nullptr);
    const IwExtent2d domain = surface->GetNaturalUVDomain();
    // The closed direction must keep the range of the given parameters, although the interpolation
    // is extended beyond it on the way.
    EXPECT_NEAR(domain.u.min, u.front(), 1e-9);
    EXPECT_NEAR(domain.u.max, u.back(), 1e-9);
    // Closing the extended interpolation moves it by far less than the model tolerance.
    ExpectThroughGrid(*surface, grid, u, v, 1e-3);

    // The seam is smooth: the same point and first derivative from either side.
    const double h = 1e-6;
    // The derivatives are one-sided differences taken inwards from both edges of the seam. Their
    // limit is relative to their length, because the difference quotient carries an error of its
    // own.
    for (double t : v)
    {
        const IwPoint3d start = At(*surface, domain.u.min, t), end = At(*surface, domain.u.max, t);
        EXPECT_LT(start.DistanceBetween(end), 1e-9);
        const IwVector3d d0 = (At(*surface, domain.u.min + h, t) - start) * (1 / h);
        const IwVector3d d1 = (end - At(*surface, domain.u.max - h, t)) * (1 / h);
        EXPECT_LT((d0 - d1).Length(), 1e-3 * d0.Length());
    }

    // An open list is closed here when no parameters are given for it.
    Grid open;
    // Drops the seventh column, at k = 6, 13, 20 and 27, and leaves 24 points for a 6 by 4 grid
    // that no longer closes itself.
    for (std::size_t k = 0; k < grid.size(); ++k)
        if (k % 7 != 6)
            open.push_back(grid[k]);
    Surface closedHere(
        NLibInterpolatePoints(open.data(), 6, 4, 3, 3, true, false, nullptr, nullptr, nullptr));
    ASSERT_NE(closedHere, nullptr);
    const IwExtent2d d = closedHere->GetNaturalUVDomain();
    // The call picked its own range here, so the edges are read from the domain and not from u.
    EXPECT_LT(At(*closedHere, d.u.min, 0.5).DistanceBetween(At(*closedHere, d.u.max, 0.5)), 1e-9);
}

TEST(NLibSurfaceFitting, ClosingNeedsMoreThanTwoPointsAndSizesMustMatch)
{
    // 2 × 5 with closedU: not extended in u, simply interpolated (degree 1 across).
    const Grid grid = WavyGrid(2, 5);
    // Two columns are too few to close, so the flag has no effect and the degree in u drops from 3
    // to 1.
    Surface surface(NLibInterpolatePoints(grid.data(), 2, 5, 3, 3, true, false, nullptr, nullptr, nullptr));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetDegreeU(), 1);
    // The u range ends at 1, as for an open direction with uniform parameters.
    EXPECT_EQ(surface->GetNaturalUVDomain().u.max, 1.0);

    const std::vector<double> wrong{0, 1};
    // The refused cases are, in turn, a single column, degree 0 in u, no points, and two v
    // parameters for five rows.
    EXPECT_EQ(NLibInterpolatePoints(grid.data(), 1, 5, 3, 3, false, false, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(NLibInterpolatePoints(grid.data(), 2, 5, 0, 3, false, false, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(NLibInterpolatePoints(nullptr, 2, 5, 3, 3, false, false, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(NLibInterpolatePoints(grid.data(), 2, 5, 3, 3, false, false, nullptr, &wrong, nullptr),
              nullptr);
}

TEST(NLibSurfaceFitting, BoundaryTangentsAreMet)
{
    const Grid grid = WavyGrid(5, 4);
    std::vector<double> u, v;
    ASSERT_TRUE(ParameterizeGrid(grid.data(), 5, 4, IW_CP_UNIFORM, u, v));
    InterpolatePointsTangentInfo info;
    // Tangents along a u edge come one per row, here 4, and along a v edge one per column, here 5.
    // That is why three entries for uEnd do not fit.
    info.uStart.assign(4, {0, 0, 3});
    info.uStart[2] = {0, 0, 0}; // absent: estimated, the others still met
    info.vEnd.assign(5, {0, 4, 0});
    info.uEnd.assign(3, {1, 0, 0}); // wrong length: not used
    Surface surface(NLibInterpolatePoints(grid.data(), 5, 4, 3, 3, false, false, &u, &v, &info));
    ASSERT_NE(surface, nullptr);
    ExpectThroughGrid(*surface, grid, u, v);

    // The step is a compromise: a larger one adds the error of curvature, a smaller one that of
    // rounding. The limit of 1e-4 leaves room for both.
    const double h = 1e-7;
    // Row 2 is left out because its tangent was given as zero and is therefore estimated.
    for (std::size_t j : {0u, 1u, 3u})
    {
        const IwVector3d du = (At(*surface, u.front() + h, v[j]) - At(*surface, u.front(), v[j])) * (1 / h);
        EXPECT_LT(du.DistanceBetween({0, 0, 3}), 1e-4) << j;
    }
    for (std::size_t i = 0; i < u.size(); ++i)
    {
        // The difference is taken backwards, since v.back() is the end of the domain.
        const IwVector3d dv = (At(*surface, u[i], v.back()) - At(*surface, u[i], v.back() - h)) * (1 / h);
        EXPECT_LT(dv.DistanceBetween({0, 4, 0}), 1e-4) << i;
    }
}

TEST(NLibSurfaceFitting, TorusClosedBothWaysAndPolesCollapse)
{
    Grid torus;
    for (std::size_t j = 0; j <= 6; ++j)
        for (std::size_t i = 0; i <= 6; ++i)
        {
            // The modulo makes the seventh row and the seventh column exact copies of the first,
            // so the grid is already closed both ways.
            const double a = 2 * std::numbers::pi * double(i % 6) / 6,
                         b = 2 * std::numbers::pi * double(j % 6) / 6;
            torus.push_back({(3 + std::cos(b)) * std::cos(a), (3 + std::cos(b)) * std::sin(a), std::sin(b)});
        }
    Surface surface(NLibInterpolatePoints(torus.data(), 7, 7, 3, 3, true, true, nullptr, nullptr, nullptr));
    ASSERT_NE(surface, nullptr);
    const IwExtent2d d = surface->GetNaturalUVDomain();
    // Each seam is compared at three places across the other direction.
    for (double t : {0.1, 0.5, 0.9})
    {
        const double u = d.u.min + t * d.u.GetLength(), v = d.v.min + t * d.v.GetLength();
        EXPECT_LT(At(*surface, d.u.min, v).DistanceBetween(At(*surface, d.u.max, v)), 1e-9);
        EXPECT_LT(At(*surface, u, d.v.min).DistanceBetween(At(*surface, u, d.v.max)), 1e-9);
    }

    // A first row shrunk to within tolerance of one point becomes an exact pole.
    Grid cone = WavyGrid(5, 4);
    // The five points of the row lie within 4e-9 of each other: nearly one point, but not equal.
    for (std::size_t i = 0; i < 5; ++i)
        cone[i] = {1e-9 * double(i), 0, 0};
    Surface poled(NLibInterpolatePoints(cone.data(), 5, 4, 3, 3, false, false, nullptr, nullptr, nullptr));
    ASSERT_NE(poled, nullptr);
    const IwExtent2d p = poled->GetNaturalUVDomain();
    // Compared exactly: the edge must be a single point at different u, and not merely within the
    // spread of the input.
    EXPECT_EQ(At(*poled, p.u.min, p.v.min), At(*poled, 0.37, p.v.min));
}
