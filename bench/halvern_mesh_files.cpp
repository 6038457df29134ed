// links: halvern_static assimp OpenMeshCore
// Reading a 1,000,000-face quad OBJ, a 1,000,000-triangle binary STL and a
// binary PLY of the same triangles with the library's readers, assimp and
// OpenMesh.  Besides the time, each run reports the peak resident memory
// the read added (peak_MB).
#include "halvern.h"
#include "meshio/mesh_files.h"

#include <OpenMesh/Core/IO/MeshIO.hh>
#include <OpenMesh/Core/Mesh/PolyMesh_ArrayKernelT.hh>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
constexpr int side = 1000; // side x side quads, 2 x side x side triangles for STL and PLY

struct files
{
    std::string folder, obj, stl, ply;
    files()
    {
        char pattern[] = "/tmp/halvern_bench_XXXXXX";
        folder = mkdtemp(pattern);
        obj = folder + "/quads.obj";
        stl = folder + "/tris.stl";
        ply = folder + "/tris.ply";
        auto point = [](int i, int j) {
            return std::array<double, 3>{i * 0.01, j * 0.01, 0.05 * std::sin(i * 0.1) * std::cos(j * 0.1)};
        };
        {
            FILE* f = std::fopen(obj.c_str(), "w");
            for (int j = 0; j <= side; ++j)
                for (int i = 0; i <= side; ++i)
                {
                    const auto p = point(i, j);
                    std::fprintf(f, "v %.9g %.9g %.9g\n", p[0], p[1], p[2]);
                }
            for (int j = 0; j < side; ++j)
                for (int i = 0; i < side; ++i)
                {
                    const int a = j * (side + 1) + i + 1;
                    std::fprintf(f, "f %d %d %d %d\n", a, a + 1, a + side + 2, a + side + 1);
                }
            std::fclose(f);
        }
        const int ntri = 2 * side * side / 2; // half the grid in triangles: 1,000,000
        const int half = side / 2;
        {
            FILE* f = std::fopen(stl.c_str(), "wb");
            char header[80] = "bench";
            std::fwrite(header, 1, 80, f);
            const uint32_t n = uint32_t(2 * side * half);
            std::fwrite(&n, 4, 1, f);
            for (int j = 0; j < half; ++j)
                for (int i = 0; i < side; ++i)
                    for (int t = 0; t < 2; ++t)
                    {
                        const auto a = point(i, j), b = point(i + 1, j + t), c = point(i + t, j + 1);
                        float rec[12] = {0, 0, 1};
                        for (int k = 0; k < 3; ++k)
                            rec[3 + k] = float(a[k]), rec[6 + k] = float(b[k]), rec[9 + k] = float(c[k]);
                        std::fwrite(rec, 4, 12, f);
                        const uint16_t attr = 0;
                        std::fwrite(&attr, 2, 1, f);
                    }
            std::fclose(f);
        }
        {
            FILE* f = std::fopen(ply.c_str(), "wb");
            const int nv = (side + 1) * (half + 1);
            std::fprintf(f,
                         "ply\nformat binary_little_endian 1.0\nelement vertex %d\nproperty float x\n"
                         "property float y\nproperty float z\nelement face %d\n"
                         "property list uchar int vertex_indices\nend_header\n",
                         nv, ntri);
            for (int j = 0; j <= half; ++j)
                for (int i = 0; i <= side; ++i)
                {
                    const auto p = point(i, j);
                    const float q[3] = {float(p[0]), float(p[1]), float(p[2])};
                    std::fwrite(q, 4, 3, f);
                }
            for (int j = 0; j < half; ++j)
                for (int i = 0; i < side; ++i)
                {
                    const int32_t a = j * (side + 1) + i;
                    const int32_t tris[2][3] = {{a, a + 1, a + side + 2}, {a, a + side + 2, a + side + 1}};
                    for (const auto& t : tris)
                    {
                        const uint8_t three = 3;
                        std::fwrite(&three, 1, 1, f);
                        std::fwrite(t, 4, 3, f);
                    }
                }
            std::fclose(f);
        }
    }
    ~files() { std::filesystem::remove_all(folder); }
};

const files& inputs()
{
    static const files f;
    return f;
}

// Peak resident memory since the last reset, in MB.
void reset_peak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
double peak_mb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key)
    {
        if (key == "VmHWM:")
        {
            double kb;
            status >> kb;
            return kb / 1024;
        }
        status.ignore(256, '\n');
    }
    return 0;
}

template <class read_fn> void run(benchmark::State& state, read_fn read)
{
    double peak = 0;
    for (auto _ : state)
    {
        reset_peak();
        const double before = peak_mb();
        read();
        peak = std::max(peak, peak_mb() - before);
    }
    state.counters["peak_MB"] = peak;
}

void halvern_obj(benchmark::State& state)
{
    const std::string path = inputs().obj;
    run(state,
        [&]
        {
            tri_mesh** meshes = read_tri_meshv_from_obj_file(path.c_str(), nullptr, nullptr);
            benchmark::DoNotOptimize(meshes);
            for (uint64_t i = 0; i < hvec_size(meshes); ++i)
                tri_mesh_free(meshes[i]);
            hvec_free(meshes);
        });
}

void halvern_single(benchmark::State& state, const std::string& path)
{
    run(state,
        [&]
        {
            tri_mesh* m = read_tri_mesh_file(path.c_str());
            benchmark::DoNotOptimize(m);
            tri_mesh_free(m);
        });
}

void assimp_read(benchmark::State& state, const std::string& path)
{
    run(state,
        [&]
        {
            Assimp::Importer importer;
            benchmark::DoNotOptimize(importer.ReadFile(path, 0));
        });
}

void openmesh_read(benchmark::State& state, const std::string& path)
{
    run(state,
        [&]
        {
            OpenMesh::PolyMesh_ArrayKernelT<> mesh;
            benchmark::DoNotOptimize(OpenMesh::IO::read_mesh(mesh, path));
        });
}
} // namespace

BENCHMARK(halvern_obj)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(assimp_read, obj, inputs().obj)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(openmesh_read, obj, inputs().obj)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(halvern_single, stl, inputs().stl)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(assimp_read, stl, inputs().stl)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(openmesh_read, stl, inputs().stl)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(halvern_single, ply, inputs().ply)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(assimp_read, ply, inputs().ply)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(openmesh_read, ply, inputs().ply)->Unit(benchmark::kMillisecond);
