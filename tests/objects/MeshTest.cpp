#include "MeshTestMeshes.h"

#include "objects/MeshEdges.h"
#include "objects/MeshUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
// Two triangles over the unit square; the shared diagonal runs 1-2 in the first and
// through the duplicates 3 (at 2) and 4 (at 1) in the second.
Mesh SplitSquare()
{
    return MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {3, 4, 5}},
                    {{{0, 1, 2}, 7}, {{3, 4, 5}, 8}});
}

std::vector<MeshObjectEdge> Edges(const Mesh& mesh)
{
    std::vector<MeshObjectEdge> edges;
    ExtractMeshEdges(mesh, edges);
    return edges;
}

TEST(MeshTest, CheckMeshNamesUntrustedFaults)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::function<void(Mesh&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"sound", [](Mesh&) {}, ""},
        {"index past vertices", [](Mesh& m) { m.indices[4] = 6; },
         "Polygon 1 refers to a vertex that does not exist."},
        {"polygon past indices", [](Mesh& m) { m.polygons[1].firstIndex = 4; },
         "Polygon 1 reaches past the end of the index array."},
        {"first index overflows", [](Mesh& m) { m.polygons[0].firstIndex = 0xFFFFFFFF; },
         "Polygon 0 reaches past the end of the index array."},
        {"triangle past vertices", [](Mesh& m) { m.triangles[1].v[2] = 0xFFFFFFFF; },
         "Triangle 1 refers to a vertex that does not exist."},
        {"NaN position", [nan](Mesh& m) { m.positions[3].y = nan; },
         "Vertex 3 has a coordinate that is not a finite number."},
        {"infinite normal", [](Mesh& m) { m.normals[0].z = HUGE_VAL; },
         "Vertex 0 has a coordinate that is not a finite number."},
        {"missing positions", [](Mesh& m) { m.positions.reset(); },
         "The mesh is missing an array its counts call for."},
        {"missing indices", [](Mesh& m) { m.indices.reset(); },
         "The mesh is missing an array its counts call for."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh mesh = SplitSquare();
        c.spoil(mesh);
        EXPECT_EQ(CheckMesh(mesh), c.message);

        // The utilities refuse an unsound record and change nothing.
        const bool sound = *c.message == 0;
        Mesh result = MakeMesh({{5, 5, 5}}, {{0}});
        std::list<Mesh> parts;
        EXPECT_EQ(ExtractFaces(mesh, 0, 1, result), sound);
        EXPECT_EQ(SeparateMesh16bit(mesh, parts), sound);
        EXPECT_EQ(CombineMeshes({SplitSquare(), mesh}, result), sound);
        if (!sound)
        {
            EXPECT_EQ(result.vertexCount, 1u);
            EXPECT_TRUE(parts.empty());
            EXPECT_FALSE(PurgeUnusedVertices(mesh));
        }
    }
    EXPECT_EQ(CheckMesh(Mesh()), "");
}

TEST(MeshTest, CopiesAreDeepAndTransferEmptiesTheSource)
{
    Mesh mesh = SplitSquare();
    Mesh copy(mesh);
    copy.positions[0].x = 9;
    EXPECT_EQ(mesh.positions[0].x, 0);
    copy = copy;
    EXPECT_EQ(copy.positions[0].x, 9);

    Mesh target = MakeMesh({{1, 1, 1}}, {});
    mesh.TransferTo(target);
    EXPECT_EQ(mesh.vertexCount, 0u);
    EXPECT_EQ(mesh.positions, nullptr);
    EXPECT_EQ(target.vertexCount, 6u);
    EXPECT_EQ(target.triangles[1].styleIndex, 8u);
}

