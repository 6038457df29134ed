#include "tessellation/AlignedVertices.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwPrimitiveCreation.h"
#include "platform/kernel/IwTopology.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// One face of a cube with a five-vertex polygon whose bottom side carries an
// intermediate edge vertex (1); the record of the face's first edge says that
// side is that edge.
class AlignedVerticesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brep = std::make_unique<IwBrep>(context, 0.001);
        ASSERT_EQ(IwPrimitiveCreation(brep->GetInfiniteRegion()).CreateBox(1, 1, 1, IwAxis2Placement()),
                  IW_SUCCESS);
        IwTArray<IwFace*> faces;
        brep->GetFaces(faces);
        face = faces[0];
        IwTArray<IwLoop*> loops;
        face->GetLoops(loops);
        IwTArray<IwEdgeuse*> uses;
        loops[0]->GetLoopuse(IW_OT_SAME)->GetEdgeuses(uses);
        edgeuse = uses[0];
        edge = edgeuse->GetEdge();
    }

    Mesh FaceMesh() const
    {
        const std::vector<BasePoint2D<double>> uvs{{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {0, 1}};
        std::vector<BasePoint3D<double>> points;
        for (const auto& uv : uvs)
        {
            points.push_back({uv.x, uv.y, 0});
        }
        const std::vector<BasePoint3D<double>> normals(5, {0, 0, 1});
        const uint32_t indices[] = {0, 1, 2, 3, 4};
        MeshFace polygon;
        polygon.vertexCount = 5;
        return Mesh(1, &polygon, 5, indices, 0, nullptr, 5, points.data(), normals.data(), uvs.data());
    }

    // The edge's slot 0 belongs to the face, with trim vertices 0, 1, 2; with
    // shared points, two points at x = 0.3 and 0.7 go between vertices 0 and 2,
    // recorded in the edge's direction as the edge use sees it.
    TessEdgeMap EdgeMap(bool reversedFace, bool withShared, double nearEnd = 0.7) const
    {
        TessEdgeMap map;
        TessEdgeData& data = map[edge];
        data.numFaces = 1;
        data.faces[0] = face;
        data.reversed[0] = reversedFace;
        data.edgeuses[0] = edgeuse;
        data.trimParams[0] = {0, 0.5, 1};
        data.trimVertices[0] = {0, 1, 2};
        if (!withShared)
        {
            return map;
        }
        const bool x = (edgeuse->GetOrientation() == IW_OT_OPPOSITE) != reversedFace;
        std::vector<BasePoint3D<double>> along{{0, 0, 0}, {0.3, 0, 0}, {nearEnd, 0, 0}, {1, 0, 0}};
        if (x)
        {
            std::reverse(along.begin(), along.end());
        }
        data.params = {0, 0.3, 0.7, 1};
        data.points = along;
        for (const auto& p : along)
        {
            data.uvs[0].push_back({p.x, p.y});
            data.normals[0].push_back({0, 0, 1});
        }
        data.inserts[0] = std::make_unique<std::list<InsertPointInfo>>();
        // (from, to) as the edge runs; the face walks 0 → 2.
        data.inserts[0]->push_back(x ? InsertPointInfo{2, 0, 2, 1} : InsertPointInfo{0, 2, 2, 1});
        return map;
    }

    std::vector<double> PolygonXs(const Mesh& mesh) const
    {
        std::vector<double> xs;
        if (mesh.polygonCount != 1)
        {
            return xs;
        }
        for (uint32_t i = 0; i < mesh.polygons[0].vertexCount; ++i)
        {
            xs.push_back(mesh.positions[mesh.indices[mesh.polygons[0].firstIndex + i]].x);
        }
        return xs;
    }

    IwContext context{nullptr, 1000, 200, 200, 200};
    std::unique_ptr<IwBrep> brep;
    IwFace* face = nullptr;
    IwEdgeuse* edgeuse = nullptr;
    IwEdge* edge = nullptr;
};

