// links: halvern_static
// Local points of the segment types that solve for their ordinates: a conic
// arc, two quadrics, a superellipse, a superellipsoid trace, compared with a
// plain polynomial segment as the floor.
#include "curves/cedge.h"
#include "curves/cedge_seg_point.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
cedge segment(uint8_t type, const double p0[3], const double p1[3], void* data, int32_t n, uint8_t planar)
{
    cedge s{};
    s.type = type;
    for (int i = 0; i < 3; ++i)
    {
        s.p0[i] = p0[i];
        s.p1[i] = p1[i];
    }
    s.data = data;
    s.n = n;
    s.planar = planar;
    return s;
}

void run(benchmark::State& state, const cedge& s)
{
    double out[3];
    double t = 0.1;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(cedge_seg_point(out, &s, t));
        t = t < 0.9 ? t + 0.001 : 0.1;
    }
}

void BM_Poly(benchmark::State& state)
{
    double poly[8] = {1, -2, 0.5, 1, 0.3, 0.2, -1, 2};
    const double p0[3] = {0, 0, 0}, p1[3] = {1, 1, 1};
    run(state, segment(SEG_POLY, p0, p1, poly, 4, 0));
}

void BM_Conic(benchmark::State& state)
{
    double circles[12] = {1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0};
    const double p0[3] = {1, 0, 0}, p1[3] = {0, 1, 1};
    run(state, segment(SEG_CONIC, p0, p1, circles, 0, 0));
}

void BM_Biquad(benchmark::State& state)
{
    double quadrics[20] = {1, 0, 0, 1, 0, 1, 0, 0, 0, -4, 0, 0, 0, 0, 0, 0, 0, 0, 1, -1};
    const double p0[3] = {0, std::sqrt(3.0), 1}, p1[3] = {std::sqrt(3.0), 0, 1};
    run(state, segment(SEG_BIQUAD, p0, p1, quadrics, 0, 0));
}

void BM_Superellipse(benchmark::State& state)
{
    double data[3] = {2, 1, 4};
    const double p0[3] = {0, 0, 0}, p1[3] = {1, 0.3, 0};
    run(state, segment(SEG_SELLIPS, p0, p1, data, 0, 1));
}

void BM_SuperellipsoidTrace(benchmark::State& state)
{
    double data[14] = {1, 1, 1, 4, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    const double p0[3] = {0, 0, 1}, p1[3] = {1, 0, 0};
    run(state, segment(SEG_GSELLIPS, p0, p1, data, 0, 0));
}
} // namespace

BENCHMARK(BM_Poly);
BENCHMARK(BM_Conic);
BENCHMARK(BM_Biquad);
BENCHMARK(BM_Superellipse);
BENCHMARK(BM_SuperellipsoidTrace);
BENCHMARK_MAIN();
