// The OFF family: header words, text and binary records, optional blocks,
// offv vectors, malformed files, and assimp reading the same text files.
#include "halvern.h"
#include "curves/cedge.h"
#include "curves/cedge_equal.h"
#include "curves/cedge_text.h"
#include "curves/typed_data.h"
#include "mesh/tri_mesh.h"
#include "meshio/mesh_files.h"
#include "meshio/off_format.h"
#include "meshio/quad_grid.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "support/surface_fixtures.h"
#include "support/temp_dir.h"

#include <assimp/Importer.hpp>
#include <assimp/mesh.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
struct off_mesh_deleter
{
    void operator()(tri_mesh* m) const { tri_mesh_free(m); }
};
using off_mesh_ptr = std::unique_ptr<tri_mesh, off_mesh_deleter>;

off_mesh_ptr read_text(const TempDir& dir, const std::string& text)
{
    testing::internal::CaptureStderr();
    off_mesh_ptr m(read_tri_mesh_file(dir.write("t.off", text).c_str()));
    testing::internal::GetCapturedStderr();
    return m;
}

TEST(OffFile, HeaderWordsInAnyCaseAndOrder)
{
    const struct
    {
        const char* word;
        uint32_t kind;
        int32_t format;
        bool name, quads, grid, plain, tex, ngon;
    } cases[] = {
        {"coff", 1, 0, false, false, false, false, false, false},
        {"B1CNOFF", 3, 2, false, false, false, false, false, false},
        {"CNOFFFB2Q0TEXNGON", 3, 3, true, true, false, true, true, true},
        {"NOFFV2", 2, 0, false, false, false, false, false, false},
        {"OFFBQTO", 0, 1, false, false, true, false, false, false},
        {"x", 0, 0, false, false, false, false, false, false},
    };
    for (const auto& k : cases)
    {
        const off_header h = off_parse_header(k.word);
        EXPECT_EQ(h.kind, k.kind) << k.word;
        EXPECT_EQ(h.format, k.format) << k.word;
        EXPECT_EQ(h.name, k.name) << k.word;
        EXPECT_EQ(h.quads, k.quads) << k.word;
        EXPECT_EQ(h.grid, k.grid) << k.word;
        EXPECT_EQ(h.plain_faces, k.plain) << k.word;
        EXPECT_EQ(h.tex, k.tex) << k.word;
        EXPECT_EQ(h.ngon, k.ngon) << k.word;
    }
}

TEST(OffFile, TextFacesQuadsAndColours)
{
    TempDir dir;
    off_mesh_ptr m = read_text(dir, "OFF\n7 4 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n2 0 0\n2 1 0\n3 0 0\n"
                                "4 0 1 2 3\n3 5 5 6\n5 0 1 2 3 4\n3 1 4 5\n");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->numf, 3);
    EXPECT_EQ(m->kind, 2u);
    EXPECT_EQ(m->format, 1);
    ASSERT_EQ(hvec_size(m->quads), 1u);
    EXPECT_EQ(m->faces[0][0], 0);
    EXPECT_EQ(m->faces[0][1], 1);
    EXPECT_EQ(m->faces[0][2], 2);
    EXPECT_NEAR(m->normals[0][2], 1, 1e-12);
    EXPECT_STREQ(m->name, "t.off");

    off_mesh_ptr cn = read_text(dir, "CNOFF\n3 1 0\n0 0 0 0 0 1 1 0 0 1\n1 0 0 0 0 1 0 1 0 1\n"
                                 "0 1 0 0 0 0 0 0 1 1\n3 0 1 2\n");
    ASSERT_NE(cn, nullptr);
    EXPECT_EQ(uint32_t(cn->colors[0]), 0x000000FFu);
    EXPECT_EQ(cn->normals[2][2], 1.0); // the degenerate normal is replaced
    off_mesh_ptr c = read_text(dir, "COFF\n3 1 0\n0 0 0 1 0 0 1\n1 0 0 0 1 0 1\n0 1 0 0 0 1 1\n3 0 1 2\n");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(uint32_t(c->colors[0]), 0xFF0000FFu);
}

