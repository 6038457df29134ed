#include "conversion/subdivide_step.h"
#include "conversion/neighbour_prune.h"
#include "conversion/quad_set_grid.h"
#include "conversion/quad_topology.h"

#include "support/creased_mesh.h"
#include "support/mesh_fingerprint.h"
#include "support/osd_step.h"
#include "support/rebuilt_tables.h"
#include "support/side_exact.h"

#include "mesh/tri_mesh.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

namespace
{

using vec = std::array<double, 3>;

mesh_ptr step(tri_mesh* m, const int32_t* corners = nullptr)
{
    return mesh_ptr(subdivide_mesh_once(m, nullptr, nullptr, corners, nullptr));
}

void expect_point(const tri_mesh* m, int32_t v, vec p, double tol = 1e-14)
{
    for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(m->verts[v][j], p[j], tol) << "vertex " << v << " coordinate " << j;
}

vec mix(std::initializer_list<std::pair<double, vec>> terms)
{
    vec r{};
    for (const auto& [w, p] : terms)
        for (int j = 0; j < 3; ++j)
            r[j] += w * p[j];
    return r;
}

int32_t* shvec_of(std::initializer_list<int32_t> values)
{
    auto v = static_cast<int32_t*>(shvec_new(values.size(), sizeof(int32_t)));
    std::copy(values.begin(), values.end(), v);
    return v;
}

struct shvec_deleter
{
    void operator()(int32_t* v) const { shvec_free(v); }
};
using step_list = std::unique_ptr<int32_t, shvec_deleter>;

// The sharpness of the result's edge (v, w): 0 when it is not creased, -1
// when there is no such edge.
double sharpness(const tri_mesh* m, int32_t v, int32_t w)
{
    const int32_t e = tri_mesh_find_edge(m, v, w);
    if (e < 0)
        return -1;
    for (uint64_t i = 0; i < shvec_size(m->creases); ++i)
        if (m->creases[i].edge == e)
            return m->creases[i].sharpness;
    return 0;
}

// Edge point of the input's edge (a, b) in the result's numbering.
int32_t edge_point(const tri_mesh* m, int32_t a, int32_t b)
{
    return m->numv + int32_t(faces_in_step_order(m).size()) + tri_mesh_find_edge(m, a, b);
}

std::vector<vec> cube_vertices()
{
    std::vector<vec> v;
    for (int k = 0; k < 8; ++k)
        v.push_back({double(k & 1), double((k >> 1) & 1), double((k >> 2) & 1)});
    return v;
}

const std::vector<std::vector<int32_t>> cube_faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                      {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};

} // namespace

TEST(SubdivideStep, SingleQuadGivesFourQuadsAroundItsFacePoint)
{
    auto m = make_creased_mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
    auto r = step(m.get());
    ASSERT_TRUE(r);
    EXPECT_EQ(hvec_size(r->quads), 4u);
    EXPECT_EQ(r->numf, 8);
    EXPECT_EQ(r->numv, 9); // 4 corners, 1 face point, 4 edge points
    for (int32_t v = 0; v < r->numv; ++v)
        EXPECT_GT(shvec_size(r->vert_faces[v]), 0u) << v;
    expect_point(r.get(), 4, {0.5, 0.5, 0});
    for (int32_t v = 0; v < 4; ++v)
    {
        const vec p = {m->verts[v][0], m->verts[v][1], m->verts[v][2]};
        const int32_t* nb = m->vert_verts[v];
        ASSERT_EQ(shvec_size(nb), 2u);
        const vec a = {m->verts[nb[0]][0], m->verts[nb[0]][1], 0}, b = {m->verts[nb[1]][0], m->verts[nb[1]][1], 0};
        expect_point(r.get(), v, mix({{0.75, p}, {0.125, a}, {0.125, b}}));
    }
    EXPECT_EQ(r->kind, 2u);
    EXPECT_EQ(r->format, 1);
    EXPECT_TRUE(r->flags & TM_REFINED);
    EXPECT_FALSE(r->colors);
    for (int32_t f = 0; f < r->numf; ++f)
        EXPECT_EQ(r->face_flags[f], FACE_IN_POLYGON);
}

