#include "BrepTestShapes.h"

#include "kernel/BrepCleanup.h"
#include "kernel/BrepSewing.h"
#include "kernel/FaceCopy.h"
#include "kernel/KernelAttributes.h"
#include "kernel/KernelContext.h"
#include "kernel/KernelTolerance.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwFaceSplitting.h"
#include "platform/kernel/IwSew.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <cmath>

namespace
{

// The six faces of a 10-unit box, each a separate sheet in one B-rep; face i is
// taken from a box moved by `gap` along that face's outward normal, so that the
// edges of neighbouring faces lie gap·√2 apart.
std::unique_ptr<IwBrep> SeparateBoxFaces(double gap)
{
    const double normals[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    std::vector<IwBrep*> pieces;
    for (int i = 0; i < 6; ++i)
    {
        auto box = BoxAt(gap * normals[i][0], gap * normals[i][1], gap * normals[i][2]);
        // The face of the moved box that faces along normal i.
        for (IwFace* face : FacesOf(*box))
        {
            IwExtent3d extent;
            IwTArray<IwEdge*> edges;
            face->GetEdges(edges);
            IwPoint3d sum(0, 0, 0);
            for (IwEdge* edge : edges)
                sum = sum + edge->GetStartVertex()->GetPoint();
            const double c[3] = {sum.x / edges.GetSize() - 5, sum.y / edges.GetSize() - 5,
                                 sum.z / edges.GetSize() - 5};
            if (c[0] * normals[i][0] + c[1] * normals[i][1] + c[2] * normals[i][2] > 4.9)
            {
                SetUUID(face, QUuid::createUuid());
                pieces.push_back(CopyFace(face));
            }
        }
    }
    EXPECT_EQ(pieces.size(), 6u);
    return std::unique_ptr<IwBrep>(NonIntersectingMerge(pieces));
}

std::size_t SolidRegions(const IwBrep& brep)
{
    IwTArray<IwRegion*> regions;
    brep.GetRegions(regions);
    std::size_t count = 0;
    for (IwRegion* region : regions)
        count += !region->IsInfiniteRegion() && !region->IsVoidRegion() ? 1 : 0;
    return count;
}

} // namespace

TEST(BrepSewing, SixSeparateFacesOfABoxSewIntoOneValidSolidKeepingTheirIds)
{
    auto brep = SeparateBoxFaces(0);
    ASSERT_NE(brep, nullptr);
    EXPECT_EQ(FacesOf(*brep).GetSize(), 6u);
    EXPECT_EQ(CountLamina(*brep), 24u);
    EXPECT_TRUE(HasLaminaEdges(brep.get()));

    EXPECT_TRUE(SewBrep(brep.get(), false));
    EXPECT_FALSE(HasLaminaEdges(brep.get()));
    EXPECT_TRUE(brep->IsManifoldSolid());
    EXPECT_EQ(SolidRegions(*brep), 1u);
    EXPECT_EQ(brep->CheckTopology(), IW_SUCCESS);
    for (IwFace* face : FacesOf(*brep))
    {
        QUuid id;
        EXPECT_TRUE(GetUUID(face, id));
    }
}

TEST(BrepSewing, GapsNeedTheLaterPassesAndTooWideGapsStayOpen)
{
    struct Case
    {
        double gapInR; // in units of the relative tolerance
        bool closes;
    };
    const double r = GetRelativeTolerance(BoxAt(0, 0, 0).get(), false);
    for (const Case& c : {Case{1, true}, Case{2.5, true}, Case{20, false}})
    {
        auto brep = SeparateBoxFaces(c.gapInR * r);
        ASSERT_NE(brep, nullptr);
        if (c.gapInR == 2.5)
        {
            // Edges 2.5·√2·r apart: the fourth pass (2·r) is not enough, the fifth (5·r) is.
            std::unique_ptr<IwBrep> fourth(NewIwBrep(brep.get()));
            long before = 0, after = 0;
            IwSew(2 * r).DoSewing(*fourth, before, after);
            EXPECT_GT(after, 0);
        }
        EXPECT_EQ(SewBrep(brep.get(), false), c.closes) << c.gapInR;
        EXPECT_EQ(HasLaminaEdges(brep.get()), !c.closes) << c.gapInR;
        EXPECT_EQ(SolidRegions(*brep), c.closes ? 1u : 0u) << c.gapInR;
        EXPECT_EQ(FacesOf(*brep).GetSize(), 6u) << c.gapInR;
        if (c.closes)
            EXPECT_EQ(brep->CheckTopology(), IW_SUCCESS) << c.gapInR;
    }
}

TEST(BrepSewing, ResetTolerancesSetsTheBrepFacesEdgesAndVertices)
{
    auto brep = BoxAt(0, 0, 0);
    ResetTolerances(brep.get(), 0.01, false);
    EXPECT_EQ(brep->GetTolerance(), 0.01);
    EXPECT_EQ(FacesOf(*brep)[0]->GetTolerance(), 0.01);
    IwTArray<IwEdge*> edges;
    brep->GetEdges(edges);
    EXPECT_DOUBLE_EQ(edges[0]->GetTolerance(), 0.01 / 100000);
    ResetTolerances(brep.get(), -1, true);
    EXPECT_DOUBLE_EQ(edges[0]->GetTolerance(), GetRelativeTolerance(brep.get(), false));
}

// An edge the reset tightens keeps what its trims need where it allowed that before: one edge of a box is
// moved off its faces by `offset` after it and its vertices had been given `before`.
TEST(BrepSewing, ResetTolerancesKeepsWhatTheTrimsOfAnEdgeNeedWithinItsOldTolerance)
{
    struct Case
    {
        double before, offset, edge;
    } cases[] = {
        {1e-2, 3e-3, 1.05 * 3e-3}, // the trims' distance with its margin
        // The margin held to what the edge had, down to the distance itself (as OCCT leaves the edges it
        // makes, a sphere's crossings with a solid): the edge keeps what it had.
        {1.05 * 3e-3 * (1 - 1e-6), 3e-3, 1.05 * 3e-3 * (1 - 1e-6)},
        {3e-3, 3e-3, 3e-3},
        // Set a rounding below the distance: measured again it comes out above, and the edge keeps what it
        // had; farther below it is reset.
        {3e-3 * (1 - 1e-11), 3e-3, 3e-3 * (1 - 1e-11)},
        {3e-3 * (1 - 1e-6), 3e-3, 1e-8},
        {2e-3, 3e-3, 1e-8},        // farther than the edge allowed: reset as usual
        {1e-2, 0, 1e-8},           // trims on the edge: nothing to keep
    };
    for (const Case& c : cases)
    {
        auto brep = BoxAt(0, 0, 0);
        IwTArray<IwEdge*> edges;
        brep->GetEdges(edges);
        IwEdge* moved = edges[0];
        ASSERT_EQ(moved->GetCurve()->Transform(
                      IwAxis2Placement(IwPoint3d(0, 0, c.offset), IwVector3d(1, 0, 0), IwVector3d(0, 1, 0)),
                      nullptr),
                  IW_SUCCESS);
        moved->SetTolerance(c.before, 0);
        moved->GetStartVertex()->SetTolerance(c.before, 0);
        moved->GetEndVertex()->SetTolerance(c.before, 0);
        ResetTolerances(brep.get(), 1e-3, false);
        EXPECT_NEAR(moved->GetTolerance(), c.edge, 1e-12) << c.before << " " << c.offset;
        // The curve's ends lie as far from the vertices as the curve from its trims.
        EXPECT_GE(moved->GetStartVertex()->GetTolerance(), c.edge) << c.before << " " << c.offset;
        EXPECT_GE(moved->GetEndVertex()->GetTolerance(), c.edge) << c.before << " " << c.offset;
        EXPECT_DOUBLE_EQ(edges[1]->GetTolerance(), 1e-8);
    }
}

// A vertex keeps what the ends of its edges' curves and trims need, within the tolerance it had, while the
// edges, which run with their trims, are reset: OCCT leaves the ends of some edges it makes apart (the
// threads of its bottle, 6e-3) and its checker takes a vertex only where it holds them. One vertex of a box
// is moved `offset` off the corner where its edges end, after it had been given `before`.
TEST(BrepSewing, ResetTolerancesKeepsWhatTheEndsOfTheEdgesAtAVertexNeed)
{
    struct Case
    {
        double before, offset, vertex;
        bool valid;
    } cases[] = {
        {1e-2, 3e-3, 1.05 * 3e-3, true}, // the ends' distance with its margin
        {2e-3, 3e-3, 2e-3, false},       // farther than the vertex held: what it had
        {1e-2, 0, 1e-8, true},           // the ends at the vertex: nothing to keep
    };
    for (const Case& c : cases)
    {
        auto brep = BoxAt(0, 0, 0);
        IwTArray<IwVertex*> vertices;
        brep->GetVertices(vertices);
        IwVertex* moved = vertices[0];
        moved->SetPoint(moved->GetPoint() + IwVector3d(0, 0, c.offset));
        moved->SetTolerance(c.before, 0);
        ResetTolerances(brep.get(), 1e-3, false);
        EXPECT_NEAR(moved->GetTolerance(), c.vertex, 1e-12) << c.before << " " << c.offset;
        EXPECT_DOUBLE_EQ(vertices[1]->GetTolerance(), 1e-8);
        IwTArray<IwEdge*> edges;
        moved->GetEdges(edges);
        for (const IwEdge* edge : edges)
            EXPECT_DOUBLE_EQ(edge->GetTolerance(), 1e-8);
        EXPECT_EQ(brep->CheckTopology() == IW_SUCCESS, c.valid) << c.before << " " << c.offset;
    }
}

TEST(BrepSewing, NormalizeSplitsSolidsAndSheets)
{
    // Two disjoint boxes: two solids.
    {
        std::vector<IwBrep*> list{BoxAt(0, 0, 0).release(), BoxAt(20, 0, 0).release()};
        IwBrep* both = NonIntersectingMerge(list);
        ASSERT_NE(both, nullptr);
        EXPECT_EQ(list[1], nullptr);
        std::vector<IwBrep*> out;
        NormalizeBrep(both, out);
        ASSERT_EQ(out.size(), 2u);
        for (IwBrep* piece : out)
        {
            EXPECT_TRUE(piece->IsManifoldSolid());
            EXPECT_EQ(FacesOf(*piece).GetSize(), 6u);
            delete piece;
        }
    }
    // A box and a loose face: the box first, then the face.
    {
        auto other = BoxAt(30, 0, 0);
        std::vector<IwBrep*> list{BoxAt(0, 0, 0).release(), CopyFace(FacesOf(*other)[0])};
        IwBrep* both = NonIntersectingMerge(list);
        ASSERT_NE(both, nullptr);
        std::vector<IwBrep*> out;
        NormalizeBrep(both, out);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_TRUE(out[0]->IsManifoldSolid());
        EXPECT_EQ(FacesOf(*out[1]).GetSize(), 1u);
        EXPECT_EQ(CountLamina(*out[1]), 4u);
        for (IwBrep* piece : out)
            delete piece;
    }
    // One clean solid comes back as itself.
    {
        IwBrep* box = BoxAt(0, 0, 0).release();
        std::vector<IwBrep*> out;
        NormalizeBrep(box, out);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], box);
        delete box;
    }
}

