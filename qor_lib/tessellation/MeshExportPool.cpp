// The mesh-export transaction: work items on a pool of low-priority threads,
// results and progress handed to the main thread through posted events.
//
// One B-rep runs in three waves, each queued by the item that finishes the
// previous one: every face is meshed into polygons, then every edge gets its
// shared polyline, then every face is aligned to its edges and converted to
// the output type; the last aligned face makes the mesh objects.

#include "tessellation/MeshExport.h"

#include "objects/Face.h"
#include "objects/MeshUtilities.h"
#include "runtime/EmergencyMemory.h"
#include "runtime/Log.h"
#include "runtime/SystemServices.h"
#include "runtime/ThreadPool.h"
#include "tessellation/AlignedVertices.h"
#include "tessellation/PolygonTriangulation.h"
#include "tessellation/BoundaryCrossings.h"
#include "tessellation/PrepareEdge.h"
#include "tessellation/TessEdgeData.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwTopology.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr int c_TransactionCompleteEvent = 1202;
constexpr int c_TransactionUpdateEvent = 1203;
constexpr int c_OutOfMemoryEvent = 1204;
constexpr uint64_t c_UpdateIntervalMs = 1500;

class GlobalState;

class TransactionWorkItem : public QorRefCounted
{
public:
    // The progress counts of one transaction, shared by all its items.
    class BatchCount : public QorRefCounted
    {
    public:
        std::atomic<uint64_t> completed{0};
        // Items queued so far; changed under the state's mutex.
        uint64_t queued = 0;
        uint64_t estimatedTotal = 0;
        // Edges that got no shared polyline.
        std::atomic<uint64_t> failedEdges{0};
        // Faces whose trims could not all be placed.
        std::atomic<uint64_t> failedFaces{0};
    };

    uint64_t transactionId = 0;
    CRefPtr<BatchCount> batch;

    // Throws std::bad_alloc when memory runs out.
    virtual void Execute(uint64_t threadIndex, GlobalState* state) = 0;
};

using ItemList = std::list<CRefPtr<TransactionWorkItem>>;
using MeshList = std::list<CRefPtr<MeshObject>>;
using CurveList = std::list<CRefPtr<Curve>>;

// Lives on the main thread and receives the events the workers post.
class CMeshMainThreadMessageReceiver : public QObject
{
public:
    explicit CMeshMainThreadMessageReceiver(GlobalState* state) : state(state) {}

    void PostEvent(int type) { QCoreApplication::postEvent(this, new QEvent(QEvent::Type(type)), Qt::NormalEventPriority); }

    // Null once the state is gone (events may still be queued).
    GlobalState* state;

protected:
    void customEvent(QEvent* event) override;

private:
    void OnTransactionComplete();
    void OnTransactionUpdate();
    void OnTransactionOutOfMemory();
};

class GlobalState : public QorRefCounted
{
public:
    GlobalState() : receiver(new CMeshMainThreadMessageReceiver(this)) {}

    ~GlobalState() override
    {
        receiver->state = nullptr;
        // The last reference may go with a pool thread that ended late.
        if (receiver->thread() == QThread::currentThread())
            delete receiver;
        else
            receiver->deleteLater();
    }

    bool IsCurrent(const TransactionWorkItem& item) const { return item.transactionId == transactionId.load(); }

    void SetPool(ThreadPool* threadPool)
    {
        pool = threadPool;
        numThreads = threadPool->GetNumThreads();
        queues.assign(numThreads, {});
        compactRequested = std::make_unique<std::atomic<bool>[]>(numThreads);
    }

    void BeginTransaction(IMeshTransactionNotify* newNotify, std::vector<ItemList>& lists, uint64_t estimatedTotal)
    {
        if (newNotify == nullptr || lists.empty())
            return;
        ClearTransaction();
        const uint64_t id = ++transactionId;
        notify = newNotify;
        lastUpdateTick = QorGetTickCount();
        CRefPtr<TransactionWorkItem::BatchCount> batch(new TransactionWorkItem::BatchCount);
        batch->estimatedTotal = estimatedTotal;
        for (ItemList& list : lists)
        {
            batch->queued += list.size();
            for (CRefPtr<TransactionWorkItem>& item : list)
            {
                item->transactionId = id;
                item->batch = batch;
            }
        }
        ItemList finished;
        {
            std::lock_guard lock(mutex);
            queues.swap(lists);
            completedItems.swap(finished);
        }
    }

