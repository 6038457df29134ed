/*
 * Runs export transactions through the mesh worker pool and checks what reaches the notify:
 * meshes, curves, progress, failure counts and the single end report. The tests queue B-reps, then
 * process Qt events on their own thread until the notify has counted what they wait for.
 * RestartPool comes before queueing, because it tears the pool down to apply a new thread limit.
 * The notifies are locals whose Release deletes nothing, so a request has to be finished, replaced
 * or cancelled before its notify goes out of scope.
 */
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "objects/Primitives.h"
#include "runtime/Settings.h"
#include "runtime/ThreadPool.h"
#include "tessellation/MeshExport.h"

#include "FailingAllocation.h"
#include "MeshExportTestSupport.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <Geom2d_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
using namespace mesh_export_test;

std::list<CRefPtr<BRep>> Primitives()
{
    return {MakeBRep(CreateIwBox({}, 2, 3, 4), L"box"), MakeBRep(CreateIwCylinder({}, 1, 3), L"cylinder"),
            MakeBRep(CreateIwCone({}, 2, 3), L"cone"), MakeBRep(CreateIwSphere({}, 2), L"sphere")};
}

TEST_F(MeshExportPool, OneAndManyThreadsGiveTheSameClosedMeshes)
{
    const std::list<CRefPtr<BRep>> breps = Primitives();
    CRefPtr<Curve> circle(CreateCurve(NewCircle(GetIwContext(), BaseParamPlane<double>(), 2, 3)));
    // Sorted vertex positions by object name, filled by the one-thread run and compared exactly,
    // without a tolerance, in the eight-thread run.
    std::map<std::wstring, std::vector<Key>> first;
    for (unsigned threads : {1u, 8u})
    {
        SCOPED_TRACE(threads);
        RestartPool(threads);
        TestNotify notify;
        Export(notify, breps, {circle});
        // The limit is capped by the physical cores: with 4 cores, a limit of 8 gives 4 threads.
        EXPECT_EQ(GetMeshExportThreadCount(), std::min(threads, GetNumPhysicalProcessors()));
        EXPECT_EQ(notify.completions, 1);
        EXPECT_EQ(notify.failedEdges, 0u);
        // One mesh object per B-rep, named after it and closed.
        ASSERT_EQ(notify.meshes.size(), breps.size());
        for (const CRefPtr<MeshObject>& object : notify.meshes)
        {
            SCOPED_TRACE(object->GetName());
            EXPECT_TRUE(object->fromSolid);
            EXPECT_NE(object->sourceBRep, nullptr);
            EXPECT_GT(object->GetMesh().triangleCount, 0u);
            EXPECT_EQ(OpenEdges(object->GetMesh()), 0);
            // Sorting takes the vertex order out of the comparison, so only the positions
            // themselves have to agree between the runs.
            std::vector<Key> positions = SortedPositions(object->GetMesh());
            // The emplace succeeds in the first run and stores the positions; in the second it
            // finds the name taken and leaves the stored ones to compare with. The names of the
            // primitives must therefore differ.
            const auto [it, added] = first.emplace(object->GetName(), positions);
            if (!added)
                EXPECT_EQ(positions, it->second);
        }
        // The circle at 10 degrees: 36 or more straight segments through its points.
        ASSERT_EQ(notify.curves.size(), 1u);
        EXPECT_GE(notify.curves.front()->GetSegmentCount(), 36u);
        // The last reference may be dropped after the completion has been delivered. Waiting for
        // it keeps this loop's notify alive until the exporter has let go.
        EXPECT_TRUE(WaitFor([&] { return notify.refs == 0; }));
    }
    // Four entries after both runs: the second run brought no name that the first did not have.
    EXPECT_EQ(first.size(), breps.size());
}

