#include "conversion/crease_update.h"
#include "conversion/face_vertex_subset.h"
#include "conversion/hole_boundary.h"
#include "conversion/quad_topology.h"
#include "runtime/alloc.h"
#include "runtime/compare.h"
#include "support/quad_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <vector>

namespace
{
struct quads_pair
{
    int32_t low, high;
};

quads_pair split(int64_t v)
{
    return {int32_t(uint32_t(uint64_t(v))), int32_t(uint32_t(uint64_t(v) >> 32))};
}

int64_t quads_on(const quad_fixture& f, int32_t a, int32_t b)
{
    return edge_quads(f.mesh.get(), int_pair_pack(a, b), f.nquad());
}

struct shvec_ptr
{
    int32_t* p;
    ~shvec_ptr() { shvec_free(p); }
    std::vector<int32_t> values() const
    {
        return p ? std::vector<int32_t>(p, p + shvec_size(p)) : std::vector<int32_t>{};
    }
};
} // namespace

TEST(QuadTopology, EdgeQuadsOnDiagonalBoundaryAndSharedEdges)
{
    quad_fixture f = make_quad_fixture(2, 1, 0);
    tri_mesh_build_edges(f.mesh.get(), 0); // keep the quads' diagonals as edges
    const int32_t q0 = f.quad(0, 0), q1 = f.quad(1, 0);
    const int32_t* c = f.mesh->quads[q0];
    const quads_pair diagonal = split(quads_on(f, c[0], c[2]));
    EXPECT_EQ(diagonal.low, q0);
    EXPECT_EQ(diagonal.high, q0);

    const int64_t boundary = quads_on(f, f.vertex(0, 0), f.vertex(1, 0));
    EXPECT_LT(boundary, 0);
    EXPECT_EQ(split(boundary).low, q0);
    EXPECT_EQ(split(boundary).high, -1);

    const quads_pair shared = split(quads_on(f, f.vertex(1, 1), f.vertex(1, 0)));
    EXPECT_EQ(shared.low, std::min(q0, q1));
    EXPECT_EQ(shared.high, std::max(q0, q1));

    EXPECT_EQ(quads_on(f, f.vertex(0, 0), f.vertex(2, 1)), -1); // no such edge
    EXPECT_EQ(edge_quads(f.mesh.get(), int_pair_pack(f.vertex(1, 0), f.vertex(1, 1)), 0),
              -1); // no quads asked
    EXPECT_EQ(edge_quads(f.mesh.get(), int_pair_pack(f.vertex(1, 0), f.vertex(1, 1)), 5), -1); // wrong count
}

TEST(QuadTopology, QuadWithDirectedSide)
{
    for (int r = 0; r < 4; ++r)
    {
        quad_fixture f = make_quad_fixture(2, 1, r);
        const int32_t a = f.vertex(1, 0), b = f.vertex(1, 1);
        int32_t side = -1;
        const int32_t q = quad_with_side(f.mesh.get(), a, b, &side);
        ASSERT_GE(q, 0) << r;
        EXPECT_EQ(f.mesh->quads[q][side], a);
        EXPECT_EQ(f.mesh->quads[q][(side + 1) % 4], b);
        EXPECT_EQ(q, f.quad(0, 0)); // the left quad runs down its right side
        const int32_t back = quad_with_side(f.mesh.get(), b, a, &side);
        EXPECT_EQ(back, f.quad(1, 0));
        // The boundary side exists in one direction only.
        EXPECT_EQ(quad_with_side(f.mesh.get(), f.vertex(1, 0), f.vertex(0, 0), &side), -1);
    }
}

