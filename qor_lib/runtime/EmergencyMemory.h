#pragma once

// The release of memory that can be rebuilt or done without, when an
// allocation of the 3DM library failed (registered with
// ON_SetEmergencyFreeMemoryFunc) or a mesh-export thread ran out of memory.

// Compacts the calling thread's scratch buffers, then releases main-thread
// memory: the hit-test map, the display meshes and the undo history. On
// another thread that second part is posted to the main thread, which alone
// may touch that state.
void EmergencyFreeMemory();

// Compacts the calling thread's scratch buffers.
void CompactTlsBuffers();

// Subsystems with per-thread scratch buffers (tessellator, arc lengths,
// high-density linearization, mesh objects) register their compactor at
// start-up; compactors run in registration order.
void AddTlsBufferCompactor(void (*compactor)());

// What the main thread frees. Installed by the subsystems that own the state.
class EmergencyMemoryRelease
{
public:
    virtual ~EmergencyMemoryRelease() = default;
    // The viewports' hit-test map, rebuilt when next needed.
    virtual void ReleaseHitTestMap() = 0;
    // The objects' display meshes, rebuilt when next drawn.
    virtual void ClearDisplayMeshes() = 0;
    // Undo and redo records and the command tracking lists; true when there
    // was history to drop.
    virtual bool ClearUndoHistory() = 0;
    // Tells the user that the undo history is gone.
    virtual void ShowUndoHistoryDropped() = 0;
};

// Main thread; null removes it; the caller keeps ownership.
void SetEmergencyMemoryRelease(EmergencyMemoryRelease* release);
