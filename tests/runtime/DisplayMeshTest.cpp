#include "runtime/DisplayMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// A strip of quads along x, two triangles each, every triangle styled by its quad.
struct Strip
{
    std::vector<BasePoint3D<double>> positions;
    std::vector<BasePoint3D<double>> normals;
    std::vector<LTriFace> triangles;

    explicit Strip(uint32_t quads)
    {
        for (uint32_t i = 0; i <= quads; ++i)
        {
            positions.push_back({double(i), 0, 0});
            positions.push_back({double(i), 1, 0});
            normals.push_back({0, 0, 1});
            normals.push_back({0, 0, 1});
        }
        for (uint32_t i = 0; i < quads; ++i)
        {
            const uint32_t a = 2 * i;
            triangles.push_back({{a, a + 2, a + 3}, i});
            triangles.push_back({{a, a + 3, a + 1}, i});
        }
    }

    DisplayMeshList Create(bool noStyles) const
    {
        DisplayMeshList meshes;
        CreateMeshes(uint32_t(positions.size()), uint32_t(triangles.size()), positions.data(), normals.data(),
                     nullptr, triangles.data(), noStyles, meshes);
        return meshes;
    }
};
} // namespace

TEST(DisplayMeshTest, SmallInputGivesOneMeshWithStylesOfTheLastTriangle)
{
    const Strip strip(2);
    const DisplayMeshList meshes = strip.Create(false);
    ASSERT_EQ(meshes.size(), 1u);
    const DisplayMesh& mesh = meshes[0];
    EXPECT_EQ(mesh.vertexCount, 6u);
    EXPECT_EQ(mesh.indexCount, 12u);
    EXPECT_EQ(mesh.indices[3], 0);
    EXPECT_EQ(mesh.indices[4], 3);
    EXPECT_EQ(mesh.vertices[0].colour, 0xFFFFFFFFu);
    ASSERT_TRUE(mesh.vertexStyleIndices);
    // Vertices 2 and 3 are shared by both quads and take the second quad's style.
    EXPECT_EQ(mesh.vertexStyleIndices[0], 0);
    EXPECT_EQ(mesh.vertexStyleIndices[2], 1);
    EXPECT_EQ(mesh.vertexStyleIndices[3], 1);
    ASSERT_TRUE(mesh.bounds.valid);
    EXPECT_EQ(mesh.bounds.max.x, 2);
    EXPECT_EQ(mesh.bounds.corners[7].y, 1);
    EXPECT_FALSE(strip.Create(true)[0].vertexStyleIndices);
}

TEST(DisplayMeshTest, LargeInputIsCutIntoPiecesWithinTheLimits)
{
    // 10,000 triangles over 10,002 vertices: over the vertex limit, so it is cut.
    const Strip strip(5000);
    const DisplayMeshList meshes = strip.Create(false);
    ASSERT_GT(meshes.size(), 1u);
    uint32_t indices = 0;
    for (const DisplayMesh& mesh : meshes)
    {
        EXPECT_LE(mesh.vertexCount, c_DisplayMeshMaxVertices);
        indices += mesh.indexCount;
        for (uint32_t i = 0; i < mesh.indexCount; ++i)
            ASSERT_LT(mesh.indices[i], mesh.vertexCount);
    }
    EXPECT_EQ(indices, 3 * strip.triangles.size());
    // The pieces repeat the vertices they share, so their boxes overlap.
    EXPECT_LE(meshes[1].bounds.min.x, meshes[0].bounds.max.x);
    EXPECT_GT(meshes[1].bounds.max.x, meshes[0].bounds.max.x);

    // Exactly at the limits: one mesh.
    Strip limit(4999);
    limit.positions.resize(10000, {0, 0, 0});
    limit.normals.resize(10000, {0, 0, 1});
    EXPECT_EQ(limit.Create(true).size(), 1u);
}

TEST(DisplayMeshTest, WithoutTrianglesOneMeshWithoutIndices)
{
    Strip strip(0);
    strip.triangles.clear();
    EXPECT_EQ(strip.Create(true).at(0).indexCount, 0u);
    strip.positions.resize(10001, {0, 0, 0});
    strip.normals.resize(10001, {0, 0, 1});
    const DisplayMeshList large = strip.Create(true);
    ASSERT_EQ(large.size(), 1u);
    EXPECT_EQ(large[0].vertexCount, 0u);
}

TEST(DisplayMeshTest, CopiesAreDeepAndListBoxesUnionTheMeshes)
{
    DisplayMeshList meshes = Strip(1).Create(false);
    meshes.push_back(meshes[0]);
    meshes[1].vertices[0].x = -3;
    CalculateBBox(meshes[1]);
    EXPECT_EQ(meshes[0].vertices[0].x, 0);
    EXPECT_NE(meshes[0].vertexStyleIndices.get(), meshes[1].vertexStyleIndices.get());

    BoundingBox box;
    box.min = {7, 7, 7};
    CalculateBBox(nullptr, box);
    CalculateBBox(&meshes, box);
    ASSERT_TRUE(box.valid);
    EXPECT_EQ(box.min.x, -3);
    EXPECT_EQ(box.max.x, 1);
    const DisplayMeshList empty;
    CalculateBBox(&empty, box);
    EXPECT_EQ(box.min.x, -3);
}

TEST(DisplayMeshTest, TransformMovesPointsAndTurnsNormalsByTheInverseTranspose)
{
    DisplayMeshList meshes = Strip(1).Create(true);
    // Stretch x by 2 and shear z into x: a plane's normal must stay perpendicular to it.
    BaseMatrix<double> m;
    m.Scaling(BasePoint3D<double>{0, 0, 0}, 2, 1, 1);
    m.m[2][0] = 1;
    m.m[3][1] = 5;
    BaseMatrix<double> inverse = m;
    ASSERT_TRUE(inverse.Invert());
    meshes[0].vertices[0].nz = 0;
    // The normal of the plane x = 0, which goes to the plane x = z.
    meshes[0].vertices[2].nx = 1;
    meshes[0].vertices[2].nz = 0;
    TransformMeshList(meshes, m, inverse);
    const DisplayMeshVertex& v = meshes[0].vertices[2];
    EXPECT_FLOAT_EQ(v.x, 2);
    EXPECT_FLOAT_EQ(v.y, 5);
    EXPECT_NEAR(v.nx, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(v.nz, -std::sqrt(0.5), 1e-6);
    EXPECT_EQ(meshes[0].vertices[0].nx, 0); // a zero normal stays zero
    EXPECT_EQ(meshes[0].bounds.min.y, 5);
}

TEST(DisplayMeshTest, ReversingSwapsTheLastTwoCornersOfWholeTriangles)
{
    DisplayMeshList meshes = Strip(1).Create(true);
    ReverseMeshListFaces(meshes);
    EXPECT_EQ(meshes[0].indices[1], 3);
    EXPECT_EQ(meshes[0].indices[2], 2);
    DisplayMesh odd;
    odd.AllocateIndices(7);
    for (uint16_t i = 0; i < 7; ++i)
        odd.indices[i] = i;
    ReverseMeshFaces(odd);
    EXPECT_EQ(odd.indices[1], 1);
}
