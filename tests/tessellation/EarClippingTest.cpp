#include "TessTestSurfaces.h"

#include "runtime/PolylineAlgorithms.h"
#include "tessellation/EarClipping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
struct Vertex
{
    BasePoint2D<double> uv;
    BasePoint3D<double> point;
};

// A region whose outer contour runs through the vertices; vertex i gets mesh vertex i. The points lie in
// memory in contour order, or with `backwards` in the reverse order (as a pool's later block may lie below
// an earlier one).
TrimRegion* Region(UVKdTree& tree, const std::vector<Vertex>& vertices, bool backwards = false)
{
    TessVars& vars = tree.vars;
    TrimContour* contour = vars.trimContourPool.Allocate(1);
    *contour = {&vars.trimContourPool, nullptr, nullptr, nullptr};
    TrimPoint* points = vars.trimPointPool.Allocate(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        TrimPoint* p = points + (backwards ? vertices.size() - 1 - i : i);
        *p = {};
        p->uv = vertices[i].uv;
        p->point = vertices[i].point;
        p->vertex = i;
        p->onTrim = true;
        p->prev = contour->tail;
        (contour->tail != nullptr ? contour->tail->next : contour->head) = p;
        contour->tail = p;
    }
    TrimRegion* region = vars.trimRegionPool.Allocate(1);
    *region = {&vars.trimRegionPool, nullptr, contour, nullptr};
    return region;
}

std::vector<Vertex> Planar(const std::vector<BasePoint2D<double>>& uvs)
{
    std::vector<Vertex> vertices;
    for (const BasePoint2D<double>& uv : uvs)
    {
        vertices.push_back({uv, {uv.x, uv.y, 0}});
    }
    return vertices;
}

struct Result
{
    std::vector<LTriFace> triangles;
    bool incomplete = false;
};

// With normals (one for each vertex), they are the surface normals at the vertices.
Result Triangulate(const std::vector<Vertex>& vertices, bool exportMode = false, uint64_t capacity = 64,
                   bool backwards = false, const std::vector<BasePoint3D<double>>& normals = {})
{
    UVKdTree tree(nullptr, AngleSettings(10), false, nullptr);
    tree.exportMode = exportMode;
    // Capacities only grow: start from an empty buffer to get exactly this one.
    tree.meshBuffer->Destroy();
    tree.meshBuffer->Allocate(vertices.size(), capacity);
    std::copy(normals.begin(), normals.end(), tree.meshBuffer->normals);
    TrimRegion* region = Region(tree, vertices, backwards);
    Result result;
    tree.GenerateRegionTriangles(region, &result.incomplete, normals.empty() ? nullptr : tree.meshBuffer->normals);
    result.triangles.assign(tree.meshBuffer->triangles,
                            tree.meshBuffer->triangles + tree.numTrianglesWritten);
    if (exportMode)
    {
        EXPECT_NE(region->outer->head, nullptr) << "export keeps the contour";
    }
    return result;
}

// All triangles counter-clockwise in UV, covering the polygon's area.
void ExpectCovers(const std::vector<Vertex>& vertices, const std::vector<LTriFace>& triangles)
{
    double polygon = 0;
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        polygon += GetTriangleArea({0, 0}, vertices[i].uv, vertices[(i + 1) % vertices.size()].uv);
    }
    double total = 0;
    for (const LTriFace& t : triangles)
    {
        const double area = GetTriangleArea(vertices[t.v[0]].uv, vertices[t.v[1]].uv, vertices[t.v[2]].uv);
        EXPECT_GE(area, 0);
        total += area;
    }
    EXPECT_NEAR(total, polygon, 1e-12);
    EXPECT_EQ(triangles.size(), vertices.size() - 2);
}
// The triangles cut, in the order they were cut.
void ExpectTriangles(const std::vector<LTriFace>& triangles, const std::vector<std::vector<uint32_t>>& expected)
{
    ASSERT_EQ(triangles.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(std::vector<uint32_t>(triangles[i].v, triangles[i].v + 3), expected[i]) << i;
}
} // namespace