TEST_F(MeshExportPool, OutputTypeThreeKeepsOneMeshPerFace)
{
    const std::list<CRefPtr<BRep>> breps = {MakeBRep(CreateIwBox({}, 2, 3, 4)), MakeBRep(CreateIwSphere({}, 2))};
    ExportTessParams params;
    params.outputType = 3;
    TestNotify notify;
    Export(notify, breps, {}, params);
    // Without a thread limit: one thread per core, and the key shows, empty, for users to fill in.
    EXPECT_EQ(GetMeshExportThreadCount(), GetNumPhysicalProcessors());
    std::wstring limit = L"unset";
    EXPECT_TRUE(Settings.GetString(L"Mesh Export", L"ThreadLimit", limit));
    EXPECT_EQ(limit, L"");
    size_t planar = 0, polygonsOnly = 0;
    for (const CRefPtr<MeshObject>& object : notify.meshes)
    {
        // The second export flag marks the mesh of a planar face here, so the box accounts for all
        // that are counted.
        planar += object->exportFlags[1] ? 1 : 0;
        // A mesh without triangles holds polygons alone. This is checked as an upper bound of 6,
        // since a planar face may carry triangles beside its polygons.
        polygonsOnly += object->GetMesh().triangleCount == 0 ? 1 : 0;
    }
    // The box's 6 planar faces keep their polygons; the sphere's faces are triangulated.
    EXPECT_EQ(notify.meshes.size(), 6 + breps.back()->GetFaces().size());
    EXPECT_EQ(planar, 6u);
    EXPECT_LE(polygonsOnly, 6u);

    // Any other type: one mesh object per B-rep, both flags off.
    for (int type : {1, 2})
    {
        SCOPED_TRACE(type);
        params.outputType = type;
        TestNotify other;
        Export(other, breps, {}, params);
        ASSERT_EQ(other.meshes.size(), 2u);
        for (const CRefPtr<MeshObject>& object : other.meshes)
        {
            EXPECT_FALSE(object->exportFlags[0] || object->exportFlags[1]);
            EXPECT_GT(object->GetMesh().polygonCount, 0u);
        }
    }
}

TEST_F(MeshExportPool, NewRequestOrCancelSilencesTheOldNotify)
{
    RestartPool(2);
    const std::list<CRefPtr<BRep>> breps = Primitives();
    TestNotify first, second;
    QueueExportMeshTransaction(breps, {}, {}, &first);
    // Queued without processing events in between, so the first request is replaced before it can
    // deliver anything.
    QueueExportMeshTransaction(breps, {}, {}, &second);
    // The first notify is let go at once.
    EXPECT_EQ(first.refs, 0);
    ASSERT_TRUE(WaitFor([&] { return second.completions > 0; }));
    EXPECT_EQ(second.meshes.size(), breps.size());

    TestNotify cancelled;
    QueueExportMeshTransaction(breps, {}, {}, &cancelled);
    CancelExportMeshTransaction();
    EXPECT_EQ(cancelled.refs, 0);
    // Whatever the stale work still posts is not delivered to anyone.
    WaitFor([] { return false; }, 500);
    // The wait above has a condition that never holds: it just runs the event loop for half a
    // second, so that a stale event would reach a notify and show up in these counts.
    EXPECT_EQ(first.calls(), 0);
    EXPECT_EQ(cancelled.calls(), 0);
    EXPECT_EQ(second.completions, 1);

    // Nobody to tell: no transaction.
    TestNotify idle;
    QueueExportMeshTransaction(breps, {}, {}, nullptr);
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(idle.calls(), 0);
    EXPECT_EQ(idle.refs, 0);
}

TEST_F(MeshExportPool, RequestWithNothingToMeshStillCompletes)
{
    RestartPool(2);
    // A solid without shells has no faces: it is skipped, and the request
    // completes whether or not anything else was meshed.
    const CRefPtr<BRep> empty = MakeBRep(new IwBrep(*GetIwContext(), 0.001), L"empty");
    ASSERT_TRUE(empty);
    const CRefPtr<BRep> box = MakeBRep(CreateIwBox({}, 2, 3, 4), L"box");
    // No B-rep at all, one that yields no mesh, and one of each kind, so that the skipped B-rep is
    // tried both alone and ahead of real work.
    const std::list<CRefPtr<BRep>> none, onlyEmpty{empty}, emptyAndBox{empty, box};
    for (const std::list<CRefPtr<BRep>>* breps : {&none, &onlyEmpty, &emptyAndBox})
    {
        TestNotify notify;
        Export(notify, *breps, {});
        EXPECT_EQ(notify.completions, 1);
        ASSERT_EQ(notify.meshes.size(), breps == &emptyAndBox ? 1u : 0u);
        if (breps == &emptyAndBox)
        {
            // With one mesh expected, its source tells that it came from the box and that the
            // empty solid left no object behind.
            EXPECT_EQ(notify.meshes.front()->sourceBRep, box.Get());
        }
    }
}