// The edge of a quad's side read off its triangles is the edge the search
// finds, whatever quad is named and however stale the triangles' edge
// indices are: wrong, outside the table, or the second copy of a repeated key.
TEST(QuadTopology, SideEdgeReadOffTheQuadIsTheSearchedEdge)
{
    quad_fixture f = make_quad_fixture(3, 2, 1);
    tri_mesh* m = f.mesh.get();
    const auto all_sides_agree = [&](const char* what)
    {
        for (int32_t q = 0; q < f.nquad(); ++q)
            for (int s = 0; s < 4; ++s)
            {
                const int32_t a = m->quads[q][s], b = m->quads[q][(s + 1) % 4];
                for (const int32_t near : {q, (q + 1) % f.nquad(), -1, f.nquad()})
                {
                    EXPECT_EQ(quad_side_edge(m, near, a, b), tri_mesh_find_edge(m, a, b))
                        << what << " quad " << q << " side " << s << " near " << near;
                    EXPECT_EQ(quad_side_edge(m, near, b, a), tri_mesh_find_edge(m, a, b)) << what;
                }
            }
    };
    all_sides_agree("current");

    // The second copy of an inner side's key, which the triangles then name.
    const int32_t a = f.vertex(1, 0), b = f.vertex(1, 1);
    const int32_t e = tri_mesh_find_edge(m, a, b);
    ASSERT_GE(e, 0);
    m->edges = static_cast<int32_t(*)[2]>(lib_realloc(m->edges, sizeof(int32_t[2]) * size_t(m->nume + 1)));
    ASSERT_TRUE(m->edges);
    std::memmove(m->edges + e + 1, m->edges + e, sizeof(int32_t[2]) * size_t(m->nume - e));
    ++m->nume;
    for (int32_t t = 0; t < m->numf; ++t)
        for (int k = 0; k < 3; ++k)
            if (m->face_edges[t][k] >= e && m->face_edges[t][k] < m->nume - 1)
                ++m->face_edges[t][k];
    ASSERT_EQ(tri_mesh_find_edge(m, a, b), e);
    all_sides_agree("repeated key");
    for (int32_t t = 0; t < m->numf; ++t)
        for (int k = 0; k < 3; ++k)
            m->face_edges[t][k] = (m->face_edges[t][k] + 1) % m->nume;
    all_sides_agree("shifted");
    for (int32_t t = 0; t < m->numf; ++t)
        for (int k = 0; k < 3; ++k)
            m->face_edges[t][k] = t % 2 ? m->nume : -1;
    all_sides_agree("outside");
}

TEST(QuadTopology, QuadsAroundVertexInRotationalOrder)
{
    for (int r = 0; r < 4; ++r)
    {
        quad_fixture f = make_quad_fixture(3, 3, r);
        const tri_mesh* m = f.mesh.get();
        struct vertex_case
        {
            int i, j;
            std::set<std::pair<int, int>> quads;
        };
        const vertex_case cases[] = {
            {1, 1, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}}, // interior, four quads
            {1, 0, {{0, 0}, {1, 0}}},                 // boundary, two quads
            {0, 0, {{0, 0}}},                         // corner, one quad
        };
        for (const auto& vc : cases)
        {
            const int32_t v = f.vertex(vc.i, vc.j);
            shvec_ptr around{quads_at_vertex(m, v)};
            ASSERT_NE(around.p, nullptr);
            const std::vector<int32_t> list = around.values();
            ASSERT_EQ(list.size(), vc.quads.size());
            std::set<std::pair<int, int>> seen;
            for (const int32_t q : list)
                seen.insert({f.cell_of[size_t(q)].x, f.cell_of[size_t(q)].y});
            EXPECT_EQ(seen, vc.quads);
            EXPECT_EQ(vertex_quad_count(m, v, f.nquad()), int32_t(list.size()));
            // Each quad shares with the next the side from v to the corner before v.
            for (size_t k = 0; k + 1 < list.size(); ++k)
            {
                const int32_t* q = m->quads[list[k]];
                const int32_t at = int32_t(std::find(q, q + 4, v) - q);
                int32_t side = -1;
                EXPECT_EQ(quad_with_side(m, v, q[(at + 3) % 4], &side), list[k + 1]);
            }
            if (vc.quads.size() == 2)
            {
                // A boundary vertex starts at the quad with the side v -> boundary neighbour.
                int32_t side = -1;
                const int32_t first =
                    quad_with_side(m, v, f.vertex(0, 0), &side) >= 0 ? f.vertex(0, 0) : f.vertex(2, 0);
                EXPECT_EQ(list[0], quad_with_side(m, v, first, &side));
            }
        }
        EXPECT_EQ(vertex_quad_count(m, m->numv, f.nquad()), -1);
        EXPECT_EQ(quads_at_vertex(m, -1), nullptr);
    }
}

TEST(QuadTopology, VertexWithFourBoundaryEdgesHasNoFan)
{
    // Two quads touching at one corner.
    quad_fixture f = make_quad_fixture(2, 2, 0, band::block, {{1, 0}, {0, 1}});
    shvec_ptr around{quads_at_vertex(f.mesh.get(), f.vertex(1, 1))};
    EXPECT_EQ(around.p, nullptr);
}

