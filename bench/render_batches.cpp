// links: qor_lib
// Draws 1,000,000 triangles a frame through a main-thread render batch into a
// 1024 × 1024 off-screen frame buffer and reports frames per second and the
// shares of the frame time spent filling vertices, in our renderer layer and
// render batches, and inside the OpenGL driver (draws, mappings, clears and the
// final finish); once from the main thread's batch, once from the display
// pool's workers. Needs an X display (xvfb-run).

#include "platform/renderer/Renderer.h"
#include "render/FrameBuffer.h"
#include "render/RenderBatchKinds.h"
#include "render/RendererSetup.h"
#include "render/ShaderPrograms.h"
#include "render/VertexTypes.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <vector>

namespace
{
constexpr int c_GridX = 40, c_GridY = 50;
constexpr uint64_t c_ChunkTriangles = 2 * (c_GridX - 1) * (c_GridY - 1);
constexpr uint64_t c_TrianglesPerFrame = 1000000;

std::vector<DisplayMeshVertex> s_Vertices;
std::vector<uint16_t> s_Indices;
std::atomic<int64_t> s_FillNanoseconds{0};

int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void MakeChunk()
{
    for (int y = 0; y < c_GridY; ++y)
        for (int x = 0; x < c_GridX; ++x)
            s_Vertices.push_back(
                {float(x) / (c_GridX - 1) / 8, float(y) / (c_GridY - 1) / 8, 0, 0, 0, 1, 0xFF804020});
    for (int y = 0; y + 1 < c_GridY; ++y)
        for (int x = 0; x + 1 < c_GridX; ++x)
        {
            const uint16_t a = uint16_t(y * c_GridX + x), b = uint16_t(a + 1), c = uint16_t(a + c_GridX),
                           d = uint16_t(c + 1);
            for (uint16_t i : {a, b, d, a, d, c})
                s_Indices.push_back(i);
        }
}

constexpr int c_ChunksPerFrame = int((c_TrianglesPerFrame + c_ChunkTriangles - 1) / c_ChunkTriangles);

// Writes chunk number `chunk` into the batch; the time spent writing goes to
// `fillNanoseconds`.
bool AddChunk(RenderBatch& batch, int chunk, std::atomic<int64_t>& fillNanoseconds)
{
    void* room = nullptr;
    uint16_t* indices = nullptr;
    uint16_t base = 0;
    if (!batch.BeginAddToBatch(s_Vertices.size(), s_Indices.size(), room, &indices, &base))
        return false;
    {
        const int64_t start = Now();
        // Each chunk covers its own 64 × 64 pixel tile of the target.
        const float dx = float(chunk % 16) / 8 - 1, dy = float(chunk / 16 % 16) / 8 - 1;
        auto* out = static_cast<DisplayMeshVertex*>(room);
        for (size_t i = 0; i < s_Vertices.size(); ++i)
        {
            out[i] = s_Vertices[i];
            out[i].x += dx;
            out[i].y += dy;
        }
        for (size_t i = 0; i < s_Indices.size(); ++i)
            indices[i] = uint16_t(s_Indices[i] + base);
        fillNanoseconds += Now() - start;
    }
    return batch.EndAddToBatch(s_Vertices.size(), s_Indices.size());
}

void DrawMillionTrianglesCallback()
{
    SolidColorDisplayMeshRenderBatch batch;
    for (int chunk = 0; chunk < c_ChunksPerFrame; ++chunk)
        if (!AddChunk(batch, chunk, s_FillNanoseconds))
            return;
}

// One display-pool thread's share of the chunks, through its own ring.
class ChunkHandler : public RealtimeThreadHandler
{
public:
    explicit ChunkHandler(int threadIndex) : m_Batch(threadIndex) {}
    void Exec(unsigned long item) override { AddChunk(m_Batch, int(item), s_FillNanoseconds); }

private:
    MeshRenderBatch m_Batch;
};

void DrawMillionTrianglesOnDisplayPoolCallback()
{
    RenderBatch::InitMultiBufferDraw();
    ExecRealtimeThreadPool([](int threadIndex) { return new ChunkHandler(threadIndex); }, c_ChunksPerFrame);
}

// fill_share is the writers' time over the frame time: with the display pool
// several writers run at once, so it can exceed the main thread's share.
void RunMillionTriangles(benchmark::State& state, bool displayPool)
{
    static int argc = 1;
    static char name[] = "bench_render_batches";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
    {
        qputenv("QT_QPA_PLATFORM", "xcb");
        new QGuiApplication(argc, argv); // kept to the end of the process
    }
    InitializeBGFX();
    if (!IsBGFXInitialized())
    {
        state.SkipWithError("no OpenGL (run under xvfb-run)");
        return;
    }
    if (s_Vertices.empty())
        MakeChunk();
    {
        FrameBuffer target(QSize(1024, 1024));
        const uint8_t view = GetUniqueViewId();
        bgfx::setViewFrameBuffer(view, target.handle);
        bgfx::setViewRect(view, 0, 0, 1024, 1024);
        bgfx::setViewClear(view, bgfx::c_ClearColor | bgfx::c_ClearDepth, 0x000000FF, 1.0f, 0);
        const uint64_t driverBefore = bgfx::getStats()->driverNanoseconds;
        s_FillNanoseconds = 0;
        int64_t total = 0;
        for (auto _ : state)
        {
            const int64_t start = Now();
            if (displayPool)
            {
                MeshRenderBatch::SetRenderState(false, false, false);
                bgfx::submitDrawCallback(view, GetDisplayMeshProgram(),
                                         DrawMillionTrianglesOnDisplayPoolCallback, false);
            }
            else
            {
                SolidColorDisplayMeshRenderBatch::SetRenderState(false, false, false);
                bgfx::submitDrawCallback(view, GetDisplayMeshSolidColorProgram(),
                                         DrawMillionTrianglesCallback, false);
            }
            bgfx::frame();
            QorGlFinsh();
            total += Now() - start;
        }
        const double driver = double(bgfx::getStats()->driverNanoseconds - driverBefore);
        state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["triangles"] = double(c_ChunksPerFrame * c_ChunkTriangles);
        state.counters["driver_share"] = driver / double(total);
        state.counters["fill_share"] = double(s_FillNanoseconds.load()) / double(total);
        if (!displayPool)
            state.counters["layer_share"] = 1 - (driver + double(s_FillNanoseconds.load())) / double(total);
        else
            state.counters["layer_and_wait_share"] = 1 - driver / double(total);
    }
    ShutdownBGFX();
}
void BM_MillionTrianglesInBatches(benchmark::State& state)
{
    RunMillionTriangles(state, false);
}
BENCHMARK(BM_MillionTrianglesInBatches)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_MillionTrianglesFromDisplayPool(benchmark::State& state)
{
    RunMillionTriangles(state, true);
}
BENCHMARK(BM_MillionTrianglesFromDisplayPool)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
} // namespace