TEST_F(MeshExportPool, TransactionQueuedFromACompletionRuns)
{
    RestartPool(2);
    const std::list<CRefPtr<BRep>> breps = Primitives();
    // Queues the next export from its own completion, as an exporter of
    // several files would.
    struct ChainingNotify : TestNotify
    {
        void OnMeshTransactionCompleted(std::list<CRefPtr<MeshObject>>& newMeshes,
                                        std::list<CRefPtr<Curve>>& newCurves) override
        {
            TestNotify::OnMeshTransactionCompleted(newMeshes, newCurves);
            // The exchange clears next before the call is made, so a further completion of this
            // notify would queue nothing. The base method has already counted this completion and
            // taken its meshes.
            if (next != nullptr)
                QueueExportMeshTransaction(*breps, {}, {}, std::exchange(next, nullptr));
        }
        const std::list<CRefPtr<BRep>>* breps = nullptr;
        IMeshTransactionNotify* next = nullptr;
    };
    TestNotify second;
    ChainingNotify first;
    first.breps = &breps;
    first.next = &second;
    // Returns once the first completion is counted and its event handled; by then the second
    // request has been queued from inside that callback.
    Export(first, breps, {});
    ASSERT_TRUE(WaitFor([&] { return second.completions > 0; }));
    EXPECT_EQ(second.meshes.size(), breps.size());
}

TEST_F(MeshExportPool, OutOfMemoryAbandonsTheTransaction)
{
    RestartPool(2);
    const std::list<CRefPtr<BRep>> breps = Primitives();
    TestNotify notify;
    // Armed before queueing, because a worker may start allocating as soon as there is work. Only
    // one of the two workers meets the failure, yet the results of both have to be dropped.
    FailNextAllocationOnThread(QStringLiteral("MeshWorkerThread"));
    QueueExportMeshTransaction(breps, {}, {}, &notify);
    ASSERT_TRUE(WaitFor([&] { return notify.outOfMemory > 0; }));
    // True shows that the report came with the injected failure having been thrown, and not from
    // some other cause.
    EXPECT_TRUE(StopFailingAllocations());
    // Keeps processing events for a while, so that a second report or a late completion would be
    // caught by the counts below.
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(notify.outOfMemory, 1);
    EXPECT_EQ(notify.completions, 0);
    EXPECT_TRUE(notify.meshes.empty());

    // The pool goes on with the next request.
    TestNotify next;
    Export(next, breps, {});
    EXPECT_EQ(next.meshes.size(), breps.size());
}

TEST_F(MeshExportPool, ProgressComesAtMostEvery1500Milliseconds)
{
    RestartPool(1);
    // Far more work than the test waits for (two reports); it ends with a cancel.
    std::list<CRefPtr<BRep>> breps;
    for (int i = 0; i < 1200; ++i)
        breps.push_back(MakeBRep(CreateIwSphere({}, 1 + 0.01 * i)));
    ExportTessParams params;
    // Fine angles make each sphere costly, which stretches the work well beyond two report
    // intervals.
    params.trimAngleDegrees = params.srfAngleDegrees = 3;
    TestNotify notify;
    QueueExportMeshTransaction(breps, {}, params, &notify);
    ASSERT_TRUE(WaitFor([&] { return notify.updates.size() >= 2 || notify.completions > 0; }, 60000));
    CancelExportMeshTransaction();
    // A completion would also end the wait above, and then there might be too few reports to judge
    // their spacing.
    ASSERT_EQ(notify.completions, 0) << "the work ended before two progress reports";
    // Starting from zero puts the first report under the same rule, measured from the construction
    // of the notify. Reports at 1510 and 3020 ms pass; at 1510 and 2900 ms the second fails, being
    // only 1390 ms after the first.
    qint64 last = 0;
    uint64_t lastDone = 0;
    size_t meshes = 0;
    for (const TestNotify::Update& update : notify.updates)
    {
        // Allows 50 ms less than the nominal interval for the jitter of event delivery.
        EXPECT_GE(update.atMs - last, 1450);
        EXPECT_GT(update.done, lastDone);
        EXPECT_LE(update.done, update.total);
        last = update.atMs;
        lastDone = update.done;
        meshes += update.meshes;
    }
    // The meshes finished so far come with the reports, each once.
    EXPECT_GT(meshes, 0u);
    EXPECT_EQ(notify.meshes.size(), meshes);
}
} // namespace

