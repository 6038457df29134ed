// Reversing meshes: faces, quads, normals and the attached surface with its
// vertex parameters and edge curves turn together, per-face data follows
// the faces, and a second flip restores the mesh.
#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/typed_data.h"
#include "mesh/face_order.h"
#include "mesh/mesh_edges.h"
#include "mesh/mesh_flip.h"
#include "support/mesh_fixtures.h"
#include "support/surface_fixtures.h"
#include "surfaces/surface_normal.h"
#include "surfaces/surface_point.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace
{
using face_key = std::array<int32_t, 3>;

face_key sorted_corners(const int32_t* f)
{
    face_key k = {f[0], f[1], f[2]};
    std::sort(k.begin(), k.end());
    return k;
}

point3 face_normal(const tri_mesh* m, int32_t f)
{
    const point3 a = {m->verts[m->faces[f][0]][0], m->verts[m->faces[f][0]][1], m->verts[m->faces[f][0]][2]};
    const point3 b = {m->verts[m->faces[f][1]][0], m->verts[m->faces[f][1]][1], m->verts[m->faces[f][1]][2]};
    const point3 c = {m->verts[m->faces[f][2]][0], m->verts[m->faces[f][2]][1], m->verts[m->faces[f][2]][2]};
    return point3_cross(point3_sub(b, a), point3_sub(c, a));
}

// A 2 x 2 grid of quads on the bilinear patch (u, v, u v), the vertices at
// (u, v) = (i / 2, j / 2), with per-face colours, normals, the edge and
// vertex-face tables, and a curve on the surface along edge (0, 1).
mesh_ptr patch_mesh()
{
    mesh_ptr m = make_grid(2);
    m->sfcdata = surface_fixtures::bilinear_patch();
    m->sfcdata->vertex_uv = static_cast<double(*)[2]>(hvec_new(size_t(m->numv), 2 * sizeof(double)));
    for (int32_t v = 0; v < m->numv; ++v)
    {
        const double u = m->verts[v][0] / 2, w = m->verts[v][1] / 2;
        m->sfcdata->vertex_uv[v][0] = u, m->sfcdata->vertex_uv[v][1] = w;
        m->verts[v][0] = u, m->verts[v][1] = w, m->verts[v][2] = u * w;
    }
    set_quads(m.get(), {{0, 1, 4, 3}, {1, 2, 5, 4}, {3, 4, 7, 6}, {4, 5, 8, 7}});
    EXPECT_EQ(tri_mesh_sort_faces(m.get(), nullptr), 0);
    m->face_colors = 1;
    for (int32_t f = 0; f < m->numf; ++f)
        m->colors[f] = 100 + f;
    add_edge_curve(m.get(), 0, 1);
    cedge* c = m->edge_curves[0].curve;
    c->p0[0] = 0, c->p0[1] = 0, c->p1[0] = 0.5, c->p1[1] = 0;
    c->comp = 1, c->sfcdata = m->sfcdata, c->sfcdata_shared = 1;
    EXPECT_EQ(tri_mesh_do_edges(m.get()), 0);
    EXPECT_EQ(tri_mesh_build_vertex_faces(m.get()), 0);
    EXPECT_EQ(tri_mesh_compute_normals(m.get(), 0), 0);
    return m;
}
} // namespace

