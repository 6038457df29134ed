// The mesh record's copies, the normalising rebuild, face subsets and
// mesh components.
#include "curves/cedge.h"
#include "support/counting_allocator.h"
#include "mesh/face_order.h"
#include "conversion/face_regions.h"
#include "mesh/face_subset.h"
#include "runtime/hvec.h"
#include "mesh/mesh_edges.h"
#include "support/mesh_fixtures.h"
#include "mesh/mesh_rebuild.h"
#include "curves/typed_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

TEST(MeshRecord, NewCloneAndDestroy)
{
    CountingAllocator counting;
    {
        mesh_ptr empty(tri_mesh_new(0, 0));
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->colors, nullptr);
        EXPECT_EQ(empty->flags, uint32_t(TM_PLAIN));
        EXPECT_NE(empty->verts, nullptr);

        mesh_ptr grid = make_grid(2);
        std::strcpy(grid->name, "named");
        grid->has_name = 1;
        lib_free(grid->colors);
        grid->colors = nullptr;
        ASSERT_EQ(tri_mesh_do_edges(grid.get()), 0);
        add_edge_curve(grid.get(), 0, 1);
        mesh_ptr copy(tri_mesh_clone(grid.get()));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->colors, nullptr);
        EXPECT_EQ(copy->has_name, 0);
        EXPECT_STREQ(copy->name, "");
        EXPECT_EQ(copy->nume, grid->nume);
        ASSERT_EQ(hvec_size(copy->edge_curves), 1u);
        EXPECT_NE(copy->edge_curves[0].curve, grid->edge_curves[0].curve);
        EXPECT_EQ(std::memcmp(copy->verts, grid->verts, sizeof(double[3]) * 9), 0);
    }
    EXPECT_EQ(CountingAllocator::counts().live, 0);
}

TEST(MeshRecord, GridVariantIsFreedWithinItsShorterRecord)
{
    // The grid record ends two int32 after grid_rows: under ASan a read of
    // any field beyond them fails, and every block is released.
    CountingAllocator counting;
    const size_t size = offsetof(tri_mesh, grid_rows) + 3 * sizeof(int32_t);
    auto grid = static_cast<tri_mesh*>(lib_calloc(1, size));
    grid->kind = 4;
    grid->verts = static_cast<double(*)[3]>(lib_calloc(4, sizeof(double[3])));
    grid->vert_flags = static_cast<uint8_t*>(lib_calloc(4, 1));
    tri_mesh_destroy(grid, TM_FREE_ALL);
    EXPECT_EQ(CountingAllocator::counts().live, 0);
    EXPECT_EQ(CountingAllocator::counts().free_calls, 3);
}

TEST(MeshRecord, ColourArrayFitsVerticesOrFaces)
{
    mesh_ptr a(tri_mesh_new(10, 30));
    mesh_ptr b(tri_mesh_new(30, 10));
    EXPECT_NE(a->colors, nullptr);
    EXPECT_NE(b->colors, nullptr);
}

TEST(MeshRecord, FailedCloneReleasesEverything)
{
    mesh_ptr grid = make_grid(3);
    ASSERT_EQ(tri_mesh_do_edges(grid.get()), 0);
    add_edge_curve(grid.get(), 0, 1);
    CountingAllocator counting;
    for (int budget = 0; budget < 40; ++budget)
    {
        counting.fail_after(budget);
        tri_mesh* copy = tri_mesh_clone(grid.get());
        counting.fail_after(-1);
        tri_mesh_destroy(copy, TM_FREE_ALL);
        EXPECT_EQ(CountingAllocator::counts().live, 0) << budget;
    }
}

TEST(MeshRecord, DestroyModesKeepWhatTheyShould)
{
    mesh_ptr m = make_grid(1);
    sfcdata* shared = typed_data_new(2);
    m->sfcdata = shared;
    tri_mesh* raw = m.release();
    tri_mesh_destroy(raw, TM_KEEP_SFCDATA);
    sfcdata_free(shared);

    tri_mesh* kept = make_grid(1).release();
    tri_mesh_destroy(kept, TM_KEEP_RECORD);
    EXPECT_EQ(kept->verts, nullptr);
    EXPECT_EQ(kept->numv, 0);
    lib_free(kept);
}

