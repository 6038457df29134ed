#include "TessTestSurfaces.h"

#include "tessellation/TrimBuilder.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwPrimitiveCreation.h"
#include "platform/kernel/IwTopology.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
std::vector<TrimSegment*> Listed(SurfaceNode* cell)
{
    std::vector<TrimSegment*> segments;
    for (TrimSegment* s = cell->trimSegments; s != nullptr; s = s->nextInCell)
    {
        segments.push_back(s);
    }
    return segments;
}

size_t Count(const TrimSegment* s)
{
    size_t n = 0;
    for (const TrimPoint* p = s->head; p != nullptr; p = p->next)
    {
        ++n;
    }
    return n;
}

// A builder walking the first edge use of a unit box's first face through a tree, with the lists it fills.
struct BoxEdgeWalk
{
    std::unique_ptr<IwBrep> brep = std::make_unique<IwBrep>(*GetIwContext(), 0.001);
    IwTArray<IwEdgeuse*> uses;
    std::vector<double> splitParams, trimParams;
    std::vector<uint64_t> trimVertices;
    TrimBuilder builder;

    explicit BoxEdgeWalk(UVKdTree& tree)
    {
        EXPECT_EQ(IwPrimitiveCreation(brep->GetInfiniteRegion()).CreateBox(1, 1, 1, IwAxis2Placement()),
                  IW_SUCCESS);
        IwTArray<IwFace*> faces;
        brep->GetFaces(faces);
        IwTArray<IwLoop*> loops;
        faces[0]->GetLoops(loops);
        loops[0]->GetLoopuse(IW_OT_SAME)->GetEdgeuses(uses);
        builder.tree = &tree;
        builder.edgeuse = uses[0];
        builder.splitParams = &splitParams;
        builder.trimParams = &trimParams;
        builder.trimVertices = &trimVertices;
    }
};

TEST(TrimBuilder, LoopInsideOneCell)
{
    UVKdTree tree(nullptr, AngleSettings(10), false, nullptr);
    std::vector<SurfaceNode*> cells = FlatGrid(tree, {0, 0.5, 1}, {0, 1});
    TrimBuilder builder;
    builder.tree = &tree;
    for (BasePoint2D<double> uv : {BasePoint2D<double>{0.1, 0.1}, {0.3, 0.1}, {0.2, 0.3}, {0.1, 0.1}})
    {
        builder.ProcessTrimPoint(uv, {uv.x, uv.y, 0}, 0);
    }
    builder.End();
    const std::vector<TrimSegment*> listed = Listed(cells[0]);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(Listed(cells[1]).empty());
    const TrimSegment* s = listed[0];
    EXPECT_EQ(s->entrySide, 0u);
    EXPECT_EQ(s->exitSide, 0u);
    // The closing point is merged into the first.
    EXPECT_EQ(Count(s), 3u);
    ASSERT_NE(s->head->replaced, nullptr);
    EXPECT_EQ(s->head->replaced->replacedBy, s->head);
}

TEST(TrimBuilder, CrossingABorderMakesPartnerPoints)
{
    UVKdTree tree(nullptr, AngleSettings(10), false, nullptr);
    std::vector<SurfaceNode*> cells = FlatGrid(tree, {0, 0.5, 1}, {0, 1});
    BoxEdgeWalk walk(tree);
    TrimBuilder& builder = walk.builder;
    BasePoint2D<double> a{0.2, 0.5}, b{0.8, 0.5};
    builder.ProcessTrimPoint(a, {2, 5, 0}, 2);
    builder.ProcessTrimPoint(b, {8, 5, 0}, 8);
    TrimSegment* first = builder.firstSegment;
    TrimSegment* second = builder.currentSegment;
    ASSERT_NE(first, second);
    EXPECT_EQ(first->cell, cells[0]);
    EXPECT_EQ(second->cell, cells[1]);
    EXPECT_EQ(first->exitSide, CellSide_Right);
    EXPECT_EQ(second->entrySide, CellSide_Left);
    const TrimPoint* out = first->tail;
    const TrimPoint* in = second->head;
    EXPECT_EQ(out->uv, (BasePoint2D<double>{0.5, 0.5}));
    EXPECT_EQ(in->uv, out->uv);
    EXPECT_EQ(in->edgeuse, out->edgeuse);
    EXPECT_NEAR(in->edgeParam, 5, 1e-12);
    EXPECT_EQ(in->edgeParam, out->edgeParam);
    EXPECT_EQ(in->edgeVertexIndex, out->edgeVertexIndex);
    EXPECT_EQ(in->edgeVertices, &walk.trimVertices);
    EXPECT_NEAR(in->point.x, 5, 1e-12);
    // Start, crossing and end on the edge; the crossing is a cut the other face needs.
    ASSERT_EQ(walk.trimParams.size(), 3u);
    EXPECT_EQ(walk.trimParams[0], 2);
    EXPECT_NEAR(walk.trimParams[1], 5, 1e-12);
    EXPECT_EQ(walk.trimParams[2], 8);
    EXPECT_EQ(walk.trimVertices.size(), 3u);
    ASSERT_EQ(walk.splitParams.size(), 1u);
    EXPECT_EQ(walk.splitParams[0], walk.trimParams[1]);

    builder.End();
    // The walk back closes the loop: each crossing's two points are partners.
    for (SurfaceNode* cell : cells)
    {
        for (TrimSegment* s : Listed(cell))
        {
            ASSERT_NE(s->head->partner, nullptr);
            EXPECT_EQ(s->head->partner->uv, s->head->uv);
            EXPECT_NE(s->head->partner, s->head);
            EXPECT_EQ(s->tail->partner->uv, s->tail->uv);
        }
    }
    EXPECT_EQ(Listed(cells[0]).size(), 1u);
    EXPECT_EQ(Listed(cells[1]).size(), 1u);
}