TEST(SubdivideStep, CornerListKeepsBoundaryCornersInPlace)
{
    auto m = make_creased_mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
    step_list corners(shvec_of({0, 1, 2, 3}));
    auto r = step(m.get(), corners.get());
    ASSERT_TRUE(r);
    for (int32_t v = 0; v < 4; ++v)
        expect_point(r.get(), v, {m->verts[v][0], m->verts[v][1], m->verts[v][2]});
}

TEST(SubdivideStep, ClosedCubeFollowsTheSmoothRuleWithThreeFaces)
{
    auto m = make_creased_mesh(cube_vertices(), cube_faces);
    auto r = step(m.get());
    ASSERT_TRUE(r);
    EXPECT_EQ(hvec_size(r->quads), 24u);
    EXPECT_EQ(r->numv, 8 + 6 + 12);
    // Face points average to 1/3, edge midpoints to 1/6: (1/3 + 2/6) / 3.
    const double c = 2.0 / 9;
    for (int32_t v = 0; v < 8; ++v)
        expect_point(r.get(), v,
                     {(v & 1) ? 1 - c : c, ((v >> 1) & 1) ? 1 - c : c, ((v >> 2) & 1) ? 1 - c : c});
}

TEST(SubdivideStep, SingleTriangleGivesThreeQuads)
{
    auto m = make_creased_mesh({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, {{0, 1, 2}});
    auto r = step(m.get());
    ASSERT_TRUE(r);
    EXPECT_EQ(hvec_size(r->quads), 3u);
    EXPECT_EQ(r->numv, 7);
    expect_point(r.get(), 3, {1, 1, 0});
    for (int32_t e = 0; e < m->nume; ++e)
    {
        const auto* a = m->verts[m->edges[e][0]];
        const auto* b = m->verts[m->edges[e][1]];
        expect_point(r.get(), 4 + e, {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2});
    }
}

TEST(SubdivideStep, SemiSharpEdgeBlendsMidpointAndSmoothPoint)
{
    // A quad and a plain triangle share the edge (1, 2) of sharpness 0.25.
    const std::vector<vec> verts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0.5, 0.3}};
    auto m = make_creased_mesh(verts, {{0, 1, 2, 3}, {1, 4, 2}}, {{1, 2, 0.25f}});
    auto r = step(m.get());
    ASSERT_TRUE(r);
    const vec fq = {0.5, 0.5, 0}, ft = {4.0 / 3, 0.5, 0.1};
    expect_point(r.get(), m->numv, fq);
    expect_point(r.get(), m->numv + 1, ft);
    const vec mid = mix({{0.5, verts[1]}, {0.5, verts[2]}});
    const vec smooth = mix({{0.25, verts[1]}, {0.25, verts[2]}, {0.25, fq}, {0.25, ft}});
    expect_point(r.get(), edge_point(m.get(), 1, 2), mix({{0.25, mid}, {0.75, smooth}}));
    // Sharpness 0.25 does not survive the step.
    EXPECT_EQ(shvec_size(r->creases), 0u);
}

TEST(SubdivideStep, CreaseHalvesFollowTheirNeighbours)
{
    const int n = 4;
    const auto id = [](int i, int j) { return j * (n + 1) + i; };
    struct
    {
        std::vector<crease_input> creases;
        double half_at_1_2, half_at_2_2; // halves of the edge (1,2)-(2,2) at each end
    } cases[] = {
        // Between two neighbours of the same sharpness: (2.5 + 3 x 2.5) / 4 - 1.
        {{{id(0, 2), id(1, 2), 2.5f}, {id(1, 2), id(2, 2), 2.5f}, {id(2, 2), id(3, 2), 2.5f}, {id(3, 2), id(4, 2), 2.5f}},
         1.5, 1.5},
        // End (1, 2) has no other crease: its half goes; (3 + 3 x 3) / 4 - 1 at the other end.
        {{{id(1, 2), id(2, 2), 3.f}, {id(2, 2), id(3, 2), 3.f}}, 0, 2},
        // A crease running into the boundary takes its own sharpness there: (2 + 3 x 2) / 4 - 1.
        {{{id(0, 2), id(1, 2), 2.f}, {id(1, 2), id(2, 2), 2.f}}, 1, 0},
    };
    for (const auto& c : cases)
    {
        auto m = make_creased_mesh(grid_vertices(n, [](int, int) { return 0.0; }), grid_quads(n), c.creases);
        ASSERT_TRUE(m);
        auto r = step(m.get());
        ASSERT_TRUE(r);
        const int32_t e = edge_point(m.get(), id(1, 2), id(2, 2));
        EXPECT_DOUBLE_EQ(sharpness(r.get(), id(1, 2), e), c.half_at_1_2);
        EXPECT_DOUBLE_EQ(sharpness(r.get(), e, id(2, 2)), c.half_at_2_2);
        for (uint64_t i = 1; i < shvec_size(r->creases); ++i)
            EXPECT_LT(r->creases[i - 1].edge, r->creases[i].edge);
    }
}

