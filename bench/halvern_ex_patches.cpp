// links: halvern_static
// The patches of a 10,000-quad mesh with 200 extraordinary vertices: 200
// stars of three rings of quads around a vertex of valence 5 or 6
// (alternately) and a 10 x 10 block.  Extraordinary vertices take their
// patches from the basis file the build writes (beside the bench folder);
// every quad with a complete regular neighbourhood takes its bicubic patch.
// Also the constraint system alone at valence 12 and at a boundary vertex,
// solved directly and as the weights a conversion keeps.
#include "../tests/halvern/support/star_mesh.h"
#include "conversion/basis_file.h"
#include "conversion/coefficient_nets.h"
#include "conversion/ex_patch_constraints.h"
#include "conversion/ex_patches.h"
#include "conversion/ex_solve_cache.h"
#include "conversion/quad_bicubic_patch.h"
#include "mesh/face_order.h"
#include "mesh/mesh_edges.h"
#include "runtime/hvec.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace
{
struct test_mesh
{
    mesh_ptr mesh;
    std::vector<int32_t> extraordinary;
    std::vector<int32_t> regular_quads;
};

test_mesh build()
{
    std::vector<std::array<double, 3>> verts;
    std::vector<std::array<int32_t, 3>> faces;
    std::vector<std::array<int32_t, 4>> quads;
    test_mesh out;
    const auto append = [&](const tri_mesh* m, double offset)
    {
        const int32_t base = int32_t(verts.size());
        for (int32_t v = 0; v < m->numv; ++v)
            verts.push_back({m->verts[v][0] + offset, m->verts[v][1], m->verts[v][2]});
        for (uint64_t q = 0; q < hvec_size(m->quads); ++q)
        {
            std::array<int32_t, 4> c;
            for (int k = 0; k < 4; ++k)
                c[size_t(k)] = m->quads[q][k] + base;
            quads.push_back(c);
            faces.push_back({c[0], c[1], c[2]});
            faces.push_back({c[2], c[3], c[0]});
        }
        return base;
    };
    for (int s = 0; s < 200; ++s)
    {
        const star_mesh star = make_star_mesh(s % 2 ? 6 : 5, 3);
        out.extraordinary.push_back(append(star.mesh.get(), 10.0 * s));
    }
    mesh_ptr block = make_grid(10);
    set_grid_quads(block.get(), 10);
    append(block.get(), -20);
    out.mesh = make_mesh(verts, faces);
    set_quads(out.mesh.get(), quads);
    tri_mesh_sort_faces(out.mesh.get(), nullptr);
    tri_mesh_build_edges(out.mesh.get(), 1);
    tri_mesh_tri_to_quad(out.mesh.get());
    tri_mesh_build_vertex_faces(out.mesh.get());

    // Quads whose corners are all interior and of valence 4.
    std::vector<int> boundary(size_t(out.mesh->numv), 0), degree(size_t(out.mesh->numv), 0);
    for (int32_t e = 0; e < out.mesh->nume; ++e)
        for (int k = 0; k < 2; ++k)
        {
            degree[size_t(out.mesh->edges[e][k])]++;
            if (out.mesh->edge_faces[e][1] < 0)
                boundary[size_t(out.mesh->edges[e][k])] = 1;
        }
    for (uint64_t q = 0; q < hvec_size(out.mesh->quads); ++q)
    {
        bool regular = true;
        for (int k = 0; k < 4; ++k)
        {
            const int32_t v = out.mesh->quads[q][k];
            regular = regular && !boundary[size_t(v)] && degree[size_t(v)] == 4;
        }
        if (regular)
            out.regular_quads.push_back(int32_t(q));
    }
    return out;
}

std::string basis_path()
{
    return (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "halvern.dat")
        .string();
}

void BM_AllPatches(benchmark::State& state)
{
    test_mesh m = build();
    double*** table = read_quad_bi6_extraordinary_patches_basis_funcs(basis_path().c_str());
    if (!table)
    {
        state.SkipWithError("no basis file");
        return;
    }
    for (auto _ : state)
    {
        for (int32_t v : m.extraordinary)
        {
            double*** set = create_ex_patches(m.mesh.get(), v, nullptr, nullptr, table);
            benchmark::DoNotOptimize(set);
            patch_set_free(set);
        }
        for (int32_t q : m.regular_quads)
        {
            double** p = quad_bicubic_patch(m.mesh.get(), q, 0, 0);
            benchmark::DoNotOptimize(p);
            patch_free(p);
        }
    }
    state.counters["quads"] = double(hvec_size(m.mesh->quads));
    state.counters["extraordinary"] = double(m.extraordinary.size());
    state.counters["bicubic"] = double(m.regular_quads.size());
    bi6_basis_table_free(table);
}
BENCHMARK(BM_AllPatches)->Unit(benchmark::kMillisecond);

// The direct solve instead of the table, for the same 200 vertices.
void BM_ExtraordinaryDirectSolve(benchmark::State& state)
{
    test_mesh m = build();
    for (auto _ : state)
        for (int32_t v : m.extraordinary)
        {
            const int n = int(shvec_size(m.mesh->vert_verts[v])) == 10 ? 5 : 6;
            double*** set = ex_patch_constraint_system(m.mesh.get(), v, n, 0);
            benchmark::DoNotOptimize(set);
            patch_set_free(set);
        }
}
BENCHMARK(BM_ExtraordinaryDirectSolve)->Unit(benchmark::kMillisecond);

void BM_ConstraintSystem(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool open = state.range(1) != 0;
    const star_mesh s = make_star_mesh(n, 4, open);
    for (auto _ : state)
    {
        double*** set = open ? create_ex_patches(s.mesh.get(), 0, nullptr, nullptr, nullptr)
                             : ex_patch_constraint_system(s.mesh.get(), 0, n, 0);
        benchmark::DoNotOptimize(set);
        patch_set_free(set);
    }
}
BENCHMARK(BM_ConstraintSystem)
    ->Args({9, 0})
    ->Args({12, 0})
    ->Args({3, 1})
    ->Args({6, 1})
    ->Unit(benchmark::kMillisecond);

// The same systems solved once as weights, as a conversion does at the
// first vertex of each valence (the scope then applies them to the rest).
void BM_ConstraintWeights(benchmark::State& state)
{
    const int n = int(state.range(0));
    const star_mesh s = make_star_mesh(n, 4, false);
    for (auto _ : state)
    {
        const ex_solve_scope solves;
        double*** set = ex_patch_constraint_system(s.mesh.get(), 0, n, 0);
        benchmark::DoNotOptimize(set);
        patch_set_free(set);
    }
}
BENCHMARK(BM_ConstraintWeights)->Arg(12)->Arg(20)->Unit(benchmark::kMillisecond);
} // namespace