TEST(QuadTopology, SharedSideAndExcludedCorners)
{
    const int32_t a[4] = {9, 1, 6, 8}, b[4] = {1, 9, 5, 7}, c[4] = {2, 3, 4, 5};
    EXPECT_EQ(quad_shared_side(a, b), 0);
    EXPECT_EQ(quad_shared_side(b, a), 0);
    EXPECT_EQ(quad_shared_side(a, c), -1);
    // Against the pairwise comparison, every pair of quads over five
    // corner names (repeats and -1 included): the first side of a that b
    // has either way round.
    const auto pairwise = [](const int32_t* x, const int32_t* y)
    {
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 4; ++j)
                if ((y[j] == x[k] && y[(j + 1) % 4] == x[(k + 1) % 4]) ||
                    (y[j] == x[(k + 1) % 4] && y[(j + 1) % 4] == x[k]))
                    return k;
        return -1;
    };
    std::vector<std::array<int32_t, 4>> quads;
    for (int i = 0; i < 625; ++i)
        quads.push_back({i % 5 - 1, i / 5 % 5 - 1, i / 25 % 5 - 1, i / 125 - 1});
    int mismatches = 0;
    for (const auto& x : quads)
        for (const auto& y : quads)
            mismatches += quad_shared_side(x.data(), y.data()) != pairwise(x.data(), y.data());
    EXPECT_EQ(mismatches, 0);

    quad_fixture f = make_quad_fixture(2, 1, 0);
    const int32_t q = f.quad(0, 0);
    EXPECT_EQ(quad_avoids_vertices(f.mesh.get(), q, nullptr), 1);
    shvec_ptr far{face_list({f.vertex(2, 0), f.vertex(2, 1)})};
    EXPECT_EQ(quad_avoids_vertices(f.mesh.get(), q, far.p), 1);
    shvec_ptr near{face_list({f.vertex(1, 1), f.vertex(2, 1)})};
    EXPECT_EQ(quad_avoids_vertices(f.mesh.get(), q, near.p), 0);
    EXPECT_EQ(quad_avoids_vertices(f.mesh.get(), f.nquad(), nullptr), -1);
}

TEST(QuadTopology, VerticesOfFaceSubsets)
{
    quad_fixture f = make_quad_fixture(2, 1, 0);
    tri_mesh* m = f.mesh.get();
    const int32_t* t = m->quad_tris[f.quad(1, 0)];
    m->face_flags[t[1]] = FACE_DELETED;
    const int32_t faces[] = {t[0], t[1]};
    shvec_ptr used{face_subset_vertices(m, faces, 2)};
    std::vector<int32_t> expected(m->faces[t[0]], m->faces[t[0]] + 3);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(used.values(), expected);

    int32_t* map = face_subset_vertex_map(m, faces, 2);
    ASSERT_NE(map, nullptr);
    for (int32_t v = 0; v < m->numv; ++v)
    {
        const auto it = std::find(expected.begin(), expected.end(), v);
        EXPECT_EQ(map[v], it == expected.end() ? -1 : int32_t(it - expected.begin()));
    }
    lib_free(map);

    shvec_ptr none{face_subset_vertices(m, faces, 0)};
    ASSERT_NE(none.p, nullptr);
    EXPECT_EQ(shvec_size(none.p), 0u);
    const int32_t outside[] = {m->numf};
    EXPECT_EQ(face_subset_vertices(m, outside, 1), nullptr);
    EXPECT_EQ(face_subset_vertex_map(m, outside, 1), nullptr);
    EXPECT_EQ(face_subset_vertices(m, faces, -1), nullptr);
}

