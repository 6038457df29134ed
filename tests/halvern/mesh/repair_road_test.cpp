// The application's road for an OBJ file with materials: read, classify,
// repair, convert; the surfaces are checked by OCCT and carry the faces'
// materials.
#include "halvern.h"
#include "mesh/tri_mesh.h"
#include "support/bspline_records.h"
#include "support/temp_dir.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

// A 4 x 4 grid of quads in two materials with a fin of two quads standing
// on an inner edge of the grid, in a third material.
std::string finned_grid_obj()
{
    std::string obj = "mtllib road.mtl\no sheet\n";
    for (int j = 0; j <= 4; ++j)
        for (int i = 0; i <= 4; ++i)
            obj += "v " + std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(0.05 * i * j) + "\n";
    // The fin over the edge from (1, 2) to (3, 2): vertices 26 to 28 above it.
    for (int i = 1; i <= 3; ++i)
        obj += "v " + std::to_string(i) + " 2 1.5\n";
    const auto at = [](int i, int j) { return std::to_string(j * 5 + i + 1); };
    for (int j = 0; j < 4; ++j)
    {
        obj += std::string("usemtl ") + (j < 2 ? "red" : "blue") + "\n";
        for (int i = 0; i < 4; ++i)
            obj += "f " + at(i, j) + " " + at(i + 1, j) + " " + at(i + 1, j + 1) + " " + at(i, j + 1) + "\n";
    }
    obj += "usemtl green\nf 12 13 27 26\nf 13 14 28 27\n";
    return obj;
}

const char* mtl = "newmtl blue\nKd 0 0 1\nnewmtl green\nKd 0 1 0\nnewmtl red\nKd 1 0 0\n";

TEST(RepairRoad, ObjWithAFinIsRepairedAndConvertedWithItsMaterials)
{
    set_kp_bi6_basis_functions_fname(HALVERN_BASIS_FILE);
    set_do_multilevel_subdivision(0);
    TempDir dir;
    dir.write("road.mtl", mtl);
    const std::string path = dir.write("road.obj", finned_grid_obj());
    material* materials = nullptr;
    int32_t** face_materials = nullptr;
    tri_mesh** meshes = read_tri_meshv_from_obj_file(path.c_str(), &materials, &face_materials);
    ASSERT_NE(meshes, nullptr);
    ASSERT_NE(face_materials, nullptr);
    size_t surfaces = 0;
    std::set<int32_t> carried;
    for (uint64_t i = 0; i < hvec_size(meshes); ++i)
    {
        tri_mesh* m = meshes[i];
        const int32_t state = tri_mesh_do_edges(m);
        ASSERT_GE(state, 0);
        if (state > 0)
        {
            const nonmanifold_result r = remove_nonmanifold_topology2(m, face_materials[i], state);
            ASSERT_GE(r.nonmanifold_edges, 0);
            ASSERT_GE(r.split_vertices, 0);
            ASSERT_GE(r.removed_items, 0);
            ASSERT_GE(r.mesh_state, 0);
            EXPECT_EQ(tri_mesh_do_edges(m), 0);
        }
        int32_t* values = nullptr;
        iges_bspline_sfc** out =
            convert_creased_mesh_to_bigpatches(m, 1, 0, 0, nullptr, face_materials[i], &values);
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(shvec_size(values), shvec_size(out));
        for (uint64_t k = 0; k < shvec_size(out); ++k)
        {
            BRepBuilderAPI_MakeFace face(occt_surface(*out[k]), 1e-7);
            ASSERT_TRUE(face.IsDone());
            const TopoDS_Shape shape = face.Face();
            const BRepCheck_Analyzer check(shape);
            EXPECT_TRUE(check.IsValid());
            carried.insert(values[k]);
            iges_bspline_sfc_free(out[k]);
            ++surfaces;
        }
        shvec_free(out);
        shvec_free(values);
    }
    EXPECT_GT(surfaces, 0u);
    // Red, blue and green (indices in name order: blue 0, green 1, red 2).
    EXPECT_EQ(carried, (std::set<int32_t>{0, 1, 2}));
    for (uint64_t i = 0; i < shvec_size(materials); ++i)
        material_free(materials[i]);
    shvec_free(materials);
    shvecv_free(face_materials);
    tri_meshv_free(meshes);
    set_kp_bi6_basis_functions_fname("");
    set_do_multilevel_subdivision(1);
}

} // namespace
