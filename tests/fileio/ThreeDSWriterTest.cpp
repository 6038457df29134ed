// The 3D Studio writer on small meshes: splitting at the format's 16-bit limits, smoothing bits and texture
// coordinates. Objects and counts are read back by assimp; the smoothing masks, which assimp does not
// report, by lib3ds.

#include "AssimpReadBack.h"
#include "MeshExportFixture.h"

#include "fileio/3DSWriter.h"

#include <lib3ds/file.h>
#include <lib3ds/mesh.h>

#include <QFile>

#include <memory>

namespace
{
using namespace mesh_fixtures;

struct Lib3dsFileDeleter
{
    void operator()(Lib3dsFile* file) const { lib3ds_file_free(file); }
};

class ThreeDSWriterTest : public MeshExportTest
{
protected:
    std::unique_ptr<Lib3dsFile, Lib3dsFileDeleter> SaveAndLoad(const std::list<CRefPtr<MeshObject>>& meshes, bool weld)
    {
        const std::wstring path = Path("a.3ds");
        EXPECT_TRUE(Save3DSFile(path, meshes, weld));
        return std::unique_ptr<Lib3dsFile, Lib3dsFileDeleter>(
            lib3ds_file_load(QFile::encodeName(QString::fromStdWString(path)).constData()));
    }
};

TEST_F(ThreeDSWriterTest, AMeshPastTheVertexLimitBecomesObjectsWithConsecutiveNames)
{
    // 70002 vertices of their own: 21845 triangles fill the first object's 65535 vertices.
    std::vector<BasePoint3D<double>> positions, normals;
    std::vector<Polygon> polygons;
    for (uint32_t t = 0; t < 23334; ++t)
    {
        const double x = t % 200, y = t / 200;
        for (const BasePoint3D<double>& p : {BasePoint3D<double>(x, y, 0), BasePoint3D<double>(x + 1, y, 0),
                                             BasePoint3D<double>(x, y + 1, 0)})
        {
            positions.push_back(p);
            normals.emplace_back(0, 0, 1);
        }
        polygons.push_back({{3 * t, 3 * t + 1, 3 * t + 2}});
    }
    const std::wstring path = Path("big.3ds");
    ASSERT_TRUE(Save3DSFile(path, {MakeMeshObject(positions, normals, polygons, L"big")}, false));

    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(QFile::encodeName(QString::fromStdWString(path)).constData(), 0);
    ASSERT_TRUE(scene) << importer.GetErrorString();
    std::set<std::string> names;
    assimp_readback::CollectNodeNames(scene->mRootNode, names);
    EXPECT_EQ(1u, names.count("obj0"));
    EXPECT_EQ(1u, names.count("obj1"));
    EXPECT_EQ(0u, names.count("obj2"));
    size_t triangles = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        triangles += scene->mMeshes[m]->mNumFaces;
    EXPECT_EQ(23334u, triangles);
}

// Two faces meeting at a right angle share an edge; a third face stands apart.
std::list<CRefPtr<MeshObject>> Corner()
{
    const BasePoint3D<double> up(0, 0, 1), side(1, 0, 0);
    return {MakeMeshObject({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 0}, {6, 5, 0},
                            {5, 6, 0}},
                           {up, up, up, side, side, side, side, side, side}, {{{0, 2, 1}}, {{3, 4, 5}}, {{6, 7, 8}}})};
}

TEST_F(ThreeDSWriterTest, WeldedNeighbourGroupsGetDifferentBitsAndApartGroupsMayShare)
{
    const auto file = SaveAndLoad(Corner(), true);
    ASSERT_TRUE(file && file->meshes);
    const Lib3dsMesh& mesh = *file->meshes;
    EXPECT_STREQ("obj0", mesh.name);
    EXPECT_EQ(7u, mesh.points); // the shared edge's two positions are one point each
    EXPECT_EQ(0u, mesh.texels);
    ASSERT_EQ(3u, mesh.faces);
    EXPECT_EQ(1u, mesh.faceL[0].smoothing);
    EXPECT_EQ(2u, mesh.faceL[1].smoothing);
    EXPECT_EQ(1u, mesh.faceL[2].smoothing);
}

TEST_F(ThreeDSWriterTest, UnweldedEveryFaceIsInGroupOneWithTextureCoordinates)
{
    const auto file = SaveAndLoad(Corner(), false);
    ASSERT_TRUE(file && file->meshes);
    const Lib3dsMesh& mesh = *file->meshes;
    EXPECT_EQ(9u, mesh.points);
    ASSERT_EQ(9u, mesh.texels);
    EXPECT_FLOAT_EQ(6, mesh.texelL[7][0]); // (u, v) = (x, y)
    EXPECT_FLOAT_EQ(5, mesh.texelL[7][1]);
    ASSERT_EQ(3u, mesh.faces);
    for (uint32_t f = 0; f < 3; ++f)
        EXPECT_EQ(1u, mesh.faceL[f].smoothing);
    EXPECT_FLOAT_EQ(1, mesh.pointL[mesh.faceL[0].points[1]].pos[0]); // the first triangle's corners (0, 2, 1)
    EXPECT_FLOAT_EQ(1, mesh.matrix[0][0]);
    EXPECT_FLOAT_EQ(1, mesh.matrix[2][2]);
}

TEST_F(ThreeDSWriterTest, NoMeshWritesAnEmptyFile)
{
    const auto file = SaveAndLoad({}, true);
    ASSERT_TRUE(file);
    EXPECT_EQ(nullptr, file->meshes);
}
} // namespace
