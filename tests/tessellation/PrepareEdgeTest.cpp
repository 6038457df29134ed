#include "tessellation/PrepareEdge.h"
#include "tessellation/EdgeLinearization.h"
#include "tessellation/EdgeLinearizationCache.h"
#include "objects/ArcLength.h"

#include "BRepEdgeuses.h"

#include "kernel/KernelAttributes.h"
#include "kernel/KernelContext.h"
#include "kernel/SurfaceUtilities.h"
#include "tessellation/SeamExtension.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwPrimitiveCreation.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

namespace
{
std::unique_ptr<IwBrep> MakeBrep(double tolerance)
{
    return std::make_unique<IwBrep>(*GetIwContext(), tolerance);
}

// The first edge of the B-rep whose curve spans the given length, with its two uses.
struct SharedEdge
{
    IwEdge* edge = nullptr;
    IwBSplineCurve* curve = nullptr;
    IwEdgeuse* uses[2] = {nullptr, nullptr};
};

SharedEdge FindEdge(const IwBrep& brep, double length)
{
    SharedEdge found;
    for (IwEdgeuse* use : EdgeusesOf(brep))
    {
        auto* curve = static_cast<IwBSplineCurve*>(GetTrimmedCurveOfEdge(use->GetEdge()));
        if (curve == nullptr || std::abs(curve->GetNaturalInterval().GetLength() - length) > 1e-9)
        {
            continue;
        }
        if (found.edge == nullptr)
        {
            found = {use->GetEdge(), curve, {use, nullptr}};
        }
        else if (use->GetEdge() == found.edge)
        {
            found.uses[1] = use;
            return found;
        }
    }
    return found;
}

// The circle of radius 2 where a cone (radii 1 and 2, height 2) meets its
// cap, with its two uses; empty when the cone cannot be made.
SharedEdge ConeBaseCircle(IwBrep& brep)
{
    if (IwPrimitiveCreation(brep.GetInfiniteRegion()).CreateCone(1, 2, 2, 0, 360, IwAxis2Placement()) !=
        IW_SUCCESS)
        return {};
    return FindEdge(brep, 2 * std::numbers::pi);
}

BasePoint3D<double> PointAt(const IwBSplineCurve* curve, double t)
{
    IwPoint3d p;
    curve->EvaluatePoint(t, p);
    return {p.x, p.y, p.z};
}

// Both faces put trim points at the edge's ends, at 49 and at a split point
// (50 for the first face, 50 + offset for the second); vertices 0..3 of a
// mesh holding those points.
// The face's mesh as trim insertion leaves it: one point per trim parameter of
// its loop (the closing one repeats the first).
void SetTrimPointMesh(TessFaceMap& faceMap, IwFace* face, const IwBSplineCurve* curve,
                      const std::vector<double>& trimParams)
{
    std::vector<BasePoint3D<double>> points;
    for (size_t k = 0; k + 1 < trimParams.size(); ++k)
    {
        points.push_back(PointAt(curve, trimParams[k]));
    }
    const std::vector<BasePoint3D<double>> normals(points.size(), {0, 0, 1});
    const std::vector<BasePoint2D<double>> uvs(points.size());
    faceMap[face].face = face;
    faceMap[face].mesh = Mesh(0, nullptr, 0, nullptr, 0, nullptr, uint32_t(points.size()), points.data(),
                              normals.data(), uvs.data());
}

struct MergeCase
{
    std::unique_ptr<IwBrep> brep;
    SharedEdge shared;
    TessEdgeData data;
    TessFaceMap faceMap;
};

// The 100-long edge of a box whose faces cut it at the given parameters (from
// the edge's start), slot by slot; each face's mesh holds its trim points,
// vertex k at the k-th of the edge's start, the cuts and its end.
void SetUpCuts(MergeCase& c, double tolerance, const std::vector<double> (&cuts)[2])
{
    c.brep = MakeBrep(tolerance);
    ASSERT_EQ(IwPrimitiveCreation(c.brep->GetInfiniteRegion()).CreateBox(100, 1, 1, IwAxis2Placement()),
              IW_SUCCESS);
    c.shared = FindEdge(*c.brep, 100);
    ASSERT_NE(c.shared.uses[1], nullptr);
    const IwExtent1d interval = c.shared.curve->GetNaturalInterval();
    const double t0 = interval.min;
    const double t1 = interval.max;
    c.data.numFaces = 2;
    for (int s = 0; s < 2; ++s)
    {
        IwFace* face = c.shared.uses[s]->GetLoopuse()->GetLoop()->GetFace();
        c.data.faces[s] = face;
        c.data.edgeuses[s] = c.shared.uses[s];
        c.data.splitParams[s].clear();
        c.data.trimParams[s] = {t0};
        for (double cut : cuts[s])
        {
            c.data.splitParams[s].push_back(t0 + cut);
            c.data.trimParams[s].push_back(t0 + cut);
        }
        c.data.trimParams[s].push_back(t1);
        c.data.trimVertices[s].clear();
        std::vector<BasePoint3D<double>> points;
        for (double t : c.data.trimParams[s])
        {
            c.data.trimVertices[s].push_back(points.size());
            points.push_back(PointAt(c.shared.curve, t));
        }
        const std::vector<BasePoint3D<double>> normals(points.size(), {0, 0, 1});
        const std::vector<BasePoint2D<double>> uvs(points.size());
        TessFaceData& faceData = c.faceMap[face];
        faceData.face = face;
        faceData.mesh = Mesh(0, nullptr, 0, nullptr, 0, nullptr, uint32_t(points.size()), points.data(),
                             normals.data(), uvs.data());
    }
}

// Both faces cut the edge at 49 and near 50 (the second face offset from the first).
void SetUpMerge(MergeCase& c, double tolerance, double offset)
{
    SetUpCuts(c, tolerance, {{49, 50}, {49, 50 + offset}});
}

TEST(PrepareEdge, NearbySplitPointsMergeWithinTolerance)
{
    // Split points 0.001 apart whose previous vertices lie 1 away: one point
    // when half the tolerance exceeds 0.001 (limit = min(0.02, tol / 2)).
    for (double tolerance : {0.005, 0.001})
    {
        SCOPED_TRACE(tolerance);
        MergeCase c;
        SetUpMerge(c, tolerance, 0.001);
        const double t0 = c.shared.curve->GetNaturalInterval().min;
        EXPECT_TRUE(PrepareEdge(c.data, c.faceMap, 10, 0, 20));
        const auto has = [&](double t)
        {
            return std::any_of(c.data.params.begin(), c.data.params.end(),
                               [&](double p) { return std::abs(p - t) < 1e-9; });
        };
        ASSERT_GE(c.data.params.size(), 2u);
        EXPECT_EQ(c.data.params.front(), t0);
        EXPECT_EQ(c.data.params.back(), t0 + 100);
        EXPECT_TRUE(std::is_sorted(c.data.params.begin(), c.data.params.end()));
        EXPECT_EQ(c.data.points.size(), c.data.params.size());
        if (tolerance > 0.002)
        {
            EXPECT_TRUE(has(t0 + 50.0005));
            EXPECT_FALSE(has(t0 + 50));
            // Both faces' vertices moved onto the one point.
            const BasePoint3D<double> merged = PointAt(c.shared.curve, t0 + 50.0005);
            for (int s = 0; s < 2; ++s)
            {
                EXPECT_NEAR(c.faceMap[c.data.faces[s]].mesh.positions[2].DistanceTo(merged), 0, 1e-12);
            }
        }
        else
        {
            EXPECT_TRUE(has(t0 + 50));
            EXPECT_TRUE(has(t0 + 50.001));
        }
        // The split lists are as they were given.
        EXPECT_EQ(c.data.splitParams[0].size(), 2u);
        EXPECT_EQ(c.data.splitParams[1].size(), 2u);
        // UVs and normals for every shared point on both faces, normals of unit length.
        for (int s = 0; s < 2; ++s)
        {
            ASSERT_EQ(c.data.uvs[s].size(), c.data.points.size());
            ASSERT_EQ(c.data.normals[s].size(), c.data.points.size());
            for (const auto& n : c.data.normals[s])
            {
                EXPECT_NEAR(n.Length(), 1, 1e-9);
            }
        }
    }
}

TEST(PrepareEdge, WhetherCutsAreOnePointDoesNotDependOnTheSlots)
{
    // One face cuts at 10 and 50, the other at 49.9 and 50.0035: 0.0035 is
    // well within half the tolerance, but more than a fiftieth of the second
    // face's step from 49.9, so the cuts stay apart, whichever face holds
    // which slot (the order the faces' threads reach the edge).
    const std::vector<double> first{10, 50}, second{49.9, 50.0035};
    std::vector<double> params[2];
    for (int order = 0; order < 2; ++order)
    {
        SCOPED_TRACE(order);
        MergeCase c;
        SetUpCuts(c, 0.1, {order == 0 ? first : second, order == 0 ? second : first});
        EXPECT_TRUE(PrepareEdge(c.data, c.faceMap, 10, 0, 20));
        const double t0 = c.shared.curve->GetNaturalInterval().min;
        for (double t : c.data.params)
            params[order].push_back(t - t0);
        for (double cut : {50.0, 50.0035})
            EXPECT_TRUE(std::any_of(params[order].begin(), params[order].end(),
                                    [&](double t) { return std::abs(t - cut) < 1e-9; }))
                << cut;
    }
    EXPECT_EQ(params[0], params[1]);
}

TEST(PrepareEdge, EndsMissedByARoundingErrorStillCloseTheWalk)
{
    // A face that runs the edge backwards maps its parameters through the
    // interval: its last trim point may lie a rounding error off the end.
    MergeCase c;
    SetUpMerge(c, 0.001, 0.5);
    const double t1 = c.shared.curve->GetNaturalInterval().max;
    c.data.trimParams[0].back() = std::nextafter(t1, 0.0);
    c.data.trimParams[1].front() = std::nextafter(c.data.trimParams[1].front(), 1e9);
    EXPECT_TRUE(PrepareEdge(c.data, c.faceMap, 10, 0, 20));
    EXPECT_EQ(c.data.params.back(), t1);
}

TEST(PrepareEdge, ClosedEdgeTakesTheOtherFacesCuts)
{
    // The circle where a cylinder meets its cap, whose trims run along
    // constant-parameter lines: the polyline is the ends and the cuts. The
    // cylinder's face cuts the edge at 1, 2 and 3; the cap keeps only the
    // edge's vertex (at both ends of its trim list) and receives the three
    // points between that vertex and itself.
    auto brep = MakeBrep(0.001);
    const SharedEdge circle = ConeBaseCircle(*brep);
    ASSERT_NE(circle.uses[1], nullptr);
    const IwExtent1d interval = circle.curve->GetNaturalInterval();
    const double t0 = interval.min;
    TessEdgeData data;
    TessFaceMap faceMap;
    data.numFaces = 2;
    for (int s = 0; s < 2; ++s)
    {
        IwFace* face = circle.uses[s]->GetLoopuse()->GetLoop()->GetFace();
        data.faces[s] = face;
        data.edgeuses[s] = circle.uses[s];
        if (s == 0)
        {
            data.splitParams[s] = {t0 + 1, t0 + 2, t0 + 3};
            data.trimParams[s] = {t0, t0 + 1, t0 + 2, t0 + 3, interval.max};
            data.trimVertices[s] = {0, 1, 2, 3, 0};
        }
        else
        {
            data.trimParams[s] = {t0, interval.max};
            data.trimVertices[s] = {0, 0};
        }
        SetTrimPointMesh(faceMap, face, circle.curve, data.trimParams[s]);
    }
    EXPECT_TRUE(PrepareEdge(data, faceMap, 10, 0, 20));
    EXPECT_EQ(data.params, (std::vector<double>{t0, t0 + 1, t0 + 2, t0 + 3, interval.max}));
    ASSERT_NE(data.inserts[0], nullptr);
    EXPECT_TRUE(data.inserts[0]->empty());
    ASSERT_NE(data.inserts[1], nullptr);
    ASSERT_EQ(data.inserts[1]->size(), 1u);
    const InsertPointInfo& info = data.inserts[1]->front();
    EXPECT_EQ(info.fromVertex, 0u);
    EXPECT_EQ(info.toVertex, 0u);
    EXPECT_EQ(info.firstPoint, 1u);
    EXPECT_EQ(info.count, 3u);
    for (int s = 0; s < 2; ++s)
    {
        ASSERT_EQ(data.uvs[s].size(), data.points.size());
    }

    // A cut of the cylinder's face missing from its trim points (a dropped
    // walk) ends the polyline there and is reported.
    data.splitParams[0] = {t0 + 1, t0 + 2.5, t0 + 3};
    EXPECT_FALSE(PrepareEdge(data, faceMap, 10, 0, 20));
    EXPECT_EQ(data.params, (std::vector<double>{t0, t0 + 1}));

    // An edge of three faces is left alone and reported.
    data.numFaces = 3;
    data.params.clear();
    EXPECT_FALSE(PrepareEdge(data, faceMap, 10, 0, 20));
    EXPECT_TRUE(data.params.empty());
}

TEST(PrepareEdge, SharedPointsGetUVsOnTheirFaces)
{
    // The circle where a cone meets its cap, cut at three points by the cone's
    // face: every shared point's UV, taken back from the face's mesh domain,
    // lies on the point. Also when the cone's UV curve runs with another
    // parameter than the edge's curve (the same line, crossed at uneven speed).
    for (bool reparameterised : {false, true})
    {
        SCOPED_TRACE(reparameterised);
        auto brep = MakeBrep(0.001);
        const SharedEdge circle = ConeBaseCircle(*brep);
        ASSERT_NE(circle.uses[1], nullptr);
        const IwExtent1d interval = circle.curve->GetNaturalInterval();
        const double t0 = interval.min;
        TessEdgeData data;
        TessFaceMap faceMap;
        data.numFaces = 2;
        for (int s = 0; s < 2; ++s)
        {
            IwEdgeuse* use = circle.uses[s];
            Isoparm_Type iso;
            Isodir_Type dir;
            const bool straight = IsIsoparm(use, &iso, &dir);
            if (straight && reparameterised)
            {
                IwPoint3d ends[2];
                use->GetParameterSpaceCurve()->EvaluatePoint(interval.min, ends[0]);
                use->GetParameterSpaceCurve()->EvaluatePoint(interval.max, ends[1]);
                const IwPoint3d slow = ends[0] + (ends[1] - ends[0]) * 0.1;
                IwBSplineCurve* uneven = nullptr;
                ASSERT_EQ(IwBSplineCurve::CreateFromData(
                              *GetIwContext(), 2, 2, {t0, t0, t0, interval.max, interval.max, interval.max},
                              {ends[0], slow, ends[1]}, {}, uneven),
                          IW_SUCCESS);
                use->SetParameterSpaceCurve(uneven);
            }
            IwFace* face = use->GetLoopuse()->GetLoop()->GetFace();
            data.faces[s] = face;
            data.edgeuses[s] = use;
            data.splitParams[s] =
                straight ? std::vector<double>{t0 + 1, t0 + 2, t0 + 3} : std::vector<double>{};
            data.trimParams[s] = straight ? std::vector<double>{t0, t0 + 1, t0 + 2, t0 + 3, interval.max}
                                          : std::vector<double>{t0, interval.max};
            data.trimVertices[s] =
                straight ? std::vector<uint64_t>{0, 1, 2, 3, 0} : std::vector<uint64_t>{0, 0};
            SetTrimPointMesh(faceMap, face, circle.curve, data.trimParams[s]);
        }
        EXPECT_TRUE(PrepareEdge(data, faceMap, 10, 0, 20));
        ASSERT_EQ(data.points.size(), 5u);
        for (int s = 0; s < 2; ++s)
        {
            ASSERT_EQ(data.uvs[s].size(), data.points.size());
            IwExtent2d domain;
            ASSERT_TRUE(GetFaceMeshDomain(data.faces[s], domain));
            for (size_t i = 0; i < data.points.size(); ++i)
            {
                const BasePoint2D<double>& uv = data.uvs[s][i];
                IwPoint3d lifted;
                data.faces[s]->GetSurface()->EvaluatePoint(
                    {domain.u.min + uv.x * domain.u.GetLength(), domain.v.min + uv.y * domain.v.GetLength()},
                    lifted);
                EXPECT_LT(data.points[i].DistanceTo({lifted.x, lifted.y, lifted.z}), 1e-3) << s << " " << i;
            }
        }
    }
}

TEST(LinearizeEdgeIncremental, StraightAndRound)
{
    auto brep = MakeBrep(0.001);
    ASSERT_EQ(IwPrimitiveCreation(brep->GetInfiniteRegion()).CreateBox(3, 1, 1, IwAxis2Placement()),
              IW_SUCCESS);
    const SharedEdge line = FindEdge(*brep, 3);
    ASSERT_NE(line.curve, nullptr);
    Buffer<BasePoint3D<double>> points;
    Buffer<double> params;
    LinearizeEdgeIncremental(line.curve, points, params, 10 * std::numbers::pi / 180, 0, 0);
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[0], line.curve->GetNaturalInterval().min);
    EXPECT_EQ(params[1], line.curve->GetNaturalInterval().max);