    // Puts the next wave in front of the finishing thread's own queue. That
    // thread takes it up in its running loop; only the others need waking.
    void ExtendTransaction(uint64_t threadIndex, const TransactionWorkItem& from, ItemList& items)
    {
        for (CRefPtr<TransactionWorkItem>& item : items)
        {
            item->transactionId = from.transactionId;
            item->batch = from.batch;
        }
        {
            std::lock_guard lock(mutex);
            if (IsCurrent(from))
            {
                from.batch->queued += items.size();
                queues[threadIndex].splice(queues[threadIndex].begin(), items);
            }
        }
        pool->WakeUpOthers(unsigned(threadIndex));
    }

    // The thread's own first item, else the first of the lowest-numbered
    // queue that has one; null when all are empty.
    CRefPtr<TransactionWorkItem> TakeItem(uint64_t threadIndex)
    {
        std::lock_guard lock(mutex);
        ItemList* list = &queues[threadIndex];
        for (size_t q = 0; list->empty() && q < queues.size(); ++q)
            list = &queues[q];
        if (list->empty())
            return {};
        CRefPtr<TransactionWorkItem> item = std::move(list->front());
        list->pop_front();
        return item;
    }

    void OnTransactionItemComplete(const CRefPtr<TransactionWorkItem>& item)
    {
        uint64_t completed = 0, queued = 0;
        {
            std::lock_guard lock(mutex);
            if (!IsCurrent(*item))
                return;
            completedItems.push_back(item);
            completed = ++item->batch->completed;
            queued = item->batch->queued;
        }
        if (completed == queued)
            receiver->PostEvent(c_TransactionCompleteEvent);
        else if (QorGetTickCount() > lastUpdateTick + c_UpdateIntervalMs)
            receiver->PostEvent(c_TransactionUpdateEvent);
    }

    void OnOutOfMemory(const TransactionWorkItem& item)
    {
        if (!IsCurrent(item))
            return;
        ++transactionId;
        {
            std::vector<ItemList> oldQueues(numThreads);
            ItemList oldCompleted;
            MeshList oldMeshes;
            CurveList oldCurves;
            {
                std::lock_guard lock(mutex);
                queues.swap(oldQueues);
                completedItems.swap(oldCompleted);
                meshes.swap(oldMeshes);
                curves.swap(oldCurves);
            }
        }
        CompactTlsBuffers();
        for (uint64_t i = 0; i < numThreads; ++i)
            compactRequested[i] = true;
        pool->WakeUp();
        receiver->PostEvent(c_OutOfMemoryEvent);
    }

    void ClearTransaction()
    {
        ++transactionId;
        CRefPtr<IMeshTransactionNotify> oldNotify;
        std::vector<ItemList> oldQueues(numThreads);
        ItemList oldCompleted;
        MeshList oldMeshes;
        CurveList oldCurves;
        std::lock_guard lock(mutex);
        oldNotify = std::move(notify);
        queues.swap(oldQueues);
        completedItems.swap(oldCompleted);
        meshes.swap(oldMeshes);
        curves.swap(oldCurves);
        // The old lists go after the lock is released (declared before it).
    }

    // Results of a current item join those not yet handed out.
    void AddResults(const TransactionWorkItem& from, MeshList& newMeshes, CurveList& newCurves)
    {
        std::lock_guard lock(mutex);
        if (!IsCurrent(from))
            return;
        meshes.splice(meshes.end(), newMeshes);
        curves.splice(curves.end(), newCurves);
    }

    // The current transaction's results and counts, when it has finished
    // items; with complete, only once every queued item finished.
    bool TakeResults(bool complete, MeshList& outMeshes, CurveList& outCurves, uint64_t& done, uint64_t& total,
                     uint64_t& failedEdges, uint64_t& failedFaces)
    {
        std::lock_guard lock(mutex);
        if (completedItems.empty() || !IsCurrent(*completedItems.front()))
            return false;
        const TransactionWorkItem::BatchCount& batch = *completedItems.front()->batch;
        if (complete && batch.completed != batch.queued)
            return false;
        outMeshes.swap(meshes);
        outCurves.swap(curves);
        done = batch.completed;
        total = batch.estimatedTotal;
        failedEdges = batch.failedEdges;
        failedFaces = batch.failedFaces;
        return true;
    }

