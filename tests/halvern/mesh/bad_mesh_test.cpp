// Meshes that cannot be walked: every entry point refuses them with its
// failure value instead of reading outside the mesh (run under ASan and
// UBSan to see the difference).
#include "conversion/face_regions.h"
#include "mesh/face_order.h"
#include "mesh/face_subset.h"
#include "mesh/mesh_check.h"
#include "mesh/mesh_edges.h"
#include "mesh/mesh_rebuild.h"
#include "mesh/tri_mesh.h"
#include "runtime/hvec.h"
#include "support/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

namespace
{
// Two triangles on the edge (0, 2), with vertex faces built.
mesh_ptr two_triangles()
{
    mesh_ptr m = make_mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    tri_mesh_build_vertex_faces(m.get());
    return m;
}

// Every entry point that walks a triangle mesh, each true when it reported
// failure.
struct entry_point
{
    const char* name;
    std::function<bool(tri_mesh*)> fails;
};

const std::vector<entry_point>& entry_points()
{
    static const std::vector<entry_point> all = {
        {"do_edges", [](tri_mesh* m) { return tri_mesh_do_edges(m) == -1; }},
        {"compute_normals", [](tri_mesh* m) { return tri_mesh_compute_normals(m, 0) == -1; }},
        {"compute_normals_oriented", [](tri_mesh* m) { return tri_mesh_compute_normals(m, 1) == -1; }},
        {"rebuild_with_normals", [](tri_mesh* m) { return tri_mesh_rebuild_derived(m, 1, 0, 0, 0) == -1; }},
        {"rebuild_without_normals", [](tri_mesh* m) { return tri_mesh_rebuild_derived(m, 0, 1, 1, 0.1) == -1; }},
        {"merge_vertices", [](tri_mesh* m) { return tri_mesh_merge_vertices(m, MERGE_EXACT, 0) == -1; }},
        {"remove_unused_vertices", [](tri_mesh* m) { return tri_mesh_remove_unused_vertices(m) == -1; }},
        {"remove_degenerate_faces", [](tri_mesh* m) { return tri_mesh_remove_degenerate_faces(m) == -1; }},
        {"sort_faces", [](tri_mesh* m) { return tri_mesh_sort_faces(m, nullptr) == -1; }},
        {"clone",
         [](tri_mesh* m)
         {
             mesh_ptr copy(tri_mesh_clone(m));
             return copy == nullptr;
         }},
        {"extract_faces",
         [](tri_mesh* m)
         {
             int32_t* list = face_list({0, 1});
             mesh_ptr part(tri_mesh_extract_faces(m, list, nullptr));
             shvec_free(list);
             return part == nullptr;
         }},
        {"grow_face_regions",
         [](tri_mesh* m)
         {
             int32_t* seeds = face_list({0});
             int32_t* region = nullptr;
             const int32_t r = grow_face_regions(m, seeds, &region, 100, nullptr);
             const bool failed = r == -1 && shvec_size(region) == 0;
             shvec_free(seeds);
             shvec_free(region);
             return failed;
         }},
        {"face_components",
         [](tri_mesh* m)
         {
             int32_t** parts = tri_mesh_face_components(m, 1);
             shvecv_free(parts);
             return parts == nullptr;
         }},
        {"split_components",
         [](tri_mesh* m)
         {
             tri_mesh** parts = tri_mesh_split_components(m);
             const bool failed = hvec_size(parts) == 0;
             tri_meshv_free(parts);
             return failed;
         }},
    };
    return all;
}

struct bad_mesh
{
    const char* what;
    std::function<void(tri_mesh*)> spoil;
};

TEST(BadMesh, EveryEntryPointRefusesAMeshItCannotWalk)
{
    const std::vector<bad_mesh> table = {
        {"vertex 7 of 4", [](tri_mesh* m) { m->faces[1][2] = 7; }},
        {"vertex -1 in a live face", [](tri_mesh* m) { m->faces[0][1] = -1; }},
        {"vertex INT_MAX", [](tri_mesh* m) { m->faces[1][0] = INT_MAX; }},
        {"vertex INT_MIN in a deleted face",
         [](tri_mesh* m)
         {
             m->faces[1][0] = INT_MIN;
             m->face_flags[1] = FACE_DELETED;
         }},
        {"negative vertex count", [](tri_mesh* m) { m->numv = -5; }},
        {"negative face count", [](tri_mesh* m) { m->numf = -7; }},
        {"negative edge count", [](tri_mesh* m) { m->nume = -1; }},
        {"kind 8", [](tri_mesh* m) { m->kind = 8; }},
        {"kind 9", [](tri_mesh* m) { m->kind = 9; }},
        {"quad corner outside", [](tri_mesh* m) { set_quads(m, {{0, 1, 2, 9}}); }},
        {"n-gon corner outside",
         [](tri_mesh* m)
         {
             m->ngons = static_cast<int32_t**>(shvec_new(1, sizeof(int32_t*)));
             m->ngons[0] = face_list({0, 1, 2, 3, 40});
             m->ngon_tris = static_cast<int32_t**>(lib_calloc(1, sizeof(int32_t*)));
             m->ngon_tris[0] = static_cast<int32_t*>(lib_calloc(3, sizeof(int32_t)));
         }},
        {"n-gon without its triangles",
         [](tri_mesh* m)
         {
             m->ngons = static_cast<int32_t**>(shvec_new(1, sizeof(int32_t*)));
             m->ngons[0] = face_list({0, 1, 2, 3, 1});
         }},
        {"face array missing",
         [](tri_mesh* m)
         {
             lib_free(m->faces);
             m->faces = nullptr;
         }},
    };
    for (const bad_mesh& bad : table)
        for (const entry_point& entry : entry_points())
        {
            mesh_ptr m = two_triangles();
            const tri_mesh saved = *m;
            bad.spoil(m.get());
            EXPECT_TRUE(entry.fails(m.get())) << entry.name << " accepted a mesh with " << bad.what;
            // Put back what the destructor walks.
            m->numv = saved.numv;
            m->numf = saved.numf;
            m->nume = std::max(m->nume, 0);
            m->kind = saved.kind;
        }
}

// The checks run over whole tables at once: each range still admits
// exactly its ends, -1 only where a table may hold it.
TEST(BadMesh, TheChecksAdmitExactlyTheirRanges)
{
    struct range_case
    {
        const char* what;
        std::function<void(tri_mesh*)> set;
        uint32_t options;
        bool sound;
    };
    const auto deleted_with = [](int32_t v)
    {
        return [v](tri_mesh* m)
        {
            m->faces[1][2] = v;
            m->face_flags[1] = FACE_DELETED;
        };
    };
    const auto quad_with = [](int32_t v) { return [v](tri_mesh* m) { set_quads(m, {{0, 1, 2, v}}); }; };
    const auto quad_tris_with = [](int32_t f)
    {
        return [f](tri_mesh* m)
        {
            set_quads(m, {{0, 1, 2, 3}});
            m->quad_tris = static_cast<int32_t(*)[2]>(lib_malloc(sizeof(int32_t[2])));
            m->quad_tris[0][0] = 0;
            m->quad_tris[0][1] = f;
        };
    };
    const std::vector<range_case> table = {
        {"last vertex", [](tri_mesh* m) { m->faces[1][2] = 3; }, CHECK_TRIANGLES, true},
        {"deleted face with -1", deleted_with(-1), CHECK_TRIANGLES, true},
        {"deleted face with -1, all faces live", deleted_with(-1), CHECK_ALL_FACES_LIVE, false},
        {"deleted face with -2", deleted_with(-2), CHECK_TRIANGLES, false},
        {"deleted face with vertex 4 of 4", deleted_with(4), CHECK_TRIANGLES, false},
        {"deleted face with INT_MAX", deleted_with(INT_MAX), CHECK_TRIANGLES, false},
        {"quad with -1", quad_with(-1), CHECK_TRIANGLES, true},
        {"quad with -2", quad_with(-2), CHECK_TRIANGLES, false},
        {"quad with INT_MIN", quad_with(INT_MIN), CHECK_TRIANGLES, false},
        {"quad with vertex 4 of 4", quad_with(4), CHECK_TRIANGLES, false},
        {"quad triangle -1", quad_tris_with(-1), CHECK_QUAD_TABLES, true},
        {"quad triangle 1, the last face", quad_tris_with(1), CHECK_QUAD_TABLES, true},
        {"quad triangle 2 of 2", quad_tris_with(2), CHECK_QUAD_TABLES, false},
        {"quad triangle -2", quad_tris_with(-2), CHECK_QUAD_TABLES, false},
        {"no vertices and no faces",
         [](tri_mesh* m)
         {
             m->numv = 0;
             m->numf = 0;
         },
         CHECK_TRIANGLES, true},
        {"a face and no vertices", [](tri_mesh* m) { m->numv = 0; }, CHECK_TRIANGLES, false},
    };
    for (const range_case& c : table)
    {
        mesh_ptr m = two_triangles();
        const tri_mesh saved = *m;
        c.set(m.get());
        testing::internal::CaptureStderr();
        EXPECT_EQ(tri_mesh_check(m.get(), c.options, "test"), c.sound) << c.what;
        testing::internal::GetCapturedStderr();
        m->numv = saved.numv;
        m->numf = saved.numf;
    }
}

// A whole table is checked several entries at a time: one corner out of
// range is found wherever it lies, in a block of sixteen, of four or in
// the few entries after the last block.
TEST(BadMesh, ACornerOutOfRangeIsFoundAtEveryPlaceOfTheTable)
{
    mesh_ptr m = make_grid(3); // 18 faces, 54 corners
    int32_t* corners = &m->faces[0][0];
    for (int32_t at = 0; at < 3 * m->numf; ++at)
        for (const int32_t bad : {-1, m->numv, INT_MIN, INT_MAX})
        {
            const int32_t kept = corners[at];
            corners[at] = bad;
            testing::internal::CaptureStderr();
            EXPECT_FALSE(tri_mesh_check(m.get(), CHECK_ALL_FACES_LIVE, "test")) << at << " " << bad;
            testing::internal::GetCapturedStderr();
            corners[at] = kept;
        }
    EXPECT_TRUE(tri_mesh_check(m.get(), CHECK_ALL_FACES_LIVE, "test"));
}

TEST(BadMesh, NullMeshIsRefused)
{
    for (const entry_point& entry : entry_points())
        EXPECT_TRUE(entry.fails(nullptr)) << entry.name;
    EXPECT_EQ(tri_mesh_build_vertex_faces(nullptr), -1);
    EXPECT_EQ(tri_mesh_tri_to_quad(nullptr), -1);
    EXPECT_EQ(tri_mesh_find_edge(nullptr, 0, 1), -1);
}

TEST(BadMesh, NegativeCountsMakeNoMesh)
{
    EXPECT_EQ(tri_mesh_new(-5, -7), nullptr);
    EXPECT_EQ(tri_mesh_new(3, -1), nullptr);
    EXPECT_EQ(tri_mesh_new(-1, 0), nullptr);
}

TEST(BadMesh, PositionsThatAreNotFiniteCannotBeMerged)
{
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()})
    {
        mesh_ptr m = two_triangles();
        m->verts[2][1] = bad;
        EXPECT_EQ(tri_mesh_merge_vertices(m.get(), MERGE_EXACT, 0), -1);
        EXPECT_EQ(tri_mesh_merge_vertices(m.get(), MERGE_SNAP, 0.1), -1);
        EXPECT_EQ(tri_mesh_rebuild_derived(m.get(), 1, MERGE_EXACT, 0, 0), -1);
        // Keeping every vertex needs no comparison of positions.
        EXPECT_EQ(tri_mesh_rebuild_derived(m.get(), 0, MERGE_NONE, 0, 0), 0);
        EXPECT_EQ(m->numv, 4);
    }
    mesh_ptr m = two_triangles();
    EXPECT_EQ(tri_mesh_merge_vertices(m.get(), MERGE_EXACT, -1), -1);
    EXPECT_EQ(tri_mesh_merge_vertices(m.get(), MERGE_EXACT, std::nan("")), -1);
}

