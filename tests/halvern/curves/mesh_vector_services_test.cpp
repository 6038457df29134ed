// One box for the meshes of a vector, the straight boundary edge of a
// lofted mesh, and the release of IGES entity lists.
#include "curves/cedge.h"
#include "curves/mesh_vector_services.h"
#include "curves/typed_data.h"
#include "mesh/tri_mesh.h"
#include "runtime/hvec.h"
#include "support/counting_allocator.h"
#include "support/segment_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace mesh_vector_services_test
{
using segment_fixtures::segment;

// A right triangle with unit legs in z = 0, wound counter-clockwise seen from +z.
tri_mesh* triangle(double x0)
{
    tri_mesh* m = tri_mesh_new(3, 1);
    const double v[3][3] = {{x0, 0, 0}, {x0 + 1, 0, 0}, {x0, 1, 0}};
    std::memcpy(m->verts, v, sizeof(v));
    m->faces[0][0] = 0, m->faces[0][1] = 1, m->faces[0][2] = 2;
    return m;
}

cedge* one_segment(cedge s)
{
    auto c = static_cast<cedge*>(lib_calloc(1, sizeof(cedge)));
    *c = s;
    return c;
}

// A plane record of code 2 with its four numbers.
sfcdata* plane(double d)
{
    // Records built here differ only in d, so d alone decides which of them match.
    sfcdata* s = typed_data_new(2);
    const double v[4] = {0, 0, 1, d};
    std::memcpy(s->payload, v, sizeof(v));
    return s;
}

TEST(MeshVectorServices, SideBySideFlatMeshesShareOneRaisedBox)
{
    auto v = static_cast<tri_mesh**>(hvec_new(2, sizeof(tri_mesh*)));
    v[0] = triangle(0);
    v[1] = triangle(2);
    double box[6];
    tmeshv_common_bbox(box, v);
    // Ordered as min, max per axis. The triangles span x 0 to 1 and 2 to 3, giving 0 to 3; z is
    // flat at 0, yet its top is expected at 1.5, half the x extent.
    const double expected[6] = {0, 3, 0, 1, 0, 1.5};
    for (int k = 0; k < 6; ++k)
        EXPECT_DOUBLE_EQ(box[k], expected[k]) << k;
    // The box is written back into each mesh: the second triangle alone would start at x = 2 and
    // be centred at 2.5.
    for (tri_mesh* m : {v[0], v[1]})
    {
        EXPECT_DOUBLE_EQ(m->bbox_max[2], 1.5);
        EXPECT_DOUBLE_EQ(m->bbox_min[0], 0);
        EXPECT_DOUBLE_EQ(m->center[0], 1.5);
    }
    tri_meshv_free(v);

    double empty[6];
    // A null vector gives an inverted box, minimum above maximum.
    tmeshv_common_bbox(empty, nullptr);
    EXPECT_EQ(empty[0], INFINITY);
    EXPECT_EQ(empty[1], -INFINITY);
}

TEST(MeshVectorServices, OnePlacementMovesEveryMesh)
{
    auto v = static_cast<tri_mesh**>(hvec_new(3, sizeof(tri_mesh*)));
    v[0] = triangle(0);
    // A null entry between two meshes has to be passed over without stopping the loop.
    v[1] = nullptr;
    v[2] = triangle(2);
    // A mirror in x and a shift: vertices move and the faces turn round.
    const double m[12] = {-1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 1};
    EXPECT_EQ(tmeshv_apply_instances(v, m), 0);
    // x becomes 5 - x and z becomes z + 1, so x = 1 lands on 4 and, in the other mesh, x = 2 on 3.
    EXPECT_EQ(v[0]->verts[1][0], 4);
    EXPECT_EQ(v[2]->verts[0][0], 3);
    EXPECT_EQ(v[2]->verts[0][2], 1);
    for (tri_mesh* t : {v[0], v[2]})
    {
        const double (*p)[3] = t->verts;
        const int32_t* f = t->faces[0];
        // Twice the signed area in xy, read through the face indices because the winding may be
        // reordered. With the old order 0, 1, 2 the mirrored corners (5, 0), (4, 0), (5, 1) would
        // give -1.
        const double nz = (p[f[1]][0] - p[f[0]][0]) * (p[f[2]][1] - p[f[0]][1]) -
                          (p[f[1]][1] - p[f[0]][1]) * (p[f[2]][0] - p[f[0]][0]);
        EXPECT_GT(nz, 0) << "the mirrored face keeps facing +z";
    }
    tri_meshv_free(v);
    EXPECT_EQ(tmeshv_apply_instances(nullptr, m), 0);
}

TEST(MeshVectorServices, LoftedBoundaryEdgeByItsSurface)
{
    tri_mesh* m = triangle(0);
    sfcdata* loft = typed_data_new(30);
    auto curves = static_cast<cedge**>(loft->payload);
    curves[0] = one_segment(segment(SEG_LIN, {0, 0, 0}, {1, 0, 0}));
    curves[1] = one_segment(segment(SEG_LIN, {0, 1, 0}, {1, 1, 0}));
    curves[0]->sfcdata = plane(0);
    curves[1]->sfcdata = plane(5);
    m->sfcdata = loft;
    m->edge_curves = static_cast<tri_mesh_edge_curve*>(hvec_new(3, sizeof(tri_mesh_edge_curve)));
    // Entry 0 follows neither loft curve; entries 1 and 2 repeat curves[1] and curves[0], in the
    // opposite order, so a lookup by index would fail.
    m->edge_curves[0] = {0, 1, one_segment(segment(SEG_LIN, {0, 0, 0}, {1, 0.5, 0}))};
    m->edge_curves[1] = {0, 2, one_segment(segment(SEG_LIN, {0, 1, 0}, {1, 1, 0}))};
    m->edge_curves[2] = {1, 2, one_segment(segment(SEG_LIN, {0, 0, 0}, {1, 0, 0}))};

    sfcdata* near = plane(0);
    sfcdata* far = plane(5);
    sfcdata* other = plane(9);
    // near is a separate record from the plane on curves[0], so the match must come from the
    // numbers, not the address.
    EXPECT_EQ(tri_mesh_find_lofted_boundary_edge(m, near), m->edge_curves[2].curve);
    EXPECT_EQ(tri_mesh_find_lofted_boundary_edge(m, far), m->edge_curves[1].curve);
    EXPECT_EQ(tri_mesh_find_lofted_boundary_edge(m, other), nullptr);
    m->sfcdata = near; // not lofted
    EXPECT_EQ(tri_mesh_find_lofted_boundary_edge(m, near), nullptr);
    // The loft goes back before the mesh is destroyed; otherwise m would still point at near,
    // which is freed first.
    m->sfcdata = loft;
    for (sfcdata* s : {far, other})
        sfcdata_free(s);
    sfcdata_free(near);
    tri_mesh_destroy(m, TM_FREE_ALL);
}

TEST(MeshVectorServices, EntityListsReleaseWhatTheirRecordsOwn)
{
    // Set up ahead of the first allocation, so that the final live count covers the whole list.
    CountingAllocator counting;
    auto owning = [](int words, std::initializer_list<int> owned)
    {
        // Slots not named in owned stay null.
        auto r = static_cast<void**>(lib_calloc(size_t(words), sizeof(void*)));
        for (int k : owned)
            r[k] = lib_malloc(16);
        return r;
    };
    iges_entity_list list{5, nullptr, nullptr};
    list.headers = static_cast<iges_entity_header*>(lib_calloc(5, sizeof(iges_entity_header)));
    list.records = static_cast<void**>(lib_calloc(5, sizeof(void*)));
    list.headers[0].type = 126;
    list.records[0] = owning(6, {3, 4});
    list.headers[1].type = 127;
    list.records[1] = one_segment(segment(SEG_LIN, {0, 0, 0}, {1, 0, 0}));
    list.headers[2].type = 128; // a null record
    list.headers[3].type = 508;
    void** loop = owning(8, {1, 2, 3, 4, 5, 6, 7});
    *reinterpret_cast<int32_t*>(loop) = 2;
    for (int w : {6, 7})
    {
        // The 16-byte block from owning is released before its slot is reused, or the live count
        // could not return to 0. Slots 6 and 7 then hold arrays of two blocks, matching the count
        // 2 in slot 0.
        lib_free(loop[w]);
        auto entries = static_cast<void**>(lib_calloc(2, sizeof(void*)));
        entries[0] = lib_malloc(8);
        entries[1] = lib_malloc(8);
        loop[w] = entries;
    }
    list.records[3] = loop;
    list.headers[4].type = 999;
    // A type with no owned blocks: the record itself must still be released.
    list.records[4] = owning(2, {});
    iges_entity_list_free(&list);
    EXPECT_EQ(CountingAllocator::counts().live, 0);
    EXPECT_EQ(list.records, nullptr);
}
} // namespace mesh_vector_services_test
