/*
 * Checks how points along an edge get their UV on a face, on a cone built afresh for each case,
 * once through the cone's own use of a circle and once through the cap's use. Each test finds the
 * use, samples the edge's curve at equal parameter steps, and replaces the trim where it wants one
 * that runs at another speed than the edge. Only then does it initialise the walk, which carries
 * its parameter from one query to the next, and it queries the inner samples in walking order.
 * Every UV is judged by lifting it back to 3D and measuring its distance from the edge's point.
 */
#include "tessellation/EdgePointUV.h"

#include "BRepEdgeuses.h"

#include "kernel/KernelAttributes.h"
#include "kernel/KernelContext.h"
#include "kernel/SurfaceUtilities.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwPrimitiveCreation.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace
{
// The cone's use of the circle where it meets its cap (a straight line in the
// cone's parameter plane).
IwEdgeuse* ConeUseOfBaseCircle(IwBrep& brep)
{
    for (IwEdgeuse* use : EdgeusesOf(brep))
    {
        // The parameter length of 2 pi picks out full circles, and the isoparm test then tells the
        // cone's use from the cap's, whose trim is itself a circle in the plane. The first match
        // is returned, or null if there is none.
        const IwCurve* curve = GetTrimmedCurveOfEdge(use->GetEdge());
        Isoparm_Type iso;
        Isodir_Type dir;
        if (curve != nullptr &&
            std::abs(curve->GetNaturalInterval().GetLength() - 2 * std::numbers::pi) < 1e-9 &&
            IsIsoparm(use, &iso, &dir))
        {
            return use;
        }
    }
    return nullptr;
}

// The cone's cap (a plane) and its use of the circle round it.
IwEdgeuse* CapUseOfCircle(IwBrep& brep)
{
    for (IwEdgeuse* use : EdgeusesOf(brep))
    {
        const IwCurve* curve = GetTrimmedCurveOfEdge(use->GetEdge());
        // Both uses share the edge and its curve, so the length alone can't tell them apart; the
        // surface type of the use's face does.
        if (curve != nullptr && std::abs(curve->GetNaturalInterval().GetLength() - 2 * std::numbers::pi) < 1e-9 &&
            use->GetLoopuse()->GetLoop()->GetFace()->GetSurface()->IsKindOf(IW_TYPE_PLANE))
        {
            return use;
        }
    }
    return nullptr;
}

// Evaluates the surface of the use's own face, so a UV must come from this same use to be
// comparable with the edge's points.
BasePoint3D<double> Lift(const IwEdgeuse* use, const BasePoint2D<double>& uv)
{
    IwPoint3d p;
    use->GetLoopuse()->GetLoop()->GetFace()->GetSurface()->EvaluatePoint({uv.x, uv.y}, p);
    return {p.x, p.y, p.z};
}

TEST(GetEdgePointUVAtSample, SampleUVStandsForItsPointOnlyWhereTheUseSharesTheEdgeParameter)
{
    // The edge's points at the sample parameters, walked both ways: with the
    // cone's own UV line, which runs with the circle's parameter, every point
    // takes its sample's UV; with the line crossed at uneven speed the samples
    // lift far from the points, and the search finds UVs on the points.
    for (const bool uneven : {false, true})
    {
        for (const bool reversed : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << "uneven " << uneven << ", reversed " << reversed);
            // The brep is made anew for each case because the uneven case replaces the trim on its
            // edge use.
            IwBrep brep(*GetIwContext(), 0.001);
            ASSERT_EQ(
                IwPrimitiveCreation(brep.GetInfiniteRegion()).CreateCone(1, 2, 2, 0, 360, IwAxis2Placement()),
                IW_SUCCESS);
            IwEdgeuse* use = ConeUseOfBaseCircle(brep);
            ASSERT_NE(use, nullptr);
            const IwCurve* curve = GetTrimmedCurveOfEdge(use->GetEdge());
            const IwExtent1d interval = curve->GetNaturalInterval();
            if (uneven)
            {
                // The new trim is a quadratic with the same ends and the same straight path, but
                // its middle pole lies a tenth of the way along. Halfway through the interval it
                // has covered 0.5 * 0.1 + 0.25 * 1 = 0.3 of the line, where the even trim has
                // covered 0.5.
                IwPoint3d ends[2];
                use->GetParameterSpaceCurve()->EvaluatePoint(interval.min, ends[0]);
                use->GetParameterSpaceCurve()->EvaluatePoint(interval.max, ends[1]);
                IwBSplineCurve* slow = nullptr;
                ASSERT_EQ(
                    IwBSplineCurve::CreateFromData(
                        *GetIwContext(), 2, 2,
                        {interval.min, interval.min, interval.min, interval.max, interval.max, interval.max},
                        {ends[0], ends[0] + (ends[1] - ends[0]) * 0.1, ends[1]}, {}, slow),
                    IW_SUCCESS);
                use->SetParameterSpaceCurve(slow);
            }
            constexpr uint64_t c_Count = 41;
            Buffer<double> params;
            std::vector<BasePoint3D<double>> points;
            for (uint64_t k = 0; k < c_Count; ++k)
            {
                // Dividing by the count less one puts the first and last samples on the interval's
                // ends: 41 samples make 40 equal steps.
                params.push_back(interval.min + interval.GetLength() * double(k) / double(c_Count - 1));
                IwPoint3d p;
                curve->EvaluatePoint(params[k], p);
                points.push_back({p.x, p.y, p.z});
            }
            Buffer<BasePoint3D<double>> samplePoints;
            Buffer<BasePoint2D<double>> sampleUVs;
            GetEdgePointUVParams walk;
            // This has to follow the trim's replacement, so that the walk is set up on the curve
            // under test. It yields one UV for each parameter and the start value of walk.param
            // that the order check below compares against.
            ASSERT_TRUE(InitGetEdgePointUV(use, reversed, samplePoints, sampleUVs, params, true, walk));
            ASSERT_EQ(sampleUVs.size(), c_Count);
            double lastParam = walk.param;
            for (uint64_t i = 1; i + 1 < c_Count; ++i)
            {
                // The samples stay in ascending order for both directions; only the index turns
                // round. Reversed, i = 1 gives k = 39 and the walk ends at k = 1.
                const uint64_t k = reversed ? c_Count - 1 - i : i;
                bool fromSample = !uneven;
                const BasePoint2D<double> uv = GetEdgePointUVAtSample(points[k], k, walk, &fromSample);
                EXPECT_EQ(fromSample, !uneven) << k;
                if (!uneven)
                {
                    // Exact equality is meant: a sample's UV and parameter are handed on
                    // unchanged, not computed again.
                    EXPECT_EQ(uv.x, sampleUVs[k].x) << k;
                    EXPECT_EQ(uv.y, sampleUVs[k].y) << k;
                    EXPECT_EQ(walk.param, params[k]) << k;
                }
                // A searched UV is allowed a much wider distance than one taken from a sample.
                EXPECT_LT(Lift(use, uv).DistanceTo(points[k]), uneven ? 1e-2 : 1e-6) << k;
                // The parameter may stand still between two points but must not step back against
                // the walking direction.
                EXPECT_TRUE(reversed ? walk.param <= lastParam : walk.param >= lastParam) << k;
                lastParam = walk.param;
            }
        }
    }
}