TEST(BadMesh, GridAndUnknownKinds)
{
    for (uint32_t kind = 0; kind <= 9; ++kind)
    {
        mesh_ptr m = two_triangles();
        m->kind = kind;
        const int32_t edges = tri_mesh_do_edges(m.get());
        const int32_t normals = tri_mesh_compute_normals(m.get(), 1);
        const int32_t rebuilt = tri_mesh_rebuild_derived(m.get(), 1, 0, 0, 0);
        if (kind <= 3)
        {
            EXPECT_EQ(edges, 0) << kind;
            EXPECT_EQ(normals, 0) << kind;
            EXPECT_EQ(rebuilt, 0) << kind;
        }
        else if (kind <= 7)
        {
            // A grid has no edge table to build and no face normals.
            EXPECT_EQ(edges, 0) << kind;
            EXPECT_EQ(m->edges, nullptr) << kind;
            EXPECT_EQ(normals, -1) << kind;
            EXPECT_EQ(rebuilt, -1) << kind;
        }
        else
        {
            EXPECT_EQ(edges, -1) << kind;
            EXPECT_EQ(normals, -1) << kind;
            EXPECT_EQ(rebuilt, -1) << kind;
        }
        m->kind = 0;
    }
}

TEST(BadMesh, SeedsAndFaceListsMustBeAscendingFacesOfTheMesh)
{
    mesh_ptr m = two_triangles();
    for (const std::vector<int32_t>& bad : std::vector<std::vector<int32_t>>{{9}, {-1}, {1, 0}, {0, 0}, {0, 2}})
    {
        int32_t* list = face_list(bad);
        int32_t* region = nullptr;
        EXPECT_EQ(grow_face_regions(m.get(), list, &region, 100, nullptr), -1);
        EXPECT_EQ(region, nullptr);
        // A repeated face is a valid (if odd) subset; others are not.
        if (bad != std::vector<int32_t>{0, 0})
            EXPECT_EQ(mesh_ptr(tri_mesh_extract_faces(m.get(), list, nullptr)), nullptr);
        shvec_free(list);
    }
}

