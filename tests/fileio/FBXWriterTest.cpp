// The FBX writer on small meshes, read back by assimp: the turn to Y-up, node names, materials per node,
// vertex colours and the unit scale.

#include "MeshExportFixture.h"

#include "fileio/FBXWriter.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <QFile>

namespace
{
using namespace mesh_fixtures;

// Small meshes built in memory go through SaveAndRead, which saves them as a.fbx and hands back
// the scene assimp finds there. Where assimp would hide or refuse what matters, the test looks in
// the file's text instead. The scene belongs to the fixture's one importer, so a pointer from
// SaveAndRead is good only until the next read or the end of the test. Options reach the writer
// through the global Settings and the unit system of m_Database, so they have to be set before the
// save.
class FBXWriterTest : public MeshExportTest
{
protected:
    const aiScene* SaveAndRead(const std::list<CRefPtr<MeshObject>>& meshes, bool weld = false)
    {
        const std::wstring path = Path("a.fbx");
        EXPECT_TRUE(SaveFBXFile(path, meshes, weld));
        // Flags of 0 ask assimp for no post-processing: it joins no vertices and makes no missing
        // normals, so the counts and normals checked are those of the file. On failure the result
        // is null, which is why callers assert the scene before using it.
        const aiScene* scene = m_Importer.ReadFile(QFile::encodeName(QString::fromStdWString(path)).constData(), 0);
        EXPECT_TRUE(scene) << m_Importer.GetErrorString();
        return scene;
    }

    static const aiNode* Node(const aiScene* scene, const char* name)
    {
        // FindNode searches the whole tree below the root and gives null for an unknown name, so a
        // test can also check that a node is absent.
        return scene->mRootNode->FindNode(name);
    }

    Assimp::Importer m_Importer;
};

TEST_F(FBXWriterTest, PointsAndNormalsTurnToYUp)
{
    const BasePoint3D<double> up(0, 0, 1);
    const aiScene* scene = SaveAndRead({MakeMeshObject({{0, 1, 0}, {1, 0, 0}, {0, 0, 2}}, {up, up, up}, {{{0, 1, 2}}})});
    ASSERT_TRUE(scene);
    ASSERT_EQ(1u, scene->mNumMeshes);
    const aiMesh& mesh = *scene->mMeshes[0];
    ASSERT_EQ(3u, mesh.mNumVertices);
    std::set<std::tuple<float, float, float>> points;
    for (unsigned v = 0; v < 3; ++v)
    {
        points.insert({mesh.mVertices[v].x, mesh.mVertices[v].y, mesh.mVertices[v].z});
        ASSERT_TRUE(mesh.HasNormals());
        EXPECT_NEAR(1, mesh.mNormals[v].y, 1e-6);
    }
    // The turn takes (x, y, z) to (x, z, -y): (0, 1, 0) becomes (0, 0, -1) and (0, 0, 2) becomes
    // (0, 2, 0). A set leaves the vertex order open, and the minus zero from negating y = 0
    // compares equal to 0.
    EXPECT_EQ((std::set<std::tuple<float, float, float>>{{0, 0, -1}, {1, 0, 0}, {0, 2, 0}}), points);
    ASSERT_TRUE(mesh.HasTextureCoords(0));
}

TEST_F(FBXWriterTest, UnnamedMeshesAreNumberedApartFromNamedOnes)
{
    const aiScene* scene = SaveAndRead({Triangle(), Triangle(L"Named"), Triangle()});
    ASSERT_TRUE(scene);
    for (const char* name : {"obj1", "Named", "obj2"})
        EXPECT_TRUE(Node(scene, name)) << name;
    // The named mesh in the middle uses up no number; counting it would have made the last one
    // obj3.
    EXPECT_FALSE(Node(scene, "obj3"));
}

TEST_F(FBXWriterTest, OneMeshPerUsedMaterialAndBlackStylesWhite)
{
    // Styles: "Default" (colour 0), "Red Paint", "Unused".
    const BasePoint3D<double> up(0, 0, 1);
    const aiScene* scene = SaveAndRead({MakeMeshObject({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {up, up, up, up},
                                                       {{{0, 1, 2}, 1}, {{1, 3, 2}, 1}}, L"red"),
                                        MakeMeshObject({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {up, up, up, up},
                                                       {{{0, 1, 2}, 0}, {{1, 3, 2}, 1}}, L"both")});
    ASSERT_TRUE(scene);
    std::map<std::string, aiColor3D> colors;
    for (unsigned i = 0; i < scene->mNumMaterials; ++i)
    {
        aiColor3D color;
        scene->mMaterials[i]->Get(AI_MATKEY_COLOR_DIFFUSE, color);
        colors[scene->mMaterials[i]->GetName().C_Str()] = color;
    }
    ASSERT_EQ(1u, colors.count("Default"));
    EXPECT_EQ(aiColor3D(1, 1, 1), colors.at("Default"));
    ASSERT_EQ(1u, colors.count("Red Paint"));
    EXPECT_NEAR(128.0 / 255, colors.at("Red Paint").r, 1e-6);
    EXPECT_EQ(0u, colors.count("Unused"));

    const aiNode* red = Node(scene, "red");
    const aiNode* both = Node(scene, "both");
    ASSERT_TRUE(red && both);
    // Counts the node's whole subtree, so it does not matter whether the meshes hang on the node
    // itself or on children. It is a std::function because the lambda calls itself by name.
    std::function<unsigned(const aiNode*)> meshCount = [&](const aiNode* node)
    {
        unsigned count = node->mNumMeshes;
        for (unsigned c = 0; c < node->mNumChildren; ++c)
            count += meshCount(node->mChildren[c]);
        return count;
    };
    EXPECT_EQ(1u, meshCount(red));
    EXPECT_EQ(2u, meshCount(both));
}

TEST_F(FBXWriterTest, VertexColoursAndUnitsWhenAsked)
{
    Settings.SetValue(L"FBX Export", L"WriteVertexColors", true);
    m_Database->SetUnitSystem(UnitSystem_Millimeters, DistanceDisplay_Decimal);
    const aiScene* scene = SaveAndRead({Triangle(L"t", 1)});
    ASSERT_TRUE(scene);
    ASSERT_EQ(1u, scene->mNumMeshes);
    ASSERT_TRUE(scene->mMeshes[0]->HasVertexColors(0));
    EXPECT_NEAR(64.0 / 255, scene->mMeshes[0]->mColors[0][0].g, 1e-6);
    // Centimetres per unit.
    const QByteArray text = ReadAll(Path("a.fbx"));
    // A millimetre is 0.1 cm. The line break in the pattern ends the number, so a value such as
    // 0.15 would not match.
    EXPECT_TRUE(text.contains("\"UnitScaleFactor\", \"double\", \"Number\", \"\", 0.1\n")) << text.left(2000).data();
    // The defaults of the keys that were missing are written for users to find.
    bool written = true;
    EXPECT_TRUE(Settings.GetValue(L"FBX Export", L"WriteMaterials", written));
}

TEST_F(FBXWriterTest, NoMeshWritesASceneWithoutNodes)
{
    // assimp's reader refuses a file without geometry, so the scene is looked for in the text.
    ASSERT_TRUE(SaveFBXFile(Path("a.fbx"), {}, false));
    const QByteArray text = ReadAll(Path("a.fbx"));
    EXPECT_TRUE(text.contains("GlobalSettings:"));
    EXPECT_FALSE(text.contains("Model::"));
}
} // namespace