TEST(SubdivideStep, CreaseSharpnessAtVertex)
{
    const int n = 4;
    const auto id = [](int i, int j) { return j * (n + 1) + i; };
    auto m = make_creased_mesh(grid_vertices(n, [](int, int) { return 0.0; }), grid_quads(n),
                               {{id(1, 2), id(2, 2), 3.f}, {id(2, 2), id(3, 2), 1.f}, {id(2, 2), id(2, 3), 2.f}});
    ASSERT_TRUE(m);
    EXPECT_DOUBLE_EQ(crease_sharpness_at_vertex(m.get(), id(1, 2), id(2, 2), id(2, 2)), 1.5);
    EXPECT_EQ(crease_sharpness_at_vertex(m.get(), id(1, 2), id(2, 2), id(1, 2)), -INFINITY);
    // Boundary vertex (0, 2) without other creases: the edge's own sharpness.
    auto b = make_creased_mesh(grid_vertices(n, [](int, int) { return 0.0; }), grid_quads(n),
                               {{id(0, 2), id(1, 2), 2.f}});
    EXPECT_DOUBLE_EQ(crease_sharpness_at_vertex(b.get(), id(0, 2), id(1, 2), id(0, 2)), 2);
}

TEST(SubdivideStep, FaceListAndFaceMapFollowTheFaces)
{
    const std::vector<vec> verts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}, {3, 0.5, 0}};
    auto m = make_creased_mesh(verts, {{0, 1, 2, 3}, {1, 4, 5, 2}, {4, 6, 5}});
    ASSERT_TRUE(m);
    const int32_t nquad = int32_t(hvec_size(m->quads));
    ASSERT_EQ(nquad, 2);
    int32_t plain = -1;
    for (int32_t t = 0; t < m->numf; ++t)
        if (quad_of_face(m.get(), nquad, t) < 0)
            plain = t;
    const int32_t q1a = m->quad_tris[1][0], q1b = m->quad_tris[1][1];
    step_list faces(shvec_of({plain, q1a, q1b}));
    int32_t *out = nullptr, *map = nullptr;
    mesh_ptr r(subdivide_mesh_once(m.get(), faces.get(), &out, nullptr, &map));
    ASSERT_TRUE(r);
    step_list out_owner(out), map_owner(map);
    ASSERT_EQ(shvec_size(map), uint64_t(r->numf));
    ASSERT_EQ(shvec_size(out), 6u + 8u);
    for (uint64_t i = 0; i < 6; ++i)
        EXPECT_EQ(map[out[i]], plain);
    for (uint64_t i = 6; i < 14; ++i)
        EXPECT_EQ(map[out[i]], q1a);
    std::vector<int32_t> sorted(out, out + 14);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Triangles sorted, each starting at its smallest corner.
    for (int32_t f = 0; f < r->numf; ++f)
    {
        EXPECT_LT(r->faces[f][0], std::min(r->faces[f][1], r->faces[f][2]));
        if (f > 0)
            EXPECT_LT(compare_int_triples(r->faces[f - 1], r->faces[f]), 0);
    }

    // Only the second triangle of a quad: refused rather than cut in two.
    step_list half(shvec_of({q1b}));
    testing::internal::CaptureStderr();
    mesh_ptr refused(subdivide_mesh_once(m.get(), half.get(), &out, nullptr, nullptr));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("part of a quad"), std::string::npos);
    EXPECT_FALSE(refused);
    EXPECT_EQ(out, nullptr);
}

