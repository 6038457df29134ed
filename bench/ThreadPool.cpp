// links: qor_lib
// The display pool runs on every frame with new geometry: what a run costs
// beyond its items, against running the items on the calling thread.
#include "runtime/ThreadPool.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>

namespace
{
// The sum is a member, so handlers share no data while they run. EndProcessing hands it to
// DoNotOptimize, without which the square roots could be dropped as unused.
class SumHandler : public RealtimeThreadHandler
{
public:
    void Exec(unsigned long item) override { m_Sum += std::sqrt(static_cast<double>(item)); }
    void EndProcessing() override { benchmark::DoNotOptimize(m_Sum); }

private:
    double m_Sum = 0;
};

RealtimeThreadHandler* MakeHandler(int)
{
    return new SumHandler;
}

void EnsureApplication()
{
    // Static because QCoreApplication keeps referring to argc and argv for as long as it exists.
    static int argc = 1;
    static char name[] = "bench_ThreadPool";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    benchmark::DoNotOptimize(app);
}

void DisplayPoolRun(benchmark::State& state)
{
    EnsureApplication();
    const auto count = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state)
        ExecRealtimeThreadPool(&MakeHandler, count);
    state.SetItemsProcessed(state.iterations() * count);
}

// The handler is made and finished inside the loop, so its set-up counts here as well.
void InlineRun(benchmark::State& state)
{
    const auto count = static_cast<unsigned long>(state.range(0));
    for (auto _ : state)
    {
        SumHandler handler;
        for (unsigned long i = 0; i < count; ++i)
            handler.Exec(i);
        handler.EndProcessing();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
} // namespace

// Measured in real time, because the calling thread's CPU time would miss work done on the pool's
// threads.
BENCHMARK(DisplayPoolRun)->Arg(1)->Arg(64)->Arg(100000)->UseRealTime();
BENCHMARK(InlineRun)->Arg(1)->Arg(64)->Arg(100000)->UseRealTime();
