/*
 * Samples a known height field along lines of constant x and constant y, interpolates a curve
 * through each line, and has a Gordon surface built from that network. The first test checks the
 * result against both the curves and the field between them. The second damages a network in three
 * ways and expects a null surface with the matching status. Network holds the curves and crossing
 * parameters, and its Build makes the one call under test, so a case needs only to edit the public
 * members before calling it.
 */
#include "kernel/GordonSurface.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "kernel/NLibFitting.h"

#include "EvaluatedPoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using Curve = std::unique_ptr<IwBSplineCurve>;
using Surface = std::unique_ptr<IwBSplineSurface>;
using P = BasePoint3D<double>;

// The known surface: a height field over [0, 2] × [0, 3].
double Height(double x, double y)
{
    return 0.4 * std::sin(3.0 * x / 2) * std::cos(1.3 * y) + 0.2 * x * y;
}

// A curve on the height field through samples every 0.1, parametrized by the moving coordinate.
Curve FieldCurve(bool alongY, double fixed, double length)
{
    std::vector<P> points;
    std::vector<double> parameters;
    // Rounding keeps the end sample when length * 10 falls just short of a whole number. Length 3
    // gives k = 0 to 30, so 31 points; length 2 gives 21.
    for (int k = 0; k <= static_cast<int>(std::lround(length * 10)); ++k)
    {
        const double s = k * 0.1;
        points.push_back(alongY ? P{fixed, s, Height(fixed, s)} : P{s, fixed, Height(s, fixed)});
        parameters.push_back(s);
    }
    // Passing the sample coordinates as parameters makes a curve's parameter equal its y or x,
    // which is what lets Network list plain coordinates as crossing parameters.
    return Curve(NLibInterpolateCurve(points.data(), nullptr, points.size(), 3, false, IW_CP_CHORDLENGTH,
                                      parameters.data(), nullptr, nullptr));
}

// Distance from the point to the surface: the best of a coarse grid, then a compass search.
double DistanceToSurface(const IwSurface& s, const IwPoint3d& q)
{
    // The result is the distance to some evaluated surface point, so it can overestimate the true
    // distance but not underestimate it. A bound that holds for it therefore holds for the true
    // distance too.
    const IwExtent2d d = s.GetNaturalUVDomain();
    double u = d.u.min, v = d.v.min, best = 1e300;
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j)
        {
            const double uu = d.u.min + d.u.GetLength() * i / 40, vv = d.v.min + d.v.GetLength() * j / 40;
            const double dist = At(s, uu, vv).DistanceBetween(q);
            if (dist < best)
                best = dist, u = uu, v = vv;
        }
    // Steps start at one grid cell and halve only after a pass in which none of the four moves
    // helped. Clamping keeps trial points inside the domain, so closest points on the border are
    // still reached.
    double hu = d.u.GetLength() / 40, hv = d.v.GetLength() / 40;
    for (int pass = 0; pass < 60; ++pass)
    {
        bool moved = false;
        for (auto [du, dv] : {std::pair{hu, 0.0}, std::pair{-hu, 0.0}, std::pair{0.0, hv}, std::pair{0.0, -hv}})
        {
            const double uu = std::clamp(u + du, d.u.min, d.u.max), vv = std::clamp(v + dv, d.v.min, d.v.max);
            const double dist = At(s, uu, vv).DistanceBetween(q);
            if (dist < best)
                best = dist, u = uu, v = vv, moved = true;
        }
        if (!moved)
            hu /= 2, hv /= 2;
    }
    return best;
}

// A 6 by 7 network whose curves meet at 42 crossings. Each grid value is a multiple of 0.1, so a
// crossing is a sample point of both its curves, and they agree there.
struct Network
{
    std::vector<double> xs{0, 0.4, 0.8, 1.2, 1.6, 2.0}, ys{0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0};
    std::vector<Curve> profiles, guides; // profiles along y at xs, guides along x at ys
    std::vector<double> profileParameters, guideParameters;

