#include "TessTestSurfaces.h"

#include "kernel/GwSurfaceRecords.h"
#include "platform/kernel/IwGwSurfaceRecord.h"
#include "tessellation/NurbsRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
std::unique_ptr<IwBSplineSurface> Wavy()
{
    return KernelSurface(
        7, 5, 3,
        [](long i, long j) {
            return BasePoint3D<double>{double(i), double(j), std::sin(double(i)) * std::cos(0.7 * double(j))};
        });
}

// A cylinder of radius 2 and height 3 over `quarters` quarter turns (4: the
// full cylinder): the circle along u, the line along v.
std::unique_ptr<IwBSplineSurface> Cylinder(int quarters = 4)
{
    const double r = std::sqrt(0.5);
    const double cx[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1};
    const double cy[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    NLibSurface record;
    record.countU = 2 * quarters + 1;
    record.countV = 2;
    record.degreeU = 2;
    record.degreeV = 1;
    record.knotsU = {0, 0, 0};
    for (int q = 1; q < quarters; ++q)
    {
        record.knotsU.insert(record.knotsU.end(), {0.25 * q, 0.25 * q});
    }
    record.knotsU.insert(record.knotsU.end(), {0.25 * quarters, 0.25 * quarters, 0.25 * quarters});
    record.knotsV = {0, 0, 1, 1};
    record.rational = true;
    for (int j = 0; j < 2; ++j)
    {
        for (int i = 0; i < 2 * quarters + 1; ++i)
        {
            const double w = i % 2 == 1 ? r : 1;
            record.points.insert(record.points.end(), {2 * cx[i] * w, 2 * cy[i] * w, 3.0 * j * w, w});
        }
    }
    return std::unique_ptr<IwBSplineSurface>(IwBSplineSurface::CreateFromRecord(*GetIwContext(), record));
}

// The surface point at normalised parameters.
BasePoint3D<double> SurfacePoint(const IwBSplineSurface& surface, double u, double v)
{
    const IwExtent2d d = surface.GetNaturalUVDomain();
    IwPoint3d p;
    EXPECT_EQ(
        surface.EvaluatePoint(IwPoint2d(d.u.min + u * d.u.GetLength(), d.v.min + v * d.v.GetLength()), p),
        IW_SUCCESS);
    return {p.x, p.y, p.z};
}

// Every cell, evaluated at local parameters, lies on the surface at the matching
// normalised parameters.
void ExpectCellsOnSurface(UVKdTree& tree, const IwBSplineSurface& surface)
{
    std::vector<SurfaceNode*> cells;
    CollectCells(tree.root, cells);
    ASSERT_FALSE(cells.empty());
    for (SurfaceNode* cell : cells)
    {
        const UVDomain& d = cell->domain;
        for (double s : {0.0, 0.37, 1.0})
        {
            for (double t : {0.0, 0.61, 1.0})
            {
                BasePoint3D<double> point, normal;
                cell->Evaluate(s, t, point, normal);
                const BasePoint3D<double> expected =
                    SurfacePoint(surface, d.uMin + s * (d.uMax - d.uMin), d.vMin + t * (d.vMax - d.vMin));
                ASSERT_NEAR((point - expected).Length(), 0, 1e-9)
                    << d.uMin << " " << d.uMax << " s " << s << " t " << t;
                EXPECT_NEAR(normal.Length(), 1, 1e-9);
            }
        }
        for (unsigned corner = 0; corner < 4; ++corner)
        {
            BasePoint3D<double> point, normal, expectedNormal;
            cell->EvaluateCorner(corner, point, normal);
            const double s = (corner & 1) ? 1 : 0, t = (corner & 2) ? 1 : 0;
            const BasePoint3D<double> expected =
                SurfacePoint(surface, d.uMin + s * (d.uMax - d.uMin), d.vMin + t * (d.vMax - d.vMin));
            ASSERT_NEAR((point - expected).Length(), 0, 1e-9);
            cell->Evaluate(s, t, point, expectedNormal);
            EXPECT_GT(normal.Dot(expectedNormal), 0.99);
        }
    }
}

// A single NURBS cell over the unit square with the given net (u fastest).
UVKdTree& OneCell(UVKdTree& tree, uint64_t degreeU, uint64_t degreeV,
                  const std::vector<BasePoint3D<double>>& net)
{
    const uint64_t nU = degreeU + 1, nV = degreeV + 1;
    std::vector<double> knotsU(2 * nU), knotsV(2 * nV);
    std::fill(knotsU.begin() + long(nU), knotsU.end(), 1.0);
    std::fill(knotsV.begin() + long(nV), knotsV.end(), 1.0);
    std::vector<BasePoint4D<double>> points;
    for (const BasePoint3D<double>& p : net)
    {
        points.push_back({p.x, p.y, p.z, 1});
    }
    NURBSNode& cell = tree.AddNURBSNode(nullptr);
    cell.surface = CreateNURBSSurface(tree.vars.surfaceBlockPool, degreeU, degreeV, knotsU.size(),
                                      knotsU.data(), knotsV.size(), knotsV.data(), points.data());
    std::vector<SurfaceNode*> cells{&cell};
    const double params[] = {0, 1};
    tree.useNURBSNodes = true;
    EXPECT_TRUE(tree.InitializeFromSurfaces(2, 2, params, params, cells));
    return tree;
}

// A bilinear flat cell of the given side lengths.
std::vector<BasePoint3D<double>> Rectangle(double width, double height)
{
    return {{0, 0, 0}, {width, 0, 0}, {0, height, 0}, {width, height, 0}};
}
} // namespace

