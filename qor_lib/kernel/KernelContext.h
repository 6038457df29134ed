#pragma once

#include <cstddef>
#include <vector>

class IwContext;
class IwMemPool;
class IwObject;

// Kernel contexts per thread and the hand-over of kernel objects between threads.
//
// Every thread has its own kernel context, made on first use and destroyed when
// the thread ends. A worker that makes kernel objects for another thread tracks
// them from its start, collects them at its end, and the receiving thread
// re-homes them into its own context before it touches any of them.

// The calling thread's context, made on first use.
IwContext* GetIwContext();
// A new context with the system's sizes and limits.
IwContext* NewIwContext(IwMemPool* pool);
IwContext* GetNonSerializedIwContext();

// Records the calling (main) thread's context; called once at start-up.
void InitMainThreadIwContext();
// The main thread's context, null before InitMainThreadIwContext.
IwContext* GetMainThreadIwContext();

// Starts tracking every kernel object the calling thread creates.
void BeginWorkerThreadIwContext();
// Frees the context's cached object and replaces `objects` with the tracked objects.
void EndWorkerThreadIwContext(std::vector<IwObject*>& objects);
// Re-homes the objects (null entries skipped) into the calling thread's context;
// on a thread other than the main thread they stay tracked for a further hand-over.
void TransferIwContextToCurrentThread(const std::vector<IwObject*>& objects);

void* NonSerializedMalloc(std::size_t size);
void NonSerializedFree(void* pointer);
void NonSerializedHeapCompact();