namespace
{
// A 10 × 10 plane face whose top edge's parameter-plane curve passes through a point that is not a
// number: that trim point can be placed in no cell of the face.
IwBrep* FaceWithAnUnplaceableTrimPoint()
{
    IwContext& context = *GetIwContext();
    auto* brep = new IwBrep(context, 0.001);
    auto* plane = new IwPlane(context, IwAxis2Placement(), {10, 10}, {{0, 1}, {0, 1}});
    const IwPoint3d corners[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    // The corners in the plane's parameters, in the same order as the points above: (10, 10, 0)
    // lies at (1, 1), a tenth of its coordinates.
    const gp_Pnt2d uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    IwVertex* vertices[4];
    // Neighbouring edges share these vertices: edge i ends at the vertex where the next one
    // starts, and the modulo joins the fourth edge back to the first.
    for (int i = 0; i < 4; ++i)
        vertices[i] = brep->CreateVertex(corners[i], 0.0001);
    IwShell* shell = brep->CreateShell(*brep->GetInfiniteRegion());
    IwFace* face = brep->CreateFace(plane, *shell, *shell);
    std::vector<IwLoopEdge> loop;
    for (int i = 0; i < 4; ++i)
    {
        IwLine* line = nullptr;
        IwLine::CreateLineSegment(context, 3, corners[i], corners[(i + 1) % 4], line);
        IwEdge* edge = brep->CreateEdge(line, line->GetNaturalInterval(), vertices[i], vertices[(i + 1) % 4]);
        const gp_Pnt2d from = uv[i], to = uv[(i + 1) % 4];
        TColgp_Array1OfPnt2d poles(1, 3);
        poles(1) = from;
        // Edge 2 runs along the top from (1, 1) to (0, 1), and its middle pole gets an x that is
        // not a number. The other edges get their midpoint, such as (0.5, 0) for edge 0, and stay
        // straight.
        poles(2) = i == 2 ? gp_Pnt2d(NAN, 1) : gp_Pnt2d((from.X() + to.X()) / 2, (from.Y() + to.Y()) / 2);
        poles(3) = to;
        TColStd_Array1OfReal knots(1, 3);
        knots(1) = 0;
        knots(2) = 5;
        knots(3) = 10;
        // Degree 1 with 3 poles needs 3 + 1 + 1 = 5 knots, here 2 + 1 + 2. The curve is then two
        // straight pieces that meet at the middle pole at parameter 5, so evaluating it there
        // gives the bad point itself.
        TColStd_Array1OfInteger multiplicities(1, 3);
        multiplicities(1) = 2;
        multiplicities(2) = 1;
        multiplicities(3) = 2;
        loop.push_back({edge, IW_OT_SAME,
                        MakeIwCurve2d(context, new Geom2d_BSplineCurve(poles, knots, multiplicities, 1), 0, 10)});
    }
    brep->CreateLoop(*face, loop);
    return brep;
}

TEST_F(MeshExportPool, AFaceWhoseTrimsCannotBePlacedIsAFailedFace)
{
    RestartPool(2);
    TestNotify notify;
    Export(notify, {MakeBRep(FaceWithAnUnplaceableTrimPoint(), L"face")}, {});
    // The failed face is counted and the transaction still ends with a normal completion, not with
    // an out-of-memory report.
    EXPECT_EQ(notify.completions, 1);
    EXPECT_EQ(notify.failedFaces, 1u);

    // A second request on the same pool shows that the failure count is not carried over into
    // later transactions.
    TestNotify sound;
    Export(sound, Primitives(), {});
    EXPECT_EQ(sound.completions, 1);
    EXPECT_EQ(sound.failedFaces, 0u);
}
} // namespace
