#pragma once

// What the independent reader (assimp) finds in a written mesh file: polygon and triangle counts, the
// edges not shared by exactly two polygons, the enclosed volume, node names and material colours.

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <QFile>
#include <QString>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace assimp_readback
{
// What the independent reader finds in a mesh file.
struct ReadBack
{
    bool read = false;
    size_t polygons = 0, triangles = 0;
    // Edges (between positions) not used by exactly two polygons.
    size_t badEdges = 0;
    double volume = 0;
    std::set<std::string> nodes;
    std::map<std::string, aiColor3D> diffuse;
};

inline void CollectNodeNames(const aiNode* node, std::set<std::string>& names)
{
    names.insert(node->mName.C_Str());
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        CollectNodeNames(node->mChildren[i], names);
}

inline ReadBack Read(const std::wstring& path)
{
    Assimp::Importer importer;
    // Vertices join by position alone: normals and texture points would keep creases and seams apart.
    importer.SetPropertyInteger(AI_CONFIG_PP_RVC_FLAGS, aiComponent_NORMALS | aiComponent_TEXCOORDS);
    const aiScene* scene = importer.ReadFile(QFile::encodeName(QString::fromStdWString(path)).constData(),
                                             aiProcess_RemoveComponent | aiProcess_JoinIdenticalVertices);
    ReadBack result;
    if (!scene)
        return result;
    result.read = true;
    using Key = std::tuple<float, float, float>;
    std::map<Key, size_t> ids;
    std::map<std::pair<size_t, size_t>, int> edges;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
    {
        const aiMesh* mesh = scene->mMeshes[m];
        std::vector<size_t> id(mesh->mNumVertices);
        for (unsigned v = 0; v < mesh->mNumVertices; ++v)
        {
            const aiVector3D& p = mesh->mVertices[v];
            id[v] = ids.emplace(Key{p.x, p.y, p.z}, ids.size()).first->second;
        }
        for (unsigned f = 0; f < mesh->mNumFaces; ++f)
        {
            const aiFace& face = mesh->mFaces[f];
            ++result.polygons;
            result.triangles += face.mNumIndices - 2;
            const aiVector3D& a = mesh->mVertices[face.mIndices[0]];
            for (unsigned k = 0; k < face.mNumIndices; ++k)
            {
                const size_t i = id[face.mIndices[k]], j = id[face.mIndices[(k + 1) % face.mNumIndices]];
                ++edges[{std::min(i, j), std::max(i, j)}];
                if (k >= 1 && k + 1 < face.mNumIndices)
                {
                    const aiVector3D& b = mesh->mVertices[face.mIndices[k]];
                    const aiVector3D& c = mesh->mVertices[face.mIndices[k + 1]];
                    result.volume += double(a * (b ^ c)) / 6;
                }
            }
        }
    }
    for (const auto& [edge, uses] : edges)
        result.badEdges += uses == 2 ? 0 : 1;
    CollectNodeNames(scene->mRootNode, result.nodes);
    for (unsigned i = 0; i < scene->mNumMaterials; ++i)
    {
        aiColor3D color;
        scene->mMaterials[i]->Get(AI_MATKEY_COLOR_DIFFUSE, color);
        result.diffuse[scene->mMaterials[i]->GetName().C_Str()] = color;
    }
    return result;
}

} // namespace assimp_readback