TEST(QuadTopology, HoleWalkStaysOnOneLoopThroughAPinchVertex)
{
    for (int r = 0; r < 4; ++r)
    {
        // Two holes, quads (1, 1) and (2, 2), touching at vertex (2, 2).
        quad_fixture f = make_quad_fixture(4, 4, r, band::block, {{1, 1}, {2, 2}});
        const tri_mesh* m = f.mesh.get();
        for (const lattice_cell hole : {lattice_cell{1, 1}, lattice_cell{2, 2}})
        {
            const int32_t a = f.vertex(hole.x, hole.y), b = f.vertex(hole.x + 1, hole.y);
            shvec_ptr loop{tri_mesh_hole_vertex_bdry(m, tri_mesh_find_edge(m, a, b))};
            ASSERT_NE(loop.p, nullptr) << r;
            const std::vector<int32_t> got = loop.values();
            const std::set<int32_t> expected = {a, b, f.vertex(hole.x + 1, hole.y + 1),
                                                f.vertex(hole.x, hole.y + 1)};
            EXPECT_EQ(got.size(), 4u) << r;
            EXPECT_EQ(std::set<int32_t>(got.begin(), got.end()), expected) << r;
            // The loop runs the way of the triangle on its first edge.
            const int32_t e = tri_mesh_find_edge(m, got[0], got[1]);
            ASSERT_GE(e, 0);
            const int32_t* tri = m->faces[m->edge_faces[e][0]];
            bool along = false;
            for (int k = 0; k < 3; ++k)
                along = along || (tri[k] == got[0] && tri[(k + 1) % 3] == got[1]);
            EXPECT_TRUE(along) << r;
        }
        // The outer loop has every vertex of the rim.
        shvec_ptr outer{tri_mesh_hole_vertex_bdry(m, tri_mesh_find_edge(m, f.vertex(0, 0), f.vertex(1, 0)))};
        ASSERT_NE(outer.p, nullptr);
        EXPECT_EQ(shvec_size(outer.p), 16u);
        // Walked from any boundary edge (loops turned round among them), the
        // edges handed out join each loop vertex to the next.
        for (int32_t e = 0; e < m->nume; ++e)
        {
            if (m->edge_faces[e][1] >= 0)
                continue;
            lib_array<int32_t> edges;
            shvec_ptr walked{tri_mesh_hole_vertex_bdry(m, e, &edges)};
            ASSERT_NE(walked.p, nullptr) << r << " " << e;
            const std::vector<int32_t> got = walked.values();
            ASSERT_EQ(edges.size(), got.size()) << r << " " << e;
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_EQ(edges[i], tri_mesh_find_edge(m, got[i], got[(i + 1) % got.size()])) << r << " " << e;
        }
        // An inner edge is no start.
        EXPECT_EQ(tri_mesh_hole_vertex_bdry(m, tri_mesh_find_edge(m, f.vertex(0, 1), f.vertex(1, 1))),
                  nullptr);
    }
}

TEST(QuadTopology, CreasesFoundAgainAfterRenumbering)
{
    const quad_fixture before = make_quad_fixture(3, 2, 0);
    const std::pair<lattice_cell, lattice_cell> creased[] = {
        {{0, 1}, {1, 1}}, {{1, 1}, {2, 1}}, {{2, 0}, {2, 1}}};
    std::vector<std::array<std::array<double, 3>, 2>> ends;
    for (const auto& [p, q] : creased)
    {
        std::array<std::array<double, 3>, 2> e;
        std::copy_n(before.mesh->verts[before.vertex(p.x, p.y)], 3, e[0].begin());
        std::copy_n(before.mesh->verts[before.vertex(q.x, q.y)], 3, e[1].begin());
        ends.push_back(e);
    }
    const auto as_ends = reinterpret_cast<const double(*)[2][3]>(ends.data());

    // The same surface numbered another way, with one crease end moved.
    quad_fixture after = make_quad_fixture(3, 2, 2);
    tri_mesh* m = after.mesh.get();
    m->creases = static_cast<tri_mesh_crease*>(shvec_new(3, sizeof(tri_mesh_crease)));
    for (int i = 0; i < 3; ++i)
        m->creases[i] = {i, float(i + 1)};                      // stale edge indices
    EXPECT_EQ(update_creased_edge_array_ei(m, as_ends, 2), -1); // one end pair short
    EXPECT_EQ(shvec_size(m->creases), 3u);
    EXPECT_EQ(update_creased_edge_array_ei(m, as_ends, 3), 0);
    ASSERT_EQ(shvec_size(m->creases), 3u);
    std::map<int32_t, float> found;
    for (int i = 0; i < 3; ++i)
        found[m->creases[i].edge] = m->creases[i].sharpness;
    for (int i = 0; i < 3; ++i)
    {
        const auto& [p, q] = creased[i];
        const int32_t e = tri_mesh_find_edge(m, after.vertex(p.x, p.y), after.vertex(q.x, q.y));
        ASSERT_TRUE(found.count(e));
        EXPECT_EQ(found[e], float(i + 1));
    }
    EXPECT_TRUE(std::is_sorted(m->creases, m->creases + 3,
                               [](const tri_mesh_crease& a, const tri_mesh_crease& b)
                               { return a.edge < b.edge; }));

    // Move the shared end of the first two creases by more than 1e-13.
    m->creases[0] = {0, 1};
    m->creases[1] = {0, 2};
    m->creases[2] = {0, 3};
    m->verts[after.vertex(1, 1)][0] += 1e-9;
    testing::internal::CaptureStderr();
    EXPECT_EQ(update_creased_edge_array_ei(m, as_ends, 3), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("couldn't find creased edge 0"), std::string::npos);
    ASSERT_EQ(shvec_size(m->creases), 1u);
    EXPECT_EQ(m->creases[0].edge, tri_mesh_find_edge(m, after.vertex(2, 0), after.vertex(2, 1)));
    EXPECT_EQ(m->creases[0].sharpness, 3.0f);
}