TEST(SubdivideStep, RefusesMeshesWithoutFacesOrTables)
{
    mesh_ptr empty(tri_mesh_new(3, 0));
    EXPECT_FALSE(step(empty.get()));
    auto bare = make_creased_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    tri_mesh_free_adjacency(bare.get());
    lib_free(bare->edges);
    bare->edges = nullptr;
    bare->nume = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(step(bare.get()));
    testing::internal::GetCapturedStderr();
}

TEST(SubdivideStep, RefusesNewPositionsThatOverflow)
{
    // Finite corners whose sums overflow (the face point would lie at
    // infinity) or a corner that is not a number are refused; huge corners
    // whose sums stay finite, above and at the size below which no sum is
    // checked, are not.
    const struct
    {
        double x;
        bool refused;
    } cases[] = {{1.5e308, true}, {std::nan(""), true}, {1e300, false}, {0x1p960, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        auto m = make_creased_mesh({{c.x, 0, 0}, {c.x, 1, 0}, {c.x, 1, 1}, {c.x, 0, 1}}, {{0, 1, 2, 3}});
        testing::internal::CaptureStderr();
        const mesh_ptr out = step(m.get());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(!out, c.refused);
        EXPECT_EQ(said.find("not finite") != std::string::npos, c.refused);
    }
}

// A hub vertex with `spokes` quads around it; the quads' diagonals miss the
// hub.  The hub comes last and the rim's vertices are numbered out of turn
// (spokes not a multiple of 7), so the hub's edges are not in the order of
// its faces.
mesh_ptr hub_fan(int spokes)
{
    const int n = 2 * spokes;
    const auto rim = [n](int k) { return 7 * (k % n) % n; };
    std::vector<vec> verts(size_t(n) + 1, vec{0, 0, 0});
    std::vector<std::vector<int32_t>> quads;
    for (int k = 0; k < n; ++k)
        verts[size_t(rim(k))] = {std::cos(M_PI * k / spokes) * (1 + k % 2),
                                 std::sin(M_PI * k / spokes) * (1 + k % 2), 0.1 * (k % 3)};
    for (int i = 0; i < spokes; ++i)
        quads.push_back({rim(2 * i), rim(2 * i + 1), rim(2 * i + 2), n});
    return make_creased_mesh(verts, quads);
}

// Everything the step writes, bit for bit: positions, faces, quads, creases,
// normals and the new mesh's edge tables, with the neighbour lists as pruned
// (every reader prunes first).  A faster step must give the same.
uint64_t step_result_of(tri_mesh* r)
{
    tri_mesh_prune_neighbours(r);
    fingerprint f;
    f.add(r->numv);
    f.add(r->numf);
    f.add(r->verts, size_t(r->numv) * sizeof(double[3]));
    f.add(r->normals, size_t(r->numv) * sizeof(double[3]));
    f.add(r->faces, size_t(r->numf) * sizeof(int32_t[3]));
    f.add(r->quads, hvec_size(r->quads) * sizeof(int32_t[4]));
    for (uint64_t i = 0; i < shvec_size(r->creases); ++i)
    {
        f.add(r->creases[i].edge);
        f.add(r->creases[i].sharpness);
    }
    for (int32_t v = 0; v < r->numv; ++v)
    {
        f.add(shvec_size(r->vert_faces[v]));
        f.add(r->vert_faces[v], shvec_size(r->vert_faces[v]) * sizeof(int32_t));
    }
    f.add(edge_tables_of(r, 0));
    return f.h;
}

// A face of 20 sides, more than the step orders by insertion, in a ring of
// quads.
mesh_ptr long_face_in_quads()
{
    const int n = 20;
    std::vector<std::array<double, 3>> verts;
    std::vector<std::vector<int32_t>> faces(1);
    for (int r = 1; r <= 2; ++r)
        for (int i = 0; i < n; ++i)
            verts.push_back({r * std::cos(0.31 * i), r * std::sin(0.31 * i), 0.1 * r * std::sin(1.3 * i)});
    for (int i = 0; i < n; ++i)
    {
        faces[0].push_back(i);
        faces.push_back({(i + 1) % n, i, n + i, n + (i + 1) % n});
    }
    return make_creased_mesh(verts, faces);
}

// The step writes the new mesh's edge table itself: the general build,
// pruned, must give the same.
void expect_general_edge_table(tri_mesh* r)
{
    tri_mesh_prune_neighbours(r);
    const uint64_t written = edge_tables_of(r, 0);
    ASSERT_GE(tri_mesh_build_edges(r, 1), 0);
    tri_mesh_prune_neighbours(r);
    EXPECT_EQ(edge_tables_of(r, 0), written);
}

TEST(SubdivideStep, ResultsMatchTheirFingerprints)
{
    struct step_case
    {
        const char* name;
        std::function<mesh_ptr()> make;
        uint64_t first, second; // after one step and after two
    };
    const auto creased_grid = []
    {
        const int n = 10;
        std::vector<crease_input> creases;
        for (int i = 0; i < n; ++i)
        {
            creases.push_back({4 * (n + 1) + i, 4 * (n + 1) + i + 1, 2.f});
            creases.push_back({i * (n + 1) + 7, (i + 1) * (n + 1) + 7, 0.5f});
        }
        return make_creased_mesh(grid_vertices(n, [](int i, int j) { return 0.5 * std::sin(0.5 * i) * std::cos(0.7 * j); }),
                                 grid_quads(n), creases);
    };
    const auto mixed = []
    {
        // A hexagon and a triangle among quads.
        return make_creased_mesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}, {0, 2, 0},
                                  {1, 2, 0.5}, {2, 2, 0}, {3, 1, 0}, {3, 0, 0}, {3, 2, 0}, {4, 1, 0}},
                                 {{0, 1, 4, 5}, {1, 2, 10, 9, 3, 4}, {5, 4, 7, 6}, {4, 3, 8, 7}, {3, 9, 11, 8},
                                  {9, 12, 11}});
    };
    const std::vector<step_case> table = {
        {"creased grid", creased_grid, 0x068efd72ce51cbbeull, 0x36654d24d7aa5299ull},
        {"long face in a ring of quads", long_face_in_quads, 0x940ba86dc5dbff6dull, 0x0077ff52dbbe1e54ull},
        {"cube", [] { return make_creased_mesh(cube_vertices(), cube_faces); }, 0xd80c4ca681b7c036ull, 0xef2f5627b02e673bull},
        {"n-gon and triangle among quads", mixed, 0x150dad5fe6763031ull, 0x756c7bfc2b68657bull},
        // More faces at one vertex than the step orders by insertion.
        {"hub of 24 quads", [] { return hub_fan(24); }, 0x0157a6cb0bfa0c78ull, 0x1355acb56c04addbull},
        // A hub of 8: the shares of a vertex with a power-of-two face count
        // beyond 4 must come out as if divided.
        {"hub of 8 quads", [] { return hub_fan(8); }, 0x1d12be646857deddull, 0x96421bbc07f6abe8ull},
        // Two faces turned alike along edge 0 1: at corners 0 and 1 two
        // sub-quads share an edge point, and their triangles go by face.
        {"faces turned alike along one edge",
         []
         {
             return make_creased_mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, -1, 0.5}, {0, -1, 0.25},
                                       {2, 0, 0}},
                                      {{0, 1, 4, 5}, {0, 1, 2, 3}, {1, 6, 2}});
         },
         0x195352a6acaf2917ull, 0x1a813152323764dfull},
    };
    for (const step_case& c : table)
    {
        mesh_ptr m = c.make();
        ASSERT_TRUE(m) << c.name;
        mesh_ptr once = step(m.get());
        ASSERT_TRUE(once) << c.name;
        EXPECT_EQ(step_result_of(once.get()), c.first) << c.name;
        expect_general_edge_table(once.get());
        mesh_ptr twice = step(once.get());
        ASSERT_TRUE(twice) << c.name;
        EXPECT_EQ(step_result_of(twice.get()), c.second) << c.name;
        expect_general_edge_table(twice.get());
    }
}

