#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwMerge.h"
#include "platform/kernel/IwPrimitiveCreation.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "kernel/KernelHooks.h"
#include "runtime/Log.h"
#include "runtime/SystemServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{
// A solver that polls until told to stop or until it has run `limit` milliseconds.
bool SolveFor(uint64_t limit)
{
    const uint64_t end = QorGetTickCount() + limit;
    while (QorGetTickCount() < end)
    {
        if (IwSolverCancelRequested())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int NeverStop()
{
    return 0;
}
}

TEST(KernelHooks, CancelerStopsALongSolveAndRecordsIt)
{
    IwGlobalSolverCanceler canceler(30);
    EXPECT_FALSE(SolveFor(2000));
    EXPECT_TRUE(canceler.WasCancelled());
}

TEST(KernelHooks, SolveWithinTheLimitLeavesTheFlagClear)
{
    IwGlobalSolverCanceler canceler(2000);
    EXPECT_TRUE(SolveFor(5));
    EXPECT_FALSE(canceler.WasCancelled());
}

TEST(KernelHooks, EndingTheCancelerRestoresThePreviousFunction)
{
    SetIwGlobalSolverCancelFunc(&NeverStop);
    {
        IwGlobalSolverCanceler canceler(0);
        EXPECT_NE(GetIwGlobalSolverCancelFunc(), &NeverStop);
    }
    EXPECT_EQ(GetIwGlobalSolverCancelFunc(), &NeverStop);
    SetIwGlobalSolverCancelFunc(nullptr);
    {
        IwGlobalSolverCanceler canceler(0);
    }
    EXPECT_EQ(GetIwGlobalSolverCancelFunc(), nullptr);
}

TEST(KernelHooks, ATimeLimitOnOneThreadLeavesOtherThreadsSolving)
{
    IwGlobalSolverCanceler canceler(0);
    SleepMilliseconds(5);
    bool otherFinished = false;
    std::thread worker([&] { otherFinished = SolveFor(20); });
    worker.join();
    EXPECT_TRUE(otherFinished);
    EXPECT_TRUE(IwSolverCancelRequested());
}

TEST(KernelHooks, ExpiredLimitStopsAKernelBoolean)
{
    std::unique_ptr<IwBrep> a(NewIwBrep(nullptr));
    std::unique_ptr<IwBrep> b(NewIwBrep(nullptr));
    IwPrimitiveCreation(a->GetInfiniteRegion()).CreateBox(2, 2, 2, IwAxis2Placement());
    IwPrimitiveCreation(b->GetInfiniteRegion()).CreateCone(4, 0.5, 0.5, 0, 360, IwAxis2Placement({1, 1, -1}, {1, 0, 0}, {0, 1, 0}));
    IwBrep* result = nullptr;
    {
        IwGlobalSolverCanceler canceler(0);
        SleepMilliseconds(5);
        EXPECT_NE(IwMerge(*GetIwContext(), a.get(), b.get(), 0.001, 0.35).ManifoldBoolean(2, result), IW_SUCCESS);
        EXPECT_EQ(result, nullptr);
        EXPECT_TRUE(canceler.WasCancelled());
    }
    EXPECT_EQ(IwMerge(*GetIwContext(), a.get(), b.get(), 0.001, 0.35).ManifoldBoolean(2, result), IW_SUCCESS);
    delete result;
}

TEST(KernelHooks, KernelTextGoesToTheLogAsItComes)
{
    LogCharBuffer("narrow kernel text");
    LogWideCharBuffer(L"wide kernel text");
    const std::string log = ReadLog();
    EXPECT_NE(log.find("narrow kernel text\n"), std::string::npos);
    EXPECT_NE(log.find("wide kernel text\n"), std::string::npos);
}