    // Main thread only.
    CRefPtr<IMeshTransactionNotify> notify;
    CMeshMainThreadMessageReceiver* receiver;
    std::mutex mutex;
    std::vector<ItemList> queues;
    ItemList completedItems;
    MeshList meshes;
    CurveList curves;
    std::atomic<uint64_t> transactionId{1};
    std::atomic<uint64_t> lastUpdateTick{0};
    ThreadPool* pool = nullptr;
    uint64_t numThreads = 0;
    std::unique_ptr<std::atomic<bool>[]> compactRequested;
};

class MeshThreadPool : public ThreadPool
{
public:
    // Woken once per transaction and wave: the threads sleep on a signal,
    // which wakes them sooner than an event posted to their event loops.
    explicit MeshThreadPool(GlobalState* state) : ThreadPool(WaitMode::Signal), m_state(state)
    {
        SetThreadLimit(ReadThreadLimitSetting(L"Mesh Export", L"ThreadLimit"));
    }

    void DoWorkOnThread(ThreadPoolThread* thread) override
    {
        static thread_local bool named = false;
        if (!std::exchange(named, true))
            thread->SetThreadName("MeshWorkerThread");
        const uint64_t i = thread->GetIndex();
        while (!IsShuttingDown())
        {
            if (m_state->compactRequested[i].exchange(false))
                CompactTlsBuffers();
            CRefPtr<TransactionWorkItem> item = m_state->TakeItem(i);
            if (!item)
                return;
            try
            {
                item->Execute(i, m_state.Get());
            }
            catch (const std::bad_alloc&)
            {
                m_state->OnOutOfMemory(*item);
            }
            m_state->OnTransactionItemComplete(item);
        }
    }

private:
    CRefPtr<GlobalState> m_state;
};

CRefPtr<GlobalState> s_spGlobalState;
boost::intrusive_ptr<MeshThreadPool> s_spThreadPool;

// What the items of one B-rep share; freed with the last of them. The B-rep
// object's own state is read on the main thread when the work is queued.
struct BRepExportJob
{
    CRefPtr<BRep> brep;
    ExportTessParams params;
    bool isSolid = false;
    uint32_t styleIndex = 0xFFFFFFFF;
    std::wstring name;
    // Style of each face sub-object, by kernel face index.
    std::vector<uint32_t> faceStyles;
    uint64_t numFaces = 0;
    TessEdgeMap edgeMap;
    // Meshed faces, appended under the state's mutex.
    std::vector<TessFaceData> finishedFaces;
    TessFaceMap faceMap;
    std::atomic<uint64_t> edgesDone{0};
    std::atomic<uint64_t> facesDone{0};
};
using JobPtr = std::shared_ptr<BRepExportJob>;

// Third wave: one face aligned to its edges' shared polylines and converted
// to the output type; the last one makes the B-rep's mesh objects.
class CreateAlignedVerticesWorkItem : public TransactionWorkItem
{
public:
    CreateAlignedVerticesWorkItem(JobPtr job, TessFaceData* faceData) : m_job(std::move(job)), m_faceData(faceData) {}