TEST(OffFile, FaceColoursGiveEachFaceItsOwnVertices)
{
    TempDir dir;
    off_mesh_ptr m = read_text(dir, "OFF\n5 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n2 0 0\n"
                                "4 0 1 2 3 0 0 1 1\n3 1 4 2 1 0 0 1\n");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->numv, 7); // three for the triangle, four for the quad
    EXPECT_EQ(m->numf, 3);
    EXPECT_EQ(m->kind, 3u);
    ASSERT_EQ(hvec_size(m->quads), 1u);
    for (int32_t f = 0; f < m->numf; ++f)
    {
        const bool quad = m->faces[f][0] >= 3;
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(uint32_t(m->colors[m->faces[f][k]]), quad ? 0xFFFF0000u : 0xFF0000FFu);
            EXPECT_EQ(m->normals[m->faces[f][k]][2], 1.0);
        }
    }
}

tri_mesh* rich_mesh()
{
    tri_mesh* m = tri_mesh_new(6, 4);
    const double verts[6][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 1}};
    const int32_t faces[4][3] = {{0, 1, 2}, {0, 2, 3}, {1, 4, 5}, {1, 5, 2}};
    std::memcpy(m->verts, verts, sizeof(verts));
    std::memcpy(m->faces, faces, sizeof(faces));
    for (int v = 0; v < 6; ++v)
    {
        m->normals[v][0] = m->normals[v][1] = 0;
        m->normals[v][2] = 1;
        m->colors[v] = int32_t(0xFF000000u | uint32_t(40 * v));
    }
    std::memset(m->face_flags, 0, 4);
    std::memset(m->vert_flags, 0, 6);
    m->numf = 4;
    m->kind = 3;
    m->format = 1;
    m->has_name = 1;
    std::strcpy(m->name, "rich one");
    m->quads = static_cast<int32_t(*)[4]>(hvec_new(1, sizeof(int32_t[4])));
    const int32_t quad[4] = {0, 1, 2, 3};
    std::memcpy(m->quads[0], quad, sizeof(quad));
    m->texuv = static_cast<float(*)[2]>(lib_malloc(sizeof(float[2]) * 6));
    for (int v = 0; v < 6; ++v)
        m->texuv[v][0] = 0.5f * float(v), m->texuv[v][1] = 0.25f;
    m->instances = static_cast<tri_mesh_instance*>(shvec_new(1, sizeof(tri_mesh_instance)));
    std::memset(m->instances, 0, sizeof(tri_mesh_instance));
    m->instances[0].m[0] = m->instances[0].m[4] = m->instances[0].m[8] = 1;
    m->instances[0].t[2] = 7;
    m->instances[0].a = 3;
    m->instances[0].b = -1;
    m->instances[0].material = static_cast<char*>(lib_malloc(6));
    std::strcpy(m->instances[0].material, "steel");
    m->creases = static_cast<tri_mesh_crease*>(shvec_new(1, sizeof(tri_mesh_crease)));
    m->creases[0] = {2, INFINITY};
    return m;
}

