// Joining meshes and the zero tolerance of a point set.
#include "curves/typed_data.h"
#include "mesh/face_order.h"
#include "mesh/mesh_edges.h"
#include "mesh/mesh_merge.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "support/counting_allocator.h"
#include "support/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// An hvec of mesh pointers; the meshes stay owned by the caller.
struct mesh_vector
{
    tri_mesh** v;
    // v is a copy of the pointer list in its own hvec, the form tri_meshv_merge takes. An entry
    // may be null, and an empty list gives an hvec of size 0.
    explicit mesh_vector(std::vector<tri_mesh*> meshes)
        : v(static_cast<tri_mesh**>(hvec_new(meshes.size(), sizeof(tri_mesh*))))
    {
        std::copy(meshes.begin(), meshes.end(), v);
    }
    ~mesh_vector() { hvec_free(v); }
};

// Tries the three rotations of each face, so the starting corner does not matter but the winding
// does: a stored (5, 6, 4) matches {4, 5, 6}, while (4, 6, 5) does not.
bool has_face(const tri_mesh* m, std::array<int32_t, 3> face)
{
    for (int32_t f = 0; f < m->numf; ++f)
        for (int r = 0; r < 3; ++r)
            if (m->faces[f][r] == face[0] && m->faces[f][(r + 1) % 3] == face[1] &&
                m->faces[f][(r + 2) % 3] == face[2])
                return true;
    return false;
}

TEST(MeshMerge, OneMeshGivesARebuiltCopyOfTheRequestedKind)
{
    mesh_ptr m = make_grid(2);
    mesh_vector v({m.get()});
    // Even a single input comes back as a new mesh with an owner of its own. The 2 x 2 grid has 3
    // * 3 = 9 vertices and 2 * 2 * 2 = 8 triangles, and both counts survive the rebuild.
    mesh_ptr merged(tri_meshv_merge(v.v, 2, 1, 1, 0));
    ASSERT_NE(merged, nullptr);
    EXPECT_NE(merged.get(), m.get());
    EXPECT_EQ(merged->kind, 2u);
    EXPECT_EQ(merged->colors, nullptr) << "kind 2 carries no colours";
    EXPECT_EQ(merged->numv, 9);
    EXPECT_EQ(merged->numf, 8);
    EXPECT_EQ(tri_mesh_do_edges(merged.get()), 0);
    EXPECT_NE(m->colors, nullptr) << "the input keeps its arrays";
    // An empty list and a null list both give null, so callers have to test the result before
    // using it.
    mesh_vector none({});
    EXPECT_EQ(tri_meshv_merge(none.v, 2, 1, 1, 0), nullptr);
    EXPECT_EQ(tri_meshv_merge(nullptr, 2, 1, 1, 0), nullptr);
}

TEST(MeshMerge, SecondMeshIsRenumberedAfterTheFirst)
{
    mesh_ptr quad = make_mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    mesh_ptr tri = make_mesh({{5, 0, 0}, {6, 0, 0}, {5, 1, 0}}, {{0, 1, 2}});
    // The null entry is skipped and takes no numbers. The quad has 4 vertices, so the triangle's
    // (0, 1, 2) becomes (4, 5, 6), and merged vertex 5 is the triangle's vertex 1 at x = 6.
    mesh_vector v({quad.get(), nullptr, tri.get()});
    mesh_ptr merged(tri_meshv_merge(v.v, 0, 0, 0, 0));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->numv, 7);
    EXPECT_EQ(merged->numf, 3);
    EXPECT_TRUE(has_face(merged.get(), {4, 5, 6}));
    EXPECT_EQ(merged->verts[5][0], 6);
}

