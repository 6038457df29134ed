#include "BrepTestShapes.h"

#include "kernel/BrepCleanup.h"
#include "kernel/BrepSewing.h"
#include "kernel/BrepUVRebuild.h"
#include "kernel/FaceCopy.h"
#include "kernel/FaceOrientation.h"
#include "kernel/KernelAttributes.h"
#include "kernel/KernelContext.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwMerge.h"

#include <gtest/gtest.h>

#include <QUuid>

namespace
{

std::unique_ptr<IwBrep> Union(const IwBrep& a, const IwBrep& b)
{
    IwBrep* result = nullptr;
    IwMerge merge(*GetIwContext(), const_cast<IwBrep*>(&a), const_cast<IwBrep*>(&b), 0.001, 0.5);
    EXPECT_EQ(merge.ManifoldBoolean(0, result), IW_SUCCESS);
    return std::unique_ptr<IwBrep>(result);
}

std::size_t Count(const IwBrep& brep, int what)
{
    IwTArray<IwEdge*> edges;
    IwTArray<IwVertex*> vertices;
    brep.GetEdges(edges);
    brep.GetVertices(vertices);
    return what == 0 ? FacesOf(brep).GetSize() : what == 1 ? edges.GetSize() : vertices.GetSize();
}

} // namespace

TEST(BrepCleanup, ASliverAlongABoxMergesIntoItsFacesAndItsVerticesGo)
{
    // A 0.01 thin slab fused to the side of a box leaves four slivers beside
    // four coplanar box faces.
    auto brep = Union(*BoxAt(0, 0, 0), *BoxAt(10, 0, 0, 0.01, 10, 10));
    ASSERT_NE(brep, nullptr);
    ASSERT_EQ(Count(*brep, 0), 10u);
    const QUuid id = QUuid::createUuid();
    for (IwFace* face : FacesOf(*brep))
        SetUUID(face, id);

    EXPECT_EQ(MergeCoplanarFaces(brep.get()), 4);
    EXPECT_EQ(Count(*brep, 0), 6u);
    EXPECT_TRUE(brep->IsManifoldSolid());
    EXPECT_EQ(brep->CheckTopology(), IW_SUCCESS);
    for (IwFace* face : FacesOf(*brep))
    {
        QUuid kept;
        EXPECT_TRUE(GetUUID(face, kept)); // merged faces keep what tied them to the document
    }
    // Nothing coplanar is left.
    EXPECT_EQ(MergeCoplanarFaces(brep.get()), 0);

    // The four vertices where the slab met the box now join collinear edges.
    ASSERT_EQ(Count(*brep, 2), 12u);
    EXPECT_EQ(MergeEdges(brep.get()), 4);
    EXPECT_EQ(Count(*brep, 2), 8u);
    EXPECT_EQ(Count(*brep, 1), 12u);
    EXPECT_EQ(brep->CheckTopology(), IW_SUCCESS);
}

TEST(BrepCleanup, OnlyVerticesBetweenSmoothlyContinuingEdgesAreRemovable)
{
    auto box = BoxAt(0, 0, 0);
    IwTArray<IwVertex*> corners;
    box->GetVertices(corners);
    EXPECT_FALSE(IsRemovableVertex(corners[0])); // three edges
    EXPECT_FALSE(RemoveVertexIfEdgesMergable(corners[0]));
    EXPECT_EQ(Count(*box, 2), 8u);
    EXPECT_NE(GetFirstEdge(corners[0]), nullptr);

    // A cylinder's circles start and end at one vertex: a closed edge.
    std::unique_ptr<IwBrep> cylinder(NewIwBrep(nullptr));
    IwPrimitiveCreation(cylinder->GetInfiniteRegion()).CreateCone(5, 2, 2, 0, 360, IwAxis2Placement());
    IwTArray<IwVertex*> vertices;
    cylinder->GetVertices(vertices);
    for (IwVertex* vertex : vertices)
        EXPECT_FALSE(IsRemovableVertex(vertex));
    EXPECT_EQ(MergeEdges(cylinder.get()), 0);

    // The seam is the cylinder's own closure, not a slit.
    IwTArray<IwEdge*> edges;
    cylinder->GetEdges(edges);
    for (IwEdge* edge : edges)
        EXPECT_FALSE(IsSlitEdge(edge));
}