TEST(TrimBuilder, AStepFromJustPastASideLeavesThroughIt)
{
    // The last point lies a rounding error (2e-9, a corner jitter) above the
    // top of its cell, and the loop goes on upwards, to a point inside the
    // cell above or exactly on a corner of it: the step leaves through the
    // top at its start, and the point is placed in the cell above.
    const BasePoint2D<double> targets[] = {{0.301, 0.6}, {0.5, 0.75}};
    for (const BasePoint2D<double>& target : targets)
    {
        SCOPED_TRACE(target.y);
        UVKdTree tree(nullptr, AngleSettings(10), false, nullptr);
        const std::vector<SurfaceNode*> cells = FlatGrid(tree, {0, 0.5, 1}, {0, 0.5, 0.75, 1});
        TrimBuilder builder;
        builder.tree = &tree;
        BasePoint2D<double> first{0.3, 0.3};
        builder.ProcessTrimPoint(first, {first.x, first.y, 0}, 0);
        BasePoint2D<double> inside{0.3, 0.4};
        builder.ProcessTrimPoint(inside, {inside.x, inside.y, 0}, 0);
        ASSERT_EQ(builder.currentSegment->cell, cells[0]);
        builder.currentSegment->tail->uv = {0.3, 0.5 + 2e-9};
        BasePoint2D<double> uv = target;
        builder.ProcessTrimPoint(uv, {uv.x, uv.y, 0}, 0);
        EXPECT_EQ(builder.firstSegment->exitSide, CellSide_Top);
        EXPECT_EQ(builder.currentSegment->cell, cells[2]);
        EXPECT_NEAR(builder.currentSegment->tail->uv.x, target.x, 1e-8);
        EXPECT_EQ(builder.currentSegment->tail->uv.y, target.y);
        EXPECT_FALSE(builder.failed);
    }
}

TEST(TrimBuilder, CornersInsideTheSquareAreJittered)
{
    const UVDomain cell{0.5, 0.5, 1, 1};
    struct Case
    {
        BasePoint2D<double> uv;
        BasePoint2D<double> previous;
        bool moved;
        double u;
    };
    const Case cases[] = {
        {{0.5, 0.5}, {0.7, 0.7}, true, 0.5 + 2e-9},
        {{1, 0.5}, {0.7, 0.7}, false, 1},    // on the square's border
        {{0.5, 0.5}, {0.5, 0.7}, false, 0.5}, // level with the previous point in u
        {{0.6, 0.5}, {0.7, 0.7}, false, 0.6}, // on a side, not a corner
    };
    for (const Case& c : cases)
    {
        BasePoint2D<double> uv = c.uv;
        EXPECT_EQ(JitterFromCorner(cell, uv, c.previous), c.moved);
        EXPECT_EQ(uv.x, c.u);
        EXPECT_EQ(uv.y, c.uv.y);
    }
    const UVDomain inner{0.25, 0.5, 0.5, 1};
    BasePoint2D<double> atMax{0.5, 1 - 1e-12};
    EXPECT_FALSE(JitterFromCorner(inner, atMax, {0.3, 0.7}));
}

TEST(TrimBuilder, SamplesInsideACellSnapOnlyNearItsSides)
{
    struct Case
    {
        BasePoint2D<double> sample;
        BasePoint2D<double> kept;
    };
    // The lower left cell is [0, 0.5] x [0, 0.5]; its snapping band is 5e-9 wide.
    const Case cases[] = {
        {{0.25, 0.4}, {0.25, 0.4}},
        {{0.5 - 6e-9, 0.4}, {0.5 - 6e-9, 0.4}},
        {{0.5 - 4e-9, 0.4}, {0.5, 0.4}},
        {{0.2, 1e-12}, {0.2, 0}},
        {{4e-9, 0.3}, {0, 0.3}},
        // Snapped onto a corner inside the face's square, then moved off it.
        {{0.5 - 1e-10, 0.5 - 1e-10}, {0.5 - 2e-9, 0.5}},
    };
    for (const Case& c : cases)
    {
        UVKdTree tree(nullptr, AngleSettings(10), false, nullptr);
        FlatGrid(tree, {0, 0.5, 1}, {0, 0.5, 1});
        TrimBuilder builder;
        builder.tree = &tree;
        BasePoint2D<double> first{0.25, 0.25};
        builder.ProcessTrimPoint(first, {first.x, first.y, 0}, 0);
        BasePoint2D<double> uv = c.sample;
        builder.ProcessTrimPoint(uv, {uv.x, uv.y, 0}, 0);
        EXPECT_EQ(uv, c.kept) << c.sample.x << ", " << c.sample.y;
        ASSERT_EQ(builder.currentSegment, builder.firstSegment);
        EXPECT_EQ(builder.currentSegment->tail->uv, c.kept);
    }
}

