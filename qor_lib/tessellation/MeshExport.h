#pragma once

// Turning B-reps into mesh objects and curves into polyline curves for mesh
// export, on a pool of low-priority worker threads while the main thread keeps
// the interface alive. One transaction runs at a time; a new request abandons
// the previous one, whose stale work finishes on its threads unreported.

#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/MeshObject.h"
#include "script/RefCounted.h"
#include "tessellation/FaceTessellation.h"

#include <cstdint>
#include <list>

// The receiver of a transaction's results; called on the main thread only.
// The lists hold what finished since the previous call; the receiver may take
// their contents over, what it leaves is released after the call.
class IMeshTransactionNotify
{
public:
    virtual void OnMeshTransactionCompleted(std::list<CRefPtr<MeshObject>>& meshes,
                                            std::list<CRefPtr<Curve>>& curves) = 0;
    // Progress: done items of the estimated total, at most once per 1.5 s.
    virtual void OnMeshTransactionUpdate(uint64_t done, uint64_t total, std::list<CRefPtr<MeshObject>>& meshes,
                                         std::list<CRefPtr<Curve>>& curves) = 0;
    // The transaction was abandoned; no completion follows.
    virtual void OnMeshTransactionOutOfMemory() = 0;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Edges whose shared polyline could not be made (more than two faces, or a
    // face's points on it not found): the meshes may be open there. Called
    // once, right before the completion, when there were any.
    virtual void OnMeshTransactionEdgeFailures(uint64_t /*edges*/) {}
    // Faces whose trims could not all be placed in their surface's cells: their
    // meshes miss part of a loop. Called once, right before the completion,
    // when there were any.
    virtual void OnMeshTransactionFaceFailures(uint64_t /*faces*/) {}

protected:
    ~IMeshTransactionNotify() = default;
};

// Main thread only. Queues every face of the B-reps and every curve; a B-rep
// without faces is skipped with a log line. With no notify no transaction
// starts; otherwise it completes, with no results when nothing was queued. The pool is made on the
// first call, with the thread count of the setting "Mesh Export" ThreadLimit
// (0 or absent: one thread per physical core).
void QueueExportMeshTransaction(const std::list<CRefPtr<BRep>>& breps, const std::list<CRefPtr<Curve>>& curves,
                                const ExportTessParams& params, IMeshTransactionNotify* notify);

// Abandons the current transaction: nothing more is reported, not even by
// events already posted.
void CancelExportMeshTransaction();

// Abandons the transaction, ends the pool's threads and frees both; the next
// request starts a new pool. Called at shutdown.
void CleanupMeshThreads();

// Threads of the running pool; 0 before the first request.
uint64_t GetMeshExportThreadCount();

// The curve as straight lines between the points of each segment's export
// polyline (angles in degrees), copying the curve's properties. out is null
// when the curve has no segments.
void TessellateCurve(Curve* curve, double angleDegrees, double avoidSmallerThan, double roughAngleDegrees,
                     CRefPtr<Curve>& out);