TEST_F(AlignedVerticesTest, SharedPointsReplaceTheFacesOwn)
{
    for (bool reversedFace : {false, true})
    {
        SCOPED_TRACE(reversedFace);
        Mesh mesh = FaceMesh();
        CreateAlignedVertices(face, reversedFace, false, EdgeMap(reversedFace, true), mesh);
        EXPECT_EQ(PolygonXs(mesh), (std::vector<double>{0, 0.3, 0.7, 1, 1, 0}));
        // The dropped edge vertex is purged: 4 kept and 2 shared.
        EXPECT_EQ(mesh.vertexCount, 6u);
        EXPECT_EQ(mesh.triangleCount, 4u);
    }
}

TEST_F(AlignedVerticesTest, WithoutSharedPolylineTheKeptVerticesJoin)
{
    Mesh mesh = FaceMesh();
    CreateAlignedVertices(face, false, false, EdgeMap(false, false), mesh);
    EXPECT_EQ(PolygonXs(mesh), (std::vector<double>{0, 1, 1, 0}));
    EXPECT_EQ(mesh.vertexCount, 4u);

    // A cut of the face at the middle vertex keeps it.
    TessEdgeMap map = EdgeMap(false, false);
    map[edge].splitParams[0] = {0.5};
    Mesh cut = FaceMesh();
    CreateAlignedVertices(face, false, false, map, cut);
    EXPECT_EQ(PolygonXs(cut), (std::vector<double>{0, 0.5, 1, 1, 0}));

    // An edge of more than two faces is left alone.
    map[edge].numFaces = 3;
    Mesh many = FaceMesh();
    CreateAlignedVertices(face, false, false, map, many);
    EXPECT_EQ(PolygonXs(many), (std::vector<double>{0, 0.5, 1, 1, 0}));
}

TEST_F(AlignedVerticesTest, NearDuplicatesCollapse)
{
    // The second shared point lies within a thousandth of the tolerance of vertex 2.
    Mesh mesh = FaceMesh();
    CreateAlignedVertices(face, false, false, EdgeMap(false, true, 1 - 1e-7), mesh);
    EXPECT_EQ(PolygonXs(mesh), (std::vector<double>{0, 0.3, 1 - 1e-7, 1, 0}));
    EXPECT_EQ(mesh.vertexCount, 5u);
}
TEST_F(AlignedVerticesTest, CellCornersOnATrimTakeTheTrimVertex)
{
    // A second polygon starts at a corner (5) that is not on the trim, at a
    // distance from trim vertex 2 below or above a thousandth of the tolerance.
    struct Case
    {
        double offset;
        bool replaced;
    };
    for (const Case c : {Case{4e-7, true}, Case{-4e-7, true}, Case{5e-6, false}})
    {
        SCOPED_TRACE(c.offset);
        const std::vector<BasePoint3D<double>> points{{0, 0, 0},         {0.5, 0, 0},     {1, 0, 0},
                                                      {1, 1, 0},         {0, 1, 0},       {1, c.offset, 0},
                                                      {1.5, 0.2, 0},     {1.2, 0.6, 0}};
        std::vector<BasePoint2D<double>> uvs;
        for (const auto& p : points)
        {
            uvs.push_back({p.x, p.y});
        }
        const std::vector<BasePoint3D<double>> normals(points.size(), {0, 0, 1});
        const uint32_t indices[] = {0, 1, 2, 3, 4, 5, 6, 7};
        MeshFace polygons[2];
        polygons[0].vertexCount = 5;
        polygons[1].firstIndex = 5;
        polygons[1].vertexCount = 3;
        Mesh mesh(2, polygons, 8, indices, 0, nullptr, uint32_t(points.size()), points.data(), normals.data(),
                  uvs.data());
        CreateAlignedVertices(face, false, false, EdgeMap(false, false), mesh);
        bool cornerKept = false;
        for (uint32_t v = 0; v < mesh.vertexCount; ++v)
        {
            cornerKept = cornerKept || mesh.positions[v] == points[5];
        }
        EXPECT_EQ(cornerKept, !c.replaced);
    }
}
} // namespace