TEST(EarClipping, ConvexQuadIsCutAlongTheShorterDiagonalIn3D)
{
    // A unit square in UV whose 3D shape is a rhombus with diagonals 4 (0–2) and 2 (1–3).
    const std::vector<Vertex> quad{
        {{0, 0}, {-2, 0, 0}}, {{1, 0}, {0, -1, 0}}, {{1, 1}, {2, 0, 0}}, {{0, 1}, {0, 1, 0}}};
    for (bool exportMode : {false, true})
    {
        Result result = Triangulate(quad, exportMode);
        ASSERT_EQ(result.triangles.size(), 2u);
        EXPECT_FALSE(result.incomplete);
        for (const LTriFace& t : result.triangles)
        {
            const std::set<uint32_t> corners(t.v, t.v + 3);
            EXPECT_TRUE(corners.count(1) && corners.count(3));
        }
    }
}

// The same rhombus flat in the plane, its short diagonal 1–3. The surface turns down at vertex 0 and up at 2
// (no normal at 1 and 3): cutting along 1–3 makes a triangle facing against the normal at 0, so the ears
// at 1 and 3 come first and the cut runs along the long diagonal, from the ring's copies as from the
// contour's own points.
TEST(EarClipping, EarsThatFaceAgainstTheNormalsAreCutLast)
{
    const std::vector<Vertex> rhombus = Planar({{0, 0}, {1, -0.3}, {2, 0}, {1, 0.3}});
    const std::vector<BasePoint3D<double>> normals{{0, 0, -1}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}};
    for (bool exportMode : {false, true})
    {
        for (const bool withNormals : {false, true})
        {
            const Result result = Triangulate(rhombus, exportMode, 64, false,
                                              withNormals ? normals : std::vector<BasePoint3D<double>>{});
            ASSERT_EQ(result.triangles.size(), 2u);
            for (const LTriFace& t : result.triangles)
            {
                const std::set<uint32_t> corners(t.v, t.v + 3);
                EXPECT_TRUE(withNormals ? corners.count(0) && corners.count(2) : corners.count(1) && corners.count(3))
                    << exportMode << withNormals;
            }
        }
    }
}