TEST(OffFile, BinaryRoundTripKeepsEveryBlock)
{
    TempDir dir;
    off_mesh_ptr m(rich_mesh());
    const std::string path = dir.file("rich.off");
    ASSERT_EQ(write_tri_mesh_file(m.get(), path.c_str()), 0);
    off_mesh_ptr back(read_tri_mesh_file(path.c_str()));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->name, "rich one");
    EXPECT_EQ(back->kind, 3u);
    EXPECT_EQ(back->numf, 4);
    EXPECT_EQ(std::memcmp(back->verts, m->verts, sizeof(double[3]) * 6), 0);
    EXPECT_EQ(back->colors[5], m->colors[5]);
    ASSERT_EQ(hvec_size(back->quads), 1u);
    ASSERT_NE(back->texuv, nullptr);
    EXPECT_EQ(back->texuv[4][0], 2.0f);
    ASSERT_EQ(shvec_size(back->instances), 1u);
    EXPECT_EQ(back->instances[0].t[2], 7);
    EXPECT_STREQ(back->instances[0].material, "steel");
    ASSERT_EQ(shvec_size(back->creases), 1u);
    EXPECT_TRUE(std::isinf(back->creases[0].sharpness));

    // Without a name the records start after the counts line's end.
    m->has_name = 0;
    ASSERT_EQ(write_tri_mesh_file(m.get(), path.c_str()), 0);
    off_mesh_ptr unnamed(read_tri_mesh_file(path.c_str()));
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(std::memcmp(unnamed->verts, m->verts, sizeof(double[3]) * 6), 0);
    EXPECT_STREQ(unnamed->instances[0].material, "steel");
    m->has_name = 1;

    // The same through text: blocks that only binary files carry are left out.
    m->format = 0;
    const std::string text = dir.file("rich_text.off");
    ASSERT_EQ(write_tri_mesh_file(m.get(), text.c_str()), 0);
    off_mesh_ptr t(read_tri_mesh_file(text.c_str()));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->numf, 4);
    EXPECT_EQ(t->creases, nullptr);
    ASSERT_EQ(shvec_size(t->instances), 1u);
    EXPECT_STREQ(t->instances[0].material, "steel");
    EXPECT_EQ(t->texuv[5][0], 2.5f);
}

// A curve of n straight segments from a to b, bulging in z, with a map.
cedge* bent_line(const double a[3], const double b[3], int n)
{
    auto c = static_cast<cedge*>(lib_calloc(size_t(n), sizeof(cedge)));
    for (int i = 0; i < n; ++i)
    {
        for (int k = 0; k < 3; ++k)
        {
            c[i].p0[k] = a[k] + (b[k] - a[k]) * i / n;
            c[i].p1[k] = a[k] + (b[k] - a[k]) * (i + 1) / n;
        }
        c[i].p1[2] += i + 1 < n ? 0.25 : 0;
        c[i].p0[2] += i > 0 ? 0.25 : 0;
        c[i].idx = i;
        c[i].last = n - 1;
    }
    c[n - 1].pre_xform = static_cast<double*>(lib_malloc(12 * sizeof(double)));
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::memcpy(c[n - 1].pre_xform, identity, sizeof(identity));
    return c;
}

// The curve as its text form gives it back.
cedge* text_form_of(const cedge* c)
{
    FILE* f = std::tmpfile();
    EXPECT_EQ(cedge_write_text(c, 0, f), 0);
    std::rewind(f);
    cedge* back = cedge_read_text(f);
    std::fclose(f);
    return back;
}

