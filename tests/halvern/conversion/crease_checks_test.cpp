#include <gtest/gtest.h>

#include "conversion/crease_checks.h"
#include "conversion/multilevel_switch.h"
#include "conversion/neighbour_prune.h"
#include "conversion/vertex_fans.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"
#include "support/quad_fixtures.h"

#include <algorithm>
#include <vector>

namespace
{
std::vector<int32_t> as_vector(const int32_t* v)
{
    return std::vector<int32_t>(v, v + shvec_size(v));
}

bool face_has(const tri_mesh* m, int32_t f, int32_t v)
{
    return m->faces[f][0] == v || m->faces[f][1] == v || m->faces[f][2] == v;
}

bool boundary_edge_at(const tri_mesh* m, int32_t f, int32_t v)
{
    for (int k = 0; k < 3; ++k)
    {
        const int32_t w = m->faces[f][k];
        const int32_t e = w == v ? -1 : tri_mesh_find_edge(m, v, w);
        if (e >= 0 && m->edge_faces[e][1] < 0)
            return true;
    }
    return false;
}

// Consecutive faces of v's list share a second corner besides v.
bool in_walking_order(const tri_mesh* m, int32_t v)
{
    const int32_t* faces = m->vert_faces[v];
    for (uint64_t i = 0; i + 1 < shvec_size(faces); ++i)
    {
        int shared = 0;
        for (int k = 0; k < 3; ++k)
            shared += face_has(m, faces[i + 1], m->faces[faces[i]][k]);
        if (shared < 2)
            return false;
    }
    return true;
}
} // namespace

// Around four quads the triangles come in walking order and, from current
// lists, the neighbours end as the four edge neighbours; a boundary
// vertex's list runs from one boundary edge to the other.
TEST(CreaseChecks, FanOrder)
{
    quad_fixture f = make_quad_fixture(2, 2, 0);
    tri_mesh* m = f.mesh.get();
    tri_mesh_prune_neighbours(m);
    ASSERT_EQ(tri_mesh_order_vertex_fans(m), 0);
    EXPECT_FALSE(m->flags & TM_STALE_NBRS);
    const int32_t centre = f.vertex(1, 1);
    EXPECT_GE(shvec_size(m->vert_faces[centre]), 6u);
    EXPECT_TRUE(in_walking_order(m, centre));
    std::vector<int32_t> nbrs = as_vector(m->vert_verts[centre]);
    ASSERT_EQ(nbrs.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_GE(tri_mesh_find_edge(m, centre, nbrs[i]), 0);
        // Neighbours in fan order: each next one lies across a quad.
        const int32_t a = nbrs[i], b = nbrs[(i + 1) % 4];
        bool common_quad = false;
        for (uint64_t q = 0; q < hvec_size(m->quads); ++q)
            common_quad = common_quad || (std::count(m->quads[q], m->quads[q] + 4, a) &&
                                          std::count(m->quads[q], m->quads[q] + 4, b));
        EXPECT_TRUE(common_quad) << i;
    }
    const int32_t side = f.vertex(1, 0);
    const int32_t* faces = m->vert_faces[side];
    ASSERT_GE(shvec_size(faces), 2u);
    EXPECT_TRUE(in_walking_order(m, side));
    EXPECT_TRUE(boundary_edge_at(m, faces[0], side));
    EXPECT_TRUE(boundary_edge_at(m, faces[shvec_size(faces) - 1], side));
}

