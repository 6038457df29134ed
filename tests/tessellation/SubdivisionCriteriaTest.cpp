#include "TessTestSurfaces.h"

#include "../kernel/TestView.h"
#include "kernel/LinearizeBezier.h"
#include "tessellation/SubdivisionCriteria.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A one-cell tree over the patch, refined.
std::vector<SurfaceNode*> Refine(UVKdTree& tree, const RationalBezierSurface& patch)
{
    BezierNode* cell =
        BezierNode::Create(tree.vars.bezierNodePool, tree.vars.controlPointPool, patch, nullptr);
    EvaluateCornerNormal(patch, 0, cell->cornerNormal0);
    EvaluateCornerNormal(patch, 3, cell->cornerNormal3);
    std::vector<SurfaceNode*> cells{cell};
    const double params[] = {0, 1};
    EXPECT_TRUE(tree.InitializeFromSurfaces(2, 2, params, params, cells));
    tree.Subdivide();
    cells.clear();
    CollectCells(tree.root, cells);
    return cells;
}
} // namespace

TEST(SubdivisionCriteria, FlatBilinearPatchNeverSplits)
{
    UVKdTree tree(nullptr, AngleSettings(1, true), false, nullptr);
    EXPECT_EQ(Refine(tree, FlatPatch(2, 2)).size(), 1u);
}

TEST(SubdivisionCriteria, DetailedInflectionsSplitFlatBicubicTwicePerLineage)
{
    {
        UVKdTree tree(nullptr, AngleSettings(10, false), false, nullptr);
        EXPECT_EQ(Refine(tree, FlatPatch(4, 4)).size(), 1u);
    }
    UVKdTree tree(nullptr, AngleSettings(10, true), false, nullptr);
    std::vector<SurfaceNode*> cells = Refine(tree, FlatPatch(4, 4));
    ASSERT_EQ(cells.size(), 16u);
    for (SurfaceNode* cell : cells)
    {
        EXPECT_EQ(cell->uSplitCount, 2u);
        EXPECT_EQ(cell->vSplitCount, 2u);
    }
}

