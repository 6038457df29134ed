// Semi-sharp creases turned into thin quad layers.
#include <gtest/gtest.h>

#include "conversion/crease_layers.h"
#include "conversion/quad_topology.h"
#include "curves/conic_local_frame.h"
#include "mesh/face_order.h"
#include "mesh/mesh_edges.h"
#include "mesh/mesh_rebuild.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "support/creased_mesh.h"
#include "support/mesh_fingerprint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <string>

namespace
{
std::string stderr_of(const std::function<void()>& f)
{
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

bool has_vertex_at(const tri_mesh* m, double x, double y, double z, double tol = 1e-12)
{
    for (int32_t v = 0; v < m->numv; ++v)
        if (std::fabs(m->verts[v][0] - x) < tol && std::fabs(m->verts[v][1] - y) < tol &&
            std::fabs(m->verts[v][2] - z) < tol && shvec_size(m->vert_faces[v]) > 0)
            return true;
    return false;
}

// The cube's eight corners and six outward quads.
mesh_ptr cube(float sharpness, int creased_edges)
{
    std::vector<std::array<double, 3>> verts;
    for (int k = 0; k < 8; ++k)
        verts.push_back({double(k & 1), double((k >> 1) & 1), double((k >> 2) & 1)});
    const std::vector<std::vector<int32_t>> quads = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                     {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    const std::vector<std::array<int32_t, 2>> edges = {{0, 1}, {0, 2}, {0, 4}, {1, 3}, {1, 5}, {2, 3},
                                                       {2, 6}, {3, 7}, {4, 5}, {4, 6}, {5, 7}, {6, 7}};
    std::vector<crease_input> creases;
    for (int i = 0; i < creased_edges; ++i)
        creases.push_back({edges[size_t(i)][0], edges[size_t(i)][1], sharpness});
    return make_creased_mesh(verts, quads, creases);
}
} // namespace

TEST(CreaseLayers, WeightBySharpness)
{
    EXPECT_DOUBLE_EQ(crease_layer_weight(0), 1.0);
    EXPECT_NEAR(crease_layer_weight(1), 0.35355339059327373, 1e-15);
    EXPECT_DOUBLE_EQ(crease_layer_weight(3), 0.125);
}

TEST(CreaseLayers, EndDirectionsFollowTheChordOnAFlatSheet)
{
    const double ends[6] = {0, 0, 0, 2, 0, 0}, normals[6] = {0, 0, 1, 0, 0, 1};
    double plane[4], directions[6];
    conic_end_directions(plane, ends, normals, directions);
    EXPECT_NEAR(std::fabs(plane[1]), 1.0, 1e-15);
    EXPECT_NEAR(plane[3], 0.0, 1e-15);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NEAR(directions[3 * i], 1.0, 1e-15);
        EXPECT_NEAR(directions[3 * i + 1], 0.0, 1e-15);
        EXPECT_NEAR(directions[3 * i + 2], 0.0, 1e-15);
    }
    // Normals leaning across the chord turn the plane with them.
    plane3 p;
    conic_local_frame(&p, {0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, 1, 1});
    EXPECT_NEAR(p.n.x, 0.0, 1e-15);
    EXPECT_NEAR(p.n.y * 1 + p.n.z * 1, 0.0, 1e-15);
    EXPECT_NEAR(std::hypot(p.n.x, p.n.y, p.n.z), 1.0, 1e-15);
}

TEST(CreaseLayers, CreaseInsideAFlatGrid)
{
    // A crease of two edges ending inside a 6 x 6 grid, sharpness 1.
    const int n = 6;
    const auto id = [](int i, int j) { return j * (n + 1) + i; };
    mesh_ptr m = make_creased_mesh(grid_vertices(n, [](int, int) { return 0.0; }), grid_quads(n),
                                   {{id(1, 3), id(2, 3), 1.0f}, {id(2, 3), id(3, 3), 1.0f}});
    int32_t* map = nullptr;
    const int32_t old_nf = m->numf;
    ASSERT_EQ(insert_layers_around_semisharp_creases(m.get(), &map), 0);
    EXPECT_EQ(m->creases, nullptr);
    EXPECT_EQ(m->kind, 2u);
    const int32_t nquad = int32_t(hvec_size(m->quads));
    // Four quads on the creased edges become two each, the two quads at
    // each end without a creased side three each.
    EXPECT_EQ(nquad, 36 - 8 + 4 * 2 + 4 * 3);
    EXPECT_EQ(m->numf, 2 * nquad);
    // Layer vertices of the middle crease vertex at 1 / 2^1.5 across, the
    // straight-on ones of the ends at the midpoints of their edges.
    const double w = crease_layer_weight(1);
    EXPECT_TRUE(has_vertex_at(m.get(), 2, 3 + w, 0));
    EXPECT_TRUE(has_vertex_at(m.get(), 2, 3 - w, 0));
    EXPECT_TRUE(has_vertex_at(m.get(), 3.5, 3, 0));
    EXPECT_TRUE(has_vertex_at(m.get(), 0.5, 3, 0));
    // Every new face lies in an old one.
    ASSERT_EQ(shvec_size(map), uint64_t(m->numf));
    for (int32_t f = 0; f < m->numf; ++f)
    {
        ASSERT_GE(map[f], 0);
        ASSERT_LT(map[f], old_nf);
    }
    shvec_free(map);
}

// Input quads out of order take the full sort instead of the merge of the
// new quads into the kept ones: the quads still come out ascending, none
// lost, and the faces, by their corners' positions, lie in the same input
// faces (the new vertices are numbered by quad, so their indices differ).
TEST(CreaseLayers, InputQuadOrderLeavesTheResult)
{
    const int n = 6;
    const auto id = [](int i, int j) { return j * (n + 1) + i; };
    const auto make = [&]
    {
        return make_creased_mesh(grid_vertices(n, [](int, int) { return 0.0; }), grid_quads(n),
                                 {{id(1, 3), id(2, 3), 1.0f}, {id(2, 3), id(3, 3), 0.5f}});
    };
    using corner = std::array<double, 3>;
    const auto placed_faces = [](const tri_mesh* m, const int32_t* map)
    {
        std::vector<std::pair<std::array<corner, 3>, int32_t>> out;
        for (int32_t f = 0; f < m->numf; ++f)
        {
            std::array<corner, 3> c;
            for (int k = 0; k < 3; ++k)
                c[size_t(k)] = {m->verts[m->faces[f][k]][0], m->verts[m->faces[f][k]][1], m->verts[m->faces[f][k]][2]};
            std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
            out.push_back({c, map[f]});
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    mesh_ptr sorted = make(), shuffled = make();
    const size_t nq = hvec_size(shuffled->quads);
    std::reverse(shuffled->quads, shuffled->quads + nq);
    std::reverse(shuffled->quad_tris, shuffled->quad_tris + nq);
    lib_free(shuffled->face_quads);
    shuffled->face_quads = nullptr;
    int32_t *map_sorted = nullptr, *map_shuffled = nullptr;
    ASSERT_EQ(insert_layers_around_semisharp_creases(sorted.get(), &map_sorted), 0);
    ASSERT_EQ(insert_layers_around_semisharp_creases(shuffled.get(), &map_shuffled), 0);
    for (const tri_mesh* m : {sorted.get(), shuffled.get()})
        for (size_t q = 1; q < hvec_size(m->quads); ++q)
            EXPECT_TRUE(std::lexicographical_compare(m->quads[q - 1], m->quads[q - 1] + 4, m->quads[q], m->quads[q] + 4));
    EXPECT_EQ(hvec_size(shuffled->quads), hvec_size(sorted->quads));
    EXPECT_EQ(placed_faces(shuffled.get(), map_shuffled), placed_faces(sorted.get(), map_sorted));
    shvec_free(map_sorted);
    shvec_free(map_shuffled);
}

// The layers' faces, vertex faces and tables, read off their construction
// and the input's table, are the bits the result's own sort and builds
// give it: a crease in a grid (most quads kept), a crease with a T
// junction (its vertex dropped, so the builds run), the cube with every
// edge creased (no quad kept).
TEST(CreaseLayers, TablesAreTheResultsOwnBuild)
{
    const int n = 6;
    const auto id = [](int i, int j) { return j * (n + 1) + i; };
    const auto grid = [&](std::vector<crease_input> creases)
    { return make_creased_mesh(grid_vertices(n, [](int, int) { return 0.0; }), grid_quads(n), creases); };
    struct row
    {
        const char* name;
        std::function<mesh_ptr()> make;
    };
    const std::vector<crease_input> line = {{id(1, 3), id(2, 3), 1.0f}, {id(2, 3), id(3, 3), 0.5f}};
    const std::vector<crease_input> tee = {{id(1, 3), id(2, 3), 1.0f}, {id(2, 3), id(3, 3), 1.0f},
                                           {id(3, 3), id(4, 3), 1.0f}, {id(3, 3), id(3, 4), 1.0f},
                                           {id(3, 4), id(3, 5), 1.0f}};
    for (const row& r : {row{"crease in a grid", [&] { return grid(line); }},
                         row{"T junction", [&] { return grid(tee); }}, row{"cube", [] { return cube(2.0f, 12); }}})
    {
        SCOPED_TRACE(r.name);
        mesh_ptr m = r.make();
        ASSERT_EQ(insert_layers_around_semisharp_creases(m.get(), nullptr), 0);
        mesh_ptr own(tri_mesh_clone(m.get()));
        ASSERT_TRUE(own);
        std::vector<int32_t> order(size_t(own->numf), -1), identity(size_t(own->numf));
        std::iota(identity.begin(), identity.end(), 0);
        ASSERT_EQ(tri_mesh_sort_faces(own.get(), order.data()), 0);
        EXPECT_EQ(order, identity);
        ASSERT_EQ(tri_mesh_remove_unused_vertices(own.get()), 0);
        ASSERT_EQ(tri_mesh_build_vertex_faces(own.get()), 0);
        ASSERT_TRUE(tri_mesh_build_edge_tables_pruned(own.get()));
        EXPECT_EQ(edge_tables_of(m.get(), 0), edge_tables_of(own.get(), 0));
        EXPECT_EQ(per_vertex_lists(m->vert_faces, m->numv), per_vertex_lists(own->vert_faces, own->numv));
        EXPECT_EQ(m->flags, own->flags);
    }
}

// A mesh whose tables its caller vouches for has them patched round the
// replaced quads: the result is the bits of the rebuild, face map and
// carried word included.  A crease inside a grid and one reaching its
// border (most quads kept), the same with every other quad split along
// its other diagonal (kept quads whose triangles change), a T junction
// (its vertex dropped, so the builds run), the cube (no quad kept).
TEST(CreaseLayers, VouchedTablesArePatchedToTheRebuiltOnes)
{
    const int n = 6;
    const auto id = [](int i, int j) { return j * (n + 1) + i; };
    const auto grid = [&](std::vector<crease_input> creases, bool turned, bool isolated = false)
    {
        std::vector<std::vector<int32_t>> quads = grid_quads(n);
        for (size_t q = 1; turned && q < quads.size(); q += 2)
            std::rotate(quads[q].begin(), quads[q].begin() + 1, quads[q].end());
        std::vector<std::array<double, 3>> verts = grid_vertices(n, [](int, int) { return 0.0; });
        if (isolated)
            verts.push_back({9, 9, 0});
        return make_creased_mesh(verts, quads, creases);
    };
    struct row
    {
        const char* name;
        std::function<mesh_ptr()> make;
        bool patched;
    };
    const std::vector<crease_input> inside = {{id(1, 3), id(2, 3), 1.0f}, {id(2, 3), id(3, 3), 0.5f}};
    const std::vector<crease_input> border = {{id(0, 2), id(1, 2), 1.0f}, {id(1, 2), id(2, 2), 2.0f},
                                              {id(2, 2), id(3, 2), 1.0f}};
    const std::vector<crease_input> tee = {{id(1, 3), id(2, 3), 1.0f}, {id(2, 3), id(3, 3), 1.0f},
                                           {id(3, 3), id(4, 3), 1.0f}, {id(3, 3), id(3, 4), 1.0f},
                                           {id(3, 4), id(3, 5), 1.0f}};
    for (const row& r : {row{"crease inside", [&] { return grid(inside, false); }, true},
                         row{"crease to the border", [&] { return grid(border, false); }, true},
                         row{"other diagonals", [&] { return grid(inside, true); }, true},
                         row{"other diagonals to the border", [&] { return grid(border, true); }, true},
                         row{"T junction", [&] { return grid(tee, false); }, false},
                         // The patch leaves a vertex no face names to the builds.
                         row{"a vertex no face names", [&] { return grid(inside, false, true); }, false},
                         row{"cube", [] { return cube(2.0f, 12); }, true}})
    {
        SCOPED_TRACE(r.name);
        mesh_ptr rebuilt = r.make(), patched = r.make();
        int32_t *rebuilt_map = nullptr, *patched_map = nullptr;
        bool rebuilt_carried = false, patched_carried = false;
        ASSERT_EQ(insert_layers_around_semisharp_creases_of_checked_mesh(rebuilt.get(), &rebuilt_map, &rebuilt_carried),
                  0);
        ASSERT_EQ(insert_layers_around_semisharp_creases_of_checked_mesh(patched.get(), &patched_map,
                                                                         &patched_carried, true),
                  0);
        EXPECT_EQ(patched_carried, rebuilt_carried);
        EXPECT_EQ(patched_carried, r.patched);
        const tri_mesh *a = rebuilt.get(), *b = patched.get();
        ASSERT_EQ(b->numv, a->numv);
        ASSERT_EQ(b->numf, a->numf);
        ASSERT_EQ(hvec_size(b->quads), hvec_size(a->quads));
        const size_t nf = size_t(a->numf), nq = hvec_size(a->quads);
        EXPECT_TRUE(std::equal(&a->faces[0][0], &a->faces[0][0] + 3 * nf, &b->faces[0][0]));
        EXPECT_TRUE(std::equal(a->face_flags, a->face_flags + nf, b->face_flags));
        EXPECT_TRUE(std::equal(&a->quads[0][0], &a->quads[0][0] + 4 * nq, &b->quads[0][0]));
        EXPECT_TRUE(std::equal(&a->quad_tris[0][0], &a->quad_tris[0][0] + 2 * nq, &b->quad_tris[0][0]));
        EXPECT_TRUE(std::equal(&a->face_quads[0][0], &a->face_quads[0][0] + 4 * nq, &b->face_quads[0][0]));
        EXPECT_EQ(edge_tables_of(b, 0), edge_tables_of(a, 0));
        EXPECT_EQ(per_vertex_lists(b->vert_faces, b->numv), per_vertex_lists(a->vert_faces, a->numv));
        EXPECT_EQ(per_vertex_lists(b->vert_verts, b->numv), per_vertex_lists(a->vert_verts, a->numv));
        ASSERT_EQ(shvec_size(patched_map), nf);
        EXPECT_TRUE(std::equal(rebuilt_map, rebuilt_map + nf, patched_map));
        shvec_free(rebuilt_map);
        shvec_free(patched_map);
    }
}

TEST(CreaseLayers, CubeWithEveryEdgeCreased)
{
    mesh_ptr m = cube(2.0f, 12);
    ASSERT_EQ(insert_layers_around_semisharp_creases(m.get(), nullptr), 0);
    // Every quad has four corner crease vertices: nine quads each.
    EXPECT_EQ(hvec_size(m->quads), 54u);
    const double w = crease_layer_weight(2);
    EXPECT_TRUE(has_vertex_at(m.get(), w, 0, 0));
    EXPECT_TRUE(has_vertex_at(m.get(), w, w, 0));
}

// The guides at crease ends read the normals of the crease vertices and
// their neighbours only: a mesh without normals gets the same layers from
// normals made for the guides alone, and is left without them, whether the
// layers are made or refused.
TEST(CreaseLayers, AMeshWithoutNormalsGetsTheSameLayersAndStaysWithout)
{
    const int n = 6;
    const auto id = [](int i, int j) { return j * (n + 1) + i; };
    const auto curved = [&]
    {
        return make_creased_mesh(grid_vertices(n, [](int i, int j) { return 0.05 * i * i - 0.03 * i * j; }),
                                 grid_quads(n), {{id(1, 3), id(2, 3), 1.0f}, {id(2, 3), id(3, 3), 1.0f}});
    };
    mesh_ptr with = curved(), without = curved();
    ASSERT_TRUE(with && without);
    ASSERT_EQ(tri_mesh_compute_normals(with.get(), 0), 0);
    lib_free(without->normals);
    without->normals = nullptr;
    ASSERT_EQ(insert_layers_around_semisharp_creases(with.get(), nullptr), 0);
    ASSERT_EQ(insert_layers_around_semisharp_creases(without.get(), nullptr), 0);
    EXPECT_EQ(without->normals, nullptr);
    ASSERT_EQ(without->numv, with->numv);
    EXPECT_EQ(std::memcmp(without->verts, with->verts, sizeof(double[3]) * size_t(with->numv)), 0);

    mesh_ptr refused = cube(1.0f, 1);
    ASSERT_TRUE(refused);
    lib_free(refused->normals);
    refused->normals = nullptr;
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(insert_layers_around_semisharp_creases(refused.get(), nullptr), -1); }),
              "insert_layers_around_semisharp_creases(): extraordinary vertex 0 has fewer crease edges (1) than "
              "valence (3)\n");
    EXPECT_EQ(refused->normals, nullptr);
}

