#include "runtime/PolylineAlgorithms.h"
#include "tessellation/PolygonTriangulation.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwPrimitiveCreation.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"
#include "kernel/SurfaceUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <numeric>

namespace
{
std::vector<BasePoint3D<double>> Flat(const std::vector<BasePoint2D<double>>& uvs)
{
    std::vector<BasePoint3D<double>> points;
    for (const auto& uv : uvs)
    {
        points.push_back({uv.x, uv.y, 0});
    }
    return points;
}

MeshFace Polygon(uint32_t count, uint32_t first = 0, uint32_t style = 7)
{
    MeshFace face;
    face.vertexCount = count;
    face.firstIndex = first;
    face.styleIndex = style;
    return face;
}

double SignedArea(const LTriFace& t, const std::vector<BasePoint2D<double>>& uvs)
{
    return GetTriangleArea(uvs[t.v[0]], uvs[t.v[1]], uvs[t.v[2]]) / 2;
}

TEST(PolygonTriangulation, AreaAndTrapezoidQueries)
{
    const std::vector<BasePoint2D<double>> uvs{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 2}};
    const uint32_t square[] = {0, 1, 2, 3};
    const uint32_t clockwise[] = {3, 2, 1, 0};
    EXPECT_DOUBLE_EQ(GetFaceUVArea(Polygon(4), square, uvs.data()), 1);
    EXPECT_DOUBLE_EQ(GetFaceUVArea(Polygon(4), clockwise, uvs.data()), -1);
    EXPECT_EQ(GetFaceUVArea(Polygon(0), square, uvs.data()), 0);

    EXPECT_TRUE(IsUVTrapezoidQuad(Polygon(4), square, uvs.data()));
    // Sides 0-1 and 3-2 at constant v, the others slanted.
    const std::vector<BasePoint2D<double>> trapezoid{{0, 0}, {3, 0}, {2, 1}, {1, 1}};
    EXPECT_TRUE(IsUVTrapezoidQuad(Polygon(4), square, trapezoid.data()));
    const std::vector<BasePoint2D<double>> kite{{0, 0}, {2, 0.5}, {3, 3}, {0.5, 2}};
    EXPECT_FALSE(IsUVTrapezoidQuad(Polygon(4), square, kite.data()));
    EXPECT_FALSE(IsUVTrapezoidQuad(Polygon(3), square, uvs.data()));
}

