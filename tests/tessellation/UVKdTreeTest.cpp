/*
 * Checks a k-d tree that divides the unit square of a surface's parameters into cells, with split
 * nodes inside and surface nodes as leaves. The tests build a tree from a grid or a kernel
 * surface, cut more cells with SubdivideSrfNode and then read the nodes directly. CollectCells
 * gathers the leaves, and ExpectConsistent compares their side lists and corner entries with what
 * the cell rectangles say. Grid cells are numbered with u running fastest.
 */
#include "TessTestSurfaces.h"

#include "platform/kernel/IwBSplineSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
const MeshSettings c_Settings = AngleSettings(10);

SplitNode* AsSplit(UVKdTreeNode* node)
{
    return node != nullptr && node->kind == 1 ? static_cast<SplitNode*>(node) : nullptr;
}

int CountEntries(const NeighborListNode* list)
{
    int n = 0;
    for (; list != nullptr; list = list->next)
    {
        ++n;
    }
    return n;
}

// Bit 0 of the corner number picks uMax and bit 1 picks vMax, so corner 2 is (uMin, vMax). Callers
// compare the points exactly, so cells that meet must hold identical coordinates.
BasePoint2D<double> CornerPoint(const UVDomain& d, int corner)
{
    return {(corner & 1) ? d.uMax : d.uMin, (corner & 2) ? d.vMax : d.vMin};
}

// Whether each entry of a corner list lies across the corner in u and in v from
// the corner's own cell: corner 0 {left, diagonal, below} and so on.
constexpr bool c_AcrossU[4][3] = {
    {true, true, false}, {false, true, true}, {false, true, true}, {true, true, false}};
// Entry 1 is across in both directions in each row: the diagonal cell. For corner 3 the two tables
// make entry 0 the cell to the right and entry 2 the one above.
constexpr bool c_AcrossV[4][3] = {
    {false, true, true}, {true, true, false}, {true, true, false}, {false, true, true}};
// The corner of the entry's cell that lies on the shared point. Diagonal cells touch with opposite
// corners, so the middle column is 3 minus the corner.
constexpr int c_TouchCorner[4][3] = {{1, 3, 2}, {3, 2, 0}, {0, 1, 3}, {2, 0, 1}};

// Every side entry has a twin pointing back from the opposite side of a cell
// that really touches that side; every corner entry names a cell with its own
// corner at the point on the listed side; four cells meeting at a point list
// each other. The cells tile the square.
void ExpectConsistent(UVKdTree& tree)
{
    std::vector<SurfaceNode*> cells;
    CollectCells(tree.root, cells);
    double area = 0;
    for (SurfaceNode* cell : cells)
    {
        const UVDomain& d = cell->domain;
        area += (d.uMax - d.uMin) * (d.vMax - d.vMin);
        for (int side = 0; side < 4; ++side)
        {
            const int opposite = (side + 2) % 4;
            for (NeighborListNode* entry = cell->neighbors[side]; entry != nullptr; entry = entry->next)
            {
                ASSERT_NE(entry->twin, nullptr);
                ASSERT_EQ(entry->twin->neighbor, cell);
                ASSERT_EQ(entry->twin->twin, entry);
                // A matching twin pointer is not enough: the twin must also be linked in the
                // neighbour's list, or a walk along that list would miss this cell.
                bool listed = false;
                for (NeighborListNode* back = entry->neighbor->neighbors[opposite]; back != nullptr;
                     back = back->next)
                {
                    listed = listed || back == entry->twin;
                }
                ASSERT_TRUE(listed);
                const UVDomain& b = entry->neighbor->domain;
                switch (side)
                {
                case Side_Left:
                    ASSERT_EQ(b.uMax, d.uMin);
                    break;
                case Side_Right:
                    ASSERT_EQ(b.uMin, d.uMax);
                    break;
                case Side_Top:
                    ASSERT_EQ(b.vMin, d.vMax);
                    break;
                default:
                    ASSERT_EQ(b.vMax, d.vMin);
                    break;
                }
                if (side == Side_Left || side == Side_Right)
                {
                    ASSERT_TRUE(b.vMin < d.vMax && b.vMax > d.vMin);
                }
                else
                {
                    ASSERT_TRUE(b.uMin < d.uMax && b.uMax > d.uMin);
                }
            }
        }
        for (int corner = 0; corner < 4; ++corner)
        {
            const BasePoint2D<double> p = CornerPoint(d, corner);
            std::vector<SurfaceNode*> meeting;
            for (SurfaceNode* other : cells)
            {
                for (int c = 0; c < 4; ++c)
                {
                    if (other != cell && CornerPoint(other->domain, c) == p)
                    {
                        meeting.push_back(other);
                    }
                }
            }
            for (int e = 0; e < 3; ++e)
            {
                SurfaceNode* entry = cell->cornerNeighbors[corner][e];
                if (entry == nullptr)
                {
                    // An empty entry is allowed at the border of the square and at a T joint,
                    // where the cell across has no corner at p. Three other cells with a corner at
                    // p make a full cross, and then each entry must be set.
                    ASSERT_NE(meeting.size(), 3u) << "four cells meet but a corner entry is missing";
                    continue;
                }
                ASSERT_EQ(CornerPoint(entry->domain, c_TouchCorner[corner][e]), p);
                const double cu = 0.5 * (entry->domain.uMin + entry->domain.uMax);
                const double cv = 0.5 * (entry->domain.vMin + entry->domain.vMax);
                const bool ownLeft = (corner & 1) != 0;
                const bool ownBelow = (corner & 2) != 0;
                // For corner 3 the own cell is left of and below p. Entry 0 is across in u only,
                // so cu < p.x must be false (true != true) and cv < p.y must be true (true !=
                // false).
                ASSERT_EQ(cu < p.x, ownLeft != c_AcrossU[corner][e]);
                ASSERT_EQ(cv < p.y, ownBelow != c_AcrossV[corner][e]);
            }
        }
    }
    EXPECT_NEAR(area, 1, 1e-12);
}
} // namespace

