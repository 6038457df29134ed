#include "RendererFixture.h"

#include "render/RenderBatchKinds.h"
#include "render/VertexTypes.h"
#include "runtime/Log.h"
#include "runtime/ThreadSanitizer.h"

#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <random>
#include <thread>
#include <vector>

namespace
{
// A main-thread queue the test drains itself, in place of the display pool's.
class FakeMainThreadQueue
{
public:
    static FakeMainThreadQueue& Get()
    {
        static FakeMainThreadQueue s_Queue;
        return s_Queue;
    }
    static void Push(MainThreadWorkItem* item)
    {
        FakeMainThreadQueue& q = Get();
        QMutexLocker lock(&q.m_Mutex);
        const AnnotatedSection section(&q);
        q.m_Items.push_back(item);
        ++q.m_Queued;
        q.m_Added.wakeAll();
    }
    // Runs one item, waiting up to the timeout for one; false when none came.
    bool RunOne(unsigned long timeoutMs)
    {
        MainThreadWorkItem* item = nullptr;
        {
            QMutexLocker lock(&m_Mutex);
            const AnnotatedSection section(this);
            if (m_Items.empty())
                section.WhileWaiting([&] { m_Added.wait(&m_Mutex, timeoutMs); });
            if (m_Items.empty())
                return false;
            item = m_Items.front();
            m_Items.pop_front();
        }
        item->Exec();
        delete item;
        return true;
    }
    size_t Pending()
    {
        QMutexLocker lock(&m_Mutex);
        const AnnotatedSection section(this);
        return m_Items.size();
    }
    uint64_t Queued() const { return m_Queued; }

private:
    QMutex m_Mutex;
    QWaitCondition m_Added;
    std::deque<MainThreadWorkItem*> m_Items;
    std::atomic<uint64_t> m_Queued{0};
};

class RenderBatchTest : public RendererFixture
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        RenderBatch::SetFlushQueue(&FakeMainThreadQueue::Push);
    }
    void TearDown() override
    {
        RenderBatch::SetFlushQueue(nullptr);
        RendererFixture::TearDown();
    }
};

// Adds `count` line vertices and as many indices to the batch; false when refused.
bool AddLineVertices(RenderBatch& batch, uint64_t count)
{
    void* room = nullptr;
    uint16_t* indices = nullptr;
    uint16_t base = 0;
    if (!batch.BeginAddToBatch(count, count, room, &indices, &base))
        return false;
    auto* v = static_cast<LineVertex*>(room);
    for (uint64_t i = 0; i < count; ++i)
    {
        v[i] = {0, 0, 0, 0xFFFFFFFF, 0, 0, 1};
        indices[i] = uint16_t(base + i);
    }
    return batch.EndAddToBatch(count, count);
}
} // namespace

TEST_F(RenderBatchTest, OversizedRequestIsRefusedAndLogged)
{
    SolidColorMeshRenderBatch batch;
    ASSERT_TRUE(batch.IsInitialized());
    void* room = nullptr;
    EXPECT_FALSE(batch.BeginAddToBatch(10001, 0, room));
    EXPECT_NE(ReadLog().find("Buffer passed to BeginAddToBatch too large"), std::string::npos);
    LineRenderBatch lines(-1);
    uint16_t* indices = nullptr;
    EXPECT_FALSE(lines.BeginAddToBatch(3, 60001, room, &indices));
    // More than was reserved cannot be committed.
    ASSERT_TRUE(batch.BeginAddToBatch(3, 0, room));
    EXPECT_FALSE(batch.EndAddToBatch(4, 0));
    EXPECT_TRUE(batch.EndAddToBatch(3, 0));
}

TEST_F(RenderBatchTest, MainThreadBatchDrawsFullBufferInPlace)
{
    const uint64_t draws = DrawCalls(), elements = DrawnElements();
    {
        SolidColorMeshRenderBatch batch;
        void* room = nullptr;
        uint16_t* indices = nullptr;
        uint16_t base = 1;
        ASSERT_TRUE(batch.BeginAddToBatch(6000, 0, room, &indices, &base));
        EXPECT_EQ(base, 0);
        ASSERT_TRUE(batch.EndAddToBatch(6000, 0));
        EXPECT_EQ(DrawCalls(), draws);
        base = 1;
        ASSERT_TRUE(batch.BeginAddToBatch(6000, 0, room, &indices, &base));
        EXPECT_EQ(base, 0);
        EXPECT_EQ(DrawCalls(), draws + 1);
        EXPECT_EQ(DrawnElements(), elements + 6000);
        ASSERT_TRUE(batch.EndAddToBatch(6000, 0));
    }
    // Destruction draws the current buffer once.
    EXPECT_EQ(DrawCalls(), draws + 2);
    EXPECT_EQ(DrawnElements(), elements + 12000);
}

TEST_F(RenderBatchTest, LineBatchWithoutIndicesIsNotDrawn)
{
    const uint64_t draws = DrawCalls();
    {
        LineRenderBatch batch(-1);
        void* room = nullptr;
        uint16_t* indices = nullptr;
        ASSERT_TRUE(batch.BeginAddToBatch(4, 0, room, &indices));
        ASSERT_TRUE(batch.EndAddToBatch(4, 0));
        EXPECT_TRUE(batch.Flush(0, false));
    }
    EXPECT_EQ(DrawCalls(), draws);
}