TEST(MeshMerge, AppendCarriesColoursAndQuads)
{
    mesh_ptr d = make_grid(1);
    mesh_ptr s = make_grid(1, 5);
    // Distinct colours show which one fills the gap: the source has none, so its four vertices
    // must all take 103, the colour of destination vertex 3.
    for (int32_t v = 0; v < 4; ++v)
        d->colors[v] = 100 + v;
    lib_free(s->colors);
    // Cleared after the free because s still owns its arrays and would otherwise release this
    // block again.
    s->colors = nullptr;
    set_quads(d.get(), {{0, 1, 3, 2}});
    set_quads(s.get(), {{0, 1, 3, 2}});
    // Parameters per vertex: (vertex, mesh).
    for (tri_mesh* m : {d.get(), s.get()})
    {
        m->sfcdata = typed_data_new(SFC_VERTEX_PARAMS | (5u << 16));
        m->sfcdata->vertex_uv = static_cast<double(*)[2]>(hvec_new(4, sizeof(double[2])));
        // The second parameter tells the meshes apart, 0 for the destination and 1 for the source.
        // After the append, entry 6 must therefore be (2, 1), from source vertex 2, and entry 3
        // must still end in 0.
        for (int32_t v = 0; v < 4; ++v)
            m->sfcdata->vertex_uv[v][0] = v, m->sfcdata->vertex_uv[v][1] = m == s.get();
    }
    for (tri_mesh* m : {d.get(), s.get()})
    {
        // The faces are sorted first because quad_tris stores face indices, which have to refer to
        // the final order.
        ASSERT_EQ(tri_mesh_sort_faces(m, nullptr), 0);
        tri_mesh_build_quad_tris(m);
    }
    ASSERT_EQ(tri_mesh_add0(d.get(), s.get()), 0);
    ASSERT_EQ(d->numv, 8);
    ASSERT_EQ(d->numf, 4);
    for (int32_t v = 4; v < 8; ++v)
        EXPECT_EQ(d->colors[v], 103) << "the destination's last colour";
    ASSERT_EQ(hvec_size(d->quads), 2u);
    // Corners move by the destination's 4 vertices, so {0, 1, 3, 2} becomes {4, 5, 7, 6}; the
    // triangle indices below move by its 2 faces instead.
    EXPECT_EQ(std::vector<int32_t>(d->quads[1], d->quads[1] + 4), (std::vector<int32_t>{4, 5, 7, 6}));
    EXPECT_EQ(d->quad_tris[1][0], s->quad_tris[0][0] + 2);
    EXPECT_EQ(d->quad_tris[1][1], s->quad_tris[0][1] + 2);
    EXPECT_EQ(d->verts[5][0], 6);
    ASSERT_EQ(hvec_size(d->sfcdata->vertex_uv), 8u);
    EXPECT_EQ(d->sfcdata->vertex_uv[6][0], 2);
    EXPECT_EQ(d->sfcdata->vertex_uv[6][1], 1);
    EXPECT_EQ(d->sfcdata->vertex_uv[3][1], 0);
}

// A 2 x 2 grid whose curves on the listed vertex pairs are split into two
// halves when halves is set.
mesh_ptr grid_with_curves(const std::vector<std::pair<int32_t, int32_t>>& pairs, bool halves)
{
    mesh_ptr m = make_grid(2);
    for (const auto& [lo, hi] : pairs)
        add_edge_curve(m.get(), lo, hi);
    // extra1 marks the layout and is not a length: it is 2 for a list of two curves here and still
    // 2 for the joined list of four.
    hvec_header_of(m->edge_curves)->extra1 = halves ? 2 : 0;
    return m;
}

// Returns the vertex pairs in stored order, since the order is what the halves are about, and
// checks on the way that every record has a curve.
std::vector<std::pair<int32_t, int32_t>> curve_pairs(const tri_mesh* m)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (uint64_t i = 0; i < hvec_size(m->edge_curves); ++i)
    {
        out.emplace_back(m->edge_curves[i].lo, m->edge_curves[i].hi);
        EXPECT_NE(m->edge_curves[i].curve, nullptr);
    }
    return out;
}

