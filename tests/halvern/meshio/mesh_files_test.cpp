// Meshes by extension: PLY (ASCII and both binary orders), STL (binary and
// text), the PLY, STL and OBJ writers, and the same files read by assimp.
#include "halvern.h"
#include "meshio/mesh_files.h"
#include "runtime/hvec.h"
#include "support/temp_dir.h"

#include <assimp/Importer.hpp>
#include <assimp/mesh.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
struct read_mesh_deleter
{
    void operator()(tri_mesh* m) const { tri_mesh_free(m); }
};
using read_mesh_ptr = std::unique_ptr<tri_mesh, read_mesh_deleter>;

read_mesh_ptr read(const std::string& path)
{
    return read_mesh_ptr(read_tri_mesh_file(path.c_str()));
}

read_mesh_ptr read_quiet(const std::string& path)
{
    testing::internal::CaptureStderr();
    read_mesh_ptr m = read(path);
    testing::internal::GetCapturedStderr();
    return m;
}

using tri = std::array<int32_t, 3>;

std::vector<tri> faces_of(const tri_mesh* m)
{
    std::vector<tri> out;
    for (int32_t f = 0; f < m->numf; ++f)
        out.push_back({m->faces[f][0], m->faces[f][1], m->faces[f][2]});
    return out;
}

template <class T> void append(std::string& s, T v, bool big)
{
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    if (big == (std::endian::native == std::endian::little))
        std::reverse(b, b + sizeof(T));
    s.append(b, sizeof(T));
}

// A square of two faces (a quad and a triangle 7 3 5 over eight vertices),
// float positions, in the given encoding.
std::string square_ply(const std::string& format)
{
    const bool ascii = format == "ascii";
    const bool big = format == "binary_big_endian";
    std::string s = "ply\nformat " + format +
                    " 1.0\ncomment a test\nelement vertex 8\nproperty float x\nproperty float y\n"
                    "property float z\nelement face 2\nproperty list uchar int vertex_indices\nend_header\n";
    for (int v = 0; v < 8; ++v)
    {
        const float p[3] = {float(v % 4), float(v / 4) + 0.25f, 0.5f * float(v)};
        if (ascii)
            s += std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
        else
            for (float c : p)
                append(s, c, big);
    }
    const std::vector<std::vector<int32_t>> faces = {{0, 1, 2, 3}, {7, 3, 5}};
    for (const auto& f : faces)
    {
        if (ascii)
        {
            s += std::to_string(f.size());
            for (int32_t i : f)
                s += " " + std::to_string(i);
            s += "\n";
            continue;
        }
        append(s, uint8_t(f.size()), big);
        for (int32_t i : f)
            append(s, i, big);
    }
    return s;
}

TEST(MeshFiles, PlyInEveryEncodingGivesTheSameMesh)
{
    TempDir dir;
    read_mesh_ptr first;
    for (const char* format : {"binary_little_endian", "binary_big_endian", "ascii"})
    {
        read_mesh_ptr m = read(dir.write(std::string(format) + ".PLY", square_ply(format)));
        ASSERT_NE(m, nullptr) << format;
        EXPECT_EQ(m->numv, 8);
        EXPECT_EQ(faces_of(m.get()), (std::vector<tri>{{0, 1, 2}, {0, 2, 3}, {3, 5, 7}})) << format;
        EXPECT_EQ(m->face_flags[0], 2);
        EXPECT_EQ(m->face_flags[1], 2);
        EXPECT_EQ(m->face_flags[2], 0);
        ASSERT_EQ(hvec_size(m->quads), 1u);
        EXPECT_EQ(m->kind, 2u);
        EXPECT_EQ(m->colors, nullptr);
        if (!first)
            first = std::move(m);
        else
            EXPECT_EQ(std::memcmp(first->verts, m->verts, sizeof(double[3]) * 8), 0) << format;
    }
}

TEST(MeshFiles, PlyKeepsNormalsColoursAndTextureCoordinates)
{
    TempDir dir;
    std::string s =
        "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty double x\nproperty double y\n"
        "property double z\nproperty double nx\nproperty double ny\nproperty double nz\n"
        "property float s\nproperty float t\nproperty uchar red\nproperty uchar green\n"
        "property uchar blue\nproperty string label\nelement extra 1\nproperty int a\n"
        "element face 1\nproperty list uchar int vertex_indices\nend_header\n";
    for (int v = 0; v < 3; ++v)
    {
        for (double c : {double(v == 1), double(v == 2), 0.0, 0.0, 0.6, 0.8})
            append(s, c, false);
        append(s, 0.25f * float(v), false);
        append(s, 0.5f, false);
        for (uint8_t c : {uint8_t(10 * v), uint8_t(200), uint8_t(7)})
            append(s, c, false);
        append(s, int32_t(2), false);
        s += "ab";
    }
    append(s, int32_t(99), false);
    append(s, uint8_t(3), false);
    for (int32_t i : {0, 1, 2})
        append(s, i, false);
    read_mesh_ptr m = read(dir.write("n.ply", s));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kind, 3u);
    EXPECT_EQ(m->normals[2][1], 0.6);
    EXPECT_EQ(m->normals[2][2], 0.8);
    ASSERT_NE(m->texuv, nullptr);
    EXPECT_EQ(m->texuv[2][0], 0.5f);
    EXPECT_EQ(uint32_t(m->colors[1]), 0xFF07C80Au);
    EXPECT_STREQ(m->name, "n.ply");
}