// The quad adjacency and valences the step hands out are the ones the
// conversion would look up side by side and count in the result, and the
// tables it vouches for are the ones the sort and the builds would leave; a
// step that cannot vouch for its structure hands out neither.
TEST(SubdivideStep, HandsOutTheQuadAdjacencyOfItsResult)
{
    const auto with_deleted = []
    {
        auto m = make_creased_mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}},
                                   {{0, 1, 2, 3}, {4, 5, 6}});
        m->face_flags[2] = FACE_DELETED;
        return m;
    };
    const struct
    {
        const char* name;
        std::function<mesh_ptr()> make;
    } table[] = {
        {"open grid", [] { return make_creased_mesh(grid_vertices(4, [](int, int) { return 0.0; }), grid_quads(4)); }},
        {"cube", [] { return make_creased_mesh(cube_vertices(), cube_faces); }},
        {"n-gon and triangle among quads",
         []
         {
             return make_creased_mesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}, {0, 2, 0},
                                       {1, 2, 0.5}, {2, 2, 0}, {3, 1, 0}, {3, 0, 0}, {3, 2, 0}, {4, 1, 0}},
                                      {{0, 1, 4, 5}, {1, 2, 10, 9, 3, 4}, {5, 4, 7, 6}, {4, 3, 8, 7}, {3, 9, 11, 8},
                                       {9, 12, 11}});
         }},
        {"hub of 24 quads", [] { return hub_fan(24); }},
        {"deleted triangle apart", with_deleted},
        {"long face in a ring of quads", long_face_in_quads},
    };
    for (const auto& c : table)
    {
        mesh_ptr m = c.make();
        ASSERT_TRUE(m) << c.name;
        int32_t(*handed)[4] = nullptr;
        int32_t* valences = nullptr;
        bool built = false;
        mesh_ptr r(subdivide_mesh_once_of_checked_mesh(m.get(), nullptr, nullptr, nullptr, nullptr, true, &handed,
                                                       &valences, &built));
        ASSERT_TRUE(r) << c.name;
        ASSERT_TRUE(handed && valences) << c.name;
        EXPECT_TRUE(built) << c.name;
        EXPECT_EQ(tables_unlike_rebuild(r.get()), "") << c.name;
        bool exact = false;
        int32_t(*looked_up)[4] = quad_adjacency(r.get(), &exact);
        int32_t* counted = quad_valences(r.get());
        ASSERT_TRUE(looked_up && counted) << c.name;
        // What the step hands out is side-exact, as the growth reads it.
        EXPECT_TRUE(exact) << c.name;
        EXPECT_TRUE(side_exact_by_search(r.get(), handed)) << c.name;
        const auto nquad = int32_t(hvec_size(r->quads));
        for (int32_t q = 0; q < nquad; ++q)
            for (int s = 0; s < 4; ++s)
                EXPECT_EQ(handed[q][s], looked_up[q][s]) << c.name << ": quad " << q << " side " << s;
        for (int32_t v = 0; v < r->numv; ++v)
            EXPECT_EQ(valences[v], counted[v]) << c.name << ": vertex " << v;
        for (void* block : {static_cast<void*>(handed), static_cast<void*>(looked_up), static_cast<void*>(valences),
                            static_cast<void*>(counted)})
            lib_free(block);
    }

    // Triangles naming a corner twice go through the general builds.
    auto repeated = make_creased_mesh({{1.5, 2.5, 0}, {1, 3.5, 3.5}, {1, 3.5, 3.5}}, {{0, 0, 1}, {0, 0, 2}});
    ASSERT_TRUE(repeated);
    int32_t(*handed)[4] = nullptr;
    int32_t* valences = nullptr;
    bool built = true;
    mesh_ptr r(subdivide_mesh_once_of_checked_mesh(repeated.get(), nullptr, nullptr, nullptr, nullptr, true, &handed,
                                                   &valences, &built));
    ASSERT_TRUE(r);
    EXPECT_EQ(handed, nullptr);
    EXPECT_EQ(valences, nullptr);
    EXPECT_FALSE(built);

    // An edge on three quads, pages inside a closed prism whose ends are
    // fans of triangles: the third page's sub-quads would take the second's
    // place in the links and edge_faces, so the general build makes the
    // tables (not vouched for) and no adjacency is handed out.
    auto fin = make_creased_mesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {-1, 1, 0}, {-1, 1, 1}, {-1, -1, 0},
                                  {-1, -1, 1}},
                                 {{0, 1, 3, 2}, {1, 0, 4, 5}, {0, 1, 7, 6}, {0, 2, 4}, {0, 4, 6}, {0, 6, 2},
                                  {1, 5, 3}, {1, 7, 5}, {1, 3, 7}, {2, 4, 5, 3}, {4, 6, 7, 5}, {6, 2, 3, 7}});
    ASSERT_TRUE(fin);
    mesh_ptr from_fin(subdivide_mesh_once_of_checked_mesh(fin.get(), nullptr, nullptr, nullptr, nullptr, true,
                                                          &handed, &valences, &built));
    ASSERT_TRUE(from_fin);
    EXPECT_EQ(handed, nullptr);
    EXPECT_EQ(valences, nullptr);
    EXPECT_FALSE(built);
}

