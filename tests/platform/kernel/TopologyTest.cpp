/*
 * Checks the finished topology that the kernel hands out: how faces, edges, regions and their uses
 * fit together in a box, and what copies and booleans make of it. BoxOfSize supplies the operands
 * and CountsOf sums up a B-rep for comparison. The box tests walk from faces through loops to edge
 * uses, the boolean tests work on a box and a cylinder that runs through it, and the last one
 * passes an operation number that must be refused.
 */
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepIO.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwMerge.h"
#include "platform/kernel/IwPrimitiveCreation.h"

#include "TestContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// One corner lies at the origin and the box extends along the positive axes; the normal test and
// the cylinder's position rely on that.
std::unique_ptr<IwBrep> BoxOfSize(double x, double y, double z)
{
    auto brep = std::make_unique<IwBrep>(Context(), 0.001);
    IwPrimitiveCreation creation(brep->GetInfiniteRegion());
    EXPECT_EQ(creation.CreateBox(x, y, z, IwAxis2Placement()), IW_SUCCESS);
    return brep;
}

struct Counts
{
    // The regions include the infinite one, so a single solid counts 2.
    std::size_t regions, faces, edges, vertices;
};

Counts CountsOf(const IwBrep& brep)
{
    IwTArray<IwRegion*> regions;
    IwTArray<IwFace*> faces;
    IwTArray<IwEdge*> edges;
    IwTArray<IwVertex*> vertices;
    brep.GetRegions(regions);
    brep.GetFaces(faces);
    brep.GetEdges(edges);
    brep.GetVertices(vertices);
    return {regions.GetSize(), faces.GetSize(), edges.GetSize(), vertices.GetSize()};
}
}

TEST(Topology, BoxIsAManifoldSolidWithTwoUsesPerFaceSide)
{
    auto box = BoxOfSize(1, 2, 3);
    const Counts counts = CountsOf(*box);
    EXPECT_EQ(counts.regions, 2u);
    EXPECT_EQ(counts.faces, 6u);
    EXPECT_EQ(counts.edges, 12u);
    EXPECT_EQ(counts.vertices, 8u);
    EXPECT_TRUE(box->IsManifoldSolid());

    IwTArray<IwFace*> faces;
    box->GetFaces(faces);
    for (IwFace* face : faces)
    {
        // One side looks into the solid's region, the other out into the infinite region.
        IwFaceuse* same = face->GetFaceuse(IW_OT_SAME);
        IwFaceuse* opposite = face->GetFaceuse(IW_OT_OPPOSITE);
        EXPECT_EQ(same->GetMate(), opposite);
        // A face of a solid separates inside from outside, so its two sides must lie in different
        // regions.
        EXPECT_NE(same->GetShell()->GetRegion(), opposite->GetShell()->GetRegion());

        IwTArray<IwLoop*> loops;
        face->GetLoops(loops);
        ASSERT_EQ(loops.GetSize(), 1u);
        IwTArray<IwEdgeuse*> uses;
        loops[0]->GetLoopuse(IW_OT_SAME)->GetEdgeuses(uses);
        ASSERT_EQ(uses.GetSize(), 4u);
        for (IwEdgeuse* use : uses)
        {
            // Consecutive uses meet at a vertex, and every use knows its curve in the face's plane.
            IwEdgeuse* next = use->GetNextInLoop();
            // A use that runs against its edge ends at the edge's start vertex. As the check holds
            // for all four uses, the last one must lead back to the first.
            IwVertex* end = use->GetOrientation() == IW_OT_SAME ? use->GetEdge()->GetEndVertex()
                                                                 : use->GetEdge()->GetStartVertex();
            EXPECT_EQ(next->GetStartVertexuse()->GetVertex(), end);
            EXPECT_NE(use->GetParameterSpaceCurve(), nullptr);
            // The partner on the other side of the face runs along the same edge the opposite way.
            EXPECT_EQ(use->GetMate()->GetOrientation(), Opposite(use->GetOrientation()));
        }
    }
    IwTArray<IwEdge*> edges;
    box->GetEdges(edges);
    for (IwEdge* edge : edges)
    {
        EXPECT_TRUE(edge->IsManifold());
        EXPECT_FALSE(edge->IsLamina());
        IwTArray<IwFace*> edgeFaces;
        edge->GetFaces(edgeFaces);
        EXPECT_EQ(edgeFaces.GetSize(), 2u);
        // The curve must point back to the edge that uses it.
        EXPECT_EQ(edge->GetCurve()->GetOwner(), edge);
    }
}

TEST(Topology, FaceSurfaceNormalsAgreeWithTheirSides)
{
    // The same-side use of a face lies in the infinite region exactly when the
    // surface normal points away from the box's centre.
    auto box = BoxOfSize(2, 2, 2);
    IwTArray<IwFace*> faces;
    box->GetFaces(faces);
    for (IwFace* face : faces)
    {
        const IwExtent2d domain = face->GetSurface()->GetNaturalUVDomain();
        // Any point of the face's plane would do, since only the distance from the centre along
        // the normal counts.
        const IwPoint2d mid{(domain.u.min + domain.u.max) / 2, (domain.v.min + domain.v.max) / 2};
        IwPoint3d point;
        IwVector3d normal;
        ASSERT_EQ(face->GetSurface()->EvaluatePoint(mid, point), IW_SUCCESS);
        ASSERT_EQ(face->GetSurface()->EvaluateNormal(mid, normal), IW_SUCCESS);
        // On the face x = 2 the offset from the centre has x = 1, so a normal of (1, 0, 0) gives 1
        // and points outward, while (-1, 0, 0) gives -1 and puts the same side in the solid's
        // region.
        const bool outward = (point - IwPoint3d{1, 1, 1}).Dot(normal) > 0;
        EXPECT_EQ(face->GetFaceuse(IW_OT_SAME)->GetShell()->GetRegion()->IsInfiniteRegion(), outward);
    }
}