TEST(GetEdgePointUVAtSample, PlaneAnswersEveryPointExactlyWhateverTheTrimsParameter)
{
    // A circular trim rebuilt from its B-spline data runs at another speed
    // than its circle (as trims mapped onto a new plane domain do); on a plane
    // each point's own parameters answer, lifting back onto the point.
    for (const bool reversed : {false, true})
    {
        SCOPED_TRACE(::testing::Message() << "reversed " << reversed);
        IwBrep brep(*GetIwContext(), 0.001);
        ASSERT_EQ(IwPrimitiveCreation(brep.GetInfiniteRegion()).CreateCone(1, 2, 2, 0, 360, IwAxis2Placement()),
                  IW_SUCCESS);
        IwEdgeuse* use = CapUseOfCircle(brep);
        ASSERT_NE(use, nullptr);
        // The cast on the next line is valid only for a B-spline trim, so the test stops here for
        // any other kind.
        ASSERT_TRUE(use->GetParameterSpaceCurve()->IsKindOf(IW_TYPE_BSPLINE_CURVE));
        const auto* trim = static_cast<const IwBSplineCurve*>(use->GetParameterSpaceCurve());
        IwTArray<IwPoint3d> poles;
        IwTArray<double> weights, knots;
        trim->GetControlPoints(poles);
        trim->GetWeights(weights);
        trim->GetKnots(knots);
        IwBSplineCurve* rebuilt = nullptr;
        // Weights are passed on only for a rational trim; otherwise an empty array stands for
        // none.
        ASSERT_EQ(IwBSplineCurve::CreateFromData(*GetIwContext(), 2, trim->GetDegree(), knots, poles,
                                                 trim->IsRational() ? weights : IwTArray<double>(), rebuilt),
                  IW_SUCCESS);
        use->SetParameterSpaceCurve(rebuilt);

        const IwCurve* curve = GetTrimmedCurveOfEdge(use->GetEdge());
        const IwExtent1d interval = curve->GetNaturalInterval();
        constexpr uint64_t c_Count = 73;
        Buffer<double> params;
        std::vector<BasePoint3D<double>> points;
        double speedGap = 0;
        for (uint64_t k = 0; k < c_Count; ++k)
        {
            params.push_back(interval.min + interval.GetLength() * double(k) / double(c_Count - 1));
            IwPoint3d p, uv;
            curve->EvaluatePoint(params[k], p);
            points.push_back({p.x, p.y, p.z});
            // The shift turns the edge's parameter into the trim's, so both curves are compared at
            // matching parameters and the gap measures speed alone.
            rebuilt->EvaluatePoint(params[k] + EdgeuseParamShift(use), uv);
            speedGap = std::max(speedGap, Lift(use, {uv.x, uv.y}).DistanceTo(points[k]));
        }
        // Otherwise the fixture would not show a trim that runs unlike its edge.
        ASSERT_GT(speedGap, 1e-3);
        Buffer<BasePoint3D<double>> samplePoints;
        Buffer<BasePoint2D<double>> sampleUVs;
        GetEdgePointUVParams walk;
        ASSERT_TRUE(InitGetEdgePointUV(use, reversed, samplePoints, sampleUVs, params, true, walk));
        for (uint64_t i = 1; i + 1 < c_Count; ++i)
        {
            const uint64_t k = reversed ? c_Count - 1 - i : i;
            // Starts out false, so the expectation below holds only if the call sets it.
            bool fromSample = false;
            const BasePoint2D<double> uv = GetEdgePointUVAtSample(points[k], k, walk, &fromSample);
            EXPECT_TRUE(fromSample) << k;
            EXPECT_LT(Lift(use, uv).DistanceTo(points[k]), 1e-12) << k;
            // The query without a sample index must land on the point as well, using the same walk
            // straight after the indexed query.
            EXPECT_LT(Lift(use, GetEdgePointUV(points[k], walk)).DistanceTo(points[k]), 1e-12) << k;
        }
    }
}
} // namespace
