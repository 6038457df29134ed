// Quadric-error decimation of a 1,000,000-triangle sphere to 10,000
// triangles, next to OpenMesh's quadric decimater on the same mesh to the
// same face count.  Each run reports the faces left and the Hausdorff
// distance of its result to the unit sphere.
// links: halvern_static OpenMeshCore OpenMeshTools
#include "../tests/halvern/support/sphere_mesh.h"
#include "mesh/decimate.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"

#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Decimater/DecimaterT.hh>
#include <OpenMesh/Tools/Decimater/ModQuadricT.hh>

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{
constexpr int32_t grid = 289; // 12 x 289^2 = 1,002,252 triangles
constexpr int32_t target = 10000;

// Built on the first call and then shared by both benchmarks. Each of them first calls it while
// timing is paused, so making the sphere is not measured.
const plain_mesh& sphere()
{
    static const plain_mesh m = make_cube_sphere(grid);
    return m;
}

// Copies whole arrays, which relies on plain_mesh storing its points as three packed doubles and
// its faces as three packed int32_t.
tri_mesh* to_tri_mesh(const plain_mesh& p)
{
    tri_mesh* m = tri_mesh_new(int32_t(p.verts.size()), int32_t(p.faces.size()));
    std::memcpy(m->verts, p.verts.data(), p.verts.size() * sizeof(double[3]));
    std::memcpy(m->faces, p.faces.data(), p.faces.size() * sizeof(int32_t[3]));
    return m;
}

plain_mesh from_tri_mesh(const tri_mesh* m)
{
    plain_mesh p;
    for (int32_t v = 0; v < m->numv; ++v)
        p.verts.push_back({m->verts[v][0], m->verts[v][1], m->verts[v][2]});
    for (int32_t f = 0; f < m->numf; ++f)
        p.faces.push_back({m->faces[f][0], m->faces[f][1], m->faces[f][2]});
    return p;
}

void BM_HalvernDecimate(benchmark::State& state)
{
    plain_mesh result;
    int32_t topology = -2;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Decimation changes the mesh in place, so every iteration needs a fresh copy, made off
        // the clock.
        tri_mesh* m = to_tri_mesh(sphere());
        state.ResumeTiming();
        tri_mesh_decimate(m, target, 0, 1, 1, 0.3);
        state.PauseTiming();
        // The result is copied out before the edges are built, so the face count and the distance
        // describe the mesh just as decimation left it.
        result = from_tri_mesh(m);
        topology = tri_mesh_do_edges(m);
        tri_mesh_free(m);
        state.ResumeTiming();
    }
    state.counters["faces"] = double(result.faces.size());
    state.counters["do_edges"] = topology;
    state.counters["hausdorff"] = sphere_hausdorff(result);
}

using om_mesh = OpenMesh::TriMesh_ArrayKernelT<>;

void BM_OpenMeshDecimate(benchmark::State& state)
{
    plain_mesh result;
    for (auto _ : state)
    {
        state.PauseTiming();
        om_mesh m;
        std::vector<om_mesh::VertexHandle> handles;
        handles.reserve(sphere().verts.size());
        // OpenMesh's default traits store points in single precision, so the coordinates are
        // narrowed here and this side works on floats.
        for (const auto& v : sphere().verts)
            handles.push_back(m.add_vertex(om_mesh::Point(float(v[0]), float(v[1]), float(v[2]))));
        for (const auto& f : sphere().faces)
            m.add_face(handles[size_t(f[0])], handles[size_t(f[1])], handles[size_t(f[2])]);
        state.ResumeTiming();
        // Setting up the decimater and its quadrics is inside the timed part, since computing the
        // quadrics belongs to the work.
        OpenMesh::Decimater::DecimaterT<om_mesh> decimater(m);
        OpenMesh::Decimater::ModQuadricT<om_mesh>::Handle quadric;
        decimater.add(quadric);
        // With no error limit, a collapse is not refused for its quadric error; the error only
        // decides the order.
        decimater.module(quadric).unset_max_err();
        // Must follow the adding of modules and precede decimation: it prepares the quadrics that
        // rank the collapses.
        decimater.initialize();
        // The first argument is a vertex target; 0 is never reached, so the face count is what
        // stops the run.
        decimater.decimate_to_faces(0, target);
        // Decimation only marks elements as deleted. This removes them and renumbers the rest
        // without gaps, so that v.idx() below equals the vertex's position in result.verts.
        m.garbage_collection();
        state.PauseTiming();
        // Cleared because the loops below append; a further iteration would otherwise pile a
        // second mesh onto the first.
        result = {};
        for (const auto& v : m.vertices())
        {
            const auto p = m.point(v);
            result.verts.push_back({p[0], p[1], p[2]});
        }
        for (const auto& f : m.faces())
        {
            std::array<int32_t, 3> t{};
            int k = 0;
            for (const auto& v : m.fv_range(f))
                t[size_t(k++)] = v.idx();
            result.faces.push_back(t);
        }
        state.ResumeTiming();
    }
    state.counters["faces"] = double(result.faces.size());
    state.counters["hausdorff"] = sphere_hausdorff(result);
}
} // namespace

// One iteration each, as a single run already handles a million triangles.
BENCHMARK(BM_HalvernDecimate)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenMeshDecimate)->Unit(benchmark::kMillisecond)->Iterations(1);