TEST(OffFile, BinaryFilesCarryEdgeCurves)
{
    TempDir dir;
    off_mesh_ptr m(rich_mesh());
    m->edge_curves = static_cast<tri_mesh_edge_curve*>(hvec_new(2, sizeof(tri_mesh_edge_curve)));
    m->edge_curves[0] = {0, 1, bent_line(m->verts[0], m->verts[1], 2)};
    m->edge_curves[1] = {1, 4, bent_line(m->verts[1], m->verts[4], 3)};
    const std::string path = dir.file("curved.off");
    ASSERT_EQ(write_tri_mesh_file(m.get(), path.c_str()), 0);
    off_mesh_ptr back(read_tri_mesh_file(path.c_str()));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(hvec_size(back->edge_curves), 2u);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(back->edge_curves[i].lo, m->edge_curves[i].lo);
        EXPECT_EQ(back->edge_curves[i].hi, m->edge_curves[i].hi);
        EXPECT_EQ(cedge_equal(back->edge_curves[i].curve, m->edge_curves[i].curve), 1);
    }
    // The blocks after the curves are still in step.
    EXPECT_STREQ(back->instances[0].material, "steel");
    EXPECT_TRUE(std::isinf(back->creases[0].sharpness));

    // Text files carry them in the curves' text form: each reads back as
    // that form gives it, and the blocks after them stay in step. The form
    // holds no second transform block: with one, the text file is refused.
    m->format = 0;
    testing::internal::CaptureStderr();
    EXPECT_NE(write_tri_mesh_file(m.get(), dir.file("second_transform.off").c_str()), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(dir.file("second_transform.off")));
    for (int i = 0; i < 2; ++i)
    {
        cedge* last = &m->edge_curves[i].curve[m->edge_curves[i].curve->last];
        lib_free(last->pre_xform);
        last->pre_xform = nullptr;
    }
    const std::string text_path = dir.file("text.off");
    ASSERT_EQ(write_tri_mesh_file(m.get(), text_path.c_str()), 0);
    off_mesh_ptr text(read_tri_mesh_file(text_path.c_str()));
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(hvec_size(text->edge_curves), 2u);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(text->edge_curves[i].hi, m->edge_curves[i].hi);
        std::unique_ptr<cedge, decltype(&cedge_free)> as_text(text_form_of(m->edge_curves[i].curve), cedge_free);
        EXPECT_EQ(cedge_equal(text->edge_curves[i].curve, as_text.get()), 1);
    }
    ASSERT_EQ(shvec_size(text->instances), 1u);
    EXPECT_STREQ(text->instances[0].material, "steel");
    EXPECT_EQ(text->texuv[5][0], 2.5f);
    // A curve the text form cannot hold is refused, nothing left behind.
    m->edge_curves[1].curve[0].type = SEG_FUNCTION;
    testing::internal::CaptureStderr();
    EXPECT_NE(write_tri_mesh_file(m.get(), dir.file("refused.off").c_str()), 0);
    testing::internal::GetCapturedStderr();
    m->edge_curves[1].curve[0].type = SEG_LIN;
    EXPECT_FALSE(std::filesystem::exists(dir.file("refused.off")));

    // A curve record naming a missing vertex, and a cut curve.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The layout word 0, then the first record's vertices 0 and 1.
    const size_t at = bytes.find(std::string("\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00", 12));
    ASSERT_NE(at, std::string::npos);
    std::string missing = bytes;
    missing[at + 8] = 99;
    EXPECT_EQ(read_text(dir, missing), nullptr);
    EXPECT_EQ(read_text(dir, bytes.substr(0, at + 12 + 300)), nullptr);
}

// A plane (code 2) with the frame's numbers.
sfcdata* plane_surface(double lift)
{
    sfcdata* s = typed_data_new(2 | (6u << 16));
    auto body = static_cast<double*>(s->payload);
    const double values[4] = {0, 0, 1, lift};
    std::memcpy(body, values, sizeof(values));
    s->nsub[0] = 3, s->nsub[1] = 4, s->nsub[2] = 5, s->implicit = 1;
    return s;
}