TEST(NurbsRecord, KnotSpansSnapsAndNewKnots)
{
    const double knots[] = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
    uint64_t first = 0, search = 0;
    ASSERT_TRUE(FindKnotSpan(knots, 8, 0, 0.5, 2, first, search));
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(search, 3u);
    ASSERT_TRUE(FindKnotSpan(knots, 8, 0.5, 1, 2, first, search));
    EXPECT_EQ(first, 4u);
    EXPECT_EQ(search, 5u);
    uint64_t again = 0;
    EXPECT_FALSE(FindKnotSpan(knots, 8, 0.5, 0.5, 2, first, again));
    again = 0;
    EXPECT_FALSE(FindKnotSpan(knots, 8, 0.25, 1, 2, first, again));

    std::vector<double> params{0, 0.5 + 4e-7, 0.7, 1};
    SnapToKnots(params, knots, 8);
    EXPECT_EQ(params[1], 0.5);
    EXPECT_EQ(params[2], 0.7);
    std::vector<double> added;
    // 0.5 already has full multiplicity; 0.7 needs two copies.
    GatherNewKnots(params, knots, 8, 2, added);
    EXPECT_EQ(added, (std::vector<double>{0.7, 0.7}));
}

TEST(NurbsRecord, KnotInsertionKeepsTheSurfaceAndItsOcctEvaluation)
{
    auto surface = Wavy();
    ASSERT_NE(surface, nullptr);
    UVKdTree tree(nullptr, AngleSettings(10), false, nullptr);
    std::vector<double> u{0, 0.13, 0.5, 0.77, 1}, v{0, 0.31, 1};
    tree.InitializeFromNURBSSplitSurface(surface.get(), u, v);
    std::vector<SurfaceNode*> cells;
    CollectCells(tree.root, cells);
    // The knots at 0.5 already in place (interior knots of a uniform net) take
    // no extra cut: the grid stays as asked.
    EXPECT_EQ(cells.size(), 8u);
    ExpectCellsOnSurface(tree, *surface);
}

TEST(NURBSNode, SplitsKeepTheUnitSquareAndTheSurface)
{
    auto surface = Wavy();
    ASSERT_NE(surface, nullptr);
    UVKdTree tree(nullptr, AngleSettings(10), false, nullptr);
    std::vector<double> u{0, 0.25, 1}, v{0, 1};
    tree.InitializeFromNURBSSplitSurface(surface.get(), u, v);
    std::vector<SurfaceNode*> cells;
    CollectCells(tree.root, cells);
    ASSERT_EQ(cells.size(), 2u);
    auto* bezier = static_cast<NURBSNode*>(cells[0]);
    auto* spline = static_cast<NURBSNode*>(cells[1]);
    // u ∈ [0, 0.25] holds one knot span of four in u but not in v.
    const NurbsRecordView before(bezier->surface.header);
    for (SurfaceNode* cell : {cells[0], cells[1]})
    {
        const UVDomain& d = cell->domain;
        ASSERT_NE(tree.SubdivideSrfNode(cell, SplitDir_V, 0.5, 0.5 * (d.vMin + d.vMax)), nullptr);
    }
    const UVDomain& s = spline->domain;
    ASSERT_NE(tree.SubdivideSrfNode(spline, SplitDir_U, 0.4, s.uMin + 0.4 * (s.uMax - s.uMin)), nullptr);
    // Cut at the knot v = 0.5, the first cell is now a single patch and splits by subdivision.
    ASSERT_TRUE(bezier->IsBezier());
    const UVDomain& b = bezier->domain;
    ASSERT_NE(tree.SubdivideSrfNode(bezier, SplitDir_U, 0.3, b.uMin + 0.3 * (b.uMax - b.uMin)), nullptr);
    const NurbsRecordView after(bezier->surface.header);
    EXPECT_EQ(after.degreeU, before.degreeU);
    EXPECT_EQ(after.knotsU[0], 0);
    EXPECT_EQ(after.knotsU[after.knotCountU - 1], 1);
    ExpectCellsOnSurface(tree, *surface);
}