// A convex pentagon, flat, whose surface turns down at vertex 0 alone (no normal elsewhere): every ear
// faces away, by its own triangle or by the ear it leaves next to 0, and the least of them, at 0, is cut
// first. Then no ear faces away, and the least of the four left is the one at 3, which faced away before.
TEST(EarClipping, AnEarThatFacedAwayIsCutInItsTurnOnceItNoLongerDoes)
{
    const std::vector<Vertex> pentagon = Planar({{0.5, 0}, {1, 0.3}, {0.7, 1}, {0.25, 1}, {0, 0.3}});
    const std::vector<BasePoint3D<double>> normals{{0, 0, -1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    const Result result = Triangulate(pentagon, false, 64, false, normals);
    ExpectTriangles(result.triangles, {{4, 0, 1}, {2, 3, 4}, {1, 2, 4}});
}

// A convex pentagon of which only the ear at 2 is well-shaped, so it is cut first. That grows the ear at 3,
// the least of the slivers, past the one at 4, which is cut next.
TEST(EarClipping, AnEarThatGrowsWhenItsNeighbourIsCutWaitsBehindTheSmallerOnes)
{
    const std::vector<Vertex> pentagon = Planar({{0.9, 0.4}, {0.75, 0.65}, {-0.9, -0.4}, {0.05, -1}, {0.3, -0.95}});
    const Result result = Triangulate(pentagon);
    ExpectTriangles(result.triangles, {{1, 2, 3}, {3, 4, 0}, {0, 1, 3}});
}

// A zig-zag band of 50 bends has more reflex points (its inner corners) than a ring scans one by one: they
// are looked up by u. The ear at each outer corner is short but holds the inner corner across the band, a
// little to its left; every such ear stays blocked, and no triangle covers a point of the band.
TEST(EarClipping, ManyReflexPointsBlockEveryEarTheyLieIn)
{
    const int bends = 50;
    std::vector<BasePoint2D<double>> uvs;
    for (int i = 0; i <= bends; ++i)
        uvs.push_back({double(i), double(i % 2)});
    for (int i = bends; i >= 0; --i)
        uvs.push_back({i - 0.3, i % 2 + 0.5});
    const std::vector<Vertex> band = Planar(uvs);
    const Result result = Triangulate(band, false, 128);
    EXPECT_FALSE(result.incomplete);
    ExpectCovers(band, result.triangles);
    for (const LTriFace& t : result.triangles)
    {
        const BasePoint2D<double>&a = band[t.v[0]].uv, &b = band[t.v[1]].uv, &c = band[t.v[2]].uv;
        for (const Vertex& v : band)
        {
            EXPECT_FALSE(GetTriangleArea(a, b, v.uv) > 1e-12 && GetTriangleArea(b, c, v.uv) > 1e-12 &&
                         GetTriangleArea(c, a, v.uv) > 1e-12)
                << t.v[0] << " " << t.v[1] << " " << t.v[2];
        }
    }
}

// Ears alike in shape and perimeter (the four corners of a rectangle, an L's) are cut in the order the
// contour gives, not by where their points happen to lie in memory: the meshes stay the same from one run
// to the next.
TEST(EarClipping, EarsThatTieAreCutAlikeWhereverTheirPointsLie)
{
    const std::vector<Vertex> shapes[] = {
        Planar({{0, 0}, {2, 0}, {2, 1}, {0, 1}}),
        Planar({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}),
    };
    for (const std::vector<Vertex>& shape : shapes)
    {
        const Result forwards = Triangulate(shape);
        const Result backwards = Triangulate(shape, false, 64, true);
        ExpectCovers(shape, forwards.triangles);
        ASSERT_EQ(forwards.triangles.size(), backwards.triangles.size());
        for (size_t i = 0; i < forwards.triangles.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(forwards.triangles[i].v[k], backwards.triangles[i].v[k]) << i;
    }
}

TEST(EarClipping, SliverEarWaitsForWellShapedEarsWhateverItsPerimeter)
{
    // The vertex at (-0.3, 5) bulges out by 173 degrees: its ear has the smallest
    // perimeter but an angle within 10 degrees of 180.
    const std::vector<Vertex> pentagon = Planar({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {-0.3, 5}});
    TrimPoint a{}, b{};
    a.maxAbsCos = 0.5;
    a.perimeter = 30;
    b.maxAbsCos = 0.999;
    b.perimeter = 20;
    EXPECT_TRUE(CompareTrianglePerimeter()(&a, &b));
    EXPECT_FALSE(CompareTrianglePerimeter()(&b, &a));
    Result result = Triangulate(pentagon);
    ASSERT_EQ(result.triangles.size(), 3u);
    EXPECT_NE(result.triangles[0].v[1], 4u);
    ExpectCovers(pentagon, result.triangles);
}

TEST(EarClipping, TriangleIsEmittedInItsStoredOrder)
{
    Result result = Triangulate(Planar({{0, 0}, {1, 0}, {0, 1}}));
    ASSERT_EQ(result.triangles.size(), 1u);
    EXPECT_EQ(result.triangles[0].v[0], 0u);
    EXPECT_EQ(result.triangles[0].v[1], 1u);
    EXPECT_EQ(result.triangles[0].v[2], 2u);
}

TEST(EarClipping, ClockwiseOrTinyContourYieldsNothingAndIsIncomplete)
{
    for (const auto& uvs : {std::vector<BasePoint2D<double>>{{0, 0}, {0, 1}, {1, 1}, {1, 0}},
                            std::vector<BasePoint2D<double>>{{0, 0}, {1e-7, 0}, {1e-7, 1e-7}, {0, 1e-7}}})
    {
        Result result = Triangulate(Planar(uvs));
        EXPECT_TRUE(result.triangles.empty());
        EXPECT_TRUE(result.incomplete);
    }
}

TEST(EarClipping, RepeatedPointIsMergedIntoItsPredecessor)
{
    UVKdTree tree(nullptr, AngleSettings(10), false, nullptr);
    TrimRegion* region = Region(tree, Planar({{0, 0}, {1, 0}, {1 + 1e-12, 0}, {1, 1}, {0, 1}, {1e-12, 0}}));
    region->RemoveDuplicatePoints();
    int count = 0;
    for (TrimPoint* p = region->outer->head; p != nullptr; p = p->next)
    {
        ++count;
        if (p->vertex == 1)
        {
            ASSERT_NE(p->replaced, nullptr);
            EXPECT_EQ(p->replaced->vertex, 2u);
            EXPECT_EQ(p->replaced->replacedBy, p);
        }
    }
    EXPECT_EQ(count, 4);
    // The last point repeats the first: the first joins the last one's chain.
    EXPECT_EQ(region->outer->head->vertex, 1u);
    EXPECT_EQ(region->outer->tail->replaced->vertex, 0u);
}

TEST(EarClipping, ReflexVertexOnTheDiagonalBlocksTheEar)
{
    const std::vector<Vertex> arrow = Planar({{0, 0}, {1, -1}, {2, 0}, {2, 2}, {1, 0}});
    UVKdTree tree(nullptr, AngleSettings(10), false, nullptr);
    TrimRegion* region = Region(tree, arrow);
    TrimPoint* v1 = region->outer->head->next;
    TrimPoint* v4 = region->outer->tail;
    v4->classNext = nullptr;
    // Close the ring for the test.
    v4->next = region->outer->head;
    region->outer->head->prev = v4;
    EXPECT_FALSE(IsEar(v1, v4));
    EXPECT_TRUE(IsEar(v1, nullptr));

    Result result = Triangulate(arrow);
    ExpectCovers(arrow, result.triangles);
    for (const LTriFace& t : result.triangles)
    {
        EXPECT_FALSE(t.v[0] == 0 && t.v[1] == 1 && t.v[2] == 2);
    }
}

TEST(EarClipping, CollinearPointsAreNotClippedWhileCollinear)
{
    const std::vector<Vertex> square = Planar({{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {0, 1}});
    Result result = Triangulate(square);
    EXPECT_FALSE(result.incomplete);
    ExpectCovers(square, result.triangles);
    for (const LTriFace& t : result.triangles)
    {
        EXPECT_NE(t.v[1], 1u);
    }
}

TEST(EarClipping, FullTriangleBufferStopsAndReportsIncomplete)
{
    const std::vector<Vertex> hexagon = Planar({{0, 0}, {1, 0}, {2, 0.5}, {2, 1.5}, {1, 2}, {0, 1}});
    Result result = Triangulate(hexagon, false, 2);
    EXPECT_EQ(result.triangles.size(), 2u);
    EXPECT_TRUE(result.incomplete);
}

// A column of a cylinder's face between two trims (from a boolean of the shared crank arm): where the
// trims' edges meet the column's sides, their ends lie a hair apart, doubling the corners and turning back
// in spikes of a few 1e-10. Once the column's middle is clipped, those points are all that is left and none
// of them is convex: they are cut off as slivers, and the whole column is covered. That the ring ran out of
// ears is still reported, for a caller that can triangulate otherwise.
TEST(EarClipping, CornersDoubledAHairApartDoNotStopTheClipping)
{
    const std::vector<Vertex> column = Planar({{0.125, 0.951136691952},
                                               {0.122129909092, 1},
                                               {0.122129908833, 1},
                                               {0.106863670229, 0.999837916889},
                                               {0.091597431625, 0.999661220079},
                                               {0.076331193021, 0.999469978556},
                                               {0.061064954417, 0.999264266981},
                                               {0.045798715813, 0.999044165666},
                                               {0.030532477208, 0.998809760539},
                                               {0.015266238604, 0.998561143114},
                                               {0, 0.998298410453},
                                               {0, 0.998298410735},
                                               {0, 0.001700664311},
                                               {0, 0.001700664590},
                                               {0.015254836161, 0.001438122910},
                                               {0.030509672321, 0.001189675315},
                                               {0.045764508481, 0.000955418656},
                                               {0.061019344641, 0.000735444251},
                                               {0.076274180801, 0.000529837851},
                                               {0.091529016962, 0.000338679607},
                                               {0.106783853122, 0.000162044038},
                                               {0.122038689282, 0},
                                               {0.122038688429, 0},
                                               {0.124595983529, 0.049622984320},
                                               {0.125, 0.052699555723}});
    const Result result = Triangulate(column);
    EXPECT_TRUE(result.incomplete);
    ASSERT_EQ(result.triangles.size(), column.size() - 2);
    double polygon = 0, covered = 0;
    for (size_t i = 0; i < column.size(); ++i)
        polygon += GetTriangleArea({0, 0}, column[i].uv, column[(i + 1) % column.size()].uv);
    for (const LTriFace& t : result.triangles)
    {
        const double area = GetTriangleArea(column[t.v[0]].uv, column[t.v[1]].uv, column[t.v[2]].uv);
        // A sliver over a spike turns as the spike does, by no more than its width.
        EXPECT_GT(area, -1e-9);
        covered += area;
    }
    EXPECT_NEAR(covered, polygon, 1e-12);
}
