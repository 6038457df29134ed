// Quadric-error decimation: target, boundary, topology and accuracy.
#include "mesh/decimate.h"
#include "mesh/edge_collapse.h"
#include "mesh/mesh_edges.h"
#include "support/counting_allocator.h"
#include "support/mesh_fixtures.h"
#include "support/sphere_mesh.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
mesh_ptr to_mesh(const plain_mesh& p)
{
    return make_mesh(p.verts, p.faces);
}

plain_mesh to_plain(const tri_mesh* m)
{
    plain_mesh p;
    for (int32_t v = 0; v < m->numv; ++v)
        p.verts.push_back({m->verts[v][0], m->verts[v][1], m->verts[v][2]});
    for (int32_t f = 0; f < m->numf; ++f)
        p.faces.push_back({m->faces[f][0], m->faces[f][1], m->faces[f][2]});
    return p;
}

TEST(Decimate, SphereStaysClosedManifoldAndClose)
{
    mesh_ptr m = to_mesh(make_cube_sphere(20)); // 4800 faces
    ASSERT_EQ(tri_mesh_decimate(m.get(), 1000, 0, 1, 1, 0.3), m.get());
    EXPECT_EQ(tri_mesh_do_edges(m.get()), 0);
    EXPECT_LE(m->numf, 1000);
    EXPECT_GE(m->numf, 996);
    EXPECT_EQ(m->numv, m->numf / 2 + 2) << "a closed genus-0 mesh";
    // 1000 even triangles on the unit sphere sag about 0.005 between their
    // corners; the 4800 of the input about 0.0025.
    EXPECT_LT(sphere_hausdorff(to_plain(m.get())), 0.012);
}

TEST(Decimate, TargetAtOrAboveTheFaceCountOnlyRebuilds)
{
    mesh_ptr g = make_grid(3);
    std::vector<std::array<double, 3>> verts;
    std::vector<std::array<int32_t, 3>> faces;
    for (int32_t v = 0; v < g->numv; ++v)
        verts.push_back({g->verts[v][0], g->verts[v][1], g->verts[v][2]});
    verts.push_back({7, 7, 7}); // used by no face: the rebuild drops it
    for (int32_t f = 0; f < g->numf; ++f)
        faces.push_back({g->faces[f][0], g->faces[f][1], g->faces[f][2]});
    mesh_ptr m = make_mesh(verts, faces);
    ASSERT_EQ(tri_mesh_decimate(m.get(), m->numf, 0, 1, 1, 0.3), m.get());
    EXPECT_EQ(m->numf, 18);
    EXPECT_EQ(m->numv, 16);
}

TEST(Decimate, InteriorOnlyKeepsTheBoundaryOfAFlatGrid)
{
    const int32_t n = 10;
    mesh_ptr m = make_grid(n);
    std::set<std::array<double, 3>> boundary;
    for (int32_t v = 0; v < m->numv; ++v)
    {
        const int32_t i = v % (n + 1), j = v / (n + 1);
        if (i == 0 || j == 0 || i == n || j == n)
            boundary.insert({m->verts[v][0], m->verts[v][1], m->verts[v][2]});
    }
    ASSERT_EQ(tri_mesh_decimate(m.get(), 60, 1, 1, 1, 0.3), m.get());
    EXPECT_EQ(tri_mesh_do_edges(m.get()), 0);
    EXPECT_LT(m->numf, 200);
    std::set<std::array<double, 3>> left;
    for (int32_t v = 0; v < m->numv; ++v)
    {
        left.insert({m->verts[v][0], m->verts[v][1], m->verts[v][2]});
        EXPECT_EQ(m->verts[v][2], 0) << "the plane's quadric keeps every vertex in it";
    }
    for (const auto& p : boundary)
        EXPECT_TRUE(left.count(p)) << p[0] << ", " << p[1];
}

TEST(Decimate, PinchingCollapseIsPenalised)
{
    mesh_ptr m = make_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3, 0.3, 0}},
                           {{0, 1, 3}, {1, 2, 3}, {2, 0, 3}, {0, 2, 4}, {2, 1, 4}, {1, 0, 4}});
    ASSERT_EQ(tri_mesh_build_vertex_faces(m.get()), 0);
    const std::vector<double> quadrics(16 * 5, 0.0);
    edge_collapse_eval ev;
    edge_collapse_cost(&ev, quadrics.data(), vertex_pair(0, 1), m.get(), 1, 1, 0.5, 1.0);
    EXPECT_EQ(ev.shape, 1e-15);
    EXPECT_EQ(ev.normal, 1e-15);
    EXPECT_DOUBLE_EQ(ev.cost, 1e30);
    edge_collapse_cost(&ev, quadrics.data(), vertex_pair(0, 3), m.get(), 0, 1, 0.5, 1.0);
    EXPECT_GT(ev.shape, 0.1) << "an allowed collapse keeps its shape factor";
}

TEST(Decimate, OptimumInsideTheEdgeBallIsTaken)
{
    mesh_ptr m = make_topology(2, {});
    m->verts[0][0] = 0, m->verts[0][1] = 0, m->verts[0][2] = 0;
    m->verts[1][0] = 1, m->verts[1][1] = 0, m->verts[1][2] = 0;
    std::vector<double> q(32, 0.0);
    // The planes x = 0.25, y = 0 and z = 0 at both ends: the optimum
    // (0.25, 0, 0) lies in the ball on the edge from (0, 0, 0) to (1, 0, 0).
    const double planes[3][4] = {{1, 0, 0, -0.25}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    for (int v = 0; v < 2; ++v)
        for (const auto& p : planes)
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    q[16 * v + 4 * i + j] += p[i] * p[j];
    edge_collapse_eval ev;
    edge_collapse_cost(&ev, q.data(), vertex_pair(0, 1), m.get(), 0, 0, 0.5, 0.0);
    EXPECT_NEAR(ev.position[0], 0.25, 1e-12);
    EXPECT_NEAR(ev.error, 0, 1e-12);
}

TEST(Decimate, FailedAllocationsLeaveAValidMeshAndNoLeak)
{
    for (int n = 0; n < 400; n += 7)
    {
        CountingAllocator counting;
        const int live = CountingAllocator::counts().live;
        mesh_ptr m = make_grid(4);
        counting.fail_after(n);
        tri_mesh* r = tri_mesh_decimate(m.get(), 10, 0, 1, 1, 0.3);
        counting.fail_after(-1);
        if (r)
        {
            EXPECT_EQ(tri_mesh_do_edges(m.get()), 0) << n;
        }
        m.reset();
        EXPECT_EQ(CountingAllocator::counts().live, live) << n;
    }
}
} // namespace
