// links: qor_lib assimp
// Writing one mesh of a million triangles (a 500 × 1000 grid of quads, triangulated, with normals and
// texture points) as 3DS, LWO and FBX through the export writers, next to assimp's own 3DS and FBX
// exporters on the same mesh: for 3DS the mesh split at the format's 65535 vertices as the writer splits
// it, for FBX whole, in the text form the writer uses.
#include "fileio/3DSWriter.h"
#include "fileio/FBXWriter.h"
#include "fileio/LWOWriter.h"
#include "objects/MeshUtilities.h"

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>

#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <list>
#include <memory>

namespace
{
constexpr uint32_t c_Columns = 500, c_Rows = 1000;

Mesh GridMesh()
{
    const uint32_t vertices = (c_Columns + 1) * (c_Rows + 1);
    const uint32_t triangles = 2 * c_Columns * c_Rows;
    Mesh mesh;
    mesh.Allocate(triangles, 3 * triangles, triangles, vertices);
    for (uint32_t j = 0; j <= c_Rows; ++j)
        for (uint32_t i = 0; i <= c_Columns; ++i)
        {
            const uint32_t v = j * (c_Columns + 1) + i;
            mesh.positions[v] = BasePoint3D<double>{double(i), double(j), 0.01 * ((i * 7 + j * 13) % 17)};
            mesh.normals[v] = BasePoint3D<double>{0, 0, 1};
            mesh.texturePoints[v] = BasePoint2D<double>{double(i) / c_Columns, double(j) / c_Rows};
        }
    uint32_t t = 0;
    for (uint32_t j = 0; j < c_Rows; ++j)
        for (uint32_t i = 0; i < c_Columns; ++i)
        {
            const uint32_t a = j * (c_Columns + 1) + i, b = a + 1, c = a + c_Columns + 2, d = a + c_Columns + 1;
            for (const LTriFace& triangle : {LTriFace{{a, b, c}, 0}, LTriFace{{a, c, d}, 0}})
            {
                mesh.triangles[t] = triangle;
                mesh.polygons[t] = {3, 3 * t, 0};
                for (int k = 0; k < 3; ++k)
                    mesh.indices[3 * t + k] = triangle.v[k];
                ++t;
            }
        }
    return mesh;
}

const std::list<CRefPtr<MeshObject>>& Meshes()
{
    static const std::list<CRefPtr<MeshObject>> meshes = []
    {
        static int argc = 1;
        static char name[] = "bench_mesh_writers";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        Mesh mesh = GridMesh();
        return std::list<CRefPtr<MeshObject>>{CRefPtr<MeshObject>(CreateMeshObject(mesh))};
    }();
    return meshes;
}

std::wstring Target(const char* name)
{
    return QDir::temp().filePath(QString("bench_mesh_writers_") + name).toStdWString();
}

aiMesh* ToAssimp(const Mesh& mesh)
{
    auto* out = new aiMesh;
    out->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    out->mNumVertices = mesh.vertexCount;
    out->mVertices = new aiVector3D[mesh.vertexCount];
    out->mNormals = new aiVector3D[mesh.vertexCount];
    out->mTextureCoords[0] = new aiVector3D[mesh.vertexCount];
    out->mNumUVComponents[0] = 2;
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
    {
        const BasePoint3D<double>& p = mesh.positions[v];
        const BasePoint3D<double>& n = mesh.normals[v];
        out->mVertices[v] = aiVector3D(float(p.x), float(p.z), float(-p.y));
        out->mNormals[v] = aiVector3D(float(n.x), float(n.z), float(-n.y));
        out->mTextureCoords[0][v] = aiVector3D(float(mesh.texturePoints[v].x), float(mesh.texturePoints[v].y), 0);
    }
    out->mNumFaces = mesh.triangleCount;
    out->mFaces = new aiFace[mesh.triangleCount];
    for (uint32_t t = 0; t < mesh.triangleCount; ++t)
    {
        out->mFaces[t].mNumIndices = 3;
        out->mFaces[t].mIndices = new unsigned[3]{mesh.triangles[t].v[0], mesh.triangles[t].v[1], mesh.triangles[t].v[2]};
    }
    return out;
}

// The same mesh as an assimp scene, whole or in the parts of at most 65535 vertices.
std::unique_ptr<aiScene> AssimpScene(bool split)
{
    const Mesh& whole = Meshes().front()->GetMesh();
    std::list<Mesh> parts;
    if (split)
        SeparateMesh16bit(whole, parts);
    else
        parts.push_back(whole);
    auto scene = std::make_unique<aiScene>();
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial*[1]{new aiMaterial};
    scene->mNumMeshes = unsigned(parts.size());
    scene->mMeshes = new aiMesh*[parts.size()];
    scene->mRootNode = new aiNode("RootNode");
    auto* node = new aiNode("obj1");
    node->mNumMeshes = scene->mNumMeshes;
    node->mMeshes = new unsigned[parts.size()];
    unsigned k = 0;
    for (const Mesh& part : parts)
    {
        node->mMeshes[k] = k;
        scene->mMeshes[k++] = ToAssimp(part);
    }
    scene->mRootNode->addChildren(1, &node);
    return scene;
}

template <typename Writer> void Run(benchmark::State& state, const char* file, Writer&& write)
{
    const std::wstring path = Target(file);
    for (auto _ : state)
        if (!write(path))
            state.SkipWithError("the writer failed");
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * c_Columns * c_Rows);
    QFile::remove(QString::fromStdWString(path));
}

void AssimpExport(benchmark::State& state, const char* format, bool split, const char* file)
{
    const std::unique_ptr<aiScene> scene = AssimpScene(split);
    Run(state, file,
        [&](const std::wstring& path)
        {
            Assimp::Exporter exporter;
            return exporter.Export(scene.get(), format, QFile::encodeName(QString::fromStdWString(path)).constData()) ==
                   aiReturn_SUCCESS;
        });
}

void BM_Write3DS(benchmark::State& state)
{
    Run(state, "a.3ds", [](const std::wstring& path) { return Save3DSFile(path, Meshes(), false); });
}
void BM_Assimp3DS(benchmark::State& state)
{
    AssimpExport(state, "3ds", true, "b.3ds");
}
void BM_WriteFBX(benchmark::State& state)
{
    Run(state, "a.fbx", [](const std::wstring& path) { return SaveFBXFile(path, Meshes(), false); });
}
void BM_AssimpFBX(benchmark::State& state)
{
    AssimpExport(state, "fbxa", false, "b.fbx");
}
void BM_WriteLWO(benchmark::State& state)
{
    Run(state, "a.lwo", [](const std::wstring& path) { return SaveLWOFile(path, Meshes(), false); });
}
} // namespace

BENCHMARK(BM_Write3DS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Assimp3DS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFBX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssimpFBX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLWO)->Unit(benchmark::kMillisecond);
