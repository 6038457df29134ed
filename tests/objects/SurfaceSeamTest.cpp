#include "kernel/KernelContext.h"
#include "objects/SurfaceSeam.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/NLib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// Quadratic in the closing direction through a closed ring of five points (the last repeats the first),
// linear across two rings at heights 0 and 1; `across` = 0 puts the ring along u, 1 along v.
IwBSplineSurface* MakeRing(int across, bool closed = true)
{
    const double ring[5][3] = {{1, 0, 0}, {0, 2, 0}, {-1, 0, 0}, {0, -1.5, 0}, {1, 0, 0}};
    NLibSurface record;
    const std::vector<double> ringKnots = {0, 0, 0, 1, 2, 3, 3, 3};
    const std::vector<double> lineKnots = {0, 0, 1, 1};
    record.degreeU = across == 0 ? 2 : 1;
    record.degreeV = across == 0 ? 1 : 2;
    record.countU = across == 0 ? 5 : 2;
    record.countV = across == 0 ? 2 : 5;
    record.knotsU = across == 0 ? ringKnots : lineKnots;
    record.knotsV = across == 0 ? lineKnots : ringKnots;
    for (long j = 0; j < record.countV; ++j)
        for (long i = 0; i < record.countU; ++i)
        {
            const long k = across == 0 ? i : j, h = across == 0 ? j : i;
            const double w = (k == 1) ? 2 : 1;
            const double x = ring[k][0] + (!closed && k == 4 ? 0.5 : 0);
            record.points.insert(record.points.end(), {x * w, ring[k][1] * w, double(h) * w, w});
        }
    record.rational = true;
    return IwBSplineSurface::CreateFromRecord(*GetIwContext(), record);
}

IwPoint3d At(const IwSurface* surface, double u, double v)
{
    IwPoint3d p;
    surface->EvaluatePoint({u, v}, p);
    return p;
}
} // namespace

TEST(SurfaceSeamTest, SeamMovesWithoutChangingTheShape)
{
    for (int direction : {0, 1})
    {
        std::unique_ptr<IwBSplineSurface> ring(MakeRing(direction));
        ASSERT_TRUE(ring);
        std::unique_ptr<IwSurface> moved(ChangeSurfaceSeam(ring.get(), direction, 1.5));
        ASSERT_TRUE(moved) << direction;
        const IwExtent2d domain = moved->GetNaturalUVDomain();
        const IwExtent1d along = direction == 0 ? domain.u : domain.v;
        EXPECT_DOUBLE_EQ(along.min, 1.5);
        EXPECT_DOUBLE_EQ(along.max, 4.5);
        // Points off the ring's axis: the comparison below is not between empty evaluations.
        const IwPoint3d off = direction == 0 ? At(moved.get(), 1.7, 0.5) : At(moved.get(), 0.5, 1.7);
        EXPECT_GT(std::hypot(off.x, off.y), 0.5);
        for (double s : {1.5, 2.0, 2.7, 3.0, 3.4, 4.0, 4.5})
            for (double h : {0.0, 0.3, 1.0})
            {
                const double old = s > 3 ? s - 3 : s;
                const IwPoint3d a = direction == 0 ? At(moved.get(), s, h) : At(moved.get(), h, s);
                const IwPoint3d b = direction == 0 ? At(ring.get(), old, h) : At(ring.get(), h, old);
                EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), 0, 1e-12) << direction << " " << s;
            }
    }
}

TEST(SurfaceSeamTest, EndsCopyAndOpenSurfacesRefuse)
{
    std::unique_ptr<IwBSplineSurface> ring(MakeRing(0));
    std::unique_ptr<IwSurface> copy(ChangeSurfaceSeam(ring.get(), 0, 0));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetNaturalUVDomain(), ring->GetNaturalUVDomain());
    std::unique_ptr<IwBSplineSurface> open(MakeRing(0, false));
    EXPECT_EQ(ChangeSurfaceSeam(open.get(), 0, 1.5), nullptr);
    EXPECT_EQ(ChangeSurfaceSeam(ring.get(), 0, 7), nullptr);
}