    void Execute(uint64_t, GlobalState* state) override
    {
        TessFaceData& data = *m_faceData;
        const ExportTessParams& params = m_job->params;
        // The output types made of triangles triangulate the aligned polygons themselves.
        const bool converted = params.outputType == 0 || params.outputType == 1 ||
                               (params.outputType == 3 && !data.planar);
        CreateAlignedVertices(data.face, data.reversed, data.planar, m_job->edgeMap, data.mesh, data.meshDomain,
                              !converted);
        switch (params.outputType)
        {
        case 0:
        case 1:
            ConvertToTriangles(data.face, data.mesh, data.reversed, params.outputType == 1, false,
                               params.centroidTriangulation);
            break;
        case 3:
            if (!data.planar)
                ConvertToTriangles(data.face, data.mesh, data.reversed, false, true, params.centroidTriangulation);
            break;
        default:
            break;
        }
        if (++m_job->facesDone == m_job->faceMap.size())
            OnFinished(state);
    }

private:
    void OnFinished(GlobalState* state)
    {
        BRepExportJob& job = *m_job;
        const size_t n = job.faceMap.size();
        std::vector<Mesh> meshes(n);
        std::vector<bool> reversed(n), planar(n);
        for (auto& [face, data] : job.faceMap)
        {
            if (data.faceIndex >= n)
                continue;
            data.mesh.TransferTo(meshes[data.faceIndex]);
            reversed[data.faceIndex] = data.reversed;
            planar[data.faceIndex] = data.planar;
            const uint32_t style =
                data.faceIndex < job.faceStyles.size() ? job.faceStyles[data.faceIndex] : 0xFFFFFFFF;
            Mesh& mesh = meshes[data.faceIndex];
            for (uint32_t p = 0; p < mesh.polygonCount; ++p)
                mesh.polygons[p].styleIndex = style;
            for (uint32_t t = 0; t < mesh.triangleCount; ++t)
                mesh.triangles[t].styleIndex = style;
        }
        if (n > 0 && job.params.outputType != 3)
        {
            Mesh combined;
            if (!CombineMeshes(meshes, combined))
                QOR_LOG("mesh export: the faces of a B-rep do not fit one mesh");
            // A mesh has no move constructor: hand the arrays over instead of copying them.
            meshes.resize(1);
            combined.TransferTo(meshes[0]);
            reversed.assign(1, false);
            planar.assign(1, false);
        }
        MeshList objects;
        for (size_t i = 0; i < meshes.size(); ++i)
        {
            Mesh& mesh = meshes[i];
            if (mesh.vertexCount == 0 || mesh.indexCount == 0 || mesh.polygonCount == 0)
                continue;
            std::string error;
            CRefPtr<MeshObject> object(CreateMeshObject(mesh, &error));
            if (!object)
            {
                QOR_LOG("mesh export: a face mesh makes no mesh object: " << error);
                continue;
            }
            object->fromSolid = job.isSolid;
            object->exportFlags[0] = reversed[i];
            object->exportFlags[1] = planar[i];
            object->SetStyleIndex(job.styleIndex, false);
            object->sourceBRep = job.brep.Get();
            if (!job.name.empty())
                object->SetName(job.name);
            objects.push_back(std::move(object));
        }
        CurveList noCurves;
        state->AddResults(*this, objects, noCurves);
    }

    JobPtr m_job;
    TessFaceData* m_faceData;
};

void QueueAlignedFaces(uint64_t threadIndex, GlobalState* state, const TransactionWorkItem& from, const JobPtr& job)
{
    ItemList items;
    for (auto& [face, data] : job->faceMap)
        items.push_back(new CreateAlignedVerticesWorkItem(job, &data));
    state->ExtendTransaction(threadIndex, from, items);
}

// Second wave: one edge's shared polyline.
class EdgeTessWorkItem : public TransactionWorkItem
{
public:
    EdgeTessWorkItem(JobPtr job, TessEdgeData* edgeData) : m_job(std::move(job)), m_edgeData(edgeData) {}

    void Execute(uint64_t threadIndex, GlobalState* state) override
    {
        const ExportTessParams& params = m_job->params;
        if (!PrepareEdge(*m_edgeData, m_job->faceMap, params.trimAngleDegrees, params.avoidSmallerThan,
                         params.avoidSmallerThanRoughAngle))
        {
            ++batch->failedEdges;
        }
        if (++m_job->edgesDone == m_job->edgeMap.size())
        {
            RefineCrossingEdges(m_job->edgeMap, m_job->faceMap, params.trimAngleDegrees, params.avoidSmallerThan,
                                params.avoidSmallerThanRoughAngle);
            QueueAlignedFaces(threadIndex, state, *this, m_job);
        }
    }

private:
    JobPtr m_job;
    TessEdgeData* m_edgeData;
};

// First wave: one face meshed into polygons.
class FaceTessWorkItem : public TransactionWorkItem
{
public:
    FaceTessWorkItem(JobPtr job, IwFace* face, bool reversed, bool planar, uint64_t faceIndex)
        : m_job(std::move(job)), m_face(face), m_reversed(reversed), m_planar(planar), m_faceIndex(faceIndex)
    {
    }