TEST(SubdivideStep, EdgeTableOfTheGeneralBuildWhereTheStructureDiffers)
{
    // A deleted triangle apart leaves its edges' points without neighbours.
    auto m = make_creased_mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}},
                               {{0, 1, 2, 3}, {4, 5, 6}});
    ASSERT_TRUE(m);
    m->face_flags[2] = FACE_DELETED;
    auto r = step(m.get());
    ASSERT_TRUE(r);
    expect_general_edge_table(r.get());

    // Input edge rows that run from the higher end to the lower one: the
    // edge points' neighbour lists still start at the lower end.
    auto cube = make_creased_mesh(cube_vertices(), cube_faces);
    ASSERT_TRUE(cube);
    for (int32_t e = 0; e < cube->nume; ++e)
        std::swap(cube->edges[e][0], cube->edges[e][1]);
    auto reversed = step(cube.get());
    ASSERT_TRUE(reversed);
    expect_general_edge_table(reversed.get());

    // A vertex of 1,200 neighbours after the step: refused as the general build refuses it.
    const int spokes = 600;
    auto fan = hub_fan(spokes);
    ASSERT_TRUE(fan);
    ASSERT_EQ(shvec_size(fan->vert_verts[2 * spokes]), size_t(spokes));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(step(fan.get()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("too many edges"), std::string::npos);
}