TEST(OffFile, BinaryFilesCarryTheMeshSurface)
{
    TempDir dir;
    off_mesh_ptr m(rich_mesh());
    m->sfcdata = plane_surface(0.5);
    // One curve lies on the mesh's surface and borrows it; the other has
    // a surface of its own.
    m->edge_curves = static_cast<tri_mesh_edge_curve*>(hvec_new(2, sizeof(tri_mesh_edge_curve)));
    m->edge_curves[0] = {0, 1, bent_line(m->verts[0], m->verts[1], 2)};
    m->edge_curves[1] = {1, 4, bent_line(m->verts[1], m->verts[4], 1)};
    for (int s = 0; s < 2; ++s)
        m->edge_curves[0].curve[s].sfcdata = m->sfcdata;
    m->edge_curves[0].curve->sfcdata_shared = 1;
    m->edge_curves[1].curve->sfcdata = plane_surface(2);
    const std::string path = dir.file("surface.off");
    ASSERT_EQ(write_tri_mesh_file(m.get(), path.c_str()), 0);
    off_mesh_ptr back(read_tri_mesh_file(path.c_str()));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->sfcdata, nullptr);
    EXPECT_EQ(typed_data_equal(reinterpret_cast<const typed_data*>(back->sfcdata),
                               reinterpret_cast<const typed_data*>(m->sfcdata)),
              1);
    ASSERT_EQ(hvec_size(back->edge_curves), 2u);
    const cedge* on = back->edge_curves[0].curve;
    EXPECT_EQ(on->sfcdata_shared, 1);
    EXPECT_EQ(on[0].sfcdata, back->sfcdata);
    EXPECT_EQ(on[1].sfcdata, back->sfcdata);
    EXPECT_EQ(cedge_equal(back->edge_curves[1].curve, m->edge_curves[1].curve), 1);
    // The blocks after the surface are still in step.
    EXPECT_STREQ(back->instances[0].material, "steel");
    EXPECT_TRUE(std::isinf(back->creases[0].sharpness));

    // Text files carry no surface block, as they carry no creases.
    m->format = 0;
    std::swap(m->edge_curves, back->edge_curves); // text curves without surfaces
    tri_mesh_free_edge_curves(m.get());
    ASSERT_EQ(write_tri_mesh_file(m.get(), dir.file("text.off").c_str()), 0);
    off_mesh_ptr text(read_tri_mesh_file(dir.file("text.off").c_str()));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->sfcdata, nullptr);

    // A surface block cut short fails the read.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The mesh's block is the last code word of a plane, after the curves'.
    const size_t block = bytes.rfind(std::string("\x02\x00\x06\x00", 4));
    ASSERT_NE(block, std::string::npos);
    for (size_t keep : {size_t(2), size_t(20), size_t(40)})
        EXPECT_EQ(read_text(dir, bytes.substr(0, block + keep)), nullptr) << keep;
}

TEST(OffFile, SurfacesPerFaceAreWrittenForTheLiveFaces)
{
    TempDir dir;
    off_mesh_ptr m(rich_mesh());
    // Code 25: face f's entry holds f in its first array, its corners (f, k).
    sfcdata* s = typed_data_new(25 | (5u << 16));
    auto items = static_cast<void**>(hvec_new(4, sizeof(void*)));
    s->vertex_uv = static_cast<double(*)[2]>(hvec_new(12, sizeof(double[2])));
    for (int f = 0; f < 4; ++f)
    {
        auto item = static_cast<void**>(hvec_new(3, sizeof(void*)));
        for (int k = 0; k < 3; ++k)
        {
            item[k] = surface_fixtures::bipoly_of(1, 1, {double(f), double(k), 1, 2});
            s->vertex_uv[3 * f + k][0] = f, s->vertex_uv[3 * f + k][1] = k;
        }
        items[f] = item;
    }
    s->payload = items;
    m->sfcdata = s;
    m->face_flags[1] = FACE_DELETED;
    const std::string path = dir.file("per_face.off");
    ASSERT_EQ(write_tri_mesh_file(m.get(), path.c_str()), 0);
    off_mesh_ptr back(read_tri_mesh_file(path.c_str()));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->numf, 3);
    ASSERT_NE(back->sfcdata, nullptr);
    ASSERT_EQ(hvec_size(back->sfcdata->payload), 3u);
    ASSERT_EQ(hvec_size(back->sfcdata->vertex_uv), 9u);
    // Whatever order the faces take, each keeps its own entry and corners.
    for (int32_t t = 0; t < 3; ++t)
    {
        auto item = static_cast<void**>(static_cast<void**>(back->sfcdata->payload)[t]);
        const int f = int(static_cast<double*>(item[0])[0]);
        ASSERT_TRUE(f == 0 || f == 2 || f == 3) << f;
        EXPECT_EQ(std::memcmp(back->faces[t], m->faces[f], sizeof(int32_t[3])), 0) << t;
        EXPECT_EQ(back->sfcdata->vertex_uv[3 * t][0], f);
        EXPECT_EQ(back->sfcdata->vertex_uv[3 * t + 2][1], 2);
    }
}

