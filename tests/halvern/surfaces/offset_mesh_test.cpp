// The mesh of an offset surface: refusals, the copy left untouched, vertex
// data on the offset and edge curves moved onto it.
#include "curves/cedge.h"
#include "curves/cedge_polyline.h"
#include "mesh/tri_mesh.h"
#include "support/surface_fixtures.h"
#include "surfaces/offset_mesh.h"
#include "surfaces/surface_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace surface_fixtures;

namespace
{
constexpr double R = 2.0;
// Corners of a rectangle in (u, v), in order around it; row i belongs to vertex i.
const double uvs[4][2] = {{0.1, 0.2}, {0.5, 0.2}, {0.5, 0.6}, {0.1, 0.6}};

// An INTERSECTION segment on two spheres of its own.
cedge* intersection_curve()
{
    // Zeroed memory leaves last and idx at 0, which makes this a curve of one segment, and
    // sfcdata_shared at 0, so the surface list is the curve's own.
    auto c = static_cast<cedge*>(lib_calloc(1, sizeof(cedge)));
    c->type = SEG_INTERSECTION;
    c->comp = 1;
    // Room for a (u, v) pair on each of the two surfaces at each of the two ends.
    c->data = lib_calloc(8, sizeof(double));
    auto list = static_cast<typed_data**>(shvec_new(2, sizeof(typed_data*)));
    for (int k = 0; k < 2; ++k)
    {
        sfcdata* s = sphere(R + k);
        // The list needs a clone because s is freed straight after. The spheres have radii 2 and
        // 3.
        list[k] = typed_data_clone(ref(s));
        sfcdata_free(s);
    }
    c->sfcdata = list;
    return c;
}

// Four vertices of a sphere patch with per-vertex values and vectors, a
// curve on the sphere along edge 0-1 and an INTERSECTION curve along 1-2.
tri_mesh* sphere_mesh()
{
    tri_mesh* m = tri_mesh_new(4, 2);
    const int32_t faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
    std::memcpy(m->faces, faces, sizeof faces);
    sfcdata* s = sphere(R);
    s->vertex_uv = static_cast<double(*)[2]>(hvec_new(4, 2 * sizeof(double)));
    std::memcpy(s->vertex_uv, uvs, sizeof uvs);
    m->sfcdata = s;
    for (int i = 0; i < 4; ++i)
    {
        // The vertices are evaluated at the same parameters that go into vertex_uv, so positions
        // and parameters agree from the start.
        const point3 p = sfcdata_point(ref(s), nullptr, nullptr, uvs[i][0], uvs[i][1]);
        m->verts[i][0] = p.x, m->verts[i][1] = p.y, m->verts[i][2] = p.z;
    }
    // Values and vectors begin as zeros, so the curvatures the tests find on the offset mesh must
    // have been computed for it.
    m->values = static_cast<double*>(lib_calloc(4, sizeof(double)));
    m->vectors = static_cast<double(*)[3]>(lib_calloc(4, 3 * sizeof(double)));
    auto curves = static_cast<tri_mesh_edge_curve*>(hvec_new(2, sizeof(tri_mesh_edge_curve)));
    // The curve lives in the parameter plane: its points are (u, v, 0), here from (0.1, 0.2) to
    // (0.5, 0.2).
    const double ends[2][3] = {{uvs[0][0], uvs[0][1], 0}, {uvs[1][0], uvs[1][1], 0}};
    cedge* on_surface = cedge_polyline_3d(ends, 2, 0);
    // last is the index of the final segment, hence the inclusive bound. Every segment borrows the
    // mesh's own record, which the shared flag marks, so that the record has one owner.
    for (int32_t i = 0; i <= on_surface->last; ++i)
    {
        on_surface[i].comp = 1;
        on_surface[i].sfcdata_shared = 1;
        on_surface[i].sfcdata = s;
    }
    curves[0] = {0, 1, on_surface};
    curves[1] = {1, 2, intersection_curve()};
    m->edge_curves = curves;
    return m;
}

// Gives one mesh three records in turn. Capture restarts before each call, so each message belongs
// to the refusal being checked.
TEST(OffsetMesh, RefusesMeshesWithoutASurfaceOrWithAnOffset)
{
    tri_mesh* bare = tri_mesh_new(3, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(exact_offset_surface(bare, 1.0), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("exact_offset_surface(): sfd missing"),
              std::string::npos);
    bare->sfcdata = offset_of(sphere(1), 0.5);
    testing::internal::CaptureStderr();
    EXPECT_EQ(exact_offset_surface(bare, 1.0), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("exact_offset_surface(): sfc is an offset surface"),
              std::string::npos);
    // The old record is released before its pointer is replaced; the last one stays on the mesh.
    sfcdata_free(bare->sfcdata);
    bare->sfcdata = sfcdata_new(3);
    testing::internal::CaptureStderr();
    EXPECT_EQ(exact_offset_surface(bare, 1.0), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not parametric"), std::string::npos);
    tri_mesh_free(bare);
}

TEST(OffsetMesh, VerticesNormalsAndCurvaturesLieOnTheOffset)
{
    // With d = 0.5 the offset of the sphere of radius 2 is a sphere of radius 2.5, so every
    // expected value has a closed form.
    const double d = 0.5;
    tri_mesh* src = sphere_mesh();
    double before[4][3];
    std::memcpy(before, src->verts, sizeof before);
    tri_mesh* m = exact_offset_surface(src, d);
    ASSERT_NE(m, nullptr);
    // Compared byte by byte: the work must happen on a copy and leave the source's vertices and
    // record alone.
    EXPECT_EQ(std::memcmp(before, src->verts, sizeof before), 0);
    EXPECT_EQ(src->sfcdata->code, SFC_SPHERE);
    ASSERT_NE(m->sfcdata, nullptr);
    EXPECT_EQ(m->sfcdata->code, SFC_OFFSET);
    EXPECT_EQ(m->sfcdata->version, 5);
    ASSERT_NE(m->sfcdata->vertex_uv, nullptr);
    // An offset point keeps the parameters of the point it came from, so vertex_uv carries over
    // unchanged.
    EXPECT_EQ(m->sfcdata->vertex_uv[2][1], uvs[2][1]);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const double* p = m->verts[i];
        EXPECT_NEAR(std::hypot(p[0], p[1], p[2]), R + d, 1e-12);
        // The outward unit normal of a sphere about the origin is the point divided by the radius.
        EXPECT_NEAR(m->normals[i][0] * (R + d), p[0], 1e-12);
        // A sphere of radius 2.5 has normal curvature 1 / 2.5 = 0.4 in every direction and
        // Gaussian curvature 0.16.
        EXPECT_NEAR(m->vectors[i][0], 1 / (R + d), 1e-9);
        EXPECT_NEAR(m->vectors[i][2], 1 / (R + d), 1e-9);
        EXPECT_NEAR(m->values[i], 1 / ((R + d) * (R + d)), 1e-9);
    }
    tri_mesh_free(m);
    tri_mesh_free(src);
}

TEST(OffsetMesh, EdgeCurvesMoveOntoTheOffset)
{
    // A negative distance moves inward, to radius 1.5.
    const double d = -0.5;
    tri_mesh* src = sphere_mesh();
    tri_mesh* m = exact_offset_surface(src, d);
    ASSERT_NE(m, nullptr);
    // Fatal, since both curves are indexed below.
    ASSERT_EQ(hvec_size(m->edge_curves), 2u);

    const cedge* line = m->edge_curves[0].curve;
    EXPECT_EQ(line->comp, 1);
    EXPECT_EQ(line->sfcdata_shared, 1);
    // The borrowed record must now be the new mesh's; a pointer left on the source's record would
    // dangle once the source is freed.
    EXPECT_EQ(line->sfcdata, m->sfcdata);
    EXPECT_EQ(line->xform, nullptr);
    // Its raw end is (u, v) on the offset: the point lies on radius R + d.
    const point3 end = sfcdata_point(ref(m->sfcdata), nullptr, nullptr, line->p0[0], line->p0[1]);
    EXPECT_NEAR(std::hypot(end.x, end.y, end.z), R + d, 1e-12);

    const cedge* cut = m->edge_curves[1].curve;
    EXPECT_EQ(cut->comp, 1);
    EXPECT_EQ(cut->sfcdata_shared, 0);
    typed_data** list = cedge_surface_list(cut);
    // The two original surfaces stay in front and the offset is appended as the third.
    ASSERT_EQ(shvec_size(list), 3u);
    EXPECT_EQ(list[2]->code_word, SFC_OFFSET);
    // The curve owns its list, so it needs an offset body of its own. With the mesh's body in the
    // list, that body would have two owners.
    EXPECT_NE(list[2]->payload, m->sfcdata->payload);
    EXPECT_EQ(static_cast<const offset_body*>(list[2]->payload)->distance, d);
    // The source's curves keep their two surfaces.
    EXPECT_EQ(shvec_size(cedge_surface_list(src->edge_curves[1].curve)), 2u);
    tri_mesh_free(m);
    tri_mesh_free(src);
}
} // namespace
