#include "FanTessellator.h"
#include "TestObjects.h"

#include "objects/BRepEdgeFaceQueries.h"

#include "kernel/KernelContext.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A degree-1 curve through the points, uniformly parametrised over [0, 1].
IwBSplineCurve* MakePolyline(const std::vector<IwPoint3d>& points)
{
    IwTArray<double> knots;
    knots.Add(0);
    for (size_t k = 0; k < points.size(); ++k)
        knots.Add(double(k) / double(points.size() - 1));
    knots.Add(1);
    IwTArray<IwPoint3d> controls;
    for (const IwPoint3d& p : points)
        controls.Add(p);
    IwBSplineCurve* curve = nullptr;
    EXPECT_EQ(IwBSplineCurve::CreateFromData(*GetIwContext(), 3, 1, knots, controls, {}, curve), IW_SUCCESS);
    return curve;
}

// The edge curve of the box running along x at y = 0, z = 1.
Curve* TopFrontEdge(const BRep& box)
{
    for (const CRefPtr<Curve>& edge : box.GetEdgeCurves())
    {
        const BasePoint3D<double> a = edge->GetStartPoint(), b = edge->GetEndPoint();
        if (std::abs(a.y) < 1e-9 && std::abs(b.y) < 1e-9 && std::abs(a.z - 1) < 1e-9 &&
            std::abs(b.z - 1) < 1e-9)
            return edge.Get();
    }
    return nullptr;
}

TEST(BRepEdgeFaceQueries, AnEdgeBecomesWireframeOnceBothFacesAreHidden)
{
    FanTessellator tessellator;
    CRefPtr<BRep> box = MakeTestBox();
    Curve* edge = TopFrontEdge(*box);
    ASSERT_TRUE(edge);
    auto* first = dynamic_cast<Face*>(edge->GetFirstFace());
    auto* second = dynamic_cast<Face*>(edge->GetSecondFace());
    ASSERT_TRUE(first && second && first->HasMesh() && second->HasMesh());
    EXPECT_FALSE(IsWireframeEdge(edge));
    first->SetFlagBits(ObjectFlags::Hidden, true);
    EXPECT_FALSE(IsWireframeEdge(edge));
    second->SetFlagBits(ObjectFlags::Hidden, true);
    EXPECT_TRUE(IsWireframeEdge(edge));
    // A shown face without a mesh draws nothing either.
    first->SetFlagBits(ObjectFlags::Hidden, false);
    first->ClearMesh();
    EXPECT_TRUE(IsWireframeEdge(edge));

    CRefPtr<Curve> standalone = MakeTestCurve();
    EXPECT_FALSE(IsWireframeEdge(standalone.Get()));
    EXPECT_FALSE(IsWireframeEdge(nullptr));
}

TEST(BRepEdgeFaceQueries, WireframeTypeFollowsWhichFacesAndEdgesAreShown)
{
    CRefPtr<BRep> box = MakeTestBox();
    EXPECT_EQ(box->GetWireframeType(), 0);
    FaceOf(box, 0)->SetFlagBits(ObjectFlags::Hidden, true);
    EXPECT_EQ(box->GetWireframeType(), 1);
    for (const CRefPtr<Face>& face : box->GetFaces())
        face->SetFlagBits(ObjectFlags::Hidden, true);
    EXPECT_EQ(box->GetWireframeType(), 2);
    for (const CRefPtr<Curve>& edge : box->GetEdgeCurves())
        edge->SetFlagBits(ObjectFlags::Hidden, true);
    EXPECT_EQ(box->GetWireframeType(), 1);
}

TEST(BRepEdgeFaceQueries, FacesOfAnEdgeAreAppendedOnlyForSingleSegmentEdges)
{
    CRefPtr<BRep> box = MakeTestBox();
    Curve* edge = TopFrontEdge(*box);
    ASSERT_TRUE(edge);
    std::vector<Face*> faces{nullptr};
    GetFacesOfEdge(edge, faces);
    ASSERT_EQ(faces.size(), 3u); // appended after what was there
    EXPECT_NE(faces[1], faces[2]);
    for (Face* face : {faces[1], faces[2]})
        EXPECT_EQ(face->GetParentBRep(), box.Get());

    std::vector<Face*> none;
    GetFacesOfEdge(static_cast<const Curve*>(nullptr), none);
    GetFacesOfEdge(static_cast<const CurveSegment*>(nullptr), none);
    CRefPtr<Curve> twoSegments = MakeTestCurve(2);
    ASSERT_EQ(twoSegments->GetSegmentCount(), 2u);
    GetFacesOfEdge(twoSegments.Get(), none);
    GetFacesOfEdge(twoSegments->GetSegment(0), none);
    EXPECT_TRUE(none.empty());
}

TEST(BRepEdgeFaceQueries, CurveOnAFaceOfABRep)
{
    CRefPtr<BRep> box = MakeTestBox();
    IwBrep* kernel = box->GetIwBrep();
    const auto faceOf = [&](const std::vector<IwPoint3d>& points)
    {
        std::unique_ptr<IwBSplineCurve> curve(MakePolyline(points));
        return IsCurveOnFaceOfBrep(curve.get(), kernel);
    };

    // Across the top face: that face.
    IwFace* top = faceOf({{0.1, 0.2, 1}, {0.9, 0.7, 1}});
    ASSERT_TRUE(top);
    IwExtent3d bounds;
    ASSERT_EQ(top->CalcBoundingBox(bounds), IW_SUCCESS);
    EXPECT_NEAR(bounds.min.z, 1, 1e-6);

    // Along the common edge of the top and front faces: one of the two.
    IwFace* shared = faceOf({{0.2, 0, 1}, {0.8, 0, 1}});
    ASSERT_TRUE(shared);
    IwTArray<IwFace*> around;
    TopFrontEdge(*box)->GetKernelEdge()->GetFaces(around);
    EXPECT_TRUE(shared == around[0] || shared == around[1]);

    // Within the search tolerance above the top face, beyond the box: still on it.
    EXPECT_EQ(faceOf({{0.1, 0.2, 1.0015}, {0.9, 0.7, 1.0015}}), top);

    // Off the box, or from one face onto another: none.
    EXPECT_EQ(faceOf({{0.1, 0.2, 1.5}, {0.9, 0.7, 1.5}}), nullptr);
    EXPECT_EQ(faceOf({{0.5, 0.5, 1}, {0.5, 0, 1}, {0.5, 0, 0.5}}), nullptr);

    // Lifted off the face between the ten samples only: still found on it.
    std::vector<IwPoint3d> zigzag;
    for (int k = 0; k <= 18; ++k)
        zigzag.push_back({0.1 + 0.04 * k, 0.5, k % 2 ? 1.3 : 1.0});
    EXPECT_EQ(faceOf(zigzag), top);
    EXPECT_EQ(IsCurveOnFaceOfBrep(nullptr, kernel), nullptr);
}
} // namespace