TEST(OffFile, VectorFilesKeepTheirSpareWordsAndDaeFlag)
{
    TempDir dir;
    const std::string mesh = "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    int32_t dae = -1;
    tri_mesh** v =
        read_tri_meshv_file_ext(dir.write("v.offv", "nmesh 2 7 9 DAE\n" + mesh + mesh).c_str(), &dae);
    ASSERT_EQ(hvec_size(v), 2u);
    EXPECT_EQ(dae, 1);
    EXPECT_EQ(hvec_header_of(v)->extra1, 7);
    EXPECT_EQ(hvec_header_of(v)->extra2, 9);
    const std::string out = dir.file("out.offv");
    ASSERT_EQ(write_tri_meshv_file(v, out.c_str()), 0);
    tri_meshv_free(v);
    v = read_tri_meshv_file_ext(out.c_str(), &dae);
    ASSERT_EQ(hvec_size(v), 2u);
    EXPECT_EQ(dae, 0);
    EXPECT_EQ(hvec_header_of(v)->extra2, 9);
    tri_meshv_free(v);
}

// The material side file beside an offv file gives the meshes nothing: the
// file reads the same with one, well formed or not.
TEST(OffFile, VectorFilesReadTheSameBesideAMaterialSideFile)
{
    TempDir dir;
    const std::string mesh = "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    const std::string path = dir.write("m.offv", "nmesh 2\n" + mesh + mesh);
    std::filesystem::create_directory(dir.file("m.offv.files"));
    for (const char* side : {"ntexture 1 wood.png ncolor 1 1 0 0 1 0 0 0 0\n", "ntexture 99999999\n"})
    {
        dir.write("m.offv.files/m.offv.mat", side);
        tri_mesh** v = read_tri_meshv_file_ext(path.c_str(), nullptr);
        ASSERT_EQ(hvec_size(v), 2u) << side;
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(v[i]->numv, 3) << side;
            EXPECT_EQ(v[i]->instances, nullptr) << side;
        }
        tri_meshv_free(v);
    }
}

TEST(OffFile, MalformedFilesFailCleanly)
{
    TempDir dir;
    std::string binary = "OFFB\n3 1 0\n";
    for (double c : {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0})
        binary.append(reinterpret_cast<const char*>(&c), 8);
    std::string five = binary;
    for (int32_t i : {5, 0, 1, 2, 0, 1})
        five.append(reinterpret_cast<const char*>(&i), 4);
    std::string nested;
    for (int i = 0; i < 40; ++i)
        nested += "OFFREF\n0 0 0\n";
    const char* cases[] = {
        "OFF\n3 1\n0 0 0\n",                                              // short counts line
        "OFF\n-3 1 0\n",                                                  // negative count
        "OFF\n100000001 0 0\n",                                           // above the limit
        "OFF\n90000000 0 0\n0 0 0\n",                                     // more vertices than bytes
        "OFF\n3 1 0\n0 0 0\n1 0 0\n",                                     // truncated vertices
        "OFF\n3 1 0\n0 0 0\n1 0 0\nnan 1 0\n3 0 1 2\n",                   // not a number
        "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n",                              // truncated faces
        "OFF\n3 1 2\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n0 ",                   // curved edges cut short
        "OFF\n3 1 1\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n0 0 7\n#0\n0 LIN\n",  // a curve naming a missing vertex
        "OFF\n3 1 1\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n0 0 1\n#0\n0 NOPE\n", // an unknown segment type
        "OFFB0S\n0 0 0\n\x02\x00\x02",                                   // a surface block cut short
        "OFFB0S\n0 0 0\n\x63\x00\x00\x00",                              // an unknown surface code
        "OFFQTO\n3 4 0\n",                                                // grid without vertices
        "OFFQTO\n70000 70000 0\n",                                        // grid past int32 vertices
        "OFFNGON\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n\xff\xff\xff\x7f", // n-gon count
    };
    for (const char* text : cases)
        EXPECT_EQ(read_text(dir, text), nullptr) << text;
    EXPECT_EQ(read_text(dir, five), nullptr);
    EXPECT_EQ(read_text(dir, nested), nullptr);
    // A face naming a missing vertex is skipped, the rest is read.
    off_mesh_ptr skipped = read_text(dir, "OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 9\n3 0 1 2\n");
    ASSERT_NE(skipped, nullptr);
    EXPECT_EQ(skipped->numf, 1);
    // Other programs write their edge count third: a text file that ends
    // after its faces holds no curves.
    off_mesh_ptr counted = read_text(dir, "OFF\n3 1 3\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n\n");
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(counted->edge_curves, nullptr);
}