TEST(MeshTest, SidesAreMatchedByPositionNotIndex)
{
    const std::vector<MeshObjectEdge> edges = Edges(SplitSquare());
    ASSERT_EQ(edges.size(), 5u);
    // The diagonal is the first polygon's second side, completed by the second polygon.
    EXPECT_EQ(edges[1].e0, 1u);
    EXPECT_EQ(edges[1].e1, 2u);
    EXPECT_EQ(edges[1].other0, 4u);
    EXPECT_EQ(edges[1].other1, 3u);
    for (size_t i : {0, 2, 3, 4})
    {
        EXPECT_EQ(edges[i].other0, edges[i].e0);
        EXPECT_EQ(edges[i].other1, edges[i].e1);
    }

    // Emptied scratch vectors are refilled on the next call.
    CompactMeshObjectBuffers();
    EXPECT_EQ(Edges(SplitSquare()).size(), 5u);

    // Duplicates at -0 where the first polygon has +0 still meet.
    Mesh signedZero = SplitSquare();
    signedZero.positions[3].z = signedZero.positions[4].z = -0.0;
    EXPECT_EQ(Edges(signedZero).size(), 5u);

    // A grid of quads that share no vertex: every inner side is found from both quads.
    constexpr uint32_t n = 60;
    std::vector<BasePoint3D<double>> corners;
    std::vector<std::vector<uint32_t>> quads;
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = 0; j < n; ++j)
        {
            const auto first = uint32_t(corners.size());
            corners.insert(corners.end(), {{double(i), double(j), 0.5},
                                           {i + 1.0, double(j), 0.5},
                                           {i + 1.0, j + 1.0, 0.5},
                                           {double(i), j + 1.0, 0.5}});
            quads.push_back({first, first + 1, first + 2, first + 3});
        }
    const std::vector<MeshObjectEdge> grid = Edges(MakeMesh(corners, quads));
    ASSERT_EQ(grid.size(), 2 * n * (n + 1));
    size_t shared = 0;
    for (const MeshObjectEdge& edge : grid)
        shared += edge.other0 != edge.e0 ? 1 : 0;
    EXPECT_EQ(shared, 2 * n * (n - 1));

    // A side walked twice the same way is not shared; a one-vertex polygon gives one
    // degenerate side.
    EXPECT_EQ(Edges(MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 2}})).size(), 6u);
    const std::vector<MeshObjectEdge> single = Edges(MakeMesh({{3, 3, 3}}, {{0}}));
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].e0, 0u);
    EXPECT_EQ(single[0].e1, 0u);
}

TEST(MeshTest, CombineOffsetsIndicesAndSkipsWhenACountIsZero)
{
    Mesh result;
    ASSERT_TRUE(CombineMeshes({SplitSquare(), MakeMesh({{0, 0, 2}, {1, 0, 2}}, {{0, 1}}), SplitSquare()}, result));
    EXPECT_EQ(result.polygonCount, 5u);
    EXPECT_EQ(result.vertexCount, 14u);
    EXPECT_EQ(result.triangleCount, 4u);
    EXPECT_EQ(PolygonIndices(result, 2), (std::vector<uint32_t>{6, 7}));
    EXPECT_EQ(PolygonIndices(result, 4), (std::vector<uint32_t>{11, 12, 13}));
    EXPECT_EQ(result.polygons[4].styleIndex, 11u);
    EXPECT_EQ(result.triangles[3].v[0], 11u);
    EXPECT_EQ(result.triangles[3].styleIndex, 8u);
    EXPECT_EQ(result.positions[6].z, 2);

    // No mesh has triangles: the result keeps what it held.
    Mesh untouched = MakeMesh({{4, 4, 4}}, {{0}});
    ASSERT_TRUE(CombineMeshes({MakeMesh({{0, 0, 0}}, {{0}}), MakeMesh({{1, 0, 0}}, {{0}})}, untouched));
    EXPECT_EQ(untouched.positions[0].x, 4);
}

