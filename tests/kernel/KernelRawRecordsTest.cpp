#include "kernel/GwSurfaceRecords.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwGwSurfaceRecord.h"
#include "kernel/KernelConstruction.h"
#include "platform/kernel/NLib.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(KernelRawRecords, SurfacesFromRecordsLaidOutInCallerMemory)
{
    // A biquadratic Bezier patch with one raised, weighted middle point.
    const std::size_t size = GetGwSurfaceDataSize(3, 3, 6, 6);
    ASSERT_GT(size, 9 * 4 * sizeof(double));
    std::vector<double> block(size / sizeof(double)), copy(size / sizeof(double));
    InitGwSurfaceMemoryBlock(block.data(), 3, 3, 2, 2, 6, 6);
    auto* record = reinterpret_cast<IwGwSurfaceHeader*>(block.data());
    EXPECT_EQ(GetGwSurfaceDataSize(record), size);
    for (int k = 0; k < 6; ++k)
        GwSurfaceKnotsU(record)[k] = GwSurfaceKnotsV(record)[k] = k < 3 ? 0 : 1;
    double* points = GwSurfacePoints(record);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
        {
            double* p = points + 4 * (i + 3 * j);
            const double w = i == 1 && j == 1 ? 2 : 1;
            p[0] = i * w;
            p[1] = j * w;
            p[2] = (i == 1 && j == 1 ? 1 : 0) * w;
            p[3] = w;
        }
    CopyGwSurfaceMemoryBlock(record, copy.data());

    for (long flag : {0L, 1L})
    {
        std::unique_ptr<IwBSplineSurface> surface(
            flag ? NewIwBSplineSurface(reinterpret_cast<IwGwSurfaceHeader*>(copy.data()), flag)
                 : NewIwBSplineSurface(static_cast<const IwGwSurfaceHeader*>(record)));
        ASSERT_NE(surface, nullptr);
        IwPoint3d corner, middle;
        surface->EvaluatePoint({1, 1}, corner);
        surface->EvaluatePoint({0.5, 0.5}, middle);
        EXPECT_LT(corner.DistanceBetween({2, 2, 0}), 1e-12);
        // The weighted middle point pulls the centre above the 0.25 of the unweighted patch.
        EXPECT_NEAR(middle.x, 1, 1e-12);
        EXPECT_GT(middle.z, 0.25);
    }

    // Knots that do not match the counts make no surface.
    InitGwSurfaceMemoryBlock(block.data(), 3, 3, 2, 2, 5, 6);
    EXPECT_EQ(NewIwBSplineSurface(static_cast<const IwGwSurfaceHeader*>(record)), nullptr);
}

TEST(KernelRawRecords, CurvesFromFittingRecords)
{
    NLibCurve record;
    record.controlCount = 2;
    record.degree = 1;
    record.knots = {0, 0, 2, 2};
    record.points = {0, 0, 0, 1, 4, 2, 0, 1};
    std::unique_ptr<IwBSplineCurve> curve(NewIwBSplineCurve(3, record));
    ASSERT_NE(curve, nullptr);
    IwPoint3d p;
    curve->EvaluatePoint(1, p);
    EXPECT_LT(p.DistanceBetween({2, 1, 0}), 1e-12);

    record.knots.pop_back();
    EXPECT_EQ(NewIwBSplineCurve(3, record), nullptr);
}