TEST(CreaseLayers, RejectedConfigurations)
{
    const std::string name = "insert_layers_around_semisharp_creases(): ";
    {
        // A creased edge at the concave corner of an L: three quads at a boundary vertex.
        const int n = 3;
        const auto id = [](int i, int j) { return j * (n + 1) + i; };
        std::vector<std::vector<int32_t>> quads = grid_quads(n);
        quads.pop_back();
        mesh_ptr m = make_creased_mesh(grid_vertices(n, [](int, int) { return 0.0; }), quads,
                                       {{id(1, 2), id(2, 2), 1.0f}});
        int32_t r = 0;
        EXPECT_EQ(stderr_of([&] { r = insert_layers_around_semisharp_creases(m.get(), nullptr); }),
                  name + "boundary vertex " + std::to_string(id(2, 2)) + " has valence 3\n");
        EXPECT_EQ(r, -1);
    }
    {
        mesh_ptr m = cube(1.0f, 1);
        int32_t r = 0;
        EXPECT_EQ(stderr_of([&] { r = insert_layers_around_semisharp_creases(m.get(), nullptr); }),
                  name + "extraordinary vertex 0 has fewer crease edges (1) than valence (3)\n");
        EXPECT_EQ(r, -1);
    }
    // A position that is not finite, far from the crease, refuses the
    // whole mesh as the normals' build does; a negative one is taken.
    for (const double z : {std::nan(""), -std::numeric_limits<double>::infinity(), -2.0})
    {
        SCOPED_TRACE(z);
        const int n = 3;
        const auto id = [](int i, int j) { return j * (n + 1) + i; };
        mesh_ptr m = make_creased_mesh(grid_vertices(n, [](int, int) { return 0.0; }), grid_quads(n),
                                       {{id(1, 1), id(2, 1), 1.0f}});
        ASSERT_TRUE(m);
        m->verts[id(3, 3)][2] = z;
        const bool finite = std::isfinite(z);
        int32_t r = 0;
        EXPECT_EQ(stderr_of([&] { r = insert_layers_around_semisharp_creases(m.get(), nullptr); }),
                  finite ? "" : "tri_mesh_compute_normals(): invalid mesh: a vertex position that is not finite\n");
        EXPECT_EQ(r, finite ? 0 : -1);
    }
}