// OpenSubdiv (Catmark, boundary edges only, Chaikin creases) on the same
// meshes.  The shared rules are the smooth interior rule, the boundary rule
// and creases of sharpness 1 and more.
TEST(SubdivideStep, AgreesWithOpenSubdiv)
{
    const auto bump = [](int i, int j) { return 0.3 * std::sin(1.3 * i) * std::cos(0.7 * j) + 0.05 * i * j; };
    const int n = 4;
    const auto id = [](int i, int j) { return j * (n + 1) + i; };
    // A grid with two quads replaced by plain triangles.
    auto mixed = grid_quads(n);
    for (int k : {5, 10})
    {
        const auto q = mixed[size_t(k)];
        mixed[size_t(k)] = {q[0], q[1], q[2]};
        mixed.push_back({q[2], q[3], q[0]});
    }
    auto cube = cube_vertices();
    cube[7] = {1.4, 1.2, 1.1};
    struct
    {
        const char* name;
        std::vector<vec> verts;
        std::vector<std::vector<int32_t>> polys;
        std::vector<crease_input> creases;
    } cases[] = {
        {"cube", cube, cube_faces, {}},
        {"open grid", grid_vertices(n, bump), grid_quads(n), {}},
        {"quads and triangles", grid_vertices(n, bump), mixed, {}},
        {"sharp creases",
         grid_vertices(n, bump),
         grid_quads(n),
         {// a crease line of sharpness 2 across the grid, an infinite one meeting
          // it at (2, 2), and a dart of sharpness 3 ending inside
          {id(0, 2), id(1, 2), 2.f},
          {id(1, 2), id(2, 2), 2.f},
          {id(2, 2), id(3, 2), 2.f},
          {id(3, 2), id(4, 2), 2.f},
          {id(2, 0), id(2, 1), INFINITY},
          {id(2, 1), id(2, 2), INFINITY},
          {id(1, 3), id(1, 4), 3.f}}},
        {"cube with a crease loop of 2.5", cube, cube_faces, {{0, 1, 2.5f}, {1, 3, 2.5f}, {3, 2, 2.5f}, {2, 0, 2.5f}}},
        // A pentagon and a hexagon among quads and a triangle.
        {"n-gons",
         {{0, 0, 0}, {1, 0, 0.1}, {2, 0, 0}, {2.5, 1, 0.2}, {2, 2, 0}, {1, 2, -0.1}, {0, 2, 0}, {-0.5, 1, 0.3},
          {1, 1, 0.4}, {3, 0, 0}, {3.5, 1.5, 0.1}},
         {{0, 1, 8, 7}, {1, 2, 3, 8}, {8, 3, 4, 5, 6, 7}, {2, 9, 10, 3}, {3, 10, 4}},
         {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto m = make_creased_mesh(c.verts, c.polys, c.creases);
        ASSERT_TRUE(m);
        const bool has_ngon = std::any_of(c.polys.begin(), c.polys.end(), [](auto& p) { return p.size() > 4; });
        ASSERT_EQ(shvec_size(m->ngons), has_ngon ? 1u : 0u);
        osd_step peer(m.get());
        const auto expected = peer.refine_in_step_order();
        auto r = step(m.get());
        ASSERT_TRUE(r);
        ASSERT_EQ(size_t(r->numv), expected.size());
        for (int32_t v = 0; v < r->numv; ++v)
            for (int j = 0; j < 3; ++j)
                ASSERT_NEAR(r->verts[v][j], expected[size_t(v)].p[j], 1e-12) << "vertex " << v;
    }
}

// Semi-sharp creases: the edge rule and the interior vertex blend are those
// of OpenSubdiv.  Where such a crease meets the boundary, the vertex keeps
// its place, as every boundary vertex with a creased edge does (a crease
// reaching the boundary pins the corner of the sector); OpenSubdiv instead
// blends its corner and boundary rules by the crease's sharpness.
TEST(SubdivideStep, SemiSharpCreasesAgreeWithOpenSubdivButPinBoundaryEnds)
{
    const int n = 4;
    const auto id = [](int i, int j) { return j * (n + 1) + i; };
    for (float s : {0.25f, 0.5f})
    {
        SCOPED_TRACE(s);
        auto m = make_creased_mesh(
            grid_vertices(n, [](int i, int j) { return 0.3 * std::sin(1.3 * i) * std::cos(0.7 * j) + 0.1 * i; }),
            grid_quads(n), {{id(0, 2), id(1, 2), s}, {id(1, 2), id(2, 2), s}, {id(2, 2), id(3, 2), s},
                            {id(3, 2), id(4, 2), s}});
        ASSERT_TRUE(m);
        osd_step peer(m.get());
        const auto expected = peer.refine_in_step_order();
        auto r = step(m.get());
        ASSERT_TRUE(r);
        for (int32_t v = 0; v < r->numv; ++v)
        {
            const bool pinned = v == id(0, 2) || v == id(4, 2);
            for (int j = 0; j < 3; ++j)
                if (pinned)
                    EXPECT_EQ(r->verts[v][j], m->verts[v][j]) << "vertex " << v;
                else
                    EXPECT_NEAR(r->verts[v][j], expected[size_t(v)].p[j], 1e-12) << "vertex " << v;
        }
        bool osd_moves_an_end = false;
        for (int32_t v : {id(0, 2), id(4, 2)})
            for (int j = 0; j < 3; ++j)
                osd_moves_an_end = osd_moves_an_end || std::fabs(expected[size_t(v)].p[j] - m->verts[v][j]) > 1e-6;
        EXPECT_TRUE(osd_moves_an_end);
    }
}

namespace
{
void* malloc_filled(size_t bytes)
{
    void* p = std::malloc(bytes);
    if (p)
        std::memset(p, 0x5a, bytes);
    return p;
}
} // namespace

// The step inside the checked chain leaves the normals it is not asked for
// unwritten; the plain step still hands them out as 0, whatever the
// allocator's blocks held.
TEST(SubdivideStep, NormalsLeftOutAreZero)
{
    mesh_ptr m = make_creased_mesh(cube_vertices(), cube_faces);
    ASSERT_TRUE(m);
    set_malloc_hook(malloc_filled);
    mesh_ptr r(subdivide_mesh_once(m.get(), nullptr, nullptr, nullptr, nullptr, false));
    set_malloc_hook(std::malloc);
    ASSERT_TRUE(r);
    for (int32_t v = 0; v < r->numv; ++v)
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(r->normals[v][k], 0.0) << v;
}