TEST(BrepSewing, ChunksAndFaceuseWalksStopAtTheirFences)
{
    auto box = BoxAt(0, 0, 0);
    const IwTArray<IwFace*> faces = FacesOf(*box);
    // Two separate sheets: two chunks, in the order of their first faces.
    std::unique_ptr<IwBrep> sheets;
    {
        auto far = BoxAt(40, 0, 0);
        std::vector<IwBrep*> list{CopyFaces(box.get(), std::vector<IwFace*>{faces[0], faces[2]}),
                                  CopyFace(FacesOf(*far)[1])};
        sheets.reset(NonIntersectingMerge(list));
    }
    ASSERT_NE(sheets, nullptr);
    std::vector<std::vector<IwFace*>> chunks;
    GatherContiguousChunks(sheets.get(), chunks);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].size() + chunks[1].size(), 3u);
    EXPECT_EQ(chunks[0].front(), FacesOf(*sheets)[0]);

    // Across the manifold edges of a solid every face is reached, once each.
    std::vector<IwFaceuse*> uses;
    CollectAdjacentFaceuses(faces[0]->GetFaceuse(IW_OT_SAME), uses);
    EXPECT_EQ(uses.size(), 6u);
    EXPECT_EQ(uses.front(), faces[0]->GetFaceuse(IW_OT_SAME));

    // A face whose edges are all lamina: only the start.
    std::unique_ptr<IwBrep> single(CopyFace(faces[3]));
    uses.clear();
    CollectAdjacentFaceuses(FacesOf(*single)[0]->GetFaceuse(IW_OT_OPPOSITE), uses);
    EXPECT_EQ(uses.size(), 1u);
}

