// links: halvern_static osdCPU
// The quad mesh to B-spline conversion of a 98,304-quad mesh with about 1%
// extraordinary vertices (a wavy grid of 512 triangles subdivided four
// times: its vertices of valence 6 and its face points of valence 3 stay
// extraordinary), its boundary vertices excluded as the creased
// conversion hands such meshes over; both bigpatch types.  Next to it
// OpenSubdiv builds its patch table of the same mesh (adaptive refinement,
// B-spline end caps), alone and with the patches' points computed.
#include "../tests/halvern/support/boundary_vertices.h"
#include "../tests/halvern/support/mesh_fixtures.h"
#include "../tests/halvern/support/osd_limit.h"
#include "conversion/basis_path.h"
#include "conversion/quadmesh_convert.h"
#include "conversion/subdivide_step.h"
#include "mesh/mesh_edges.h"
#include "runtime/hvec.h"

#include "halvern_basis_file.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace
{
mesh_ptr build_mesh()
{
    mesh_ptr m = make_grid(16);
    for (int32_t v = 0; v < m->numv; ++v)
        m->verts[v][2] = 0.8 * std::sin(0.7 * m->verts[v][0]) * std::cos(0.5 * m->verts[v][1]);
    for (int level = 0; level < 4; ++level)
    {
        tri_mesh_build_edges(m.get(), 1);
        tri_mesh_tri_to_quad(m.get());
        tri_mesh_build_vertex_faces(m.get());
        m.reset(subdivide_mesh_once(m.get(), nullptr, nullptr, nullptr, nullptr));
    }
    tri_mesh_build_edges(m.get(), 1);
    tri_mesh_tri_to_quad(m.get());
    tri_mesh_build_vertex_faces(m.get());
    return m;
}

const tri_mesh* test_mesh()
{
    static mesh_ptr m = build_mesh();
    return m.get();
}

void BM_ConvertQuadMesh(benchmark::State& state)
{
    if (!use_build_basis_file())
    {
        state.SkipWithError("no basis file");
        return;
    }
    const int32_t type = int32_t(state.range(0));
    int32_t* excluded = face_list(boundary_vertices(test_mesh()));
    size_t surfaces = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        mesh_ptr m(tri_mesh_clone(test_mesh()));
        state.ResumeTiming();
        iges_bspline_sfc** out = convert_quadmesh_to_curved_surface(m.get(), excluded, nullptr, type, nullptr,
                                                                    0, 0, 0, nullptr, nullptr);
        state.PauseTiming();
        surfaces = shvec_size(out);
        for (size_t i = 0; i < surfaces; ++i)
            iges_bspline_sfc_free(out[i]);
        shvec_free(out);
        state.ResumeTiming();
    }
    shvec_free(excluded);
    state.counters["quads"] = double(hvec_size(test_mesh()->quads));
    state.counters["surfaces"] = double(surfaces);
}
BENCHMARK(BM_ConvertQuadMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// OpenSubdiv from its topology descriptor to the patch table; with points
// also the refined and local points the patches evaluate.
void BM_OpenSubdivPatchTable(benchmark::State& state)
{
    const tri_mesh* m = test_mesh();
    for (auto _ : state)
    {
        const osd_limit limit(m, 6, state.range(0) != 0);
        benchmark::DoNotOptimize(&limit);
    }
    state.counters["quads"] = double(hvec_size(m->quads));
}
BENCHMARK(BM_OpenSubdivPatchTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