    // A full circle of radius 2 at 10°: every chord turns by less than 10°.
    auto cylinder = MakeBrep(0.001);
    const SharedEdge circle = ConeBaseCircle(*cylinder);
    ASSERT_NE(circle.curve, nullptr);
    for (double degrees : {10.0, 3.0})
    {
        LinearizeEdgeIncremental(circle.curve, points, params, degrees * std::numbers::pi / 180, 0, 0);
        ASSERT_EQ(points.size(), params.size());
        const double maxChord = 2 * 2 * std::sin(degrees * std::numbers::pi / 360);
        EXPECT_GE(params.size(), size_t(360 / degrees) + 1);
        for (uint64_t k = 1; k < points.size(); ++k)
        {
            EXPECT_GT(params[k], params[k - 1]);
            EXPECT_LE(points[k].DistanceTo(points[k - 1]), maxChord + 1e-9);
        }
    }
}
TEST(LinearizeEdgeParams, PiecesOfOneMeasuredCurve)
{
    // A full circle of radius 2, measured once and cut into pieces of very different lengths: each piece's
    // polyline runs exactly from its start to its end and keeps the angle limit. The lengths are measured
    // on the curve, and on a dense polyline of it at half a degree, which must cut alike.
    auto cylinder = MakeBrep(0.001);
    const SharedEdge circle = ConeBaseCircle(*cylinder);
    ASSERT_NE(circle.curve, nullptr);
    EdgeChordLengths lengths(circle.curve);
    Buffer<BasePoint3D<double>> densePoints;
    Buffer<double> denseParams;
    LinearizeEdgeIncremental(circle.curve, densePoints, denseParams, 0.5 * std::numbers::pi / 180, 0, 0);
    EdgePolyline dense;
    dense.params.assign(denseParams.begin(), denseParams.end());
    dense.points.assign(densePoints.begin(), densePoints.end());
    EdgeChordLengths polylineLengths(circle.curve, &dense);
    const IwExtent1d interval = circle.curve->GetNaturalInterval();
    const double degrees = 5;
    const double maxChord = 2 * 2 * std::sin(degrees * std::numbers::pi / 360);
    // Both tables measure chords between points on the curve at their
    // parameters (the circle's spline form runs otherwise), so equal lengths
    // on them are equal arcs of the circle.
    const double seventh = 2 * 2 * std::sin(std::numbers::pi / 7);
    for (EdgeChordLengths* table : {&lengths, &polylineLengths})
    {
        EXPECT_NEAR(table->Get().totalLength, 4 * std::numbers::pi, 1e-4);
        std::vector<double> cuts;
        ASSERT_TRUE(GetArcLengthParams(table->Get(), 7, cuts));
        ASSERT_EQ(cuts.size(), 8u);
        for (size_t k = 1; k < cuts.size(); ++k)
        {
            IwPoint3d p, q;
            circle.curve->EvaluatePoint(cuts[k - 1], p);
            circle.curve->EvaluatePoint(cuts[k], q);
            EXPECT_NEAR(p.DistanceBetween(q), seventh, 1e-5) << k;
        }
    }
    Buffer<double> params;
    for (auto [from, to, table] : {std::tuple{0.0, 1.0, &lengths}, {0.0, 0.001, &lengths}, {0.3, 0.35, &lengths},
                                   {0.5, 1.0, &lengths}, {0.999, 1.0, &lengths}, {0.0, 1.0, &polylineLengths},
                                   {0.3, 0.35, &polylineLengths}, {0.999, 1.0, &polylineLengths}})
    {
        const double a = interval.min + from * interval.GetLength();
        const double b = interval.min + to * interval.GetLength();
        LinearizeEdgeParams(circle.curve, *table, a, b, params, degrees * std::numbers::pi / 180, 0, 0);
        ASSERT_GE(params.size(), 2u) << from;
        EXPECT_EQ(params[0], a) << from;
        EXPECT_NEAR(params[params.size() - 1], b, 1e-12) << from;
        const size_t least = size_t((to - from) * 360 / degrees);
        EXPECT_GE(params.size(), least + 1) << from;
        for (uint64_t k = 1; k < params.size(); ++k)
        {
            ASSERT_GT(params[k], params[k - 1]) << from;
            IwPoint3d p, q;
            circle.curve->EvaluatePoint(params[k - 1], p);
            circle.curve->EvaluatePoint(params[k], q);
            EXPECT_LE(p.DistanceBetween(q), maxChord + 1e-9) << from << " " << k;
        }
    }
}