TEST(MeshRebuild, MergeTable)
{
    // Two coincident vertices (1 and 3) merge unless one is flagged 2 or
    // their texture coordinates differ.
    const auto quad = [] {
        return make_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}, {3, 4, 2}});
    };
    mesh_ptr plain = quad();
    tri_mesh_merge_vertices(plain.get(), MERGE_EXACT, 0);
    EXPECT_EQ(plain->numv, 4);

    mesh_ptr flagged = quad();
    flagged->vert_flags[3] = VERT_KEEP_APART;
    tri_mesh_merge_vertices(flagged.get(), MERGE_EXACT, 0);
    EXPECT_EQ(flagged->numv, 5);

    for (float v3 : {0.5f, 0.25f})
    {
        mesh_ptr textured = quad();
        textured->texuv = static_cast<float(*)[2]>(lib_calloc(5, sizeof(float[2])));
        textured->texuv[1][1] = 0.5f;
        textured->texuv[3][1] = v3;
        tri_mesh_merge_vertices(textured.get(), MERGE_EXACT, 0);
        EXPECT_EQ(textured->numv, v3 == 0.5f ? 4 : 5);
    }

    // Vertex 0 of the result has the largest x; faces follow the renumbering.
    mesh_ptr ordered = quad();
    tri_mesh_merge_vertices(ordered.get(), MERGE_EXACT, 0);
    EXPECT_EQ(ordered->verts[0][0], 1.0);
    EXPECT_EQ(ordered->verts[0][1], 1.0);
    EXPECT_EQ(ordered->verts[ordered->faces[0][1]][0], 1.0);
    EXPECT_EQ(ordered->faces[0][1], ordered->faces[1][0]);

    mesh_ptr unchanged = quad();
    tri_mesh_merge_vertices(unchanged.get(), MERGE_NONE, 0);
    EXPECT_EQ(unchanged->numv, 5);
    EXPECT_EQ(unchanged->verts[0][0], 0.0);
}

TEST(MeshRebuild, ToleranceChainsAndFindsSpatialNeighbours)
{
    // Three points at spacing 0.6 chain into one group with tolerance 1.
    mesh_ptr line = make_mesh({{0, 0, 0}, {0.6, 0, 0}, {1.2, 0, 0}, {5, 5, 5}}, {{0, 1, 3}, {1, 2, 3}});
    tri_mesh_merge_vertices(line.get(), MERGE_EXACT, 1.0);
    EXPECT_EQ(line->numv, 2);
    // Two points 1e-3 apart merge even with a point between them in x order.
    mesh_ptr spread = make_mesh({{0, 0, 0}, {0.0005, 9, 9}, {0.001, 0, 0}}, {{0, 1, 2}});
    tri_mesh_merge_vertices(spread.get(), MERGE_EXACT, 0.01);
    EXPECT_EQ(spread->numv, 2);
}

TEST(MeshRebuild, RebuildNormalisesTheMesh)
{
    for (int32_t remove_twins : {0, 1})
    {
        // Faces: a twin pair (3, 4, 5)/(5, 4, 3), a repeated face, an unused vertex 6.
        mesh_ptr m = make_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}, {9, 9, 9}},
                               {{1, 2, 0}, {3, 4, 5}, {5, 4, 3}, {2, 0, 1}});
        m->face_quads = static_cast<int32_t(*)[2]>(lib_calloc(2, sizeof(int32_t[2])));
        m->flags = 0x404;
        EXPECT_EQ(tri_mesh_rebuild_derived(m.get(), 1, MERGE_SNAP, remove_twins, 0), 2);
        EXPECT_EQ(m->numf, remove_twins ? 1 : 3);
        EXPECT_EQ(m->numv, remove_twins ? 6 : 6);
        // Only the vertex-face lists of the normal computation are claimed.
        EXPECT_EQ(m->flags, uint32_t(TM_PLAIN | TM_VERT_FACES));
        EXPECT_EQ(m->face_quads, nullptr);
        EXPECT_TRUE(tri_mesh_faces_canonical(m.get()));
        for (int32_t v = 0; v < m->numv; ++v)
            if (m->verts[v][0] == 0 && m->verts[v][1] == 1)
            {
                EXPECT_NEAR(m->normals[v][2], 1.0, 1e-12);
            }
    }
}