TEST(MeshMerge, CurveHalvesStayTogether)
{
    using pairs = std::vector<std::pair<int32_t, int32_t>>;
    struct row
    {
        const char* what;
        pairs d;
        bool d_halves;
        pairs s;
        bool s_halves;
        pairs expected;
        int64_t flag;
    };
    // Source pairs move by the 9 vertices of the destination grid. With both lists in halves,
    // first halves are joined and then second halves. If only one list is in halves, its second
    // half is dropped and the flag cleared: {0, 1}, {2, 5} joined with a plain {3, 4} leaves {0,
    // 1}, {12, 13}.
    const row rows[] = {
        {"both in halves",
         {{0, 1}, {2, 5}},
         true,
         {{0, 1}, {1, 2}},
         true,
         {{0, 1}, {9, 10}, {2, 5}, {10, 11}},
         2},
        {"destination in halves", {{0, 1}, {2, 5}}, true, {{3, 4}}, false, {{0, 1}, {12, 13}}, 0},
        {"source in halves", {{0, 1}}, false, {{0, 1}, {1, 2}}, true, {{0, 1}, {9, 10}}, 0},
        {"neither", {{0, 1}}, false, {{3, 4}}, false, {{0, 1}, {12, 13}}, 0},
    };
    for (const row& r : rows)
    {
        mesh_ptr d = grid_with_curves(r.d, r.d_halves);
        mesh_ptr s = grid_with_curves(r.s, r.s_halves);
        ASSERT_EQ(tri_mesh_add0(d.get(), s.get()), 0) << r.what;
        EXPECT_EQ(curve_pairs(d.get()), r.expected) << r.what;
        EXPECT_EQ(hvec_header_of(d->edge_curves)->extra1, r.flag) << r.what;
        // In the rows with a mixed or plain layout the last curve comes from the source's first
        // one, so a different pointer shows that the curve was copied and not shared between two
        // owners.
        EXPECT_NE(d->edge_curves[hvec_size(d->edge_curves) - 1].curve, s->edge_curves[0].curve) << r.what;
    }
}