    void Execute(uint64_t threadIndex, GlobalState* state) override
    {
        Mesh mesh;
        // The domain the face is meshed over, which each of its edges needs in the second wave.
        std::optional<IwExtent2d> domain;
        if (!ExportTessellateFace(m_face, m_reversed, m_planar, m_job->params, m_job->edgeMap, mesh, &domain))
            ++batch->failedFaces;
        bool last = false;
        {
            std::lock_guard lock(state->mutex);
            m_job->finishedFaces.push_back({m_face, m_reversed, m_planar, m_faceIndex, {}, domain});
            mesh.TransferTo(m_job->finishedFaces.back().mesh);
            last = m_job->finishedFaces.size() == m_job->numFaces;
        }
        if (last)
            OnFacesFinished(threadIndex, state);
    }

private:
    void OnFacesFinished(uint64_t threadIndex, GlobalState* state)
    {
        BRepExportJob& job = *m_job;
        for (TessFaceData& data : job.finishedFaces)
        {
            TessFaceData& entry = job.faceMap[data.face];
            entry = {data.face, data.reversed, data.planar, data.faceIndex, {}, data.meshDomain};
            data.mesh.TransferTo(entry.mesh);
        }
        job.finishedFaces.clear();
        // A B-rep without edges (a closed surface such as a torus) has no
        // second wave: its faces are aligned and output at once.
        if (job.edgeMap.empty())
        {
            QueueAlignedFaces(threadIndex, state, *this, m_job);
            return;
        }
        ItemList items;
        for (auto& [edge, data] : job.edgeMap)
            items.push_back(new EdgeTessWorkItem(m_job, &data));
        state->ExtendTransaction(threadIndex, *this, items);
    }

    JobPtr m_job;
    IwFace* m_face;
    bool m_reversed;
    bool m_planar;
    uint64_t m_faceIndex;
};

// The whole work of a request that has nothing to mesh (no objects, or only
// B-reps without faces): its completion still reaches the notify.
class NothingToMeshWorkItem : public TransactionWorkItem
{
public:
    void Execute(uint64_t, GlobalState*) override {}
};

class CurveTessWorkItem : public TransactionWorkItem
{
public:
    CurveTessWorkItem(Curve* curve, const ExportTessParams& params) : m_curve(curve), m_params(params) {}

    void Execute(uint64_t, GlobalState* state) override
    {
        CRefPtr<Curve> out;
        TessellateCurve(m_curve, m_params.trimAngleDegrees, m_params.avoidSmallerThan,
                        m_params.avoidSmallerThanRoughAngle, out);
        if (!out)
            return;
        MeshList noMeshes;
        CurveList curves{std::move(out)};
        state->AddResults(*this, noMeshes, curves);
    }

private:
    CRefPtr<Curve> m_curve;
    ExportTessParams m_params;
};

// The first wave of one B-rep appended to the list; the items it adds to the
// progress total (0 when the B-rep is skipped).
uint64_t QueueBRep(BRep* brep, const ExportTessParams& params, ItemList& list)
{
    IwBrep* kernelBRep = brep->GetIwBrep();
    IwTArray<IwFace*> faces;
    if (kernelBRep != nullptr)
        kernelBRep->GetFaces(faces);
    if (faces.GetSize() == 0)
    {
        QOR_LOG("mesh export: a B-rep without faces is skipped");
        return 0;
    }
    std::vector<bool> reversed, planar;
    CalculateTessFaceFlags(kernelBRep, faces, params, reversed, planar);
    if (reversed.size() != faces.GetSize() || planar.size() != faces.GetSize())
        return 0;

    auto job = std::make_shared<BRepExportJob>();
    job->brep = brep;
    job->params = params;
    job->isSolid = brep->IsSolid();
    job->styleIndex = brep->GetRawStyleIndex();
    job->name = brep->GetName();
    for (const CRefPtr<Face>& face : brep->GetFaces())
        job->faceStyles.push_back(face->GetRawStyleIndex());
    job->numFaces = faces.GetSize();
    // Growing the list would copy the meshes already in it (a mesh is copied, never moved).
    job->finishedFaces.reserve(job->numFaces);
    PrepareEdgeMap(kernelBRep, job->edgeMap);
    for (size_t i = 0; i < faces.GetSize(); ++i)
        list.push_back(new FaceTessWorkItem(job, faces[i], reversed[i], planar[i], i));
    return 2 * job->numFaces + job->edgeMap.size();
}

void CMeshMainThreadMessageReceiver::customEvent(QEvent* event)
{
    if (state == nullptr)
        return;
    switch (int(event->type()))
    {
    case c_TransactionCompleteEvent:
        OnTransactionComplete();
        break;
    case c_TransactionUpdateEvent:
        OnTransactionUpdate();
        break;
    case c_OutOfMemoryEvent:
        OnTransactionOutOfMemory();
        break;
    default:
        QObject::customEvent(event);
        break;
    }
}