// Pruning keeps, in their order, the neighbours joined by an edge, whether
// the edge table is in the sorted order the edge build leaves or not.
TEST(CreaseChecks, PruneKeepsEdgeNeighbours)
{
    // The sorted table, the table reversed (read through the per-vertex
    // index), and the sorted table with every list turned round, so that
    // its entries come in falling order.
    quad_fixture sorted = make_quad_fixture(3, 3, 0, band::block, {{1, 1}}),
                 shuffled = make_quad_fixture(3, 3, 0, band::block, {{1, 1}}),
                 turned = make_quad_fixture(3, 3, 0, band::block, {{1, 1}});
    tri_mesh *a = sorted.mesh.get(), *b = shuffled.mesh.get(), *c = turned.mesh.get();
    ASSERT_GE(tri_mesh_build_edges(a, 1), 0);
    ASSERT_GE(tri_mesh_build_edges(b, 1), 0);
    ASSERT_GE(tri_mesh_build_edges(c, 1), 0);
    std::reverse(b->edges, b->edges + b->nume);
    for (int32_t v = 0; v < c->numv; ++v)
        std::reverse(c->vert_verts[v], c->vert_verts[v] + shvec_size(c->vert_verts[v]));
    std::vector<std::vector<int32_t>> unpruned;
    for (int32_t v = 0; v < a->numv; ++v)
        unpruned.push_back(as_vector(a->vert_verts[v]));
    tri_mesh_prune_neighbours(a);
    tri_mesh_prune_neighbours(b);
    tri_mesh_prune_neighbours(c);
    size_t diagonals = 0;
    for (int32_t v = 0; v < a->numv; ++v)
    {
        std::vector<int32_t> joined;
        for (int32_t w : unpruned[size_t(v)])
            if (tri_mesh_find_edge(a, v, w) >= 0)
                joined.push_back(w);
        diagonals += unpruned[size_t(v)].size() - joined.size();
        EXPECT_EQ(as_vector(a->vert_verts[v]), joined) << v;
        EXPECT_EQ(as_vector(b->vert_verts[v]), joined) << v;
        std::reverse(joined.begin(), joined.end());
        EXPECT_EQ(as_vector(c->vert_verts[v]), joined) << v;
    }
    EXPECT_GT(diagonals, 0u);
    EXPECT_FALSE(a->flags & TM_STALE_NBRS);
}

// Ordering a few vertices leaves their lists as ordering the whole mesh
// does and every other list as it was, stale lists elsewhere included; the
// edges it hands back are those of the neighbours kept, diagonals left out.
TEST(CreaseChecks, FanOrderAtSomeVertices)
{
    for (const band kind : {band::block, band::helix})
    {
        quad_fixture whole = make_quad_fixture(4, 3, 1, kind, {{1, 1}}), part = make_quad_fixture(4, 3, 1, kind, {{1, 1}});
        tri_mesh *w = whole.mesh.get(), *p = part.mesh.get();
        tri_mesh_prune_neighbours(w);
        tri_mesh_prune_neighbours(p);
        std::vector<std::vector<int32_t>> before;
        for (int32_t v = 0; v < p->numv; ++v)
            before.push_back(as_vector(p->vert_verts[v]));
        std::vector<int32_t> some;
        for (int32_t v = 0; v < p->numv; v += 2)
            some.push_back(v);
        ASSERT_EQ(tri_mesh_order_vertex_fans(w), 0);
        lib_array<int32_t> edges;
        ASSERT_EQ(order_vertex_fans_at(p, some.data(), some.size(), &edges), 0);
        EXPECT_FALSE(p->flags & TM_STALE_NBRS);
        std::vector<int32_t> kept_edges;
        for (const int32_t v : some)
            for (const int32_t u : as_vector(p->vert_verts[v]))
                kept_edges.push_back(tri_mesh_find_edge(p, v, u));
        EXPECT_EQ(std::vector<int32_t>(edges.begin(), edges.end()), kept_edges);
        for (int32_t v = 0; v < p->numv; ++v)
            if (v % 2 == 0)
            {
                EXPECT_EQ(as_vector(p->vert_faces[v]), as_vector(w->vert_faces[v])) << v;
                EXPECT_EQ(as_vector(p->vert_verts[v]), as_vector(w->vert_verts[v])) << v;
            }
            else
                EXPECT_EQ(as_vector(p->vert_verts[v]), before[size_t(v)]) << v;
        const int32_t outside = p->numv;
        EXPECT_EQ(order_vertex_fans_at(p, &outside, 1), -1);

        // Stale lists elsewhere (diagonals still listed) are neither read
        // nor changed: the listed vertices come out the same, and the flag
        // still calls the mesh's lists stale.
        quad_fixture stale_fixture = make_quad_fixture(4, 3, 1, kind, {{1, 1}});
        tri_mesh* s = stale_fixture.mesh.get();
        ASSERT_TRUE(s->flags & TM_STALE_NBRS);
        std::vector<std::vector<int32_t>> stale;
        for (int32_t v = 0; v < s->numv; ++v)
            stale.push_back(as_vector(s->vert_verts[v]));
        ASSERT_EQ(order_vertex_fans_at(s, some.data(), some.size()), 0);
        EXPECT_TRUE(s->flags & TM_STALE_NBRS);
        for (int32_t v = 0; v < s->numv; ++v)
            EXPECT_EQ(as_vector(s->vert_verts[v]), v % 2 == 0 ? as_vector(w->vert_verts[v]) : stale[size_t(v)]) << v;
    }
}