TEST(MeshMerge, InconsistentColouringFailsTheMerge)
{
    mesh_ptr per_vertex = make_grid(1);
    mesh_ptr per_face = make_grid(1, 5);
    per_face->face_colors = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(tri_mesh_add0(per_vertex.get(), per_face.get()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tri_mesh_add0(): inconsistent coloring\n");
    // The destination keeps its counts, so the colouring is compared before anything is appended.
    EXPECT_EQ(per_vertex->numv, 4);
    EXPECT_EQ(per_vertex->numf, 2);
    mesh_vector v({per_vertex.get(), per_face.get()});
    testing::internal::CaptureStderr();
    // One failed append makes the whole merge return null, with no partial mesh.
    EXPECT_EQ(tri_meshv_merge(v.v, 1, 1, 1, 0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tri_mesh_add0(): inconsistent coloring\n");
}

TEST(MeshMerge, FaceColouredMeshesGetThreeVerticesPerFace)
{
    mesh_ptr a = make_grid(1);
    mesh_ptr b = make_grid(1, 5);
    for (tri_mesh* m : {a.get(), b.get()})
    {
        m->face_colors = 1;
        // With face_colors set, colors is indexed by face, so the two triangles of each grid use
        // entries 0 and 1.
        m->colors[0] = 7;
        m->colors[1] = 8;
    }
    mesh_vector v({a.get(), b.get()});
    mesh_ptr merged(tri_meshv_merge(v.v, 3, 1, 1, 0));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->numf, 4);
    // No vertex is shared between faces: 4 faces * 3 corners = 12, and face f starts at vertex 3 *
    // f.
    EXPECT_EQ(merged->numv, 12);
    for (int32_t f = 0; f < 4; ++f)
    {
        EXPECT_EQ(merged->faces[f][0], 3 * f);
        // Either colour is accepted, which leaves the order of the faces open.
        EXPECT_TRUE(merged->colors[f] == 7 || merged->colors[f] == 8) << f;
        EXPECT_NEAR(merged->normals[3 * f][2], 1.0, 1e-15);
    }
}

TEST(MeshMerge, ZeroToleranceMergesNearCopies)
{
    mesh_ptr left = make_grid(2);
    mesh_ptr right = make_grid(2, 2 + 1e-12); // shares the column x = 2 up to 1e-12
    mesh_vector v({left.get(), right.get()});
    mesh_ptr exact(tri_meshv_merge(v.v, 0, 0, 1, 0));
    // Only the last argument differs between the two calls. Without the search the 9 + 9 = 18
    // vertices stay apart; with it the three pairs along x = 2 merge, leaving 15.
    mesh_ptr searched(tri_meshv_merge(v.v, 0, 0, 1, 1));
    ASSERT_NE(exact, nullptr);
    ASSERT_NE(searched, nullptr);
    EXPECT_EQ(exact->numv, 18);
    EXPECT_EQ(searched->numv, 15);
    EXPECT_EQ(tri_mesh_do_edges(searched.get()), 0);
}

std::vector<std::array<double, 3>> unit_grid_points()
{
    std::vector<std::array<double, 3>> pts;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            pts.push_back({double(i), double(j), 0});
    return pts;
}

TEST(ZeroTolerance, DuplicatesAgainstTheBoundAndLegitimateDistances)
{
    auto pts = unit_grid_points();
    const size_t n = pts.size();
    // Every third of the 25 points is repeated, i = 0, 3, ..., 24, which adds 9 copies.
    for (size_t i = 0; i < n; i += 3)
        pts.push_back(pts[i]);
    EXPECT_EQ(tri_mesh_zerotol(reinterpret_cast<const double(*)[3]>(pts.data()), int32_t(pts.size())), 0.0)
        << "exact copies need no tolerance";

    // Drops the exact copies, so that the shifted ones are the only near pairs. Their gap of 1e-12
    // is far below the grid spacing of 1.
    pts.resize(n);
    for (size_t i = 0; i < n; i += 3)
        pts.push_back({pts[i][0] + 1e-12, pts[i][1], pts[i][2]});
    EXPECT_NEAR(tri_mesh_zerotol(reinterpret_cast<const double(*)[3]>(pts.data()), int32_t(pts.size())),
                1e-12, 1e-13);

    // Closest pair 4e-10 apart, next distances below 4e-9: no clear gap.
    std::vector<std::array<double, 3>> tight = {
        {0.1, 0.1, 0.1}, {0.1 + 4e-10, 0.1, 0.1}, {0.1 + 3e-9, 0.1, 0.1}, {0.5, 0.5, 0.5}};
    testing::internal::CaptureStderr();
    // The result is 0.0 just as for exact copies, so only the message distinguishes an undecided
    // search.
    EXPECT_EQ(tri_mesh_zerotol(reinterpret_cast<const double(*)[3]>(tight.data()), 4), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tri_mesh_zerotol(): cannot determine zero tolerance, clean might not be necessary\n");

    // A NaN coordinate ends in 0.0 too, and the message gives the index of the vertex, here 1.
    std::vector<std::array<double, 3>> bad = {{0, 0, 0}, {NAN, 0, 0}, {1, 1, 1}};
    testing::internal::CaptureStderr();
    EXPECT_EQ(tri_mesh_zerotol(reinterpret_cast<const double(*)[3]>(bad.data()), 3), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tri_mesh_zerotol(): vertex 1 is bad\n");
}

TEST(MeshMerge, FailedAllocationsLeakNothing)
{
    // Each round allows three more allocations than the last, moving the failure through
    // successive stages of the merge.
    for (int n = 0; n < 200; n += 3)
    {
        CountingAllocator counting;
        // Taken before the inner scope and compared after it, when the inputs, the pointer list
        // and any result have been destroyed.
        const int live = CountingAllocator::counts().live;
        {
            mesh_ptr a = make_grid(2);
            mesh_ptr b = make_grid(2, 2 + 1e-12);
            set_quads(b.get(), {{0, 1, 4, 3}});
            for (tri_mesh* m : {a.get(), b.get()})
            {
                m->sfcdata = typed_data_new(SFC_VERTEX_PARAMS | (5u << 16));
                m->sfcdata->vertex_uv = static_cast<double(*)[2]>(hvec_new(9, sizeof(double[2])));
                std::fill(&m->sfcdata->vertex_uv[0][0], &m->sfcdata->vertex_uv[0][0] + 18, 0.0);
            }
            mesh_vector v({a.get(), b.get()});
            // Set only once the inputs are built, so the budget is spent by the merge alone.
            counting.fail_after(n);
            mesh_ptr merged(tri_meshv_merge(v.v, 0, 0, 1, 1));
            counting.fail_after(-1);
            // Null is an accepted outcome, but a mesh that is returned must be complete, with the
            // same 15 vertices as in an undisturbed merge.
            if (merged)
            {
                EXPECT_EQ(merged->numv, 15) << n;
            }
        }
        EXPECT_EQ(CountingAllocator::counts().live, live) << n;
    }
}
} // namespace