    Network()
    {
        for (double x : xs)
            profiles.push_back(FieldCurve(true, x, 3));
        for (double y : ys)
            guides.push_back(FieldCurve(false, y, 2));
        // Guides form the outer loop and profiles the inner one, so crossing (profile i, guide j)
        // sits at index j * 6 + i in both lists. Index 8 is profile 2 with guide 1: the profile is
        // at its parameter 0.5 and the guide at 0.8.
        for (double y : ys)
            for (double x : xs)
            {
                profileParameters.push_back(y);
                guideParameters.push_back(x);
            }
    }

    // The pointers are borrowed; the unique_ptrs in Network keep ownership and must outlive the
    // call that uses them.
    static std::vector<IwBSplineCurve*> Raw(const std::vector<Curve>& curves)
    {
        std::vector<IwBSplineCurve*> raw;
        for (const Curve& c : curves)
            raw.push_back(c.get());
        return raw;
    }

    Surface Build(GordonSurfaceStatus& status) const
    {
        return Surface(NLibCreateGordonSurface(Raw(profiles), Raw(guides), profileParameters, guideParameters,
                                               false, false, RefitToTolerance, 1e-4, 1e-4, 0, &status));
    }
};
}

TEST(GordonSurface, RebuildsAKnownSurfaceFromItsIsoCurves)
{
    const Network network;
    GordonSurfaceStatus status{};
    const Surface gordon = network.Build(status);
    ASSERT_NE(gordon, nullptr);
    EXPECT_EQ(status, GordonSurfaceStatus::Built);

    // Every curve of the network lies on the surface.
    for (const auto* family : {&network.profiles, &network.guides})
        for (const Curve& c : *family)
        {
            const IwExtent1d interval = c->GetNaturalInterval();
            // Thirteen points per curve fall on crossings and between them: a profile is sampled
            // every 0.25, while its guides are 0.5 apart.
            for (int k = 0; k <= 12; ++k)
            {
                IwPoint3d q;
                c->EvaluatePoint(interval.min + interval.GetLength() * k / 12, q);
                EXPECT_LT(DistanceToSurface(*gordon, q), 2e-4);
            }
        }
    // Between the curves it follows the height field it was taken from.
    const IwExtent2d d = gordon->GetNaturalUVDomain();
    double worst = 0;
    for (int i = 0; i <= 30; ++i)
        for (int j = 0; j <= 30; ++j)
        {
            // The height is compared at the point's own x and y, so the check does not depend on
            // how the surface is parametrized.
            const IwPoint3d p = At(*gordon, d.u.min + d.u.GetLength() * i / 30, d.v.min + d.v.GetLength() * j / 30);
            worst = std::max(worst, std::abs(p.z - Height(p.x, p.y)));
        }
    EXPECT_LT(worst, 1e-3);
}

TEST(GordonSurface, RefusesBadNetworksWithTheirReason)
{
    Network network;
    GordonSurfaceStatus status{};
    // 4 profiles and 5 guides need 20 parameters in each list.
    network.profileParameters.pop_back();
    EXPECT_EQ(network.Build(status), nullptr);
    EXPECT_EQ(status, GordonSurfaceStatus::BadNetwork);
    // Puts back the value that was removed, the y of the last guide, so the next case does not
    // fail for the list length alone.
    network.profileParameters.push_back(3.0);

    network.guides.resize(1);
    EXPECT_EQ(network.Build(status), nullptr);
    EXPECT_EQ(status, GordonSurfaceStatus::BadNetwork);

    // A guide lifted off the profiles does not meet them.
    Network lifted;
    std::vector<P> points;
    std::vector<double> parameters;
    for (int k = 0; k <= 20; ++k)
    {
        // Only z changes. The curve and parameter counts still match, and the guide misses each
        // profile by 0.05, far more than the 1e-4 given to the builder.
        points.push_back({k * 0.1, lifted.ys[2], Height(k * 0.1, lifted.ys[2]) + 0.05});
        parameters.push_back(k * 0.1);
    }
    lifted.guides[2].reset(NLibInterpolateCurve(points.data(), nullptr, points.size(), 3, false, IW_CP_CHORDLENGTH,
                                                parameters.data(), nullptr, nullptr));
    EXPECT_EQ(lifted.Build(status), nullptr);
    EXPECT_EQ(status, GordonSurfaceStatus::CurvesDoNotMeet);
}