TEST(MeshFiles, BadFilesFailCleanly)
{
    TempDir dir;
    const std::string good = square_ply("binary_little_endian");
    std::string huge = good;
    huge.replace(huge.find("vertex 8"), 8, "vertex 800000000");
    std::string bad_type = good;
    bad_type.replace(bad_type.find("float x"), 7, "quad x");
    std::string bad_index = square_ply("ascii");
    bad_index.replace(bad_index.find("3 7 3 5"), 7, "3 9 3 5");
    std::string stl(84, '\0');
    const uint32_t facets = 1000000;
    std::memcpy(&stl[80], &facets, 4);
    const struct
    {
        const char* name;
        std::string bytes;
        bool reads;
    } cases[] = {
        {"truncated.ply", good.substr(0, good.size() - 5), false},
        {"huge.ply", huge, false},
        {"type.ply", bad_type, false},
        {"notply.ply", "plx\n" + good.substr(4), false},
        {"index.ply", bad_index, true}, // the face naming vertex 9 is dropped
        {"empty_element.ply", "ply\nformat ascii 1.0\nelement vertex 2000000000\nend_header\n", false},
        {"count.stl", stl, false},
        {"short.stl", "abc", false},
        {"text.stl", "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0\n", false},
        {"nan.stl",
         "solid x\nfacet normal 0 0 1\nouter loop\nvertex nan 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
         "endloop\nendfacet\nendsolid x\n",
         false},
        {"noext", good, false},
        {"", "", false},
    };
    for (const auto& k : cases)
    {
        read_mesh_ptr m = read_quiet(*k.name ? dir.write(k.name, k.bytes) : std::string());
        EXPECT_EQ(m != nullptr, k.reads) << k.name;
        if (m && std::string(k.name) == "index.ply")
            EXPECT_EQ(m->numf, 2);
    }
}

TEST(MeshFiles, StlFacetsKeepTheirOwnVerticesAndNormals)
{
    TempDir dir;
    const std::string text = "solid two\n"
                             " facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
                             "   vertex 0 1 0\n  endloop\n endfacet\n"
                             " facet normal 0 0 1\n  outer loop\n   vertex 1 0 0\n   vertex 1 1 0\n"
                             "   vertex 0 1 0\n  endloop\n endfacet\nendsolid two\n";
    read_mesh_ptr ascii = read(dir.write("two.stl", text));
    ASSERT_NE(ascii, nullptr);
    EXPECT_EQ(ascii->numv, 6);
    EXPECT_EQ(ascii->numf, 2);
    for (int32_t v = 0; v < 6; ++v)
        EXPECT_EQ(ascii->normals[v][2], 1.0);

    // Written as binary STL and read back: the same triangles.
    const std::string binary = dir.file("two_bin.stl");
    ASSERT_EQ(write_tri_mesh_file(ascii.get(), binary.c_str()), 0);
    std::ifstream in(binary, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 84u + 2 * 50);
    EXPECT_EQ(bytes.substr(0, 20), "created by halvern3d");
    EXPECT_EQ(bytes.substr(20, 60), std::string(60, '\0'));
    read_mesh_ptr back = read(binary);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::memcmp(back->verts, ascii->verts, sizeof(double[3]) * 6), 0);
}

TEST(MeshFiles, FailedWriteLeavesTheTargetAsItWas)
{
    TempDir dir;
    read_mesh_ptr m = read(dir.write("q.ply", square_ply("ascii")));
    ASSERT_NE(m, nullptr);
    const std::string target = dir.write("keep.txt", "precious");
    testing::internal::CaptureStderr();
    EXPECT_NE(write_tri_mesh_file(m.get(), target.c_str()), 0);
    EXPECT_NE(write_tri_mesh_file(m.get(), (dir.file("missing") + "/x.stl").c_str()), 0);
    // A vector to a name of no known kind: refused before any file is made.
    tri_mesh* one[1] = {m.get()};
    auto vec = static_cast<tri_mesh**>(hvec_new(1, sizeof(tri_mesh*)));
    vec[0] = one[0];
    EXPECT_NE(write_tri_meshv_file(vec, dir.file("v.xyz").c_str()), 0);
    hvec_free(vec);
    testing::internal::GetCapturedStderr();
    std::ifstream in(target);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "precious");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

// Polygons as sorted position lists, float-rounded as assimp keeps them.
using polygon = std::vector<std::array<float, 3>>;