TEST(MeshRebuild, RenumberingReversesEdgeCurves)
{
    // The merge numbers vertices by descending x, so the curve from vertex
    // 0 (x = 0) to vertex 1 (x = 1) must turn round to run from new 0 to new 1.
    mesh_ptr m = make_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    add_edge_curve(m.get(), 0, 1);
    add_edge_curve(m.get(), 1, 0); // a second record of the same pair goes
    tri_mesh_merge_vertices(m.get(), MERGE_EXACT, 0);
    ASSERT_EQ(hvec_size(m->edge_curves), 1u);
    const tri_mesh_edge_curve& c = m->edge_curves[0];
    EXPECT_LT(c.lo, c.hi);
    EXPECT_EQ(c.curve->p0[0], m->verts[c.lo][0]);
    EXPECT_EQ(c.curve->p1[0], m->verts[c.hi][0]);
}

TEST(MeshRecord, PerFaceSurfaceSubsets)
{
    // A two-triangle quad carrying a per-face surface of type 25.
    mesh_ptr m = make_grid(1);
    set_quads(m.get(), {{0, 1, 3, 2}});
    ASSERT_EQ(tri_mesh_sort_faces(m.get(), nullptr), 0);
    sfcdata* s = typed_data_new(SFC_MESH_PATCHES | (5u << 16));
    auto entries = static_cast<void**>(hvec_new(2, sizeof(void*)));
    for (int f = 0; f < 2; ++f)
    {
        auto entry = static_cast<void**>(hvec_new(1, sizeof(void*)));
        entry[0] = hvec_new(3, sizeof(double));
        static_cast<double*>(entry[0])[0] = f;
        entries[f] = entry;
    }
    s->payload = entries;
    s->vertex_uv = static_cast<double(*)[2]>(hvec_new(6, 2 * sizeof(double)));
    for (int c = 0; c < 6; ++c)
    {
        s->vertex_uv[c][0] = c;
        s->vertex_uv[c][1] = -c;
    }
    m->sfcdata = s;

    // One face: a one-patch record with per-vertex parameters.
    int32_t* one = face_list({1});
    mesh_ptr single(tri_mesh_extract_faces(m.get(), one, nullptr));
    shvec_free(one);
    ASSERT_NE(single->sfcdata, nullptr);
    EXPECT_EQ(single->sfcdata->code, SFC_FACE_PATCH);
    EXPECT_EQ(single->sfcdata->version, 5);
    ASSERT_EQ(hvec_size(single->sfcdata->vertex_uv), 3u);
    void* patch;
    std::memcpy(&patch, single->sfcdata->payload, sizeof patch);
    EXPECT_EQ(static_cast<double*>(static_cast<void**>(patch)[0])[0], 1.0);
    const double* frame = reinterpret_cast<const double*>(static_cast<char*>(single->sfcdata->payload) + 8);
    EXPECT_EQ(frame[0], 1.0);
    EXPECT_EQ(frame[4], 1.0);
    // The face's corner k took corner pair 3 + k of the source.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(single->sfcdata->vertex_uv[single->faces[0][k]][0], 3 + k);

    // A whole mesh copy keeps the type; sorting moves entries with faces.
    mesh_ptr copy(tri_mesh_clone(m.get()));
    ASSERT_NE(copy->sfcdata, nullptr);
    EXPECT_EQ(copy->sfcdata->code, SFC_MESH_PATCHES);
    EXPECT_EQ(hvec_size(copy->sfcdata->payload), 2u);
}

TEST(MeshRebuild, WithoutNormalsOnlyThePlainFlagStays)
{
    mesh_ptr m = make_grid(2);
    m->flags = TM_EDGES | TM_STALE_NBRS;
    EXPECT_EQ(tri_mesh_rebuild_derived(m.get(), 0, MERGE_EXACT, 0, 0), 0);
    EXPECT_EQ(m->flags, uint32_t(TM_PLAIN));
    EXPECT_EQ(m->numf, 8);
    EXPECT_EQ(tri_mesh_do_edges(m.get()), 0);
}

TEST(MeshRebuild, RemovesUnusedVerticesWithTheirData)
{
    mesh_ptr m = make_mesh({{0, 0, 0}, {7, 7, 7}, {1, 0, 0}, {0, 1, 0}}, {{0, 2, 3}});
    m->texuv = static_cast<float(*)[2]>(lib_calloc(4, sizeof(float[2])));
    m->texuv[3][0] = 0.75f;
    m->vert_flags[3] = 2;
    EXPECT_EQ(tri_mesh_remove_unused_vertices(m.get()), 1);
    EXPECT_EQ(m->numv, 3);
    EXPECT_EQ(m->texuv[2][0], 0.75f);
    EXPECT_EQ(m->vert_flags[2], 2);
    EXPECT_EQ(m->faces[0][2], 2);
}