// Irregular vertices on one edge or at opposite corners of a quad, and
// one-quad corners on one edge, are too close; farther apart they are not.
// A face flagged deleted (its tables left as they were) sends the check
// from counting quad corners to walking each vertex's triangles, which
// answer the same.
TEST(CreaseChecks, IrregularVerticesAdjacent)
{
    struct row
    {
        int w, h;
        std::vector<lattice_cell> missing;
        int32_t expected;
    };
    const row rows[] = {
        {4, 3, {{3, 0}, {2, 2}}, 1}, // concave corners (2, 2) and (3, 2) share an edge
        {3, 3, {{2, 0}, {0, 2}}, 1}, // concave corners (2, 1) and (1, 2) across one quad
        {5, 5, {{4, 0}, {0, 4}}, 0}, // the same corners farther apart
        {3, 1, {}, 1},               // a strip one quad wide ends in two one-quad corners
        {4, 4, {}, 0},
    };
    for (const row& r : rows)
        for (const bool deleted : {false, true})
        {
            quad_fixture f = make_quad_fixture(r.w, r.h, 0, band::block, r.missing);
            if (deleted)
                f.mesh->face_flags[f.mesh->numf - 1] = FACE_DELETED;
            EXPECT_EQ(quad_mesh_irregular_vertices_adjacent(f.mesh.get()), r.expected)
                << r.w << "x" << r.h << (deleted ? ", a face deleted" : "");
        }
}

TEST(CreaseChecks, FaceMapCompose)
{
    int32_t* first = face_list({2, 0, 1});
    int32_t* second = face_list({1, -1, 2});
    int32_t* out = face_map_compose(first, second);
    EXPECT_EQ(as_vector(out), (std::vector<int32_t>{0, -1, 1}));
    int32_t* copy = face_map_compose(nullptr, second);
    EXPECT_EQ(as_vector(copy), (std::vector<int32_t>{1, -1, 2}));
    EXPECT_EQ(face_map_compose(out, nullptr), out);
    EXPECT_EQ(face_map_compose(nullptr, nullptr), nullptr);
    shvec_free(out);
    shvec_free(copy);
    shvec_free(second);
}

TEST(CreaseChecks, VerticesOutsideFaces)
{
    quad_fixture f = make_quad_fixture(2, 1, 0);
    tri_mesh* m = f.mesh.get();
    int32_t* all = tri_mesh_vertices_outside_faces(m, nullptr);
    EXPECT_EQ(as_vector(all), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    const int32_t q = f.quad(0, 0);
    int32_t* faces = face_list(
        {std::min(m->quad_tris[q][0], m->quad_tris[q][1]), std::max(m->quad_tris[q][0], m->quad_tris[q][1])});
    int32_t* outside = tri_mesh_vertices_outside_faces(m, faces);
    EXPECT_EQ(as_vector(outside), (std::vector<int32_t>{f.vertex(2, 0), f.vertex(2, 1)}));
    shvec_free(all);
    shvec_free(faces);
    shvec_free(outside);
}

// The refinement wrappers: a face map over every new face, or the image of
// a subset, four new triangles per triangle of a quad.
TEST(CreaseChecks, RefinementWrappers)
{
    quad_fixture f = make_quad_fixture(2, 2, 0);
    int32_t* map = nullptr;
    mesh_ptr fine(quad_mesh_refine_with_face_map(f.mesh.get(), 1, &map));
    ASSERT_NE(fine, nullptr);
    EXPECT_EQ(shvec_size(map), uint64_t(fine->numf));
    EXPECT_EQ(fine->numf, 4 * f.mesh->numf);
    const int32_t q = f.quad(1, 1);
    int32_t* subset = face_list({std::min(f.mesh->quad_tris[q][0], f.mesh->quad_tris[q][1]),
                                 std::max(f.mesh->quad_tris[q][0], f.mesh->quad_tris[q][1])});
    int32_t* image = nullptr;
    mesh_ptr part(quad_mesh_refine_with_face_subset(f.mesh.get(), subset, &image, 0));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(shvec_size(image), 8u);
    shvec_free(map);
    shvec_free(subset);
    shvec_free(image);
}

TEST(CreaseChecks, MultilevelSwitch)
{
    const int32_t before = do_multilevel_subdivision();
    set_do_multilevel_subdivision(5);
    EXPECT_EQ(do_multilevel_subdivision(), 5);
    set_do_multilevel_subdivision(0);
    EXPECT_EQ(do_multilevel_subdivision(), 0);
    set_do_multilevel_subdivision(before);
}
