/*
 * Checks the skinning of a closed ring of sections, with optional boundary curves at its two open
 * ends. The reference is a plain loft of the same sections. RowOff measures how far the loft's
 * edge lies from a boundary circle, and the tests derive their tolerances from that distance, so
 * that each lands in the case it is about: close enough, replaced or refused. Unless the
 * directions are swapped, u runs round the ring from 0 to 5 and v along the sections from 0 to 1.
 */
#include "kernel/PeriodicSkinnedSurface.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "kernel/CurveDistance.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "kernel/LoftSurface.h"

#include "EvaluatedPoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
using Curve = std::unique_ptr<IwBSplineCurve>;
using Surface = std::unique_ptr<IwBSplineSurface>;

// Five wavy sections in half-planes around z, starting on the unit circle at z = 0
// and ending on the circle of radius 2 at z = 3; the sixth repeats the first.
struct Ring
{
    // Owns the sections; the array below only borrows them, so a Ring must live as long as its
    // sections are in use.
    std::vector<Curve> owned;
    IwTArray<IwBSplineCurve*> sections;
    IwTArray<double> parameters;

    Ring()
    {
        for (int k = 0; k <= 5; ++k)
        {
            // The sixth section, k = 5, takes the angle of the first again. It is a curve of its
            // own with identical control points.
            const double a = 2 * std::numbers::pi * (k % 5) / 5;
            IwTArray<IwPoint3d> points;
            for (int i = 0; i < 5; ++i)
            {
                // i % 4 is 0 for i = 0 and i = 4, so the wave vanishes at both ends and leaves
                // radius 1 at z = 0 and 2 at z = 3. Between them the radius shifts by up to 0.2,
                // differently in each section.
                const double r = 1 + i * 0.25 + (i % 4 ? 0.2 * std::sin(k % 5 + i) : 0);
                points.Add({r * std::cos(a), r * std::sin(a), 0.75 * i});
            }
            IwBSplineCurve* c = nullptr;
            EXPECT_EQ(IwBSplineCurve::CreateFromData(*GetIwContext(), 3, 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, points, {},
                                                     c),
                      IW_SUCCESS);
            owned.emplace_back(c);
            sections.Add(c);
            // Sections stand at 0 to 5, so the ring has period 5.
            parameters.Add(k);
        }
    }

    IwStatus Skin(const IwBSplineCurve* first, const IwBSplineCurve* last, double tolerance, long swap,
                  IwBSplineSurface*& out, long refuse = 0) const
    {
        // The 1 after the sections makes the call fail if their structures differ; the last test
        // passes 0 to have them made compatible.
        return CreatePeriodicSkinnedSurface(*GetIwContext(), sections, 1, swap, first, last, tolerance, refuse,
                                            &parameters, nullptr, out, 3);
    }
};

// Largest distance of the surface's row at v from the curve.
double RowOff(const IwSurface& s, double v, const IwCurve& curve)
{
    // Samples across u, so it expects a surface whose ring runs in u.
    const IwExtent1d across = s.GetNaturalUVDomain().u;
    double worst = 0;
    for (int k = 0; k <= 40; ++k)
    {
        double t = 0, d = 0;
        // Searches for the nearest point of the curve, because surface and curve need not run at
        // the same speed.
        EXPECT_TRUE(ClosestPointOnCurve(curve, At(s, across.min + across.GetLength() * k / 40, v),
                                        curve.GetNaturalInterval(), t, d));
        worst = std::max(worst, d);
    }
    return worst;
}

Curve Circle(double radius, double z)
{
    // Changes a copy, so the shared world plane stays as it is.
    BaseParamPlane<double> plane = c_WorldPlane;
    plane.origin.z = z;
    return Curve(NewCircle(plane, radius, 3));
}
}

TEST(PeriodicSkinnedSurface, BoundariesCloseEnoughLeaveTheLoftAlone)
{
    const Ring ring;
    std::vector<IwBSplineCurve*> raw(ring.sections.begin(), ring.sections.end());
    const std::vector<double> parameters(ring.parameters.begin(), ring.parameters.end());
    const Surface plain(NLibLoftSurface(raw, 3, true, IW_SP_U, &parameters));
    ASSERT_NE(plain, nullptr);
    const Curve bottom = Circle(1, 0), top = Circle(2, 3);
    const double off = RowOff(*plain, 0, *bottom);
    ASSERT_GT(off, 1e-4); // the loft's edge interpolates five points of the circle; the top one lies twice as far off

    IwBSplineSurface* out = nullptr;
    // At 8 * off, the top edge passes as well: it lies about 2 * off away. With both edges within
    // tolerance, the skin must equal the plain loft.
    ASSERT_EQ(ring.Skin(bottom.get(), top.get(), 8 * off, 0, out), IW_SUCCESS);
    const Surface skin(out);
    for (double u : {0.0, 0.7, 2.5, 4.9})
        for (double v : {0.0, 0.5, 1.0})
            EXPECT_LT(At(*skin, u, v).DistanceBetween(At(*plain, u, v)), 1e-12);
}