TEST(NurbsCells, PlaneGivesOneCellAndFullCylinderStartsWithOnePartPerAngleStep)
{
    auto plane = KernelSurface(2, 2, 1,
                               [](long i, long j) {
                                   return BasePoint3D<double>{5.0 * i, 3.0 * j, 0};
                               });
    ASSERT_NE(plane, nullptr);
    {
        UVKdTree tree(nullptr, AngleSettings(12), false, nullptr);
        ASSERT_TRUE(tree.InitializeFromNURBSIsoTess(plane.get()));
        EXPECT_EQ(tree.vars.splitParamsU.size(), 2u);
        EXPECT_EQ(tree.vars.splitParamsV.size(), 2u);
        EXPECT_EQ(tree.nurbsNodes.size(), 1u);
    }
    {
        // A bilinear patch is one cell only while it stays flat, and a largest
        // edge still divides a flat one.
        struct Case
        {
            const char* name;
            double twist;
            double maxEdge;
            size_t paramsU, paramsV;
        };
        for (const Case c : {Case{"twisted", 5, 0, 0, 0}, Case{"plane, largest edge 2", 0, 2, 4, 3}})
        {
            auto patch = KernelSurface(2, 2, 1,
                                       [&](long i, long j) {
                                           return BasePoint3D<double>{5.0 * i, 3.0 * j, c.twist * i * j};
                                       });
            ASSERT_NE(patch, nullptr);
            UVKdTree tree(nullptr, AngleSettings(12), false, nullptr);
            tree.maxEdgeLength = c.maxEdge;
            ASSERT_TRUE(tree.InitializeFromNURBSIsoTess(patch.get())) << c.name;
            if (c.paramsU == 0)
            {
                EXPECT_GT(tree.vars.splitParamsU.size() * tree.vars.splitParamsV.size(), 4u) << c.name;
                continue;
            }
            EXPECT_EQ(tree.vars.splitParamsU.size(), c.paramsU) << c.name;
            EXPECT_EQ(tree.vars.splitParamsV.size(), c.paramsV) << c.name;
        }
    }
    {
        // Scaled to the unit square, an end knot of 49 rounds to 1 − ε; the
        // knots must still end in order, or no iso-curve can be made.
        NLibSurface record;
        record.countU = record.countV = 2;
        record.degreeU = record.degreeV = 1;
        record.knotsU = {0, 0, 1, 1};
        record.knotsV = {0, 0, 49, 49};
        record.points = {0, 0, 0, 1, 5, 0, 0, 1, 0, 3, 0, 1, 5, 3, 0, 1};
        std::unique_ptr<IwBSplineSurface> long49(IwBSplineSurface::CreateFromRecord(*GetIwContext(), record));
        ASSERT_NE(long49, nullptr);
        UVKdTree tree(nullptr, AngleSettings(12), false, nullptr);
        EXPECT_TRUE(tree.InitializeFromNURBSIsoTess(long49.get()));
    }
    auto cylinder = Cylinder();
    ASSERT_NE(cylinder, nullptr);
    {
        UVKdTree tree(nullptr, AngleSettings(12), false, nullptr);
        ASSERT_TRUE(tree.InitializeFromNURBSIsoTess(cylinder.get()));
        EXPECT_EQ(tree.vars.splitParamsU.size(), 33u);
        EXPECT_EQ(tree.vars.splitParamsV.size(), 2u);
        ExpectCellsOnSurface(tree, *cylinder);
    }
    {
        // Edges of a 11.25-degree step on radius 2 are 0.39 long: a smallest
        // edge of 2 drops the per-step start and the rough angle applies.
        UVKdTree tree(nullptr, AngleSettings(12), false, nullptr);
        tree.minEdgeLength = 2;
        ASSERT_TRUE(tree.InitializeFromNURBSIsoTess(cylinder.get()));
        EXPECT_LT(tree.vars.splitParamsU.size(), 33u);
        EXPECT_GT(tree.vars.splitParamsU.size(), 2u);
    }
}