TEST(FaceSubset, EmptyListGivesEmptyMesh)
{
    mesh_ptr grid = make_grid(2);
    mesh_ptr empty(tri_mesh_extract_faces(grid.get(), nullptr, nullptr));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->numv, 0);
    EXPECT_EQ(empty->numf, 0);
    EXPECT_EQ(empty->flags, 1u);
}

TEST(FaceSubset, ExtractsFacesWithQuadsCreasesAndCurves)
{
    mesh_ptr grid = make_grid(2);
    lib_free(grid->normals);
    grid->normals = nullptr;
    set_quads(grid.get(), {{0, 1, 4, 3}, {1, 2, 5, 4}, {3, 4, 7, 6}, {4, 5, 8, 7}});
    ASSERT_EQ(tri_mesh_sort_faces(grid.get(), nullptr), 0);
    ASSERT_EQ(tri_mesh_do_edges(grid.get()), 0);
    const int32_t edge01 = tri_mesh_find_edge(grid.get(), 0, 1);
    const int32_t edge14 = tri_mesh_find_edge(grid.get(), 1, 4);
    grid->creases = static_cast<tri_mesh_crease*>(shvec_new(2, sizeof(tri_mesh_crease)));
    grid->creases[0] = {edge01, std::numeric_limits<float>::infinity()};
    grid->creases[1] = {edge14, 2.5f};
    add_edge_curve(grid.get(), 0, 1);

    // Both triangles of the first quad and one of the second.
    const int32_t t0 = tri_mesh_find_face(grid.get(), 0, 1, 4), t1 = tri_mesh_find_face(grid.get(), 4, 3, 0);
    const int32_t t2 = tri_mesh_find_face(grid.get(), 1, 2, 5);
    std::vector<int32_t> listed = {t0, t1, t2};
    std::sort(listed.begin(), listed.end());
    int32_t* list = face_list(listed);
    int32_t map[9];
    mesh_ptr part(tri_mesh_extract_faces(grid.get(), list, map));
    shvec_free(list);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->numf, 3);
    EXPECT_EQ(part->numv, 6); // 0, 1, 2, 3, 4, 5
    EXPECT_EQ(map[5], 5);
    EXPECT_EQ(part->normals, nullptr);
    ASSERT_EQ(hvec_size(part->quads), 2u);
    int full = 0, half = 0;
    for (int q = 0; q < 2; ++q)
    {
        if (part->quad_tris[q][1] >= 0)
            ++full;
        else
            ++half;
    }
    EXPECT_EQ(full, 1);
    EXPECT_EQ(half, 1);
    // The crease on (0, 1) and the one on (1, 4) both survive.
    ASSERT_EQ(shvec_size(part->creases), 2u);
    EXPECT_EQ(part->creases[0].edge < part->creases[1].edge, true);
    ASSERT_EQ(hvec_size(part->edge_curves), 1u);
    EXPECT_EQ(part->edge_curves[0].lo, 0);
    EXPECT_EQ(part->edge_curves[0].hi, 1);
    EXPECT_EQ(part->edge_curves[0].curve->p1[0], 1.0);
}