void CMeshMainThreadMessageReceiver::OnTransactionComplete()
{
    const CRefPtr<GlobalState> keep(state);
    const CRefPtr<IMeshTransactionNotify> notify = state->notify;
    if (!notify)
        return;
    MeshList meshes;
    CurveList curves;
    uint64_t done = 0, total = 0, failedEdges = 0, failedFaces = 0;
    if (!state->TakeResults(true, meshes, curves, done, total, failedEdges, failedFaces))
        return;
    const uint64_t completed = state->transactionId;
    if (failedEdges > 0)
        notify->OnMeshTransactionEdgeFailures(failedEdges);
    if (failedFaces > 0)
        notify->OnMeshTransactionFaceFailures(failedFaces);
    notify->OnMeshTransactionCompleted(meshes, curves);
    // A transaction the notify queued from its completion stays.
    if (state->transactionId == completed)
        state->ClearTransaction();
}

void CMeshMainThreadMessageReceiver::OnTransactionUpdate()
{
    const CRefPtr<GlobalState> keep(state);
    const uint64_t now = QorGetTickCount();
    if (now <= state->lastUpdateTick + c_UpdateIntervalMs)
        return;
    state->lastUpdateTick = now;
    const CRefPtr<IMeshTransactionNotify> notify = state->notify;
    if (!notify)
        return;
    MeshList meshes;
    CurveList curves;
    uint64_t done = 0, total = 0, failedEdges = 0, failedFaces = 0;
    if (state->TakeResults(false, meshes, curves, done, total, failedEdges, failedFaces))
        notify->OnMeshTransactionUpdate(done, total, meshes, curves);
}

void CMeshMainThreadMessageReceiver::OnTransactionOutOfMemory()
{
    CompactTlsBuffers();
    if (const CRefPtr<IMeshTransactionNotify> notify = state->notify)
        notify->OnMeshTransactionOutOfMemory();
}
} // namespace

void QueueExportMeshTransaction(const std::list<CRefPtr<BRep>>& breps, const std::list<CRefPtr<Curve>>& curves,
                                const ExportTessParams& params, IMeshTransactionNotify* notify)
{
    if (s_spGlobalState)
        s_spGlobalState->ClearTransaction();
    else
        s_spGlobalState = new GlobalState;
    GlobalState& state = *s_spGlobalState;
    if (!s_spThreadPool)
    {
        boost::intrusive_ptr<MeshThreadPool> pool(new MeshThreadPool(&state));
        try
        {
            pool->Start(QThread::LowPriority);
        }
        catch (...)
        {
            pool->AttemptQuickShutdown();
            throw;
        }
        s_spThreadPool = pool;
        state.SetPool(pool.get());
        SetCleanupMeshThreadsHook(&CleanupMeshThreads);
    }
    // Without a receiver the work would be thrown away.
    if (state.numThreads == 0 || notify == nullptr)
        return;

    std::vector<ItemList> lists(state.numThreads);
    size_t q = 0;
    uint64_t estimatedTotal = 0;
    for (const CRefPtr<BRep>& brep : breps)
    {
        if (brep)
            estimatedTotal += QueueBRep(brep.Get(), params, lists[q]);
        q = (q + 1) % lists.size();
    }
    for (const CRefPtr<Curve>& curve : curves)
    {
        if (!curve)
            continue;
        lists[q].push_back(new CurveTessWorkItem(curve.Get(), params));
        q = (q + 1) % lists.size();
        ++estimatedTotal;
    }
    bool any = false;
    for (const ItemList& list : lists)
        any = any || !list.empty();
    if (!any)
        lists[0].push_back(new NothingToMeshWorkItem);
    state.BeginTransaction(notify, lists, estimatedTotal);
    state.pool->WakeUp();
}

void CancelExportMeshTransaction()
{
    if (s_spGlobalState)
        s_spGlobalState->ClearTransaction();
}

void CleanupMeshThreads()
{
    if (s_spGlobalState)
        s_spGlobalState->ClearTransaction();
    if (s_spThreadPool)
    {
        s_spThreadPool->AttemptQuickShutdown();
        s_spThreadPool.reset();
    }
    s_spGlobalState.Reset();
}

uint64_t GetMeshExportThreadCount()
{
    return s_spGlobalState ? s_spGlobalState->numThreads : 0;
}