// Three columns against two rows cut u first, after column one at 0.25. That leaves one by two
// cells on the low side and two by two on the high side; v is expected for both, so an even count
// goes to v.
TEST(UVKdTree, ThreeByTwoGridSplitsAcrossTheLongerIndexSideFirst)
{
    UVKdTree tree(nullptr, c_Settings, false, nullptr);
    const std::vector<double> u{0, 0.25, 0.5, 1}, v{0, 0.4, 1};
    std::vector<SurfaceNode*> cells = FlatGrid(tree, u, v);
    SplitNode* root = AsSplit(tree.root);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->dir, SplitDir_U);
    EXPECT_EQ(root->split, 0.25);
    SplitNode* low = AsSplit(root->low);
    SplitNode* high = AsSplit(root->high);
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(low->dir, SplitDir_V);
    EXPECT_EQ(high->dir, SplitDir_V);
    EXPECT_EQ(high->split, 0.4);
    EXPECT_EQ(low->low, cells[0]);
    EXPECT_EQ(low->high, cells[3]);
    // The middle cell has neighbours on three sides and all four corners of the
    // grid point (0.5, 0.4) meet at its corner 1.
    SurfaceNode* middle = cells[1];
    EXPECT_EQ(CountEntries(middle->neighbors[Side_Left]), 1);
    EXPECT_EQ(CountEntries(middle->neighbors[Side_Right]), 1);
    EXPECT_EQ(CountEntries(middle->neighbors[Side_Top]), 1);
    EXPECT_EQ(CountEntries(middle->neighbors[Side_Bottom]), 0);
    // cells[1] covers u 0.25 to 0.5 and v 0 to 0.4, so (0.5, 0.4) is its corner 3, with entries in
    // the order right, diagonal, above.
    EXPECT_EQ(middle->cornerNeighbors[3][0], cells[2]);
    EXPECT_EQ(middle->cornerNeighbors[3][1], cells[5]);
    EXPECT_EQ(middle->cornerNeighbors[3][2], cells[4]);
    ExpectConsistent(tree);
}

TEST(UVKdTree, SingleCellIsTheRootWithoutNeighbours)
{
    UVKdTree tree(nullptr, c_Settings, false, nullptr);
    std::vector<SurfaceNode*> cells = FlatGrid(tree, {0, 1}, {0, 1});
    EXPECT_EQ(tree.root, cells[0]);
    for (int side = 0; side < 4; ++side)
    {
        EXPECT_EQ(cells[0]->neighbors[side], nullptr);
        for (int e = 0; e < 3; ++e)
        {
            EXPECT_EQ(cells[0]->cornerNeighbors[side][e], nullptr);
        }
    }
}

TEST(UVKdTree, MismatchedCellListLeavesTreeEmpty)
{
    UVKdTree tree(nullptr, c_Settings, false, nullptr);
    std::vector<SurfaceNode*> none;
    const double params[] = {0, 0.5, 1};
    EXPECT_FALSE(tree.InitializeFromSurfaces(3, 3, params, params, none));
    EXPECT_EQ(tree.root, nullptr);
}