// A surface that turns one way only is cut across its turning only, however far its corner normals are
// apart: a quarter of a cylinder, bent along u and straight along v, comes in columns.
TEST(SubdivisionCriteria, PatchTurningOneWayIsCutAcrossItsTurningOnly)
{
    const double w = std::sqrt(0.5);
    RationalBezierSurface patch;
    patch.Allocate(3, 2);
    const BasePoint3D<double> arc[3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const double weights[3] = {1, w, 1};
    for (uint32_t j = 0; j < 2; ++j)
    {
        for (uint32_t i = 0; i < 3; ++i)
        {
            const double z = 2.0 * j;
            patch.points[j * 3 + i] = {arc[i].x * weights[i], arc[i].y * weights[i], z * weights[i],
                                       weights[i]};
        }
    }
    UVKdTree tree(nullptr, AngleSettings(12), false, nullptr);
    std::vector<SurfaceNode*> cells = Refine(tree, patch);
    // 90 degrees take three halvings to come within 12.
    ASSERT_EQ(cells.size(), 8u);
    for (SurfaceNode* cell : cells)
    {
        EXPECT_EQ(cell->uSplitCount, 3u);
        EXPECT_EQ(cell->vSplitCount, 0u);
        const auto* bezier = static_cast<BezierNode*>(cell);
        EXPECT_GT(bezier->cornerNormal0.Dot(bezier->cornerNormal3), std::cos(12 * M_PI / 180));
    }
}

// A patch that turns both ways is cut across its parent's cut, or across the longer side of a lone cell.
TEST(SubdivisionCriteria, PatchTurningBothWaysSplitsAcrossItsParentsCut)
{
    // A bump: every boundary polygon rises and falls by about 53 degrees.
    const RationalBezierSurface patch = Patch(3, 3, [](uint32_t i, uint32_t j) {
        return BasePoint3D<double>{double(i), double(j), 0.5 * ((i == 1) + (j == 1))};
    });
    UVKdTree tree(nullptr, AngleSettings(12), false, nullptr);
    std::vector<SurfaceNode*> cells = Refine(tree, patch);
    // The lone square root cell is cut at constant v (the tie rule), its halves then across that cut.
    auto* root = static_cast<SplitNode*>(tree.root);
    ASSERT_EQ(root->kind, 1);
    EXPECT_EQ(root->dir, SplitDir_V);
    ASSERT_EQ(root->low->kind, 1);
    EXPECT_EQ(static_cast<SplitNode*>(root->low)->dir, SplitDir_U);
    for (SurfaceNode* cell : cells)
    {
        const auto* bezier = static_cast<BezierNode*>(cell);
        EXPECT_GT(bezier->cornerNormal0.Dot(bezier->cornerNormal3), std::cos(12 * M_PI / 180));
    }
}

TEST(SubdivisionCriteria, TurningSidesAreHalvedAlongThemselves)
{
    // A flat ring sector: rows (along u) are arcs of 30 degrees at radii 10 and
    // 10.5, columns are straight. The corner normals agree, so only the rows'
    // turning splits it, and only cuts at constant u halve that turning; a cut
    // at constant v would leave ever thinner cells with the same long arcs.
    const double half = 15 * M_PI / 180;
    const double w = std::cos(half);
    RationalBezierSurface patch;
    patch.Allocate(3, 2);
    for (uint32_t j = 0; j < 2; ++j)
    {
        const double r = 10 + 0.5 * j;
        const BasePoint3D<double> arc[3] = {
            {r, 0, 0}, {r, r * std::tan(half), 0}, {r * std::cos(2 * half), r * std::sin(2 * half), 0}};
        const double weights[3] = {1, w, 1};
        for (uint32_t i = 0; i < 3; ++i)
        {
            patch.points[j * 3 + i] = {arc[i].x * weights[i], arc[i].y * weights[i], 0, weights[i]};
        }
    }
    UVKdTree tree(nullptr, AngleSettings(10), false, nullptr);
    std::vector<SurfaceNode*> cells = Refine(tree, patch);
    // 30 degrees take two halvings to come within 10.
    ASSERT_EQ(cells.size(), 4u);
    for (SurfaceNode* cell : cells)
    {
        EXPECT_EQ(cell->uSplitCount, 2u);
        EXPECT_EQ(cell->vSplitCount, 0u);
    }
}

TEST(SubdivisionCriteria, ScreenToleranceChoosesTheBulgingDirection)
{
    // Rows (along u) bulge by one pixel in the parallel test view; columns are straight.
    RationalBezierSurface patch =
        Patch(3, 2,
              [](uint32_t i, uint32_t j) {
                  return BasePoint3D<double>{10.0 * i, 10.0 * j + (i == 1 ? 2.0 : 0.0), 0};
              });
    TestView view = TestView::Parallel();
    LinearizeScreenInfo info;
    info.view = &view;
    info.tolerance = 0.25;
    bool splitU = false, splitV = false;
    EXPECT_FALSE(TestIsInScreenSpaceTolerance(patch, &info, splitU, splitV));
    EXPECT_TRUE(splitU);
    EXPECT_FALSE(splitV);
    info.tolerance = 1.01;
    EXPECT_TRUE(TestIsInScreenSpaceTolerance(patch, &info, splitU, splitV));

    // The same patch partly behind the near plane of a perspective view counts as within.
    TestView perspective = TestView::Perspective(true);
    info.view = &perspective;
    info.tolerance = 0.25;
    EXPECT_TRUE(TestIsInScreenSpaceTolerance(patch, &info, splitU, splitV));
    EXPECT_FALSE(splitU || splitV);

    // In a tree the flat patch is refined by the screen test alone, along u.
    info.view = &view;
    UVKdTree tree(nullptr, AngleSettings(45), false, &info);
    std::vector<SurfaceNode*> cells = Refine(tree, patch);
    EXPECT_GT(cells.size(), 1u);
    for (SurfaceNode* cell : cells)
    {
        EXPECT_EQ(cell->vSplitCount, 0u);
    }
}
