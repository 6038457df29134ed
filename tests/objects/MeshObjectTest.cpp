#include "MeshTestMeshes.h"
#include "TestObjects.h"

#include "objects/MeshObject.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
Mesh Square()
{
    return MakeMesh({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 1, 0}, {2, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {3, 4, 5}},
                    {{{0, 1, 2}, 0}, {{3, 4, 5}, 0}});
}

TEST(MeshObjectTest, UntrustedRecordsMakeNoObjectAndAreLeftAlone)
{
    ServiceCounter counter;
    struct Case
    {
        const char* name;
        Mesh mesh;
        const char* message;
    };
    Mesh nan = Square();
    nan.positions[2].z = std::numeric_limits<double>::quiet_NaN();
    Mesh farIndex = Square();
    farIndex.indices[5] = 1000000;
    Case cases[] = {
        {"empty", Mesh(), "The mesh has no vertices."},
        {"polygons without vertices", MakeMesh({}, {{0, 1, 2}}), "The mesh has no vertices."},
        {"NaN", std::move(nan), "Vertex 2 has a coordinate that is not a finite number."},
        {"index out of range", std::move(farIndex), "Polygon 1 refers to a vertex that does not exist."},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint32_t polygons = c.mesh.polygonCount;
        std::string error;
        EXPECT_EQ(CreateMeshObject(c.mesh, &error), nullptr);
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(c.mesh.polygonCount, polygons);
        EXPECT_EQ(CreateMeshObject(c.mesh), nullptr);
    }
}

TEST(MeshObjectTest, TakesOverTheRecordWithBoxEdgesAndBias)
{
    ServiceCounter counter;
    Mesh mesh = Square();
    CRefPtr<MeshObject> object = CreateMeshObject(mesh);
    ASSERT_NE(object.Get(), nullptr);
    EXPECT_EQ(object->GetType(), GeomObject_MeshObject);
    EXPECT_EQ(CastToMeshObject(object.Get()), object.Get());
    EXPECT_EQ(mesh.vertexCount, 0u);
    EXPECT_EQ(object->GetMesh().vertexCount, 6u);
    EXPECT_EQ(object->GetEdges().size(), 5u);

    BoundingBox box;
    ASSERT_TRUE(object->GetBoundingBox(box));
    EXPECT_EQ(box.max, (BasePoint3D<double>{2, 1, 0}));
    EXPECT_DOUBLE_EQ(object->CalculateZBias(nullptr), 0.03);
    BaseMatrix<double> scale;
    scale.Scaling({0, 0, 0}, 1, 5, 1);
    EXPECT_DOUBLE_EQ(object->CalculateZBias(&scale), 0.075);
    object->fromSolid = true;
    EXPECT_DOUBLE_EQ(object->CalculateZBias(nullptr), 0.06);

    struct Count : IBoundingPointCallback
    {
        uint64_t points = 0;
        int calls = 0;
        bool AddPoints(const BasePoint3D<double>*, uint64_t count) override
        {
            points += count;
            ++calls;
            return false;
        }
    } count;
    Buffer<BasePoint3D<double>> scratch;
    EXPECT_FALSE(object->GetTightBoundingPoints(&count, scratch));
    EXPECT_EQ(count.points, 6u);
    EXPECT_EQ(count.calls, 1);

    // Triangles without polygons: no outline edges, but display meshes.
    Mesh trianglesOnly = Square();
    trianglesOnly.polygonCount = 0;
    trianglesOnly.polygons.reset();
    CRefPtr<MeshObject> bare = CreateMeshObject(trianglesOnly);
    ASSERT_NE(bare.Get(), nullptr);
    EXPECT_TRUE(bare->GetEdges().empty());
    EXPECT_EQ(bare->GetDisplayMeshes().size(), 1u);
}

TEST(MeshObjectTest, DisplayMeshesTakeTheColoursOfTheTrianglesStyles)
{
    ServiceCounter counter;
    GetObjectServices().getStyleSurfaceColor = [](uint32_t style) { return style == 4 ? 0xFF112233u : 0xFFFFFFFFu; };
    Mesh mesh = Square();
    mesh.triangles[1].styleIndex = 4;
    CRefPtr<MeshObject> object = CreateMeshObject(mesh);
    ASSERT_NE(object.Get(), nullptr);
    ASSERT_EQ(object->GetDisplayMeshes().size(), 1u);
    const DisplayMesh& display = object->GetDisplayMeshes()[0];
    EXPECT_EQ(display.indexCount, 6u);
    ASSERT_TRUE(display.vertexStyleIndices);
    EXPECT_EQ(display.vertexStyleIndices[4], 4);
    EXPECT_EQ(display.vertices[4].colour, 0xFFFFFFFFu);
    object->SetObjectDatabaseState(ObjectDatabaseState_InDatabase);
    // Red, green, blue, alpha in memory order.
    EXPECT_EQ(display.vertices[4].colour, 0xFF332211u);
    EXPECT_EQ(display.vertices[0].colour, 0xFFFFFFFFu);

    // A mesh without normals is shaded with zero normals.
    Mesh flat = Square();
    flat.normals.reset();
    CRefPtr<MeshObject> unlit = CreateMeshObject(flat);
    ASSERT_NE(unlit.Get(), nullptr);
    ASSERT_EQ(unlit->GetDisplayMeshes().size(), 1u);
    EXPECT_EQ(unlit->GetDisplayMeshes()[0].vertices[2].nz, 0);
    EXPECT_EQ(unlit->GetDisplayMeshes()[0].vertices[2].x, 2);

    // Without triangles there is nothing to shade.
    Mesh outline = Square();
    outline.triangleCount = 0;
    outline.triangles.reset();
    CRefPtr<MeshObject> lines = CreateMeshObject(outline);
    ASSERT_NE(lines.Get(), nullptr);
    EXPECT_TRUE(lines->GetDisplayMeshes().empty());
}
} // namespace