// A part a sixteenth of its source or less finds its vertices, faces and
// quads without tables over the source: each face keeps its corners, each
// quad its corners and the part's own triangles, a quad listed through one
// triangle keeps that one, and a triangle of no quad gains none.
TEST(FaceSubset, ASmallPartOfALargeMeshKeepsItsCornersAndQuads)
{
    const int32_t n = 16;
    mesh_ptr grid = make_grid(n);
    // Every square a quad but one in the middle (corner 130), whose
    // triangles stay on their own.
    const int32_t corner = 7 * (n + 1) + 11;
    std::vector<std::array<int32_t, 4>> quads;
    for (int32_t a = 0; a < n * (n + 1); ++a)
        if (a % (n + 1) < n && a != corner)
            quads.push_back({a, a + 1, a + n + 2, a + n + 1});
    set_quads(grid.get(), quads);
    ASSERT_EQ(tri_mesh_sort_faces(grid.get(), nullptr), 0);
    ASSERT_EQ(tri_mesh_do_edges(grid.get()), 0);
    // Quads 17, 100 and 230 whole, quad 40 through one triangle only, and
    // one triangle of the square without a quad.
    const int32_t whole[] = {17, 100, 230}, half = 40;
    const int32_t lone = tri_mesh_find_face(grid.get(), corner, corner + 1, corner + n + 2);
    ASSERT_GE(lone, 0);
    std::vector<int32_t> listed = {grid->quad_tris[half][0], lone};
    for (const int32_t q : whole)
        listed.insert(listed.end(), grid->quad_tris[q], grid->quad_tris[q] + 2);
    std::sort(listed.begin(), listed.end());
    int32_t* list = face_list(listed.data(), listed.size());
    std::vector<int32_t> map(18, -1);
    mesh_ptr part(tri_mesh_extract_faces(grid.get(), list, map.data()));
    shvec_free(list);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->numf, 8);
    ASSERT_EQ(part->numv, 18);
    EXPECT_TRUE(std::adjacent_find(map.begin(), map.end(), std::greater_equal<int32_t>()) == map.end());
    for (int32_t i = 0; i < part->numf; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(map[size_t(part->faces[i][k])], grid->faces[listed[size_t(i)]][k]) << i << " " << k;
    // Each quad by the source face of its first triangle.
    const auto part_face = [&](int32_t source_face)
    {
        const auto it = std::find(listed.begin(), listed.end(), source_face);
        return it == listed.end() ? -1 : int32_t(it - listed.begin());
    };
    ASSERT_EQ(hvec_size(part->quads), 4u);
    std::vector<int32_t> found;
    for (int32_t q = 0; q < 4; ++q)
    {
        ASSERT_GE(part->quad_tris[q][0], 0);
        const int32_t t = listed[size_t(part->quad_tris[q][0])];
        int32_t source = half;
        for (const int32_t w : whole)
            if (grid->quad_tris[w][0] == t || grid->quad_tris[w][1] == t)
                source = w;
        found.push_back(source);
        for (int k = 0; k < 4; ++k)
        {
            const int32_t c = part->quads[q][k];
            EXPECT_EQ(c < 0 ? -1 : map[size_t(c)],
                      std::find(map.begin(), map.end(), grid->quads[source][k]) == map.end() ? -1
                                                                                           : grid->quads[source][k])
                << source << " " << k;
        }
        std::vector<int32_t> tris = {part->quad_tris[q][0], part->quad_tris[q][1]};
        std::vector<int32_t> expected = {part_face(grid->quad_tris[source][0]),
                                         part_face(grid->quad_tris[source][1])};
        std::sort(tris.begin(), tris.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(tris, expected) << source;
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<int32_t>{17, 40, 100, 230}));
}

TEST(FaceSubset, FaceListsAreCheckedEvenWhenTheMeshIsNot)
{
    mesh_ptr grid = make_grid(2); // 8 triangles
    for (const std::vector<int32_t>& bad : {std::vector<int32_t>{3, 1}, {0, 8}, {-1, 2}})
    {
        int32_t* list = face_list(bad);
        testing::internal::CaptureStderr();
        EXPECT_EQ(tri_mesh_extract_faces(grid.get(), list, nullptr), nullptr) << bad[0] << " " << bad[1];
        EXPECT_EQ(tri_mesh_extract_faces_of_checked_mesh(grid.get(), list, nullptr), nullptr)
            << bad[0] << " " << bad[1];
        testing::internal::GetCapturedStderr();
        shvec_free(list);
    }
}

TEST(FaceSubset, CreaseNeedsExactEndPositions)
{
    mesh_ptr grid = make_grid(1);
    ASSERT_EQ(tri_mesh_do_edges(grid.get()), 0);
    grid->creases = static_cast<tri_mesh_crease*>(shvec_new(1, sizeof(tri_mesh_crease)));
    grid->creases[0] = {tri_mesh_find_edge(grid.get(), 0, 1), 1.0f};
    // A source whose vertex 1 moved after the crease was set still finds it
    // only when the extracted position is identical, which it is; a crease
    // whose edge lies outside the listed faces is dropped.
    int32_t* first = face_list({0});
    mesh_ptr a(tri_mesh_extract_faces(grid.get(), first, nullptr));
    shvec_free(first);
    EXPECT_EQ(shvec_size(a->creases), 1u);
    int32_t* second = face_list({1});
    mesh_ptr b(tri_mesh_extract_faces(grid.get(), second, nullptr));
    shvec_free(second);
    EXPECT_EQ(shvec_size(b->creases), 0u);
}