// An end is found from a vertex within the bound whichever side of the end
// the vertex lies on along the scan's key: here the ends' keys (their x,
// the strip lying along the x axis) are whole numbers, 0 to 16, and the
// vertex matching the end at 5 lies just below it, nearer no other end.
TEST(QuadTopology, CreaseEndFoundFromAVertexJustBelowIt)
{
    const double xs[] = {0, 5, 10, 16};
    std::vector<std::array<double, 3>> verts;
    for (const double y : {0.0, 1.0})
        for (const double x : xs)
            verts.push_back({x, y, 0});
    verts[1][0] -= 5e-14;
    std::vector<std::array<int32_t, 3>> faces;
    for (int32_t i = 0; i < 3; ++i)
    {
        faces.push_back({i, i + 1, i + 5});
        faces.push_back({i + 5, i + 4, i});
    }
    mesh_ptr mesh = make_mesh(verts, faces);
    tri_mesh* m = mesh.get();
    ASSERT_GE(tri_mesh_build_edges(m, 0), 0);
    const double ends[2][2][3] = {{{0, 0, 0}, {5, 0, 0}}, {{10, 0, 0}, {16, 0, 0}}};
    m->creases = static_cast<tri_mesh_crease*>(shvec_new(2, sizeof(tri_mesh_crease)));
    m->creases[0] = {0, 1.0f};
    m->creases[1] = {0, 2.0f};
    EXPECT_EQ(update_creased_edge_array_ei(m, ends, 2), 0);
    ASSERT_EQ(shvec_size(m->creases), 2u);
    std::map<int32_t, float> found;
    for (int i = 0; i < 2; ++i)
        found[m->creases[i].edge] = m->creases[i].sharpness;
    EXPECT_EQ(found[tri_mesh_find_edge(m, 0, 1)], 1.0f);
    EXPECT_EQ(found[tri_mesh_find_edge(m, 2, 3)], 2.0f);
}

// An end counts as found within 1e-13 of a vertex (squared distance 1e-26)
// and not beyond, whether the vertices are scanned or, with a position that
// is not finite among them, searched through a tree.
TEST(QuadTopology, CreaseEndsWithinTheBound)
{
    for (const bool finite : {true, false})
    {
        quad_fixture f = make_quad_fixture(3, 2, 0);
        tri_mesh* m = f.mesh.get();
        const auto at = [&](int x, int y, double shift)
        {
            std::array<double, 3> p;
            for (int k = 0; k < 3; ++k)
                p[size_t(k)] = m->verts[f.vertex(x, y)][k] + shift;
            return p;
        };
        // Shifted in every coordinate: 5e-14 is within the bound, 9e-14 not.
        const std::array<std::array<double, 3>, 2> ends[] = {
            {at(0, 1, 5e-14), at(1, 1, 0)}, {at(1, 1, 0), at(2, 1, 9e-14)}, {at(2, 0, 0), at(2, 1, -5e-14)}};
        m->creases = static_cast<tri_mesh_crease*>(shvec_new(3, sizeof(tri_mesh_crease)));
        for (int i = 0; i < 3; ++i)
            m->creases[i] = {0, float(i + 1)};
        if (!finite)
            m->verts[f.vertex(3, 2)][0] = std::numeric_limits<double>::infinity();
        testing::internal::CaptureStderr();
        EXPECT_EQ(update_creased_edge_array_ei(m, reinterpret_cast<const double(*)[2][3]>(ends), 3), 1);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("couldn't find creased edge 1"), std::string::npos);
        ASSERT_EQ(shvec_size(m->creases), 2u) << finite;
        std::map<int32_t, float> found;
        for (int i = 0; i < 2; ++i)
            found[m->creases[i].edge] = m->creases[i].sharpness;
        EXPECT_EQ(found[tri_mesh_find_edge(m, f.vertex(0, 1), f.vertex(1, 1))], 1.0f) << finite;
        EXPECT_EQ(found[tri_mesh_find_edge(m, f.vertex(2, 0), f.vertex(2, 1))], 3.0f) << finite;
    }
}