TEST(TrimBuilder, SnapToEdges)
{
    UVKdTree tree(nullptr, AngleSettings(10), false, nullptr);
    std::vector<SurfaceNode*> cells = FlatGrid(tree, {0, 0.5, 1}, {0, 1});
    BasePoint2D<double> uv{0.5 - 1e-10, 1.2};
    SnapToEdges(cells[0], uv);
    EXPECT_EQ(uv, (BasePoint2D<double>{0.5, 1}));
    BasePoint2D<double> inside{0.25, 0.5};
    SnapToEdges(cells[0], inside);
    EXPECT_EQ(inside, (BasePoint2D<double>{0.25, 0.5}));
    BasePoint2D<double> below{-1, 1e-9};
    SnapToEdges(cells[0], below);
    EXPECT_EQ(below, (BasePoint2D<double>{0, 0}));
}
// A point on an edge a hair's breadth from the side shared by four cells, the next one beyond the
// corner: the crossing is taken at the point itself (it lies within the tolerance), and the walk goes
// on from the side, not from where the point lies outside the next cell. Circling the corner, the
// walk used to make segments until memory ran out.
TEST(TrimBuilder, CrossingTakenAtAPointNearACornerGoesOn)
{
    UVKdTree tree(nullptr, AngleSettings(10), false, nullptr);
    std::vector<SurfaceNode*> cells = FlatGrid(tree, {0, 0.5, 1}, {0, 0.5, 1});
    BoxEdgeWalk walk(tree);
    TrimBuilder& builder = walk.builder;
    builder.toleranceSq = 1e-6;
    const BasePoint2D<double> points[] = {{0.3, 0.7}, {0.5 - 5e-8, 0.5 + 1e-4}, {0.6, 0.3}};
    double t = 0;
    for (BasePoint2D<double> uv : points)
    {
        builder.ProcessTrimPoint(uv, {10 * uv.x, 10 * uv.y, 0}, t);
        t += 1;
    }
    EXPECT_FALSE(builder.failed);
    ASSERT_NE(builder.currentSegment, nullptr);
    EXPECT_EQ(builder.currentSegment->cell, cells[1]);
    EXPECT_EQ(builder.currentSegment->tail->uv, points[2]);
    // Every segment's points lie in its cell.
    for (TrimSegment* s = builder.firstSegment; s != nullptr; s = s->next)
    {
        const UVDomain& d = s->cell->domain;
        for (const TrimPoint* p = s->head; p != nullptr; p = p->next)
        {
            EXPECT_TRUE(p->uv.x >= d.uMin && p->uv.x <= d.uMax && p->uv.y >= d.vMin && p->uv.y <= d.vMax)
                << p->uv.x << " " << p->uv.y;
        }
    }
}
// A straight step may cross as many cells as the face has. With more cells than one chunk of the cell pool
// holds (here 2,050 against 2,048) the count must be of all of them, not of the cells in the last chunk:
// each side of this loop crosses 40 cells, and the loop goes in whole.
TEST(TrimBuilder, AStepCrossesAsManyCellsAsTheFaceHas)
{
    UVKdTree tree(nullptr, AngleSettings(10), false, nullptr);
    std::vector<double> u(42), v(51);
    for (size_t i = 0; i < u.size(); ++i)
        u[i] = double(i) / double(u.size() - 1);
    for (size_t j = 0; j < v.size(); ++j)
        v[j] = double(j) / double(v.size() - 1);
    const std::vector<SurfaceNode*> cells = FlatGrid(tree, u, v);
    ASSERT_GT(cells.size(), tree.vars.bezierNodePool.ChunkSize());
    EXPECT_EQ(tree.CellCount(), cells.size());
    TrimBuilder builder;
    builder.tree = &tree;
    const BasePoint2D<double> corners[] = {{0.01, 0.01}, {0.99, 0.01}, {0.99, 0.99}, {0.01, 0.99}, {0.01, 0.01}};
    for (BasePoint2D<double> uv : corners)
        builder.ProcessTrimPoint(uv, {uv.x, uv.y, 0}, 0);
    builder.End();
    EXPECT_FALSE(builder.failed);
    size_t trimmed = 0;
    for (SurfaceNode* cell : cells)
        trimmed += cell->trimSegments != nullptr;
    // The cells along the loop: 2 × 41 + 2 × 50 less the four corners.
    EXPECT_EQ(trimmed, 178u);
}
} // namespace