TEST(BrepCleanup, ADuplicatedFaceIsKeptAsItsOwnSheet)
{
    auto box = BoxAt(0, 0, 0);
    std::vector<IwBrep*> list{NewIwBrep(box.get()), CopyFace(FacesOf(*box)[3])};
    IwBrep* damaged = NonIntersectingMerge(list);
    ASSERT_NE(damaged, nullptr);
    ASSERT_EQ(Count(*damaged, 0), 7u);
    SewBrep(damaged, false);
    std::vector<IwBrep*> out;
    NormalizeBrep(damaged, out);
    std::size_t faces = 0;
    for (IwBrep* piece : out)
    {
        faces += Count(*piece, 0);
        delete piece;
    }
    EXPECT_EQ(faces, 7u);
    EXPECT_GE(out.size(), 2u);
}

TEST(BrepCleanup, ShrinkEdgesCutsCurvesBackAndReportsEdgesLongerThanTheirCurves)
{
    auto box = BoxAt(0, 0, 0);
    EXPECT_EQ(ShrinkEdges(box.get()).trimmed + ShrinkEdges(box.get()).refused, 0);
    IwTArray<IwEdge*> edges;
    box->GetEdges(edges);
    ASSERT_EQ(edges[0]->GetCurve()->GetOwner(), edges[0]);
    const IwExtent1d natural = edges[0]->GetCurve()->GetNaturalInterval();

    // One end differing by any amount is trimmed; an edge reaching beyond its
    // curve is reported and left for the caller.
    edges[0]->SetInterval({natural.min, natural.max - 1e-9});
    edges[2]->SetInterval({natural.min - 1, natural.max});
    const ShrinkReport report = ShrinkEdges(box.get());
    EXPECT_EQ(report.trimmed, 1);
    EXPECT_EQ(report.refused, 1);
    EXPECT_EQ(edges[0]->GetCurve()->GetNaturalInterval().max, natural.max - 1e-9);
    EXPECT_EQ(Count(*box, 0), 6u); // nothing lost
}

TEST(BrepCleanup, ClosedFacesAndEdgesAreSplitInTwo)
{
    std::unique_ptr<IwBrep> cylinder(NewIwBrep(nullptr));
    IwPrimitiveCreation(cylinder->GetInfiniteRegion()).CreateCone(5, 2, 2, 0, 360, IwAxis2Placement());
    ASSERT_EQ(Count(*cylinder, 0), 3u);
    ASSERT_EQ(Count(*cylinder, 1), 3u); // two circles and the seam
    std::unique_ptr<IwBrep> edgesOnly(NewIwBrep(cylinder.get()));
    EXPECT_EQ(SplitClosedEdges(edgesOnly.get()), 2);
    EXPECT_EQ(Count(*edgesOnly, 1), 5u);
    EXPECT_EQ(edgesOnly->CheckTopology(), IW_SUCCESS);

    EXPECT_EQ(SplitClosedFaces(cylinder.get()), 1);
    EXPECT_EQ(Count(*cylinder, 0), 4u);
    EXPECT_EQ(cylinder->CheckTopology(), IW_SUCCESS);
    EXPECT_EQ(SplitClosedFacesAndEdges(cylinder.get()), 0);
    EXPECT_TRUE(HasAllNURBSSurfaces(cylinder.get()));
    EXPECT_FALSE(HasImplicitOffsets(cylinder.get()));
    EXPECT_FALSE(HasComposites(cylinder.get()));
}