TEST(MeshFlip, FacesNormalsAndSurfaceTurnTogether)
{
    mesh_ptr m = patch_mesh();
    mesh_ptr original = patch_mesh();
    std::map<face_key, int32_t> color_of;
    std::map<face_key, point3> normal_of;
    for (int32_t f = 0; f < m->numf; ++f)
    {
        color_of[sorted_corners(m->faces[f])] = m->colors[f];
        normal_of[sorted_corners(m->faces[f])] = face_normal(m.get(), f);
    }
    const point3 on_curve = cedge_seg_point_final(m->edge_curves[0].curve, 0.4);
    const int32_t nume = m->nume;
    const std::vector<int32_t> edges(&m->edges[0][0], &m->edges[0][0] + 2 * nume);

    ASSERT_EQ(tri_mesh_flip(m.get()), 0);
    for (int32_t f = 0; f < m->numf; ++f)
    {
        const face_key k = sorted_corners(m->faces[f]);
        EXPECT_EQ(m->colors[f], color_of[k]) << "the colour follows its face";
        const point3 n = face_normal(m.get(), f), was = normal_of[k];
        EXPECT_NEAR(n.x, -was.x, 1e-15);
        EXPECT_NEAR(n.y, -was.y, 1e-15);
        EXPECT_NEAR(n.z, -was.z, 1e-15);
    }
    for (int32_t v = 0; v < m->numv; ++v)
    {
        double N[3];
        const double* uv = m->sfcdata->vertex_uv[v];
        const point3 P = sfcdata_eval(surface_fixtures::ref(m->sfcdata), N, nullptr, uv[0], uv[1]);
        EXPECT_NEAR(P.x, m->verts[v][0], 1e-15);
        EXPECT_NEAR(P.y, m->verts[v][1], 1e-15);
        EXPECT_NEAR(P.z, m->verts[v][2], 1e-15);
        EXPECT_EQ(m->normals[v][2], -original->normals[v][2]);
        // The surface's normal turned with the faces: it now agrees with the
        // reversed vertex normal.
        EXPECT_GT(N[0] * m->normals[v][0] + N[1] * m->normals[v][1] + N[2] * m->normals[v][2], 0.5);
    }
    const point3 q = cedge_seg_point_final(m->edge_curves[0].curve, 0.4);
    EXPECT_NEAR(q.x, on_curve.x, 1e-15);
    EXPECT_NEAR(q.y, on_curve.y, 1e-15);
    EXPECT_NEAR(q.z, on_curve.z, 1e-15);
    // The same edges in the same order, so crease records stay valid; the
    // quads run the other way round, like their triangles.
    ASSERT_EQ(m->nume, nume);
    EXPECT_TRUE(std::equal(edges.begin(), edges.end(), &m->edges[0][0]));
    EXPECT_EQ(tri_mesh_do_edges(m.get()), 0);
    for (uint64_t i = 0; i < hvec_size(m->quads); ++i)
    {
        int32_t tris[2], diagonal[2];
        quad_find_tris(m.get(), m->quads[i], tris, diagonal);
        EXPECT_GE(tris[0], 0);
        EXPECT_GE(tris[1], 0);
    }

    // A second flip, through the vector form, restores everything.
    auto meshes = static_cast<tri_mesh**>(hvec_new(2, sizeof(tri_mesh*)));
    meshes[0] = m.get(), meshes[1] = nullptr;
    ASSERT_EQ(tri_meshv_flip(meshes), 0);
    hvec_free(meshes);
    for (int32_t f = 0; f < m->numf; ++f)
    {
        EXPECT_TRUE(std::equal(m->faces[f], m->faces[f] + 3, original->faces[f]));
        EXPECT_EQ(m->colors[f], original->colors[f]);
    }
    for (uint64_t i = 0; i < hvec_size(m->quads); ++i)
        EXPECT_TRUE(std::equal(m->quads[i], m->quads[i] + 4, original->quads[i]));
    for (int32_t v = 0; v < m->numv; ++v)
    {
        EXPECT_EQ(m->normals[v][2], original->normals[v][2]);
        EXPECT_EQ(m->sfcdata->vertex_uv[v][0], original->sfcdata->vertex_uv[v][0]);
    }
    EXPECT_EQ(typed_data_equal(surface_fixtures::ref(m->sfcdata), surface_fixtures::ref(original->sfcdata)), 1);
}

TEST(MeshFlip, PerFaceCornersAndOneFaceSamplingFollowTheCorners)
{
    // A per-face record's three (u, v) per face stay with their corners.
    mesh_ptr m = make_grid(1);
    m->sfcdata = sfcdata_new(SFC_MESH_PATCHES);
    auto entries = static_cast<void**>(hvec_new(size_t(m->numf), sizeof(void*)));
    std::fill(entries, entries + m->numf, nullptr);
    m->sfcdata->payload = entries;
    m->sfcdata->vertex_uv = static_cast<double(*)[2]>(hvec_new(3 * size_t(m->numf), 2 * sizeof(double)));
    std::map<std::pair<face_key, int32_t>, double> uv_at;
    for (int32_t f = 0; f < m->numf; ++f)
        for (int k = 0; k < 3; ++k)
        {
            m->sfcdata->vertex_uv[3 * f + k][0] = 10 * f + m->faces[f][k];
            uv_at[{sorted_corners(m->faces[f]), m->faces[f][k]}] = 10 * f + m->faces[f][k];
        }
    ASSERT_EQ(tri_mesh_flip(m.get()), 0);
    for (int32_t f = 0; f < m->numf; ++f)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(m->sfcdata->vertex_uv[3 * f + k][0], (uv_at[{sorted_corners(m->faces[f]), m->faces[f][k]}]));

    // One face on a surface: its per-side sampling runs the other way too.
    mesh_ptr one = make_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
    one->sfcdata = surface_fixtures::bilinear_patch();
    one->sfcdata->nsub[0] = 2, one->sfcdata->nsub[1] = 3, one->sfcdata->nsub[2] = 4;
    ASSERT_EQ(tri_mesh_flip(one.get()), 0);
    EXPECT_EQ(one->sfcdata->nsub[0], 4);
    EXPECT_EQ(one->sfcdata->nsub[1], 3);
    EXPECT_EQ(one->sfcdata->nsub[2], 2);
    EXPECT_EQ(one->faces[0][0], 0);
    EXPECT_EQ(one->faces[0][1], 2);
}