TEST(UVKdTree, SplitOutsideTheCellIsRefusedWithoutAllocating)
{
    UVKdTree tree(nullptr, c_Settings, false, nullptr);
    std::vector<SurfaceNode*> cells = FlatGrid(tree, {0, 1}, {0, 1});
    const uint64_t used = tree.vars.splitNodePool.Used();
    // The third argument is the cut as a fraction of the cell, the fourth the same cut in the
    // tree's coordinates. At 0 or 1 one half would be empty. A refusal must leave the pool count
    // as it was.
    EXPECT_EQ(tree.SubdivideSrfNode(cells[0], SplitDir_U, 0, 0), nullptr);
    EXPECT_EQ(tree.SubdivideSrfNode(cells[0], SplitDir_V, 1, 1), nullptr);
    EXPECT_EQ(tree.vars.splitNodePool.Used(), used);
    EXPECT_EQ(tree.root, cells[0]);
}

TEST(UVKdTree, SplitAtNeighbourEndLinksFourCellsAndSpanningNeighbourTouchesBothHalves)
{
    UVKdTree tree(nullptr, c_Settings, false, nullptr);
    std::vector<SurfaceNode*> cells = FlatGrid(tree, {0, 0.5, 1}, {0, 1});
    SurfaceNode* left = cells[0];
    SurfaceNode* right = cells[1];
    // The left cell is cut at v = 0.5; the right cell then spans that point.
    SplitNode* first = tree.SubdivideSrfNode(left, SplitDir_V, 0.5, 0.5);
    ASSERT_NE(first, nullptr);
    // The cell passed in lives on as the lower half and the upper half is another node, so left
    // now ends at v = 0.5.
    SurfaceNode* leftTop = static_cast<SurfaceNode*>(first->high);
    EXPECT_EQ(CountEntries(right->neighbors[Side_Left]), 2);
    EXPECT_EQ(left->cornerNeighbors[3][2], leftTop);
    EXPECT_EQ(left->cornerNeighbors[3][0], nullptr);
    // Cutting the right cell at the same height closes the T into a cross.
    SplitNode* second = tree.SubdivideSrfNode(right, SplitDir_V, 0.5, 0.5);
    ASSERT_NE(second, nullptr);
    SurfaceNode* rightTop = static_cast<SurfaceNode*>(second->high);
    // (0.5, 0.5) is corner 2 of right, with entries above, diagonal, left, and corner 1 of
    // leftTop, with entries below, diagonal, right. The cut must update the cells across the edge,
    // not just its two halves.
    EXPECT_EQ(right->cornerNeighbors[2][0], rightTop);
    EXPECT_EQ(right->cornerNeighbors[2][1], leftTop);
    EXPECT_EQ(right->cornerNeighbors[2][2], left);
    EXPECT_EQ(leftTop->cornerNeighbors[1][2], rightTop);
    EXPECT_EQ(leftTop->cornerNeighbors[1][1], right);
    ExpectConsistent(tree);
}

TEST(UVKdTree, RandomSplitsKeepNeighbourListsConsistent)
{
    std::mt19937 random(36);
    for (int round = 0; round < 20; ++round)
    {
        UVKdTree tree(nullptr, c_Settings, false, nullptr);
        FlatGrid(tree, {0, 0.25, 0.5, 1}, {0, 0.5, 1});
        for (int step = 0; step < 60; ++step)
        {
            std::vector<SurfaceNode*> cells;
            CollectCells(tree.root, cells);
            SurfaceNode* cell = cells[random() % cells.size()];
            const SplitDir_Type dir = SplitDir_Type(random() % 2);
            // t is 0.25, 0.5 or 0.75, never an end of the cell, so the cut must succeed. Cuts in
            // quarters can meet at one point from both sides of an edge, giving crosses as well as
            // T joints.
            const double t = (random() % 3 + 1) * 0.25;
            const UVDomain& d = cell->domain;
            const double split =
                dir == SplitDir_U ? d.uMin + t * (d.uMax - d.uMin) : d.vMin + t * (d.vMax - d.vMin);
            ASSERT_NE(tree.SubdivideSrfNode(cell, dir, t, split), nullptr);
        }
        ExpectConsistent(tree);
        // An assertion that fails in ExpectConsistent returns only from that function, so the loop
        // has to be left here.
        if (HasFatalFailure())
        {
            return;
        }
    }
}