TEST(NurbsCells, OpenArcsTakeTheFewestEqualPartsTurningLessThanTheAngle)
{
    // Parts of a cylinder's circle turn as much as its normals: the first count
    // whose parts turn by less than 0.95 × 12 degrees passes.
    struct Case
    {
        int quarters;
        size_t params;
    };
    for (const Case c : {Case{1, 9}, Case{2, 17}, Case{3, 25}})
    {
        auto cylinder = Cylinder(c.quarters);
        ASSERT_NE(cylinder, nullptr);
        UVKdTree tree(nullptr, AngleSettings(12), false, nullptr);
        ASSERT_TRUE(tree.InitializeFromNURBSIsoTess(cylinder.get()));
        EXPECT_EQ(tree.vars.splitParamsU.size(), c.params) << c.quarters << " quarters";
        EXPECT_EQ(tree.vars.splitParamsV.size(), 2u);
        ExpectCellsOnSurface(tree, *cylinder);
    }
}

TEST(NurbsCells, LargestEdgeDividesTheIsoCurve)
{
    // A curved face of length 10 in u: with a largest edge of 3 it is cut into 4 parts.
    auto bent = KernelSurface(3, 3, 2,
                              [](long i, long j) {
                                  return BasePoint3D<double>{5.0 * i, 1.0 * j, i == 1 ? 0.01 : 0.0};
                              });
    ASSERT_NE(bent, nullptr);
    UVKdTree tree(nullptr, AngleSettings(12), false, nullptr);
    tree.maxEdgeLength = 3;
    ASSERT_TRUE(tree.InitializeFromNURBSIsoTess(bent.get()));
    EXPECT_EQ(tree.vars.splitParamsU.size(), 5u);
    EXPECT_EQ(tree.vars.splitParamsV.size(), 2u);
}

TEST(NurbsCriteria, RowTurningSplitsAcrossUnlessTheRowsAreShorterThanTheSmallestEdge)
{
    // Rows of three points turning by 30 degrees in total; columns straight.
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    auto net = [&](double scale)
    {
        std::vector<BasePoint3D<double>> points;
        for (int j = 0; j < 2; ++j)
        {
            points.push_back({0, 0, scale * j});
            points.push_back({scale, 0, scale * j});
            points.push_back({scale + scale * c, scale * s, scale * j});
        }
        return points;
    };
    {
        UVKdTree tree(nullptr, AngleSettings(12), false, nullptr);
        OneCell(tree, 2, 1, net(1));
        tree.Subdivide();
        ASSERT_EQ(tree.root->kind, 1);
        EXPECT_EQ(static_cast<SplitNode*>(tree.root)->dir, SplitDir_U);
    }
    UVKdTree tree(nullptr, AngleSettings(12), false, nullptr);
    tree.minEdgeLength = 10;
    OneCell(tree, 2, 1, net(1));
    tree.Subdivide();
    EXPECT_EQ(tree.root->kind, 0);
}

TEST(NurbsCriteria, LargestEdgeAndAspectRatio)
{
    struct Case
    {
        double width, height, maxEdge, maxAspect;
        size_t cells;
        SplitDir_Type firstCut;
    };
    const Case cases[] = {
        {12, 4, 5, 0, 4, SplitDir_U},  // halved until every row is at most 5 long
        {10, 2, 0, 3, 2, SplitDir_U},  // ratio 5: halving leaves 2.5
        {10, 6, 0, 3, 1, SplitDir_U},  // ratio 1.67 is below the limit
        {1.4, 1, 0, 1, 1, SplitDir_U}, // halving would leave 1.43, not below 0.9 × 1.4
    };
    for (const Case& c : cases)
    {
        UVKdTree tree(nullptr, AngleSettings(12), false, nullptr);
        tree.maxEdgeLength = c.maxEdge;
        tree.maxAspectRatio = c.maxAspect;
        OneCell(tree, 1, 1, Rectangle(c.width, c.height));
        tree.Subdivide();
        std::vector<SurfaceNode*> cells;
        CollectCells(tree.root, cells);
        EXPECT_EQ(cells.size(), c.cells) << c.width << " × " << c.height;
        if (c.cells > 1)
        {
            EXPECT_EQ(static_cast<SplitNode*>(tree.root)->dir, c.firstCut);
        }
    }
}