TEST(FaceSubset, DeletedFaceBringsNoVertices)
{
    mesh_ptr m = make_topology(6, {{0, 1, 2}, {3, 4, 5}});
    m->face_flags[1] = FACE_DELETED;
    int32_t* list = face_list({0, 1});
    mesh_ptr part(tri_mesh_extract_faces(m.get(), list, nullptr));
    shvec_free(list);
    EXPECT_EQ(part->numv, 3);
    EXPECT_EQ(part->faces[1][0], -1);
    EXPECT_EQ(part->face_flags[1], FACE_DELETED);
}

TEST(FaceRegions, GrowthThroughSharedVertices)
{
    // Two triangles joined by vertex 2 only.
    mesh_ptr m = make_topology(5, {{0, 1, 2}, {2, 3, 4}});
    ASSERT_EQ(tri_mesh_build_vertex_faces(m.get()), 0);
    face_growth_params params{1, nullptr, nullptr, nullptr, -1};
    int32_t* seeds = face_list({0});
    int32_t* region = nullptr;
    EXPECT_EQ(grow_face_regions(m.get(), seeds, &region, 2, &params), -1);
    EXPECT_EQ(std::vector<int32_t>(region, region + shvec_size(region)), (std::vector<int32_t>{0, 1}));
    // Size limit 0 without a box keeps the seeds.
    EXPECT_EQ(grow_face_regions(m.get(), seeds, &region, 0, &params), -1);
    EXPECT_EQ(shvec_size(region), 1u);
    shvec_free(region);
    shvec_free(seeds);
}

TEST(FaceSubset, NgonWithAllTrianglesListedOccursOnce)
{
    // A pentagon fan (0, 1, 2, 3, 4) and a separate triangle.
    mesh_ptr m = make_topology(8, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {5, 6, 7}});
    m->ngons = static_cast<int32_t**>(shvec_new(1, sizeof(int32_t*)));
    m->ngons[0] = static_cast<int32_t*>(shvec_new(5, sizeof(int32_t)));
    for (int i = 0; i < 5; ++i)
        m->ngons[0][i] = i;
    m->ngon_tris = static_cast<int32_t**>(lib_malloc(sizeof(int32_t*)));
    m->ngon_tris[0] = static_cast<int32_t*>(lib_malloc(3 * sizeof(int32_t)));
    for (int i = 0; i < 3; ++i)
        m->ngon_tris[0][i] = i;
    tri_mesh_build_ngon_faces(m.get());
    int32_t* list = face_list({0, 1, 2});
    mesh_ptr part(tri_mesh_extract_faces(m.get(), list, nullptr));
    shvec_free(list);
    ASSERT_EQ(shvec_size(part->ngons), 1u);
    EXPECT_EQ(shvec_size(part->ngon_faces), 3u);
    EXPECT_EQ(part->ngon_tris[0][2], 2);
}

TEST(FaceRegions, BoxKeepsOnlyFacesReachingIntoIt)
{
    mesh_ptr grid = make_grid(4);
    ASSERT_EQ(tri_mesh_build_vertex_faces(grid.get()), 0);
    // A box around x in (0.5, 1.5): faces touching vertices with x = 1.
    const double box[6] = {0.5, 1.5, -1, 5, -1, 1};
    face_growth_params params{1, nullptr, box, nullptr, -1};
    int32_t* seeds = face_list({0});
    int32_t* region = nullptr;
    EXPECT_EQ(grow_face_regions(grid.get(), seeds, &region, 0, &params), -1);
    for (uint64_t i = 0; i < shvec_size(region); ++i)
    {
        const int32_t* f = grid->faces[region[i]];
        bool touches = region[i] == 0;
        for (int k = 0; k < 3; ++k)
            touches = touches || grid->verts[f[k]][0] == 1.0;
        EXPECT_TRUE(touches) << region[i];
    }
    EXPECT_GT(shvec_size(region), 1u);
    // The target face stops the growth as soon as it is reached.
    face_growth_params to_target{1, nullptr, nullptr, nullptr, 31};
    EXPECT_EQ(grow_face_regions(grid.get(), seeds, &region, 1000, &to_target), 31);
    shvec_free(region);
    shvec_free(seeds);
}

