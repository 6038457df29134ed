#include "runtime/EmergencyMemory.h"

#include "runtime/Log.h"
#include "runtime/Thread.h"

#include "ShellTestApp.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
// What ran, and on which thread; written by the compactors and the release.
std::vector<std::string> s_Calls;
std::mutex s_CallsMutex;

void Record(const std::string& call)
{
    std::lock_guard<std::mutex> lock(s_CallsMutex);
    s_Calls.push_back(call + (IsMainThread() ? " main" : " worker"));
}

void CompactTessellateBuffers()
{
    Record("tessellate");
}

void CompactArcLengthBuffers()
{
    Record("arc lengths");
}

class RecordingRelease : public EmergencyMemoryRelease
{
public:
    void ReleaseHitTestMap() override { Record("hit-test map"); }
    void ClearDisplayMeshes() override { Record("display meshes"); }
    bool ClearUndoHistory() override
    {
        Record("undo");
        return std::exchange(m_HasHistory, false);
    }
    void ShowUndoHistoryDropped() override { Record("told"); }

    bool m_HasHistory = true;
};

class EmergencyMemoryTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        AddTlsBufferCompactor(&CompactTessellateBuffers);
        AddTlsBufferCompactor(&CompactArcLengthBuffers);
    }

    void SetUp() override
    {
        EnsureTestApplication();
        InitMainThread();
        SetEmergencyMemoryRelease(&m_Release);
        s_Calls.clear();
    }

    void TearDown() override { SetEmergencyMemoryRelease(nullptr); }

    RecordingRelease m_Release;
};
} // namespace

TEST_F(EmergencyMemoryTest, MainThreadReleasesAtOnceAndTellsTheUserLater)
{
    EmergencyFreeMemory();
    const std::vector<std::string> atOnce = {"tessellate main", "arc lengths main", "hit-test map main",
                                             "display meshes main", "undo main"};
    EXPECT_EQ(s_Calls, atOnce);
    QCoreApplication::processEvents();
    ASSERT_EQ(s_Calls.size(), 6u);
    EXPECT_EQ(s_Calls.back(), "told main");
    EXPECT_NE(ReadLog().find("undo history cleared"), std::string::npos);

    // Without history to drop there is nothing to tell.
    s_Calls.clear();
    EmergencyFreeMemory();
    QCoreApplication::processEvents();
    EXPECT_EQ(s_Calls.size(), 5u);
}

TEST_F(EmergencyMemoryTest, WorkerCompactsItsOwnBuffersAndPostsTheRestToTheMainThread)
{
    std::thread worker(
        []
        {
            EmergencyFreeMemory();
            EmergencyFreeMemory(); // a second failure before the main thread got to it
        });
    worker.join();
    const std::vector<std::string> onWorker = {"tessellate worker", "arc lengths worker", "tessellate worker",
                                               "arc lengths worker"};
    EXPECT_EQ(s_Calls, onWorker);

    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const std::vector<std::string> all = {"tessellate worker",  "arc lengths worker", "tessellate worker",
                                          "arc lengths worker", "hit-test map main",  "display meshes main",
                                          "undo main",          "told main"};
    EXPECT_EQ(s_Calls, all);
}