TEST(MeshTest, ExtractRenumbersInOrderOfFirstUse)
{
    Mesh mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, {{0, 1}, {4, 2, 0}, {2, 3, 4, 1}});
    Mesh part;
    ASSERT_TRUE(ExtractFaces(mesh, 1, 2, part));
    ASSERT_EQ(part.polygonCount, 2u);
    EXPECT_EQ(part.vertexCount, 5u);
    EXPECT_EQ(PolygonIndices(part, 0), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(PolygonIndices(part, 1), (std::vector<uint32_t>{1, 3, 0, 4}));
    EXPECT_EQ(part.positions[0].x, 4);
    EXPECT_EQ(part.positions[4].x, 1);
    EXPECT_EQ(part.polygons[1].styleIndex, 12u);
    ASSERT_EQ(part.triangleCount, 1u);
    EXPECT_EQ(part.triangles[0].v[2], 2u);

    Mesh same = MakeMesh({{7, 7, 7}}, {{0}});
    EXPECT_TRUE(ExtractFaces(mesh, 1, 3, same));
    EXPECT_TRUE(ExtractFaces(mesh, 2, 1, same));
    EXPECT_EQ(same.positions[0].x, 7);
}

// A strip of quads over a row of vertices pairs: quad i uses vertices 2i..2i+3.
Mesh Strip(uint32_t quads)
{
    std::vector<BasePoint3D<double>> positions;
    std::vector<std::vector<uint32_t>> polygons;
    for (uint32_t i = 0; i <= quads; ++i)
    {
        positions.push_back({double(i), 0, 0});
        positions.push_back({double(i), 1, 0});
    }
    for (uint32_t i = 0; i < quads; ++i)
        polygons.push_back({2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
    return MakeMesh(positions, polygons);
}

TEST(MeshTest, SeparateMesh16bitCutsAtTheBoundary)
{
    // 32766 quads use 65534 vertices, 32767 quads 65536.
    std::list<Mesh> parts;
    ASSERT_TRUE(SeparateMesh16bit(Strip(32766), parts));
    EXPECT_EQ(parts.size(), 1u);

    parts.clear();
    ASSERT_TRUE(SeparateMesh16bit(Strip(32767), parts));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts.front().polygonCount, 32766u);
    EXPECT_EQ(parts.front().vertexCount, 65534u);
    EXPECT_EQ(parts.back().polygonCount, 1u);
    EXPECT_EQ(parts.back().vertexCount, 4u);
    EXPECT_EQ(parts.back().positions[0].x, 32766);

    // 65536 polygons over three vertices: cut by the polygon count.
    std::vector<std::vector<uint32_t>> triangles(65536, std::vector<uint32_t>{0, 1, 2});
    parts.clear();
    ASSERT_TRUE(SeparateMesh16bit(MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, triangles), parts));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts.front().polygonCount, 65535u);
    EXPECT_EQ(parts.back().polygonCount, 1u);

    // One polygon over 65536 vertices fits no 16-bit sub-mesh.
    std::vector<BasePoint3D<double>> ring(65536);
    std::vector<uint32_t> all(65536);
    for (uint32_t i = 0; i < 65536; ++i)
    {
        ring[i] = {double(i), 0, 0};
        all[i] = i;
    }
    parts.clear();
    EXPECT_FALSE(SeparateMesh16bit(MakeMesh(ring, {all}), parts));
    EXPECT_TRUE(parts.empty());
}

TEST(MeshTest, PurgeKeepsUsedVerticesInOrder)
{
    Mesh mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, {{4, 1}}, {{{1, 3, 4}, 5}});
    ASSERT_TRUE(PurgeUnusedVertices(mesh));
    ASSERT_EQ(mesh.vertexCount, 3u);
    EXPECT_EQ(mesh.positions[0].x, 1);
    EXPECT_EQ(mesh.positions[2].x, 4);
    EXPECT_EQ(PolygonIndices(mesh, 0), (std::vector<uint32_t>{2, 0}));
    EXPECT_EQ(mesh.triangles[0].v[1], 1u);
    EXPECT_EQ(mesh.triangles[0].styleIndex, 5u);
    EXPECT_EQ(mesh.polygons[0].styleIndex, 10u);
}
} // namespace