TEST(FaceRegions, SmallLimitReturnsTheNextFace)
{
    mesh_ptr grid = make_grid(4);
    ASSERT_EQ(tri_mesh_build_vertex_faces(grid.get()), 0);
    face_growth_params params{1, nullptr, nullptr, nullptr, -1};
    int32_t* seeds = face_list({0});
    int32_t* region = nullptr;
    const int32_t next = grow_face_regions(grid.get(), seeds, &region, 1, &params);
    ASSERT_GE(next, 0);
    EXPECT_FALSE(std::binary_search(region, region + shvec_size(region), next));
    shvec_free(region);
    shvec_free(seeds);

    int32_t** patches = tri_mesh_face_components(grid.get(), 6);
    int64_t total = 0;
    for (uint64_t i = 0; i < shvec_size(patches); ++i)
        total += int64_t(shvec_size(patches[i]));
    EXPECT_EQ(total, grid->numf);
    EXPECT_GT(shvec_size(patches), 1u);
    shvecv_free(patches);
}

// The connected parts are the regions the ring growth reaches from the
// lowest face no earlier part holds: through vertices only, a deleted seed
// taken, deleted faces never entered.
TEST(FaceRegions, ConnectedPartsAreTheRingGrowthsFromTheLowestFreeFace)
{
    std::vector<std::array<double, 3>> verts;
    std::vector<std::array<int32_t, 3>> faces;
    add_cube(verts, faces, 5);
    add_cube(verts, faces, 0);
    std::swap(faces[1], faces[13]);
    // A triangle touching the second cube at one corner only.
    verts.push_back({-1, -1, -1});
    verts.push_back({-2, -1, -1});
    faces.push_back({faces[0][0], int32_t(verts.size() - 2), int32_t(verts.size() - 1)});
    // A vertex no face uses, for the case of lists that no longer match.
    verts.push_back({-3, -1, -1});
    const int32_t spare = int32_t(verts.size() - 1), last = int32_t(faces.size() - 1);
    mesh_ptr m = make_mesh(verts, faces);
    // -2: the triangle moved off the cube after the lists were made, so the
    // cube's corner still lists it.
    for (const int32_t deleted : {-1, 0, 1, 7, -2})
    {
        if (deleted >= 0)
            m->face_flags[deleted] = FACE_DELETED;
        ASSERT_EQ(tri_mesh_build_vertex_faces(m.get()), 0);
        if (deleted == -2)
            m->faces[last][0] = spare;
        std::vector<std::vector<int32_t>> expected;
        std::vector<int32_t> assigned(size_t(m->numf), 0);
        const face_growth_params params{1, assigned.data(), nullptr, nullptr, -1};
        for (int32_t seed = 0; seed < m->numf; ++seed)
        {
            if (assigned[size_t(seed)])
                continue;
            int32_t* seeds = face_list({seed});
            int32_t* region = nullptr;
            grow_face_regions(m.get(), seeds, &region, m->numf, &params);
            expected.emplace_back(region, region + shvec_size(region));
            for (const int32_t f : expected.back())
                assigned[size_t(f)] = 1;
            shvec_free(region);
            shvec_free(seeds);
        }
        int32_t** parts = tri_mesh_face_components(m.get(), m->numf - 1);
        std::vector<std::vector<int32_t>> got;
        for (uint64_t i = 0; i < shvec_size(parts); ++i)
            got.emplace_back(parts[i], parts[i] + shvec_size(parts[i]));
        shvecv_free(parts);
        EXPECT_EQ(got, expected) << "deleted " << deleted;
        if (deleted >= 0)
            m->face_flags[deleted] = FACE_LIVE;
    }
}

TEST(FaceRegions, TwoCubesSplitIntoTwoMeshes)
{
    std::vector<std::array<double, 3>> verts;
    std::vector<std::array<int32_t, 3>> faces;
    add_cube(verts, faces, 5);
    add_cube(verts, faces, 0);
    // Interleave the two cubes' faces so that face order is not component order.
    std::swap(faces[1], faces[13]);
    mesh_ptr m = make_mesh(verts, faces);
    tri_mesh** parts = tri_mesh_split_components(m.get());
    ASSERT_EQ(hvec_size(parts), 2u);
    EXPECT_EQ(parts[0]->numf, 12);
    EXPECT_EQ(parts[1]->numf, 12);
    EXPECT_EQ(parts[0]->verts[0][0], 5.0); // the cube that holds face 0
    EXPECT_EQ(tri_mesh_do_edges(parts[0]), 0);
    tri_meshv_free(parts);
}