std::multiset<polygon> assimp_polygons(const std::string& path)
{
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    std::multiset<polygon> out;
    if (!scene)
        return out;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i)
    {
        const aiMesh* am = scene->mMeshes[i];
        for (unsigned f = 0; f < am->mNumFaces; ++f)
        {
            polygon p;
            for (unsigned k = 0; k < am->mFaces[f].mNumIndices; ++k)
            {
                const aiVector3D& v = am->mVertices[am->mFaces[f].mIndices[k]];
                p.push_back({v.x, v.y, v.z});
            }
            std::sort(p.begin(), p.end());
            out.insert(p);
        }
    }
    return out;
}

std::multiset<polygon> our_polygons(const tri_mesh* m)
{
    std::multiset<polygon> out;
    std::set<int32_t> in_quad;
    for (uint64_t q = 0; q < hvec_size(m->quads); ++q)
    {
        polygon p;
        for (int k = 0; k < 4; ++k)
            p.push_back({float(m->verts[m->quads[q][k]][0]), float(m->verts[m->quads[q][k]][1]),
                         float(m->verts[m->quads[q][k]][2])});
        std::sort(p.begin(), p.end());
        out.insert(p);
        for (int32_t f = 0; f < m->numf; ++f)
        {
            const std::set<int32_t> c(m->quads[q], m->quads[q] + 4);
            if (c.count(m->faces[f][0]) && c.count(m->faces[f][1]) && c.count(m->faces[f][2]))
                in_quad.insert(f);
        }
    }
    for (int32_t f = 0; f < m->numf; ++f)
        if (!in_quad.count(f))
        {
            polygon p;
            for (int k = 0; k < 3; ++k)
                p.push_back({float(m->verts[m->faces[f][k]][0]), float(m->verts[m->faces[f][k]][1]),
                             float(m->verts[m->faces[f][k]][2])});
            std::sort(p.begin(), p.end());
            out.insert(p);
        }
    return out;
}

TEST(MeshFiles, MatchesAssimpOnPlyStlAndOurOwnFiles)
{
    TempDir dir;
    std::vector<std::string> files;
    for (const char* format : {"binary_little_endian", "binary_big_endian", "ascii"})
        files.push_back(dir.write(std::string(format) + ".ply", square_ply(format)));
    read_mesh_ptr square = read(files[0]);
    ASSERT_NE(square, nullptr);
    for (const char* ext : {"ply", "stl", "obj"})
    {
        const std::string path = dir.file(std::string("written.") + ext);
        ASSERT_EQ(write_tri_mesh_file(square.get(), path.c_str()), 0) << ext;
        files.push_back(path);
    }
    for (const std::string& path : files)
    {
        const auto theirs = assimp_polygons(path);
        ASSERT_FALSE(theirs.empty()) << path;
        if (path.ends_with(".obj"))
        {
            // Our OBJ writer's file through our OBJ reader.
            tri_mesh** meshes = read_tri_meshv_from_obj_file(path.c_str(), nullptr, nullptr);
            ASSERT_EQ(hvec_size(meshes), 1u);
            EXPECT_EQ(our_polygons(meshes[0]), theirs) << path;
            tri_mesh_free(meshes[0]);
            hvec_free(meshes);
            continue;
        }
        read_mesh_ptr ours = read(path);
        ASSERT_NE(ours, nullptr) << path;
        if (path.ends_with(".stl"))
        {
            // STL keeps no quads: compare triangles.
            std::multiset<polygon> tris;
            for (const polygon& p : our_polygons(square.get()))
                EXPECT_TRUE(p.size() == 3 || p.size() == 4);
            EXPECT_EQ(theirs.size(), size_t(square->numf)) << path;
        }
        EXPECT_EQ(our_polygons(ours.get()), theirs) << path;
    }
}

TEST(MeshFiles, RealStlFilesMatchAssimp)
{
    const std::filesystem::path folder = std::filesystem::path(QOR_SHARED_TESTDATA_DIR) / "meshes";
    if (!std::filesystem::exists(folder))
        GTEST_SKIP() << "no " << folder;
    // Binary files agree bit for bit.  assimp's own text-to-number routine
    // is not correctly rounded, so text files agree to a few float ulps.
    const struct
    {
        const char* name;
        bool text;
    } files[] = {{"TR12J_OCC.stl", false}, {"sh1.stl", true}, {"shape.stl", true}, {"bearing.stl", true}};
    for (const auto& file : files)
    {
        const std::string path = (folder / file.name).string();
        read_mesh_ptr ours = read(path);
        ASSERT_NE(ours, nullptr) << file.name;
        const auto a = our_polygons(ours.get());
        const auto b = assimp_polygons(path);
        ASSERT_EQ(a.size(), b.size()) << file.name;
        if (!file.text)
        {
            EXPECT_TRUE(a == b) << file.name;
            continue;
        }
        double worst = 0;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            for (size_t k = 0; k < 3; ++k)
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(double((*i)[k][c]) - double((*j)[k][c])) /
                                                std::max(1.0, std::abs(double((*i)[k][c]))));
        EXPECT_LT(worst, 1e-5) << file.name;
    }
}
} // namespace