TEST(UVKdTree, PointOnACutBelongsToTheLowerCell)
{
    UVKdTree tree(nullptr, c_Settings, false, nullptr);
    std::vector<SurfaceNode*> cells = FlatGrid(tree, {0, 0.5, 1}, {0, 0.3, 1});
    SplitNode* root = AsSplit(tree.root);
    ASSERT_NE(root, nullptr);
    // The search goes to the high side only when the coordinate exceeds the cut. (0.5, 0.3) lies
    // on both cuts and stays low twice; 0.00001 more in u or v leads to cells[1] or cells[2].
    EXPECT_EQ(tree.RecursiveFindNode(root, {0.5, 0.3}), cells[0]);
    EXPECT_EQ(tree.RecursiveFindNode(root, {0.50001, 0.3}), cells[1]);
    EXPECT_EQ(tree.RecursiveFindNode(root, {0.5, 0.30001}), cells[2]);
    EXPECT_EQ(tree.RecursiveFindNode(root, {0.9, 0.9}), cells[3]);
}

TEST(UVKdTree, CollapsedCornerTakesEvaluatedNormalOrNone)
{
    // Corner 0's u edge collapses: the patch is a triangle fan there.
    RationalBezierSurface fan =
        Patch(3, 3,
              [](uint32_t i, uint32_t j) {
                  // The row j = 0 sits at the origin, so the u derivative is zero at corner 0 and
                  // a cross product with it gives no direction. The other points lie in z = 0 with
                  // u along x and v along y, hence the normal +z.
                  return j == 0 ? BasePoint3D<double>{0, 0, 0} : BasePoint3D<double>{double(i), double(j), 0};
              });
    BasePoint3D<double> normal;
    ASSERT_TRUE(EvaluateCornerNormal(fan, 0, normal));
    EXPECT_NEAR(normal.z, 1, 1e-9);
    RationalBezierSurface point = Patch(2, 2,
                                        [](uint32_t, uint32_t) {
                                            return BasePoint3D<double>{1, 1, 1};
                                        });
    EXPECT_FALSE(EvaluateCornerNormal(point, 0, normal));
}

TEST(UVKdTree, BezierCellsFollowTheKernelSurface)
{
    auto surface =
        KernelSurface(6, 5, 3,
                      [](long i, long j) {
                          return BasePoint3D<double>{double(i), double(j), std::sin(double(i + 2 * j))};
                      });
    ASSERT_NE(surface, nullptr);
    UVKdTree tree(nullptr, c_Settings, false, nullptr);
    const IwExtent2d domain = surface->GetNaturalUVDomain();
    tree.SetDomain(domain.u.min, domain.u.max, domain.v.min, domain.v.max);
    tree.InitializeFromBeziers(surface.get());
    std::vector<SurfaceNode*> cells;
    CollectCells(tree.root, cells);
    // Three spans in u, two in v.
    ASSERT_EQ(cells.size(), 6u);
    SplitNode* root = AsSplit(tree.root);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->dir, SplitDir_U);
    ExpectConsistent(tree);
    // Both halves must still follow the kernel surface, so the cells are collected anew before the
    // loop below. 0.7 * vMin + 0.3 * vMax is the same cut as t = 0.3.
    ASSERT_NE(tree.SubdivideSrfNode(cells[2], SplitDir_V, 0.3,
                                    0.7 * cells[2]->domain.vMin + 0.3 * cells[2]->domain.vMax),
              nullptr);
    cells.clear();
    CollectCells(tree.root, cells);
    for (SurfaceNode* cell : cells)
    {
        for (double s : {0.0, 0.3, 1.0})
        {
            for (double t : {0.0, 0.6, 1.0})
            {
                const UVDomain& d = cell->domain;
                // s goes through the cell's domain into the unit square, then through the natural
                // range. With a range of 0 to 3 and a cell from 1/3 to 2/3, s = 0.3 gives 0.4333
                // and then u = 1.3.
                const double u =
                    domain.u.min + (d.uMin + s * (d.uMax - d.uMin)) * (domain.u.max - domain.u.min);
                const double v =
                    domain.v.min + (d.vMin + t * (d.vMax - d.vMin)) * (domain.v.max - domain.v.min);
                IwPoint3d expected;
                ASSERT_EQ(surface->EvaluatePoint(IwPoint2d(u, v), expected), IW_SUCCESS);
                BasePoint3D<double> point;
                cell->Evaluate(s, t, point);
                EXPECT_NEAR(point.x, expected.x, 1e-9);
                EXPECT_NEAR(point.y, expected.y, 1e-9);
                EXPECT_NEAR(point.z, expected.z, 1e-9);
            }
        }
    }
}