TEST(LinearizeEdgeParams, PartsOfASplineWithInnerKnotsTurnLessThanTheLimit)
{
    // A wavy cubic with a simple and a double inner knot; pieces start and end
    // on knots, a rounding error past one, or between them.
    IwTArray<double> knots, weights;
    for (double k : {0, 0, 0, 0, 1, 2, 2, 3, 4, 4, 4, 4})
    {
        knots.Add(k);
    }
    IwTArray<IwPoint3d> points;
    for (int i = 0; i < 8; ++i)
    {
        points.Add(IwPoint3d(i, 2 * std::sin(1.3 * i), std::cos(0.7 * i)));
    }
    IwBSplineCurve* made = nullptr;
    ASSERT_EQ(IwBSplineCurve::CreateFromData(*GetIwContext(), 3, 3, knots, points, weights, made), IW_SUCCESS);
    std::unique_ptr<IwBSplineCurve> curve(made);
    EdgeChordLengths lengths(curve.get());
    const double angle = 5 * std::numbers::pi / 180;
    Buffer<double> params;
    for (auto [a, b] : {std::pair{0.0, 4.0}, {0.0, 1.0}, {1 + 1e-10, 2.5}, {0.3, 2 - 1e-10}, {1.7, 3.6}})
    {
        SCOPED_TRACE(testing::Message() << a << " .. " << b);
        LinearizeEdgeParams(curve.get(), lengths, a, b, params, angle, 0, 0);
        ASSERT_GE(params.size(), 2u);
        EXPECT_EQ(params[0], a);
        EXPECT_NEAR(params[params.size() - 1], b, 1e-9);
        for (uint64_t k = 1; k < params.size(); ++k)
        {
            ASSERT_GT(params[k], params[k - 1]);
            // The tangent's turning over the part, summed over fine steps.
            double turning = 0;
            IwPoint3d p;
            IwVector3d previous, tangent;
            curve->Evaluate(params[k - 1], p, previous);
            for (int step = 1; step <= 32; ++step)
            {
                curve->Evaluate(params[k - 1] + (params[k] - params[k - 1]) * step / 32, p, tangent);
                const double cosine = previous.Dot(tangent) / (previous.Length() * tangent.Length());
                turning += std::acos(std::clamp(cosine, -1.0, 1.0));
                previous = tangent;
            }
            EXPECT_LT(turning, angle) << k;
        }
    }
}