TEST(BrepCleanup, DeletingFacesWireEdgesAndLooseVerticesKeepsTheRest)
{
    auto box = BoxAt(0, 0, 0);
    const QUuid id = QUuid::createUuid();
    SetUUID(FacesOf(*box)[1], id);
    EXPECT_EQ(DeleteFaces(box.get(), {FacesOf(*box)[0], nullptr}), 1);
    EXPECT_EQ(Count(*box, 0), 5u);
    EXPECT_EQ(CountLamina(*box), 4u);
    EXPECT_FALSE(box->IsManifoldSolid());
    QUuid kept;
    ASSERT_TRUE(GetUUID(FacesOf(*box)[0], kept));
    EXPECT_EQ(kept, id);
    EXPECT_EQ(DeleteFaces(box.get(), {}), 0);

    // Every surface here is of the B-spline kind: nothing goes.
    bool allRemoved = true;
    EXPECT_EQ(DeleteNonNURBSSurfaces(box.get(), &allRemoved), 0);
    EXPECT_FALSE(allRemoved);

    // A wire edge between two loose vertices, and a third vertex on its own.
    IwVertex* a = box->CreateVertex(IwPoint3d(20, 0, 0), 0);
    IwVertex* b = box->CreateVertex(IwPoint3d(30, 0, 0), 0);
    box->CreateVertex(IwPoint3d(40, 0, 0), 0);
    IwLine* line = nullptr;
    IwLine::CreateLineSegment(*GetIwContext(), 3, a->GetPoint(), b->GetPoint(), line);
    box->CreateEdge(line, line->GetNaturalInterval(), a, b);
    ASSERT_EQ(Count(*box, 2), 11u);
    EXPECT_EQ(RemoveWireEdges(box.get()), 1);
    EXPECT_EQ(Count(*box, 1), 12u);
    // The B-rep is rebuilt from its faces: the wire edge's vertices went too.
    EXPECT_EQ(Count(*box, 2), 8u);
    EXPECT_EQ(RemoveShellVertices(box.get()), 0);
    box->CreateVertex(IwPoint3d(50, 0, 0), 0);
    EXPECT_EQ(RemoveShellVertices(box.get()), 1);
    EXPECT_EQ(Count(*box, 0), 5u);

    IwFace* face = FacesOf(*box)[0];
    IwSurface* replacement = face->GetSurface()->Copy(*GetIwContext());
    EXPECT_TRUE(ReplaceSurface(face, replacement));
    EXPECT_EQ(face->GetSurface(), replacement);
    EXPECT_FALSE(ReplaceSurface(face, nullptr));
    EXPECT_EQ(box->CheckTopology(), IW_SUCCESS);
}

TEST(BrepCleanup, EdgesAndVerticesThatDriftedOffTheirFacesAreRebuiltFromTheTrims)
{
    auto box = BoxAt(0, 0, 0);
    IwTArray<IwEdge*> edges;
    box->GetEdges(edges);
    IwTArray<IwVertex*> vertices;
    box->GetVertices(vertices);
    const std::size_t faces = Count(*box, 0);

    // An edge's curve pushed half a unit off both its faces, and a vertex moved.
    IwEdge* edge = edges[3];
    IwPoint3d start, end;
    edge->GetCurve()->EvaluatePoint(edge->GetInterval().min, start);
    edge->GetCurve()->EvaluatePoint(edge->GetInterval().max, end);
    const IwVector3d off(0.5, 0.5, 0.5);
    IwLine* drifted = nullptr;
    IwLine::CreateLineSegment(*GetIwContext(), 3, start + off, end + off, drifted);
    edge->SetCurve(drifted);
    edge->SetInterval(drifted->GetNaturalInterval());
    const IwPoint3d corner = vertices[5]->GetPoint();
    vertices[5]->SetPoint(corner + off);
    ASSERT_NE(box->CheckTopology(), IW_SUCCESS);

    EXPECT_GE(UpdateVerticesFromUVCurves(box.get()), 1);
    EXPECT_NEAR((vertices[5]->GetPoint() - corner).Length(), 0, 1e-9);
    EXPECT_EQ(UpdateEdgesFromUVCurves(box.get()), static_cast<int>(edges.GetSize()));
    IwPoint3d rebuilt;
    ASSERT_EQ(edge->GetCurve()->EvaluatePoint(edge->GetInterval().min, rebuilt), IW_SUCCESS);
    EXPECT_NEAR((rebuilt - start).Length(), 0, 1e-6);
    EXPECT_EQ(box->CheckTopology(), IW_SUCCESS);
    EXPECT_EQ(Count(*box, 0), faces);
}