// An entry past the faces, the first one past them and a negative one.
TEST(BadMesh, StaleVertexFacesAreRefusedByTheirReaders)
{
    for (const int32_t stale : {9, 2, -1})
    {
        SCOPED_TRACE(stale);
        mesh_ptr m = two_triangles();
        ASSERT_EQ(m->numf, 2);
        m->vert_faces[3][0] = stale;
        EXPECT_EQ(tri_mesh_compute_normals(m.get(), 0), -1);
        int32_t* seeds = face_list({0});
        int32_t* region = nullptr;
        EXPECT_EQ(grow_face_regions(m.get(), seeds, &region, 100, nullptr), -1);
        shvec_free(seeds);
        shvec_free(region);
    }
}

TEST(BadMesh, QuadTablesNamingMissingFacesAreRefused)
{
    mesh_ptr m = two_triangles();
    set_quads(m.get(), {{0, 1, 2, 3}});
    m->quad_tris = static_cast<int32_t(*)[2]>(lib_malloc(sizeof(int32_t[2])));
    m->quad_tris[0][0] = 0;
    m->quad_tris[0][1] = 5;
    EXPECT_EQ(tri_mesh_remove_degenerate_faces(m.get()), -1);
    EXPECT_EQ(tri_mesh_tri_to_quad(m.get()), -1);
    EXPECT_EQ(tri_mesh_rebuild_derived(m.get(), 0, 0, 0, 0), -1);
}

TEST(BadMesh, CopyNeedsADestinationOfTheSourcesCounts)
{
    mesh_ptr src = two_triangles();
    mesh_ptr small(tri_mesh_new(2, 1));
    EXPECT_EQ(tri_mesh_copy(small.get(), src.get(), 0), 1);
    EXPECT_EQ(small->numv, 2);
}
} // namespace
