// links: halvern_static osdCPU OpenMeshCore
// The creased-mesh conversion of the scanned head (117,694 triangles, made
// manifold by loading it through OpenMesh and the non-manifold repair) and of a generated creased mesh
// of about 100,000 quads (a box of 128 x 128 quads per side, its twelve
// edges hard creases and a semi-sharp loop round its middle), both
// bigpatch types and every valence1_behavior; next to it OpenSubdiv builds its limit patch table of the
// same mesh and creases (adaptive refinement to level 4, B-spline end
// caps; every vertex of the triangulated head is extraordinary).  Time per
// input face and the surface count are reported as counters.
#include "../tests/halvern/support/creased_shapes.h"
#include "../tests/halvern/support/openmesh_stl.h"
#include "../tests/halvern/support/osd_creased_limit.h"
#include "halvern.h"
#include "mesh/tri_mesh.h"

#include "halvern_basis_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <limits>
#include <string>

namespace
{
// The scanned head as OpenMesh reads it (duplicate STL corners merged) and
// the non-manifold repair leaves it, or null when the shared test data is
// missing.
tri_mesh* load_head()
{
    int32_t state = -1;
    tri_mesh* m = read_stl_through_openmesh(std::string(QOR_SHARED_TESTDATA_DIR) + "/meshes/head.stl", &state);
    if (m && state > 0 && remove_nonmanifold_topology(m, state).mesh_state < 0)
    {
        tri_mesh_free(m);
        return nullptr;
    }
    if (m && tri_mesh_do_edges(m) != 0)
    {
        tri_mesh_free(m);
        return nullptr;
    }
    if (m)
        std::printf("head.stl through OpenMesh and the repair: %d vertices, %d triangles\n", m->numv, m->numf);
    return m;
}

shape creased_box()
{
    const int n = 128;
    shape s = box_shape(n, std::numeric_limits<float>::infinity());
    for (size_t i = 0; i < s.verts.size(); ++i)
        if (s.verts[i][2] == n / 2)
            for (size_t j = i + 1; j < s.verts.size(); ++j)
                if (s.verts[j][2] == n / 2 &&
                    std::fabs(s.verts[i][0] - s.verts[j][0]) + std::fabs(s.verts[i][1] - s.verts[j][1]) == 1 &&
                    (s.verts[i][0] == s.verts[j][0] ? s.verts[i][0] == 0 || s.verts[i][0] == n
                                                    : s.verts[i][1] == 0 || s.verts[i][1] == n))
                    s.creases.push_back({int32_t(i), int32_t(j), 1.0f});
    return s;
}

const tri_mesh* input(int which)
{
    static tri_mesh* head = load_head();
    static mesh_ptr box = make_shape(creased_box());
    return which == 0 ? head : box.get();
}

// Arguments: the input (0 head, 1 creased box), the bigpatch type and
// valence1_behavior.
void BM_ConvertCreasedMesh(benchmark::State& state)
{
    const tri_mesh* m = input(int(state.range(0)));
    if (!m || !use_build_basis_file())
    {
        state.SkipWithError("no input mesh or basis file");
        return;
    }
    set_do_multilevel_subdivision(0);
    size_t surfaces = 0;
    for (auto _ : state)
    {
        iges_bspline_sfc** out = convert_creased_mesh_to_bigpatches(const_cast<tri_mesh*>(m), 1,
                                                                     int32_t(state.range(1)), int32_t(state.range(2)), nullptr, nullptr,
                                                                     nullptr);
        state.PauseTiming();
        surfaces = shvec_size(out);
        for (size_t i = 0; i < surfaces; ++i)
            iges_bspline_sfc_free(out[i]);
        shvec_free(out);
        state.ResumeTiming();
    }
    state.counters["faces"] = double(m->numf);
    state.counters["surfaces"] = double(surfaces);
    state.counters["time_per_face"] =
        benchmark::Counter(double(m->numf), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConvertCreasedMesh)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// OpenSubdiv's patch table of the same mesh and creases.
void BM_OpenSubdivCreasedPatchTable(benchmark::State& state)
{
    const tri_mesh* m = input(int(state.range(0)));
    if (!m)
    {
        state.SkipWithError("no input mesh");
        return;
    }
    for (auto _ : state)
    {
        const osd_creased_limit limit(m, 4, 0);
        benchmark::DoNotOptimize(&limit);
    }
    state.counters["faces"] = double(m->numf);
    state.counters["time_per_face"] =
        benchmark::Counter(double(m->numf), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpenSubdivCreasedPatchTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