TEST(BrepCleanup, RepairsTriedOnAFaceWithAReversedLoopKeepIt)
{
    // A 10 × 10 square whose only loop runs clockwise about the plane's normal.
    std::unique_ptr<IwBrep> brep(NewIwBrep(nullptr));
    auto* plane = new IwPlane(*GetIwContext(), IwAxis2Placement(), {1, 1}, {{-100, 100}, {-100, 100}});
    const IwPoint3d corners[4] = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
    IwVertex* vertices[4];
    for (int i = 0; i < 4; ++i)
        vertices[i] = brep->CreateVertex(corners[i], 0);
    IwShell* shell = brep->CreateShell(*brep->GetInfiniteRegion());
    IwFace* face = brep->CreateFace(plane, *shell, *shell);
    std::vector<IwLoopEdge> loop;
    for (int i = 0; i < 4; ++i)
    {
        IwLine* line = nullptr;
        IwLine::CreateLineSegment(*GetIwContext(), 3, corners[i], corners[(i + 1) % 4], line);
        loop.push_back(
            {brep->CreateEdge(line, line->GetNaturalInterval(), vertices[i], vertices[(i + 1) % 4]),
             IW_OT_SAME, nullptr});
    }
    brep->CreateLoop(*face, loop);
    ASSERT_EQ(brep->CheckLinks(), IW_SUCCESS);
    ASSERT_NE(brep->CheckTopology(), IW_SUCCESS);

    EXPECT_EQ(MergeCoplanarFaces(brep.get()), 0);
    EXPECT_FALSE(SewBrep(brep.get(), false));
    EXPECT_EQ(MergeEdges(brep.get()), 0);
    EXPECT_EQ(Count(*brep, 0), 1u);
    std::vector<IwBrep*> out;
    NormalizeBrep(brep.release(), out);
    std::size_t faces = 0;
    for (IwBrep* piece : out)
    {
        faces += Count(*piece, 0);
        delete piece;
    }
    EXPECT_EQ(faces, 1u);
}

TEST(BrepCleanup, NormalizingABrepThatCannotBeConvertedHandsItBackWhole)
{
    // A square sheet whose trims lie 3 units off its edges: no conversion, no copy.
    std::unique_ptr<IwBrep> brep(NewIwBrep(nullptr));
    auto* plane = new IwPlane(*GetIwContext(), IwAxis2Placement(), {1, 1}, {{-100, 100}, {-100, 100}});
    const IwPoint3d corners[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    IwVertex* vertices[4];
    for (int i = 0; i < 4; ++i)
        vertices[i] = brep->CreateVertex(corners[i], 0);
    IwShell* shell = brep->CreateShell(*brep->GetInfiniteRegion());
    IwFace* face = brep->CreateFace(plane, *shell, *shell);
    std::vector<IwLoopEdge> loop;
    for (int i = 0; i < 4; ++i)
    {
        IwLine *line = nullptr, *trim = nullptr;
        const IwPoint3d a = corners[i], b = corners[(i + 1) % 4];
        IwLine::CreateLineSegment(*GetIwContext(), 3, a, b, line);
        IwLine::CreateLineSegment(*GetIwContext(), 2, a + IwVector3d(3, 0, 0), b + IwVector3d(3, 0, 0), trim);
        loop.push_back(
            {brep->CreateEdge(line, line->GetNaturalInterval(), vertices[i], vertices[(i + 1) % 4]),
             IW_OT_SAME, trim});
    }
    brep->CreateLoop(*face, loop);
    ASSERT_EQ(brep->CheckLinks(), IW_SUCCESS);

    IwBrep* input = brep.release();
    std::vector<IwBrep*> out;
    NormalizeBrep(input, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], input);
    EXPECT_EQ(Count(*input, 0), 1u);
    delete input;
}