TEST(PolygonTriangulation, QuadDiagonals)
{
    // Equal diagonals of the unit square: the slope rule picks 0-2.
    const std::vector<BasePoint2D<double>> uvs{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const auto points = Flat(uvs);
    const uint32_t indices[] = {0, 1, 2, 3};
    std::vector<LTriFace> out;
    TriangulateFace(Polygon(4), indices, uvs.data(), points.data(), false, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ((std::array{out[0].v[0], out[0].v[1], out[0].v[2]}), (std::array<uint32_t, 3>{0, 1, 2}));
    EXPECT_EQ((std::array{out[1].v[0], out[1].v[1], out[1].v[2]}), (std::array<uint32_t, 3>{0, 2, 3}));
    EXPECT_EQ(out[0].styleIndex, 7u);

    // A trapezoid splits along its shorter 3D diagonal (1-3 here).
    std::vector<BasePoint3D<double>> stretched = points;
    stretched[2] = {5, 1, 0};
    out.clear();
    TriangulateFace(Polygon(4), indices, uvs.data(), stretched.data(), false, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ((std::array{out[0].v[0], out[0].v[1], out[0].v[2]}), (std::array<uint32_t, 3>{0, 1, 3}));

    // 3D form, equal diagonals: 1-3.
    out.clear();
    TriangulatePolygon(points.data(), 4, out, nullptr);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ((std::array{out[0].v[0], out[0].v[1], out[0].v[2]}), (std::array<uint32_t, 3>{0, 1, 3}));
}

TEST(PolygonTriangulation, PolygonsKeepTheirWinding)
{
    // A non-trapezoid quad and a hexagon, as a forward face (counter-clockwise)
    // and as a reversed face (clockwise): every triangle winds like its polygon
    // and the triangles cover the polygon.
    const std::vector<std::vector<BasePoint2D<double>>> shapes{
        {{0, 0}, {2, 0.5}, {3, 3}, {0.5, 2}},
        {{0, 0}, {2, 0}, {3, 1}, {2, 2}, {0, 2}, {0.5, 1}},
    };
    for (const auto& shape : shapes)
    {
        for (bool reversed : {false, true})
        {
            std::vector<BasePoint2D<double>> uvs = shape;
            if (reversed)
            {
                std::reverse(uvs.begin(), uvs.end());
            }
            const auto points = Flat(uvs);
            std::vector<uint32_t> indices(uvs.size());
            std::iota(indices.begin(), indices.end(), 0);
            const MeshFace face = Polygon(uint32_t(uvs.size()));
            std::vector<LTriFace> out;
            TriangulateFace(face, indices.data(), uvs.data(), points.data(), reversed, out);
            ASSERT_EQ(out.size(), uvs.size() - 2);
            double total = 0;
            for (const LTriFace& t : out)
            {
                const double a = SignedArea(t, uvs);
                EXPECT_EQ(a < 0, reversed);
                total += a;
            }
            EXPECT_NEAR(total, GetFaceUVArea(face, indices.data(), uvs.data()), 1e-12);
        }
    }
}

TEST(PolygonTriangulation, PlanarHolesAreBridged)
{
    // An outer square followed by two square holes (clockwise): the triangles
    // cover the square less the holes and no triangle lies inside a hole.
    std::vector<BasePoint2D<double>> uvs{{0, 0},       {1, 0},       {1, 1},       {0, 1},
                                         {0.2, 0.2},   {0.2, 0.4},   {0.4, 0.4},   {0.4, 0.2},
                                         {0.6, 0.6},   {0.6, 0.8},   {0.8, 0.8},   {0.8, 0.6}};
    const auto points = Flat(uvs);
    std::vector<uint32_t> indices(uvs.size());
    std::iota(indices.begin(), indices.end(), 0);
    const MeshFace faces[] = {Polygon(4, 0), Polygon(4, 4), Polygon(4, 8)};
    std::vector<LTriFace> out;
    TriangulateFaces(3, faces, indices.data(), uvs.data(), points.data(), false, true, out);
    double total = 0;
    for (const LTriFace& t : out)
    {
        const double a = SignedArea(t, uvs);
        EXPECT_GT(a, 0);
        total += a;
        const BasePoint2D<double> c = (uvs[t.v[0]] + uvs[t.v[1]] + uvs[t.v[2]]) * (1.0 / 3);
        const bool inHole = (c.x > 0.2 && c.x < 0.4 && c.y > 0.2 && c.y < 0.4) ||
                            (c.x > 0.6 && c.x < 0.8 && c.y > 0.6 && c.y < 0.8);
        EXPECT_FALSE(inHole);
    }
    EXPECT_NEAR(total, 1 - 2 * 0.04, 1e-12);

    // Not planar: each polygon on its own (the clockwise holes give nothing
    // counter-clockwise to clip).
    out.clear();
    TriangulateFaces(1, faces, indices.data(), uvs.data(), points.data(), false, false, out);
    EXPECT_EQ(out.size(), 2u);
}

TEST(PolygonTriangulation, PurgeRenumbers)
{
    std::vector<MeshFace> faces{Polygon(3, 0)};
    std::vector<uint32_t> indices{4, 1, 3};
    std::vector<BasePoint3D<double>> points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    std::vector<BasePoint2D<double>> uvs(5);
    std::vector<BasePoint3D<double>> normals(5);
    PurgeUnusedVertices(faces, indices, points, uvs, normals);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(uvs.size(), 3u);
    EXPECT_EQ(normals.size(), 3u);
    EXPECT_EQ(indices, (std::vector<uint32_t>{2, 0, 1}));
    EXPECT_EQ(points[2].x, 4);

    // Arrays of different lengths: nothing changes.
    std::vector<uint32_t> same{4, 1, 3};
    std::vector<BasePoint3D<double>> five(5);
    std::vector<BasePoint2D<double>> four(4);
    std::vector<BasePoint3D<double>> fiveNormals(5);
    PurgeUnusedVertices(faces, same, five, four, fiveNormals);
    EXPECT_EQ(same, (std::vector<uint32_t>{4, 1, 3}));
    EXPECT_EQ(five.size(), 5u);
}

// A face of a unit cube and its parameter-to-space mapping over the face's domain.
class ConvertToTrianglesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brep = std::make_unique<IwBrep>(context, 0.001);
        ASSERT_EQ(IwPrimitiveCreation(brep->GetInfiniteRegion()).CreateBox(1, 1, 1, IwAxis2Placement()),
                  IW_SUCCESS);
        IwTArray<IwFace*> faces;
        brep->GetFaces(faces);
        ASSERT_FALSE(faces.IsEmpty());
        face = faces[0];
        ASSERT_TRUE(face->GetSurface()->IsKindOf(IW_TYPE_BSPLINE_SURFACE));
        ASSERT_TRUE(GetFaceDomain(face, domain));
    }

    BasePoint3D<double> At(const BasePoint2D<double>& uv) const
    {
        IwPoint3d p;
        face->GetSurface()->EvaluatePoint({domain.u.min + uv.x * (domain.u.max - domain.u.min),
                                           domain.v.min + uv.y * (domain.v.max - domain.v.min)},
                                          p);
        return {p.x, p.y, p.z};
    }

    // A one-polygon mesh through the parameter points.
    Mesh PolygonMesh(const std::vector<BasePoint2D<double>>& uvs) const
    {
        std::vector<BasePoint3D<double>> points;
        for (const auto& uv : uvs)
        {
            points.push_back(At(uv));
        }
        std::vector<BasePoint3D<double>> normals(uvs.size(), {0, 0, 1});
        std::vector<uint32_t> indices(uvs.size());
        std::iota(indices.begin(), indices.end(), 0);
        const MeshFace polygon = Polygon(uint32_t(uvs.size()));
        return Mesh(1, &polygon, uint32_t(indices.size()), indices.data(), 0, nullptr, uint32_t(uvs.size()),
                    points.data(), normals.data(), uvs.data());
    }

    IwContext context{nullptr, 1000, 200, 200, 200};
    std::unique_ptr<IwBrep> brep;
    IwFace* face = nullptr;
    IwExtent2d domain;
};

TEST_F(ConvertToTrianglesTest, LadderBecomesQuads)
{
    // 8 vertices: 4 along the bottom and 4 along the top at matching u, single
    // edges on the left and right.
    std::vector<BasePoint2D<double>> ladder{{0, 0},   {0.3, 0}, {0.6, 0}, {1, 0},
                                            {1, 1},   {0.6, 1}, {0.3, 1}, {0, 1}};
    Mesh mesh = PolygonMesh(ladder);
    ConvertToTriangles(face, mesh, false, true, false, false);
    ASSERT_EQ(mesh.polygonCount, 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(mesh.polygons[i].vertexCount, 4u);
        EXPECT_GT(GetFaceUVArea(mesh.polygons[i], mesh.indices.get() + mesh.polygons[i].firstIndex,
                                mesh.texturePoints.get()),
                  0);
    }
    EXPECT_EQ(mesh.triangleCount, 6u);

    // One rung out of line: triangles.
    ladder[5].x = 0.61;
    Mesh broken = PolygonMesh(ladder);
    ConvertToTriangles(face, broken, false, true, false, false);
    for (uint32_t i = 0; i < broken.polygonCount; ++i)
    {
        EXPECT_EQ(broken.polygons[i].vertexCount, 3u);
    }
    EXPECT_EQ(broken.polygonCount, 6u);
}

TEST_F(ConvertToTrianglesTest, RoundCapsBecomeFans)
{
    std::vector<BasePoint2D<double>> circle;
    for (int i = 0; i < 12; ++i)
    {
        const double a = 2 * std::numbers::pi * i / 12;
        circle.push_back({0.5 + 0.4 * std::cos(a), 0.5 + 0.4 * std::sin(a)});
    }
    Mesh mesh = PolygonMesh(circle);
    ConvertToTriangles(face, mesh, false, false, false, false);
    ASSERT_EQ(mesh.polygonCount, 12u);
    ASSERT_EQ(mesh.vertexCount, 13u);
    const BasePoint3D<double> centre = mesh.positions[12];
    const BasePoint3D<double> expected = At({0.5, 0.5});
    EXPECT_NEAR(centre.DistanceTo(expected), 0, 1e-9);
    for (uint32_t i = 0; i < 12; ++i)
    {
        EXPECT_EQ(mesh.indices[mesh.polygons[i].firstIndex + 2], 12u);
    }
    EXPECT_EQ(mesh.triangleCount, 12u);

    // A star-shaped polygon that is not round: a fan only when asked for.
    std::vector<BasePoint2D<double>> star = circle;
    for (size_t i = 0; i < star.size(); i += 2)
    {
        star[i] = BasePoint2D<double>{0.5, 0.5} + (star[i] - BasePoint2D<double>{0.5, 0.5}) * 0.7;
    }
    Mesh plain = PolygonMesh(star);
    ConvertToTriangles(face, plain, false, false, false, false);
    EXPECT_EQ(plain.vertexCount, 12u);
    EXPECT_EQ(plain.polygonCount, 10u);
    Mesh fan = PolygonMesh(star);
    ConvertToTriangles(face, fan, false, false, false, true);
    EXPECT_EQ(fan.vertexCount, 13u);
    EXPECT_EQ(fan.polygonCount, 12u);
}

TEST_F(ConvertToTrianglesTest, PlanarPolygonsKeptAndShortOnesDropped)
{
    std::vector<BasePoint2D<double>> hexagon{{0.1, 0.1}, {0.5, 0.05}, {0.9, 0.1},
                                             {0.9, 0.9}, {0.5, 0.7},  {0.1, 0.9}};
    Mesh mesh = PolygonMesh(hexagon);
    ConvertToTriangles(face, mesh, false, false, true, false);
    ASSERT_EQ(mesh.polygonCount, 1u);
    EXPECT_EQ(mesh.polygons[0].vertexCount, 6u);
    EXPECT_EQ(mesh.triangleCount, 4u);

    // Polygons of two vertices go, and their vertices with them.
    Mesh twoGon = PolygonMesh({{0, 0}, {1, 1}});
    ConvertToTriangles(face, twoGon, false, false, false, false);
    EXPECT_EQ(twoGon.polygonCount, 0u);
}
} // namespace