namespace
{
TEST(BrepSewing, NormalizeDeletesTheSlitOfACutEndingInsideAFace)
{
    // The top face is cut across, and by a cut that runs in from its side and ends inside it.
    auto box = BoxAt(0, 0, 0);
    IwLine *across = nullptr, *into = nullptr;
    IwLine::CreateLineSegment(*GetIwContext(), 3, {5, -1, 10}, {5, 11, 10}, across);
    IwLine::CreateLineSegment(*GetIwContext(), 3, {0, 5, 10}, {3, 5, 10}, into);
    std::unique_ptr<IwCurve> a(across), b(into);
    ASSERT_EQ(IwSplitFacesAlongCurves(*box, {a.get(), b.get()}, 1e-7), IW_SUCCESS);
    const auto slits = [](const IwBrep& brep)
    {
        IwTArray<IwEdge*> edges;
        brep.GetEdges(edges);
        return std::count_if(edges.begin(), edges.end(), [](IwEdge* edge) { return IsSlitEdge(edge); });
    };
    ASSERT_EQ(slits(*box), 1);
    EXPECT_TRUE(box->IsManifoldSolid());
    std::vector<IwBrep*> out;
    IwBrep* input = box.release();
    NormalizeBrep(input, out);
    ASSERT_EQ(out.size(), 1u);
    std::unique_ptr<IwBrep> normalized(out.front());
    EXPECT_EQ(slits(*normalized), 0);
    EXPECT_TRUE(normalized->IsManifoldSolid());
    EXPECT_EQ(normalized->CheckTopology(), IW_SUCCESS);
}
} // namespace