TEST(BrepCleanup, FacesAgainstTheirSurfacesAreTurnedToRunWithThem)
{
    // A box (some faces against their planes), one such face alone, and a
    // cylinder (a seam, and faces that are not planes).
    auto source = BoxAt(0, 0, 0);
    std::vector<std::unique_ptr<IwBrep>> cases;
    cases.emplace_back(NewIwBrep(nullptr));
    IwPrimitiveCreation(cases.back()->GetInfiniteRegion()).CreateCone(5, 2, 2, 0, 360, IwAxis2Placement());
    cases.push_back(BoxAt(0, 0, 0));
    for (IwFace* face : FacesOf(*source))
    {
        std::map<IwFace*, bool> flags;
        CalculateReversedFlags(source.get(), flags);
        if (flags[face])
        {
            cases.emplace_back(CopyFace(face));
            break;
        }
    }
    ASSERT_EQ(cases.size(), 3u);
    for (const auto& brep : cases)
    {
        std::map<IwFace*, bool> before;
        CalculateReversedFlags(brep.get(), before);
        int against = 0;
        for (const auto& entry : before)
            against += entry.second ? 1 : 0;
        const QUuid id = QUuid::createUuid();
        for (IwFace* face : FacesOf(*brep))
            SetUUID(face, id);
        IwExtent3d box;
        ASSERT_EQ(brep->CalcBoundingBox(box), IW_SUCCESS);

        EXPECT_EQ(OrientTrimmedSurfaces(brep.get()), against);
        std::map<IwFace*, bool> after;
        CalculateReversedFlags(brep.get(), after);
        ASSERT_EQ(after.size(), before.size());
        for (const auto& [face, flag] : after)
        {
            EXPECT_FALSE(flag);
            QUuid kept;
            EXPECT_TRUE(GetUUID(face, kept));
        }
        EXPECT_EQ(brep->CheckTopology(), IW_SUCCESS);
        IwExtent3d turned;
        ASSERT_EQ(brep->CalcBoundingBox(turned), IW_SUCCESS);
        EXPECT_NEAR((turned.max - box.max).Length() + (turned.min - box.min).Length(), 0, 1e-9);
    }
}

TEST(BrepCleanup, NeighboursTiltedWithinADegreeCountAsCoplanar)
{
    struct Case
    {
        double degrees, width;
        bool merges;
    };
    // The top of a box at z = 10 and, beyond its edge at x = 0, the bottom of
    // a box `width` wide turned up by `degrees` about that edge (which passes
    // the point of both planes nearest the origin). 0.05 wide at 0.5°, its far
    // edge stays within the model tolerance of the merged plane; 10 wide it
    // would lie 0.087 off, and the merge is refused with the faces kept.
    for (const Case& c : {Case{0.5, 0.05, true}, Case{2.0, 0.05, false}, Case{0.5, 10, false}})
    {
        auto flat = BoxAt(-10, 0, 0);
        const double a = c.degrees * M_PI / 180;
        std::unique_ptr<IwBrep> tilted(NewIwBrep(nullptr));
        IwPrimitiveCreation(tilted->GetInfiniteRegion())
            .CreateBox(c.width, 10, 10,
                       IwAxis2Placement(IwPoint3d(0, 0, 10), IwVector3d(std::cos(a), 0, std::sin(a)),
                                        IwVector3d(0, 1, 0)));
        // The face whose vertices all lie at z = 10 (the flat top), or near it (the tilted bottom).
        const auto faceNear = [](const IwBrep& brep, double slack)
        {
            for (IwFace* face : FacesOf(brep))
            {
                IwTArray<IwEdge*> edges;
                face->GetEdges(edges);
                bool near = true;
                for (IwEdge* edge : edges)
                    near = near && std::fabs(edge->GetStartVertex()->GetPoint().z - 10) < slack;
                if (near)
                    return face;
            }
            return static_cast<IwFace*>(nullptr);
        };
        IwFace* top = faceNear(*flat, 1e-9);
        IwFace* bottom = faceNear(*tilted, 0.5);
        ASSERT_TRUE(top && bottom);
        std::vector<IwBrep*> list{CopyFace(top), CopyFace(bottom)};
        std::unique_ptr<IwBrep> pair(NonIntersectingMerge(list));
        SewBrep(pair.get(), false);
        ASSERT_EQ(CountLamina(*pair), 6u) << c.degrees; // sewn along the common edge
        EXPECT_EQ(MergeCoplanarFaces(pair.get()), c.merges ? 1 : 0) << c.degrees << " " << c.width;
        EXPECT_EQ(Count(*pair, 0), c.merges ? 1u : 2u) << c.degrees << " " << c.width;
        EXPECT_EQ(pair->CheckTopology(), IW_SUCCESS) << c.degrees << " " << c.width;
    }
}