TEST_F(RenderBatchTest, BatchesSharingASlotAreNotAliveTogether)
{
    LineRenderBatch main(-1);
    ASSERT_TRUE(main.IsInitialized());
    LineRenderBatch second(-1);
    EXPECT_FALSE(second.IsInitialized()); // slot 0 is taken
    LineRenderBatch worker0(0);
    EXPECT_EQ(worker0.GetBufferCount(), 3u); // slots 1 to 3 only
    // Another pool's slot 0 is free.
    SolidColorMeshRenderBatch mesh;
    EXPECT_TRUE(mesh.IsInitialized());
}

// A worker that runs out of buffers sleeps until all of them but the newest are
// back, not until the first is: it then wakes once for three buffers.
TEST_F(RenderBatchTest, WorkerBlocksOnFifthBufferUntilAllButTheNewestAreDrawn)
{
    FakeMainThreadQueue& queue = FakeMainThreadQueue::Get();
    auto batch = std::make_unique<LineRenderBatch>(1);
    ASSERT_EQ(batch->GetBufferCount(), 4u);
    const uint64_t draws = DrawCalls();
    std::atomic<int> fills{0};
    std::thread worker(
        [&]
        {
            for (int i = 0; i < 5; ++i)
            {
                ASSERT_TRUE(AddLineVertices(*batch, 10000));
                ++fills;
            }
        });
    // Four fills go through; the fifth waits for buffers 0 to 2.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (queue.Pending() < 4 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(queue.Pending(), 4u);
    for (int drawn = 0; drawn < 2; ++drawn)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(fills.load(), 4) << drawn;
        EXPECT_EQ(DrawCalls(), draws + drawn);
        ASSERT_TRUE(queue.RunOne(0));
    }
    ASSERT_TRUE(queue.RunOne(0));
    worker.join();
    EXPECT_EQ(fills.load(), 5);
    EXPECT_EQ(DrawCalls(), draws + 3);
    while (queue.RunOne(0))
    {
    }
    batch.reset();
    EXPECT_EQ(DrawCalls(), draws + 5);
}

// Eight workers fill their batches while the main thread draws what they hand
// over; every element added is drawn exactly once. QOR_BATCH_STRESS_SECONDS
// lengthens the run (10 s under the sanitizers by hand).
TEST_F(RenderBatchTest, EightWorkersFillWhileMainThreadDraws)
{
    constexpr int c_Workers = 8;
    const char* secondsText = std::getenv("QOR_BATCH_STRESS_SECONDS");
    const double seconds = secondsText ? std::atof(secondsText) : 1.0;
    FakeMainThreadQueue& queue = FakeMainThreadQueue::Get();
    std::vector<std::unique_ptr<LineRenderBatch>> batches;
    for (int t = 0; t < c_Workers; ++t)
    {
        batches.push_back(std::make_unique<LineRenderBatch>(t));
        ASSERT_EQ(batches.back()->GetBufferCount(), 4u);
    }
    const uint64_t elementsBefore = DrawnElements();
    std::atomic<uint64_t> added{0};
    std::atomic<int> running{c_Workers};
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> workers;
    for (int t = 0; t < c_Workers; ++t)
    {
        workers.emplace_back(
            [&, t]
            {
                std::mt19937 random{unsigned(t)};
                std::uniform_int_distribution<uint64_t> size(1, 3000);
                uint64_t mine = 0;
                while (std::chrono::steady_clock::now() < end)
                {
                    const uint64_t count = size(random);
                    if (!AddLineVertices(*batches[size_t(t)], count))
                        break;
                    mine += count;
                }
                added += mine;
                --running;
            });
    }
    while (running.load() > 0 || queue.Pending() > 0)
        queue.RunOne(5);
    for (std::thread& worker : workers)
        worker.join();
    while (queue.RunOne(0))
    {
    }
    batches.clear(); // draws what each worker still holds
    EXPECT_GT(queue.Queued(), uint64_t(c_Workers));
    EXPECT_EQ(DrawnElements() - elementsBefore, added.load());
}

namespace
{
// A display-pool handler that streams line vertices through its thread's batch.
class LineStreamHandler : public RealtimeThreadHandler
{
public:
    LineStreamHandler(int threadIndex, std::atomic<uint64_t>& added) : m_Batch(threadIndex), m_Added(added) {}
    void Exec(unsigned long item) override
    {
        const uint64_t count = 1 + item * 7919 % 2500;
        if (AddLineVertices(m_Batch, count))
            m_Added += count;
    }

private:
    LineRenderBatch m_Batch;
    std::atomic<uint64_t>& m_Added;
};
} // namespace

// The production road: the display pool's threads fill their batches and the
// waiting main thread draws what they hand over.
using DisplayPoolBatchTest = RendererFixture;

TEST_F(DisplayPoolBatchTest, WorkersStreamThroughTheirBatches)
{
    std::atomic<uint64_t> added{0};
    const uint64_t elementsBefore = DrawnElements();
    ExecRealtimeThreadPool([&](int threadIndex) { return new LineStreamHandler(threadIndex, added); }, 4000);
    EXPECT_GT(added.load(), 4000u);
    EXPECT_EQ(DrawnElements() - elementsBefore, added.load());
}