// Text of an OFF grid of rows x cols vertices (x, y, z) = f(r, c).
template <class F> std::string grid_text(const char* word, int rows, int cols, F f)
{
    std::string text = std::string(word) + "\n" + std::to_string(rows) + " " + std::to_string(cols) + " 0\n";
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
        {
            const auto p = f(r, c);
            char line[128];
            std::snprintf(line, sizeof(line), "%.17g %.17g %.17g\n", p[0], p[1], p[2]);
            text += line;
        }
    return text;
}

TEST(OffFile, QuadGridsInEveryClosure)
{
    TempDir dir;
    const auto flat = [](int r, int c) { return std::array<double, 3>{double(c), double(r), 0}; };
    const struct
    {
        const char* word;
        int32_t wrap, quads;
    } cases[] = {{"OFFQS", 0, 6}, {"OFFQTU", 1, 8}, {"offqto", 2, 12}};
    for (const auto& k : cases)
    {
        off_mesh_ptr g = read_text(dir, grid_text(k.word, 3, 4, flat));
        ASSERT_NE(g, nullptr) << k.word;
        EXPECT_EQ(g->kind, 4u) << k.word;
        EXPECT_EQ(g->numv, 12) << k.word;
        EXPECT_EQ(g->numf, k.quads) << k.word;
        EXPECT_EQ(g->grid_rows, 3) << k.word;
        EXPECT_EQ(grid_cols(g.get()), 4) << k.word;
        EXPECT_EQ(grid_wrap(g.get()), k.wrap) << k.word;
        EXPECT_EQ(g->sfcdata, nullptr) << k.word; // the S of QS is no surface block
    }
    // An open flat grid: columns along x, rows along y give +z everywhere.
    off_mesh_ptr open = read_text(dir, grid_text("OFFQS", 3, 4, flat));
    for (int32_t v = 0; v < open->numv; ++v)
        EXPECT_EQ(open->normals[v][2], 1.0) << v;

    // A cylinder closed across its columns: the seam's vertices see their
    // neighbours over it, so every normal is radial.
    const int cols = 8;
    const auto ring = [](int r, int c)
    {
        const double a = 2 * M_PI * c / cols;
        return std::array<double, 3>{std::cos(a), std::sin(a), 0.5 * r};
    };
    off_mesh_ptr tube = read_text(dir, grid_text("OFFQTU", 3, cols, ring));
    ASSERT_NE(tube, nullptr);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < cols; ++c)
        {
            const double* n = tube->normals[r * cols + c];
            const auto p = ring(r, c);
            EXPECT_NEAR(n[0], p[0], 1e-12) << r << " " << c;
            EXPECT_NEAR(n[1], p[1], 1e-12) << r << " " << c;
            EXPECT_NEAR(n[2], 0, 1e-12) << r << " " << c;
        }
}