namespace
{
TEST(PolygonTriangulation, AnEarOnABarelyBentBoundaryIsClippedLast)
{
    // A long thin strip (as along a fillet) whose short bottom side bends
    // outwards by a hair at its midpoint 1: every ear is a sliver, and the
    // smallest is the flat one at 1. Clipping it first leaves the chord 0-2 as
    // an edge; the face across the bottom side does the same, and the chord
    // then borders four triangles. The midpoint must be joined inwards instead.
    const std::vector<BasePoint2D<double>> uvs{{0, 0}, {0.5, -1e-5}, {1, 0}, {1, 1}, {0.5, 1}, {0, 1}};
    std::vector<BasePoint3D<double>> points;
    for (const auto& uv : uvs)
    {
        points.push_back({uv.x, 50 * uv.y, 0});
    }
    std::vector<LTriFace> out;
    bool failed = true;
    TriangulatePolygon(points.data(), uvs.data(), points.size(), out, &failed);
    EXPECT_FALSE(failed);
    ASSERT_EQ(out.size(), 4u);
    for (const LTriFace& t : out)
    {
        std::array<uint32_t, 3> v{t.v[0], t.v[1], t.v[2]};
        std::sort(v.begin(), v.end());
        EXPECT_NE(v, (std::array<uint32_t, 3>{0, 1, 2}));
    }
}
} // namespace
