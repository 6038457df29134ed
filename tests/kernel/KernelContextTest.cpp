/*
 * Checks that each thread works in its own kernel context and that objects can be moved from one
 * context to another. A worker brackets its work with a begin and an end call; the end call
 * returns the objects tracked in between, and the receiving thread then claims that list. Objects
 * claimed by another worker stay tracked so they can be passed on, while objects claimed by the
 * main thread end untracked.
 */
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwContext.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace
{
// Joining before returning lets the work capture the caller's locals by reference, and lets the
// caller read the results without a lock.
template <class F>
void OnThread(F&& work)
{
    std::thread thread(std::forward<F>(work));
    thread.join();
}

bool Contains(const std::vector<IwObject*>& objects, const IwObject* object)
{
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}
}

TEST(KernelContext, OneContextPerThread)
{
    IwContext* mine = GetIwContext();
    EXPECT_EQ(GetIwContext(), mine);
    EXPECT_EQ(GetNonSerializedIwContext(), mine);
    IwContext* other = nullptr;
    // The calling thread's context stays alive during this, so the two addresses cannot coincide
    // by reuse.
    OnThread([&] {
        other = GetIwContext();
        EXPECT_TRUE(other->IsOwnedByCurrentThread());
    });
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, mine);
}

TEST(KernelContext, MainThreadContextIsRecordedAtStartUp)
{
    // The recorded context is process-wide state. This check needs to run before anything else in
    // the process calls InitMainThreadIwContext, as the next test does.
    EXPECT_EQ(GetMainThreadIwContext(), nullptr);
    InitMainThreadIwContext();
    EXPECT_EQ(GetMainThreadIwContext(), GetIwContext());
}

TEST(KernelContext, TwoStepHandOverEndsUntrackedInTheMainContext)
{
    // The main context must be on record before the hand-over, since the last step depends on
    // recognizing it.
    InitMainThreadIwContext();
    std::vector<IwObject*> fromLoader;
    IwBrep* poolBrep = nullptr;
    IwBrep* loaderBrep = nullptr;
    OnThread([&] {
        // The loader thread collects what its pool thread made, together with its own objects.
        std::vector<IwObject*> fromPool;
        OnThread([&] {
            BeginWorkerThreadIwContext();
            poolBrep = NewIwBrep(nullptr);
            EndWorkerThreadIwContext(fromPool);
        });
        // A failed ASSERT leaves only this lambda, not the whole test.
        ASSERT_TRUE(Contains(fromPool, poolBrep));

        BeginWorkerThreadIwContext();
        // Claiming comes after the begin call, so the pool's B-rep is tracked here and the end
        // call below returns it along with the loader's own.
        TransferIwContextToCurrentThread(fromPool);
        EXPECT_EQ(poolBrep->GetContext(), GetIwContext());
        EXPECT_GE(poolBrep->GetTrackIndex(), 0);
        loaderBrep = NewIwBrep(nullptr);
        EndWorkerThreadIwContext(fromLoader);
    });
    EXPECT_TRUE(Contains(fromLoader, poolBrep));
    EXPECT_TRUE(Contains(fromLoader, loaderBrep));

    TransferIwContextToCurrentThread(fromLoader);
    for (IwObject* object : fromLoader)
    {
        EXPECT_EQ(object->GetContext(), GetMainThreadIwContext());
        EXPECT_EQ(object->GetTrackIndex(), -1);
    }
    // The sub-objects (the infinite regions) came along, so the whole B-reps now live here.
    IwTArray<IwRegion*> regions;
    poolBrep->GetRegions(regions);
    EXPECT_EQ(regions[0]->GetContext(), GetIwContext());
    // The main thread now owns both B-reps outright; neither worker has anything left to free.
    delete poolBrep;
    delete loaderBrep;
}

TEST(KernelContext, NullEntriesAndEmptyListsAreHarmless)
{
    OnThread([] {
        IwBrep* brep = NewIwBrep(nullptr);
        // No begin call was made, so the new B-rep is untracked, and an empty transfer must leave
        // it that way.
        TransferIwContextToCurrentThread({});
        EXPECT_EQ(brep->GetTrackIndex(), -1);
        TransferIwContextToCurrentThread({nullptr, brep, nullptr});
        EXPECT_EQ(brep->GetContext(), GetIwContext());
        // A worker's context is not the main one: the object is tracked for a further hand-over.
        EXPECT_GE(brep->GetTrackIndex(), 0);
        std::vector<IwObject*> collected;
        EndWorkerThreadIwContext(collected);
        // Exactly one entry: the null entries were skipped and not collected.
        EXPECT_EQ(collected, std::vector<IwObject*>{brep});
        delete brep;
    });
}