TEST(PeriodicSkinnedSurface, FarBoundariesReplaceTheEdgeRowsOrFailTheCall)
{
    const Ring ring;
    std::vector<IwBSplineCurve*> raw(ring.sections.begin(), ring.sections.end());
    const std::vector<double> parameters(ring.parameters.begin(), ring.parameters.end());
    const Surface plain(NLibLoftSurface(raw, 3, true, IW_SP_U, &parameters));
    const Curve bottom = Circle(1, 0), top = Circle(2, 3);
    const double off = RowOff(*plain, 0, *bottom);

    // Only the first boundary: the bottom row becomes the circle, the top row stays.
    IwBSplineSurface* out = nullptr;
    // A tolerance of off / 4 puts the edge four tolerances away: too far to be left alone, but
    // well below the limit of 250.
    ASSERT_EQ(ring.Skin(bottom.get(), nullptr, off / 4, 0, out), IW_SUCCESS);
    const Surface skin(out);
    EXPECT_LT(RowOff(*skin, 0, *bottom), 1e-9);
    for (double u : {0.0, 0.7, 2.5, 4.9})
        EXPECT_LT(At(*skin, u, 1).DistanceBetween(At(*plain, u, 1)), 1e-9);

    // 250 tolerances away or more fails, and the out reference is not written.
    IwBSplineSurface* untouched = nullptr;
    // Here the edge is 300 tolerances away.
    EXPECT_EQ(ring.Skin(bottom.get(), nullptr, off / 300, 0, untouched), IW_ERR_GENERAL);
    EXPECT_EQ(untouched, nullptr);
    // The last argument alone makes the call fail, even with no boundary to miss.
    EXPECT_EQ(ring.Skin(nullptr, nullptr, 0, 0, untouched, 1), IW_ERR_GENERAL);
    EXPECT_EQ(untouched, nullptr);
}

TEST(PeriodicSkinnedSurface, SwapExchangesTheDirectionsAndUnequalSectionsAreMadeCompatible)
{
    const Ring ring;
    IwBSplineSurface* out = nullptr;
    ASSERT_EQ(ring.Skin(nullptr, nullptr, 0, 1, out), IW_SUCCESS);
    const Surface swapped(out);
    const IwExtent2d domain = swapped->GetNaturalUVDomain();
    // After the swap, the period of 5 shows up in v and the sections run along u.
    EXPECT_NEAR(domain.v.max, 5, 1e-12);
    EXPECT_NEAR(domain.u.max, 1, 1e-12);
    IwPoint3d start;
    // Section 1 stands at ring parameter 1, so its point at 0.3 must appear at (0.3, 1). Closing
    // the loft moves it slightly, hence 1e-3.
    ring.sections[1]->EvaluatePoint(0.3, start);
    EXPECT_LT(At(*swapped, 0.3, 1).DistanceBetween(start), 1e-3);

    // Sections of different structure (and interval) are brought together first.
    Ring uneven;
    IwTArray<IwPoint3d> points;
    uneven.sections[2]->GetControlPoints(points);
    // Replaces a section by one that differs in degree, in number of control points and in
    // interval: quadratic, four points, and 0 to 2 instead of 0 to 1.
    IwBSplineCurve* quadratic = nullptr;
    ASSERT_EQ(IwBSplineCurve::CreateFromData(*GetIwContext(), 3, 2, {0, 0, 0, 1, 2, 2, 2},
                                             {points[0], points[1], points[3], points[4]}, {}, quadratic),
              IW_SUCCESS);
    // The curve replaced in sections stays in owned as well, so both are freed with the ring.
    uneven.owned.emplace_back(quadratic);
    uneven.sections[2] = quadratic;
    EXPECT_EQ(CreatePeriodicSkinnedSurface(*GetIwContext(), uneven.sections, 1, 0, nullptr, nullptr, 0.01, 0,
                                           &uneven.parameters, nullptr, out, 3),
              IW_ERR_GENERAL);
    ASSERT_EQ(CreatePeriodicSkinnedSurface(*GetIwContext(), uneven.sections, 0, 0, nullptr, nullptr, 0.01, 0,
                                           &uneven.parameters, nullptr, out, 3),
              IW_SUCCESS);
    // The successful call has put a new surface into out, distinct from the one that swapped owns,
    // so it is deleted here by hand.
    delete out;
}