TEST(OffFile, QuadGridRoundTrips)
{
    TempDir dir;
    // A binary CNOFF grid with values closed both ways, written back in
    // binary and in text, where its name is cut at the blank.
    const std::string word = "CNOFFB1FQTO";
    std::string binary = word + "\n2 3 0\n";
    char name[256] = "torus part";
    binary.append(name, sizeof(name));
    for (int v = 0; v < 6; ++v)
        for (double x : {double(v), 0.5 * v, -1.0 * v, 0.0, 0.0, 1.0, 0.25 * v})
            binary.append(reinterpret_cast<const char*>(&x), 8);
    off_mesh_ptr g = read_text(dir, binary);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->kind, 7u);
    EXPECT_EQ(g->format, 2);
    EXPECT_STREQ(g->name, "torus part");
    EXPECT_EQ(g->numf, 6);
    EXPECT_EQ(g->values[5], 1.25);

    const std::string path = dir.file("back.off");
    ASSERT_EQ(write_tri_mesh_file(g.get(), path.c_str()), 0);
    off_mesh_ptr back(read_tri_mesh_file(path.c_str()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->kind, 7u);
    EXPECT_EQ(back->format, 2);
    EXPECT_EQ(back->grid_rows, 2);
    EXPECT_EQ(grid_cols(back.get()), 3);
    EXPECT_EQ(grid_wrap(back.get()), GRID_CLOSED_BOTH);
    EXPECT_STREQ(back->name, "torus part");
    EXPECT_EQ(std::memcmp(back->verts, g->verts, sizeof(double[3]) * 6), 0);
    EXPECT_EQ(std::memcmp(back->values, g->values, sizeof(double) * 6), 0);

    g->format = 0;
    const std::string text = dir.file("text.off");
    ASSERT_EQ(write_tri_mesh_file(g.get(), text.c_str()), 0);
    off_mesh_ptr t(read_tri_mesh_file(text.c_str()));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->kind, 7u);
    EXPECT_STREQ(t->name, "torus");
    EXPECT_EQ(t->numv, 6);
    EXPECT_EQ(t->verts[5][2], -5.0);

    // Grids go into vector files beside triangle meshes.
    auto meshes = static_cast<tri_mesh**>(hvec_new(2, sizeof(tri_mesh*)));
    meshes[0] = g.get();
    meshes[1] = read_text(dir, "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n").release();
    const std::string offv = dir.file("both.offv");
    EXPECT_EQ(write_tri_meshv_file(meshes, offv.c_str()), 0);
    tri_mesh_free(meshes[1]);
    hvec_free(meshes);
    tri_mesh** read = read_tri_meshv_file_ext(offv.c_str(), nullptr);
    ASSERT_EQ(hvec_size(read), 2u);
    EXPECT_EQ(read[0]->kind, 7u);
    EXPECT_EQ(read[1]->numf, 1);
    tri_meshv_free(read);

    // The other writers take triangle meshes only.
    testing::internal::CaptureStderr();
    EXPECT_EQ(write_tri_mesh_file(g.get(), dir.file("grid.ply").c_str()), -1);
    testing::internal::GetCapturedStderr();
}

TEST(OffFile, TextFilesMatchAssimp)
{
    TempDir dir;
    std::string text = "OFF\n9 4 0\n";
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            text += std::to_string(0.5 * i) + " " + std::to_string(0.25 * j) + " " +
                    std::to_string(0.125 * i * j) + "\n";
    text += "4 0 1 4 3\n4 1 2 5 4\n3 3 4 7\n3 4 8 7\n";
    const std::string path = dir.write("grid.off", text);
    off_mesh_ptr ours(read_tri_mesh_file(path.c_str()));
    ASSERT_NE(ours, nullptr);
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->mNumMeshes, 1u);
    const aiMesh* am = scene->mMeshes[0];
    EXPECT_EQ(am->mNumFaces, 4u);
    EXPECT_EQ(size_t(ours->numf), 2 * hvec_size(ours->quads) + 2);
    // Every polygon of assimp's has its corners at our positions, in one of
    // our quads or triangles.
    for (unsigned f = 0; f < am->mNumFaces; ++f)
        for (unsigned k = 0; k < am->mFaces[f].mNumIndices; ++k)
        {
            const aiVector3D& p = am->mVertices[am->mFaces[f].mIndices[k]];
            bool found = false;
            for (int32_t v = 0; v < ours->numv && !found; ++v)
                found = float(ours->verts[v][0]) == p.x && float(ours->verts[v][1]) == p.y &&
                        float(ours->verts[v][2]) == p.z;
            EXPECT_TRUE(found);
        }
}
} // namespace