TEST(IsSimilarImage, SimilarityImagesWithTheSameParametrisationOnly)
{
    // A tilted circular arc in space and maps of it into the parameter plane.
    const double s = std::sqrt(0.5);
    IwBSplineCurve* arc = nullptr;
    ASSERT_EQ(IwBSplineCurve::CreateArc(*GetIwContext(), 3,
                                        IwAxis2Placement({1, 2, 3}, IwVector3d(s, 0, s), IwVector3d(0, 1, 0)),
                                        2, 0, 270, arc),
              IW_SUCCESS);
    std::unique_ptr<IwBSplineCurve> curve(arc);
    IwTArray<IwPoint3d> points;
    IwTArray<double> weights, knots;
    curve->GetControlPoints(points);
    curve->GetWeights(weights);
    curve->GetKnots(knots);
    // Into the arc's plane: coordinates along its axes from its centre.
    const auto inPlane = [&](const IwPoint3d& p)
    { return IwPoint3d((p.x - 1) * s + (p.z - 3) * s, p.y - 2, 0); };
    struct Case
    {
        const char* name;
        std::function<IwPoint3d(const IwPoint3d&)> map;
        double weightFactor;
        double knotShift;
        double shiftGiven;
        bool similar;
    };
    const Case cases[] = {
        {"moved and scaled", [&](const IwPoint3d& p) { return inPlane(p) * 1.5 + IwPoint3d(4, -1, 0); }, 1, 0,
         0, true},
        {"mirrored", [&](const IwPoint3d& p) { return IwPoint3d(inPlane(p).x, -inPlane(p).y, 0); }, 1, 0, 0,
         true},
        {"weights scaled alike", inPlane, 3, 0, 0, true},
        {"a period on, shift given", inPlane, 1, 2 * std::numbers::pi, 2 * std::numbers::pi, true},
        {"a period on, no shift", inPlane, 1, 2 * std::numbers::pi, 0, false},
        {"stretched to an ellipse",
         [&](const IwPoint3d& p) { return IwPoint3d(inPlane(p).x * 2, inPlane(p).y, 0); }, 1, 0, 0, false},
        {"one point off by 1e-5",
         [&](const IwPoint3d& p)
         { return inPlane(p) + (p.DistanceBetween(points[2]) == 0 ? IwPoint3d(1e-5, 0, 0) : IwPoint3d()); },
         1, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        IwTArray<IwPoint3d> mapped;
        IwTArray<double> scaledWeights, shiftedKnots;
        for (size_t i = 0; i < points.GetSize(); ++i)
        {
            mapped.Add(c.map(points[i]));
            scaledWeights.Add(weights[i] * c.weightFactor);
        }
        for (size_t i = 0; i < knots.GetSize(); ++i)
        {
            shiftedKnots.Add(knots[i] + c.knotShift);
        }
        IwBSplineCurve* made = nullptr;
        ASSERT_EQ(IwBSplineCurve::CreateFromData(*GetIwContext(), 2, curve->GetDegree(), shiftedKnots, mapped,
                                                 scaledWeights, made),
                  IW_SUCCESS);
        std::unique_ptr<IwBSplineCurve> image(made);
        EXPECT_EQ(IsSimilarImage(curve.get(), image.get(), c.shiftGiven), c.similar);
    }
}
// An arc of a circle and any arc of another circle over the same parameters are a similarity image of
// each other, and so are their spline forms: a face's trim that is a circle about an edge's circle over the
// edge's range adds no parameters to the edge's polyline, which the meshing takes without comparing the
// spline forms. The spans follow the angle, so arcs just past a span's end are among the cases.
TEST(IsSimilarImage, AnyTwoCirclesOverOneRangeAreSimilarImages)
{
    const double s = std::sqrt(0.5);
    const IwAxis2Placement tilted({1, 2, 3}, IwVector3d(s, 0, s), IwVector3d(0, 1, 0));
    const IwAxis2Placement flat({-4, 0.5, 0}, IwVector3d(1, 0, 0), IwVector3d(0, 1, 0));
    const IwAxis2Placement mirrored({0, 7, 0}, IwVector3d(0, 1, 0), IwVector3d(1, 0, 0));
    const double ranges[][2] = {{0, 0.001}, {10, 100}, {0, 90}, {0, 90.0000001}, {30, 150}, {-90, 90},
                                {0, 270.5}, {0, 359.9999999}, {0, 360}};
    for (const auto& range : ranges)
    {
        for (const IwAxis2Placement* frame : {&flat, &mirrored})
        {
            SCOPED_TRACE(std::to_string(range[0]) + " to " + std::to_string(range[1]) +
                         (frame == &flat ? ", turned the same way" : ", mirrored"));
            IwBSplineCurve* arc = nullptr;
            IwBSplineCurve* trim = nullptr;
            ASSERT_EQ(IwBSplineCurve::CreateArc(*GetIwContext(), 3, tilted, 2, range[0], range[1], arc), IW_SUCCESS);
            std::unique_ptr<IwBSplineCurve> curve(arc);
            ASSERT_EQ(IwBSplineCurve::CreateArc(*GetIwContext(), 2, *frame, 0.25, range[0], range[1], trim),
                      IW_SUCCESS);
            std::unique_ptr<IwBSplineCurve> image(trim);
            ASSERT_TRUE(curve->IsCircle() && image->IsCircle());
            EXPECT_TRUE(IsSimilarImage(curve.get(), image.get(), 0));
        }
    }
}

} // namespace