TEST(Topology, CopyKeepsStructureAndCarriesAttributes)
{
    // An attribute that can be told apart by its value. The number 20000 is the key that
    // FindAttribute is asked for below, so the two must agree.
    class Tag : public IwAttribute
    {
    public:
        Tag(IwContext& context, long value) : IwAttribute(context, 20000), m_value(value) {}
        // Has to pass the value on, as the copied faces are recognised by it.
        IwAttribute* MakeCopy(IwContext& context) const override { return new Tag(context, m_value); }
        long m_value;
    };
    auto box = BoxOfSize(1, 1, 1);
    IwTArray<IwFace*> faces;
    box->GetFaces(faces);
    for (std::size_t i = 0; i < faces.GetSize(); ++i)
        faces[i]->AddAttribute(new Tag(Context(), static_cast<long>(i)));

    std::unique_ptr<IwBrep> copy(box->Copy(Context()));
    const Counts counts = CountsOf(*copy);
    EXPECT_EQ(counts.faces, 6u);
    EXPECT_EQ(counts.edges, 12u);
    EXPECT_TRUE(copy->IsManifoldSolid());
    IwTArray<IwFace*> copiedFaces;
    copy->GetFaces(copiedFaces);
    // Each tag holds its face's place in the list, so equal values show both that attributes were
    // carried over and that the copy lists its faces in the same order.
    for (std::size_t i = 0; i < copiedFaces.GetSize(); ++i)
    {
        auto* tag = static_cast<Tag*>(copiedFaces[i]->FindAttribute(20000));
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->m_value, static_cast<long>(i));
        // The copy must have a tag and a surface of its own, not the source's.
        EXPECT_NE(tag, faces[i]->FindAttribute(20000));
        EXPECT_NE(copiedFaces[i]->GetSurface(), faces[i]->GetSurface());
    }
}

TEST(Topology, BooleanCutGivesASolidWithACylindricalHole)
{
    auto box = BoxOfSize(10, 10, 10);
    auto cylinder = std::make_unique<IwBrep>(Context(), 0.001);
    IwPrimitiveCreation creation(cylinder->GetInfiniteRegion());
    // Radius 2 about the line x = y = 5, from z = -5 to z = 15. It passes through the box from 0
    // to 10 and sticks out at both ends, so no cutting face coincides with a box face.
    ASSERT_EQ(creation.CreateCone(20, 2, 2, 0, 360, IwAxis2Placement({5, 5, -5}, {1, 0, 0}, {0, 1, 0})),
              IW_SUCCESS);

    IwMerge merge(Context(), box.get(), cylinder.get(), 0.001, 0.35);
    IwBrep* raw = nullptr;
    ASSERT_EQ(merge.ManifoldBoolean(2, raw), IW_SUCCESS);
    // The caller takes over the raw result.
    std::unique_ptr<IwBrep> result(raw);
    EXPECT_TRUE(result->IsManifoldSolid());
    const Counts counts = CountsOf(*result);
    EXPECT_EQ(counts.regions, 2u);
    // Six box faces and the wall of the hole, which may come as more than one face.
    EXPECT_GE(counts.faces, 7u);
    EXPECT_EQ(CountsOf(*box).faces, 6u); // operands unchanged
}

TEST(Topology, ABooleanWhoseCheckIsLeftRunningGivesTheCheckedResult)
{
    // The result handed over before its check ends is the one a merge that waits gives, and its check
    // passes; the check's faces outlive the merge.
    auto box = BoxOfSize(10, 10, 10);
    auto cylinder = std::make_unique<IwBrep>(Context(), 0.001);
    ASSERT_EQ(IwPrimitiveCreation(cylinder->GetInfiniteRegion())
                  .CreateCone(20, 2, 2, 0, 360, IwAxis2Placement({5, 5, -5}, {1, 0, 0}, {0, 1, 0})),
              IW_SUCCESS);
    IwBrep* waited = nullptr;
    // The merge is a temporary that ends with this statement, and its result is used afterwards.
    ASSERT_EQ(IwMerge(Context(), box.get(), cylinder.get(), 0.001, 0.35).ManifoldBoolean(2, waited), IW_SUCCESS);
    std::unique_ptr<IwBrep> checked(waited);
    IwPendingCheck check;
    // Declared outside the block so that both the result and the check outlive the merge.
    std::unique_ptr<IwBrep> handedOver;
    {
        IwMerge merge(Context(), box.get(), cylinder.get(), 0.001, 0.35);
        // Has to come before the boolean, and the check has to be taken before the merge goes out
        // of scope.
        merge.DeferCheck(true);
        IwBrep* raw = nullptr;
        ASSERT_EQ(merge.ManifoldBoolean(2, raw), IW_SUCCESS);
        handedOver.reset(raw);
        check = merge.TakePendingCheck();
    }
    // Comparing the stored bytes covers the whole structure and geometry, not just the counts.
    EXPECT_EQ(IwWriteBrep(*checked), IwWriteBrep(*handedOver));
    EXPECT_TRUE(check.Passed());
}

TEST(Topology, UnknownBooleanOperationFails)
{
    auto a = BoxOfSize(1, 1, 1);
    auto b = BoxOfSize(2, 2, 2);
    IwMerge merge(Context(), a.get(), b.get(), 0.001, 0.35);
    IwBrep* result = nullptr;
    // Both operands are sound and overlap, so the number 7 is the only reason to fail.
    EXPECT_EQ(merge.ManifoldBoolean(7, result), IW_ERR_GENERAL);
    EXPECT_EQ(result, nullptr);
}
